// dustbin_phase: the litter step that several rooms open with. The room's litter lies on the floor;
// a touch lifts the lowest-numbered piece whose box meets the touch probe's box, the piece follows
// the finger, and on release it either goes into the bin (its box meets the bin's box) or flies
// home. A binned piece becomes a child of the bin, lands on a random spot inside it, is tagged 10 at
// opacity 250 and can never be lifted again; the bin's counter label counts down. The bin comes in
// and leaves by a timeline of its own. Each room keeps its own pieces, positions, files and sounds
// and passes its values in a Config; the room still plays its own sounds and hints around these
// calls. A room may instead take litter on a fixed area of its own, send a miss home at once, lift
// by tag alone, keep a binned piece's opacity and running actions, play the bin's clips after its
// moves, leave without the turn, and pulse the counter unevenly (Config, last block); lift the piece
// under the finger itself (pieceAt) and let a binned piece rise above the bin's mouth before it
// settles (landRises). Pieces are numbered from 1 in the order they were added; 0 means "none".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qb/fwd.h"
#include "qb/types.h"

class dustbin_phase {
 public:
  static constexpr int kThrownTag = 10;           // a piece already in the bin
  static constexpr uint8_t kLiftable = 255;       // only pieces at this opacity can be lifted
  static constexpr uint8_t kThrownOpacity = 250;  // a piece in the bin
  static constexpr int kZBeforeLift = -2147483647 - 1;  // a `missZ`: back to the z before the lift

  struct Config {
    // The bin's arrival: a move to `binArrival`, back-out eased or plain, with an optional
    // SoundAction alongside ("" for none).
    qb::Vec2 binArrival;
    float binArrivalTime = 0.5f;
    bool binArrivalEased = true;
    std::string binArrivalSound;
    float binArrivalSoundTime = 0.24f;
    // The bin's exit: it turns upright, then moves to `binExit`.
    qb::Vec2 binExit;
    float binTurnTime = 0.5f;
    float binExitTime = 0.5f;
    // Lifting: also refused while the bin runs any action (it is still moving in or out).
    bool liftOnlyWhileBinIdle = false;
    // Dragging: the held piece sits at the finger plus this offset, raised to `heldZ`.
    qb::Vec2 dragOffset{0, 70};
    int heldZ = 1000;
    // Binning: the piece enters the bin at `dropPoint` (bin units, at z `binZ`), then jumps to
    // (landX + r1 mod landXSpan, landY + r2 mod landYSpan), r1 and r2 two uniform 32-bit draws,
    // x first, while turning by `spin` degrees.
    qb::Vec2 dropPoint;
    int binZ = -1;
    int landX = 0, landXSpan = 1, landY = 0, landYSpan = 1;
    float jumpTime = 0.2f;
    float jumpHeight = 10;
    float spin = 180;
    // The counter label pulses to `labelPulseScale` and back to `labelRestScale`.
    float labelPulseScale = 1.2f, labelPulseUp = 0.3f, labelPulseBack = 0.1f, labelRestScale = 1.0f;
    // A miss: the piece moves home in `missTime`, then takes z `missZ` (kZBeforeLift: the z it
    // had before it was lifted).
    float missTime = 0.2f;
    int missZ = 1;
    // Rooms whose litter is dropped onto a fixed area of the room rather than onto the bin, or that
    // handle their pieces differently; the defaults keep the rules above.
    // The drop target: this rectangle of the room's space when it has a size, else the bin's box.
    qb::Rect dropArea;
    // A miss puts the piece home and at z `missZ` at once instead of flying home.
    bool missAtOnce = false;
    // Liftable by tag alone (any piece not tagged thrown), whatever its opacity. A binned piece is
    // never lifted again either way.
    bool liftByTag = false;
    // A binned piece's opacity (-1 leaves it as it is).
    int thrownOpacity = kThrownOpacity;
    // A binned piece keeps the actions it runs (a pulse goes on inside the bin).
    bool keepActionsInBin = false;
    // A binned piece also shrinks to this uniform scale during its jump (0 keeps its scale).
    float landScale = 0;
    // The bin's arrival clip plays once the move has ended instead of alongside it.
    bool binArrivalSoundAfter = false;
    // The bin leaves without turning upright first; its exit move eases back out; a clip
    // ("" for none) plays once the exit move has ended.
    bool binExitTurns = true;
    bool binExitEased = false;
    std::string binExitSound;
    float binExitSoundTime = 0.24f;
    // The counter label's y scales when they differ from its x scales (0: the same as x).
    float labelPulseScaleY = 0, labelRestScaleY = 0;
    // A binned piece first moves to `landRise` (bin units) in `landRiseTime` and takes z `landRiseZ`;
    // then, in `jumpTime`, it moves straight to its landing spot, turns to `spin` degrees (not by
    // them) and shrinks to `landScale` (0 keeps its scale). No jump.
    bool landRises = false;
    qb::Vec2 landRise;
    float landRiseTime = 0.2f;
    int landRiseZ = 1;
    // Called once a piece that flew home after a miss is there and has its z-order (not for a miss
    // sent home at once; none when empty).
    std::function<void()> missHome;
  };

  enum class Drop { None, Binned, Missed };

  // `bin` and `counter` are held by the room's tree; the phase keeps plain pointers to them.
  void setUp(const Config& config, qb::Sprite* bin, qb::Label* counter);
  // Adds the next piece (number pieces() + 1) lying at `home`; the room has already added the
  // sprite where it belongs. The litter left starts at the number of pieces.
  int addPiece(qb::Sprite* piece, qb::Vec2 home);

  int pieces() const { return int(pieces_.size()); }
  qb::Sprite* piece(int n) const;  // null outside 1..pieces()
  qb::Vec2 home(int n) const;
  qb::Sprite* bin() const { return bin_; }
  qb::Label* counter() const { return counter_; }
  const Config& config() const { return config_; }

  // The bin's timelines (they run on the bin): in by the arrival settings, out by the exit ones.
  void binIn();
  void binOut();

  // The lowest-numbered piece at opacity 255 (or, lifting by tag, not thrown) whose box meets
  // `probeBox` (the room's space); 0 when none, or when the bin is busy and the room lifts only
  // while it is idle.
  int pieceUnder(const qb::Rect& probeBox) const;
  // The same for the piece whose box holds `point` (the room's space), edges included.
  int pieceAt(qb::Vec2 point) const;
  // Takes piece n in hand: raised to the held z-order. Ignored outside 1..pieces().
  void lift(int n);
  int held() const { return held_; }
  // Keeps the held piece at the finger plus the drag offset.
  void drag(qb::Vec2 finger);
  // The drop rule for the held piece: into the bin when its box meets the bin's box (or the drop
  // area) and it is not binned yet, else home. Nothing is held afterwards. None when nothing was
  // held.
  Drop drop();
  // Moves piece n into the bin at the drop point (kept alive across the move; its actions stop).
  void moveIntoBin(int n);

  int left() const { return left_; }
  int binned() const { return binned_; }
  bool allBinned() const { return binned_ >= pieces(); }
  // The lowest-numbered piece not yet in the bin (by tag), 0 when all are in.
  int firstLoose() const;
  // Where the last binned piece landed, in bin units.
  qb::Vec2 landing() const { return landing_; }

 private:
  int firstLiftable(const std::function<bool(const qb::Rect&)>& under) const;

  Config config_;
  qb::Sprite* bin_ = nullptr;
  qb::Label* counter_ = nullptr;
  std::vector<qb::Sprite*> pieces_;  // index n - 1
  std::vector<qb::Vec2> homes_;
  int held_ = 0;
  int heldFromZ_ = 0;  // the held piece's z before the lift
  int left_ = 0;
  int binned_ = 0;
  qb::Vec2 landing_;
};
