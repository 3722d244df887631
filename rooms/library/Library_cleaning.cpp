/*
 * Runs the library clean-up as one fixed chain: litter into the dustbin, then three rubbing tools
 * in turn, then a chair, a book, a broken chair, a painting and a board. A touch sets holding
 * together with picked_trash or selected, and move and release dispatch on those. The litter and
 * tool phases share the counter cleaned, which must return to 0 between them. The later objects
 * are gated by tags, each finished step arming the next one. Three steps push a popup scene and
 * leave an action behind that updates the room on return.
 */
#include "rooms/library/Library_cleaning.h"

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
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/label.h"
#include "qb/log.h"
#include "qb/random.h"
#include "qb/sprite.h"
#include "rooms/library/Library_board_clean.h"
#include "rooms/library/Library_chair_repair.h"
#include "rooms/library/Library_jigsaw.h"

using namespace qb;

// init hands both globals to attach_overlay and the destructor hands them to release_globals. Code
// here tests them for null before calling through them, also inside delayed callbacks, which look
// them up again when they run.
setting_panel* Library_cleaning_setting = nullptr;
Hand_Indication* Library_cleaning_hand = nullptr;

// The touch probe rests here between touches, so far out that its box meets nothing in the room.
const Vec2 Library_cleaning::kParking(1e8f, 1e8f);

namespace {

constexpr int kEndless = -1;

// Only entries 1 to 9 carry a name; the ones after them are null pointers. init must therefore
// choose the numbered name from 10 on and not read this table there.
const char* const kTrashFiles[Library_cleaning::kTrash + 1] = {
    "",
    "bus_dustbin_dirt_7.png", "bus_dustbin_dirt_8.png", "canteen_fridge_dirt_5.png", "CR_Dirt_6.png",
    "CR_Dirt_9.png", "ground_dust_obj_4.png", "ground_dust_obj_4.png", "ground_pond_use_dust_2.png",
    "laboratory_Dust_Obj_1.png"};  // 10..16 take "Library_dust_%d.png" with their own index
const Vec2 kTrashHomes[Library_cleaning::kTrash + 1] = {
    {},           {95, 223},  {338, 521}, {498, 642}, {726, 591}, {774, 610}, {242, 508}, {619, 612}, {51, 504},
    {416, 525},   {143, 364}, {245, 439}, {739, 440}, {813, 492}, {344, 374}, {428, 472}, {889, 368}};
const Vec2 kNepkinHomes[Library_cleaning::kDust + 1] = {{},         {64, 464},  {313, 174}, {295, 604}, {220, 608},
                                                        {918, 290}, {855, 648}, {821, 309}, {746, 317}, {457, 650},
                                                        {857, 321}, {28, 565},  {944, 432}};
const Vec2 kFloorHomes[Library_cleaning::kDust + 1] = {{},         {835, 210}, {510, 174}, {492, 289}, {808, 407},
                                                       {533, 475}, {448, 376}, {173, 430}, {784, 295}, {763, 181},
                                                       {165, 420}, {47, 359},  {364, 305}};
const Vec2 kNetHomes[Library_cleaning::kNets + 1] = {{}, {888, 705}, {47, 687}};

// One row drives a tool through its whole phase: rub takes the clip, the guard and the number of
// pieces that ends the phase, while the phase before it uses hintDelay to hold the hint back until
// the tool has arrived.
struct ToolRow {
  const char* file;
  Vec2 home;
  Vec2 anchor;
  const char* clip;
  float guard;
  int pieces;
  float hintDelay;  // the tool's first hint
};
const ToolRow kToolRows[Library_cleaning::kTools + 1] = {
    {},
    {"QB_Towel_Use.png", {572, 220}, {0.5f, 0.5f}, "towel RUB.ogg", 0.79f, Library_cleaning::kDust, 1.5f},
    {"locker_mop_use.png", {625, 411}, {0.8f, 0.7f}, "Web_Clean.ogg", 0.42f, Library_cleaning::kDust, 1.4f},
    {"toilet_tool_3.png", {561, 209}, {0.1f, 0.1f}, "net_dirt.ogg", 0.86f, Library_cleaning::kNets, 1.0f},
};
// The towel meets dust by a small square instead of its full picture box, so dust under the
// towel's edge is not wiped.
constexpr float kTowelSide = 50;

// The dustbin and the throw.
const Vec2 kBinOut(1500, 234), kBinIn(441, 233);
// As origin and size this spans x 404 to 474 and y 229 to 329, around the mouth of the bin once it
// stands at kBinIn.
const Rect kDropArea(404, 229, 70, 100);  // design units
const Vec2 kTrashHintTo(437, 286), kBinArrow(439, 284), kThrowSparkle(441, 225);

// The objects.
const Vec2 kChairStart(515, 364), kYellowUpright(531, 542), kYellowSparkle(519, 550), kYellowArrow(548, 528);
const Vec2 kBookStart(633, 454), kBookTarget(750, 596);
const Vec2 kBrokenChairArrow(524, 400), kChairHintFrom(523, 487), kChairHintTo(775, 464);
const Vec2 kPaintingArrow(288, 702);

// This acts on the director's dispatcher and so on more than this layer. toolDone switches it off
// and depends on its own callback to switch it on again.
void setInput(bool on) { Director::getInstance()->getEventDispatcher()->setEnabled(on); }

// A move in that eases past its end, with the entry clip alongside.
FiniteTimeAction* slideIn(Vec2 to, float time) {
  return Spawn::create(EaseBackOut::create(MoveTo::create(time, to)), SoundAction::create("entry_Sound.ogg", 0.24f),
                       nullptr);
}

// The place of a held object blinks until it is let go.
constexpr int kBlinkTag = 77;
void startBlink(Node* place) {
  Action* blink = RepeatForever::create(Sequence::create(FadeTo::create(0.2f, 150), FadeTo::create(0.2f, 255), nullptr));
  // The tag lets dropBook and dropChair stop the blink alone. They set the opacity right after
  // stopping it, because the fade can be cut off at any value on its way.
  blink->setTag(kBlinkTag);
  place->runAction(blink);
}

}  // namespace

Scene* Library_cleaning::createScene() { return scene_frame::create_scene<Library_cleaning>(); }

Library_cleaning::~Library_cleaning() {
  scene_frame::release_globals(this, Library_cleaning_setting, Library_cleaning_hand);
}

bool Library_cleaning::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = true;
  trash_left = kTrash;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 2;
  overlay.overlay_z = 1000;
  overlay.hand_z = 500;
  scene_frame::attach_overlay(this, overlay, Library_cleaning_setting, Library_cleaning_hand);

  background = add_sprite(this, "Library_cleaning_bg.png", Vec2(512, 384));
  board = add_sprite(this, "board_dirt.png", Vec2(665, 708));
  for (int i = 1; i <= kDust; ++i) {
    floor_home[i] = d.at(kFloorHomes[i]);
    floor_dust[i] = add_sprite(this, "canteen_floor_dirt.png", kFloorHomes[i]);
  }
  // These two patches get pictures of their own, which needs kDust to be at least 12.
  floor_dust[11]->setTexture("Library_floor_dust_1.png");
  floor_dust[12]->setTexture("Library_floor_dust_2.png");
  broken_chair = add_sprite(this, "chir_final_use.png", kChairStart);
  // The sprite is created from the repaired picture and then shows the broken one; openChairRepair
  // puts the repaired picture back after the popup.
  broken_chair->setTexture("chir_broke.png");
  second_chair = add_sprite(this, "chir_final_use.png", Vec2(933, 343));
  chair_place = add_sprite(this, "chir_final_use.png", Vec2(800, 347));
  // The place is transparent but stays visible as a node, so its box serves as the drop target and
  // startBlink can fade it in.
  chair_place->setOpacity(0);
  table = add_sprite(this, "Library_table.png", Vec2(928, 243));
  open_book = add_sprite(this, "Library_book_open.png", Vec2(761, 377));
  painting = add_sprite(this, "Library_painting_Broke.png", Vec2(287, 695));
  computer[1] = add_sprite(this, "Library_pc.png", Vec2(576, 640));
  computer[2] = add_sprite(this, "Library_pc.png", Vec2(677, 633));
  yellow_chair = add_sprite(this, "library_yellow_chair.png", Vec2(508, 521));
  // The chair lies on its side until tapYellowChair turns it back to 0 degrees.
  yellow_chair->setRotation(90);

  // One loop also fills the dust and net arrays, which works only as long as kDust and kNets are
  // no larger than kTrash.
  for (int i = 1; i <= kTrash; ++i) {
    trash_file[i] = i >= 10 ? numbered("Library_dust_%d.png", i) : kTrashFiles[i];
    trash_home[i] = d.at(kTrashHomes[i]);
    trash[i] = add_sprite(this, trash_file[i], kTrashHomes[i]);
    if (i <= kDust) {
      nepkin_home[i] = d.at(kNepkinHomes[i]);
      nepkin_dust[i] = add_sprite(this, numbered("Library_nepkin_dust_%d.png", i), kNepkinHomes[i]);
    }
    if (i <= kNets) {
      net_home[i] = d.at(kNetHomes[i]);
      net_dirt[i] = add_sprite(this, numbered("Library_net_dirt_%d.png", i), kNetHomes[i]);
    }
  }
  trash[3]->setScale(0.6f);
  trash[6]->setScale(0.6f);
  trash[7]->setScale(0.4f);
  trash[8]->setScale(0.5f);

  dustbin = add_sprite(this, "JX_bin.png", kBinOut, ::Place().atZ(2).scaled(0.85f));
  const small_dustbin::Dressed dressed = small_dustbin::dress(dustbin, "16");
  dustbin_front = dressed.front;
  trash_label = dressed.counter;

  dustbin_phase::Config config;
  config.binArrival = d.at(kBinIn);
  config.binArrivalTime = 0.5f;
  config.binArrivalEased = true;
  config.binArrivalSound = "entry_Sound.ogg";
  config.binArrivalSoundTime = 0.24f;
  config.binArrivalSoundAfter = true;
  config.binExit = d.at(kBinOut);
  config.binExitTime = 0.5f;
  config.binExitTurns = false;
  config.binExitEased = true;
  config.binExitSound = "entry_Sound.ogg";
  config.binExitSoundTime = 0.24f;
  config.liftByTag = true;
  config.dragOffset = Vec2(0, 80);
  config.heldZ = 1000;
  // The origin is converted as a point, but width and height are scaled per axis, so the area
  // keeps covering the same part of the bin picture's surroundings when fx and fy differ.
  config.dropArea = Rect(d.at(kDropArea.origin), Size(kDropArea.size.width * d.fx, kDropArea.size.height * d.fy));
  config.dropPoint = Vec2(63, 134);
  config.binZ = -1;
  config.landX = 50;
  config.landXSpan = 11;
  config.landY = 90;
  config.landYSpan = 11;
  config.jumpTime = 0.3f;
  config.jumpHeight = 20;
  config.spin = 180;
  config.landScale = 0.5f;
  config.thrownOpacity = -1;
  // The counter's scales carry the design factors themselves, one per axis. With fx at 0.5 the
  // label pulses to 0.6 and comes back to 0.5; a plain 1.2 and 1 would leave it the wrong size.
  config.labelPulseScale = 1.2f * d.fx;
  config.labelPulseScaleY = 1.2f * d.fy;
  config.labelPulseUp = 0.3f;
  config.labelPulseBack = 0.1f;
  config.labelRestScale = d.fx;
  config.labelRestScaleY = d.fy;
  config.missAtOnce = true;
  config.missZ = dustbin_phase::kZBeforeLift;
  litter.setUp(config, dustbin, trash_label);
  // The pieces go in by rising index because the numbers litter hands back are used directly as
  // indices into trash and trash_home, with 0 read as no piece.
  for (int i = 1; i <= kTrash; ++i) litter.addPiece(trash[i], trash_home[i]);
  trash_left = litter.left();

  floor_book = add_sprite(this, "floor_book_down.png", kBookStart);
  book_place = add_sprite(this, "floor_book_place.png", kBookTarget);
  book_place->setOpacity(0);

  for (int k = 1; k <= kTools; ++k) {
    tool_file[k] = kToolRows[k].file;
    tool_home[k] = d.at(kToolRows[k].home);
    tool[k] = add_sprite(this, tool_file[k], kToolRows[k].home);
    // Each tool waits 1000 units to the right of its home, out of reach of pickTool, until the
    // phase before it has ended and slides it in.
    tool[k]->setPosition(tool_home[k] + Vec2(1000, 0));
    tool[k]->setAnchorPoint(kToolRows[k].anchor);
  }
  // This probe stands in for the working end of the mop and the cobweb tool. The towel does not
  // use it.
  tool_probe = add_sprite(this, "dummy_dot.png", Vec2(913, 561), ::Place().atZ(-100));

  scene_frame::start_frame(this, false);
  touch_probe = add_sprite(this, "dummy_dot.png", Vec2(913, 561), ::Place().atZ(-100));
  scene_frame::bind_touches_cancel_then_ended(this, &Library_cleaning::onTouchesCanceled);
  scheduleOnce(&Library_cleaning::dustbin_in, 1.0f);
  scene_frame::squeeze(this);
  return true;
}

// --- the dustbin ----------------------------------------------------------------------------------

void Library_cleaning::dustbin_in(float) {
  // The bin and the first hint start together, and all the litter wobbles from now on to show what
  // can be picked.
  litter.binIn();
  dustbin_object_effect();
  if (Library_cleaning_hand)
    Library_cleaning_hand->OneWayMove(trash_home[1], Design().at(kTrashHintTo), 180, 0.6f, 0.5f, kEndless);
}

void Library_cleaning::dustbin_object_effect() {
  for (int i = 1; i <= kTrash; ++i) Jelly_effect(trash[i], 0.2f, kEndless);
}

void Library_cleaning::dustbin_out(float) { litter.binOut(); }

// --- hints ----------------------------------------------------------------------------------------

void Library_cleaning::checkIndication() {
  // Points at the first piece left in the earliest unfinished phase, so the flags must be set in
  // the order of the chain. Callers run it on picking a tool and after each piece gone, which
  // moves the arrow along. After the nets it does nothing: the object steps place their own hints.
  Hand_Indication* hand = Library_cleaning_hand;
  if (!hand) return;
  using hint_hand::Arrow;
  if (!trash_done) {
    if (const int i = litter.firstLoose())
      hand->OneWayMove(trash_home[i], Design().at(kTrashHintTo), 180, 0.6f, 0.5f, kEndless);
  } else if (!towel_done) {
    hint_hand::arrow_at_first_showing(hand, nepkin_dust, kDust, Arrow().at(nepkin_home));
  } else if (!mop_done) {
    hint_hand::arrow_at_first_showing(hand, floor_dust, kDust, Arrow().at(floor_home));
  } else if (!net_done) {
    hint_hand::arrow_at_first_showing(hand, net_dirt, kNets, Arrow().at(net_home));
  }
}

// --- touches --------------------------------------------------------------------------------------

bool Library_cleaning::onTouchesBegan(Touch* touch, Event*) {
  // The probe must be moved before the tests below, since litter, the yellow chair and the book
  // are all hit through its box. Tools, chair, painting and board use the bare touch point. A tap
  // that the yellow chair takes ends the search, so the same touch cannot also reach an object
  // behind it.
  touch_point = convertTouchToNodeSpace(touch);
  touch_probe->setPosition(touch_point);
  pickTool();
  if (const int i = litter.pieceUnder(touch_probe->getBoundingBox())) pickTrash(i);
  if (tapYellowChair()) return true;
  objectsBegan();
  return true;
}

void Library_cleaning::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!holding) return;
  // Litter takes precedence over the selected tool or object, so picked_trash has to be 0 before
  // any of those can follow the finger.
  if (picked_trash >= 1) {
    litter.drag(touch_point);
    return;
  }
  if (selected >= kTowel && selected <= kCobweb) {
    rub();
  } else if (selected == kBook) {
    floor_book->setPosition(touch_point + Vec2(0, 80));
  } else if (selected == kRepairedChair) {
    broken_chair->setPosition(touch_point);
  }
}

void Library_cleaning::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (Library_cleaning_setting) Library_cleaning_setting->Show_Panal();
  // The rubbing clip is stopped and the probe parked on every release, before the holding test,
  // because toolDone may already have cleared holding while the finger was down.
  AudioEngine::getInstance()->stopEffect(rub_sound_id);
  touch_probe->setPosition(kParking);
  if (!holding) return;
  if (picked_trash >= 1) {
    dropTrash();
  } else if (selected >= kTowel && selected <= kCobweb) {
    releaseTool();
  } else if (selected == kBook) {
    dropBook();
  } else if (selected == kRepairedChair) {
    dropChair();
  }
}

void Library_cleaning::onTouchesCanceled(Touch*, Event*) { touch_probe->setPosition(kParking); }

// --- the trash ------------------------------------------------------------------------------------

void Library_cleaning::pickTrash(int i) {
  if (Library_cleaning_setting) Library_cleaning_setting->Hide_Panal();
  if (Library_cleaning_hand) Library_cleaning_hand->HideHand();
  play_effect("tap button.ogg");
  picked_trash = i;
  saved_z = trash[i]->getLocalZOrder();
  litter.lift(i);
  holding = true;
  if (Library_cleaning_hand) Library_cleaning_hand->ArrowHint(Design().at(kBinArrow), 0, 0, 0.5f, kEndless);
}

// The wobble stops with the move.
void Library_cleaning::Change_ObjParant() { litter.moveIntoBin(picked_trash); }

void Library_cleaning::dropTrash() {
  const Design d;
  // A thrown piece lives in the dustbin's space, so only a piece still on the floor can land.
  const dustbin_phase::Drop drop = litter.drop();
  if (drop != dustbin_phase::Drop::Binned) {
    // Only a real miss can draw the scolding voice, and only when the draw from 1 to 3 gives 2, so
    // about one miss in three.
    if (drop == dustbin_phase::Drop::Missed && Random::randInt(1, 3) == 2) wrong_appriciation();
    if (Library_cleaning_hand) Library_cleaning_hand->HideArrow();
    holding = false;
    return;
  }

  if (Library_cleaning_hand) Library_cleaning_hand->HideArrow();
  trash_left = litter.left();
  landing_x = int(litter.landing().x);
  landing_y = int(litter.landing().y);
  play_effect("Trash_Object.ogg");
  if (Library_cleaning_hand) {
    Library_cleaning_hand->HideArrow();
    Library_cleaning_hand->Particle(d.at(kThrowSparkle), 0.2f, false);
  }
  holding = false;
  // cleaned counts the pieces in the bin. The next hint is placed first; on the last piece
  // endTrashPhase then replaces it with the towel's.
  ++cleaned;
  checkIndication();
  if (cleaned >= kTrash) endTrashPhase();
}

// Hands over from litter to towel. The bin leaves after 0.5 s; the towel waits 1.0 s and slides
// for 0.4 s, so it is home at 1.4 s, just before its hint at 1.5 s.
void Library_cleaning::endTrashPhase() {
  // Without this reset, move and release would go on treating every gesture as a litter drag and
  // the tools would not move.
  picked_trash = 0;
  trash_done = true;
  scheduleOnce(&Library_cleaning::dustbin_out, 0.5f);
  tool[kTowel]->runAction(Sequence::create(DelayTime::create(1.0f), slideIn(tool_home[kTowel], 0.4f), nullptr));
  if (Library_cleaning_hand)
    Library_cleaning_hand->OneWayMove(tool_home[kTowel], nepkin_home[1], 180, kToolRows[kTowel].hintDelay, 0.5f,
                                      kEndless);
  cleaned = 0;
}

// --- the tools ------------------------------------------------------------------------------------

bool Library_cleaning::pickTool() {
  for (int k = 1; k <= kTools; ++k) {
    Sprite* t = tool[k];
    // A tool with a running action is sliding in or out and cannot be taken. The cobweb tool's own
    // wobble counts as well, which is why releaseTool has to stop it.
    if (!t->getBoundingBox().containsPoint(touch_point) || t->getNumberOfRunningActions() > 0) continue;
    if (Library_cleaning_setting) Library_cleaning_setting->Hide_Panal();
    if (Library_cleaning_hand) Library_cleaning_hand->HideHand();
    holding = true;
    selected = k;
    play_effect("tap button.ogg");
    // The z-order is read before the tool is raised to 100, so that releaseTool can put it back.
    saved_z = t->getLocalZOrder();
    t->setLocalZOrder(100);
    checkIndication();
    if (k == kCobweb) {
      t->runAction(RepeatForever::create(Sequence::create(RotateTo::create(0.1f, 10), RotateTo::create(0.1f, 0),
                                                          RotateTo::create(0.1f, -10), RotateTo::create(0.1f, 0),
                                                          nullptr)));
    }
    return true;
  }
  return false;
}

// Moves the selected tool with the finger, works out its contact box and rubs each unfinished
// piece the box meets. One move can hit several pieces, and clearing the last one ends the phase
// from inside the loop.
void Library_cleaning::rub() {
  const Design d;
  const int k = selected;
  Sprite* const* pieces = k == kTowel ? nepkin_dust : k == kMop ? floor_dust : net_dirt;
  const char* logName = k == kTowel ? "nepkin_dust---%d" : k == kMop ? "floor_dust---%d" : "wind_dirt---%d";
  Rect contact;
  if (k == kTowel) {
    tool[kTowel]->setPosition(touch_point + Vec2(0, 80));
    contact = rubbing::contactSquare(tool[kTowel], kTowelSide);
  } else if (k == kMop) {
    // The dot is stretched and turned to match the mop's head, which lies below and left of the
    // finger: a finger at (500, 400) puts the probe at (430, 210).
    tool_probe->setScale(4, 2);
    tool_probe->setRotation(20);
    tool_probe->setPosition(touch_point + Vec2(-70, -190));
    tool[kMop]->setPosition(touch_point);
    contact = tool_probe->getBoundingBox();
  } else {
    tool[kCobweb]->setPosition(touch_point);
    // The head of this tool is up and right of the finger. The probe's scale and rotation are not
    // set here, so it keeps those the mop phase gave it; changing the mop's values changes this
    // tool's reach too.
    tool_probe->setPosition(touch_point + Vec2(40, 160));
    contact = tool_probe->getBoundingBox();
  }
  // The rule object lives for a single move. Progress is carried by each piece's opacity, and the
  // running clip by rub_sound_id, which stays a member so that release and toolDone can stop it.
  const rubbing rule(background, kToolRows[k].clip, kToolRows[k].guard, 10);
  for (int i = 1; i <= kToolRows[k].pieces; ++i) {
    Sprite* piece = pieces[i];
    const bool meets = k == kTowel ? rubbing::touches(contact, piece, kTowelSide)
                                   : contact.intersectsRect(piece->getBoundingBox());
    // A piece at opacity 0 is finished; skipping it keeps it from being counted twice.
    if (!meets || piece->getOpacity() == 0) continue;
    if (k != kCobweb && Library_cleaning_hand) Library_cleaning_hand->HideArrow();
    const rubbing::Result result = rule.rub(piece, rub_sound_id);
    qb::log(logName, int(piece->getOpacity()));
    if (k == kTowel) {
      // The towel gets dirtier as it works. The counter rises further down, so the rub that clears
      // the fourth piece still sees 3, and the picture changes with the next hit on an unfinished
      // piece.
      if (cleaned == 4) tool[kTowel]->setTexture("QB_Towel_Use_2.png");
      if (cleaned == 8) tool[kTowel]->setTexture("QB_Towel_Use_3.png");
    }
    if (result == rubbing::Result::Cleared) {
      ++cleaned;
      qb::log("Counter is %d", cleaned);
      if (Library_cleaning_hand) {
        if (k == kCobweb)
          Library_cleaning_hand->Web_Particle(piece->getPosition(), 0);
        else
          Library_cleaning_hand->Particle(piece->getPosition(), 0, false);
      }
      checkIndication();
    }
    if (cleaned >= kToolRows[k].pieces && piece->getOpacity() == 0) {
      toolDone(k);
      return;  // the later pieces are all finished and would take no hit
    }
  }
}

// Ends a tool's phase: resets the shared counter, sets the flag that checkIndication reads, sends
// the tool off to the right and brings in the next one. After the cobweb tool there is no next
// one; the yellow chair is armed instead, once the tool has left.
void Library_cleaning::toolDone(int k) {
  AudioEngine::getInstance()->stopEffect(rub_sound_id);
  if (Library_cleaning_hand) Library_cleaning_hand->HideArrow();
  cleaned = 0;
  if (k == kTowel) towel_done = true;
  if (k == kMop) mop_done = true;
  if (k == kCobweb) net_done = true;
  // Input stays off for the 0.2 s exit and comes back only through the callback in the tool's own
  // sequence, so stopping that tool's actions meanwhile would leave the input off.
  setInput(false);
  // A release during the frozen time may not arrive, so the hold ends here. A release that comes
  // later finds nothing held and does not call the tool home.
  holding = false;
  // The wobble repeats forever and has to stop before the exit sequence is added; stopping all
  // actions afterwards would kill the exit as well.
  if (k == kCobweb) tool[k]->stopAllActions();
  tool[k]->runAction(Sequence::create(MoveTo::create(0.2f, tool_home[k] + Vec2(700, 0)), FadeTo::create(0, 0),
                                      CallFunc::create([this, k] {
                                        setInput(true);
                                        if (k == kCobweb) {
                                          yellow_chair->setTag(kArmed);
                                          if (Library_cleaning_hand)
                                            Library_cleaning_hand->ArrowHint(Design().at(kYellowArrow), 0, 0, 0.4f,
                                                                             kEndless);
                                        }
                                      }),
                                      nullptr));
  if (k == kTowel || k == kMop) {
    // This relies on towel, mop and cobweb tool being numbered in a row, in the order of
    // kToolRows. The mop is home after 1.0 + 0.4 = 1.4 s, exactly at its hint delay; the cobweb
    // tool after 0.4 + 0.4 = 0.8 s, before its hint at 1.0 s.
    const int next = k + 1;
    tool[next]->runAction(
        Sequence::create(DelayTime::create(k == kTowel ? 1.0f : 0.4f), slideIn(tool_home[next], 0.4f), nullptr));
    const Vec2 target = next == kMop ? floor_home[1] : net_home[1];
    if (Library_cleaning_hand)
      Library_cleaning_hand->OneWayMove(tool_home[next], target, 180, kToolRows[next].hintDelay, 0.5f, kEndless);
  }
}

// Sends a tool home at once, without a flight, so it can be picked again straight away. Pieces
// half rubbed keep their opacity and cleaned keeps its count, so the phase goes on where it
// stopped.
void Library_cleaning::releaseTool() {
  const int k = selected;
  holding = false;
  tool[k]->setLocalZOrder(saved_z);
  tool[k]->setPosition(tool_home[k]);
  if (Library_cleaning_hand) Library_cleaning_hand->HideArrow();
  if (k == kCobweb) tool[k]->stopAllActions();
}

void Library_cleaning::tool_end() {
  if (selected >= kTowel && selected <= kCobweb) releaseTool();
}

// --- the objects ----------------------------------------------------------------------------------

bool Library_cleaning::tapYellowChair() {
  // toolDone arms the chair after the cobweb phase. The tap changes the tag to kOpened, so later
  // taps fall through to the other objects.
  if (yellow_chair->getTag() != kArmed || !yellow_chair->getBoundingBox().intersectsRect(touch_probe->getBoundingBox()))
    return false;
  const Design d;
  if (Library_cleaning_setting) Library_cleaning_setting->Hide_Panal();
  play_effect("tap button.ogg");
  play_effect("chair_put.ogg");
  if (Library_cleaning_hand) Library_cleaning_hand->HideArrow();
  yellow_chair->setTag(kOpened);
  yellow_chair->setPosition(d.at(kYellowUpright));
  yellow_chair->runAction(Sequence::create(RotateTo::create(0.3f, 0), CallFunc::create([this] {
                                             // The book is armed only when the chair stands
                                             // upright after 0.3 s, so it cannot be dragged while
                                             // the chair is still turning.
                                             floor_book->setTag(kArmed);
                                             if (Library_cleaning_hand)
                                               Library_cleaning_hand->OneWayMove(Design().at(kBookStart),
                                                                                 Design().at(kBookTarget), 0, 0, 0.4f,
                                                                                 kEndless);
                                           }),
                                           nullptr));
  if (Library_cleaning_hand) Library_cleaning_hand->Particle(d.at(kYellowSparkle), 0.3f, false);
  return true;
}

// Tests the objects from the book to the board and stops at the first that takes the touch. The
// tags follow the chain, so a touch on an object whose turn has not come starts nothing.
void Library_cleaning::objectsBegan() {
  if (floor_book->getTag() == kArmed && floor_book->isVisible() &&
      floor_book->getBoundingBox().intersectsRect(touch_probe->getBoundingBox())) {
    if (Library_cleaning_setting) Library_cleaning_setting->Hide_Panal();
    holding = true;
    play_effect("tap button.ogg");
    if (Library_cleaning_hand) Library_cleaning_hand->HideHand();
    selected = kBook;
    floor_book->setLocalZOrder(10);
    startBlink(book_place);
    return;
  }
  // Only a chair that shows is in the way: the placed chair is hidden and lets touches through.
  if (broken_chair->isVisible() && broken_chair->getBoundingBox().containsPoint(touch_point)) {
    // The same sprite plays two parts: armed, a tap opens the repair popup; opened, it is the
    // repaired chair and can be dragged to its place.
    if (broken_chair->getTag() == kArmed) {
      openChairRepair();
    } else if (broken_chair->getTag() == kOpened) {
      if (Library_cleaning_setting) Library_cleaning_setting->Hide_Panal();
      play_effect("tap button.ogg");
      if (Library_cleaning_hand) Library_cleaning_hand->HideHand();
      broken_chair->setLocalZOrder(100);
      selected = kRepairedChair;
      holding = true;
      startBlink(chair_place);
    }
    return;
  }
  if (painting->getTag() == kArmed && painting->getBoundingBox().containsPoint(touch_point)) {
    openJigsaw();
    return;
  }
  if (board->getTag() == kArmed && board->getBoundingBox().containsPoint(touch_point)) openBoard();
}

void Library_cleaning::openChairRepair() {
  play_effect("tap button.ogg");
  if (Library_cleaning_hand) Library_cleaning_hand->HideArrow();
  // The tag changes before the popup opens, so the next touch on the chair drags it instead of
  // pushing the popup again.
  broken_chair->setTag(kOpened);
  Director::getInstance()->pushScene(Library_chair_repair::createScene());
  // The action belongs to this scene, which stands still under the popup, so the wait of 0.1 s
  // runs out after the return. The chair changes its picture then, and the hint shows where to
  // drag it.
  runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] {
                               if (Library_cleaning_setting) Library_cleaning_setting->change_sound_bnt();
                               broken_chair->setTexture("chir_final_use.png");
                               if (Library_cleaning_hand) {
                                 Library_cleaning_hand->Particle(broken_chair->getPosition(), 0, false);
                                 Library_cleaning_hand->OneWayMove(Design().at(kChairHintFrom),
                                                                   Design().at(kChairHintTo), 0, 0, 0.4f, kEndless);
                               }
                             }),
                             nullptr));
}

void Library_cleaning::openJigsaw() {
  play_effect("tap button.ogg");
  // The painting leaves the armed state before the push and so opens its popup only once. The
  // follow-up below arms the board, the last object in the chain.
  painting->setTag(kOpened);
  if (Library_cleaning_hand) Library_cleaning_hand->HideArrow();
  Director::getInstance()->pushScene(Library_jigsaw::createScene());
  runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] {
                               if (Library_cleaning_setting) Library_cleaning_setting->change_sound_bnt();
                               painting->setTexture("Library_painting.png");
                               if (Library_cleaning_hand) Library_cleaning_hand->Particle(painting->getPosition(), 0, false);
                               board->setTag(kArmed);
                               if (Library_cleaning_hand)
                                 Library_cleaning_hand->ArrowHint(board->getPosition(), 0, 0, 0.4f, kEndless);
                             }),
                             nullptr));
}

void Library_cleaning::openBoard() {
  play_effect("tap button.ogg");
  board->setTag(kOpened);
  if (Library_cleaning_hand) Library_cleaning_hand->HideArrow();
  Director::getInstance()->pushScene(Library_board_clean::createScene());
  // After the return the dirty board is hidden, and 2.0 s later the closing particles and the
  // level-complete panel appear. The second callback captures nothing and reaches the overlay
  // through the globals alone.
  runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] {
                               if (Library_cleaning_setting) Library_cleaning_setting->change_sound_bnt();
                               board->setVisible(false);
                               if (Library_cleaning_hand) Library_cleaning_hand->Particle(board->getPosition(), 0, false);
                             }),
                             DelayTime::create(2.0f), CallFunc::create([] {
                               if (Library_cleaning_hand) Library_cleaning_hand->Particle(Design().centre(), 0, true);
                               if (Library_cleaning_setting) Library_cleaning_setting->levelComplete_Setting();
                             }),
                             nullptr));
}

// The book lands if its box touches the place's box at all. It is then hidden and the picture at
// the place takes over, which arms the broken chair. On a miss it jumps back to the start, still
// armed, and the drag hint returns.
void Library_cleaning::dropBook() {
  if (floor_book->isVisible() && floor_book->getBoundingBox().intersectsRect(book_place->getBoundingBox())) {
    play_effect("Put_Sound.ogg");
    holding = false;
    floor_book->setVisible(false);
    book_place->stopActionByTag(kBlinkTag);
    book_place->setOpacity(255);
    Pop(book_place, 1, 1);
    broken_chair->setTag(kArmed);
    if (Library_cleaning_hand) {
      Library_cleaning_hand->ArrowHint(Design().at(kBrokenChairArrow), 0, 0.3f, 0.4f, kEndless);
      Library_cleaning_hand->Particle(book_place->getPosition(), 0.2f, false);
    }
    return;
  }
  if (Library_cleaning_hand) {
    Library_cleaning_hand->HideHand();
    Library_cleaning_hand->OneWayMove(Design().at(kBookStart), Design().at(kBookTarget), 0, 0, 0.4f, kEndless);
  }
  floor_book->setPosition(Design().at(kBookStart));
  // The blink must stop before the opacity is set, or its next step would overwrite the 0 and
  // leave the place showing.
  book_place->stopActionByTag(kBlinkTag);
  book_place->setOpacity(0);
  holding = false;
}

// Works like dropBook, with the painting as the next step. A hit gives the chair the tag
// kChairPlaced and hides it; after a miss it keeps kOpened, so it can be dragged again without
// another repair.
void Library_cleaning::dropChair() {
  if (broken_chair->isVisible() && broken_chair->getBoundingBox().intersectsRect(chair_place->getBoundingBox())) {
    play_effect("chair_put.ogg");
    holding = false;
    broken_chair->setVisible(false);
    chair_place->stopActionByTag(kBlinkTag);
    chair_place->setOpacity(255);
    Pop(chair_place, 1, 1);
    broken_chair->setTag(kChairPlaced);
    if (Library_cleaning_hand) {
      Library_cleaning_hand->Particle(chair_place->getPosition(), 0.2f, false);
      Library_cleaning_hand->ArrowHint(Design().at(kPaintingArrow), 0, 0.3f, 0.4f, kEndless);
    }
    painting->setTag(kArmed);
    return;
  }
  holding = false;
  broken_chair->setPosition(Design().at(kChairStart));
  chair_place->stopActionByTag(kBlinkTag);
  chair_place->setOpacity(0);
  if (Library_cleaning_hand)
    Library_cleaning_hand->OneWayMove(Design().at(kChairHintFrom), Design().at(kChairHintTo), 0, 0, 0.4f, kEndless);
}

// --- the scene-class frame ------------------------------------------------------------------------

void Library_cleaning::onKeyReleased(KeyCode, Event*) {}
void Library_cleaning::KeyBackOn(float) { setKeypadEnabled(true); }
void Library_cleaning::viewScale(float) {}
void Library_cleaning::menuCloseCallback(Ref*) {}
void Library_cleaning::Touch_Enable(float) { setInput(true); }
void Library_cleaning::Touch_Disable(float) { setInput(false); }
void Library_cleaning::Tap_Sound() { play_effect("tap button.ogg"); }
void Library_cleaning::appriciation() { play_random_appriciation(); }
void Library_cleaning::wrong_appriciation() { play_random_wrong_appriciation(); }
