/*
 * Runs a popup that mends a crack in two stages, cotton dabs and then a filler. A tool can be
 * taken only while its box has full opacity, so the values 255 and 150 are the lock as well as the
 * look. onTouchesBegan() picks the tool, the move handler carries it and tests contact, and dab()
 * or fill() ends the drag. dab() advances cotton_count and, after the last ball, dims the first
 * box and opens the second. fill() plays the repair and hands over to closeAfterFill(), which pops
 * the scene.
 */
#include "rooms/locker_room/locker_room_needle_view.h"

#include <vector>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/popup_opening.h"
#include "common/praise.h"
#include "common/rubbing.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/animation.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/sprite.h"

using namespace qb;

// This popup keeps its own pair, apart from the door popup's. Each use below tests for null, as
// the pointers are not set outside the popup's life.
setting_panel* locker_needle_Setting = nullptr;
Hand_Indication* locker_needle_hand = nullptr;

namespace {

void play(const char* file) { play_effect(file); }

constexpr int kEndless = -1;
constexpr float kCottonSide = 30;
const Vec2 kTarget(599, 380);
// Indexed from 1 like the sprites; entry 0 is a filler. The places are in the first box's own
// coordinates, so they are not passed through Design.
const Vec2 kCottonPlaces[locker_room_needle_view::kCottons + 1] = {{}, {98, 85}, {66, 85}, {34, 83}};

}  // namespace

Scene* locker_room_needle_view::createScene() { return scene_frame::create_scene<locker_room_needle_view>(); }

locker_room_needle_view::~locker_room_needle_view() {
  scene_frame::release_globals(this, locker_needle_Setting, locker_needle_hand);
}

bool locker_room_needle_view::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  // Number of the next ball to leave the box, not of balls used.
  cotton_count = 1;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.hand_first = true;
  overlay.hand_z = 10;
  overlay.overlay_z = 50;
  scene_frame::attach_overlay(this, overlay, locker_needle_Setting, locker_needle_hand);

  tool_home[1] = d.at(430, 195);
  tool_home[2] = d.at(629, 195);
  tool_file[1] = "cotton_use.png";
  tool_file[2] = "ZW_Gitar_Use_Tool_1.png";

  popup_opening::Config opening;
  opening.background = "locker_room_back.png";
  opening.dimAt = Vec2(512, 384);
  opening.growTime = 1.0f;
  const popup_opening::Opened opened = popup_opening::open(this, opening);
  dim_sprite = opened.dim;
  panel_layer = opened.panel;
  popup_back = Sprite::create("QB_Piano_popup.png");
  popup_back->setPosition(d.at(512, 384));
  panel_layer->addChild(popup_back, 0);
  table = Sprite::create("locker_popup_table.png");
  table->setPosition(d.at(512, 384));
  panel_layer->addChild(table, 0);
  crack = Sprite::create("bench_crack_1.png");
  crack->setPosition(d.at(599, 374));
  crack->setScale(d.fx, d.fy);
  panel_layer->addChild(crack, 0);

  for (int k = 1; k <= 2; ++k) {
    tool_box[k] = Sprite::create(numbered("locker_room_panel_tool_%d.png", k));
    // Boxes and held tools start 500 below their homes. Only the boxes slide up, after a wait as
    // long as the popup's growTime; a held tool stays below until a touch places it.
    tool_box[k]->setPosition(tool_home[k] - Vec2(0, 500));
    tool_box[k]->setScale(d.fx, d.fy);
    addChild(tool_box[k], 0);
    tool_box[k]->runAction(Sequence::create(
        DelayTime::create(1.0),
        Spawn::create(EaseBackOut::create(MoveTo::create(0.3, tool_home[k])),
                      SoundAction::create("Panel Entry.ogg", 0.5f), nullptr),
        nullptr));
    tool_use[k] = Sprite::create(tool_file[k]);
    tool_use[k]->setPosition(tool_home[k] - Vec2(0, 500));
    tool_use[k]->setScale(d.fx, d.fy);
    addChild(tool_use[k], 0);
  }
  for (int k = 1; k <= kCottons; ++k) {
    cotton[k] = Sprite::create("cotton_use.png");
    cotton[k]->setPosition(kCottonPlaces[k]);
    cotton[k]->setScale(0.7f);
    tool_box[1]->addChild(cotton[k], 0);
  }
  // Added after the cotton balls at the same depth, so it is drawn over them and they seem to sit
  // inside the box.
  box_front = Sprite::create("locker_room_panel_tool_1_2.png");
  box_front->setPosition(74, 56);
  tool_box[1]->addChild(box_front, 0);

  crack_target = Sprite::create("dummy_dot.png");
  crack_target->setPosition(d.at(kTarget));
  addChild(crack_target, -100);
  tool_probe = Sprite::create("dummy_dot.png");
  // The starting place matters: only the filler's drag moves this mark, so during the cotton stage
  // it still lies on the crack, and dab() uses it as the place for its particles.
  tool_probe->setPosition(d.at(kTarget));
  addChild(tool_probe, -100);

  // Locks the filler: armed() asks for an opacity of 255. The last dab lifts this.
  tool_box[2]->setOpacity(150);
  if (locker_needle_hand) locker_needle_hand->OneWayMove(tool_home[1], d.at(kTarget), 0, 2.0f, 0.4f, kEndless);

  scene_frame::start_frame(this);
  scene_frame::bind_touches(this);
  return true;
}

bool locker_room_needle_view::onTouchesBegan(Touch* touch, Event*) {
  const Design d;
  touch_point = convertTouchToNodeSpace(touch);
  auto armed = [this](int k) {
    // The action test refuses a tool that is still flying back or shrinking after its last use.
    return tool_box[k]->getBoundingBox().containsPoint(touch_point) && tool_use[k]->getNumberOfRunningActions() == 0 &&
           tool_box[k]->getOpacity() == 255;
  };
  if (armed(1)) drag_kind = kCottonHeld;
  else if (armed(2)) drag_kind = kFillerHeld;
  else return true;

  if (locker_needle_hand) locker_needle_hand->HideHand();
  play("tap button.ogg");
  dragging = true;
  // drag_kind doubles as the index into tool_use, so kCottonHeld and kFillerHeld must stay equal
  // to the tool numbers 1 and 2.
  Sprite* held = tool_use[drag_kind];
  // Undoes what the last use left behind: a released tool ends hidden, and a dabbed ball ends at
  // scale 0.
  held->setVisible(true);
  held->setScale(d.fx, d.fy);
  held->setPosition(touch_point);
  // A cotton ball comes out of the box; the filler leaves its holder empty.
  if (drag_kind == kCottonHeld) {
    if (cotton_count >= 1 && cotton_count <= kCottons) cotton[cotton_count]->setVisible(false);
  } else {
    tool_box[2]->setTexture("locker_room_panel_tool_2_2.png");
  }
  if (locker_needle_hand) locker_needle_hand->ArrowHint(d.at(kTarget), 0, 0, 0.4f, kEndless);
  return true;
}

void locker_room_needle_view::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!dragging) return;
  if (locker_needle_Setting) locker_needle_Setting->Hide_Panal();
  if (drag_kind == kCottonHeld) {
    Sprite* ball = tool_use[1];
    // The ball rides 60 above the finger, so at a design scale of 1 a touch at (599, 320) centres
    // it on the target at (599, 380).
    ball->setPosition(touch_point + Vec2(0, 60));
    const Rect contact = rubbing::contactSquare(ball, kCottonSide);
    // Contact is judged by a small square of the ball, not its whole picture, so the ball must
    // come close to the crack.
    if (ball->getTag() != kDone && contact.intersectsRect(crack_target->getBoundingBox())) dab();
  } else if (drag_kind == kFillerHeld) {
    Sprite* filler = tool_use[2];
    filler->setPosition(touch_point - Vec2(0, 70));
    tool_probe->setScale(2);
    // The mark sits 30 left of and 60 below the filler's own position. At a design scale of 1, a
    // touch at (629, 510) puts it exactly on the target at (599, 380).
    tool_probe->setPosition(touch_point + Vec2(-30, -130));
    if (filler->getTag() != kDone && tool_probe->getBoundingBox().intersectsRect(crack_target->getBoundingBox()))
      fill();
  }
}

// Uses up one ball. Clearing dragging limits each drag to a single dab and keeps onTouchesEnded()
// from putting the used ball back in the box.
void locker_room_needle_view::dab() {
  const Design d;
  Sprite* ball = tool_use[1];
  play("cotton rub.ogg");
  if (locker_needle_hand) locker_needle_hand->HideArrow();
  dragging = false;
  ball->runAction(Spawn::create(MoveTo::create(0.3f, d.at(603, 378)), ScaleTo::create(0.3f, 0), nullptr));
  if (locker_needle_hand) locker_needle_hand->Particle(tool_probe->getPosition(), 0.3f, false);
  ++cotton_count;
  // With three balls the count runs 1, 2, 3 and reaches 4 on the third dab; only then do the boxes
  // swap their lock.
  if (cotton_count == kCottons + 1) {
    if (locker_needle_hand) locker_needle_hand->OneWayMove(tool_home[2], d.at(kTarget), 0, 0.5f, 0.4f, kEndless);
    tool_box[1]->setOpacity(150);
    ball->setTag(kDone);
    tool_box[2]->setOpacity(255);
    if (locker_needle_Setting) locker_needle_Setting->Show_Panal();
  }
}

// Plays the repair with input still on. The cleared dragging flag and the filler's running actions
// keep it from being moved or taken meanwhile.
void locker_room_needle_view::fill() {
  const Design d;
  Sprite* filler = tool_use[2];
  if (locker_needle_hand) locker_needle_hand->HideArrow();
  dragging = false;
  filler->setTag(kDone);
  filler->setPosition(d.at(647, 478));
  // This slide and the rattle below run side by side, one changing position and the other
  // rotation.
  filler->runAction(MoveTo::create(1.5f, d.at(605, 443)));
  // RotateTo goes to fixed angles, so eight rounds between 2 and -2 degrees build up no drift. The
  // callback sits at the end of this sequence, so the rattle, not the slide, decides when closing
  // starts.
  filler->runAction(Sequence::create(
      Repeat::create(Sequence::create(Spawn::create(RotateTo::create(0.09f, 2), SoundAction::create("ClockTick.ogg", 0.1f),
                                                    nullptr),
                                      RotateTo::create(0.09f, -2), nullptr),
                     8),
      CallFunc::create([this] { closeAfterFill(); }), nullptr));
  if (locker_needle_hand) locker_needle_hand->Particle(tool_probe->getPosition(), 1.5f, false);
  std::vector<std::string> frames;
  // Starts with the picture the crack already shows, so there is no jump. Nine pictures at 0.16
  // seconds take 1.44 seconds, just within the 1.5 second slide.
  for (int n = 1; n <= 9; ++n) frames.push_back(numbered("bench_crack_%d.png", n));
  crack->runAction(Animate::create(Animation::create(frames, 0.16f)));
}

void locker_room_needle_view::closeAfterFill() {
  Sprite* filler = tool_use[2];
  filler->runAction(Sequence::create(MoveTo::create(0.5f, tool_home[2]), Hide::create(), nullptr));
  // The box waits out the filler's half-second flight, so its full picture returns as the filler
  // arrives. Opacity 150 then locks it, and the scene is popped 2.5 seconds after this call.
  tool_box[2]->runAction(Sequence::create(DelayTime::create(0.5f), CallFuncN::create([](Node* box) {
                                            auto* sprite = static_cast<Sprite*>(box);
                                            sprite->setTexture("locker_room_panel_tool_2.png");
                                            sprite->setOpacity(150);
                                          }),
                                          DelayTime::create(2.0f), CallFunc::create([] {
                                            Director::getInstance()->popScene();
                                          }),
                                          nullptr));
}

// Takes back a tool let go before contact; after a dab or a fill dragging is already false and
// only the panel is shown.
void locker_room_needle_view::onTouchesEnded(Touch* touch, Event*) {
  const Design d;
  touch_point = convertTouchToNodeSpace(touch);
  if (locker_needle_Setting) locker_needle_Setting->Show_Panal();
  if (!dragging) return;
  if (drag_kind == kCottonHeld) {
    // cotton_count has not advanced, so the same ball that was hidden at pick-up comes back, timed
    // to the half second the held one needs to return. The range test keeps the index inside the
    // array.
    if (cotton_count >= 1 && cotton_count <= kCottons)
      cotton[cotton_count]->runAction(Sequence::create(DelayTime::create(0.5f), Show::create(), nullptr));
    tool_use[1]->runAction(Sequence::create(MoveTo::create(0.5f, d.at(416, 246)), Hide::create(), nullptr));
  } else if (drag_kind == kFillerHeld) {
    tool_use[2]->runAction(Sequence::create(MoveTo::create(0.5f, tool_home[2]), Hide::create(), nullptr));
    // The holder shows its full picture again only once the filler is home.
    tool_box[2]->runAction(Sequence::create(DelayTime::create(0.5f), CallFuncN::create([](Node* box) {
                                              static_cast<Sprite*>(box)->setTexture("locker_room_panel_tool_2.png");
                                            }),
                                            nullptr));
  }
  dragging = false;
  if (locker_needle_hand) locker_needle_hand->HideArrow();
}

void locker_room_needle_view::change_scene(float) { Director::getInstance()->popScene(); }

void locker_room_needle_view::KeyBackOn(float) { setKeypadEnabled(true); }

void locker_room_needle_view::viewScale(float) {}

void locker_room_needle_view::onKeyReleased(KeyCode, Event*) {}

void locker_room_needle_view::appriciation() { play_random_appriciation(); }

void locker_room_needle_view::wrong_appriciation() { play_random_wrong_appriciation(); }

void locker_room_needle_view::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }

// Switches off the director's shared dispatcher, so input stays off beyond this layer until
// Touch_Enable() or another caller turns it on.
void locker_room_needle_view::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }

void locker_room_needle_view::Tap_Sound() { play("tap button.ogg"); }
