/*
 * Chooses the tool's language and fills in its texts. The locale comes from the environment;
 * InstallJapanese loads the built-in Japanese catalogue once into a translator kept for the whole
 * process; Tr asks that translator for each text and falls back to the English source; Phrase then
 * substitutes its arguments.
 */
#include "tr.h"

#include <QTranslator>
#include <cstdlib>
#include <ostream>
#include <string_view>

namespace tovarin::stagetool {

bool JapaneseLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // The first variable that is set and non-empty decides even when it is not Japanese, so
    // LC_ALL=C overrides LANG=ja_JP.
    if (value && *value) return std::string_view(value).starts_with("ja");
  }
  return false;
}

namespace {
// Asked directly, so that usage errors and --help are translated before the application
// object exists.
QTranslator* translator = nullptr;
bool askedJapanese = false;
}  // namespace

void InstallTranslation() {
  if (JapaneseLocale()) InstallJapanese();
}

bool ToolJapanese() { return askedJapanese || JapaneseLocale(); }

void InstallJapanese() {
  // Set before loading, so ToolJapanese reports Japanese even when the catalogue fails to load.
  askedJapanese = true;
  if (translator) return;
  auto* japanese = new QTranslator;
  if (japanese->load(QStringLiteral(":/i18n/tovarin-stage_ja.qm")))
    translator = japanese;
  else
    delete japanese;
}

Phrase& Phrase::arg(const std::string& value) {
  args_ << QString::fromStdString(value);
  return *this;
}

std::string Phrase::str() const {
  QString out;
  out.reserve(text_.size());
  for (qsizetype i = 0; i < text_.size(); ++i) {
    const QChar c = text_[i];
    // Only %1 to %9 mark places. A trailing %, %0 or a place without an argument is copied as is,
    // and substituted values are never scanned again: "%1 of %2" with {"%2", "x"} gives "%2 of x".
    if (c == u'%' && i + 1 < text_.size() && text_[i + 1] >= u'1' && text_[i + 1] <= u'9') {
      const qsizetype n = text_[i + 1].unicode() - u'1';
      if (n < args_.size()) {
        out += args_[n];
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out.toStdString();
}

Phrase Tr(const char* context, const char* text) {
  if (translator) {
    const QString t = translator->translate(context, text);
    // An empty result means the catalogue lacks the text, so the English source is used.
    if (!t.isEmpty()) return Phrase(t);
  }
  return Phrase(QString::fromUtf8(text));
}

std::ostream& operator<<(std::ostream& out, const Phrase& p) { return out << p.str(); }

}  // namespace tovarin::stagetool
