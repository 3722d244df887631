// The classroom play-through with its stand-in pictures, once as they are and once with the picture
// it asks for most (the brushes' and probes' dot) replaced by a file that cannot be decoded: a
// header that promises 8192 x 8192 pixels and holds none. The broken picture costs one read and one
// log line, so both runs pass and take about as long. "As long" is the play-through's own CPU time
// (its threads included), which other work on a busy machine barely moves; the test also runs alone.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

void put32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += char((v >> s) & 0xFF);
}

// A PNG chunk; the CRC is computed bit by bit (the file must look whole up to its pixels).
void chunk(std::string& out, const std::string& type, const std::string& data) {
  put32(out, uint32_t(data.size()));
  const std::string body = type + data;
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : body) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  out += body;
  put32(out, crc ^ 0xFFFFFFFFu);
}

std::string giantHeaderWithoutPixels() {
  std::string png("\x89PNG\r\n\x1a\n", 8), ihdr;
  put32(ihdr, 8192);
  put32(ihdr, 8192);
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", "");
  chunk(png, "IEND", "");
  return png;
}

struct Outcome {
  int status;
  double seconds;     // wall clock
  double cpuSeconds;  // user + system time of the program and its threads
  std::string log;
};

Outcome playthrough(const fs::path& assets, const fs::path& work) {
  const fs::path err = work / "stderr.txt";
  const std::string command = std::string(QB_QUILLBROOK) + " --headless --script " QB_TESTS_DIR "/classroom/playthrough.qbs" +
                              " --assets " + assets.string() + " --writable " + (work / "writable").string() +
                              " --clean-writable --seed 1 --shots " + (work / "shots").string() + " > /dev/null 2> " + err.string();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int raw = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &raw, 0, &usage) != pid) return {-1, 0.0, 0.0, "could not run the program"};
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto toSeconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  const double cpuSeconds = toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
  std::ifstream in(err);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, seconds, cpuSeconds, std::string(std::istreambuf_iterator<char>(in), {})};
}

size_t count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

TEST(BrokenPicturePlaythrough, OneUndecodablePictureTakesAboutAsLongAsNone) {
  const fs::path dir = fs::temp_directory_path() / ("qb_broken_picture_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "good");
  fs::create_directories(dir / "broken");
  fs::copy(QB_TESTS_DIR "/fixtures/classroom", dir / "good" / "assets");
  fs::copy(QB_TESTS_DIR "/fixtures/classroom", dir / "broken" / "assets");
  std::ofstream(dir / "broken" / "assets" / "dummy_dot.png", std::ios::binary) << giantHeaderWithoutPixels();

  const Outcome good = playthrough(dir / "good" / "assets", dir / "good");
  const Outcome broken = playthrough(dir / "broken" / "assets", dir / "broken");
  EXPECT_EQ(good.status, 0) << good.log;
  EXPECT_EQ(broken.status, 0) << broken.log;
  EXPECT_EQ(count(broken.log, "image 'dummy_dot.png' is unreadable"), 1u) << broken.log;
  std::printf("play-through: %.2f s (%.2f s CPU) with the stand-in pictures, %.2f s (%.2f s CPU) with an undecodable dot\n",
              good.seconds, good.cpuSeconds, broken.seconds, broken.cpuSeconds);
  EXPECT_LT(broken.cpuSeconds, good.cpuSeconds * 1.5 + 1.0);
  fs::remove_all(dir);
}

}  // namespace
