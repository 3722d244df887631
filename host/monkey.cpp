/*
 * Feeds a Runner a seeded stream of random input and stops at the first rule that does not hold.
 * run() alternates step(), which turns one event into script lines, with check(), which then looks
 * at the scene stack, listeners, looping clips and saved files. Trace lines raised meanwhile come
 * back through watch(), which keeps the table of loops that check() reads. A line the runner calls
 * broken is remembered by send() and reported by the next check(). The random choices share one
 * generator, so adding, removing or reordering a draw changes what an old seed replays.
 */
#include "monkey.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <vector>

#include "qb/audio.h"
#include "qb/director.h"
#include "qb/file_utils.h"
#include "qb/inspect.h"
#include "qb/texture.h"
#include "qb/user_default.h"
#include "runner.h"

namespace qb::host {
namespace {

// Meant for a single run(): brokenLine_, loops_ and seen_ are not reset between runs.
class Monkey {
 public:
  // The multiplier is odd, so modulo 2^64 different seeds stay different engine seeds; seed 0
  // gives 1.
  Monkey(Runner& runner, const MonkeyOptions& o) : runner_(runner), o_(o), rng_(o.seed * 0x9E3779B97F4A7C15ull + 1) {}

  int run() {
    Director* d = Director::getInstance();
    // Hooked before the start scene opens, so loops started while it opens are recorded too.
    runner_.onTrace = [this](const std::string& line) { watch(line); };
    if (!o_.start.empty()) {
      auto it = Inspect::scenes().find(o_.start);
      if (it == Inspect::scenes().end()) {
        std::fprintf(stderr, "monkey: no scene class named %s\n", o_.start.c_str());
        return 2;
      }
      d->replaceScene(it->second());
      runner_.frames(1);
    }
    for (event_ = 1; event_ <= o_.events; ++event_) {
      step();
      std::string error = check();
      if (!error.empty()) {
        std::fprintf(stderr, "monkey: FAIL seed=%llu event=%llu (%s) start=%s: %s\n",
                     static_cast<unsigned long long>(o_.seed), static_cast<unsigned long long>(event_),
                     lastEvent_.c_str(), o_.start.empty() ? "-" : o_.start.c_str(), error.c_str());
        runner_.onTrace = nullptr;
        return 1;
      }
      // No event sends an expect line, so without this call the runner's window would keep the
      // trace lines of the whole run.
      runner_.clearWindow();
    }
    // lastEvent_ only lends its storage for the error text here; the success message does not
    // print it.
    if (runner_.isBackground()) runner_.execute("foreground", lastEvent_);
    runner_.onTrace = nullptr;
    if (!o_.quiet)
      std::printf("monkey: %llu events, seed %llu, start %s: all checks held\n",
                  static_cast<unsigned long long>(o_.events), static_cast<unsigned long long>(o_.seed),
                  o_.start.empty() ? "-" : o_.start.c_str());
    return 0;
  }

 private:
  // Both ends are included: uniform(0, 9) < 7 holds for seven values in ten. The standard library
  // chooses the algorithm, so another library may replay a seed differently.
  int uniform(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }
  double real(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }

  // Where to touch: mostly the centre of a node of the running scene, else anywhere on screen.
  Vec2 point() {
    if (uniform(0, 9) < 7) {
      std::vector<Vec2> spots;
      if (Scene* s = Director::getInstance()->getRunningScene()) collect(s, spots);
      // With no running scene or no usable node, the point falls back to anywhere on screen.
      if (!spots.empty()) {
        Vec2 p = spots[size_t(uniform(0, int(spots.size()) - 1))];
        p += Vec2(float(real(-12, 12)), float(real(-12, 12)));
        // The shift can leave the screen: a centre at x = 1020 moved by 10 gives 1030 and is cut
        // to 1024.
        return Vec2(std::clamp(p.x, 0.0f, 1024.0f), std::clamp(p.y, 0.0f, 768.0f));
      }
    }
    return Vec2(float(real(0, 1024)), float(real(0, 768)));
  }

  // Gathers world-space centres depth first. A child's box is in its parent's space, so n converts
  // it, not c.
  void collect(Node* n, std::vector<Vec2>& out) {
    if (!n->isVisible()) return;
    for (Node* c : n->getChildren()) {
      Rect box = c->getBoundingBox();
      // Boxes of 2000 or more on a side give no spot, but their children are still visited.
      if (!box.isEmpty() && box.size.width < 2000 && box.size.height < 2000) {
        Vec2 w = n->convertToWorldSpace(box.center());
        if (w.x >= 0 && w.x <= 1024 && w.y >= 0 && w.y <= 768) out.push_back(w);
      }
      // The limit stops the descent only; remaining siblings are still added, so the list may end
      // slightly above 4096.
      if (out.size() < 4096) collect(c, out);
    }
  }

  // Keeps the first broken line only, since later ones may just follow from it. A line that is
  // well formed but fails is not recorded.
  void send(const std::string& line) {
    std::string error;
    if (runner_.perform(line, error) == Runner::LineResult::Broken && brokenLine_.empty())
      brokenLine_ = "the runner refused '" + line + "': " + error;
  }

  // Writes six significant digits, so 1023.456 becomes 1023.46. Without an id the runner uses
  // touch 0.
  static std::string at(const char* cmd, Vec2 p, int id = -1) {
    std::ostringstream s;
    s << cmd << ' ' << p.x << ' ' << p.y;
    if (id >= 0) s << ' ' << id;
    return s.str();
  }

  // One draw from 0 to 99 picks the event: 30% taps, 25% drags, 8% several fingers, 7% back, 3%
  // background, 20% waits, 7% rapid taps.
  void step() {
    const int kind = uniform(0, 99);
    if (kind < 30) {  // a tap, sometimes held a few frames
      Vec2 p = point();
      lastEvent_ = at("tap", p);
      send(at("down", p));
      send("frames " + std::to_string(uniform(0, 3)));
      send(at("up", p));
    } else if (kind < 55) {  // a drag with many moves, towards another node; sometimes cancelled
      Vec2 a = point(), b = point();
      int moves = uniform(3, 90);
      lastEvent_ = at("drag", a) + " ->" + at("", b);
      send(at("down", a));
      // Moves are queued directly because the runner's own move command runs a frame after each
      // one.
      for (int i = 1; i <= moves; ++i) {
        float t = float(i) / float(moves);
        Vec2 p = a + (b - a) * t + Vec2(float(real(-3, 3)), float(real(-3, 3)));
        // Several moves may land in one frame, as on a fast device.
        Director::getInstance()->queueTouch(TouchPhase::Moved, 0, p);
        if (uniform(0, 2) > 0) send("frames 1");
      }
      // Moves still queued when the loop ends share the frame run by this line.
      send(uniform(0, 9) == 0 ? at("cancel", b) : at("up", b));
    } else if (kind < 63) {  // two or three fingers
      int fingers = uniform(2, 3);
      std::vector<Vec2> ps;
      lastEvent_ = std::to_string(fingers) + " fingers";
      // Fingers use ids from 1, apart from id 0 of single touches. Their moves are not clamped and
      // may leave the screen, which the runner's coordinate range allows.
      for (int f = 0; f < fingers; ++f) {
        ps.push_back(point());
        send(at("down", ps.back(), f + 1));
      }
      for (int i = 0, n = uniform(1, 20); i < n; ++i) {
        int f = uniform(0, fingers - 1);
        ps[size_t(f)] += Vec2(float(real(-20, 20)), float(real(-20, 20)));
        send(at("move", ps[size_t(f)], f + 1));
      }
      for (int f = fingers - 1; f >= 0; --f) send(at(uniform(0, 5) == 0 ? "cancel" : "up", ps[size_t(f)], f + 1));
    } else if (kind < 70) {
      lastEvent_ = "back";
      send("back");
    } else if (kind < 73) {
      lastEvent_ = "background/foreground";
      send("background");
      // Frames go on running in the background; only input is dropped there.
      send("wait " + std::to_string(real(0, 2)));
      send("foreground");
    } else if (kind < 93) {  // mostly short waits, sometimes long ones
      double s = uniform(0, 9) == 0 ? real(0, 5) : real(0, 0.6);
      lastEvent_ = "wait " + std::to_string(s);
      send("wait " + std::to_string(s));
    } else {  // rapid taps in one place
      Vec2 p = point();
      lastEvent_ = at("rapid taps", p);
      for (int i = 0, n = uniform(3, 8); i < n; ++i) send(at("tap", p + Vec2(float(real(-4, 4)), float(real(-4, 4)))));
    }
  }

  void watch(const std::string& line) {
    unsigned id = 0;
    char file[512];
    // Only looping effects are tracked. "sound effect a.mp3 id=7 loop" stores file "a.mp3" under
    // id 7: the prefix is 13 characters long and the number starts 4 after idPos.
    if (line.rfind("sound effect ", 0) == 0 && line.size() > 5 && line.compare(line.size() - 5, 5, " loop") == 0) {
      size_t idPos = line.rfind(" id=");
      if (idPos != std::string::npos) {
        id = static_cast<unsigned>(std::strtoul(line.c_str() + idPos + 4, nullptr, 10));
        // The owner is whichever scene is running when the clip starts.
        loops_[id] = Loop{line.substr(13, idPos - 13), Director::getInstance()->getRunningScene(), -1};
      }
    } else if (std::sscanf(line.c_str(), "sound stop id=%u", &id) == 1) {
      loops_.erase(id);
    }
    (void)file;
  }

  // Returns the first problem found, or an empty string when all checks hold.
  std::string check() {
    Director* d = Director::getInstance();
    const auto& stack = d->getSceneStack();
    if (!brokenLine_.empty()) return brokenLine_;
    if (stack.empty()) return "the scene stack is empty";
    if (stack.size() > o_.maxDepth) return "the scene stack is " + std::to_string(stack.size()) + " deep";
    for (const Node* n : d->getEventDispatcher()->listenerNodes())
      if (!Node::isAlive(n)) return "a listener belongs to a released node";
    // Looping clips: each must be stopped, or owned by a scene still on the stack.
    const double now = d->getTotalTime();
    for (auto it = loops_.begin(); it != loops_.end();) {
      Loop& l = it->second;
      // A clip that is no longer playing is dropped here, even if no stop line was traced for it.
      if (!AudioEngine::getInstance()->isEffectPlaying(it->first)) {
        it = loops_.erase(it);
        continue;
      }
      bool owned = std::find(stack.begin(), stack.end(), l.owner) != stack.end();
      // The clock starts at the first check that finds the owner gone and resets if it returns.
      // With a limit of 10, a clip orphaned at 50 passes at 60 and fails at 60.5.
      if (owned) {
        l.orphanSince = -1;
      } else if (l.orphanSince < 0) {
        l.orphanSince = now;
      } else if (now - l.orphanSince > o_.orphanLoopSeconds) {
        return "looping clip " + l.file + " (id " + std::to_string(it->first) + ") outlived its scene";
      }
      ++it;
    }
    return checkFiles();
  }

  std::string checkFiles() {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string dir = FileUtils::getInstance()->getWritablePath();
    // With ec, a folder that cannot be opened gives an empty range, so there is nothing to check.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      if (!entry.is_regular_file(ec)) continue;
      std::string path = entry.path().string();
      std::string name = entry.path().filename().string();
      bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
      bool kv = name == "UserDefault.txt";
      if (!png && !kv) continue;
      struct stat st {};
      if (::stat(path.c_str(), &st) != 0) continue;
      auto stamp = std::make_pair(static_cast<long long>(st.st_mtim.tv_sec) * 1000000000ll + st.st_mtim.tv_nsec,
                                  static_cast<long long>(st.st_size));
      // Files are decoded again only when their modification time or size changes, which keeps a
      // check after every event affordable.
      if (seen_[path] == stamp) continue;
      seen_[path] = stamp;
      if (png) {
        Image img;
        if (!img.initWithFile(path)) return "saved picture " + name + " does not decode";
      } else {
        std::string text;
        std::map<std::string, bool> values;
        if (!FileUtils::getInstance()->readText(path, text) || !UserDefault::parse(text, values))
          return "the key-value file does not parse";
      }
    }
    return "";
  }

  struct Loop {
    std::string file;
    // Compared by address only and never dereferenced, because the scene may already be released.
    const Scene* owner;
    // Total time at which the owner was first found off the stack; -1 while it is owned.
    double orphanSince;
  };
  Runner& runner_;
  MonkeyOptions o_;
  std::mt19937_64 rng_;
  uint64_t event_ = 0;
  std::string lastEvent_;
  std::string brokenLine_;  // the first line of ours the runner could not carry out
  std::map<unsigned, Loop> loops_;
  std::map<std::string, std::pair<long long, long long>> seen_;
};

}  // namespace

int runMonkey(Runner& runner, const MonkeyOptions& options) { return Monkey(runner, options).run(); }

}  // namespace qb::host
