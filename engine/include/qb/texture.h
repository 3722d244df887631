// Images and textures. `Image` decodes PNG with libpng (errors caught, sizes bounded). `Texture2D`
// is a picture the renderer holds, with its pixel size; it keeps that size when no renderer draws,
// so hit boxes work in logic runs. `TextureCache` loads by file name or full path; a missing or broken
// file gives a 64 x 64 placeholder (a colour from the name, the name written on it) and one log line.
// Purging the cache never invalidates a texture still held by a node: the next load reads the file.
// When a picture is asked for, only its header (the file's first bytes) is read, so its size is known
// at once; a few worker threads (TextureCache::setDecodeThreads) then read the whole file and decode
// it. A draw that needs its pixels waits for that picture alone, and the screen's frame leaves it out
// until they are uploaded (see Renderer). A file whose header is sound but whose rest is not (cut
// short, a broken chunk) becomes its placeholder once a worker finds it, stretched to the size its
// header gave, with the same one log line. A placeholder's pixels are painted when they are first
// needed or at the frame's start (TextureCache::collectDecoded), not when it is asked for.
// A picture still being written (PictureSaves) is served from its pending pixels. A purged picture
// that a node still holds is taken back, not decoded again, while its file is unchanged (same file,
// size and time) and it belongs to the current renderer.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qb/ref.h"
#include "qb/types.h"

struct stat;

namespace qb {

class DrawingRecord;
class Renderer;
class RenderTexture;
struct PictureDecode;

class Image {
 public:
  static constexpr int kMaxSide = 8192;
  // False on any decoding error, for a side past `maxSide` (at most kMaxSide), and for a header that
  // promises more pixels than the bytes after it can hold; `why` then says which. The pixels grow
  // as rows decode, so a picture cut short costs only what it held.
  bool initWithPngData(const uint8_t* data, size_t size, int maxSide = kMaxSide, std::string* why = nullptr);
  bool initWithFile(const std::string& pathOrName, int maxSide = kMaxSide, std::string* why = nullptr);
  // The size from a PNG file's first kHeaderBytes bytes (its signature and IHDR chunk) and the file's
  // length: false for a file that is not a PNG, whose header is broken, or whose size the decode would
  // refuse (past `maxSide`, more rows than a file of `fileSize` bytes can hold). It passes every file
  // that decodes, with the size it decodes to; the rest of the file is the decode's to check.
  static constexpr size_t kHeaderBytes = 33;
  static bool readPngHeader(const uint8_t* head, size_t headSize, uint64_t fileSize, int& w, int& h,
                            int maxSide = kMaxSide, std::string* why = nullptr);
  void initWithRgba(int w, int h, std::vector<uint8_t> rgba, bool premultiplied);
  int width() const { return w_; }
  int height() const { return h_; }
  // RGBA8, first row = top; premultiplied once `premultiply()` has run.
  const std::vector<uint8_t>& pixels() const { return rgba_; }
  std::vector<uint8_t>& pixels() { return rgba_; }
  bool isPremultiplied() const { return premultiplied_; }
  void premultiply();
  // Writes a PNG (RGBA8, un-premultiplied) atomically; false on failure (the old file stays).
  // zlibLevel: 0-9, or -1 for zlib's default (1 is fast where the file's size does not matter).
  bool saveToPng(const std::string& fullPath, int zlibLevel = -1) const;

 private:
  int w_ = 0, h_ = 0;
  bool premultiplied_ = false;
  std::vector<uint8_t> rgba_;
};

// Time spent loading pictures since the start (the runner's timing mode shows it per frame). Decodes
// are counted on whichever thread ran them; `waitMs` is the time the main thread waited for (or
// itself spent on) pictures still decoding when they were needed.
struct PictureLoadTimes {
  unsigned decodes = 0, uploads = 0;
  double decodeMs = 0, uploadMs = 0, waitMs = 0;
};
PictureLoadTimes pictureLoadTimes();

// Encodes RGBA8 (straight alpha, first row = top) as PNG bytes, at a zlib level (-1 = default).
bool encodePng(int w, int h, const uint8_t* rgba, std::vector<uint8_t>& out, int zlibLevel = -1);

class Texture2D : public Ref {
 public:
  static Texture2D* createWithImage(const Image& img, const std::string& name = "");
  static Texture2D* createRenderTarget(int w, int h);
  // Every pixel of `img` has alpha 255.
  static bool allOpaque(const Image& img);

  int getPixelsWide() const { return w_; }
  int getPixelsHigh() const { return h_; }
  Size getContentSize() const { return Size(float(w_), float(h_)); }
  const std::string& getName() const { return name_; }
  bool isPlaceholder() const { return placeholder_; }
  bool isRenderTarget() const { return renderTarget_; }
  // Every pixel has alpha 255 (a picture loaded so; never a render target, whose content changes).
  bool isOpaque() const { return opaque_; }
  void setAntiAliasTexParameters();  // linear filtering (the default)
  void setAliasTexParameters();      // nearest filtering
  bool isLinear() const { return linear_; }
  // Its pixels are still decoding, or decoded and not yet handed to a renderer.
  bool isDecoding() const { return decoding_ != nullptr; }
  // A render target drawn into while pictures were still decoding keeps that drawing, to be done
  // once they are there (RenderTexture::drawNode): until then its picture lacks it.
  bool hasPendingDrawing() const { return pendingDrawing_ != nullptr; }
  // A draw of it now would wait for nothing: not decoding, any pending drawing's pictures are there,
  // and not drawn in this frame by drawing kept for a coming frame (the GPU may still be at that;
  // the screen's frame leaves the picture out, rather than wait for it in the middle of its draw).
  bool readyToDraw() const;
  // A render target drawn into in this frame: the GPU may still be drawing it, and a draw from it
  // into another target now would wait for that (RenderTexture::drawNodeLater).
  bool drawnThisFrame() const;
  // Waits for the pixels of a picture still decoding (reading and decoding them here if no worker
  // has begun) and uploads them to `r` when it draws pixels; does a render target's pending drawing
  // (waiting for its pictures). The renderer calls it before a draw (or a target change) that cannot
  // leave the picture out. A picture that fails to decode becomes its placeholder. Nothing to do
  // for any other texture.
  void finishDecoding(Renderer* r);

  // Which file a picture was read from, as the file system saw it then.
  struct FileStamp {
    unsigned long long device = 0, inode = 0, size = 0;
    long long mtimeNs = -1;  // -1: no file read
    bool exists() const { return mtimeNs >= 0; }
    bool operator==(const FileStamp& o) const {
      return device == o.device && inode == o.inode && size == o.size && mtimeNs == o.mtimeNs;
    }
    // The file at `path` now (a missing one: no file read), or as `fstat` saw it.
    static FileStamp of(const std::string& path);
    static FileStamp of(const struct stat& st);
  };

  // Backend storage, owned by the renderer that uploaded it.
  uint32_t backendId = 0;
  uint32_t backendFbo = 0;
  uint32_t backendStencil = 0;
  Renderer* backendOwner = nullptr;

 protected:
  Texture2D() = default;
  ~Texture2D() override;

 private:
  friend class TextureCache;
  friend class RenderTexture;
  void becomePlaceholder(Renderer* r);
  // A render target's drawing to do later (listed with the cache meanwhile), and its end.
  void keepDrawing(std::shared_ptr<DrawingRecord> drawing);
  void dropPendingDrawing();
  void takeDecoded(Renderer* r);  // its decode is done: uploaded to `r`, or its placeholder
  void noteDrawnInto();           // a render target drawn into now, in this frame
  FileStamp stamp_;     // of the file the picture was read from
  std::shared_ptr<PictureDecode> decoding_;  // pixels to come from the decode pool
  std::shared_ptr<DrawingRecord> pendingDrawing_;  // a render target's drawing still to do
  std::string key_;     // the cache's key for a picture from a file
  bool listed_ = false;  // in TextureCache::decoding_
  bool purged_ = false;  // dropped by a purge while held elsewhere (TextureCache::purged_)
  int w_ = 0, h_ = 0;
  std::string name_;
  bool placeholder_ = false;
  bool renderTarget_ = false;
  uint64_t drawnInFrame_ = 0;  // the frame a render target was last drawn into, plus one (0: never)
  uint64_t laterDrawnInFrame_ = 0;  // the same, by drawing kept for a coming frame
  bool opaque_ = false;
  bool linear_ = true;
};

class TextureCache {
 public:
  static TextureCache* getInstance();
  ~TextureCache();
  // By asset name ("room.png") or full path; the same key returns the same texture while cached.
  // A file that does not decode (or is larger than the renderer's largest texture) is read once:
  // its placeholder is served until the next purge, after which the file gets one more chance.
  Texture2D* addImage(const std::string& nameOrPath);
  Texture2D* getTextureForKey(const std::string& nameOrPath) const;
  // Both purges forget which files failed to decode, and first the loaded skeletons no node holds
  // (SkeletonData::forgetUnusedLoadedFiles), whose page pictures would otherwise stay.
  void removeUnusedTextures();  // drops entries nothing else holds
  void removeAllTextures();     // drops every entry; held textures stay valid
  // Drops the entries of one name and of its full path; a texture still held stays valid, and the
  // next load of that name reads the file again.
  void removeTextureForKey(const std::string& nameOrPath);
  void forget(const std::string& key);  // drops one entry (a picture saved anew under that file)
  size_t size() const { return cache_.size(); }
  // A placeholder for `name`: 64 x 64, a colour drawn from the name, the name written on it (its
  // pixels painted on the pool, as a picture decodes).
  static Texture2D* makePlaceholder(const std::string& name);
  void textureGone(Texture2D* tex);  // a purged or decoding texture's last holder let it go

  // How many worker threads decode pictures (0: each picture decodes when it is asked for, on the
  // asking thread; below 0: the default, from the machine's cores, four at most).
  static void setDecodeThreads(int n);
  static int decodeThreads();
  // Main thread, once a frame: pictures decoded since are uploaded to the current renderer (or,
  // failed, become placeholders), oldest request first. Uploads stop once they have taken
  // `uploadBudgetMs` (a negative budget: none); the pictures left go in a later frame, or at a first
  // draw that waits for them, whichever is first.
  static constexpr double kUploadBudgetMs = 4.0;
  void collectDecoded(double uploadBudgetMs = kUploadBudgetMs);
  // Main thread: waits for every decode and then collects them, and does every render target's
  // pending drawing (a reset, a renderer that goes).
  void finishAllDecodes();
  // Pictures are still to come (decoding, or drawing kept for them or for a coming frame): see
  // RenderTexture::drawNode.
  bool hasPicturesToCome() const { return !decoding_.empty() || !drawing_.empty(); }
  // Main thread: does the pending drawing of every other render target that draws from `source`,
  // before `source` is drawn into or cleared, so that the drawing sees it as it was.
  void finishDrawingFrom(const Texture2D* source);

 private:
  friend class Texture2D;
  void unlist(Texture2D* tex);  // its pixels have come
  Texture2D* takeBack(const std::string& key, const std::string& full);
  Texture2D* fromFile(const std::string& nameOrPath, const std::string& key, const std::string& full, std::string& why);
  Texture2D* fromDecode(std::shared_ptr<PictureDecode> d, const std::string& name, int w, int h, std::string& why);
  std::vector<Texture2D*> decoding_;  // textures whose pixels are still to come (not retained)
  std::vector<Texture2D*> drawing_;   // render targets with pending drawing (not retained)
  std::map<std::string, Texture2D*> cache_;
  std::set<std::string> undecodable_;  // keys whose file failed to decode since the last purge
  std::map<std::string, Texture2D*> purged_;  // not retained: held by nodes, forgotten when they go
};

}  // namespace qb
