/*
 * Turns a file name's raw bytes into display text by trying three decodings in turn: strict UTF-8,
 * then a conversion of the whole name from CP932 through iconv, then UTF-8 piece by piece with
 * "\xNN" for each byte that starts no valid sequence. Whichever decoding is used, control
 * characters are then replaced by "\xNN" as well.
 */
#include "ui/dialogs/file_name_text.h"

#include <cerrno>
#include <iconv.h>
#include <optional>
#include <string_view>

#include "stage/utf8.h"

namespace tovarin::chooser {

namespace {

// Two upper-case hex digits, zero-padded: byte 0x0A gives "\x0A".
QString Hex(unsigned char byte) {
  return QStringLiteral("\\x") + QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

std::string_view View(const QByteArray& s) { return {s.constData(), static_cast<std::size_t>(s.size())}; }

std::optional<QString> FromCp932(const QByteArray& s) {
  const iconv_t cd = ::iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  QByteArray out(s.size() * 3 + 4, '\0');  // a CP932 character is at most 3 bytes of UTF-8
  char* in = const_cast<char*>(s.constData());
  size_t inLeft = static_cast<size_t>(s.size());
  char* to = out.data();
  size_t toLeft = static_cast<size_t>(out.size());
  // The conversion counts only if iconv reports no error and has consumed every input byte, so a
  // name with even one undecodable byte falls through to the next decoding.
  const bool whole = ::iconv(cd, &in, &inLeft, &to, &toLeft) != static_cast<size_t>(-1) && inLeft == 0;
  ::iconv_close(cd);
  if (!whole) return std::nullopt;
  out.truncate(out.size() - static_cast<qsizetype>(toLeft));
  return QString::fromUtf8(out);
}

QString WithStandIns(const QByteArray& s) {
  QString text;
  for (qsizetype at = 0; at < s.size();) {
    // A zero length is taken to mean that no valid sequence starts here, so that one byte is shown
    // in hex and the scan moves on by one.
    const auto n = static_cast<qsizetype>(Utf8SequenceAt(View(s), static_cast<std::size_t>(at)));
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
    // Only codes below 0x20 and DEL are replaced, so the narrowing cast to a byte keeps their
    // value.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
      shown += Hex(static_cast<unsigned char>(c.unicode()));
    else
      shown += c;
  }
  return shown;
}

}  // namespace

QString FileNameText(const QByteArray& name) {
  if (IsValidUtf8(View(name))) return ControlsShown(QString::fromUtf8(name));
  if (const auto cp932 = FromCp932(name)) return ControlsShown(*cp932);
  return ControlsShown(WithStandIns(name));
}

}  // namespace tovarin::chooser
