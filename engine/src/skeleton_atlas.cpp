// The text texture atlas of skeleton exports: pages (a picture and how to sample it), each followed
// by its regions. Line based; a blank line ends a page, a line without ':' names a page (after a
// blank line or at the start) or a region, "key: a, b, c" lines set the current page's or region's
// properties. Unknown keys are skipped so newer exports still load.
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "qb/skeleton.h"
#include "qb/texture.h"

namespace qb::skel {

namespace {

std::string trim(const std::string& s, size_t from = 0, size_t to = std::string::npos) {
  if (to > s.size()) to = s.size();
  while (from < to && (s[from] == ' ' || s[from] == '\t' || s[from] == '\r')) ++from;
  while (to > from && (s[to - 1] == ' ' || s[to - 1] == '\t' || s[to - 1] == '\r')) --to;
  return s.substr(from, to - from);
}

std::vector<std::string> splitValues(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t comma = s.find(',', start);
    out.push_back(trim(s, start, comma));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// Whole-string integer within the atlas limits.
bool parseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || end != s.c_str() + s.size()) return false;
  if (v < -Atlas::kMaxPixels || v > Atlas::kMaxPixels) return false;
  out = int(v);
  return true;
}

// The first n values as integers; false when there are fewer or one does not parse.
bool parseInts(const std::vector<std::string>& values, size_t n, int* out) {
  if (values.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (!parseInt(values[i], out[i])) return false;
  return true;
}

bool isTrue(const std::string& s) { return s == "true"; }

bool isLinearFilter(const std::string& s) {
  // Every mipmap filter samples linearly inside a level; only plain "Nearest" does not.
  return s != "Nearest";
}

}  // namespace

void AtlasRegion::uv(const AtlasPage& page, float s, float t, float& u, float& v) const {
  const float pw = page.width > 0 ? float(page.width) : 1.0f;
  const float ph = page.height > 0 ? float(page.height) : 1.0f;
  const float w = float(width), h = float(height);
  // Where (s, t) of the upright picture lands inside the region's rectangle in the page, which is
  // h wide and w high when the picture was turned a quarter.
  float px, py;
  switch (degrees) {
    case 90:  // turned counter-clockwise: the right edge is now on top
      px = t * h;
      py = (1 - s) * w;
      break;
    case 180:
      px = (1 - s) * w;
      py = (1 - t) * h;
      break;
    case 270:  // turned clockwise: the left edge is now on top
      px = (1 - t) * h;
      py = s * w;
      break;
    default:
      px = s * w;
      py = t * h;
      break;
  }
  u = (float(x) + px) / pw;
  v = (float(y) + py) / ph;
}

bool Atlas::parse(const std::string& text) {
  pages_.clear();
  regions_.clear();
  byName_.clear();

  auto fail = [this] {
    pages_.clear();
    regions_.clear();
    byName_.clear();
    return false;
  };

  bool expectPage = true;
  AtlasRegion* region = nullptr;  // the region being read; null while in a page header
  // Fills in what a region left out (no whitespace stripped: the original is the packed size).
  auto finishRegion = [&] {
    if (!region) return;
    if (region->originalWidth == 0) region->originalWidth = region->width;
    if (region->originalHeight == 0) region->originalHeight = region->height;
    region = nullptr;
  };

  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    const std::string line = trim(text, pos, nl);
    pos = nl + 1;

    if (line.empty()) {
      finishRegion();
      expectPage = true;
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
      finishRegion();
      if (expectPage || pages_.empty()) {
        if (pages_.size() >= kMaxPages) return fail();
        AtlasPage page;
        page.name = line;
        pages_.push_back(std::move(page));
        expectPage = false;
      } else {
        if (regions_.size() >= kMaxRegions) return fail();
        AtlasRegion r;
        r.name = line;
        r.page = int(pages_.size() - 1);
        regions_.push_back(std::move(r));
        region = &regions_.back();
      }
      continue;
    }

    if (pages_.empty()) return fail();  // a property before any page
    expectPage = false;
    const std::string key = trim(line, 0, colon);
    const std::vector<std::string> values = splitValues(line.substr(colon + 1));
    int n[4];

    if (!region) {
      AtlasPage& page = pages_.back();
      if (key == "size") {
        if (!parseInts(values, 2, n) || n[0] < 0 || n[1] < 0) return fail();
        page.width = n[0];
        page.height = n[1];
      } else if (key == "format") {
        page.format = values[0];
      } else if (key == "filter") {
        page.linearMin = isLinearFilter(values[0]);
        page.linearMag = isLinearFilter(values.size() > 1 ? values[1] : values[0]);
      } else if (key == "repeat") {
        page.repeatX = values[0].find('x') != std::string::npos;
        page.repeatY = values[0].find('y') != std::string::npos;
      } else if (key == "pma") {
        page.premultiplied = isTrue(values[0]);
      }
      continue;
    }

    AtlasRegion& r = *region;
    if (key == "xy") {
      if (!parseInts(values, 2, n)) return fail();
      r.x = n[0];
      r.y = n[1];
    } else if (key == "size") {
      if (!parseInts(values, 2, n) || n[0] < 0 || n[1] < 0) return fail();
      r.width = n[0];
      r.height = n[1];
    } else if (key == "bounds") {
      if (!parseInts(values, 4, n) || n[2] < 0 || n[3] < 0) return fail();
      r.x = n[0];
      r.y = n[1];
      r.width = n[2];
      r.height = n[3];
    } else if (key == "orig") {
      if (!parseInts(values, 2, n) || n[0] < 0 || n[1] < 0) return fail();
      r.originalWidth = n[0];
      r.originalHeight = n[1];
    } else if (key == "offset") {
      if (!parseInts(values, 2, n)) return fail();
      r.offsetX = n[0];
      r.offsetY = n[1];
    } else if (key == "offsets") {
      if (!parseInts(values, 4, n) || n[2] < 0 || n[3] < 0) return fail();
      r.offsetX = n[0];
      r.offsetY = n[1];
      r.originalWidth = n[2];
      r.originalHeight = n[3];
    } else if (key == "rotate") {
      const std::string& v = values[0];
      if (v == "true") {
        r.degrees = 90;
      } else if (v == "false") {
        r.degrees = 0;
      } else {
        int deg = 0;
        if (!parseInt(v, deg)) return fail();
        deg %= 360;
        if (deg < 0) deg += 360;
        if (deg % 90 != 0) return fail();
        r.degrees = deg;
      }
    } else if (key == "index") {
      if (!parseInts(values, 1, n)) return fail();
      r.index = n[0];
    }
    // split, pad and any other name-value pairs are not needed to draw.
  }
  finishRegion();

  if (pages_.empty()) return fail();
  for (size_t i = 0; i < regions_.size(); ++i) {
    auto it = byName_.find(regions_[i].name);
    if (it == byName_.end())
      byName_.emplace(regions_[i].name, i);
    else if (regions_[i].index < regions_[it->second].index)
      it->second = i;
  }
  return true;
}

void Atlas::loadTextures(const std::string& dir) {
  TextureCache* cache = TextureCache::getInstance();
  for (AtlasPage& page : pages_) {
    Texture2D* tex = cache->addImage(dir + page.name);
    page.texture = tex;
    if (!tex) continue;
    if (page.width <= 0 || page.height <= 0) {
      page.width = tex->getPixelsWide();
      page.height = tex->getPixelsHigh();
    }
    if (!page.linearMin && !page.linearMag) tex->setAliasTexParameters();
  }
}

const AtlasRegion* Atlas::findRegion(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &regions_[it->second];
}

}  // namespace qb::skel
