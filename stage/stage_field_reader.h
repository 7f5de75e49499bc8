#pragma once
// Reads the fields of a stage file front to back, one destination type per call.
//
// Field syntax:
//  - A field ends at a comma or a line end; CR LF, a lone LF and a lone CR each end a line.
//  - Blanks and tabs in front of a field are skipped; trailing blanks and tabs before the
//    separator are dropped too.
//  - A field that opens with a double quote runs to the next double quote and may hold
//    commas and line ends. After the closing quote only blanks or tabs may come before the
//    separator: other text there is refused rather than silently dropped, since it almost
//    always means a quote in the wrong place.
//  - Any other field runs to the next separator; a double quote inside it is an ordinary
//    character.
//  - An empty field reads as empty text, as 0, or as the empty loose value. Only blanks left
//    before the end of the file count as no field at all (end of file).
//  - Numbers: optional + or -, digits with an optional decimal point, optional exponent
//    (1e3, 2.5E-1). Whole-number destinations refuse a fraction instead of rounding it: a
//    stage maker who writes 2.5 hit points has made a mistake worth hearing about. Text where
//    a number is due is refused. A quoted number is accepted by the typed number fields,
//    and by a loose field, which reads other quoted text as text.
//  - A NUL byte inside a field is refused: such a file is binary data, not a stage.
//  - "found" shows a tab as <TAB> and other invisible characters as <U+XXXX>, and a field
//    that fails carries a note naming its full-width (全角) or invisible characters.
//
// Encoding: a file that is valid UTF-8 as a whole is read as UTF-8, any other as code page
// 932; a UTF-8 byte-order mark in front is skipped in both (and named in front of the other). Separators, blanks and quotes are single bytes below
// 0x40 in both, so fields are cut byte by byte and only then converted. Bytes that are not
// valid code page 932 become U+FFFD. A UTF-16 or UTF-32 file (by its byte-order mark or its NUL
// bytes) is refused at its first field, by the name of its encoding.
//
// A read error part way through the file keeps the bytes read before it: the fields they hold
// read as usual, and the first field that needs more fails with ReadError, so a load names
// the part of the file where reading stopped.
//
// Bounds: only the first kMaxFileBytes of a file are read into memory (a field that would need
// more fails), and one field holds at most kMaxFieldBytes. A real stage is a few kilobytes; the
// largest sensible one (ten objects of 100 steps and six long messages) stays far below both.
//
// Positions are 1-based lines and columns; a column counts characters of the decoded line
// (a double-byte code page 932 character or a UTF-8 sequence is one column, a tab is one).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include "core/loose_value.h"
#include "stage/character_note.h"
#include "stage/encoding_note.h"
#include "stage/load_terms.h"

namespace tovarin {

struct FieldPosition {
  int line = 0;
  int column = 0;

  friend bool operator==(const FieldPosition&, const FieldPosition&) = default;
};

enum class FieldErrorKind {
  EndOfFile,       // no field is left
  NotANumber,      // text where a number is due
  NotWhole,        // a fraction in a whole-number field
  OutOfRange,      // a number that does not fit its destination
  NulByte,         // a NUL byte inside the field
  TooLong,         // a field longer than kMaxFieldBytes
  UnclosedQuote,   // the file ends inside a quoted field
  TextAfterQuote,  // something other than the separator follows a closing quote
  FileTooLarge,    // a field needed past kMaxFileBytes
  ReadError,       // a field needed past the point where reading the file failed
  WideEncoding,    // the file is UTF-16 or UTF-32, which stage files are not
};

// A stage file as the safe open read it: what it held, or why it was not opened. Two reads
// that give equal values saw the same version of the file.
struct StageFileContents {
  bool opened = false;
  Finding whyNot;         // when not opened: no such file, a folder, a pipe, ...
  bool missing = false;   // not opened because nothing has that name
  std::string bytes;      // at most kMaxFileBytes of them
  bool tooLarge = false;  // the file held more than that
  int readError = 0;      // reading stopped early: the errno of the read that failed

  friend bool operator==(const StageFileContents&, const StageFileContents&) = default;
};

struct FieldError {
  FieldErrorKind kind = FieldErrorKind::EndOfFile;
  FieldPosition position;
  std::size_t offset = 0;  // of the field, in the file's bytes
  Expectation expected;    // e.g. a whole number from -32768 to 32767
  Finding found;           // the field as written (with its characters' note) or e.g. the end of the file
};

class StageFieldReader {
 public:
  enum class Encoding { Utf8, Cp932 };

  static constexpr std::size_t kMaxFieldBytes = 64 * 1024;
  static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

  // Reads up to `size` bytes of the open file `fd` into `buffer` as ::read does: the count,
  // 0 at the end, -1 with errno set on failure.
  using ReadFunction = std::function<long(int fd, char* buffer, std::size_t size)>;

  // Opens a stage file and reads it (up to kMaxFileBytes) into memory, closing it again.
  // Only a regular file is opened, and nothing waits: a FIFO, device or folder is refused
  // before it is opened. On failure `whyNot` says what was found (a folder, ...).
  // `read` stands in for ::read (tests put faults in with it).
  static std::unique_ptr<StageFieldReader> Open(const std::string& path, Finding& whyNot,
                                                const ReadFunction& read = {});
  // The same reading, kept as a value: the loader reads exactly these bytes later, and a
  // follower of the file compares them with the version it saw before.
  static StageFileContents ReadFile(const std::string& path, const ReadFunction& read = {});
  // Reads the fields of a file read earlier (which must have opened).
  explicit StageFieldReader(const StageFileContents& file);

  // Reads fields from bytes in memory (at most kMaxFileBytes of them are used).
  explicit StageFieldReader(std::string_view bytes);
  ~StageFieldReader();
  StageFieldReader(const StageFieldReader&) = delete;
  StageFieldReader& operator=(const StageFieldReader&) = delete;

  // Each reads the next field; on failure the destination is unchanged and error() tells why.
  bool ReadText(std::string& out);
  bool ReadLoose(LooseValue& out);
  bool ReadU8(std::uint8_t& out);
  bool ReadI16(std::int16_t& out);
  bool ReadI32(std::int32_t& out);
  bool ReadSingle(float& out);

  // Where a field was found in the bytes; cheap to keep, turned into a position or a
  // description only when one is wanted (mostly when a load fails).
  struct FieldMark {
    std::size_t start = 0;  // the first byte after the blanks in front
    std::size_t begin = 0;  // the value's bytes, quotes excluded
    std::size_t end = 0;
    bool quoted = false;
    const char* literal = nullptr;  // a field put in to try a repair: its value, not the bytes'
  };

  const FieldError& error() const { return error_; }
  // Where the field last read (or tried) starts, and how it was written, for diagnostics.
  // After a failed read the description is the failure's own (error().found).
  FieldPosition lastPosition() const { return positionAt(last_.start); }
  Finding lastFound() const { return lastFailed_ ? error_.found : describe(last_); }
  // The field last read, to be described later (valid only after a successful read).
  const FieldMark& lastMark() const { return last_; }
  FieldPosition PositionOf(const FieldMark& mark) const { return positionAt(mark.start); }
  // The field as written: its value shown (no note), or an empty field.
  Finding Describe(const FieldMark& mark) const { return describe(mark); }
  // Where the next field will start (blanks in front of it skipped).
  FieldPosition NextPosition();
  std::size_t NextOffset() {
    skipBlanks();
    return pos_;
  }
  // Reads again from a field read earlier.
  void Rewind(const FieldMark& mark) { pos_ = mark.start; }
  // The characters of a field that need naming (see CharacterNote); none for most fields.
  CharacterNote NoteOf(const FieldMark& mark) const;

  // Every field from the start of the file, cut once, and how the list ends: trying a repair
  // reads this list again with one field put in or taken out, without cutting the bytes again.
  struct FieldList {
    std::vector<FieldMark> fields;
    FieldErrorKind endKind = FieldErrorKind::EndOfFile;
    Finding endFound;
    std::size_t endOffset = 0;
  };
  FieldList CutAll();
  struct Edit {
    // Join: the field at `at` is read as `inserted` and the one after it is dropped.
    enum class Op { None, Insert, Remove, Join };
    Op op = Op::None;
    std::size_t at = 0;  // the index of the field inserted, removed or joined
    FieldMark inserted;
  };
  // From now on every read takes the next field of `list` (kept by the caller) with `edit`
  // made to it, starting at index `from` of the edited list.
  void ReadList(const FieldList& list, const Edit& edit, std::size_t from);
  // The index in the edited list of the field the next read takes.
  std::size_t listIndex() const { return listAt_; }
  // Back to reading the bytes, from where they were left.
  void ReadBytes() { list_ = nullptr; }
  // A field's bytes as written (quotes excluded), not converted.
  std::string_view Raw(const FieldMark& mark) const { return raw(mark); }
  // The file's bytes as read (offsets in marks count from their start).
  std::string_view Bytes() const { return bytes_; }

  Encoding encoding() const { return encoding_; }
  WideEncoding wide() const { return wide_; }
  // For a file read as code page 932: the first line that looks like another encoding, and a
  // UTF-8 byte-order mark in front.
  std::optional<EncodingNote> encodingNote() const;

 private:
  using RawField = FieldMark;
  enum class Number { Ok, NotANumber, TooBig };

  // Why the bytes end before the source does, if they do.
  enum class Cut { None, TooLarge, ReadError };

  void init();
  bool failCut(const Expectation& expected);  // a field runs into where the bytes were cut
  bool next(const Expectation& expected);  // the field read is last_
  bool fail(FieldErrorKind kind, const Expectation& expected, Finding found);
  bool readWhole(double low, double high, const Expectation& expected, double& out);
  void skipBlanks();
  FieldPosition positionAt(std::size_t offset) const;
  bool nextListed(const Expectation& expected);
  std::string_view raw(const RawField& field) const;
  std::string decode(std::string_view raw) const;
  void decodeInto(std::string_view raw, std::string& out) const;
  Finding describe(const RawField& field) const;
  bool failField(FieldErrorKind kind, const Expectation& expected, const RawField& field);
  static std::string_view trim(std::string_view s);
  template <typename T>
  static Number parseNumber(std::string_view s, T& out);

  std::string bytes_;
  Cut cut_ = Cut::None;
  int readError_ = 0;  // the errno of the read that failed
  Encoding encoding_ = Encoding::Cp932;
  WideEncoding wide_ = WideEncoding::None;
  std::size_t pos_ = 0;
  const FieldList* list_ = nullptr;
  Edit edit_;
  std::size_t listAt_ = 0;
  // The line and column of byte cursor_, worked out only when a position is asked for:
  // moved forward on demand, and back to cursorStart_ to go backwards.
  std::size_t cursorStart_ = 0;
  mutable std::size_t cursor_ = 0;
  mutable int line_ = 1;
  mutable int column_ = 1;
  FieldError error_;
  FieldMark last_;
  bool lastFailed_ = false;
  struct Converter;
  std::unique_ptr<Converter> converter_;
};

}  // namespace tovarin
