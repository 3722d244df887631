// The runner's timing mode: every frame is drawn (headless) and timed, split into the update (input,
// ticks, scene changes) and the draw of the screen with the GPU finished, and filed under the scene
// running at its end. A frame in which the scene stack changed is a "scene change" frame: it is
// counted apart from its scene, since it carries the new scene's set-up and first draw. write() puts
// one row per frame and then a summary per scene (median, 95th percentile, max, frames over the
// 16.7 ms budget of 60 frames a second) into a tab-separated file. Each row also says how much of
// the frame went into decoding (on any thread) and uploading pictures, and how long the main thread
// waited for pictures still decoding.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qb::host {

class FrameTimes {
 public:
  static constexpr double kBudgetMs = 1000.0 / 60.0;

  struct Frame {
    std::string scene;
    double updateMs = 0, drawMs = 0;
    int drawCalls = -1;  // the screen's draw calls (-1: unknown)
    double decodeMs = 0, uploadMs = 0;  // of the update and draw: pictures decoded and uploaded
    unsigned decodes = 0, uploads = 0;
    bool sceneChange = false;
    double decodeWaitMs = 0;  // the main thread's wait for pictures still decoding (or its own decode of them)
    double totalMs() const { return updateMs + drawMs; }
  };
  struct Stats {
    size_t frames = 0, overBudget = 0;
    double medianMs = 0, p95Ms = 0, maxMs = 0;
  };

  // `draw` draws the screen, waits until the GPU has finished it and returns its draw calls.
  explicit FrameTimes(std::function<int()> draw) : draw_(std::move(draw)) {}

  // Runs one frame (Director::mainLoop(dt), then the draw) and records it. `sceneChanges` counts the
  // scene-stack changes so far; a frame that moves it is a scene change frame.
  void frame(float dt, const std::function<unsigned()>& sceneChanges);
  void add(Frame f) { frames_.push_back(std::move(f)); }

  const std::vector<Frame>& frames() const { return frames_; }
  static Stats stats(std::vector<double> ms);
  // The summary lines: one per scene in order of first appearance (scene change frames left out),
  // then "(scene changes)" and "(all)".
  std::vector<std::string> summary() const;
  bool write(const std::string& path) const;

 private:
  std::function<int()> draw_;
  std::vector<Frame> frames_;
};

}  // namespace qb::host
