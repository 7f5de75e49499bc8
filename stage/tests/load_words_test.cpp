// The loader's records and the words each language gives them: the Japanese of the details box
// is made from the record alone, whatever the English says.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/game.h"
#include "details_box.h"
#include "fakes.h"
#include "stage/load_words.h"
#include "stage/stage_loader.h"
#include "stage_text.h"

namespace tovarin {
namespace {

using testing::DetailsBoxOf;
using testing::Lines;

// A finding of a plain value, shown as given.
Finding Value(const std::string& shown) {
  Finding f;
  f.kind = Finding::Kind::Value;
  f.shown = shown;
  return f;
}

FieldSeen Seen(FieldId field, int line, int column, const std::string& shown) {
  return FieldSeen{field, line, column, 0, Value(shown), false};
}

struct RecordCase {
  const char* name;
  LoadFailure failure;
  std::string japanese;
};

// Records built by hand, without the loader. Each expected Japanese text must follow from the
// record's fields alone.
std::vector<RecordCase> RecordCases() {
  std::vector<RecordCase> cases;
  {
    // A step value in full-width digits, with a value missing somewhere before it.
    LoadFailure f;
    f.phase = LoadFailure::Phase::Objects;
    f.line = 8;
    f.column = 7;
    f.field = FieldId{FieldKind::ParamAngle, 1, 1};
    // The bounds are kept as text and appear verbatim in the 必要なもの line.
    f.expected = {Expectation::Kind::WholeNumber, "-2147483648", "2147483647"};
    f.found = Value("２０");
    // The note's kind and meant value produce the parenthesis after the found value.
    f.found.note.kinds = CharacterNote::FullWidthDigits;
    f.found.note.meant = "20";
    f.repair.op = Repair::Op::InsertValue;
    f.repair.line = 7;
    f.repair.column = 3;
    f.repair.field = FieldId{FieldKind::HitPoints, 1};
    f.repair.lastField = FieldId{FieldKind::Y, 1};
    f.repair.lastLine = 7;
    f.repair.lastColumn = 10;
    f.record = LoadFailure::Record::Object;
    f.recordObject = 1;
    // The object's values and the step's values are joined by "／" in the ヒント line.
    f.readSoFar = {Seen({FieldKind::SpriteType, 1}, 7, 1, "1"), Seen({FieldKind::StepKind, 1, 1}, 8, 1, "1")};
    cases.push_back({"FullWidthDigitsAndAValueMissing", f,
                     "場所: 8 行目、7 文字目\n項目: オブジェクト 1 の動き 1 の角度\n"
                     "必要なもの: -2147483648〜2147483647 の整数\n"
                     "実際: \"２０\"（全角の数字が入っています。値は半角で 20 と書きます）\n"
                     "修正案: 7 行目 3 文字目: ここ（オブジェクト 1 の耐久力）から 7 行目 10 文字目（オブジェクト 1 の y）"
                     "までのどこかで、値が 1 つ抜けているようです\n"
                     "ヒント: オブジェクト 1 でここまでに読んだ値: スプライト 1／動き 1: 動きの種類 1"});
  }
  {
    // An eleventh object, and an encoding that looks mixed.
    LoadFailure f;
    f.phase = LoadFailure::Phase::Objects;
    f.line = 37;
    f.column = 3;
    f.field = FieldId{FieldKind::HitPoints, 11};
    f.expected.kind = Expectation::Kind::AtMostTenObjects;
    f.found.kind = Finding::Kind::ObjectBeyondTable;
    f.found.object = 11;
    f.found.count = 11;
    f.encoding = EncodingNote{2, EncodingNote::Looks::EucJp, 0};
    f.countCause = LoadFailure::CountCause::MoreThanTen;
    // The count cause and the count's position give the closing hint.
    f.objectCount = Seen({FieldKind::ObjectCount}, 6, 1, "11");
    f.objectDue = 11;
    cases.push_back({"ElevenObjects", f,
                     "場所: 37 行目、3 文字目\n項目: オブジェクト 11 の耐久力\n必要なもの: 10 個までのオブジェクト\n"
                     "実際: オブジェクト 11（オブジェクト数は 11）\n"
                     "文字コード: ファイルを Shift-JIS として読みましたが、2 行目は EUC-JP のようです。"
                     "UTF-8 か Shift-JIS で保存し直してください\n"
                     "ヒント: 6 行目 1 文字目のオブジェクト数は 11 です。オブジェクトは 10 個までなので、"
                     "オブジェクト 11 の入る場所がありません。"});
  }
  {
    // Only a place, a field and a wide-encoding finding are set, so the box has no suggestion or
    // hint lines.
    LoadFailure f;
    f.line = 1;
    f.column = 1;
    f.field = FieldId{FieldKind::Title};
    f.expected.kind = Expectation::Kind::ByteEncoding;
    f.found.kind = Finding::Kind::Wide;
    f.found.wide = WideEncoding::Utf32;
    cases.push_back({"Utf32", f,
                     "場所: 1 行目、1 文字目\n項目: タイトル\n必要なもの: UTF-8 か Shift-JIS で保存したファイル\n"
                     "実際: UTF-32 のファイル"});
  }
  {
    // With no line or field set, the box opens with the could-not-open sentence instead of 場所.
    LoadFailure f;
    f.expected.kind = Expectation::Kind::ReadableFile;
    f.found.kind = Finding::Kind::Pipe;
    cases.push_back({"APipe", f,
                     "ステージファイルを開けませんでした。\n必要なもの: 読むことのできる普通のファイル\n実際: パイプ"});
  }
  {
    // A value one too many, read as the X of a step.
    LoadFailure f;
    f.line = 9;
    f.column = 1;
    f.field = FieldId{FieldKind::StepKind, 1, 3};
    f.expected = {Expectation::Kind::MotionKind, {}, {}};
    f.found = Value("100");
    // A remove repair names the value and the field it was read as: here, step 2's X.
    f.repair.op = Repair::Op::Remove;
    f.repair.line = 9;
    f.repair.column = 3;
    f.repair.field = FieldId{FieldKind::ParamX, 1, 2};
    f.repair.value = Value("-2");
    cases.push_back({"OneValueTooMany", f,
                     "場所: 9 行目、1 文字目\n項目: オブジェクト 1 の動き 3 の動きの種類\n"
                     "必要なもの: 0〜255 の動きの種類（1 移動、2 回転、3 配置、4 で列の終わり）\n実際: \"100\"\n"
                     "修正案: 9 行目 3 文字目: \"-2\" が 1 つ余分なようです。オブジェクト 1 の動き 2 の X として読まれています"});
  }
  return cases;
}

TEST(LoadWords, TheJapaneseIsWordedFromTheRecordAlone) {
  for (const RecordCase& c : RecordCases()) {
    SCOPED_TRACE(c.name);
    // The words table and the record's own DetailsJapanese must give the same text.
    EXPECT_EQ(JapaneseWords().Details(c.failure), c.japanese);
    EXPECT_EQ(c.failure.DetailsJapanese(), c.japanese);
  }
}

// The English table with every piece worded otherwise, as a change of its words would.
class RewordedEnglish : public EnglishLoadWords {
 public:
  // Every piece is replaced by a fixed word. Suggestion stays empty for a record with no repair,
  // just as one without a suggestion would.
  std::string Field(FieldId) const override { return "FIELD"; }
  std::string Kind(FieldKind) const override { return "KIND"; }
  std::string Expected(const Expectation&) const override { return "EXPECTED"; }
  std::string Found(const Finding&) const override { return "FOUND"; }
  std::string Characters(const CharacterNote&) const override { return "CHARACTERS"; }
  std::string Suggestion(const Repair& r) const override { return r.op == Repair::Op::None ? "" : "SUGGESTION"; }
  std::string EncodingWarning(const EncodingNote&) const override { return "ENCODING"; }
};

TEST(LoadWords, RewordingTheEnglishLeavesTheDetailsBoxAsItIs) {
  const std::string head = Lines({"T", "40", "5", "3", "6"});
  const struct {
    const char* name;
    std::string bytes;
    std::string box;
  } cases[] = {
      {"ValueMissingInAStep", head + Lines({"1", "1,3,60,80", "1,2,0,100", "4", "A", "90", "B", "70", "C", "50", "D", "30", "E"}),
       "場所: 10 行目、1 文字目\n項目: オブジェクト 1 の動き 2 の動きの種類\n"
       "必要なもの: 0〜255 の動きの種類（1 移動、2 回転、3 配置、4 で列の終わり）\n実際: \"A\"\n"
       "修正案: 8 行目 1 文字目: オブジェクト 1 の動き 1 の値が 1 つ足りないようです（動きは、動きの種類、X、Y、角度、"
       "時間の 5 項目です）\n"
       "ヒント: オブジェクト 1 でここまでに読んだ値: スプライト 1、耐久力 3、x 60、y 80／"
       "動き 1: 動きの種類 1、X 2、Y 0、角度 100、時間 4\n"
       "ヒント: 先頭の項目は次のように読まれました: タイトル \"T\"、弾数 40、同時弾数 5、連射間隔 3、弾の速さ 6、"
       "オブジェクト数 1"},
      {"FullWidthMinus", head + Lines({"1", "1,3,60,80", "1,－2,0,0,100", "4"}),
       "場所: 8 行目、3 文字目\n項目: オブジェクト 1 の動き 1 の X\n必要なもの: -2147483648〜2147483647 の整数\n"
       "実際: \"－2\"（全角のマイナスが入っています。値は半角で -2 と書きます）\n"
       "ヒント: オブジェクト 1 でここまでに読んだ値: スプライト 1、耐久力 3、x 60、y 80／動き 1: 動きの種類 1\n"
       "ヒント: 先頭の項目は次のように読まれました: タイトル \"T\"、弾数 40、同時弾数 5、連射間隔 3、弾の速さ 6、"
       "オブジェクト数 1"},
  };
  const RewordedEnglish reworded;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameState state;
    const auto failure = ReadStageBytes(c.bytes, state);
    ASSERT_TRUE(failure);
    // Details is assembled from the overridden pieces.
    const std::string english = reworded.Details(*failure);
    EXPECT_NE(english.find("(FIELD): expected EXPECTED, found FOUND."), std::string::npos) << english;
    // The real English field name must be absent, which proves Details took every piece from the
    // override.
    EXPECT_EQ(english.find(EnglishWords().Field(failure->field.value())), std::string::npos) << english;
    // The box is built from the bytes alone and must match the Japanese whatever the English says.
    EXPECT_EQ(DetailsBoxOf(c.bytes), c.box);
  }
}

// Why a followed file is looked at instead of watched, in each language: the limits name the
// setting a player would change, and an errno the table does not know still says something.
TEST(LoadWords, PollingReasonsInEachLanguage) {
  struct Case {
    int error;
    const char* english;
    const char* japanese;
  };
  const Case cases[] = {
      {ENOSPC, "the system's limit on watched files is reached (fs.inotify.max_user_watches)",
       "監視できるファイル数がシステムの上限 (fs.inotify.max_user_watches) に達しています"},
      {EMFILE, "the system's limit on file event queues is reached (fs.inotify.max_user_instances)",
       "ファイル監視のキュー数がシステムの上限 (fs.inotify.max_user_instances) に達しています"},
      {ENOENT, "its folder is gone", "ファイルのあるフォルダーがありません"},
      {ENOTDIR, "its folder is gone", "ファイルのあるフォルダーがありません"},
      {ENAMETOOLONG, "its name is too long to watch", "名前が長すぎて監視できません"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EnglishWords().PollingReason(c.error), c.english) << c.error;
    EXPECT_EQ(JapaneseWords().PollingReason(c.error), c.japanese) << c.error;
  }
  // An errno missing from the table, such as ENOSYS, still yields some text in each language.
  EXPECT_FALSE(EnglishWords().PollingReason(ENOSYS).empty());
  EXPECT_FALSE(JapaneseWords().PollingReason(ENOSYS).empty());
}

}  // namespace
}  // namespace tovarin
