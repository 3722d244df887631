/*
 * Runs a room as a chain of steps, each arming the next: litter to the bin, towel on dirt, sponge
 * on dust, a beaker mended in a popup, objects put in place, posters straightened, then the fan
 * and wall popups. init builds the sprites with input off; a timed opening dirties the room and
 * brings input back with the bin. A touch's start picks by tags, opacity and boxes and records the
 * choice in is_holding and held_kind, on which moves and ends dispatch. Popups are pushed scenes;
 * actions waiting in this paused room apply their results afterwards.
 */
#include "rooms/laboratory/Laboratory_cleaning.h"

#include <vector>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/hint_hand.h"
#include "common/praise.h"
#include "common/rubbing.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "common/small_dustbin.h"
#include "qb/actions.h"
#include "qb/animation.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/label.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/render_texture.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "rooms/laboratory/Laboratory_bottle_jigsaw.h"
#include "rooms/laboratory/Laboratory_fan_wire_repair.h"
#include "rooms/laboratory/Laboratory_wall_repair.h"

using namespace qb;

// Both are handed to attach_overlay in init and to release_globals in the destructor. The steps
// below test them for null before each call, so a room without its overlay still plays through;
// new calls need the same test.
Hand_Indication* hand_Laboratory_cleaning = nullptr;
setting_panel* setting_Laboratory_cleaning = nullptr;

// Far outside any sprite's box, so the touch probe parked here cannot intersect a piece between
// touches.
const Vec2 Laboratory_cleaning::kParking(1e8f, 1e8f);

namespace {

// Repeat count for arrows, hand moves and the towel's wobble that must run until something stops
// them.
constexpr int kEndless = -1;

// One dirt spot: design-space position, picture number and z order. The tables in this namespace
// are 1-based like the member arrays, so row 0 is an empty filler.
struct DirtSpot {
  Vec2 pos;
  int image;
  int z;
};
// Twelve spots share ten pictures: 7 and 8 are used twice, which is why the picture number is
// stored and not taken from the index. Spots 1 to 6 lie at z 2, over spots 7 to 12 at z 1.
const DirtSpot kDirtSpots[Laboratory_cleaning::kDirt + 1] = {
    {},
    {{183, 357}, 1, 2}, {{326, 174}, 2, 2}, {{487, 189}, 3, 2}, {{829, 488}, 4, 2},
    {{864, 134}, 5, 2}, {{166, 138}, 6, 2}, {{161, 203}, 7, 1}, {{431, 205}, 8, 1},
    {{718, 182}, 7, 1}, {{959, 207}, 8, 1}, {{880, 212}, 9, 1}, {{649, 167}, 10, 1}};

const Vec2 kTrashHomes[Laboratory_cleaning::kTrash + 1] = {{}, {450, 228}, {770, 180}};
// Given without the wall's lift: init raises the wall and these points by the same 150, so crack 1
// at y 531 ends at 681 when the design scale is 1.
const Vec2 kCrackPoints[Laboratory_cleaning::kCracks + 1] = {{}, {510, 531}, {394, 484}, {375, 439}, {629, 483},
                                                             {576, 458}};
const Vec2 kPosterPoints[3] = {{}, {183, 688}, {153, 571}};
// Degrees of tilt after the blast. The posters hang straight during the opening and turn to these
// angles in all_dirt_show.
const float kPosterTilt[3] = {0, 30, -20};

// One object to tidy: where it lies, where it belongs, and its picture on the floor, in its place
// and in the hand. placeZ and scale belong to the finished look; the scale also applies to the
// floor sprite.
struct ObjectRow {
  Vec2 floor;
  Vec2 place;
  const char* floorFile;
  const char* placeFile;
  const char* heldFile;
  int placeZ;
  float scale;
};
// Rows 7 to 9 have placeZ 5, which slots them between the stand at z 4 and its top part at z 6.
// Row 5 starts as the broken beaker, and row 10 reuses the pictures of row 6 at 0.6 size.
const ObjectRow kObjectRows[Laboratory_cleaning::kObjects + 1] = {
    {},
    {{377, 232}, {35, 254}, "Laboratory_floor_thumb_1.png", "Laboratory_floor_thumb_1.png",
     "Laboratory_floor_use_1.png", 4, 1},
    {{289, 226}, {104, 250}, "Laboratory_floor_thumb_2.png", "Laboratory_floor_thumb_2.png",
     "Laboratory_floor_use_2.png", 4, 1},
    {{658, 230}, {31, 178}, "Laboratory_floor_thumb_3.png", "Laboratory_floor_thumb_3.png",
     "Laboratory_floor_use_3.png", 4, 1},
    {{226, 190}, {89, 175}, "Laboratory_floor_thumb_4.png", "Laboratory_floor_thumb_4.png",
     "Laboratory_floor_use_4.png", 4, 1},
    {{589, 221}, {144, 181}, "bikar_break.png", "Laboratory_floor_thumb_5.png", "Laboratory_floor_use_5.png", 4, 1},
    {{890, 204}, {302, 460}, "Laboratory_floor_thumb_6.png", "Laboratory_floor_thumb_6.png",
     "Laboratory_floor_use_6.png", 4, 1},
    {{721, 229}, {934, 239}, "Laboratory_floor_thumb_7.png", "Laboratory_floor_use_7.png",
     "Laboratory_floor_thumb_7_1.png", 5, 1},
    {{816, 228}, {963, 239}, "Laboratory_floor_thumb_8.png", "Laboratory_floor_use_8.png",
     "Laboratory_floor_thumb_8_1.png", 5, 1},
    {{773, 226}, {992, 239}, "Laboratory_floor_thumb_9.png", "Laboratory_floor_use_9.png",
     "Laboratory_floor_thumb_9_1.png", 5, 1},
    {{841, 177}, {250, 440}, "Laboratory_floor_thumb_6.png", "Laboratory_floor_thumb_6.png",
     "Laboratory_floor_use_6.png", 4, 0.6f}};
// The picture a floor sprite takes back after a failed drop (the beaker is mended by then).
std::string floorFileAfterMiss(int n) {
  // The last object borrows picture 6, so its own number cannot name its file; n = 3 gives
  // Laboratory_floor_thumb_3.png. Keep this in line with kObjectRows if rows are added.
  return n == Laboratory_cleaning::kObjects ? "Laboratory_floor_thumb_6.png" : numbered("Laboratory_floor_thumb_%d.png", n);
}

// Shared by both tools, since the sponge flies in only when the towel step has ended.
const Vec2 kToolHome(943, 318);
// Indexed by kHeldTowel and kHeldSponge, which serve both as tool numbers and as values of
// held_kind.
const char* const kToolFiles[3] = {"", "QB_Towel_Use.png", "spanch_thamb.png"};

// Hints.
const Vec2 kBinHint(82, 280);
const Vec2 kTrashArrow(80, 280);
const Vec2 kTowelHintStart(949, 322);
const Vec2 kSpongeHintStart(949, 320), kSpongeHintEnd(433, 540);
const Vec2 kSpongeHint(500, 634);
const Vec2 kBeakerArrow(588, 268);
// Near poster 2, at (153, 571): the first arrow points there, though either poster may be tapped
// first.
const Vec2 kPosterArrowAfterObjects(151, 572);
const Vec2 kPosterArrow1(178, 689), kPosterArrow2(155, 574);
const Vec2 kFanArrow(942, 701), kWallArrow(510, 682);

// The bin.
const Vec2 kBinParked(-500, 40), kBinArrival(82, 226), kBinExit(-500, 226);
const Vec2 kTrashSparkle(82, 210);

// Rubbing.
constexpr float kTowelSide = 50;
const char* const kTowelClip = "towel RUB.ogg";
constexpr float kTowelGuard = 0.79f;
const char* const kSpongeClip = "sponge.ogg";
constexpr float kSpongeGuard = 1.59f;

}  // namespace

Scene* Laboratory_cleaning::createScene() { return scene_frame::create_scene<Laboratory_cleaning>(); }

Laboratory_cleaning* Laboratory_cleaning::create() { return createAndInit<Laboratory_cleaning>(); }

Laboratory_cleaning::~Laboratory_cleaning() {
  // The globals point at this room's children: they go with it.
  scene_frame::release_globals(this, hand_Laboratory_cleaning, setting_Laboratory_cleaning);
}

// Builds the room in its tidy and its dirty state at once, then hides the dirty one. The order at
// the end matters: all_dirt_hide needs all sprites to exist, and fan_action is scheduled with
// input already off. Returns false if the base layer fails, before anything is created.
bool Laboratory_cleaning::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = true;

  scene_frame::OverlayConfig overlay;
  overlay.how_open = 1;
  overlay.overlay_z = 500;
  overlay.hand_z = 10;
  overlay.hand_first = true;
  scene_frame::attach_overlay(this, overlay, setting_Laboratory_cleaning, hand_Laboratory_cleaning);

  background = add_sprite(this, "Laboratory_bg.png", Vec2(512, 384));
  // The dust exists twice: this sprite is only the source, and drawDust copies it into the render
  // texture, from which the sponge can erase strokes without touching the background.
  dust_picture = add_sprite(this, "laboratory_bg_dust.png", Vec2(512, 514));
  dust_picture->setVisible(false);
  dust_layer = RenderTexture::create(1024, 768);
  dust_layer->setPosition(d.win.width / 2, 384);
  addChild(dust_layer, 0);
  side_table = add_sprite(this, "Laboratory_side_table.png", Vec2(198, 341));
  cupboard = add_sprite(this, "Laboratory_cupboard.png", Vec2(883, 412));
  front_table = add_sprite(this, "Laboratory_front_Table.png", Vec2(512, 107));

  for (int n = 1; n <= kDirt; ++n) {
    dirt_points[n] = d.at(kDirtSpots[n].pos);
    dirt[n] = add_sprite(this, "laboratory_nepkin_dirt_1.png", kDirtSpots[n].pos, Placement().atZ(1));
    dirt[n]->setTexture(numbered("laboratory_nepkin_dirt_%d.png", kDirtSpots[n].image));
    dirt[n]->setLocalZOrder(kDirtSpots[n].z);
    // The litter pieces are created in the dirt loop, which relies on kTrash being no larger than
    // kDirt. The order of addPiece calls gives the pieces the numbers used by litter.piece and
    // litter.home.
    if (n <= kTrash) {
      Sprite* piece = add_sprite(this, numbered("laboratory_Dust_Obj_%d.png", n), kTrashHomes[n], Placement().atZ(3));
      litter.addPiece(piece, d.at(kTrashHomes[n]));
    }
  }

  fan_back = add_sprite(this, "Laboratory_cleaning_back_part.png", Vec2(943, 702));
  fan = add_sprite(this, "Laboratory_cleaning_fan.png", Vec2(943, 702));
  fan_cover = add_sprite(this, "Laboratory_cleaning_up_part.png", Vec2(944, 700));
  wall = add_sprite(this, "Laboratory_wall_bricks.png", Vec2(512, 507));
  // The 150 is in window points, added after the design conversion. The cracks below get the same
  // unscaled shift, so changing one without the other would pull the cracks off the bricks.
  wall->setPosition(wall->getPosition() + Vec2(0, 150));
  // Five turns last 5 s, but fan_action stops the blades about 3.0 + 1.35 = 4.35 s in, so the fan
  // is still turning when the blast hits and halts roughly 126 degrees into its fifth turn.
  fan->runAction(Repeat::create(RotateBy::create(1.0f, 360), 5));

  for (int n = 1; n <= kCracks; ++n) {
    crack_points[n] = d.at(kCrackPoints[n]) + Vec2(0, 150);
    cracks[n] = Sprite::create(numbered("Laboratory_wall_break_%d.png", n));
    cracks[n]->setPosition(crack_points[n]);
    cracks[n]->setScale(d.fy);
    addChild(cracks[n], 0);
  }
  for (int n = 1; n <= 2; ++n) {
    poster_points[n] = d.at(kPosterPoints[n]);
    posters[n] = Sprite::create(numbered("Laboratory_poster_%d.png", n));
    posters[n]->setPosition(poster_points[n]);
    posters[n]->setScale(d.fy);
    posters[n]->setRotation(kPosterTilt[n]);
    addChild(posters[n], 2);
  }

  stand = add_sprite(this, "Laboratory_stand.png", Vec2(962, 206), Placement().atZ(4));
  stand_top = add_sprite(this, "Laboratory_stand_top_part.png", Vec2(962, 206), Placement().atZ(6));

  // Each object is a pair of sprites: one on the floor that gets dragged and one fixed at its
  // destination. They are never merged; a successful drop hides the first and shows the second.
  for (int n = 1; n <= kObjects; ++n) {
    const ObjectRow& row = kObjectRows[n];
    floor_points[n] = d.at(row.floor);
    place_points[n] = d.at(row.place);
    held_files[n] = row.heldFile;
    objects[n] = add_sprite(this, "Laboratory_floor_thumb_1.png", row.floor, Placement().atZ(4).scaled(row.scale));
    object_places[n] = add_sprite(this, "Laboratory_floor_thumb_1.png", row.place, Placement().atZ(4).scaled(row.scale));
    objects[n]->setTexture(row.floorFile);
    object_places[n]->setTexture(row.placeFile);
    object_places[n]->setLocalZOrder(row.placeZ);
  }
  // The non-zero rotation is also state: liftObject reads it to tell that this object must be
  // stood up before it can be carried.
  objects[1]->setRotation(-90);

  hint_skeleton = scene_frame::add_hint_skeleton(this, 100);

  // The bin waits off screen; its front and its counter ride inside it.
  bin = add_sprite(this, "JX_bin.png", kBinParked, Placement().atZ(2));
  // The counter's starting text matches the two litter homes in kTrashHomes; change them together.
  const small_dustbin::Dressed dressed = small_dustbin::dress(bin, "2");
  bin_front = dressed.front;
  bin_label = dressed.counter;

  // Points given to the litter helper are converted to window space here. dragOffset holds a piece
  // 80 design points above the finger so that the hand does not cover it.
  dustbin_phase::Config config;
  config.binArrival = d.at(kBinArrival);
  config.binArrivalTime = 0.5f;
  config.binArrivalEased = false;
  config.binExit = d.at(kBinExit);
  config.binTurnTime = 0.5f;
  config.binExitTime = 0.5f;
  config.liftOnlyWhileBinIdle = true;
  config.dragOffset = Vec2(0, 80 * d.fy);
  config.heldZ = 1000;
  config.dropPoint = Vec2(63, 134);
  config.binZ = -1;
  config.landX = 50;
  config.landXSpan = 11;
  config.landY = 100;
  config.landYSpan = 31;
  config.jumpTime = 0.3f;
  config.jumpHeight = 20;
  config.spin = 180;
  config.labelPulseScale = 1.2f;
  config.labelPulseUp = 0.3f;
  config.labelPulseBack = 0.1f;
  config.labelRestScale = 1.0f;
  config.missTime = 0.2f;
  config.missZ = 1;
  litter.setUp(config, bin, bin_label);

  // The tools wait 1000 points right of their homes.
  for (int n = 1; n <= 2; ++n) {
    tool_homes[n] = d.at(kToolHome);
    tool_files[n] = kToolFiles[n];
    tools[n] = add_sprite(this, tool_files[n], kToolHome);
    // The shift is in window points. A waiting tool keeps its opacity, so it is this distance that
    // keeps it out of reach until its step brings it home.
    tools[n]->setPosition(tool_homes[n] + Vec2(1000, 0));
  }

  fan_smoke = ParticleSystem::create("smoke_fan.plist");
  fan_smoke->setScale(d.fx, d.fy);
  fan_smoke->setPosition(d.at(Vec2(945, 701)));
  // Stopped at once so that nothing is emitted until fan_action calls resetSystem; the bubbles
  // below are treated the same way and wait for the sponge.
  fan_smoke->stopSystem();
  addChild(fan_smoke, -400);
  bubbles = ParticleSystem::create("bubblesSoap.plist");
  bubbles->setScale(d.fx, d.fy);
  bubbles->setPosition(d.at(Vec2(601, 306)));
  bubbles->stopSystem();
  addChild(bubbles, 10);

  sponge_contact = Sprite::create("dummy_dot.png");
  sponge_contact->setScale(1.5f);
  // A turned sprite's bounding box is the upright box around it, so the contact area is wider than
  // the scale alone gives: a 10-point square dot scaled by 1.5 is 15 wide, and at 45 degrees its
  // box is about 21.2 wide.
  sponge_contact->setRotation(45);
  sponge_contact->setVisible(false);
  addChild(sponge_contact, 100);
  sponge_brush = erase_layer::Brush("dummy_dot.png", Vec2(3, 2), Vec2(0, 40), erase_layer::kErase);
  // Probe (c, r) stands at (40 c + 10, 390 + 30 r) window points, behind the background.
  probes.create(this, erase_layer::ProbeDots::grid(kProbeColumns, kProbeRows, Vec2(10, 390), Vec2(40, 30)), -100);

  blast_sprite = Sprite::create("Blast_01.png");
  blast_sprite->setScale(d.fx, d.fy);
  blast_sprite->setPosition(d.centre());
  blast_sprite->setVisible(false);
  addChild(blast_sprite, 100);
  fan_sparks = ParticleSystem::create("Wire_Particle.plist");
  fan_sparks->setPosition(d.at(Vec2(946, 707)));
  addChild(fan_sparks, 0);
  // A small sprite whose bounding box stands for the finger in box-against-box tests, which makes
  // litter and objects easier to hit than a bare point. It sits behind the background.
  touch_probe = add_sprite(this, "dummy_dot.png", Vec2(913, 561), Placement().atZ(-100));

  // This room schedules no KeyBackOn: its keypad stays off.
  scene_frame::start_view(this);
  scene_frame::bind_touches_cancel_then_ended(this, &Laboratory_cleaning::onTouchesCanceled);
  scene_frame::squeeze(this);
  // Stays off through the whole opening. fan_action comes at 3.0 s, all_dirt_show at 3.5 s and
  // dustbin_in at 7.0 s, where input returns.
  setInput(false);
  all_dirt_hide();
  scheduleOnce(&Laboratory_cleaning::fan_action, 3.0f);
  return true;
}

// --- the opening -------------------------------------------------------------------------------

void Laboratory_cleaning::all_dirt_hide() {
  dust_picture->setOpacity(0);
  for (int n = 1; n <= kDirt; ++n) dirt[n]->setOpacity(0);
  for (int n = 1; n <= kTrash; ++n) litter.piece(n)->setOpacity(0);
  wall->setOpacity(0);
  for (int n = 1; n <= kCracks; ++n) cracks[n]->setOpacity(0);
  for (int n = 1; n <= kObjects; ++n) objects[n]->setOpacity(0);
  for (int n = 1; n <= 2; ++n) posters[n]->setRotation(0);
}

// Starts the blast and lets the dirt appear 0.5 s into it, while the flash still covers the middle
// of the screen.
void Laboratory_cleaning::fan_action(float) {
  fan_smoke->resetSystem();
  fan_sparks->stopSystem();
  blast_animation();
  scheduleOnce(&Laboratory_cleaning::all_dirt_show, 0.5f);
  // The blades stop wherever they have turned to.
  runAction(Sequence::create(DelayTime::create(1.35f), CallFunc::create([this] {
                               // 1.35 s is the length of the blast animation, 9 frames of 0.15 s,
                               // so smoke and blades stop as the last frame ends. Change both
                               // together.
                               fan_smoke->stopSystem();
                               fan->stopAllActions();
                             }),
                             nullptr));
}

// The zero in the file pattern is literal, so the names hold only for single-digit frames; a tenth
// frame would ask for Blast_010.png. Show and Hide bracket the animation so that no still frame
// stays on screen.
void Laboratory_cleaning::blast_animation() {
  play_effect("bomb_blast.ogg");
  std::vector<std::string> frames;
  for (int n = 1; n <= 9; ++n) frames.push_back(numbered("Blast_0%d.png", n));
  blast_sprite->runAction(
      Sequence::create(Show::create(), Animate::create(Animation::create(frames, 0.15f)), Hide::create(), nullptr));
}

void Laboratory_cleaning::all_dirt_show(float) {
  auto fadeIn = [](Node* node) { node->runAction(FadeTo::create(0.7f, 255)); };
  fadeIn(dust_picture);
  for (int n = 1; n <= kDirt; ++n) {
    fadeIn(dirt[n]);
    if (n <= kTrash) fadeIn(litter.piece(n));
  }
  fadeIn(wall);
  for (int n = 1; n <= kCracks; ++n) fadeIn(cracks[n]);
  for (int n = 1; n <= 2; ++n) posters[n]->runAction(RotateTo::create(0.7f, kPosterTilt[n]));
  // The objects jump off their places onto the floor.
  for (int n = 1; n <= kObjects; ++n) {
    fadeIn(objects[n]);
    object_places[n]->setOpacity(0);
  }
  runAction(Sequence::create(DelayTime::create(0.7f), CallFunc::create([this] { drawDust(); }), nullptr));
  scheduleOnce(&Laboratory_cleaning::dustbin_in, 3.5f);
}

void Laboratory_cleaning::drawDust() {
  // The picture itself never shows: the dust the child sees is the texture's copy of it. Its
  // 0.7 s fade-in has run its length by now, though the fade's last step may tick after this
  // callback in the same frame: the copy is taken at full strength.
  dust_picture->stopAllActions();
  // Visibility is switched on just for the copy, since a hidden node would draw nothing into the
  // texture. Keep the drawing between begin and end, which direct it to the texture and not to the
  // screen.
  dust_picture->setOpacity(255);
  dust_layer->begin();
  dust_picture->setVisible(true);
  dust_layer->drawNode(dust_picture);
  dust_picture->setVisible(false);
  dust_layer->end();
}

// --- touches -----------------------------------------------------------------------------------

bool Laboratory_cleaning::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  touch_probe->setPosition(touch_point);
  const Rect probeBox = touch_probe->getBoundingBox();

  for (int i = 1; i <= 2; ++i) {
    if (litter.pieceUnder(probeBox) == i) {
      liftTrash(i);
      break;
    }
    // A finished tool slides 700 left and can end on screen, at x 943 - 700 = 243 when the scale
    // is 1. It is then transparent, and this opacity test is what stops it from being picked
    // again.
    if (tools[i]->getOpacity() == 255 && tools[i]->getBoundingBox().containsPoint(touch_point)) {
      liftTool(i);
      break;
    }
    if (posters[i]->getTag() == kArmed && posters[i]->getBoundingBox().containsPoint(touch_point))
      straightenPoster(i);
  }

  for (int n = 1; n <= kObjects; ++n) {
    Sprite* o = objects[n];
    if (o->isVisible() && o->getTag() == kArmed && o->getBoundingBox().intersectsRect(probeBox)) {
      // False means the object was only being stood up: nothing is held, and the remaining checks
      // are skipped for this touch.
      if (!liftObject(n)) return true;
      break;
    }
  }

  Sprite* beaker = objects[5];
  // The beaker has a tag of its own while broken, so the object loop above passes over it and a
  // tap opens the popup instead of lifting it.
  if (beaker->getTag() == kBeakerArmed && beaker->getBoundingBox().intersectsRect(probeBox))
    tapBeaker();
  else if (fan->getTag() == kArmed && fan->getBoundingBox().containsPoint(touch_point))
    tapFan();
  else if (wall->getTag() == kArmed && wall->getBoundingBox().containsPoint(touch_point))
    tapWall();
  return true;
}

// The view positions are stored before the is_holding test because Render_Move reads them later in
// the same call to draw the stroke from the previous point to the current one.
void Laboratory_cleaning::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  move_now = touch->getLocationInView();
  move_before = touch->getPreviousLocationInView();
  if (!is_holding) return;
  switch (held_kind) {
    case kHeldTowel: rubTowel(); break;
    case kHeldSponge: moveSponge(); break;
    case kHeldObject:
      if (picked_object >= 1 && picked_object <= kObjects)
        objects[picked_object]->setPosition(touch_point + Vec2(0, 70 * Design().fy));
      break;
    case kHeldTrash: litter.drag(touch_point); break;
    default: break;
  }
}

// Stops the rubbing sound, brings the settings panel back and parks the probe even if nothing is
// held; a tap on a poster or the fan ends here too. The drop handlers clear is_holding themselves.
void Laboratory_cleaning::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  AudioEngine::getInstance()->stopEffect(rub_sound_id);
  if (setting_Laboratory_cleaning) setting_Laboratory_cleaning->Show_Panal();
  touch_probe->setPosition(kParking);
  if (!is_holding) return;
  switch (held_kind) {
    case kHeldTrash: dropTrash(); break;
    case kHeldTowel:
    case kHeldSponge: tool_end(); break;
    case kHeldObject: dropObject(); break;
    default: break;
  }
}

void Laboratory_cleaning::onTouchesCanceled(Touch*, Event*) { touch_probe->setPosition(kParking); }

void Laboratory_cleaning::onKeyReleased(KeyCode, Event*) {}

// --- hints -------------------------------------------------------------------------------------

void Laboratory_cleaning::hideHintSkeleton() { hint_hand::hide_hint(hint_skeleton); }

void Laboratory_cleaning::show_hint(Vec2 point, const std::string& animation, float delay) {
  hint_hand::show_hint(hint_skeleton, point, animation, delay);
}

void Laboratory_cleaning::show_one_way_hint(Vec2 from, Vec2 to, float delay) {
  hint_hand::show_one_way_hint(hint_skeleton, from, to, delay);
}

void Laboratory_cleaning::hide_hint() { hint_hand::hide_hint(hint_skeleton); }

// Shows the hint for the first unfinished item of the current step, judged by the done flags in
// order. firstLoose gives 0 when no piece is left, so no hint appears. During the sponge and
// beaker steps the objects are not armed yet, and nothing is shown either.
void Laboratory_cleaning::checkIndication() {
  const Design d;
  hideHintSkeleton();
  if (!trash_done) {
    if (const int n = litter.firstLoose()) show_one_way_hint(litter.home(n), d.at(kBinHint), 0.1f);
  } else if (!towel_done) {
    for (int n = 1; n <= kDirt; ++n) {
      if (dirt[n]->getOpacity() != 0) {
        show_hint(dirt_points[n] - Vec2(10, 50), "Animation_4", 0.1f);
        return;
      }
    }
  } else if (!objects_done) {
    for (int n = 1; n <= kObjects; ++n) {
      if (objects[n]->getTag() == kArmed) {
        if (hand_Laboratory_cleaning)
          hand_Laboratory_cleaning->OneWayMove(floor_points[n], place_points[n], 180, 0.6f, 0.5f, kEndless);
        return;
      }
    }
  }
}

// --- step 1: litter ----------------------------------------------------------------------------

void Laboratory_cleaning::dustbin_in(float) {
  const Design d;
  setInput(true);
  litter.binIn();
  show_one_way_hint(litter.home(1) - Vec2(10, 20), d.at(kBinHint), 0.6f);
}

void Laboratory_cleaning::dustbin_out() { litter.binOut(); }

// Sets is_holding and held_kind together, as each lift must: the move and end handlers ignore a
// touch without the first and choose the handler by the second.
void Laboratory_cleaning::liftTrash(int n) {
  if (setting_Laboratory_cleaning) setting_Laboratory_cleaning->Hide_Panal();
  hideHintSkeleton();
  play_effect("tap button.ogg");
  litter.lift(n);
  is_holding = true;
  held_kind = kHeldTrash;
  if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->ArrowHint(Design().at(kTrashArrow), 0, 0.0f, 0.5f, kEndless);
}

// The arrow goes away whatever the outcome. A miss ends there, without a sound or a new hint, and
// litter.drop has already dealt with the piece.
void Laboratory_cleaning::dropTrash() {
  is_holding = false;
  const dustbin_phase::Drop drop = litter.drop();
  if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->HideArrow();
  if (drop != dustbin_phase::Drop::Binned) return;
  play_effect("Trash_Object.ogg");
  if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->Particle(Design().at(kTrashSparkle), 0.4f, false);
  checkIndication();
  // checkIndication has run just before with trash_done still false, but with no loose piece it
  // shows nothing. The 1.0 s wait leaves room for the 0.3 s jump and the counter's 0.3 + 0.1 s
  // pulse, 0.7 s even end to end, before the bin leaves.
  if (litter.binned() == kTrash) {
    trash_done = true;
    bin->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { endTrashStep(); }), nullptr));
  }
}

// Hands over from litter to towel. The towel becomes reachable simply by flying home; its endless
// wobble is stopped by liftTool.
void Laboratory_cleaning::endTrashStep() {
  dustbin_out();
  Sprite* towel = tools[kHeldTowel];
  towel->runAction(Spawn::create(EaseBackOut::create(MoveTo::create(0.4f, tool_homes[kHeldTowel])),
                                 SoundAction::create("entry_Sound.ogg", 0.24f), nullptr));
  Jelly_effect(towel, 0.4f, kEndless);
  hideHintSkeleton();
  show_one_way_hint(Design().at(kTowelHintStart), dirt_points[1] - Vec2(10, 20), 0.6f);
}

// --- tools -------------------------------------------------------------------------------------

void Laboratory_cleaning::liftTool(int n) {
  if (setting_Laboratory_cleaning) setting_Laboratory_cleaning->Hide_Panal();
  // Ends the entrance and the wobble, which would otherwise fight the finger for the tool's
  // position and shape. The exit sequences that switch input back on also run on the tools, but
  // input is off while they play, so a lift cannot cancel them.
  for (int k = 1; k <= 2; ++k) tools[k]->stopAllActions();
  is_holding = true;
  // Works because a tool's number equals its held_kind value; keep the two in step if tools are
  // added.
  held_kind = n;
  play_effect("tap button.ogg");
  saved_z = tools[n]->getLocalZOrder();
  tools[n]->setLocalZOrder(100);
  if (n == kHeldTowel) {
    checkIndication();
  } else {
    hideHintSkeleton();
    show_hint(Design().at(kSpongeHint), "Animation_4", 0.1f);
    tools[n]->setTexture("spanch_use.png");
  }
}

// Sends the held tool home, both on release and from endSpongeStep. An unfinished sponge also gets
// its resting picture and its hint back; once sponge_done is set that part is skipped, so a
// finished sponge does not invite another try.
void Laboratory_cleaning::tool_end() {
  hideHintSkeleton();
  is_holding = false;
  if (held_kind != kHeldTowel && held_kind != kHeldSponge) return;
  Sprite* tool = tools[held_kind];
  tool->setLocalZOrder(saved_z);
  tool->setPosition(tool_homes[held_kind]);
  if (held_kind == kHeldSponge && !sponge_done) {
    const Design d;
    show_one_way_hint(d.at(kSpongeHintStart), d.at(kSpongeHintEnd), 0.6f);
    bubbles->stopSystem();
    tool->setTexture(tool_files[kHeldSponge]);
  }
}

// --- step 2: towel -----------------------------------------------------------------------------

void Laboratory_cleaning::rubTowel() {
  Sprite* towel = tools[kHeldTowel];
  towel->setPosition(touch_point + Vec2(0, 50));
  const Rect contact = rubbing::contactSquare(towel, kTowelSide);
  const rubbing rule(background, kTowelClip, kTowelGuard);
  for (int n = 1; n <= kDirt; ++n) {
    Sprite* spot = dirt[n];
    if (spot->getOpacity() == 0 || !rubbing::touches(contact, spot, kTowelSide)) continue;
    hideHintSkeleton();
    if (rule.rub(spot, rub_sound_id) == rubbing::Result::Cleared) {
      ++step_count;
      if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->Particle(spot->getPosition(), 0, false);
      // Points at the next remaining spot. If a further spot is touched in the same pass, the hint
      // is hidden again.
      checkIndication();
    }
    // Must return here: endTowelStep has reset step_count and released the towel, so the rest of
    // the loop would work on a finished step.
    if (step_count == kDirt && spot->getOpacity() == 0) {
      endTowelStep();
      return;
    }
    if (step_count == 10) towel->setTexture("QB_Towel_Use_3.png");
    else if (step_count == 5) towel->setTexture("QB_Towel_Use_2.png");
  }
}

// Does the work of a touch end itself, since input goes off under the child's finger: it stops the
// sound, drops the hold and shows the panel.
void Laboratory_cleaning::endTowelStep() {
  AudioEngine::getInstance()->stopEffect(rub_sound_id);
  // The object step counts with the same field and compares for equality. Left at 12, its first
  // placement would make 13 and the count would never meet the 10 objects.
  step_count = 0;
  towel_done = true;
  hideHintSkeleton();
  setInput(false);
  is_holding = false;
  if (setting_Laboratory_cleaning) setting_Laboratory_cleaning->Show_Panal();

  // Input returns after 0.2 + 0.2 + 1.0 = 1.4 s. The sponge's flight ends about 0.1 + 0.4 = 0.5 s
  // in, so it is home with its hint shown before it can be touched.
  tools[kHeldTowel]->runAction(Sequence::create(
      DelayTime::create(0.2f), MoveTo::create(0.2f, tool_homes[kHeldTowel] - Vec2(700, 0)), FadeTo::create(0, 0),
      DelayTime::create(1.0f), CallFunc::create([this] { setInput(true); }), nullptr));
  tools[kHeldSponge]->runAction(Sequence::create(
      DelayTime::create(0.1f), FadeTo::create(0, 255),
      Spawn::create(EaseBackOut::create(MoveTo::create(0.4f, tool_homes[kHeldSponge])),
                    SoundAction::create("entry_Sound.ogg", 0.24f), nullptr),
      CallFunc::create([this] {
        const Design d;
        hideHintSkeleton();
        show_one_way_hint(d.at(kSpongeHintStart), d.at(kSpongeHintEnd), 0.6f);
      }),
      nullptr));
}

// --- step 3: sponge ----------------------------------------------------------------------------

void Laboratory_cleaning::Render_Move() {
  Director* director = Director::getInstance();
  const Vec2 now = convertToNodeSpace(director->convertToGL(move_now));
  const Vec2 before = convertToNodeSpace(director->convertToGL(move_before));
  sponge_brush.stroke(dust_layer, now, before, sponge_contact);
}

// Render_Move must come before the count: it hands sponge_contact to the brush, and the probes are
// then tested against that sprite's box. Progress is measured by probes reached, not by reading
// back the texture.
void Laboratory_cleaning::moveSponge() {
  hideHintSkeleton();
  tools[kHeldSponge]->setPosition(touch_point + Vec2(0, 60));
  bubbles->setPosition(touch_point);
  Render_Move();
  probes.count(sponge_contact->getBoundingBox(), [this] {
    bubbles->resetSystem();
    // A result of 0 means no new clip was started. The old id is then kept, so that the touch's
    // end can still stop the clip that is playing.
    if (const unsigned id = guarded_clip(background, kSpongeClip, kSpongeGuard)) rub_sound_id = id;
    ++probe_count;
    // The step ends when enough probes are reached, not when the last grain is gone. False is
    // returned after endSpongeStep, which has already set probe_count back to 0.
    if (probe_count < kProbesToClear) return true;
    endSpongeStep();
    return false;
  });
}

void Laboratory_cleaning::endSpongeStep() {
  const Design d;
  bubbles->stopSystem();
  bubbles->setVisible(false);
  AudioEngine::getInstance()->stopEffect(rub_sound_id);
  // Set before tool_end is called below, which would otherwise treat the sponge as unfinished and
  // bring back its hint. held_kind is left unchanged for the same call, as it tells tool_end which
  // tool to send home.
  sponge_done = true;
  setInput(false);
  tools[kHeldSponge]->runAction(Sequence::create(DelayTime::create(0.2f),
                                                 MoveTo::create(0.2f, tool_homes[kHeldSponge] - Vec2(700, 0)),
                                                 FadeTo::create(0, 0), CallFunc::create([this] { setInput(true); }),
                                                 nullptr));
  probe_count = 0;
  is_holding = false;
  if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->Particle(d.centre(), 0, false);
  tool_end();  // home at once; its sequence then moves it away
  // Whatever dust is left goes with the texture.
  dust_layer->clear(0, 0, 0, 0);
  // Arms the beaker alone; the other objects stay unresponsive until beakerReportB.
  objects[5]->setTag(kBeakerArmed);
  if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->ArrowHint(d.at(kBeakerArrow), 0, 0.1f, 0.4f, kEndless);
}

// --- step 4: the broken beaker -----------------------------------------------------------------

void Laboratory_cleaning::tapBeaker() {
  Sprite* beaker = objects[5];
  play_effect("tap button.ogg");
  if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->HideArrow();
  // Retagged before the popup opens, so that a second tap cannot push it twice.
  beaker->setTag(kBeakerOpened);
  if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->Particle(beaker->getPosition(), 0, false);
  Director::getInstance()->pushScene(Laboratory_bottle_jigsaw::createScene());
  // Paused while the popup covers the room: A runs 0.1 s after it has popped.
  runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { beakerReportA(); }),
                             DelayTime::create(1.0f), CallFunc::create([this] { beakerReportB(); }), nullptr));
}

// Refreshes the panel's sound button on return from the popup and swaps the broken picture for the
// mended one with three pulses. The objects are armed only 1.0 s later, which gives the pulses
// time to be seen.
void Laboratory_cleaning::beakerReportA() {
  const Design d;
  Sprite* beaker = objects[5];
  if (setting_Laboratory_cleaning) setting_Laboratory_cleaning->change_sound_bnt();
  beaker->setTexture("Laboratory_floor_thumb_5.png");
  if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->Particle(beaker->getPosition(), 0.1f, false);
  beaker->runAction(Repeat::create(pop_scaling(d.fx, d.fy), 3));
}

void Laboratory_cleaning::beakerReportB() {
  // Includes the beaker: its tag from the popup is overwritten, and from here on it is dragged
  // like the others.
  for (int n = 1; n <= kObjects; ++n) objects[n]->setTag(kArmed);
  if (hand_Laboratory_cleaning)
    hand_Laboratory_cleaning->OneWayMove(floor_points[5], place_points[5], 180, 0.6f, 0.5f, kEndless);
}

// --- step 5: objects ---------------------------------------------------------------------------

bool Laboratory_cleaning::liftObject(int n) {
  Sprite* object = objects[n];
  if (setting_Laboratory_cleaning) setting_Laboratory_cleaning->Hide_Panal();
  if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->HideHand();
  hideHintSkeleton();
  play_effect("tap button.ogg");
  object->setLocalZOrder(1000);
  picked_object = n;
  // Object 1 lies on its side: the first touches only stand it up.
  if (object->getRotation() != 0) {
    if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->Particle(object->getPosition(), 0.2f, false);
    object->runAction(RotateTo::create(0.2f, 0));
    setInput(false);
    // Input stays off for 0.3 s, longer than the 0.2 s turn, so the rotation has reached 0 when
    // the next touch tests it. That touch then lifts the object.
    scheduleOnce(&Laboratory_cleaning::Touch_Enable, 0.3f);
    return false;
  }
  object->setTexture(held_files[n]);
  is_holding = true;
  held_kind = kHeldObject;
  // The destination pulses between opacity 100 and 200 as a guide. Both ways out of dropObject
  // stop it, ending at 255 for a hit and 0 for a miss.
  object_places[n]->runAction(
      RepeatForever::create(Sequence::create(FadeTo::create(0.3f, 100), FadeTo::create(0.3f, 200), nullptr)));
  return true;
}

// A drop counts when the two bounding boxes overlap at all, so the child need not aim exactly. On
// a hit the dragged sprite is hidden and its twin at the destination takes over; on a miss the
// floor sprite gets its picture and position back.
void Laboratory_cleaning::dropObject() {
  const Design d;
  const int n = picked_object;
  is_holding = false;
  if (n < 1 || n > kObjects) return;
  Sprite* object = objects[n];
  Sprite* place = object_places[n];
  if (object->getTag() == kArmed && object->getBoundingBox().intersectsRect(place->getBoundingBox())) {
    object->setTag(kPlaced);
    object->setVisible(false);
    place->stopAllActions();
    place->setOpacity(255);
    play_effect("Puzzle Put.ogg");
    // Uses the sprite's own scale, because object 10 stands at 0.6 of the usual size and must
    // return to that after the pop.
    Pop(place, place->getScaleX(), place->getScaleY());
    if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->Particle(place_points[n], 0.2f, false);
    checkIndication();
    // The hint above was asked for with objects_done still false; after the last object none is
    // armed, so it showed nothing and the poster arrow has the screen to itself.
    if (++step_count == kObjects) {
      step_count = 0;
      objects_done = true;
      for (int k = 1; k <= 2; ++k) posters[k]->setTag(kArmed);
      if (hand_Laboratory_cleaning)
        hand_Laboratory_cleaning->ArrowHint(d.at(kPosterArrowAfterObjects), 0, 0.0f, 0.4f, kEndless);
    }
    return;
  }
  hideHintSkeleton();
  object->setTexture(floorFileAfterMiss(n));
  place->stopAllActions();
  place->setOpacity(0);
  object->setPosition(floor_points[n]);
  object->setLocalZOrder(saved_z);
}

// --- step 6: posters ---------------------------------------------------------------------------

void Laboratory_cleaning::straightenPoster(int n) {
  const Design d;
  play_effect("tap button.ogg");
  if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->HideArrow();
  posters[n]->setTag(kDone);
  posters[n]->runAction(RotateTo::create(0.2f, 0));
  if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->Particle(posters[n]->getPosition(), 0.22f, false);
  if (hand_Laboratory_cleaning) {
    if (posters[1]->getTag() == kArmed)
      hand_Laboratory_cleaning->ArrowHint(d.at(kPosterArrow1), 0, 0.0f, 0.4f, kEndless);
    else if (posters[2]->getTag() == kArmed)
      hand_Laboratory_cleaning->ArrowHint(d.at(kPosterArrow2), 0, 0.0f, 0.4f, kEndless);
  }
  if (posters[1]->getTag() == kDone && posters[2]->getTag() == kDone) show_hint_fan();
}

// --- steps 7 to 9: fan, wall, completion -------------------------------------------------------

void Laboratory_cleaning::show_hint_fan() {
  fan->setTag(kArmed);
  if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->ArrowHint(Design().at(kFanArrow), 0, 0.0f, 0.4f, kEndless);
}

void Laboratory_cleaning::show_hint_wall() {
  wall->setTag(kArmed);
  if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->ArrowHint(Design().at(kWallArrow), 0, 0.0f, 0.4f, kEndless);
}

// Waits 0.3 s so that the tap's sparkle is seen, then pushes the repair popup. The 0.1 s after the
// push is counted in this room's time, which stands still under the popup, so fanReport runs
// shortly after the return.
void Laboratory_cleaning::tapFan() {
  play_effect("tap button.ogg");
  if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->HideArrow();
  fan->setTag(kDone);
  if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->Particle(fan->getPosition(), 0, false);
  runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([] {
                               Director::getInstance()->pushScene(Laboratory_fan_wire_repair::createScene());
                             }),
                             DelayTime::create(0.1f), CallFunc::create([this] { fanReport(); }), nullptr));
}

// The endless spin shows that the repair worked. Arming the wall here, and not in tapFan, keeps
// the wall popup from opening before the fan's has closed.
void Laboratory_cleaning::fanReport() {
  if (setting_Laboratory_cleaning) setting_Laboratory_cleaning->change_sound_bnt();
  if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->Particle(fan->getPosition(), 0.1f, false);
  fan->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));
  show_hint_wall();
}

// The sequence is started after the push but waits like the fan's: wallReport comes 0.1 s after
// the popup has gone and completion another 0.1 s later.
void Laboratory_cleaning::tapWall() {
  play_effect("tap button.ogg");
  if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->HideArrow();
  wall->setTag(kDone);
  Director::getInstance()->pushScene(Laboratory_wall_repair::createScene());
  if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->Particle(wall->getPosition(), 0, false);
  runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { wallReport(); }),
                             DelayTime::create(0.1f), CallFunc::create([this] { completion(); }), nullptr));
}

// Hides the bricks and cracks together, since the cracks are separate sprites and would otherwise
// hang over the bare wall.
void Laboratory_cleaning::wallReport() {
  if (setting_Laboratory_cleaning) setting_Laboratory_cleaning->change_sound_bnt();
  wall->setVisible(false);
  for (int n = 1; n <= kCracks; ++n) cracks[n]->setVisible(false);
  if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->Particle(wall->getPosition(), 0.1f, false);
}

void Laboratory_cleaning::completion() {
  if (hand_Laboratory_cleaning) hand_Laboratory_cleaning->Particle(Design().centre(), 0.1f, true);
  if (setting_Laboratory_cleaning) setting_Laboratory_cleaning->levelComplete_Setting();
}

// --- frame -------------------------------------------------------------------------------------

void Laboratory_cleaning::KeyBackOn(float) { setKeypadEnabled(true); }

void Laboratory_cleaning::viewScale(float) {}

// The dispatcher belongs to the director, so this switches input for the running game and not just
// for this layer. The switch-offs in init, endTowelStep, endSpongeStep and liftObject each have a
// timed call that turns it on again; a new one needs the same.
void Laboratory_cleaning::setInput(bool on) { Director::getInstance()->getEventDispatcher()->setEnabled(on); }

// Takes an unused time argument so that it can be passed to scheduleOnce, as liftObject does.
void Laboratory_cleaning::Touch_Enable(float) { setInput(true); }

void Laboratory_cleaning::Touch_Disable(float) { setInput(false); }

void Laboratory_cleaning::Tap_Sound() { play_effect("tap button.ogg"); }

void Laboratory_cleaning::appriciation() {}

void Laboratory_cleaning::wrong_appriciation() { play_random_wrong_appriciation(); }
