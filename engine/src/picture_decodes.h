// Pictures decoded on a few worker threads. A request names a PNG file and the size its header gave,
// and holds the file's descriptor from the header's read on; whoever decodes it (a worker, or the
// thread that needs the pixels first) reads the rest from that descriptor (never more than a picture
// of its header's size can take: readPictureFile) and fills in the premultiplied picture, whether
// every pixel is opaque, and why it failed (the file cut short, broken, unreadable, out of memory,
// or no longer of the header's size), exactly once. Requests hold maxHeldFiles() descriptors at most;
// one past that holds none, and its decode opens the name again (never waiting on it) and takes the
// file only if it is still the one whose header was read. A descriptor is closed once its bytes are
// read, or when its request goes undecoded. A request may also be a missing picture's placeholder,
// painted later on the main thread (its text takes a while). Waiting for a request waits for that
// request alone: one that no worker has started yet is decoded by the waiting thread at once, and
// while a worker has it the waiting thread decodes the next queued requests meanwhile. Workers are
// started as requests come, up to the pool's size, and each ends when the queue is empty, so a run
// whose pictures are decoded has no thread of ours left. With a size of 0 nothing is queued: the
// submitting thread decodes at once. Everything here is safe from any thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qb/texture.h"

namespace qb {

struct PictureDecode {
  PictureDecode() = default;
  PictureDecode(const PictureDecode&) = delete;
  PictureDecode& operator=(const PictureDecode&) = delete;
  ~PictureDecode();  // closes a descriptor still held
  // Set before the request is queued; read by the thread that decodes it.
  std::string path;  // full path of the file (a placeholder's: its name)
  bool placeholder = false;  // the placeholder of the name in `path` is painted
  int w = 0, h = 0;  // the size its header gave
  int maxSide = Image::kMaxSide;
  // The file whose header was read, until the decode reads it (-1: none held, or read already);
  // the decode of a request that holds none takes `path` only if it is still this device's inode.
  int fd = -1;
  unsigned long long device = 0, inode = 0;
  // Written once by the thread that decodes, read once `done` (under the pool's lock) is seen.
  Image picture;  // premultiplied
  bool ok = false;
  bool opaque = false;
  std::string why;
  // Guarded by the pool's lock.
  enum class State { Queued, Decoding, Done } state = State::Queued;
};

class PictureDecodes {
 public:
  // Never destroyed: textures let go during static destruction still cancel their requests.
  static PictureDecodes& instance();

  // At most this many workers (0: decode on the submitting thread; below 0: the default, from the
  // machine's cores, a handful at most). Waits for every decode first.
  void setThreads(int n);
  int threads() const;
  static int defaultThreads();

  // Queues the reading and decode (or, with no workers, does them at once) of the file at `path`,
  // open at `fd` (the request owns it from here), whose header gave `w` x `h`; `stamp` is what fstat
  // said of it.
  std::shared_ptr<PictureDecode> submit(const std::string& path, int fd, const Texture2D::FileStamp& stamp, int w,
                                        int h, int maxSide);
  // The most descriptors requests hold at once: a quarter of the process's limit, 256 at most.
  static int maxHeldFiles();
  // Descriptors requests hold now (tests).
  static int heldFiles();
  // The painting of the placeholder of `name`: at once with no workers, else left to the main thread
  // (await, or TextureCache::collectDecoded): its text uses the font library, which a worker could
  // still be using while the program's statics go at its exit.
  std::shared_ptr<PictureDecode> submitPlaceholder(const std::string& name);
  // Until `d` is decoded: decoded here when no worker has started it; while a worker has it, the
  // queued requests after it are decoded here meanwhile.
  void await(const std::shared_ptr<PictureDecode>& d);
  bool isDone(const std::shared_ptr<PictureDecode>& d);
  // Nobody needs `d` any more: it leaves the queue if no worker has started it.
  void cancel(const std::shared_ptr<PictureDecode>& d);
  // Until nothing is queued or being decoded, and every worker has ended.
  void drain();

  // Tests: while held, a worker that has taken a request waits before decoding it.
  void holdForTesting(bool hold);
  // Tests: requests a worker has taken (started decoding, or waiting on the hold) since the start.
  unsigned takenByWorkers();

  // Reads and decodes `d` on the calling thread (no lock held): the picture, premultiplied, and its
  // opacity.
  static void decode(PictureDecode& d);

 private:
  PictureDecodes() = default;
  std::shared_ptr<PictureDecode> queue(std::shared_ptr<PictureDecode> d, bool toWorkers);
  void run(size_t slot);
  void startWorker();  // under the lock

  struct Slot {
    std::thread thread;
    bool running = false;  // between its start and its last look at the queue
  };

  mutable std::mutex m_;
  std::condition_variable work_;  // a request queued, or the hold released
  std::condition_variable done_;  // a request decoded, or a worker ended
  std::deque<std::shared_ptr<PictureDecode>> queue_;
  std::vector<Slot> slots_;
  int threads_ = -1;  // -1: not set yet (the default)
  int running_ = 0;  // workers started and not yet ended
  int idle_ = 0;     // of them, waiting for a request
  bool stop_ = false;  // draining: idle workers end at once
  bool held_ = false;
  unsigned taken_ = 0;
};

// A placeholder's picture, premultiplied (see TextureCache::makePlaceholder); any thread.
Image placeholderPicture(const std::string& name);

// The bytes of the picture file open at `fd` for its decode: the file whole, but never more than a
// PNG of its header's size can take, so a tail however long is not read (a head that is no PNG's:
// only the head). False with `why` when it cannot be read or its memory cannot be had.
bool readPictureFile(int fd, std::vector<uint8_t>& bytes, std::string* why);

}  // namespace qb
