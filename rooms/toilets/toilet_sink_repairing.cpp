/*
 * Plays a repair in fixed stages: spray the dirt, wipe it with the towel, glue the crack, then tap
 * the pipe to open the jigsaw. onTouchesBegan picks a tool, onTouchesMoved feeds spray, wipe or
 * glue, and the routine that ends a stage sends its tool away and brings in the next. All tools
 * share is_holding, selected_tool and sound_id, and tool_end is the common way to put one down.
 * Stage flags and sprite tags keep finished steps from running again. After the jigsaw returns,
 * the sink is shown repaired and this scene pops itself.
 */
#include "rooms/toilets/toilet_sink_repairing.h"

#include <vector>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/rubbing.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/sprite.h"
#include "rooms/toilets/toilet_pipe_jigsaw.h"

using namespace qb;

Hand_Indication* hand_toilet_sink = nullptr;
setting_panel* setting_toilet_sink = nullptr;

namespace {

using Popup = toilet_sink_repairing;
constexpr int kEndless = -1;

// Drop places in design units before kLift is added; index 0 is filler.
const Vec2 kDropPos[Popup::kDrops + 1] = {{},         {486, 647}, {525, 613}, {557, 646}, {593, 638}, {575, 584},
                                          {533, 555}, {479, 585}, {631, 540}, {413, 573}, {414, 491}, {479, 488},
                                          {559, 466}, {632, 602}, {621, 455}, {455, 429}, {529, 411}, {438, 622}};
const Vec2 kToolHome[Popup::kTools + 1] = {{}, {865, 443}, {858, 383}, {868, 379}};
const char* const kToolFile[Popup::kTools + 1] = {"", "sprey_tool_1.png", "QB_Towel_Use.png",
                                                  "ZW_Gitar_Panel_Tool_2.png"};
// The tube takes 0.3 s per point, so these 11 points last 3.3 s, the same as the crack's fades in
// glue. Adding or removing a point means changing those times too.
const Vec2 kGluePath[] = {{348, 453}, {348, 522}, {384, 570}, {418, 476}, {458, 592}, {468, 445},
                          {535, 575}, {541, 505}, {541, 426}, {597, 476}, {576, 390}};
const Vec2 kSinkCentre(517, 513), kSparkle(552, 620);
const Vec2 kLift(0, 30);  // the basin's pictures sit 30 above their design points (unscaled)

float between(float a, float b) { return a + (b - a) * Random::randFloat(); }

// The tool's slide in from the right (or out) with the panel sound.
ActionInterval* slide(Vec2 to) {
  return Spawn::create(MoveTo::create(0.5f, to), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr);
}

}  // namespace

Scene* toilet_sink_repairing::createScene() { return scene_frame::create_scene<toilet_sink_repairing>(); }

toilet_sink_repairing::~toilet_sink_repairing() {
  scene_frame::release_globals(this, hand_toilet_sink, setting_toilet_sink);
}

// Contact tests use a rectangle of w by h design units placed from the centre point of the node's
// box, so the picture's own size has no effect on how easily it is hit.
Rect toilet_sink_repairing::contactRect(const Node* node, float w, float h) {
  const Design d;
  const Rect box = node->getBoundingBox();
  return Rect(box.center(), Size(w * d.fx, h * d.fy));
}

bool toilet_sink_repairing::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 1;
  overlay.hand_first = true;
  overlay.hand_z = 100;
  overlay.overlay_z = 101;
  scene_frame::attach_overlay(this, overlay, setting_toilet_sink, hand_toilet_sink);

  bg = add_sprite(this, "Toilet_sink_bg.png", Vec2(512, 384));
  sink = add_sprite(this, "Toilet_sink_break.png", Vec2(512, 384));
  crack = add_sprite(this, "glass_crack_break.png", Vec2(504, 522));
  glued_crack = add_sprite(this, "glass_crack_with_glue.png", Vec2(504, 522));
  // The glued picture lies on the same spot as the crack and starts transparent, so glue can
  // cross-fade the two.
  glued_crack->setOpacity(0);
  dirt = add_sprite(this, "Toilet_sink_dirt.png", Vec2(536, 573));
  for (Sprite* s : {sink, crack, glued_crack, dirt}) s->setPosition(s->getPosition() + kLift);

  for (int i = 1; i <= kDrops; ++i) {
    drops[i] = add_sprite(this, "water_drop.png", Vec2(0, 0));
    const float a = between(0.8f, 1.0f);
    const float b = between(0.8f, 1.0f);
    drops[i]->setScale(d.fx * a, d.fy * b);
    // Drops begin transparent but visible. spray looks for opacity 0 to raise one, while wipe
    // looks at the visible flag, so the two must not be swapped.
    drops[i]->setOpacity(0);
  }
  for (int i = 1; i <= kDrops; ++i) drops[i]->setPosition(d.at(kDropPos[i]) + kLift);

  for (int k = 1; k <= kTools; ++k) {
    tool_file[k] = kToolFile[k];
    tool_home[k] = d.at(kToolHome[k]);
  }
  // Each tool waits off screen at the height of its home, so its entry is a level slide. This
  // place also keeps later tools out of reach, as the touch handler doesn't check the stage.
  for (int k = 1; k <= kTools; ++k) tools[k] = add_sprite(this, tool_file[k], Vec2(1500, kToolHome[k].y));

  spray_handle = Sprite::create("spary_handle.png");
  spray_handle->setPosition(35, 157);
  spray_handle->setAnchorPoint(Vec2(0.85f, 0.85f));
  tools[kSpray]->addChild(spray_handle, -1);
  spray_particle = ParticleSystem::create("toilet_spray.plist");
  spray_particle->setPosition(10, 198);
  spray_particle->setPositionType(ParticleSystem::PositionType::Grouped);
  // A new particle system starts emitting at once, so it is stopped until the tool is in use.
  spray_particle->stopSystem();
  tools[kSpray]->addChild(spray_particle, -1);
  glue_particle = ParticleSystem::create("glue_particle.plist");
  glue_particle->setPosition(91, 80);
  glue_particle->stopSystem();
  // The short duration turns each reset into a 0.2 s burst; holding the tube resets it every 0.1
  // s, which makes the flow look steady.
  glue_particle->setDuration(0.2f);
  tools[kGlue]->addChild(glue_particle, -1);
  // These two dots are used for their bounding boxes: this one follows the spray's reach, and
  // pipe_spot marks where the pipe can be tapped.
  spray_probe = add_sprite(this, "dummy_dot.png", Vec2(797, 667), Placement().atZ(-100).scaled(1.5f));
  pipe_spot = add_sprite(this, "dummy_dot.png", Vec2(517, 118), Placement().atZ(-100).scaled(3));
  pipe_spot->setPosition(pipe_spot->getPosition() + Vec2(0, 12));

  tools[kSpray]->runAction(Sequence::create(DelayTime::create(0.5f), slide(tool_home[kSpray]), nullptr));
  if (hand_toilet_sink) hand_toilet_sink->OneWayMove(tool_home[kSpray], d.at(kSinkCentre), 0, 1.0f, 0.4f, kEndless);

  scene_frame::start_frame(this, false);
  scene_frame::bind_touches(this);
  scene_frame::squeeze(this);
  return true;
}

void toilet_sink_repairing::KeyBackOn(float) { setKeypadEnabled(true); }
void toilet_sink_repairing::viewScale(float) {}
void toilet_sink_repairing::onKeyReleased(KeyCode, Event*) {}

// --- touches -----------------------------------------------------------------------------------

bool toilet_sink_repairing::onTouchesBegan(Touch* touch, Event*) {
  touch_pos = convertTouchToNodeSpace(touch);
  const Design d;
  Hand_Indication* hand = hand_toilet_sink;
  for (int k = 1; k <= kTools; ++k) {
    Sprite* tool = tools[k];
    // A tool that is sliding, or a tube following its glue path, has running actions and can't be
    // grabbed.
    if (tool->getNumberOfRunningActions() != 0 || !tool->getBoundingBox().containsPoint(touch_pos)) continue;
    play_effect("tap button.ogg");
    if (setting_toilet_sink) setting_toilet_sink->Hide_Panal();
    is_holding = true;
    selected_tool = k;
    if (hand) hand->HideHand();
    if (k == kSpray) {
      // The spray sound loops, so its id must be kept for tool_end to stop it.
      sound_id = AudioEngine::getInstance()->playEffect("cleaningSpray.ogg", true);
      // The handle swings between 3 and -3 degrees, and the spray restarts once per 0.4 s cycle,
      // on the backward stroke.
      spray_handle->runAction(RepeatForever::create(Sequence::create(
          RotateTo::create(0.2f, 3),
          Spawn::create(RotateTo::create(0.2f, -3), CallFunc::create([this] { spray_particle->resetSystem(); }),
                        nullptr),
          nullptr)));
      spray_probe->setScale(2, 1);
      if (hand) hand->ArrowHint(d.at(555, 649), 0, 0, 0.4f, kEndless);
    } else {
      if (hand) hand->ArrowHint(d.at(529, 550), 0, 0, 0.4f, kEndless);
    }
    // This loop runs on the layer and not on the tube, so it lasts until tool_end calls
    // stopAllActions on the layer.
    if (k == kGlue)
      runAction(RepeatForever::create(Spawn::create(CallFunc::create([this] { glue_particle->resetSystem(); }),
                                                    DelayTime::create(0.1f), nullptr)));
    break;
  }
  // The pipe answers just while its tag is kArmed, which glueDone sets. Changing the tag at once
  // keeps a second tap from pushing another jigsaw.
  if (pipe_spot->getBoundingBox().containsPoint(touch_pos) && pipe_spot->getTag() == kArmed) {
    play_effect("tap button.ogg");
    if (hand) hand->HideArrow();
    pipe_spot->setTag(kOpened);
    Director::getInstance()->pushScene(toilet_pipe_jigsaw::createScene());
    // Actions of a covered scene stand still, so this sequence effectively counts from the
    // jigsaw's return: pipeBack after 0.2 s, and the pop 2.0 s later.
    runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] { pipeBack(); }),
                               DelayTime::create(2.0f),
                               CallFunc::create([] { Director::getInstance()->popScene(); }), nullptr));
  }
  return true;
}

void toilet_sink_repairing::onTouchesMoved(Touch* touch, Event*) {
  touch_pos = convertTouchToNodeSpace(touch);
  if (!is_holding) return;
  // The tool rides 60 units above the touch point, so the finger doesn't cover it.
  tools[selected_tool]->setPosition(touch_pos + Vec2(0, 60));
  // A stage can end inside one of these calls and clear is_holding, but selected_tool stays the
  // same, so no second tool acts on the same move.
  if (selected_tool == kSpray) spray();
  if (selected_tool == kTowel) wipe();
  if (selected_tool == kGlue) glue();
}

void toilet_sink_repairing::onTouchesEnded(Touch* touch, Event*) {
  touch_pos = convertTouchToNodeSpace(touch);
  if (is_holding) tool_end();
}

// --- the spray ---------------------------------------------------------------------------------

void toilet_sink_repairing::spray() {
  // The probe sits up and to the left of the finger, so the area being cleaned is away from the
  // touch point.
  spray_probe->setPosition(touch_pos + Vec2(-70, 154));
  const Rect probe = spray_probe->getBoundingBox();
  if (probe.intersectsRect(contactRect(dirt, 50, 50)) && !spray_done) {
    if (hand_toilet_sink) hand_toilet_sink->HideArrow();
    // Each touching move takes off 5. From 255 it takes 21 steps to land exactly on 150, which the
    // equality test below needs; a step of 10 would go from 155 to 145 and never end the stage.
    dirt->setOpacity(uint8_t(dirt->getOpacity() - 5));
    spray_particle->resetSystem();
    if (dirt->getOpacity() == 150) {
      endSpray();
      return;
    }
  }
  // At most one drop is raised per move, so they appear one by one as the spray travels.
  for (int i = 1; i <= kDrops; ++i) {
    Sprite* drop = drops[i];
    // A drop fading through 0 in its drip is not raised again: the tag marks a raised drop.
    if (probe.intersectsRect(contactRect(drop, 30, 30)) && !spray_done && drop->getOpacity() == 0 &&
        drop->getTag() != kRaised) {
      drop->setTag(kRaised);
      drop->setOpacity(255);
      startDrip(drop);
      break;
    }
  }
}

// The drop slides down 3 units, fades out, returns unseen and fades in again. Both moves are equal
// and opposite, so a full cycle causes no drift, and the random times keep the drops out of step.
void toilet_sink_repairing::startDrip(Sprite* drop) {
  const Design d;
  const float t1 = between(0.4f, 0.6f), t2 = between(0.5f, 0.7f);
  const float t3 = between(0.4f, 0.6f), t4 = between(0.5f, 0.7f);
  drop->runAction(RepeatForever::create(Sequence::create(MoveBy::create(t1, Vec2(0, -3 * d.fy)), FadeTo::create(t2, 0),
                                                         MoveBy::create(t3, Vec2(0, 3 * d.fy)),
                                                         FadeTo::create(t4, 255), nullptr)));
}

void toilet_sink_repairing::endSpray() {
  const Design d;
  AudioEngine::getInstance()->stopEffect(sound_id);
  for (int i = 1; i <= kDrops; ++i) {
    // Drops that already drip must be stopped first, or they would run two loops at once. Drops
    // the spray never reached join here and become visible at the last fade of their cycle.
    drops[i]->stopAllActions();
    drops[i]->setTag(kRaised);
    startDrip(drops[i]);
  }
  spray_done = true;
  // tool_end snaps the bottle to its home, so it has to come before the slide out, which then
  // starts from there.
  tool_end();
  if (hand_toilet_sink) hand_toilet_sink->Particle(d.at(kSparkle), 0, false);
  tools[kSpray]->runAction(slide(d.at(1500, 443)));
  // The half-second wait lets the bottle leave before the towel comes in.
  tools[kTowel]->runAction(Sequence::create(DelayTime::create(0.5f), slide(tool_home[kTowel]), nullptr));
  if (hand_toilet_sink) hand_toilet_sink->OneWayMove(tool_home[kTowel], d.at(kSinkCentre), 0, 1.0f, 0.4f, kEndless);
}

// --- the towel ---------------------------------------------------------------------------------

void toilet_sink_repairing::wipe() {
  Sprite* towel = tools[kTowel];
  const Rect box = towel->getBoundingBox();
  if (box.intersectsRect(contactRect(dirt, 30, 50)) && !dirt_wiped) {
    if (hand_toilet_sink) hand_toilet_sink->HideArrow();
    // Spraying left the dirt at 150, so wiping takes 30 touching moves. The lower bound keeps the
    // unsigned opacity from wrapping round to a high value.
    dirt->setOpacity(uint8_t(dirt->getOpacity() >= 5 ? dirt->getOpacity() - 5 : 0));
    // A zero id leaves sound_id alone, so it still names the last clip that started.
    if (const unsigned id = guarded_clip(bg, "towel RUB.ogg", 0.79f)) sound_id = id;
    if (dirt->getOpacity() == 0) {
      dirt_wiped = true;
      check_nepkin_done();
      // If that check ended the stage, tool_end has cleared is_holding and the towel is already on
      // its way out, so this move does nothing more.
      if (!is_holding) return;
    }
  }
  for (int i = 1; i <= kDrops; ++i) {
    Sprite* drop = drops[i];
    // Hiding a wiped drop takes it out of this test, so no drop is counted twice.
    if (!drop->isVisible() || !box.intersectsRect(contactRect(drop, 30, 30))) continue;
    if (const unsigned id = guarded_clip(bg, "towel RUB.ogg", 0.79f)) sound_id = id;
    // The drip has to stop before the opacity is cleared, or its next fade would bring the drop
    // back.
    drop->stopAllActions();
    drop->setOpacity(0);
    drop->setVisible(false);
    ++wipe_count;
    if (wipe_count == 5) towel->setTexture("QB_Towel_Use_2.png");
    if (wipe_count == 10) towel->setTexture("QB_Towel_Use_3.png");
    if (wipe_count == kDrops) {
      drops_wiped = true;
      check_nepkin_done();
      wipe_count = 0;
    }
    break;
  }
}

void toilet_sink_repairing::check_nepkin_done() {
  // Dirt and drops can be finished in either order, so both call here and the later one ends the
  // stage.
  if (!dirt_wiped || !drops_wiped) return;
  const Design d;
  for (int i = 1; i <= kDrops; ++i) {
    drops[i]->stopAllActions();
    drops[i]->setOpacity(0);
    drops[i]->setVisible(false);
  }
  tool_end();
  if (hand_toilet_sink) hand_toilet_sink->Particle(d.at(kSparkle), 0, false);
  tools[kTowel]->runAction(slide(d.at(1500, 383)));
  tools[kGlue]->runAction(Sequence::create(DelayTime::create(0.5f), slide(tool_home[kGlue]), nullptr));
  if (hand_toilet_sink) hand_toilet_sink->OneWayMove(tool_home[kGlue], d.at(kSinkCentre), 0, 1.0f, 0.4f, kEndless);
}

// --- the glue ----------------------------------------------------------------------------------

void toilet_sink_repairing::glue() {
  Sprite* tube = tools[kGlue];
  // The first contact starts the gluing and sets the tag, so later moves across the crack don't
  // start it again.
  if (!tube->getBoundingBox().intersectsRect(crack->getBoundingBox()) || glued_crack->getTag() == kArmed) return;
  const Design d;
  if (hand_toilet_sink) hand_toilet_sink->HideArrow();
  glued_crack->setTag(kArmed);
  glued_crack->runAction(FadeTo::create(3.3f, 255));
  crack->runAction(FadeTo::create(3.3f, 0));
  // Another loop on the layer: the drop sound plays once a second until glueDone reaches tool_end.
  runAction(RepeatForever::create(Sequence::create(
      CallFunc::create([this] { sound_id = play_effect("cooking drop.ogg"); }), DelayTime::create(1.0f), nullptr)));
  if (hand_toilet_sink) hand_toilet_sink->Particle(crack->getPosition(), 2.0f, false);
  std::vector<FiniteTimeAction*> path;
  for (const Vec2& p : kGluePath) path.push_back(MoveTo::create(0.3f, d.at(p)));
  path.push_back(CallFunc::create([this] { glueDone(); }));
  tube->runAction(Sequence::create(path));
  // From here the tube moves by itself. With is_holding cleared, finger moves no longer drag it,
  // and lifting the finger doesn't call tool_end, which would send it home in mid-path.
  is_holding = false;
}

void toilet_sink_repairing::glueDone() {
  // selected_tool is still kGlue, so this also ends the two loops on the layer. It comes before
  // the pipe is armed, so the sequence started by the pipe tap isn't stopped with them.
  tool_end();
  tools[kGlue]->runAction(slide(Design().at(1500, 379)));
  pipe_spot->setTag(kArmed);
  if (hand_toilet_sink) hand_toilet_sink->ArrowHint(Design().at(515, 129), 0, 0.4f, 0.4f, kEndless);
}

void toilet_sink_repairing::pipeBack() {
  // A fade of zero length hides the glued crack straight away, as the new sink picture takes its
  // place.
  glued_crack->runAction(FadeTo::create(0, 0));
  if (hand_toilet_sink) hand_toilet_sink->Particle(pipe_spot->getPosition(), 0, false);
  sink->setTexture("Toilet_sink_done.png");
}

void toilet_sink_repairing::tool_end() {
  if (hand_toilet_sink) hand_toilet_sink->HideArrow();
  // The tool jumps home without an action, so it can be picked again at once. The guard covers a
  // call before any tool was chosen.
  if (selected_tool >= 1) tools[selected_tool]->setPosition(tool_home[selected_tool]);
  is_holding = false;
  if (selected_tool == kSpray) {
    spray_handle->stopAllActions();
    spray_particle->stopSystem();
  }
  if (selected_tool == kGlue) {
    // Stops the actions of this layer alone; fades and moves running on child sprites carry on.
    stopAllActions();
    glue_particle->stopSystem();
  }
  if (setting_toilet_sink) setting_toilet_sink->Show_Panal();
  // The spray loop would otherwise go on playing after the tool is put down.
  AudioEngine::getInstance()->stopEffect(sound_id);
}
