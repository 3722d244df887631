// Forward declarations of the engine's classes, for headers that only name them through pointers
// or references. Including the class's own header is still needed to use it.
#pragma once

namespace qb {

class Action;
class Animate;
class Animation;
class AudioEngine;
class ClippingNode;
class Director;
class DrawNode;
class Event;
class EventDispatcher;
class EventListener;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class FiniteTimeAction;
class Label;
class Layer;
class LayerColor;
class Menu;
class MenuItem;
class MenuItemImage;
class MenuItemSprite;
class Node;
class ParticleSystem;
class ProgressTimer;
class Ref;
class RenderTexture;
class Renderer;
class Scene;
class SkeletonAnimation;
class Sprite;
class Texture2D;
class Touch;

namespace ui {
class Button;
class ScrollView;
class Widget;
}  // namespace ui

}  // namespace qb
