/*
 * Builds a scrolling list of apps and handles the presses on it. init() copies the text of kApps
 * into members, and addRows() turns these into panels and places them. Everything visible hangs
 * from content_, so opening and closing is a single move of that layer. The close and play buttons
 * share onButtonClick(), which tells them apart by tag. Opening a link switches off the event
 * dispatcher and relies on a scheduled Touch_Enable() to switch it on again.
 */
#include "shell/More_Game.h"

#include <cmath>

#include "app/Promova.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "qb/director.h"
#include "qb/java_call.h"
#include "qb/label.h"
#include "qb/menu.h"
#include "qb/random.h"
#include "qb/ui_scroll_view.h"

using namespace qb;

namespace {

// The publisher's other apps, top row first.
struct OtherApp {
  const char* title;
  const char* description;
  const char* link;
};

// The order matters: entry 0 is row 1, which also takes icon picture 1 and tag 1. A table shorter
// than kRows would leave null pointers, which init() cannot copy into strings.
const OtherApp kApps[More_Game::kRows] = {
    {"Quillbrook Bakery", "Bake cakes and cookies, then decorate them just the way you like.",
     "market://details?id=org.quillbrook.bakery"},
    {"Quillbrook Pet Clinic", "Wash, feed and care for puppies and kittens until they feel better.",
     "market://details?id=org.quillbrook.petclinic"},
    {"Quillbrook Garden", "Plant seeds, water the flowers and pick fruit in a sunny garden.",
     "market://details?id=org.quillbrook.garden"},
    {"Quillbrook Laundry", "Sort, wash, dry and fold clothes with fun machines.",
     "market://details?id=org.quillbrook.laundry"},
    {"Quillbrook Kitchen", "Cook pizza, soup and pancakes for hungry little guests.",
     "market://details?id=org.quillbrook.kitchen"},
    {"Quillbrook House", "Tidy every room of a messy house and make it shine.",
     "market://details?id=org.quillbrook.house"},
};

const char* const kFont = "Arial_Rounded_MT_ExtraBold_1.ttf";
const Color4B kTextColor(64, 18, 22, 255);

}  // namespace

Scene* More_Game::createScene() { return scene_frame::create_scene<More_Game>(); }

More_Game::~More_Game() = default;

// The range check comes before the subtraction, so rows 0 and 7 give an empty string instead of
// reading outside the table.
std::string More_Game::storeLink(int row) { return valid(row) ? kApps[row - 1].link : ""; }

bool More_Game::init() {
  if (!Layer::init()) return false;
  const Design g;
  isPromotionOpen = false;

  content_ = Layer::create();
  addChild(content_);
  // The children are placed relative to this layer, so they keep their open positions and go out
  // of view with it.
  content_->setPositionY(kClosedY);

  // The dim blocks the screen beneath while the panel is open; it does nothing itself.
  dim_ = ui::Button::create("Tv_PopupBG.png", "Tv_PopupBG.png");
  dim_->setScale(g.fx, g.fy);
  dim_->setPosition(g.at(512, 384));
  content_->addChild(dim_);

  background_ = MenuItemImage::create("NT_MA_BG.png", "NT_MA_BG.png");
  background_->setScale(g.fx, g.fy);
  background_->setPosition(g.at(512, 384));
  Menu* menu = Menu::create(background_, nullptr);
  // With the menu at the origin, the background's position is read directly in the space of
  // content_.
  menu->setPosition(Vec2::ZERO);
  content_->addChild(menu);

  close_ = ui::Button::create("NT_MA_close.png");
  close_->setEnabled(true);
  // Rows are tagged from 1, so 0 cannot clash with a play button.
  close_->setTag(0);
  close_->setPosition(g.at(937, 683));
  close_->addTouchEventListener([this](Ref* sender, ui::Widget::TouchEventType type) { onButtonClick(sender, type); });
  content_->addChild(close_);

  scrollView_ = ui::ScrollView::create();
  scrollView_->setDirection(ui::ScrollView::Direction::VERTICAL);
  scrollView_->setScale(g.u());
  scrollView_->setBounceEnabled(true);
  scrollView_->setTouchEnabled(true);
  scrollView_->setScrollBarOpacity(0);
  scrollView_->setPosition(g.at(130, 90));
  content_->addChild(scrollView_);

  // This must come before addRows(), which builds its labels from these strings and not from
  // kApps.
  for (int r = 0; r < kRows; ++r) {
    titles_[r] = kApps[r].title;
    descriptions_[r] = kApps[r].description;
  }
  addRows(g.fy);

  scene_frame::start_frame(this, false);

  listener_ = scene_frame::bind_touches(this);
  return true;
}

// Works in two passes, because the list's height has to be known before the rows can be placed
// from the top down. The first panel's size stands for all rows, so their pictures need the same
// height.
void More_Game::addRows(float fy) {
  for (int r = 1; r <= kRows; ++r) {
    ui::Button* panel = ui::Button::create("NT_MA_Panel.png");
    panel->setZoomScale(0);
    scrollView_->addChild(panel);
    panels_[r - 1] = panel;
    const Size ps = panel->getContentSize();

    Label* title = Label::createWithTTF(titles_[r - 1], kFont, 30, Size(800, 0));
    title->setTextColor(kTextColor);
    title->setPosition(Vec2(560, 118));
    panel->addChild(title);
    titleLabels_[r - 1] = title;

    // The text wraps at 440 points and the height of 0 leaves the number of lines open. Centred at
    // x 380, the label spans 160 to 600, clear of the icon's centre at 75.
    Label* description = Label::createWithTTF(descriptions_[r - 1], kFont, 24, Size(440, 0));
    description->setTextColor(kTextColor);
    description->setPosition(Vec2(380, 50));
    panel->addChild(description);
    descriptionLabels_[r - 1] = description;

    ui::Button* icon = ui::Button::create("NT_MA_Icon_" + std::to_string(r) + ".png");
    icon->setPosition(Vec2(75, 80));
    icon->setZoomScale(0);
    panel->addChild(icon, 1);
    icons_[r - 1] = icon;

    ui::Button* play = ui::Button::create("NT_MA_play.png");
    // Measured from the right edge, so the button keeps its distance from that edge if the panel
    // picture changes width.
    play->setPosition(Vec2(ps.width - 100, 55));
    play->setTag(r);
    play->addTouchEventListener([this](Ref* sender, ui::Widget::TouchEventType type) { onButtonClick(sender, type); });
    panel->addChild(play);
    playButtons_[r - 1] = play;
  }

  // The view shows 530 points of the list; the list is six and a half panels tall.
  const Size ps = panels_[0]->getContentSize();
  // Set before the rows are placed, since their x is half of this width.
  scrollView_->setContentSize(Size(ps.width, 530));
  scrollView_->setInnerContainerSize(Size(ps.width, (kRows + 0.5f) * ps.height));

  // Rows from the top down, 10 points apart.
  float R = scrollView_->getInnerContainerSize().height - 0.5f * ps.height;
  for (int r = 0; r < kRows; ++r) {
    // Drops any fraction before placing, and the loss carries on down the list. With a panel
    // height of 160 and fy of 1, the list is 1040 tall and the centres are 960, 790, 620, 450, 280
    // and 110, which leaves 30 points below the last row.
    R = std::trunc(R);
    panels_[r]->setPosition(Vec2(0.5f * scrollView_->getContentSize().width, fy * R));
    R -= ps.height + 10;
  }
}

void More_Game::onKeyReleased(KeyCode, Event*) {}

bool More_Game::onTouchesBegan(Touch* touch, Event*) {
  touchPoint_ = convertTouchToNodeSpace(touch);
  return true;
}

void More_Game::onTouchesMoved(Touch* touch, Event*) { touchPoint_ = convertTouchToNodeSpace(touch); }

void More_Game::onTouchesEnded(Touch* touch, Event*) { touchPoint_ = convertTouchToNodeSpace(touch); }

void More_Game::MoreAppOpen() {
  isPromotionOpen = true;
  // An absolute position, so opening an open panel again leaves it in place.
  content_->setPosition(Vec2::ZERO);
  Promova::hideBannerAds();
}

void More_Game::MoreAppClose() {
  isPromotionOpen = false;
  content_->setPosition(Vec2(0, kClosedY));
  Promova::showBannerAdsBottom();
}

void More_Game::onButtonClick(Ref* sender, ui::Widget::TouchEventType type) {
  if (type != ui::Widget::TouchEventType::ENDED) return;
  Tap_Sound();
  // The cast is unchecked and needs a sender that is a Node, which holds for the buttons that
  // init() and addRows() connect.
  const int tag = static_cast<Node*>(sender)->getTag();
  if (tag == 0)
    MoreAppClose();
  else if (valid(tag))
    More_App_Call(tag);
}

void More_Game::More_App_Call(int row) {
  Touch_Disable();
  // Scheduled before the row is tested, so a row outside the range thaws again too. The timer
  // belongs to this layer, which must keep running for that second or input stays off.
  scheduleOnce(&More_Game::Touch_Enable, 1.0f);
  if (valid(row)) JavaCall::openURL(kApps[row - 1].link);
}

void More_Game::KeyBackOn(float) { setKeypadEnabled(true); }

void More_Game::viewScale(float) {}

void More_Game::Tap_Sound() { play_effect("tap button.mp3"); }

void More_Game::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }

// The dispatcher is shared by the whole application, so this stops the listeners of other layers
// as well as this one's.
void More_Game::Touch_Disable() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }

void More_Game::appriciation() {
  static const char* const kClips[] = {"amzing.mp3", "Excellent.mp3", "GOOD_JOB.mp3", "owsome.mp3",
                                       "perfect.mp3", "Vary_Good.mp3", "Well_Done.mp3"};
  // Draws 1 to 7 and subtracts 1 to get index 0 to 6. The upper bound must be changed along with
  // the list.
  play_effect(kClips[Random::randInt(1, 7) - 1]);
}

void More_Game::wrong_appriciation() {
  static const char* const kClips[] = {"No.mp3", "ohono.mp3", "wrong_ans123.mp3", "girl-oops-try-again.mp3"};
  // The same draw over four clips, so here the bound is 4.
  play_effect(kClips[Random::randInt(1, 4) - 1]);
}
