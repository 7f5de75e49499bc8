// The loader's records in Japanese, for the game's details box and the tool under a Japanese
// locale, with the help file's names of the fields.
#include <cerrno>
#include <cstring>

#include "stage/load_words.h"

namespace tovarin {

namespace {

// Gives each field kind its Japanese label. Kind() returns exactly this, and Field(), ShortName()
// and the hint lines build on it. A value outside the listed kinds falls out of the switch and
// gets the empty label.
const char* KindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Title: return "タイトル";
    case FieldKind::Ammunition: return "弾数";
    case FieldKind::BulletSlots: return "同時弾数";
    case FieldKind::FireInterval: return "連射間隔";
    case FieldKind::BulletSpeed: return "弾の速さ";
    case FieldKind::ObjectCount: return "オブジェクト数";
    case FieldKind::SpriteType: return "スプライト";
    case FieldKind::HitPoints: return "耐久力";
    case FieldKind::X: return "x";
    case FieldKind::Y: return "y";
    case FieldKind::StepKind: return "動きの種類";
    case FieldKind::ParamX: return "X";
    case FieldKind::ParamY: return "Y";
    case FieldKind::ParamAngle: return "角度";
    case FieldKind::Duration: return "時間";
    case FieldKind::Message: return "評価メッセージ";
    case FieldKind::Threshold: return "しきい値";
  }
  return "";
}

// Only the last byte is tested. In UTF-8 every byte of a multi-byte character is 0x80 or above, so
// a byte below 0x80 means the name ends in ASCII, as "x" and "評価メッセージ 5" do and "耐久力" does not. An
// empty name counts as not Latin and gets no space.
bool EndsLatin(const std::string& s) { return !s.empty() && static_cast<unsigned char>(s.back()) < 0x80; }
// The same test on the first byte. Field() uses it to decide whether a space goes between の and
// the name.
bool StartsLatin(const std::string& s) { return !s.empty() && static_cast<unsigned char>(s.front()) < 0x80; }

// A name that ends in a Latin letter or digit stands apart from the particle after it:
// "評価メッセージ 5 として", "X として", but "耐久力として".
std::string Spaced(const std::string& name) { return EndsLatin(name) ? name + " " : name; }

// "耐久力", "評価メッセージ 1": a field by its name within its record.
std::string ShortName(const LoadWords& words, FieldId f) {
  std::string name = words.Kind(f.kind);
  // Message and Threshold repeat through the rating table, so their number is what tells them
  // apart: a threshold numbered 4 reads "しきい値 4". Every other kind is named by its label alone.
  if (f.kind == FieldKind::Message || f.kind == FieldKind::Threshold) name += " " + std::to_string(f.number);
  return name;
}

std::string Where(int line, int column) {
  return std::to_string(line) + " 行目 " + std::to_string(column) + " 文字目";
}

// Joins names with the particle と and no spaces: {"全角の数字", "タブ"} gives "全角の数字とタブ". An empty list
// gives an empty string.
std::string JoinedJa(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t k = 0; k < parts.size(); ++k) out += (k > 0 ? "と" : "") + parts[k];
  return out;
}

// Each character a stage maker may type where a comma, minus sign, point or space was meant.
std::string CharacterName(char32_t c) {
  switch (c) {
    case 0xFF0C: return "全角のコンマ";
    case 0x3001: return "読点（、）";
    case 0xFF0D: return "全角のマイナス";
    case 0x2212: return "マイナス記号（− U+2212）";
    case 0x2010: return "ハイフン（‐ U+2010）";
    case 0x2011: return "改行しないハイフン（‑ U+2011）";
    case 0x2012: return "数字幅のダッシュ（‒ U+2012）";
    case 0x2013: return "エンダッシュ（–）";
    case 0x2014: return "エムダッシュ（—）";
    case 0x2015: return "水平線（―）";
    case 0x30FC: return "長音符（ー）";
    case 0x3000: return "全角のスペース";
    case 0xFF0E: return "全角のピリオド（．）";
    case 0x3002: return "句点（。）";
  }
  // Any other character is shown by its code point text.
  return CodePointText(c);
}

// Japanese implementation of LoadWords. It keeps no state, and JapaneseWords() hands out one
// shared instance. Details() is the entry point that joins the other methods' sentences into one
// report.
class JapaneseLoadWords : public LoadWords {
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

 private:
  std::string NamedValue(const FieldSeen& seen) const;
};

// Names the record a failure happened in, for the hint that lists the values read there. An object
// record carries its own number, as in "オブジェクト 2", and None gives an empty name.
std::string RecordName(const LoadFailure& f) {
  switch (f.record) {
    case LoadFailure::Record::None: return {};
    case LoadFailure::Record::Head: return "先頭の項目";
    case LoadFailure::Record::Object: return "オブジェクト " + std::to_string(f.recordObject);
    case LoadFailure::Record::RatingTable: return "評価表";
  }
  return {};
}

}  // namespace

std::string JapaneseLoadWords::Kind(FieldKind kind) const { return KindName(kind); }

// "オブジェクト 3 の耐久力", "オブジェクト 1 の動き 2 の時間", "しきい値 4"
std::string JapaneseLoadWords::Field(FieldId field) const {
  // A field outside any object, such as a head field or a rating-table entry, is named by
  // ShortName, which adds the Message or Threshold number.
  if (!field.inObject()) return ShortName(*this, field);
  // Inside an object, field.number is the object's number and field.step its motion step, so the
  // name reads from outer to inner: "オブジェクト 1 の動き 2 の時間". The label comes from Kind() directly, so
  // no number is appended here.
  std::string out = "オブジェクト " + std::to_string(field.number) + " の";
  if (field.inStep()) out += "動き " + std::to_string(field.step) + " の";
  // A Latin name stands apart from the Japanese before it: "の x", "の耐久力".
  const std::string name = Kind(field.kind);
  return out + (StartsLatin(name) ? " " : "") + name;
}

std::string JapaneseLoadWords::Expected(const Expectation& e) const {
  using K = Expectation::Kind;
  switch (e.kind) {
    case K::Nothing: return {};
    case K::Text: return "文字";
    case K::NumberOrText: return "数か文字";
    case K::Number: return "数";
    // The bounds arrive as text in the Expectation and are printed exactly as written: low "0" and
    // high "255" give "0〜255 の整数".
    case K::WholeNumber: return e.low + "〜" + e.high + " の整数";
    case K::NumberInRange: return e.low + "〜" + e.high + " の数";
    case K::NumberNotText: return "文字ではなく数";
    case K::SpriteType: return "1〜6 のスプライト番号";
    case K::ObjectCount: return "0〜10 のオブジェクト数";
    case K::AtMostTenObjects: return "10 個までのオブジェクト";
    case K::AtMostHundredSlots: return "100 までの同時弾数";
    case K::StepsThenEnd: return "100 個までの動きと、列を閉じる 4";
    case K::MotionKind: return "0〜255 の動きの種類（1 移動、2 回転、3 配置、4 で列の終わり）";
    case K::ClosingQuote: return "閉じる二重引用符（\"）";
    case K::SeparatorAfterQuote: return "閉じる \" のすぐ後にコンマか改行";
    case K::ReadableFile: return "読むことのできる普通のファイル";
    case K::ByteEncoding: return "UTF-8 か Shift-JIS で保存したファイル";
  }
  return {};
}

std::string JapaneseLoadWords::Found(const Finding& f) const {
  using K = Finding::Kind;
  switch (f.kind) {
    case K::Value:
      // A value is quoted as it was shown. When its CharacterNote marks anything, the sentence
      // from Characters() follows in full-width parentheses.
      return "\"" + f.shown + "\"" + (f.note.any() ? "（" + Characters(f.note) + "）" : "");
    case K::EmptyField: return "空の項目";
    case K::Written: return f.shown;
    case K::EndOfFile: return "ファイルの終わり";
    case K::NulByte: return "NUL バイト（テキストではないデータ）";
    case K::FieldTooLong: return "64 KiB を超える長さの項目";
    case K::FileTooLarge: return "4 MiB を超える大きさのファイル";
    // The C library's message for the saved errno is appended, so this part is not worded by this
    // file.
    case K::ReadError: return std::string("読み込みエラー（") + std::strerror(f.error) + "）";
    // Any wide encoding other than UTF-32 is reported as UTF-16.
    case K::Wide: return f.wide == WideEncoding::Utf32 ? "UTF-32 のファイル" : "UTF-16 のファイル";
    case K::NoFileName: return "ファイル名なし";
    case K::NoSuchFile: return "存在しないファイル";
    case K::NotPermitted: return "読む権限のないファイル";
    case K::Folder: return "フォルダー";
    case K::Pipe: return "パイプ";
    case K::Device: return "デバイス";
    case K::Socket: return "ソケット";
    case K::NotRegular: return "普通のファイルではないもの";
    case K::OpenError: return std::strerror(f.error);
    case K::ObjectBeyondTable:
      return "オブジェクト " + std::to_string(f.object) + "（オブジェクト数は " + std::to_string(f.count) + "）";
  }
  return {};
}

std::string JapaneseLoadWords::Characters(const CharacterNote& n) const {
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
  named(K::FullWidthMinus, "全角のマイナス");
  if (n.has(K::FullWidthDigits)) names.push_back("全角の数字");
  named(K::FullWidthComma, "全角のコンマ");
  named(K::FullWidthPoint, "全角の小数点");
  named(K::FullWidthSpace, "全角のスペース");
  if (n.has(K::FullWidthOther)) names.push_back("全角の文字");
  if (n.has(K::Tab)) names.push_back("タブ");
  if (n.has(K::Invisible)) names.push_back("見えない文字 " + CodePointText(n.invisible) + " ");
  // A note with only FullWidthDigits and meant "12" ends as "全角の数字が入っています。値は半角で 12 と書きます".
  const std::string what = JoinedJa(names) + "が入っています。";
  // Half-width advice wins whenever any full-width kind is present, even if a tab or an invisible
  // character was also noted. The tab advice comes only without full-width kinds. Otherwise the
  // sentence says what the field holds once the marked characters are removed.
  if (n.kinds & (K::FullWidthDigits | K::FullWidthComma | K::FullWidthMinus | K::FullWidthSpace | K::FullWidthPoint |
                 K::FullWidthOther)) {
    if (n.meant.empty()) return what + "値は半角で書きます";
    return what + "値は半角で " + n.meant + " と書きます";
  }
  if (n.has(K::Tab)) return what + "値の区切りはコンマか改行です（" + n.meant + "）";
  return what + (n.meant.empty() ? "取り除くと空の項目です" : "取り除くと " + n.meant + " です");
}

namespace {
// The same slip mended on other lines too, by the same edit.
std::string MoreLinesJa(int more) {
  // Zero or a negative count adds nothing. A count of 3 gives "（同じような行がほかに 3 行あります）", appended to
  // the suggestions whose one edit mends several lines.
  if (more <= 0) return {};
  return "（同じような行がほかに " + std::to_string(more) + " 行あります）";
}
}  // namespace

std::string JapaneseLoadWords::Suggestion(const Repair& r) const {
  // Built for every op, but only the ops about an object's motion list use it; there
  // r.field.number is the object's number.
  const std::string object = "オブジェクト " + std::to_string(r.field.number);
  switch (r.op) {
    case Repair::Op::None:
      return {};
    case Repair::Op::InsertEnd:
      return object + " の動きの列を閉じる 4 が抜けているようです";
    case Repair::Op::InsertValue:
      // There are three wordings. A value short inside one step names the step and its five
      // fields. When lastField equals field, the message points at this field alone. Otherwise the
      // missing value lies somewhere between this field and the last one read, and that field's
      // position is given.
      if (r.withinOneStep())
        return object + " の動き " + std::to_string(r.field.step) +
               " の値が 1 つ足りないようです（動きは、動きの種類、X、Y、角度、時間の 5 項目です）";
      if (r.lastField == r.field) return "ここに" + Spaced(Field(r.field)) + "の値が抜けているようです";
      return "ここ（" + Field(r.field) + "）から " + Where(r.lastLine, r.lastColumn) + "（" + Field(r.lastField) +
             "）までのどこかで、値が 1 つ抜けているようです";
    case Repair::Op::Remove:
      // An extra empty field comes from a doubled comma or a blank line, so it gets its own
      // wording; any other extra value is shown through Found(). Either way the message names the
      // field the extra value was read as, and Spaced keeps a Latin-ending name such as "x" apart
      // from として.
      if (r.value.kind == Finding::Kind::EmptyField)
        return "空の項目が 1 つ余分なようです（コンマが多いか、空行があります）。" + Spaced(Field(r.field)) +
               "として読まれています";
      return Found(r.value) + " が 1 つ余分なようです。" + Spaced(Field(r.field)) + "として読まれています";
    case Repair::Op::DecimalComma:
      return "\"" + r.written + "\" は小数点をコンマで書いた 1 つの数のようです。" + r.meant + " と書きます";
    // Slips of writing mended on their lines.
    case Repair::Op::ThousandsSeparator:
      return "\"" + r.written + "\" は桁区切りのコンマを入れた 1 つの数のようです。" + r.meant + " と書きます";
    case Repair::Op::QuoteText:
      return Field(r.field) + " \"" + r.written + "\" にはコンマが入っています。ダブルクォート（\"）で囲みます";
    case Repair::Op::StraightQuotes:
      return Field(r.field) + "が “ ” で囲まれています。半角のダブルクォート（\"）で囲みます" + MoreLinesJa(r.moreLines);
    case Repair::Op::HalfWidth:
      return "\"" + r.written + "\" の数の中に全角の文字が入っています。半角で " + r.meant + " と書きます" +
             MoreLinesJa(r.moreLines);
    case Repair::Op::RemoveComment:
      return "\"" + r.written + "\" はコメントのようですが、ステージファイルにコメントは書けません。取り除きます" +
             MoreLinesJa(r.moreLines);
    case Repair::Op::RemoveHeader:
      return "\"" + r.written + "\" はタイトルの前に貼り付けられた行のようです。取り除きます";
    case Repair::Op::DropPercent:
      return "\"" + r.written + "\" のしきい値には % を付けません。" + r.meant + " と書きます" + MoreLinesJa(r.moreLines);
    case Repair::Op::RemoveWithinStep:
      return object + " の動き " + std::to_string(r.field.step) +
             " の値が 1 つ多いようです（動きは、動きの種類、X、Y、角度、時間の 5 項目です）";
  }
  return {};
}

std::string JapaneseLoadWords::EncodingWarning(const EncodingNote& e) const {
  const std::string mark = "Shift-JIS のテキストの前に UTF-8 のバイト順マーク（BOM）があります";
  // A zero line means the only finding is the byte order mark in front of Shift-JIS text, so that
  // case gets a complete sentence of its own.
  if (e.line == 0)
    return mark + "。マークを読み飛ばして Shift-JIS として読みました。マークなしの Shift-JIS か、UTF-8 で保存し直してください";
  std::string out = "ファイルを Shift-JIS として読みました";
  std::string why;
  if (e.notUtf8Line > 0) why = std::to_string(e.notUtf8Line) + " 行目が UTF-8 ではないため";
  if (e.byteOrderMark) why += (why.empty() ? "" : "。") + std::string("先頭の UTF-8 のバイト順マークは読み飛ばしました");
  if (!why.empty()) out += "（" + why + "）";
  const std::string line = std::to_string(e.line);
  switch (e.looks) {
    case EncodingNote::Looks::EucJp:
      return out + "が、" + line + " 行目は EUC-JP のようです。UTF-8 か Shift-JIS で保存し直してください";
    case EncodingNote::Looks::Windows1252Quotes:
      return out + "が、" + line + " 行目に Windows-1252 の曲がった引用符（“ ”）があり、Shift-JIS では別の文字になります。"
                   "半角の \" で囲んでください";
    case EncodingNote::Looks::Utf8:
      // Utf8 leaves the switch and shares the final sentence, which asks for the whole file to be
      // saved in one encoding.
      break;
  }
  return out + "が、" + line + " 行目は UTF-8 のようです。ファイル全体を 1 つの文字コードで保存し直してください";
}

// "耐久力 60", "スプライト（空の項目）"
std::string JapaneseLoadWords::NamedValue(const FieldSeen& f) const {
  // Title and Message are text, so their value is quoted even when the file did not quote it. Any
  // other field is quoted only if it was quoted in the file.
  const bool text = f.field.kind == FieldKind::Title || f.field.kind == FieldKind::Message;
  const std::string name = ShortName(*this, f.field);
  if (f.value.kind == Finding::Kind::EmptyField) return name + "（空の項目）";
  return name + " " + (text || f.quoted ? "\"" + f.value.shown + "\"" : f.value.shown);
}

std::vector<std::string> JapaneseLoadWords::Hints(const LoadFailure& f) const {
  // "スプライト 3、耐久力 60／動き 1: 動きの種類 2、X 0／…／動き 7: 動きの種類 -2"
  const auto values = [this](const std::vector<FieldSeen>& fields) {
    std::string out;
    int step = 0;
    for (const FieldSeen& v : fields) {
      if (!out.empty()) out += v.field.step != step ? "／" : "、";
      if (v.field.step != step) {
        if (v.field.step > step + 1) out += "…／";
        out += "動き " + std::to_string(v.field.step) + ": ";
        step = v.field.step;
      }
      out += NamedValue(v);
    }
    return out;
  };
  std::vector<std::string> hints;
  const std::string count =
      Where(f.objectCount.line, f.objectCount.column) + "のオブジェクト数は " + f.objectCount.value.shown;
  const std::string due = "オブジェクト " + std::to_string(f.objectDue);
  // The objects before the due one are the ones written, so objectDue 4 gives "3 個" below.
  const std::string records = std::to_string(f.objectDue - 1);
  // countCause picks at most one hint about the object count; None adds none.
  switch (f.countCause) {
    case LoadFailure::CountCause::None:
      break;
    case LoadFailure::CountCause::MoreThanTen:
      hints.push_back(count + " です。オブジェクトは 10 個までなので、" + due + " の入る場所がありません。");
      break;
    case LoadFailure::CountCause::FileEnds:
      hints.push_back(due + " があるはずの場所（" + Where(f.objectAt.line, f.objectAt.column) +
                      "）でファイルが終わっています。" + count + " ですが、オブジェクトの記述は " + records +
                      " 個しかありません。");
      break;
    case LoadFailure::CountCause::RatingTableFollows:
      hints.push_back(due + " があるはずの場所（" + Where(f.objectAt.line, f.objectAt.column) +
                      "）から後ろは評価表として読めます。" + count + " ですが、その前にあるオブジェクトの記述は " +
                      records + " 個です。");
      break;
  }
  // Up to two listings follow: the values read so far in the failing record, then the values the
  // head fields were read as.
  if (!f.readSoFar.empty())
    hints.push_back(Spaced(RecordName(f)) + "でここまでに読んだ値: " + values(f.readSoFar));
  if (!f.headRead.empty()) hints.push_back("先頭の項目は次のように読まれました: " + values(f.headRead));
  return hints;
}

std::string JapaneseLoadWords::Details(const LoadFailure& f) const {
  std::string out;
  // Without a field, the failure came from opening the file, so there is no place or field line,
  // only what was needed and what was found.
  if (!f.field) {
    out = "ステージファイルを開けませんでした。\n必要なもの: " + Expected(f.expected) + "\n実際: " + Found(f.found);
  } else {
    out = "場所: " + std::to_string(f.line) + " 行目、" + std::to_string(f.column) + " 文字目\n項目: " +
          Field(*f.field) + "\n必要なもの: " + Expected(f.expected) + "\n実際: " + Found(f.found);
  }
  // Optional lines follow in a fixed order, each with its own label: the suggestion with its
  // position, then the encoding warning, then every hint.
  if (const std::string s = Suggestion(f.repair); !s.empty())
    out += "\n修正案: " + Where(f.repair.line, f.repair.column) + ": " + s;
  if (f.encoding) out += "\n文字コード: " + EncodingWarning(*f.encoding);
  for (const std::string& hint : Hints(f)) out += "\nヒント: " + hint;
  return out;
}

std::vector<LoadNotes::Line> JapaneseLoadWords::Warnings(const LoadNotes& n) const {
  std::vector<LoadNotes::Line> out;
  // Each warning is a line, a column and a text; the encoding warning goes at column 1 of the line
  // its note points to.
  if (n.encoding) out.push_back({n.encoding->at(), 1, EncodingWarning(*n.encoding)});
  // A line of zero means no extra object was seen.
  if (n.extraObject.line > 0)
    out.push_back({n.extraObject.line, n.extraObject.column,
                   "オブジェクトの後ろが、もう 1 つのオブジェクトの記述として読めます（今は評価表として読まれています）。"
                   "オブジェクト数 " + std::to_string(n.objectCount) + " が 1 つ少ないのかもしれません"});
  for (const LoadNotes::PlaysAs& v : n.playsAs) {
    const std::string plays = std::to_string(v.plays);
    switch (v.why) {
      // With v.written "2.5" and v.plays 2, the text reads "… 2.5 は 2 と同じです…".
      case LoadNotes::PlaysAs::Why::FractionOfWhole:
        out.push_back({v.at.line, v.at.column,
                       Field(v.field) + " " + v.written + " は " + plays + " と同じです。使われるのは整数の分だけで、同時に飛ぶ弾は " +
                           plays + " 発までです"});
        break;
      case LoadNotes::PlaysAs::Why::BelowZero:
        // Any value below zero is said to play as 0.
        out.push_back({v.at.line, v.at.column,
                       Field(v.field) + " " + v.written + " は 0 と同じです。0 以下はどれも毎ティック撃てます"});
        break;
    }
  }
  return out;
}

const LoadWords& JapaneseWords() {
  // A function-local static: it is built on the first call, then shared by every caller,
  // DetailsJapanese included.
  static const JapaneseLoadWords words;
  return words;
}

std::string LoadFailure::DetailsJapanese() const { return JapaneseWords().Details(*this); }

// Turns an errno from setting up a file watch into the reason shown. ENOENT and ENOTDIR share one
// message, and any other code gets the C library's strerror text.
std::string JapaneseLoadWords::PollingReason(int error) const {
  switch (error) {
    case ENOSPC: return "監視できるファイル数がシステムの上限 (fs.inotify.max_user_watches) に達しています";
    case EMFILE: return "ファイル監視のキュー数がシステムの上限 (fs.inotify.max_user_instances) に達しています";
    case ENOENT:
    case ENOTDIR: return "ファイルのあるフォルダーがありません";
    case ENAMETOOLONG: return "名前が長すぎて監視できません";
    default: return std::strerror(error);
  }
}

}  // namespace tovarin
