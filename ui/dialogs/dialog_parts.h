#pragma once
// Pieces shared by the About box and the stage-clear dialog.
#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QWidget>

class QFont;

namespace tovarin::ui {

// A fixed-frame dialog that only its OK button closes: the close box counts as OK
// and Esc does nothing, since there is no cancel. A key held since before it opened
// does nothing in it.
class OkOnlyDialog : public QDialog {
  Q_OBJECT
 public:
  OkOnlyDialog(QWidget* parent, const char* objectName, const QString& caption, QSize client, QPoint position);
  void reject() override;  // the close box

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// A straight horizontal or vertical line of a given colour and width.
class LineWidget : public QWidget {
  Q_OBJECT
 public:
  LineWidget(QWidget* parent, const char* objectName, QPoint from, QPoint to, int width, QColor color);
  QPoint From() const { return from_; }
  QPoint To() const { return to_; }
  int LineWidth() const { return width_; }
  QColor Color() const { return color_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPoint from_, to_;
  int width_;
  QColor color_;
};

// A label as the design has it: plain text, top-aligned, wrapping inside a fixed box;
// opaque in `background` or transparent when `background` is invalid.
QLabel* MakeLabel(QWidget* parent, const char* objectName, QRect box, const QString& text, const QFont& font,
                  Qt::Alignment horizontal = Qt::AlignLeft, QColor background = {}, QColor textColor = {});

}  // namespace tovarin::ui
