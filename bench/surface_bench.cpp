// The heaviest tick painting into the real playfield surface, against a full repaint of
// the same scene: the tick must stay far cheaper than redrawing everything.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <memory>

#include "bench/heavy_scene.h"
#include "core/headless.h"
#include "ui/playfield_surface.h"

namespace tovarin::bench {
namespace {

struct Scene {
  ui::PlayfieldSurface surface;
  NullWindow window;
  Game game{surface, window};
  Scene() {
    game.Load();
    SetUpHeavyScene(game);
    // A few ticks first, so the surface holds the scene as play leaves it.
    for (int t = 0; t < 10; ++t) game.Tick();
  }
  bool held() const {
    for (int k = 1; k <= kMaxBullets; ++k)
      if (game.state().bullets[k].alive != kTrue) return false;
    for (int i = 1; i <= kMaxObjects; ++i)
      if (game.state().objects[i].alive != kTrue) return false;
    return true;
  }
};

void BM_HeavyTickSurface(benchmark::State& state) {
  auto scene = std::make_unique<Scene>();
  for (auto _ : state) scene->game.Tick();
  if (!scene->held()) state.SkipWithError("the scene changed during the run");
}
BENCHMARK(BM_HeavyTickSurface);

// What redrawing everything would cost: background and retained elements over the whole
// playfield, then every bullet and object of the scene painted once.
void BM_FullRepaintSurface(benchmark::State& state) {
  auto scene = std::make_unique<Scene>();
  const GameState& s = scene->game.state();
  const QRect all(0, 0, ui::PlayfieldSurface::kSize, ui::PlayfieldSurface::kSize);
  for (auto _ : state) {
    scene->surface.RepaintArea(all);
    for (int k = 1; k <= kMaxBullets; ++k) scene->surface.DrawBullet(s.bullets[k].x, s.bullets[k].y);
    for (int i = 1; i <= kMaxObjects; ++i) scene->surface.DrawSprite(s.objects[i].sprite, s.objects[i].x, s.objects[i].y);
  }
  benchmark::DoNotOptimize(scene->surface.image().constBits());
}
BENCHMARK(BM_FullRepaintSurface);

}  // namespace
}  // namespace tovarin::bench

int main(int argc, char** argv) {
  // The surface needs fonts and images; nothing is shown.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
