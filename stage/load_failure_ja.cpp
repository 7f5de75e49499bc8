// The details of a load failure in Japanese, for the message box the player sees.
// The failure itself is kept in the format table's English terms (the stage tool
// prints those); here each term is given its name from the help file.
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "stage/load_failure.h"

namespace tovarin {

namespace {

using Pair = std::pair<std::string_view, std::string_view>;

// English field names as the failure holds them, paired with the help file's Japanese. FieldName
// matches whole names exactly, and a name not listed passes through in English; x and y keep their
// Latin letter.
constexpr std::array kFieldNames = {
    Pair{"title", "タイトル"},           Pair{"ammunition", "弾数"},
    Pair{"bullet slots", "同時弾数"},    Pair{"fire interval", "連射間隔"},
    Pair{"bullet speed", "弾の速さ"},    Pair{"object count", "オブジェクト数"},
    Pair{"sprite type", "スプライト"},   Pair{"hit points", "耐久力"},
    Pair{"x", "x"},                      Pair{"y", "y"},
    Pair{"kind", "動きの種類"},          Pair{"paramX", "X"},
    Pair{"paramY", "Y"},                 Pair{"paramAngle", "角度"},
    Pair{"duration", "時間"},            Pair{"message", "評価メッセージ"},
    Pair{"threshold", "しきい値"},
};

// Whole phrases for what was expected and what was found, matched exactly. PhraseJa tries the
// range, read-error and object patterns only after none of these matched; anything else stays
// English.
constexpr std::array kPhrases = {
    Pair{"end of file", "ファイルの終わり"},
    Pair{"an empty field", "空の項目"},
    Pair{"a NUL byte (binary data)", "NUL バイト（テキストではないデータ）"},
    Pair{"a UTF-16 file", "UTF-16 のファイル"},
    Pair{"a file saved as UTF-8 or Shift-JIS (code page 932)", "UTF-8 か Shift-JIS で保存したファイル"},
    Pair{"a closing double quote", "閉じる二重引用符（\"）"},
    Pair{"a comma or line end right after the closing double quote", "閉じる \" のすぐ後にコンマか改行"},
    Pair{"a field longer than 64 KiB", "64 KiB を超える長さの項目"},
    Pair{"a file larger than 4 MiB", "4 MiB を超える大きさのファイル"},
    Pair{"a regular file that can be read", "読むことのできる普通のファイル"},
    Pair{"a file that may not be read", "読む権限のないファイル"},
    Pair{"a folder", "フォルダー"},
    Pair{"a device", "デバイス"},
    Pair{"a pipe", "パイプ"},
    Pair{"a socket", "ソケット"},
    Pair{"not a regular file", "普通のファイルではないもの"},
    Pair{"no such file", "存在しないファイル"},
    Pair{"no file name", "ファイル名なし"},
    Pair{"text", "文字"},
    Pair{"a number or text", "数か文字"},
    Pair{"a number, not text", "文字ではなく数"},
    Pair{"a number", "数"},
    Pair{"a sprite type from 1 to 6", "1〜6 のスプライト番号"},
    Pair{"an object count from 0 to 10", "0〜10 のオブジェクト数"},
    Pair{"at most 10 objects", "10 個までのオブジェクト"},
    Pair{"at most 100 bullet slots", "100 までの同時弾数"},
    Pair{"at most 100 steps, then 4 to end the list", "100 個までの動きと、列を閉じる 4"},
    Pair{"a motion kind from 0 to 255 (1 Shift, 2 Orbit, 3 Place, 4 ends the list)",
         "0〜255 の動きの種類（1 移動、2 回転、3 配置、4 で列の終わり）"},
};

// Shortens `s` only on a match, so a false return leaves the view as it was and the caller can try
// another prefix on it.
bool Consume(std::string_view& s, std::string_view prefix) {
  if (!s.starts_with(prefix)) return false;
  s.remove_prefix(prefix.size());
  return true;
}

std::string FieldName(std::string_view english) {
  if (english == "…") return "…";
  for (const auto& [en, ja] : kFieldNames)
    if (english == en) return std::string(ja);
  return std::string(english);
}

// "hit points of object 3" -> "オブジェクト 3 の耐久力"; "duration of step 2 of object 1"
// -> "オブジェクト 1 の動き 2 の時間"; "threshold 4" -> "しきい値 4".
std::string FieldJa(std::string_view field) {
  // 11 and 9 are the lengths of " of object " and " of step ", so each substr starts right after
  // its marker and `head` keeps only the field's own name.
  const auto objectAt = field.find(" of object ");
  if (objectAt != std::string_view::npos) {
    std::string_view head = field.substr(0, objectAt);
    const std::string object(field.substr(objectAt + 11));
    std::string out = "オブジェクト " + object + " の";
    const auto stepAt = head.find(" of step ");
    if (stepAt != std::string_view::npos) {
      out += "動き " + std::string(head.substr(stepAt + 9)) + " の";
      head = head.substr(0, stepAt);
    }
    // A Latin name stands apart from the Japanese before it: "の x", "の耐久力".
    const std::string name = FieldName(head);
    // Only the first byte is tested: a UTF-8 Japanese name starts with a byte of 0x80 or more, so
    // only a Latin name such as "x" gets the space.
    return out + (static_cast<unsigned char>(name[0]) < 0x80 ? " " : "") + name;
  }
  // The trailing space is dropped before the lookup: "message 5" gives FieldName("message") + "
  // 5", that is "評価メッセージ 5".
  for (std::string_view numbered : {"message ", "threshold "}) {
    std::string_view rest = field;
    if (Consume(rest, numbered)) return FieldName(numbered.substr(0, numbered.size() - 1)) + " " + std::string(rest);
  }
  return FieldName(field);
}

// Exact phrases first; then ranges, where "a whole number from 1 to 100" becomes "1〜100 の整数".
std::string PhraseJa(std::string_view text) {
  for (const auto& [en, ja] : kPhrases)
    if (text == en) return std::string(ja);
  std::string_view rest = text;
  for (auto [prefix, ja] : {Pair{"a whole number from ", "の整数"}, Pair{"a number from ", "の数"}}) {
    if (Consume(rest, prefix)) {
      const auto to = rest.find(" to ");
      if (to != std::string_view::npos)
        return std::string(rest.substr(0, to)) + "〜" + std::string(rest.substr(to + 4)) + " " + std::string(ja);
    }
  }
  if (Consume(rest, "a read error (") && rest.ends_with(")"))
    return "読み込みエラー（" + std::string(rest.substr(0, rest.size() - 1)) + "）";
  // "object 3 (the object count is 2)": `count` is 1, and 22 is the length of " (the object count
  // is ", so substr(23, 25 - 1 - 23) takes "2" without the closing parenthesis.
  if (Consume(rest, "object ")) {
    const auto count = rest.find(" (the object count is ");
    if (count != std::string_view::npos && rest.ends_with(")"))
      return "オブジェクト " + std::string(rest.substr(0, count)) + "（オブジェクト数は " +
             std::string(rest.substr(count + 22, rest.size() - count - 23)) + "）";
  }
  return std::string(text);
}

// Line and column as the message box words a place; HintsJapanese uses it for the count field and
// for where an object was due.
std::string Where(const FieldSeen& f) {
  return std::to_string(f.line) + " 行目 " + std::to_string(f.column) + " 文字目";
}

// "耐久力 60", "スプライト（空の項目）"
std::string NamedValueJa(const FieldSeen& f) {
  // An empty field is marked by the value "(empty)" and worded as a note in full-width parentheses
  // with no space; any other value follows the name after a space.
  return FieldJa(f.name) + (f.value == "(empty)" ? "（空の項目）" : " " + f.value);
}

// "スプライト 3、耐久力 60／動き 1: 動きの種類 2、X 0／…／動き 7: 動きの種類 -2"
std::string ValuesJa(const std::vector<FieldSeen>& fields) {
  // `step` starts at 0, so head and record fields (step 0) join with 、. A new step opens a group
  // with ／ and "動き n: ", and a jump of more than one step adds "…／". For example, steps 0, 0, 1, 7
  // give "A、B／動き 1: C／…／動き 7: D".
  std::string out;
  int step = 0;
  for (const FieldSeen& f : fields) {
    if (!out.empty()) out += f.step != step ? "／" : "、";
    if (f.step != step) {
      if (f.step > step + 1) out += "…／";
      out += "動き " + std::to_string(f.step) + ": ";
      step = f.step;
    }
    out += NamedValueJa(f);
  }
  return out;
}

// "the head", "object 2", "the rating table"
std::string RecordJa(std::string_view record) {
  if (record == "the head") return "先頭の項目";
  if (record == "the rating table") return "評価表";
  std::string_view rest = record;
  if (Consume(rest, "object ")) return "オブジェクト " + std::string(rest);
  return std::string(record);
}

// A name that ends in a Latin letter or digit stands apart from the particle after it:
// "評価メッセージ 5 として", "X として", but "耐久力として".
std::string Spaced(const std::string& name) {
  // Only the last byte is tested: each byte of a multi-byte character is 0x80 or more, so only a
  // name ending in an ASCII letter or digit gets the space.
  return !name.empty() && static_cast<unsigned char>(name.back()) < 0x80 ? name + " " : name;
}

std::string JoinedJa(const std::vector<std::string>& parts) {
  std::string out;
  // Parts are joined by と with nothing after the last; an empty list gives an empty string.
  for (std::size_t k = 0; k < parts.size(); ++k) out += (k > 0 ? "と" : "") + parts[k];
  return out;
}

// Names each kind the note has, in a fixed order, then gives one piece of advice. Any full-width
// kind asks for half-width, quoting `meant` when it is known. Otherwise a tab explains the
// separators, and otherwise the note says what removing the invisible character leaves.
// FullWidthDigits with meant "60" gives "全角の数字が入っています。値は半角で 60 と書きます".
std::string CharacterNoteJa(const CharacterNote& n) {
  using K = CharacterNote;
  std::vector<std::string> names;
  if (n.has(K::FullWidthMinus)) names.push_back("全角のマイナス");
  if (n.has(K::FullWidthDigits)) names.push_back("全角の数字");
  if (n.has(K::FullWidthComma)) names.push_back("全角のコンマ");
  if (n.has(K::FullWidthPoint)) names.push_back("全角の小数点");
  if (n.has(K::FullWidthSpace)) names.push_back("全角のスペース");
  if (n.has(K::FullWidthOther)) names.push_back("全角の文字");
  if (n.has(K::Tab)) names.push_back("タブ");
  // The space after the code point keeps it apart from the particle が that JoinedJa's caller adds.
  if (n.has(K::Invisible)) names.push_back("見えない文字 " + CodePointText(n.invisible) + " ");
  const std::string what = JoinedJa(names) + "が入っています。";
  if (n.kinds & (K::FullWidthDigits | K::FullWidthComma | K::FullWidthMinus | K::FullWidthSpace | K::FullWidthPoint |
                 K::FullWidthOther)) {
    if (n.meant.empty()) return what + "値は半角で書きます";
    return what + "値は半角で " + n.meant + " と書きます";
  }
  if (n.has(K::Tab)) return what + "値の区切りはコンマか改行です（" + n.meant + "）";
  return what + (n.meant.empty() ? "取り除くと空の項目です" : "取り除くと " + n.meant + " です");
}

std::string Cp932ReadingJa(const EncodingNote& e) {
  std::string out = "ファイルを Shift-JIS として読みました";
  // The reason for reading as Shift-JIS is added only when a line that is not UTF-8 is known (its
  // number above 0).
  if (e.notUtf8Line > 0) out += "（" + std::to_string(e.notUtf8Line) + " 行目が UTF-8 ではないため）";
  if (e.looks == EncodingNote::Looks::EucJp)
    return out + "が、" + std::to_string(e.line) + " 行目は EUC-JP のようです。UTF-8 か Shift-JIS で保存し直してください";
  return out + "が、" + std::to_string(e.line) + " 行目は UTF-8 のようです。ファイル全体を 1 つの文字コードで保存し直してください";
}

}  // namespace

std::string LoadFailure::FieldJapanese() const { return FieldJa(field); }
std::string LoadFailure::ExpectedJapanese() const { return PhraseJa(expected); }
std::string LoadFailure::FoundJapanese() const {
  // When the note records any kind of character, the value is shown as written, with the note in
  // full-width parentheses; otherwise the found phrase is translated.
  if (note.any()) return note.shown + "（" + CharacterNoteJa(note) + "）";
  return PhraseJa(found);
}

// Ops the switch does not name leave `what` empty, so the empty result makes DetailsJapanese add
// no 修正案 line.
std::string LoadFailure::SuggestionJapanese() const {
  std::string what;
  const std::string object = "オブジェクト " + std::to_string(repair.object);
  switch (repair.op) {
    case Repair::Op::None:
      return {};
    case Repair::Op::InsertEnd:
      what = object + " の動きの列を閉じる 4 が抜けているようです";
      break;
    case Repair::Op::InsertValue:
      // Three wordings. If the range ends in the same step and object, the step lacks one of its
      // five values. If the range is one place or has no end, the value is missing here. Otherwise
      // it is missing somewhere between here and the end of the range.
      if (repair.step > 0 && repair.lastField.ends_with(" of step " + std::to_string(repair.step) + " of object " +
                                                         std::to_string(repair.object))) {
        what = object + " の動き " + std::to_string(repair.step) +
               " の値が 1 つ足りないようです（動きは、動きの種類、X、Y、角度、時間の 5 項目です）";
      } else if (repair.lastField == repair.field || repair.lastField.empty()) {
        what = "ここに" + Spaced(FieldJa(repair.field)) + "の値が抜けているようです";
      } else {
        what = "ここ（" + FieldJa(repair.field) + "）から " + std::to_string(repair.lastLine) + " 行目 " +
               std::to_string(repair.lastColumn) + " 文字目（" + FieldJa(repair.lastField) +
               "）までのどこかで、値が 1 つ抜けているようです";
      }
      break;
    case Repair::Op::Remove:
      // An extra empty field is blamed on a doubled comma or a blank line. Any other value is
      // quoted as written, and both wordings say which field it was read as.
      what = repair.value == "an empty field"
                 ? "空の項目が 1 つ余分なようです（コンマが多いか、空行があります）。" + Spaced(FieldJa(repair.field)) +
                       "として読まれています"
                 : repair.value + " が 1 つ余分なようです。" + Spaced(FieldJa(repair.field)) + "として読まれています";
      break;
    case Repair::Op::DecimalComma:
      what = repair.value + " は小数点をコンマで書いた 1 つの数のようです。" + repair.meant + " と書きます";
      break;
  }
  return what;
}

std::string LoadFailure::EncodingWarningJapanese() const {
  // Empty when there is no encoding note; DetailsJapanese skips the 文字コード line on empty.
  return encoding ? Cp932ReadingJa(*encoding) : std::string();
}

std::vector<LoadNotes::Line> LoadNotes::WarningsJapanese() const {
  std::vector<Line> out;
  // The encoding note has no column of its own, so it is placed at column 1 of its line.
  if (encoding) out.push_back({encoding->line, 1, Cp932ReadingJa(*encoding)});
  if (extraObject.line > 0)
    out.push_back({extraObject.line, extraObject.column,
                   "オブジェクトの後ろが、もう 1 つのオブジェクトの記述として読めます（今は評価表として読まれています）。"
                   "オブジェクト数 " + std::to_string(objectCount) + " が 1 つ少ないのかもしれません"});
  return out;
}

std::vector<std::string> LoadFailure::HintsJapanese() const {
  std::vector<std::string> hints;
  // `records` is the number of objects before the due one. With a count of 5 and the file ending
  // where object 4 was due, it says only 3 object records were found.
  const std::string count = Where(objectCount) + "のオブジェクト数は " + objectCount.value;
  const std::string due = "オブジェクト " + std::to_string(objectDue);
  const std::string records = std::to_string(objectDue - 1);
  switch (countCause) {
    case CountCause::None:
      break;
    case CountCause::MoreThanTen:
      hints.push_back(count + " です。オブジェクトは 10 個までなので、" + due + " の入る場所がありません。");
      break;
    case CountCause::FileEnds:
      hints.push_back(due + " があるはずの場所（" + Where(objectAt) + "）でファイルが終わっています。" + count +
                      " ですが、オブジェクトの記述は " + records + " 個しかありません。");
      break;
    case CountCause::RatingTableFollows:
      hints.push_back(due + " があるはずの場所（" + Where(objectAt) + "）から後ろは評価表として読めます。" + count +
                      " ですが、その前にあるオブジェクトの記述は " + records + " 個です。");
      break;
  }
  if (!readSoFar.empty()) {
    const std::string r = RecordJa(record);
    // A record name that ends in a digit ("オブジェクト 2") gets a space before the particle で.
    const bool number = !r.empty() && r.back() >= '0' && r.back() <= '9';
    hints.push_back(r + (number ? " " : "") + "でここまでに読んだ値: " + ValuesJa(readSoFar));
  }
  if (!headRead.empty()) hints.push_back("先頭の項目は次のように読まれました: " + ValuesJa(headRead));
  return hints;
}

std::string LoadFailure::DetailsJapanese() const {
  std::string out;
  // A line of 0 or less means the file never opened: there is no place or field, and `found` is
  // worded as a phrase without any character note.
  if (line <= 0) {
    out = "ステージファイルを開けませんでした。\n必要なもの: " + PhraseJa(expected) + "\n実際: " + PhraseJa(found);
  } else {
    out = "場所: " + std::to_string(line) + " 行目、" + std::to_string(column) + " 文字目\n項目: " + FieldJa(field) +
          "\n必要なもの: " + PhraseJa(expected) + "\n実際: " + FoundJapanese();
  }
  // The suggestion carries the repair's own line and column, which can differ from the failure's
  // place when the slip lies earlier.
  if (const std::string s = SuggestionJapanese(); !s.empty())
    out += "\n修正案: " + std::to_string(repair.line) + " 行目 " + std::to_string(repair.column) + " 文字目: " + s;
  if (const std::string e = EncodingWarningJapanese(); !e.empty()) out += "\n文字コード: " + e;
  for (const std::string& hint : HintsJapanese()) out += "\nヒント: " + hint;
  return out;
}

}  // namespace tovarin
