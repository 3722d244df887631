/*
 * Gives scenes short calls for placing sprites, building numbered file names and playing effects.
 * None of them keeps state between calls, and both forms of numbered share one formatter.
 */
#include "common/scene_helpers.h"

#include <cstdio>
#include <vector>

#include "common/design.h"
#include "qb/audio.h"
#include "qb/sprite.h"

using namespace qb;

Sprite* add_sprite(Node* parent, const std::string& file, Vec2 at, const Place& place) {
  const Design d;
  Sprite* s = Sprite::create(file);
  s->setPosition(place.design_point ? d.at(at) : at);
  // With design_scale off and both scales 1 the sprite's scale is not touched; with design_scale
  // on it is set even then, to fx and fy.
  if (place.design_scale)
    s->setScale(place.scale_x * d.fx, place.scale_y * d.fy);
  else if (place.scale_x != 1 || place.scale_y != 1)
    s->setScale(place.scale_x, place.scale_y);
  if (parent) parent->addChild(s, place.z);
  return s;
}

namespace {

template <class... Ints>
std::string formatted(const char* format, Ints... n) {
  char small[96];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // snprintf returns the full length without the closing zero, even when the text was cut. A
  // length of 95 fits the 96 bytes; 96 does not and is formatted again into 97. The format must
  // take exactly the ints passed, since the compiler's check is off here.
  const int length = std::snprintf(small, sizeof small, format, n...);
  if (length < 0) return std::string();
  if (size_t(length) < sizeof small) return std::string(small, size_t(length));
  std::vector<char> big(size_t(length) + 1);
  std::snprintf(big.data(), big.size(), format, n...);
#pragma GCC diagnostic pop
  return std::string(big.data(), size_t(length));
}

}  // namespace

std::string numbered(const char* format, int n) { return formatted(format, n); }

std::string numbered(const char* format, int a, int b) { return formatted(format, a, b); }

unsigned play_effect(const std::string& file) {
  return AudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}
