/*
 * Runs the room as one chain of stages: litter into the bin, three rubbing tools in turn, then a
 * washbasin, a door and a toilet that are armed one after another. Each touch may pick up a piece
 * of litter or a tool, moves carry it, and the release either bins it or sends it home. step_count
 * counts the finished pieces of the current stage and goes back to zero when that stage ends,
 * which also brings in the next tool or arms the washbasin. The done flags tell checkIndication
 * which hint to show. From the washbasin on, node tags alone decide which tap counts.
 */
#include "rooms/toilets/toilet_cleaning.h"

#include <cstdio>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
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
#include "rooms/toilets/toilet_sink_repairing.h"
#include "rooms/toilets/toliet_ladies_toilet.h"

using namespace qb;

// Both globals go to attach_overlay in init and to release_globals in the destructor. Handlers and
// delayed callbacks test them for null before each use, so new code should do the same.
Hand_Indication* toilet_cleaning_hand = nullptr;
setting_panel* setting_cleaning_hand = nullptr;

// Far beyond any sprite, so a probe put here overlaps nothing until the next touch moves it.
const Vec2 toilet_cleaning::kParking(1e8f, 1e8f);

namespace {

using Room = toilet_cleaning;
constexpr int kEndless = -1;

// The tables here take their length from the header's constants. Raising a constant without adding
// rows still compiles and leaves value-initialised entries at the end, so change both together.
const Vec2 kTrashPos[Room::kTrash + 1] = {{},         {543, 219}, {278, 240}, {877, 452}, {886, 258}, {45, 208},
                                          {471, 198}, {213, 188}, {281, 156}, {705, 251}, {785, 266}};
// Entries 1 to 3 stay empty because init gives those pieces the numbered toilet_dustbin pictures;
// the names are used from entry 4 on.
const char* const kTrashFile[Room::kTrash + 1] = {"",
                                                  "",
                                                  "",
                                                  "",
                                                  "bus_dustbin_dirt_9.png",
                                                  "ground_dust_obj_4.png",
                                                  "ground_dust_obj_4.png",
                                                  "MR_Dust_Obj_1.png",
                                                  "MR_Dust_Obj_6.png",
                                                  "MR_Dust_Obj_8.png",
                                                  "CR_Dirt_6.png"};
const Vec2 kSpounghPos[Room::kStains + 1] = {{},         {417, 677}, {423, 433}, {129, 459}, {117, 343}, {341, 695},
                                             {511, 602}, {499, 501}, {329, 383}, {130, 710}, {465, 337}, {330, 546},
                                             {597, 609}, {608, 389}, {754, 645}, {955, 617}, {807, 413}};
const Vec2 kPotuPos[Room::kStains + 1] = {{},         {158, 245}, {646, 156}, {500, 130}, {647, 241}, {800, 141},
                                          {348, 138}, {402, 264}, {393, 223}, {100, 144}, {161, 232}, {379, 239},
                                          {876, 255}, {208, 156}, {476, 158}, {637, 143}, {882, 133}};
const Vec2 kWebPos[Room::kWebs + 1] = {{}, {926, 698}, {813, 403}};
const Vec2 kToolHome[Room::kTools + 1] = {{}, {934, 167}, {903, 445}, {895, 201}};
// Fractions of each tool's picture. The tool hangs from this point, so both its home position and
// its offset from the finger refer to it, not to the middle of the picture.
const Vec2 kToolAnchor[Room::kTools + 1] = {{}, {0.7f, 0.1f}, {0.8f, 0.7f}, {0.1f, 0.1f}};

// The tools: where the tool and its contact probe ride from the finger (layer units, unscaled),
// the probe's own scale, the rubbing clip and its guard.
struct ToolRow {
  // Added to the touch point in rub(). With tool 1 and a finger at (400, 300), the tool's anchor
  // goes to (400, 350) and the probe to (380, 450); it is the probe, not the tool's picture, that
  // touches the dirt.
  Vec2 follow;
  Vec2 probe;
  Vec2 probeScale;
  const char* clip;
  float guard;
  // Pieces to finish before the tool's step ends. It has to match the count dirtOf() gives for the
  // same tool: a larger number could never be reached, a smaller one would end the step with dirt
  // left.
  int total;
};
const ToolRow kToolRows[Room::kTools + 1] = {{},
                                             {{0, 50}, {-20, 150}, {3, 3}, "sponge.ogg", 1.59f, Room::kStains},
                                             {{0, 0}, {-90, -270}, {5, 3}, "Web_Clean.ogg", 0.42f, Room::kStains},
                                             {{0, 0}, {40, 160}, {2, 4}, "net_dirt.ogg", 0.86f, Room::kWebs}};

const Vec2 kBinParked(1500, 171), kBinArrival(957, 161), kBinExit(1500, 161);
const Vec2 kBinHint(953, 218), kBinArrow(955, 222), kBinSparkle(927, 218);
// In design units; onTouchesEnded scales the origin and the size before testing. Unscaled it spans
// x 921 to 991 and y 150 to 270.
const Rect kDropZone(921, 150, 70, 120);

Sprite* addSprite(Node* parent, const std::string& file, Vec2 pos, int z = 0, float scale = 1) {
  return add_sprite(parent, file, pos, Placement().atZ(z).scaled(scale));
}

// Sound and slide start together here, whereas the bin's sequences play the sound only after the
// slide has finished.
ActionInterval* entry(Vec2 to) {
  return Spawn::create(EaseBackOut::create(MoveTo::create(0.4f, to)), SoundAction::create("entry_Sound.ogg", 0.24f),
                       nullptr);
}

}  // namespace

Scene* toilet_cleaning::createScene() { return scene_frame::create_scene<toilet_cleaning>(); }

toilet_cleaning::~toilet_cleaning() {
  scene_frame::release_globals(this, toilet_cleaning_hand, setting_cleaning_hand);
}

bool toilet_cleaning::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = true;
  trash_left = kTrash;

  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.hand_first = true;
  overlay.hand_z = 100;
  overlay.overlay_z = 101;
  scene_frame::attach_overlay(this, overlay, setting_cleaning_hand, toilet_cleaning_hand);

  bg = addSprite(this, "toilet_bg_cleanview.png", Vec2(512, 384));
  ladies_toilet = addSprite(this, "ladies_tolite.png", Vec2(168, 388));
  gendi = addSprite(this, "gendi_with_dust.png", Vec2(805, 493));
  // Design positions are converted once and kept, since returns and hints need layer coordinates
  // later. The sprites themselves are added with the raw design values.
  for (int i = 1; i <= kTrash; ++i) {
    trash_pos[i] = d.at(kTrashPos[i]);
    trash_file[i] = kTrashFile[i];
  }
  for (int i = 1; i <= kStains; ++i) {
    spoungh_pos[i] = d.at(kSpounghPos[i]);
    potu_pos[i] = d.at(kPotuPos[i]);
  }
  for (int i = 1; i <= kWebs; ++i) web_pos[i] = d.at(kWebPos[i]);
  for (int k = 1; k <= kTools; ++k) {
    tool_home[k] = d.at(kToolHome[k]);
    tool_file[k] = numbered("toilet_tool_%d.png", k);
  }

  // Siblings with equal z are drawn in the order they were added, so the order of these blocks
  // matters: the floor stains lie under the door, the wall stains and webs over it.
  for (int i = 1; i <= kStains; ++i) {
    potu_dirt[i] = addSprite(this, "bus_dustbin_dirt_6.png", kPotuPos[i]);
    // Stains 10 to 16 share picture 10.
    potu_dirt[i]->setTexture(numbered("toilet_potu_dirt_%d.png", i <= 9 ? i : 10));
  }
  door = addSprite(this, "toilet_door_close.png", Vec2(144, 507));
  for (int i = 1; i <= kStains; ++i) {
    spoungh_dirt[i] = addSprite(this, numbered("toilet_spoungh_dirt_%d.png", i), kSpounghPos[i]);
    if (i <= kWebs) web_dirt[i] = addSprite(this, "toilet_web_dirt.png", kWebPos[i]);
  }
  if (web_dirt[2]) web_dirt[2]->setScale(0.7f * d.u());

  for (int i = 1; i <= kTrash; ++i) {
    trash[i] = addSprite(this, "bus_dustbin_dirt_6.png", kTrashPos[i]);
    trash[i]->setTexture(i <= 3 ? numbered("toilet_dustbin_%d.png", i) : trash_file[i]);
  }
  trash[6]->setScale(0.6f * d.u());

  bin = addSprite(this, "JX_bin.png", kBinParked, 2, 0.8f);
  // The counter's starting text has to agree with kTrash; binPiece later writes trash_left into
  // the same label.
  const small_dustbin::Dressed dressed = small_dustbin::dress(bin, "10", true);
  bin_front = dressed.front;
  bin_label = dressed.counter;

  for (int k = 1; k <= kTools; ++k) {
    // Parked 1000 units to the right of home, out of reach of a touch, until the stage before
    // brings the tool in.
    tools[k] = addSprite(this, tool_file[k], kToolHome[k] + Vec2(1000, 0));
    tools[k]->setAnchorPoint(kToolAnchor[k]);
  }
  // At z -100 both probes lie beneath the background. They serve only as boxes for overlap tests.
  tool_probe = addSprite(this, "dummy_dot.png", Vec2(797, 667), -100);

  scene_frame::start_frame(this, false);
  touch_probe = addSprite(this, "dummy_dot.png", Vec2(913, 561), -100);
  scene_frame::bind_touches_cancel_then_ended(this, &toilet_cleaning::onTouchesCanceled);
  scheduleOnce(&toilet_cleaning::dustbin_in, 1.0f);
  scene_frame::squeeze(this);
  return true;
}

void toilet_cleaning::KeyBackOn(float) { setKeypadEnabled(true); }
void toilet_cleaning::viewScale(float) {}
void toilet_cleaning::onKeyReleased(KeyCode, Event*) {}

// --- the bin -----------------------------------------------------------------------------------

void toilet_cleaning::dustbin_in(float) {
  bin->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Design().at(kBinArrival))),
                                  SoundAction::create("entry_Sound.ogg", 0.24f), nullptr));
  dustbin_object_effect();
  if (toilet_cleaning_hand)
    toilet_cleaning_hand->OneWayMove(trash_pos[1], Design().at(kBinHint), 180, 0.6f, 0.5f, kEndless);
}

// Each pulse repeats forever and is not stopped on pick-up or release, so a piece's bounding box
// keeps growing and shrinking slightly while it is dragged and tested.
void toilet_cleaning::dustbin_object_effect() {
  const Design d;
  for (int i = 1; i <= kTrash; ++i)
    trash[i]->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, 1.1f * d.fx, 1.1f * d.fy),
                                                               ScaleTo::create(0.5f, d.fx, d.fy), nullptr)));
}

void toilet_cleaning::dustbin_out(float) {
  // A release leaves the last index in selected_trash, and the move and end handlers look at
  // litter before tools. Without this reset, dragging a tool would move the last binned piece
  // instead.
  selected_trash = 0;
  bin->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Design().at(kBinExit))),
                                  SoundAction::create("entry_Sound.ogg", 0.24f), nullptr));
  // The delay equals the bin's 0.5 s slide, so the first tool enters as the bin has left.
  tools[1]->runAction(Sequence::create(DelayTime::create(0.5f), entry(tool_home[1]), nullptr));
  if (toilet_cleaning_hand)
    toilet_cleaning_hand->OneWayMove(tool_home[1], spoungh_pos[1], 180, 1.0f, 0.5f, kEndless);
}

// --- touches -----------------------------------------------------------------------------------

bool toilet_cleaning::onTouchesBegan(Touch* touch, Event*) {
  touch_pos = convertTouchToNodeSpace(touch);
  touch_probe->setPosition(touch_pos);
  Hand_Indication* hand = toilet_cleaning_hand;

  // Changing the tag before the scene is pushed makes this a one-time opener. The follow-up
  // sequence runs on this layer, not on the pushed scene.
  if (gendi->getBoundingBox().containsPoint(touch_pos) && gendi->getTag() == kArmed) {
    play_effect("tap button.ogg");
    gendi->setTag(kOpened);
    if (hand) hand->HideArrow();
    Director::getInstance()->pushScene(toilet_sink_repairing::createScene());
    runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { sinkBack(); }), nullptr));
  }
  // The door's tag goes from kArmed to kDoorOpen on the first tap, to kOpened in ladiesBack, and
  // to kDoorShut on the closing tap. As the first branch sets kDoorOpen and not kOpened, one tap
  // cannot run both branches.
  if (door->getBoundingBox().containsPoint(touch_pos)) {
    if (hand) hand->HideArrow();
    if (door->getTag() == kArmed) {
      play_effect("tap button.ogg");
      door->setTag(kDoorOpen);
      door->setTexture("toilet_door_open.png");
      if (hand) hand->Particle(door->getPosition(), 0, false);
      // The toilet behind is armed only after this 0.1 s delay. Armed at once, it could be opened
      // by the same tap further down, wherever the two boxes overlap.
      runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { doorOpened(); }), nullptr));
    }
    if (door->getTag() == kOpened) {
      play_effect("tap button.ogg");
      door->setTag(kDoorShut);
      door->setTexture("toilet_door_close.png");
      if (hand) hand->Particle(Design().centre(), 0.1f, true);
      if (setting_cleaning_hand) setting_cleaning_hand->levelComplete_Setting();
    }
  }
  if (ladies_toilet->getBoundingBox().containsPoint(touch_pos) && ladies_toilet->getTag() == kArmed) {
    play_effect("tap button.ogg");
    ladies_toilet->setTag(kOpened);
    if (hand) hand->HideArrow();
    Director::getInstance()->pushScene(toliet_ladies_toilet::createScene());
    runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { ladiesBack(); }), nullptr));
  }
  const Rect probeBox = touch_probe->getBoundingBox();
  for (int i = 1; i <= kTrash; ++i) {
    // The tag test also keeps out false hits: a binned piece has its position in the bin's
    // coordinates, which would be compared here with a touch in the layer's. At most one piece is
    // picked, the lowest index winning.
    if (trash[i]->getTag() != kBinned && trash[i]->getBoundingBox().intersectsRect(probeBox)) {
      pickTrash(i);
      break;
    }
  }
  for (int k = 1; k <= kTools; ++k) {
    // A tool with a running action cannot be picked, which blocks it while it waits to enter,
    // slides in or slides out. Tool 3 therefore has to lose its wobble on release before it can be
    // picked again.
    if (tools[k]->getNumberOfRunningActions() == 0 && tools[k]->getBoundingBox().containsPoint(touch_pos)) {
      pickTool(k);
      break;
    }
  }
  return true;
}

// The z order is saved for a release outside the bin. saved_z is shared with the tools, which
// works because only one thing is held at a time.
void toilet_cleaning::pickTrash(int i) {
  if (setting_cleaning_hand) setting_cleaning_hand->Hide_Panal();
  if (toilet_cleaning_hand) toilet_cleaning_hand->HideHand();
  play_effect("tap button.ogg");
  selected_trash = i;
  saved_z = trash[i]->getLocalZOrder();
  trash[i]->setLocalZOrder(1000);
  is_holding = true;
  if (toilet_cleaning_hand) toilet_cleaning_hand->ArrowHint(Design().at(kBinArrow), 0, 0, 0.5f, kEndless);
}

void toilet_cleaning::pickTool(int k) {
  if (setting_cleaning_hand) setting_cleaning_hand->Hide_Panal();
  if (toilet_cleaning_hand) toilet_cleaning_hand->HideHand();
  is_holding = true;
  selected_tool = k;
  play_effect("tap button.ogg");
  saved_z = tools[k]->getLocalZOrder();
  tools[k]->setLocalZOrder(100);
  // Replaces the sliding hand with an arrow at the first piece of dirt still showing for this
  // stage.
  checkIndication();
  tool_probe->setScale(kToolRows[k].probeScale.x, kToolRows[k].probeScale.y);
  // One wobble lasts 0.4 s, through 10 and -10 degrees, and repeats until tool_end or endToolStep
  // stops it.
  if (k == 3)
    tools[3]->runAction(RepeatForever::create(Sequence::create(RotateTo::create(0.1f, 10), RotateTo::create(0.1f, 0),
                                                               RotateTo::create(0.1f, -10), RotateTo::create(0.1f, 0),
                                                               nullptr)));
}

void toilet_cleaning::onTouchesMoved(Touch* touch, Event*) {
  touch_pos = convertTouchToNodeSpace(touch);
  if (!is_holding) return;
  if (selected_trash >= 1) {
    trash[selected_trash]->setPosition(touch_pos + Vec2(0, 80));
    return;
  }
  if (selected_tool >= 1) rub(selected_tool);
}

// Returns the array a tool works on and sets count to its last valid index. Entry 0 is null, so
// loops must start at 1.
Sprite** toilet_cleaning::dirtOf(int k, int& count) {
  count = k == 3 ? kWebs : kStains;
  return k == 1 ? spoungh_dirt : k == 2 ? potu_dirt : web_dirt;
}

// Fades every piece under the probe by 5 per move event, so one move can work on several. A piece
// at full opacity 255 takes 49 moves: 255 - 49 * 5 = 10, which counts as clean and is set to 0.
// Pieces at 0 are skipped, so none is counted twice.
void toilet_cleaning::rub(int k) {
  const ToolRow& row = kToolRows[k];
  tools[k]->setPosition(touch_pos + row.follow);
  tool_probe->setPosition(touch_pos + row.probe);
  int count = 0;
  Sprite** dirt = dirtOf(k, count);
  const Rect probe = tool_probe->getBoundingBox();
  for (int i = 1; i <= count; ++i) {
    Sprite* piece = dirt[i];
    if (!piece->getBoundingBox().intersectsRect(probe) || piece->getOpacity() == 0) continue;
    const unsigned id = guarded_clip(bg, row.clip, row.guard);
    // Only a non-zero id is kept, so rub_sound_id still names the last started clip when the
    // release or the end of the step stops it.
    if (id) rub_sound_id = id;
    piece->setOpacity(uint8_t(piece->getOpacity() > 5 ? piece->getOpacity() - 5 : 0));
    qb::log("toilet dirt %d opacity %d", i, int(piece->getOpacity()));
    if (piece->getOpacity() <= 10) {
      ++step_count;
      piece->setOpacity(0);
      if (toilet_cleaning_hand) {
        if (k == 3)
          toilet_cleaning_hand->Web_Particle(piece->getPosition(), 0);
        else
          toilet_cleaning_hand->Particle(piece->getPosition(), 0, false);
      }
      checkIndication();
    }
    // Only a piece finished in this pass can get here with opacity 0. The return is needed because
    // endToolStep has already reset step_count and the loop must not go on for a finished tool.
    if (step_count >= row.total && piece->getOpacity() == 0) {
      endToolStep(k);
      return;
    }
  }
}

void toilet_cleaning::endToolStep(int k) {
  AudioEngine::getInstance()->stopEffect(rub_sound_id);
  Hand_Indication* hand = toilet_cleaning_hand;
  if (hand) hand->HideArrow();
  step_count = 0;
  if (k == 1) spoungh_done = true;
  if (k == 2) potu_done = true;
  if (k == 3) web_done = true;
  // Input is off for the whole game while the tool slides out, and only the callback at the end of
  // the sequence turns it on again. That sequence must not be cut short.
  Director::getInstance()->getEventDispatcher()->setEnabled(false);
  // The finger is usually still down. Clearing this makes its further moves do nothing and keeps
  // its release from reaching tool_end, which would put the finished tool back at home.
  is_holding = false;
  // Has to come before the exit sequence is started, or it would stop that as well, and with it
  // the callback that restores input.
  if (k == 3) tools[3]->stopAllActions();
  tools[k]->runAction(Sequence::create(MoveTo::create(0.2f, Vec2(tool_home[k].x + 700, tool_home[k].y)),
                                       FadeTo::create(0, 0), CallFunc::create([this, k] {
                                         Director::getInstance()->getEventDispatcher()->setEnabled(true);
                                         if (k == 3) show_gendi_hint();
                                       }),
                                       nullptr));
  if (k <= 2) {
    // The next tool waits 0.4 s and slides for 0.4 s, so it can be picked about 0.8 s after the
    // step ends, well after input returns at 0.2 s.
    tools[k + 1]->runAction(Sequence::create(DelayTime::create(0.4f), entry(tool_home[k + 1]), nullptr));
    if (hand) {
      if (k == 1) hand->OneWayMove(tool_home[2], potu_pos[1], 180, 1.0f, 0.5f, kEndless);
      if (k == 2) hand->OneWayMove(tool_home[3], web_pos[1], 180, 1.0f, 0.5f, kEndless);
    }
  }
}

void toilet_cleaning::onTouchesEnded(Touch* touch, Event*) {
  touch_pos = convertTouchToNodeSpace(touch);
  if (setting_cleaning_hand) setting_cleaning_hand->Show_Panal();
  AudioEngine::getInstance()->stopEffect(rub_sound_id);
  touch_probe->setPosition(kParking);
  if (!is_holding) return;
  Hand_Indication* hand = toilet_cleaning_hand;
  if (selected_trash >= 1) {
    Sprite* piece = trash[selected_trash];
    const Design d;
    const Rect zone(d.at(kDropZone.origin), Size(kDropZone.size.width * d.fx, kDropZone.size.height * d.fy));
    // The piece's own box is tested, not the finger. As it rides 80 above the touch, the finger
    // may be below the zone when the piece drops in.
    if (piece->getBoundingBox().intersectsRect(zone) && piece->getTag() != kBinned) {
      binPiece();
      return;
    }
    piece->setLocalZOrder(saved_z);
    piece->setPosition(trash_pos[selected_trash]);
    if (hand) hand->HideArrow();
    is_holding = false;
    return;
  }
  if (selected_tool >= 1) tool_end();
}

// Relies on selected_tool still naming the tool in hand. The range check keeps a call without a
// selection from indexing the empty entry 0.
void toilet_cleaning::tool_end() {
  if (selected_tool < 1 || selected_tool > kTools) return;
  is_holding = false;
  tools[selected_tool]->setLocalZOrder(saved_z);
  tools[selected_tool]->setPosition(tool_home[selected_tool]);
  if (toilet_cleaning_hand) toilet_cleaning_hand->HideArrow();
  if (selected_tool == 3) tools[3]->stopAllActions();
}

void toilet_cleaning::onTouchesCanceled(Touch*, Event*) { touch_probe->setPosition(kParking); }

// Moves the held piece into the bin and advances the litter stage. trash_left counts down from 10
// for the label while step_count counts up to 10 to end the stage.
void toilet_cleaning::binPiece() {
  Hand_Indication* hand = toilet_cleaning_hand;
  const Design d;
  Sprite* piece = trash[selected_trash];
  play_effect("Trash_Object.ogg");
  if (hand) hand->HideArrow();
  --trash_left;
  bin_label->runAction(Sequence::create(ScaleTo::create(0.3f, 1.2f * d.fx, 1.2f * d.fy),
                                        ScaleTo::create(0.1f, d.fx, d.fy), nullptr));
  char text[16];
  std::snprintf(text, sizeof text, "%d", trash_left);
  bin_label->setString(text);
  Change_ObjParant();
  // From here on positions are in the bin's space. The old layer position would mean a different
  // place there, so a starting point for the jump is set first.
  piece->setPosition(63, 134);
  // Each draw has its own statement, which fixes their order; inside one argument list C++ leaves
  // it open. The remainder of 21 is 0 to 20, so the piece lands at x 60 to 80 and y 80 to 100.
  const uint32_t r1 = Random::randU32();
  const uint32_t r2 = Random::randU32();
  bin_spot = Vec2(float(60 + r1 % 21), float(80 + r2 % 21));
  piece->setTag(kBinned);
  piece->runAction(Spawn::create(JumpTo::create(0.3f, bin_spot, 20, 1), RotateBy::create(0.3f, 180),
                                 ScaleTo::create(0.3f, 0.7f), nullptr));
  if (hand) {
    hand->HideArrow();
    hand->Particle(d.at(kBinSparkle), 0.2f, false);
  }
  is_holding = false;
  ++step_count;
  // Called before trash_done is set. After the tenth piece it finds nothing left and shows no
  // hint; with the flag already set it would point at the wall stains before the first tool has
  // arrived.
  checkIndication();
  if (step_count >= kTrash) {
    trash_done = true;
    // The 1 s wait lets the 0.3 s jump finish before the bin slides away with its litter.
    scheduleOnce(&toilet_cleaning::dustbin_out, 1.0f);
    step_count = 0;
  }
}

void toilet_cleaning::Change_ObjParant() {
  if (selected_trash < 1 || selected_trash > kTrash) return;
  Sprite* piece = trash[selected_trash];
  // The parent's reference goes away on removal. This extra one keeps the piece alive until the
  // bin holds it, and the release afterwards balances it.
  piece->retain();
  piece->removeFromParentAndCleanup(false);  // its pulse keeps running in the bin
  bin->addChild(piece, -1);
  piece->release();
}

// --- the frame's common members ----------------------------------------------------------------

void toilet_cleaning::appriciation() { play_random_appriciation(); }
void toilet_cleaning::wrong_appriciation() { play_random_wrong_appriciation(); }
void toilet_cleaning::Tap_Sound() { play_effect("tap button.ogg"); }
void toilet_cleaning::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void toilet_cleaning::Touch_Disable() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }

// --- hints and openers -------------------------------------------------------------------------

void toilet_cleaning::checkIndication() {
  Hand_Indication* hand = toilet_cleaning_hand;
  if (!hand) return;
  using hint_hand::Arrow;
  if (!trash_done) {
    for (int i = 1; i <= kTrash; ++i) {
      if (trash[i]->getTag() != kBinned) {
        hand->OneWayMove(trash_pos[i], Design().at(kBinHint), 180, 0.6f, 0.5f, kEndless);
        return;
      }
    }
  } else if (!spoungh_done) {
    hint_hand::arrow_at_first_showing(hand, spoungh_dirt, kStains, Arrow().at(spoungh_pos));
  } else if (!potu_done) {
    hint_hand::arrow_at_first_showing(hand, potu_dirt, kStains, Arrow().at(potu_pos));
  } else if (!web_done) {
    hint_hand::arrow_at_first_showing(hand, web_dirt, kWebs, Arrow().at(web_pos));
  }
}

// Called when the third tool has left. Until this tag is set, tapping the washbasin opens nothing.
void toilet_cleaning::show_gendi_hint() {
  gendi->setTag(kArmed);
  if (toilet_cleaning_hand) toilet_cleaning_hand->ArrowHint(Design().at(808, 529), 0, 0.1f, 0.4f, kEndless);
}

// Arms the door, not the ladies' toilet; that is armed by doorOpened once the door has been
// tapped.
void toilet_cleaning::show_hint_ladis_toilet() {
  door->setTag(kArmed);
  if (toilet_cleaning_hand) toilet_cleaning_hand->ArrowHint(Design().at(137, 537), 0, 0.1f, 0.4f, kEndless);
}

void toilet_cleaning::sinkBack() {
  if (setting_cleaning_hand) setting_cleaning_hand->change_sound_bnt();
  gendi->setTexture("gendi_done.png");
  if (toilet_cleaning_hand) toilet_cleaning_hand->Particle(gendi->getPosition(), 0, false);
  show_hint_ladis_toilet();
}

void toilet_cleaning::doorOpened() {
  if (toilet_cleaning_hand) toilet_cleaning_hand->ArrowHint(Design().at(149, 449), 0, 0.1f, 0.4f, kEndless);
  ladies_toilet->setTag(kArmed);
}

// Giving the door kOpened is what arms its closing tap, the one that completes the room.
void toilet_cleaning::ladiesBack() {
  if (setting_cleaning_hand) setting_cleaning_hand->change_sound_bnt();
  door->setTag(kOpened);
  if (toilet_cleaning_hand) toilet_cleaning_hand->Particle(ladies_toilet->getPosition(), 0, false);
  if (toilet_cleaning_hand) toilet_cleaning_hand->ArrowHint(Design().at(34, 500), 0, 0.1f, 0.4f, kEndless);
}
