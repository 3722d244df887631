#include "common/praise.h"

#include "qb/audio.h"
#include "qb/random.h"

const char* const appriciation_clips[7] = {"amzing.ogg",  "Excellent.ogg", "GOOD_JOB.ogg", "owsome.ogg",
                                           "perfect.ogg", "Vary_Good.ogg", "Well_Done.ogg"};
const char* const wrong_appriciation_clips[4] = {"No.ogg", "ohono.ogg", "wrong_ans123.ogg",
                                                 "girl-oops-try-again.ogg"};

void play_random_appriciation() {
  qb::AudioEngine::getInstance()->playEffect(appriciation_clips[qb::Random::randInt(1, 7) - 1], false, 1.0f, 0.0f,
                                             1.0f);
}

void play_random_wrong_appriciation() {
  qb::AudioEngine::getInstance()->playEffect(wrong_appriciation_clips[qb::Random::randInt(1, 4) - 1], false, 1.0f,
                                             0.0f, 1.0f);
}

void play_random_wrong_appriciation_mp3() {
  static const char* const kClips[4] = {"No.mp3", "ohono.mp3", "wrong_ans123.mp3", "girl-oops-try-again.mp3"};
  qb::AudioEngine::getInstance()->playEffect(kClips[qb::Random::randInt(1, 4) - 1], false, 1.0f, 0.0f, 1.0f);
}
