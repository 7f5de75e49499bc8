/*
 * Registers substitutes for the two design font families and makes fonts of either family sized in
 * pixels from points.
 */
#include "ui/fonts/fonts.h"

#include <cmath>

namespace tovarin::ui {

void InstallFontSubstitutes() {
  QFont::insertSubstitution(QString::fromUtf8(kGothicFamily), QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(QString::fromUtf8(kMinchoFamily), QStringLiteral("IPAPMincho"));
}

// Example: 9 points gives 12 pixels; 10 points gives 13.33, rounded to 13.
int PixelSizeForPoints(double points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

static QFont MakeFont(const char* family, double points, bool bold, bool italic) {
  QFont font(QString::fromUtf8(family));
  font.setPixelSize(PixelSizeForPoints(points));
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

QFont GothicFont(double points, bool bold, bool italic) { return MakeFont(kGothicFamily, points, bold, italic); }
QFont MinchoFont(double points, bool bold, bool italic) { return MakeFont(kMinchoFamily, points, bold, italic); }

}  // namespace tovarin::ui
