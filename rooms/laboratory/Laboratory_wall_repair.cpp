/*
 * Drives a popup through three stages, each started by the end of the one before: drilling five
 * breaks, rubbing a brick picture off a canvas, and filling the holes with jigsaw bricks. init
 * builds the sprites of all three stages at once and parks or hides the later ones. A touch picks
 * a tool or a thumb in onTouchesBegan, onTouchesMoved hands it to the drag that fits, and it is
 * let go on release or when the stage's work is done. The stages share step_count, so
 * drilling_done and plastering_done set it back to 0 before the next stage counts.
 */
#include "rooms/laboratory/Laboratory_wall_repair.h"

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/hint_hand.h"
#include "common/jigsaw.h"
#include "common/popup_opening.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/animation.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/render_texture.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"

using namespace qb;

Hand_Indication* Laboratory_wall_hand = nullptr;
setting_panel* Laboratory_wall_setting = nullptr;

// In window points, left of and above the finger: a finger at (668, 478) puts the drill's contact
// on the centre of break 1, since 668 - 158 = 510 and 478 + 53 = 531.
const Vec2 Laboratory_wall_repair::kDrillReach(-158, 53);
const Vec2 Laboratory_wall_repair::kPlasterReach(-90, 76);

namespace {

using Popup = Laboratory_wall_repair;
constexpr int N = Popup::kBreaks;

// Far outside the window. The touch probe rests here between touches so that its box meets no
// thumb, and the thumbs still waiting for a tray slot are kept here too.
const Vec2 kParking(1e8f, 1e8f);
// Entry 0 of these tables is filler, so breaks, slots and tools can be indexed from 1 like their
// sprites.
const Vec2 kBreakTable[N + 1] = {{}, {510, 531}, {394, 484}, {375, 439}, {629, 483}, {576, 458}};
const Vec2 kSlotTable[Popup::kSlots + 1] = {{}, {420, 231}, {600, 231}};
// The tools are anchored at their right edge, so at x = -500 the whole picture lies left of the
// window.
const Vec2 kToolStart[3] = {{}, {-500, 222}, {-500, 183}};
const Vec2 kToolHome[3] = {{}, {577, 222}, {569, 183}};
const Vec2 kToolAnchor[3] = {{}, {1.0f, 0.4f}, {1.0f, 0.0f}};
const Vec2 kToolAway(-500, 222);  // where both tools leave to after their stage
const Vec2 kHintFrom(520, 223), kHintTo(392, 416);
const Vec2 kPanelUp(512, 232);

// In window points. The list must hold exactly kProbePoints entries: a shorter one would be padded
// with default points away from the wall, and the plaster stage ends only when the count reaches
// kProbePoints.
const Vec2 kProbeTable[Popup::kProbePoints] = {
    {337, 439}, {363, 437}, {392, 438}, {416, 443}, {398, 462}, {425, 465}, {378, 477}, {353, 491}, {377, 500},
    {399, 487}, {423, 491}, {406, 510}, {420, 532}, {433, 511}, {446, 530}, {471, 530}, {499, 530}, {527, 531},
    {555, 531}, {581, 530}, {583, 508}, {602, 524}, {615, 508}, {602, 486}, {635, 492}, {622, 472}, {645, 473},
    {668, 476}, {619, 449}, {527, 472}, {548, 470}, {541, 449}, {562, 438}, {586, 436}, {640, 455}, {605, 438},
    {522, 459}, {541, 437}, {592, 476}, {620, 490}, {409, 475}, {621, 436}};

constexpr float kSpongeGuard = 1.59f;
const char* const kMissSound = "sfx_wrong.ogg";
constexpr float kMissSeconds = 0.44f;

}  // namespace

Scene* Laboratory_wall_repair::createScene() { return scene_frame::create_scene<Laboratory_wall_repair>(); }

Laboratory_wall_repair* Laboratory_wall_repair::create() { return createAndInit<Laboratory_wall_repair>(); }

Laboratory_wall_repair::~Laboratory_wall_repair() {
  // The globals name children of this popup: they go with it.
  scene_frame::release_globals(this, Laboratory_wall_hand, Laboratory_wall_setting);
}

// The opening is timed by separate actions: the breaks pop in at 1.0 s while the drill sets off,
// the bricks are copied to the canvas at 1.5 s, and the plaster and the hint follow at 2.0 s.
bool Laboratory_wall_repair::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;

  // The overlay keeps the corner layout of the scene before (this popup leaves `how_open` alone).
  scene_frame::OverlayConfig overlay;
  overlay.hand_first = true;
  overlay.overlay_z = 100;
  overlay.hand_z = 10;
  scene_frame::attach_overlay(this, overlay, Laboratory_wall_setting, Laboratory_wall_hand);

  popup_opening::Config opening;
  opening.background = "Laboratory_bg.png";
  opening.dimAt = Vec2(512, 384);
  const popup_opening::Opened opened = popup_opening::open(this, opening);
  dim_sprite = opened.dim;
  panel_layer = opened.panel;
  wall_frame = add_sprite(panel_layer, "Laboratory_wall_panal.png", Vec2(512, 384), Placement().ownScale());
  wall_bricks = add_sprite(panel_layer, "Laboratory_wall_bricks.png", Vec2(512, 507));

  plaster = add_sprite(this, "Laboratory_plaster.png", Vec2(505, 484), Placement().ownScale());
  plaster->setScale(0);
  // The plaster picture stays at scale 0 until 2.0 s. The canvas gets its bricks at 1.0 + 0.5 =
  // 1.5 s, so the plaster is already covered when it takes its size; a shorter delay would show it
  // too early.
  plaster->runAction(Sequence::create(DelayTime::create(2.0), ScaleTo::create(0, d.fx, d.fy), nullptr));

  wall_texture = RenderTexture::create(1024, 768);
  wall_texture->setPosition(Director::getInstance()->getWinSize().width / 2, 384);
  addChild(wall_texture, 0);

  for (int k = 1; k <= N; ++k) {
    // Kept in converted form because the bricks of the last stage are placed on these same points.
    break_points[k] = d.at(kBreakTable[k]);
    breaks[k] = add_sprite(this, numbered("Laboratory_wall_break_%d.png", k), break_points[k], Placement().windowPoint());
    breaks[k]->setScale(0);
    breaks[k]->runAction(
        Sequence::create(DelayTime::create(1.0), EaseBackOut::create(ScaleTo::create(0.2, d.fx, d.fy)), nullptr));
  }

  brick_panel = add_sprite(this, "Laboratory_Panel_Rounded.png", Vec2(512, -500));
  for (int t = 1; t <= 2; ++t) {
    tool_homes[t] = d.at(kToolHome[t]);
    tools[t] = add_sprite(this, numbered("Laboratory_panel_%d.png", t), kToolStart[t], Placement().ownScale());
    tools[t]->setAnchorPoint(kToolAnchor[t]);
    tools[t]->setScale(d.fx, d.fy);
  }
  tool_probe = add_sprite(this, "dummy_dot.png", Vec2(), Placement().windowPoint().atZ(100));
  tool_probe->setVisible(false);
  tool_probe->setRotation(45);
  // The three particle systems are stopped right after they are added, so nothing is emitted until
  // a drilled break or a cleared probe point resets them.
  wall_dust = ParticleSystem::create("wall_dust.plist");
  addChild(wall_dust, 0);
  wall_dust->stopSystem();
  break_debris = ParticleSystem::create("wall_part_break.plist");
  addChild(break_debris, 0);
  break_debris->stopSystem();
  plaster_sand = ParticleSystem::create("shovelSand.plist");
  addChild(plaster_sand, 0);
  plaster_sand->stopSystem();

  std::vector<Vec2> points;
  for (const Vec2& p : kProbeTable) points.push_back(d.at(p));
  probe_dots.create(this, points, -100);
  // The stamps use the same offset from the finger as the probe in plaster_drag. If just one of
  // them changed, points would be counted where no brick is rubbed away.
  brush = erase_layer::Brush("dummy_dot.png", Vec2(2, 2), kPlasterReach, erase_layer::kErase);

  // Must run before the loop below, which reads thumb_order. If it began with 3, thumbs[1] would
  // show picture 3 and carry the name "wall_part_3", the name of bricks[3], while its tag stays 1.
  generate_random(N);
  for (int s = 1; s <= kSlots; ++s) thumb_slots[s] = d.at(kSlotTable[s]);
  for (int k = 1; k <= N; ++k) {
    bricks[k] = add_sprite(this, numbered("Laboratory_wall_use_%d.png", k), break_points[k], Placement().windowPoint());
    bricks[k]->setScale(d.fx, d.fy);
    bricks[k]->setVisible(false);
    bricks[k]->setName(numbered("wall_part_%d", k));

    Sprite* thumb = add_sprite(this, numbered("Laboratory_wall_thumb_%d.png", thumb_order[k - 1]), k <= kSlots ? thumb_slots[k] : kParking, Placement().windowPoint().atZ(1));
    thumbs[k] = thumb;
    thumb->setVisible(false);
    thumb->setTag(k);
    thumb->setName(numbered("wall_part_%d", thumb_order[k - 1]));
    // The thumbs in the slots start at scale 0 because bricks_in grows them; the waiting ones have
    // their full size from the start, as bricks_in does not touch them.
    if (k <= kSlots)
      thumb->setScale(0);
    else
      thumb->setScale(d.fx, d.fy);
  }

  hint_skeleton = scene_frame::add_hint_skeleton(this, 0);
  touch_probe = add_sprite(this, "dummy_dot.png", Vec2(913, 561), Placement().ownScale().atZ(-100));

  scene_frame::start_frame(this);
  scene_frame::bind_touches_cancel_then_ended(this, &Laboratory_wall_repair::onTouchesCanceled);

  // The drill comes in at 1.5 s; only then is the brick picture copied into the canvas, which from
  // then on covers the plaster picture.
  tools[1]->runAction(Sequence::create(
      DelayTime::create(1.0),
      Spawn::create(EaseBackOut::create(MoveTo::create(0.5, tool_homes[1])), SoundAction::create("Panel Entry.ogg", 0.5f),
                    nullptr),
      CallFunc::create([this] { copy_wall(); }), nullptr));
  show_one_way_hint(d.at(kHintFrom), d.at(kHintTo), 2.0f);
  return true;
}

void Laboratory_wall_repair::copy_wall() {
  // The bricks are drawn at their own place, unsqueezed, into the canvas.
  setScaleX(1);
  wall_texture->drawNode(wall_bricks);
  // The squeeze is put back within the same call, so no frame is shown without it.
  scene_frame::squeeze(this);
}

void Laboratory_wall_repair::generate_random(int n) { jigsaw::generate_random(n, thumb_order, shuffle_pool, N); }

// The break's centre is the lower left corner of the box, not its middle: break 1 at (510, 531) is
// hit from 510 to 560 across and from 531 to 581 up, in window points.
Rect Laboratory_wall_repair::breakBox(int k) const {
  const Design d;
  return Rect(breaks[k]->getBoundingBox().center(), Size(kDrillSide * d.fx, kDrillSide * d.fy));
}

// Goes by the tags, which drill sets at the moment of contact. The stage is therefore over as soon
// as the fifth break is touched, while that break is still shrinking.
bool Laboratory_wall_repair::drillStageOn() const {
  for (int k = 1; k <= N; ++k)
    if (breaks[k]->getTag() != kDrilledTag) return true;
  return false;
}

// Already true while the plaster tool is still on its way in; the test for running actions in
// onTouchesBegan keeps it from being picked before it arrives.
bool Laboratory_wall_repair::plasterStageOn() const { return !drillStageOn() && probe_dots.remaining() > 0; }

// --- touches --------------------------------------------------------------------------------

bool Laboratory_wall_repair::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  touch_probe->setPosition(touch_point);

  int picked_tool = 0;
  // A tool with running actions is either travelling or at work on a break, and picking it then
  // would pull it out of its motion.
  if (tools[1]->getBoundingBox().containsPoint(touch_point) && tools[1]->getNumberOfRunningActions() == 0 &&
      drillStageOn())
    picked_tool = 1;
  else if (tools[2]->getBoundingBox().containsPoint(touch_point) && tools[2]->getNumberOfRunningActions() == 0 &&
           plasterStageOn())
    picked_tool = 2;
  if (picked_tool > 0) {
    if (Laboratory_wall_setting) Laboratory_wall_setting->Hide_Panal();
    play_effect("tap button.ogg");
    is_dragging = true;
    held_tool = picked_tool;
    hide_hint();
    // Doubles the probe for the plaster stage, so a stroke clears points in a wider box than the
    // drill's contact had. It is not set back, as the drill is not used again.
    if (picked_tool == 2) tool_probe->setScale(2);
  }

  const int i = jigsaw::pickByBox(thumbs, N, touch_probe->getBoundingBox(), jigsaw::PickOpacity::Full);
  if (i > 0) {
    if (Laboratory_wall_setting) Laboratory_wall_setting->Hide_Panal();
    play_effect("tap button.ogg");
    picked_thumb = i;
    is_dragging = true;
    thumbs[i]->setLocalZOrder(100);
    // Read before the first drag moves the thumb: tool_end sends a missed thumb back to this
    // place.
    picked_home = thumbs[i]->getPosition();
  }
  return true;
}

void Laboratory_wall_repair::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  touch_now = touch->getLocationInView();
  touch_before = touch->getPreviousLocationInView();
  if (Laboratory_wall_setting) Laboratory_wall_setting->Show_Panal();
  if (!is_dragging) return;
  // held_tool is tested before picked_thumb and keeps its value after a release, so a thumb can be
  // dragged only because plastering_done has set held_tool to 0.
  if (held_tool == 2)
    plaster_drag();
  else if (held_tool == 1)
    drill_drag();
  else if (picked_thumb > 0)
    jigsaw::drag(thumbs[picked_thumb], touch_point, kLift);
}

void Laboratory_wall_repair::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  AudioEngine::getInstance()->stopEffect(sponge_sound_id);
  touch_probe->setPosition(kParking);
  // After a drill contact is_dragging is already false, so lifting the finger returns here and
  // leaves the drill shaking on the wall until the timed tool_end takes it home.
  if (!is_dragging) return;
  if (held_tool == 0 && picked_thumb > 0) {
    brick_drop();
  } else if (held_tool == 1 || held_tool == 2) {
    is_dragging = false;
    tools[held_tool]->setPosition(tool_homes[held_tool]);
    tools[held_tool]->stopAllActions();
    if (held_tool == 2) plaster_sand->stopSystem();
  }
}

void Laboratory_wall_repair::onTouchesCanceled(Touch*, Event*) { touch_probe->setPosition(kParking); }

// --- stage 1: drilling ------------------------------------------------------------------------

void Laboratory_wall_repair::drill_drag() {
  tool_probe->setPosition(touch_point + kDrillReach);
  tools[1]->setPosition(touch_point);
  const Rect probe = tool_probe->getBoundingBox();
  // The first undrilled break that is touched wins, so when the probe meets two boxes at once the
  // lower number is drilled and the other needs a new pick.
  for (int k = 1; k <= N; ++k) {
    if (breaks[k]->getTag() != kDrilledTag && probe.intersectsRect(breakBox(k))) {
      drill(k);
      return;
    }
  }
}

void Laboratory_wall_repair::drill(int k) {
  // Ends the drag at the contact, so further finger moves cannot pull the drill away from the
  // break.
  is_dragging = false;
  Sprite* drill = tools[1];
  drill->runAction(Animate::create(Animation::create({"Laboratory_panel_1.png", "Laboratory_panel_1_1.png"}, 0.1f, 10)));
  // Five rounds of 0.1 s up and 0.1 s down make 1.0 s, the same time the break takes to shrink and
  // the wait before tool_end.
  drill->runAction(Repeat::create(Sequence::create(JumpBy::create(0.1, Vec2(0, 5), 0, 1),
                                                   JumpBy::create(0.1, Vec2(0, -5), 0, 1), nullptr),
                                  5));
  const Vec2 at = breaks[k]->getPosition();
  wall_dust->setPosition(at);
  wall_dust->resetSystem();
  // Set anew for each break, since the last run left the debris 400 points lower.
  break_debris->setPosition(at);
  break_debris->resetSystem();
  break_debris->runAction(MoveTo::create(1.0, break_points[k] - Vec2(0, 400)));
  play_effect("Drill small.ogg");
  breaks[k]->runAction(ScaleTo::create(1.0, 0.0f));
  // Tagged now and not when the break has shrunk, so the same break cannot be counted twice.
  breaks[k]->setTag(kDrilledTag);
  ++step_count;
  // The wait runs on the popup and not on the drill, so stopping the drill's actions cannot cancel
  // it.
  runAction(Sequence::create(DelayTime::create(1.0), CallFunc::create([this] { tool_end(); }), nullptr));
  if (step_count == N) drilling_done();
}

void Laboratory_wall_repair::drilling_done() {
  step_count = 0;
  const Design d;
  // For the fifth break tool_end runs twice at 1.0 s, here and from drill, with the same result.
  // Half a second later the tools change places; the order matters, as tool_end stops the drill's
  // actions and would cut off its way out.
  runAction(Sequence::create(DelayTime::create(1.0), CallFunc::create([this] { tool_end(); }), DelayTime::create(0.5),
                             CallFunc::create([this, d] {
                               tools[1]->runAction(MoveTo::create(0.2, d.at(kToolAway)));
                               tools[2]->runAction(MoveTo::create(0.2, tool_homes[2]));
                               show_one_way_hint(d.at(kHintFrom), d.at(kHintTo), 0.2f);
                             }),
                             nullptr));
}

// --- stage 2: plastering ----------------------------------------------------------------------

void Laboratory_wall_repair::plaster_drag() {
  // The probe has to be at the new contact before Render_Move and count_plaster, since both work
  // with it.
  plaster_sand->setPosition(touch_point + kPlasterReach);
  tool_probe->setPosition(touch_point + kPlasterReach);
  tools[2]->setPosition(touch_point);
  Render_Move();
  count_plaster();
}

void Laboratory_wall_repair::Render_Move() {
  const Director* director = Director::getInstance();
  // The stored points are view coordinates, so they pass through GL coordinates into the popup's
  // space, where the canvas lies.
  const Vec2 now = convertToNodeSpace(director->convertToGL(touch_now));
  const Vec2 before = convertToNodeSpace(director->convertToGL(touch_before));
  brush.stroke(wall_texture, now, before, tool_probe);
}

void Laboratory_wall_repair::count_plaster() {
  probe_dots.count(tool_probe->getBoundingBox(), [this] {
    plaster_sand->resetSystem();
    // The wall frame runs an empty 1.59 s delay as a timer: while it lasts, more cleared points
    // start no second sound over the first.
    if (wall_frame->getNumberOfRunningActions() == 0) {
      sponge_sound_id = play_effect("sponge.ogg");
      wall_frame->runAction(DelayTime::create(kSpongeGuard));
    }
    // Point 41 gives 41 < 42 and counting goes on; point 42 ends the stage, and the false answer
    // tells the probe that no more is wanted.
    if (++step_count < kProbePoints) return true;
    plastering_done();
    return false;
  });
}

void Laboratory_wall_repair::plastering_done() {
  AudioEngine::getInstance()->stopEffect(sponge_sound_id);
  plaster_sand->stopSystem();
  step_count = 0;
  is_dragging = false;
  if (Laboratory_wall_hand) Laboratory_wall_hand->Particle(Design().at(512, 384), 0, false);
  // Wipes whatever brick is left between the probe points, so the plaster shows whole although the
  // child has not rubbed everywhere.
  wall_texture->clear(0, 0, 0, 0);
  tool_end();
  const Design d;
  runAction(Sequence::create(DelayTime::create(0.5),
                             CallFunc::create([this, d] { tools[2]->runAction(MoveTo::create(0.2, d.at(kToolAway))); }),
                             DelayTime::create(0.5), CallFunc::create([this] { bricks_in(); }), nullptr));
  // Must come after tool_end, which needs held_tool to send the plaster tool home and stop its
  // sand. Without the reset, onTouchesMoved and onTouchesEnded would go on treating a brick as the
  // plaster tool.
  held_tool = 0;
}

// --- stage 3: bricks ------------------------------------------------------------------------

void Laboratory_wall_repair::bricks_in() {
  const Design d;
  brick_panel->runAction(MoveTo::create(0.3, d.at(kPanelUp)));
  for (int i = 1; i <= kSlots; ++i) {
    // The thumbs follow one another: the first shows at 0.2 s, the second at 0.4 s, each growing
    // for 0.29 s.
    thumbs[i]->runAction(Sequence::create(
        DelayTime::create(0.2 * i), Show::create(),
        Spawn::create(ScaleTo::create(0.29, d.fx, d.fy), SoundAction::create("Put_Sound.ogg", 0.29f), nullptr),
        nullptr));
  }
}

void Laboratory_wall_repair::brick_drop() {
  const Design d;
  Sprite* thumb = thumbs[picked_thumb];
  const int k = jigsaw::match(thumb, bricks, N, kDropSide * d.fx, kDropSide * d.fy, true);
  if (k > 0) place(k);
  // A placed thumb has lost its full opacity, so this sends back only a thumb that missed its
  // hole.
  if (thumb->getOpacity() == 255) tool_end();
}

void Laboratory_wall_repair::place(int k) {
  is_dragging = false;
  jigsaw::fill(thumbs[picked_thumb], bricks[k], Laboratory_wall_hand, 0);
  ++step_count;
  change_position();
  if (step_count == N) scheduleOnce(&Laboratory_wall_repair::ChangeScene, 2.0f);
}

void Laboratory_wall_repair::change_position() {
  jigsaw::change_position(thumbs, N, picked_thumb, thumb_slots, kSlots);
}

// Serves tools and thumbs alike. In the first two stages picked_thumb is still 0, so just the tool
// goes home; in the last stage held_tool is 0, so just the thumb flies back. Its callback undoes
// the raised drawing order given at the pick.
void Laboratory_wall_repair::tool_end() {
  if (held_tool > 0) {
    tools[held_tool]->setPosition(tool_homes[held_tool]);
    tools[held_tool]->stopAllActions();
    if (held_tool == 2) plaster_sand->stopSystem();
  }
  if (picked_thumb >= 1) {
    is_dragging = false;
    Sprite* thumb = thumbs[picked_thumb];
    jigsaw::tool_end(thumb, picked_home, kMissSound, kMissSeconds, [thumb] { thumb->setLocalZOrder(1); });
  }
}

void Laboratory_wall_repair::ChangeScene(float) { Director::getInstance()->popScene(); }

// --- hint hand ------------------------------------------------------------------------------

void Laboratory_wall_repair::show_one_way_hint(Vec2 from, Vec2 to, float delay) {
  hint_hand::show_one_way_hint(hint_skeleton, from, to, delay);
}

void Laboratory_wall_repair::show_hint(Vec2 position, const std::string& animation, float delay) {
  hint_hand::show_hint(hint_skeleton, position, animation, delay);
}

void Laboratory_wall_repair::hide_hint() { hint_hand::hide_hint(hint_skeleton); }

// --- frame ----------------------------------------------------------------------------------

void Laboratory_wall_repair::onKeyReleased(KeyCode, Event*) {}
void Laboratory_wall_repair::KeyBackOn(float) { setKeypadEnabled(true); }
void Laboratory_wall_repair::viewScale(float) {}
void Laboratory_wall_repair::appriciation() {}

void Laboratory_wall_repair::wrong_appriciation() { play_random_wrong_appriciation(); }

void Laboratory_wall_repair::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
// This switches the director's own dispatcher, so all input stops, not just this popup's, until
// Touch_Enable is called.
void Laboratory_wall_repair::Touch_Disable() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void Laboratory_wall_repair::Tap_Sound() { play_effect("tap button.ogg"); }
// Ends the director and with it the whole game, unlike ChangeScene, which leaves just this popup.
void Laboratory_wall_repair::menuCloseCallback(Ref*) { Director::getInstance()->end(); }
