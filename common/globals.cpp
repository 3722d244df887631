#include "common/globals.h"

#include <cstdio>
#include <cstdlib>

#include "qb/inspect.h"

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

namespace {

// Parses `text` into `out`; false when it is not a whole value of that type.
bool parse(const std::string& text, bool& out) {
  if (text == "true" || text == "1") return out = true, true;
  if (text == "false" || text == "0") return out = false, true;
  return false;
}
bool parse(const std::string& text, int& out) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') return false;
  out = static_cast<int>(v);
  return true;
}
bool parse(const std::string& text, float& out) {
  char* end = nullptr;
  float v = std::strtof(text.c_str(), &end);
  if (text.empty() || *end != '\0') return false;
  out = v;
  return true;
}
bool parse(const std::string& text, std::string& out) {
  out = text;
  return true;
}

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

// Reads and writes a global by name, in the same text forms.
template <class T>
void expose(const char* name, T* value) {
  qb::Inspect::registerValue(
      name, [value] { return show(*value); }, [value](const std::string& text) { return parse(text, *value); });
}

}  // namespace

void registerShellGlobals() {
  expose("isMusic", &isMusic);
  expose("how_open", &how_open);
  expose("isFullAdShouldShow", &isFullAdShouldShow);
  expose("isBannerHide", &isBannerHide);
  expose("isExitPopupVisible", &isExitPopupVisible);
  expose("is_rate_open", &is_rate_open);
  expose("isPromotionOpen", &isPromotionOpen);
  expose("whichLevel", &whichLevel);
  expose("_whichLevel", &_whichLevel);
  expose("_whichMap", &_whichMap);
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
  expose("whichSnowManEye", &whichSnowManEye);
  expose("whichSnowManHand", &whichSnowManHand);
  expose("whichSnowManHat", &whichSnowManHat);
  expose("whichSnowManLips", &whichSnowManLips);
  expose("whichSnowManNose", &whichSnowManNose);
  expose("whichSnowManWeijin", &whichSnowManWeijin);
  expose("whichTreeDecoBall", &whichTreeDecoBall);
  expose("whichTreeDecoRibbon", &whichTreeDecoRibbon);
  expose("whichTreeDecoStar", &whichTreeDecoStar);
  expose("whichTreeDecoXtras", &whichTreeDecoXtras);
  qb::Inspect::registerValue("MapSkeleRendererCache", [] { return std::to_string(MapSkeleRendererCache.size()); });
}
