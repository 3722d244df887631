// Reads skeleton JSON exports (3.x) into SkeletonData. The reader is strict about structure (bones
// parents first, slots naming real bones, skins naming real slots, mesh indices and weights in range:
// any of these wrong makes the file broken) and lenient about animations (a timeline naming an
// unknown bone, slot or attachment is skipped). Kinds that do not pose bones or slots here (events,
// constraints, paths) are skipped but still count towards an animation's duration.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "qb/file_utils.h"
#include "qb/log.h"
#include "qb/ref.h"
#include "qb/skeleton.h"

namespace qb {

using nlohmann::json;
using namespace skel;

namespace {

// Numbers above this in magnitude count as unusable: num() falls back to its default, while
// floatValue() reports failure and lets the caller decide.
constexpr double kMaxMagnitude = 1e9;  // keeps every number well inside float

// Returns null when `o` is not an object or lacks the key, so callers can probe a value of any
// kind. A key present with JSON null still gives a non-null pointer; callers that care test the
// type themselves.
const json* member(const json& o, const char* key) {
  if (!o.is_object()) return nullptr;
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

// Never fails: a missing, non-numeric or oversized value becomes `def`. Lists whose every element
// matters go through floatValue() instead, where a bad number is an error.
float num(const json& o, const char* key, float def) {
  const json* v = member(o, key);
  if (!v || !v->is_number()) return def;
  double d = v->get<double>();
  if (!std::isfinite(d) || std::fabs(d) > kMaxMagnitude) return def;
  return float(d);
}

std::string str(const json& o, const char* key, const std::string& def) {
  const json* v = member(o, key);
  return v && v->is_string() ? v->get<std::string>() : def;
}

bool boolean(const json& o, const char* key, bool def) {
  const json* v = member(o, key);
  return v && v->is_boolean() ? v->get<bool>() : def;
}

// An integer-valued number in [lo, hi].
bool intValue(const json& v, long lo, long hi, long& out) {
  // The range test comes before the cast to long, because converting an out-of-range double to an
  // integer is undefined. 3.0 is accepted and 3.5 is not; `out` is left untouched on failure, so a
  // caller's initial value survives.
  if (!v.is_number()) return false;
  double d = v.get<double>();
  if (!std::isfinite(d) || d < double(lo) || d > double(hi) || std::floor(d) != d) return false;
  out = long(d);
  return true;
}

// Strict counterpart of num(): no default, and `out` is written only on success.
bool floatValue(const json& v, float& out) {
  if (!v.is_number()) return false;
  double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > kMaxMagnitude) return false;
  out = float(d);
  return true;
}

// Returns -1 for a character that is not a hex digit, which color() takes as a reason to drop the
// whole string.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "RRGGBBAA" or "RRGGBB"; anything else leaves `def`.
Color4F color(const json& o, const char* key, Color4F def) {
  const json* v = member(o, key);
  if (!v || !v->is_string()) return def;
  const std::string& s = v->get_ref<const std::string&>();
  // Six digits fill c[0] to c[2] and leave alpha at 1. "ff8000" gives 255/255, 128/255 and 0/255,
  // so about (1, 0.5, 0, 1).
  if (s.size() != 8 && s.size() != 6) return def;
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < s.size() / 2; ++i) {
    int hi = hexDigit(s[2 * i]), lo = hexDigit(s[2 * i + 1]);
    // One bad digit discards the whole colour, so a half-read mix of file values and ones is never
    // returned.
    if (hi < 0 || lo < 0) return def;
    c[i] = float(hi * 16 + lo) / 255.0f;
  }
  return {c[0], c[1], c[2], c[3]};
}

// Reads how a key eases, from any of the notations exports use. A missing or malformed curve
// returns `c` as constructed; `kind` becomes Bezier only after all four handles have been
// obtained.
Curve readCurve(const json& key) {
  Curve c;
  const json* v = member(key, "curve");
  if (!v) return c;
  if (v->is_string()) {
    if (v->get_ref<const std::string&>() == "stepped") c.kind = Curve::Stepped;
    return c;
  }
  float p[4] = {0, 0, 1, 1};
  if (v->is_array()) {  // [cx1, cy1, cx2, cy2]
    if (v->size() < 4) return c;
    for (size_t i = 0; i < 4; ++i)
      if (!floatValue((*v)[i], p[i])) return c;
  } else if (v->is_number()) {  // "curve": cx1, "c2": cy1, "c3": cx2, "c4": cy2
    // Here the handles are spread over the key itself, and those left out take the defaults of a
    // straight line. {"curve": 0.25, "c3": 0.75} becomes (0.25, 0, 0.75, 1).
    if (!floatValue(*v, p[0])) return c;
    p[1] = num(key, "c2", 0);
    p[2] = num(key, "c3", 1);
    p[3] = num(key, "c4", 1);
  } else {
    return c;
  }
  c.kind = Curve::Bezier;
  // Time handles outside 0..1 would make the curve go back in time.
  c.cx1 = std::clamp(p[0], 0.0f, 1.0f);
  // The value handles are not clamped, so a curve may overshoot its end values; only time has to
  // stay in 0..1.
  c.cy1 = p[1];
  c.cx2 = std::clamp(p[2], 0.0f, 1.0f);
  c.cy2 = p[3];
  return c;
}

// A missing or negative time counts as 0. Sorting, the stored times and the duration all go
// through here, so they agree on what a key's time is.
float keyTime(const json& key) {
  float t = num(key, "time", 0);
  return t > 0 ? t : 0;
}

// The key objects of a timeline, in time order (a stable sort keeps equal times as written).
std::vector<const json*> sortedKeys(const json& arr) {
  // The pointers refer into the parsed document and copy nothing, so they hold only while that
  // document lives. Entries that are not objects are dropped, and anything but an array gives an
  // empty list, which callers treat as a timeline without keys.
  std::vector<const json*> keys;
  if (!arr.is_array()) return keys;
  keys.reserve(arr.size());
  for (const json& k : arr)
    if (k.is_object()) keys.push_back(&k);
  // Callers rely on this order: they take times.back() as the latest time of a timeline when they
  // extend the duration.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const json* a, const json* b) { return keyTime(*a) < keyTime(*b); });
  return keys;
}

// The largest "time" anywhere below `v` (for kinds that are not played but still last).
void scanTimes(const json& v, int depth, float& maxTime) {
  // Bounds the recursion on deeply nested input; times nested further down do not count towards
  // the duration.
  if (depth > 6) return;
  if (v.is_object()) {
    // keyTime() receives the enclosing object, not the number, since it looks up "time" itself.
    // The children are still visited afterwards, because an object with a time may contain others.
    if (const json* t = member(v, "time"); t && t->is_number()) maxTime = std::max(maxTime, keyTime(v));
    for (const auto& item : v.items()) scanTimes(item.value(), depth + 1, maxTime);
  } else if (v.is_array()) {
    for (const json& item : v) scanTimes(item, depth + 1, maxTime);
  }
}

// Unknown names draw as Normal instead of breaking the file, unlike an unknown transform mode,
// which transformMode() refuses.
BlendMode blendMode(const std::string& s) {
  if (s == "additive") return BlendMode::Additive;
  if (s == "multiply") return BlendMode::Multiply;
  if (s == "screen") return BlendMode::Screen;
  return BlendMode::Normal;
}

// False only for a mode name that is not recognised, which readBones() turns into an error. An
// absent or empty "transform" is decided by the two flags, both true by default, so a bone with
// neither gets Normal.
bool transformMode(const json& bone, TransformMode& out) {
  std::string mode = str(bone, "transform", "");
  if (mode.empty()) {
    // Older exports: two flags.
    bool rot = boolean(bone, "inheritRotation", true), scale = boolean(bone, "inheritScale", true);
    out = rot && scale ? TransformMode::Normal
          : !rot && !scale ? TransformMode::OnlyTranslation
          : !rot ? TransformMode::NoRotationOrReflection
                 : TransformMode::NoScale;
    return true;
  }
  if (mode == "normal") out = TransformMode::Normal;
  else if (mode == "onlyTranslation") out = TransformMode::OnlyTranslation;
  else if (mode == "noRotationOrReflection") out = TransformMode::NoRotationOrReflection;
  else if (mode == "noScale") out = TransformMode::NoScale;
  else if (mode == "noScaleOrReflection") out = TransformMode::NoScaleOrReflection;
  else return false;
  return true;
}

}  // namespace

// Fills a SkeletonData from a parsed document; the first error is kept in `error`.
struct SkeletonJsonReader {
  // The object being filled. build() owns it and drops it when read() fails, so a half-filled one
  // never reaches a caller and the methods here need not undo anything.
  SkeletonData& d;
  float scale;
  // Set by build() from `loadTextures`: a parse without pictures does not report regions its atlas
  // lacks.
  bool logMissing;
  size_t budget;  // bytes the data may take (see SkeletonData::kDataBytesPerFileByte)
  std::string error;
  size_t spent = 0;

  // A mesh that borrows its geometry from another one. It is noted while the skins are read and
  // completed in resolveLinkedMeshes(), because its parent may be in a skin that comes later in
  // the file.
  struct LinkedMesh {
    Attachment* mesh;
    int slot;
    std::string parent, skin;
    bool deform;
  };
  std::vector<LinkedMesh> linked;

  static SkeletonData* build(const std::string& jsonText, const std::string& atlasText, float scale,
                             const std::string& atlasDir, bool loadTextures, const std::string& name,
                             std::string* error);

  // Returns false so that callers can write `return fail(...)`. An earlier reason is not
  // overwritten.
  bool fail(const std::string& why) {
    if (error.empty()) error = why;
    return false;
  }

  // Counts `bytes` of data against the budget; false (the file is broken) once it is exceeded.
  bool spend(size_t bytes) {
    // The counter only grows; nothing is given back for data that is later dropped, such as a
    // deform timeline that turns out not to fit. The total is therefore an upper estimate of the
    // arrays counted.
    spent += bytes;
    if (spent <= budget) return true;
    return fail("its data would take more than " + std::to_string(budget >> 20) + " MB");
  }
  template <typename T>
  static size_t bytesOf(const std::vector<T>& v) {
    return v.size() * sizeof(T);
  }
  // regionUVs counts twice because computeMeshUVs() makes `uvs` at the same length. `uvs` itself
  // is not measured, so the size can be asked for before it exists.
  static size_t meshBytes(const Attachment& m) {
    return bytesOf(m.regionUVs) * 2 + bytesOf(m.triangles) + bytesOf(m.vertices) + bytesOf(m.bones);
  }

  bool read(const json& root) {
    if (!root.is_object()) return fail("not a JSON object");
    if (const json* sk = member(root, "skeleton")) {
      d.version_ = str(*sk, "spine", "");
      d.width_ = num(*sk, "width", 0) * scale;
      d.height_ = num(*sk, "height", 0) * scale;
    }
    // The order matters. Slots look up bones, skins look up slots and check weights against the
    // bone count, linked meshes need every skin, and deform timelines need finished meshes. The
    // first stage to fail stops the rest.
    return readBones(root) && readSlots(root) && readSkins(root) && resolveLinkedMeshes() &&
           readAnimations(root);
  }

  bool readBones(const json& root) {
    const json* bones = member(root, "bones");
    if (!bones || !bones->is_array() || bones->empty()) return fail("no bones");
    if (bones->size() > SkeletonData::kMaxBones) return fail("too many bones");
    for (const json& b : *bones) {
      if (!b.is_object()) return fail("a bone is not an object");
      BoneData bd;
      bd.name = str(b, "name", "");
      if (bd.name.empty()) return fail("a bone has no name");
      // Names are the keys by which slots, parents and timelines find a bone, so a duplicate would
      // leave one of the two unreachable.
      if (d.findBone(bd.name) >= 0) return fail("bone '" + bd.name + "' twice");
      // The index equals the position in bones_, and so does the one for slots below; code here
      // uses findBone() and findSlot() results as positions.
      bd.index = int(d.bones_.size());
      if (const json* p = member(b, "parent"); p && !p->is_null()) {
        if (!p->is_string()) return fail("bad parent of '" + bd.name + "'");
        // The bone itself is not in the list yet, so only earlier bones can be found. That rules
        // out a bone being its own parent and any cycle, and gives every parent a lower index than
        // its children.
        bd.parent = d.findBone(p->get<std::string>());
        if (bd.parent < 0) return fail("parent of '" + bd.name + "' not found before it");
      }
      // Lengths and positions take the load scale; angles, shears and scale factors are
      // independent of size and do not.
      bd.length = num(b, "length", 0) * scale;
      bd.x = num(b, "x", 0) * scale;
      bd.y = num(b, "y", 0) * scale;
      bd.rotation = num(b, "rotation", 0);
      bd.scaleX = num(b, "scaleX", 1);
      bd.scaleY = num(b, "scaleY", 1);
      bd.shearX = num(b, "shearX", 0);
      bd.shearY = num(b, "shearY", 0);
      if (!transformMode(b, bd.transform)) return fail("bad transform of '" + bd.name + "'");
      d.bones_.push_back(std::move(bd));
    }
    return true;
  }

  bool readSlots(const json& root) {
    const json* slots = member(root, "slots");
    // A skeleton without slots is valid, whereas one without bones is not.
    if (!slots) return true;
    if (!slots->is_array()) return fail("slots is not a list");
    if (slots->size() > SkeletonData::kMaxSlots) return fail("too many slots");
    for (const json& s : *slots) {
      if (!s.is_object()) return fail("a slot is not an object");
      SlotData sd;
      sd.name = str(s, "name", "");
      if (sd.name.empty()) return fail("a slot has no name");
      if (d.findSlot(sd.name) >= 0) return fail("slot '" + sd.name + "' twice");
      // The position in the file is also the setup draw order: readDrawOrder() measures its
      // offsets from this index.
      sd.index = int(d.slots_.size());
      sd.bone = d.findBone(str(s, "bone", ""));
      if (sd.bone < 0) return fail("bone of slot '" + sd.name + "' not found");
      sd.color = color(s, "color", Color4F(1, 1, 1, 1));
      sd.attachment = str(s, "attachment", "");
      sd.blend = blendMode(str(s, "blend", "normal"));
      d.slots_.push_back(std::move(sd));
    }
    return true;
  }

  bool readSkins(const json& root) {
    const json* skins = member(root, "skins");
    if (!skins) return true;
    if (skins->is_object()) {  // { "default": { slot: { name: {...} } } }
      for (const auto& item : skins->items())
        if (!readSkin(item.key(), item.value())) return false;
    } else if (skins->is_array()) {  // [ { "name": "default", "attachments": { ... } } ]
      for (const json& s : *skins) {
        if (!s.is_object()) return fail("a skin is not an object");
        const json* atts = member(s, "attachments");
        // A skin without attachments is still recorded, so that timelines and linked meshes can
        // name it. The empty object is static so the argument can be bound by reference, without
        // copying the other branch.
        static const json kEmpty = json::object();
        if (!readSkin(str(s, "name", ""), atts ? *atts : kEmpty)) return false;
      }
    } else {
      return fail("skins is neither an object nor a list");
    }
    // Done once all skins are in the list, because adding one could move the others and leave the
    // pointer dangling. If several are named "default", the last wins.
    for (const Skin& s : d.skins_)
      if (s.name == "default") d.defaultSkin_ = &s;
    return true;
  }

  bool readSkin(const std::string& name, const json& slots) {
    if (name.empty()) return fail("a skin has no name");
    if (d.skins_.size() >= SkeletonData::kMaxSkins) return fail("too many skins");
    if (!slots.is_object()) return fail("skin '" + name + "' is not an object");
    Skin skin;
    skin.name = name;
    // Each skin has one map per slot, even for slots it leaves empty, so many tiny skins over many
    // slots add up quickly. The cost is counted before the resize; sizeof does not evaluate its
    // operand, so the vector being empty here does no harm.
    if (!spend(d.slots_.size() * sizeof(skin.attachments[0]))) return false;
    skin.attachments.resize(d.slots_.size());
    for (const auto& slotItem : slots.items()) {
      int slot = d.findSlot(slotItem.key());
      if (slot < 0) return fail("skin '" + name + "' names unknown slot '" + slotItem.key() + "'");
      if (!slotItem.value().is_object()) return fail("bad attachments of slot '" + slotItem.key() + "'");
      for (const auto& attItem : slotItem.value().items()) {
        Attachment* a = nullptr;
        if (!readAttachment(slot, attItem.key(), attItem.value(), a)) return false;
        // Filed under the key from the skin, not under the attachment's own "name", which may
        // differ. Skin::find() expects this key too.
        if (a) skin.attachments[size_t(slot)][attItem.key()] = a;
      }
    }
    d.skins_.push_back(std::move(skin));
    return true;
  }

  // Reads one attachment; `out` stays null for kinds that draw nothing here.
  bool readAttachment(int slot, const std::string& key, const json& a, Attachment*& out) {
    if (!a.is_object()) return fail("attachment '" + key + "' is not an object");
    // An attachment without a type is a region.
    const std::string type = str(a, "type", "region");
    AttachmentType kind;
    if (type == "region") kind = AttachmentType::Region;
    else if (type == "mesh" || type == "linkedmesh") kind = AttachmentType::Mesh;
    else return true;  // bounding boxes, paths, points, clipping: not drawn

    auto att = std::make_unique<Attachment>();
    att->type = kind;
    att->name = str(a, "name", key);
    // The region is looked up by path, which falls back to the name, which falls back to the key.
    // An attachment with neither field finds the region called like its key.
    att->path = str(a, "path", att->name);
    att->color = color(a, "color", Color4F(1, 1, 1, 1));
    att->width = num(a, "width", 32) * scale;
    att->height = num(a, "height", 32) * scale;
    // Points into the atlas's own region list, so the atlas must not be parsed again while
    // attachments exist. A missing region is no error: the attachment stays, with null region.
    att->region = d.atlas_->findRegion(att->path);
    if (!att->region && logMissing)
      logOnce("skeleton-region:" + d.name_ + ":" + att->path, "skeleton '%s': region '%s' is not in its atlas",
              d.name_.c_str(), att->path.c_str());
    // The texture is taken from the page now, which is why build() loads the pictures before it
    // reads the attachments; later changes to the page would not show here.
    if (att->region) att->texture = d.atlas_->pageOf(*att->region).texture.get();

    if (kind == AttachmentType::Region) {
      att->x = num(a, "x", 0) * scale;
      att->y = num(a, "y", 0) * scale;
      att->rotation = num(a, "rotation", 0);
      att->scaleX = num(a, "scaleX", 1);
      att->scaleY = num(a, "scaleY", 1);
      computeRegionCorners(*att);
    } else if (type == "linkedmesh") {
      const json* p = member(a, "parent");
      if (!p || !p->is_string()) return fail("linked mesh '" + key + "' has no parent");
      // The raw pointer stays good after `att` is moved into the store below, since moving a
      // unique_ptr leaves the object where it is. Without a "skin" field the parent is sought in
      // the skin named "default".
      linked.push_back({att.get(), slot, p->get<std::string>(), str(a, "skin", "default"), boolean(a, "deform", true)});
    } else if (!readMesh(key, a, *att)) {
      return false;
    }
    out = att.get();
    d.attachmentStore_.push_back(std::move(att));
    return true;
  }

  // An absent list is accepted and leaves `out` empty; the caller decides whether that fits. The
  // length is checked before memory is reserved for it.
  bool readFloats(const json& a, const char* key, size_t maxCount, std::vector<float>& out) {
    const json* v = member(a, key);
    if (!v) return true;
    if (!v->is_array() || v->size() > maxCount) return fail(std::string("bad '") + key + "' list");
    out.reserve(v->size());
    for (const json& e : *v) {
      float f;
      if (!floatValue(e, f)) return fail(std::string("bad number in '") + key + "'");
      out.push_back(f);
    }
    return true;
  }

  bool readMesh(const std::string& key, const json& a, Attachment& m) {
    const size_t maxUV = SkeletonData::kMaxMeshVertices * 2;
    if (!readFloats(a, "uvs", maxUV, m.regionUVs)) return false;
    if (m.regionUVs.size() % 2 != 0) return fail("mesh '" + key + "' has an odd uv count");
    // The uv count alone fixes the number of vertices; triangles, vertices and hull are all
    // checked against it. A mesh without uvs has none, and then any triangle index is out of
    // range.
    m.vertexCount = int(m.regionUVs.size() / 2);

    const json* tris = member(a, "triangles");
    if (tris) {
      if (!tris->is_array() || tris->size() % 3 != 0) return fail("mesh '" + key + "' has bad triangles");
      m.triangles.reserve(tris->size());
      for (const json& t : *tris) {
        long i;
        if (!intValue(t, 0, m.vertexCount - 1, i)) return fail("mesh '" + key + "' has a triangle index out of range");
        // The narrowing loses nothing only as long as kMaxMeshVertices, which caps vertexCount
        // through `maxUV`, does not exceed 65536.
        m.triangles.push_back(uint16_t(i));
      }
    }

    std::vector<float> raw;
    if (!readFloats(a, "vertices", size_t(1) << 24, raw)) return false;
    // The length tells the two forms apart. Plain meshes have two floats per vertex, like the uvs,
    // while weighted ones need at least five (a count and one group of four), so the two can be
    // equal only when there are no vertices.
    if (raw.size() == m.regionUVs.size()) {
      m.vertices = std::move(raw);
      for (float& v : m.vertices) v *= scale;
    } else {
      // Weighted: per vertex, a bone count then (bone index, x, y, weight) per bone.
      size_t i = 0;
      const long boneCount = long(d.bones_.size());
      for (int v = 0; v < m.vertexCount; ++v) {
        if (i >= raw.size() || std::floor(raw[i]) != raw[i] || raw[i] < 1 || raw[i] > float(boneCount))
          return fail("mesh '" + key + "' has a bad weight count");
        // The check above guarantees i < raw.size() before the increment, so the subtraction on
        // the next line cannot wrap around.
        const long n = long(raw[i++]);
        if (raw.size() - i < size_t(n) * 4) return fail("mesh '" + key + "' has too few weights");
        // Splits the list in two: `bones` gets the count and the indices, `vertices` gets x, y,
        // weight per bone. At scale 1, "2, 0,10,5,0.75, 3,-4,5,0.25" becomes bones 2, 0, 3 and
        // vertices 10, 5, 0.75, -4, 5, 0.25.
        m.bones.push_back(int(n));
        for (long k = 0; k < n; ++k) {
          float b = raw[i++];
          if (std::floor(b) != b || b < 0 || b >= float(boneCount)) return fail("mesh '" + key + "' names a bad bone");
          m.bones.push_back(int(b));
          m.vertices.push_back(raw[i++] * scale);
          m.vertices.push_back(raw[i++] * scale);
          // The weight is a share, not a length, so it is not scaled.
          m.vertices.push_back(raw[i++]);
        }
      }
      // Leftover floats mean the list was not what its counts claimed, even though every vertex
      // could be read.
      if (i != raw.size()) return fail("mesh '" + key + "' has a vertex list that matches neither form");
    }
    long hull = 0;
    // A bad hull is ignored and leaves the field at its initial value, unlike bad triangles, which
    // break the file.
    if (const json* h = member(a, "hull"); h && intValue(*h, 0, m.vertexCount, hull)) m.hull = int(hull);
    // The lists read so far are limited by the file's own length; the uvs are made only after this
    // check.
    if (!spend(meshBytes(m))) return false;
    computeMeshUVs(m);
    return true;
  }

  // Region corners in the bone's space: the packed picture inside the attachment's rectangle (the
  // stripped whitespace left out), scaled, turned and moved as the attachment says.
  void computeRegionCorners(Attachment& a) const {
    float left = -a.width / 2, bottom = -a.height / 2, right = a.width / 2, top = a.height / 2;
    const AtlasRegion* r = a.region;
    if (r && r->originalWidth > 0 && r->originalHeight > 0) {
      // Converts atlas pixels to attachment units. With width 64 and an original width of 128, sx
      // is 0.5; an offset of 10 and a packed width of 100 then give left = -32 + 5 = -27 and right
      // = -27 + 50 = 23.
      const float sx = a.width / float(r->originalWidth), sy = a.height / float(r->originalHeight);
      left += float(r->offsetX) * sx;
      bottom += float(r->offsetY) * sy;
      // Measured from the shifted left edge, so this has to follow the offset; the same goes for
      // top and bottom.
      right = left + float(r->width) * sx;
      top = bottom + float(r->height) * sy;
    }
    const float rad = a.rotation * float(M_PI) / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const float local[8] = {left, bottom, right, bottom, right, top, left, top};
    for (int i = 0; i < 4; ++i) {
      // Scale first, then rotation, then translation. Another order would skew a turned picture
      // with unequal scales or swing its position around the bone.
      float lx = local[2 * i] * a.scaleX, ly = local[2 * i + 1] * a.scaleY;
      a.corners[2 * i] = lx * cs - ly * sn + a.x;
      a.corners[2 * i + 1] = lx * sn + ly * cs + a.y;
    }
    if (!r) return;
    // Same corner order as `local`, so each corner gets its own uv. t is 1 at the bottom, because
    // page rows run downwards while the bone's y runs up.
    static const float st[8] = {0, 1, 1, 1, 1, 0, 0, 0};  // (s, t) of bl, br, tr, tl
    const AtlasPage& page = d.atlas_->pageOf(*r);
    for (int i = 0; i < 4; ++i) r->uv(page, st[2 * i], st[2 * i + 1], a.cornerUVs[2 * i], a.cornerUVs[2 * i + 1]);
  }

  void computeMeshUVs(Attachment& m) const {
    // Gives `uvs` its full length even without a region, so it matches the vertex count whether or
    // not the picture was found.
    m.uvs.assign(m.regionUVs.size(), 0.0f);
    if (!m.region) return;
    const AtlasPage& page = d.atlas_->pageOf(*m.region);
    for (size_t i = 0; i + 1 < m.regionUVs.size(); i += 2)
      m.region->uv(page, m.regionUVs[i], m.regionUVs[i + 1], m.uvs[i], m.uvs[i + 1]);
  }

  bool resolveLinkedMeshes() {
    for (const LinkedMesh& l : linked) {
      const Skin* skin = nullptr;
      for (const Skin& s : d.skins_)
        if (s.name == l.skin) skin = &s;
      // An empty regionUVs refuses a parent without geometry, including a linked mesh that has not
      // been completed yet; one completed earlier in this loop does qualify.
      const Attachment* parent = skin ? skin->find(l.slot, l.parent) : nullptr;
      if (!parent || parent->type != AttachmentType::Mesh || parent->regionUVs.empty())
        return fail("linked mesh '" + l.mesh->name + "' has no mesh parent '" + l.parent + "'");
      // Each linked mesh is a copy of its parent's arrays: a few bytes of file can ask for a lot.
      if (!spend(meshBytes(*parent))) return false;
      Attachment& m = *l.mesh;
      m.regionUVs = parent->regionUVs;
      m.triangles = parent->triangles;
      m.vertices = parent->vertices;
      m.bones = parent->bones;
      m.vertexCount = parent->vertexCount;
      m.hull = parent->hull;
      // With `deform`, the parent's source is taken over and not the parent itself, so a chain of
      // linked meshes shares one source. Otherwise the mesh is its own.
      m.deformSource = l.deform ? parent->deformSource : &m;
      // The uvs are worked out anew and not copied, since the linked mesh may use a different
      // region from its parent.
      computeMeshUVs(m);
    }
    return true;
  }

  // ---- animations ----

  bool readAnimations(const json& root) {
    const json* anims = member(root, "animations");
    if (!anims) return true;
    if (!anims->is_object()) return fail("animations is not an object");
    if (anims->size() > SkeletonData::kMaxAnimations) return fail("too many animations");
    d.animations_.reserve(anims->size());
    for (const auto& item : anims->items()) {
      if (!item.value().is_object()) return fail("animation '" + item.key() + "' is not an object");
      Animation anim;
      anim.name = item.key();
      if (!readAnimation(item.value(), anim)) return false;
      d.animations_.push_back(std::move(anim));
    }
    // The index is built from positions after the list is complete; findAnimation() goes through
    // it.
    for (size_t i = 0; i < d.animations_.size(); ++i) d.animationIndex_.emplace(d.animations_[i].name, i);
    return true;
  }

  // False only when the file's data would exceed its budget.
  bool readAnimation(const json& a, Animation& anim) {
    float duration = 0;
    if (const json* bones = member(a, "bones"); bones && bones->is_object()) {
      for (const auto& b : bones->items()) {
        int bone = d.findBone(b.key());
        if (bone < 0 || !b.value().is_object()) continue;
        for (const auto& tl : b.value().items()) {
          const std::string& kind = tl.key();
          BoneTimeline t;
          t.bone = bone;
          if (kind == "rotate") t.property = BoneProperty::Rotate;
          else if (kind == "translate") t.property = BoneProperty::Translate;
          else if (kind == "scale") t.property = BoneProperty::Scale;
          else if (kind == "shear") t.property = BoneProperty::Shear;
          else {
            // A kind that is not played still stretches the duration, so the animation does not
            // end before it would have.
            scanTimes(tl.value(), 0, duration);
            continue;
          }
          readBoneTimeline(tl.value(), t);
          // Checked even when the timeline turns out empty and is dropped, which then costs
          // nothing.
          if (!spend(bytesOf(t.times) + bytesOf(t.values) + bytesOf(t.curves))) return false;
          if (!t.times.empty()) {
            duration = std::max(duration, t.times.back());
            anim.bones.push_back(std::move(t));
          }
        }
      }
    }
    if (const json* slots = member(a, "slots"); slots && slots->is_object()) {
      for (const auto& s : slots->items()) {
        int slot = d.findSlot(s.key());
        if (slot < 0 || !s.value().is_object()) continue;
        for (const auto& tl : s.value().items()) {
          const std::string& kind = tl.key();
          if (kind == "attachment") {
            AttachmentTimeline t;
            t.slot = slot;
            for (const json* k : sortedKeys(tl.value())) {
              t.times.push_back(keyTime(*k));
              // A key with a null or absent name stores an empty string, keeping `names` in step
              // with `times`.
              t.names.push_back(str(*k, "name", ""));
              // Counted key by key because each name has its own length.
              if (!spend(sizeof(float) + sizeof(std::string) + t.names.back().size())) return false;
            }
            if (!t.times.empty()) {
              duration = std::max(duration, t.times.back());
              anim.attachments.push_back(std::move(t));
            }
          } else if (kind == "color" || kind == "twoColor" || kind == "rgba" || kind == "rgba2") {
            // Two-colour tinting draws with its light colour only.
            const char* field = kind == "color" || kind == "rgba" ? "color" : "light";
            ColorTimeline t;
            t.slot = slot;
            for (const json* k : sortedKeys(tl.value())) {
              t.times.push_back(keyTime(*k));
              t.colors.push_back(color(*k, field, Color4F(1, 1, 1, 1)));
              t.curves.push_back(readCurve(*k));
            }
            if (!spend(bytesOf(t.times) + bytesOf(t.colors) + bytesOf(t.curves))) return false;
            if (!t.times.empty()) {
              duration = std::max(duration, t.times.back());
              anim.colors.push_back(std::move(t));
            }
          } else {
            scanTimes(tl.value(), 0, duration);
          }
        }
      }
    }
    // The same data goes by either of two names, and the first one present is used. The draw order
    // below is looked up the same way.
    const json* deform = member(a, "deform");
    if (!deform) deform = member(a, "ffd");
    if (deform && deform->is_object() && !readDeforms(*deform, anim, duration)) return false;

    const json* order = member(a, "drawOrder");
    if (!order) order = member(a, "draworder");
    if (order && order->is_array() && !readDrawOrder(*order, anim, duration)) return false;

    for (const char* ignored : {"events", "ik", "transform", "path", "paths"})
      if (const json* v = member(a, ignored)) scanTimes(*v, 0, duration);
    anim.duration = duration;
    return true;
  }

  // Adds one value per key for rotation and two for the other kinds, so values.size() is
  // times.size() or twice that; readers of a timeline must step accordingly.
  void readBoneTimeline(const json& keys, BoneTimeline& t) {
    const bool rotate = t.property == BoneProperty::Rotate;
    // An omitted axis means no change: a factor of 1 for scale, 0 for the rest. Only translation
    // is a length, so {"x": 10} at load scale 0.5 stores 5 and 0.
    const float def = t.property == BoneProperty::Scale ? 1.0f : 0.0f;
    const float mul = t.property == BoneProperty::Translate ? scale : 1.0f;
    for (const json* k : sortedKeys(keys)) {
      t.times.push_back(keyTime(*k));
      if (rotate) {
        // Exports name the angle either "angle" or "value"; the first is preferred when both are
        // there.
        t.values.push_back(member(*k, "angle") ? num(*k, "angle", 0) : num(*k, "value", 0));
      } else {
        t.values.push_back(num(*k, "x", def) * mul);
        t.values.push_back(num(*k, "y", def) * mul);
      }
      t.curves.push_back(readCurve(*k));
    }
  }

  // A key holds only the floats it lists (from its offset), so a key that lists none costs nothing
  // beyond its time and curve.
  bool readDeforms(const json& deform, Animation& anim, float& duration) {
    for (const auto& skinItem : deform.items()) {
      const Skin* skin = nullptr;
      for (const Skin& s : d.skins_)
        if (s.name == skinItem.key()) skin = &s;
      if (!skin || !skinItem.value().is_object()) continue;
      for (const auto& slotItem : skinItem.value().items()) {
        int slot = d.findSlot(slotItem.key());
        if (slot < 0 || !slotItem.value().is_object()) continue;
        for (const auto& attItem : slotItem.value().items()) {
          const Attachment* att = skin->find(slot, attItem.key());
          // Regions and unknown attachments have nothing to deform, but their times still count.
          if (!att || att->type != AttachmentType::Mesh) {
            scanTimes(attItem.value(), 0, duration);
            continue;
          }
          DeformTimeline t;
          t.slot = slot;
          t.attachment = att;
          t.length = att->deformLength();
          bool ok = true;
          for (const json* k : sortedKeys(attItem.value())) {
            DeformKey key;
            long offset = 0;
            // The offset may equal the length, which leaves room for no values at all. It never
            // exceeds it, so `t.length - size_t(offset)` below cannot wrap around.
            if (const json* o = member(*k, "offset"); o && !intValue(*o, 0, long(t.length), offset)) ok = false;
            key.offset = uint32_t(offset);
            if (const json* v = member(*k, "vertices"); ok && v) {
              if (!v->is_array() || v->size() > t.length - size_t(offset)) {
                ok = false;
              } else {
                key.values.reserve(v->size());
                for (const json& e : *v) {
                  float f = 0;
                  // The loop carries on after a bad number, and the check after it then abandons
                  // the timeline.
                  if (!floatValue(e, f)) ok = false;
                  key.values.push_back(f * scale);
                }
              }
            }
            if (!ok) break;  // a key that does not fit its mesh: the timeline is skipped
            if (!spend(sizeof(float) + sizeof(DeformKey) + bytesOf(key.values) + sizeof(Curve))) return false;
            t.times.push_back(keyTime(*k));
            t.keys.push_back(std::move(key));
            t.curves.push_back(readCurve(*k));
          }
          // Keys accepted before a bad one still count towards the duration, although their
          // timeline is dropped.
          if (!t.times.empty()) duration = std::max(duration, t.times.back());
          if (ok && !t.times.empty()) anim.deforms.push_back(std::move(t));
        }
      }
    }
    return true;
  }

  bool readDrawOrder(const json& keys, Animation& anim, float& duration) {
    DrawOrderTimeline t;
    const int n = int(d.slots_.size());
    for (const json* k : sortedKeys(keys)) {
      std::vector<int> order;
      const json* offsets = member(*k, "offsets");
      // Charged for each key, with or without offsets; the bytes for the order itself and for
      // `moved` are added only when there are offsets.
      if (!spend(sizeof(float) + sizeof(order))) return false;
      if (offsets && offsets->is_array()) {
        // A key with offsets holds the whole order: one int per slot.
        if (!spend(size_t(n) * (sizeof(int) + 1))) return false;
        // Listed slots move by their offset from the setup position; the others keep their
        // relative order in the places left free.
        order.assign(size_t(n), -1);
        std::vector<bool> moved(size_t(n), false);
        bool ok = true;
        for (const json& e : *offsets) {
          int slot = d.findSlot(str(e, "slot", ""));
          long off = 0;
          const json* o = member(e, "offset");
          // Each slot may be listed once. A repeated slot would occupy two places and leave too
          // few for the others.
          if (slot < 0 || !o || !intValue(*o, -n, n, off) || moved[size_t(slot)]) {
            ok = false;
            break;
          }
          long target = slot + off;
          // The target has to be inside the list and not taken by an earlier entry, so `order`
          // stays a permutation of the slots.
          if (target < 0 || target >= n || order[size_t(target)] != -1) {
            ok = false;
            break;
          }
          order[size_t(target)] = slot;
          moved[size_t(slot)] = true;
        }
        if (ok) {
          // With 4 slots and slot 0 moved by 2, `order` starts as -1, -1, 0, -1 and is filled to
          // 1, 2, 0, 3. There are exactly as many free places as unmoved slots, so `next` finds
          // one each time and stays below n.
          int next = 0;
          for (int i = 0; i < n; ++i) {
            if (order[size_t(i)] != -1) continue;
            while (moved[size_t(next)]) ++next;
            order[size_t(i)] = next++;
          }
        } else {
          order.clear();  // a key that does not fit: the setup order
        }
      }
      t.times.push_back(keyTime(*k));
      // Also pushed when empty, so that `orders` keeps one entry per time.
      t.orders.push_back(std::move(order));
    }
    if (!t.times.empty()) {
      duration = std::max(duration, t.times.back());
      anim.drawOrders.push_back(std::move(t));
    }
    return true;
  }
};

// The atlas exists from construction on, so build() and the reader use it without a null check.
SkeletonData::SkeletonData() : atlas_(std::make_unique<skel::Atlas>()) {}
SkeletonData::~SkeletonData() = default;

SkeletonData* SkeletonJsonReader::build(const std::string& jsonText, const std::string& atlasText, float scale,
                                        const std::string& atlasDir, bool loadTextures, const std::string& name,
                                        std::string* error) {
  if (!std::isfinite(scale)) scale = 1;
  // Shadows nothing in the reader: this one reports to the caller's optional string and returns
  // null, and the RefPtr then frees the partly built data.
  auto fail = [error](const std::string& why) -> SkeletonData* {
    if (error) *error = why;
    return nullptr;
  };
  RefPtr<SkeletonData> data;
  data.reset(new SkeletonData());
  data->release();  // the RefPtr now holds the only reference
  data->name_ = name;
  if (!data->atlas_->parse(atlasText)) return fail("broken atlas");
  // The last argument turns exceptions off, so malformed text comes back as a discarded value,
  // tested on the next line.
  json root = json::parse(jsonText, nullptr, false);
  if (root.is_discarded()) return fail("broken JSON");
  // Pictures load only for files that parse, before the attachments that point at them.
  if (loadTextures) data->atlas_->loadTextures(atlasDir);
  // The allowance grows with the length of the JSON up to a fixed ceiling, so a small file cannot
  // expand into a huge amount of data.
  const size_t budget = std::min(SkeletonData::kMaxDataBytes,
                                 SkeletonData::kDataBaseBytes + jsonText.size() * SkeletonData::kDataBytesPerFileByte);
  // Filled by position, so these values must follow the order in which the struct declares its
  // fields.
  SkeletonJsonReader reader{*data, scale, loadTextures, budget, {}, 0, {}};
  if (!reader.read(root)) return fail(reader.error);

  SkeletonData* out = data.get();
  // The local RefPtr lets go on return; this extra reference, handed to the autorelease pool,
  // keeps the object alive until the caller has retained it or the pool drains.
  out->retain();
  out->autorelease();
  return out;
}

SkeletonData* SkeletonData::createFromText(const std::string& jsonText, const std::string& atlasText, float scale,
                                           const std::string& atlasDir, bool loadTextures, std::string* error) {
  return SkeletonJsonReader::build(jsonText, atlasText, scale, atlasDir, loadTextures, "", error);
}

namespace {

// Skeletons loaded from files, by what makes their data: the JSON's and the atlas's full paths and
// the scale. A file that parsed is kept with its data, a broken or unreadable one as null, so neither
// is read again; a missing one is not kept (a file that appears loads at once). Never destroyed: in
// a process that ends without a reset, no picture is let go after the texture cache has gone.
struct LoadedKey {
  std::string json, atlas;
  float scale;
  // A NaN scale would compare false both ways and break the map's ordering, so keys must be built
  // from a finite scale, as createFromFiles() does.
  bool operator<(const LoadedKey& o) const {
    return std::tie(json, atlas, scale) < std::tie(o.json, o.atlas, o.scale);
  }
};

std::map<LoadedKey, RefPtr<SkeletonData>>& loadedFiles() {
  static auto* files = new std::map<LoadedKey, RefPtr<SkeletonData>>();
  return *files;
}

// The one line of a skeleton whose JSON (or, with `atlasFile`, whose atlas) cannot be read.
void logMissing(const std::string& jsonFile, const std::string& atlasFile = "") {
  // Both messages use the same key as the "is broken" line in loadFiles(), so a skeleton is
  // reported once, whatever goes wrong with it.
  if (atlasFile.empty())
    logOnce("skeleton:" + jsonFile, "skeleton '%s' is missing", jsonFile.c_str());
  else
    logOnce("skeleton:" + jsonFile, "skeleton '%s': atlas '%s' is missing", jsonFile.c_str(), atlasFile.c_str());
}

// Reads and parses one skeleton; null (and its one log line) when a file is unreadable or broken.
RefPtr<SkeletonData> loadFiles(const std::string& jsonFile, const std::string& jsonPath, const std::string& atlasFile,
                               const std::string& atlasPath, float scale) {
  FileUtils* fu = FileUtils::getInstance();
  std::string jsonText, atlasText;
  if (!fu->readText(jsonPath, jsonText)) {
    logMissing(jsonFile);
    return nullptr;
  }
  if (!fu->readText(atlasPath, atlasText)) {
    logMissing(jsonFile, atlasFile);
    return nullptr;
  }
  // Page pictures sit next to the atlas file.
  const size_t slash = atlasPath.find_last_of('/');
  // Keeps the trailing slash, because Atlas::loadTextures() simply joins `dir` and the page name:
  // "ui/hero.atlas" gives "ui/". A path without a slash gives an empty directory.
  const std::string dir = slash == std::string::npos ? std::string() : atlasPath.substr(0, slash + 1);
  std::string error;
  // build() returns an autoreleased object; the RefPtr takes its own reference so the data
  // outlives the pool and can stay in the cache.
  RefPtr<SkeletonData> data(SkeletonJsonReader::build(jsonText, atlasText, scale, dir, true, jsonFile, &error));
  if (!data) logOnce("skeleton:" + jsonFile, "skeleton '%s' is broken: %s", jsonFile.c_str(), error.c_str());
  return data;
}

}  // namespace

SkeletonData* SkeletonData::createFromFiles(const std::string& jsonFile, const std::string& atlasFile, float scale) {
  FileUtils* fu = FileUtils::getInstance();
  const std::string jsonPath = fu->fullPathForFilename(jsonFile);
  if (jsonPath.empty()) {
    logMissing(jsonFile);
    return nullptr;
  }
  const std::string atlasPath = fu->fullPathForFilename(atlasFile);
  if (atlasPath.empty()) {
    logMissing(jsonFile, atlasFile);
    return nullptr;
  }
  // The reader takes a scale that is not a number as 1, and 0 is 0 whatever its sign.
  if (!std::isfinite(scale)) scale = 1;
  if (scale == 0) scale = 0;
  // Made from full paths, so two names that resolve to the same files share one entry, while
  // another scale gets its own data because the scale is baked into the positions.
  const LoadedKey key{jsonPath, atlasPath, scale};
  auto it = loadedFiles().find(key);
  if (it == loadedFiles().end())
    it = loadedFiles().emplace(key, loadFiles(jsonFile, jsonPath, atlasFile, atlasPath, scale)).first;
  SkeletonData* data = it->second.get();
  // A remembered failure: the files were found but could not be read or parsed, and they are not
  // tried again until the entry is forgotten.
  if (!data) return nullptr;
  // Like a new load, it stays valid until the pool drains even if the files are forgotten meanwhile.
  data->retain();
  data->autorelease();
  return data;
}

void SkeletonData::forgetLoadedFiles() {
  // Swapped out first: a skeleton's last release lets its pictures go, which may reach the caches.
  std::map<LoadedKey, RefPtr<SkeletonData>> old;
  // The entries are released when `old` goes out of scope, by which time the shared map is already
  // empty and can be used again. Data still retained elsewhere lives on.
  old.swap(loadedFiles());
}

void SkeletonData::forgetUnusedLoadedFiles() {
  std::vector<RefPtr<SkeletonData>> unused;
  auto& files = loadedFiles();
  for (auto it = files.begin(); it != files.end();) {
    // A count of 1 means the map holds the only reference; data waiting in an autorelease pool has
    // more and stays. Null entries go too, so a broken file is read again on its next use.
    if (!it->second || it->second->getReferenceCount() == 1) {
      // Moved out instead of released here, so that nothing is destroyed while the map is being
      // walked; `unused` lets go of everything when the function returns.
      unused.push_back(std::move(it->second));
      it = files.erase(it);
    } else {
      ++it;
    }
  }
}

// Null for an unknown name. The pointer refers into the data's own list, so it must not outlive
// the data.
const Animation* SkeletonData::findAnimation(const std::string& name) const {
  auto it = animationIndex_.find(name);
  return it == animationIndex_.end() ? nullptr : &animations_[it->second];
}

// A linear search with -1 for an unknown name. It also works while readBones() is still filling
// the list, which its duplicate and parent checks depend on.
int SkeletonData::findBone(const std::string& name) const {
  for (const BoneData& b : bones_)
    if (b.name == name) return b.index;
  return -1;
}

int SkeletonData::findSlot(const std::string& name) const {
  for (const SlotData& s : slots_)
    if (s.name == name) return s.index;
  return -1;
}

namespace skel {

const Attachment* Skin::find(int slot, const std::string& name) const {
  // Guards both ends, so the -1 that findSlot() gives for an unknown slot can be passed straight
  // in and yields null.
  if (slot < 0 || size_t(slot) >= attachments.size()) return nullptr;
  auto it = attachments[size_t(slot)].find(name);
  return it == attachments[size_t(slot)].end() ? nullptr : it->second;
}

}  // namespace skel

}  // namespace qb
