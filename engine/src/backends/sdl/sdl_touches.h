// The window's pointers as the game's touches: SDL's left mouse button (touch 0) and its fingers
// (100 + the finger's id), queued to the director in design points with a lower-left origin and
// traced as the game receives them ("touch began 0 X Y"). A mouse event is mapped with the window's
// size as of the resize events before it in SDL's queue, not the size at the time it is handled.
// cancelAll() ends every open touch at its last point (the window went to the background); later
// events of a cancelled touch (its release, its moves) are dropped, so the next press is a new touch.
#pragma once

#include <vector>

#include "qb/event.h"
#include "qb/types.h"

union SDL_Event;

namespace qb {

class SdlTouches {
 public:
  // The window's size in SDL's window coordinates (those of its mouse events).
  SdlTouches(int width, int height) { resized(width, height); }

  // A resize event's size: the mouse events after it in the queue are mapped with it.
  void resized(int width, int height);
  // A mouse button, mouse motion or finger event; any other event is ignored.
  void take(const SDL_Event& e);
  void cancelAll();

 private:
  struct Finger {
    int id;
    Vec2 at;
  };
  Vec2 toDesign(float px, float py) const;
  void takeFinger(int id, Vec2 at, TouchPhase phase);

  int width_ = 1, height_ = 1;
  bool mouseDown_ = false;
  Vec2 mouseAt_;
  std::vector<Finger> fingers_;  // open finger touches, in the order they began
};

}  // namespace qb
