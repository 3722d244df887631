// paper_craft: what the two paper-tree crafts share.
// - timer / bar: a progress timer of a picture at a point and z (a null parent leaves it
//   unattached); a bar starts at 0 % and grows from its midpoint (0, 1) along the given axis:
//   kFromTop fills a vertical bar from its top, kFromLeft a horizontal bar from its left;
// - grow_in: decoration thumb or outline k waits 0.25 s, then grows to scale 1.0 in 0.15 * k s;
// - glide_home: the carried item moves to `home` in 0.2 s, hides, then `then` runs (the glide is
//   its running action, which the crafts take as "ignore every touch");
// - is_white: a tool button is usable while its colour is white (tinted grey it is not);
// - open_stage: a craft's own flags and overlay: `isTreeMakingOpen` on (the exit popup's Yes then
//   returns to the chooser), the overlay in the top-left column at z 1000, the bottom banner hidden
//   and `isBannerHide` set;
// - take: the carried item takes `picture` at the finger's point and shows; `source` (the tool button
//   or decoration thumb it comes from) hides;
// - hang: a carried decoration lands on its outline: the item parks, the outline (tag 1) stops
//   blinking, shows with `picture` and sparkles through the hand (none without one);
// - tool_hint: the hand taps sideways on the scissors button when it is white, then on the glue
//   button when that is white (one hand: the later hint replaces the first; none when both are grey);
// - decoration_hint: the hand taps sideways on the thumb of the first decoration not yet hung
//   (outline tag -1); none when all are hung;
// - send_back: a decoration let go elsewhere: its outline stops blinking and hides, and the item
//   glides home to the thumb, which shows again before `then` runs;
// - bind_touches_and_keys: the crafts' own listeners, live at once: a one-by-one touch listener
//   that does not swallow, bound to OnTouchBegan, OnTouchMove and OnTouchEnd (a cancelled touch
//   ends like a lifted one), and a keyboard listener bound to onKeyRealeased.
#pragma once

#include <functional>
#include <string>

#include "common/scene_frame.h"
#include "qb/director.h"
#include "qb/event.h"
#include "qb/fwd.h"
#include "qb/progress_timer.h"
#include "qb/types.h"

class Hand_Indication;
class setting_panel;

namespace paper_craft {

constexpr float kGlide = 0.2f;
const qb::Vec2 kFromTop(0, 1);
const qb::Vec2 kFromLeft(1, 0);
const qb::Color3B kTint(100, 100, 100);

qb::ProgressTimer* timer(qb::Node* parent, const std::string& file, qb::ProgressTimer::Type type, qb::Vec2 at, int z);
qb::ProgressTimer* bar(qb::Node* parent, const std::string& file, qb::Vec2 at, int z, qb::Vec2 rate);
void grow_in(qb::Node* node, int k);
void glide_home(qb::Node* item, qb::Vec2 home, const std::function<void()>& then);
bool is_white(const qb::Node* node);
void open_stage(qb::Node* layer, setting_panel*& overlay);
void take(qb::Sprite* item, qb::Node* source, qb::Vec2 at, const std::string& picture);
void hang(qb::Sprite* item, qb::Sprite* outline, Hand_Indication* hand, const std::string& picture);
void tool_hint(Hand_Indication* hand, qb::Node* scissors_button, qb::Node* glue_button);
void decoration_hint(Hand_Indication* hand, qb::Sprite* const outlines[], qb::Sprite* const thumbs[], int count);
void send_back(qb::Node* item, qb::Node* outline, qb::Node* thumb, const std::function<void()>& then);

template <class T>
void bind_touches_and_keys(T* layer) {
  scene_frame::bind_touches<T>(layer, &T::OnTouchBegan, &T::OnTouchMove, &T::OnTouchEnd);
  auto* keys = qb::EventListenerKeyboard::create();
  keys->onKeyReleased = [layer](qb::KeyCode key, qb::Event* e) { layer->onKeyRealeased(key, e); };
  qb::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, layer);
}

}  // namespace paper_craft
