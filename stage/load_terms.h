#pragma once
// What a field was expected to hold and what was found in its place, as data: each language
// words them from these (stage/load_words.h), so no sentence is ever taken apart again.
#include <cstdint>
#include <string>

#include "stage/character_note.h"
#include "stage/encoding_note.h"

namespace tovarin {

// Where something lies in a stage file: 1-based line and column (columns in characters), and
// the byte offset from the start of the file.
struct Place {
  int line = 0;
  int column = 0;
  std::size_t offset = 0;

  friend bool operator==(const Place&, const Place&) = default;
};

struct Expectation {
  enum class Kind : std::uint8_t {
    Nothing,        // a field read only to cut the file, with no destination
    Text,
    NumberOrText,
    Number,         // a single: its bounds in digits say nothing a stage needs
    WholeNumber,    // from `low` to `high`
    NumberInRange,  // from `low` to `high` (a loose field's double)
    NumberNotText,
    SpriteType,
    ObjectCount,
    AtMostTenObjects,
    AtMostHundredSlots,
    StepsThenEnd,
    MotionKind,
    ClosingQuote,
    SeparatorAfterQuote,
    ReadableFile,
    ByteEncoding,  // a file saved as UTF-8 or code page 932
  };
  Kind kind = Kind::Nothing;
  std::string low, high;  // the bounds as numerals, language-neutral

  friend bool operator==(const Expectation&, const Expectation&) = default;
};

struct Finding {
  enum class Kind : std::uint8_t {
    Value,        // the field as written: `shown`, worded in double quotes
    EmptyField,   // an unquoted field with nothing in it
    Written,      // the bytes around a misplaced quote, shown as they are (their quotes included)
    EndOfFile,
    NulByte,
    FieldTooLong,
    FileTooLarge,
    ReadError,    // `error` is the errno of the read that failed
    Wide,         // `wide` names the encoding
    NoFileName,
    NoSuchFile,
    NotPermitted,
    Folder,
    Pipe,
    Device,
    Socket,
    NotRegular,
    OpenError,    // `error` is the errno of the open that failed
    ObjectBeyondTable,  // object `object` of a count of `count`
  };
  Kind kind = Kind::EndOfFile;
  std::string shown;   // Value, Written: decoded, invisible characters made visible, shortened
  CharacterNote note;  // Value: its full-width or invisible characters
  int error = 0;
  WideEncoding wide = WideEncoding::None;
  int object = 0, count = 0;

  friend bool operator==(const Finding&, const Finding&) = default;
};

}  // namespace tovarin
