// Keyframed animations and the track player. A timeline holds keys sorted by time; between two keys
// the value follows the earlier key's curve; before the first key a property is at its setup value,
// after the last it holds the last value. The player has no crossfades: an entry takes over at once,
// and whatever the outgoing animation keyed goes back to the setup pose first (so nothing is left
// half-posed by an animation that no longer plays).
#include <algorithm>
#include <cmath>

#include "qb/log.h"
#include "qb/skeleton.h"

namespace qb::skel {

namespace {

// Index of the key in force at `time` (the last one at or before it), or -1 before the first key.
int keyAt(const std::vector<float>& times, float time) {
  auto it = std::upper_bound(times.begin(), times.end(), time);
  return int(it - times.begin()) - 1;
}

// Fraction of the way from key i to key i + 1 at `time`, through key i's curve.
float fraction(const std::vector<float>& times, const std::vector<Curve>& curves, int i, float time) {
  const float t0 = times[size_t(i)], t1 = times[size_t(i) + 1];
  float p = t1 > t0 ? (time - t0) / (t1 - t0) : 1.0f;
  p = std::clamp(p, 0.0f, 1.0f);
  return size_t(i) < curves.size() ? curves[size_t(i)].apply(p) : p;
}

float lerp(float a, float b, float p) { return a + (b - a) * p; }

Color4F lerp(const Color4F& a, const Color4F& b, float p) {
  return {lerp(a.r, b.r, p), lerp(a.g, b.g, p), lerp(a.b, b.b, p), lerp(a.a, b.a, p)};
}

void resetBoneProperty(Bone& b, BoneProperty p) {
  const BoneData& d = *b.data;
  switch (p) {
    case BoneProperty::Rotate:
      b.rotation = d.rotation;
      break;
    case BoneProperty::Translate:
      b.x = d.x;
      b.y = d.y;
      break;
    case BoneProperty::Scale:
      b.scaleX = d.scaleX;
      b.scaleY = d.scaleY;
      break;
    case BoneProperty::Shear:
      b.shearX = d.shearX;
      b.shearY = d.shearY;
      break;
  }
}

void applyBone(const BoneTimeline& t, Bone& b, float time) {
  const int i = keyAt(t.times, time);
  if (i < 0) {
    resetBoneProperty(b, t.property);
    return;
  }
  const bool last = size_t(i) + 1 >= t.times.size();
  const bool step = !last && size_t(i) < t.curves.size() && t.curves[size_t(i)].kind == Curve::Stepped;
  const float p = last || step ? 0.0f : fraction(t.times, t.curves, i, time);
  const BoneData& d = *b.data;
  if (t.property == BoneProperty::Rotate) {
    float r = t.values[size_t(i)];
    if (p > 0) {
      // The shorter way round between the two keys.
      float delta = std::remainder(t.values[size_t(i) + 1] - r, 360.0f);
      r += delta * p;
    }
    b.rotation = d.rotation + r;
    return;
  }
  float x = t.values[2 * size_t(i)], y = t.values[2 * size_t(i) + 1];
  if (p > 0) {
    x = lerp(x, t.values[2 * size_t(i) + 2], p);
    y = lerp(y, t.values[2 * size_t(i) + 3], p);
  }
  switch (t.property) {
    case BoneProperty::Translate:
      b.x = d.x + x;
      b.y = d.y + y;
      break;
    case BoneProperty::Scale:
      b.scaleX = d.scaleX * x;
      b.scaleY = d.scaleY * y;
      break;
    case BoneProperty::Shear:
      b.shearX = d.shearX + x;
      b.shearY = d.shearY + y;
      break;
    case BoneProperty::Rotate:
      break;
  }
}

void setupDrawOrder(std::vector<int>& order) {
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
}

}  // namespace

float Curve::apply(float p) const {
  switch (kind) {
    case Linear:
      return p;
    case Stepped:
      return p >= 1 ? 1.0f : 0.0f;
    case Bezier:
      break;
  }
  // x(s) = 3(1-s)^2 s cx1 + 3(1-s) s^2 cx2 + s^3 rises from 0 to 1 (time handles are in 0..1), so
  // the s with x(s) = p is found by halving; the result is y(s).
  auto bez = [](float s, float c1, float c2) {
    const float u = 1 - s;
    return 3 * u * u * s * c1 + 3 * u * s * s * c2 + s * s * s;
  };
  float lo = 0, hi = 1, s = p;
  for (int i = 0; i < 24; ++i) {
    s = (lo + hi) / 2;
    if (bez(s, cx1, cx2) < p)
      lo = s;
    else
      hi = s;
  }
  s = (lo + hi) / 2;
  return bez(s, cy1, cy2);
}

void Animation::apply(Skeleton& s, float time) const {
  std::vector<Bone>& bones = s.getBones();
  std::vector<Slot>& slots = s.getSlots();
  for (const BoneTimeline& t : this->bones) applyBone(t, bones[size_t(t.bone)], time);

  for (const ColorTimeline& t : colors) {
    Slot& slot = slots[size_t(t.slot)];
    const int i = keyAt(t.times, time);
    if (i < 0) {
      slot.color = slot.data->color;
    } else if (size_t(i) + 1 >= t.times.size() || t.curves[size_t(i)].kind == Curve::Stepped) {
      slot.color = t.colors[size_t(i)];
    } else {
      slot.color = lerp(t.colors[size_t(i)], t.colors[size_t(i) + 1], fraction(t.times, t.curves, i, time));
    }
  }

  for (const AttachmentTimeline& t : attachments) {
    Slot& slot = slots[size_t(t.slot)];
    const int i = keyAt(t.times, time);
    const std::string& name = i < 0 ? slot.data->attachment : t.names[size_t(i)];
    slot.setAttachment(name.empty() ? nullptr : s.getAttachment(t.slot, name));
  }

  for (const DeformTimeline& t : deforms) {
    Slot& slot = slots[size_t(t.slot)];
    if (!slot.attachment || slot.attachment->deformSource != t.attachment) continue;
    const int i = keyAt(t.times, time);
    if (i < 0) {
      slot.deform.clear();
      continue;
    }
    const DeformKey& a = t.keys[size_t(i)];
    if (size_t(i) + 1 >= t.times.size() || t.curves[size_t(i)].kind == Curve::Stepped) {
      slot.deform.assign(t.length, 0.0f);
      std::copy(a.values.begin(), a.values.end(), slot.deform.begin() + std::ptrdiff_t(a.offset));
      continue;
    }
    const DeformKey& b = t.keys[size_t(i) + 1];
    const float p = fraction(t.times, t.curves, i, time);
    slot.deform.resize(t.length);
    for (size_t k = 0; k < t.length; ++k) slot.deform[k] = lerp(a.at(k), b.at(k), p);
  }

  for (const DrawOrderTimeline& t : drawOrders) {
    std::vector<int>& order = s.getDrawOrder();
    const int i = keyAt(t.times, time);
    if (i < 0 || t.orders[size_t(i)].size() != order.size())
      setupDrawOrder(order);
    else
      order = t.orders[size_t(i)];
  }
}

void Animation::resetKeyed(Skeleton& s) const {
  for (const BoneTimeline& t : bones) resetBoneProperty(s.getBones()[size_t(t.bone)], t.property);
  for (const ColorTimeline& t : colors) {
    Slot& slot = s.getSlots()[size_t(t.slot)];
    slot.color = slot.data->color;
  }
  for (const AttachmentTimeline& t : attachments) {
    Slot& slot = s.getSlots()[size_t(t.slot)];
    const std::string& name = slot.data->attachment;
    slot.setAttachment(name.empty() ? nullptr : s.getAttachment(t.slot, name));
  }
  for (const DeformTimeline& t : deforms) s.getSlots()[size_t(t.slot)].deform.clear();
  if (!drawOrders.empty()) setupDrawOrder(s.getDrawOrder());
}

// ---- track entries and the state -------------------------------------------------------------

float TrackEntry::getAnimationTime() const {
  const double d = animation_->duration;
  if (d <= 0) return 0;
  if (loop_) return float(std::fmod(trackTime_, d));
  return float(std::min(trackTime_, d));
}

AnimationState::AnimationState(SkeletonData* data) : data_(data) { data_->retain(); }

AnimationState::~AnimationState() { data_->release(); }

const Animation* AnimationState::findAnimation(const std::string& name) const {
  const Animation* a = data_->findAnimation(name);
  if (!a)
    logOnce("skeleton-animation:" + data_->getName() + ":" + name, "skeleton '%s' has no animation '%s'",
            data_->getName().c_str(), name.c_str());
  return a;
}

void AnimationState::replaceCurrent(Track& t, std::unique_ptr<TrackEntry> next) {
  if (t.current && std::find(outgoing_.begin(), outgoing_.end(), t.current->animation_) == outgoing_.end())
    outgoing_.push_back(t.current->animation_);
  t.current = std::move(next);
}

TrackEntry* AnimationState::setAnimation(int track, const std::string& name, bool loop) {
  if (track < 0 || track >= kMaxTracks) return nullptr;
  const Animation* anim = findAnimation(name);
  if (!anim) return nullptr;
  if (tracks_.size() <= size_t(track)) tracks_.resize(size_t(track) + 1);
  Track& t = tracks_[size_t(track)];
  t.queue.clear();
  auto entry = std::make_unique<TrackEntry>();
  entry->animation_ = anim;
  entry->loop_ = loop;
  replaceCurrent(t, std::move(entry));
  return t.current.get();
}

TrackEntry* AnimationState::addAnimation(int track, const std::string& name, bool loop, float delay) {
  if (track < 0 || track >= kMaxTracks) return nullptr;
  const Animation* anim = findAnimation(name);
  if (!anim) return nullptr;
  if (!std::isfinite(delay)) delay = 0;
  if (tracks_.size() <= size_t(track)) tracks_.resize(size_t(track) + 1);
  Track& t = tracks_[size_t(track)];
  auto entry = std::make_unique<TrackEntry>();
  entry->animation_ = anim;
  entry->loop_ = loop;
  if (!t.current) {
    entry->wait_ = delay > 0 ? delay : 0;
    replaceCurrent(t, std::move(entry));
    return t.current.get();
  }
  const TrackEntry& last = t.queue.empty() ? *t.current : *t.queue.back();
  double start = delay;
  if (delay <= 0) {
    // When the last entry ends: a loop at the end of the pass it is in now, a single play at its
    // end (or now, if it has already ended).
    const double d = last.animation_->duration;
    double end;
    if (last.loop_)
      end = d > 0 ? d * (std::floor(last.trackTime_ / d) + 1) : last.trackTime_;
    else
      end = std::max(d, last.trackTime_);
    start = std::max(0.0, end + delay);
  }
  entry->delay_ = start;
  t.queue.push_back(std::move(entry));
  return t.queue.back().get();
}

TrackEntry* AnimationState::getCurrent(int track) const {
  if (track < 0 || size_t(track) >= tracks_.size()) return nullptr;
  return tracks_[size_t(track)].current.get();
}

void AnimationState::clearTracks() { tracks_.clear(); }

void AnimationState::clearTrack(int track) {
  if (track < 0 || size_t(track) >= tracks_.size()) return;
  tracks_[size_t(track)].current.reset();
  tracks_[size_t(track)].queue.clear();
}

void AnimationState::update(float dt) {
  double step = double(dt) * double(timeScale_);
  if (!std::isfinite(step) || step < 0) step = 0;
  for (Track& t : tracks_) {
    if (!t.current) continue;
    double left = step;
    TrackEntry& e = *t.current;
    if (e.wait_ > 0) {
      if (left < e.wait_) {
        e.wait_ -= left;
        continue;
      }
      left -= e.wait_;
      e.wait_ = 0;
    }
    e.trackTime_ += left;
    // Start every queued entry that is due; each one's delay counts from the start of the one
    // before it, and the time past that start carries over.
    while (!t.queue.empty() && t.current->trackTime_ >= t.queue.front()->delay_) {
      std::unique_ptr<TrackEntry> next = std::move(t.queue.front());
      t.queue.pop_front();
      next->trackTime_ = t.current->trackTime_ - next->delay_;
      replaceCurrent(t, std::move(next));
    }
  }
}

void AnimationState::apply(Skeleton& skeleton) {
  for (const Animation* a : outgoing_) a->resetKeyed(skeleton);
  outgoing_.clear();
  for (const Track& t : tracks_)
    if (t.current && t.current->wait_ <= 0) t.current->animation_->apply(skeleton, t.current->getAnimationTime());
}

}  // namespace qb::skel
