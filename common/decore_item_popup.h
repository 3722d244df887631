// decore_item_popup: the dressing popups' design. On a board over the room's picture the child
// dresses an object part by part. A row of category buttons (one per part) grows in 1 s after the
// popup opens; a category tap swaps the row for that category's five item pictures and a close
// button, and blocks new touches for 1 s (the busy guard: a delay on the first background); an item
// tap dresses the part with the item's picture, writes the item number into the part's hand-over
// global, sparkles and pulses the item; the close button brings the row back. Done (opacity 150)
// lights at 255 once every category has had a choice, and its tap pops the popup. Every fourth
// choice, counted over all categories, speaks a praise. Each popup keeps its own object pictures,
// files, places and globals and passes them in a Config; it adds its own pictures between the
// backdrop and the board frame. Edge cases: a node at scale 0 has an empty box and is never hit, so
// nothing answers before the row has grown in; within one visit to a category the current item
// cannot be chosen again, and reopening the category clears it, so the same picture dresses the part
// again; a category outside 1..n dresses nothing. Positions are design points; "h, v" scales are the
// design factors.
#pragma once

#include <string>

#include "qb/fwd.h"
#include "qb/types.h"

class setting_panel;

class decore_item_popup {
 public:
  static constexpr int kItems = 5;
  static constexpr int kMaxCategories = 6;
  static constexpr float kGuardSeconds = 1.0f;
  // The five item slots, index 1..5 (entry 0 unused).
  static const qb::Vec2 kSlots[kItems + 1];

  struct Config {
    int categories = kMaxCategories;  // 1..kMaxCategories
    std::string popupBack;            // the board's picture under the object
    std::string buttonPattern;        // category button c: one %d, the category
    qb::Vec2 buttonAt[kMaxCategories + 1];
    std::string itemPattern;  // item j of category c: two %d, c then j
    std::string partPattern;  // part c dressed with item j: two %d, c then j
    // The category whose choice restarts the two fixed bursts instead of moving burst A onto the
    // part (0: none).
    int fixedBurstsCategory = 0;
    // The hand-over global each category writes (null: none).
    int* chosenGlobal[kMaxCategories + 1] = {};
  };

  void setUp(const Config& config);
  const Config& config() const { return config_; }

  // --- building, in the popup's order -------------------------------------------------------
  // The background (stretched; the busy guard), a second one at scale 1, the snowfall, the dim,
  // the board back and the popup back.
  void addBackdrop(qb::Node* popup);
  // The board frame over the object.
  void addBoardFrame(qb::Node* popup);
  // The category buttons at scale 0 (their rest scale is h, v).
  void createMainPanel(qb::Node* popup);
  // The close button and every category's five items at scale 0.
  void createItemPanel(qb::Node* popup);
  // The three star bursts (z 15, stopped): A parked, B at (385, 455), C at (665, 460).
  void addBursts(qb::Node* popup);
  // Done at opacity 150 (z 10), growing from 0 to 1.0 in 1.0 s.
  void addDoneButton(qb::Node* popup);
  // The object's picture that category c dresses (hidden until its first choice).
  void setPart(int c, qb::Sprite* part);

  // --- the play ------------------------------------------------------------------------------
  // The row grows in with "Panel Entry.mp3".
  void StartingEffect();
  // The row vanishes; the close button and the current category's items grow in.
  void MainItemSelectAction();
  // Every item and category button stops and goes to scale 0.
  void resetAllItem();
  // The items vanish, the close button folds and the row grows back; no current item.
  void CloseButtonAction();
  // Dresses the current category's part with the current item (see the header comment).
  void changeTextureItem(setting_panel* overlay);
  // The popup's touch-began rule at `point` (the layer's own point).
  void touchBegan(qb::Vec2 point, setting_panel* overlay);

  // --- state, read by tests (indexed from 1) ------------------------------------------------
  int currentCategory() const { return current_category_; }
  int currentItem() const { return current_item_; }
  bool chosen(int c) const { return c >= 1 && c <= config_.categories && chosen_[c]; }
  bool doneLit() const { return done_lit_; }
  int praiseCount() const { return praise_count_; }
  qb::Sprite* guard() const { return background_; }
  qb::Sprite* button(int c) const;
  qb::Sprite* item(int c, int j) const;
  qb::Sprite* part(int c) const;
  qb::Sprite* closeButton() const { return close_; }
  qb::Sprite* doneButton() const { return done_; }
  qb::ParticleSystem* burst(int k) const;  // 1 A, 2 B, 3 C

 private:
  bool busy() const;
  int categories() const { return config_.categories; }

  Config config_;
  int current_category_ = 1;
  int current_item_ = 0;
  bool chosen_[kMaxCategories + 1] = {};
  bool done_lit_ = false;
  int praise_count_ = 0;
  qb::Sprite* background_ = nullptr;
  qb::Sprite* buttons_[kMaxCategories + 1] = {};
  qb::Sprite* items_[kMaxCategories + 1][kItems + 1] = {};
  qb::Sprite* parts_[kMaxCategories + 1] = {};
  qb::Sprite* close_ = nullptr;
  qb::Sprite* done_ = nullptr;
  qb::ParticleSystem* bursts_[4] = {};
};
