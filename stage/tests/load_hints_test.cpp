// What a failed load says beyond the field itself: the object count behind a failure in
// the object records, and the values read so far when a value is missing further up.
// Checked in English (the stage tool prints these) and as the details box shows them.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

// Title T, ammunition 40, bullet slots 5, fire interval 3, bullet speed 6.
const std::string kHead = Lines({"T", "40", "5", "3", "6"});
const std::string kObject = Lines({"1,3,60,80", "1,2,0,0,100", "4"});
// Messages and thresholds alternate, and the table ends with a message.
const std::string kRatings = Lines({"A", "90", "B", "70", "C", "50", "D", "30", "E"});

std::string Objects(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += kObject;
  return out;
}

// On an unexpected load, returns an empty record so the later expectations fail instead of
// crashing.
LoadFailure FailureOf(const std::string& bytes) {
  GameState s;
  auto failure = ReadStageBytes(bytes, s);
  EXPECT_TRUE(failure);
  return failure.value_or(LoadFailure{});
}

TEST(LoadHints, ElevenObjectsPointAtTheObjectCount) {
  const std::string bytes = kHead + Lines({"11"}) + Objects(11) + kRatings;
  const LoadFailure f = FailureOf(bytes);
  EXPECT_EQ(f.message, " 11番目のオブジェクトデータが異常です");
  EXPECT_EQ(EnglishWords().Field(f.field.value()), "hit points of object 11");
  EXPECT_EQ(f.countCause, LoadFailure::CountCause::MoreThanTen);
  EXPECT_EQ(f.objectCount.line, 6);
  EXPECT_EQ(f.objectCount.column, 1);
  EXPECT_EQ(EnglishWords().Hints(f), std::vector<std::string>{"the object count at line 6, column 1 is 11: a stage holds at most "
                                                "10 objects, so object 11 has no place"});
  EXPECT_EQ(DetailsBoxOf(bytes),
            "場所: 37 行目、3 文字目\n項目: オブジェクト 11 の耐久力\n必要なもの: 10 個までのオブジェクト\n"
            "実際: オブジェクト 11（オブジェクト数は 11）\n"
            "ヒント: 6 行目 1 文字目のオブジェクト数は 11 です。オブジェクトは 10 個までなので、"
            "オブジェクト 11 の入る場所がありません。");
}

TEST(LoadHints, TooFewObjectsBeforeTheRatingTable) {
  // The count says 3, but after two objects the rating table begins.
  const std::string bytes = kHead + Lines({"3"}) + Objects(2) + kRatings;
  const LoadFailure f = FailureOf(bytes);
  EXPECT_EQ(f.message, " 3番目のオブジェクトデータが異常です");
  EXPECT_EQ(EnglishWords().Field(f.field.value()), "x of object 3");
  EXPECT_EQ(f.countCause, LoadFailure::CountCause::RatingTableFollows);
  EXPECT_TRUE(f.readSoFar.empty());
  EXPECT_EQ(EnglishWords().Hints(f), std::vector<std::string>{
                           "what follows from line 13, column 1, where object 3 was due, reads as the rating table: "
                           "the object count at line 6, column 1 is 3, but only 2 object records come before it"});
  EXPECT_EQ(DetailsBoxOf(bytes),
            "場所: 15 行目、1 文字目\n項目: オブジェクト 3 の x\n必要なもの: 数\n実際: \"B\"\n"
            "ヒント: オブジェクト 3 があるはずの場所（13 行目 1 文字目）から後ろは評価表として読めます。"
            "6 行目 1 文字目のオブジェクト数は 3 ですが、その前にあるオブジェクトの記述は 2 個です。");

  // With no object at all, and with the rating table cut short.
  EXPECT_EQ(FailureOf(kHead + Lines({"1"}) + kRatings).countCause, LoadFailure::CountCause::RatingTableFollows);
  // A rating table cut short after "B" is still recognised as the rating table.
  EXPECT_EQ(FailureOf(kHead + Lines({"2"}) + Objects(1) + Lines({"A", "90", "B"})).countCause,
            LoadFailure::CountCause::RatingTableFollows);
}

TEST(LoadHints, TooFewObjectsBeforeTheEnd) {
  const std::string bytes = kHead + Lines({"3"}) + Objects(2);
  const LoadFailure f = FailureOf(bytes);
  EXPECT_EQ(f.message, " 3番目のオブジェクトデータが異常です");
  EXPECT_EQ(EnglishWords().Field(f.field.value()), "sprite type of object 3");
  EXPECT_EQ(EnglishWords().Found(f.found), "end of file");
  EXPECT_EQ(EnglishWords().Hints(f), std::vector<std::string>{"the file ends where object 3 was due (line 13, column 1): the "
                                                "object count at line 6, column 1 is 3, but only 2 object records "
                                                "come before the end"});
  EXPECT_EQ(DetailsBoxOf(bytes),
            "場所: 13 行目、1 文字目\n項目: オブジェクト 3 のスプライト\n必要なもの: 数か文字\n実際: ファイルの終わり\n"
            "ヒント: オブジェクト 3 があるはずの場所（13 行目 1 文字目）でファイルが終わっています。"
            "6 行目 1 文字目のオブジェクト数は 3 ですが、オブジェクトの記述は 2 個しかありません。");
}

// Mistakes in an object record that are not the count's doing get no word about the count.
TEST(LoadHints, OtherObjectFailuresDoNotBlameTheCount) {
  // Each record breaks within itself, with the count matching the records given.
  for (const std::string& object : {Lines({"ufo,3,60,80", "1,2,0,0,100", "4"}),  // text, then numbers
                                    Lines({"", "1,3,60,80", "4"}),                // a blank line
                                    Lines({"1,3,60,80", "1,2,0,0,x", "4"})}) {
    const LoadFailure f = FailureOf(kHead + Lines({"1"}) + object + kRatings);
    EXPECT_EQ(f.countCause, LoadFailure::CountCause::None) << f.Details();
  }
}

TEST(LoadHints, AValueMissingFromTheHeadShowsInTheValuesRead) {
  // The bullet slots are left out: every later value moves up by one.
  const std::string bytes = Lines({"T", "40", "3", "6", "2", "1,3,60,80", "1,2,0,0,100", "1,-2,0,0,100", "4",
                                   "2,5,200,100", "4"}) +
                            kRatings;
  const LoadFailure f = FailureOf(bytes);
  EXPECT_EQ(f.message, " 1番目のオブジェクトデータが異常です");
  EXPECT_EQ(EnglishWords().Field(f.field.value()), "kind of step 2 of object 1");
  EXPECT_EQ(EnglishWords().Found(f.found), "\"-2\"");
  EXPECT_EQ(f.record, LoadFailure::Record::Object);
  EXPECT_EQ(f.recordObject, 1);
  EXPECT_EQ(EnglishWords().Hints(f),
            (std::vector<std::string>{
                "values read for object 1 so far: sprite type 3, hit points 60, x 80, y 1; step 1: kind 2, "
                "paramX 0, paramY 0, paramAngle 100, duration 1",
                "the head was read as: title \"T\", ammunition 40, bullet slots 3, fire interval 6, bullet speed 2, "
                "object count 1"}));
  EXPECT_EQ(DetailsBoxOf(bytes),
            "場所: 8 行目、3 文字目\n項目: オブジェクト 1 の動き 2 の動きの種類\n"
            "必要なもの: 0〜255 の動きの種類（1 移動、2 回転、3 配置、4 で列の終わり）\n実際: \"-2\"\n"
            "修正案: 2 行目 1 文字目: ここ（弾数）から 5 行目 1 文字目（弾の速さ）までのどこかで、値が 1 つ抜けているようです\n"
            "ヒント: オブジェクト 1 でここまでに読んだ値: スプライト 3、耐久力 60、x 80、y 1／"
            "動き 1: 動きの種類 2、X 0、Y 0、角度 100、時間 1\n"
            "ヒント: 先頭の項目は次のように読まれました: タイトル \"T\"、弾数 40、同時弾数 3、連射間隔 6、"
            "弾の速さ 2、オブジェクト数 1");
}

TEST(LoadHints, AValueMissingFromAnObjectShowsItsLastSteps) {
  // Object 2's third step lacks its angle, so its duration is read from the closing 4.
  const std::string bytes = kHead + Lines({"2"}) + kObject +
                            Lines({"2,5,200,100", "3,200,100,0,20", "1,1,0,0,5", "2,0,60,120", "4"}) + kRatings;
  // Step 3 takes 2, 0, 60, 120 and then the closing 4 as its duration, so "A" is read as step 4's
  // kind.
  const LoadFailure f = FailureOf(bytes);
  EXPECT_EQ(EnglishWords().Field(f.field.value()), "kind of step 4 of object 2");
  EXPECT_EQ(EnglishWords().Found(f.found), "\"A\"");
  // Only the object's own values and its last two steps; nothing of the head after object 1.
  EXPECT_EQ(EnglishWords().Hints(f), std::vector<std::string>{
                           "values read for object 2 so far: sprite type 2, hit points 5, x 200, y 100; …; step 2: "
                           "kind 1, paramX 1, paramY 0, paramAngle 0, duration 5; step 3: kind 2, paramX 0, paramY "
                           "60, paramAngle 120, duration 4"});
  EXPECT_TRUE(f.headRead.empty());
}

TEST(LoadHints, HeadAndRatingFailuresShowTheirRecord) {
  LoadFailure f = FailureOf(Lines({"T", "40", "5", "3", "6", "300"}) + kRatings);
  EXPECT_EQ(EnglishWords().Hints(f), std::vector<std::string>{"values read for the head so far: title \"T\", ammunition 40, bullet "
                                                "slots 5, fire interval 3, bullet speed 6"});
  // With no objects, "A", "90" and "B" fill message 1, threshold 2 and message 2. "C" then fails
  // as threshold 3.
  f = FailureOf(kHead + Lines({"0", "A", "90", "B", "C"}));
  EXPECT_EQ(EnglishWords().Field(f.field.value()), "threshold 3");
  EXPECT_EQ(EnglishWords().Hints(f), std::vector<std::string>{
                           "values read for the rating table so far: message 1 \"A\", threshold 2 90, message 2 \"B\""});
  // The very first field: nothing read yet, nothing to show.
  EXPECT_TRUE(EnglishWords().Hints(FailureOf("")).empty());
}

TEST(LoadHints, SinglePrecisionRangeInWords) {
  // 1e39 is beyond the largest single-precision value (about 3.4e38), yet the expectation is
  // worded simply as a number.
  const LoadFailure f = FailureOf(kHead + Lines({"1", "1,3,1e39,80", "4"}) + kRatings);
  EXPECT_EQ(EnglishWords().Field(f.field.value()), "x of object 1");
  EXPECT_EQ(EnglishWords().Expected(f.expected), "a number");
  EXPECT_NE(f.DetailsJapanese().find("必要なもの: 数\n"), std::string::npos) << f.DetailsJapanese();
}

}  // namespace
}  // namespace tovarin
