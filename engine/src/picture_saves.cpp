#include "qb/picture_saves.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <pthread.h>

#include "qb/director.h"
#include "qb/file_utils.h"
#include "qb/log.h"
#include "qb/texture.h"

namespace qb {
namespace {

// One file, one key, however its path is spelt ("a//b.png", "a/./b.png").
std::string key(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

// A picture just written, kept as its file decodes, for as long as its file stays as written.
struct Written {
  std::string path;
  int w = 0, h = 0;
  std::shared_ptr<const std::vector<uint8_t>> filePixels;  // straight (or opaque) alpha
  Texture2D::FileStamp stamp;  // the file as written: same device, inode, size and time
};
// The newest written pictures kept, at most this many bytes of them.
constexpr size_t kKeptBytes = size_t(16) << 20;

class Worker {
 public:
  static Worker& instance() {
    // Made after FileUtils' instance, so it is destroyed before it: its destructor finishes the
    // queued writes. (The Director asks for it every frame, before any save.)
    FileUtils::getInstance();
    static Worker worker;
    return worker;
  }

  ~Worker() {
    {
      std::lock_guard<std::mutex> lock(m_);
      held_ = false;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void save(PictureSaves::Job job) {
    readBack(job.path);  // a save of the same file still to be read back goes first
    std::unique_lock<std::mutex> lock(m_);
    done_.wait(lock, [&] { return pending_.count(job.path) == 0; });
    const std::string path = job.path;
    failed_.erase(path);
    dropWritten(path);
    const bool deferred = job.readBack != nullptr;
    pending_[path] = std::move(job);
    if (deferred) {
      toRead_.push_back(path);
      return;
    }
    enqueue(path);
  }

  // Main thread. Reads back the picture of a pending save that still waits for it and hands it to
  // the writer; nothing when there is none.
  void readBack(const std::string& path) {
    std::function<bool(std::vector<uint8_t>&)> read;
    std::function<bool()> ready;
    size_t bytes = 0;
    {
      std::lock_guard<std::mutex> lock(m_);
      auto it = pending_.find(path);
      if (it == pending_.end() || !it->second.readBack) return;
      read.swap(it->second.readBack);
      ready.swap(it->second.readyToRead);
      it->second.source = nullptr;
      bytes = size_t(it->second.w) * size_t(it->second.h) * 4;
      toRead_.erase(std::remove(toRead_.begin(), toRead_.end(), path), toRead_.end());
    }
    std::vector<uint8_t> px;
    const bool ok = read(px) && px.size() == bytes;
    read = nullptr;  // what it read is let go here, on the main thread
    ready = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_);
      if (ok) {
        pending_[path].pixels = std::make_shared<const std::vector<uint8_t>>(std::move(px));
        enqueue(path);
        return;
      }
      pending_.erase(path);
      failed_.insert(path);
      toForget_.push_back(path);
    }
    done_.notify_all();
    forgetFailed();
  }

  // The oldest read-back to do whose picture is ready; empty when there is none.
  std::string oldestReady() {
    std::lock_guard<std::mutex> lock(m_);
    for (const std::string& p : toRead_) {
      auto it = pending_.find(p);
      if (it != pending_.end() && (!it->second.readyToRead || it->second.readyToRead())) return p;
    }
    return "";
  }

  std::vector<std::string> toRead(const void* source) {
    std::lock_guard<std::mutex> lock(m_);
    std::vector<std::string> paths;
    for (const std::string& p : toRead_) {
      auto it = pending_.find(p);
      if (it != pending_.end() && (!source || it->second.source == source)) paths.push_back(p);
    }
    return paths;
  }

  bool isPending(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_);
    return pending_.count(path) != 0;
  }

  // The pending picture's pixels, once read back.
  bool pendingJob(const std::string& path, PictureSaves::Job& out) {
    std::lock_guard<std::mutex> lock(m_);
    auto it = pending_.find(path);
    if (it == pending_.end() || !it->second.pixels) return false;
    out.w = it->second.w;
    out.h = it->second.h;
    out.keepAlpha = it->second.keepAlpha;
    out.pixels = it->second.pixels;
    return true;
  }

  // A picture written lately whose file is still the one written (checked here, on the caller's
  // thread); a file changed or gone since lets its picture go.
  bool writtenPicture(const std::string& path, Written& out) {
    std::lock_guard<std::mutex> lock(m_);
    auto it = std::find_if(written_.begin(), written_.end(), [&](const Written& w) { return w.path == path; });
    if (it == written_.end()) return false;
    if (!(Texture2D::FileStamp::of(path) == it->stamp)) {
      written_.erase(it);
      return false;
    }
    out = *it;
    return true;
  }

  bool await(const std::string& path) {
    readBack(path);
    bool ok = true;
    {
      std::unique_lock<std::mutex> lock(m_);
      done_.wait(lock, [&] { return pending_.count(path) == 0; });
      ok = failed_.count(path) == 0;
    }
    forgetFailed();
    return ok;
  }

  // Main thread: every picture still to be read back, oldest first.
  void readBackAll() {
    for (const std::string& p : toRead(nullptr)) readBack(p);
  }

  // Main thread: every save written, and the writer, with nothing left to do, ended and joined.
  void awaitAll() {
    readBackAll();
    std::thread ended;
    {
      std::unique_lock<std::mutex> lock(m_);
      done_.wait(lock, [&] { return pending_.empty() && !running_; });
      ended.swap(thread_);
    }
    if (ended.joinable()) ended.join();
    forgetFailed();
  }

  void hold(bool on) {
    {
      std::lock_guard<std::mutex> lock(m_);
      held_ = on;
    }
    cv_.notify_all();
  }

  // On the main thread: a picture whose write failed is no longer served under its name.
  void forgetFailed() {
    std::vector<std::string> paths;
    {
      std::lock_guard<std::mutex> lock(m_);
      paths.swap(toForget_);
    }
    for (const std::string& p : paths) TextureCache::getInstance()->forget(p);
  }

 private:
  Worker() = default;

  // Under the lock: the picture of `path` is read; the writer takes it in turn.
  void enqueue(const std::string& path) {
    queue_.push_back(path);
    // The writer lives only while there is work: a process that saved a picture has no thread left
    // over once its writes are done (the leak check at the end of a sanitizer run wants none).
    if (!running_) {
      if (thread_.joinable()) thread_.join();  // the last writer, already done with its queue
      running_ = true;
      thread_ = std::thread([this] { run(); });
      pthread_setname_np(thread_.native_handle(), "qb-writer");  // how tests and profiles tell it
    }
    cv_.notify_all();
  }

  void run() {
    for (;;) {
      PictureSaves::Job job;
      {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [&] { return !held_ || queue_.empty(); });
        if (queue_.empty()) {
          running_ = false;
          done_.notify_all();
          return;
        }
        job = pending_[queue_.front()];
        queue_.pop_front();
      }
      Written kept;
      const bool ok = write(job, kept);
      {
        std::lock_guard<std::mutex> lock(m_);
        pending_.erase(job.path);
        if (ok) keep(std::move(kept));
        if (!ok) {
          failed_.insert(job.path);
          toForget_.push_back(job.path);
        }
      }
      done_.notify_all();
      if (!ok) Director::getInstance()->performInMainThread([this] { forgetFailed(); });
    }
  }

  static bool write(const PictureSaves::Job& job, Written& kept) {
    auto filePixels = std::make_shared<std::vector<uint8_t>>(*job.pixels);
    std::vector<uint8_t>& px = *filePixels;
    PictureSaves::toFilePixels(px, job.keepAlpha);
    std::vector<uint8_t> png;
    if (!encodePng(job.w, job.h, px.data(), png, job.zlibLevel)) {
      log("cannot encode %s; the old file stays", job.path.c_str());
      return false;
    }
    if (!FileUtils::getInstance()->writeFileAtomically(job.path, png.data(), png.size(), job.failAtStep)) {
      log("saving %s failed; the old file stays", job.path.c_str());
      return false;
    }
    kept.path = job.path;
    kept.w = job.w;
    kept.h = job.h;
    kept.filePixels = std::move(filePixels);
    kept.stamp = Texture2D::FileStamp::of(job.path);
    return true;
  }

  // Under the lock: the newest first, the oldest let go beyond the byte budget.
  void keep(Written w) {
    dropWritten(w.path);
    if (!w.stamp.exists() || w.filePixels->size() > kKeptBytes) return;
    written_.insert(written_.begin(), std::move(w));
    size_t bytes = 0;
    for (auto it = written_.begin(); it != written_.end(); ++it) {
      bytes += it->filePixels->size();
      if (bytes > kKeptBytes) {
        written_.erase(it, written_.end());
        break;
      }
    }
  }

  void dropWritten(const std::string& path) {
    written_.erase(std::remove_if(written_.begin(), written_.end(), [&](const Written& w) { return w.path == path; }),
                   written_.end());
  }

  std::mutex m_;
  std::condition_variable cv_;    // work for the thread
  std::condition_variable done_;  // a write finished
  std::map<std::string, PictureSaves::Job> pending_;
  std::deque<std::string> queue_;   // read, for the writer
  std::deque<std::string> toRead_;  // still to be read back (main thread), oldest first
  std::set<std::string> failed_;       // files whose last write failed
  std::vector<std::string> toForget_;  // failed writes the texture cache has yet to forget
  std::vector<Written> written_;       // lately written pictures, newest first
  bool held_ = false;
  bool running_ = false;  // a writer thread is at work on the queue
  std::thread thread_;
};

}  // namespace

void PictureSaves::save(Job job) {
  if (job.path.empty() || job.w <= 0 || job.h <= 0) return;
  if (job.readBack) {
    job.pixels = nullptr;
  } else if (!job.pixels || job.pixels->size() != size_t(job.w) * size_t(job.h) * 4) {
    return;
  }
  job.path = key(job.path);
  Worker::instance().save(std::move(job));
}

void PictureSaves::readBackOne() {
  const std::string path = Worker::instance().oldestReady();
  if (!path.empty()) Worker::instance().readBack(path);
}

void PictureSaves::readBackFrom(const void* source) {
  if (!source) return;
  for (const std::string& p : Worker::instance().toRead(source)) Worker::instance().readBack(p);
}

size_t PictureSaves::readBacksToDo() { return Worker::instance().toRead(nullptr).size(); }

void PictureSaves::readBackAll() { Worker::instance().readBackAll(); }

bool PictureSaves::isPending(const std::string& fullPath) {
  return !fullPath.empty() && Worker::instance().isPending(key(fullPath));
}

bool PictureSaves::pendingPicture(const std::string& fullPath, Image& out) {
  if (fullPath.empty()) return false;
  const std::string k = key(fullPath);
  Worker::instance().readBack(k);
  Job job;
  if (Worker::instance().pendingJob(k, job)) {
    std::vector<uint8_t> px = *job.pixels;
    toFilePixels(px, job.keepAlpha);
    out.initWithRgba(job.w, job.h, std::move(px), false);
    return true;
  }
  Written w;
  if (!Worker::instance().writtenPicture(k, w)) return false;
  out.initWithRgba(w.w, w.h, *w.filePixels, false);
  return true;
}

bool PictureSaves::await(const std::string& fullPath) {
  return fullPath.empty() || Worker::instance().await(key(fullPath));
}

void PictureSaves::awaitAll() { Worker::instance().awaitAll(); }

void PictureSaves::holdForTesting(bool hold) { Worker::instance().hold(hold); }

void PictureSaves::toFilePixels(std::vector<uint8_t>& px, bool keepAlpha) {
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    const unsigned a = px[i + 3];
    if (!keepAlpha) {
      px[i + 3] = 255;
    } else if (a != 255) {
      for (int c = 0; c < 3; ++c) px[i + c] = a == 0 ? 0 : uint8_t(std::min(255u, (px[i + c] * 255u + a / 2) / a));
    }
  }
}

}  // namespace qb
