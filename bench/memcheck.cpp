// A long scripted play through the real main window, to show memory does not grow:
// the sample stages opened in turn through File > Open, the turret turning and firing
// with keys held (and repeating, as a held key does), ticks driven as the timer drives
// them and the window repainting in between. Prints the peak and current resident size
// after the warm-up and at the end; fails when the heap in use grew by more than 1 MB.
//   tovarin_memcheck [TICKS]   (default 1000000)
#include <QApplication>
#include <QKeyEvent>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ui/main_window.h"

namespace {

using namespace tovarin;

// VmHWM (peak resident size) and VmRSS (current) in kB, and the bytes the heap has handed
// out and not had back: resident size also grows as code and data pages are first touched,
// the heap figure only when something is kept.
struct Memory {
  long peakKb = 0;
  long residentKb = 0;
  long heapKb = 0;
  long heapHeldKb = 0;  // taken from the system by the main heap, in use or free
};

Memory ReadMemory() {
  Memory m;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) m.peakKb = std::atol(line.c_str() + 6);
    if (line.rfind("VmRSS:", 0) == 0) m.residentKb = std::atol(line.c_str() + 6);
  }
  const struct mallinfo2 heap = mallinfo2();
  m.heapKb = static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
  m.heapHeldKb = static_cast<long>((heap.arena + heap.hblkhd) / 1024);
  return m;
}

void Print(const char* when, long long tick, const Memory& m) {
  std::printf("%-8s tick %8lld  peak RSS %7ld kB  RSS %7ld kB  heap in use %7ld kB  held %7ld kB\n", when, tick,
              m.peakKb, m.residentKb, m.heapKb, m.heapHeldKb);
  std::fflush(stdout);
}

void SendKey(QWidget& window, Qt::Key key, bool press, bool autoRepeat = false) {
  QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
  QCoreApplication::sendEvent(&window, &event);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long long ticks = argc > 1 ? std::atoll(argv[1]) : 1000000;

  std::vector<std::string> stages;
  for (const auto& entry : std::filesystem::directory_iterator(TOVARIN_SAMPLE_STAGES_DIR))
    if (entry.path().extension() == ".TVD") stages.push_back(entry.path().string());
  std::sort(stages.begin(), stages.end());
  if (stages.empty()) {
    std::fprintf(stderr, "no sample stages in %s\n", TOVARIN_SAMPLE_STAGES_DIR);
    return 2;
  }

  // Every modal window answers at once; the chooser picks the next sample stage.
  std::size_t next = 0;
  int messages = 0, results = 0, failures = 0;
  ui::DialogHooks hooks;
  hooks.messageBox = [&](QWidget*, const QString&, int style, const QString& details) {
    ++messages;
    if (!details.isEmpty()) ++failures;
    return (style & 7) == mb::YesNo ? mb::AnswerYes : mb::AnswerOk;
  };
  hooks.showResults = [&](QWidget*, const ResultsTexts&) { ++results; };
  hooks.showAbout = [](QWidget*) {};
  hooks.showHelp = [](QWidget*, const QString&) {};
  hooks.makeChooser = [&](QWidget*, const QString&) -> std::unique_ptr<StageChooser> {
    struct Chooser : StageChooser {
      std::string path;
      void ShowModal(ChooserTags& tags) override {
        tags.openTag.assign(1, 'C');  // OK pressed
        tags.pathTag = path;
      }
    };
    auto chooser = std::make_unique<Chooser>();
    chooser->path = stages[next++ % stages.size()];
    return chooser;
  };

  auto window = std::make_unique<ui::MainWindow>(std::move(hooks));
  window->Load();
  QCoreApplication::processEvents();

  constexpr long long kWarmUp = 1000;
  constexpr long long kReloadEvery = 20000;
  Memory warm;
  int loads = 0;
  Qt::Key turning = Qt::Key_Left;
  for (long long t = 0; t < ticks; ++t) {
    if (t % kReloadEvery == 0) {
      window->onOpen();
      ++loads;
      SendKey(*window, turning, true);
      SendKey(*window, Qt::Key_Space, true);
    }
    // Change direction now and then; a held key repeats as release + press pairs.
    if (t % kReloadEvery == 7000) {
      SendKey(*window, turning, false);
      turning = turning == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
      SendKey(*window, turning, true);
    }
    if (t % 33 == 0) {
      SendKey(*window, turning, false, true);
      SendKey(*window, turning, true, true);
    }
    if (t % kReloadEvery == 15000) SendKey(*window, Qt::Key_Space, false);
    if (t % kReloadEvery == 16000) SendKey(*window, Qt::Key_Space, true);
    window->onTimer1Tick();
    // The screen catches up about once a frame.
    if (t % 16 == 15) QCoreApplication::processEvents();
    if (t + 1 == kWarmUp) {
      warm = ReadMemory();
      Print("warm-up", t + 1, warm);
    }
    if ((t + 1) % 100000 == 0) Print("", t + 1, ReadMemory());
  }
  QCoreApplication::processEvents();
  const Memory end = ReadMemory();
  Print("end", ticks, end);
  std::printf("stages opened %d, load failures %d, message boxes %d, results shown %d\n", loads, failures,
              messages, results);
  std::printf("growth after warm-up: peak RSS %ld kB, heap in use %ld kB\n", end.peakKb - warm.peakKb,
              end.heapKb - warm.heapKb);
  // Hand free heap memory back: what the resident size drops by was held, not kept.
  malloc_trim(0);
  Print("trimmed", ticks, ReadMemory());
  window.reset();
  // Resident size wanders within what the heap already holds; what the heap hands out and
  // does not get back is the measure of a leak.
  constexpr long kHeapGrowthLimitKb = 1024;
  if (end.heapKb - warm.heapKb > kHeapGrowthLimitKb) {
    std::fprintf(stderr, "heap in use grew by more than %ld kB\n", kHeapGrowthLimitKb);
    return 1;
  }
  return failures == 0 ? 0 : 1;
}
