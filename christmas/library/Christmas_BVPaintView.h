// Christmas_BVPaintView: the Christmas library's colouring popup. The child picks one of ten
// pictures from a strip that scrolls in from its right end (the strip then leaves, so a second pick
// is not possible), the pencil panel slides in, a pencil of the ten sets the colour, and every move
// draws tinted dots on a canvas that the picture's shape clips (one reused dot per unit of finger
// travel; a move of one unit or less draws nothing). Strokes before the first pencil draw nothing.
// The first stroke lights the clear button and the done button (until then invisible at scale 0 and
// inert); the clear button wipes the canvas and ignores a second tap within 1.1 s; a new pencil keeps
// what is coloured; the done tap pops the popup 1.0 s later and cannot be repeated. Nothing is
// stored or handed back.
#pragma once

#include <cstdint>
#include <vector>

#include "common/drawing_view_popup.h"
#include "qb/layer.h"
#include "qb/types.h"
#include "qb/ui_button.h"

namespace qb {
class ClippingNode;
class RenderTexture;
class Sprite;
namespace ui {
class ScrollView;
}
}  // namespace qb
class setting_panel;

extern setting_panel* Christmas_BVPaint_setting;

class Christmas_BVPaintView : public qb::Layer {
 public:
  static constexpr int kPictures = 10, kColours = 10;
  static constexpr int kPictureTags = 100, kPencilTags = 10;  // tags 101..110 and 11..20
  static constexpr uint8_t kUnlit = 150, kLit = 255, kTapped = 151;
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();
  Christmas_BVPaintView();
  ~Christmas_BVPaintView() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void onButtonClick(qb::Ref* sender, qb::ui::Widget::TouchEventType type);
  void setDrawItem();
  void Render_Move();
  void change_scene(float dt = 0);

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void appriciation();
  void wrong_appriciation();
  void Tap_Sound();
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void menuCloseCallback(qb::Ref* sender);

  static qb::Color3B paletteColour(int k);  // k = 1..10; white outside

  // --- state, read by tests ----------------------------------------------------------------
  int picture_index = 1;
  int colour_index = 1;
  int mode = 0;  // 1 once a pencil is chosen
  qb::Color3B palette[kColours + 1];
  unsigned pencil_sound_id = 0;
  qb::Vec2 touch_point, pencil_point;  // the popup's and the pencil layer's space
  qb::Vec2 stroke_now, stroke_before;  // view coordinates
  qb::Vec2 pencil_rest;

  qb::Sprite* background = nullptr;
  qb::Sprite* big_panel = nullptr;
  qb::ui::ScrollView* picture_strip = nullptr;
  std::vector<qb::ui::Button*> picture_buttons;  // 1..10 in order
  qb::Layer* pencil_layer = nullptr;
  qb::Sprite* small_panel = nullptr;
  qb::ui::ScrollView* pencil_strip = nullptr;
  std::vector<qb::ui::Button*> pencils;  // 1..10 in order
  qb::Sprite* clear_button = nullptr;
  qb::Sprite* clear_face = nullptr;
  qb::Sprite* done_button = nullptr;
  qb::Sprite* picture = nullptr;  // also the canvas's stencil
  qb::ClippingNode* clip = nullptr;
  qb::RenderTexture* canvas = nullptr;
  qb::Sprite* border = nullptr;  // its running action is the pencil clip's guard

 private:
  drawing_view_popup::Pencil pencil_;
};
