/*
 * Runs the game frame by frame and owns the scene stack. Scene changes, touches and keys are only
 * queued when asked for; mainLoop takes them up at fixed points: queued functions, input,
 * schedules and actions, scene changes, drawing, and last the autorelease pool. Scenes are
 * reference counted by hand: the reference taken when a change is queued moves with the scene onto
 * the stack and is given up when the scene leaves it, or when the fade still showing it ends. A
 * reset clears the game's state but leaves the renderer in place.
 */
#include "qb/director.h"

#include <algorithm>

#include "qb/audio.h"
#include "qb/log.h"
#include "qb/particles.h"
#include "qb/picture_saves.h"
#include "qb/skeleton.h"
#include "qb/texture.h"

namespace qb {

// --- TransitionFade -----------------------------------------------------------------------

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
  if (!scene) return nullptr;
  auto* t = new (std::nothrow) TransitionFade();
  if (!t || !t->init()) {
    delete t;
    return nullptr;
  }
  t->in_ = scene;
  scene->retain();
  t->duration_ = duration;
  t->color_ = color;
  t->autorelease();
  return t;
}

TransitionFade::~TransitionFade() {
  if (in_) in_->release();
}

std::string TransitionFade::className() const { return in_ ? in_->className() : "TransitionFade"; }

// --- Director -----------------------------------------------------------------------------

Director* Director::getInstance() {
  // Never destroyed: nodes released during static destruction may still ask for it.
  static Director* director = new Director();
  return director;
}

Director::Director() = default;
Director::~Director() = default;

void Director::reset() {
  Director* d = getInstance();
  PictureSaves::awaitAll();  // files being written are finished first
  for (StackOp& op : d->ops_)
    if (op.scene) op.scene->release();
  d->ops_.clear();
  if (d->fade_.out) {
    d->fade_.out->release();
    d->fade_.out = nullptr;
  }
  d->fade_.active = false;
  // The stack is emptied before its scenes are ended, so exit code that asks for the running scene
  // gets null. Scenes end from the top down.
  std::vector<Scene*> stack;
  stack.swap(d->stack_);
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    Scene* s = *it;
    if (s->isRunning()) s->onExit();
    s->cleanup();
    s->release();
  }
  for (Touch* t : d->touches_) t->release();
  d->touches_.clear();
  d->input_.clear();
  {
    std::lock_guard<std::mutex> lock(d->mainThreadMutex_);
    d->mainThreadQueue_.clear();
  }
  AutoreleasePool::instance().drain();
  d->actions_.clear();
  d->scheduler_.clear();
  d->dispatcher_.clear();
  d->dispatcher_.setEnabled(true);
  AutoreleasePool::instance().drain();
  AudioEngine::getInstance()->reset();
  // Cached textures go too, after the skeletons that hold their pages; a node still holding one
  // keeps it alive. No decode is left running.
  SkeletonData::forgetLoadedFiles();
  TextureCache::getInstance()->removeAllTextures();
  TextureCache::getInstance()->finishAllDecodes();
  ParticleSystem::forgetParsedFiles();
  d->services_.clear();
  d->targetsAside_.clear();
  d->sceneObserver_ = nullptr;
  d->interval_ = 1.0 / 60.0;
  d->totalTime_ = 0;
  d->frames_ = 0;
  d->animating_ = true;
  d->paused_ = false;
  d->drawing_ = true;
  d->ended_ = false;
  d->designSize_ = Size(1024, 768);
}

void Director::setRenderer(std::unique_ptr<Renderer> r) {
  PictureSaves::readBackAll();  // saved pictures still to be read come from the renderer that drew them
  TextureCache::getInstance()->finishAllDecodes();  // and pictures still decoding go to the one they were asked under
  renderer_ = std::move(r);
}

// --- scene stack --------------------------------------------------------------------------

Scene* Director::getRunningScene() const { return stack_.empty() ? nullptr : stack_.back(); }

// The change waits in ops_ until applyStackOps, and getRunningScene answers the old scene until
// then. The reference taken here keeps the new scene alive meanwhile and becomes the stack's own.
void Director::runWithScene(Scene* scene) {
  if (!scene) return;
  scene->retain();
  ops_.push_back({StackOp::Run, scene});
}

void Director::replaceScene(Scene* scene) {
  if (!scene) return;
  scene->retain();
  ops_.push_back({StackOp::Replace, scene});
}

void Director::pushScene(Scene* scene) {
  if (!scene) return;
  scene->retain();
  ops_.push_back({StackOp::Push, scene});
}

void Director::popScene() { ops_.push_back({StackOp::Pop, nullptr}); }

namespace {
void retire(Scene* s) {
  // A scene that leaves the stack: its pending schedules and actions never run again.
  if (s->isRunning()) s->onExit();
  s->cleanup();
  s->release();
}
}  // namespace

// Gives up the old scene's reference and turns input back on. With no fade active it does nothing,
// so it cannot enable a dispatcher that was disabled for another reason.
void Director::finishFade() {
  if (!fade_.active) return;
  fade_.active = false;
  if (fade_.out) {
    fade_.out->release();
    fade_.out = nullptr;
  }
  dispatcher_.setEnabled(true);
}

void Director::applyStackOps() {
  while (!ops_.empty()) {
    // Scene callbacks and the observer may queue more changes while this batch runs. Those land in
    // the emptied ops_ and are applied by the next round of the outer loop, in the same frame.
    std::vector<StackOp> ops;
    ops.swap(ops_);
    for (StackOp& op : ops) {
      Scene* scene = op.scene;
      float fadeTime = -1;
      Color3B fadeColor;
      if (auto* fade = dynamic_cast<TransitionFade*>(scene)) {
        fadeTime = fade->getDuration();
        fadeColor = fade->getFadeColor();
        scene = fade->getInScene();
        // Retained before the fade is released, because that release may destroy the fade, whose
        // destructor drops its own reference to the scene.
        scene->retain();
        fade->release();
      }
      switch (op.kind) {
        case StackOp::Run:
        case StackOp::Replace: {
          const bool wasEmpty = stack_.empty();
          if (!wasEmpty) {
            Scene* old = stack_.back();
            stack_.pop_back();
            if (fadeTime > 0) {
              finishFade();  // a fade already running ends at once
              if (old->isRunning()) old->onExit();
              old->cleanup();
              fade_ = Fade{true, old, fadeTime, 0, fadeColor};  // keeps the old scene as a picture
              // Input stays off until finishFade. This must come after the finishFade call above,
              // which turns it on.
              dispatcher_.setEnabled(false);
            } else {
              retire(old);
            }
          }
          stack_.push_back(scene);
          scene->setCovered(false);
          if (!scene->isRunning()) scene->onEnter();
          if (sceneObserver_) sceneObserver_(wasEmpty && op.kind == StackOp::Run ? "run" : "replace", scene);
          break;
        }
        case StackOp::Push: {
          if (!stack_.empty()) stack_.back()->setCovered(true);
          stack_.push_back(scene);
          scene->setCovered(false);
          if (!scene->isRunning()) scene->onEnter();
          if (sceneObserver_) sceneObserver_("push", scene);
          break;
        }
        case StackOp::Pop: {
          if (stack_.size() <= 1) {
            qb::log("popScene: the last scene stays");
            break;
          }
          Scene* old = stack_.back();
          stack_.pop_back();
          stack_.back()->setCovered(false);
          // The observer is told before retire, which may drop the last reference to the old
          // scene.
          if (sceneObserver_) sceneObserver_("pop", old);
          retire(old);
          break;
        }
      }
    }
  }
}

// --- loop ---------------------------------------------------------------------------------

void Director::queueTouch(TouchPhase phase, int id, Vec2 glLocation) {
  // Unlike mainThreadQueue_, input_ has no lock, so touches and keys must be queued on the thread
  // that runs mainLoop.
  input_.push_back({false, phase, id, glLocation, KeyCode::KEY_NONE, false});
}

void Director::queueKey(KeyCode key, bool pressed) {
  input_.push_back({true, TouchPhase::Began, 0, Vec2(), key, pressed});
}

void Director::performInMainThread(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(mainThreadMutex_);
  mainThreadQueue_.push_back(std::move(fn));
}

void Director::processInput() {
  // Swapped out first, so input queued by a handler waits for the next frame instead of extending
  // this loop.
  std::deque<InputEvent> events;
  events.swap(input_);
  for (const InputEvent& ev : events) {
    if (ev.isKey) {
      dispatcher_.dispatchKey(ev.key, ev.pressed);
      continue;
    }
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](Touch* t) { return t->getID() == ev.id; });
    Touch* touch = it == touches_.end() ? nullptr : *it;
    if (ev.phase == TouchPhase::Began || !touch) {
      // A second Began for an id still open drops the old touch without dispatching an end for it.
      if (touch) {
        touch->release();
        touches_.erase(it);
      }
      if (ev.phase != TouchPhase::Began) continue;  // a move or end of a touch we never saw begin
      touch = Touch::create(ev.id);
      touch->retain();
      touches_.push_back(touch);
      touch->setTouchInfo(ev.loc, true);
    } else {
      touch->setTouchInfo(ev.loc, false);
    }
    // The touch's locations follow every event, also the ones an input freeze drops.
    touch->retain();
    dispatcher_.dispatchTouches(ev.phase, {touch});
    if (ev.phase == TouchPhase::Ended || ev.phase == TouchPhase::Cancelled) {
      // Searched again because a handler may have changed touches_, leaving the earlier iterator
      // invalid. The extra reference keeps the touch itself valid until the final release.
      auto pos = std::find(touches_.begin(), touches_.end(), touch);
      if (pos != touches_.end()) {
        touches_.erase(pos);
        touch->release();
      }
    }
    touch->release();
  }
}

void Director::mainLoop(float dt) {
  if (!animating_) return;
  ++frames_;
  std::vector<std::function<void()>> queued;
  {
    std::lock_guard<std::mutex> lock(mainThreadMutex_);
    // Only the swap happens under the lock, so a queued function can call performInMainThread
    // without deadlock; what it adds runs next frame.
    queued.swap(mainThreadQueue_);
  }
  for (auto& fn : queued) fn();
  PictureSaves::readBackOne();  // one picture saved in an earlier frame
  keepOneTargetAside();         // one render target's storage asked for ahead
  TextureCache::getInstance()->collectDecoded();  // pictures decoded since the last frame
  processInput();
  // While paused, schedules, actions, audio updates, services and fades stand still, but input,
  // scene changes and drawing go on.
  if (!paused_) {
    totalTime_ += dt;
    scheduler_.update(dt);
    actions_.update(dt);
    AudioEngine::getInstance()->update(dt);  // effects that are not looping end after their length
    for (auto& service : services_) service(dt);
    if (fade_.active) {
      fade_.elapsed += dt;
      if (fade_.elapsed + 1e-7 >= fade_.duration) finishFade();
    }
  }
  // Done after the updates, so a scene change asked for by a schedule or action does not tear the
  // scene down in the middle of its step, and before drawing, so the new scene shows in this
  // frame.
  applyStackOps();
  if (drawing_ && renderer_ && renderer_->drawsPixels()) drawFrame();
  AutoreleasePool::instance().drain();
}

void Director::keepRenderTargetsAside(int w, int h, int count) {
  if (w <= 0 || h <= 0 || w > Image::kMaxSide || h > Image::kMaxSide || count <= 0) return;  // as createRenderTarget
  targetsAside_.push_back({w, h, count});
  // Before the first frame all the storage is made at once; later, mainLoop makes at most one
  // target per frame.
  if (frames_ == 0)
    while (keepOneTargetAside()) {
    }
}

// Makes the storage of one render target that the oldest ask still lacks; false when none lacks one.
bool Director::keepOneTargetAside() {
  while (!targetsAside_.empty()) {
    const TargetsAside& a = targetsAside_.front();
    // The oldest ask stays at the front while it still yields a target. Without a renderer that
    // draws pixels, asks are dropped rather than kept for a later one.
    if (renderer_ && renderer_->drawsPixels() && renderer_->keepTargetStorage(a.w, a.h, a.count)) return true;
    targetsAside_.pop_front();
  }
  return false;
}

void Director::drawFrame() {
  if (!renderer_) return;
  renderer_->setLeavesOutDecoding(true);
  drawScene();
  renderer_->setLeavesOutDecoding(false);
}

void Director::drawScene() {
  if (!renderer_) return;
  Renderer& r = *renderer_;
  r.beginFrame(int(designSize_.width), int(designSize_.height), Color4F(0, 0, 0, 1));
  Scene* top = getRunningScene();
  float overlay = 0;
  if (fade_.active && fade_.duration > 0) {
    float t = static_cast<float>(std::min(1.0, fade_.elapsed / fade_.duration));
    // The colour covers the old scene in the first half and uncovers the new one in the second: in
    // a 1 s fade, 0.25 s and 0.75 s both give an overlay of 0.5. The new scene is already running,
    // unseen, during the first half.
    if (t < 0.5f) {
      if (fade_.out) fade_.out->visit(r, Affine::identity());
      overlay = t * 2;
    } else {
      if (top) top->visit(r, Affine::identity());
      overlay = (1 - t) * 2;
    }
  } else if (top) {
    top->visit(r, Affine::identity());
  }
  if (overlay > 0) {
    uint8_t a = static_cast<uint8_t>(std::min(255.0f, overlay * 255.0f));
    // The colour is scaled by alpha because the blend is premultiplied: an overlay of 0.5 gives a
    // = 127, so a red of 255 becomes 127.
    Color4B c(static_cast<uint8_t>(fade_.color.r * a / 255), static_cast<uint8_t>(fade_.color.g * a / 255),
              static_cast<uint8_t>(fade_.color.b * a / 255), a);
    float w = designSize_.width, h = designSize_.height;
    Vertex v[4] = {{0, 0, c, 0, 1}, {w, 0, c, 1, 1}, {0, h, c, 0, 0}, {w, h, c, 1, 0}};
    static const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    r.drawTriangles(nullptr, v, 4, idx, 6, BlendFunc::PREMULTIPLIED);
  }
  r.endFrame();
}

}  // namespace qb
