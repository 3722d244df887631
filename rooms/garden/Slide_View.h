// Slide_View: the slide repair popup the garden's hammer opens. A panel on the left holds four tools,
// taken in any order: the cobweb cleaner wipes the cobweb (patch 1), the hammer knocks the loose
// slide part 3 into place, the scratch remover rubs patches 2 and 3, the spray sprays patches 4-6
// (-5 a move, -15 for the spray). A tool whose job is done turns grey (a touch says "wrong_item.ogg"
// and shakes it); when all four are grey and home, the final burst plays and the popup pops itself
// once. Edge cases: a tool still wobbling or flying home cannot be taken; a released tool keeps its
// patches' progress; the hammer's hit ends its hold at once, and its fix 0.8 s later sends the hammer
// home by itself, leaving a tool taken meanwhile, its loop clip and its particles alone. Slide part 4 has no place (it lies below the window's lower-left
// corner); the hammer tests it after part 3, and the hammer is grey after its first fix.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class ParticleSystem;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern Hand_Indication* Slide_Hint;
extern setting_panel* Slide_setting;

class Slide_View : public qb::Layer {
 public:
  static constexpr int kParts = 4, kPatches = 6, kTools = 4;
  static constexpr int kCobweb = 1, kHammer = 2, kScratch = 3, kSpray = 4;
  static constexpr uint8_t kLoose = 255, kFixed = 254;
  static const qb::Color3B kDone;

  static qb::Scene* createScene();
  static Slide_View* create();
  ~Slide_View() override;

  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Texture_Change(int tool);
  void Point_Rect_Create();
  void Sub_Hint_For_Tool();
  void Tool_End();
  void View_Complete();
  void appriciation();

  bool isDone(int tool) const;  // grey

  // --- state, read by tests (arrays indexed from 1) -------------------------------------------
  qb::Sprite* parts[kParts + 1] = {};
  qb::Sprite* sound_guard = nullptr;  // the dim sheet; its delay blocks a restart of "Web_Clean.ogg"
  qb::Sprite* board = nullptr;
  qb::Sprite* tools[kTools + 1] = {};
  qb::Sprite* panel_picture = nullptr;
  qb::Sprite* patches[kPatches + 1] = {};
  qb::Sprite* touch_probe = nullptr;
  qb::Layer* panel_layer = nullptr;
  qb::Sprite* ellipses[kTools + 1] = {};
  qb::Vec2 tool_homes[kTools + 1];
  qb::Vec2 tool_place;
  qb::Rect contact_box;
  int z_counter = 5;
  int current_tool = 0;
  int last_tool = 0;
  unsigned loop_sound = 0;
  qb::ParticleSystem* cobweb_dust = nullptr;
  qb::ParticleSystem* scratch_dust = nullptr;
  qb::ParticleSystem* spray_mist = nullptr;
  qb::Vec2 touch_point;
  bool ending = false;  // the final burst has started; the pop is on its way

 private:
  void take(int tool);
  void cobwebMove();
  void scratchMove();
  void sprayMove();
  void hammerMove();
  void fixPart(int part);
  // Patch `patch` lowered by `rate`; true when that brought it to 0.
  bool rub(int patch, int rate);
  void finishTool(int tool);
  // A tool's return home (an eased 0.2 s move), then the hints hide and the end is checked.
  void sendHome(int tool);
  qb::Vec2 panelPoint_;  // the touch in the panel layer's space
};
