/*
 * Builds the stage-clear dialog at fixed positions on a green background: a heading, three
 * caption-and-value rows split by a rule, a rating box and an OK button that accepts. The
 * constructor keeps pointers to the three empty value labels and the empty rating label, which
 * SetTexts fills later.
 */
#include "ui/dialogs/results_dialog.h"

#include <QApplication>
#include <QPushButton>

#include "ui/fonts/fonts.h"

namespace tovarin::ui {

ResultsDialog::ResultsDialog(QWidget* parent)
    : OkOnlyDialog(parent, "Form4", QStringLiteral("ステージクリア！！"), {311, 235}, {168, 113}) {
  QPalette green = palette();
  green.setColor(QPalette::Window, QColor(0, 255, 0));
  setPalette(green);
  setAutoFillBackground(true);

  MakeLabel(this, "Label1", {0, 8, 313, 41}, QStringLiteral("ステージクリア!!"), GothicFont(27.75, true, true),
            Qt::AlignHCenter, {}, QColor(0, 0, 255));

  const QString captions[3] = {QStringLiteral("最低必要発射数"), QStringLiteral("発射数"), QStringLiteral("命中率")};
  // The rule at y 104 falls in the gap before the third row, which starts at 112.
  const int tops[3] = {56, 80, 112};
  for (int n = 0; n < 3; ++n) {
    // Each row's index is part of its object names, so the rows come out as Label2_0 to Label2_2
    // and Label3_0 to Label3_2.
    const QByteArray captionName = "Label2_" + QByteArray::number(n);
    const QByteArray valueName = "Label3_" + QByteArray::number(n);
    MakeLabel(this, captionName.constData(), {8, tops[n], 145, 25}, captions[n], GothicFont(14.25), Qt::AlignHCenter);
    values_[n] = MakeLabel(this, valueName.constData(), {168, tops[n], 129, 25}, QString(), GothicFont(14.25, n == 2));
  }

  new LineWidget(this, "Line1", {8, 104}, {296, 104}, 1, QColor(0, 0, 0));

  // The rating box keeps the button-face colour of the system, not the dialog's green.
  rating_ = MakeLabel(this, "Label4", {16, 136, 281, 57}, QString(), GothicFont(14.25), Qt::AlignHCenter,
                      QApplication::palette().color(QPalette::Button));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName("Command1");
  ok->setGeometry(104, 200, 97, 25);
  ok->setFont(GothicFont(12));
  // OK is both the default button and focused, so Enter presses it from the start.
  ok->setDefault(true);
  ok->setFocus();
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void ResultsDialog::SetTexts(const ResultsTexts& texts) {
  values_[0]->setText(QString::fromStdString(texts.requiredShots));
  values_[1]->setText(QString::fromStdString(texts.shotsFired));
  values_[2]->setText(QString::fromStdString(texts.hitRate));
  rating_->setText(QString::fromStdString(texts.rating));
}

}  // namespace tovarin::ui
