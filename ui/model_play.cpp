#include "ui/model_play.h"

#include <QTimer>
#include <memory>

#include "core/window.h"
#include "solver/trace.h"
#include "stage/stage_loader.h"
#include "ui/dialogs/solve_progress_dialog.h"

namespace tovarin::ui {

namespace {
// How often the dialog's clock moves.
constexpr int kClockMs = 100;
}  // namespace

std::optional<ModelAnswer> FindModelPlan(QWidget* parent, Window& window, const StageFileContents& stage,
                                         const ModelLimits& limits) {
  // Read into a game as the program starts it, as the tool reads a stage: the plan is
  // played from a fresh start, whatever the stage in play has left behind.
  GameState loaded = solver::UnseenGame().game.state();
  if (const auto failure = ReadStageFile(stage, loaded)) {
    window.MessageBox(failure->message, mb::OkOnly, failure->DetailsJapanese());
    return std::nullopt;
  }

  // Owned by the parent until its thread has ended: a cancelled search is not waited for.
  auto* solve = new ModelSolve(loaded, limits, parent);
  SolveProgressDialog dialog(parent, QString::fromStdString(loaded.stageTitle), limits.seconds);
  QTimer clock;
  clock.setInterval(kClockMs);
  QObject::connect(&clock, &QTimer::timeout, &dialog, [&dialog, solve] { dialog.SetElapsed(solve->Elapsed()); });
  QObject::connect(solve, &ModelSolve::finished, &dialog, [&dialog] { dialog.accept(); });
  solve->Start();
  clock.start();
  const int outcome = dialog.exec();
  clock.stop();
  if (outcome != QDialog::Accepted) {
    solve->Cancel();
    // Its finished() is still to come on this thread when it has not ended yet.
    if (solve->Done())
      delete solve;
    else
      QObject::connect(solve, &ModelSolve::finished, solve, &QObject::deleteLater);
    return std::nullopt;
  }
  const std::unique_ptr<ModelSolve> ended(solve);
  const ModelAnswer& answer = solve->Answer();
  if (!answer.cleared) {
    window.MessageBox(answer.words, mb::Information, {});
    return std::nullopt;
  }
  return answer;
}

}  // namespace tovarin::ui
