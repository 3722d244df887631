// Fuzzes the skeleton JSON reader and everything that consumes its data: a pose built from it,
// every animation played through the track player (queued behind a loop, stepped, applied), world
// vertices and bounds, and the node's drawing into a renderer that draws nothing. The atlas is fixed
// and names the regions the seed files use, so attachments resolve and meshes are exercised.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qb/log.h"
#include "qb/ref.h"
#include "qb/renderer.h"
#include "qb/skeleton.h"

namespace {

const char* const kAtlas =
    "fuzz.png\nsize: 64, 64\n"
    "body\n  xy: 0, 0\n  size: 20, 40\n"
    "hand\n  rotate: true\n  xy: 20, 0\n  size: 16, 16\n"
    "tail\n  bounds: 40, 0, 8, 8\n  offsets: 1, 1, 10, 10\n"
    "a\n  xy: 0, 40\n  size: 8, 8\n"
    "b\n  xy: 8, 40\n  size: 8, 8\n  rotate: 180\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    qb::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  static std::unique_ptr<qb::Renderer> renderer = qb::makeNullRenderer();

  const std::string json(reinterpret_cast<const char*>(data), size);
  {
    qb::RefPtr<qb::SkeletonData> sd(qb::SkeletonData::createFromText(json, kAtlas, 1.5f, "", false));
    if (sd) {
      qb::skel::Skeleton skeleton(sd.get());
      qb::skel::AnimationState state(sd.get());
      std::vector<float> verts;
      qb::Rect box;
      const auto& anims = sd->getAnimations();
      const size_t count = anims.size() < 16 ? anims.size() : 16;
      for (size_t i = 0; i < count; ++i) {
        const qb::skel::Animation& a = anims[i];
        for (float t : {-1.0f, 0.0f, a.duration * 0.37f, a.duration, a.duration + 1}) a.apply(skeleton, t);
        state.setAnimation(0, a.name, true);
        state.addAnimation(0, anims[(i + 1) % anims.size()].name, false, 0);
        state.addAnimation(1, a.name, false, 0.1f);
        for (int step = 0; step < 4; ++step) {
          state.update(0.3f);
          state.apply(skeleton);
          skeleton.updateWorldTransform();
        }
        for (const auto& slot : skeleton.getSlots()) skeleton.computeWorldVertices(slot, verts);
        skeleton.getBounds(box);
      }
      skeleton.setToSetupPose();
      skeleton.updateWorldTransform();

      qb::SkeletonAnimation* node = qb::SkeletonAnimation::createWithData(sd.get());
      node->retain();
      if (!anims.empty()) node->setAnimation(0, anims[0].name, true);
      node->update(0.5f);
      node->setScale(0.5f, -2);
      node->getBoundingBox();
      node->visit(*renderer, qb::Affine::identity());
      node->release();
    }
  }
  qb::AutoreleasePool::instance().drain();
  return 0;
}
