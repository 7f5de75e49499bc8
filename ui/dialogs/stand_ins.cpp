// Plain stand-ins for the dialogs until the real ones exist.
#include <QFileDialog>
#include <QMessageBox>

#include "ui/dialogs/dialogs.h"

namespace tovarin::ui {

int ShowMessageBox(QWidget* parent, const QString& text, int style, const QString& details) {
  QMessageBox box(parent);
  box.setWindowTitle(QStringLiteral("Tovarin v1.0"));
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  if (!details.isEmpty()) box.setDetailedText(details);
  // Only the Yes/No set, read from the low three bits, gets its own buttons, with No as the
  // default when DefaultButton2 is set. Every other style shows a plain box and answers OK.
  if ((style & 7) == mb::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton((style & mb::DefaultButton2) ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes ? mb::AnswerYes : mb::AnswerNo;
  }
  box.exec();
  return mb::AnswerOk;
}

void ShowResultsDialog(QWidget* parent, const ResultsTexts& t) {
  // The four values go one per line: required shots, shots fired, hit rate, rating.
  ShowMessageBox(parent,
                 QString::fromStdString(t.requiredShots + "\n" + t.shotsFired + "\n" + t.hitRate + "\n" + t.rating),
                 0);
}

void ShowAboutBox(QWidget* parent) { ShowMessageBox(parent, QStringLiteral("ステージ作成可能シューティング"), 0); }

void ShowHelp(QWidget* parent, const QString& helpFilePath) { ShowMessageBox(parent, helpFilePath, 0); }

namespace {
class FileDialogChooser : public StageChooser {
 public:
  FileDialogChooser(QWidget* parent, QString dir) : parent_(parent), dir_(std::move(dir)) {}
  void ShowModal(ChooserTags& tags) override {
    QString path = QFileDialog::getOpenFileName(parent_, QStringLiteral("ファイル選択"), dir_, "*.TVD *.tvd");
    // An empty path, which the file dialog returns on cancel, sets the "NC" tag; a chosen file
    // sets "C" and its path.
    if (path.isEmpty()) {
      tags.openTag = "NC";
    } else {
      tags.openTag = "C";
      tags.pathTag = path.toStdString();
    }
  }

 private:
  QWidget* parent_;
  QString dir_;
};
}  // namespace

// The parent and folder are kept and used at each call to ShowModal.
std::unique_ptr<StageChooser> MakeStageChooser(QWidget* parent, const QString& programDir) {
  return std::make_unique<FileDialogChooser>(parent, programDir);
}

}  // namespace tovarin::ui
