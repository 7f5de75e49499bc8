#include "ui/dialogs/about_box.h"

#include <QFontMetrics>
#include <QPixmap>
#include <QPushButton>

#include "core/game.h"
#include "ui/fonts/fonts.h"
#include "ui/sprites/sprite_resources.h"

namespace tovarin::ui {

QPixmap NightSkyPicture() {
  InitSpriteResources();
  QPixmap picture(QStringLiteral(":/sprites/nightsky.xpm"));
  if (picture.isNull()) {
    picture = QPixmap(32, 32);
    picture.fill(Qt::white);
  }
  return picture;
}

namespace {
// The largest size, up to the design's, at which `text` fits on one line of `width`.
QFont FittedFont(QFont font, const QString& text, int width) {
  while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(text) > width)
    font.setPixelSize(font.pixelSize() - 1);
  return font;
}
}  // namespace

AboutBox::AboutBox(QWidget* parent)
    : OkOnlyDialog(parent, "Form3", QString::fromUtf8(kAppTitle) + QStringLiteral(" について"), {329, 226}, {149, 106}) {
  const QColor face = palette().color(QPalette::Window);  // labels are opaque in the dialog's own colour

  MakeLabel(this, "Label1", {8, 8, 313, 25}, QStringLiteral("ステージ作成可能シューティング"), GothicFont(14.25, true),
            Qt::AlignHCenter, face);

  auto* image = new QLabel(this);
  image->setObjectName("Image1");
  image->setGeometry(16, 48, 65, 65);
  image->setFrameStyle(QFrame::Box | QFrame::Plain);
  image->setLineWidth(1);
  image->setScaledContents(true);
  image->setPixmap(NightSkyPicture());

  const QString title = QString::fromUtf8(kAppTitle);
  QLabel* label2 = MakeLabel(this, "Label2", {96, 48, 217, 57}, title, MinchoFont(36, true, true), Qt::AlignLeft,
                             face, QColor(128, 0, 128));
  // 36 points does not fit 217 pixels with the fonts available here; shrink only as far as needed.
  label2->setFont(FittedFont(label2->font(), title, label2->width()));
  label2->setWordWrap(false);

  new LineWidget(this, "Line1", {8, 120}, {320, 120}, 2, QColor(255, 255, 0));

  MakeLabel(this, "Label3", {136, 128, 177, 49}, QString::fromUtf8(kCreditLine) + u'\n', GothicFont(12),
            Qt::AlignLeft, face);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName("Command1");
  ok->setGeometry(112, 192, 97, 25);
  ok->setFont(GothicFont(12));
  ok->setDefault(true);
  ok->setFocus();
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace tovarin::ui
