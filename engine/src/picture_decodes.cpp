#include "picture_decodes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "qb/file_utils.h"

namespace qb {
namespace {

// A worker with nothing to do waits this long for the next request before it ends: a scene's set-up
// asks for its pictures between other work, and popups follow scenes; starting threads anew for each
// costs more, and on a busy machine the start itself can take milliseconds. (drain() ends them at once.)
constexpr std::chrono::milliseconds kLinger(1000);
constexpr int kMaxThreads = 16;
// Descriptors held by requests at once, at most: the busiest frame of the game asks for 108
// pictures at once (a science lab scene's entry; 88 of them files with the room's stand-ins, the
// rest missing), so a room's requests all hold theirs, with room to spare.
constexpr int kMaxHeldFiles = 256;

std::atomic<int> g_heldFiles{0};

// Lets go of the descriptor a request holds, if any.
void closeFile(PictureDecode& d) {
  if (d.fd < 0) return;
  ::close(d.fd);
  d.fd = -1;
  --g_heldFiles;
}

// Reads the bytes of the file `d` asks for (readPictureFile) from the descriptor it holds, else from
// its name opened again if that is still the file whose header was read, and lets go of the
// descriptor. False with `d.why` when it cannot.
bool readFile(PictureDecode& d, std::vector<uint8_t>& bytes) {
  if (d.fd < 0) {
    struct stat st {};
    d.fd = FileUtils::openPlainFile(d.path, st, &d.why);
    if (d.fd < 0) return false;
    ++g_heldFiles;  // for the read only
    if (static_cast<unsigned long long>(st.st_dev) != d.device || st.st_ino != d.inode) {
      closeFile(d);
      d.why = "changed since it was asked for";
      return false;
    }
  }
  const bool read = readPictureFile(d.fd, bytes, &d.why);
  closeFile(d);
  return read;
}

}  // namespace

PictureDecode::~PictureDecode() { closeFile(*this); }

int PictureDecodes::maxHeldFiles() {
  static const int most = [] {
    rlimit lim{};
    if (::getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return kMaxHeldFiles;
    return int(std::min<rlim_t>(kMaxHeldFiles, lim.rlim_cur / 4));
  }();
  return most;
}

int PictureDecodes::heldFiles() { return g_heldFiles.load(); }

PictureDecodes& PictureDecodes::instance() {
  static PictureDecodes* pool = new PictureDecodes();
  return *pool;
}

int PictureDecodes::defaultThreads() {
  // QB_DECODE_THREADS overrides it (0: every picture decodes when asked for), for measurements.
  if (const char* env = std::getenv("QB_DECODE_THREADS"); env && *env >= '0' && *env <= '9')
    return std::min(std::atoi(env), kMaxThreads);
  // The main thread (and the driver's raster threads) need cores too: one less than the machine
  // has, four at most.
  const int cores = int(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 1, 4);
}

void PictureDecodes::setThreads(int n) {
  drain();
  std::lock_guard<std::mutex> lock(m_);
  threads_ = n < 0 ? defaultThreads() : std::min(n, kMaxThreads);
  slots_.clear();
  slots_.resize(size_t(threads_));
}

int PictureDecodes::threads() const {
  std::lock_guard<std::mutex> lock(m_);
  return threads_ < 0 ? defaultThreads() : threads_;
}

void PictureDecodes::decode(PictureDecode& d) {
  if (d.placeholder) {
    d.picture = placeholderPicture(d.path);
    d.ok = d.opaque = true;
    return;
  }
  try {
    std::vector<uint8_t> bytes;
    if (!readFile(d, bytes)) return;
    Image img;
    d.ok = img.initWithPngData(bytes.data(), bytes.size(), d.maxSide, &d.why);
    std::vector<uint8_t>().swap(bytes);
    if (!d.ok) return;
    if (img.width() != d.w || img.height() != d.h) {
      // Written anew since its header was read: the texture's size (every layout's) is the old one.
      d.ok = false;
      d.why = "changed since it was asked for";
      return;
    }
    img.premultiply();
    d.opaque = Texture2D::allOpaque(img);
    d.picture = std::move(img);
  } catch (const std::bad_alloc&) {
    closeFile(d);
    d.picture = Image();
    d.ok = false;
    d.why = "out of memory";
  }
}

std::shared_ptr<PictureDecode> PictureDecodes::submit(const std::string& path, int fd,
                                                      const Texture2D::FileStamp& stamp, int w, int h, int maxSide) {
  auto d = std::make_shared<PictureDecode>();
  d->path = path;
  d->w = w;
  d->h = h;
  d->maxSide = maxSide;
  d->device = stamp.device;
  d->inode = stamp.inode;
  // Past the pool's share of descriptors the request keeps none (its decode opens the name again).
  if (fd >= 0 && ++g_heldFiles > maxHeldFiles()) {
    --g_heldFiles;
    ::close(fd);
    fd = -1;
  }
  d->fd = fd;
  return queue(std::move(d), true);
}

std::shared_ptr<PictureDecode> PictureDecodes::submitPlaceholder(const std::string& name) {
  auto d = std::make_shared<PictureDecode>();
  d->path = name;
  d->placeholder = true;
  return queue(std::move(d), false);
}

std::shared_ptr<PictureDecode> PictureDecodes::queue(std::shared_ptr<PictureDecode> d, bool toWorkers) {
  std::unique_lock<std::mutex> lock(m_);
  if (threads_ < 0) {
    threads_ = defaultThreads();
    slots_.resize(size_t(threads_));
  }
  if (threads_ == 0) {
    lock.unlock();
    decode(*d);
    lock.lock();
    d->state = PictureDecode::State::Done;
    return d;
  }
  if (!toWorkers) return d;
  queue_.push_back(d);
  if (idle_ > 0) {
    work_.notify_all();
  } else if (running_ < threads_) {
    startWorker();
  }
  return d;
}

void PictureDecodes::startWorker() {
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (s.running) continue;
    // A worker that ended has let go of the lock for good: it only returns.
    if (s.thread.joinable()) s.thread.join();
    s.running = true;
    ++running_;
    s.thread = std::thread([this, i] { run(i); });
    pthread_setname_np(s.thread.native_handle(), "qb-decode");  // how tests and profiles tell it
    return;
  }
}

void PictureDecodes::run(size_t slot) {
  std::unique_lock<std::mutex> lock(m_);
  for (;;) {
    if (queue_.empty() && !stop_) {
      ++idle_;
      work_.wait_for(lock, kLinger, [&] { return !queue_.empty() || stop_; });
      --idle_;
    }
    if (queue_.empty()) {
      slots_[slot].running = false;
      --running_;
      done_.notify_all();
      return;
    }
    std::shared_ptr<PictureDecode> d = std::move(queue_.front());
    queue_.pop_front();
    d->state = PictureDecode::State::Decoding;
    ++taken_;
    work_.wait(lock, [&] { return !held_; });
    lock.unlock();
    decode(*d);
    lock.lock();
    d->state = PictureDecode::State::Done;
    done_.notify_all();
  }
}

void PictureDecodes::await(const std::shared_ptr<PictureDecode>& d) {
  if (!d) return;
  std::unique_lock<std::mutex> lock(m_);
  // No worker has it yet: decoded here rather than waited for behind the others.
  std::shared_ptr<PictureDecode> mine = d->state == PictureDecode::State::Queued ? d : nullptr;
  while (d->state != PictureDecode::State::Done) {
    // While a worker decodes it, this thread decodes the next queued one (soon needed too) rather
    // than sit idle; on a busy machine the worker may wait for a core.
    if (!mine && !queue_.empty()) mine = queue_.front();
    if (!mine) {
      done_.wait(lock);
      continue;
    }
    queue_.erase(std::remove(queue_.begin(), queue_.end(), mine), queue_.end());
    mine->state = PictureDecode::State::Decoding;
    lock.unlock();
    decode(*mine);
    lock.lock();
    mine->state = PictureDecode::State::Done;
    mine = nullptr;
    done_.notify_all();
  }
}

bool PictureDecodes::isDone(const std::shared_ptr<PictureDecode>& d) {
  std::lock_guard<std::mutex> lock(m_);
  return d && d->state == PictureDecode::State::Done;
}

void PictureDecodes::cancel(const std::shared_ptr<PictureDecode>& d) {
  if (!d) return;
  std::lock_guard<std::mutex> lock(m_);
  if (d->state == PictureDecode::State::Queued) queue_.erase(std::remove(queue_.begin(), queue_.end(), d), queue_.end());
}

void PictureDecodes::drain() {
  std::unique_lock<std::mutex> lock(m_);
  stop_ = true;
  work_.notify_all();
  done_.wait(lock, [&] { return queue_.empty() && running_ == 0; });
  for (Slot& s : slots_)
    if (s.thread.joinable()) s.thread.join();
  stop_ = false;
}

void PictureDecodes::holdForTesting(bool hold) {
  {
    std::lock_guard<std::mutex> lock(m_);
    held_ = hold;
  }
  work_.notify_all();
}

unsigned PictureDecodes::takenByWorkers() {
  std::lock_guard<std::mutex> lock(m_);
  return taken_;
}

}  // namespace qb
