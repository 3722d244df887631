/*
 * Builds a panel of five picture frames and turns a tap on one into a single choice. The caller
 * owns the sprite arrays and the picked flag: build fills the arrays, and pick reads the frames
 * and sets the flag, so build must run first.
 */
#include "rooms/art_craft/art_craft_chooser.h"

#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/scene_helpers.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/sprite.h"

using namespace qb;

namespace art_craft_chooser {

namespace {

const Vec2 kFrameAt[kFrames + 1] = {{}, {305, 509}, {505, 508}, {705, 505}, {405, 277}, {605, 282}};

}  // namespace

Sprite* build(Layer* panel_layer, Vec2 panelAt, Sprite* frames[], Sprite* pictures[], const char* pictureFile) {
  const Design d;
  Sprite* panel = Sprite::create("paint_popup_panal.png");
  panel->setPosition(panelAt);
  panel_layer->addChild(panel);
  // Both arrays need kFrames + 1 slots, as slot 0 is left untouched.
  for (int n = 1; n <= kFrames; ++n) {
    frames[n] = Sprite::create("thumb_frame_blue.png");
    panel_layer->addChild(frames[n]);
    pictures[n] = Sprite::create(numbered(pictureFile, n));
    const Size frame = frames[n]->getContentSize();
    // The picture is the frame's child, so this is in the frame's own space: a 200 x 160 frame
    // centres it at (100, 80).
    pictures[n]->setPosition(frame.width / 2, frame.height / 2);
    frames[n]->addChild(pictures[n]);
  }
  for (int n = 1; n <= kFrames; ++n) frames[n]->setPosition(d.at(kFrameAt[n]));
  return panel;
}

int pick(Sprite* const frames[], Vec2 inPanel, bool& picked, Hand_Indication* hand, const std::function<void()>& then) {
  const Design d;
  int chosen = 0;
  for (int n = 1; n <= kFrames; ++n) {
    Sprite* frame = frames[n];
    // Testing picked inside the loop stops a second choice in the same tap; where frames overlap,
    // the lowest number wins.
    if (picked || frame->getNumberOfRunningActions() > 0 || !frame->getBoundingBox().containsPoint(inPanel)) continue;
    play_effect("tap button.ogg");
    chosen = n;
    picked = true;
    frame->setTexture("thumb_frame_pink.png");
    if (hand) hand->Particle(frame->getPosition(), 0, false);
    Pop(frame, d.fx, d.fy, then);
  }
  // Stays 0 when no frame took the tap, and `then` is not passed on in that case.
  return chosen;
}

}  // namespace art_craft_chooser
