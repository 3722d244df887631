/*
 * Plays a tyre change and a puncture repair as a chain of taps and drags on two sliding boards, of
 * which one takes touches at a time. The current step is kept in sprite tags: a touch is matched
 * against tag and box, a drag runs until its sprite meets an invisible target, and the method that
 * finishes the step sets the next tag, target and hint. The jack board is undone, the tube board
 * mends the tube, and the jack board is then put together again. Actions on sprites also serve as
 * locks and timers, and later steps reuse counters, so resets matter.
 */
#include "christmas/bus/Chrm_BusTyreRepair.h"

#include <string>
#include <vector>

#include "app/BridgeClass.h"
#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/animation.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* Chrm_BusTyreRepair_Setting = nullptr;
// hand() uses slot 1 only. The destructor passes all 20 slots to release_globals(), unfilled ones
// included.
Hand_Indication* hnd_BusTyreRepair[20] = {};

// Two places far outside both boards. A sprite put there can neither be touched nor meet a target,
// so moving it away switches its step off even while its tag still matches.
const Vec2 Chrm_BusTyreRepair::kParking(1e8f, 1e8f);
const Vec2 Chrm_BusTyreRepair::kAside(10000, 10000);

namespace {

using Popup = Chrm_BusTyreRepair;

constexpr int kEndless = -1;
constexpr const char* kClick = "general_click.mp3";

// Where the wrench sits for nut i, where the loose nut sits under it, and the tray places.
const Vec2 kWrenchSpots[Popup::kNuts + 1] = {{}, {549, 452}, {557, 452}, {558, 431}, {554, 418}};
// Entry 0 is a filler so that nuts count from 1. The same index means the same nut in all three
// tables, so their order must agree.
const Vec2 kNutSpots[Popup::kNuts + 1] = {{}, {538, 443}, {540, 440}, {541, 425}, {536, 413}};
const Vec2 kTraySpots[Popup::kNuts + 1] = {{}, {825, 203}, {829, 242}, {772, 234}, {770, 193}};

// kRimAside has three uses: the rim's first drop target, the place where the rim waits before it
// is put back, and the place where the patch pack waits. Moving it shifts all three.
const Vec2 kJackHome(772, 199), kJackPlaced(670, 285), kWrenchWaits(865, 284), kTyreHome(474, 415);
const Vec2 kRimHome(512, 430), kRimAside(825, 284), kTubeSide(425, 417), kPumpHint1(679, 564), kPumpHint2(679, 292);

void stopClip(unsigned id) { AudioEngine::getInstance()->stopEffect(id); }

// Only the box counts, not visibility or opacity. Hidden sprites such as the placed jack's tap
// area and the pump area work as touch areas because of this.
bool hits(const Node* node, Vec2 p) { return node->getBoundingBox().containsPoint(p); }
bool meets(const Node* a, const Node* b) { return a->getBoundingBox().intersectsRect(b->getBoundingBox()); }
// A plain DelayTime on a sprite changes nothing on screen but makes this false for its duration,
// which is how taps are spaced out and sound clips are timed.
bool idle(const Node* node) { return node->getNumberOfRunningActions() == 0; }

// A one-frame animation of 0.2 s showing `file`.
Action* frame(const std::string& file) { return Animate::create(Animation::create({file}, 0.2f)); }

// The jack and the drag image: the jack's two parts in its own space.
Sprite* jackSprite(Node* board, Vec2 at, Sprite** part2, Sprite** part3) {
  Sprite* s = add_sprite(board, "Chrm_BV_Pmachin1.png", at, Placement().ownScale());
  Sprite* p2 = Sprite::create("Chrm_BV_Pmachin2.png");
  p2->setPosition(70, 135);
  s->addChild(p2);
  Sprite* p3 = Sprite::create("Chrm_BV_Pmachin3.png");
  p3->setPosition(169, 168);
  s->addChild(p3);
  // The two out pointers are optional: the drag image passes null because its parts are not
  // changed later.
  if (part2) *part2 = p2;
  if (part3) *part3 = p3;
  return s;
}

}  // namespace

Scene* Chrm_BusTyreRepair::createScene() {
  Scene* scene = Scene::create();
  // If create() gives null, the caller still gets a scene, only without a layer in it.
  if (Chrm_BusTyreRepair* layer = create()) scene->addChild(layer);
  return scene;
}

Chrm_BusTyreRepair* Chrm_BusTyreRepair::create() { return createAndInit<Chrm_BusTyreRepair>(); }

Chrm_BusTyreRepair::~Chrm_BusTyreRepair() {
  scene_frame::release_globals(this, Chrm_BusTyreRepair_Setting);
  for (Hand_Indication*& h : hnd_BusTyreRepair) scene_frame::release_globals(this, h);
}

Hand_Indication* Chrm_BusTyreRepair::hand() const { return hnd_BusTyreRepair[1]; }

void Chrm_BusTyreRepair::sparkle(Vec2 at, float delay) {
  if (Chrm_BusTyreRepair_Setting) Chrm_BusTyreRepair_Setting->Particle1(at, delay, false, 0);
}

void Chrm_BusTyreRepair::appriciation() { BridgeClass::Appriciation(); }

bool Chrm_BusTyreRepair::init() {
  if (!Layer::init()) return false;
  const Design d;
  // While nuts are loosened this is the number of the nut being worked on, from 1. For tightening,
  // setBlowAir1() restarts it at 0, because there it counts finished nuts.
  nut_index = 1;
  air_count = 1;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 2;
  overlay.overlay_z = 1000;
  scene_frame::attach_overlay(this, overlay, Chrm_BusTyreRepair_Setting);
  // The hands come before the sprites because the first hint is started further down in this
  // method. At z 500 they lie over both boards, which are at 200 and 0.
  for (int k = 1; k <= kHands; ++k) {
    hnd_BusTyreRepair[k] = Hand_Indication::create();
    if (hnd_BusTyreRepair[k]) addChild(hnd_BusTyreRepair[k], 500);
  }

  jack_board = Layer::create();
  addChild(jack_board, 200);
  // Kept so that the board can slide back to exactly this place after the tube has been mended.
  jack_board_home = jack_board->getPosition();

  background = add_sprite(this, "Chrm_BV_Background.png", Vec2(512, 384), Placement().windowPoint());
  snow = ParticleSystem::create("partSlowSnow.plist");
  snow->setPosition(d.win.width / 2, d.win.height);
  snow->setScale(d.fx, d.fy);
  addChild(snow, 0);
  // dim is also the busy guard: while an action runs on it, touches that begin or move are
  // ignored. showTyreTube() and patchPress() make use of this.
  dim = add_sprite(this, "black_image.png", Vec2(512, 384), Placement().windowPoint());

  // The jack board.
  board_back = add_sprite(jack_board, "Chrm_Bety_Popback.png", Vec2(512, 430), Placement().ownScale());
  shadow = add_sprite(jack_board, "Chrm_BV_Pshdow.png", Vec2(512, 430), Placement().ownScale());
  jack = jackSprite(jack_board, kJackHome, &jack_part_2, &jack_part_3);
  jack->setTag(kStart);
  placed_jack = add_sprite(jack_board, "Chrm_BV_Pmachin1.png", Vec2(666, 284), Placement().ownScale());
  placed_jack->setTag(kStart);
  placed_jack->setVisible(false);
  lift_piece = Sprite::create("Chrm_BV_PmachinNew.png");
  lift_piece->setPosition(70, 135);
  placed_jack->addChild(lift_piece);
  handle = add_sprite(jack_board, "Chrm_BV_Pmachin3.png", Vec2(737, 384), Placement().atZ(2).ownScale());
  handle->setVisible(false);
  bus_back = add_sprite(jack_board, "Chrm_BV_PBack.png", Vec2(512, 430), Placement().ownScale());
  tyre = add_sprite(jack_board, "Chrm_BV_PTyre.png", kTyreHome, Placement().ownScale());
  bus_top = add_sprite(jack_board, "Chrm_BV_PbusUp.png", Vec2(512, 430), Placement().ownScale());
  board_frame = add_sprite(jack_board, "Chrm_BD_BoaedFrame.png", Vec2(512, 430), Placement().ownScale());
  arrow = add_sprite(jack_board, "Chrm_BV_PArrow.png", Vec2(720, 355), Placement().ownScale());
  arrow->setVisible(false);
  loose_nut = add_sprite(jack_board, "Chrm_BV_UseNut1.png", Vec2(538, 443), Placement().ownScale());
  loose_nut->setVisible(false);
  // x = 1512 lies 1000 to the right of the board's centre at 512. The wrench slides in from there
  // once the third pull has lifted the bus.
  wrench = add_sprite(jack_board, "Chrm_BV_UseScrew.png", Vec2(1512, 430), Placement().ownScale());
  // Rotation goes about the anchor, so turn() swings the wrench around this point near its right
  // end and not around its middle.
  wrench->setAnchorPoint(Vec2(0.9f, 0.2f));
  wrench->setTag(kStart);
  for (int i = 1; i <= kNuts; ++i) {
    tray_nuts[i] = add_sprite(jack_board, "Chrm_BV_UseNut2.png", Vec2(), Placement().ownScale());
    tray_nuts[i]->setVisible(false);
  }
  for (int i = 1; i <= kNuts; ++i) tray_nuts[i]->setPosition(d.at(kTraySpots[i]));
  // The one drop target of this board, never shown. It starts where the jack belongs and is moved
  // for each later drag: to (554, 433) for the wrench, (716, 396) for taking the tyre off, (370,
  // 432) for bringing it back and (551, 427) for the nuts.
  jack_target = add_sprite(jack_board, "CloseNormal.png", Vec2(619, 326), Placement().atZ(-55).ownScale());
  jack_target->setScale(1.8f * d.fx, 1.8f * d.fy * ScaleXY);
  jack_target->setVisible(false);
  for (int i = 1; i <= kNuts; ++i) {
    wrench_spots[i] = d.at(kWrenchSpots[i]);
    nut_spots[i] = d.at(kNutSpots[i]);
  }
  // The tags carry the steps; those not set above start at 0.
  for (Sprite* s : {tyre, loose_nut}) s->setTag(0);
  if (Hand_Indication* h = hand())
    h->OneWayMove(jack->getPosition(), jack_target->getPosition(), 0, 1.5f, 0.6f, kEndless);

  createTyreTube();

  drag_image = jackSprite(jack_board, Vec2(), nullptr, nullptr);
  drag_image->setScale(d.fx, d.fy);
  drag_image->setLocalZOrder(15);
  drag_image->setVisible(false);

  scene_frame::start_frame(this);
  scene_frame::bind_touches(this);
  return true;
}

void Chrm_BusTyreRepair::createTyreTube() {
  const Design d;
  const Vec2 W(d.win.width, 0);
  tube_board = Layer::create();
  addChild(tube_board, 0);
  tube_board_home = tube_board->getPosition();
  // Two window widths to the right, the same distance the hide methods use, keeps the board out of
  // view until showTyreTube() brings it home.
  tube_board->setPosition(tube_board_home + W + W);

  const Placement plain = Placement().ownScale();
  tube_back = add_sprite(tube_board, "Chrm_Bety_Popback.png", Vec2(512, 430), plain);
  sheet = add_sprite(tube_board, "Chrm_BD_BoardBack.png", Vec2(512, 430), plain);
  tyre_back = add_sprite(tube_board, "Chrm_BV_tyreBack.png", Vec2(521, 426), plain);
  zoom_tyre = add_sprite(tube_board, "Chrm_BV_Zoomtyre.png", Vec2(527, 474), plain);
  // Transparent rather than hidden, because bubblesTap() brings it in with FadeIn, which works on
  // opacity.
  zoom_tyre->setOpacity(0);
  zoom_puncture = add_sprite(tube_board, "Chrm_BV_ZoomPanchar.png", Vec2(432, 414), plain);
  zoom_puncture->setOpacity(0);
  tube_frame = add_sprite(tube_board, "Chrm_BD_BoaedFrame.png", Vec2(512, 430), plain);
  tube = add_sprite(tube_board, "Chrm_BV_tyreTube1.png", Vec2(512, 430), plain);
  punctured_tyre = add_sprite(tube_board, "Chrm_BV_tyrePanchar.png", Vec2(512, 430), plain);
  wheel_rim = add_sprite(tube_board, "Chrm_BV_tyreWheel.png", kRimHome, plain);
  wheel_rim->setTag(kStart);
  // The drop target for the rim. During pumping it has another job: it is moved along with the
  // finger to tell whether the finger is still on the pump.
  tube_target = add_sprite(tube_board, "CloseNormal.png", kRimAside, Placement().atZ(-55).ownScale());
  tube_target->setScale(1.8f * d.fx, 1.8f * d.fy * ScaleXY);
  tube_target->setVisible(false);
  pump = add_sprite(tube_board, "Chrm_BV_PumpAnim1.png", Vec2(604, 367), plain);
  // The pump is given its working place and then shifted one window width to the right, so that
  // pullTap() can slide it in.
  pump->setPosition(pump->getPosition() + W);
  pump_area = add_sprite(tube_board, "Chrm_BA_PumpDummy.png", Vec2(679, 361), plain);
  pump_area->setVisible(false);
  tub = add_sprite(tube_board, "Chrm_BV_TubUse.png", Vec2(529, 344), Placement().atZ(1).ownScale());
  tub->setOpacity(0);
  water_up = add_sprite(tube_board, "Chrm_BV_TubWaterUp.png", Vec2(529, 344), Placement().atZ(1).ownScale());
  water_up->setOpacity(0);
  water_down = add_sprite(tube_board, "Chrm_BV_TubWaterDown.png", Vec2(529, 344), Placement().atZ(3).ownScale());
  water_down->setOpacity(0);
  turn_arrow = add_sprite(tube_board, "Chrm_BV_roundArrow.png", Vec2(521, 445), Placement().atZ(3).ownScale());
  turn_arrow->setVisible(false);
  bubbles = ParticleSystem::create("partTyrePanchar.plist");
  bubbles->setPosition(d.at(501, 294));
  tube_board->addChild(bubbles, 2);
  // The bubbles stay off until tubeTurned() restarts them.
  bubbles->stopSystem();
  tap_area = add_sprite(tube_board, "Chrm_BV_TapItem.png", Vec2(501, 294), Placement().atZ(3).ownScale());
  tap_area->setVisible(false);
  patch_pack = add_sprite(tube_board, "Chrm_BV_PackPanchar.png", kRimAside, Placement().atZ(3).ownScale());
  patch_pack->setPosition(patch_pack->getPosition() + W);
  patch_spot = add_sprite(tube_board, "Chrm_BV_SetPnchr1.png", Vec2(415, 394), Placement().atZ(3).ownScale());
  patch_spot->setOpacity(0);
  patch = add_sprite(tube_board, "Chrm_BV_DonePanchr1.png", Vec2(415, 394), Placement().atZ(4).ownScale());
  patch->setVisible(false);
  for (Sprite* s : {tube, pump, patch_pack, patch}) s->setTag(0);
}

void Chrm_BusTyreRepair::onKeyReleased(KeyCode, Event*) {}

void Chrm_BusTyreRepair::KeyBackOn(float) { setKeypadEnabled(true); }

void Chrm_BusTyreRepair::viewScale(float) {}

// Leaves by popping, so this scene has to have been pushed on top of the one it returns to.
void Chrm_BusTyreRepair::go_To_MainView(float) { Director::getInstance()->popScene(); }

// --- the touch dispatch --------------------------------------------------------------------------

void Chrm_BusTyreRepair::convertTouch(Touch* touch) {
  const Vec2 gl = Director::getInstance()->convertToGL(touch->getLocationInView());
  // The boards slide independently of each other, so the same touch is converted once for each
  // board and once for the layer.
  jack_point = jack_board->convertToNodeSpace(gl);
  tube_point = tube_board->convertToNodeSpace(gl);
  touch_point = convertToNodeSpace(gl);
}

bool Chrm_BusTyreRepair::onTouchesBegan(Touch* touch, Event*) {
  convertTouch(touch);
  if (!idle(dim)) return true;  // the busy guard
  // The flag changes when the boards swap, in showTyreTube() and hideTyreTube(), and it alone
  // decides which board's steps are tested.
  if (tube_board_shown)
    tubeBoardBegan();
  else
    jackBoardBegan();
  return true;
}

void Chrm_BusTyreRepair::onTouchesMoved(Touch* touch, Event*) {
  convertTouch(touch);
  if (!idle(dim)) return;
  if (jack_drag)
    jackBoardMoved();
  else if (tube_drag)
    tubeBoardMoved();
}

void Chrm_BusTyreRepair::onTouchesEnded(Touch* touch, Event*) {
  convertTouch(touch);
  // There is no busy guard here, since a drag that is under way when dim gets busy must still be
  // closed. A drag that reached its target has already cleared its flag, so lifting the finger
  // afterwards does not send the sprite back.
  if (jack_drag)
    jackBoardEnded();
  else if (tube_drag)
    tubeBoardEnded();
}

// --- the jack board ------------------------------------------------------------------------------

bool Chrm_BusTyreRepair::jackBoardBegan() {
  const Vec2 p = jack_point;
  Hand_Indication* h = hand();
  if (jack->getTag() == kStart && hits(jack, p)) {
    jack_drag = true;
    drag_kind = 1;
    play_effect(kClick);
    if (h) h->HideHand();
    drag_image->setPosition(p);
    drag_image->setVisible(true);
    // From here the drag image is what the player sees; the hidden jack is moved along with it for
    // the target test.
    jack->setVisible(false);
  } else if (jack->getTag() == kJackPulls && idle(handle) && hits(jack, p)) {
    // The handle keeps an action for 1 s after each pull, so quick repeated taps count as one.
    pull(true);
  } else if (wrench->getTag() == kStart && idle(wrench) && hits(wrench, p)) {
    jack_drag = true;
    drag_kind = 2;
    wrench->stopAllActions();
    wrench->setPosition(touch_point);
    play_effect(kClick);
    wrench->setLocalZOrder(30);
    if (h) h->HideHand();
  } else if (wrench->getTag() == kWrenchTurns && idle(wrench) && hits(wrench, p)) {
    turn(+1);
  } else if (tyre->getTag() == kTyreOff && hits(tyre, p)) {
    play_effect(kClick);
    jack_drag = true;
    drag_kind = 3;
    if (h) h->HideHand();
  } else if (tyre->getTag() == kTyreOn && hits(tyre, p)) {
    play_effect(kClick);
    jack_drag = true;
    drag_kind = 4;
    if (h) h->HideHand();
  } else if (wrench->getTag() == kWrenchTightens && idle(wrench) && hits(wrench, p)) {
    turn(-1);
  } else if (jack->getTag() == kJackLowering && idle(handle) && hits(jack, p)) {
    pull(false);
  } else {
    for (int i = 1; i <= kNuts; ++i) {
      // A nut can be taken when it is visible in the tray, the loose nut is tagged ready and
      // nuts_ready is set. nutPlaced() clears nuts_ready and turnDone() sets it again, so one nut
      // is tightened before the next is taken.
      if (!hits(tray_nuts[i], p) || loose_nut->getTag() != kNutReady || !tray_nuts[i]->isVisible() || !nuts_ready)
        continue;
      picked_tray_nut = i;
      tray_nuts[i]->setVisible(false);
      play_effect(kClick);
      jack_drag = true;
      // One loose_nut sprite stands for whichever nut is being moved; the nut in the tray is only
      // hidden, and shown again if the drop misses.
      loose_nut->setPosition(p);
      drag_kind = 5;
      loose_nut->setTexture("Chrm_BV_UseNut2.png");
      loose_nut->setLocalZOrder(5);
      if (h) h->HideHand();
      return true;
    }
    return false;
  }
  return true;
}

void Chrm_BusTyreRepair::jackBoardMoved() {
  const Vec2 p = jack_point;
  switch (drag_kind) {
    case 1:
      drag_image->setPosition(p);
      // The jack is invisible now, but its box is the one compared with the target, so it has to
      // follow the finger too.
      jack->setPosition(p);
      if (meets(jack, jack_target)) jackPlaced();
      break;
    case 2:
      // The wrench is held 50 above the touch point, and the target test uses this raised
      // position.
      wrench->setPosition(p + Vec2(0, 50));
      if (meets(wrench, jack_target)) wrenchPlaced();
      break;
    case 3:
      // The tyre goes 5 to the right for each move event, whatever the direction or distance of
      // the finger.
      tyre->setPositionX(tyre->getPositionX() + 5);
      if (meets(tyre, jack_target)) tyreOff();
      break;
    case 4:
      tyre->setPositionX(tyre->getPositionX() - 5);
      // The home position is a second stop: even if the target is not met, the tyre cannot be
      // pushed further left than its seat.
      if (meets(tyre, jack_target) || tyre->getPositionX() <= Design().at(kTyreHome).x) tyreOn();
      break;
    case 5:
      loose_nut->setPosition(p + Vec2(0, 50));
      if (meets(loose_nut, jack_target)) nutPlaced();
      break;
    default:
      break;
  }
}

void Chrm_BusTyreRepair::letGo() {
  // Ends the clips of the drag that just stopped. The old hint is hidden here as well, so the
  // caller can start the one for the step that is still open.
  AudioEngine::getInstance()->stopAllEffects();
  if (Chrm_BusTyreRepair_Setting) Chrm_BusTyreRepair_Setting->Show_Panal();
  if (Hand_Indication* h = hand()) h->HideHand();
  stopClip(effect_id);
}

void Chrm_BusTyreRepair::jackBoardEnded() {
  const Design d;
  jack_drag = false;
  letGo();
  Hand_Indication* h = hand();
  switch (drag_kind) {
    case 1:
      drag_image->stopAllActions();
      jack->stopAllActions();
      // The image and the hidden jack travel home in the same 0.4 s, so the swap back to the real
      // jack happens with both in one place.
      drag_image->runAction(MoveTo::create(0.4f, d.at(kJackHome)));
      jack->runAction(Sequence::create(MoveTo::create(0.4f, d.at(kJackHome)), CallFunc::create([this] {
                                         jack->setVisible(true);
                                         drag_image->setVisible(false);
                                       }),
                                       nullptr));
      if (h) h->OneWayMove(d.at(772, 229), d.at(647, 336), 0, 1.5f, 0.6f, kEndless);
      break;
    case 2:
      wrench->stopAllActions();
      wrench->runAction(MoveTo::create(0.4f, d.at(kWrenchWaits)));
      if (h) h->OneWayMove(d.at(825, 284), d.at(498, 469), 0, 1.0f, 0.6f, kEndless);
      break;
    // The tyre is not sent back: it stays where it was let go and the next drag goes on from
    // there. The same holds for drag kind 4, which has no case.
    case 3:
      if (h) h->TowWayMove(d.at(492, 424), d.at(639, 419), 0, 1.0f, 0.6f, kEndless);
      break;
    case 5:
      loose_nut->setPosition(kParking);
      // The range check keeps the index inside tray_nuts; with a number outside it no nut is shown
      // again.
      if (Sprite* nut = picked_tray_nut >= 1 && picked_tray_nut <= kNuts ? tray_nuts[picked_tray_nut] : nullptr)
        nut->setVisible(true);
      if (h) h->OneWayMove(d.at(811, 216), d.at(549, 419), 1, 1.5f, 0.7f, kEndless);
      break;
    default:
      break;
  }
}

void Chrm_BusTyreRepair::jackPlaced() {
  const Design d;
  jack_drag = false;
  drag_image->setVisible(false);
  drag_image->setPosition(kParking);
  jack->setPosition(d.at(kJackPlaced));
  // The jack stays at this spot unseen, as the tap area for pull(), while placed_jack and the
  // handle are what the player sees.
  jack->setVisible(false);
  placed_jack->setVisible(true);
  handle->setVisible(true);
  arrow->setVisible(true);
  arrow->runAction(Blink::create(1.0f, 3));
  jack->setTag(kJackPulls);
  if (Hand_Indication* h = hand()) {
    h->HideHand();
    h->Blink(d.at(kJackPlaced), 0, 1.0f, 0.6f, kEndless);
  }
  appriciation();
  sparkle(jack->getPosition(), 0.1f);
}

void Chrm_BusTyreRepair::pull(bool lifting) {
  const Design d;
  jack_drag = false;
  handle->setTexture("Chrm_BV_Pmachin4.png");
  play_effect("snd_pullHandle.mp3");
  // Three pulls raise the lift piece by 15, and three later ones lower it by the same. The count
  // is not reset here: turnDone() zeroes it before the lowering, as otherwise the first lowering
  // pull would make it 4 and end the step at once.
  ++handle_count;
  lift_piece->setPositionY(lift_piece->getPositionY() + (lifting ? 5.f : -5.f));
  handle->runAction(Sequence::create(
      DelayTime::create(1.0f), CallFunc::create([this] { handle->setTexture("Chrm_BV_Pmachin3.png"); }), nullptr));
  if (handle_count < 3) return;
  Hand_Indication* h = hand();
  if (lifting) {
    // No branch of jackBoardBegan() answers to this tag, so the jack ignores taps until turnDone()
    // sets it to lowering.
    jack->setTag(kJackUp);
    sparkle(d.at(kJackPlaced), 0.1f);
    appriciation();
    wrench->runAction(MoveTo::create(0.5f, d.at(kWrenchWaits)));
    jack_target->setPosition(d.at(554, 433));
    arrow->setVisible(false);
    arrow->setFlippedX(true);
    arrow->setPosition(d.at(498, 469));
    if (h) {
      h->HideHand();
      h->OneWayMove(d.at(825, 284), d.at(498, 469), 0, 1.0f, 0.6f, kEndless);
    }
    return;
  }
  appriciation();
  if (h) h->HideHand();
  // The tag stops further pulls during the 2 s before the scene is popped.
  jack->setTag(kJackUp);
  sparkle(d.at(790, 196), 0.1f);
  arrow->setVisible(false);
  lift_piece->setVisible(false);
  handle->setVisible(false);
  placed_jack->setVisible(false);
  jack->setVisible(true);
  jack->runAction(MoveTo::create(0.5f, d.at(kJackHome)));
  scheduleOnce(&Chrm_BusTyreRepair::go_To_MainView, 2.0f);
}

void Chrm_BusTyreRepair::wrenchPlaced() {
  jack_drag = false;
  arrow->setVisible(true);
  // nut_index is still 1 here, so the wrench and the loose nut both go to the spots of the first
  // nut.
  wrench->setPosition(wrench_spots[1]);
  if (Hand_Indication* h = hand()) {
    h->HideHand();
    h->Blink(wrench->getPosition(), 0, 1.0f, 0.5f, kEndless);
  }
  wrench->setTag(kWrenchTurns);
  loose_nut->setVisible(true);
  loose_nut->setPosition(nut_spots[1]);
  play_effect("Stop_Watch.mp3");
}

void Chrm_BusTyreRepair::turn(int s) {
  play_effect(kClick);
  play_effect("snd_pullHandle.mp3");
  if (Hand_Indication* h = hand()) h->HideHand();
  if (s > 0) jack_drag = false;
  loose_nut->runAction(MoveBy::create(1.0f, Vec2(5.f * float(s), 0)));
  // A turn takes 1.7 s: 0.7 s of swinging and shifting, 1.0 s of rest, then a swing back in no
  // time. The wrench is busy throughout, so taps in between are dropped. With s = 1 it swings by
  // -70 and moves 5 outwards; with s = -1 both are reversed. turnDone() comes last because it may
  // move the wrench elsewhere.
  wrench->runAction(Sequence::create(
      Spawn::create(RotateBy::create(0.7f, -70.f * float(s)), MoveBy::create(0.7f, Vec2(5.f * float(s), 0)), nullptr),
      DelayTime::create(1.0f), RotateBy::create(0, 70.f * float(s)), CallFunc::create([this, s] { turnDone(s); }),
      nullptr));
}

void Chrm_BusTyreRepair::turnDone(int s) {
  const Design d;
  // The old value is compared: the first two turns see 0 and 1 and return, the third sees 2 and
  // goes on, and the count is then cleared for the next nut.
  if (turn_count++ < 2) return;  // a nut takes three turns
  turn_count = 0;
  Hand_Indication* h = hand();
  if (s > 0) {
    // The index still names the nut just loosened, so its tray picture must be shown before the
    // index moves on.
    tray_nuts[nut_index]->setVisible(true);
    ++nut_index;
    loose_nut->setTexture("Chrm_BV_UseNut1.png");
    // The wrench keeps its turning tag after the last nut, so putting it out of reach is what ends
    // the loosening.
    if (nut_index > kNuts) {
      // All four nuts are off: there is no fifth spot to go to.
      wrench->setPosition(kAside);
      loose_nut->setPosition(kAside);
      if (h) {
        h->HideHand();
        h->Blink(d.at(489, 420), 0, 0.5f, 0.6f, kEndless);
        h->Particle(d.at(808, 206), 0.2f, false);
      }
      tyre->setTag(kTyreOff);
      arrow->setVisible(false);
      if (h) {
        h->HideHand();
        h->TowWayMove(d.at(492, 424), d.at(639, 419), 0, 1.0f, 0.6f, kEndless);
      }
      jack_target->setPosition(d.at(716, 396));
      return;
    }
    // Three turns have carried the wrench and the nut 15 to the right; setting the next spots
    // outright drops that shift.
    wrench->setPosition(wrench_spots[nut_index]);
    loose_nut->setPosition(nut_spots[nut_index]);
    if (h) {
      h->HideHand();
      h->Blink(d.at(489, 420), 0, 0.5f, 0.6f, kEndless);
      h->Particle(d.at(808, 206), 0.2f, false);
    }
    return;
  }
  // From here on the nut was being tightened: it is finished, and the next one may be taken from
  // the tray.
  nuts_ready = true;
  ++nut_index;
  wrench->setPosition(kParking);
  loose_nut->setPosition(kParking);
  arrow->setVisible(false);
  if (h) {
    h->HideHand();
    h->OneWayMove(d.at(815, 215), d.at(544, 432), 0, 1.2f, 0.8f, kEndless);
    h->Particle(d.at(489, 499), 0.2f, false);
  }
  loose_nut->setTag(kNutReady);
  // Counted from 0, the index is 1, 2 and 3 after the first three nuts, which return here. After
  // the fourth it is 4, and the jack is made ready for lowering.
  if (nut_index < kNuts) return;
  handle_count = 0;
  wrench->setPosition(kAside);
  loose_nut->setPosition(kAside);
  tyre->setTag(kNutsTight);
  arrow->setVisible(false);
  if (h) {
    h->HideHand();
    h->Blink(d.at(720, 355), 0, 1.0f, 0.6f, kEndless);
  }
  arrow->setPosition(d.at(720, 355));
  // The arrow was mirrored for the work on the nuts; both flips are undone before it points at the
  // jack again.
  arrow->setFlippedX(false);
  arrow->setFlippedY(false);
  arrow->setVisible(true);
  jack->setTag(kJackLowering);
}

void Chrm_BusTyreRepair::tyreOff() {
  jack_drag = false;
  if (Hand_Indication* h = hand()) h->HideHand();
  sparkle(tyre->getPosition(), 0.2f);
  // The jack board starts to leave at 0.8 s and the tube board comes in at 1.0 s. The second call
  // also redirects touches, so until then they still go to the jack board.
  scheduleOnce(&Chrm_BusTyreRepair::hideLayerBusTyreOpen, 0.8f);
  scheduleOnce(&Chrm_BusTyreRepair::showTyreTube, 1.0f);
  appriciation();
  tyre->setLocalZOrder(2);
  // The nuts vanish at 1.0 s, while the board is sliding out, and tyreOn() shows them again for
  // putting back.
  for (int i = 1; i <= kNuts; ++i)
    tray_nuts[i]->runAction(Sequence::create(DelayTime::create(1.0f), Hide::create(), nullptr));
}

void Chrm_BusTyreRepair::tyreOn() {
  const Design d;
  jack_drag = false;
  // setBlowAir1() has already tagged the loose nut as ready; this is the other half of the
  // condition for taking one from the tray.
  nuts_ready = true;
  Hand_Indication* h = hand();
  if (h) h->HideHand();
  tyre->setPosition(d.at(kTyreHome));
  sparkle(tyre->getPosition(), 0.2f);
  tyre->setTag(kTyreBack);
  if (h) h->OneWayMove(d.at(811, 216), d.at(549, 419), 1, 1.5f, 0.7f, kEndless);
  // One target serves all the nuts, although their spots differ. nutPlaced() then sets the nut and
  // the wrench exactly on the spot of the nut that was picked.
  jack_target->setPosition(d.at(551, 427));
  jack_target->setScale(2, 3);
  appriciation();
  for (int i = 1; i <= kNuts; ++i) tray_nuts[i]->setVisible(true);
}

void Chrm_BusTyreRepair::nutPlaced() {
  const int i = picked_tray_nut;
  if (i < 1 || i > kNuts) return;
  jack_drag = false;
  wrench->setPosition(wrench_spots[i]);
  // The wrench starts at -70 because turn(-1) swings it by +70: each turn goes from -70 to 0 and
  // then jumps back to -70.
  wrench->setRotation(-70);
  wrench->setTag(kWrenchTightens);
  nuts_ready = false;
  // The nut starts 10 outside its spot and each turn draws it in by 5, so its offset runs 10, 5,
  // 0, -5.
  loose_nut->setPosition(nut_spots[i] + Vec2(10, 0));
  arrow->setVisible(true);
  arrow->setFlippedY(true);
  arrow->setPosition(Design().at(498, 469));
  loose_nut->setTexture("Chrm_BV_UseNut1.png");
  if (Hand_Indication* h = hand()) h->Blink(wrench->getPosition(), 0, 1.5f, 0.7f, kEndless);
  play_effect("Stop_Watch.mp3");
}

void Chrm_BusTyreRepair::hideLayerBusTyreOpen(float) {
  jack_board->stopAllActions();
  jack_board->runAction(MoveTo::create(0.5f, jack_board_home + Vec2(2 * Design().win.width, 0)));
  play_effect("Panel Exit.mp3");
}

void Chrm_BusTyreRepair::showLayerBusTyreOpen(float) {
  // tyreOff() raised the tyre to z 2, so the bus and the frame are brought to the same level and
  // the arrow is put above them.
  bus_top->setLocalZOrder(2);
  board_frame->setLocalZOrder(2);
  arrow->setLocalZOrder(3);
  jack_board->stopAllActions();
  jack_board->runAction(MoveTo::create(0.5f, jack_board_home));
  play_effect("Panel Entry.ogg");
}

// --- the tube board --------------------------------------------------------------------------------

void Chrm_BusTyreRepair::showTyreTube(float) {
  const Design d;
  // Touches go to the tube board from now on. The 1.5 s action on dim keeps them out during the
  // 0.5 s slide and for 1 s after it.
  tube_board_shown = true;
  tube_board->stopAllActions();
  tube_board->runAction(MoveTo::create(0.5f, tube_board_home));
  dim->runAction(DelayTime::create(1.5f));
  play_effect("Panel Entry.ogg");
  if (Hand_Indication* h = hand()) {
    h->HideHand();
    h->OneWayMove(wheel_rim->getPosition(), d.at(kRimAside), 0, 0.6f, 0.6f, kEndless);
  }
}

void Chrm_BusTyreRepair::hideTyreTube(float) {
  // Hands touches back to the jack board, which starts its way in at the same delay.
  tube_board_shown = false;
  tube_board->stopAllActions();
  tube_board->runAction(MoveTo::create(0.5f, tube_board_home + Vec2(2 * Design().win.width, 0)));
  play_effect("Panel Exit.mp3");
}

void Chrm_BusTyreRepair::tubeBoardBegan() {
  const Vec2 p = tube_point;
  Hand_Indication* h = hand();
  if (wheel_rim->getTag() == kStart && hits(wheel_rim, p)) {
    tube_drag = true;
    play_effect(kClick);
    wheel_rim->setPosition(p);
    drag_kind = 1;
    if (h) h->HideHand();
  } else if (tube->getTag() == kTubeOut && idle(tube) && hits(tube, p)) {
    // Each tap gives the tube a 1 s action, so the next one counts only after that.
    pullTap();
  } else if (pump->getTag() == kPumpReady && idle(pump) && hits(pump_area, p)) {
    // No sprite is dragged here: the scheduled tick does the work for as long as pumping() holds.
    tube_drag = true;
    if (h) h->HideHand();
    drag_kind = 2;
  } else if (tube->getTag() == kTubeTurns && hits(tube, p)) {
    tube_drag = true;
    if (h) h->HideHand();
    drag_kind = 3;
  } else if (tube->getTag() == kTubeBubbles && hits(tap_area, p)) {
    bubblesTap();
  } else if (patch_pack->getTag() == kPackReady && hits(patch_pack, p)) {
    tube_drag = true;
    if (h) h->HideHand();
    drag_kind = 4;
    patch_pack->setPosition(p);
    play_effect(kClick);
  } else if (patch->getTag() == kPatchTap && hits(patch, p)) {
    patchFirstTap();
  } else if (patch->getTag() == kPatchPress && hits(patch, p)) {
    patchPress();
  } else if (tube->getTag() == kTubeFolds && idle(tube) && hits(tube, p)) {
    foldTap();
  } else if (wheel_rim->getTag() == kRimBack && hits(wheel_rim, p)) {
    wheel_rim->setPosition(p);
    drag_kind = 5;
    play_effect(kClick);
    tube_drag = true;
    if (h) h->HideHand();
  }
}

void Chrm_BusTyreRepair::tubeBoardMoved() {
  const Vec2 p = tube_point;
  switch (drag_kind) {
    case 1:
      wheel_rim->setPosition(p + Vec2(0, 50));
      if (meets(wheel_rim, tube_target)) rimOff();
      break;
    case 2:
      // The target marks the finger. As soon as its box no longer touches the pump area, pumping
      // ends.
      tube_target->setPosition(touch_point);
      if (!meets(pump_area, tube_target)) pumpingStopped();
      break;
    case 3:
      // Each move event turns the tube by 1 degree, whichever way the finger goes. From 0 the step
      // ends at -101, on the 101st event, because -100 is not below the limit.
      tube->setRotation(tube->getRotation() - 1);
      // bus_back lies on the other board, out of view, and its 1.09 s delay is only a timer that
      // keeps the clip from restarting with each move event.
      if (idle(bus_back)) {
        effect_id = play_effect("Common_Rafting.mp3");
        bus_back->runAction(DelayTime::create(1.09f));
      }
      if (tube->getRotation() >= 100 || tube->getRotation() < -100) tubeTurned();
      break;
    case 4:
      patch_pack->setPosition(p);
      if (meets(patch_pack, patch_spot)) patchPlaced();
      break;
    case 5:
      wheel_rim->setPosition(p + Vec2(0, 50));
      if (meets(wheel_rim, tube_target)) rimOn();
      break;
    default:
      break;
  }
}

void Chrm_BusTyreRepair::pumpingStopped() {
  // The drag ends although the finger is still down, so moving back onto the pump is not enough;
  // it has to be touched again.
  tube_drag = false;
  if (Hand_Indication* h = hand()) {
    h->HideHand();
    h->TowWayMove(Design().at(kPumpHint1), Design().at(kPumpHint2), 0, 1.0f, 0.6f, kEndless);
  }
}

void Chrm_BusTyreRepair::tubeBoardEnded() {
  const Design d;
  tube_drag = false;
  letGo();
  Hand_Indication* h = hand();
  // Drags that missed their target end up here. Turning the tube has no case: the angle reached is
  // kept, and the next drag continues from it.
  switch (drag_kind) {
    case 1:
      wheel_rim->stopAllActions();
      wheel_rim->runAction(MoveTo::create(0.3f, d.at(kRimHome)));
      if (h) h->OneWayMove(d.at(514, 420), d.at(kRimAside), 0, 0.6f, 0.6f, kEndless);
      break;
    case 2:
      if (h) h->TowWayMove(d.at(kPumpHint1), d.at(kPumpHint2), 0, 1.0f, 0.6f, kEndless);
      break;
    case 4:
      patch_pack->stopAllActions();
      patch_pack->runAction(MoveTo::create(0.4f, d.at(kRimAside)));
      if (h) h->OneWayMove(d.at(827, 277), d.at(434, 409), 0, 1.0f, 0.6f, kEndless);
      break;
    case 5:
      wheel_rim->stopAllActions();
      wheel_rim->runAction(MoveTo::create(0.4f, d.at(kRimAside)));
      if (h) h->OneWayMove(d.at(830, 271), d.at(513, 434), 0, 1.0f, 0.6f, kEndless);
      break;
    default:
      break;
  }
}

void Chrm_BusTyreRepair::rimOff() {
  const Design d;
  appriciation();
  tube_drag = false;
  wheel_rim->setTag(kRimOff);
  wheel_rim->setPosition(d.at(kRimAside));
  // The rim rests at the side for 1 s and then slides out by one window width; foldTap() later
  // brings it back from there.
  wheel_rim->runAction(
      Sequence::create(DelayTime::create(1.0f), MoveTo::create(0.5f, d.at(kRimAside) + Vec2(d.win.width, 0)), nullptr));
  tube->setTag(kTubeOut);
  if (Hand_Indication* h = hand()) {
    h->HideHand();
    h->Blink(d.at(604, 446), 0, 1.0f, 0.6f, kEndless);
  }
  sparkle(d.at(kRimAside), 0);
}

void Chrm_BusTyreRepair::pullTap() {
  const Design d;
  ++tube_count;
  play_effect(kClick);
  tube->runAction(DelayTime::create(1.0f));
  tube->setTexture(numbered("Chrm_BV_tyreTube%d.png", tube_count));
  // At 4 the tube is out. The picture just set is replaced within the same call, so the fourth one
  // is not seen in this step.
  if (tube_count < 4) return;
  appriciation();
  tube->setTag(kTubeAside);
  tube->setLocalZOrder(1);
  tube->setPosition(d.at(kTubeSide));
  tube->setTexture("Chrm_BV_AirTyreAnim1.png");
  tyre_back->runAction(FadeOut::create(1.0f));
  punctured_tyre->runAction(FadeOut::create(1.0f));
  // The last delay moves nothing but keeps the pump busy, so it can first be used 2.5 s from now,
  // although its tag is set at once.
  pump->runAction(Sequence::create(DelayTime::create(1.0f), MoveTo::create(0.5f, d.at(604, 367)),
                                   DelayTime::create(1.0f), nullptr));
  pump->setTag(kPumpReady);
  if (Hand_Indication* h = hand()) {
    h->HideHand();
    h->TowWayMove(d.at(kPumpHint1), d.at(kPumpHint2), 0, 2.0f, 0.6f, kEndless);
  }
  // The tick runs every 0.4 s from now until the tube is full, and returns at once whenever
  // pumping() is false.
  schedule(&Chrm_BusTyreRepair::setBlowAir, 0.4f);
  sparkle(d.at(kTubeSide), 0);
}

void Chrm_BusTyreRepair::pumpTick() {
  // board_back belongs to the jack board, which is out of view; its 2 s delay times the restart of
  // the pump clip.
  if (idle(board_back)) {
    board_back->runAction(DelayTime::create(2.0f));
    stopClip(effect_id);
    effect_id = play_effect("Air Pump.ogg");
  }
  // The frames go round from 1 to 6 and air is added at 3 and 6. That is one step of air for every
  // three ticks, or 1.2 s of pumping.
  pump_frame = pump_frame >= 6 ? 1 : pump_frame + 1;
  if (pump_frame == 3 || pump_frame == 6) ++air_count;
  pump->runAction(frame(numbered("Chrm_BV_PumpAnim%d.png", pump_frame)));
}

void Chrm_BusTyreRepair::setBlowAir(float) {
  if (!pumping()) return;
  const Design d;
  pumpTick();
  // The count starts at 1, so four steps of air fill the tube.
  if (air_count >= 5) {
    appriciation();
    air_count = 5;
    tube_drag = false;
    stopClip(effect_id);
    if (Hand_Indication* h = hand()) h->HideHand();
    // With the target and the pump area out of reach no new pumping can start; rimOn() puts the
    // pump area back for the second round.
    tube_target->setPosition(kParking);
    pump_area->setPosition(kParking);
    sparkle(d.centre(), 0.2f);
    unschedule(&Chrm_BusTyreRepair::setBlowAir);
    pump->runAction(Sequence::create(DelayTime::create(0.5f),
                                     MoveTo::create(1.0f, d.at(604, 367) + Vec2(d.win.width, 0)), nullptr));
    for (Sprite* s : {tub, water_down, water_up})
      s->runAction(Sequence::create(DelayTime::create(2.0f), FadeIn::create(1.0f), nullptr));
    // The tube waits 2 s, moves for 1 s and rests for 1 s, so it can be turned 4 s from now. The
    // tub and the water are fully visible after 3 s, before the turning starts.
    tube->runAction(Sequence::create(DelayTime::create(2.0f), MoveTo::create(1.0f, d.at(521, 445)),
                                     DelayTime::create(1.0f), CallFunc::create([this] {
                                       tube->setTag(kTubeTurns);
                                       turn_arrow->setVisible(true);
                                       turn_arrow->runAction(Blink::create(1.0f, 3));
                                     }),
                                     nullptr));
  }
  // This also runs on the tick that fills the tube, so picture 5 is still shown.
  tube->runAction(frame(numbered("Chrm_BV_AirTyreAnim%d.png", air_count)));
}

void Chrm_BusTyreRepair::setBlowAir1(float) {
  if (!pumping()) return;
  const Design d;
  pumpTick();
  // rimOn() set the count to 1, and the first round stopped on a frame that added air. Two more
  // steps therefore take exactly six ticks, 2.4 s of pumping.
  if (air_count != 3) return;
  stopClip(effect_id);
  punctured_tyre->setTexture("Chrm_BV_tyrePDone.png");
  air_count = 0;
  tube_drag = false;
  tube_target->setPosition(kParking);
  pump_area->setPosition(kParking);
  sparkle(d.centre(), 0.2f);
  appriciation();
  // The jack board is prepared while it is still out of view: the tyre gets its mended picture and
  // the tag that lets it be dragged back.
  tyre->setTag(kTyreOn);
  tyre->setTexture("Chrm_BV_Tyre.png");
  Hand_Indication* h = hand();
  if (h) h->HideHand();
  unschedule(&Chrm_BusTyreRepair::setBlowAir1);
  // Both boards move at the same moment, one out and one in, and the first call also switches the
  // touches over.
  scheduleOnce(&Chrm_BusTyreRepair::hideTyreTube, 1.0f);
  scheduleOnce(&Chrm_BusTyreRepair::showLayerBusTyreOpen, 1.0f);
  jack_target->setPosition(d.at(370, 432));
  if (h) h->TowWayMove(d.at(492, 424), d.at(639, 419), 0, 1.0f, 0.6f, kEndless);
  nut_index = 0;
  loose_nut->setTag(kNutReady);
}

void Chrm_BusTyreRepair::tubeTurned() {
  tube_drag = false;
  // Restarts the bubbles that createTyreTube() had stopped; they show where to tap.
  bubbles->resetSystem();
  stopClip(effect_id);
  tube->setTag(kTubeBubbles);
  if (Hand_Indication* h = hand()) {
    h->HideHand();
    h->Blink(Design().at(501, 294), 0, 0.5f, 0.6f, kEndless);
  }
}

void Chrm_BusTyreRepair::bubblesTap() {
  const Design d;
  tap_area->setPosition(kParking);
  // No branch answers to this tag, so the tube takes no touches until patchPress() has finished
  // the patch.
  tube->setTag(kTubeFound);
  for (Sprite* s : {water_up, water_down, tub}) s->runAction(FadeOut::create(0.5f));
  turn_arrow->setVisible(false);
  bubbles->stopSystem();
  Hand_Indication* h = hand();
  if (h) h->HideHand();
  zoom_tyre->runAction(FadeIn::create(0.7f));
  zoom_puncture->runAction(FadeIn::create(0.7f));
  // This ring is separate from the moving hand, and patchPlaced() removes it with its own call.
  if (h) h->Round1Indi1(zoom_puncture->getPosition(), 1.0f, kEndless);
  patch_pack->setTag(kPackReady);
  patch_pack->runAction(Sequence::create(DelayTime::create(1.0f), MoveTo::create(0.5f, d.at(kRimAside)), nullptr));
  tube->runAction(FadeOut::create(0.5f));
  if (h) h->OneWayMove(d.at(827, 277), d.at(434, 409), 0, 1.0f, 0.6f, kEndless);
}

void Chrm_BusTyreRepair::patchPlaced() {
  tube_drag = false;
  patch_pack->setVisible(false);
  appriciation();
  patch_pack->setTag(kPackPlaced);
  // Until now patch_spot was transparent and served only as the drop target of the pack; here it
  // becomes visible.
  patch_spot->runAction(FadeIn::create(1.0f));
  patch->setVisible(true);
  patch->setTag(kPatchTap);
  if (Hand_Indication* h = hand()) {
    h->HideHand();
    h->HideRound1();
    h->Blink(Design().at(437, 406), 0, 1.0f, 0.5f, kEndless);
  }
  sparkle(patch_spot->getPosition(), 0);
}

void Chrm_BusTyreRepair::patchFirstTap() {
  tube_drag = false;
  Hand_Indication* h = hand();
  if (h) h->HideHand();
  patch->setTag(kPatchPress);
  // The counter is free between taking the tube out and putting it back, so it counts the presses
  // on the patch meanwhile.
  tube_count = 0;
  play_effect("bandage.mp3");
  std::vector<std::string> pictures;
  for (int i = 1; i <= 4; ++i) pictures.push_back(numbered("Chrm_BV_DonePanchr%d.png", i));
  // The four pictures take 0.8 s, then the patch hides. Its box stays in place and keeps receiving
  // the presses.
  patch->runAction(Sequence::create(Animate::create(Animation::create(pictures, 0.2f)), Hide::create(), nullptr));
  const Vec2 at = patch->getPosition();
  if (h) h->TowWayMove(at - Vec2(50, 50), at + Vec2(50, 50), 0, 0.8f, 0.6f, kEndless);
  appriciation();
  sparkle(at, 0);
}

void Chrm_BusTyreRepair::patchPress() {
  const Design d;
  tube_drag = false;
  ++tube_count;
  if (!sponge_sound) {
    sponge_sound = true;
    stopClip(effect_id);
    effect_id = play_effect("sponge.ogg");
    // An action on dim also shuts touches out, so a press counts no sooner than 0.8 s after the
    // one before, and the sound flag is clear again by then.
    dim->runAction(
        Sequence::create(DelayTime::create(0.8f), CallFunc::create([this] { sponge_sound = false; }), nullptr));
  }
  if (tube_count < 3) return;
  stopClip(effect_id);
  // foldTap() counts down before it uses the number, so 5 makes the first fold show picture 4.
  tube_count = 5;
  patch->setTag(kPatchDone);
  patch->setPosition(kParking);
  patch_spot->setTexture("Chrm_BV_SetPnchr2.png");
  if (Hand_Indication* h = hand()) {
    h->HideHand();
    h->Blink(d.at(kTubeSide), 0, 1.0f, 0.5f, kEndless);
  }
  for (Sprite* s : {patch_spot, zoom_tyre, zoom_puncture}) s->runAction(FadeOut::create(0.3f));
  // Takes back the turn from the water step, which left the tube at about -101 degrees.
  tube->setRotation(0);
  tube->setTag(kTubeFolds);
  tube->setPosition(d.at(kTubeSide));
  tube->setTexture("Chrm_BV_AirTyreAnim1.png");
  // The fade keeps the tube busy for 1 s, so folding cannot start before it is fully visible.
  tube->runAction(FadeIn::create(1.0f));
  for (Sprite* s : {tyre_back, punctured_tyre})
    s->runAction(Sequence::create(DelayTime::create(1.0f), FadeIn::create(1.0f), nullptr));
  appriciation();
  sparkle(d.at(kTubeSide), 0);
}

void Chrm_BusTyreRepair::foldTap() {
  const Design d;
  // Runs the pictures of pullTap() backwards: 4, 3, 2 and 1, so the tube is in after four taps.
  --tube_count;
  play_effect(kClick);
  tube->runAction(DelayTime::create(1.0f));
  tube->setPosition(d.at(kRimHome));
  // The tube goes below the tyre, which is raised to 1, so it is drawn inside it from the first
  // fold on.
  tube->setLocalZOrder(0);
  punctured_tyre->setLocalZOrder(1);
  tube->setTexture(numbered("Chrm_BV_tyreTube%d.png", tube_count));
  if (tube_count != 1) return;
  appriciation();
  tube->setTag(kTubeIn);
  punctured_tyre->setTexture("Chrm_BV_tyrePanchar.png");
  wheel_rim->setTag(kRimBack);
  wheel_rim->runAction(Sequence::create(DelayTime::create(1.0f), MoveTo::create(0.5f, d.at(kRimAside)), nullptr));
  // The target moves to the rim's home, as the rim now has to be dragged in the opposite
  // direction.
  tube_target->setPosition(d.at(kRimHome));
  if (Hand_Indication* h = hand()) {
    h->HideHand();
    h->OneWayMove(d.at(830, 271), d.at(513, 434), 0, 1.0f, 0.6f, kEndless);
  }
  sparkle(d.at(kRimHome), 0);
}

void Chrm_BusTyreRepair::rimOn() {
  const Design d;
  appriciation();
  tube_drag = false;
  wheel_rim->setPosition(d.at(kRimHome));
  wheel_rim->setTag(kRimOn);
  wheel_rim->setLocalZOrder(2);
  // A slide that is still running on the rim would work against the move to the side that follows.
  wheel_rim->stopAllActions();
  tyre_back->stopAllActions();
  // The four parts of the wheel end on the same point at the left, which leaves room for the pump.
  for (Sprite* s : {wheel_rim, tyre_back, punctured_tyre, tube}) s->runAction(MoveTo::create(0.5f, d.at(kTubeSide)));
  if (Hand_Indication* h = hand()) {
    h->HideHand();
    h->TowWayMove(d.at(674, 544), d.at(675, 343), 0, 1.0f, 0.6f, kEndless);
  }
  air_count = 1;
  // setBlowAir() had put the pump area out of reach; without this the second round could not be
  // started.
  pump_area->setPosition(d.at(679, 361));
  pump->setLocalZOrder(2);
  // The pump has kept its ready tag from the first round, so it can be used as soon as this slide
  // of 1.5 s is over.
  pump->runAction(Sequence::create(DelayTime::create(1.0f), MoveTo::create(0.5f, d.at(604, 380)), nullptr));
  schedule(&Chrm_BusTyreRepair::setBlowAir1, 0.4f);
  sparkle(d.at(kTubeSide), 0);
}
