// The masked picture: a drawing screen turns what the child drew into picture files.
// - capture draws a node at its own place (its local transform, its parent taken as the picture's
//   origin) into a new render texture and saves it under a bare name in the writable folder.
// - capture and cut draw on the frames to come (RenderTexture::drawNodeLater): a capture that is cut
//   and copied at once is drawn on the next frame, the cut on the one after and the copy on the one
//   after that, so no frame waits for the drawing of one to draw the next; a saved picture is still
//   the picture as it was asked for, and the screen shows each from the frame after its drawing.
// - cut lays `picture` under `mask` so that the mask's centre covers the picture's own point
//   (mask position + (dx, -dy)) counted from the picture's lower-left corner, and draws both into a
//   new render texture of the mask's size (cut to whole pixels): the mask's pixels are copied with
//   their alpha (blend ONE, ZERO, nearest filtering on its texture) and the picture's are multiplied
//   by that alpha (blend DST_ALPHA, ZERO). The result is the picture cut to the mask's shape,
//   transparent wherever the mask is. Picture and mask get their positions back before it returns.
// Orientation follows the render texture's rule: a sprite of a texture's picture shows it upside
// down unless flipped in y. Each screen keeps its own file names, masks and offsets; a failed save
// leaves no new file and is only logged by the engine. Null sprites give null results.
#pragma once

#include <string>

#include "qb/fwd.h"
#include "qb/types.h"

namespace masked_picture {

// A new w x h render texture at (w / 2, h / 2) holding `node` as drawn now, saved as `file`
// (skipped when `file` is empty). Autoreleased; null when `node` is null.
qb::RenderTexture* capture(qb::Node* node, const std::string& file, int w = 1024, int h = 768);
// The same into `canvas`, a new (transparent) render texture from canvas(); null when either is
// null. Making the canvas before an earlier capture is used lets the making overlap that
// capture's drawing, which the driver carries out on its own threads.
qb::RenderTexture* capture_into(qb::RenderTexture* canvas, qb::Node* node, const std::string& file);
qb::RenderTexture* canvas(int w = 1024, int h = 768);

// The cut described above; an autoreleased render texture of the mask's size, or null when a
// sprite is missing or the mask has no size.
qb::RenderTexture* cut(qb::Sprite* picture, qb::Sprite* mask, float dx, float dy);

// Asks ahead for the storage of two saves' render textures (of each save two w x h ones, the capture
// and the copy of the cut on a canvas, and one of the mask's size, the cut), made on the frames that
// follow, so that the frame of a save does not allocate and clear them. The second save is made
// while the first one's capture and cut are still shown, and has its copy's storage back; from the
// third on, what the saves before gave back serves.
void keep_storage_aside(qb::Size mask, int w = 1024, int h = 768);

}  // namespace masked_picture
