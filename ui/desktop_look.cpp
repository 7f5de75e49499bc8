/*
 * Sets the application-wide look at start-up: font substitutes, the proxy style, the Japanese UI
 * font as default, then Qt's Japanese translations, whose absence just leaves Qt's English.
 */
#include "ui/desktop_look.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "ui/desktop_style.h"
#include "ui/fonts/fonts.h"

namespace tovarin::ui {

QFont UiFont() {
  QFont font(QString::fromUtf8(kGothicFamily));
  font.setPixelSize(kUiFontPixels);
  return font;
}

bool InstallQtTranslations(const QString& folder) {
  const QString dir = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
  // The program speaks Japanese whatever the user's locale says.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                        dir)) {
    // Freed at once on failure; being parented to the application, it would otherwise sit unused
    // until exit.
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

void SetUpDesktopLook() {
  InstallFontSubstitutes();
  QApplication::setStyle(new DesktopStyle);
  QApplication::setFont(UiFont());
  InstallQtTranslations();
}

}  // namespace tovarin::ui
