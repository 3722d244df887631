/*
 * Keeps one clip in step with a timed action: the action's start plays the file and stores the
 * clip's id, its stop ends the clip by that id.
 */
#include "common/SoundAction.h"

#include <new>

#include "qb/audio.h"

SoundAction* SoundAction::create(const std::string& file, float seconds) {
  SoundAction* action = new (std::nothrow) SoundAction();
  if (!action) return nullptr;
  if (!action->initWithDuration(seconds)) {
    delete action;
    return nullptr;
  }
  action->fileName_ = file;
  action->autorelease();
  return action;
}

bool SoundAction::init(const std::string& file, float seconds) {
  if (!initWithDuration(seconds)) return false;
  fileName_ = file;
  return true;
}

SoundAction* SoundAction::clone() const { return create(fileName_, static_cast<float>(duration_)); }

SoundAction* SoundAction::reverse() const { return clone(); }

void SoundAction::startWithTarget(qb::Node* target) {
  ActionInterval::startWithTarget(target);
  // Not looped: a file shorter than the duration is followed by silence. On a repeat each pass
  // stores a new id.
  soundId_ = qb::AudioEngine::getInstance()->playEffect(fileName_, false, 1.0f, 0.0f, 1.0f);
}

void SoundAction::stop() {
  ActionInterval::stop();
  qb::AudioEngine::getInstance()->stopEffect(soundId_);
}
