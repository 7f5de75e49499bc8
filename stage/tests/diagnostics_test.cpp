// Typical slips of a stage maker, each with the line the loader's suggestion, "found" note
// or warning points at, and its words in English (the stage tool) and in Japanese (the
// details box). The stage is the two-object example, changed in one place per case.
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <vector>

#include "stage/load_words.h"
#include "stage/stage_loader.h"
#include "stage_text.h"

namespace tovarin {
namespace {

using testing::ToCp932;

// Line numbers of the example: 1 title ... 6 object count, 7-10 object 1, 11-14 object 2,
// 15-23 the rating table.
std::vector<std::string> ExampleLines() {
  return {"練習ステージ", "40", "5", "3", "6", "2", "1,3,60,80", "1,2,0,0,100", "1,-2,0,0,100", "4",
          "2,5,200,100", "3,200,100,0,20", "2,0,60,3,120", "4", "お見事！", "90", "なかなかの腕前", "70",
          "まずまず", "50", "もう少し", "30", "修行が必要です"};
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// The example with line `n` (1-based) replaced by `text`; with `drop` the line goes.
std::string With(int n, const std::string& text, bool drop = false) {
  auto lines = ExampleLines();
  if (drop) {
    lines.erase(lines.begin() + (n - 1));
  } else {
    lines[n - 1] = text;
  }
  return Join(lines);
}

// `utf8` in another character set, through iconv.
std::string Encoded(const std::string& utf8, const char* charset) {
  iconv_t cd = iconv_open(charset, "UTF-8");
  std::string out(utf8.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(utf8.data());
  size_t srcLeft = utf8.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  out.resize(out.size() - dstLeft);
  return out;
}

std::string Utf16Le(const std::string& utf8) { return "\xFF\xFE" + Encoded(utf8, "UTF-16LE"); }
std::string Utf32Le(const std::string& utf8) { return std::string("\xFF\xFE\0\0", 4) + Encoded(utf8, "UTF-32LE"); }

// What the case is checked by: the suggestion of a refused file, the "found" of a refused
// file, or a warning of a file that loads.
enum class Said { Suggestion, Found, Warning };

struct Slip {
  const char* name;
  std::string bytes;
  Said said;
  int line;
  std::string english;   // a part of the English text
  std::string japanese;  // a part of the Japanese text
  Repair::Op fix = Repair::Op::None;  // Found: the repair offered beside the note
};

std::vector<Slip> Slips() {
  const std::string example = Join(ExampleLines());
  return {
      {"MissingClosingFour", With(10, "", true), Said::Suggestion, 10,
       "a 4 to end object 1's steps seems to be missing", "オブジェクト 1 の動きの列を閉じる 4 が抜けているようです"},
      {"StepWithFourValues", With(8, "1,2,0,100"), Said::Suggestion, 8,
       "a value seems to be missing in step 1 of object 1", "オブジェクト 1 の動き 1 の値が 1 つ足りないようです"},
      {"TrailingComma", With(8, "1,2,0,0,100,"), Said::Suggestion, 8,
       "an empty field seems to be one too many (a comma too many, or a blank line)",
       "空の項目が 1 つ余分なようです（コンマが多いか、空行があります）"},
      {"MissingHeadValue", With(3, "", true), Said::Suggestion, 2, "a value seems to be missing between here",
       "までのどこかで、値が 1 つ抜けているようです"},
      // 60 hit points (and x 80) would need more than the 40 shots: the hit points are missing.
      {"MissingHitPoints", With(7, "1,60,80"), Said::Suggestion, 7, "a value for the hit points of object 1 seems to be missing here",
       "オブジェクト 1 の耐久力"},
      // Taking out -2 or a 0 loads alike: which one is too many only its maker knows.
      {"OneValueTooManyInAStep", With(9, "1,-2,0,0,0,100"), Said::Suggestion, 9,
       "one value seems to be too many in step 2 of object 1", "オブジェクト 1 の動き 2 の値が 1 つ多いようです"},
      {"DecimalCommaInX", With(7, "1,3,60,5,80"), Said::Suggestion, 7,
       "\"60,5\" seems to be one number written with a decimal comma: write 60.5",
       "\"60,5\" は小数点をコンマで書いた 1 つの数のようです。60.5 と書きます"},
      {"DecimalCommaInAThreshold", With(18, "70,5"), Said::Suggestion, 18,
       "\"70,5\" seems to be one number written with a decimal comma: write 70.5",
       "\"70,5\" は小数点をコンマで書いた 1 つの数のようです。70.5 と書きます"},
      {"MissingThreshold", With(18, "", true), Said::Suggestion, 18, "a value for the threshold 3 seems to be missing here",
       "ここにしきい値 3 の値が抜けているようです"},
      {"LastMessageMissing", With(23, "", true), Said::Suggestion, 23, "a value for the message 5 seems to be missing here",
       "ここに評価メッセージ 5 の値が抜けているようです"},
      {"FullWidthDigits", With(7, "1,３,60,80"), Said::Found, 7, "\"３\" (full-width (全角) digits: write 3 in half-width (半角) characters)",
       "\"３\"（全角の数字が入っています。値は半角で 3 と書きます）", Repair::Op::HalfWidth},
      {"FullWidthComma", With(7, "1，3,60,80"), Said::Found, 7, "a full-width comma: write 1,3 in half-width",
       "全角のコンマが入っています。値は半角で 1,3 と書きます", Repair::Op::HalfWidth},
      {"FullWidthMinus", With(9, "1,－2,0,0,100"), Said::Found, 9, "a full-width minus sign: write -2", "全角のマイナスが入っています。値は半角で -2 と書きます",
       Repair::Op::HalfWidth},
      {"FullWidthSpace", With(7, "1,　3,60,80"), Said::Found, 7, "a full-width space: write 3", "全角のスペースが入っています。値は半角で 3 と書きます",
       Repair::Op::HalfWidth},
      {"TabBetweenValues", With(8, "1,2\t0,0,100"), Said::Found, 8, "\"2<TAB>0\" (a tab: values are separated by commas or line ends: 2,0)",
       "\"2<TAB>0\"（タブが入っています。値の区切りはコンマか改行です（2,0））"},
      {"InvisibleCharacter", With(7, "1,\u200b3,60,80"), Said::Found, 7, "\"<U+200B>3\" (an invisible character U+200B: without it the field reads 3)",
       "見えない文字 U+200B が入っています。取り除くと 3 です"},
      {"OneRecordTooMany", With(6, "1"), Said::Warning, 11, "reads as one more object record, but is read as the rating table: the object count 1 may be one short",
       "オブジェクト数 1 が 1 つ少ないのかもしれません"},
      {"Utf8WithAShiftJisLine", With(17, ToCp932("なかなかの腕前")), Said::Warning, 1,
       "read as Shift-JIS (code page 932), since line 17 is not UTF-8, but line 1 looks like UTF-8",
       "ファイルを Shift-JIS として読みました（17 行目が UTF-8 ではないため）が、1 行目は UTF-8 のようです"},
      {"EucJp", Encoded(example, "EUC-JP"), Said::Warning, 1, "but line 1 looks like EUC-JP: save the file as UTF-8 or Shift-JIS",
       "1 行目は EUC-JP のようです。UTF-8 か Shift-JIS で保存し直してください"},
      {"Utf16", Utf16Le(example), Said::Found, 1, "expected a file saved as UTF-8 or Shift-JIS (code page 932), found a UTF-16 file",
       "UTF-16 のファイル"},
      {"Utf16WithoutByteOrderMark", Utf16Le(example).substr(2), Said::Found, 1, "found a UTF-16 file",
       "必要なもの: UTF-8 か Shift-JIS で保存したファイル"},
      {"Utf16BigEndian", "\xFE\xFF" + Encoded(example, "UTF-16BE"), Said::Found, 1, "found a UTF-16 file",
       "実際: UTF-16 のファイル"},
      // Its byte-order mark begins as UTF-16's does, and its ASCII has NULs on both sides.
      {"Utf32", Utf32Le(example), Said::Found, 1,
       "expected a file saved as UTF-8 or Shift-JIS (code page 932), found a UTF-32 file", "実際: UTF-32 のファイル"},
      {"Utf32WithoutByteOrderMark", Utf32Le(example).substr(4), Said::Found, 1, "found a UTF-32 file",
       "実際: UTF-32 のファイル"},
      {"Utf32BigEndianWithoutByteOrderMark", Encoded(example, "UTF-32BE"), Said::Found, 1, "found a UTF-32 file",
       "実際: UTF-32 のファイル"},
      // Encodings named by what they are, wherever in a line they show.
      {"ByteOrderMarkBeforeShiftJis", "\xEF\xBB\xBF" + ToCp932(example), Said::Warning, 1,
       "a UTF-8 byte-order mark in front of Shift-JIS text: the mark was skipped",
       "Shift-JIS のテキストの前に UTF-8 のバイト順マーク（BOM）があります"},
      {"ByteOrderMarkBeforeAMixedFile", "\xEF\xBB\xBF" + With(17, ToCp932("なかなかの腕前")), Said::Warning, 1,
       "since line 17 is not UTF-8 (a UTF-8 byte-order mark in front of Shift-JIS text was skipped), but line 1 looks "
       "like UTF-8", "（17 行目が UTF-8 ではないため。先頭の UTF-8 のバイト順マークは読み飛ばしました）が、1 行目は UTF-8 のようです"},
      {"Utf8PieceAfterShiftJisInALine", ToCp932(With(17, "@")).replace(ToCp932(With(17, "@")).find('@'), 1,
                                                                        ToCp932("なかなか") + "の腕前"),
       Said::Warning, 17, "but line 17 looks like UTF-8", "17 行目は UTF-8 のようです"},
      {"Utf8PieceBehindACommaInALine", ToCp932(With(15, "@")).replace(ToCp932(With(15, "@")).find('@'), 1,
                                                                       "\"" + ToCp932("お見事") + ", 完璧\""),
       Said::Warning, 15, "but line 15 looks like UTF-8", "15 行目は UTF-8 のようです"},
      {"Windows1252CurlyQuotes", "\x93Final Stage\x94" + ToCp932(With(1, "")), Said::Warning, 1,
       "but line 1 holds Windows-1252 curly quotes (“ ”), which Shift-JIS reads as other characters: write straight "
       "double quotes",
       "1 行目に Windows-1252 の曲がった引用符（“ ”）があり"},
      // Values that load but play otherwise than written.
      {"FractionOfABulletSlot", With(3, "2.5"), Said::Warning, 3,
       "bullet slots 2.5 plays as 2: only whole slots are used, so at most 2 bullets are in flight at once",
       "同時弾数 2.5 は 2 と同じです。使われるのは整数の分だけで、同時に飛ぶ弾は 2 発までです"},
      {"QuotedFractionOfABulletSlot", With(3, "\"99.9\""), Said::Warning, 3, "bullet slots 99.9 plays as 99",
       "同時弾数 99.9 は 99 と同じです"},
      {"FireIntervalBelowZero", With(4, "-5"), Said::Warning, 4,
       "fire interval -5 plays as 0: any interval of 0 or below fires every tick",
       "連射間隔 -5 は 0 と同じです。0 以下はどれも毎ティック撃てます"},
  };
}

void PrintTo(const Slip& slip, std::ostream* out) { *out << slip.name; }

class Diagnostics : public ::testing::TestWithParam<Slip> {};

TEST_P(Diagnostics, PointAtTheSlipInBothLanguages) {
  const Slip& c = GetParam();
  GameState state;
  LoadNotes notes;
  const auto failure = ReadStageBytes(c.bytes, state, nullptr, &notes);
  if (c.said == Said::Warning) {
    ASSERT_FALSE(failure) << failure->Details();
    const auto english = EnglishWords().Warnings(notes);
    const auto japanese = JapaneseWords().Warnings(notes);
    ASSERT_EQ(english.size(), 1u);
    ASSERT_EQ(japanese.size(), 1u);
    EXPECT_EQ(english[0].line, c.line);
    EXPECT_EQ(japanese[0].line, c.line);
    EXPECT_NE(english[0].text.find(c.english), std::string::npos) << english[0].text;
    EXPECT_NE(japanese[0].text.find(c.japanese), std::string::npos) << japanese[0].text;
    return;
  }
  ASSERT_TRUE(failure);
  const std::string details = failure->Details();
  const std::string japanese = failure->DetailsJapanese();
  if (c.said == Said::Suggestion) {
    EXPECT_EQ(failure->repair.line, c.line) << details;
    EXPECT_NE(details.find("Suggestion: line " + std::to_string(c.line) + ", column "), std::string::npos) << details;
    EXPECT_NE(japanese.find("修正案: " + std::to_string(c.line) + " 行目 "), std::string::npos) << japanese;
  } else {
    EXPECT_EQ(failure->line, c.line) << details;
    EXPECT_EQ(failure->repair.op, c.fix) << details;
  }
  EXPECT_NE(details.find(c.english), std::string::npos) << details;
  EXPECT_NE(japanese.find(c.japanese), std::string::npos) << japanese;
}

INSTANTIATE_TEST_SUITE_P(Slips, Diagnostics, ::testing::ValuesIn(Slips()),
                         [](const auto& info) { return std::string(info.param.name); });

// The suggestion is only what makes the file load as meant: a value that is wrong in
// itself (a fraction, a word) gets none, though some field put in or taken out would make
// the numbers fit somehow.
TEST(Diagnostics, AValueWrongInItselfGetsNoSuggestion) {
  for (const std::string& bytes : {With(8, "1,2,0,0,2.5"), With(7, "1,3,60,左"), With(12, "3,200,100,0,長い")}) {
    GameState state;
    const auto failure = ReadStageBytes(bytes, state);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->repair.op, Repair::Op::None) << failure->Details();
    EXPECT_EQ(failure->Details().find("Suggestion"), std::string::npos);
  }
}

// The edit a suggestion carries is the change it names, made to the very bytes of the file:
// the bytes it takes out are there, and with it made the file loads. Where the slip was a
// value left out or put in, the edit gives back the stage that was meant.
struct EditCase {
  const char* name;
  std::string bytes;
  Repair::Op op;
  std::string removed, inserted;
  bool meant;  // the edited file is the example again
};

TEST(Diagnostics, EachSuggestionCarriesAnEditThatMakesTheFileLoad) {
  GameState example;
  ASSERT_FALSE(ReadStageBytes(Join(ExampleLines()), example));
  using Op = Repair::Op;
  const std::vector<EditCase> cases = {
      {"ClosingFourMissing", With(10, "", true), Op::InsertEnd, "", "4\r\n", true},
      {"TrailingComma", With(8, "1,2,0,0,100,"), Op::Remove, ",", "", true},
      {"CommaBeforeTheLineEnd", With(12, "3,200,100,0,20,"), Op::Remove, ",", "", true},
      {"OneValueTooManyAtTheStepsEnd", With(9, "1,-2,0,0,100,0"), Op::Remove, ",0", "", true},
      {"DecimalComma", With(7, "1,3,60,5,80"), Op::DecimalComma, "60,5", "60.5", false},
      {"DecimalCommaInAThreshold", With(18, "70,5"), Op::DecimalComma, "70,5", "70.5", false},
      {"ValueMissingInAStep", With(8, "1,2,0,100"), Op::InsertValue, "", ",", false},
      {"LastMessageMissing", With(23, "", true), Op::InsertValue, "", "\"\"", false},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameState state;
    const auto failure = ReadStageBytes(c.bytes, state);
    ASSERT_TRUE(failure);
    const Repair& r = failure->repair;
    EXPECT_EQ(r.op, c.op) << failure->Details();
    EXPECT_EQ(r.edit.removed, c.removed);
    EXPECT_EQ(r.edit.inserted, c.inserted);
    ASSERT_LE(r.edit.offset + r.edit.removed.size(), c.bytes.size());
    EXPECT_EQ(c.bytes.substr(r.edit.offset, r.edit.removed.size()), r.edit.removed);
    const std::string edited = c.bytes.substr(0, r.edit.offset) + r.edit.inserted +
                               c.bytes.substr(r.edit.offset + r.edit.removed.size());
    GameState fixed;
    const auto again = ReadStageBytes(edited, fixed);
    EXPECT_FALSE(again) << edited << "\n" << again->Details();
    if (c.meant) {
      EXPECT_TRUE(fixed == example) << edited;
    }
  }
}

// Each character typed where a comma, minus sign or point was meant is called by its own
// name, with the half-width value that was meant, in either encoding where it has the character.
TEST(Diagnostics, EachCharacterIsCalledByItsOwnName) {
  struct Case {
    const char* name;
    int line;
    std::string text;
    std::string english, japanese;
    bool inCp932;
  };
  const std::vector<Case> cases = {
      {"EnDash", 9, "1,–2,0,0,100", "\"–2\" (an en dash (–): write -2 in half-width", "エンダッシュ（–）が入っています。値は半角で -2 と書きます", false},
      {"EmDash", 9, "1,—2,0,0,100", "(an em dash (—): write -2", "エムダッシュ（—）が入っています", false},
      {"MinusSign", 9, "1,−2,0,0,100", "(a minus sign (− U+2212): write -2", "マイナス記号（− U+2212）が入っています", false},
      {"LongVowelMark", 9, "1,ー2,0,0,100", "(a long vowel mark (長音符 ー): write -2", "長音符（ー）が入っています", true},
      {"FullWidthMinus", 9, "1,－2,0,0,100", "(a full-width minus sign: write -2", "全角のマイナスが入っています", true},
      {"Touten", 7, "1、3、60、80", "(an ideographic comma (読点 、): write 1,3,60,80", "読点（、）が入っています。値は半角で 1,3,60,80 と書きます", true},
      {"FullWidthComma", 7, "1，3，60，80", "(a full-width comma: write 1,3,60,80", "全角のコンマが入っています", true},
      {"Kuten", 7, "1,3,60。5,80", "(an ideographic full stop (句点 。): write 60.5", "句点（。）が入っています。値は半角で 60.5 と書きます", true},
      {"FullWidthFullStop", 7, "1,3,60．5,80", "(a full-width full stop (．): write 60.5", "全角のピリオド（．）が入っています", true},
      {"ToutenAndAFullWidthMinus", 9, "1、－2,0,0,100", "(a full-width minus sign and an ideographic comma (読点 、): write 1,-2",
       "全角のマイナスと読点（、）が入っています", true},
  };
  for (const Case& c : cases) {
    for (const bool cp932 : {false, true}) {
      if (cp932 && !c.inCp932) continue;
      SCOPED_TRACE(std::string(c.name) + (cp932 ? " in Shift-JIS" : " in UTF-8"));
      const std::string utf8 = With(c.line, c.text);
      GameState state;
      const auto failure = ReadStageBytes(cp932 ? ToCp932(utf8) : utf8, state);
      ASSERT_TRUE(failure);
      EXPECT_EQ(failure->line, c.line) << failure->Details();
      const std::string english = EnglishWords().Found(failure->found);
      const std::string japanese = JapaneseWords().Found(failure->found);
      EXPECT_NE(english.find(c.english), std::string::npos) << english;
      EXPECT_NE(japanese.find(c.japanese), std::string::npos) << japanese;
      // No other character's name comes along: an en dash is no minus sign, 、 no comma.
      if (std::string(c.name) != "FullWidthMinus" && std::string(c.name) != "ToutenAndAFullWidthMinus") {
        EXPECT_EQ(english.find("full-width minus"), std::string::npos) << english;
      }
      if (std::string(c.name) != "FullWidthComma") {
        EXPECT_EQ(english.find("full-width comma"), std::string::npos) << english;
      }
    }
  }
}

// The byte-order mark is skipped in front of Shift-JIS text as in front of UTF-8: the title
// reads as written, not garbled by the mark's bytes.
TEST(Diagnostics, AByteOrderMarkInFrontOfShiftJisIsSkipped) {
  GameState state;
  ASSERT_FALSE(ReadStageBytes("\xEF\xBB\xBF" + ToCp932(Join(ExampleLines())), state));
  EXPECT_EQ(state.stageTitle, "練習ステージ");
  EXPECT_EQ(state.rankMessages[5], "修行が必要です");
}

// Half-width katakana in Shift-JIS pair into two-byte UTF-8 characters (ﾃ C3, ｰ B0), and a
// level-2 kanji with the katakana after it (縺ア, E3 81 83 41) pairs into ぃ up to the A:
// neither is UTF-8 pasted in, so they load as written with no note.
TEST(Diagnostics, ShiftJisThatPairsLikeUtf8GivesNoFalseNote) {
  for (const std::string title : {"ﾃｰ", "ﾃｰﾌﾞﾙ", "ﾒｯｾｰｼﾞ", "ｽﾃｰｼﾞﾃｰﾏ", "ﾃｰ ﾃｰ,ﾃｰ", "縺アル"}) {
    SCOPED_TRACE(title);
    const std::string utf8 = With(1, title.find(',') != std::string::npos ? "\"" + title + "\"" : title);
    GameState state;
    LoadNotes notes;
    ASSERT_FALSE(ReadStageBytes(ToCp932(utf8), state, nullptr, &notes));
    EXPECT_EQ(state.stageTitle, title);
    EXPECT_TRUE(EnglishWords().Warnings(notes).empty()) << EnglishWords().Warnings(notes)[0].text;
  }
}

// Values that play as written, or that the tool names in its own words (no slot at all),
// get no note of their own.
TEST(Diagnostics, ValuesThatPlayAsWrittenHaveNoNote) {
  for (const auto& [line, text] : std::vector<std::pair<int, std::string>>{
           {3, "2.0"}, {3, "1e2"}, {3, "0.5"}, {3, "-1.5"}, {3, "\"5\""}, {4, "0"}, {4, "32767"}, {2, "2.5"}}) {
    SCOPED_TRACE(text);
    GameState state;
    LoadNotes notes;
    ASSERT_FALSE(ReadStageBytes(With(line, text), state, nullptr, &notes));
    EXPECT_TRUE(notes.playsAs.empty()) << EnglishWords().Warnings(notes)[0].text;
  }
}

// A file that loads says nothing about encodings or records when there is nothing to say,
// in either encoding.
TEST(Diagnostics, CleanFilesHaveNoNotes) {
  const std::string example = Join(ExampleLines());
  for (const std::string& bytes : {example, ToCp932(example)}) {
    GameState state;
    LoadNotes notes;
    ASSERT_FALSE(ReadStageBytes(bytes, state, nullptr, &notes));
    EXPECT_TRUE(EnglishWords().Warnings(notes).empty());
  }
}

}  // namespace
}  // namespace tovarin
