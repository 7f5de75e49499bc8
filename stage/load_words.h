#pragma once
// The loader's records worded, one table per language: English for the stage tool's default
// output, Japanese (with the help file's names of the fields) for the game's details box and
// the tool under a Japanese locale. Each language words every record itself, from the record;
// none is ever made from another's sentence. Plain C++, so that the game, the tool and the
// tests share the very same words without Qt.
#include <string>
#include <vector>

#include "stage/character_note.h"
#include "stage/encoding_note.h"
#include "stage/load_failure.h"
#include "stage/load_terms.h"
#include "stage/stage_fields.h"

namespace tovarin {

class LoadWords {
 public:
  virtual ~LoadWords() = default;

  // "hit points of object 3" / "オブジェクト 3 の耐久力"
  virtual std::string Field(FieldId field) const = 0;
  // The name of the field's kind alone: "hit points" / "耐久力".
  virtual std::string Kind(FieldKind kind) const = 0;
  virtual std::string Expected(const Expectation& expected) const = 0;
  // With the note on its full-width or invisible characters, when it has one.
  virtual std::string Found(const Finding& found) const = 0;
  // "full-width (全角) digits: write 20 in half-width (半角) characters"
  virtual std::string Characters(const CharacterNote& note) const = 0;
  // What the repair says, without its place; empty for none.
  virtual std::string Suggestion(const Repair& repair) const = 0;
  virtual std::string EncodingWarning(const EncodingNote& note) const = 0;
  // What points past the field at the likely cause, one line each.
  virtual std::vector<std::string> Hints(const LoadFailure& failure) const = 0;
  // The whole failure: the field and its place, expected and found, suggestion, encoding, hints.
  virtual std::string Details(const LoadFailure& failure) const = 0;
  virtual std::vector<LoadNotes::Line> Warnings(const LoadNotes& notes) const = 0;
  // Why a followed stage file is looked at a few times a second instead of watched: the
  // errno inotify gave ("the system's limit on watched files is reached (...)").
  virtual std::string PollingReason(int error) const = 0;
};

// English, open to a test that words some part otherwise; the Japanese table is its own file's.
class EnglishLoadWords : public LoadWords {
 public:
  std::string Field(FieldId field) const override;
  std::string Kind(FieldKind kind) const override;
  std::string Expected(const Expectation& expected) const override;
  std::string Found(const Finding& found) const override;
  std::string Characters(const CharacterNote& note) const override;
  std::string Suggestion(const Repair& repair) const override;
  std::string EncodingWarning(const EncodingNote& note) const override;
  std::vector<std::string> Hints(const LoadFailure& failure) const override;
  std::string Details(const LoadFailure& failure) const override;
  std::vector<LoadNotes::Line> Warnings(const LoadNotes& notes) const override;
  std::string PollingReason(int error) const override;

 protected:
  // "sprite type 3", "message 1 \"A\"", "kind (empty)": a value read so far, by its short name.
  virtual std::string NamedValue(const FieldSeen& seen) const;
};

const LoadWords& EnglishWords();
const LoadWords& JapaneseWords();
inline const LoadWords& LoadWordsIn(bool japanese) { return japanese ? JapaneseWords() : EnglishWords(); }

}  // namespace tovarin
