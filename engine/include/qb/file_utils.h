// Where the game's files live: the read-only asset folder and the writable folder. A name the game
// passes is looked up only inside those folders: a name with a ".." component, or an absolute path
// outside both folders, is refused (an empty path and a log line), so no file name can reach
// elsewhere. Writes are atomic: a temporary file in the same folder, flushed, renamed, and the
// folder flushed, so a finished save survives a power cut. Each write's temporary
// ("NAME.<pid>.<n>.tmp") is a file of its own, made new by the write itself, so two games saving the
// same file at once never touch each other's; whatever stands at a name (a link planted there) is
// never followed, the next name is taken. Temporaries a crashed game left (writer ended, older than
// a minute; "NAME.tmp" from older builds too) are removed by the next save of NAME.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct stat;

namespace qb {

class FileUtils {
 public:
  static FileUtils* getInstance();

  void setAssetRoot(const std::string& dir);   // "" = no asset folder: every asset is missing
  void setWritablePath(const std::string& dir);
  const std::string& getAssetRoot() const { return assetRoot_; }
  // The writable folder with a trailing '/'; created on first use.
  std::string getWritablePath() const;

  // Full path of a name: an accepted absolute path as it is, else the asset folder's file, else
  // the writable folder's file; "" when the name is refused or found in neither.
  std::string fullPathForFilename(const std::string& name) const;
  bool isFileExist(const std::string& pathOrName) const;
  // True when `name` may be used (no "..", absolute only inside our folders). Logs refusals once.
  bool isAcceptedName(const std::string& name) const;

  // Whole file contents; false when missing, refused or unreadable.
  bool readFile(const std::string& pathOrName, std::vector<uint8_t>& out) const;
  bool readText(const std::string& pathOrName, std::string& out) const;
  // The file at a full path (already resolved and accepted) as it is on disk now, whole; safe from
  // any thread (no pending save is waited for). False when it cannot be opened or read, or is not a
  // plain file (see openPlainFile).
  static bool readWholeFile(const std::string& fullPath, std::vector<uint8_t>& out);
  // Opens a full path for reading without waiting on whatever stands there (a FIFO or a device opens
  // at once, and is refused) and checks that it is a plain file: its descriptor (close-on-exec, reads
  // blocking again), which the caller closes, or -1 with `why` ("cannot be read", "is not a plain
  // file"). `st` gets what fstat said of it.
  static int openPlainFile(const std::string& fullPath, struct stat& st, std::string* why = nullptr);
  // Reads a plain file's descriptor from its start to its end as fstat sees it, or to `maxBytes`
  // (what lies past them is never read); a file cut short meanwhile gives what it still holds. False
  // on a read error, or when memory for it cannot be had ("out of memory" in `why`).
  static bool readDescriptor(int fd, std::vector<uint8_t>& out, uint64_t maxBytes = UINT64_MAX,
                             std::string* why = nullptr);
  // Writes `data` to the absolute `fullPath` atomically (the caller has already checked any name the
  // game gave it). `failAtStep` injects a failure for tests: 1 after the
  // temporary file is opened, 2 after half the data, 3 before fsync, 4 before rename (0 = none).
  bool writeFileAtomically(const std::string& fullPath, const void* data, size_t size, int failAtStep = 0) const;
  // True when the bare `fileName` is a temporary of a write of the file named `name`: "NAME.<pid>.<n>.tmp"
  // (`writerPid` gets the pid) or the older builds' "NAME.tmp" (`writerPid` gets 0).
  static bool isTemporaryOf(const std::string& fileName, const std::string& name,
                            unsigned long long* writerPid = nullptr);
  // True when the file at `fullPath` is a temporary of a write of `name` that a crashed writer left:
  // its writer has ended and it is over a minute old. Only those are ever removed; any other may
  // still be written (the age keeps one safe whose writer's process id reads as ended here, a game
  // in another process namespace, say).
  static bool isLeftoverTemporary(const std::string& fullPath, const std::string& name);
  // The temporary the next write in this process tries first for `fullPath`, or the one `ahead`
  // names after it when the names before are taken (tests plant files there).
  static std::string nextTemporaryName(const std::string& fullPath, unsigned ahead = 0);
  bool removeFile(const std::string& fullPath) const;

 private:
  std::string assetRoot_;
  std::string writable_;
};

}  // namespace qb
