/*
 * Turns a failed stage load and its notes into English text. Details() builds the whole message:
 * the position of the failure, then a suggestion from Suggestion(), the encoding warning and one
 * hint per entry of Hints(). CharacterNoteText words a note about stray characters, and
 * LoadNotes::Warnings gives the encoding note and a possibly short object count as positioned
 * lines.
 */
#include "stage/load_failure.h"

namespace tovarin {

namespace {

std::string Where(const FieldSeen& f) {
  return "line " + std::to_string(f.line) + ", column " + std::to_string(f.column);
}

// "sprite type 3, hit points 60; step 1: kind 2, paramX 0; …; step 7: kind -2"
std::string Values(const std::vector<FieldSeen>& fields) {
  // Step 0 holds the fields read before any step, so they start without a step heading. Fields are
  // joined by ", " within a step and by "; " between steps, with "…; " where step numbers were
  // skipped, including before a first field whose step is above 1.
  std::string out;
  int step = 0;
  for (const FieldSeen& f : fields) {
    if (!out.empty()) out += f.step != step ? "; " : ", ";
    if (f.step != step) {
      if (f.step > step + 1) out += "…; ";
      out += "step " + std::to_string(f.step) + ": ";
      step = f.step;
    }
    out += f.name + " " + f.value;
  }
  return out;
}

std::string Records(int n) {
  // For example, 0 gives "no object record comes", 1 gives "only 1 object record comes" and 2
  // gives "only 2 object records come".
  if (n == 0) return "no object record comes";
  return "only " + std::to_string(n) + (n == 1 ? " object record comes" : " object records come");
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    // For example, three parts read "a, b and c", two read "a and b", and one stands alone.
    if (k > 0) out += k + 1 == parts.size() ? " and " : ", ";
    out += parts[k];
  }
  return out;
}

std::string Cp932Reading(const EncodingNote& e) {
  std::string out = "the file was read as Shift-JIS (code page 932)";
  // The line that made the whole file fail as UTF-8 is named only when it is known.
  if (e.notUtf8Line > 0) out += ", since line " + std::to_string(e.notUtf8Line) + " is not UTF-8";
  if (e.looks == EncodingNote::Looks::EucJp)
    return out + ", but line " + std::to_string(e.line) + " looks like EUC-JP: save the file as UTF-8 or Shift-JIS";
  return out + ", but line " + std::to_string(e.line) + " looks like UTF-8: save the whole file in one encoding";
}

}  // namespace

std::string CharacterNoteText(const CharacterNote& n) {
  using K = CharacterNote;
  std::vector<std::string> names;
  if (n.has(K::FullWidthMinus)) names.push_back("a full-width minus sign");
  if (n.has(K::FullWidthDigits)) names.push_back("full-width (全角) digits");
  if (n.has(K::FullWidthComma)) names.push_back("a full-width comma");
  if (n.has(K::FullWidthPoint)) names.push_back("a full-width decimal point");
  if (n.has(K::FullWidthSpace)) names.push_back("a full-width space");
  if (n.has(K::FullWidthOther)) names.push_back("full-width characters");
  if (n.has(K::Tab)) names.push_back("a tab");
  if (n.has(K::Invisible)) names.push_back("an invisible character " + CodePointText(n.invisible));
  // Every kind found is named, but when full-width and tab kinds come together, the advice is for
  // full-width characters.
  const std::string what = Joined(names);
  if (n.kinds & (K::FullWidthDigits | K::FullWidthComma | K::FullWidthMinus | K::FullWidthSpace | K::FullWidthPoint |
                 K::FullWidthOther)) {
    // With no `meant` text, the advice is only the general rule on half-width characters.
    if (n.meant.empty()) return what + ": values are written in half-width (半角) characters";
    return what + ": write " + n.meant + " in half-width (半角) characters";
  }
  if (n.has(K::Tab)) return what + ": values are separated by commas or line ends: " + n.meant;
  return what + ": without it the field reads " + (n.meant.empty() ? "as empty" : n.meant);
}

std::string LoadFailure::Suggestion() const {
  std::string what;
  // None gives an empty text, which makes Details() leave out the Suggestion line.
  switch (repair.op) {
    case Repair::Op::None:
      return {};
    case Repair::Op::InsertEnd:
      what = "a 4 to end object " + std::to_string(repair.object) + "'s steps seems to be missing";
      break;
    case Repair::Op::InsertValue:
      // A last field that ends in " of step 2 of object 3" for this step and object means the gap
      // lies inside that step, so the five step values are listed.
      if (repair.step > 0 && repair.lastField.ends_with(" of step " + std::to_string(repair.step) + " of object " +
                                                         std::to_string(repair.object))) {
        what = "a value seems to be missing in step " + std::to_string(repair.step) + " of object " +
               std::to_string(repair.object) + " (a step has five: kind, paramX, paramY, paramAngle, duration)";
      } else if (repair.lastField == repair.field || repair.lastField.empty()) {
        what = "a value for the " + repair.field + " seems to be missing here";
      } else {
        what = "a value seems to be missing between here (the " + repair.field + ") and line " +
               std::to_string(repair.lastLine) + ", column " + std::to_string(repair.lastColumn) + " (the " +
               repair.lastField + ")";
      }
      break;
    case Repair::Op::Remove:
      // The exact text "an empty field" is worded as a stray comma or a blank line rather than a
      // value.
      what = repair.value == "an empty field"
                 ? "an empty field seems to be one too many (a comma too many, or a blank line); it is read as the " +
                       repair.field
                 : repair.value + " seems to be one value too many; it is read as the " + repair.field;
      break;
    case Repair::Op::DecimalComma:
      what = repair.value + " seems to be one number written with a decimal comma: write " + repair.meant;
      break;
  }
  return what;
}

std::string LoadFailure::EncodingWarning() const { return encoding ? Cp932Reading(*encoding) : std::string(); }

std::vector<LoadNotes::Line> LoadNotes::Warnings() const {
  std::vector<Line> out;
  // The encoding warning is placed at column 1 of its line.
  if (encoding) out.push_back({encoding->line, 1, Cp932Reading(*encoding)});
  if (extraObject.line > 0)
    out.push_back({extraObject.line, extraObject.column,
                   "what follows the objects reads as one more object record, but is read as the rating table: "
                   "the object count " + std::to_string(objectCount) + " may be one short"});
  return out;
}

std::vector<std::string> LoadFailure::Hints() const {
  std::vector<std::string> hints;
  const std::string count = "the object count at " + Where(objectCount) + " is " + objectCount.value;
  const std::string due = "object " + std::to_string(objectDue);
  switch (countCause) {
    case CountCause::None:
      break;
    case CountCause::MoreThanTen:
      hints.push_back(count + ": a stage holds at most 10 objects, so " + due + " has no place");
      break;
    case CountCause::FileEnds:
      // The objects before the due one came: with object 3 due, objectDue - 1 gives "only 2 object
      // records come".
      hints.push_back("the file ends where " + due + " was due (" + Where(objectAt) + "): " + count + ", but " +
                      Records(objectDue - 1) + " before the end");
      break;
    case CountCause::RatingTableFollows:
      hints.push_back("what follows from " + Where(objectAt) + ", where " + due +
                      " was due, reads as the rating table: " + count + ", but " + Records(objectDue - 1) +
                      " before it");
      break;
  }
  if (!readSoFar.empty()) hints.push_back("values read for " + record + " so far: " + Values(readSoFar));
  if (!headRead.empty()) hints.push_back("the head was read as: " + Values(headRead));
  return hints;
}

std::string LoadFailure::Details() const {
  std::string out;
  // A line of 0 or below means the failure came before any field was read, so no position is
  // given.
  if (line <= 0) {
    out = "The stage file could not be opened: expected " + expected + ", found " + found + ".";
  } else {
    out = "Line " + std::to_string(line) + ", column " + std::to_string(column) + " (" + field + "): expected " +
          expected + ", found " + found + ".";
  }
  if (const std::string s = Suggestion(); !s.empty())
    out += "\nSuggestion: line " + std::to_string(repair.line) + ", column " + std::to_string(repair.column) + ": " + s + ".";
  if (const std::string e = EncodingWarning(); !e.empty()) out += "\nWarning: " + e + ".";
  // Each part is added on its own line after the main text, in a fixed order: suggestion, warning,
  // then hints.
  for (const std::string& hint : Hints()) out += "\nHint: " + hint + ".";
  return out;
}

}  // namespace tovarin
