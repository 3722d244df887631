// The director: the scene stack, the frame loop and the engine's shared services. A frame runs in a
// fixed order: queued input events -> scheduler tick (schedules, then actions) -> the scene changes
// asked for during the frame -> draw (drawFrame) -> release of the frame's autoreleased objects. A pushed scene
// covers the one beneath (it pauses wholly and resumes with its remaining times when uncovered);
// a popped or replaced scene is cleaned up and released; popping the last scene is refused. A fade
// switches input off when it starts and on when it ends; the incoming scene enters at its start.
// The director never sleeps: the host calls mainLoop(dt) once per frame.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "qb/action.h"
#include "qb/event.h"
#include "qb/layer.h"
#include "qb/renderer.h"
#include "qb/scheduler.h"

namespace qb {

// A fade between two scenes; use as Director::replaceScene(TransitionFade::create(t, scene)).
class TransitionFade : public Scene {
 public:
  static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);
  Scene* getInScene() const { return in_; }
  float getDuration() const { return duration_; }
  const Color3B& getFadeColor() const { return color_; }
  std::string className() const override;

 protected:
  ~TransitionFade() override;

 private:
  Scene* in_ = nullptr;  // retained
  float duration_ = 0;
  Color3B color_;
};

class Director {
 public:
  static Director* getInstance();
  // Tears the engine's state down (scenes, schedules, actions, listeners, caches) and starts afresh.
  static void reset();

  // --- scene stack -------------------------------------------------------------------------
  void runWithScene(Scene* scene);
  // Replaces the top scene (at once, or through a TransitionFade).
  void replaceScene(Scene* scene);
  void pushScene(Scene* scene);
  void popScene();  // ignored when one scene is left
  Scene* getRunningScene() const;  // top of the stack (the incoming scene during a fade)
  const std::vector<Scene*>& getSceneStack() const { return stack_; }
  bool isInTransition() const { return fade_.active; }

  // --- loop --------------------------------------------------------------------------------
  // One frame: input, ticks, scene changes, draw (when a renderer draws and drawing is on).
  void mainLoop(float dt);
  void setAnimationInterval(double seconds) { interval_ = seconds; }
  double getAnimationInterval() const { return interval_; }
  void stopAnimation() { animating_ = false; }
  void startAnimation() { animating_ = true; }
  bool isAnimating() const { return animating_; }
  void pause() { paused_ = true; }
  void resume() { paused_ = false; }
  bool isPaused() const { return paused_; }
  double getTotalTime() const { return totalTime_; }
  uint64_t getTotalFrames() const { return frames_; }
  void setDisplayStats(bool) {}
  void setDrawingEnabled(bool on) { drawing_ = on; }
  void end() { ended_ = true; }
  bool isEnded() const { return ended_; }

  // --- view --------------------------------------------------------------------------------
  Size getWinSize() const { return designSize_; }
  Size getVisibleSize() const { return designSize_; }
  Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
  void setDesignResolutionSize(float w, float h) { designSize_ = Size(w, h); }
  // Frame size of the window in pixels (exact fit stretches the design to it).
  void setFrameSize(float w, float h) { frameSize_ = Size(w, h); }
  Size getFrameSize() const { return frameSize_; }
  bool hasView() const { return hasView_; }
  void setView(bool has) { hasView_ = has; }
  // View (top-left origin) <-> GL (lower-left origin), in design points.
  Vec2 convertToGL(const Vec2& view) const { return Vec2(view.x, designSize_.height - view.y); }
  Vec2 convertToUI(const Vec2& gl) const { return Vec2(gl.x, designSize_.height - gl.y); }

  // --- input (queued by the host, handled at the start of the next frame) ------------------
  void queueTouch(TouchPhase phase, int id, Vec2 glLocation);
  void queueKey(KeyCode key, bool pressed);
  // Runs `fn` on the main thread at the start of the next frame (safe from any thread).
  void performInMainThread(std::function<void()> fn);

  // --- services ----------------------------------------------------------------------------
  Scheduler* getScheduler() { return &scheduler_; }
  ActionManager* getActionManager() { return &actions_; }
  EventDispatcher* getEventDispatcher() { return &dispatcher_; }
  Renderer* getRenderer() { return renderer_.get(); }
  void setRenderer(std::unique_ptr<Renderer> r);
  // Draws the running scene (and a fade) into the current target now, every picture in it (one still
  // decoding is waited for): a screenshot's draw.
  void drawScene();
  // The frame's draw of the screen (mainLoop's): the same, but a picture still decoding is left out
  // (its node's size and hit box are already exact) and drawn from the frame its pixels are uploaded
  // in, so the frame waits for no decode.
  void drawFrame();
  // Draws once, out of sight, in each drawing state the engine's nodes use, so that a driver that
  // builds code for a state at its first use (llvmpipe: 1 to 40 ms each) does so before the first
  // frame rather than in it; then keeps the storage of a render target of the design size aside
  // (the renderer's spare), so that a scene's first layer of that size is not allocated and cleared
  // in its first frame. For hosts whose frames are seen or timed (the window, the timing mode).
  void warmUpRenderer();
  // Keeps the storage of `count` render targets of w x h aside (the renderer's spares) for as many
  // render textures of that size made later, so that the frame that makes one does not allocate
  // and clear it (milliseconds for a window-sized one): made at once when no frame has run yet (a
  // game's launch), else one a frame at the start of coming frames. Storage of that size kept
  // already counts; storage kept so stays until a render texture takes it. Nothing is kept without
  // a renderer that draws pixels, nor for a size no render texture can have.
  void keepRenderTargetsAside(int w, int h, int count = 1);
  // Per-frame services the engine ticks with the scheduler (audio clip ends, for example).
  void addFrameService(std::function<void(float)> fn) { services_.push_back(std::move(fn)); }
  // Listener for scene-stack changes ("run", "replace", "push", "pop" and the class name).
  void setSceneChangeObserver(std::function<void(const std::string& op, Scene* scene)> fn) {
    sceneObserver_ = std::move(fn);
  }

 private:
  Director();
  ~Director();
  struct StackOp {
    enum Kind { Run, Replace, Push, Pop } kind;
    Scene* scene;  // retained while queued
  };
  void applyStackOps();
  bool keepOneTargetAside();
  void enterTop(Scene* oldTop);
  void finishFade();
  void processInput();

  std::vector<Scene*> stack_;  // retained, bottom first
  std::vector<StackOp> ops_;
  struct Fade {
    bool active = false;
    Scene* out = nullptr;  // retained picture of the outgoing scene
    double duration = 0, elapsed = 0;
    Color3B color;
  } fade_;
  struct InputEvent {
    bool isKey;
    TouchPhase phase;
    int id;
    Vec2 loc;
    KeyCode key;
    bool pressed;
  };
  std::deque<InputEvent> input_;
  std::mutex mainThreadMutex_;
  std::vector<std::function<void()>> mainThreadQueue_;
  Scheduler scheduler_;
  ActionManager actions_;
  EventDispatcher dispatcher_;
  std::unique_ptr<Renderer> renderer_;
  std::vector<Touch*> touches_;  // live touches by id, retained
  std::function<void(const std::string&, Scene*)> sceneObserver_;
  std::vector<std::function<void(float)>> services_;
  struct TargetsAside {
    int w, h, count;
  };
  std::deque<TargetsAside> targetsAside_;  // asked for, not all made yet
  double interval_ = 1.0 / 60.0;
  double totalTime_ = 0;
  uint64_t frames_ = 0;
  bool animating_ = true;
  bool paused_ = false;
  bool drawing_ = true;
  bool ended_ = false;
  bool hasView_ = false;
  Size designSize_{1024, 768};
  Size frameSize_{1024, 768};
};

}  // namespace qb
