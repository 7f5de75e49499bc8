// The loader's records in English, the stage tool's words, in the format table's terms.
#include <cerrno>
#include <cstring>

#include "stage/load_words.h"

namespace tovarin {

namespace {

std::string Where(int line, int column) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Words how many object records came before the one that was due. Hints passes `objectDue - 1`, so
// if object 4 was due, n is 3 and this gives "only 3 object records come". If object 1 was due, n
// is 0 and this gives "no object record comes". A count of 1 takes the singular.
std::string Records(int n) {
  if (n == 0) return "no object record comes";
  return "only " + std::to_string(n) + (n == 1 ? " object record comes" : " object records come");
}

// Joins the names as an English list with no serial comma: {"a"} gives "a", {"a", "b"} gives "a
// and b", {"a", "b", "c"} gives "a, b and c", and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    // Only the gap before the last part takes " and "; every earlier gap takes ", ".
    if (k > 0) out += k + 1 == parts.size() ? " and " : ", ";
    out += parts[k];
  }
  return out;
}

// "sprite type", "message 1": a field by its name within its record.
std::string ShortName(const LoadWords& words, FieldId f) {
  std::string name = words.Kind(f.kind);
  // Only messages and thresholds get their number added, so a message with number 1 reads "message
  // 1", while a sprite type stays bare.
  if (f.kind == FieldKind::Message || f.kind == FieldKind::Threshold) name += " " + std::to_string(f.number);
  return name;
}

std::string RecordName(const LoadFailure& f) {
  switch (f.record) {
    case LoadFailure::Record::None: return {};
    case LoadFailure::Record::Head: return "the head";
    case LoadFailure::Record::Object: return "object " + std::to_string(f.recordObject);
    case LoadFailure::Record::RatingTable: return "the rating table";
  }
  // Reached only by a value outside the four listed records; it words as nothing.
  return {};
}

// Each character a stage maker may type where a comma, minus sign, point or space was meant.
std::string CharacterName(char32_t c) {
  switch (c) {
    case 0xFF0C: return "a full-width comma";
    case 0x3001: return "an ideographic comma (読点 、)";
    case 0xFF0D: return "a full-width minus sign";
    case 0x2212: return "a minus sign (− U+2212)";
    case 0x2010: return "a hyphen (‐ U+2010)";
    case 0x2011: return "a non-breaking hyphen (‑ U+2011)";
    case 0x2012: return "a figure dash (‒ U+2012)";
    case 0x2013: return "an en dash (–)";
    case 0x2014: return "an em dash (—)";
    case 0x2015: return "a horizontal bar (―)";
    case 0x30FC: return "a long vowel mark (長音符 ー)";
    case 0x3000: return "a full-width space";
    case 0xFF0E: return "a full-width full stop (．)";
    case 0x3002: return "an ideographic full stop (句点 。)";
  }
  // Any other character is named by its code point.
  return CodePointText(c);
}

}  // namespace

// Both names come from the shared field table rather than being worded here, so this table and the
// field names cannot drift apart.
std::string EnglishLoadWords::Field(FieldId field) const { return FieldName(field); }
std::string EnglishLoadWords::Kind(FieldKind kind) const { return FieldKindName(kind); }

std::string EnglishLoadWords::Expected(const Expectation& e) const {
  using K = Expectation::Kind;
  switch (e.kind) {
    // An expectation of Nothing words as an empty string.
    case K::Nothing: return {};
    case K::Text: return "text";
    case K::NumberOrText: return "a number or text";
    case K::Number: return "a number";
    // The bounds are already numerals, so they go into the sentence exactly as stored.
    case K::WholeNumber: return "a whole number from " + e.low + " to " + e.high;
    case K::NumberInRange: return "a number from " + e.low + " to " + e.high;
    case K::NumberNotText: return "a number, not text";
    case K::SpriteType: return "a sprite type from 1 to 6";
    case K::ObjectCount: return "an object count from 0 to 10";
    case K::AtMostTenObjects: return "at most 10 objects";
    case K::AtMostHundredSlots: return "at most 100 bullet slots";
    case K::StepsThenEnd: return "at most 100 steps, then 4 to end the list";
    case K::MotionKind: return "a motion kind from 0 to 255 (1 Shift, 2 Orbit, 3 Place, 4 ends the list)";
    case K::ClosingQuote: return "a closing double quote";
    case K::SeparatorAfterQuote: return "a comma or line end right after the closing double quote";
    case K::ReadableFile: return "a regular file that can be read";
    case K::ByteEncoding: return "a file saved as UTF-8 or Shift-JIS (code page 932)";
  }
  return {};
}

std::string EnglishLoadWords::Found(const Finding& f) const {
  using K = Finding::Kind;
  switch (f.kind) {
    case K::Value:
      // A value is shown in double quotes, followed by the note on its characters in parentheses
      // when it has one, for example "２０" followed by the full-width digits note from Characters.
      return "\"" + f.shown + "\"" + (f.note.any() ? " (" + Characters(f.note) + ")" : "");
    case K::EmptyField: return "an empty field";
    // Written bytes already carry their own quotes, so they are not quoted again.
    case K::Written: return f.shown;
    case K::EndOfFile: return "end of file";
    case K::NulByte: return "a NUL byte (binary data)";
    case K::FieldTooLong: return "a field longer than 64 KiB";
    case K::FileTooLarge: return "a file larger than 4 MiB";
    // The saved errno is worded by the C library, so this part of the text follows its messages.
    case K::ReadError: return std::string("a read error (") + std::strerror(f.error) + ")";
    // Any wide encoding other than UTF-32 is worded as UTF-16.
    case K::Wide: return f.wide == WideEncoding::Utf32 ? "a UTF-32 file" : "a UTF-16 file";
    case K::NoFileName: return "no file name";
    case K::NoSuchFile: return "no such file";
    case K::NotPermitted: return "a file that may not be read";
    case K::Folder: return "a folder";
    case K::Pipe: return "a pipe";
    case K::Device: return "a device";
    case K::Socket: return "a socket";
    case K::NotRegular: return "not a regular file";
    case K::OpenError: return std::strerror(f.error);
    case K::ObjectBeyondTable:
      return "object " + std::to_string(f.object) + " (the object count is " + std::to_string(f.count) + ")";
  }
  return {};
}

// Gathers a name for each kind flagged in the note, in the fixed order below, and joins them. It
// then adds one piece of advice. If any full-width kind is flagged, it asks for half-width
// characters, even when a tab or an invisible character is also named. Otherwise a tab brings the
// separator rule. Failing both, it says what the field reads without the invisible character.
std::string EnglishLoadWords::Characters(const CharacterNote& n) const {
  using K = CharacterNote;
  std::vector<std::string> names;
  // Digits and letters by their kind; each comma, minus sign, point and space by its own name.
  const auto named = [&](std::uint16_t kind, const char* otherwise) {
    if (!n.has(static_cast<K::Kind>(kind))) return;
    bool any = false;
    for (const char32_t c : n.characters)
      if (CharacterKind(c) == kind) {
        names.push_back(CharacterName(c));
        any = true;
      }
    if (!any) names.push_back(otherwise);
  };
  named(K::FullWidthMinus, "a full-width minus sign");
  if (n.has(K::FullWidthDigits)) names.push_back("full-width (全角) digits");
  named(K::FullWidthComma, "a full-width comma");
  named(K::FullWidthPoint, "a full-width decimal point");
  named(K::FullWidthSpace, "a full-width space");
  if (n.has(K::FullWidthOther)) names.push_back("full-width characters");
  if (n.has(K::Tab)) names.push_back("a tab");
  if (n.has(K::Invisible)) names.push_back("an invisible character " + CodePointText(n.invisible));
  const std::string what = Joined(names);
  // The mask covers all six full-width kinds, so it decides the advice wording, not which names
  // appear in `what`.
  if (n.kinds & (K::FullWidthDigits | K::FullWidthComma | K::FullWidthMinus | K::FullWidthSpace | K::FullWidthPoint |
                 K::FullWidthOther)) {
    // With no mended value to offer, only the general rule is stated.
    if (n.meant.empty()) return what + ": values are written in half-width (半角) characters";
    return what + ": write " + n.meant + " in half-width (半角) characters";
  }
  if (n.has(K::Tab)) return what + ": values are separated by commas or line ends: " + n.meant;
  // For example, a `meant` of "20" gives "…: without it the field reads 20", and an empty `meant`
  // gives "…: without it the field reads as empty".
  return what + ": without it the field reads " + (n.meant.empty() ? "as empty" : n.meant);
}

namespace {
// The same slip mended on other lines too, by the same edit.
std::string MoreLines(int more) {
  // A zero or negative count adds nothing. A count of 1 takes the singular, and 3 gives " (and on
  // 3 more lines like it)".
  if (more <= 0) return {};
  return more == 1 ? " (and on 1 more line like it)" : " (and on " + std::to_string(more) + " more lines like it)";
}
}  // namespace

// Words only the repair itself; Details puts its line and column in front. `object` is the field's
// number and is used by the three step wordings.
std::string EnglishLoadWords::Suggestion(const Repair& r) const {
  const std::string object = std::to_string(r.field.number);
  switch (r.op) {
    case Repair::Op::None:
      return {};
    case Repair::Op::InsertEnd:
      return "a 4 to end object " + object + "'s steps seems to be missing";
    case Repair::Op::InsertValue:
      // A missing value inside one step names the step and its object rather than a span of
      // fields.
      if (r.withinOneStep())
        return "a value seems to be missing in step " + std::to_string(r.field.step) + " of object " + object +
               " (a step has five: kind, paramX, paramY, paramAngle, duration)";
      // When the search pins the slip to one field, this names that field. Otherwise it names the
      // span from this field to the one at `lastLine`/`lastColumn`, anywhere between which the
      // value could have been left out.
      if (r.lastField == r.field) return "a value for the " + Field(r.field) + " seems to be missing here";
      return "a value seems to be missing between here (the " + Field(r.field) + ") and " +
             Where(r.lastLine, r.lastColumn) + " (the " + Field(r.lastField) + ")";
    case Repair::Op::Remove:
      // An empty extra field gets its own wording, because its likely cause is a stray comma or a
      // blank line.
      if (r.value.kind == Finding::Kind::EmptyField)
        return "an empty field seems to be one too many (a comma too many, or a blank line); it is read as the " +
               Field(r.field);
      // For example, a value "60" read as object 3's hit points words as "\"60\" seems to be one
      // value too many; it is read as the …" followed by that field's full name.
      return Found(r.value) + " seems to be one value too many; it is read as the " + Field(r.field);
    case Repair::Op::DecimalComma:
      return "\"" + r.written + "\" seems to be one number written with a decimal comma: write " + r.meant;
    // Slips of writing mended on their lines.
    case Repair::Op::ThousandsSeparator:
      return "\"" + r.written + "\" seems to be one number written with a thousands separator: write " + r.meant;
    case Repair::Op::QuoteText:
      return "the " + Field(r.field) + " \"" + r.written + "\" holds a comma: write it in double quotes";
    case Repair::Op::StraightQuotes:
      return "the " + Field(r.field) + " is in curly quotes (“ ”): write straight double quotes (\") instead" +
             MoreLines(r.moreLines);
    case Repair::Op::HalfWidth:
      return "\"" + r.written + "\" holds full-width (全角) characters among its numbers: write " + r.meant +
             " in half-width (半角) characters" + MoreLines(r.moreLines);
    case Repair::Op::RemoveComment:
      return "\"" + r.written + "\" reads as a comment, and a stage file has none: take it out" + MoreLines(r.moreLines);
    case Repair::Op::RemoveHeader:
      return "\"" + r.written + "\" reads as a line pasted above the title: take it out";
    case Repair::Op::DropPercent:
      return "\"" + r.written + "\": a threshold is written without a percent sign: write " + r.meant +
             MoreLines(r.moreLines);
    case Repair::Op::RemoveWithinStep:
      return "one value seems to be too many in step " + std::to_string(r.field.step) + " of object " + object +
             " (a step has five: kind, paramX, paramY, paramAngle, duration)";
  }
  return {};
}

std::string EnglishLoadWords::EncodingWarning(const EncodingNote& e) const {
  const std::string mark = "a UTF-8 byte-order mark in front of Shift-JIS text";
  // A line of 0 marks the case where the byte-order mark is the only finding, so none of the
  // line-based wording below applies.
  if (e.line == 0) return mark + ": the mark was skipped and the file read as Shift-JIS (code page 932); save it as "
                                 "Shift-JIS without the mark, or as UTF-8";
  std::string out = "the file was read as Shift-JIS (code page 932)";
  // The line that forced Shift-JIS is named only when it is known (above 0).
  if (e.notUtf8Line > 0) out += ", since line " + std::to_string(e.notUtf8Line) + " is not UTF-8";
  if (e.byteOrderMark) out += " (" + mark + " was skipped)";
  const std::string line = std::to_string(e.line);
  switch (e.looks) {
    case EncodingNote::Looks::EucJp:
      return out + ", but line " + line + " looks like EUC-JP: save the file as UTF-8 or Shift-JIS";
    case EncodingNote::Looks::Windows1252Quotes:
      return out + ", but line " + line + " holds Windows-1252 curly quotes (“ ”), which Shift-JIS reads as other "
                   "characters: write straight double quotes (\")";
    case EncodingNote::Looks::Utf8:
      // UTF-8 leaves the switch to share the tail below, which is also what any other value of
      // `looks` gets.
      break;
  }
  return out + ", but line " + line + " looks like UTF-8: save the whole file in one encoding";
}

std::string EnglishLoadWords::NamedValue(const FieldSeen& f) const {
  // Titles and messages are always shown quoted; any other field is quoted only when it was
  // written in quotes. An empty unquoted field shows as "(empty)", as in "kind (empty)".
  const bool text = f.field.kind == FieldKind::Title || f.field.kind == FieldKind::Message;
  std::string value;
  if (f.value.kind == Finding::Kind::EmptyField) {
    value = "(empty)";
  } else if (text || f.quoted) {
    value = "\"" + f.value.shown + "\"";
  } else {
    value = f.value.shown;
  }
  return ShortName(*this, f.field) + " " + value;
}

std::vector<std::string> EnglishLoadWords::Hints(const LoadFailure& f) const {
  // "sprite type 3, hit points 60; step 1: kind 2, paramX 0; …; step 7: kind -2"
  const auto values = [this](const std::vector<FieldSeen>& fields) {
    std::string out;
    int step = 0;
    for (const FieldSeen& v : fields) {
      if (!out.empty()) out += v.field.step != step ? "; " : ", ";
      if (v.field.step != step) {
        if (v.field.step > step + 1) out += "…; ";
        out += "step " + std::to_string(v.field.step) + ": ";
        step = v.field.step;
      }
      out += NamedValue(v);
    }
    return out;
  };
  std::vector<std::string> hints;
  // The count and the due object are worded once and shared by the three cause wordings below.
  const std::string count = "the object count at " + Where(f.objectCount.line, f.objectCount.column) + " is " +
                            f.objectCount.value.shown;
  const std::string due = "object " + std::to_string(f.objectDue);
  switch (f.countCause) {
    case LoadFailure::CountCause::None:
      break;
    case LoadFailure::CountCause::MoreThanTen:
      hints.push_back(count + ": a stage holds at most 10 objects, so " + due + " has no place");
      break;
    case LoadFailure::CountCause::FileEnds:
      // For example, a count of 5 with object 4 due reports "only 3 object records come before the
      // end".
      hints.push_back("the file ends where " + due + " was due (" + Where(f.objectAt.line, f.objectAt.column) +
                      "): " + count + ", but " + Records(f.objectDue - 1) + " before the end");
      break;
    case LoadFailure::CountCause::RatingTableFollows:
      hints.push_back("what follows from " + Where(f.objectAt.line, f.objectAt.column) + ", where " + due +
                      " was due, reads as the rating table: " + count + ", but " + Records(f.objectDue - 1) +
                      " before it");
      break;
  }
  // Hints come in a fixed order: the count cause, then what was read for the failing record, then
  // the head.
  if (!f.readSoFar.empty()) hints.push_back("values read for " + RecordName(f) + " so far: " + values(f.readSoFar));
  if (!f.headRead.empty()) hints.push_back("the head was read as: " + values(f.headRead));
  return hints;
}

std::string EnglishLoadWords::Details(const LoadFailure& f) const {
  std::string out;
  // A failure with no field happened before any field was read, so it is worded as the file not
  // opening, with no line or column.
  if (!f.field) {
    out = "The stage file could not be opened: expected " + Expected(f.expected) + ", found " + Found(f.found) + ".";
  } else {
    out = "Line " + std::to_string(f.line) + ", column " + std::to_string(f.column) + " (" + Field(*f.field) +
          "): expected " + Expected(f.expected) + ", found " + Found(f.found) + ".";
  }
  // The suggestion line appears only when the repair words as something, so Op None adds nothing.
  // It is placed at the repair's own line and column, which may differ from the failure's.
  if (const std::string s = Suggestion(f.repair); !s.empty())
    out += "\nSuggestion: " + Where(f.repair.line, f.repair.column) + ": " + s + ".";
  if (f.encoding) out += "\nWarning: " + EncodingWarning(*f.encoding) + ".";
  for (const std::string& hint : Hints(f)) out += "\nHint: " + hint + ".";
  return out;
}

std::vector<LoadNotes::Line> EnglishLoadWords::Warnings(const LoadNotes& n) const {
  std::vector<LoadNotes::Line> out;
  // The encoding warning is placed at column 1 of the line the note points at.
  if (n.encoding) out.push_back({n.encoding->at(), 1, EncodingWarning(*n.encoding)});
  // A line above 0 is what marks that an extra object record was seen.
  if (n.extraObject.line > 0)
    out.push_back({n.extraObject.line, n.extraObject.column,
                   "what follows the objects reads as one more object record, but is read as the rating table: "
                   "the object count " + std::to_string(n.objectCount) + " may be one short"});
  for (const LoadNotes::PlaysAs& v : n.playsAs) {
    const std::string plays = std::to_string(v.plays);
    switch (v.why) {
      case LoadNotes::PlaysAs::Why::FractionOfWhole:
        // Both the written value and the value it plays as come from the note; this only words
        // them.
        out.push_back({v.at.line, v.at.column,
                       Field(v.field) + " " + v.written + " plays as " + plays + ": only whole slots are used, so at most " +
                           plays + " bullets are in flight at once"});
        break;
      case LoadNotes::PlaysAs::Why::BelowZero:
        out.push_back({v.at.line, v.at.column,
                       Field(v.field) + " " + v.written + " plays as 0: any interval of 0 or below fires every tick"});
        break;
    }
  }
  return out;
}

const LoadWords& EnglishWords() {
  // A function-local static is built once on the first call, and the built-once start is safe
  // across threads. It lives until the program ends, so the returned reference stays valid.
  static const EnglishLoadWords words;
  return words;
}

// Always English, whatever the locale; callers that need Japanese go through LoadWordsIn.
std::string LoadFailure::Details() const { return EnglishWords().Details(*this); }

std::string EnglishLoadWords::PollingReason(int error) const {
  // The two inotify limits are named by their sysctl keys. ENOENT and ENOTDIR both mean the
  // watched folder is missing. Any other errno is worded by strerror.
  switch (error) {
    case ENOSPC: return "the system's limit on watched files is reached (fs.inotify.max_user_watches)";
    case EMFILE: return "the system's limit on file event queues is reached (fs.inotify.max_user_instances)";
    case ENOENT:
    case ENOTDIR: return "its folder is gone";
    case ENAMETOOLONG: return "its name is too long to watch";
    default: return std::strerror(error);
  }
}

}  // namespace tovarin
