// toilet_paper_color: the paper-colour chooser the ladies' toilet pushes. A board pops up with a
// preview roll and a strip of ten tinted paper thumbs that scrolls past once; a thumb (on its ended
// touch only) tints the preview, writes its number to `select_color` and lights the done sprite; the
// lit done sprite pops the scene 2.0 s later. The done sprite is dim (opacity 150) until a thumb is
// chosen and again after its tap; a thumb tapped meanwhile lights it again, and a second done tap
// adds no second pop.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"
#include "qb/ui_button.h"

namespace qb {
class Sprite;
namespace ui {
class ScrollView;
}  // namespace ui
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern Hand_Indication* hand_paper_color;
extern setting_panel* setting_paper_color;

class toilet_paper_color : public qb::Layer {
 public:
  static constexpr int kColors = 10;

  static qb::Scene* createScene();
  ~toilet_paper_color() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);
  void onButtonClick(qb::Ref* sender, qb::ui::Widget::TouchEventType type);

  void change_scene(float dt = 0);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // --- state, read by tests (arrays indexed from 1) -------------------------------------------
  qb::Layer* panel_layer = nullptr;
  qb::Sprite* dim_sheet = nullptr;
  qb::Sprite* color_board = nullptr;
  qb::Sprite* lower_board = nullptr;
  qb::Sprite* bolt = nullptr;
  qb::Sprite* preview_roll = nullptr;
  qb::Sprite* pipe = nullptr;
  qb::Sprite* done_sprite = nullptr;
  qb::ui::ScrollView* thumb_scroll = nullptr;
  qb::ui::Button* thumbs[kColors + 1] = {};
  int chosen_color = 0;
  qb::Color3B paper_colors[kColors + 1];
  qb::Vec2 touch_pos;
};
