#include "ui/dialogs/file_name_text.h"

#include <cerrno>
#include <iconv.h>
#include <optional>

namespace tovarin::chooser {

namespace {

QString Hex(unsigned char byte) {
  return QStringLiteral("\\x") + QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

// The length of the well-formed UTF-8 sequence at `at`, or 0 when there is none
// (a stray byte, a cut-off sequence, an overlong form, a surrogate, beyond U+10FFFF).
int Utf8SequenceAt(const QByteArray& s, qsizetype at) {
  const auto b = [&](qsizetype i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(at);
  if (lead < 0x80) return 1;
  int length = 0;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > s.size()) return 0;
  if (b(at + 1) < low || b(at + 1) > high) return 0;
  for (int i = 2; i < length; ++i)
    if (b(at + i) < 0x80 || b(at + i) > 0xBF) return 0;
  return length;
}

bool IsUtf8(const QByteArray& s) {
  for (qsizetype at = 0; at < s.size();) {
    const int n = Utf8SequenceAt(s, at);
    if (n == 0) return false;
    at += n;
  }
  return true;
}

std::optional<QString> FromCp932(const QByteArray& s) {
  const iconv_t cd = ::iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  QByteArray out(s.size() * 3 + 4, '\0');  // a CP932 character is at most 3 bytes of UTF-8
  char* in = const_cast<char*>(s.constData());
  size_t inLeft = static_cast<size_t>(s.size());
  char* to = out.data();
  size_t toLeft = static_cast<size_t>(out.size());
  const bool whole = ::iconv(cd, &in, &inLeft, &to, &toLeft) != static_cast<size_t>(-1) && inLeft == 0;
  ::iconv_close(cd);
  if (!whole) return std::nullopt;
  out.truncate(out.size() - static_cast<qsizetype>(toLeft));
  return QString::fromUtf8(out);
}

QString WithStandIns(const QByteArray& s) {
  QString text;
  for (qsizetype at = 0; at < s.size();) {
    const int n = Utf8SequenceAt(s, at);
    if (n == 0) {
      text += Hex(static_cast<unsigned char>(s[at]));
      ++at;
    } else {
      text += QString::fromUtf8(s.constData() + at, n);
      at += n;
    }
  }
  return text;
}

QString ControlsShown(const QString& text) {
  QString shown;
  for (const QChar c : text) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
      shown += Hex(static_cast<unsigned char>(c.unicode()));
    else
      shown += c;
  }
  return shown;
}

}  // namespace

QString FileNameText(const QByteArray& name) {
  if (IsUtf8(name)) return ControlsShown(QString::fromUtf8(name));
  if (const auto cp932 = FromCp932(name)) return ControlsShown(*cp932);
  return ControlsShown(WithStandIns(name));
}

}  // namespace tovarin::chooser
