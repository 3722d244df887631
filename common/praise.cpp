/*
 * Draws one clip name at random from a fixed table and plays it once. The .mp3 versions draw from
 * the same .ogg tables and rewrite the name just before playing, so a clip added to a table needs
 * a file of each kind that is played.
 */
#include "common/praise.h"

#include <string>

#include "qb/audio.h"
#include "qb/random.h"

const char* const appriciation_clips[7] = {"amzing.ogg",  "Excellent.ogg", "GOOD_JOB.ogg", "owsome.ogg",
                                           "perfect.ogg", "Vary_Good.ogg", "Well_Done.ogg"};
const char* const wrong_appriciation_clips[4] = {"No.ogg", "ohono.ogg", "wrong_ans123.ogg",
                                                 "girl-oops-try-again.ogg"};

void play_random_appriciation() {
  // The draw of 1..7 less 1 gives the index 0..6; the bounds are written out, so they must change
  // together with the table's length.
  qb::AudioEngine::getInstance()->playEffect(appriciation_clips[qb::Random::randInt(1, 7) - 1], false, 1.0f, 0.0f,
                                             1.0f);
}

void play_random_wrong_appriciation() {
  qb::AudioEngine::getInstance()->playEffect(wrong_appriciation_clips[qb::Random::randInt(1, 4) - 1], false, 1.0f,
                                             0.0f, 1.0f);
}

namespace {

// `clip` (an ".ogg" name) as the ".mp3" file of the same name, after `prefix`.
std::string mp3Twin(const char* clip, const char* prefix) {
  // Swaps the last four characters: "GOOD_JOB.ogg" has 12, so the change starts at 8 and gives
  // "GOOD_JOB.mp3". A name shorter than four would make the position wrap round and replace throw.
  std::string name = clip;
  name.replace(name.size() - 4, 4, ".mp3");
  return prefix + name;
}

}  // namespace

void play_random_appriciation_mp3() {
  qb::AudioEngine::getInstance()->playEffect(mp3Twin(appriciation_clips[qb::Random::randInt(1, 7) - 1], ""), false,
                                             1.0f, 0.0f, 1.0f);
}

void play_random_wrong_appriciation_mp3(const char* prefix) {
  qb::AudioEngine::getInstance()->playEffect(mp3Twin(wrong_appriciation_clips[qb::Random::randInt(1, 4) - 1], prefix),
                                             false, 1.0f, 0.0f, 1.0f);
}
