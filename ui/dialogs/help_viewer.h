#pragma once
// The help viewer: our own window on the help file, which is HTML we wrote.
// Links inside the file work; nothing outside it is ever opened.
#include <QDialog>
#include <QUrl>

class QTextBrowser;
class QPushButton;

namespace tovarin::ui {

class HelpViewer : public QDialog {
  Q_OBJECT
 public:
  // Shows the file at `helpFilePath`, which must exist.
  HelpViewer(const QString& helpFilePath, QWidget* parent = nullptr);
  QTextBrowser* Browser() const { return browser_; }
  // The viewer follows `url` only when it points into the help file itself.
  bool IsInsideHelp(const QUrl& url) const;

 public slots:
  void FollowLink(const QUrl& url);

 private:
  QTextBrowser* browser_ = nullptr;
  QUrl source_;
};

// Opens the viewer (modeless, one at a time) or reports a missing help file in a
// message box; returns the viewer, or nullptr when the file is missing.
HelpViewer* OpenHelpViewer(QWidget* parent, const QString& helpFilePath);

}  // namespace tovarin::ui
