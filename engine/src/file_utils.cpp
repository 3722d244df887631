#include "qb/file_utils.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <new>

#include "qb/log.h"
#include "qb/picture_saves.h"

namespace fs = std::filesystem;

namespace qb {
namespace {

std::string withSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

bool hasDotDot(const std::string& name) {
  for (const auto& part : fs::path(name)) {
    if (part == "..") return true;
  }
  return false;
}

bool isInside(const std::string& path, const std::string& dir) {
  if (dir.empty()) return false;
  std::string d = withSlash(fs::path(dir).lexically_normal().string());
  std::string p = fs::path(path).lexically_normal().string();
  return p.compare(0, d.size(), d) == 0;
}

std::string defaultWritablePath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/quillbrook/";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/quillbrook/";
  return "/tmp/quillbrook/";
}

}  // namespace

FileUtils* FileUtils::getInstance() {
  static FileUtils instance;
  return &instance;
}

namespace {
// Folders are kept absolute, so the full paths made from them are themselves accepted names.
std::string absoluteFolder(const std::string& dir) {
  if (dir.empty()) return "";
  std::error_code ec;
  fs::path p = fs::absolute(dir, ec);
  return withSlash((ec ? fs::path(dir) : p).lexically_normal().string());
}
}  // namespace

void FileUtils::setAssetRoot(const std::string& dir) { assetRoot_ = absoluteFolder(dir); }
void FileUtils::setWritablePath(const std::string& dir) { writable_ = absoluteFolder(dir); }

std::string FileUtils::getWritablePath() const {
  std::string dir = writable_.empty() ? defaultWritablePath() : writable_;
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

bool FileUtils::isAcceptedName(const std::string& name) const {
  if (name.empty()) return false;
  bool ok = !hasDotDot(name);
  if (ok && name[0] == '/') ok = isInside(name, assetRoot_) || isInside(name, getWritablePath());
  if (!ok) logOnce("refused:" + name, "refused file name outside the game's folders: %s", name.c_str());
  return ok;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (!isAcceptedName(name)) return "";
  std::error_code ec;
  // A picture still being written counts as there (it is served from memory meanwhile).
  if (name[0] == '/') return fs::is_regular_file(name, ec) || PictureSaves::isPending(name) ? name : "";
  if (!assetRoot_.empty()) {
    std::string p = assetRoot_ + name;
    if (fs::is_regular_file(p, ec)) return p;
  }
  std::string w = getWritablePath() + name;
  if (fs::is_regular_file(w, ec) || PictureSaves::isPending(w)) return w;
  return "";
}

bool FileUtils::isFileExist(const std::string& pathOrName) const { return !fullPathForFilename(pathOrName).empty(); }

bool FileUtils::readFile(const std::string& pathOrName, std::vector<uint8_t>& out) const {
  out.clear();
  std::string p = fullPathForFilename(pathOrName);
  if (p.empty()) return false;
  PictureSaves::await(p);
  return readWholeFile(p, out);
}

bool FileUtils::readWholeFile(const std::string& fullPath, std::vector<uint8_t>& out) {
  out.clear();
  struct stat st {};
  const int fd = openPlainFile(fullPath, st);
  if (fd < 0) return false;
  const bool ok = readDescriptor(fd, out);
  ::close(fd);
  return ok;
}

int FileUtils::openPlainFile(const std::string& fullPath, struct stat& st, std::string* why) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer, for good if none comes.
  const int fd = ::open(fullPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    if (why) *why = "cannot be read";
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (why) *why = "is not a plain file";
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool FileUtils::readDescriptor(int fd, std::vector<uint8_t>& out, uint64_t maxBytes, std::string* why) {
  out.clear();
  auto fail = [&](const char* message) {
    out.clear();
    if (why) *why = message;
    return false;
  };
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size < 0) return fail("cannot be read");
  const uint64_t want = std::min(uint64_t(st.st_size), maxBytes);
  if (want > out.max_size()) return fail("out of memory");
  try {
    out.resize(size_t(want));
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
  // Read whole in few calls (a character at a time cost milliseconds for a large picture).
  size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::pread(fd, out.data() + got, out.size() - got, off_t(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("cannot be read");
    if (n == 0) break;  // cut short since its fstat
    got += size_t(n);
  }
  out.resize(got);
  return true;
}

bool FileUtils::readText(const std::string& pathOrName, std::string& out) const {
  std::vector<uint8_t> bytes;
  if (!readFile(pathOrName, bytes)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

namespace {

// Every temporary this process makes has a number of its own; with the process id in the name, no
// two writers, in this game or another one sharing the folder, ever pick the same name.
std::atomic<unsigned long long> nextTemporary{0};
// Names already taken (a file or link planted there, a crashed game's temporary under a reused
// process id) are skipped; this many in a row make the write fail.
constexpr int kTemporaryAttempts = 100;
// A temporary older than this whose writer has ended is a leftover of a crash. The age keeps the
// temporary of a game that is still writing safe even where its process id reads as ended (a game
// in another process namespace, say): a write takes a fraction of a second.
constexpr long kStaleSeconds = 60;

std::string temporaryName(const std::string& fullPath, unsigned long long n) {
  return fullPath + "." + std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp";
}

bool digitsOnly(const std::string& s, size_t from, size_t to) {
  if (from >= to || to - from > 19) return false;
  for (size_t i = from; i < to; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// True when process `pid` has ended (0: a name without a process id, from an older build).
bool writerEnded(unsigned long long pid) {
  if (pid == 0 || pid > 0x7fffffffull) return true;
  return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Removes the temporaries of `fullPath` that crashed writers left behind, so that they do not pile
// up; a live writer's temporary is never touched.
void removeStaleTemporaries(const std::string& fullPath) {
  const fs::path path(fullPath);
  const std::string name = path.filename().string();
  std::error_code ec;
  for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec))
    if (FileUtils::isLeftoverTemporary(it->path().string(), name)) ::unlink(it->path().c_str());
}

}  // namespace

bool FileUtils::isTemporaryOf(const std::string& fileName, const std::string& name, unsigned long long* writerPid) {
  if (writerPid) *writerPid = 0;
  const std::string suffix = ".tmp";
  if (name.empty() || fileName.size() < name.size() + suffix.size() || fileName.compare(0, name.size(), name) != 0 ||
      fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  if (fileName.size() == name.size() + suffix.size()) return true;  // "NAME.tmp"
  // ".<pid>.<n>" between the name and ".tmp".
  const size_t from = name.size(), to = fileName.size() - suffix.size();
  if (fileName[from] != '.') return false;
  const size_t dot = fileName.find('.', from + 1);
  if (dot == std::string::npos || dot >= to || !digitsOnly(fileName, from + 1, dot) || !digitsOnly(fileName, dot + 1, to))
    return false;
  if (writerPid) *writerPid = std::stoull(fileName.substr(from + 1, dot - from - 1));
  return true;
}

bool FileUtils::isLeftoverTemporary(const std::string& fullPath, const std::string& name) {
  unsigned long long pid = 0;
  if (!isTemporaryOf(fs::path(fullPath).filename().string(), name, &pid) || !writerEnded(pid)) return false;
  struct stat st {};
  return ::lstat(fullPath.c_str(), &st) == 0 && ::time(nullptr) - st.st_mtime > kStaleSeconds;
}

std::string FileUtils::nextTemporaryName(const std::string& fullPath, unsigned ahead) {
  return temporaryName(fullPath, nextTemporary.load() + ahead);
}

bool FileUtils::writeFileAtomically(const std::string& fullPath, const void* data, size_t size, int failAtStep) const {
  if (fullPath.empty() || fullPath[0] != '/') return false;
  // The temporary is a file made new by this write under a name of its own: whatever already
  // stands at a name (a file, or a link planted there) is neither followed nor reused, the next
  // name is tried instead.
  removeStaleTemporaries(fullPath);
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < kTemporaryAttempts && fd < 0; ++attempt) {
    tmp = temporaryName(fullPath, nextTemporary++);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    qb::log("cannot write %s", fullPath.c_str());
    return false;
  }
  auto fail = [&]() {
    ::close(fd);
    ::unlink(tmp.c_str());
    qb::log("write of %s failed; the old file is kept", fullPath.c_str());
    return false;
  };
  if (failAtStep == 1) return fail();
  const char* p = static_cast<const char*>(data);
  size_t left = size, written = 0;
  while (left > 0) {
    size_t chunk = left;
    if (failAtStep == 2 && written < size / 2) chunk = std::min(chunk, size / 2 - written);
    ssize_t n = ::write(fd, p + written, chunk);
    if (n < 0) return fail();
    written += static_cast<size_t>(n);
    left -= static_cast<size_t>(n);
    if (failAtStep == 2 && written >= size / 2) return fail();
  }
  if (failAtStep == 3) return fail();
  if (::fsync(fd) != 0) return fail();
  if (failAtStep == 4) return fail();
  if (::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), fullPath.c_str()) != 0) {
    ::unlink(tmp.c_str());
    qb::log("rename to %s failed; the old file is kept", fullPath.c_str());
    return false;
  }
  // The rename itself lives in the folder: until the folder is flushed a power cut can bring back
  // the old entry (or none). The new file is in place either way, so a failure here only logs.
  const std::string dir = fs::path(fullPath).parent_path().string();
  int dirFd = ::open(dir.empty() ? "/" : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0 || ::fsync(dirFd) != 0) qb::log("cannot flush the folder of %s", fullPath.c_str());
  if (dirFd >= 0) ::close(dirFd);
  return true;
}

bool FileUtils::removeFile(const std::string& fullPath) const {
  if (!isAcceptedName(fullPath)) return false;
  PictureSaves::await(fullPath);
  std::error_code ec;
  return fs::remove(fullPath, ec);
}

}  // namespace qb
