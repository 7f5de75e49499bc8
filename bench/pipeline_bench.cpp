// The whole pipeline of a tick in the real main window (the tick, the repaint of what
// changed, the hand-over to the window system) against a plain clear-and-redraw Qt front
// end doing the same scene, on the offscreen platform, in one run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "bench/heavy_scene.h"
#include "bench/naive_frame.h"
#include "core/headless.h"
#include "ui/fonts/fonts.h"
#include "ui/label_glyphs.h"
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
  std::vector<QRect> changes;
  const int n = form->playfield()->pendingChanges().rects(changes);
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) form->playfield()->SurfaceChanged(changes[i]);
    form->playfield()->commitChanges();
    QCoreApplication::processEvents();
  }
}
// The label's two ways to a new count, alone: from the glyphs shaped once (what the game
// does), and by drawText (what it does for any other text), each into the label's image.
// A firing tick draws the label once, so their difference is what either costs a tick.
QString CountText(int n) { return QStringLiteral("残り弾数： %1").arg(n); }
void BM_LabelFromGlyphs(benchmark::State& state) {
  ui::LabelGlyphs label(ui::GothicFont(14.25), ui::PlayfieldSurface::kLabelBox.size(),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
  std::vector<QString> texts;
  for (int n = 0; n < 1000; ++n) texts.push_back(CountText(9999 - n));
  label.render(texts[0]);
  if (!label.lastFromGlyphs()) state.SkipWithError("the glyphs were not used");
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(label.render(texts[i++ % texts.size()]).constBits());
}
void BM_LabelByDrawText(benchmark::State& state) {
  QImage image(ui::PlayfieldSurface::kLabelBox.size(), QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setFont(ui::GothicFont(14.25));
  painter.setPen(Qt::black);
  std::vector<std::string> texts;
  for (int n = 0; n < 1000; ++n) texts.push_back(CountText(9999 - n).toStdString());
  std::size_t i = 0;
  for (auto _ : state) {
    // As the surface would have it: the game's UTF-8 text, white, then drawText.
    const std::string& utf8 = texts[i++ % texts.size()];
    image.fill(Qt::white);
    painter.drawText(QRect(QPoint(0, 0), image.size()), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    benchmark::DoNotOptimize(image.constBits());
  }
}
// What the glyphs cost once, at the first count a program shows: shaping and the check
// against drawText.
void BM_LabelFirstCount(benchmark::State& state) {
  for (auto _ : state) {
    ui::LabelGlyphs label(ui::GothicFont(14.25), ui::PlayfieldSurface::kLabelBox.size(),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    benchmark::DoNotOptimize(label.render(CountText(40)).constBits());
  }
}
BENCHMARK(BM_LabelFirstCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelFromGlyphs);
BENCHMARK(BM_LabelByDrawText);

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
