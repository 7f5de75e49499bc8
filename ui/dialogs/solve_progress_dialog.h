#pragma once
// The progress of model play's search: what is being done, the time it has taken
// against its bound, and Cancel. Whoever runs the search updates the time and closes
// the dialog with accept() when it ends; Cancel, Esc and the close box reject it at once.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tovarin::ui {

inline constexpr const char* kModelPlayCaption = "お手本を見る";
inline constexpr const char* kSolvingText = "最少の発射数でクリアする撃ち方を探しています…";

class SolveProgressDialog : public QDialog {
  Q_OBJECT
 public:
  // `stageTitle`: the stage being solved; `limitSeconds`: the search's bound.
  SolveProgressDialog(QWidget* parent, const QString& stageTitle, double limitSeconds);

  // Shows the time taken so far.
  void SetElapsed(double seconds);

  QPushButton* cancelButton() const { return cancel_; }
  QString elapsedText() const;

 private:
  double limit_;
  QLabel* elapsed_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// "経過時間: 1.2 秒（最長 5 秒）"
QString ElapsedText(double seconds, double limitSeconds);

}  // namespace tovarin::ui
