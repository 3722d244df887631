// More_Game: the other-apps panel. Six rows, each a panel with an icon, a title, a one-sentence
// description and a play button that opens that app's store page, in a vertical scroll view that
// bounces and shows no scroll bar, over a dimmed backdrop with a close button. The title screen
// builds one (kept in MoreApp_Call) and leaves it closed: the content waits below the screen at
// y -1200, so it shows nothing and no touch on the visible screen reaches it. MoreAppOpen() and
// MoreAppClose() (and the close button) move it in and out at once, set isPromotionOpen and hide
// or bring back the bottom banner. A play button freezes all input for 1.0 s, whether or not a
// link opens.
#pragma once

#include <string>

#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"
#include "qb/ui_button.h"

class More_Game : public qb::Layer {
 public:
  static constexpr int kRows = 6;
  static constexpr float kClosedY = -1200.0f;  // the content's place while the panel is closed

  static qb::Scene* createScene();
  ~More_Game() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;

  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void MoreAppOpen();
  void MoreAppClose();
  // The close button (tag 0) and the play buttons (tags 1..6); only the end of a press counts.
  void onButtonClick(qb::Ref* sender, qb::ui::Widget::TouchEventType type);
  // Opens the store page of row 1..6 (other rows open nothing); input freezes for 1.0 s either way.
  void More_App_Call(int row);

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Tap_Sound();
  void Touch_Enable(float dt = 0);
  void Touch_Disable();
  void appriciation();
  void wrong_appriciation();

  // The store link of row 1..6 (empty for other rows).
  static std::string storeLink(int row);

  // Read by tests.
  qb::Layer* content() const { return content_; }
  qb::ui::Button* dimButton() const { return dim_; }
  qb::MenuItemImage* background() const { return background_; }
  qb::ui::Button* closeButton() const { return close_; }
  qb::ui::ScrollView* scrollView() const { return scrollView_; }
  qb::ui::Button* rowPanel(int row) const { return valid(row) ? panels_[row - 1] : nullptr; }
  qb::Label* rowTitle(int row) const { return valid(row) ? titleLabels_[row - 1] : nullptr; }
  qb::Label* rowDescription(int row) const { return valid(row) ? descriptionLabels_[row - 1] : nullptr; }
  qb::ui::Button* rowIcon(int row) const { return valid(row) ? icons_[row - 1] : nullptr; }
  qb::ui::Button* rowPlay(int row) const { return valid(row) ? playButtons_[row - 1] : nullptr; }

 private:
  static bool valid(int row) { return row >= 1 && row <= kRows; }
  void addRows(float fy);

  qb::Layer* content_ = nullptr;  // moved to (0, 0) to open, (0, -1200) to close
  qb::ui::Button* dim_ = nullptr;
  qb::MenuItemImage* background_ = nullptr;
  qb::ui::Button* close_ = nullptr;
  qb::ui::ScrollView* scrollView_ = nullptr;
  std::string titles_[kRows];
  std::string descriptions_[kRows];
  qb::ui::Button* panels_[kRows] = {};
  qb::Label* titleLabels_[kRows] = {};
  qb::Label* descriptionLabels_[kRows] = {};
  qb::ui::Button* icons_[kRows] = {};
  qb::ui::Button* playButtons_[kRows] = {};
  qb::Vec2 touchPoint_;  // the last touch in the layer's space (kept, not read)
  qb::EventListenerTouchOneByOne* listener_ = nullptr;
};
