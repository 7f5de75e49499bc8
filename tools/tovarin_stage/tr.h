#pragma once
// The tool's own words: Japanese under a Japanese locale, English otherwise, through
// Qt's translations (translations/tovarin-stage_ja.ts, built into the program).
//
// A new text is written as Tr("Context", "English text with %1 and %2") and filled with
// .arg(...) in order; the context groups texts for the translator (one per file or
// concern). Tr takes exactly these two literals, so that lupdate finds it.
#include <QString>
#include <QStringList>
#include <iosfwd>
#include <string>

namespace tovarin::stagetool {

// Whether the locale the user set asks for Japanese: the first of LC_ALL, LC_MESSAGES
// and LANG that is set and not empty starts with "ja".
bool JapaneseLocale();

// Loads the Japanese texts when the locale asks for them.
void InstallTranslation();
// Loads them whatever the locale says (a language server whose client asks for Japanese).
void InstallJapanese();
// Whether the tool speaks Japanese: the locale asks for it, or InstallJapanese was called.
bool ToolJapanese();

// A translated text whose %1 ... %9 are filled in one pass, so that a value holding
// "%1" (a stage title, say) is never taken for a place of its own.
class Phrase {
 public:
  explicit Phrase(QString text) : text_(std::move(text)) {}
  Phrase& arg(const std::string& value);
  Phrase& arg(const char* value) { return arg(std::string(value)); }
  Phrase& arg(long long value) { return arg(std::to_string(value)); }
  Phrase& arg(int value) { return arg(std::to_string(value)); }
  std::string str() const;
  operator std::string() const { return str(); }

 private:
  QString text_;
  QStringList args_;
};

Phrase Tr(const char* context, const char* text);

std::ostream& operator<<(std::ostream& out, const Phrase& p);
inline std::string operator+(const std::string& a, const Phrase& b) { return a + b.str(); }
inline std::string operator+(const Phrase& a, const std::string& b) { return a.str() + b; }

}  // namespace tovarin::stagetool
