// The random-input stress run: seeded pseudo-random events at a child's pace and faster (taps,
// drags with many moves, two- and three-finger touches, cancels, the back key, background and
// foreground, waits of 0-5 s), biased towards where the running scene has nodes. After every event
// it checks the scene stack (never empty, never deeper than a bound), that no listener belongs to a
// released node, that every looping clip started is stopped or still owned by a scene on the stack
// (within a bound), and that saved pictures and the key-value file parse. A failure prints the seed
// and the event number; the same seed replays the run exactly.
#pragma once

#include <cstdint>
#include <string>

namespace qb::host {

class Runner;

struct MonkeyOptions {
  uint64_t events = 1000;
  uint64_t seed = 1;
  std::string start;             // a scene class to open first ("" = the game's own start)
  size_t maxDepth = 6;           // deepest scene stack allowed
  double orphanLoopSeconds = 10; // how long a looping clip may outlive its scene
  bool quiet = false;
};

// Runs the events; 0 when every check held, 1 at the first failure (printed to standard error).
int runMonkey(Runner& runner, const MonkeyOptions& options);

}  // namespace qb::host
