#pragma once
// Why a stage file did not load: the message box text and where and why reading stopped.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tovarin {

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
  std::string found;     // the field as written, or e.g. "end of file", "a folder"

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

}  // namespace tovarin
