// Slips a new stage maker makes, each beside the stage that was meant, in UTF-8 and in code
// page 932: the repair offered, made to the file's bytes, must give back exactly the stage
// that was meant; a slip whose meaning cannot be told gets no edit at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/load_words.h"
#include "stage/stage_loader.h"
#include "stage_text.h"

namespace tovarin {
namespace {

using testing::ToCp932;
using testing::WorkedExample;

// The worked example with its text `what` (a whole line with its line end) changed to `with`.
std::string Changed(const std::string& what, const std::string& with) {
  std::string s = WorkedExample();
  const auto at = s.find(what);
  if (at == std::string::npos) throw std::logic_error("no such line: " + what);
  return s.replace(at, what.size(), with);
}

struct SlipCase {
  const char* name;
  std::string slip;   // UTF-8
  std::string meant;  // UTF-8; empty where no edit is to be offered
  Repair::Op op;
};

std::vector<SlipCase> SlipCases() {
  using Op = Repair::Op;
  const std::string example = WorkedExample();
  std::string percent = example;
  for (const char* t : {"\r\n90\r\n", "\r\n70\r\n", "\r\n50\r\n", "\r\n30\r\n"}) {
    const std::string n = std::string(t).substr(2, 2);
    percent.replace(percent.find(t), 6, "\r\n" + n + "%\r\n");
  }
  return {
      {"ThousandsSeparator", Changed("\r\n40\r\n", "\r\n1,000\r\n"), Changed("\r\n40\r\n", "\r\n1000\r\n"),
       Op::ThousandsSeparator},
      {"TitleWithAComma", Changed("練習ステージ\r\n", "第2面, 決戦\r\n"), Changed("練習ステージ\r\n", "\"第2面, 決戦\"\r\n"),
       Op::QuoteText},
      {"MessageWithAComma", Changed("まずまず\r\n", "まずまず, 次へ\r\n"), Changed("まずまず\r\n", "\"まずまず, 次へ\"\r\n"),
       Op::QuoteText},
      {"CurlyQuotedTitle", Changed("練習ステージ\r\n", "“第1面, 練習”\r\n"), Changed("練習ステージ\r\n", "\"第1面, 練習\"\r\n"),
       Op::StraightQuotes},
      {"IdeographicCommas", Changed("1,3,60,80\r\n", "1、3、60、80\r\n"), example, Op::HalfWidth},
      {"FullWidthThreshold", Changed("\r\n90\r\n", "\r\n９０\r\n"), example, Op::HalfWidth},
      {"FullWidthMinus", Changed("1,-2,0,0,100", "1,－2,0,0,100"), example, Op::HalfWidth},
      {"CommentLine", Changed("1,3,60,80\r\n", "' first object\r\n1,3,60,80\r\n"), example, Op::RemoveComment},
      {"HashCommentLines", Changed("1,3,60,80\r\n", "# object 1\r\n1,3,60,80\r\n").replace(0, 0, "# my stage\r\n"), example,
       Op::RemoveComment},
      {"CommentAtALinesEnd", Changed("\r\n3\r\n", "\r\n3 ' fire interval\r\n"), example, Op::RemoveComment},
      {"PastedHeader", "title,ammunition,slots,interval,speed,objects\r\n" + example, example, Op::RemoveHeader},
      {"PercentThresholds", percent, example, Op::DropPercent},
      {"DecimalComma", Changed("\r\n70\r\n", "\r\n70,5\r\n"), Changed("\r\n70\r\n", "\r\n70.5\r\n"), Op::DecimalComma},
      {"ClosingFourMissing", Changed("1,-2,0,0,100\r\n4\r\n", "1,-2,0,0,100\r\n"), example, Op::InsertEnd},
      // No likely meaning: the step is named, with no edit to make.
      {"OneValueTooManyInAStep", Changed("3,200,100,0,20", "1,1,1,0,0,20"), "", Op::RemoveWithinStep},
      // 60.5 and 80, or 60 and 5.8: either could be meant.
      {"DecimalCommaEitherWay", Changed("1,3,60,80", "1,3,60,5,8"), "", Op::None},
  };
}

void PrintTo(const SlipCase& c, std::ostream* out) { *out << c.name; }

struct Encoding {
  const char* name;
  std::string (*encode)(const std::string&);
};

class Repairs : public ::testing::TestWithParam<std::tuple<SlipCase, Encoding>> {};

TEST_P(Repairs, GiveTheStageThatWasMeantOrNone) {
  const auto& [c, encoding] = GetParam();
  const std::string slip = encoding.encode(c.slip);
  GameState state;
  const auto failure = ReadStageBytes(slip, state);
  ASSERT_TRUE(failure) << "the slip loads";
  const Repair& r = failure->repair;
  const std::string details = failure->Details();
  EXPECT_EQ(r.op, c.op) << details;
  if (c.meant.empty()) {
    EXPECT_FALSE(r.complete()) << details;
    return;
  }
  ASSERT_TRUE(r.complete()) << details;
  EXPECT_NE(details.find("Suggestion: line " + std::to_string(r.line)), std::string::npos) << details;
  EXPECT_FALSE(EnglishWords().Suggestion(r).empty());
  EXPECT_FALSE(JapaneseWords().Suggestion(r).empty());
  ASSERT_LE(r.edit.offset + r.edit.removed.size(), slip.size());
  ASSERT_EQ(slip.substr(r.edit.offset, r.edit.removed.size()), r.edit.removed);
  const std::string mended =
      slip.substr(0, r.edit.offset) + r.edit.inserted + slip.substr(r.edit.offset + r.edit.removed.size());
  GameState got, meant;
  ASSERT_FALSE(ReadStageBytes(encoding.encode(c.meant), meant));
  const auto again = ReadStageBytes(mended, got);
  ASSERT_FALSE(again) << again->Details();
  EXPECT_TRUE(got == meant) << mended;
}

std::string AsUtf8(const std::string& s) { return s; }
std::string AsCp932(const std::string& s) { return ToCp932(s); }

INSTANTIATE_TEST_SUITE_P(Slips, Repairs,
                         ::testing::Combine(::testing::ValuesIn(SlipCases()),
                                            ::testing::Values(Encoding{"Utf8", AsUtf8}, Encoding{"Cp932", AsCp932})),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// Windows-1252's curly quotes (single bytes 0x93 and 0x94) around a title in a Shift-JIS file.
TEST(Repairs, WindowsCurlyQuotesAroundATitle) {
  std::string slip = ToCp932(Changed("練習ステージ\r\n", "QQStage 1, BossQQ\r\n"));
  slip.replace(slip.find("QQ"), 2, "\x93");
  slip.replace(slip.find("QQ"), 2, "\x94");
  GameState state, meant;
  const auto failure = ReadStageBytes(slip, state);
  ASSERT_TRUE(failure);
  const Repair& r = failure->repair;
  ASSERT_EQ(r.op, Repair::Op::StraightQuotes) << failure->Details();
  const std::string mended =
      slip.substr(0, r.edit.offset) + r.edit.inserted + slip.substr(r.edit.offset + r.edit.removed.size());
  ASSERT_FALSE(ReadStageBytes(ToCp932(Changed("練習ステージ\r\n", "\"Stage 1, Boss\"\r\n")), meant));
  ASSERT_FALSE(ReadStageBytes(mended, state));
  EXPECT_TRUE(state == meant);
}

// A text is what its maker wrote: no suggestion ever takes out the title or a message, even
// where the file would then load.
TEST(Repairs, NeverTakeOutATitleOrAMessage) {
  for (const std::string& slip : {Changed("\r\n40\r\n", "\r\n1,000\r\n"), Changed("練習ステージ\r\n", "第2面, 決戦\r\n"),
                                  "Extra title\r\n" + WorkedExample()}) {
    GameState state;
    const auto failure = ReadStageBytes(slip, state);
    ASSERT_TRUE(failure);
    const Repair& r = failure->repair;
    EXPECT_FALSE(r.op == Repair::Op::Remove &&
                 (r.field.kind == FieldKind::Title || r.field.kind == FieldKind::Message))
        << failure->Details();
  }
}

}  // namespace
}  // namespace tovarin
