// scene_frame: the frame every scene class of the game repeats, as free functions. A scene class
// keeps its own members and names; it calls these in init() (and its destructor) where it used to
// write the steps out:
// - create_scene<T>(): a new scene holding a T made by createAndInit<T>(); a T whose init() fails is
//   left out and the scene is returned empty;
// - bind_touches(layer ...): one single-finger listener on the layer's scene-graph place that passes
//   its touches on without swallowing them, to the layer's began / moved / ended members and, where
//   the class has one, its cancel member; bind_touches_cancel_then_ended runs the cancel member and
//   then the ended member for a cancelled touch (a class whose cancel only parks its probe);
// - start_frame(layer): the keypad switched on after 2 s (KeyBackOn), the anchor (0.5, 1.0),
//   viewScale every frame and, when isIphon5, the 0.8 squeeze across;
// - attach_overlay(layer, config, overlay, hand): `how_open` set first (the overlay reads it when it
//   is made), then the overlay and the tutorial hand, in the order the class had them; the globals
//   are set to what was made (null when a create failed, which then adds nothing);
// - add_hint_skeleton(layer, z): the scene's own hidden hint hand "Hand_Indicat" at a quarter of the
//   design scale;
// - release_globals(owner, globals...): in a scene class's destructor, clears each global that still
//   points at the class's own node or one of its descendants (a global already pointing at a newer
//   scene's node is left alone).
#pragma once

#include "common/globals.h"
#include "qb/director.h"
#include "qb/event.h"
#include "qb/layer.h"
#include "qb/ref.h"
#include "qb/types.h"

namespace qb {
class SkeletonAnimation;
}  // namespace qb
class Hand_Indication;
class setting_panel;

namespace scene_frame {

// --- the scene -----------------------------------------------------------------------------------

template <class T>
qb::Scene* create_scene() {
  qb::Scene* scene = qb::Scene::create();
  if (T* layer = qb::createAndInit<T>()) scene->addChild(layer);
  return scene;
}

// --- touches -------------------------------------------------------------------------------------

template <class T>
using Began = bool (T::*)(qb::Touch*, qb::Event*);
template <class T>
using Handler = void (T::*)(qb::Touch*, qb::Event*);

// A listener for `layer`'s touches (not swallowing) added with the layer's scene-graph priority.
// `cancelled` null: the listener has no cancel handler (the engine's rule for that case applies).
template <class T>
qb::EventListenerTouchOneByOne* bind_touches(T* layer, Began<T> began, Handler<T> moved, Handler<T> ended,
                                             Handler<T> cancelled = nullptr) {
  auto* listener = qb::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(false);
  listener->onTouchBegan = [layer, began](qb::Touch* t, qb::Event* e) { return (layer->*began)(t, e); };
  listener->onTouchMoved = [layer, moved](qb::Touch* t, qb::Event* e) { (layer->*moved)(t, e); };
  listener->onTouchEnded = [layer, ended](qb::Touch* t, qb::Event* e) { (layer->*ended)(t, e); };
  if (cancelled)
    listener->onTouchCancelled = [layer, cancelled](qb::Touch* t, qb::Event* e) { (layer->*cancelled)(t, e); };
  qb::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
  return listener;
}

// The same for the members named onTouchesBegan / onTouchesMoved / onTouchesEnded, no cancel handler.
template <class T>
qb::EventListenerTouchOneByOne* bind_touches(T* layer) {
  return bind_touches<T>(layer, &T::onTouchesBegan, &T::onTouchesMoved, &T::onTouchesEnded);
}

// The same with a cancel handler (`&T::onTouchesCanceled`, or `&T::onTouchesEnded` for a class that
// lets go of a cancelled touch like a lifted one).
template <class T>
qb::EventListenerTouchOneByOne* bind_touches(T* layer, Handler<T> cancelled) {
  return bind_touches<T>(layer, &T::onTouchesBegan, &T::onTouchesMoved, &T::onTouchesEnded, cancelled);
}

// For a class whose cancel handler only parks its probe: a cancelled touch runs `cancelled`, then
// the class's ended member, so a held tool is let go as by a lifted finger.
template <class T>
qb::EventListenerTouchOneByOne* bind_touches_cancel_then_ended(T* layer, Handler<T> cancelled) {
  qb::EventListenerTouchOneByOne* listener = bind_touches<T>(layer);
  listener->onTouchCancelled = [layer, cancelled](qb::Touch* t, qb::Event* e) {
    (layer->*cancelled)(t, e);
    layer->onTouchesEnded(t, e);
  };
  return listener;
}

// --- the frame start -----------------------------------------------------------------------------

constexpr float kKeypadDelay = 2.0f;  // the back key is heard from 2 s after the scene is made
constexpr float kSqueeze = 0.8f;      // the wide-screen squeeze across

// Applies the wide-screen squeeze when isIphon5 is on (otherwise leaves the scale alone).
void squeeze(qb::Node* layer);

// The anchor (0.5, 1.0) and viewScale every frame, for a scene that switches its keypad on itself.
template <class T>
void start_view(T* layer) {
  layer->setAnchorPoint(qb::Vec2(0.5f, 1.0f));
  layer->schedule(&T::viewScale);
}

// KeyBackOn once after 2 s, anchor (0.5, 1.0), viewScale every frame, then the squeeze (unless
// `squeezed` is false, for a screen that is drawn inside a squeezed one).
template <class T>
void start_frame(T* layer, bool squeezed = true) {
  layer->scheduleOnce(&T::KeyBackOn, kKeypadDelay);
  start_view(layer);
  if (squeezed) squeeze(layer);
}

// --- the overlay and the hand --------------------------------------------------------------------

struct OverlayConfig {
  static constexpr int kKeepLayout = -1;
  int how_open = kKeepLayout;  // the overlay's corner layout (0..3); kKeepLayout keeps the one before
  int overlay_z = 100;
  int hand_z = 10;
  bool hand_first = false;  // the hand is made and added before the overlay
};

// Sets `how_open` (unless kept), makes the overlay and the hand, adds each made one to `layer` at
// its z, and sets the globals to them. In hand_first order the hand is made before `how_open` is set.
void attach_overlay(qb::Node* layer, const OverlayConfig& config, setting_panel*& overlay, Hand_Indication*& hand);
// The overlay alone (a scene without a tutorial hand).
void attach_overlay(qb::Node* layer, const OverlayConfig& config, setting_panel*& overlay);

// --- the hint skeleton ---------------------------------------------------------------------------

// The hidden hint hand ("Hand_Indicat.json" / ".atlas") at 0.25 of the design scale, added at `z`.
qb::SkeletonAnimation* add_hint_skeleton(qb::Node* layer, int z);

// --- the globals guard ---------------------------------------------------------------------------

// True when `node` is `owner` or lies below it.
bool belongs_to(const qb::Node* node, const qb::Node* owner);

// Clears every given global that points at `owner` or a node below it. Call it from the scene
// class's destructor (its children are still attached there); the globals' types must be complete
// node types where it is called.
template <class... P>
void release_globals(const qb::Node* owner, P*&... globals) {
  ((globals = belongs_to(static_cast<const qb::Node*>(globals), owner) ? nullptr : globals), ...);
}

}  // namespace scene_frame
