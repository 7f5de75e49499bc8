#pragma once
// Why a stage file did not load, and what a load that succeeded still has to say, as records:
// where, which field, what was expected and found, the likely repair with its edit, the
// encoding, the object count behind it. Each language words them (stage/load_words.h).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "stage/encoding_note.h"
#include "stage/load_terms.h"
#include "stage/stage_fields.h"

namespace tovarin {

// The one change with which the whole file loads and reads as a stage is meant to, offered
// only when it is clearly the likely meaning: a field put in or taken out from the failing
// record (or the one before) up to where reading stopped, or a slip of writing mended where
// it stands. Op None when no change, or more than one, would do.
struct Repair {
  enum class Op : std::uint8_t {
    None,
    InsertEnd,    // the 4 that ends an object's steps
    InsertValue,  // a value (in the field `field`)
    Remove,       // the field as written, `value`, read as `field`
    DecimalComma, // `written` is one number written with a decimal comma; `meant` with a point
    // The slips below are mended on their lines: `written` is the first such line as written,
    // `meant` as mended, `moreLines` how many other lines the same edit mends.
    ThousandsSeparator,  // "1,000" for 1000
    QuoteText,           // a title or message (`field`) holding a comma, written without quotes
    StraightQuotes,      // a text in curly quotes (“…”) for straight ones
    HalfWidth,           // full-width digits, 、，－ or spaces among the numbers
    RemoveComment,       // comment lines ('… or #…) or comments at a line's end
    RemoveHeader,        // a line pasted above the title
    DropPercent,         // "90%" for a threshold of 90
    // One value too many somewhere in one step (`field`), but which of them cannot be told:
    // no edit is carried, the maker chooses.
    RemoveWithinStep,
  };
  Op op = Op::None;
  int line = 0;  // where the value goes or the field to remove starts
  int column = 0;
  FieldId field{};  // the loader's field at that place
  Finding value;    // Remove: the field as written (a value or an empty field)
  std::string written, meant;  // DecimalComma: "60,5" and "60.5"; the slips mended on their lines
  int moreLines = 0;
  // InsertValue: the value fits anywhere from `field` up to `lastField` (the same for one
  // place), which starts at lastLine, lastColumn.
  FieldId lastField{};
  int lastLine = 0;
  int lastColumn = 0;

  // The change to the file's bytes: at byte `offset`, `removed` gives way to `inserted`.
  // For InsertValue the inserted bytes hold an empty field: its value is the maker's to write;
  // RemoveWithinStep carries none (see complete()).
  struct Edit {
    std::size_t offset = 0;
    std::string removed;
    std::string inserted;
    friend bool operator==(const Edit&, const Edit&) = default;
  };
  Edit edit;

  // Whether the value missing fits anywhere within one step (and is shown at its start).
  bool withinOneStep() const {
    return op == Op::InsertValue && field.inStep() && lastField.inStep() && lastField.number == field.number &&
           lastField.step == field.step;
  }

  // Whether making the edit gives the stage that was meant, with nothing left for the maker
  // to write or choose: what `check --fix` applies.
  bool complete() const { return op != Op::None && op != Op::InsertValue && op != Op::RemoveWithinStep; }

  friend bool operator==(const Repair&, const Repair&) = default;
};

// A field as the file gave it: which it was read as, where it starts and how it was written.
struct FieldSeen {
  FieldId field{};
  int line = 0;
  int column = 0;
  std::size_t offset = 0;
  Finding value;  // a value (shown) or an empty field
  bool quoted = false;

  friend bool operator==(const FieldSeen&, const FieldSeen&) = default;
};

struct LoadFailure {
  // Where reading stood, which chooses the message: before and during the open, in the head,
  // from the first object record on.
  enum class Phase : std::uint8_t { Open, Head, Objects };
  Phase phase = Phase::Open;
  // The message box text, the game's own words for the phase (with the object number).
  std::string message;
  // Where the offending field starts (1-based, columns in characters, offset in bytes); 0 when
  // the file could not be opened at all.
  int line = 0;
  int column = 0;
  std::size_t offset = 0;
  std::optional<FieldId> field;  // none when the file did not open
  Expectation expected;
  Finding found;  // the field as written (with its characters' note), or what stood in its way
  // A file read as code page 932 whose lines look like UTF-8 or EUC-JP in places.
  std::optional<EncodingNote> encoding;
  Repair repair;

  // When the object count, not the field itself, is the likely cause: more object records
  // were due than the table holds, or the records ran out before the count was reached.
  enum class CountCause : std::uint8_t { None, MoreThanTen, FileEnds, RatingTableFollows };
  CountCause countCause = CountCause::None;
  FieldSeen objectCount;  // the count field, with countCause
  int objectDue = 0;      // the object that was due
  Place objectAt;         // where that object was due

  // The values of the failing record that were read before the failure, so that a value
  // missing further up (which shifts every later one) can be seen. When the failure lies
  // in object 1 the head comes too, since a value missing there surfaces only here.
  enum class Record : std::uint8_t { None, Head, Object, RatingTable };
  Record record = Record::None;
  int recordObject = 0;  // with Record::Object
  std::vector<FieldSeen> readSoFar;
  std::vector<FieldSeen> headRead;  // with object 1 only

  // The whole failure as the stage tool's English and as the message box's details section.
  std::string Details() const;
  std::string DetailsJapanese() const;

  friend bool operator==(const LoadFailure&, const LoadFailure&) = default;
};

// What a load that succeeded still has to say about the file.
struct LoadNotes {
  std::optional<EncodingNote> encoding;
  // What follows the last object reads as one more object record: the count is one short.
  Place extraObject;  // line 0 when not
  int objectCount = 0;

  // A value that loads but plays otherwise than written: a fraction of a bullet slot plays
  // as the whole slots below it, a fire interval below 0 as 0 (a shot every tick).
  struct PlaysAs {
    enum class Why : std::uint8_t { FractionOfWhole, BelowZero };
    Why why = Why::FractionOfWhole;
    FieldId field{};
    Place at;
    std::string written;  // as the file has it
    long long plays = 0;  // the value the game plays with

    friend bool operator==(const PlaysAs&, const PlaysAs&) = default;
  };
  std::vector<PlaysAs> playsAs;

  // Worded, each at its place.
  struct Line {
    int line = 0;
    int column = 0;
    std::string text;
  };
};

}  // namespace tovarin
