/*
 * Leads the player through one fixed chain: litter into the bin, towel, wall colour, two needles,
 * hammer, crack cleaner, then piano, guitar, photo frame and book. Touch-down picks something up,
 * moving applies it and lifting puts it back, routed by is_holding, tool_no and book_drag. No step
 * number is kept: a thumb's colour tells whether its tool is locked, and an object's tag tells
 * whether it waits for a tap. Finishing one step unlocks or arms the next, and tool_end starts a
 * short action on bg during which touches are ignored.
 */
#include "rooms/music_room/music_room_clean.h"

#include <vector>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/hint_hand.h"
#include "common/praise.h"
#include "common/rubbing.h"
#include "common/setting_panel.h"
#include "common/small_dustbin.h"
#include "qb/actions.h"
#include "qb/animation.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/label.h"
#include "qb/particles.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "rooms/music_room/drum_popup.h"
#include "rooms/music_room/gitar_repairing.h"
#include "rooms/music_room/piano_popup.h"

using namespace qb;

// Both pointers are handed to attach_overlay in init, and the code below tests them for null
// before each use.
Hand_Indication* music_room_hand = nullptr;
setting_panel* Music_room_Setting = nullptr;

// This grey is also the lock flag: locked() compares a thumb's colour with it exactly, so tinting
// a thumb any other colour unlocks the tool.
const Color3B music_room_clean::kLocked(120, 120, 120);
// So far away that a parked probe or tool cannot overlap anything in the room.
const Vec2 music_room_clean::kParking(1e8f, 1e8f);

namespace {

constexpr int kEndless = -1;

// Entry 0 is blank here and in the tables below, so that pieces count from 1 like their image
// files.
const Vec2 kWallDirtPos[music_room_clean::kWallDirt + 1] = {
    {},          {153, 691}, {172, 553}, {140, 397}, {311, 425}, {358, 564}, {337, 686}, {587, 695}, {494, 552},
    {497, 379},  {663, 419}, {695, 575}, {827, 409}, {823, 536}, {802, 670}, {649, 641}, {326, 418}, {935, 679},
    {935, 533},  {966, 391}, {1084, 414}, {1105, 617}, {-51, 694}, {609, 491}, {184, 763}};
const Vec2 kColorDirtPos[music_room_clean::kColorDirt + 1] = {
    {},         {657, 616}, {378, 682}, {465, 485}, {138, 745}, {73, 361},  {180, 568}, {282, 598},
    {295, 516}, {418, 580}, {496, 731}, {840, 618}, {542, 619}, {420, 356}, {604, 379}, {777, 395}};
const Vec2 kTrashPos[music_room_clean::kTrash + 1] = {{},         {702, 171}, {581, 185}, {117, 223}, {710, 384},
                                                      {940, 462}, {661, 136}, {267, 358}, {631, 266}, {805, 238}};
const Vec2 kNeedlePos[3] = {{}, {362, 234}, {256, 212}};
const Vec2 kNeedleDotPos[3] = {{}, {356, 240}, {250, 209}};

// slot and elips are places inside the panel layer, for the thumb and for the oval behind it; use
// is the larger picture that follows the finger.
struct PanelTool {
  const char* thumb;
  const char* use;
  Vec2 slot;
  Vec2 elips;
};
// The hammer and the crack cleaner start at negative x as well as hidden, because pickTool tests
// boxes and does not look at visibility.
const PanelTool kPanelTools[music_room_clean::kTools + 1] = {
    {},
    {"QB_Towel_Thumb.png", "QB_Towel_Use.png", {101, 531}, {104, 537}},
    {"QB_wall_color.png", "QB_wall_color_Use.png", {108, 386}, {104, 392}},
    {"MR_Thumb_3.png", "ZW_Gitar_Use_Tool_1.png", {104, 249}, {104, 252}},
    {"QB_hammer_thumb.png", "QB_hammer_use.png", {-308, 537}, {-204, 537}},
    {"ZW_Gitar_Panel_Tool_3.png", "ZW_Gitar_Use_Tool_3.png", {-308, 391}, {-204, 392}}};
// Where the panel's slots move once only the hammer and the crack cleaner are offered.
const Vec2 kFourFiveSlots[music_room_clean::kTools + 1] = {{}, {-400, 531}, {-400, 386}, {-400, 249}, {108, 537},
                                                           {108, 391}};
// The ovals move together with the slots: tools 1 to 3 go off to the left and the last two take
// the upper places.
const Vec2 kFourFiveElips[music_room_clean::kTools + 1] = {{}, {-300, 537}, {-300, 392}, {-300, 252}, {104, 537},
                                                           {104, 392}};

// The furniture, where it stands and where it waits while the walls are worked on.
const Vec2 kStandPos(110, 647), kDrumPos(270, 328), kGitarPos(754, 644), kPianoPos(787, 300),
    kMusicStandPos(966, 381), kPhotoPos(930, 678), kBookPos(508, 137), kBookPlacePos(77, 661);

const Vec2 kBinParked(1500, 94), kBinArrival(925, 171), kBinExit(1500, 171);
const Vec2 kBinHint(934, 225), kTrashArrow(924, 235), kTrashSparkle(936, 200);
// In design units, x 877 to 937 and y 174 to 254; init scales it to the screen.
const Rect kDropZone(877, 174, 60, 80);

const char* const kTowelClip = "towel RUB.ogg";
// Each guard goes with the clip above it and is passed with it to the rubbing sound, so that a
// stream of move events does not restart the clip each time.
constexpr float kTowelGuard = 0.79f;
const char* const kColorClip = "sponge.ogg";
constexpr float kColorGuard = 1.59f;
const char* const kCrackClip = "Web_Clean.ogg";
constexpr float kCrackGuard = 0.42f;

}  // namespace

Scene* music_room_clean::createScene() { return scene_frame::create_scene<music_room_clean>(); }

music_room_clean* music_room_clean::create() { return createAndInit<music_room_clean>(); }

music_room_clean::~music_room_clean() { scene_frame::release_globals(this, music_room_hand, Music_room_Setting); }

bool music_room_clean::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = true;
  trash_left = kTrash;

  scene_frame::OverlayConfig overlay;
  overlay.how_open = 2;
  overlay.hand_z = 500;
  overlay.overlay_z = 1000;
  overlay.hand_first = true;
  scene_frame::attach_overlay(this, overlay, Music_room_Setting, music_room_hand);

  // The design points are converted once and kept, since hints and snap-backs use them later.
  // slot_pos in particular is rewritten when the panel changes its layout.
  for (int n = 1; n <= kTrash; ++n) trash_pos[n] = d.at(kTrashPos[n]);
  for (int n = 1; n <= kWallDirt; ++n) wall_dirt_pos[n] = d.at(kWallDirtPos[n]);
  for (int n = 1; n <= kColorDirt; ++n) color_dirt_pos[n] = d.at(kColorDirtPos[n]);
  for (int k = 1; k <= 2; ++k) needle_pos[k] = d.at(kNeedlePos[k]);
  for (int t = 1; t <= kTools; ++t) {
    slot_pos[t] = d.at(kPanelTools[t].slot);
    thumb_file[t] = kPanelTools[t].thumb;
    use_file[t] = kPanelTools[t].use;
  }

  bg = add_sprite(this, "MR_bg.png", Vec2(512, 384));
  for (int n = 1; n <= kWallDirt; ++n) {
    // Even numbers take image 2, odd multiples of 3 take image 3 and the rest image 1: pieces 1,
    // 2, 3, 5, 6, 9 get images 1, 2, 3, 1, 2, 3.
    const int image = n % 2 == 0 ? 2 : (n % 3 == 0 ? 3 : 1);
    wall_dirt[n] = add_sprite(this, numbered("MR_wall_dirt_%d.png", image), kWallDirtPos[n]);
    // The colour stains are made inside the wall dirt loop, so kColorDirt must not exceed
    // kWallDirt or the last stains would stay null.
    if (n <= kColorDirt) color_dirt[n] = add_sprite(this, numbered("MR_color_dirt_%d.png", n), kColorDirtPos[n]);
  }
  stand = add_sprite(this, "MR_stand.png", kStandPos);
  drum = add_sprite(this, "MR_bg_drum.png", kDrumPos);
  gitar = add_sprite(this, "MR_bg_gitar.png", kGitarPos);
  // The anchor at the top edge makes the guitar swing as if hung there, and kGitarPos is therefore
  // the hanging point, not the centre.
  gitar->setAnchorPoint(Vec2(0.55f, 1.0f));
  piano = add_sprite(this, "MR_bg_piano.png", kPianoPos);
  music_stand = add_sprite(this, "MR_bg_music_stand.png", kMusicStandPos);
  photo_frame = add_sprite(this, "MR_bg_photo_frame.png", kPhotoPos);
  photo_frame->setRotation(-30);
  book = add_sprite(this, "MR_book.png", kBookPos);
  book_place = add_sprite(this, "MR_book_use.png", kBookPlacePos);
  // The book's target is invisible until the book is lifted; then it pulses to show where the book
  // belongs.
  book_place->setOpacity(0);

  // The bin waits off screen right; its front and its counter ride inside it.
  dustbin = add_sprite(this, "JX_bin.png", kBinParked, Placement().atZ(2));
  // The counter's starting text is a literal and must agree with kTrash.
  const small_dustbin::Dressed dressed = small_dustbin::dress(dustbin, "9");
  dustbin_front = dressed.front;
  trash_label = dressed.counter;

  for (int n = 1; n <= kTrash; ++n) {
    if (n <= 2) {
      nepkin[n] = add_sprite(this, numbered("MR_Dust_Nepkin_%d.png", n), Vec2(0, 0), Placement().atZ(-500));
      needle[n] = add_sprite(this, "drum_animation_1.png", kNeedlePos[n]);
      // The dot marks the spot the turner has to reach. Its negative depth puts it behind the
      // background, so it works as a hit area and is not seen.
      needle_dot[n] = add_sprite(this, "dummy_dot.png", kNeedleDotPos[n], Placement().atZ(-10));
      needle_dot[n]->setScale(1.5f * d.fx, 1.5f * d.fy);
    }
    trash[n] = add_sprite(this, numbered("MR_Dust_Obj_%d.png", n), kTrashPos[n]);
  }
  needle[2]->setRotation(-60);
  drum_crack = add_sprite(this, "MR_drum_crack.png", Vec2(322, 456));

  panel = Layer::create();
  // The panel waits out of view until endLitter brings it in, so no tool can be reached while
  // litter is left.
  panel->setPosition(-1000, 0);
  addChild(panel, 10);
  panel_bg = Sprite::create("Comman_Panel.png");
  panel_bg->setPosition(d.at(105, 400));
  panel_bg->setScale(1.06f, 0.8f);
  panel->addChild(panel_bg, 0);
  for (int t = kTools; t >= 1; --t) {
    tool_elips[t] = Sprite::create("Comman_PanelElips.png");
    tool_elips[t]->setPosition(d.at(kPanelTools[t].elips));
    tool_elips[t]->setScale(1.06f);
    panel->addChild(tool_elips[t], 0);
    tool_thumb[t] = Sprite::create(thumb_file[t]);
    tool_thumb[t]->setPosition(slot_pos[t]);
    panel->addChild(tool_thumb[t], 1);
    Jelly_effect(tool_thumb[t], 0.4f * t, 1);
    // Just the towel starts unlocked; each later tool turns white when the step before it is
    // finished.
    if (t >= 2) tool_thumb[t]->setColor(kLocked);
    if (t >= 4) {
      tool_thumb[t]->setVisible(false);
      tool_elips[t]->setVisible(false);
    }
    tool_use[t] = Sprite::create(use_file[t]);
    tool_use[t]->setScale(d.fx, d.fy);
    tool_use[t]->setPosition(kParking);
    addChild(tool_use[t], 100);
  }
  // With the lower left corner as anchor, the hammer hangs from the finger by that corner and
  // swings about it.
  tool_use[kHammer]->setAnchorPoint(Vec2(0, 0));
  // The sprite's name holds the file of its current picture. rub updates it as the towel gets
  // dirty, and pick reads it back.
  tool_use[kTowel]->setName("QB_Towel_Use.png");

  hint_hand = scene_frame::add_hint_skeleton(this, 100);

  drum_broke = add_sprite(this, "drum_broke.png", Vec2(484, 515));
  notes = ParticleSystem::create("notes.plist");
  notes->setPosition(d.at(784, 388));
  notes->setTotalParticles(10);
  notes->setDuration(2.0f);
  notes->stopSystem();
  addChild(notes, 0);
  color_backet = add_sprite(this, "color_backet.png", Vec2(494, 279));
  color_backet->setVisible(false);
  // A small unseen sprite that follows the finger; its box gives the touch some width when picking
  // up litter or the book.
  touch_probe = add_sprite(this, "dummy_dot.png", Vec2(913, 561), Placement().atZ(-100));

  // The litter rules: pieces lifted by the probe's box, held 80 above the finger, binned in the
  // fixed zone above the bin's mouth.
  dustbin_phase::Config config;
  config.dragOffset = Vec2(0, 80 * d.fy);
  config.heldZ = 1000;
  config.dropPoint = Vec2(63, 134);
  config.binZ = -1;
  config.landX = 40;
  config.landXSpan = 11;
  config.landY = 50;
  config.landYSpan = 51;
  config.jumpTime = 0.3f;
  config.jumpHeight = 20;
  config.spin = 180;
  config.labelPulseScale = 1.2f * d.u();
  config.labelPulseUp = 0.3f;
  config.labelPulseBack = 0.1f;
  config.labelRestScale = d.u();
  config.missTime = 0.2f;
  config.missZ = 1;
  // The origin goes through d.at, which places a point, while the size is multiplied by the scale
  // factors alone.
  config.dropArea = Rect(d.at(kDropZone.origin), Size(kDropZone.size.width * d.fx, kDropZone.size.height * d.fy));
  config.landScale = 0.5f;
  litter.setUp(config, dustbin, trash_label);
  // Pieces are added in order from 1, so the number pieceUnder returns is also the index into
  // trash and trash_pos.
  for (int n = 1; n <= kTrash; ++n) litter.addPiece(trash[n], trash_pos[n]);

  // A cancelled touch parks the probe, then ends as a lifted finger would.
  scene_frame::bind_touches_cancel_then_ended(this, &music_room_clean::onTouchesCanceled);

  dustbin_in();
  // The first hint waits 1 s, longer than the bin's 0.5 s slide, so it points at a bin that has
  // arrived.
  show_one_way_hint(trash_pos[1] + Vec2(0, -20), d.at(kBinHint), 1.0f);
  scene_frame::start_frame(this);
  return true;
}

// --- touches -----------------------------------------------------------------------------------

bool music_room_clean::busy() const { return bg->getNumberOfRunningActions() > 0; }

// The colour is the sole record of the lock; there is no separate flag to keep in step.
bool music_room_clean::locked(int t) const { return tool_thumb[t]->getColor() == kLocked; }

// The probe is placed before anything else because pickTrash and the book test use its box. The
// tool test needs the point in the panel's own coordinates, since the thumbs are children of the
// sliding panel.
bool music_room_clean::onTouchesBegan(Touch* touch, Event*) {
  touch_pos = convertTouchToNodeSpace(touch);
  touch_probe->setPosition(touch_pos);
  if (busy()) return true;
  pickTool(panel->convertTouchToNodeSpace(touch));
  pickTrash();
  tapObjects();
  return true;
}

// The book is tested before tool_no because lifting it leaves tool_no at the last tool used. Once
// a step finishes in mid-drag, is_holding is false and the rest of the drag does nothing.
void music_room_clean::onTouchesMoved(Touch* touch, Event*) {
  touch_pos = convertTouchToNodeSpace(touch);
  if (busy() || !is_holding) return;
  if (Music_room_Setting) Music_room_Setting->Hide_Panal();
  if (book_drag == 1) {
    dragBook();
    return;
  }
  switch (tool_no) {
    case kTowel:
    case kWallColor: rub(tool_no); break;
    case kTurner: turnNeedle(); break;
    case kHammer: swingHammer(); break;
    case kCrackCleaner: cleanCrack(); break;
    case kLitter: litter.drag(touch_pos); break;
    default: break;
  }
}

// The sound is stopped and the settings panel shown before the early return, so this also happens
// when the step has already finished and nothing is held any more.
void music_room_clean::onTouchesEnded(Touch* touch, Event*) {
  touch_pos = convertTouchToNodeSpace(touch);
  touch_probe->setPosition(kParking);
  AudioEngine::getInstance()->stopEffect(rub_sound_id);
  if (Music_room_Setting) Music_room_Setting->Show_Panal();
  if (busy() || !is_holding) return;
  if (book_drag == 1)
    releaseBook();
  else if (tool_no == kLitter)
    releaseTrash();
  else if (tool_no >= 1 && tool_no <= kTools)
    tool_end();
}

void music_room_clean::onTouchesCanceled(Touch*, Event*) { touch_probe->setPosition(kParking); }

void music_room_clean::onKeyReleased(KeyCode, Event*) {}

// --- hints -------------------------------------------------------------------------------------

void music_room_clean::show_one_way_hint(Vec2 from, Vec2 to, float delay) {
  hint_hand::show_one_way_hint(hint_hand, from, to, delay);
}

void music_room_clean::hide_hint() { hint_hand::hide_hint(hint_hand); }

void music_room_clean::show_hint(Vec2 position, const std::string& animation, float delay) {
  hint_hand::show_hint(hint_hand, position, animation, delay);
}

// --- litter ------------------------------------------------------------------------------------

void music_room_clean::dustbin_in() {
  dustbin->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Design().at(kBinArrival))),
                                      SoundAction::create("entry_Sound.ogg", 0.24f), nullptr));
}

void music_room_clean::dustbin_out() {
  dustbin->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Design().at(kBinExit))),
                                      SoundAction::create("entry_Sound.ogg", 0.24f), nullptr));
}

// Points from the lowest-numbered piece not yet tagged as thrown to the bin. When all of them
// carry the tag, no hint is shown.
void music_room_clean::checkIndication() {
  if (trash_done) return;
  for (int n = 1; n <= kTrash; ++n) {
    if (trash[n]->getTag() != dustbin_phase::kThrownTag) {
      show_one_way_hint(trash_pos[n] + Vec2(-10, -20), Design().at(kBinHint), 0.1f);
      return;
    }
  }
}

// Works on the piece last lifted, whose number pickTrash keeps in trash_no.
void music_room_clean::Change_ObjParant() { litter.moveIntoBin(trash_no); }

// A result of 0 means no piece under the finger. A hit sets tool_no to kLitter, which sends the
// following move and lift to the litter code instead of a panel tool.
void music_room_clean::pickTrash() {
  const int n = litter.pieceUnder(touch_probe->getBoundingBox());
  if (n == 0) return;
  hide_hint();
  play_effect("tap button.ogg");
  litter.lift(n);
  if (music_room_hand) music_room_hand->HideHand();
  trash_no = n;
  is_holding = true;
  tool_no = kLitter;
  if (music_room_hand) music_room_hand->ArrowHint(Design().at(kTrashArrow), 0, 0, 0.5f, kEndless);
}

// The hold and the arrow end on a miss too; the rest, from the sound to the count, is for a binned
// piece.
void music_room_clean::releaseTrash() {
  const dustbin_phase::Drop drop = litter.drop();
  if (music_room_hand) music_room_hand->HideArrow();
  is_holding = false;
  if (drop != dustbin_phase::Drop::Binned) return;
  jump_x = int(litter.landing().x);
  jump_y = int(litter.landing().y);
  trash_left = litter.left();
  play_effect("Trash_Object.ogg");
  if (music_room_hand) music_room_hand->Particle(Design().at(kTrashSparkle), 0.4f, false);
  checkIndication();
  // The comparison uses the count before it is raised: with 9 pieces it is true when 8 were
  // already in. The 1 s delay outlasts the 0.3 s jump, so the last piece lands before the bin
  // leaves.
  if (trash_thrown++ == kTrash - 1) {
    trash_done = true;
    dustbin->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { endLitter(); }), nullptr));
  }
}

// Swaps the bin for the tool panel. The panel's resting x is minus i5Width, the same value
// panel_in uses, and the towel thumb wobbles until pick stops its actions.
void music_room_clean::endLitter() {
  dustbin_out();
  panel->runAction(Spawn::create(EaseBackOut::create(MoveTo::create(0.4f, Vec2(-float(i5Width), 0))),
                                 SoundAction::create("entry_Sound.ogg", 0.24f), nullptr));
  Jelly_effect(tool_thumb[kTowel], 0.4f, kEndless);
}

// --- the tool panel ----------------------------------------------------------------------------

bool music_room_clean::pickTool(Vec2 inPanel) {
  // An unlocked thumb can be taken when the panel stands still; touched during a slide it gives no
  // response. A locked one shakes for 2 x 0.1 = 0.2 s with a sound, and not again while an action
  // still runs on it, so shakes do not pile up. Hidden thumbs are tested as well, which is why
  // tools not on offer must stand outside the panel.
  for (int t = 1; t <= kTools; ++t) {
    Sprite* thumb = tool_thumb[t];
    if (!thumb->getBoundingBox().containsPoint(inPanel)) continue;
    if (!locked(t) && panel->getNumberOfRunningActions() == 0) {
      pick(t);
      return true;
    }
    if (thumb->getNumberOfRunningActions() == 0 && locked(t)) {
      play_effect("wrong_item.ogg");
      thumb->runAction(Repeat::create(Sequence::create(RotateTo::create(0.05f, 10), RotateTo::create(0.05f, -10),
                                                       RotateTo::create(0, 0), nullptr),
                                      2));
      return false;
    }
  }
  return false;
}

// Puts the tool in the player's hand: the thumb hides, its large picture jumps to the finger and
// the panel slides away. For the towel and the wall colour the furniture is cleared too, as the
// stains lie behind it.
void music_room_clean::pick(int t) {
  const Design d;
  is_holding = true;
  tool_no = t;
  play_effect("tap button.ogg");
  panel_out();
  // Ends the endless wobble that endLitter started on the towel thumb.
  tool_thumb[t]->stopAllActions();
  tool_thumb[t]->setVisible(false);
  tool_use[t]->setVisible(true);
  tool_use[t]->setPosition(touch_pos);
  if (t == kTowel || t == kWallColor) {
    all_tool_out();
    if (t == kWallColor) {
      color_backet->setPosition(d.at(494, 279));
      color_backet->setVisible(true);
    } else {
      tool_use[kTowel]->setTexture(tool_use[kTowel]->getName());
    }
  }
  show_hint_arrow(t);
}

// Puts the held tool back, both when the finger lifts and when a step completes. The range check
// lets it return quietly when tool_no is not a panel tool.
void music_room_clean::tool_end() {
  if (tool_no < 1 || tool_no > kTools) return;
  // This action has no visible effect; while it runs busy() is true, so touches are ignored for
  // half a second.
  bg->runAction(DelayTime::create(0.5f));
  if (tool_no == kTowel || tool_no == kWallColor) {
    hide_hint();
    all_tool_in();
  }
  // Once the guitar has been tapped the tools are over and the panel stays out. The call must
  // precede the use of slot_pos below, because it may switch to the two-tool layout and rewrite
  // the slots.
  if (gitar->getTag() != kTapped) panel_in();
  tool_use[tool_no]->setVisible(false);
  tool_use[tool_no]->setPosition(kParking);
  tool_thumb[tool_no]->setVisible(true);
  tool_thumb[tool_no]->setLocalZOrder(1);
  tool_thumb[tool_no]->setPosition(slot_pos[tool_no]);
  if (music_room_hand) music_room_hand->HideArrow();
  is_holding = false;
  if (tool_no == kWallColor) color_backet->setVisible(false);
}

// Clears the walls by sending the furniture off screen and hiding the small drum parts. The moves
// have zero length but are still actions that run on a later update; input is off for 0.2 s so
// that they are done before a lift can call all_tool_in, or they would push the restored furniture
// away again.
void music_room_clean::all_tool_out() {
  const Design d;
  setInput(false);
  scheduleOnce(&music_room_clean::Touch_Enable, 0.2f);
  auto away = [&d](Node* n, Vec2 p) { n->runAction(MoveTo::create(0, d.at(p))); };
  away(stand, Vec2(-210, 647));
  away(drum, Vec2(-600, 328));
  away(gitar, Vec2(1500, 644));
  away(piano, Vec2(1500, 300));
  away(music_stand, Vec2(1500, 381));
  away(photo_frame, Vec2(1500, 678));
  away(book, Vec2(1500, 137));
  for (Node* n : {static_cast<Node*>(nepkin[1]), static_cast<Node*>(needle[1]), static_cast<Node*>(nepkin[2]),
                  static_cast<Node*>(needle[2]), static_cast<Node*>(drum_crack), static_cast<Node*>(drum_broke)})
    n->setVisible(false);
}

// Undoes all_tool_out. Showing every drum part again is right because the towel and the wall
// colour are both locked before the needles can be turned, so nothing here has changed yet.
void music_room_clean::all_tool_in() {
  const Design d;
  stand->setPosition(d.at(kStandPos));
  drum->setPosition(d.at(kDrumPos));
  gitar->setPosition(d.at(kGitarPos));
  piano->setPosition(d.at(kPianoPos));
  music_stand->setPosition(d.at(kMusicStandPos));
  photo_frame->setPosition(d.at(kPhotoPos));
  book->setPosition(d.at(kBookPos));
  for (Node* n : {static_cast<Node*>(nepkin[1]), static_cast<Node*>(needle[1]), static_cast<Node*>(nepkin[2]),
                  static_cast<Node*>(needle[2]), static_cast<Node*>(drum_crack), static_cast<Node*>(drum_broke)})
    n->setVisible(true);
}

// Switches the panel to the hammer and the crack cleaner: the hammer's slot goes from (-308, 537)
// to (108, 537). It writes fixed values, so the repeated calls from panel_in and panel_out do no
// harm. slot_pos is updated as well, since tool_end returns thumbs there.
void music_room_clean::enter_four_five_tool() {
  const Design d;
  for (int t = 1; t <= kTools; ++t) slot_pos[t] = d.at(kFourFiveSlots[t]);
  for (int t = kTools; t >= 1; --t) {
    tool_thumb[t]->setPosition(slot_pos[t]);
    if (t >= kHammer) {
      tool_thumb[t]->setVisible(true);
      tool_elips[t]->setVisible(true);
    }
  }
  for (int t = 1; t <= kTools; ++t) tool_elips[t]->setPosition(d.at(kFourFiveElips[t]));
}

// Stopping the old action first keeps two slides from pulling at the panel. While this 0.5 s slide
// runs, pickTool takes no tool.
void music_room_clean::panel_out() {
  panel->stopAllActions();
  panel->runAction(MoveTo::create(0.5f, Vec2(-1000, 0)));
  if (four_five_open) enter_four_five_tool();
}

// Appears at once without a slide, so the thumbs can be picked as soon as the pause set by
// tool_end is over.
void music_room_clean::panel_in() {
  panel->stopAllActions();
  panel->setPosition(-float(i5Width), 0);
  if (four_five_open) enter_four_five_tool();
}

// Points at the next target of the given tool: the lowest-numbered stain still visible, the first
// unturned needle, or the drum. The null check at the top covers the lambda, which uses the hand
// unchecked.
void music_room_clean::show_hint_arrow(int type) {
  if (!music_room_hand) return;
  auto arrow = [](Vec2 p) { music_room_hand->ArrowHint(p, 0, 0, 0.4f, kEndless); };
  switch (type) {
    case kTowel:
      for (int n = 1; n <= kWallDirt; ++n)
        if (wall_dirt[n]->getOpacity() != 0) return arrow(wall_dirt_pos[n]);
      break;
    case kWallColor:
      for (int n = 1; n <= kColorDirt; ++n)
        if (color_dirt[n]->getOpacity() != 0) return arrow(color_dirt_pos[n]);
      break;
    case kTurner:
      // The first needle not yet turned.
      for (int k = 1; k <= 2; ++k)
        if (needle[k]->getTag() != kArmed) return arrow(needle[k]->getPosition());
      break;
    case kHammer: arrow(drum_broke->getPosition()); break;
    case kCrackCleaner: arrow(drum_crack->getPosition()); break;
    default: break;
  }
}

// --- towel and wall colour ---------------------------------------------------------------------

void music_room_clean::rub(int t) {
  // Fades each stain under the tool on every move, so overlapping stains are rubbed together.
  // wipe_count adds up the cleared ones across lifts and is reset by finishRubbing, so the player
  // may let go and resume.
  Sprite* tool = tool_use[t];
  tool->setPosition(touch_pos + Vec2(0, 30));
  const bool towel = t == kTowel;
  const int count = towel ? kWallDirt : kColorDirt;
  // stand serves as the guard node for the rubbing sound here and in cleanCrack.
  const rubbing rule(stand, towel ? kTowelClip : kColorClip, towel ? kTowelGuard : kColorGuard, 5);
  const Rect toolBox = tool->getBoundingBox();
  for (int n = 1; n <= count; ++n) {
    Sprite* piece = towel ? wall_dirt[n] : color_dirt[n];
    // The towel works on contact between the two boxes; the colour tool uses the separate test in
    // rubbing with a size of 50.
    const bool contact =
        towel ? toolBox.intersectsRect(piece->getBoundingBox()) : rubbing::touches(toolBox, piece, 50);
    // A stain with opacity below 6 counts as gone and is skipped, so it is not counted twice.
    if (!contact || piece->getOpacity() < 6) continue;
    if (music_room_hand) music_room_hand->HideArrow();
    if (rule.rub(piece, rub_sound_id) != rubbing::Result::Cleared) continue;
    ++wipe_count;
    if (music_room_hand) music_room_hand->Particle(piece->getPosition(), 0, false);
    show_hint_arrow(t);
    if (towel) {
      // At 10 and 15 cleared stains the towel gets a dirtier picture, on the tool and on its
      // thumb; the name keeps it for the next pick.
      if (wipe_count == 10 || wipe_count == 15) {
        const std::string file = wipe_count == 10 ? "QB_Towel_Use_2.png" : "QB_Towel_Use_3.png";
        tool->setTexture(file);
        tool->setName(file);
        tool_thumb[kTowel]->setTexture(file);
      }
      // Returning here matters: going on with the loop after the tool is put away would rub
      // further stains and start counting for the next tool.
      if (wipe_count >= kTowelDone) return finishRubbing(t);
    } else if (wipe_count >= kColorDirt) {
      return finishRubbing(t);
    }
  }
}

// Ends the towel or the colour step. The counter is shared by both tools and must go back to 0
// before the next one starts.
void music_room_clean::finishRubbing(int t) {
  AudioEngine::getInstance()->stopEffect(rub_sound_id);
  if (t == kWallColor) color_backet->setVisible(false);
  wipe_count = 0;
  is_holding = false;
  if (music_room_hand) music_room_hand->Particle(Design().centre(), 0, false);
  tool_end();
  // Locks this tool and opens the one numbered after it: the towel opens the wall colour, the wall
  // colour opens the turner. The order of the tool numbers is thus the order of play.
  tool_thumb[t]->setColor(kLocked);
  tool_thumb[t + 1]->setColor(Color3B::WHITE);
  if (Music_room_Setting) Music_room_Setting->Show_Panal();
  if (music_room_hand) music_room_hand->HideArrow();
  // The towel step ends at kTowelDone cleared stains; whatever is left on the wall is wiped here.
  if (t == kTowel)
    for (int n = 1; n <= kWallDirt; ++n) wall_dirt[n]->setOpacity(0);
}

// --- the needles -------------------------------------------------------------------------------

void music_room_clean::turnNeedle() {
  // Turns a needle as soon as the tool's tip reaches its dot. On needles the tag kArmed means
  // already turned, whereas on the furniture it means waiting for a tap.
  const Design d;
  Sprite* tool = tool_use[kTurner];
  tool->setPosition(touch_pos + Vec2(0, 30));
  // A 10 by 10 square at the lower left corner of the tool's box stands for its tip, so touching a
  // dot with the handle does nothing.
  const Rect box(tool->getBoundingBox().origin, Size(10 * d.fx, 10 * d.fy));
  int v = 0;
  if (box.intersectsRect(needle_dot[1]->getBoundingBox()) && needle[1]->getTag() != kArmed)
    v = 1;
  else if (box.intersectsRect(needle_dot[2]->getBoundingBox()) && needle[2]->getTag() != kArmed)
    v = 2;
  if (v == 0) return;

  // Input stays off for 2.5 s, longer than the 1.5 s move of the tool, so that a new touch cannot
  // disturb the turning.
  setInput(false);
  scheduleOnce(&music_room_clean::Touch_Enable, 2.5f);
  // Clearing the hold keeps a later lift from calling tool_end; the callback at the end of the
  // rocking does that.
  is_holding = false;
  needle_no = v;
  // Tagged before the check at the end of the method, so that the second needle sees both as
  // turned.
  needle[v]->setTag(kArmed);
  if (music_room_hand) music_room_hand->HideArrow();
  tool->setPosition(d.at(v == 1 ? Vec2(385, 339) : Vec2(254, 283)));
  tool->runAction(MoveTo::create(1.5f, d.at(v == 1 ? Vec2(420, 303) : Vec2(304, 305))));
  tool->runAction(Sequence::create(
      Repeat::create(Sequence::create(Spawn::create(RotateTo::create(0.09f, 2),
                                                    SoundAction::create("ClockTick.ogg", 0.1f), nullptr),
                                      RotateTo::create(0.09f, -2), nullptr),
                     7),
      CallFunc::create([this] {
        tool_end();
        if (Music_room_Setting) Music_room_Setting->Show_Panal();
      }),
      nullptr));
  needle_animation(needle[v]);
  // The frames take 0.9 s; the needle then stays until 5 s have passed and fades out over 1 s
  // more.
  needle[v]->runAction(Sequence::create(DelayTime::create(5.0f), FadeOut::create(1.0f), nullptr));
  if (music_room_hand) music_room_hand->Particle(needle_pos[v], 1.5f, false);
  // The flag is set at once, while tool_end comes later from the callback; its panel_in then
  // already lays out the hammer and the crack cleaner.
  if (needle[1]->getTag() == kArmed && needle[2]->getTag() == kArmed) {
    four_five_open = true;
    tool_thumb[kTurner]->setColor(kLocked);
    tool_thumb[kHammer]->setColor(Color3B::WHITE);
  }
}

// Runs nine frames of 0.1 s and then points at the other needle. The caller has just tagged this
// one, so at most one of the two arrows is shown.
void music_room_clean::needle_animation(Sprite* which) {
  std::vector<std::string> frames;
  for (int n = 1; n <= 9; ++n) frames.push_back(numbered("drum_animation_%d.png", n));
  which->runAction(Animate::create(Animation::create(frames, 0.1f)));
  if (!music_room_hand) return;
  if (needle[2]->getTag() != kArmed) music_room_hand->ArrowHint(needle_pos[2], 0, 2.0f, 0.4f, kEndless);
  if (needle[1]->getTag() != kArmed) music_room_hand->ArrowHint(needle_pos[1], 0, 2.0f, 0.4f, kEndless);
}

// --- hammer and crack cleaner ------------------------------------------------------------------

void music_room_clean::swingHammer() {
  // Waits for the hammer's head to meet the drum, then plays the blows, opens the drum popup and
  // reports back.
  const Design d;
  Sprite* hammer = tool_use[kHammer];
  hammer->setPosition(touch_pos);
  // The first needle's dot is no longer needed for the needles, so it serves as the hammer's head,
  // 150 right and 130 up from the finger.
  needle_dot[1]->setPosition(hammer->getPosition() + Vec2(150, 130));
  if (!needle_dot[1]->getBoundingBox().intersectsRect(rubbing::contactSquare(drum_broke, 40))) return;

  hammer->setPosition(d.at(318, 442));
  if (music_room_hand) music_room_hand->HideArrow();
  is_holding = false;
  drum_broke->runAction(
      Repeat::create(Sequence::create(RotateBy::create(0.09f, 3), RotateBy::create(0.09f, -3), nullptr), 3));
  hammer->runAction(
      Repeat::create(Sequence::create(RotateBy::create(0.2f, 20), RotateBy::create(0.2f, -20), nullptr), 2));
  // The push comes first, then a 0.1 s delay and the report. The delay keeps both from running in
  // the same update; this scene stands still under the popup, so the report comes after the player
  // returns.
  runAction(Sequence::create(
      Repeat::create(Sequence::create(DelayTime::create(0.2f), SoundAction::create("Hammer 1.ogg", 0.17f), nullptr),
                     2),
      CallFunc::create([this] { go_to_hammer_view(); }), DelayTime::create(0.1f),
      CallFunc::create([this] { drumReport(); }), nullptr));
  if (Music_room_Setting) Music_room_Setting->Show_Panal();
}

void music_room_clean::drumReport() {
  const Design d;
  if (Music_room_Setting) Music_room_Setting->change_sound_bnt();
  // The hammer is put away here and not at the hit, so it stays by the drum until the popup is
  // done.
  tool_end();
  drum_broke->setTexture("drum_final.png");
  drum_broke->runAction(
      Repeat::create(Sequence::create(RotateBy::create(0.09f, 3), RotateBy::create(0.09f, -3), nullptr), 4));
  if (music_room_hand) music_room_hand->Particle(drum_broke->getPosition(), 0.1f, false);
  tool_thumb[kHammer]->setColor(kLocked);
  tool_thumb[kCrackCleaner]->setColor(Color3B::WHITE);
}

// Fades the crack a little on each move while a 30-unit square at the cleaner overlaps it.
void music_room_clean::cleanCrack() {
  const Design d;
  Sprite* cleaner = tool_use[kCrackCleaner];
  cleaner->setPosition(touch_pos + Vec2(0, 60));
  if (drum_crack->getOpacity() == 0 ||
      !rubbing::contactSquare(cleaner, 30).intersectsRect(drum_crack->getBoundingBox()))
    return;
  if (music_room_hand) music_room_hand->HideArrow();
  // A zero result means no new clip was started, and the old id is kept so that the running one
  // can still be stopped.
  if (const unsigned id = guarded_clip(stand, kCrackClip, kCrackGuard)) rub_sound_id = id;
  // The subtraction is done in int and cut off at 0; in an unsigned byte a result below 0 would
  // wrap round to a high opacity.
  const int left = int(drum_crack->getOpacity()) - rubbing::kFade;
  drum_crack->setOpacity(uint8_t(left > 0 ? left : 0));
  // 10 or less counts as clean: at 11 the rubbing goes on, at 10 the crack is removed and the step
  // ends.
  if (left > 10) return;
  AudioEngine::getInstance()->stopEffect(rub_sound_id);
  drum_crack->setOpacity(0);
  if (music_room_hand) music_room_hand->Particle(drum_crack->getPosition(), 0.2f, false);
  is_holding = false;
  // The order counts: tool_end hides the arrow and brings the panel in, so the piano's arrow and
  // the final panel_out have to follow it.
  tool_end();
  tool_thumb[kCrackCleaner]->setColor(kLocked);
  show_hint_piano();
  panel_out();
  if (Music_room_Setting) Music_room_Setting->Show_Panal();
}

// --- piano, guitar, photo frame, book ----------------------------------------------------------

void music_room_clean::tapObjects() {
  // Handles at most one object per touch. An object reacts if its tag is kArmed, and piano, guitar
  // and photo frame change to kTapped at once, so a second tap does not open a popup twice.
  const Design d;
  if (piano->getTag() == kArmed && piano->getBoundingBox().containsPoint(touch_pos)) {
    if (music_room_hand) music_room_hand->HideArrow();
    piano->setTag(kTapped);
    play_effect("tap button.ogg");
    piano->runAction(Sequence::create(ScaleTo::create(0.15f, 1.1f * d.fx, 1.1f * d.fy),
                                      ScaleTo::create(0.15f, d.fx, d.fy), nullptr));
    // 0.3 s is the length of the two 0.15 s scale steps, so the bounce ends before the popup
    // opens. The report is queued behind the push as with the drum.
    runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] { go_to_piano_view(); }),
                               DelayTime::create(0.1f), CallFunc::create([this] { pianoReport(); }), nullptr));
  } else if (gitar->getTag() == kArmed && gitar->getBoundingBox().containsPoint(touch_pos)) {
    if (music_room_hand) music_room_hand->HideArrow();
    // This tag is also what tool_end reads to keep the panel out.
    gitar->setTag(kTapped);
    play_effect("tap button.ogg");
    gitar->runAction(Sequence::create(RotateBy::create(0.2f, -10), RotateBy::create(0.2f, 10), nullptr));
    runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] { go_to_gitar_view(); }),
                               DelayTime::create(0.1f), CallFunc::create([this] { gitarReport(); }), nullptr));
  } else if (photo_frame->getTag() == kArmed && photo_frame->getBoundingBox().containsPoint(touch_pos)) {
    if (music_room_hand) music_room_hand->HideArrow();
    photo_frame->setTag(kTapped);
    play_effect("tap button.ogg");
    photo_frame->runAction(RotateTo::create(0.3f, 0));
    if (music_room_hand) music_room_hand->Particle(photo_frame->getPosition(), 0.3f, false);
    // Waits 0.4 s so that the frame's 0.3 s turn is over before the book is offered.
    scheduleOnce(&music_room_clean::show_hint_book, 0.4f);
  } else if (book->getTag() == kArmed && book->isVisible() &&
             book->getBoundingBox().intersectsRect(touch_probe->getBoundingBox())) {
    if (music_room_hand) {
      music_room_hand->HideArrow();
      music_room_hand->ArrowHint(d.at(77, 681), 0, 0, 0.4f, kEndless);
    }
    is_holding = true;
    play_effect("tap button.ogg");
    // Sends later moves and the lift to the book code. The book's tag stays kArmed, so it can be
    // picked up again after a miss.
    book_drag = 1;
    book->setLocalZOrder(100);
    book->setTexture("MR_book_use.png");
    book_place->runAction(
        RepeatForever::create(Sequence::create(FadeTo::create(0.2f, 150), FadeTo::create(0.2f, 100), nullptr)));
  }
}

// Runs when the piano popup has closed: shows the mended piano and arms the guitar.
void music_room_clean::pianoReport() {
  const Design d;
  if (Music_room_Setting) Music_room_Setting->change_sound_bnt();
  piano->setTexture("MR_Final_bg_piano.png");
  if (music_room_hand) music_room_hand->Particle(piano->getPosition(), 0.1f, false);
  // Piano and guitar share one note burst, which is moved to the instrument before each restart.
  notes->setPosition(d.at(784, 388));
  notes->resetSystem();
  piano->runAction(Sequence::create(ScaleTo::create(0.15f, 1.1f * d.fx, 1.1f * d.fy),
                                    ScaleTo::create(0.15f, d.fx, d.fy), nullptr));
  show_hint_gitar();
}

void music_room_clean::gitarReport() {
  if (Music_room_Setting) Music_room_Setting->change_sound_bnt();
  gitar->setTexture("MR_bg_gitar_final.png");
  if (music_room_hand) music_room_hand->Particle(gitar->getPosition(), 0.1f, false);
  notes->setPosition(Design().at(700, 519));
  notes->resetSystem();
  // Each RotateBy pair returns to the starting angle, so the guitar ends three swings, 1.2 s,
  // where it began.
  gitar->runAction(
      Repeat::create(Sequence::create(RotateBy::create(0.2f, -10), RotateBy::create(0.2f, 10), nullptr), 3));
  show_hint_photo();
}

// The book is held 70 above the finger and counts as placed once its box overlaps the target's; no
// lift is needed. This is the last link of the chain, so it also reports the level as complete.
void music_room_clean::dragBook() {
  const Design d;
  book->setPosition(touch_pos + Vec2(0, 70));
  if (!book->isVisible() || !book->getBoundingBox().intersectsRect(book_place->getBoundingBox())) return;
  if (music_room_hand) music_room_hand->HideArrow();
  is_holding = false;
  // The pulse must stop first, or its next fade would overwrite the full opacity.
  book_place->stopAllActions();
  book_place->setOpacity(255);
  book->setVisible(false);
  if (music_room_hand) music_room_hand->Particle(book_place->getPosition(), 0.1f, false);
  if (Music_room_Setting) Music_room_Setting->levelComplete_Setting();
  if (music_room_hand) music_room_hand->Particle(d.centre(), 0.1f, true);
  if (Music_room_Setting) Music_room_Setting->Show_Panal();
}

// Puts a book that missed back in its place and hides the target again, ready for another try.
void music_room_clean::releaseBook() {
  if (music_room_hand) music_room_hand->HideArrow();
  book->setTexture("MR_book.png");
  book->setLocalZOrder(1);
  book->setPosition(Design().at(kBookPos));
  book_place->stopAllActions();
  book_place->setOpacity(0);
  book_drag = 0;
  // Letting go of the book ends the hold: no tool is left in hand for the next touch.
  is_holding = false;
  tool_no = 0;
}

// This and the three methods below arm one object and point at it; without the tag tapObjects
// ignores it. The crack cleaner arms the piano, then each object's finish arms the next.
void music_room_clean::show_hint_piano() {
  piano->setTag(kArmed);
  if (music_room_hand) music_room_hand->ArrowHint(Design().at(781, 396), 0, 0, 0.4f, kEndless);
}

void music_room_clean::show_hint_gitar() {
  gitar->setTag(kArmed);
  if (music_room_hand) music_room_hand->ArrowHint(Design().at(715, 539), 0, 0, 0.4f, kEndless);
}

void music_room_clean::show_hint_photo() {
  photo_frame->setTag(kArmed);
  if (music_room_hand) music_room_hand->ArrowHint(Design().at(905, 648), -90, 0, 0.4f, kEndless);
}

void music_room_clean::show_hint_book(float) {
  book->setTag(kArmed);
  if (music_room_hand) music_room_hand->ArrowHint(Design().at(514, 139), 0, 0, 0.4f, kEndless);
}

// Pushing keeps this room alive under the popup, so tags, colours and counts are unchanged on
// return.
void music_room_clean::go_to_hammer_view() { Director::getInstance()->pushScene(drum_popup::createScene()); }

void music_room_clean::go_to_piano_view() { Director::getInstance()->pushScene(piano_popup::createScene()); }

void music_room_clean::go_to_gitar_view() { Director::getInstance()->pushScene(gitar_repairing::createScene()); }

// --- frame -------------------------------------------------------------------------------------

void music_room_clean::KeyBackOn(float) { setKeypadEnabled(true); }

void music_room_clean::viewScale(float) {}

// Acts on the dispatcher shared by all scenes. all_tool_out and turnNeedle therefore each schedule
// Touch_Enable along with switching it off; without that no touch would arrive any more.
void music_room_clean::setInput(bool on) { Director::getInstance()->getEventDispatcher()->setEnabled(on); }

void music_room_clean::Touch_Enable(float) { setInput(true); }

void music_room_clean::Touch_Disable(float) { setInput(false); }

void music_room_clean::Tap_Sound() { play_effect("tap button.ogg"); }

void music_room_clean::appriciation() {}

void music_room_clean::wrong_appriciation() { play_random_wrong_appriciation(); }

void music_room_clean::visitMethod() {}

void music_room_clean::Render_Move() {}
