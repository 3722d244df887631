// Fuzzes the particle plist reader and what consumes its result: the embedded picture's PNG
// decoding and a system built from the config, stepped and drawn with the null renderer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "qb/log.h"
#include "qb/particles.h"
#include "qb/ref.h"
#include "qb/renderer.h"
#include "qb/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    qb::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  static std::unique_ptr<qb::Renderer> renderer = qb::makeNullRenderer();

  qb::ParticleConfig config;
  if (!qb::parseParticlePlist(data, size, config)) return 0;
  if (!config.textureImage.empty()) {
    qb::Image img;
    img.initWithPngData(config.textureImage.data(), config.textureImage.size());
  }
  // The file name was read above; looking it up on disk would only fuzz the file system.
  config.textureFileName.clear();
  {
    qb::RefPtr<qb::ParticleSystem> ps(qb::ParticleSystem::createWithConfig(config, "fuzz.plist"));
    for (int i = 0; i < 20; ++i) {
      ps->update(1.0f / 60.0f);
      ps->draw(*renderer, qb::Affine::identity(), 255, qb::Color3B::WHITE);
    }
  }
  qb::AutoreleasePool::instance().drain();
  return 0;
}
