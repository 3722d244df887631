/*
 * Supplies random numbers from one shared state, and a clock that can follow the seed. A Mersenne
 * Twister feeds randInt(), randFloat() and randU32(), while crand() steps a separate 32-bit state;
 * seed() restarts both.
 */
#include "qb/random.h"

#include <ctime>
#include <random>
#include <utility>

#include "qb/director.h"

namespace qb {
namespace {

struct State {
  uint64_t seed = 5489;
  std::mt19937 gen{5489};
  uint32_t cstate = 1;  // C rand() state
  bool seededClock = false;
};
State& state() {
  static State s;
  return s;
}

}  // namespace

void Random::seed(uint64_t s) {
  state().seed = s;
  // Folding the high half into the low one lets seeds that differ only in their upper 32 bits
  // start different sequences.
  state().gen.seed(static_cast<std::mt19937::result_type>(s ^ (s >> 32)));
  state().cstate = static_cast<uint32_t>(s) | 1u;
}

uint64_t Random::currentSeed() { return state().seed; }

int Random::randInt(int a, int b) {
  // The distribution requires a <= b; both ends can be drawn.
  if (a > b) std::swap(a, b);
  std::uniform_int_distribution<int> d(a, b);
  return d(state().gen);
}

float Random::randFloat() {
  // 24 random bits give every float step in [0, 1) without ever reaching 1.
  return static_cast<float>(state().gen() >> 8) * (1.0f / 16777216.0f);
}

uint32_t Random::randU32() { return static_cast<uint32_t>(state().gen()); }

int Random::crand() {
  // A 31-bit linear congruential generator: values 0 .. 2147483647 like the C library's rand().
  state().cstate = state().cstate * 1103515245u + 12345u;
  uint32_t hi = state().cstate >> 1;
  return static_cast<int>(hi & 0x7FFFFFFFu);
}

void Random::csrand(unsigned s) { state().cstate = s; }

long Random::timeSeconds() {
  if (state().seededClock) {
    // Seed 1000 with a total time of 5 gives 1005.
    return static_cast<long>(state().seed) + static_cast<long>(Director::getInstance()->getTotalTime());
  }
  return static_cast<long>(std::time(nullptr));
}

void Random::setClockOverride(bool useSeededClock) { state().seededClock = useSeededClock; }

}  // namespace qb
