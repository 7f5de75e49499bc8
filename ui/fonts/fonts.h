#pragma once
// The Japanese fonts the windows are designed with, and their stand-ins here.
#include <QFont>

namespace tovarin::ui {

inline constexpr const char* kGothicFamily = "ＭＳ Ｐゴシック";
inline constexpr const char* kMinchoFamily = "ＭＳ Ｐ明朝";

// Maps the design's font names to the IPA P fonts installed on this system.
// Call once after the QApplication exists.
void InstallFontSubstitutes();

// Fonts are sized in pixels (points × 96 / 72) so layouts do not depend on the screen's DPI.
int PixelSizeForPoints(double points);
QFont GothicFont(double points, bool bold = false, bool italic = false);
QFont MinchoFont(double points, bool bold = false, bool italic = false);

}  // namespace tovarin::ui
