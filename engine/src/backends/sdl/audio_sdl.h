// The SDL2_mixer audio backend: music streamed from its file, effects decoded once into cached
// chunks and played on a pool of mixer channels. Works with SDL's "dummy" audio driver
// (SDL_AUDIODRIVER=dummy), which the headless runner uses to learn clip lengths.
#pragma once

#include <memory>

#include "qb/audio.h"

namespace qb {

// Opens the audio device. When that fails, logs why and returns the null backend instead.
std::unique_ptr<AudioBackend> makeSdlAudioBackend();

}  // namespace qb
