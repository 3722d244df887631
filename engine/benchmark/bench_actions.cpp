// Cost of ticking actions: 10,000 nodes in a running scene, each running an endless sequence of
// five actions (move by, scale to, rotate by, fade to, delay). Reports the time per node per tick
// ("per_node_tick", in seconds) for a whole director frame and for the action manager alone.
#include <benchmark/benchmark.h>

#include "qb/actions.h"
#include "qb/director.h"
#include "qb/renderer.h"

namespace {

constexpr int kNodes = 10000;
constexpr float kDt = 1.0f / 60.0f;

void setUpScene() {
  qb::Director::reset();
  qb::Director* d = qb::Director::getInstance();
  d->setRenderer(qb::makeNullRenderer());
  qb::Scene* scene = qb::Scene::create();
  d->runWithScene(scene);
  d->mainLoop(kDt);
  for (int i = 0; i < kNodes; ++i) {
    qb::Node* n = qb::Node::create();
    n->setPosition(static_cast<float>(i % 1024), static_cast<float>(i % 768));
    scene->addChild(n);
    // Each node's phase differs so that all five kinds are active in every tick.
    const double k = 0.1 + 0.01 * (i % 7);
    n->runAction(qb::RepeatForever::create(qb::Sequence::create(
        {qb::MoveBy::create(k, qb::Vec2(10, -5)), qb::ScaleTo::create(k, 1.2f, 0.8f), qb::RotateBy::create(k, 30),
         qb::FadeTo::create(k, 100), qb::DelayTime::create(k)})));
  }
  d->mainLoop(kDt);
}

void report(benchmark::State& state) {
  state.counters["per_node_tick"] = benchmark::Counter(static_cast<double>(state.iterations()) * kNodes,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DirectorFrame(benchmark::State& state) {
  setUpScene();
  qb::Director* d = qb::Director::getInstance();
  for (auto _ : state) d->mainLoop(kDt);
  report(state);
  qb::Director::reset();
}
BENCHMARK(BM_DirectorFrame)->Unit(benchmark::kMicrosecond);

void BM_ActionManagerUpdate(benchmark::State& state) {
  setUpScene();
  qb::ActionManager* m = qb::Director::getInstance()->getActionManager();
  for (auto _ : state) m->update(kDt);
  report(state);
  qb::Director::reset();
}
BENCHMARK(BM_ActionManagerUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
