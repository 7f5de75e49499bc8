#pragma once
// Why a stage file did not load: the message box text and where and why reading stopped.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "stage/character_note.h"
#include "stage/encoding_note.h"

namespace tovarin {

// One field put in or taken out with which the whole file loads: where the slip most likely
// began, found by trying each such repair from the failing record (or the one before) up to
// where reading stopped. Op None when no single repair loads the file.
struct Repair {
  enum class Op : std::uint8_t {
    None,
    InsertEnd,    // the 4 that ends an object's steps
    InsertValue,  // a value (in the field `field`)
    Remove,       // the field as written, `value`, read as `field`
    DecimalComma, // `value` is one number written with a decimal comma; `meant` with a point
  };
  Op op = Op::None;
  int line = 0;  // where the value goes or the field to remove starts
  int column = 0;
  std::string field;  // the loader's name of the field at that place: "hit points of object 2"
  int object = 0;     // its object and step, 0 for none
  int step = 0;
  std::string value;  // Remove, DecimalComma: as written, quoted ("an empty field" for none)
  std::string meant;  // DecimalComma: with a decimal point
  // InsertValue: the value fits anywhere from `field` up to `lastField` (the same for one
  // place), which starts at lastLine, lastColumn.
  std::string lastField;
  int lastLine = 0;
  int lastColumn = 0;

  friend bool operator==(const Repair&, const Repair&) = default;
};

// A field as the file gave it: its name, where it starts and how it was written.
struct FieldSeen {
  std::string name;  // "object count"; within a record the short name: "x", "kind", "message 1"
  int step = 0;      // the step it belongs to, 0 for none
  int line = 0;
  int column = 0;
  std::string value;  // as written: 11, "練習", (empty)

  friend bool operator==(const FieldSeen&, const FieldSeen&) = default;
};

struct LoadFailure {
  LoadFailure() = default;
  LoadFailure(std::string message, int line, int column, std::string field, std::string expected, std::string found)
      : message(std::move(message)),
        line(line),
        column(column),
        field(std::move(field)),
        expected(std::move(expected)),
        found(std::move(found)) {}

  // The message box text, chosen by how far reading got.
  std::string message;
  // Where the offending field starts (1-based, columns in characters); 0 when the file
  // could not be opened at all.
  int line = 0;
  int column = 0;
  std::string field;     // e.g. "hit points of object 3"; empty when the file did not open
  std::string expected;  // e.g. "a whole number from -32768 to 32767"
  std::string found;     // the field as written, or e.g. "end of file", "a folder"; with a
                         // note in English on its full-width or invisible characters
  CharacterNote note;    // those characters (for the Japanese)
  // A file read as code page 932 whose lines look like UTF-8 or EUC-JP in places.
  std::optional<EncodingNote> encoding;
  Repair repair;

  // When the object count, not the field itself, is the likely cause: more object records
  // were due than the table holds, or the records ran out before the count was reached.
  enum class CountCause : std::uint8_t { None, MoreThanTen, FileEnds, RatingTableFollows };
  CountCause countCause = CountCause::None;
  FieldSeen objectCount;  // the count field, with countCause
  int objectDue = 0;      // the object that was due
  FieldSeen objectAt;     // where that object was due (line and column)

  // The values of the failing record that were read before the failure, so that a value
  // missing further up (which shifts every later one) can be seen. When the failure lies
  // in object 1 the head comes too, since a value missing there surfaces only here.
  std::string record;  // "the head", "object 2", "the rating table"; empty for none
  std::vector<FieldSeen> readSoFar;
  std::vector<FieldSeen> headRead;  // with object 1 only

  // What the repair says, "a 4 to end object 1's steps seems to be missing" (its place is
  // repair.line and repair.column); empty when there is none. In Japanese, for the details box.
  std::string Suggestion() const;
  std::string SuggestionJapanese() const;
  // The encoding note as one line; empty when there is none.
  std::string EncodingWarning() const;
  std::string EncodingWarningJapanese() const;

  // A short readable paragraph in the format table's English terms, hints included.
  std::string Details() const;
  // The hints alone, one line each, in English (the stage tool prints these).
  std::vector<std::string> Hints() const;
  // The same in Japanese, with the help file's names of the fields, for the
  // details section of the message box.
  std::string DetailsJapanese() const;
  std::vector<std::string> HintsJapanese() const;
  // Its parts in Japanese, each as DetailsJapanese() gives it.
  std::string FieldJapanese() const;
  std::string ExpectedJapanese() const;
  std::string FoundJapanese() const;

  friend bool operator==(const LoadFailure&, const LoadFailure&) = default;
};

// What a load that succeeded still has to say about the file.
struct LoadNotes {
  std::optional<EncodingNote> encoding;
  // What follows the last object reads as one more object record: the count is one short.
  FieldSeen extraObject;  // line 0 when not
  int objectCount = 0;

  struct Line {
    int line = 0;
    int column = 0;
    std::string text;
  };
  std::vector<Line> Warnings() const;
  std::vector<Line> WarningsJapanese() const;
};

// The character note as the English "found" carries it: "full-width (全角) digits: 20 was
// meant, in half-width (半角) characters".
std::string CharacterNoteText(const CharacterNote& note);

}  // namespace tovarin
