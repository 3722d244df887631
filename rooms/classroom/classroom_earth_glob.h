// classroom_earth_glob: the classroom's globe repair popup. The child drags the glue tube onto the
// crack (its box meeting an 80 x 80 square that reaches up and right from either piece's slot); the
// tube then runs along the crack by itself while input is frozen, dims and goes home, and the two
// missing pieces light up. Each piece dropped with its box meeting the 30 x 30 square at its slot
// clicks in; anything else goes straight home with its thumb picture. Once both are in, the globe
// spins through its twenty frames and the popup pops its scene 6.1 s after the second piece.
#pragma once

#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"

class setting_panel;
class Hand_Indication;

class classroom_earth_glob : public qb::Layer {
 public:
  static constexpr int kTools = 3;       // 1 glue tube, 2 piece A, 3 piece B
  static constexpr int kCrackSteps = 14;
  static constexpr int kGlobeFrames = 20;

  static qb::Scene* createScene();
  ~classroom_earth_glob() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void tool_end();
  void play_animation();
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // Nodes (tools, slots and the arrow points indexed 1..3; pieces only have slots).
  qb::Layer* panel_layer = nullptr;
  qb::Sprite* panel_picture = nullptr;
  qb::Sprite* whole_globe = nullptr;
  qb::Sprite* cracked_globe = nullptr;
  qb::Sprite* stand = nullptr;
  qb::Sprite* tools[kTools + 1] = {};
  qb::Sprite* slot_sprites[kTools + 1] = {};  // 2 and 3 only; shown = filled
  qb::ParticleSystem* glue_particle = nullptr;

  bool touching = false;
  int held_tool = 0;
  int held_z = 0;
  qb::Vec2 touch_point;

 private:
  void startGlueRun();
  void finishGlueRun();
  void placePiece();
  void finale();
};

extern setting_panel* classroom_earth_setting;
extern Hand_Indication* classroom_earth_hand;
