/*
 * Measures one frame at a time and turns the collected frames into per-scene statistics and a
 * tab-separated report. frame() appends a record to frames_, the state that summary() and write()
 * later read without changing it. summary() groups the total times and passes each group through
 * stats() and statsLine(), and write() puts those lines below the per-frame rows.
 */
#include "frame_times.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "qb/director.h"
#include "qb/log.h"
#include "qb/texture.h"

namespace qb::host {
namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

std::string statsLine(const std::string& name, const FrameTimes::Stats& s) {
  char buf[256];
  // snprintf cuts the line at 255 characters, so a very long scene name loses the figures after it
  // instead of overrunning buf.
  std::snprintf(buf, sizeof buf, "%s\t%zu\t%.2f\t%.2f\t%.2f\t%zu", name.c_str(), s.frames, s.medianMs, s.p95Ms, s.maxMs,
                s.overBudget);
  return buf;
}

}  // namespace

void FrameTimes::frame(float dt, const std::function<unsigned()>& sceneChanges) {
  Director* d = Director::getInstance();
  const unsigned before = sceneChanges ? sceneChanges() : 0;
  Frame f;
  // The picture counters are running totals, so this snapshot must come before mainLoop; the one
  // taken after the draw is subtracted from it to give this frame's share.
  const PictureLoadTimes loads = pictureLoadTimes();
  const Clock::time_point t0 = Clock::now();
  d->mainLoop(dt);
  f.updateMs = msSince(t0);
  const Clock::time_point t1 = Clock::now();
  if (draw_) f.drawCalls = draw_();
  f.drawMs = msSince(t1);
  const PictureLoadTimes now = pictureLoadTimes();
  f.decodes = now.decodes - loads.decodes;
  f.uploads = now.uploads - loads.uploads;
  f.decodeMs = now.decodeMs - loads.decodeMs;
  f.uploadMs = now.uploadMs - loads.uploadMs;
  f.decodeWaitMs = now.waitMs - loads.waitMs;
  // With an empty sceneChanges function the frame is never marked as a change.
  f.sceneChange = sceneChanges && sceneChanges() != before;
  Scene* s = d->getRunningScene();
  f.scene = s ? s->className() : "(none)";
  frames_.push_back(std::move(f));
}

// Takes its own copy because it sorts it; an empty list gives all zeros, which keeps ms.back() and
// the rank lookup from touching an empty vector.
FrameTimes::Stats FrameTimes::stats(std::vector<double> ms) {
  Stats s;
  s.frames = ms.size();
  if (ms.empty()) return s;
  std::sort(ms.begin(), ms.end());
  // Nearest-rank percentiles.
  auto rank = [&](double p) { return ms[size_t(std::max(0.0, std::ceil(p * double(ms.size())) - 1))]; };
  // With 10 frames, the median is index ceil(5) - 1 = 4, the fifth smallest, with no averaging;
  // the 95th percentile is index ceil(9.5) - 1 = 9, the largest.
  s.medianMs = rank(0.5);
  s.p95Ms = rank(0.95);
  s.maxMs = ms.back();
  s.overBudget = size_t(std::count_if(ms.begin(), ms.end(), [](double v) { return v > kBudgetMs; }));
  return s;
}

std::vector<std::string> FrameTimes::summary() const {
  std::vector<std::string> order;
  std::vector<std::vector<double>> byScene;
  std::vector<double> changes, all;
  for (const Frame& f : frames_) {
    all.push_back(f.totalMs());
    if (f.sceneChange) {
      changes.push_back(f.totalMs());
      continue;
    }
    auto it = std::find(order.begin(), order.end(), f.scene);
    if (it == order.end()) {
      order.push_back(f.scene);
      byScene.emplace_back();
      // push_back may have moved the storage, so the iterator is taken anew; order and byScene
      // grow together and share indexes.
      it = order.end() - 1;
    }
    byScene[size_t(it - order.begin())].push_back(f.totalMs());
  }
  std::vector<std::string> lines{"scene\tframes\tmedian_ms\tp95_ms\tmax_ms\tover_16.7ms"};
  for (size_t i = 0; i < order.size(); ++i) lines.push_back(statsLine(order[i], stats(byScene[i])));
  lines.push_back(statsLine("(scene changes)", stats(changes)));
  lines.push_back(statsLine("(all)", stats(all)));
  return lines;
}

bool FrameTimes::write(const std::string& path) const {
  FILE* out = path == "-" ? stdout : std::fopen(path.c_str(), "w");
  if (!out) {
    qb::log("cannot write the frame times to %s: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  std::fprintf(out, "# frame\tscene\tupdate_ms\tdraw_ms\ttotal_ms\tscene_change\tdraw_calls\tdecodes\tdecode_ms\tuploads\tupload_ms\tdecode_wait_ms\n");
  for (size_t i = 0; i < frames_.size(); ++i) {
    const Frame& f = frames_[i];
    std::fprintf(out, "%zu\t%s\t%.3f\t%.3f\t%.3f\t%d\t%d\t%u\t%.3f\t%u\t%.3f\t%.3f\n", i + 1, f.scene.c_str(),
                 f.updateMs, f.drawMs, f.totalMs(), f.sceneChange ? 1 : 0, f.drawCalls, f.decodes, f.decodeMs, f.uploads,
                 f.uploadMs, f.decodeWaitMs);
  }
  std::fprintf(out, "# summary (budget %.1f ms)\n", kBudgetMs);
  for (const std::string& l : summary()) std::fprintf(out, "# %s\n", l.c_str());
  // Flushing brings out errors still hidden in the buffer, and errno is saved before fclose can
  // overwrite it.
  bool ok = std::fflush(out) == 0 && !std::ferror(out);
  int error = errno;
  // stdout stays open for later output; fclose is tested before ok so the file is closed even
  // after a failed write, whose error is then kept.
  if (out != stdout && std::fclose(out) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) qb::log("cannot write the frame times to %s: %s", path.c_str(), std::strerror(error));
  return ok;
}

}  // namespace qb::host
