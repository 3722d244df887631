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
// Positions passed as design points are mapped by common/design.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/erase_layer.h"
#include "qb/fwd.h"
#include "qb/ref.h"
#include "qb/types.h"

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

}  // namespace board_drawing
