// Fuzzes the text atlas reader: whatever parses must give regions whose texture coordinates can be
// computed on their pages and found again by name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "qb/skeleton.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qb::skel::Atlas atlas;
  if (!atlas.parse(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  float u = 0, v = 0;
  for (const qb::skel::AtlasRegion& r : atlas.getRegions()) {
    const qb::skel::AtlasPage& page = atlas.pageOf(r);
    r.uv(page, 0, 0, u, v);
    r.uv(page, 1, 1, u, v);
    if (!atlas.findRegion(r.name)) __builtin_trap();
  }
  return 0;
}
