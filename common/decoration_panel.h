// decoration_panel: the decorating step that ends a few Christmas rooms. Two full-window panel
// layers take turns on screen: the category panel (a back and one button per category) and the
// option panel (a back, one thumb per option and a close button). A category tap swaps in the
// option panel showing that category's options; an option tap chooses it for the current
// category; the close button swaps the categories back. Once every category has had a choice, the
// falling stars play once. A room keeps its own counts, files, places, sounds and guard times in a
// Config, and does itself what a choice changes in the room, the praise and what completion leads
// to (a done button or the level-complete popup).
// - Each panel rests at its home, the origin, and waits at `away` (window units, not mapped); both
//   start away. A panel comes in with a back-out eased move and the entry clip, and leaves with a
//   back-in eased one.
// - Hits use each sprite's box in its panel's own space, so a panel that is away (or sliding) is hit
//   where it is drawn. A button that runs an action (a pulse) cannot be tapped: the thumb of the
//   current choice pulses without end, so it is never taken twice. Category taps (and, where the
//   Config says so, the close button) are also refused while the room's guard node runs an action;
//   an accepted one starts the guard's delay. Option taps never wait for the guard.
// - A room whose categories start chosen (firstChoice 1) shows that thumb pulsing at a category's
//   first opening, but only a tap on an option marks the category done.
// - Categories and options are numbered from 1; 0 means "none". An option tapped before any
//   category counts for no category.
#pragma once

#include <string>
#include <vector>

#include "qb/fwd.h"
#include "qb/types.h"

class decoration_panel {
 public:
  struct Config {
    int categories = 3;
    int options = 5;
    // The two panel layers: added to the room at this z (the option panel after the category one).
    int panelZ = 20;
    qb::Vec2 away;                               // where a panel waits, window units
    float moveTime = 0.3f;                       // each panel move
    std::string entrySound = "entry_Sound.mp3";  // as a panel starts coming in
    float swapDelay = 0.7f;                      // a category or close tap swaps the panels after this
    // Panel content, positions on the design grid (mapped), then moved by `shift` (window units).
    // Every sprite keeps scale 1 unless given.
    qb::Vec2 shift;
    std::string categoryBack;  // the category panel's back
    qb::Vec2 categoryBackAt;
    std::string categoryPicture;       // category button c: this with c ("..._%d_1.png")
    std::vector<qb::Vec2> categoryAt;  // button c at categoryAt[c - 1]
    std::string optionBack;
    qb::Vec2 optionBackAt;
    float optionBackScaleX = 1;
    // Option thumb n while category c is current: this with c, then n ("..._%d_%d.png").
    std::string optionPicture;
    int firstOptionsCategory = 1;    // the category whose thumbs show before the first category tap
    std::vector<qb::Vec2> optionAt;  // thumb n at optionAt[n - 1]
    std::string closePicture = "Christmas_SDV_Close.png";
    qb::Vec2 closeAt;
    // Taps.
    std::string clickSound = "general_click.mp3";  // every accepted tap
    float guardSeconds = 1;                        // the guard's delay after an accepted category tap
    bool closeUsesGuard = true;                    // the close button waits for the guard and starts it too
    // The pulse: a scale to (sx + 0.1, sy - 0.1) and back, each half this long.
    float pulseHalf = 0.3f;
    int firstChoice = 0;  // each category's chosen option at the start (0: none)
    // Completion: the stars burst at this window point on the room, with this clip.
    std::string stars = "fallingstar.plist";
    qb::Vec2 starsAt{512, 512};
    int starsZ = 3;
    std::string endSound = "ending particle.mp3";
  };

  // Builds both panels on `room`, away. `guard` is the room's busy-guard node (null: no guard).
  void setUp(const Config& config, qb::Node* room, qb::Node* guard);

  // The swaps: the categories come in after `delay` + the move time while the options leave after
  // `delay`, and the mirror.
  void bringCategories(float delay);
  void bringOptions(float delay);

  // The three tests of a touch's start, each run whatever the others did, in this order; `world` is
  // the touch in GL (world) points. Each plays the click when it accepts.
  // A category tap: the guard starts; the thumbs stop and take scale 1; the current choice of that
  // category (if any) pulses without end; the button pulses once; the options come in; the thumbs
  // show that category's pictures. Returns the category, 0 when none was taken.
  int tapCategory(qb::Vec2 world);
  // An option tap: the thumbs stop and take scale 1; the option becomes the current category's
  // choice and the category is done; its thumb pulses without end. Returns the option, 0 when none.
  // The room then applies the choice and calls finish().
  int tapOption(qb::Vec2 world);
  // The close button: it pulses once and the categories come back. True when taken.
  bool tapClose(qb::Vec2 world);

  // True once, on the first call after which every category is done: the stars burst on the room
  // and the end clip plays. Later calls do nothing and return false.
  bool finish();

  int current() const { return current_; }
  int chosen(int category) const;  // 0 outside 1..categories
  bool done(int category) const;
  bool allDone() const;
  bool complete() const { return complete_; }
  const Config& config() const { return config_; }

  qb::Layer* categoryPanel() const { return categoryPanel_; }
  qb::Layer* optionPanel() const { return optionPanel_; }
  qb::Sprite* categoryBack() const { return categoryBack_; }
  qb::Sprite* optionBack() const { return optionBack_; }
  qb::Sprite* categoryButton(int c) const;  // null outside 1..categories
  qb::Sprite* optionButton(int n) const;    // null outside 1..options
  qb::Sprite* closeButton() const { return close_; }
  qb::ParticleSystem* starsBurst() const { return starsBurst_; }  // null until finish()
  std::string optionFile(int category, int option) const;

 private:
  void bringIn(qb::Node* panel, float delay);
  void sendAway(qb::Node* panel, float delay);
  void pulse(qb::Node* node, int times);
  bool guardBusy() const;
  void startGuard();
  void resetThumbs();

  Config config_;
  qb::Node* room_ = nullptr;
  qb::Node* guard_ = nullptr;
  qb::Layer* categoryPanel_ = nullptr;
  qb::Layer* optionPanel_ = nullptr;
  qb::Sprite* categoryBack_ = nullptr;
  qb::Sprite* optionBack_ = nullptr;
  std::vector<qb::Sprite*> categoryButtons_;  // index c - 1
  std::vector<qb::Sprite*> optionButtons_;    // index n - 1
  qb::Sprite* close_ = nullptr;
  qb::ParticleSystem* starsBurst_ = nullptr;
  int current_ = 0;
  std::vector<int> chosen_;  // index c; entry 0 takes an option tapped before any category
  std::vector<bool> done_;   // index c
  bool complete_ = false;
};
