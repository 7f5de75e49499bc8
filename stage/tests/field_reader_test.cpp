/*
 * Tests the stage field reader: how it cuts bytes into fields at commas and line ends, how its
 * typed reads accept a field or refuse it with a FieldErrorKind, how it reports errors and line
 * and character positions, how it tells UTF-8 from CP932, and how it caps field and file sizes.
 * Table-driven suites build a fresh reader for each case through the helpers AllTexts and ReadOne.
 * Single tests check the wording of errors through EnglishWords and the positions the reader gives
 * after each read.
 */
#include "stage/stage_field_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <variant>
#include <vector>

#include "core/tests/print_values.h"
#include "stage/load_words.h"
#include "stage_text.h"

namespace tovarin {
namespace {

using testing::ToCp932;

// Reads text fields until the reader stops; the last entry is the stopping error kind.
std::vector<std::string> AllTexts(std::string_view bytes, FieldErrorKind* stop = nullptr) {
  StageFieldReader reader(bytes);
  std::vector<std::string> out;
  std::string field;
  while (reader.ReadText(field)) out.push_back(field);
  // Only the kind from the read that ended the loop is reported. In every FieldSplitting case it
  // is EndOfFile, so a case such as "a," shows that a separator at the end of the file adds no
  // empty field.
  if (stop) *stop = reader.error().kind;
  return out;
}

// The name becomes the gtest case name through the lambda given to INSTANTIATE_TEST_SUITE_P, so it
// must stay a plain identifier.
struct SplitCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> fields;
};

class FieldSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(FieldSplitting, CutsFieldsAsWritten) {
  FieldErrorKind stop{};
  // The whole vector is compared, so an extra or a missing empty field fails the case as surely as
  // a wrong text.
  EXPECT_EQ(AllTexts(GetParam().bytes, &stop), GetParam().fields);
  EXPECT_EQ(stop, FieldErrorKind::EndOfFile);
}

// A lone CR, a lone LF and CR LF each end a line, and an empty line yields one empty field. A
// final line end, or blanks at the end of the file, add no field. So "\r\n" gives one empty field
// while "" and "  \t " give none.
INSTANTIATE_TEST_SUITE_P(
    Syntax, FieldSplitting,
    ::testing::Values(
        SplitCase{"CommaAndCrLf", "a,b\r\nc", {"a", "b", "c"}},
        SplitCase{"LoneLfAndLoneCr", "a\nb\rc", {"a", "b", "c"}},
        SplitCase{"EmptyLineCrLf", "a\r\n\r\nb", {"a", "", "b"}},
        SplitCase{"EmptyLineCr", "a\r\rb", {"a", "", "b"}},
        SplitCase{"EmptyLineLf", "a\n\nb", {"a", "", "b"}},
        SplitCase{"TwoCommas", "a,,b", {"a", "", "b"}},
        SplitCase{"CommaAtLineEnd", "a,\r\nb", {"a", "", "b"}},
        SplitCase{"BlanksAndTabsAroundFields", "  a  ,\tb c\t\r\n", {"a", "b c"}},
        SplitCase{"QuotedKeepsBlanksCommasLineEnds", "\"  a, b\r\nc\" ,d", {"  a, b\r\nc", "d"}},
        SplitCase{"EmptyQuoted", "\"\",x", {"", "x"}},
        SplitCase{"QuoteInsideUnquotedIsText", "ab\"c\",d", {"ab\"c\"", "d"}},
        SplitCase{"TrailingCommaAtEndOfFile", "a,", {"a"}},
        SplitCase{"TrailingBlanksAtEndOfFile", "a,   ", {"a"}},
        SplitCase{"FinalLineEnd", "a\r\n", {"a"}},
        SplitCase{"OnlyALineEnd", "\r\n", {""}},
        SplitCase{"Nothing", "", {}},
        SplitCase{"OnlyBlanks", "  \t ", {}},
        SplitCase{"QuotedAtEndOfFile", "\"x\"", {"x"}}),
    [](const auto& info) { return std::string(info.param.name); });

// One typed read of a single field: its value, or the kind of failure.
using Value = std::variant<double, std::string, FieldErrorKind, LooseValue>;
// Selects which typed read ReadOne calls.
enum class Dest { U8, I16, I32, Single, Loose };

// want holds the expected value widened to double, the expected FieldErrorKind, or a LooseValue
// for Dest::Loose.
struct NumberCase {
  const char* name;
  Dest dest;
  std::string field;
  Value want;
};

// Each destination starts at 99, so a read that reports success without writing shows up as 99.
// Integer and float results are widened to double, which holds every int32 and every float
// exactly, so the exact comparison stays valid.
Value ReadOne(Dest dest, std::string_view bytes) {
  StageFieldReader reader(bytes);
  bool ok = false;
  double got = 0;
  switch (dest) {
    case Dest::U8: {
      std::uint8_t v = 99;
      ok = reader.ReadU8(v);
      got = v;
      break;
    }
    case Dest::I16: {
      std::int16_t v = 99;
      ok = reader.ReadI16(v);
      got = v;
      break;
    }
    case Dest::I32: {
      std::int32_t v = 99;
      ok = reader.ReadI32(v);
      got = v;
      break;
    }
    case Dest::Single: {
      float v = 99;
      ok = reader.ReadSingle(v);
      got = v;
      break;
    }
    case Dest::Loose: {
      // A loose read can give text, so its LooseValue is returned as it is instead of being
      // widened to double.
      LooseValue v = LooseValue::Number(99);
      if (!reader.ReadLoose(v)) return reader.error().kind;
      return v;
    }
  }
  // On failure only the error kind is compared. What the destination holds is checked separately
  // in OneFailureLeavesTheDestinationAlone.
  if (!ok) return reader.error().kind;
  return got;
}

class NumberFields : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFields, ReadOrRefuse) {
  const auto& c = GetParam();
  // Reading the field once ended by CR LF and once followed by ",1" shows that a number stops at
  // the comma just as it does at a line end.
  EXPECT_EQ(ReadOne(c.dest, c.field + "\r\n"), c.want);
  // The same field followed by another one on the line reads the same.
  EXPECT_EQ(ReadOne(c.dest, c.field + ",1"), c.want);
}

// Short names keep the case table below readable.
constexpr auto kOut = FieldErrorKind::OutOfRange;
constexpr auto kText = FieldErrorKind::NotANumber;
constexpr auto kFraction = FieldErrorKind::NotWhole;

// An integer read takes a decimal point or an exponent when the value is whole, so "1e2" gives 100
// and "2.5" is NotWhole. An empty field reads as 0 for typed reads but as an empty LooseValue for
// a loose read. A value past the type's range is OutOfRange even when it is negative, as "-1" for
// U8 shows. A tiny exponent reads as 0.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberFields,
    ::testing::Values(
        NumberCase{"I16Plain", Dest::I16, "40", 40.0},
        NumberCase{"I16Lowest", Dest::I16, "-32768", -32768.0},
        NumberCase{"I16Highest", Dest::I16, "32767", 32767.0},
        NumberCase{"I16TooHigh", Dest::I16, "32768", kOut},
        NumberCase{"I16TooLow", Dest::I16, "-32769", kOut},
        NumberCase{"I16PlusSign", Dest::I16, "+5", 5.0},
        NumberCase{"I16Exponent", Dest::I16, "1e2", 100.0},
        NumberCase{"I16WholeWithPoint", Dest::I16, "2.0", 2.0},
        NumberCase{"I16FractionRefused", Dest::I16, "2.5", kFraction},
        NumberCase{"I16Text", Dest::I16, "abc", kText},
        NumberCase{"I16Empty", Dest::I16, "", 0.0},
        NumberCase{"I16BlanksAround", Dest::I16, "  7 \t", 7.0},
        NumberCase{"I16BlankInside", Dest::I16, "4 0", kText},
        NumberCase{"I16Quoted", Dest::I16, "\" 12 \"", 12.0},
        NumberCase{"I16HugeExponent", Dest::I16, "1e99999999999", kOut},
        NumberCase{"I16TinyExponent", Dest::I16, "5e-99999999999", 0.0},
        NumberCase{"I16LoneMinus", Dest::I16, "-", kText},
        NumberCase{"I16LonePoint", Dest::I16, ".", kText},
        NumberCase{"I16Hex", Dest::I16, "0x10", kText},
        NumberCase{"I16ExponentWithoutDigits", Dest::I16, "1e", kText},
        NumberCase{"I16NegativeZero", Dest::I16, "-0", 0.0},
        NumberCase{"U8Highest", Dest::U8, "255", 255.0},
        NumberCase{"U8TooHigh", Dest::U8, "256", kOut},
        NumberCase{"U8Negative", Dest::U8, "-1", kOut},
        NumberCase{"U8Fraction", Dest::U8, "0.5", kFraction},
        NumberCase{"I32Highest", Dest::I32, "2147483647", 2147483647.0},
        NumberCase{"I32Lowest", Dest::I32, "-2147483648", -2147483648.0},
        NumberCase{"I32TooHigh", Dest::I32, "2147483648", kOut},
        NumberCase{"I32ManyDigits", Dest::I32, "99999999999999999999", kOut},
        NumberCase{"SingleFraction", Dest::Single, "-0.25", -0.25},
        NumberCase{"SingleLeadingPoint", Dest::Single, ".5", 0.5},
        NumberCase{"SingleTrailingPoint", Dest::Single, "5.", 5.0},
        NumberCase{"SingleRoundedOnce", Dest::Single, "0.1", static_cast<double>(0.1f)},
        NumberCase{"SingleBeyond24Bits", Dest::Single, "16777217", 16777216.0},
        NumberCase{"SingleLargest", Dest::Single, "3.4028235e38", static_cast<double>(3.4028235e38f)},
        NumberCase{"SingleTooLarge", Dest::Single, "1e39", kOut},
        NumberCase{"SingleTooLargeNegative", Dest::Single, "-1e39", kOut},
        NumberCase{"SingleUnderflowIsZero", Dest::Single, "1e-50", 0.0},
        NumberCase{"SingleText", Dest::Single, "abc", kText},
        NumberCase{"SingleEmpty", Dest::Single, "", 0.0},
        NumberCase{"LooseNumber", Dest::Loose, "40", LooseValue::Number(40)},
        NumberCase{"LooseFraction", Dest::Loose, "4.5", LooseValue::Number(4.5)},
        NumberCase{"LooseText", Dest::Loose, "abc", LooseValue::Text("abc")},
        NumberCase{"LooseTextKeepsInnerBlanks", Dest::Loose, "  x y  ", LooseValue::Text("x y")},
        NumberCase{"LooseLoneMinusIsText", Dest::Loose, "-", LooseValue::Text("-")},
        NumberCase{"LooseEmpty", Dest::Loose, "", LooseValue()},
        // Quoted text that reads as a number takes that number; any other stays text.
        NumberCase{"LooseQuotedNumber", Dest::Loose, "\"40\"", LooseValue::Number(40)},
        NumberCase{"LooseQuotedNumberWithBlanks", Dest::Loose, "\" -2.5e1\t\"", LooseValue::Number(-25)},
        NumberCase{"LooseQuotedEmptyIsText", Dest::Loose, "\"\"", LooseValue::Text("")},
        NumberCase{"LooseQuotedBlanksAreText", Dest::Loose, "\"  \"", LooseValue::Text("  ")},
        NumberCase{"LooseQuotedTextKeepsItsBlanks", Dest::Loose, "\" 4x \"", LooseValue::Text(" 4x ")},
        NumberCase{"LooseQuotedBeyondDouble", Dest::Loose, "\"1e999\"", kOut},
        NumberCase{"LooseBeyondDouble", Dest::Loose, "1e999", kOut},
        // Short plain digits, long ones and written-out forms must all read alike.
        NumberCase{"I32NineDigits", Dest::I32, "-999999999", -999999999.0},
        NumberCase{"I32TenDigits", Dest::I32, "1000000000", 1000000000.0},
        NumberCase{"I32PlusSignedExponent", Dest::I32, "+2.5e+1", 25.0},
        NumberCase{"I16ManyLeadingZeros", Dest::I16, "0000000000000000007", 7.0},
        NumberCase{"I16ExponentLeadingZeros", Dest::I16, "5e+0001", 50.0},
        NumberCase{"I16PlusZero", Dest::I16, "+0", 0.0},
        NumberCase{"U8PlusOutOfRange", Dest::U8, "+256", kOut},
        NumberCase{"SingleSevenDigits", Dest::Single, "9999999", 9999999.0},
        NumberCase{"SingleEightDigitsRoundToEven", Dest::Single, "16777219", static_cast<double>(16777219.0f)},
        NumberCase{"SingleSignedExponent", Dest::Single, "-1.5E-3", static_cast<double>(-1.5E-3f)},
        NumberCase{"SinglePlusSign", Dest::Single, "+0.1", static_cast<double>(0.1f)},
        NumberCase{"LooseFifteenDigits", Dest::Loose, "999999999999999", LooseValue::Number(999999999999999.0)},
        NumberCase{"LooseSixteenDigitsRounded", Dest::Loose, "9007199254740993",
                   LooseValue::Number(9007199254740993.0)},
        NumberCase{"LoosePlusSign", Dest::Loose, "+4.5", LooseValue::Number(4.5)},
        NumberCase{"LooseMinusLeadingPoint", Dest::Loose, "-.5", LooseValue::Number(-0.5)},
        NumberCase{"LooseNegativeZero", Dest::Loose, "-0", LooseValue::Number(0)},
        NumberCase{"LoosePlusOnlyIsText", Dest::Loose, "+", LooseValue::Text("+")}),
    [](const auto& info) { return std::string(info.param.name); });

// 40000 is past 32767. The failed read keeps 7 in v, and the error quotes the field and names the
// range it expected.
TEST(FieldReader, OneFailureLeavesTheDestinationAlone) {
  StageFieldReader reader("40000");
  std::int16_t v = 7;
  EXPECT_FALSE(reader.ReadI16(v));
  EXPECT_EQ(v, 7);
  EXPECT_EQ(EnglishWords().Expected(reader.error().expected), "a whole number from -32768 to 32767");
  EXPECT_EQ(EnglishWords().Found(reader.error().found), "\"40000\"");
}

TEST(FieldReader, EndOfFileSaysSo) {
  StageFieldReader reader("1\r\n");
  std::int32_t v;
  ASSERT_TRUE(reader.ReadI32(v));
  EXPECT_FALSE(reader.ReadI32(v));
  EXPECT_EQ(reader.error().kind, FieldErrorKind::EndOfFile);
  EXPECT_EQ(EnglishWords().Found(reader.error().found), "end of file");
  EXPECT_EQ(reader.error().position, (FieldPosition{2, 1}));
}

// An opening quote with no closing quote takes in the comma and the line end and runs on to the
// end of the file, so no field is read.
TEST(FieldReader, UnclosedQuoteRunsToTheEndAndFails) {
  StageFieldReader reader("\"abc,\r\ndef");
  std::string s;
  EXPECT_FALSE(reader.ReadText(s));
  EXPECT_EQ(reader.error().kind, FieldErrorKind::UnclosedQuote);
  EXPECT_EQ(EnglishWords().Expected(reader.error().expected), "a closing double quote");
  EXPECT_EQ(EnglishWords().Found(reader.error().found), "end of file");
}

// After a closing quote only blanks, a separator or the end may follow. The error quotes the field
// from its opening quote up to the comma, and s keeps "old".
TEST(FieldReader, TextAfterAClosingQuoteIsRefused) {
  StageFieldReader reader("\"abc\"def,1");
  std::string s = "old";
  EXPECT_FALSE(reader.ReadText(s));
  EXPECT_EQ(s, "old");
  EXPECT_EQ(reader.error().kind, FieldErrorKind::TextAfterQuote);
  EXPECT_EQ(EnglishWords().Found(reader.error().found), "\"abc\"def");
}

TEST(FieldReader, PositionsCountLinesOfEveryKindAndCharactersNotBytes) {
  for (const bool cp932 : {false, true}) {
    SCOPED_TRACE(cp932 ? "CP932" : "UTF-8");
    // Japanese text before a field on the same line; LF, CR, CR LF; a quoted field over two lines.
    const std::string utf8 = "練習,40\n  5\r\"a\r\nb\", 6\r\n\r\n7";
    // The same text is run as UTF-8 and as CP932 bytes, so positions that count characters come
    // out the same, while byte counts would differ (three bytes per kanji against two).
    const std::string bytes = cp932 ? ToCp932(utf8) : utf8;
    StageFieldReader reader(bytes);
    EXPECT_EQ(reader.encoding(), cp932 ? StageFieldReader::Encoding::Cp932 : StageFieldReader::Encoding::Utf8);
    std::string s;
    std::int16_t n;
    ASSERT_TRUE(reader.ReadText(s));
    EXPECT_EQ(s, "練習");
    // The position of a field is that of its first non-blank character.
    EXPECT_EQ(reader.lastPosition(), (FieldPosition{1, 1}));
    ASSERT_TRUE(reader.ReadI16(n));
    // The characters 練 and 習 fill columns 1 and 2 and the comma column 3, so "40" starts at column
    // 4 in both encodings.
    EXPECT_EQ(reader.lastPosition(), (FieldPosition{1, 4}));
    ASSERT_TRUE(reader.ReadI16(n));
    EXPECT_EQ(reader.lastPosition(), (FieldPosition{2, 3}));
    ASSERT_TRUE(reader.ReadText(s));
    EXPECT_EQ(s, "a\r\nb");
    EXPECT_EQ(reader.lastPosition(), (FieldPosition{3, 1}));
    ASSERT_TRUE(reader.ReadI16(n));
    EXPECT_EQ(n, 6);
    EXPECT_EQ(reader.lastPosition(), (FieldPosition{4, 5}));
    ASSERT_TRUE(reader.ReadText(s));
    EXPECT_EQ(s, "");
    EXPECT_EQ(reader.lastPosition(), (FieldPosition{5, 1}));
    ASSERT_TRUE(reader.ReadI16(n));
    EXPECT_EQ(n, 7);
    EXPECT_EQ(reader.lastPosition(), (FieldPosition{6, 1}));
  }
}

struct EncodingCase {
  const char* name;
  std::string bytes;
  StageFieldReader::Encoding encoding;
  std::string first;  // the first text field, in UTF-8
};

class Encodings : public ::testing::TestWithParam<EncodingCase> {};

// Reading 40 after the first field shows the conversion kept the reader in step with the bytes
// that follow.
TEST_P(Encodings, DetectsAndConverts) {
  const auto& c = GetParam();
  StageFieldReader reader(c.bytes);
  EXPECT_EQ(reader.encoding(), c.encoding);
  std::string s;
  ASSERT_TRUE(reader.ReadText(s));
  EXPECT_EQ(s, c.first);
  EXPECT_EQ(reader.lastPosition(), (FieldPosition{1, 1}));
  std::int16_t n = 0;
  ASSERT_TRUE(reader.ReadI16(n));
  EXPECT_EQ(n, 40);
}

using Enc = StageFieldReader::Encoding;
INSTANTIATE_TEST_SUITE_P(
    Text, Encodings,
    ::testing::Values(EncodingCase{"Utf8", "第1面\r\n40", Enc::Utf8, "第1面"},
                      EncodingCase{"Utf8WithBom", "\xEF\xBB\xBF第1面\r\n40", Enc::Utf8, "第1面"},
                      EncodingCase{"Cp932", ToCp932("第1面\r\n40"), Enc::Cp932, "第1面"},
                      EncodingCase{"Ascii", "Stage\r\n40", Enc::Utf8, "Stage"},
                      // A CP932 pair whose second byte looks like a backslash or a letter.
                      EncodingCase{"Cp932TrailBytesBelow0x80", ToCp932("表ソ能\r\n40"), Enc::Cp932, "表ソ能"},
                      // One broken byte anywhere makes the whole file code page 932.
                      EncodingCase{"BrokenUtf8IsCp932", "abc\r\n40\r\n\xC3(", Enc::Cp932, "abc"},
                      EncodingCase{"Utf8LoneLeadIsKatakana", "\xC3(\r\n40", Enc::Cp932, "ﾃ("},
                      EncodingCase{"Utf8SurrogateIsNotUtf8", "\xED\xA0\x80x\r\n40", Enc::Cp932, "恝\uFFFDx"},
                      // Bytes that start no CP932 character become U+FFFD; a lead byte cut off
                      // by a separator does not swallow it.
                      EncodingCase{"BrokenCp932", "\xFF\x81\r\n40", Enc::Cp932, "\uFFFD\uFFFD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FieldReader, NulByteIsRefused) {
  // The length is given explicitly, so the NUL byte and "c,1" stay in the string.
  const std::string bytes("ab\0c,1", 6);
  StageFieldReader reader(bytes);
  std::string s;
  EXPECT_FALSE(reader.ReadText(s));
  EXPECT_EQ(reader.error().kind, FieldErrorKind::NulByte);
}

// A field of exactly kMaxFieldBytes reads whole, and one byte more gives TooLong. The quotes
// around a field do not count toward the cap.
TEST(FieldReader, FieldsAreCapped) {
  const std::size_t cap = StageFieldReader::kMaxFieldBytes;
  for (const bool quoted : {false, true}) {
    const std::string q = quoted ? "\"" : "";
    {
      StageFieldReader reader(q + std::string(cap, 'x') + q + ",1");
      std::string s;
      EXPECT_TRUE(reader.ReadText(s));
      EXPECT_EQ(s.size(), cap);
    }
    {
      StageFieldReader reader(q + std::string(cap + 1, 'x') + q + ",1");
      std::string s;
      EXPECT_FALSE(reader.ReadText(s));
      EXPECT_EQ(reader.error().kind, FieldErrorKind::TooLong);
    }
  }
}

TEST(FieldReader, OnlyTheFirstMebibytesOfAHugeSourceAreUsed) {
  // Fields inside the limit read; one that runs past it fails instead of being cut silently.
  std::string bytes = "title,1,";
  // The run of sevens starts within the limit but ends eight bytes past it, so the third read
  // fails with TooLong instead of giving a shortened number.
  bytes.append(StageFieldReader::kMaxFileBytes, '7');
  StageFieldReader reader(bytes);
  std::string s;
  std::int16_t n;
  EXPECT_TRUE(reader.ReadText(s));
  EXPECT_TRUE(reader.ReadI16(n));
  EXPECT_FALSE(reader.ReadI16(n));
  EXPECT_EQ(reader.error().kind, FieldErrorKind::TooLong);

  std::string many;
  while (many.size() <= StageFieldReader::kMaxFileBytes) many += "1,";
  StageFieldReader manyReader(many);
  std::size_t count = 0;
  while (manyReader.ReadI16(n)) ++count;
  EXPECT_EQ(manyReader.error().kind, FieldErrorKind::FileTooLarge);
  EXPECT_EQ(count, StageFieldReader::kMaxFileBytes / 2);
}

TEST(FieldReader, NextPositionSkipsBlanksOnly) {
  StageFieldReader reader("1,   2");
  std::int16_t n;
  ASSERT_TRUE(reader.ReadI16(n));
  // After "1," the three blanks are skipped to reach the 2 at column 6. The 2 is not consumed, as
  // the read that follows shows.
  EXPECT_EQ(reader.NextPosition(), (FieldPosition{1, 6}));
  ASSERT_TRUE(reader.ReadI16(n));
  EXPECT_EQ(n, 2);
}

}  // namespace
}  // namespace tovarin
