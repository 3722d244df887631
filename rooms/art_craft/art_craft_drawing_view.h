// art_craft_drawing_view: the art room's colouring board, which the drawing chooser adds over itself
// for the picture in `which_paint` (1..5). Two mode buttons choose pencil mode (a finger draws dots
// on a canvas clipped to the picture's white shape, in the chosen pencil colour) or fill mode (a tap
// tints the topmost part of the picture under it in the chosen paint colour); each choice freezes
// input for 2 s and slides in that mode's colour list; choosing the mode already shown does
// nothing. A mode switch after drawing or filling captures the board, cuts it to the white shape
// and saves it ("Selvane_1000.png", "ScreenSort189.png", "ScreenShot187.png"), and 0.2 s later the
// white picture shows the saved picture; 3 s after pencil mode is chosen the canvas is cleared and
// put over the parts. The done button grows in at the first stroke (fills alone never light it) and
// pulses; its tap captures once more and pops the chooser's scene 3 s later. A saved picture that is
// missing or does not load leaves the white picture as it was. The capture's two sprites on the
// board are replaced by each new capture.
#pragma once

#include <string>

#include "common/drawing_view_popup.h"
#include "qb/layer.h"
#include "qb/ref.h"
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

extern setting_panel* art_craft_drawing_setting;

class art_craft_drawing_view : public qb::Layer {
 public:
  static constexpr int kColours = 10;
  static constexpr int kPictures = 5;
  static constexpr int kMaxParts = 16;
  static constexpr int kPencilMode = 1, kFillMode = 2;
  static constexpr uint8_t kDoneUnlit = 150, kDoneLit = 255, kDoneTapped = 151;

  // A scene holding the board alone (the chooser adds the board over itself instead).
  static qb::Scene* createScene();
  ~art_craft_drawing_view() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void get_image_name();
  void set_picture();
  void onButtonClick(qb::Ref* sender, qb::ui::Widget::TouchEventType type);
  void Render_Move();
  void apply_color_on_tap();
  void change_drawing_order(float dt = 0);
  void click_photo();
  void set_photo(float dt = 0);
  qb::Sprite* maskedSpriteWithSprite(qb::Sprite* picture, qb::Sprite* mask, float dx, float dy);
  void change_scene(float dt = 0);
  void Touch_Enable(float dt = 0);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void appriciation();
  void wrong_appriciation();

  static qb::Color3B paletteColour(int k);  // k = 1..10
  static int partCount(int picture);        // picture = 1..5
  // Where part k of picture p stands (design grid) and whether it is mirrored.
  static qb::Vec2 partPosition(int picture, int k);

  // --- state, read by tests ----------------------------------------------------------------
  int mode = 0;
  int colour = 0;
  int last_tag = 0;
  int last_filled = 0;
  bool drawn = false, filled = false;
  unsigned pencil_clip = 0;
  qb::Vec2 stroke_now, stroke_before;  // view coordinates
  qb::Vec2 touch_point;
  qb::Color3B palette[kColours + 1];
  int counts[kPictures + 1] = {};
  std::string part_files[kMaxParts + 1];
  qb::Sprite* parts[kMaxParts + 1] = {};

  qb::Sprite* colour_background = nullptr;
  qb::Sprite* white_picture = nullptr;  // also the canvas's stencil
  qb::ClippingNode* clip = nullptr;
  qb::RenderTexture* canvas = nullptr;
  qb::Sprite* outline = nullptr;        // also the pencil's sound guard
  qb::Sprite* left_panel = nullptr;
  qb::Sprite* pencil_button = nullptr;
  qb::Sprite* fill_button = nullptr;
  qb::Layer* palette_layer = nullptr;
  qb::Sprite* right_panel = nullptr;
  qb::ui::ScrollView* pencil_list = nullptr;
  qb::ui::ScrollView* paint_list = nullptr;
  qb::Sprite* done_button = nullptr;
  // The last capture's sprites: the mask and the capture (not on the board), the cut (z -1) and
  // its upright copy (z -5) on the board.
  qb::RefPtr<qb::Sprite> mask_sprite, capture_sprite;
  qb::Sprite* cut_sprite = nullptr;
  qb::Sprite* cut_copy = nullptr;

 private:
  void chooseMode(int m);
  drawing_view_popup::Pencil pencil_;
};
