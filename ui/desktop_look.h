#pragma once
// Application-wide look and language: the UI font, Qt's own texts in Japanese and
// the style, set once at start-up before any window exists.
#include <QFont>
#include <QString>

namespace tovarin::ui {

// The desktop's Japanese UI font: the P Gothic at 12 pixels, for every control that
// does not set a font of its own (menus, message boxes, buttons, frames).
inline constexpr int kUiFontPixels = 12;
QFont UiFont();

// Loads Qt's Japanese translations from `folder` (Qt's own translations folder when
// empty) for the rest of the program's life. Returns false, leaving Qt's English in
// place, when the files are not there.
bool InstallQtTranslations(const QString& folder = {});

// Font substitutes, UI font, Qt's Japanese texts and the style. Call once, after the
// QApplication exists and before the first window is made.
void SetUpDesktopLook();

}  // namespace tovarin::ui
