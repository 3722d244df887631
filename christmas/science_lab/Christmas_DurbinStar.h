// Christmas_DurbinStar: the telescope's star popup. A night sky lies on a pan-and-zoom layer (one
// finger drags it once it is zoomed in, two fingers pinch it between scale 1 and 2; at scale 1 it
// cannot move). Five star figures drop in as thumbnails; the first one tapped is the figure (the
// others dim and are ignored from then on). Its lines are drawn in their table order: a drag that
// begins on the next line's first dot pulls a rubber band, and the line joins once that dot meets its
// partner; a drag let go short of it is undone and the hint comes back after 1 s. Each line keeps one
// drawing node, redrawn at every move and left with the finished line. Every second line is praised;
// 0.5 s after the last line the sparkle shows and 1 s after it the popup pops its own scene. The
// lines and dots stay fixed on the screen while the sky moves beneath them. Nothing is handed back.
#pragma once

#include <vector>

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class DrawNode;
class ParticleSystem;
class Sprite;
}  // namespace qb
class Hand_Indication;
class PanZoomLayer;
class setting_panel;

extern setting_panel* stn_Christ_Durbin;
extern Hand_Indication* hnd_DurbinView;

class Christmas_DurbinStar : public qb::Layer {
 public:
  static constexpr int kFigures = 5;
  static constexpr int kUsed = 10;  // a thumbnail no longer offered; a dot whose line is drawn
  static const qb::Vec2 kParking;

  // A figure's dots on the design grid, in drawing order: line k joins dots 2k - 1 and 2k.
  static const std::vector<qb::Vec2>& figurePoints(int figure);

  static qb::Scene* createScene();
  ~Christmas_DurbinStar() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void setObjectData();
  void setHint(float dt = 0);
  void go_toMainView(float dt = 0);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void menuCloseCallback(qb::Ref* sender);
  void Tap_Sound();
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void appriciation();

  // --- state, read by tests (dots and points from 1; line drawings by their first dot) ---------
  int praise_count = 0;
  bool drawing = false;
  bool figure_chosen = false;
  int figure = 0;
  int point_count = 0;
  int drag_start = 0;
  int next_dot = 1;
  unsigned pencil_sound = 0;
  PanZoomLayer* pan_layer = nullptr;
  qb::Layer* sky_layer = nullptr;
  qb::Sprite* sky = nullptr;
  qb::Sprite* star_effect = nullptr;  // null once it has grown and gone
  qb::Sprite* shooting_star = nullptr;
  qb::ParticleSystem* twinkle = nullptr;
  qb::ParticleSystem* glitter = nullptr;
  qb::ParticleSystem* space = nullptr;
  qb::ParticleSystem* draw_trail = nullptr;
  std::vector<qb::DrawNode*> line_drawings;
  qb::Sprite* lines_preview = nullptr;
  qb::Sprite* dots_picture = nullptr;
  std::vector<qb::Vec2> points;
  std::vector<qb::Sprite*> dots;
  qb::Vec2 line_start;
  qb::Vec2 thumb_places[kFigures + 1];
  qb::Sprite* thumbs[kFigures + 1] = {};
  qb::Vec2 touch_point;

 private:
  void chooseFigure(int n);
  void startLine();
  void pullLine();
  void joinLine();
  // The line drawing of the line that starts at `dot`, made on first use.
  qb::DrawNode* lineDrawing(int dot);
  void hintAgainIn(float seconds);
};
