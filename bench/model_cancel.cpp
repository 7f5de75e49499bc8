// How soon Cancel in model play's progress dialog gives the window back, and how soon the
// search behind it ends, for scripts/bench-model.sh. Through the real main window and the
// real dialog (offscreen), its timer ticking, on a stage the search would spend minutes
// on; each round cancels at a different moment (tables being built, then the search).
//   tovarin_model_cancel STAGE [ROUNDS]   (default 20)
// Prints MODEL_CANCEL_RETURN_MS, the slowest time from the click to the dialog's caller
// going on, and MODEL_CANCEL_SEARCH_MS, the slowest from the click to the window hearing
// that the search's thread has ended; medians as *_MEDIAN_MS.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "ui/dialogs/solve_progress_dialog.h"
#include "ui/game_timer.h"
#include "ui/main_window.h"
#include "stage/stage_field_reader.h"
#include "ui/model_play.h"

namespace {

using namespace tovarin;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Round {
  double returned = -1, ended = -1;
};

Round CancelAfter(ui::MainWindow& form, const StageFileContents& stage, int delayMs) {
  Round round;
  Clock::time_point clicked{}, ended{};
  bool heard = false;
  QElapsedTimer open;
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<ui::SolveProgressDialog*>(QApplication::activeModalWidget());
    if (!dialog || clicked != Clock::time_point{}) return;
    if (!open.isValid()) open.start();
    if (open.elapsed() < delayMs) return;
    // The search under way (a cancelled one before it may wait to be deleted).
    for (ui::ModelSolve* solve : form.findChildren<ui::ModelSolve*>())
      if (!solve->Done())
        QObject::connect(solve, &ui::ModelSolve::finished, [&] {
          ended = Clock::now();
          heard = true;
        });
    clicked = Clock::now();
    dialog->cancelButton()->click();
  });
  poll.start();
  ui::FindModelPlan(&form, form, stage, {600.0, 3600, ui::ModelThreads()});
  const Clock::time_point back = Clock::now();
  poll.stop();
  if (clicked == Clock::time_point{}) return round;
  round.returned = Ms(back - clicked);
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (!heard && Clock::now() < deadline) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  if (heard) round.ended = Ms(ended - clicked);
  return round;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: tovarin_model_cancel STAGE [ROUNDS]\n");
    return 2;
  }
  const StageFileContents stage = StageFieldReader::ReadFile(argv[1]);
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  ui::DialogHooks quiet;
  quiet.messageBox = [](QWidget*, const QString& text, int, const QString&) {
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
    return mb::AnswerOk;
  };
  quiet.showResults = [](QWidget*, const ResultsTexts&) {};
  ui::MainWindow form(quiet);
  form.Load();
  form.timer1()->start();
  std::vector<double> returned, ended;
  for (int r = 0; r < rounds; ++r) {
    // From the first moments of the table building to well into the search.
    const Round round = CancelAfter(form, stage, 10 + r * 150);
    if (round.returned < 0 || round.ended < 0) {
      std::fprintf(stderr, "round %d: the dialog did not open, or the search did not end within a minute\n", r);
      return 1;
    }
    std::printf("# round %2d: cancelled after %4d ms: back in %.1f ms, search ended in %.1f ms\n", r, 10 + r * 150,
                round.returned, round.ended);
    returned.push_back(round.returned);
    ended.push_back(round.ended);
  }
  std::printf("MODEL_CANCEL_RETURN_MS %.1f\n", *std::max_element(returned.begin(), returned.end()));
  std::printf("MODEL_CANCEL_RETURN_MEDIAN_MS %.1f\n", Median(returned));
  std::printf("MODEL_CANCEL_SEARCH_MS %.1f\n", *std::max_element(ended.begin(), ended.end()));
  std::printf("MODEL_CANCEL_SEARCH_MEDIAN_MS %.1f\n", Median(ended));
  return 0;
}
