// The skeleton node: owns a pose and a track player over shared data, ticks them every frame while
// on the stage, and draws the shown attachments as textured triangles in draw order.
#include <algorithm>
#include <cmath>

#include "qb/log.h"
#include "qb/skeleton.h"

namespace qb {

using namespace skel;

namespace {

// None of these factors multiplies the source by its alpha, because draw() has already done so.
BlendFunc blendFor(BlendMode m) {
  // Pictures and vertex colours are premultiplied.
  switch (m) {
    case BlendMode::Additive:
      return {gl::ONE, gl::ONE};
    // Gives dst * src + dst * (1 - a). Since src already holds a, a transparent pixel leaves the
    // background as it was, and an opaque 0.5 over 0.8 gives 0.4.
    case BlendMode::Multiply:
      return {gl::DST_COLOR, gl::ONE_MINUS_SRC_ALPHA};
    // Gives src + dst * (1 - src), so 0.5 over 0.5 becomes 0.75 and the sum can't pass 1.
    case BlendMode::Screen:
      return {gl::ONE, gl::ONE_MINUS_SRC_COLOR};
    case BlendMode::Normal:
      break;
  }
  return BlendFunc::PREMULTIPLIED;
}

// Clamping comes before the cast, as a value above 1 would otherwise wrap round in the byte.
// Halves round up: 0.5 gives 127.5, then 128.
uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Two triangles sharing the diagonal 0-2, so a region's corners must run around the rectangle in
// order.
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

}  // namespace

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& jsonFile, const std::string& atlasFile,
                                                         float scale) {
  // A missing or broken file has been logged by the loader; the node is then empty.
  return createWithData(SkeletonData::createFromFiles(jsonFile, atlasFile, scale));
}

// Null data still yields a node, but one with no skeleton or state, which is why the other methods
// test those pointers first.
SkeletonAnimation* SkeletonAnimation::createWithData(SkeletonData* data) {
  auto* node = new SkeletonAnimation();
  node->init();
  node->initWithData(data);
  node->autorelease();
  return node;
}

SkeletonAnimation::~SkeletonAnimation() = default;

// Pose and player are created together, so a test of either pointer answers for both;
// refreshPose() relies on this.
void SkeletonAnimation::initWithData(SkeletonData* data) {
  if (!data) return;
  data_ = data;
  skeleton_ = std::make_unique<Skeleton>(data);
  state_ = std::make_unique<AnimationState>(data);
  refreshPose();
}

// The order matters: the tracks write local bone values, and drawing reads the world transforms
// derived from them.
void SkeletonAnimation::refreshPose() {
  if (!skeleton_) return;
  state_->apply(*skeleton_);
  skeleton_->updateWorldTransform();
}

void SkeletonAnimation::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

void SkeletonAnimation::update(float dt) {
  if (!state_) return;
  state_->update(dt);
  refreshPose();
}

// Poses the skeleton at once, so the new animation shows even if a draw comes before the next
// update. When the player returns null, the pose stays untouched.
TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
  if (!state_) return nullptr;
  TrackEntry* e = state_->setAnimation(track, name, loop);
  if (e) refreshPose();
  return e;
}

TrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay) {
  if (!state_) return nullptr;
  TrackEntry* e = state_->addAnimation(track, name, loop, delay);
  if (e) refreshPose();
  return e;
}

TrackEntry* SkeletonAnimation::getCurrent(int track) const { return state_ ? state_->getCurrent(track) : nullptr; }

std::string SkeletonAnimation::getCurrentAnimationName(int track) const {
  const TrackEntry* e = getCurrent(track);
  return e ? e->getAnimationName() : std::string();
}

// Doesn't touch the pose: the skeleton stays as last posed until something else changes it.
void SkeletonAnimation::clearTracks() {
  if (state_) state_->clearTracks();
}

void SkeletonAnimation::clearTrack(int track) {
  if (state_) state_->clearTrack(track);
}

// Tracks are not cleared, so one that is still playing writes over this pose at the next update.
void SkeletonAnimation::setToSetupPose() {
  if (!skeleton_) return;
  skeleton_->setToSetupPose();
  skeleton_->updateWorldTransform();
}

void SkeletonAnimation::setBonesToSetupPose() {
  if (!skeleton_) return;
  skeleton_->setBonesToSetupPose();
  skeleton_->updateWorldTransform();
}

// Needs no world update, since slot colour, attachment and draw order don't feed the bone
// transforms.
void SkeletonAnimation::setSlotsToSetupPose() {
  if (skeleton_) skeleton_->setSlotsToSetupPose();
}

// The node keeps its own copy so that getTimeScale() also answers when there is no player.
void SkeletonAnimation::setTimeScale(float scale) {
  timeScale_ = scale;
  if (state_) state_->setTimeScale(scale);
}

float SkeletonAnimation::getTimeScale() const { return timeScale_; }

Slot* SkeletonAnimation::findSlot(const std::string& name) { return skeleton_ ? skeleton_->findSlot(name) : nullptr; }

Bone* SkeletonAnimation::findBone(const std::string& name) { return skeleton_ ? skeleton_->findBone(name) : nullptr; }

// The members positions_ and vertices_ serve as scratch buffers, refilled for each slot to spare
// allocations.
void SkeletonAnimation::draw(Renderer& r, const Affine& transform, uint8_t opacity, Color3B color) {
  if (!skeleton_ || opacity == 0) return;
  const float nodeAlpha = float(opacity) / 255.0f;
  const float nr = float(color.r) / 255.0f, ng = float(color.g) / 255.0f, nb = float(color.b) / 255.0f;
  const std::vector<Slot>& slots = skeleton_->getSlots();
  for (int index : skeleton_->getDrawOrder()) {
    const Slot& slot = slots[size_t(index)];
    // Here n counts vertices, not floats. It is 0 for a slot that isn't shown, so the attachment
    // may be dereferenced only after this check.
    const size_t n = skeleton_->computeWorldVertices(slot, positions_);
    if (n == 0) continue;
    const Attachment& a = *slot.attachment;
    const float alpha = std::clamp(nodeAlpha * slot.color.a * a.color.a, 0.0f, 1.0f);
    if (alpha <= 0) continue;
    // Colour is multiplied by alpha here: all white at alpha 0.5 becomes (128, 128, 128, 128).
    const Color4B c(toByte(nr * slot.color.r * a.color.r * alpha), toByte(ng * slot.color.g * a.color.g * alpha),
                    toByte(nb * slot.color.b * a.color.b * alpha), toByte(alpha));
    // A region brings four corner UVs and uses the shared quad indices; other types bring their
    // own UV and triangle arrays, which are read in place.
    const float* uvs = a.type == AttachmentType::Region ? a.cornerUVs : a.uvs.data();
    const uint16_t* indices = a.type == AttachmentType::Region ? kQuadIndices : a.triangles.data();
    const size_t indexCount = a.type == AttachmentType::Region ? 6 : a.triangles.size();
    if (indexCount == 0) continue;
    vertices_.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const Vec2 p = transform.apply({positions_[2 * i], positions_[2 * i + 1]});
      vertices_[i] = Vertex{p.x, p.y, c, uvs[2 * i], uvs[2 * i + 1]};
    }
    r.drawTriangles(a.texture, vertices_.data(), n, indices, indexCount, blendFor(slot.data->blend));
  }
}

// Measures the current pose in the parent's space, over the same slots that computeWorldVertices()
// yields for drawing. Draw order is irrelevant here.
Rect SkeletonAnimation::getBoundingBox() const {
  const Affine t = getNodeToParentTransform();
  if (!skeleton_) {
    const float h = kEmptyBoxSide / 2;
    return transformRect(Rect(-h, -h, kEmptyBoxSide, kEmptyBoxSide), t);
  }
  std::vector<float> pos;
  bool any = false;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (const Slot& s : skeleton_->getSlots()) {
    const size_t n = skeleton_->computeWorldVertices(s, pos);
    for (size_t i = 0; i < n; ++i) {
      const Vec2 p = t.apply({pos[2 * i], pos[2 * i + 1]});
      // The first point seeds the box. Starting from the zeros instead would stretch points at x
      // 50 to 80 into a box from 0 to 80.
      if (!any) {
        minX = maxX = p.x;
        minY = maxY = p.y;
        any = true;
      }
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
  }
  // With nothing shown, the box is an empty one at the node's origin as seen by the parent.
  if (!any) return Rect(t.apply(Vec2::ZERO), Size::ZERO);
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace qb
