#pragma once
// Form4, the stage-clear dialog.
#include "core/window.h"
#include "ui/dialogs/dialog_parts.h"

namespace tovarin::ui {

class ResultsDialog : public OkOnlyDialog {
  Q_OBJECT
 public:
  explicit ResultsDialog(QWidget* parent = nullptr);
  // Label3(0), Label3(1), Label3(2) and Label4, all shown as plain text.
  void SetTexts(const ResultsTexts& texts);

 private:
  QLabel* values_[3] = {};
  QLabel* rating_ = nullptr;
};

}  // namespace tovarin::ui
