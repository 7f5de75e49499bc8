/*
 * Tests ReadStageBytes, the reader that turns the bytes of a stage file into a GameState. Each
 * failing stage must name where reading stopped: the message, line, column, field, what was
 * expected and what was found, in the English wording from EnglishWords. It must also leave the
 * state exactly as it was, which Played sets up with values from an earlier stage and some play.
 * Successful loads are checked field by field, against the worked example across layouts and
 * encodings, under random damage, and for the field positions they record. The last tests check
 * the English and Japanese failure reports word for word.
 */
#include "stage/stage_loader.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/tests/print_values.h"
#include "stage/load_words.h"
#include "stage_text.h"

namespace tovarin {
namespace {

using testing::Lines;
using testing::ToCp932;
using testing::WorkedExample;

const std::string kHead = Lines({"T", "40", "5", "3", "6"});
// Rating fields alternate message and threshold, so "90" is threshold 2 and "E" is message 5: nine
// fields, five messages and four thresholds.
const std::string kRatings = Lines({"A", "90", "B", "70", "C", "50", "D", "30", "E"});
// One three-line object: sprite type 1, hit points 3, x 60, y 80, then one step of kind 1 with
// four more fields, then the 4 that ends its step list.
const std::string kObject = Lines({"1,3,60,80", "1,2,0,0,100", "4"});

// With another `object` this repeats any text, for example a single step line, as Step101 does.
std::string Objects(int n, const std::string& object = kObject) {
  std::string out;
  for (int i = 0; i < n; ++i) out += object;
  return out;
}

// The count is passed as text, so a case can give a count that is out of range or that disagrees
// with the objects that follow.
std::string Stage(const std::string& count, const std::string& objects, const std::string& ratings = kRatings) {
  return kHead + Lines({count}) + objects + ratings;
}

// Callers pass the number with a leading blank, such as " 2", which the random damage test also
// relies on when it recognises object failures.
std::string ObjectMessage(const char* number) { return std::string(number) + kObjectFailedSuffix; }

// A game state as an earlier stage and some play leave it, so that a failed load can be
// seen to change nothing and a good one to keep what the file does not give.
GameState Played() {
  GameState s;
  // Each object gets four steps and a closing 4, so later loads that list fewer steps leave
  // visible leftovers in steps 2 to 4.
  const std::string longSteps = Lines({"3,10,10,0,5", "1,1,1,0,5", "2,20,0,9,40", "3,30,30,0,5", "4"});
  const auto failure = ReadStageBytes(
      Lines({"Old", "99", "7", "1", "9", "3"}) + Lines({"2,4,100,100"}) + longSteps + Lines({"6,2,300,300"}) +
          longSteps + Lines({"5,1,50,350"}) + longSteps + Lines({"x", "80", "y", "60", "z", "40", "w", "20", "v"}),
      s);
  // The streamed Details() runs only when the expectation fails, that is, only when `failure`
  // holds a value.
  EXPECT_FALSE(failure) << failure->Details();
  // Values that loading a stage gives no field for, set so that a test can see whether a load
  // touched them.
  s.turretAngle = 135;
  s.bullets[1] = {210.5f, 190.25f, 135, kTrue};
  s.bullets[7] = {5.0f, 6.0f, 270, kTrue};
  s.stageRunning = kTrue;
  s.shotsFired = LooseValue::Number(12);
  s.requiredShots = 7;
  s.objects[1].alive = kTrue;
  s.objects[1].stepIndex = 3;
  s.objects[1].stepTick = 17;
  s.triggerHeld = kTrue;
  return s;
}

// One failing stage file with the report it must produce. The line and column start at 1, and
// field, expected and found are compared in their English wording.
struct FailCase {
  const char* name;
  std::string bytes;
  std::string message;
  int line;
  int column;
  std::string field;
  std::string expected;
  std::string found;
};

class LoadFailures : public ::testing::TestWithParam<FailCase> {};

TEST_P(LoadFailures, NameWhereReadingStoppedAndChangeNothing) {
  const auto& c = GetParam();
  const GameState before = Played();
  GameState state = before;
  const auto failure = ReadStageBytes(c.bytes, state);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, c.message);
  EXPECT_EQ(EnglishWords().Field(failure->field.value()), c.field);
  EXPECT_EQ(failure->line, c.line);
  EXPECT_EQ(failure->column, c.column);
  EXPECT_EQ(EnglishWords().Expected(failure->expected), c.expected);
  EXPECT_EQ(EnglishWords().Found(failure->found), c.found);
  // A failure must not leave a half-loaded state: the whole GameState is compared with the copy
  // taken before the read.
  EXPECT_TRUE(state == before);
  EXPECT_NE(failure->Details().find(c.field), std::string::npos) << failure->Details();

  // Recording positions on the way must not change what the failure says.
  GameState again = before;
  StageFieldPositions positions;
  // A second read of the same bytes into a fresh copy, this time with a positions table, must
  // yield an equal failure.
  const auto recorded = ReadStageBytes(c.bytes, again, &positions);
  ASSERT_TRUE(recorded);
  EXPECT_EQ(*recorded, *failure);
}

// Expected-value texts shared by several cases below.
const std::string kI16 = "a whole number from -32768 to 32767";
const std::string kSprite = "a sprite type from 1 to 6";
const std::string kKind = "a motion kind from 0 to 255 (1 Shift, 2 Orbit, 3 Place, 4 ends the list)";

INSTANTIATE_TEST_SUITE_P(
    Stages, LoadFailures,
    ::testing::Values(
        FailCase{"EmptyFile", "", kHeadFailedMessage, 1, 1, "title", "text", "end of file"},
        FailCase{"ObjectCount300", Stage("300", ""), kHeadFailedMessage, 6, 1, "object count",
                 "an object count from 0 to 10", "\"300\""},
        FailCase{"FireIntervalTooLarge", Lines({"T", "40", "5", "40000", "6", "0"}) + kRatings, kHeadFailedMessage, 4,
                 1, "fire interval", kI16, "\"40000\""},
        // Written without quotes, the part of the title after the comma becomes the ammunition.
        FailCase{"UnquotedTitleWithComma", ToCp932(Lines({"第1面, 練習", "40", "5", "3", "6", "0"}) + kRatings),
                 kHeadFailedMessage, 1, 6, "ammunition", "a number, not text", "\"練習\""},
        FailCase{"AmmunitionText", Lines({"T", "lots", "5", "3", "6", "0"}) + kRatings, kHeadFailedMessage, 2, 1,
                 "ammunition", "a number, not text", "\"lots\""},
        FailCase{"AmmunitionQuotedText", Lines({"T", "\"lots\"", "5", "3", "6", "0"}) + kRatings, kHeadFailedMessage,
                 2, 1, "ammunition", "a number, not text", "\"lots\""},
        FailCase{"AmmunitionQuotedEmpty", Lines({"T", "\"\"", "5", "3", "6", "0"}) + kRatings, kHeadFailedMessage, 2,
                 1, "ammunition", "a number, not text", "\"\""},
        FailCase{"BulletSlotsQuoted101", Lines({"T", "40", "\"101\"", "3", "6", "0"}) + kRatings, kHeadFailedMessage,
                 3, 1, "bullet slots", "at most 100 bullet slots", "\"101\""},
        FailCase{"BulletSlotsText", Lines({"T", "40", "five", "3", "6", "0"}) + kRatings, kHeadFailedMessage, 3, 1,
                 "bullet slots", "a number, not text", "\"five\""},
        FailCase{"BulletSlots101", Lines({"T", "40", "101", "3", "6", "0"}) + kRatings, kHeadFailedMessage, 3, 1,
                 "bullet slots", "at most 100 bullet slots", "\"101\""},
        FailCase{"NulInTitle", std::string("T\0tle\r\n40", 10), kHeadFailedMessage, 1, 1, "title", "text",
                 "a NUL byte (binary data)"},
        FailCase{"ElevenObjects", Stage("11", Objects(11)), ObjectMessage(" 11"), 37, 3, "hit points of object 11",
                 "at most 10 objects", "object 11 (the object count is 11)"},
        FailCase{"SpriteType0InObject2", Stage("2", kObject + Lines({"0,3,60,80", "4"})), ObjectMessage(" 2"), 10, 1,
                 "sprite type of object 2", kSprite, "\"0\""},
        FailCase{"SpriteType7", Stage("1", Lines({"7,3,60,80", "4"})), ObjectMessage(" 1"), 7, 1,
                 "sprite type of object 1", kSprite, "\"7\""},
        FailCase{"SpriteType256", Stage("1", Lines({"256,3,60,80", "4"})), ObjectMessage(" 1"), 7, 1,
                 "sprite type of object 1", kSprite, "\"256\""},
        FailCase{"SpriteTypeText", Stage("1", Lines({"ufo,3,60,80", "4"})), ObjectMessage(" 1"), 7, 1,
                 "sprite type of object 1", kSprite, "\"ufo\""},
        FailCase{"SpriteTypeFraction", Stage("1", Lines({"2.5,3,60,80", "4"})), ObjectMessage(" 1"), 7, 1,
                 "sprite type of object 1", kSprite, "\"2.5\""},
        // The bad sprite type is reported only after the rest of the record has been read.
        FailCase{"SpriteType0ThenEnd", kHead + Lines({"1", "0,3"}), ObjectMessage(" 1"), 8, 1, "x of object 1",
                 "a number", "end of file"},
        FailCase{"BlankLineBeforeFirstObject", Stage("1", Lines({"", "1,3,60,80", "4"})), ObjectMessage(" 1"), 7, 1,
                 "sprite type of object 1", kSprite, "an empty field"},
        FailCase{"Kind256InObject2", Stage("2", kObject + Lines({"1,3,60,80", "256,1,1,0,10", "4"})),
                 ObjectMessage(" 2"), 11, 1, "kind of step 1 of object 2", kKind, "\"256\""},
        FailCase{"KindText", Stage("1", Lines({"1,3,60,80", "1,2,0,0,5", "end"})), ObjectMessage(" 1"), 9, 1,
                 "kind of step 2 of object 1", kKind, "\"end\""},
        FailCase{"SpriteTypeQuotedFraction", Stage("1", Lines({"\"2.5\",3,60,80", "4"})), ObjectMessage(" 1"), 7, 1,
                 "sprite type of object 1", kSprite, "\"2.5\""},
        FailCase{"SpriteTypeQuoted7", Stage("1", Lines({"\"7\",3,60,80", "4"})), ObjectMessage(" 1"), 7, 1,
                 "sprite type of object 1", kSprite, "\"7\""},
        FailCase{"KindQuotedText", Stage("1", Lines({"1,3,60,80", "\"four\""})), ObjectMessage(" 1"), 8, 1,
                 "kind of step 1 of object 1", kKind, "\"four\""},
        FailCase{"KindQuotedFraction", Stage("1", Lines({"1,3,60,80", "\"1.5\",1,1,0,10", "4"})), ObjectMessage(" 1"),
                 8, 1, "kind of step 1 of object 1", kKind, "\"1.5\""},
        FailCase{"Step101", Stage("1", Lines({"1,3,60,80"}) + Objects(101, Lines({"1,0,0,0,1"})) + Lines({"4"})),
                 ObjectMessage(" 1"), 108, 1, "kind of step 101 of object 1", "at most 100 steps, then 4 to end the list",
                 "\"1\""},
        FailCase{"HitPointsFraction", Stage("1", Lines({"1,2.5,60,80", "4"})), ObjectMessage(" 1"), 7, 3,
                 "hit points of object 1", kI16, "\"2.5\""},
        FailCase{"DurationTooLarge", Stage("2", kObject + Lines({"1,3,60,80", "1,1,1,1", " 32768", "4"})),
                 ObjectMessage(" 2"), 12, 2, "duration of step 1 of object 2", kI16, "\"32768\""},
        FailCase{"ParamAngleText", Stage("1", Lines({"1,3,60,80", "2,0,60,three,10", "4"})), ObjectMessage(" 1"), 8, 8,
                 "paramAngle of step 1 of object 1", "a whole number from -2147483648 to 2147483647", "\"three\""},
        FailCase{"XTooLarge", Stage("1", Lines({"1,3,1e39,80", "4"})), ObjectMessage(" 1"), 7, 5, "x of object 1",
                 "a number", "\"1e39\""},
        FailCase{"EndsAfterMessage4", kHead + Lines({"3"}) + Objects(3) + Lines({"A", "90", "B", "70", "C", "50", "D"}),
                 ObjectMessage(" 4"), 23, 1, "threshold 5", "a number",
                 "end of file"},
        FailCase{"NoObjectsEndsAfterMessage1", kHead + Lines({"0", "A"}), ObjectMessage(" 1"), 8, 1, "threshold 2",
                 "a number", "end of file"},
        FailCase{"ThresholdText", Stage("2", Objects(2), Lines({"A", "90", "B", "high", "C"})), ObjectMessage(" 3"),
                 16, 1, "threshold 3", "a number", "\"high\""},
        FailCase{"UnclosedQuoteInMessage", Stage("0", "", Lines({"A", "90", "\"B", "70", "C"})), ObjectMessage(" 1"),
                 9, 1, "message 2", "a closing double quote", "end of file"},
        FailCase{"TextAfterQuote", Lines({"\"T\" x", "40"}), kHeadFailedMessage, 1, 1, "title",
                 "a comma or line end right after the closing double quote", "\"T\" x"},
        // Columns count characters, not bytes, in either encoding.
        FailCase{"ThresholdAfterCp932Message", ToCp932(Stage("0", "", Lines({"\"第一\",high", "B"}))),
                 ObjectMessage(" 1"), 7, 6, "threshold 2", "a number",
                 "\"high\""},
        FailCase{"ThresholdAfterUtf8Message", Stage("0", "", Lines({"\"第一\",high", "B"})), ObjectMessage(" 1"), 7,
                 6, "threshold 2", "a number", "\"high\""},
        FailCase{"WholeFieldWithSignedExponentFraction", Stage("1", Lines({"1,+2.5e-1,60,80", "4"})),
                 ObjectMessage(" 1"), 7, 3, "hit points of object 1", kI16, "\"+2.5e-1\""}),
    [](const auto& info) { return std::string(info.param.name); });

// A fresh GameState loaded from the code page 932 worked example, checked field by field.
TEST(LoadStage, WorkedExampleHoldsWhatItSays) {
  GameState s;
  ASSERT_FALSE(ReadStageBytes(ToCp932(WorkedExample()), s));
  EXPECT_EQ(s.stageTitle, "練習ステージ");
  EXPECT_EQ(s.ammoLeft, LooseValue::Number(40));
  EXPECT_EQ(s.bulletSlots, LooseValue::Number(5));
  EXPECT_EQ(s.fireInterval, 3);
  EXPECT_EQ(s.bulletSpeed, 6);
  EXPECT_EQ(s.objectCount, 2);

  const StageObject& a = s.objects[1];
  // The stored sprite is one less than the file's sprite type: 1 becomes 0 and 2 becomes 1.
  EXPECT_EQ(a.sprite, 0);
  EXPECT_EQ(a.hitPoints, 3);
  EXPECT_EQ(a.x, 60.0f);
  EXPECT_EQ(a.y, 80.0f);
  // stepEnd is one past the last stored step, with steps counted from 1, so two steps give 3.
  EXPECT_EQ(a.stepEnd, 3);
  EXPECT_EQ(a.steps[1], (MotionStep{1, 2, 0, 0, 100}));
  EXPECT_EQ(a.steps[2], (MotionStep{1, -2, 0, 0, 100}));
  EXPECT_EQ(a.steps[3], MotionStep{});  // the closing 4 is never stored

  const StageObject& b = s.objects[2];
  EXPECT_EQ(b.sprite, 1);
  EXPECT_EQ(b.hitPoints, 5);
  EXPECT_EQ(b.x, 200.0f);
  EXPECT_EQ(b.y, 100.0f);
  EXPECT_EQ(b.stepEnd, 3);
  EXPECT_EQ(b.steps[1], (MotionStep{3, 200, 100, 0, 20}));
  EXPECT_EQ(b.steps[2], (MotionStep{2, 0, 60, 3, 120}));

  // Index 0 is unused; messages 1 to 5 take the five message lines in order.
  const std::array<std::string, 6> messages{"", "お見事！", "なかなかの腕前", "まずまず", "もう少し", "修行が必要です"};
  EXPECT_EQ(s.rankMessages, messages);
  // The file gives thresholds only for ratings 2 to 5, each read after the message before it, so
  // indexes 0 and 1 stay 0.
  EXPECT_EQ(s.rankThresholds, (std::array<float, 6>{0, 0, 90, 70, 50, 30}));

  // Loading leaves starting the stage to Shokika.
  EXPECT_EQ(s.stageRunning, kFalse);
  // The loader does not set alive or requiredShots; they keep the fresh state's values.
  EXPECT_EQ(a.alive, kFalse);
  EXPECT_EQ(s.requiredShots, 0);
}

// The same values, however the file spreads them over lines and whatever its encoding.
class SameStage : public ::testing::TestWithParam<std::pair<const char*, std::string>> {};

// The reference is the plain UTF-8 worked example with CR LF endings, and each layout must give a
// state equal to it under operator==.
TEST_P(SameStage, ReadsLikeTheWorkedExample) {
  GameState want;
  ASSERT_FALSE(ReadStageBytes(WorkedExample(), want));
  GameState got;
  const auto failure = ReadStageBytes(GetParam().second, got);
  ASSERT_FALSE(failure) << failure->Details();
  EXPECT_TRUE(got == want);
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  // Searching again from past the inserted text keeps a replacement that contains `from` from
  // being replaced over and over.
  for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

// NoFinalLineEnd drops the last CR LF. StepOverFiveLines and TwoStepsOnOneLine show that fields
// are read in sequence whatever the line breaks. JunkAfterTheLastField shows that bytes after the
// fifth message do not change the result.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SameStage,
    ::testing::Values(
        std::pair{"Cp932", ToCp932(WorkedExample())},
        std::pair{"Utf8Bom", "\xEF\xBB\xBF" + WorkedExample()},
        std::pair{"LoneLf", Replace(WorkedExample(), "\r\n", "\n")},
        std::pair{"LoneCr", ToCp932(Replace(WorkedExample(), "\r\n", "\r"))},
        std::pair{"NoFinalLineEnd", WorkedExample().substr(0, WorkedExample().size() - 2)},
        std::pair{"StepOverFiveLines", Replace(WorkedExample(), "1,2,0,0,100", "1\r\n2\r\n0\r\n0\r\n100")},
        std::pair{"TwoStepsOnOneLine", Replace(WorkedExample(), "1,2,0,0,100\r\n1,-2", "1,2,0,0,100,1,-2")},
        std::pair{"BlanksAndTabs", Replace(WorkedExample(), "1,3,60,80", "  1 ,\t3\t, 60 ,80  ")},
        std::pair{"QuotedTitle", Replace(WorkedExample(), "練習ステージ", "\"練習ステージ\"")},
        std::pair{"ExponentAndPlus", Replace(WorkedExample(), "2,5,200,100", "+2,5,2e2,1.0E2")},
        // (In a code page 932 file: junk that is not UTF-8 would make a UTF-8 file code page 932.)
        std::pair{"JunkAfterTheLastField", ToCp932(WorkedExample()) + std::string("\0\xFF\"junk", 7)}),
    [](const auto& info) { return std::string(info.param.first); });

// Quoted text that reads as a number takes that number in each of the four loosely typed
// fields, as written without quotes.
struct QuotedCase {
  const char* name;
  std::string bytes;
  // Ammunition and slots are loosely typed values, so a case must say which number each becomes.
  LooseValue ammo;
  LooseValue slots;
  // The stored sprite, one less than the file's sprite type.
  int sprite;
  int kind1;  // the kind of step 1, -1 when the list is empty
  int stepEnd;
};

class QuotedNumbers : public ::testing::TestWithParam<QuotedCase> {};

TEST_P(QuotedNumbers, LoadAsTheNumberTheyRead) {
  const auto& c = GetParam();
  GameState s;
  const auto failure = ReadStageBytes(c.bytes, s);
  ASSERT_FALSE(failure) << failure->Details();
  EXPECT_EQ(s.ammoLeft, c.ammo);
  EXPECT_EQ(s.bulletSlots, c.slots);
  EXPECT_EQ(s.objects[1].sprite, c.sprite);
  EXPECT_EQ(s.objects[1].stepEnd, c.stepEnd);
  // A negative kind1 marks an object with no steps, where step 1 holds nothing to check.
  if (c.kind1 >= 0) {
    EXPECT_EQ(s.objects[1].steps[1].kind, c.kind1);
  }
}

// The ammunition and bullet slots that kHead gives.
const LooseValue k40 = LooseValue::Number(40), k5 = LooseValue::Number(5);

// BlanksSignsAndExponents traces each form: " 1e3 " gives ammunition 1000, "+100" gives 100 slots,
// " 6.0 " gives sprite type 6, stored as 5, and "-0" gives kind 0. The one step then closes at 4,
// so stepEnd is 2. In AmmunitionAndSlots the 4 follows the object line directly, so stepEnd is 1.
INSTANTIATE_TEST_SUITE_P(
    Stages, QuotedNumbers,
    ::testing::Values(
        QuotedCase{"SpriteType", Stage("1", Lines({"\"2\",1,200,100", "1,2,0,0,100", "4"})), k40, k5, 1, 1, 2},
        QuotedCase{"KindIsAShift", Stage("1", Lines({"1,3,60,80", "\"1\",2,0,0,100", "4"})), k40, k5, 0, 1, 2},
        QuotedCase{"FourClosesTheList", Stage("1", Lines({"1,3,60,80", "1,2,0,0,100", "\"4\""})), k40, k5, 0, 1, 2},
        QuotedCase{"AmmunitionAndSlots", Lines({"T", "\"30\"", "\"30\"", "3", "6", "1", "1,3,60,80", "4"}) + kRatings,
                   LooseValue::Number(30), LooseValue::Number(30), 0, -1, 1},
        QuotedCase{"BlanksSignsAndExponents",
                   Lines({"T", "\" 1e3 \"", "\"+100\"", "3", "6", "1", "\" 6.0 \",3,60,80", "\"-0\",1,1,1,1", "4"}) +
                       kRatings,
                   LooseValue::Number(1000), LooseValue::Number(100), 5, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadStage, KeepsWhatTheFileDoesNotGive) {
  const GameState before = Played();
  GameState s = before;
  // Object 1 lists one step and object 2 none, both fewer than Played's four, and there are fewer
  // objects than Played's three.
  ASSERT_FALSE(ReadStageBytes(
      Stage("2", Lines({"1,3,60,80", "1,2,0,0,100", "4", "2,5,200,100", "4"})), s));
  // Given by the file.
  EXPECT_EQ(s.stageTitle, "T");
  EXPECT_EQ(s.objectCount, 2);
  EXPECT_EQ(s.objects[1].stepEnd, 2);
  EXPECT_EQ(s.objects[1].steps[1], (MotionStep{1, 2, 0, 0, 100}));
  EXPECT_EQ(s.objects[2].stepEnd, 1);
  EXPECT_EQ(s.objects[2].sprite, 1);
  // Carried over: bullets, turret, play flags, steps beyond a list, objects above the count.
  EXPECT_EQ(s.bullets, before.bullets);
  EXPECT_EQ(s.turretAngle, 135);
  EXPECT_EQ(s.stageRunning, kTrue);
  EXPECT_EQ(s.shotsFired, before.shotsFired);
  EXPECT_EQ(s.triggerHeld, kTrue);
  EXPECT_EQ(s.objects[1].alive, kTrue);
  EXPECT_EQ(s.objects[1].stepIndex, 3);
  // Only the listed steps are written: steps 2 to 100 of object 1 and all steps of object 2 keep
  // the earlier stage's values.
  for (int j = 2; j <= kMaxSteps; ++j) EXPECT_EQ(s.objects[1].steps[j], before.objects[1].steps[j]) << j;
  for (int j = 1; j <= kMaxSteps; ++j) EXPECT_EQ(s.objects[2].steps[j], before.objects[2].steps[j]) << j;
  // Object 3 lies above the new count of 2 and is carried over whole.
  EXPECT_EQ(s.objects[3], before.objects[3]);
}

TEST(LoadStage, NoObjects) {
  const GameState before = Played();
  GameState s = before;
  ASSERT_FALSE(ReadStageBytes(Stage("0", ""), s));
  EXPECT_EQ(s.objectCount, 0);
  EXPECT_EQ(s.rankMessages[1], "A");
  EXPECT_EQ(s.rankMessages[5], "E");
  EXPECT_EQ(s.rankThresholds[5], 30.0f);
  EXPECT_EQ(s.objects, before.objects);
}

// One hundred steps fill the table, and a 4 in the place of step 101 still closes the list, giving
// stepEnd 101. Step101 above shows any other kind there failing.
TEST(LoadStage, ExactlyOneHundredSteps) {
  std::string steps;
  for (int j = 1; j <= kMaxSteps; ++j) steps += Lines({"1," + std::to_string(j) + ",0,0,1"});
  GameState s;
  ASSERT_FALSE(ReadStageBytes(Stage("1", Lines({"1,3,60,80"}) + steps + Lines({"4"})), s));
  EXPECT_EQ(s.objects[1].stepEnd, 101);
  EXPECT_EQ(s.objects[1].steps[100], (MotionStep{1, 100, 0, 0, 1}));
  EXPECT_EQ(s.rankMessages[1], "A");
}

// The largest count that loads; each object's single step gives stepEnd 2.
TEST(LoadStage, TenObjects) {
  GameState s;
  ASSERT_FALSE(ReadStageBytes(Stage("10", Objects(10)), s));
  EXPECT_EQ(s.objectCount, 10);
  EXPECT_EQ(s.objects[10].stepEnd, 2);
}

TEST(LoadStage, UnusualButUsableValuesLoad) {
  // Kinds that move nothing, an empty ammunition field, 100 slots, negative hit points.
  GameState s;
  ASSERT_FALSE(ReadStageBytes(
      Lines({"T", "", "100", "-1", "0", "1", "6,-3,-1e3,0.5", "0,1,1,1,1", "255,1,1,1,1", "", "4,0,0,1", "4"}) + kRatings, s));
  EXPECT_TRUE(s.ammoLeft.isEmpty());
  EXPECT_EQ(s.bulletSlots, LooseValue::Number(100));
  EXPECT_EQ(s.objects[1].sprite, 5);
  EXPECT_EQ(s.objects[1].hitPoints, -3);
  EXPECT_EQ(s.objects[1].x, -1000.0f);
  EXPECT_EQ(s.objects[1].steps[1].kind, 0);
  EXPECT_EQ(s.objects[1].steps[2].kind, 255);
  // An empty kind field reads as 0 and so opens a step of its own.
  EXPECT_EQ(s.objects[1].steps[3].kind, 0);
  // Because the empty kind opens step 3, the following "4,0,0,1" fills its four parameters instead
  // of ending the list, and only the lone 4 after it closes the list.
  EXPECT_EQ(s.objects[1].steps[3].paramX, 4);
}

// Inside quotes, blanks, commas and a CR LF are kept as part of the message. The unquoted "  もう少し
// " loses its blanks on both sides.
TEST(LoadStage, QuotedMessagesKeepLeadingBlanks) {
  GameState s;
  ASSERT_FALSE(ReadStageBytes(Stage("0", "", Lines({"\"  お見事, 完璧\"", "90", "  もう少し  ", "70", "C", "50", "D",
                                                    "30", "\"二行の\r\nメッセージ\""})),
                              s));
  EXPECT_EQ(s.rankMessages[1], "  お見事, 完璧");
  EXPECT_EQ(s.rankMessages[2], "もう少し");
  EXPECT_EQ(s.rankMessages[5], "二行の\r\nメッセージ");
}

// Damaged stage files: every load either fails leaving the state exactly as it was, or
// succeeds with values the game can use (nothing beyond its tables, no text where it counts).
TEST(LoadStage, DamagedFilesNeverLeaveUnusableValues) {
  const GameState before = Played();
  // A fixed seed makes every damaged file the same on each run, so a failure can be reproduced.
  std::mt19937 random(20261213);
  // Bytes likely to matter to the reader: separators, line ends, quotes, blanks, digits, sign,
  // point, exponent, and two bytes with the high bit set.
  const std::string pieces = ",\r\n\" \t4-9.e0\x81\xFF";
  const std::string sources[] = {WorkedExample(), ToCp932(WorkedExample())};
  int loaded = 0;
  // Even rounds start from the UTF-8 worked example and odd rounds from its code page 932 form.
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = sources[round % 2];
    const int changes = 1 + static_cast<int>(random() % 4);
    // The empty check stops the modulo below from dividing by zero once truncation has emptied the
    // bytes.
    for (int c = 0; c < changes && !bytes.empty(); ++c) {
      const std::size_t at = random() % bytes.size();
      // One piece in four is any byte at all, and the rest come from `pieces`.
      const char piece = random() % 4 == 0 ? static_cast<char>(random()) : pieces[random() % pieces.size()];
      // Overwrite, delete, insert, or cut everything from `at` onward.
      switch (random() % 4) {
        case 0: bytes[at] = piece; break;
        case 1: bytes.erase(at, 1); break;
        case 2: bytes.insert(at, 1, piece); break;
        default: bytes.resize(at); break;
      }
    }
    // Each failed expectation in this round is reported with the damaged bytes that caused it.
    SCOPED_TRACE(::testing::PrintToString(bytes));
    GameState s = before;
    const auto failure = ReadStageBytes(bytes, s);
    if (failure) {
      EXPECT_TRUE(s == before);
      // Object failures are recognised by their shape as ObjectMessage builds it, a leading blank
      // and the suffix, since the object number varies.
      const bool object = failure->message.size() > 3 && failure->message[0] == ' ' &&
                          failure->message.find(kObjectFailedSuffix) != std::string::npos;
      EXPECT_TRUE(failure->message == kHeadFailedMessage || object) << failure->message;
      EXPECT_GE(failure->line, 1);
      EXPECT_GE(failure->column, 1);
      EXPECT_TRUE(failure->field.has_value());
      continue;
    }
    ++loaded;
    EXPECT_FALSE(s.ammoLeft.isText());
    EXPECT_FALSE(s.bulletSlots.isText());
    EXPECT_LE(s.bulletSlots.number(), kMaxBullets);
    EXPECT_LE(s.objectCount, kMaxObjects);
    for (int i = 1; i <= s.objectCount; ++i) {
      // kSpriteCount bounds the stored sprite, which is one less than the file's value.
      EXPECT_LT(s.objects[i].sprite, kSpriteCount);
      EXPECT_GE(s.objects[i].stepEnd, 1);
      EXPECT_LE(s.objects[i].stepEnd, kMaxSteps + 1);
    }
  }
  EXPECT_GT(loaded, 100);  // the damage is not always fatal, so both paths were walked
}

TEST(LoadStage, RecordsWhereEveryFieldStarts) {
  GameState s;
  StageFieldPositions at;
  // Blanks in front of a field are not part of it; columns count characters, not bytes.
  std::string bytes = WorkedExample();
  // The two blanks move paramAngle from column 7 to column 9, while duration stays at column 11
  // because "0,100" is now two characters later than before.
  bytes.replace(bytes.find("1,2,0,0,100"), 11, "1,2,0,  0,100");
  ASSERT_FALSE(ReadStageBytes(ToCp932(bytes), s, &at));
  const std::vector<std::pair<std::string, FieldPosition>> expected = {
      {"title", {1, 1}},
      {"ammunition", {2, 1}},
      {"object count", {6, 1}},
      {"sprite type of object 1", {7, 1}},
      {"y of object 1", {7, 8}},
      {"kind of step 1 of object 1", {8, 1}},
      {"paramAngle of step 1 of object 1", {8, 9}},
      {"duration of step 1 of object 1", {8, 11}},
      {"kind of step 3 of object 1", {10, 1}},  // the closing 4
      {"duration of step 2 of object 2", {13, 10}},
      {"message 1", {15, 1}},
      {"threshold 5", {22, 1}},
      {"message 5", {23, 1}},
  };
  for (const auto& [field, position] : expected) {
    ASSERT_TRUE(at.contains(field)) << field;
    EXPECT_EQ(at.at(field), position) << field;
  }
  // One entry per field: 6 head fields, 4 + 2 x 5 + 1 per object, 9 rating fields.
  EXPECT_EQ(at.size(), 6u + 2 * 15 + 9);
}

TEST(LoadStage, RecordsPositionsAsFarAsReadingGot) {
  GameState s;
  StageFieldPositions at;
  // The hit points "x" fail to read, so the table holds the sprite type, read before it, but not
  // the field that failed.
  ASSERT_TRUE(ReadStageBytes(Stage("1", Lines({"1,x,60,80"})), s, &at));
  EXPECT_TRUE(at.contains("sprite type of object 1"));
  EXPECT_FALSE(at.contains("hit points of object 1"));
}

TEST(LoadFailure, DetailsReadAsASentence) {
  GameState s;
  const auto failure = ReadStageBytes(Stage("300", ""), s);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Details(),
            "Line 6, column 1 (object count): expected an object count from 0 to 10, found \"300\".\n"
            "Hint: values read for the head so far: title \"T\", ammunition 40, bullet slots 5, fire interval 3, "
            "bullet speed 6.");
  // An open failure for a folder has no line or column, and its report is a single sentence.
  Finding folder;
  folder.kind = Finding::Kind::Folder;
  const LoadFailure open = OpenFailure(folder);
  EXPECT_EQ(open.Details(),
            "The stage file could not be opened: expected a regular file that can be read, found a folder.");
}

TEST(LoadFailure, JapaneseDetailsUseTheHelpFilesNames) {
  GameState s;
  auto failure = ReadStageBytes(Stage("300", ""), s);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->DetailsJapanese(),
            "場所: 6 行目、1 文字目\n項目: オブジェクト数\n必要なもの: 0〜10 のオブジェクト数\n実際: \"300\"\n"
            "ヒント: 先頭の項目でここまでに読んだ値: タイトル \"T\"、弾数 40、同時弾数 5、連射間隔 3、弾の速さ 6");

  failure = ReadStageBytes(Lines({"T", "10", "5", "3", "6", "1", "1,3,60,80", "1,2,0,0,2.5"}), s);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->DetailsJapanese(),
            "場所: 8 行目、9 文字目\n項目: オブジェクト 1 の動き 1 の時間\n"
            "必要なもの: -32768〜32767 の整数\n実際: \"2.5\"\n"
            "ヒント: オブジェクト 1 でここまでに読んだ値: スプライト 1、耐久力 3、x 60、y 80／"
            "動き 1: 動きの種類 1、X 2、Y 0、角度 0\n"
            "ヒント: 先頭の項目は次のように読まれました: タイトル \"T\"、弾数 10、同時弾数 5、連射間隔 3、"
            "弾の速さ 6、オブジェクト数 1");

  failure = ReadStageBytes(Lines({"T", "10", "5", "3", "6", "1", "1,3,60,80", "4", "m1", "90"}), s);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->DetailsJapanese(),
            "場所: 11 行目、1 文字目\n項目: 評価メッセージ 2\n必要なもの: 文字\n実際: ファイルの終わり\n"
            "ヒント: 評価表でここまでに読んだ値: 評価メッセージ 1 \"m1\"、しきい値 2 90");

  Finding folder;
  folder.kind = Finding::Kind::Folder;
  const LoadFailure open = OpenFailure(folder);
  EXPECT_EQ(open.DetailsJapanese(),
            "ステージファイルを開けませんでした。\n必要なもの: 読むことのできる普通のファイル\n実際: フォルダー");
}

TEST(LoadFailure, LongFieldsAreShortenedInTheReport) {
  GameState s;
  // A 500-character ammunition field fails as text where a number is needed.
  const auto failure = ReadStageBytes(Lines({"T", std::string(500, 'x')}), s);
  ASSERT_TRUE(failure);
  // The report keeps only the first 40 characters and marks the cut with an ellipsis inside the
  // quotes.
  EXPECT_EQ(EnglishWords().Found(failure->found), "\"" + std::string(40, 'x') + "…\"");
}

}  // namespace
}  // namespace tovarin
