// board_drawing: the chalkboard popups' design. The child wipes the board's dust off a canvas with
// a duster (an erase brush; hidden cells count the wipe), then draws on it with coloured chalks (a
// tinted paint brush); Done and Delete light up once the drawing has passed a few cells, and Done
// saves the board pictures. Each popup keeps its own pictures, places, counts and files and passes
// them in a Config; these functions only apply the shared steps:
// - the hidden cells are an erase_layer::ProbeDots grid in the layer's own points, unmapped;
// - brushes: the duster's eraser (3 x 4 stamps, 40 above the finger) and the chalk's paint
//   (1.2 x 1.2 stamps at the popup's own offset), both of "dummy_dot.png";
// - light_buttons: a dim (opacity 150) Delete and Done go to 255, and Done starts pulsing to 1.1 of
//   the design scale and back, 0.2 s each way, without end; lit buttons are left alone;
// - tool_home: a tool jumps home in 0 s and then takes its resting picture and z;
// - chalks_enter: the duster leaves in 0.2 s and chalk k drops in after 0.2 + 0.2 k s with the
//   put sound, bounces and jumps once, and settles at the design scale;
// - save_pictures: the popup captured unsqueezed (the squeeze comes back right after) into the
//   capture file, then the capture cut to the mask (cut_to_mask) into the cut file and, centred on
//   a window-sized canvas and the right way up, into the board file; a failed capture saves nothing.
//   A popup that keeps the three render textures of its last save (until the next save or until
//   it goes) passes a Saved to be filled; without one they go once nothing else holds them.
// - Board: the touch handling of the board (see the class).
// Positions passed as design points are mapped by common/design.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/erase_layer.h"
#include "qb/fwd.h"
#include "qb/ref.h"
#include "qb/types.h"

class Hand_Indication;
class setting_panel;

namespace board_drawing {

struct Config {
  // Pictures and places of the tools (design points).
  qb::Vec2 dusterAway;  // where the duster leaves to when the chalks come in
  std::string putSound = "Put_Sound.ogg";
  float putSoundTime = 0.29f;
  // The board pictures.
  std::string captureFile;      // the whole popup
  std::string maskFile;         // the board's shape
  qb::Vec2 maskAt{512, 384};    // window points
  float cutDx = 0, cutDy = 45;  // the mask's centre lies over picture point mask + (dx, -dy)
  std::string cutFile = "ScreenSort1.png";
  std::string boardFile = "ScreenShot2.png";
  // Run around the capture (a popup that hides a part of itself in the picture); may be empty.
  std::function<void()> beforeCapture, afterCapture;

  // The tools under the finger (the Board's).
  std::string dusterPicture, heldDusterPicture;  // the duster at rest and in the hand
  std::string heldChalkPicture;                  // a taken chalk; a "%d" in it takes the chalk's number
  std::string restingChalkPicture;               // a let-go chalk; empty: it keeps its held picture
  bool tintTakenChalk = false;                   // a taken chalk is tinted its colour again
  qb::Vec2 chalkOffset;                          // the chalk brush's offset
  int wipeCells = 99;                            // the wipe ends when the count passes this
  int lightCells = 3;                            // a stroke lights Done and Delete from this count
  // Done tapped while lit (after its tap sound, its dimming and the pulse's end): the popup's save
  // and close. With `chalkUnderDone` the same touch may still take a chalk under it; otherwise the
  // touch ends there.
  std::function<void()> done;
  bool chalkUnderDone = false;
};

// The render textures of one save (any may be null: a failed capture makes none).
struct Saved {
  qb::RefPtr<qb::RenderTexture> capture, cut, board;
};

erase_layer::Brush duster_brush();
erase_layer::Brush chalk_brush(qb::Vec2 offset);

void light_buttons(qb::Sprite* done, qb::Sprite* del);
void tool_home(qb::Sprite* tool, qb::Vec2 home, const std::string& picture, int z);
// `chalks` and `homes` (design points) are indexed 1..n.
void chalks_enter(const Config& config, qb::Sprite* duster, qb::Sprite* const chalks[], const qb::Vec2 homes[], int n);

// The cut described above: saves the cut file and the board file and returns the cut, flipped the
// right way up at the mask's position (not added anywhere); null when a sprite is missing. The
// board picture is drawn on `board` (a new window-sized masked_picture::canvas) when given.
qb::Sprite* cut_to_mask(const Config& config, qb::Sprite* picture, qb::Sprite* mask, float dx, float dy,
                        qb::RenderTexture* board = nullptr, Saved* kept = nullptr);
// Empties the texture cache, captures `popup` and saves the three pictures (see above). Returns the
// cut (not added anywhere), null when the capture failed.
qb::Sprite* save_pictures(const Config& config, qb::Layer* popup, Saved* kept = nullptr);

// The board's touch handling, the same in every board popup. The popup makes its nodes and hands
// them in as Parts (a view of its arrays, indexed 1..chalkCount with entry 0 unused; nothing is
// owned); the Board keeps the hidden cells, the two brushes, the count, the tool in the hand and the
// last rubbing clip's id.
// - A touch's start, in this order: a lit Done (Config::done); else a lit Delete, which sets the
//   count to 0, dims both buttons (Done stops pulsing), clears the canvas, empties the unused
//   textures and gives every cell back; else the duster when it runs no action. Then the first idle
//   chalk under the finger (not after Done unless Config::chalkUnderDone). A taken tool hides the
//   overlay's panel, plays the tap, is raised to z 100 and takes its held picture; the duster also
//   brings the rub hint to (500, 426) after 0.1 s.
// - A move with the duster: it rides 60 above the finger and erases, each newly met cell counting
//   under the guarded "sponge.ogg" (1.59 s); the cell that takes the count past wipeCells ends the
//   wipe then and there (the count back to 0, the tool let go, the hand's sparkle at `sparkleAt`, the
//   duster home, the canvas clear, every cell back, the chalks in) and the rest of that move counts
//   nothing. With a chalk: it rides the finger, the probe shrinks to 0.3, the chalk paints in its
//   colour (a stamp lights the buttons once the count is at lightCells; the count it sees is the
//   earlier moves') and every newly met cell counts, under the guarded "pencil_color.ogg" (1.36 s).
// - A touch's end stops the last clip and shows the panel; a held duster jumps home (tool_home), a
//   held chalk goes home at z 1 (with its resting picture, when there is one). The tool kind and
//   chalk number stay as they were.
// A move without a tool in the hand changes nothing.
class Board {
 public:
  enum Tool { kNoTool = 0, kDuster = 1, kChalk = 2 };

  struct Parts {
    qb::Node* popup = nullptr;  // touches are taken into its space, where all the nodes below live
    qb::Sprite* duster = nullptr;
    qb::Vec2 dusterHome;  // design point
    qb::Sprite* const* chalks = nullptr;
    const qb::Vec2* chalkHomes = nullptr;  // design points
    const qb::Color3B* chalkColours = nullptr;
    int chalkCount = 0;
    qb::Sprite* done = nullptr;
    qb::Sprite* del = nullptr;
    qb::Sprite* probe = nullptr;     // moved onto each stamp; its box counts the cells
    qb::Node* soundGuard = nullptr;  // its running delay withholds the rubbing clips
    qb::RenderTexture* canvas = nullptr;
    qb::SkeletonAnimation* hint = nullptr;
    setting_panel* const* overlay = nullptr;  // the popup's globals, read at each use (may hold null)
    Hand_Indication* const* hand = nullptr;
    qb::Vec2 sparkleAt;  // window point
  };

  // Keeps the popup's values and nodes and makes the two brushes; the cells are made by the popup.
  void setUp(const Config& config, const Parts& parts);
  erase_layer::ProbeDots& cells() { return cells_; }
  const erase_layer::ProbeDots& cells() const { return cells_; }

  void began(qb::Touch* touch);
  void moved(qb::Touch* touch);
  void ended(qb::Touch* touch);

  // One duster segment of the last move, erased; the probe is left on its last stamp.
  void eraseStroke();
  // One chalk segment of the last move, painted.
  void chalkStroke();
  // The wipe's end (see above).
  void wipeEnd();
  // The duster leaves and the chalks drop in (chalks_enter).
  void chalksEnter();

  const Parts& parts() const { return parts_; }
  int count() const { return count_; }
  Tool tool() const { return tool_; }
  int chalk() const { return chalk_; }
  bool holding() const { return holding_; }

 private:
  qb::Sprite* chalkAt(int k) const { return k >= 1 && k <= parts_.chalkCount ? parts_.chalks[k] : nullptr; }
  void rubSound(const char* clip, float guard);

  Config config_;
  Parts parts_;
  erase_layer::ProbeDots cells_;
  erase_layer::Brush dusterBrush_, chalkBrush_;
  int count_ = 0;
  Tool tool_ = kNoTool;
  int chalk_ = 0;
  bool holding_ = false;
  unsigned clip_ = 0;      // the last rubbing or drawing clip
  qb::Vec2 point_;         // the touch in the popup's space
  qb::Vec2 now_, before_;  // the last move's window points
};

}  // namespace board_drawing
