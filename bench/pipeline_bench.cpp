// The whole pipeline of a tick in the real main window (the tick, the repaint of what
// changed, the hand-over to the window system) against a plain clear-and-redraw Qt front
// end doing the same scene, on the offscreen platform, in one run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "bench/heavy_scene.h"
#include "bench/naive_frame.h"
#include "core/headless.h"
#include "ui/fonts/fonts.h"
#include "ui/main_window.h"
#include "ui/playfield_widget.h"

namespace tovarin::bench {
namespace {

ui::DialogHooks Quiet() {
  ui::DialogHooks hooks;
  hooks.messageBox = [](QWidget*, const QString&, int, const QString&) { return mb::AnswerOk; };
  hooks.showResults = [](QWidget*, const ResultsTexts&) {};
  return hooks;
}

using SetUp = void (*)(Game&);

bool StillPlaying(const GameState& s) { return s.stageRunning == kTrue; }

void RunPipeline(benchmark::State& state, SetUp setUp) {
  auto form = std::make_unique<ui::MainWindow>(Quiet());
  form->Load();
  QCoreApplication::processEvents();
  setUp(form->game());
  for (int t = 0; t < 10; ++t) {
    form->onTimer1Tick();
    QCoreApplication::processEvents();
  }
  for (auto _ : state) {
    form->onTimer1Tick();
    QCoreApplication::processEvents();
  }
  if (!StillPlaying(form->game().state())) state.SkipWithError("the stage ended during the run");
}

struct Unseen {
  NullPlayfield playfield;
  NullWindow window;
  Game game{playfield, window};
};

void RunNaive(benchmark::State& state, SetUp setUp) {
  Unseen h;
  h.game.Load();
  setUp(h.game);
  NaiveWidget widget(h.game.state());
  widget.show();
  QCoreApplication::processEvents();
  auto frame = [&] {
    h.game.Tick();
    widget.setLabel(QString::fromStdString(AmmoLabelText(h.game.state().ammoLeft)));
    widget.update();
    QCoreApplication::processEvents();
  };
  for (int t = 0; t < 10; ++t) frame();
  for (auto _ : state) frame();
  if (!StillPlaying(h.game.state())) state.SkipWithError("the stage ended during the run");
}

// The pipeline in parts, for where the time goes: the tick alone (game, surface and the
// widget gathering what changed; its changes then dropped), and the repaint and hand-over
// of one heavy tick's changes alone.
void BM_PartTickOnly(benchmark::State& state) {
  auto form = std::make_unique<ui::MainWindow>(Quiet());
  form->Load();
  QCoreApplication::processEvents();
  SetUpHeavyScene(form->game());
  for (auto _ : state) {
    // Marks pile up in the same tiles; nothing goes to the screen.
    form->game().Tick();
  }
}
void BM_PartRepaintOnly(benchmark::State& state) {
  auto form = std::make_unique<ui::MainWindow>(Quiet());
  form->Load();
  QCoreApplication::processEvents();
  SetUpHeavyScene(form->game());
  for (int t = 0; t < 10; ++t) form->onTimer1Tick();
  QCoreApplication::processEvents();
  form->game().Tick();
  std::array<QRect, ui::DirtyTiles::kMaxRects> changes;
  const int n = form->playfield()->pendingChanges().rects(changes);
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) form->playfield()->SurfaceChanged(changes[i]);
    form->playfield()->commitChanges();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_PartTickOnly);
BENCHMARK(BM_PartRepaintOnly);

// Bullets standing still, objects orbiting, the turret turning: no shot, no label change.
void BM_PipelineHeavy(benchmark::State& state) { RunPipeline(state, SetUpHeavyScene); }
void BM_NaiveHeavy(benchmark::State& state) { RunNaive(state, SetUpHeavyScene); }
// A shot every tick: bullets flying and hitting, the label changing every tick.
void BM_PipelineFiring(benchmark::State& state) { RunPipeline(state, SetUpFiringScene); }
void BM_NaiveFiring(benchmark::State& state) { RunNaive(state, SetUpFiringScene); }
BENCHMARK(BM_PipelineHeavy);
BENCHMARK(BM_NaiveHeavy);
BENCHMARK(BM_PipelineFiring)->Iterations(5000);
BENCHMARK(BM_NaiveFiring)->Iterations(5000);

}  // namespace
}  // namespace tovarin::bench

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tovarin::ui::InstallFontSubstitutes();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
