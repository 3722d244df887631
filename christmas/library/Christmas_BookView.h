// Christmas_BookView: the Christmas library's book repair popup, in three stages. The child picks,
// of four coloured choices, the one whose number matches the hidden book (drawn once, 1..4); a wrong
// pick shakes a cross, and no choice is taken within 1 s of the last one. Then the glue bottle erases
// the torn line from a canvas stamp by stamp (one reused stamp per unit of finger travel), showing
// the tinted line beneath, and 25 hidden cells along the line count the progress; then the eraser
// rubs four dirt spots away, 10 opacity a move (a spot at 40 or less is gone: 22 moves), and the
// popup pops 2 s later. A tool let go before its stage ends goes back and keeps the progress; a stage
// that ends during a drag clears the hold, so the rest of that drag and its release do nothing. A
// stroke of one unit or less draws nothing but still tests the cells. The eraser is not taken again
// once the spots are gone (it is leaving).
#pragma once

#include "common/erase_layer.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class ParticleSystem;
class RenderTexture;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern setting_panel* Christmas_BookView_Setting;
extern Hand_Indication* hnd_BookView;

class Christmas_BookView : public qb::Layer {
 public:
  static constexpr int kChoices = 4, kSpots = 4, kCells = 25;
  static constexpr int kGlue = 1, kEraser = 2;  // held kinds
  static constexpr int kRight = 10;             // the right choice's tag, and the book's once chosen
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();
  ~Christmas_BookView() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void callGlue(float dt = 0);
  void setRender();
  void Render_Move();
  void go_To_MainView(float dt = 0);
  void appriciation();
  void wrong_appriciation();

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void menuCloseCallback(qb::Ref* sender);

  static qb::Vec2 cellPoint(int k);    // k = 1..25, design points
  static qb::Vec2 choicePoint(int k);  // k = 1..4
  static qb::Vec2 spotPoint(int k);    // k = 1..4

  // --- state, read by tests (arrays indexed from 1; entry 0 unused) ----------------------------
  qb::Sprite* background = nullptr;  // its running action is the busy guard and the sound guard
  qb::Sprite* book = nullptr;        // the book to mend
  qb::Sprite* choice[kChoices + 1] = {};
  qb::Sprite* dirt[kSpots + 1] = {};
  qb::Sprite* answer_mark = nullptr;
  qb::Sprite* tinted_line = nullptr;
  qb::Sprite* cover = nullptr;
  qb::Sprite* glue_bottle = nullptr;
  qb::Sprite* eraser = nullptr;
  qb::ParticleSystem* glue_particle = nullptr;
  qb::ParticleSystem* star_particle = nullptr;
  qb::Sprite* tool_probe = nullptr;
  erase_layer::ProbeDots cells;       // the line cells, in order
  qb::Sprite* hidden_line = nullptr;  // the canvas's source, behind the background
  qb::RenderTexture* canvas = nullptr;

  int right_number = 1;
  int held_kind = 0;
  bool holding = false;
  int glued = 0, erased = 0;
  unsigned sound_id = 0;
  qb::Vec2 touch_point;
  qb::Vec2 stroke_now, stroke_before;  // view coordinates

 private:
  void takeChoice(int k);
  void glueMove();
  void eraserMove();
  void glueDone();
  erase_layer::Brush glue_;
};
