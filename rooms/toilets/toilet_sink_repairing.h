// toilet_sink_repairing: the washbasin popup of the toilets. A spray fades the basin's dirt to
// opacity 150 and brings out water drops (one per move, near the spray); a towel wipes the dirt to 0
// and the seventeen drops (one per move); a glue tube drawn onto the crack glues it along a fixed
// path. Then the spot under the basin opens the pipe jigsaw; 0.2 s after the jigsaw has popped the
// basin shows repaired and the popup pops itself 2.0 s later. A raised drop is marked (tag 5), so a
// drop whose drip fades it through 0 is never raised a second time. Releasing a tool mid-step sends
// it home; the next pick carries on. No cancel handler: a cancelled touch ends like a lift.
#pragma once

#include <string>

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class ParticleSystem;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern Hand_Indication* hand_toilet_sink;
extern setting_panel* setting_toilet_sink;

class toilet_sink_repairing : public qb::Layer {
 public:
  static constexpr int kDrops = 17, kTools = 3;
  static constexpr int kSpray = 1, kTowel = 2, kGlue = 3;
  static constexpr int kRaised = 5;     // a drop the spray has brought out
  static constexpr int kArmed = 10, kOpened = 15;

  static qb::Scene* createScene();
  ~toilet_sink_repairing() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void tool_end();
  void check_nepkin_done();
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // The rectangle of w x h (design units) whose lower-left corner is the centre of the node's box.
  static qb::Rect contactRect(const qb::Node* node, float w, float h);

  // --- state, read by tests (arrays indexed from 1) -------------------------------------------
  qb::Sprite* bg = nullptr;  // guard of the towel's clip
  qb::Sprite* sink = nullptr;
  qb::Sprite* crack = nullptr;
  qb::Sprite* glued_crack = nullptr;
  qb::Sprite* dirt = nullptr;
  qb::Sprite* drops[kDrops + 1] = {};
  qb::Sprite* tools[kTools + 1] = {};
  qb::Sprite* spray_handle = nullptr;
  qb::ParticleSystem* spray_particle = nullptr;
  qb::ParticleSystem* glue_particle = nullptr;
  qb::Sprite* spray_probe = nullptr;
  qb::Sprite* pipe_spot = nullptr;
  qb::Vec2 tool_home[kTools + 1];
  std::string tool_file[kTools + 1];
  bool is_holding = false;
  int selected_tool = 0;
  bool spray_done = false;
  bool dirt_wiped = false;
  bool drops_wiped = false;
  int wipe_count = 0;
  unsigned sound_id = 0;
  qb::Vec2 touch_pos;

 private:
  void startDrip(qb::Sprite* drop);
  void spray();
  void wipe();
  void glue();
  void endSpray();
  void glueDone();
  void pipeBack();
};
