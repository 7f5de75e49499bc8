/*
 * Builds QMessageBox windows from a packed style number: the low four bits pick the set of
 * buttons, the bits under 0x70 the icon, and bits 8 to 11 the default button. Each button carries
 * its numeric answer in a dynamic property, which AnswerCode reads back after exec. ShowMessageBox
 * chains the two.
 */
#include "ui/dialogs/message_box.h"

#include <QAbstractButton>
#include <QPushButton>

#include "core/game.h"
#include "core/window.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/held_keys.h"

namespace tovarin::ui {

namespace {

struct ButtonKind {
  QMessageBox::StandardButton button;
  const char* text;
  int answer;
};

const ButtonKind kOk{QMessageBox::Ok, "OK", 1};
const ButtonKind kCancel{QMessageBox::Cancel, "キャンセル", 2};
const ButtonKind kAbort{QMessageBox::Abort, "中止(&A)", 3};
const ButtonKind kRetry{QMessageBox::Retry, "再試行(&R)", 4};
const ButtonKind kIgnore{QMessageBox::Ignore, "無視(&I)", 5};
const ButtonKind kYes{QMessageBox::Yes, "はい(&Y)", 6};
const ButtonKind kNo{QMessageBox::No, "いいえ(&N)", 7};

QList<ButtonKind> ButtonsFor(int style) {
  // For example, 36 (32 + 4) gives Yes and No with a question icon; a value this switch does not
  // list falls back to OK alone.
  switch (style & 0xF) {
    case 1: return {kOk, kCancel};
    case 2: return {kAbort, kRetry, kIgnore};
    case 3: return {kYes, kNo, kCancel};
    case 4: return {kYes, kNo};
    case 5: return {kRetry, kCancel};
    default: return {kOk};
  }
}

QMessageBox::Icon IconFor(int style) {
  switch (style & 0x70) {
    case 16: return QMessageBox::Critical;
    case 32: return QMessageBox::Question;
    case 48: return QMessageBox::Warning;
    case 64: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

constexpr const char* kAnswerProperty = "tovarinAnswer";

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text, int style, const QString& details) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setWindowTitle(QString::fromUtf8(kAppTitle));
  box->setTextFormat(Qt::PlainText);
  box->setText(text);
  box->setIcon(IconFor(style));
  const QList<ButtonKind> kinds = ButtonsFor(style);
  for (const ButtonKind& kind : kinds) {
    QPushButton* button = box->addButton(kind.button);
    button->setText(QString::fromUtf8(kind.text));
    button->setProperty(kAnswerProperty, kind.answer);
  }
  // 0: first button, 256: second, 512: third; a button that is not there leaves the first.
  const int defaultIndex = (style >> 8) & 0xF;
  box->setDefaultButton(
      qobject_cast<QPushButton*>(box->button(kinds[defaultIndex < kinds.size() ? defaultIndex : 0].button)));
  // Esc and the close box: Cancel where there is one, else the only button, else No.
  for (const ButtonKind& kind : kinds) {
    // Cancel ends the loop as soon as it is set; otherwise a lone button, or No, is taken. With
    // Yes/No, No becomes the escape button; with Yes/No/Cancel, Cancel comes after No and replaces
    // it.
    if (kind.button == QMessageBox::Cancel || kinds.size() == 1 || kind.button == QMessageBox::No) {
      box->setEscapeButton(box->button(kind.button));
      if (kind.button == QMessageBox::Cancel) break;
    }
  }
  if (!details.isEmpty()) box->setDetailedText(details);
  // Parented to the box, so it is deleted along with it.
  new FreshKeysOnly(box.get());
  return box;
}

int AnswerCode(const QMessageBox& box) {
  const QAbstractButton* clicked = box.clickedButton();
  // When no button is recorded as clicked, the escape button's answer is used; with neither, the
  // answer is OK.
  if (clicked == nullptr) clicked = box.escapeButton();
  if (clicked == nullptr) return mb::AnswerOk;
  return clicked->property(kAnswerProperty).toInt();
}

int ShowMessageBox(QWidget* parent, const QString& text, int style, const QString& details) {
  std::unique_ptr<QMessageBox> box = MakeMessageBox(parent, text, style, details);
  box->exec();
  return AnswerCode(*box);
}

}  // namespace tovarin::ui
