/*
 * Shows a fixed-size progress window for model play's search: an optional stage title, a fixed
 * message, the elapsed time as text, and a bar scaled to the share of the time limit used. The
 * caller feeds SetElapsed. Cancel rejects the dialog, and a FreshKeysOnly filter keeps keys held
 * from before from acting in it.
 */
#include "ui/dialogs/solve_progress_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/dialogs/held_keys.h"

namespace tovarin::ui {

namespace {
constexpr int kBarSteps = 1000;
}

QString ElapsedText(double seconds, double limitSeconds) {
  return QStringLiteral("経過時間: %1 秒（最長 %2 秒）")
      .arg(std::max(seconds, 0.0), 0, 'f', 1)
      .arg(QString::number(limitSeconds, 'g', 3));
}

SolveProgressDialog::SolveProgressDialog(QWidget* parent, const QString& stageTitle, double limitSeconds)
    : QDialog(parent), limit_(limitSeconds) {
  setObjectName(QStringLiteral("SolveProgress"));
  setWindowTitle(QString::fromUtf8(kModelPlayCaption));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);

  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(this);
  title->setObjectName(QStringLiteral("StageTitle"));
  title->setTextFormat(Qt::PlainText);  // a stage's text is never rich text
  title->setText(stageTitle);
  auto* what = new QLabel(QString::fromUtf8(kSolvingText), this);
  what->setObjectName(QStringLiteral("Doing"));
  elapsed_ = new QLabel(this);
  elapsed_->setObjectName(QStringLiteral("Elapsed"));
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("Bound"));
  bar_->setRange(0, kBarSteps);
  bar_->setTextVisible(false);
  cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
  cancel_->setObjectName(QStringLiteral("Cancel"));
  cancel_->setDefault(true);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // An empty title takes no space, because it is hidden instead of added to the layout.
  if (!stageTitle.isEmpty()) layout->addWidget(title);
  else title->hide();
  layout->addWidget(what);
  layout->addWidget(elapsed_);
  layout->addWidget(bar_);
  layout->addWidget(cancel_, 0, Qt::AlignHCenter);
  // The window takes the size its contents ask for and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  SetElapsed(0.0);
  cancel_->setFocus();
  // A space held since before (firing as the player chose the item) presses nothing here.
  new FreshKeysOnly(this);
}

void SolveProgressDialog::SetElapsed(double seconds) {
  elapsed_->setText(ElapsedText(seconds, limit_));
  // A limit of zero or less leaves the bar empty. Otherwise 2.5 s of a 10 s limit gives 0.25 and a
  // bar value of 250, and times past the limit stay at 1000.
  const double part = limit_ > 0 ? std::clamp(seconds / limit_, 0.0, 1.0) : 0.0;
  bar_->setValue(static_cast<int>(std::lround(part * kBarSteps)));
}

QString SolveProgressDialog::elapsedText() const { return elapsed_->text(); }

}  // namespace tovarin::ui
