#include "ui/dialogs/dialogs.h"

#include "ui/dialogs/chooser_dialog.h"
#include "ui/dialogs/about_box.h"
#include "ui/dialogs/results_dialog.h"

namespace tovarin::ui {

// Each showing gets a freshly made dialog, so nothing carries over between showings.

void ShowResultsDialog(QWidget* parent, const ResultsTexts& texts) {
  ResultsDialog dialog(parent);
  dialog.SetTexts(texts);
  dialog.exec();
}

void ShowAboutBox(QWidget* parent) {
  AboutBox dialog(parent);
  dialog.exec();
}

std::unique_ptr<StageChooser> MakeStageChooser(QWidget* parent, const QString& programDir) {
  return std::make_unique<chooser::QtStageChooser>(parent, programDir);
}

}  // namespace tovarin::ui
