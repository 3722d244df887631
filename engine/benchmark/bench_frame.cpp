// A heavy synthetic frame, drawn headless with the OpenGL ES 2 renderer (EGL, Mesa): two full-screen
// layers, 60 sprites of 200 x 200 (half of them rotated), three 300-particle systems, and a
// 1024 x 768 render texture on screen erased by 50 stamps every frame. One iteration is one whole
// frame (input, ticks, draw) plus glFinish, so the GPU work is counted too. The counters give the
// median and 95th percentile frame times against the 16.7 ms budget of 60 frames per second.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "egl/egl_context.h"
#include "qb/director.h"
#include "qb/layer.h"
#include "qb/log.h"
#include "qb/particles.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"
#include "qb/texture.h"

namespace qb {
namespace {

Texture2D* picture(int w, int h, bool disc) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      p[0] = uint8_t(x * 255 / w);
      p[1] = uint8_t(y * 255 / h);
      p[2] = 160;
      p[3] = 255;
      if (disc) {
        float d = std::hypot(x + 0.5f - w / 2.0f, y + 0.5f - h / 2.0f) / (w / 2.0f);
        p[3] = uint8_t(std::clamp(1.0f - d, 0.0f, 1.0f) * 255);
      }
    }
  }
  Image img;
  img.initWithRgba(w, h, std::move(px), false);
  return Texture2D::createWithImage(img);
}

void BM_HeavyFrame(benchmark::State& state) {
  setLogSink([](const std::string&) {});
  auto ctx = EglContext::create(1024, 768);
  if (!ctx) {
    state.SkipWithError("no headless EGL / GLES 2");
    return;
  }
  Director* d = Director::getInstance();
  Director::reset();
  d->setRenderer(ctx->makeRenderer());

  Scene* scene = Scene::create();
  // Two full-screen layers: a room background picture and a translucent colour layer over it.
  Layer* room = Layer::create();
  Sprite* bg = Sprite::createWithTexture(picture(1024, 768, false));
  bg->setPosition(512, 384);
  room->addChild(bg);
  scene->addChild(room);
  scene->addChild(LayerColor::create(Color4B(20, 40, 60, 90)));

  Layer* things = Layer::create();
  scene->addChild(things);
  Texture2D* tile = picture(200, 200, true);
  std::vector<Sprite*> sprites;
  for (int i = 0; i < 60; ++i) {
    Sprite* s = Sprite::createWithTexture(tile);
    s->setPosition(float(60 + (i % 10) * 100), float(80 + (i / 10) * 120));
    if (i % 2) s->setRotation(float(i * 13));
    things->addChild(s);
    sprites.push_back(s);
  }

  ParticleConfig pc;
  pc.maxParticles = 300;
  pc.life = 2.0f;
  pc.lifeVar = 0.5f;
  pc.emissionRate = 150;
  pc.speed = 120;
  pc.speedVar = 40;
  pc.angleVar = 180;
  pc.gravity = Vec2(0, -60);
  pc.startSize = 28;
  pc.startSizeVar = 8;
  pc.endSize = 8;
  Texture2D* spark = picture(32, 32, true);
  for (int i = 0; i < 3; ++i) {
    ParticleSystem* ps = ParticleSystem::createWithConfig(pc, "bench");
    ps->setTexture(spark);
    ps->setPosition(float(200 + i * 300), 400);
    things->addChild(ps);
  }

  RenderTexture* board = RenderTexture::create(1024, 768);
  board->setPosition(512, 384);
  things->addChild(board);
  Sprite* dot = Sprite::createWithTexture(picture(32, 32, true));
  dot->setScale(3, 4);
  dot->setBlendFunc({gl::ZERO, gl::ONE_MINUS_SRC_ALPHA});
  RefPtr<Sprite> keepDot(dot);

  d->runWithScene(scene);
  for (int i = 0; i < 150; ++i) d->mainLoop(1.0f / 60);  // the particle systems fill up

  std::vector<double> ms;
  int frame = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    // A wipe: the board is repainted now and then, and erased by 50 stamps along a stroke.
    if (frame % 120 == 0) board->clear(0.9f, 0.9f, 0.85f, 1.0f);
    board->begin();
    for (int j = 0; j < 50; ++j) {
      float t = float(frame * 50 + j);
      dot->setPosition(512 + 400 * std::sin(t * 0.002f), 384 + 300 * std::cos(t * 0.0031f));
      dot->visit(*d->getRenderer(), Affine::identity());
    }
    board->end();
    for (size_t i = 1; i < sprites.size(); i += 2) sprites[i]->setRotation(sprites[i]->getRotation() + 1);
    d->mainLoop(1.0f / 60);
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    ++frame;
  }
  std::sort(ms.begin(), ms.end());
  if (!ms.empty()) {
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    state.counters["budget_ms"] = 1000.0 / 60.0;
  }
  if (auto* gl = dynamic_cast<GLES2Renderer*>(d->getRenderer())) state.counters["draw_calls"] = gl->drawCallsThisFrame();
  Director::reset();
  TextureCache::getInstance()->removeAllTextures();
  d->setRenderer(nullptr);
  setLogSink(nullptr);
}

BENCHMARK(BM_HeavyFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
}  // namespace qb

BENCHMARK_MAIN();
