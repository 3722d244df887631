/*
 * Builds a five-choice rating dialog and drives it through one click handler that tells the
 * buttons apart by tag. Choosing a rating stores it, lights its picture and enables submit; submit
 * saves a flag, may call the host, and closes, while cancel just closes. Closing shrinks the panel
 * and clears the shared is_rate_open but leaves the layer in place, so its parent still holds it.
 */
#include "shell/rate_popup.h"

#include <string>

#include "app/BridgeClass.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "qb/user_default.h"

using namespace qb;

namespace {

std::string plainPicture(int i) { return "rate_btn_" + std::to_string(i) + ".png"; }
// The number appears twice: 3 gives "rate_btn_3_3.png", next to the plain "rate_btn_3.png".
std::string litPicture(int i) { return "rate_btn_" + std::to_string(i) + "_" + std::to_string(i) + ".png"; }

const float kRatingX[rate_popup::kRatings] = {286, 400, 505, 612, 736};

}  // namespace

Scene* rate_popup::createScene() { return scene_frame::create_scene<rate_popup>(); }

rate_popup::~rate_popup() {
  // Whoever keeps this popup in a global must not find it there once it is gone.
  if (r1 == this) r1 = nullptr;
  // The comparison matters: another popup may have taken the global, and that pointer must stay.
  if (r2 == this) r2 = nullptr;
}

bool rate_popup::init() {
  if (!Layer::init()) return false;
  const Design g;

  panel_ = Layer::create();
  addChild(panel_, 0);
  // Everything except the sparkle hangs on this panel, so scaling it opens or closes the dialog as
  // a whole.
  panel_->setScale(0);
  panel_->runAction(Spawn::create(EaseBackOut::create(ScaleTo::create(1.0, 1.0f)),
                                  SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));

  dim_ = Sprite::create("Tv_PopupBG.png");
  dim_->setPosition(g.at(512, 384));
  dim_->setScale(g.fx, g.fy);
  panel_->addChild(dim_);
  board_ = Sprite::create("rate_popup.png");
  board_->setPosition(g.at(512, 384));
  board_->setScale(g.fx, g.fy);
  panel_->addChild(board_);

  auto onClick = [this](Ref* sender, ui::Widget::TouchEventType type) { onButtonClick(sender, type); };
  for (int i = 1; i <= kRatings; ++i) {
    ui::Button* button = ui::Button::create(plainPicture(i));
    button->setEnabled(true);
    // The tag is both the rating and the array index plus one, so rating tags must stay below
    // kSubmitTag.
    button->setTag(i);
    button->setScale(g.u());
    button->addTouchEventListener(onClick);
    panel_->addChild(button, 31);
    ratingButtons_[i - 1] = button;

    Sprite* label = Sprite::create("rate_text_" + std::to_string(i) + ".png");
    label->setScale(g.fx, g.fy);
    // Centred on the button's width and 35 units below its lower edge, in the button's own space.
    label->setPosition(Vec2(button->getContentSize().width / 2, -35));
    button->addChild(label);
    labels_[i - 1] = label;
  }
  for (int i = 0; i < kRatings; ++i) ratingButtons_[i]->setPosition(g.at(kRatingX[i], 410));

  submit_ = ui::Button::create("yes_btn.png");
  submit_->setEnabled(false);  // until a rating is chosen
  submit_->setTag(kSubmitTag);
  submit_->setScale(g.u());
  submit_->addTouchEventListener(onClick);
  panel_->addChild(submit_, 31);
  submit_->setPosition(g.at(413, 264));

  cancel_ = ui::Button::create("cancle_btn.png");
  cancel_->setEnabled(true);
  cancel_->setTag(kCancelTag);
  cancel_->setScale(g.u());
  cancel_->addTouchEventListener(onClick);
  panel_->addChild(cancel_, 31);
  cancel_->setPosition(g.at(614, 264));

  sparkle_ = ParticleSystem::create("rate_screen.plist");
  sparkle_->setScale(g.u());
  sparkle_->setPosition(g.at(614, 264));
  // Emits nothing until a rating is chosen.
  sparkle_->stopSystem();
  addChild(sparkle_, 0);

  scene_frame::start_frame(this, false);

  listener_ = scene_frame::bind_touches(this);
  return true;
}

// The popup ignores keys itself; the title screen's back key closes it through r1.
void rate_popup::onKeyReleased(KeyCode, Event*) {}

// Only records the point; choices arrive through the buttons' own listeners.
bool rate_popup::onTouchesBegan(Touch* touch, Event*) {
  touchPoint_ = convertTouchToNodeSpace(touch);
  return true;
}

void rate_popup::onTouchesMoved(Touch* touch, Event*) { touchPoint_ = convertTouchToNodeSpace(touch); }

void rate_popup::onTouchesEnded(Touch* touch, Event*) { touchPoint_ = convertTouchToNodeSpace(touch); }

void rate_popup::onButtonClick(Ref* sender, ui::Widget::TouchEventType type) {
  // One tap sends several events; acting on the last one alone counts it once.
  if (type != ui::Widget::TouchEventType::ENDED) return;
  const int tag = static_cast<Node*>(sender)->getTag();
  lastTag_ = tag;
  play_effect("tap button.ogg");

  if (tag < kSubmitTag) {
    // Keeps tag - 1 from becoming a negative index below.
    if (tag < 1) return;
    // Resets all five pictures first, so after a change of mind only the latest choice is lit.
    for (int i = 1; i <= kRatings; ++i) ratingButtons_[i - 1]->loadTextureNormal(plainPicture(i));
    submit_->setEnabled(true);
    rating_ = tag;
    play_effect("tool_particle.ogg");
    ui::Button* chosen = ratingButtons_[tag - 1];
    const std::string lit = litPicture(tag);
    sparkle_->setTexture(TextureCache::getInstance()->addImage(lit));
    sparkle_->resetSystem();
    sparkle_->setPosition(chosen->getPosition());
    chosen->loadTextureNormal(lit);
  }
  // Without a chosen rating submit does nothing, even if the click gets here.
  if (rating_ >= 1 && tag == kSubmitTag) {
    UserDefault::getInstance()->setBoolForKey("is_Rating", true);
    // Written out before the host is called, so the flag is stored even if the app doesn't come
    // back.
    UserDefault::getInstance()->flush();
    // Ratings 3 to 5 go on to the host; 1 and 2 only save the flag and close.
    if (rating_ > 2) BridgeClass::RateGame();
    close_popup();
  }
  if (tag == kCancelTag) close_popup();
}

void rate_popup::close_popup() {
  panel_->runAction(Spawn::create(EaseBackOut::create(ScaleTo::create(0.5, 0.0f)),
                                  SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
  // Cleared at once, not after the 0.5 s shrink, so the title screen takes taps while the panel is
  // still closing.
  is_rate_open = false;
}

void rate_popup::KeyBackOn(float) { setKeypadEnabled(true); }

void rate_popup::viewScale(float) {}
