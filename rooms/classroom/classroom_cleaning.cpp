/*
 * Runs a cleaning room as a fixed chain of steps: litter into a bin, marks wiped with a towel,
 * objects put in place, then mop and cleaner dust, and last four popups opened from the painting,
 * board, globe and letters. Touches set holding and held_kind when something is lifted, and the
 * move and end handlers act on them. The done flags and the tags of the pieces decide which step
 * is open, and checkIndication reads them to choose the next hint. The rubbing and placing steps
 * share step_counter, so each must leave it at zero for the next. Popups are pushed over the room,
 * and delayed actions carry on once it is uncovered.
 */
#include "rooms/classroom/classroom_cleaning.h"

#include <vector>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/hint_hand.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/animation.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/file_utils.h"
#include "qb/label.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/classroom/classroom_abcd_matching.h"
#include "rooms/classroom/classroom_board_drawing.h"
#include "rooms/classroom/classroom_earth_glob.h"
#include "rooms/classroom/classroom_painting.h"

using namespace qb;

// Either pointer may be null, so this room tests them before calling through them.
setting_panel* classroom_setting = nullptr;
Hand_Indication* classroom_hand = nullptr;

// A spot so far away that the touch probe's box meets no piece while no finger is down.
const Vec2 classroom_cleaning::kParking(1e8f, 1e8f);

namespace {

// Litter pictures and homes.
const char* const kLitterFiles[classroom_cleaning::kLitter + 1] = {
    "", "CR_Dirt_1.png", "CR_Dirt_2.png", "CR_Dirt_3.png", "CR_Dirt_4.png", "CR_Dirt_5.png",
    "CR_Dirt_6.png", "CR_Dirt_7.png", "CR_Dirt_8.png", "CR_Dirt_9.png", "MR_Dust_Obj_2.png",
    "MR_Dust_Obj_8.png", "MR_Dust_Obj_6.png", "MR_Dust_Obj_9.png"};
// Slot 0 is a filler in this and the following tables, because pieces are numbered from 1 like
// most of their picture files. All the points are design points.
const Vec2 kLitterHomes[classroom_cleaning::kLitter + 1] = {
    {}, {203, 306}, {263, 303}, {315, 301}, {527, 244}, {663, 247}, {811, 220}, {839, 313},
    {905, 223}, {340, 168}, {82, 275}, {147, 308}, {506, 158}, {735, 198}};
const Vec2 kMarkPoints[classroom_cleaning::kMarks + 1] = {
    {}, {105, 232}, {100, 147}, {480, 310}, {574, 314}, {473, 205}, {943, 188}, {175, 660}, {481, 250},
    {733, 298}, {828, 274}, {412, 350}, {570, 356}, {191, 521}, {181, 421}, {846, 519}};
const Vec2 kMopDustPoints[classroom_cleaning::kMopDust + 1] = {{}, {911, 250}, {855, 145}, {392, 156}};
const Vec2 kCleanerDustPoints[classroom_cleaning::kCleanerDust + 1] = {
    {}, {727, 112}, {156, 241}, {159, 153}, {380, 194}, {281, 105}, {598, 247}, {388, 253}, {823, 185},
    {613, 172}, {515, 111}};
const Vec2 kObjectHomes[classroom_cleaning::kObjects + 1] = {
    {}, {284, 137}, {685, 220}, {352, 232}, {593, 259}, {739, 347}, {802, 347}, {679, 176}};
const Vec2 kTargetPoints[classroom_cleaning::kObjects + 1] = {
    {}, {70, 255}, {740, 309}, {313, 299}, {921, 581}, {925, 527}, {589, 412}, {751, 295}};
const Vec2 kLetterPoints[classroom_cleaning::kLetters + 1] = {{}, {398, 238}, {430, 234}, {422, 250}, {395, 219}};
// Slot 1 is the towel, 2 the mop and 3 the cleaner. The order has to agree with kHeldTowel,
// kHeldMop and kHeldCleaner, which are used as indices into the tools.
const Vec2 kToolHomes[classroom_cleaning::kTools + 1] = {{}, {943, 318}, {985, 570}, {956, 645}};
const char* const kToolFiles[classroom_cleaning::kTools + 1] = {"", "QB_Towel_Use.png", "CR_Panel_Tool_2.png",
                                                                "CR_Panel_Tool_3.png"};
const Vec2 kBenchHomes[3] = {{}, {526, 253}, {516, 160}};

// The dustbin and the hint's target while litter is left.
const Vec2 kBinHintPoint(744, 159);
// Where the one-way hint starts for each tool.
const Vec2 kToolHintStart(949, 322);

// Rubbing: each tool's contact side on its pieces, and its clip and guard.
constexpr float kMarkSide = 30, kMopSide = 50, kCleanerSide = 70;
const char* const kTowelClip = "towel RUB.ogg";
constexpr float kTowelGuard = 0.79f;
const char* const kWebClip = "Web_Clean.ogg";
constexpr float kWebGuard = 0.42f;

// A repeat count of -1 in the hint and effect calls: without end.
constexpr int kEndless = -1;

}  // namespace

Scene* classroom_cleaning::createScene() { return scene_frame::create_scene<classroom_cleaning>(); }

classroom_cleaning* classroom_cleaning::create() { return createAndInit<classroom_cleaning>(); }

// The globals name this room's overlay and hand only while it lives.
classroom_cleaning::~classroom_cleaning() { scene_frame::release_globals(this, classroom_setting, classroom_hand); }

bool classroom_cleaning::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = true;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 1;
  overlay.overlay_z = 101;
  overlay.hand_z = 100;
  scene_frame::attach_overlay(this, overlay, classroom_setting, classroom_hand);

  // Scenery and pieces at z 0; at equal z the later ones draw on top.
  background = add_sprite(this, "CR_cleaning_bg.png", Vec2(512, 384));
  board_surface = add_sprite(this, "board_green_part.png", Vec2(555, 557), Placement().scaled(1.16f, 0.89f));
  board_dust = add_sprite(this, "classroom_board_dust.png", Vec2(558, 558), Placement().scaled(1.16f, 0.89f));
  board_top = add_sprite(this, "CR_board_part_up.png", Vec2(553, 553));
  painting = add_sprite(this, "CR_Painting_1.png", Vec2(196, 675));
  painting->setRotation(-25);
  table = add_sprite(this, "Cr_table.png", Vec2(523, 348));
  globe = add_sprite(this, "crack_glob.png", Vec2(540, 457), Placement().scaled(0.3f));
  globe_stand = add_sprite(this, "CR_Earth_globstand.png", Vec2(538, 443), Placement().scaled(0.3f));

  // Mop dust and cleaner dust, created interleaved.
  auto addCleanerDust = [&](int n) {
    // Piece 1 has a picture of its own; after it, even numbers take the second picture and odd
    // ones the third, so 4 gets cleaner_dust_2.png and 5 gets cleaner_dust_3.png.
    const char* file = n == 1 ? "cleaner_dust_1.png" : n % 2 == 0 ? "cleaner_dust_2.png" : "cleaner_dust_3.png";
    cleaner_dust_points[n] = kCleanerDustPoints[n];
    cleaner_dust[n] = add_sprite(this, file, cleaner_dust_points[n]);
  };
  // Creation order is drawing order here, so mop and cleaner dust alternate for the first kMopDust
  // numbers. The loop below adds the rest of the cleaner dust.
  for (int n = 1; n <= kMopDust; ++n) {
    mop_dust_points[n] = kMopDustPoints[n];
    mop_dust[n] = add_sprite(this, numbered("mop_dust_%d.png", n), mop_dust_points[n]);
    addCleanerDust(n);
  }
  for (int n = kMopDust + 1; n <= kCleanerDust; ++n) addCleanerDust(n);

  // Added after the dust, the benches draw over it. This is why bench_out moves them away before
  // the mop and the cleaner are used.
  for (int n = 1; n <= 2; ++n) benches[n] = add_sprite(this, numbered("CR_bench_%d.png", n), kBenchHomes[n]);

  for (int n = 1; n <= kLetters; ++n) {
    letter_points[n] = kLetterPoints[n];
    letters[n] = add_sprite(this, numbered("CR_Letter_%d.png", n), letter_points[n]);
    // Each letter hops to its own place, 20 high with one full turn, so it does not drift however
    // often this repeats. With the 3 s pause a round lasts 3.5 s.
    FiniteTimeAction* hop = Sequence::create(
        DelayTime::create(3.0),
        Spawn::create(JumpTo::create(0.5, d.at(letter_points[n]), 20, 1), RotateBy::create(0.5, 360), nullptr),
        nullptr);
    letters[n]->runAction(Sequence::create(DelayTime::create(0.1), Repeat::create(hop, Repeat::ENDLESS), nullptr));
  }

  // One loop creates three groups so that they interleave in drawing order: mark 1 covers litter 1
  // but lies under litter 2. It runs to kMarks, which must therefore be no smaller than kLitter
  // and kObjects, or the last pieces of those groups would not be created.
  for (int n = 1; n <= kMarks; ++n) {
    if (n <= kLitter) {
      Sprite* piece = add_sprite(this, kLitterFiles[n], kLitterHomes[n]);
      litter.addPiece(piece, d.at(kLitterHomes[n]));
    }
    if (n <= kObjects) {
      object_homes[n] = d.at(kObjectHomes[n]);
      target_points[n] = d.at(kTargetPoints[n]);
      objects[n] = add_sprite(this, numbered("CR_Object_%d.png", n), kObjectHomes[n]);
      targets[n] = add_sprite(this, numbered("CR_Object_%d.png", n), kTargetPoints[n]);
      // The target is a second sprite at the object's final place. It stays transparent until the
      // object is lifted, and after a good drop it takes over from the object, which is hidden.
      targets[n]->setOpacity(0);
    }
    mark_points[n] = kMarkPoints[n];
    marks[n] = add_sprite(this, numbered("Towel_Dirt_%d.png", n), mark_points[n]);
  }
  targets[1]->setRotation(40);
  // Object 4 looks different once in place. liftObject gives the held object this same picture,
  // and dropObject takes it back after a miss.
  targets[4]->setTexture("CR_Object_8.png");

  // The dustbin group: the bin waits off screen, tilted; its front and counter ride inside it.
  dustbin = add_sprite(this, "CR_dustbin.png", Vec2(1500, 60), Placement().atZ(4).scaled(0.9f));
  dustbin->setRotation(-20);
  dustbin_front = Sprite::create("CR_dustbinFront.png");
  dustbin_front->setPosition(110, 241);
  dustbin->addChild(dustbin_front, -1);
  // The starting text has to agree with the number of litter pieces, thirteen in the tables above.
  count_label = Label::createWithTTF("13", "cars.ttf", 80);
  count_label->setTextColor(Color4B::BLACK);
  count_label->setPosition(106, 164);
  dustbin->addChild(count_label, 30);

  dustbin_phase::Config bin;
  bin.binArrival = d.at(Vec2(776, 60));
  bin.binArrivalTime = 0.5f;
  bin.binArrivalEased = true;
  bin.binArrivalSound = "entry_Sound.ogg";
  bin.binArrivalSoundTime = 0.24f;
  // The same point at which the bin was created, so it leaves to where it had been waiting.
  bin.binExit = d.at(Vec2(1500, 60));
  bin.dragOffset = Vec2(0, 70);
  bin.heldZ = 1000;
  bin.dropPoint = Vec2(106, 265);
  bin.binZ = -1;
  bin.landX = 40;
  bin.landXSpan = 131;
  bin.landY = 180;
  bin.landYSpan = 21;
  bin.jumpTime = 0.2f;
  bin.jumpHeight = 10;
  bin.spin = 180;
  bin.missTime = 0.2f;
  bin.missZ = 1;
  litter.setUp(bin, dustbin, count_label);

  // The smell puffs run for the life of the room (behind the background).
  const Vec2 puffAt[4] = {{}, {786, 225}, {260, 307}, {201, 310}};
  const Color4B puffColour[4] = {{}, {172, 2, 28, 255}, {255, 104, 189, 255}, {179, 200, 73, 255}};
  for (int n = 1; n <= 3; ++n) {
    smell[n] = ParticleSystem::create("Bad_Smell.plist");
    smell[n]->setPosition(d.at(puffAt[n]));
    smell[n]->setStartColor(Color4F(puffColour[n]));
    addChild(smell[n], -1);
  }

  // The tools wait 1000 points to the right of their homes.
  for (int n = 1; n <= kTools; ++n) {
    tool_files[n] = kToolFiles[n];
    tool_homes[n] = d.at(kToolHomes[n]);
    tools[n] = add_sprite(this, tool_files[n], kToolHomes[n]);
    // The towel, at home at x = 943, thus starts at 1943 when the design is not scaled. Being out
    // of reach keeps a tool from being lifted before its step, since its opacity alone would allow
    // it.
    tools[n]->setPosition(tool_homes[n] + Vec2(1000, 0));
  }
  // With the anchor at the top and near the right edge, mop and cleaner hang down and to the left
  // of the finger. The contact offsets in rub depend on these anchors.
  tools[2]->setAnchorPoint(Vec2(0.9f, 1.0f));
  tools[3]->setAnchorPoint(Vec2(0.85f, 1.0f));

  hint_skeleton = scene_frame::add_hint_skeleton(this, 100);

  contact = Sprite::create("dummy_dot.png");
  // The contact dot is not drawn; rub uses just its bounding box as the working end of the mop or
  // cleaner. This scale serves the mop, and the cleaner sets a larger one.
  contact->setScale(1.5f);
  contact->setRotation(45);
  contact->setVisible(false);
  addChild(contact, 100);

  dust_cloud = ParticleSystem::create("dust_particle.plist");
  dust_cloud->setPosition(70, 35);
  dust_cloud->setPositionType(ParticleSystem::PositionType::Grouped);
  dust_cloud->setVisible(false);
  // As a child of the cleaner the cloud travels with it, so rub and tool_end need only switch its
  // visibility.
  tools[3]->addChild(dust_cloud, -1);

  scene_frame::start_frame(this);
  // The probe gives a touch some size: litter and objects are tested against its box, while tools
  // and popup pieces are tested against the exact point.
  probe = add_sprite(this, "dummy_dot.png", Vec2(913, 561), Placement().atZ(-100));
  scene_frame::bind_touches_cancel_then_ended(this, &classroom_cleaning::onTouchesCanceled);
  scheduleOnce(&classroom_cleaning::dustbin_in, 1.0f);
  return true;
}

// --- touches -----------------------------------------------------------------------------------

bool classroom_cleaning::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  probe->setPosition(touch_point);
  const Rect probeBox = probe->getBoundingBox();

  // The tests below do not exclude one another. What keeps the steps apart is the state of the
  // pieces: a tool must be fully opaque and within reach, and the rest must carry the kArmed tag.
  if (const int n = litter.pieceUnder(probeBox)) liftLitter(n);

  for (int n = 1; n <= kTools; ++n)
    if (tools[n]->getOpacity() == 255 && tools[n]->getBoundingBox().containsPoint(touch_point)) liftTool(n);

  for (int n = 1; n <= kObjects; ++n) {
    Sprite* o = objects[n];
    if (o->isVisible() && o->getTag() == kArmed && o->getBoundingBox().intersectsRect(probeBox)) {
      liftObject(n);
      // Boxes of neighbouring objects may overlap, and only one object can be held, so the lowest
      // number wins.
      break;
    }
  }

  if (painting->getTag() == kArmed && painting->getBoundingBox().containsPoint(touch_point)) tapPainting();
  if (board_surface->getTag() == kArmed && board_surface->getBoundingBox().containsPoint(touch_point)) tapBoard();
  if (globe->getTag() == kArmed && globe->getBoundingBox().containsPoint(touch_point)) tapGlobe();
  // The tag of the first letter stands for all four, but a tap on any of them opens the popup.
  if (letters[1]->getTag() == kArmed) {
    for (int n = 1; n <= kLetters; ++n) {
      if (letters[n]->getBoundingBox().containsPoint(touch_point)) {
        tapLetters();
        break;
      }
    }
  }
  return true;
}

void classroom_cleaning::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // held_kind keeps its last value after a release, so holding alone tells whether something is in
  // the hand.
  if (!holding) return;
  switch (held_kind) {
    case kHeldLitter: litter.drag(touch_point); break;
    case kHeldTowel:
    case kHeldMop:
    case kHeldCleaner: rub(held_kind); break;
    case kHeldObject:
      if (current_object >= 1 && current_object <= kObjects)
        objects[current_object]->setPosition(touch_point + Vec2(0, 60));
      break;
    default: break;
  }
}

void classroom_cleaning::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (classroom_setting) classroom_setting->Show_Panal();
  // The panel, the rubbing sound and the probe are reset before the test of holding, because a
  // step may have ended under the finger and cleared it already.
  AudioEngine::getInstance()->stopEffect(rub_clip_id);
  probe->setPosition(kParking);
  if (!holding) return;
  switch (held_kind) {
    case kHeldLitter: dropLitter(); break;
    case kHeldTowel:
    case kHeldMop:
    case kHeldCleaner: tool_end(); break;
    case kHeldObject: dropObject(); break;
    default: break;
  }
}

// Parks the probe and nothing more; letting go of a held piece is the work of onTouchesEnded.
void classroom_cleaning::onTouchesCanceled(Touch*, Event*) { probe->setPosition(kParking); }

void classroom_cleaning::onKeyReleased(KeyCode, Event*) {}

// --- hints -------------------------------------------------------------------------------------

void classroom_cleaning::hideHintSkeleton() { hint_hand::hide_hint(hint_skeleton); }

void classroom_cleaning::show_hint(Vec2 point, const std::string& animation, float delay) {
  hint_hand::show_hint(hint_skeleton, point, animation, delay);
}

void classroom_cleaning::show_one_way_hint(Vec2 from, Vec2 to, float delay) {
  hint_hand::show_one_way_hint(hint_skeleton, from, to, delay);
}

void classroom_cleaning::hide_hint() { hint_hand::hide_hint(hint_skeleton); }

void classroom_cleaning::checkIndication() {
  hideHintSkeleton();
  if (!classroom_hand) return;
  // The flags are tested in the order of the steps, and the first unfinished step supplies the
  // hint. When that step has no piece left, no new hint is shown.
  if (!litter_done) {
    if (const int n = litter.firstLoose())
      classroom_hand->OneWayMove(litter.home(n), Design().at(kBinHintPoint), 0, 0.1f, 0.4f, kEndless);
    return;
  }
  // Opacity doubles as the record of what is still dirty: the first piece that is not fully
  // transparent gets the hint, placed 10 to the left of and 50 below its point.
  auto hintAtFirst = [this](Sprite* const* pieces, const Vec2* points, int count) {
    for (int n = 1; n <= count; ++n) {
      if (pieces[n]->getOpacity() > 0) {
        show_hint(points[n] - Vec2(10, 50), "Animation_4", 0.1f);
        return;
      }
    }
  };
  if (!towel_done) {
    hintAtFirst(marks, mark_points, kMarks);
    return;
  }
  // Objects come between towel and mop, so the dust is considered only after objects_done. Until
  // then the loop below points from the first object still armed to its target.
  if (objects_done) {
    if (!mop_done) {
      hintAtFirst(mop_dust, mop_dust_points, kMopDust);
    } else if (!cleaner_done) {
      hintAtFirst(cleaner_dust, cleaner_dust_points, kCleanerDust);
    }
    return;
  }
  for (int n = 1; n <= kObjects; ++n) {
    if (objects[n]->getTag() == kArmed) {
      classroom_hand->OneWayMove(object_homes[n], target_points[n], 0, 0.2f, 0.5f, kEndless);
      return;
    }
  }
}

// --- dustbin phase -----------------------------------------------------------------------------

void classroom_cleaning::dustbin_in(float) {
  litter.binIn();
  dustbin_object_effect();
  if (classroom_hand)
    classroom_hand->OneWayMove(litter.home(1), Design().at(kBinHintPoint), 0, 0.6f, 0.4f, kEndless);
}

void classroom_cleaning::dustbin_object_effect() {
  // The pulse has no end of its own and runs on every piece, not only on the one the hint points
  // at.
  for (int n = 1; n <= litter.pieces(); ++n)
    litter.piece(n)->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(0.5, 1.1f), ScaleTo::create(0.5, 1.0f), nullptr)));
}

void classroom_cleaning::dustbin_out() { litter.binOut(); }

void classroom_cleaning::Change_ObjParant() { litter.moveIntoBin(litter.held()); }

void classroom_cleaning::liftLitter(int n) {
  if (classroom_setting) classroom_setting->Hide_Panal();
  if (classroom_hand) classroom_hand->HideHand();
  play_effect("tap button.ogg");
  litter.lift(n);
  holding = true;
  held_kind = kHeldLitter;
  // While a piece is held, an arrow marks the bin. It replaces the moving hand hidden above, and
  // dropLitter removes it.
  if (classroom_hand) classroom_hand->ArrowHint(Design().at(Vec2(742, 159)), 0, 0, 0.5f, kEndless);
}

void classroom_cleaning::dropLitter() {
  holding = false;
  const dustbin_phase::Drop result = litter.drop();
  // None leaves the arrow and the hints untouched. A miss removes only the arrow, and just a piece
  // that went in brings the sound, the effect and the next hint.
  if (result == dustbin_phase::Drop::None) return;
  if (classroom_hand) classroom_hand->HideArrow();
  if (result == dustbin_phase::Drop::Missed) return;

  play_effect("Trash_Object.ogg");
  if (classroom_hand) classroom_hand->Particle(Design().at(Vec2(731, 85)), 0.4f, false);
  // Called before litter_done is set. In the other order checkIndication would go on to the towel
  // step and point at a mark before the towel has arrived.
  checkIndication();
  // The flag also makes sure that towelEntry is scheduled only once.
  if (litter.allBinned() && !litter_done) {
    litter_done = true;
    dustbin->runAction(Sequence::create(DelayTime::create(1.0), CallFunc::create([this] { towelEntry(); }), nullptr));
  }
}

// --- towel, mop and cleaner --------------------------------------------------------------------

void classroom_cleaning::towelEntry() {
  dustbin_out();
  Sprite* towel = tools[kHeldTowel];
  towel->runAction(Spawn::create(EaseBackOut::create(MoveTo::create(0.4, tool_homes[kHeldTowel])),
                                 SoundAction::create("entry_Sound.ogg", 0.24f), nullptr));
  // The wobble has no end and goes on until liftTool stops the actions of the tools.
  Jelly_effect(towel, 0.4f, kEndless);
  hideHintSkeleton();
  show_one_way_hint(kToolHintStart, mark_points[1] - Vec2(10, 20), 0.6f);
}

void classroom_cleaning::liftTool(int n) {
  if (classroom_setting) classroom_setting->Hide_Panal();
  // Ends the wobble and any entry move still running, which would otherwise pull the tool away
  // from the finger. A hint waiting at the end of such an entry is dropped with it.
  for (int k = 1; k <= kTools; ++k) tools[k]->stopAllActions();
  hideHintSkeleton();
  holding = true;
  // The tool's number serves directly as the held kind, so rub and tool_end can index tools with
  // it.
  held_kind = n;
  play_effect("tap button.ogg");
  // Kept so that tool_end can restore the drawing order after the tool has been raised above the
  // room.
  saved_tool_z = tools[n]->getLocalZOrder();
  tools[n]->setLocalZOrder(100);
  checkIndication();
}

// Moves the tool, works out its contact area and rubs each piece that area touches. The three
// tools differ only in the values picked by the switch; the loop after it is shared, and one move
// of the finger may clear several pieces.
void classroom_cleaning::rub(int kind) {
  Sprite* tool = tools[kind];
  Rect area;
  Sprite* const* pieces = nullptr;
  int count = 0;
  float side = 0;
  rubbing rule;
  switch (kind) {
    case kHeldTowel:
      // The towel is drawn 60 above the finger so that it stays visible, and its contact square is
      // taken from the towel sprite itself.
      tool->setPosition(touch_point + Vec2(0, 60));
      area = rubbing::contactSquare(tool, kMarkSide);
      pieces = marks;
      count = kMarks;
      side = kMarkSide;
      rule = rubbing(background, kTowelClip, kTowelGuard);
      break;
    case kHeldMop:
      tool->setPosition(touch_point);
      // The working end lies well below the finger: a touch at (500, 500) puts the contact box
      // around (440, 245).
      contact->setPosition(touch_point + Vec2(-60, -255));
      area = contact->getBoundingBox();
      pieces = mop_dust;
      count = kMopDust;
      side = kMopSide;
      rule = rubbing(background, kWebClip, kWebGuard);
      break;
    case kHeldCleaner:
      tool->setPosition(touch_point);
      // Set on every move, and not put back to 1.5 afterwards; the mop's step is over by then. A
      // touch at (500, 500) puts this larger box around (430, 175).
      contact->setScale(3.0f);
      contact->setPosition(touch_point + Vec2(-70, -325));
      area = contact->getBoundingBox();
      pieces = cleaner_dust;
      count = kCleanerDust;
      side = kCleanerSide;
      rule = rubbing(background, kWebClip, kWebGuard);
      break;
    default: return;
  }

  for (int n = 1; n <= count; ++n) {
    Sprite* piece = pieces[n];
    // Skipping transparent pieces keeps a cleared one from being counted a second time, on which
    // the comparison with count below relies.
    if (piece->getOpacity() == 0 || !rubbing::touches(area, piece, side)) continue;
    hideHintSkeleton();
    if (kind == kHeldCleaner) dust_cloud->setVisible(true);
    const rubbing::Result result = rule.rub(piece, rub_clip_id);
    if (kind == kHeldTowel) {
      // The counter still holds the marks cleared before this one, so the towel changes its
      // picture on the first contact after the fifth mark is gone, and again after the tenth.
      if (step_counter == 5) tool->setTexture("QB_Towel_Use_2.png");
      if (step_counter == 10) tool->setTexture("QB_Towel_Use_3.png");
    }
    // A piece may need several rubs; only the one that clears it moves the counter and the hint.
    if (result != rubbing::Result::Cleared) continue;
    ++step_counter;
    if (classroom_hand) classroom_hand->Particle(piece->getPosition(), 0, false);
    checkIndication();
    if (step_counter == count) {
      if (kind == kHeldTowel) endTowelStep();
      else if (kind == kHeldMop) endMopStep();
      else endCleanerStep();
      // The step has just reset the counter and let go of the tool, so no further piece may be
      // rubbed in this pass.
      return;
    }
  }
}

void classroom_cleaning::endTowelStep() {
  // Stopped here because the step ends while the finger is still moving, before onTouchesEnded
  // would do it.
  AudioEngine::getInstance()->stopEffect(rub_clip_id);
  step_counter = 0;
  towel_done = true;
  hideHintSkeleton();
  // Input stays off for 0.2 + 0.2 = 0.4 s, until the callback at the end of the sequence. A touch
  // in between could reach liftTool, whose stopAllActions would discard that callback and leave
  // input off.
  setInput(false);
  // With holding cleared, lifting the finger no longer calls tool_end, which would set the towel
  // back at its home during its exit.
  holding = false;
  const Vec2 home = tool_homes[kHeldTowel];
  tools[kHeldTowel]->runAction(Sequence::create(DelayTime::create(0.2), MoveTo::create(0.2, home - Vec2(700, 0)),
                                                FadeTo::create(0, 0), CallFunc::create([this] { setInput(true); }),
                                                nullptr));
  for (int n = 1; n <= kObjects; ++n) {
    // Only now can the objects be lifted, since onTouchesBegan asks for this tag.
    objects[n]->setTag(kArmed);
    objects[n]->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.5, 1.1f), ScaleTo::create(0.5, 1.0f), nullptr)));
  }
  if (classroom_hand) classroom_hand->OneWayMove(object_homes[1], target_points[1], 0, 0.2f, 0.5f, kEndless);
}

void classroom_cleaning::endMopStep() {
  AudioEngine::getInstance()->stopEffect(rub_clip_id);
  step_counter = 0;
  mop_done = true;
  if (classroom_hand) classroom_hand->hide_hint();
  setInput(false);
  holding = false;
  const Vec2 away = tool_homes[kHeldTowel] - Vec2(700, 0);
  // The last fade takes no time; it sets opacity 0, which stops the mop from being lifted again.
  // Input returns after 0.3 s.
  tools[kHeldMop]->runAction(Sequence::create(DelayTime::create(0.1), MoveTo::create(0.2, away), FadeTo::create(0, 0),
                                              CallFunc::create([this] { setInput(true); }), nullptr));
  // The cleaner sets off together with the mop's exit and arrives after 0.1 + 0.4 = 0.5 s, and
  // only then does its hint appear.
  tools[kHeldCleaner]->runAction(Sequence::create(
      DelayTime::create(0.1), FadeTo::create(0, 255),
      Spawn::create(EaseBackOut::create(MoveTo::create(0.4, tool_homes[kHeldCleaner])),
                    SoundAction::create("entry_Sound.ogg", 0.24f), nullptr),
      CallFunc::create([this] {
        hideHintSkeleton();
        show_one_way_hint(kToolHintStart, Design().at(Vec2(523, 198)), 0.6f);
      }),
      nullptr));
}

void classroom_cleaning::endCleanerStep() {
  AudioEngine::getInstance()->stopEffect(rub_clip_id);
  step_counter = 0;
  cleaner_done = true;
  if (classroom_hand) classroom_hand->hide_hint();
  setInput(false);
  const Vec2 away = tool_homes[kHeldTowel] - Vec2(700, 0);
  tools[kHeldCleaner]->runAction(Sequence::create(DelayTime::create(0.1), MoveTo::create(0.2, away),
                                                  FadeTo::create(0, 0), CallFunc::create([this] {
                                                    // The benches return and the painting is armed only
                                                    // when the cleaner has gone, so the first popup
                                                    // cannot be opened during its exit.
                                                    setInput(true);
                                                    bench_In();
                                                    armPainting();
                                                  }),
                                                  nullptr));
  dust_cloud->setVisible(false);
  holding = false;
}

void classroom_cleaning::tool_end() {
  hideHintSkeleton();
  holding = false;
  // Guards the table lookups below, as held_kind also takes values for litter and objects.
  if (held_kind < 1 || held_kind > kTools) return;
  Sprite* tool = tools[held_kind];
  tool->setLocalZOrder(saved_tool_z);
  // A released tool jumps straight home. Progress is kept, because it lives in the pieces and in
  // step_counter.
  tool->setPosition(tool_homes[held_kind]);
  if (held_kind == kHeldCleaner) dust_cloud->setVisible(false);
}

// --- objects and benches -----------------------------------------------------------------------

void classroom_cleaning::liftObject(int n) {
  if (classroom_setting) classroom_setting->Hide_Panal();
  if (classroom_hand) classroom_hand->HideHand();
  hideHintSkeleton();
  play_effect("tap button.ogg");
  objects[n]->setLocalZOrder(1000);
  current_object = n;
  holding = true;
  held_kind = kHeldObject;
  if (n == 4) objects[n]->setTexture("CR_Object_8.png");
  // The target blinks between opacity 100 and 200 to show where the object belongs; dropObject
  // ends this on a hit as well as on a miss.
  targets[n]->runAction(
      RepeatForever::create(Sequence::create(FadeTo::create(0.3, 100), FadeTo::create(0.3, 200), nullptr)));
}

void classroom_cleaning::dropObject() {
  const int n = current_object;
  holding = false;
  if (n < 1 || n > kObjects) return;
  Sprite* object = objects[n];
  Sprite* target = targets[n];
  // Any overlap of the two boxes counts as a hit, so the object need not be centred on its target.
  if (object->getTag() == kArmed && object->getBoundingBox().intersectsRect(target->getBoundingBox())) {
    play_effect("Put_Sound.ogg");
    object->setTag(kPlaced);
    object->setVisible(false);
    target->stopAllActions();
    target->setOpacity(255);
    target->runAction(Sequence::create(ScaleTo::create(0.2, 1.1f), ScaleTo::create(0.2, 1.0f), nullptr));
    if (classroom_hand) classroom_hand->Particle(target->getPosition(), 0.2f, false);
    ++step_counter;
    checkIndication();
    // Each object can be placed once, as its tag changes to kPlaced, so this count is reached
    // exactly when none is left.
    if (step_counter == kObjects) {
      if (classroom_hand) classroom_hand->HideHand();
      step_counter = 0;
      // The benches leave after 1 s, while the mop needs 0.4 s to come in.
      scheduleOnce(&classroom_cleaning::bench_out, 1.0f);
      objects_done = true;
      Sprite* mop = tools[kHeldMop];
      mop->setOpacity(255);
      mop->runAction(Sequence::create(Spawn::create(EaseBackOut::create(MoveTo::create(0.4, tool_homes[kHeldMop])),
                                                    SoundAction::create("entry_Sound.ogg", 0.24f), nullptr),
                                      CallFunc::create([this] {
                                        hideHintSkeleton();
                                        show_one_way_hint(kToolHintStart, mop_dust_points[1] - Vec2(10, 20), 0.6f);
                                      }),
                                      nullptr));
    }
    return;
  }
  hideHintSkeleton();
  // Undoes what liftObject changed: the picture of object 4, the blinking target and the raised
  // drawing order.
  if (n == 4) object->setTexture("CR_Object_4.png");
  target->stopAllActions();
  target->setOpacity(0);
  object->setPosition(object_homes[n]);
  object->setLocalZOrder(0);
}

void classroom_cleaning::bench_object_hide() {
  // These four targets and the letters leave and return together with the benches, while 4, 5 and
  // 6 stay in view. The targets are switched, not the objects, because placed objects are already
  // invisible.
  for (int n : {1, 2, 3, 7}) targets[n]->setVisible(false);
  for (int n = 1; n <= kLetters; ++n) letters[n]->setVisible(false);
}

void classroom_cleaning::bench_object_show() {
  for (int n : {1, 2, 3, 7}) targets[n]->setVisible(true);
  for (int n = 1; n <= kLetters; ++n) letters[n]->setVisible(true);
}

void classroom_cleaning::bench_out(float) {
  const Design d;
  bench_object_hide();
  // The benches part to opposite sides: unscaled, the first goes to 526 - 1500 = -974 and the
  // second to 516 + 1500 = 2016.
  benches[1]->runAction(MoveTo::create(0.5, d.at(kBenchHomes[1]) - Vec2(1500, 0)));
  benches[2]->runAction(MoveTo::create(0.5, d.at(kBenchHomes[2]) + Vec2(1500, 0)));
}

void classroom_cleaning::bench_In() {
  const Design d;
  bench_object_show();
  for (int n = 1; n <= 2; ++n) {
    benches[n]->setTexture(numbered("CR_bench_%d.png", n));
    // A move of zero duration puts the bench back at once, so it does not lag behind the things
    // just shown again.
    benches[n]->runAction(MoveTo::create(0, d.at(kBenchHomes[n])));
  }
}

// --- popups and completion ---------------------------------------------------------------------

void classroom_cleaning::armPainting() {
  painting->setTag(kArmed);
  if (classroom_hand) classroom_hand->ArrowHint(Design().at(Vec2(196, 675)), 0, 0.1f, 0.4f, kEndless);
}

void classroom_cleaning::tapPainting() {
  if (classroom_hand) classroom_hand->HideArrow();
  // Replacing kArmed closes the painting to further taps, so the popup is pushed only once. Board
  // and globe are guarded in the same way.
  painting->setTag(kOpened);
  play_effect("tap button.ogg");
  painting->runAction(RotateTo::create(0.3, 0));
  if (classroom_hand) classroom_hand->Particle(painting->getPosition(), 0.3f, false);
  // The popup covers the room 0.3 s after the tap; the return runs 0.1 s after it has closed.
  runAction(Sequence::create(DelayTime::create(0.3), CallFunc::create([this] { go_to_photo_view(); }),
                             DelayTime::create(0.1), CallFunc::create([this] { paintingReturn(); }), nullptr));
}

void classroom_cleaning::paintingReturn() {
  if (classroom_setting) classroom_setting->change_sound_bnt();
  painting->setTexture("CR_Painting_2.png");
  if (classroom_hand) classroom_hand->Particle(painting->getPosition(), 0.1f, false);
  painting->runAction(
      Repeat::create(Sequence::create(ScaleTo::create(0.2, 1.1f), ScaleTo::create(0.2, 1.0f), nullptr), 3));
  show_hint_board();
}

void classroom_cleaning::show_hint_board() {
  // Each popup piece is armed when the one before it has returned, which fixes the order painting,
  // board, globe, letters.
  board_surface->setTag(kArmed);
  if (classroom_hand) classroom_hand->ArrowHint(Design().at(Vec2(539, 580)), 0, 0.1f, 0.4f, kEndless);
}

void classroom_cleaning::tapBoard() {
  if (classroom_hand) classroom_hand->HideArrow();
  board_surface->setTag(kOpened);
  play_effect("tap button.ogg");
  if (classroom_hand) classroom_hand->Particle(board_surface->getPosition(), 0.3f, false);
  go_to_board_view();
  board_dust->setVisible(false);
  // The read-back starts in this frame, before the popup covers the room, and so runs for the
  // first second after the room is uncovered.
  runAction(Sequence::create(CallFunc::create([this] { scheduleUpdate(); }), DelayTime::create(1.0),
                             CallFunc::create([this] { boardReturn(); }), nullptr));
}

void classroom_cleaning::update(float) {
  // Looks in every frame for the picture saved by the board popup. While the file is absent or
  // cannot be loaded, the board keeps its present texture and the next frame tries again.
  const std::string path = FileUtils::getInstance()->getWritablePath() + "ScreenShot2.png";
  if (!FileUtils::getInstance()->isFileExist(path)) return;
  if (Texture2D* picture = TextureCache::getInstance()->addImage(path)) board_surface->setTexture(picture);
}

void classroom_cleaning::boardReturn() {
  if (classroom_setting) classroom_setting->change_sound_bnt();
  // Ends the search for the picture after its one second, whether or not a file was found.
  unscheduleUpdate();
  if (classroom_hand) classroom_hand->Particle(board_surface->getPosition(), 0.1f, false);
  show_hint_earth_glob();
}

void classroom_cleaning::show_hint_earth_glob() {
  globe->setTag(kArmed);
  if (classroom_hand) classroom_hand->ArrowHint(Design().at(Vec2(539, 480)), 0, 0.1f, 0.4f, kEndless);
}

void classroom_cleaning::tapGlobe() {
  if (classroom_hand) classroom_hand->HideArrow();
  globe->setTag(kOpened);
  play_effect("tap button.ogg");
  if (classroom_hand) classroom_hand->Particle(globe->getPosition(), 0.3f, false);
  // The delays add up in room time: once uncovered, the room waits 1.0 s for globeReturn, 1.6 s
  // more for show_hint_abcd and another 0.5 s there, so the letters are armed after 3.1 s.
  runAction(Sequence::create(DelayTime::create(0.3), CallFunc::create([this] { go_to_earth_view(); }),
                             DelayTime::create(1.0), CallFunc::create([this] { globeReturn(); }),
                             DelayTime::create(1.6), CallFunc::create([this] { show_hint_abcd(); }), nullptr));
}

void classroom_cleaning::globeReturn() {
  if (classroom_setting) classroom_setting->change_sound_bnt();
  globe->setTexture("Final_glob.png");
  if (classroom_hand) classroom_hand->Particle(globe->getPosition(), 0.1f, false);
  play_animation();
}

void classroom_cleaning::play_animation() {
  std::vector<std::string> frames;
  // Twenty frames of 0.2 s make a turn of 4 s, repeated without end. The frames soon replace the
  // picture set by globeReturn.
  for (int n = 1; n <= 20; ++n) frames.push_back(numbered("CR_earth_glob_%d.png", n));
  globe->runAction(RepeatForever::create(Animate::create(Animation::create(frames, 0.2f))));
}

void classroom_cleaning::show_hint_abcd() {
  runAction(Sequence::create(DelayTime::create(0.5), CallFunc::create([this] {
                               letters[1]->setTag(kArmed);
                               if (classroom_hand)
                                 classroom_hand->ArrowHint(Design().at(Vec2(415, 246)), 0, 0.1f, 0.4f, kEndless);
                             }),
                             nullptr));
}

void classroom_cleaning::tapLetters() {
  play_effect("tap button.ogg");
  if (classroom_hand) classroom_hand->HideArrow();
  letters[1]->setTag(kLettersOpened);
  go_to_abcd_view();
  // The popup is pushed first, so most of this delay passes only after the room is uncovered, and
  // completion then runs on the visible room.
  runAction(Sequence::create(DelayTime::create(0.3), CallFunc::create([this] { completion(); }), nullptr));
}

void classroom_cleaning::completion() {
  const Design d;
  if (classroom_setting) classroom_setting->change_sound_bnt();
  if (classroom_hand) {
    classroom_hand->Particle(d.at(Vec2(413, 239)), 0.1f, false);
    classroom_hand->Particle(d.at(Vec2(512, 384)), 0.1f, true);
  }
  if (classroom_setting) classroom_setting->levelComplete_Setting();
}

void classroom_cleaning::go_to_photo_view() { Director::getInstance()->pushScene(classroom_painting::createScene()); }

void classroom_cleaning::go_to_board_view() {
  Director::getInstance()->pushScene(classroom_board_drawing::createScene());
}

void classroom_cleaning::go_to_earth_view() {
  Director::getInstance()->pushScene(classroom_earth_glob::createScene());
}

void classroom_cleaning::go_to_abcd_view() {
  Director::getInstance()->pushScene(classroom_abcd_matching::createScene());
}

// --- frame -------------------------------------------------------------------------------------

void classroom_cleaning::KeyBackOn(float) { setKeypadEnabled(true); }

void classroom_cleaning::viewScale(float) {}

// Switches the dispatcher of the whole director, not just this layer, so other listeners fall
// silent too. Each call with false needs a later one with true; the tool steps attach theirs to
// the exit of the tool.
void classroom_cleaning::setInput(bool on) { Director::getInstance()->getEventDispatcher()->setEnabled(on); }

void classroom_cleaning::Touch_Enable(float) { setInput(true); }

void classroom_cleaning::Touch_Disable(float) { setInput(false); }

void classroom_cleaning::Tap_Sound() { play_effect("tap button.ogg"); }

void classroom_cleaning::appriciation() { play_random_appriciation(); }

void classroom_cleaning::wrong_appriciation() { play_random_wrong_appriciation(); }

void classroom_cleaning::menuCloseCallback(Ref*) { Director::getInstance()->end(); }
