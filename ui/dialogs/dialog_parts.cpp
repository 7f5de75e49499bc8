/*
 * Shared parts for the fixed-size dialogs: a dialog base that can only close by accepting, a
 * widget that paints a straight line, and a label maker. The base installs FreshKeysOnly, turns
 * reject() into accept() and swallows Esc, so the close box accepts while Esc does nothing.
 */
#include "ui/dialogs/dialog_parts.h"

#include <QKeyEvent>
#include <QPainter>

#include "ui/dialogs/held_keys.h"

namespace tovarin::ui {

OkOnlyDialog::OkOnlyDialog(QWidget* parent, const char* objectName, const QString& caption, QSize client,
                           QPoint position)
    : QDialog(parent) {
  setObjectName(objectName);
  setWindowTitle(caption);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(client);
  move(position);
  new FreshKeysOnly(this);
}

// The close box and any other reject() end in accept(), so the caller's exec() returns Accepted
// however the dialog was closed.
void OkOnlyDialog::reject() { accept(); }

void OkOnlyDialog::keyPressEvent(QKeyEvent* event) {
  // Esc is swallowed here; QDialog would pass it to reject(), which in this class accepts.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

LineWidget::LineWidget(QWidget* parent, const char* objectName, QPoint from, QPoint to, int width, QColor color)
    : QWidget(parent), from_(from), to_(to), width_(width), color_(color) {
  setObjectName(objectName);
  // The box the line covers, its width centred on the line.
  const int before = (width - 1) / 2;
  const QRect box = QRect(from, to).normalized();
  if (from.y() == to.y())
    setGeometry(box.left(), from.y() - before, box.width(), width);
  else
    setGeometry(from.x() - before, box.top(), width, box.height());
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color_);
}

QLabel* MakeLabel(QWidget* parent, const char* objectName, QRect box, const QString& text, const QFont& font,
                  Qt::Alignment horizontal, QColor background, QColor textColor) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setFont(font);
  label->setAlignment(horizontal | Qt::AlignTop);
  label->setWordWrap(true);
  label->setGeometry(box);
  label->setFixedSize(box.size());  // the box never grows with its text
  QPalette palette = label->palette();
  if (textColor.isValid()) palette.setColor(QPalette::WindowText, textColor);
  if (background.isValid()) {
    palette.setColor(QPalette::Window, background);
    label->setAutoFillBackground(true);
  } else {
    label->setAutoFillBackground(false);
  }
  label->setPalette(palette);
  return label;
}

}  // namespace tovarin::ui
