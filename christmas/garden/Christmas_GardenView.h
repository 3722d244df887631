// Christmas_GardenView: Christmas room 2, the snowy school garden. Seven steps, each armed by the
// one before: 27 dust objects dragged into the bin that slid in (it leaves after the 27th); the
// snowman, the bench, the volleyball and the tree tapped in turn, each pushing its popup (the bench
// and the ball show repaired at the tap, under the popup; 1 s after each popup has popped the room
// sparkles and arms the next opener); the dressing popups' choices come back through the ten
// hand-over globals and dress the room's snowman and tree; a watering jug then comes in and its
// spout grows four plants (one plant a 0.5 s tick, the first in the order A, B, C, D that the spout
// last covered, so a plant left under the spout goes on growing after the jug is let go); last a
// panel of three garden items, each dragged onto its own shadow, and the level is complete.
// Openers answer only at tag 5; a tap on anything else falls through to the next test. A visit
// starts undressed whatever the hand-over globals still hold. A dust object or panel item that
// misses flies home; a panel item counts only on its own shadow.
#pragma once

#include "common/dustbin_phase.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Label;
class ParticleSystem;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

// The room's overlay and hint layer, set by its init() (cleared when the room goes).
extern setting_panel* Christmas_GardenView_Setting;
extern Hand_Indication* hndGardenView;

class Christmas_GardenView : public qb::Layer {
 public:
  static constexpr int kDust = 27, kPlants = 4, kPanelItems = 3, kStars = 3, kTreeDecorations = 4;
  static constexpr int kPlantA = 1, kPlantB = 2, kPlantC = 3, kPlantD = 4;
  // Tags: an opener armed or tapped; a grown plant, the finished jug and a filled shadow; a used item.
  static constexpr int kArmed = 5, kTapped = 6, kDone = 5, kUsed = 10;
  static constexpr uint8_t kLying = 255, kThrown = 250;  // a dust object's opacity
  enum class DragMode { Litter, WaterJug, PanelItem };
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();
  ~Christmas_GardenView() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void setIndication(float dt = 0);
  void checkWaterJug(float dt = 0);
  void PanelEntry();
  void Particle1(qb::Vec2 position, float delay, bool skip, int count);
  void ToolEntry();
  void appriciation();
  void Level_Finish() {}

  // The scene-class frame.
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable();
  void Tap_Sound();
  void wrong_appriciation();
  void menuCloseCallback();

  // --- state, read by tests (arrays are indexed from 1; entry 0 is unused) ------------------
  qb::Sprite* background = nullptr;
  qb::ParticleSystem* snowfall = nullptr;
  qb::Sprite* snowman_hands = nullptr;
  qb::Sprite* snowman_body = nullptr;
  qb::Sprite* snowman_scarf = nullptr;
  qb::Sprite* snowman_face = nullptr;
  qb::Sprite* snowman_eyes = nullptr;
  qb::Sprite* snowman_hat = nullptr;
  qb::Sprite* snowman_nose = nullptr;
  qb::Sprite* snowman_lips = nullptr;
  qb::Sprite* tree = nullptr;
  qb::Sprite* tree_stars[kStars + 1] = {};
  qb::Sprite* tree_decorations[kTreeDecorations + 1] = {};  // 1 ribbon, 2 star, 3 extras, 4 balls
  qb::Sprite* bench = nullptr;
  qb::Sprite* plants[kPlants + 1] = {};  // A, B, C, D
  qb::Sprite* volleyball = nullptr;
  qb::Sprite* dust[kDust + 1] = {};
  qb::Sprite* dustbin = nullptr;
  qb::Sprite* bin_front = nullptr;
  qb::Label* bin_counter = nullptr;
  qb::Sprite* water_jug = nullptr;
  qb::ParticleSystem* water_stream = nullptr;
  qb::Sprite* item_probe = nullptr;
  qb::Sprite* spout_probe = nullptr;
  qb::Sprite* panel = nullptr;
  qb::Sprite* shadows[kPanelItems + 1] = {};
  qb::Sprite* panel_items[kPanelItems + 1] = {};
  qb::ParticleSystem* sparkle = nullptr;
  dustbin_phase litter;  // the dust objects, the bin and its counter

  int remaining = kDust;
  int thrown_count = 0;
  int praise_count = 0;
  bool dragging = false;
  DragMode drag_mode = DragMode::Litter;
  int picked_object = 0;
  int picked_item = 0;
  qb::Vec2 object_homes[kDust + 1];
  qb::Vec2 item_homes[kPanelItems + 1];
  bool overlap[kPlants + 1] = {};
  int growth[kPlants + 1] = {};
  unsigned shower_id = 0;
  qb::Vec2 touch_point;

 private:
  void pickJug();
  void pickObject(int k);
  void pickItem(int k);
  void throwObject();
  void releaseJug();
  void dropItem();
  void wateredPlants();
  void wateringDone();
  void arrowAtNextPlant(float delay);
  void snowmanBack();
  void benchBack();
  void volleyballBack();
  void treeBack();
  void jugWaitingPulse();
  // Runs `then` on the room 1.0 s from now (held while a popup covers the room).
  void reportBack(void (Christmas_GardenView::*then)());
};
