/*
 * Holds the shell's process-wide variables, sets them back on request and publishes them by name
 * as text. Registration hands each variable's address to expose, which pairs a reader built on
 * show with a writer built on the parse overload for that variable's type. Start values stand both
 * at the definitions and in the reset, so a change to one must be made in the other. The ranges
 * given at registration bind only writes made by name; code that assigns a variable directly is
 * not checked.
 */
#include "common/globals.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "qb/inspect.h"
#include "qb/skeleton.h"

int isMusic = 1;
int how_open = 1;
bool isFullAdShouldShow = false;
bool isBannerHide = false;
bool isExitPopupVisible = false;
bool is_rate_open = false;
bool isPromotionOpen = false;
int whichLevel = 0;
int _whichLevel = 1;
int _whichMap = 1;
bool isChristmasLevel = false;
bool isTreeMakingOpen = false;
bool isIphon5 = false;
int i5Width = 0;
float ScaleXY = 1.0f;
std::string versionName;
int versionCode = 0;
std::map<std::string, qb::SkeletonAnimation*> MapSkeleRendererCache;
rate_popup* r1 = nullptr;
rate_popup* r2 = nullptr;

int which_paint = 0;
int which_oregami = 0;
int which_Sticker = 0;
int select_color = 0;
int whichSnowManEye = 1, whichSnowManHand = 1, whichSnowManHat = 1, whichSnowManLips = 1, whichSnowManNose = 1,
    whichSnowManWeijin = 1;
int whichTreeDecoBall = 1, whichTreeDecoRibbon = 1, whichTreeDecoStar = 1, whichTreeDecoXtras = 1;

void resetShellGlobals() {
  isMusic = 1;
  how_open = 1;
  isFullAdShouldShow = false;
  isBannerHide = false;
  isExitPopupVisible = false;
  is_rate_open = false;
  isPromotionOpen = false;
  whichLevel = 0;
  _whichLevel = 1;
  _whichMap = 1;
  isChristmasLevel = false;
  isTreeMakingOpen = false;
  isIphon5 = false;
  i5Width = 0;
  ScaleXY = 1.0f;
  versionName.clear();
  versionCode = 0;
  // The references must be given up before the map is cleared, because the clear drops the only
  // pointers kept here. An entry may hold null. The two popup pointers below are merely forgotten,
  // not released.
  for (auto& entry : MapSkeleRendererCache)
    if (entry.second) entry.second->release();
  MapSkeleRendererCache.clear();
  r1 = nullptr;
  r2 = nullptr;
  which_paint = 0;
  which_oregami = 0;
  which_Sticker = 0;
  select_color = 0;
  whichSnowManEye = whichSnowManHand = whichSnowManHat = whichSnowManLips = whichSnowManNose =
      whichSnowManWeijin = 1;
  whichTreeDecoBall = whichTreeDecoRibbon = whichTreeDecoStar = whichTreeDecoXtras = 1;
}

namespace {

// Parses `text` into `out`; false (with `why`, and `out` unchanged) when it is not a value of that
// type within [lo, hi]. Numbers are plain decimals: no sign but a leading '-', no hex, no "inf" or
// "nan", nothing after them.
bool parse(const std::string& text, bool& out, std::string& why) {
  // The comma expression stores the value and then yields true as the result, so a text of "false"
  // still reports a successful parse.
  if (text == "true" || text == "1") return out = true, true;
  if (text == "false" || text == "0") return out = false, true;
  why = "true or false (1 or 0)";
  return false;
}
bool parse(const std::string& text, int& out, std::string& why, int lo = INT_MIN, int hi = INT_MAX) {
  // The reason is written before any check, so each failing return below already has it; a caller
  // should read it only when the result is false.
  why = "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
  // Counts the characters after an optional minus sign: "-12" gives 2 and the search below starts
  // at index 1, while "-" and the empty text both give 0 and are refused.
  const size_t digits = text.size() - (!text.empty() && text[0] == '-');
  if (digits == 0 || digits > 18 || text.find_first_not_of("0123456789", text.size() - digits) != std::string::npos)
    return false;
  // At most 18 digits get here, which always fit a long long, so strtoll cannot overflow. The
  // range is checked on the wide value, before the cast to int could change it.
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}
bool parse(const std::string& text, float& out, std::string& why, float lo = -FLT_MAX, float hi = FLT_MAX) {
  char range[80];
  std::snprintf(range, sizeof range, "a number from %g to %g", static_cast<double>(lo), static_cast<double>(hi));
  why = range;
  // The character filter keeps out what strtod would otherwise accept: leading blanks, hex, "inf"
  // and "nan". It does not check the order of the characters; "1-2" passes here and fails below,
  // where strtod stops at the minus sign.
  if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
  // strtod sets errno on a range error but does not clear it on success, so a value left by an
  // earlier call would make a good number fail.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The limits are compared as doubles, so a number too large for a float, such as 1e39, is
  // refused before the narrowing cast.
  if (*end != '\0' || errno != 0 || !std::isfinite(v) || v < lo || v > hi) return false;
  out = static_cast<float>(v);
  return true;
}
// Any text is a valid string, the empty one included, so this overload cannot fail and leaves the
// reason alone.
bool parse(const std::string& text, std::string& out, std::string&) {
  out = text;
  return true;
}

// if constexpr compiles only the branch for T, which is needed because std::to_string takes no
// std::string. Floats come out with six significant digits: 0.1234567 reads as 0.123457, so
// writing back a text that was read may change the value slightly.
template <class T>
std::string show(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_same_v<T, float>) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(value));
    return buf;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return value;
  } else {
    return std::to_string(value);
  }
}

// Reads and writes a global by name, in the same text forms; a number only within its range.
template <class T, class... Range>
void expose(const char* name, T* value, Range... range) {
  // Both lambdas keep the pointer, not the value, so a read gives the variable as it is at that
  // moment; the variable must therefore outlive the registration, as globals do. An empty range
  // pack falls back on the parse defaults, the full range of the type. Bounds fit only int and
  // float, as the other overloads take none.
  qb::Inspect::registerValue(
      name, [value] { return show(*value); },
      [value, range...](const std::string& text, std::string& why) { return parse(text, *value, why, range...); });
}

}  // namespace

void registerShellGlobals() {
  expose("isMusic", &isMusic, 0, 1);
  expose("how_open", &how_open, 0, 3);
  expose("isFullAdShouldShow", &isFullAdShouldShow);
  expose("isBannerHide", &isBannerHide);
  expose("isExitPopupVisible", &isExitPopupVisible);
  expose("is_rate_open", &is_rate_open);
  expose("isPromotionOpen", &isPromotionOpen);
  expose("whichLevel", &whichLevel, 0, 11);
  expose("_whichLevel", &_whichLevel, 1, 11);
  expose("_whichMap", &_whichMap, 1, 2);
  expose("isChristmasLevel", &isChristmasLevel);
  expose("isTreeMakingOpen", &isTreeMakingOpen);
  expose("isIphon5", &isIphon5);
  expose("i5Width", &i5Width);
  expose("ScaleXY", &ScaleXY);
  expose("versionName", &versionName);
  expose("versionCode", &versionCode);
  expose("which_paint", &which_paint);
  expose("which_oregami", &which_oregami);
  expose("which_Sticker", &which_Sticker);
  expose("select_color", &select_color);
  expose("whichSnowManEye", &whichSnowManEye, 1, 5);
  expose("whichSnowManHand", &whichSnowManHand, 1, 5);
  expose("whichSnowManHat", &whichSnowManHat, 1, 5);
  expose("whichSnowManLips", &whichSnowManLips, 1, 5);
  expose("whichSnowManNose", &whichSnowManNose, 1, 5);
  expose("whichSnowManWeijin", &whichSnowManWeijin, 1, 5);
  expose("whichTreeDecoBall", &whichTreeDecoBall, 1, 5);
  expose("whichTreeDecoRibbon", &whichTreeDecoRibbon, 1, 5);
  expose("whichTreeDecoStar", &whichTreeDecoStar, 1, 5);
  expose("whichTreeDecoXtras", &whichTreeDecoXtras, 1, 5);
  // Only a reader is given here, and it tells the number of entries, not what they hold.
  qb::Inspect::registerValue("MapSkeleRendererCache", [] { return std::to_string(MapSkeleRendererCache.size()); });
}
