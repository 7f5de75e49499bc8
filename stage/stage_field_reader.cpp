/*
 * Reads a stage file's bytes and hands them out one field at a time, each field ended by a comma
 * or a line end, as text, loose values or numbers of fixed width. ReadFile or Open load at most
 * kMaxFileBytes from disk. The constructor then treats the bytes as UTF-8 or code page 932 and
 * skips a leading UTF-8 mark. Each Read* call goes through next(), which moves pos_ past one field
 * and records it in last_; a failure stores its kind, position and finding in error_ and returns
 * false. CutAll splits the whole file into a FieldList, and ReadList then makes next() replay that
 * list with one insertion, removal or join applied.
 */
#include "stage/stage_field_reader.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "stage/character_note.h"
#include "stage/utf8.h"

namespace tovarin {

namespace {

// Fields shown in messages are cut to this many characters. Conversions take at most four bytes
// per character plus four, since a UTF-8 character is at most four bytes.
constexpr std::size_t kShownCharacters = 40;
constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Only space and tab count as blanks. They are skipped before a field and trimmed from the end of
// an unquoted one.
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }
// CR and LF each end a field as a comma does; next() consumes CR LF as a single separator.
bool IsSeparator(unsigned char c) { return c == ',' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The bytes an unquoted field stops at: its separators, and a NUL to refuse.
constexpr auto kEndsUnquoted = [] {
  std::array<bool, 256> ends{};
  ends[','] = ends['\r'] = ends['\n'] = ends['\0'] = true;
  return ends;
}();
// Lead and trail byte ranges of a two-byte code page 932 character, used only to count columns.
bool IsCp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsCp932Trail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

using Expect = Expectation::Kind;
// The expectations each Read* reports when it fails. Their bounds are text, so messages print them
// as written here.
const Expectation kExpectText{Expect::Text, {}, {}};
const Expectation kExpectLoose{Expect::NumberOrText, {}, {}};
const Expectation kExpectU8{Expect::WholeNumber, "0", "255"};
const Expectation kExpectI16{Expect::WholeNumber, "-32768", "32767"};
const Expectation kExpectI32{Expect::WholeNumber, "-2147483648", "2147483647"};
// Single precision reaches beyond anything a stage needs; its bounds in digits say nothing.
const Expectation kExpectSingle{Expect::Number, {}, {}};
const Expectation kExpectDouble{Expect::NumberInRange, "-1.7976931348623157E+308", "1.7976931348623157E+308"};

// A Finding of one kind, with every other member left at its default.
Finding Found(Finding::Kind kind) {
  Finding f;
  f.kind = kind;
  return f;
}

}  // namespace

struct StageFieldReader::Converter {
  // An iconv descriptor from CP932 to UTF-8, or -1 when iconv_open could not make one. The
  // destructor closes it only if it was opened.
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  Converter() { cd = iconv_open("UTF-8", "CP932"); }
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }

  // Code page 932 to UTF-8; a byte that starts no valid character becomes U+FFFD.
  std::string convert(std::string_view in) {
    std::string out;
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      // Without the converter only ASCII can be shown as it is.
      for (char c : in) {
        if (static_cast<unsigned char>(c) < 0x80) {
          out += c;
        } else {
          out += kReplacement;
        }
      }
      return out;
    }
    // Resets the conversion state, so a conversion that was cut short earlier does not carry into
    // this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[1024];
    while (srcLeft > 0) {
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
      // errno is saved before the append, because the append may allocate and change it.
      const int err = errno;
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      // Any result other than -1 means all the input was converted. E2BIG only means the buffer
      // filled; it has already been appended, so the loop goes on.
      if (r != static_cast<std::size_t>(-1)) break;
      if (err == E2BIG) continue;
      // EILSEQ, or EINVAL for a character cut by the end of the field.
      out += kReplacement;
      // The bad byte is skipped alone and conversion resumes at the next one, so one stray byte
      // costs one replacement character.
      ++src;
      --srcLeft;
    }
    return out;
  }
};

// On failure, whyNot gets the reason and the result is null. Otherwise the new reader keeps its
// own copy of the bytes. An empty read uses ::read.
std::unique_ptr<StageFieldReader> StageFieldReader::Open(const std::string& path, Finding& whyNot,
                                                         const ReadFunction& read) {
  const StageFileContents file = ReadFile(path, read);
  if (!file.opened) {
    whyNot = file.whyNot;
    return nullptr;
  }
  return std::make_unique<StageFieldReader>(file);
}

StageFileContents StageFieldReader::ReadFile(const std::string& path, const ReadFunction& read) {
  using K = Finding::Kind;
  // ENOENT and ENOTDIR mean nothing is at the path, and EACCES and EPERM a refused permission. Any
  // other errno keeps its number, so the message can print strerror.
  const auto describeErrno = [](int err) {
    switch (err) {
      case ENOENT:
      case ENOTDIR:
        return Found(K::NoSuchFile);
      case EACCES:
      case EPERM:
        return Found(K::NotPermitted);
      default: {
        Finding f = Found(K::OpenError);
        f.error = err;
        return f;
      }
    }
  };
  // Says why a path that exists is not a regular file.
  const auto describeType = [](mode_t mode) {
    if (S_ISDIR(mode)) return Found(K::Folder);
    if (S_ISFIFO(mode)) return Found(K::Pipe);
    if (S_ISCHR(mode) || S_ISBLK(mode)) return Found(K::Device);
    if (S_ISSOCK(mode)) return Found(K::Socket);
    return Found(K::NotRegular);
  };

  StageFileContents file;
  if (path.empty()) {
    file.whyNot = Found(K::NoFileName);
    return file;
  }
  // Looked at before opening: opening a FIFO or some devices could wait or have effects.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // missing tells "nothing there" apart from other failures, for the caller.
    file.missing = errno == ENOENT || errno == ENOTDIR;
    file.whyNot = describeErrno(errno);
    return file;
  }
  if (!S_ISREG(st.st_mode)) {
    file.whyNot = describeType(st.st_mode);
    return file;
  }
  // O_NONBLOCK: should the path have been swapped for a FIFO meanwhile, open still returns.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    file.missing = errno == ENOENT || errno == ENOTDIR;
    file.whyNot = describeErrno(errno);
    return file;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // Checked again on the descriptor, because the descriptor is what is read and the path may have
  // changed since stat.
  if (::fstat(fd, &st) != 0) {
    file.whyNot = describeErrno(errno);
    return file;
  }
  if (!S_ISREG(st.st_mode)) {
    file.whyNot = describeType(st.st_mode);
    return file;
  }

  // One byte beyond the limit tells whether the file is larger than what is kept.
  const std::size_t limit = kMaxFileBytes + 1;
  std::string bytes;
  // A negative size counts as zero. The reservation is only a hint; the loop reads until end of
  // file whatever size stat gave.
  const auto size = static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0);
  bytes.reserve(std::min(size, limit));
  char chunk[64 * 1024];
  int readError = 0;
  while (bytes.size() < limit) {
    const std::size_t want = std::min(sizeof chunk, limit - bytes.size());
    // A given read function stands in for ::read, with the same arguments and return convention.
    const long got = read ? read(fd, chunk, want) : ::read(fd, chunk, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      // The file did open: what was read before the error is read as usual, and the load
      // fails at the first field that needs more.
      readError = errno;
      break;
    }
    // A read of zero bytes is end of file.
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  // With a limit of N, a file of N+10 bytes is read to N+1 bytes and kept at N; tooLarge lets a
  // field that reaches the cut report it.
  if (bytes.size() > kMaxFileBytes) {
    bytes.resize(kMaxFileBytes);
    file.tooLarge = true;
  }
  file.opened = true;
  file.bytes = std::move(bytes);
  file.readError = readError;
  return file;
}

// A read error wins over size when both happened, because only one cut is kept. The bytes are
// capped again whatever the contents hold.
StageFieldReader::StageFieldReader(const StageFileContents& file)
    : bytes_(file.bytes.substr(0, kMaxFileBytes)),
      cut_(file.readError != 0 ? Cut::ReadError : file.tooLarge ? Cut::TooLarge : Cut::None),
      readError_(file.readError) {
  init();
}

// For bytes already in memory: anything past the limit is dropped and reported as TooLarge.
StageFieldReader::StageFieldReader(std::string_view bytes)
    : bytes_(bytes.substr(0, kMaxFileBytes)), cut_(bytes.size() > kMaxFileBytes ? Cut::TooLarge : Cut::None) {
  init();
}

StageFieldReader::~StageFieldReader() = default;

void StageFieldReader::init() {
  std::string_view all = bytes_;
  // A wide encoding found here makes every later next() fail at once.
  wide_ = WideEncodingOf(all);
  const bool bom = all.substr(0, 3) == "\xEF\xBB\xBF";
  // The bytes count as UTF-8 only if all of them are valid; otherwise the whole file is read as
  // code page 932 and a converter is made. The second argument says whether the bytes were cut.
  if (IsValidUtf8(all, cut_ != Cut::None)) {
    encoding_ = Encoding::Utf8;
  } else {
    encoding_ = Encoding::Cp932;
    converter_ = std::make_unique<Converter>();
  }
  // The mark is skipped in front of code page 932 too (an editor put it before Shift-JIS
  // text); read as Shift-JIS it would garble the title. encodingNote() names it there.
  if (bom) pos_ = cursor_ = cursorStart_ = 3;
}

// Turns a byte offset into a 1-based line and column. It resumes from the cached cursor_, line_
// and column_, so reads in file order walk each byte once. Columns count characters: in UTF-8
// every byte that is not a continuation byte counts, and in code page 932 a lead-trail pair counts
// once. In UTF-8 "あx,", offset 4 is column 3.
FieldPosition StageFieldReader::positionAt(std::size_t offset) const {
  // Positions are mostly asked for in file order; an earlier one walks again from the start.
  if (offset < cursor_) {
    // The walk restarts from cursorStart_, after any byte order mark, so the first character after
    // the mark is column 1.
    cursor_ = cursorStart_;
    line_ = 1;
    column_ = 1;
  }
  const std::size_t n = bytes_.size();
  while (cursor_ < offset && cursor_ < n) {
    const auto c = static_cast<unsigned char>(bytes_[cursor_]);
    if (c == '\r' || c == '\n') {
      ++line_;
      column_ = 1;
      // CR LF is one line end, matching how next() consumes it.
      cursor_ += c == '\r' && cursor_ + 1 < n && bytes_[cursor_ + 1] == '\n' ? 2 : 1;
    } else if (encoding_ == Encoding::Cp932) {
      ++column_;
      const bool pair = IsCp932Lead(c) && cursor_ + 1 < n &&
                        IsCp932Trail(static_cast<unsigned char>(bytes_[cursor_ + 1]));
      cursor_ += pair ? 2 : 1;
    } else {
      if ((c & 0xC0) != 0x80) ++column_;
      ++cursor_;
    }
  }
  return {line_, column_};
}

void StageFieldReader::skipBlanks() {
  while (pos_ < bytes_.size() && IsBlank(static_cast<unsigned char>(bytes_[pos_]))) ++pos_;
}

// Blanks are skipped first, so the position is that of the next field's first character.
FieldPosition StageFieldReader::NextPosition() {
  skipBlanks();
  return positionAt(pos_);
}

// A mark with literal text, such as an inserted field, reads from that text instead of the file
// bytes.
std::string_view StageFieldReader::raw(const RawField& field) const {
  if (field.literal) return field.literal;
  return std::string_view(bytes_).substr(field.begin, field.end - field.begin);
}

std::string StageFieldReader::decode(std::string_view raw) const {
  std::string out;
  decodeInto(raw, out);
  return out;
}

// UTF-8 files are copied as they are. Only code page 932 text with a byte of 0x80 or above goes
// through the converter, which exists whenever the encoding is code page 932.
void StageFieldReader::decodeInto(std::string_view raw, std::string& out) const {
  bool ascii = true;
  if (encoding_ == Encoding::Cp932)
    for (const char c : raw)
      if (static_cast<unsigned char>(c) >= 0x80) {
        ascii = false;
        break;
      }
  // Code page 932 maps every byte below 0x80 to itself, so ASCII needs no conversion.
  if (ascii) {
    out.assign(raw);
  } else {
    out = converter_->convert(raw);
  }
}

Finding StageFieldReader::describe(const RawField& field) const {
  const std::string_view value = raw(field);
  // An empty unquoted field is reported as empty. An empty quoted field is a value whose shown
  // text is empty.
  if (value.empty() && !field.quoted) return Found(Finding::Kind::EmptyField);
  // Only the shown part is converted; a long field stays cheap.
  Finding f = Found(Finding::Kind::Value);
  // At most 164 bytes are decoded, enough for forty characters of four bytes each, and VisibleText
  // keeps forty characters of the result.
  f.shown = VisibleText(decode(value.substr(0, kShownCharacters * 4 + 4)), kShownCharacters);
  return f;
}

CharacterNote StageFieldReader::NoteOf(const FieldMark& mark) const {
  const std::string_view value = raw(mark);
  // Plain ASCII with no control character has nothing to name: most fields stop here.
  if (std::all_of(value.begin(), value.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x7F;
      }))
    return {};
  // Notes unusual characters for messages, from the same limited prefix describe() uses.
  return NoteCharacters(decode(value.substr(0, kShownCharacters * 4 + 4)));
}

std::optional<EncodingNote> StageFieldReader::encodingNote() const {
  // Only a code page 932 reading that was not of a wide encoding can have looked like another
  // encoding.
  if (encoding_ != Encoding::Cp932 || wide_ != WideEncoding::None) return std::nullopt;
  return Cp932LooksOtherwise(bytes_);
}

std::string_view StageFieldReader::trim(std::string_view s) {
  while (!s.empty() && IsBlank(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  while (!s.empty() && IsBlank(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  return s;
}

// Every failure passes through here. The position is that of the field being read (last_.start),
// and lastFailed_ is set. It always returns false, so a Read* can return its result directly.
bool StageFieldReader::fail(FieldErrorKind kind, const Expectation& expected, Finding found) {
  error_.kind = kind;
  error_.position = positionAt(last_.start);
  error_.offset = last_.start;
  error_.expected = expected;
  error_.found = std::move(found);
  lastFailed_ = true;
  return false;
}

// For a field that was read but holds the wrong thing: its shown value and its character note go
// into the finding.
bool StageFieldReader::failField(FieldErrorKind kind, const Expectation& expected, const RawField& field) {
  Finding found = describe(field);
  found.note = NoteOf(field);
  return fail(kind, expected, std::move(found));
}

// Called when a field meets the end of bytes that were cut short. A read error is reported with
// its errno; otherwise the file was over the size limit.
bool StageFieldReader::failCut(const Expectation& expected) {
  if (cut_ == Cut::ReadError) {
    Finding found = Found(Finding::Kind::ReadError);
    found.error = readError_;
    return fail(FieldErrorKind::ReadError, expected, std::move(found));
  }
  return fail(FieldErrorKind::FileTooLarge, expected, Found(Finding::Kind::FileTooLarge));
}

// Once ReadList has set a list, fields come from it. Otherwise next() skips blanks, records where
// the field starts, finds its end and moves pos_ past its separator. A failure leaves pos_ at the
// field's first non-blank byte.
bool StageFieldReader::next(const Expectation& expected) {
  if (list_) return nextListed(expected);
  // Filled in place: copying a just-written field costs more than the rest of a short read.
  RawField& field = last_;
  const std::size_t n = bytes_.size();
  skipBlanks();
  lastFailed_ = false;
  field.start = pos_;
  field.literal = nullptr;
  // A UTF-16 or UTF-32 file cannot be split byte by byte, so every read fails, reported at the
  // start of the file.
  if (wide_ != WideEncoding::None) {
    field.start = cursorStart_;
    Finding found = Found(Finding::Kind::Wide);
    found.wide = wide_;
    return fail(FieldErrorKind::WideEncoding, {Expect::ByteEncoding, {}, {}}, std::move(found));
  }
  // Running out of bytes is end of file, unless the bytes were cut; then the cut is the reason.
  if (pos_ >= n) {
    if (cut_ != Cut::None) return failCut(expected);
    return fail(FieldErrorKind::EndOfFile, expected, Found(Finding::Kind::EndOfFile));
  }
  const std::size_t start = pos_;
  std::size_t p = pos_;
  // A quoted field runs to the next double quote, so a quote cannot appear inside it. Its value
  // leaves out both quotes and keeps its blanks.
  if (bytes_[p] == '"') {
    field.quoted = true;
    field.begin = ++p;
    const char* const d = bytes_.data();
    const std::size_t limit = std::min(n, field.begin + kMaxFieldBytes);
    while (p < limit && d[p] != '"' && d[p] != '\0') ++p;
    if (p < n && d[p] == '\0') return fail(FieldErrorKind::NulByte, expected, Found(Finding::Kind::NulByte));
    // The scan stopped at the length limit on a byte that is neither a quote nor NUL, so the field
    // is too long.
    if (p < n && d[p] != '"') return fail(FieldErrorKind::TooLong, expected, Found(Finding::Kind::FieldTooLong));
    // The quote is never closed. The cut is the reason if there was one; otherwise the field fails
    // as UnclosedQuote, expecting a closing quote.
    if (p >= n) {
      if (cut_ != Cut::None) return failCut(expected);
      return fail(FieldErrorKind::UnclosedQuote, {Expect::ClosingQuote, {}, {}}, Found(Finding::Kind::EndOfFile));
    }
    field.end = p++;
    while (p < n && IsBlank(static_cast<unsigned char>(bytes_[p]))) ++p;
    // Only blanks may stand between the closing quote and the separator. Anything else is shown as
    // written, such as "abc"def with its quotes, up to 160 bytes or the next separator.
    if (p < n && !IsSeparator(static_cast<unsigned char>(bytes_[p]))) {
      std::size_t e = p;
      while (e < n && e - start < 4 * kShownCharacters && !IsSeparator(static_cast<unsigned char>(bytes_[e])))
        ++e;
      // Shown as written, its own quotes included.
      Finding found = Found(Finding::Kind::Written);
      found.shown = VisibleText(decode(std::string_view(bytes_).substr(start, e - start)), kShownCharacters);
      return fail(FieldErrorKind::TextAfterQuote, {Expect::SeparatorAfterQuote, {}, {}}, std::move(found));
    }
  } else {
    field.quoted = false;
    field.begin = p;
    const char* const d = bytes_.data();
    const std::size_t limit = std::min(n, field.begin + kMaxFieldBytes);
    while (p < limit && !kEndsUnquoted[static_cast<unsigned char>(d[p])]) ++p;
    if (p < n && d[p] == '\0') return fail(FieldErrorKind::NulByte, expected, Found(Finding::Kind::NulByte));
    // The scan stopped at the length limit on some other byte, so the field is too long.
    if (p < n && !IsSeparator(static_cast<unsigned char>(d[p])))
      return fail(FieldErrorKind::TooLong, expected, Found(Finding::Kind::FieldTooLong));
    // An unquoted field that runs into the end of cut bytes may be incomplete, so it is refused.
    // At a real end of file, the end simply closes the field.
    if (p >= n && cut_ != Cut::None) return failCut(expected);
    field.end = p;
    // Trailing blanks are dropped; leading ones were skipped before the field started.
    while (field.end > field.begin && IsBlank(static_cast<unsigned char>(bytes_[field.end - 1])))
      --field.end;
  }
  // Consume the separator; CR LF is one line end.
  if (p < n) {
    if (bytes_[p] == '\r' && p + 1 < n && bytes_[p + 1] == '\n') ++p;
    ++p;
  }
  // At the end of the bytes there is no separator, so pos_ stays at the end and the next call
  // reports end of file.
  pos_ = p;
  return true;
}

template <typename T>
StageFieldReader::Number StageFieldReader::parseNumber(std::string_view s, T& out) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t mantissaStart = i;
  std::size_t intDigits = 0, fracDigits = 0;
  while (i < n && IsDigit(s[i])) ++i, ++intDigits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && IsDigit(s[i])) ++i, ++fracDigits;
  }
  if (intDigits + fracDigits == 0) return Number::NotANumber;
  long long exponent = 0;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
    std::size_t expDigits = 0;
    while (i < n && IsDigit(s[i])) {
      // Exponent digits past the cap are still consumed but no longer grow the value, so a long
      // exponent cannot overflow; the order check below treats it as huge either way.
      if (exponent < 1000000) exponent = exponent * 10 + (s[i] - '0');
      ++i, ++expDigits;
    }
    if (expDigits == 0) return Number::NotANumber;
    if (expNegative) exponent = -exponent;
  }
  if (i != n) return Number::NotANumber;

  // A plain whole number short enough to be exact in T needs no decimal conversion: this is
  // what nearly every field of a stage holds.
  constexpr std::size_t kExactDigits = sizeof(T) == sizeof(float) ? 7 : 15;
  // This path takes sign and digits only, with no point or exponent. "-0" gives negative zero
  // here, and callers add zero to clear it.
  if (mantissaStart + intDigits == n && intDigits <= kExactDigits) {
    std::uint64_t whole = 0;
    for (std::size_t d = mantissaStart; d < n; ++d) whole = whole * 10 + static_cast<unsigned>(s[d] - '0');
    const T value = static_cast<T>(whole);
    out = negative ? -value : value;
    return Number::Ok;
  }

  // The decimal order of the first significant digit keeps huge exponents away from the
  // conversion: beyond every destination's range, or too small to be anything but zero.
  long long order = 0;
  bool significant = false;
  std::size_t k = mantissaStart;
  for (std::size_t d = 0; d < intDigits; ++d, ++k) {
    if (s[k] != '0') {
      // "120e2": the first digit is significant and there are three integer digits, so order = 3 -
      // 0 - 1 + 2 = 4, which is 1.2e4.
      order = static_cast<long long>(intDigits - d) - 1 + exponent;
      significant = true;
      break;
    }
  }
  if (!significant) {
    k = mantissaStart + intDigits + 1;  // past the decimal point
    for (std::size_t d = 0; d < fracDigits; ++d, ++k) {
      if (s[k] != '0') {
        // "0.05e3": the integer digit is zero and the first nonzero fraction digit is at index 1,
        // so order = -1 - 1 + 3 = 1, which is 50.
        order = -static_cast<long long>(d) - 1 + exponent;
        significant = true;
        break;
      }
    }
  }
  const T zero = negative ? -T(0) : T(0);
  // All zeros, or an order below -400, reads as a signed zero; an order above 400 is past any
  // double's range.
  if (!significant || order < -400) {
    out = zero;
    return Number::Ok;
  }
  if (order > 400) return Number::TooBig;

  // Converted as written (from_chars takes no '+'); the checks above keep the exponent
  // small enough to be read exactly.
  const char* const first = s.data() + (negative ? mantissaStart - 1 : mantissaStart);
  const char* const last = s.data() + n;
  T value{};
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  // Out of range means overflow when the order is positive and underflow to zero otherwise. "1e39"
  // as a float passes the 400 check, then from_chars rejects it, so it is TooBig.
  if (ec == std::errc::result_out_of_range) {
    if (order > 0) return Number::TooBig;
    out = zero;
    return Number::Ok;
  }
  // Anything left unparsed, or a value that is not finite, counts as not a number.
  if (ec != std::errc() || ptr != last || !std::isfinite(value))
    return Number::NotANumber;
  out = value;
  return Number::Ok;
}

bool StageFieldReader::ReadText(std::string& out) {
  if (!next(kExpectText)) return false;
  // The raw field is decoded as it stands: an unquoted field has lost its outer blanks in next(),
  // while a quoted one keeps them.
  decodeInto(raw(last_), out);
  return true;
}

bool StageFieldReader::ReadLoose(LooseValue& out) {
  if (!next(kExpectLoose)) return false;
  const RawField& field = last_;
  // An empty unquoted field gives a default-constructed LooseValue.
  if (!field.quoted && raw(field).empty()) {
    out = LooseValue();
    return true;
  }
  // Quoted text that reads as a number takes that number, as the game would use it; the
  // blanks a quoted field keeps do not stop it ("" and "abc" stay text).
  const std::string_view value = raw(field);
  double number = 0.0;
  switch (parseNumber(field.quoted ? trim(value) : value, number)) {
    case Number::Ok:
      out = LooseValue::Number(number + 0.0);  // "-0" is plain 0
      return true;
    case Number::TooBig:
      // A number past double's range is refused rather than kept as text.
      return failField(FieldErrorKind::OutOfRange, kExpectDouble, field);
    case Number::NotANumber:
      break;
  }
  // Text keeps the untrimmed value.
  out = LooseValue::Text(decode(value));
  return true;
}

// Reads a whole number within [low, high] into a double; ReadU8, ReadI16 and ReadI32 cast it after
// this check. A blank field reads as 0.
bool StageFieldReader::readWhole(double low, double high, const Expectation& expected, double& out) {
  if (!next(expected)) return false;
  const RawField& field = last_;
  const std::string_view value = trim(raw(field));
  if (value.empty()) {
    out = 0.0;
    return true;
  }
  // Most fields are a few plain digits: read them directly, with the same range check.
  {
    const bool negative = value[0] == '-';
    const std::size_t first = negative || value[0] == '+' ? 1 : 0;
    // Nine digits after the sign fit an int64 with room to spare, so no overflow check is needed.
    // A point, an exponent or any other character ends the loop early and falls through to
    // parseNumber. "-12" gives -12; "+" alone is too short and goes to parseNumber, which calls it
    // not a number.
    if (value.size() > first && value.size() - first <= 9) {
      std::int64_t whole = 0;
      std::size_t k = first;
      for (; k < value.size() && IsDigit(value[k]); ++k) whole = whole * 10 + (value[k] - '0');
      if (k == value.size()) {
        const double d = static_cast<double>(negative ? -whole : whole);
        if (d < low || d > high) return failField(FieldErrorKind::OutOfRange, expected, field);
        out = d;
        return true;
      }
    }
  }
  double d = 0.0;
  switch (parseNumber(value, d)) {
    case Number::NotANumber:
      return failField(FieldErrorKind::NotANumber, expected, field);
    case Number::TooBig:
      return failField(FieldErrorKind::OutOfRange, expected, field);
    case Number::Ok:
      break;
  }
  // "2.0" and "1e2" pass as 2 and 100; "1.5" fails as not whole.
  if (d != std::trunc(d)) return failField(FieldErrorKind::NotWhole, expected, field);
  if (d < low || d > high) return failField(FieldErrorKind::OutOfRange, expected, field);
  out = d + 0.0;  // no negative zero
  return true;
}

bool StageFieldReader::ReadU8(std::uint8_t& out) {
  double d;
  if (!readWhole(0, 255, kExpectU8, d)) return false;
  out = static_cast<std::uint8_t>(d);
  return true;
}

bool StageFieldReader::ReadI16(std::int16_t& out) {
  double d;
  if (!readWhole(-32768, 32767, kExpectI16, d)) return false;
  out = static_cast<std::int16_t>(d);
  return true;
}

bool StageFieldReader::ReadI32(std::int32_t& out) {
  double d;
  if (!readWhole(-2147483648.0, 2147483647.0, kExpectI32, d)) return false;
  out = static_cast<std::int32_t>(d);
  return true;
}

// A blank field reads as 0, and only overflow of float's range is refused; kExpectSingle has no
// bounds to print.
bool StageFieldReader::ReadSingle(float& out) {
  if (!next(kExpectSingle)) return false;
  const RawField& field = last_;
  const std::string_view value = trim(raw(field));
  if (value.empty()) {
    out = 0.0f;
    return true;
  }
  float f = 0.0f;
  switch (parseNumber(value, f)) {
    case Number::NotANumber:
      return failField(FieldErrorKind::NotANumber, kExpectSingle, field);
    case Number::TooBig:
      return failField(FieldErrorKind::OutOfRange, kExpectSingle, field);
    case Number::Ok:
      break;
  }
  out = f + 0.0f;  // no negative zero
  return true;
}

// Replays list_ from listAt_ with edit_ applied on the fly, leaving the list itself unchanged.
// Insert at i yields the inserted mark at i and the list's fields one place later. Remove at i
// skips list field i. Join at i yields the inserted mark in place of fields i and i+1, so Join at
// 2 reads 0, 1, inserted, 4, 5.
bool StageFieldReader::nextListed(const Expectation& expected) {
  const std::vector<FieldMark>& fields = list_->fields;
  std::size_t at = listAt_;
  lastFailed_ = false;
  const FieldMark* field = nullptr;
  switch (edit_.op) {
    case Edit::Op::None:
      break;
    case Edit::Op::Insert:
      if (at == edit_.at) field = &edit_.inserted;
      else if (at > edit_.at) --at;
      break;
    case Edit::Op::Remove:
      if (at >= edit_.at) ++at;
      break;
    case Edit::Op::Join:
      if (at == edit_.at) field = &edit_.inserted;
      else if (at > edit_.at) ++at;
      break;
  }
  if (!field && at < fields.size()) field = &fields[at];
  // Past the list's end, the failure that ended the cut is repeated at its offset, with this
  // call's expectation.
  if (!field) {
    last_ = {};
    last_.start = list_->endOffset;
    return fail(list_->endKind, expected, list_->endFound);
  }
  // listAt_ counts the fields handed out, with edited positions included.
  ++listAt_;
  last_ = *field;
  return true;
}

// Splits the whole file from cursorStart_, after any mark, into field marks, reading until next()
// fails, and keeps that failure as the list's end. The reading position, last field, failed flag
// and error are saved and restored, so reads already under way are unaffected.
StageFieldReader::FieldList StageFieldReader::CutAll() {
  FieldList list;
  const std::size_t pos = pos_;
  const FieldMark last = last_;
  const bool lastFailed = lastFailed_;
  const FieldError error = error_;
  pos_ = cursorStart_;
  while (next({})) list.fields.push_back(last_);
  list.endKind = error_.kind;
  list.endFound = error_.found;
  list.endOffset = last_.start;
  pos_ = pos;
  last_ = last;
  lastFailed_ = lastFailed;
  error_ = error;
  return list;
}

// Only the list's address is kept, so the list must outlive the reads that replay it. from is the
// index of the next field to hand out, counted with the edit applied.
void StageFieldReader::ReadList(const FieldList& list, const Edit& edit, std::size_t from) {
  list_ = &list;
  edit_ = edit;
  listAt_ = from;
}

}  // namespace tovarin
