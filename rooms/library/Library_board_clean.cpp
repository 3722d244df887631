/*
 * Runs a popup in which two stickers are tapped off a board and a sponge then rubs the dirt away.
 * The dirt is a copy drawn into a render texture, and a hidden grid of points measures how much of
 * it has been wiped. Tapping the second sticker brings the sponge in; while it is held, every move
 * both erases the texture and counts points, and enough points call boardDone, which clears the
 * rest and pops the scene 1.5 s later. The kFallen tags, holding and erased carry the state
 * between touches.
 */
#include "rooms/library/Library_board_clean.h"

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/praise.h"
#include "common/rubbing.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* Library_board_setting = nullptr;
Hand_Indication* Library_board_hand = nullptr;

namespace {

// Passed as the last argument of the hand's hints, so that they go on until they are hidden or
// replaced.
constexpr int kEndless = -1;
const Vec2 kStickerHomes[3] = {{}, {331, 523}, {772, 391}};
const Vec2 kSpongeHome(77, 323), kSpongeOut(-300, 323), kSpongeHintTo(539, 444);
const char* const kSpongeClip = "sponge.ogg";
// Seconds that must pass before rubbing may start the sponge sound again.
constexpr float kSpongeGuard = 1.59f;

}  // namespace

Scene* Library_board_clean::createScene() { return scene_frame::create_scene<Library_board_clean>(); }

Library_board_clean::~Library_board_clean() {
  scene_frame::release_globals(this, Library_board_setting, Library_board_hand);
}

bool Library_board_clean::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 3;
  overlay.overlay_z = 1000;
  overlay.hand_z = 500;
  scene_frame::attach_overlay(this, overlay, Library_board_setting, Library_board_hand);

  background = add_sprite(this, "Library_board_bg.png", Vec2(512, 384));
  // Lies beneath the background and serves as the source for the texture; what the child sees and
  // wipes is the copy.
  dirt_picture = add_sprite(this, "Library_board_dirt.png", Vec2(557, 450), ::Place().atZ(-1));
  dirt_texture = RenderTexture::create(1024, 768);
  dirt_texture->setPosition(512, 384);
  addChild(dirt_texture, 0);
  for (int k = 1; k <= 2; ++k) {
    sticker_home[k] = d.at(kStickerHomes[k]);
    sticker[k] = add_sprite(this, numbered("library_sticker_%d.png", k), kStickerHomes[k]);
  }
  sponge_home = d.at(kSpongeHome);
  sponge = add_sprite(this, "spanch_thamb.png", kSpongeOut, ::Place().scaled(1.5f));
  // Sits under the background, so it is not seen; its enlarged box decides which grid points a
  // stroke clears.
  sponge_probe = add_sprite(this, "dummy_dot.png", kSpongeOut, ::Place().atZ(-1).scaled(3.1f));
  // Point (i, k) stands at (160 + 39 i, 270 + 40 k) window points, k from 0: rows 1..10 from 230.
  probe.create(this, erase_layer::ProbeDots::grid(kColumns, kRows, Vec2(160, 230), Vec2(39, 40)), -1);
  eraser = erase_layer::Brush("dummy_dot.png", Vec2(3, 4), Vec2(0, 50), erase_layer::kErase);

  if (Library_board_hand) Library_board_hand->ArrowHint(sticker_home[1], 0, 0.5f, 0.4f, kEndless);
  scene_frame::start_frame(this, false);
  scene_frame::bind_touches(this);
  scene_frame::squeeze(this);

  // The dirt is drawn into the texture once, unsqueezed.
  setScaleX(1.0f);
  dirt_texture->drawNode(dirt_picture);
  scene_frame::squeeze(this);
  return true;
}

bool Library_board_clean::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // A sticker already tapped off takes no tap, even while it still shows on its way down.
  for (int k = 1; k <= 2; ++k) {
    Sprite* s = sticker[k];
    // The tag refuses a sticker that has been tapped, and the running-action test one that is
    // still moving. The loop stops at the first hit, so a touch takes off one sticker at most.
    if (s->getTag() != kFallen && s->getNumberOfRunningActions() == 0 && s->getBoundingBox().containsPoint(touch_point)) {
      tapSticker(k);
      break;
    }
  }
  // The touch that takes off the second sticker cannot pick the sponge as well, because tapSticker
  // has just given it an action.
  if (sponge->getNumberOfRunningActions() == 0 && sponge->getBoundingBox().containsPoint(touch_point)) {
    if (Library_board_setting) Library_board_setting->Hide_Panal();
    if (Library_board_hand) Library_board_hand->HideHand();
    play_effect("tap button.ogg");
    holding = 1;
  }
  return true;
}

void Library_board_clean::tapSticker(int k) {
  Sprite* s = sticker[k];
  play_effect("tap button.ogg");
  if (Library_board_hand) Library_board_hand->HideArrow();
  // Set before the loop below, so the arrow moves to the sticker that is left: after sticker 1 is
  // tapped it points at sticker 2, and after both are down no arrow is shown.
  s->setTag(kFallen);
  for (int j = 1; j <= 2; ++j)
    if (sticker[j]->getTag() != kFallen && Library_board_hand)
      Library_board_hand->ArrowHint(sticker_home[j], 0, 0.5f, 0.4f, kEndless);
  // The fall ends 600 points under the sticker's home, below the window's lower edge: sticker 1
  // goes from 523 to -77.
  s->runAction(Spawn::create(RotateBy::create(1.0f, 180), MoveTo::create(1.0f, sticker_home[k] - Vec2(0, 600)),
                             SoundAction::create("Puzzle Put.ogg", 0.24f), nullptr));
  if (Library_board_hand) Library_board_hand->Particle(sticker_home[k], 0.1f, false);
  if (sticker[1]->getTag() == kFallen && sticker[2]->getTag() == kFallen) {
    // Waits 1.0 s, as long as the last sticker falls, then slides in for 0.5 s. The sponge can be
    // picked only when the whole sequence has ended.
    sponge->runAction(Sequence::create(DelayTime::create(1.0f), MoveTo::create(0.5f, sponge_home),
                                       SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
    if (Library_board_hand)
      Library_board_hand->OneWayMove(sponge_home, Design().at(kSpongeHintTo), 0, 1.5f, 0.6f, kEndless);
  }
}

void Library_board_clean::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  current_point = touch->getLocationInView();
  previous_point = touch->getPreviousLocationInView();
  if (holding != 1) return;
  // The probe and the sponge ride together 80 points above the finger, so the points counted are
  // those under the picture.
  sponge_probe->setPosition(touch_point + Vec2(0, 80));
  sponge->setPosition(touch_point + Vec2(0, 80));
  Render_Move();
  // After the board is done the rest of the pass counts from 0 again; it cannot reach 180 twice.
  probe.count(sponge_probe->getBoundingBox(), [this] {
    // An id of 0 means no new clip was started; the old id is then kept, so that onTouchesEnded
    // can still stop the sound that is playing.
    if (const unsigned id = guarded_clip(background, kSpongeClip, kSpongeGuard)) sponge_sound_id = id;
    if (++erased >= kToFinish) boardDone();
    return true;
  });
}

void Library_board_clean::Render_Move() {
  Director* director = Director::getInstance();
  const Vec2 now = convertToNodeSpace(director->convertToGL(current_point));
  const Vec2 before = convertToNodeSpace(director->convertToGL(previous_point));
  eraser.stroke(dirt_texture, now, before, nullptr);
}

void Library_board_clean::boardDone() {
  // Ends the hold before the sponge leaves. Otherwise the next move would drag it back, or the
  // release would set it at its home in the middle of its way out.
  holding = 0;
  erased = 0;
  sponge->runAction(MoveTo::create(0.5f, Design().at(kSpongeOut)));
  if (Library_board_hand) Library_board_hand->Particle(Design().centre(), 0, false);
  scheduleOnce(&Library_board_clean::ChangeScene, 1.5f);
  // Removes the dirt that no stroke has reached, so the board shows fully wiped during the last
  // 1.5 s.
  dirt_texture->clear(0, 0, 0, 0);
}

void Library_board_clean::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  AudioEngine::getInstance()->stopEffect(sponge_sound_id);
  if (Library_board_setting) Library_board_setting->Show_Panal();
  if (holding == 1) {
    // Put back at once and without an action, so the sponge can be picked again with the very next
    // touch.
    sponge->setPosition(sponge_home);
    holding = 0;
  }
}

void Library_board_clean::ChangeScene(float) { Director::getInstance()->popScene(); }

void Library_board_clean::onKeyReleased(KeyCode, Event*) {}
void Library_board_clean::KeyBackOn(float) { setKeypadEnabled(true); }
void Library_board_clean::viewScale(float) {}
void Library_board_clean::menuCloseCallback(Ref*) {}
void Library_board_clean::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
// Acts on the director's dispatcher, so input stops for everything until Touch_Enable.
void Library_board_clean::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void Library_board_clean::Tap_Sound() { play_effect("tap button.ogg"); }
void Library_board_clean::appriciation() { play_random_appriciation(); }
void Library_board_clean::wrong_appriciation() { play_random_wrong_appriciation(); }
