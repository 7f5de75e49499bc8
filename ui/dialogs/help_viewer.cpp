/*
 * Shows the help HTML in a modeless window whose QTextBrowser has its own link handling switched
 * off. Every click therefore goes through FollowLink, which follows a link only when it resolves
 * to the same file as source_. OpenHelpViewer keeps at most one viewer in a static QPointer. It
 * brings that viewer forward for the same file, closes and replaces it for another file, and
 * reports a missing or unreadable file in a message box instead.
 */
#include "ui/dialogs/help_viewer.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "core/game.h"
#include "ui/dialogs/dialogs.h"
#include "ui/fonts/fonts.h"

namespace tovarin::ui {

HelpViewer::HelpViewer(const QString& helpFilePath, QWidget* parent)
    : QDialog(parent), source_(QUrl::fromLocalFile(QFileInfo(helpFilePath).absoluteFilePath())) {
  setObjectName("HelpViewer");
  setWindowTitle(QString::fromUtf8(kAppTitle) + QStringLiteral(" ヘルプ"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinMaxButtonsHint);
  resize(640, 560);

  auto* back = new QPushButton(QStringLiteral("戻る(&B)"), this);
  back->setObjectName("backButton");
  auto* forward = new QPushButton(QStringLiteral("進む(&F)"), this);
  forward->setObjectName("forwardButton");
  auto* contents = new QPushButton(QStringLiteral("目次(&C)"), this);
  contents->setObjectName("contentsButton");
  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  close->setObjectName("closeButton");
  // With auto-default off, none of the four buttons becomes the default when it takes the focus,
  // so Enter does not press them.
  for (QPushButton* b : {back, forward, contents, close}) b->setAutoDefault(false);

  browser_ = new QTextBrowser(this);
  browser_->setObjectName("helpBrowser");
  browser_->setFont(GothicFont(12));
  // Every link goes through FollowLink, which keeps to the help file.
  browser_->setOpenLinks(false);
  browser_->setOpenExternalLinks(false);
  browser_->setSource(source_, QTextDocument::HtmlResource);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(back);
  buttons->addWidget(forward);
  buttons->addWidget(contents);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(browser_);

  // Back and forward stay disabled until the browser reports history in that direction through the
  // signals connected below.
  back->setEnabled(false);
  forward->setEnabled(false);
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
  connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
  // Contents jumps to the "contents" anchor of the same file through FollowLink, so the jump
  // enters the history just as a clicked link would.
  connect(contents, &QPushButton::clicked, this, [this] {
    QUrl top = source_;
    top.setFragment(QStringLiteral("contents"));
    FollowLink(top);
  });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  connect(browser_, &QTextBrowser::anchorClicked, this, &HelpViewer::FollowLink);
}

bool HelpViewer::IsInsideHelp(const QUrl& url) const {
  const QUrl resolved = source_.resolved(url);
  // Fragments are dropped before comparing, so "#section" links and the bare file name both pass,
  // while "other.html" resolves to a different path and is refused.
  return resolved.adjusted(QUrl::RemoveFragment) == source_.adjusted(QUrl::RemoveFragment);
}

void HelpViewer::FollowLink(const QUrl& url) {
  if (!IsInsideHelp(url)) return;  // web pages and other files stay closed
  const QUrl resolved = source_.resolved(url);
  // Same document: QTextBrowser only scrolls to the anchor and records the history.
  browser_->setSource(resolved, QTextDocument::HtmlResource);
}

HelpViewer* OpenHelpViewer(QWidget* parent, const QString& helpFilePath) {
  constexpr int kWarningStyle = 48;  // OK button, warning icon
  static QPointer<HelpViewer> open;
  const QFileInfo file(helpFilePath);
  if (!file.isFile() || !file.isReadable()) {
    ShowMessageBox(parent, QStringLiteral("ヘルプファイルが見つかりません。"), kWarningStyle,
                   QStringLiteral("探した場所: %1").arg(file.absoluteFilePath()));
    return nullptr;
  }
  // A viewer still open on a different file is closed and replaced; for the same file the existing
  // one is only brought forward, keeping its page and history.
  if (open.isNull() || QFileInfo(open->Browser()->source().toLocalFile()) != file) {
    if (!open.isNull()) open->close();
    open = new HelpViewer(helpFilePath, parent);
    // Deleted when closed; the QPointer then reads null, and the next call builds a new viewer.
    open->setAttribute(Qt::WA_DeleteOnClose);
  }
  open->show();
  open->raise();
  open->activateWindow();
  return open;
}

void ShowHelp(QWidget* parent, const QString& helpFilePath) { OpenHelpViewer(parent, helpFilePath); }

}  // namespace tovarin::ui
