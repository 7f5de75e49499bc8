// Counts the heap allocations of a tick in the real main window, phase by phase: the
// tick itself (game, surface and the widget gathering what changed), the one update
// request that hands the changes to Qt, and Qt's repaint and flush that follow.
// Every allocation goes through malloc and its relatives (operator new included), so
// counting those counts all of them.
//   tovarin_tick_allocations [TICKS]   (default 2000)
// Also counts the ammunition label alone: the surface given a new count, as a shot gives it.
// Exits non-zero when a tick that paints only bullets and sprites allocates, the same tick
// with the barrel turning, or a new count on the label. A tick that fires a shot is
// reported: its count includes the label's text as the game core builds it.
#include <QApplication>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/heavy_scene.h"
#include "ui/fonts/fonts.h"
#include "ui/main_window.h"
#include "ui/playfield_widget.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {
std::atomic<long> g_allocations{0};
}

extern "C" {
void* malloc(size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
void* memalign(size_t alignment, size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }
int posix_memalign(void** out, size_t alignment, size_t n) {
  void* p = memalign(alignment, n);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}

namespace {

using namespace tovarin;

struct Counts {
  long tick = 0, request = 0, repaint = 0;
};

ui::DialogHooks Quiet() {
  ui::DialogHooks hooks;
  hooks.messageBox = [](QWidget*, const QString&, int, const QString&) { return mb::AnswerOk; };
  hooks.showResults = [](QWidget*, const ResultsTexts&) {};
  return hooks;
}

Counts Measure(ui::MainWindow& form, int ticks) {
  Counts c;
  for (int t = 0; t < ticks; ++t) {
    long before = g_allocations.load();
    form.game().Tick();
    long after = g_allocations.load();
    c.tick += after - before;
    before = after;
    form.playfield()->commitChanges();
    after = g_allocations.load();
    c.request += after - before;
    before = after;
    QCoreApplication::processEvents();
    c.repaint += g_allocations.load() - before;
  }
  return c;
}

void Report(const char* scene, const Counts& c, int ticks) {
  std::printf("%-34s tick %8.2f  update request %6.2f  repaint and flush %7.2f  (allocations per tick, %d ticks)\n",
              scene, double(c.tick) / ticks, double(c.request) / ticks, double(c.repaint) / ticks, ticks);
}

// A fresh window with a scene set up and played a while, so that every lazy set-up
// (glyph caches, backing store, first sound) has happened before counting starts.
std::unique_ptr<ui::MainWindow> PlayingWindow(void (*setUp)(Game&), bool turning) {
  auto form = std::make_unique<ui::MainWindow>(Quiet());
  form->Load();
  QCoreApplication::processEvents();
  setUp(form->game());
  if (!turning) form->game().KeyUp(kKeyLeft);
  Measure(*form, 200);
  return form;
}

// A new count on the label, as a shot sets it, the texts made beforehand: the label's
// own cost, apart from the game core's making of the text.
long LabelChangeAllocations(ui::MainWindow& form, int changes) {
  std::vector<std::string> texts;
  for (int n = 0; n < changes; ++n) texts.push_back(AmmoLabelText(LooseValue::Number(9999 - n % 9000)));
  long total = 0;
  for (const std::string& text : texts) {
    const long before = g_allocations.load();
    form.surface().SetAmmoLabel(text);
    total += g_allocations.load() - before;
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::InstallFontSubstitutes();
  const int ticks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;

  auto still = PlayingWindow(bench::SetUpHeavyScene, false);
  const Counts bulletsAndSprites = Measure(*still, ticks);
  Report("bullets and sprites only", bulletsAndSprites, ticks);
  still.reset();
  auto turning = PlayingWindow(bench::SetUpHeavyScene, true);
  const Counts withBarrel = Measure(*turning, ticks);
  Report("the same, turret turning", withBarrel, ticks);
  turning.reset();
  auto firing = PlayingWindow(bench::SetUpFiringScene, true);
  const Counts shooting = Measure(*firing, ticks);
  Report("a shot every tick", shooting, ticks);
  const long label = LabelChangeAllocations(*firing, ticks);
  std::printf("%-34s %8.2f  (allocations per change, %d changes)\n", "a new count on the label", double(label) / ticks, ticks);
  std::printf("TICK_ALLOCATIONS %ld\n", bulletsAndSprites.tick);
  std::printf("TURNING_TICK_ALLOCATIONS %ld\n", withBarrel.tick);
  std::printf("FIRING_TICK_ALLOCATIONS %ld\n", shooting.tick);
  std::printf("LABEL_CHANGE_ALLOCATIONS %ld\n", label);
  return bulletsAndSprites.tick == 0 && withBarrel.tick == 0 && label == 0 ? 0 : 1;
}
