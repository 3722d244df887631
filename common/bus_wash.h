// bus_wash: washing a bus body with a sponge, a shower and a towel, always in that order, on the
// same 59 spots. Each spot has a soap bubble (created hidden; the sponge lights it, the shower
// rinses it off) and a water drop at a point of its own (created at opacity 0 but not hidden; the
// shower sets it dripping, the towel wipes it away). A dirt overlay over the body fades
// 255 -> 192 (30th rinse) -> 127 (shower done) -> 87 (20th wipe) -> 47 (40th wipe) -> 0 (towel done).
// - One move event works at most one spot, the first in spot order that the tool reaches and that
//   is not yet in the tool's end state: the sponge and the towel by 30 x 30 contact squares (lower-
//   left corner at each box's centre, touching edges count), the shower through the stream probe's
//   whole box (finger + (-268, -125), turned 55 degrees, scaled 2 x 10), never under the finger.
// - The sponge's and the towel's clips play only while the room's sound-guard node runs nothing
//   (1.59 s and 0.79 s delays on it); the shower's clip loops from its pick to the release.
// - A release keeps the pass's count; a pass ends on its last spot (59 bubbles, 59 rinses, the
//   room's towel target), which stops its clip, sets its done flag, lets go of the tool and sets the
//   count back to 0; moves of that touch then do nothing.
// Each room keeps its tools, their entrances and exits, its pick rule and its hand-offs; it passes
// its values in a Config and its nodes in Parts (null nodes are skipped). Spots are numbered 1..59.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qb/fwd.h"
#include "qb/types.h"

class Hand_Indication;

class bus_wash {
 public:
  static constexpr int kSpots = 59;
  // The overlay's opacity steps.
  static constexpr int kRinsedHalf = 30;  // rinses that lower the overlay to 192
  static constexpr int kWipedFirst = 20;  // wipes that lower it to 87
  static constexpr int kWipedSecond = 40; // wipes that lower it to 47
  static constexpr uint8_t kOverlayStart = 255, kOverlayRinsedHalf = 192, kOverlayRinsed = 127,
                           kOverlayWipedFirst = 87, kOverlayWipedSecond = 47, kOverlayClean = 0;

  enum class Tool { None = 0, Sponge = 1, Shower = 2, Towel = 3 };
  enum class Step {
    Nothing,    // no tool held, or the tool reached no spot it can work
    Hit,        // one spot worked
    PassEnded,  // one spot worked, and it was the pass's last: the room's hand-off follows
  };

  // The towel's own picture changes once the count of wiped drops reaches `count`.
  struct ArtChange {
    int count = 0;
    std::string file;
  };

  struct Config {
    // The shower sprite stands at the finger plus `showerOffset`; while the finger's x is at or
    // left of `showerLimitX` its x is `showerXAtLimit` instead (the school bus holds it at 205).
    qb::Vec2 showerOffset;
    float showerLimitX = 205;
    float showerXAtLimit = 205;
    // Wiped drops that end the towel pass; with `clearDropsAtTowelEnd` the drops still left then
    // stop, go to opacity 0 and hide.
    int towelTarget = kSpots;
    bool clearDropsAtTowelEnd = false;
    std::vector<ArtChange> towelArt;
    // The shower's pick first stops the clip whose id the wash keeps.
    bool stopClipAtShowerPick = false;
  };

  // The room's nodes. The tools, probe, particles and overlay are held by the room's tree.
  struct Parts {
    qb::Node* guard = nullptr;  // the sound-guard node: a running action means a clip still plays
    qb::Sprite* overlay = nullptr;
    qb::Sprite* sponge = nullptr;
    qb::Sprite* shower = nullptr;
    qb::Sprite* towel = nullptr;
    qb::ParticleSystem* soap = nullptr;   // follows the sponge
    qb::ParticleSystem* water = nullptr;  // a child of the shower
    qb::Node* probe = nullptr;            // the shower's stream
    Hand_Indication* hint = nullptr;      // its skeleton hint is hidden by every hit (null: none)
  };

  // The spot table (design points); Vec2::ZERO outside 1..59.
  static qb::Vec2 bubblePoint(int n);
  static qb::Vec2 dropPoint(int n);

  // Adds bubble 1, drop 1, bubble 2, ... drop 59 to `parent` at `z` (after the bus art and the
  // overlay, so they draw above both). Drop scales are drawn x then y, sx and sy times 0.8..1.0.
  void addSpots(qb::Node* parent, int z = 0);
  void setUp(const Config& config, const Parts& parts);

  // The room picked `tool`: it is held from now on. The shower's water restarts (and shows) and
  // "Shower.ogg" starts looping. Tool::None is ignored.
  void pick(Tool tool);
  // One wash step of the held tool at `finger` (the room's node space).
  Step move(qb::Vec2 finger);
  // The finger is lifted: lets go of the held tool, stops the clip, and stops the soap (sponge) or
  // the water (shower). Returns the tool let go of, None when nothing was held.
  Tool release();

  bool held() const { return held_; }
  Tool tool() const { return tool_; }
  int count() const { return count_; }
  unsigned clipId() const { return clipId_; }
  bool done(Tool tool) const;
  bool allDone() const { return spongeDone_ && showerDone_ && towelDone_; }

  qb::Sprite* bubble(int n) const;  // null outside 1..59 or before addSpots
  qb::Sprite* drop(int n) const;
  const Config& config() const { return config_; }
  const Parts& parts() const { return parts_; }

 private:
  Step spongeStep(qb::Vec2 finger);
  Step showerStep(qb::Vec2 finger);
  Step towelStep(qb::Vec2 finger);
  void hideHint();
  void endPass();
  void setOverlay(uint8_t opacity);

  Config config_;
  Parts parts_;
  std::vector<qb::Sprite*> bubbles_;  // index n - 1
  std::vector<qb::Sprite*> drops_;
  bool held_ = false;
  Tool tool_ = Tool::None;
  int count_ = 0;
  unsigned clipId_ = 0;
  bool spongeDone_ = false, showerDone_ = false, towelDone_ = false;
};
