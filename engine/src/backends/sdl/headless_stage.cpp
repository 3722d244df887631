#include "sdl/headless_stage.h"

#include <cstdlib>

#include "egl/egl_context.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "sdl/audio_sdl.h"

namespace qb {

HeadlessStage::HeadlessStage() {
  Director* d = Director::getInstance();
  egl_ = EglContext::create(int(d->getWinSize().width), int(d->getWinSize().height));
  d->setRenderer(egl_ ? egl_->makeRenderer() : makeNullRenderer());
  d->setView(true);
  d->setDrawingEnabled(false);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // SDL would otherwise turn SIGINT and SIGTERM into a quit event that nothing here reads.
  setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
  AudioEngine::getInstance()->setBackend(makeSdlAudioBackend());
}

HeadlessStage::~HeadlessStage() {
  Director::reset();
  AudioEngine::getInstance()->setBackend(nullptr);
  Director::getInstance()->setRenderer(nullptr);  // before the context goes
}

}  // namespace qb
