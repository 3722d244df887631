// One pose of a skeleton: bones with their local values and world transforms, slots with their colour,
// attachment and mesh deform, and the draw order. World transforms are computed parents first (the
// data guarantees that order), in the skeleton's own space (y up, origin at the skeleton's root).
#include <algorithm>
#include <cmath>

#include "qb/skeleton.h"

namespace qb::skel {

namespace {

constexpr float kDegToRad = float(M_PI) / 180.0f;

}  // namespace

// Resets local values only; the world transform is out of date until
// Skeleton::updateWorldTransform() runs.
void Bone::setToSetupPose() {
  x = data->x;
  y = data->y;
  rotation = data->rotation;
  scaleX = data->scaleX;
  scaleY = data->scaleY;
  shearX = data->shearX;
  shearY = data->shearY;
}

// Deform offsets belong to the vertices of one attachment, so a change drops them, while setting
// the same attachment again keeps them.
void Slot::setAttachment(const Attachment* a) {
  if (a == attachment) return;
  attachment = a;
  deform.clear();
}

bool Slot::isShown() const {
  return attachment && attachment->drawable() && color.a * attachment->color.a > 0;
}

// Bones and slots point into the data's own arrays, hence the retain here, matched by the release
// in the destructor. Those arrays must not be resized while a skeleton uses them.
Skeleton::Skeleton(SkeletonData* data) : data_(data) {
  data_->retain();
  bones_.resize(data_->getBones().size());
  for (size_t i = 0; i < bones_.size(); ++i) bones_[i].data = &data_->getBones()[i];
  slots_.resize(data_->getSlots().size());
  for (size_t i = 0; i < slots_.size(); ++i) slots_[i].data = &data_->getSlots()[i];
  setToSetupPose();
  updateWorldTransform();
}

Skeleton::~Skeleton() { data_->release(); }

void Skeleton::setBonesToSetupPose() {
  for (Bone& b : bones_) b.setToSetupPose();
}

// Also restores the draw order to slot order 0, 1, 2 and so on; the constructor's call is what
// first gives it its size.
void Skeleton::setSlotsToSetupPose() {
  drawOrder_.resize(slots_.size());
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    drawOrder_[i] = int(i);
    s.color = s.data->color;
    s.attachment = s.data->attachment.empty() ? nullptr : getAttachment(int(i), s.data->attachment);
    s.deform.clear();
  }
}

void Skeleton::updateWorldTransform() {
  for (Bone& b : bones_) {
    // Shear turns each axis separately. With rotation 90, unit scale and no shear, the x axis
    // becomes (0, 1) and the y axis (-1, 0).
    const float rx = (b.rotation + b.shearX) * kDegToRad;
    const float ry = (b.rotation + 90 + b.shearY) * kDegToRad;
    // The bone's local axes: x axis (la, lc), y axis (lb, ld).
    const float la = std::cos(rx) * b.scaleX, lc = std::sin(rx) * b.scaleX;
    const float lb = std::cos(ry) * b.scaleY, ld = std::sin(ry) * b.scaleY;
    const int parent = b.data->parent;
    // A root has no parent to combine with, so its local axes are its world axes and its transform
    // mode plays no part.
    if (parent < 0) {
      b.m00 = la;
      b.m01 = lb;
      b.m10 = lc;
      b.m11 = ld;
      b.worldX = b.x;
      b.worldY = b.y;
      continue;
    }
    const Bone& p = bones_[size_t(parent)];
    // The position uses the parent's full matrix whatever the mode. Under a parent at (10, 0)
    // turned by 90 degrees with unit scale, a bone at x = 5 lands at (10, 5).
    b.worldX = p.m00 * b.x + p.m01 * b.y + p.worldX;
    b.worldY = p.m10 * b.x + p.m11 * b.y + p.worldY;
    // The part of the parent's transform this bone takes: all of it, nothing, only its scale
    // (per world axis), or only its rotation (with or without a mirror).
    float pa = p.m00, pb = p.m01, pc = p.m10, pd = p.m11;
    switch (b.data->transform) {
      case TransformMode::Normal:
        break;
      case TransformMode::OnlyTranslation:
        pa = 1, pb = 0, pc = 0, pd = 1;
        break;
      // The determinant is the area spanned by the parent's axes; divided by the x axis length it
      // gives the height. A parent turned by 90 degrees with scales 2 and 3 gives sx = 2, det = 6,
      // sy = 3. The absolute value drops a mirror, and a collapsed x axis falls back to the y axis
      // length to avoid dividing by zero.
      case TransformMode::NoRotationOrReflection: {
        const float sx = std::hypot(p.m00, p.m10);
        const float det = std::fabs(p.m00 * p.m11 - p.m01 * p.m10);
        const float sy = sx > 1e-5f ? det / sx : std::hypot(p.m01, p.m11);
        pa = sx, pb = 0, pc = 0, pd = sy;
        break;
      }
      case TransformMode::NoScale:
      case TransformMode::NoScaleOrReflection: {
        // The rotation is read from the direction of the parent's x axis; if that axis has almost
        // no length, no rotation is taken.
        const float len = std::hypot(p.m00, p.m10);
        float cs = 1, sn = 0;
        if (len > 1e-5f) {
          cs = p.m00 / len;
          sn = p.m10 / len;
        }
        // A negative determinant means the parent is mirrored, and only NoScale passes that on by
        // flipping the y axis. A parent scaled by (1, -1) gives pb = 0, pd = -1.
        const bool mirror = b.data->transform == TransformMode::NoScale && p.m00 * p.m11 - p.m01 * p.m10 < 0;
        pa = cs, pc = sn;
        pb = mirror ? sn : -sn;
        pd = mirror ? -cs : cs;
        break;
      }
    }
    b.m00 = pa * la + pb * lc;
    b.m01 = pa * lb + pb * ld;
    b.m10 = pc * la + pd * lc;
    b.m11 = pc * lb + pd * ld;
  }
}

Bone* Skeleton::findBone(const std::string& name) {
  int i = data_->findBone(name);
  return i < 0 ? nullptr : &bones_[size_t(i)];
}

Slot* Skeleton::findSlot(const std::string& name) {
  int i = data_->findSlot(name);
  return i < 0 ? nullptr : &slots_[size_t(i)];
}

// Looks only in the default skin; without one, the result is null and the slot shows nothing.
const Attachment* Skeleton::getAttachment(int slot, const std::string& name) const {
  const Skin* skin = data_->getDefaultSkin();
  return skin ? skin->find(slot, name) : nullptr;
}

// Fills out with x, y pairs and returns the number of vertices, half the floats written. Bone
// world transforms must be current. A hidden slot leaves out empty and returns 0.
size_t Skeleton::computeWorldVertices(const Slot& slot, std::vector<float>& out) const {
  out.clear();
  if (!slot.isShown()) return 0;
  const Attachment& a = *slot.attachment;
  const Bone& bone = bones_[size_t(slot.data->bone)];
  if (a.type == AttachmentType::Region) {
    out.resize(8);
    for (int i = 0; i < 4; ++i) {
      Vec2 p = bone.localToWorld({a.corners[2 * i], a.corners[2 * i + 1]});
      out[2 * size_t(i)] = p.x;
      out[2 * size_t(i) + 1] = p.y;
    }
    return 4;
  }
  const size_t n = size_t(a.vertexCount);
  out.resize(n * 2);
  // Offsets count only when their number fits this attachment exactly; an empty deform normally
  // means the plain mesh.
  const bool deformed = slot.deform.size() == a.deformLength();
  if (!a.isWeighted()) {
    for (size_t v = 0; v < n; ++v) {
      float x = a.vertices[2 * v], y = a.vertices[2 * v + 1];
      if (deformed) {
        x += slot.deform[2 * v];
        y += slot.deform[2 * v + 1];
      }
      Vec2 p = bone.localToWorld({x, y});
      out[2 * v] = p.x;
      out[2 * v + 1] = p.y;
    }
    return n;
  }
  // Weighted: each vertex is the weighted sum of its position in every bone it follows.
  size_t bi = 0, influence = 0;
  // The bones array holds a count, then that many bone indices, for each vertex. With {2, 0, 3, 1,
  // 3}, the first vertex follows bones 0 and 3, the second bone 3 alone. influence runs on across
  // vertices, so that second vertex reads its x, y, weight from vertices[6] and its offset from
  // deform[4].
  for (size_t v = 0; v < n; ++v) {
    const int count = a.bones[bi++];
    float wx = 0, wy = 0;
    for (int k = 0; k < count; ++k, ++influence) {
      const Bone& b = bones_[size_t(a.bones[bi++])];
      float x = a.vertices[3 * influence], y = a.vertices[3 * influence + 1];
      const float w = a.vertices[3 * influence + 2];
      if (deformed) {
        x += slot.deform[2 * influence];
        y += slot.deform[2 * influence + 1];
      }
      Vec2 p = b.localToWorld({x, y});
      // Weights are used as they stand, so they need to sum to 1: x values 10 and 20 weighted 0.25
      // and 0.75 give 17.5.
      wx += p.x * w;
      wy += p.y * w;
    }
    out[2 * v] = wx;
    out[2 * v + 1] = wy;
  }
  return n;
}

// The box is in the skeleton's own space, with no node transform. When no slot yields vertices, it
// returns false and sets out to a default Rect.
bool Skeleton::getBounds(Rect& out) const {
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool any = false;
  std::vector<float> pos;
  for (const Slot& s : slots_) {
    size_t n = computeWorldVertices(s, pos);
    for (size_t i = 0; i < n; ++i) {
      const float x = pos[2 * i], y = pos[2 * i + 1];
      if (!any) {
        minX = maxX = x;
        minY = maxY = y;
        any = true;
      }
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  out = any ? Rect(minX, minY, maxX - minX, maxY - minY) : Rect();
  return any;
}

}  // namespace qb::skel
