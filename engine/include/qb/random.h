// The engine's shared random sources. Every one follows one seed, so a run replays exactly:
// uniform integers with both ends included, floats in [0, 1), raw 32-bit values, a C-style
// rand()/srand() pair whose maximum is 2147483647, and the wall clock that game code seeds from.
#pragma once

#include <cstdint>

namespace qb {

class Random {
 public:
  static void seed(uint64_t s);
  static uint64_t currentSeed();
  static int randInt(int a, int b);     // uniform in [a, b]; a > b swaps them
  static float randFloat();             // uniform in [0, 1)
  static uint32_t randU32();            // uniform 32-bit value
  static int crand();                   // 0 .. 2147483647, C rand() semantics
  static void csrand(unsigned seed);    // C srand() semantics
  // Seconds since the epoch for game code that seeds from the time; in a seeded run it is the seed
  // plus the game time elapsed, so it is reproducible.
  static long timeSeconds();
  static void setClockOverride(bool useSeededClock);
};

}  // namespace qb
