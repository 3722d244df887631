// Picture files written off the frame. A save hands over pixels already read back, or a read-back
// to do later on the main thread: when something first needs the picture (its pixels or bytes, the
// same file saved again, its source drawn into again), or else on a coming frame, one a frame (the
// Director asks at the start of each; the oldest whose picture is drawn: one whose drawing is kept
// for a coming frame waits for a frame after that drawing), so that a frame that saves several
// pictures does not wait for each one's drawing in turn. A read-back that fails logs in the saver's words, keeps the old
// file and counts as a failed write. One worker thread turns the pixels into the file's straight
// alpha, encodes the PNG and writes it atomically (FileUtils::writeFileAtomically: temporary file,
// flush, rename), in the order the pictures were read. Until its file is written a pending picture
// is served from memory: FileUtils counts its file as existing and the texture cache makes its
// texture from the pending pixels, exactly as the file will decode; so is a picture written lately
// (the newest, up to 16 MB of them) while its file is still the one written (same inode, size and
// time), so showing a picture just saved decodes nothing. Reading the file's bytes, or saving or
// removing the same file again, first waits for the pending write. A failed write keeps the old
// file and logs; the texture cache then forgets the picture under that name, so the next load reads
// the old file again. Everything but the writer runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qb {

class Image;

class PictureSaves {
 public:
  struct Job {
    std::string path;  // full path of the file
    int w = 0, h = 0;
    std::shared_ptr<const std::vector<uint8_t>> pixels;  // RGBA8, premultiplied, top row first
    bool keepAlpha = true;  // false: the file's alpha is opaque
    int zlibLevel = -1;     // -1: zlib's default
    int failAtStep = 0;     // tests: see FileUtils::writeFileAtomically
    // Without pixels: fills w x h x 4 premultiplied pixels, top row first (main thread), or
    // returns false. `source` names what it reads, for readBackFrom.
    std::function<bool(std::vector<uint8_t>&)> readBack;
    const void* source = nullptr;
    // Main thread: false while a read-back now would have the picture's kept drawing done first
    // (RenderTexture::drawNodeLater); the frame's read-back passes over it. Null: never waits.
    std::function<bool()> readyToRead;
  };

  // Queues the write (main thread). A pending write of the same file is waited for first.
  static void save(Job job);
  // Main thread: the oldest read-back still to do that is ready (once a frame); every read-back of `source`
  // (before it is drawn into again); every read-back (before the renderer goes).
  static void readBackOne();
  static void readBackFrom(const void* source);
  static void readBackAll();
  static size_t readBacksToDo();
  static bool isPending(const std::string& fullPath);
  // The pending (or lately written, unchanged) picture of `fullPath` as its file decodes (straight
  // alpha); false when none.
  static bool pendingPicture(const std::string& fullPath, Image& out);
  // Waits until no write of `fullPath` is pending; false when its last write failed.
  static bool await(const std::string& fullPath);
  // Waits until no write is pending and the writer thread has ended (joined): no thread is left.
  static void awaitAll();

  // The file's pixels of a premultiplied read-back: straight alpha, or opaque alpha.
  static void toFilePixels(std::vector<uint8_t>& rgba, bool keepAlpha);

  // Tests: while held, the worker starts no write (release it from another thread to await).
  static void holdForTesting(bool hold);
};

}  // namespace qb
