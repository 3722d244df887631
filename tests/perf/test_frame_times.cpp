// The runner's timing mode: which frames count as scene changes, how each frame is split into update
// and draw, and the per-scene summary (nearest-rank median and 95th percentile, max, frames over the
// 16.7 ms budget) that the room benchmark reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame_times.h"
#include "qb/director.h"
#include "qb/layer.h"
#include "runner.h"

namespace {

using qb::host::FrameTimes;

TEST(FrameTimes, StatsUseNearestRanksAndCountFramesOverTheBudget) {
  struct Case {
    std::vector<double> ms;
    double median, p95, max;
    size_t over;
  };
  // Nearest rank takes the sorted value at position ceil(p × n), with no interpolation. Four
  // frames give a median at rank 2 and a p95 at ceil(3.8) = 4, which is also the maximum; an empty
  // list gives zeros.
  const Case cases[] = {
      {{}, 0, 0, 0, 0},
      {{5}, 5, 5, 5, 0},
      {{3, 1, 2, 4}, 2, 4, 4, 0},
      {{16.6, 16.66, 16.7, 40}, 16.66, 40, 40, 2},  // the budget is 1000/60 = 16.67 ms
      {std::vector<double>(19, 1.0), 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    FrameTimes::Stats s = FrameTimes::stats(c.ms);
    EXPECT_EQ(s.frames, c.ms.size());
    EXPECT_DOUBLE_EQ(s.medianMs, c.median);
    EXPECT_DOUBLE_EQ(s.p95Ms, c.p95);
    EXPECT_DOUBLE_EQ(s.maxMs, c.max);
    EXPECT_EQ(s.overBudget, c.over);
  }
  // Twenty is the first size here whose p95 differs from the maximum: 0.95 × 20 is exactly rank
  // 19, so rounding it up to 20 would show.
  std::vector<double> twenty;
  for (int i = 1; i <= 20; ++i) twenty.push_back(i);
  EXPECT_DOUBLE_EQ(FrameTimes::stats(twenty).p95Ms, 19);
  EXPECT_DOUBLE_EQ(FrameTimes::stats(twenty).medianMs, 10);
}

TEST(FrameTimes, SceneChangeFramesAreSummedApartFromTheirScene) {
  FrameTimes t(nullptr);
  t.add({"Room", 1, 2, -1, 0, 0, 0, 0, true});  // the entering frame: 3 ms
  t.add({"Room", 1, 3, -1, 0, 0, 0, 0, false});
  t.add({"Popup", 30, 1, -1, 0, 0, 0, 0, true});
  t.add({"Popup", 10, 10, -1, 0, 0, 0, 0, false});
  t.add({"Room", 1, 1, -1, 0, 0, 0, 0, false});
  const std::vector<std::string> lines = t.summary();
  ASSERT_EQ(lines.size(), 5u);
  // Only the unflagged frames count, at update plus draw: 1+3 and 1+1 ms. Sorted as 2, 4, the
  // median is rank 1 and the p95 rank 2.
  EXPECT_EQ(lines[1], "Room\t2\t2.00\t4.00\t4.00\t0");
  EXPECT_EQ(lines[2], "Popup\t1\t20.00\t20.00\t20.00\t1");
  EXPECT_EQ(lines[3], "(scene changes)\t2\t3.00\t31.00\t31.00\t1");
  EXPECT_EQ(lines[4], "(all)\t5\t4.00\t31.00\t31.00\t2");
}

TEST(FrameTimes, TimedFramesRunTheLoopThenTheDrawAndMarkSceneChanges) {
  // The director is shared by the whole process, and the frame total checked below must start from
  // zero.
  qb::Director::reset();
  qb::Director* d = qb::Director::getInstance();
  qb::host::RunnerOptions options;
  qb::host::Runner runner(options);
  int draws = 0;
  uint64_t framesAtDraw = 0;
  FrameTimes t([&] {
    ++draws;
    framesAtDraw = d->getTotalFrames();
    return 7;
  });
  runner.frameTimes = &t;
  d->runWithScene(qb::Scene::create());
  runner.frames(3);
  d->pushScene(qb::Scene::create());
  runner.frames(2);
  runner.frameTimes = nullptr;
  runner.frames(1);  // untimed
  ASSERT_EQ(t.frames().size(), 5u);
  EXPECT_EQ(draws, 5);
  // A draw that ran before its loop would have seen 4 on the fifth timed frame.
  EXPECT_EQ(framesAtDraw, 5u) << "the draw follows its frame's loop";
  // Both scenes report the name "Scene", so the change at index 3 can't be found by comparing
  // names.
  const bool changes[] = {true, false, false, true, false};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(t.frames()[i].sceneChange, changes[i]) << i;
    EXPECT_EQ(t.frames()[i].drawCalls, 7);
    EXPECT_EQ(t.frames()[i].scene, "Scene");
  }
  const std::string path = ::testing::TempDir() + "frame_times_test.tsv";
  ASSERT_TRUE(t.write(path));
  std::ifstream in(path);
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') rows.push_back(line);
  ASSERT_EQ(rows.size(), 5u);
  // rfind from position 0 is a prefix test; the row's times vary from run to run.
  EXPECT_EQ(rows[0].rfind("1\tScene\t", 0), 0u) << rows[0];
  std::remove(path.c_str());
  qb::Director::reset();
}

}  // namespace
