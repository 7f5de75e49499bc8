// The solver's answer worded: for each way a search ends, the sentence each language
// picks, with its numbers in their places.
#include "solver/solve_words.h"

#include <gtest/gtest.h>

#include <functional>

namespace tovarin::solver {
namespace {

using Stop = SolveOutcome::Stop;
using Impossible = SolveOutcome::Impossible;

// A stage of 5 objects taking 7 hits, searched for 3600 ticks: no clear can take fewer than
// 4 shots; the best plan found destroys 3 of them with 6 shots.
SolveOutcome Answer(const std::function<void(SolveOutcome&)>& change) {
  SolveOutcome o;
  o.ticks = 3600;
  o.objects = 5;
  o.hitsNeeded = 7;
  o.lowerBound = 4;
  o.replay.destroyed = 3;
  o.replay.shotsFired = 6;
  o.nodes = 12345;
  // The change runs after every default is set, so a case names only the fields it is about. For
  // example, the "no room" case sets only room = 2, and its sentence still reads 3600 ticks and 4
  // shots from these defaults.
  change(o);
  return o;
}

SolveLimits Limits() {
  SolveLimits limits;
  // This work limit is echoed in the WorkUp verdict as "1000 shot lists".
  limits.work = 1000;
  // 256 shifted left by 20 is 256 × 1,048,576 bytes, which the MemoryUp verdict words as "256 MB
  // of tables": the byte count is shown in units of 2^20.
  limits.bytes = std::size_t{256} << 20;
  return limits;
}

TEST(SolveWordsTest, TheVerdictSaysWhyTheAnswerIsWhatItIs) {
  // Each case holds a label for SCOPED_TRACE, the change made to the base outcome, and the
  // sentence expected from each language, so both languages are checked against the same outcome.
  const struct {
    const char* what;
    std::function<void(SolveOutcome&)> change;
    const char* english;
    const char* japanese;
  } cases[] = {
      {"an object out of reach",
       [](SolveOutcome& o) { o.impossible = Impossible::OutOfReach; o.unreachable = 2; o.stop = Stop::Proven; },
       "proven: no clear is possible: object 2 never comes within reach of a bullet in 3600 ticks",
       "証明済み: クリアできません: オブジェクト 2 には 3600 ティックの間に弾が届きません"},
      {"no bullet slot", [](SolveOutcome& o) { o.impossible = Impossible::NoSlot; },
       "proven: no clear is possible: there is no bullet slot: no shot can leave",
       "証明済み: クリアできません: 同時弾数が 1 より小さい: 弾を 1 発も撃てません"},
      {"no room for the shots", [](SolveOutcome& o) { o.impossible = Impossible::NoRoom; o.room = 2; },
       "proven: no clear is possible: 3600 ticks leave room for 2 shots, fewer than the 4 a clear within them takes",
       "証明済み: クリアできません: 3600 ティックでは 2 発しか撃てず、その間にクリアするのに要る 4 発に足りません"},
      {"too little ammunition", [](SolveOutcome& o) { o.impossible = Impossible::NoAmmo; o.ammo = 3; },
       "proven: no clear is possible: the ammunition (3) is less than the 4 shots a clear within 3600 ticks takes",
       "証明済み: クリアできません: 弾数（3）が、3600 ティック以内にクリアするのに要る 4 発より少ない"},
      {"nothing to hit", [](SolveOutcome& o) { o.cleared = true; o.stop = Stop::Proven; o.hitsNeeded = 0; },
       "proven fewest: there is nothing to hit", "最少と証明済み: 当てるものがありません"},
      {"one object a bullet", [](SolveOutcome& o) { o.cleared = true; o.stop = Stop::Proven; },
       "proven fewest: the objects take 7 hits and no bullet can hit two of them at once (they never come that "
       "close together)",
       "最少と証明済み: オブジェクトには命中が 7 回必要で、1 発の弾が 2 つに同時に当たることはありません（それほど近づくことがありません）"},
      {"two objects a bullet",
       [](SolveOutcome& o) { o.cleared = true; o.stop = Stop::Proven; o.hitsPerBullet = 2; o.coHitShots = 3; },
       "proven fewest: no clear can take fewer than 4 shots: the objects take 7 hits, one shot takes at most one "
       "from each object, one bullet hits at most 2 objects at once, and at most 3 shots (the fire interval apart) "
       "can come near more than one",
       "最少と証明済み: 4 発より少ない発射数ではクリアできません: オブジェクトには命中が 7 回必要で、1 発で減る耐久力は各オブジェクト 1 "
       "まで、1 発の弾が同時に当たるのは最大 2 つ、2 つ以上に近づける弾は（連射間隔をあけて）最大 3 発です"},
      {"groups, the thirteenth and on counted",
       [](SolveOutcome& o) {
         o.cleared = true;
         o.stop = Stop::Proven;
         // A lower bound of 1 checks that the singular "shot" is used.
         o.lowerBound = 1;
         o.coverBound = true;
         // Each group is a bit set with bit k standing for object k: 0b110 reads as "1+2", 0b1000
         // as "3" and each 0b10000 as "4".
         o.groups = {0b110, 0b1000};
         // Twelve more groups make fourteen in all, and the expected sentence lists the first
         // twelve and counts the last two as "and 2 more".
         for (int i = 0; i < 12; ++i) o.groups.push_back(0b10000);
       },
       "proven fewest: no clear can take fewer than 1 shot: the objects take 7 hits, one shot takes at most one "
       "from each object, and one bullet can reach no more objects at once than one of these sets: 1+2, 3, 4, 4, "
       "4, 4, 4, 4, 4, 4, 4, 4 and 2 more",
       "最少と証明済み: 1 発より少ない発射数ではクリアできません: オブジェクトには命中が 7 回必要で、1 発で減る耐久力は各オブジェクト 1 "
       "まで、1 発の弾が同時に届くのは次の組のどれか 1 つの範囲までです: 1+2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4 ほか 2 組"},
      {"a clear, the time up", [](SolveOutcome& o) { o.cleared = true; o.stop = Stop::TimeUp; },
       "best found, not proven fewest: the time ran out after 2.5 s; no clear can take fewer than 4 shots",
       "見つかった中でいちばん良いもの（最少とは証明できません）: 2.5 秒で時間切れになりました。4 発より少ない発射数ではクリアできません"},
      {"no clear, the work up", [](SolveOutcome& o) { o.stop = Stop::WorkUp; },
       "no clear found: the search's work limit was reached (1000 shot lists); no clear can take fewer than 4 shots",
       "クリアが見つかりません: 探す手数の上限に達しました（撃ち方 1000 通り）。4 発より少ない発射数ではクリアできません"},
      {"no clear, the memory up", [](SolveOutcome& o) { o.stop = Stop::MemoryUp; },
       "no clear found: the memory limit was reached (256 MB of tables); no clear can take fewer than 4 shots",
       "クリアが見つかりません: メモリの上限に達しました（表に 256 MB）。4 発より少ない発射数ではクリアできません"},
      {"no clear, called off", [](SolveOutcome& o) { o.stop = Stop::Cancelled; },
       "no clear found: the search was called off after 2.5 s; no clear can take fewer than 4 shots",
       "クリアが見つかりません: 2.5 秒で探すのを取りやめました。4 発より少ない発射数ではクリアできません"},
      {"no clear, every plan tried", [](SolveOutcome& o) { o.stop = Stop::Exhausted; },
       "no clear found: every plan the search tries was tried (each shot the earliest that hits a chosen object "
       "from a chosen direction, turning the short way); no clear can take fewer than 4 shots",
       "クリアが見つかりません: 試す撃ち方をすべて試しました（どの弾も、選んだオブジェクトに選んだ向きから当たるいちばん早いティックに、近い回り方で撃つもの）。"
       "4 発より少ない発射数ではクリアできません"},
  };
  for (const auto& c : cases) {
    // All cases share one test, so the trace adds the case's label to any failure message from the
    // checks below.
    SCOPED_TRACE(c.what);
    const SolveOutcome o = Answer(c.change);
    // The 2.46 s of elapsed time appears rounded to one decimal as "2.5 s", and only in the TimeUp
    // and Cancelled verdicts. The other verdicts name a limit or a proof instead.
    EXPECT_EQ(EnglishSolveWords().Verdict(o, Limits(), 2.46), c.english);
    EXPECT_EQ(JapaneseSolveWords().Verdict(o, Limits(), 2.46), c.japanese);
  }
}

TEST(SolveWordsTest, TheMostDestroyedSaysHowSureItIs) {
  // In the "proven the most" case mostProven outweighs the stop: it stops on TimeUp and is still
  // worded as proven. The case with shotsFired = 1 checks the singular "shot".
  const struct {
    const char* what;
    std::function<void(SolveOutcome&)> change;
    const char* english;
    const char* japanese;
  } cases[] = {
      {"proven the most", [](SolveOutcome& o) { o.mostProven = true; o.stop = Stop::TimeUp; },
       "most objects destroyed: 3 of 5 (with 6 shots), proven: no plan destroys more",
       "落とせるオブジェクトの最大数: 5 個中 3 個（発射数 6 発）、証明済み: これより多く落とせる撃ち方はありません"},
      {"a search that ran its course", [](SolveOutcome& o) { o.stop = Stop::Exhausted; },
       "most objects destroyed: at least 3 of 5 (with 6 shots)",
       "落とせるオブジェクトの数: 5 個中 3 個以上（発射数 6 発）"},
      {"the time up", [](SolveOutcome& o) { o.stop = Stop::TimeUp; o.replay.shotsFired = 1; },
       "not proven: the best found in 60.0 s destroys 3 of 5 (with 1 shot)",
       "証明できていません: 60.0 秒で見つかったいちばん良い撃ち方で落とせるのは 5 個中 3 個です（発射数 1 発）"},
      {"called off, nothing destroyed", [](SolveOutcome& o) { o.stop = Stop::Cancelled; o.replay.destroyed = 0; },
       "not proven: no shot found that destroys anything in 60.0 s",
       "証明できていません: 60.0 秒ではオブジェクトを落とせる撃ち方が見つかりませんでした"},
      {"ran its course, nothing destroyed", [](SolveOutcome& o) { o.stop = Stop::Proven; o.replay.destroyed = 0; },
       "not proven: no shot found that destroys anything",
       "証明できていません: オブジェクトを落とせる撃ち方は見つかりませんでした"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SolveOutcome o = Answer(c.change);
    // 59.96 s reads as "60.0 s", so the rounding carries into the units digit. Only the TimeUp and
    // Cancelled cases print the time; the Proven case with nothing destroyed leaves it out.
    EXPECT_EQ(EnglishSolveWords().MostDestroyed(o, 59.96), c.english);
    EXPECT_EQ(JapaneseSolveWords().MostDestroyed(o, 59.96), c.japanese);
  }
}

// The shot lists searched are said only where the machine decided how far the search got.
TEST(SolveWordsTest, TheExtentCountsShotListsOnlyForASearchCutShortByTheMachine) {
  const struct {
    Stop stop;
    const char* english;
    const char* japanese;
  } cases[] = {
      {Stop::Proven, "within 3000 ticks", "3000 ティック以内"},
      {Stop::Exhausted, "within 3000 ticks", "3000 ティック以内"},
      {Stop::WorkUp, "within 3000 ticks", "3000 ティック以内"},
      {Stop::TimeUp, "within 3000 ticks, 12345 shot lists searched", "3000 ティック以内、撃ち方 12345 通りを調べました"},
      {Stop::MemoryUp, "within 3000 ticks, 12345 shot lists searched", "3000 ティック以内、撃ち方 12345 通りを調べました"},
      {Stop::Cancelled, "within 3000 ticks, 12345 shot lists searched", "3000 ティック以内、撃ち方 12345 通りを調べました"},
  };
  for (const auto& c : cases) {
    // The stop is traced by its number, since the test has no name for it to print.
    SCOPED_TRACE(static_cast<int>(c.stop));
    // Only the stop differs between cases. nodes stays at 12345 from Answer, and that count is
    // printed only for the three stops the machine decided.
    const SolveOutcome o = Answer([&](SolveOutcome& a) { a.stop = c.stop; });
    // The 3000 ticks in the sentence come from this argument, not from the outcome's 3600.
    EXPECT_EQ(EnglishSolveWords().Extent(o, 3000), c.english);
    EXPECT_EQ(JapaneseSolveWords().Extent(o, 3000), c.japanese);
  }
}

// check's short search: its note always, a warning only where no clear was found and the
// stage is not already known to have none.
TEST(SolveWordsTest, TheShortSearchNotesItsBestAndWarnsWhenItFoundNone) {
  // An empty expected warning means QuickWarning returns an empty string. That happens when a
  // clear was found and when the stage is proven to have no clear.
  const struct {
    const char* what;
    std::function<void(SolveOutcome&)> change;
    const char* englishNote;
    const char* englishWarning;
    const char* japaneseNote;
    const char* japaneseWarning;
  } cases[] = {
      {"proven fewest", [](SolveOutcome& o) { o.cleared = true; o.stop = Stop::Proven; },
       "best hit rate found: 75% (6 shots, proven fewest)", "", "見つかったいちばん良い命中率: 75%（6 発、最少と証明済み）", ""},
      {"a clear, the fewest undecided", [](SolveOutcome& o) { o.cleared = true; o.stop = Stop::WorkUp; },
       "best hit rate found: 75% (6 shots; the fewest not decided within check's budget; run solve)", "",
       "見つかったいちばん良い命中率: 75%（6 発。最少かどうかは check の手数の範囲では決まりませんでした。solve を使ってください）", ""},
      {"no clear possible", [](SolveOutcome& o) { o.impossible = Impossible::NoSlot; o.stop = Stop::Proven; },
       "best hit rate found: none (no clear is possible: there is no bullet slot: no shot can leave)", "",
       "見つかったいちばん良い命中率: なし（クリアできません: 同時弾数が 1 より小さい: 弾を 1 発も撃てません）", ""},
      {"undecided", [](SolveOutcome& o) { o.stop = Stop::WorkUp; },
       "best hit rate found: not decided within check's budget", "not decided within check's budget; run solve",
       "見つかったいちばん良い命中率: check の手数の範囲では決まりませんでした",
       "check の手数の範囲では決まりませんでした。solve を使ってください"},
      {"no clear found", [](SolveOutcome& o) { o.stop = Stop::Exhausted; }, "best hit rate found: none",
       "a short search found no clear in 3600 ticks (its best plan destroys 3 of 5 objects); tovarin-stage solve "
       "searches longer",
       "見つかったいちばん良い命中率: なし",
       "短く探したところ、3600 ティック以内のクリアは見つかりませんでした（見つかったいちばん良い撃ち方で落とせるのは 5 個中 3 個）。"
       "tovarin-stage solve ならもっと長く探します"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SolveOutcome o = Answer([&](SolveOutcome& a) {
      // The hit rate is set before the case's change, so a case could still replace it. The
      // outcome's own text "75%" is quoted as it stands.
      a.replay.results.hitRate = "75%";
      c.change(a);
    });
    EXPECT_EQ(EnglishSolveWords().QuickNote(o), c.englishNote);
    // The 3600 passed here is the tick count the no-clear warning names. The "3 of 5" in that
    // warning comes from the outcome's replay and object count.
    EXPECT_EQ(EnglishSolveWords().QuickWarning(o, 3600), c.englishWarning);
    EXPECT_EQ(JapaneseSolveWords().QuickNote(o), c.japaneseNote);
    EXPECT_EQ(JapaneseSolveWords().QuickWarning(o, 3600), c.japaneseWarning);
  }
}

TEST(SolveWordsTest, TheLinesAroundThePlan) {
  const SolveOutcome o = Answer([](SolveOutcome& a) {
    a.replay.clearTick = 412;
    a.rejected = 2;
  });
  // The flag passed to SolveWordsIn must give the Japanese words when true and the English ones
  // when false, and each line is checked under both.
  for (const bool japanese : {false, true}) {
    SCOPED_TRACE(japanese);
    const SolveWords& words = SolveWordsIn(japanese);
    EXPECT_EQ(words.Headline(true), japanese ? "クリア" : "cleared");
    EXPECT_EQ(words.Headline(false), japanese ? "クリアが見つかりません" : "no clear found");
    EXPECT_EQ(words.PlanHeading(), japanese ? "撃ち方:" : "plan:");
    // clearTick 412 and the default 6 shots fired fill the cleared line.
    EXPECT_EQ(words.ClearedOn(o), japanese ? "412 ティック目にクリア、発射数 6 発" : "cleared on tick 412 with 6 shots");
    EXPECT_EQ(words.Rejected(o), japanese ? "撃ち方 2 通りは、ゲームで遊ばせると探したとおりにならなかったので除きました"
                                          : "2 plans did not play in the game as the search expected; left out");
    // An outcome whose rejected count Answer never set gives no line at all, and this expected
    // empty string is the same in both languages.
    EXPECT_EQ(words.Rejected(Answer([](SolveOutcome&) {})), "");
  }
}

}  // namespace
}  // namespace tovarin::solver
