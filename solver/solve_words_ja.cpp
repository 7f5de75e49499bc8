// The solver's answer in Japanese, for the game's model play and the stage tool under a
// Japanese locale.
#include "solver/solve_words.h"

namespace tovarin::solver {

namespace {

using std::to_string;

class Japanese final : public SolveWords {
 public:
  // The string given for `cleared` is a finished clear; the other one says that no clear was
  // found.
  std::string Headline(bool cleared) const override { return cleared ? "クリア" : "クリアが見つかりません"; }
  std::string PlanHeading() const override { return "撃ち方:"; }
  // Every count of shots in this class goes through here, so Shots(4) gives "4 発". FewestByGroups,
  // NoFewer, ClearedOnTick and the others widen their int counts to long long to call it.
  std::string Shots(long long n) const override { return to_string(n) + " 発"; }
  // The result begins with a space, so it can be appended straight after a list of groups.
  std::string MoreGroups(long long n) const override { return " ほか " + to_string(n) + " 組"; }
  std::string OutOfReach(int object, int ticks) const override {
    return "オブジェクト " + to_string(object) + " には " + to_string(ticks) + " ティックの間に弾が届きません";
  }
  std::string NoSlot() const override { return "同時弾数が 1 より小さい: 弾を 1 発も撃てません"; }
  // `room` is how many shots fit into `ticks` and `needed` is how many the clear takes. The
  // sentence puts them in the order ticks, room, needed, which is also the order of the
  // parameters.
  std::string NoRoom(int ticks, long long room, int needed) const override {
    return to_string(ticks) + " ティックでは " + to_string(room) + " 発しか撃てず、その間にクリアするのに要る " +
           to_string(needed) + " 発に足りません";
  }
  // The Japanese word order differs from the parameter order: ammo comes first, then ticks, then
  // needed.
  std::string NoAmmo(long long ammo, int needed, int ticks) const override {
    return "弾数（" + to_string(ammo) + "）が、" + to_string(ticks) + " ティック以内にクリアするのに要る " +
           to_string(needed) + " 発より少ない";
  }
  std::string ProvenImpossible(const std::string& why) const override { return "証明済み: クリアできません: " + why; }
  std::string NothingToHit() const override { return "最少と証明済み: 当てるものがありません"; }
  // `groups` is inserted as given, at the very end, after the colon. `bound` is shown as a shot
  // count and `hits` as a plain number.
  std::string FewestByGroups(int bound, int hits, const std::string& groups) const override {
    return "最少と証明済み: " + Shots(bound) + "より少ない発射数ではクリアできません: オブジェクトには命中が " +
           to_string(hits) +
           " 回必要で、1 発で減る耐久力は各オブジェクト 1 まで、1 発の弾が同時に届くのは次の組のどれか 1 つの範囲までです: " +
           groups;
  }
  std::string FewestOneAtATime(int hits) const override {
    return "最少と証明済み: オブジェクトには命中が " + to_string(hits) +
           " 回必要で、1 発の弾が 2 つに同時に当たることはありません（それほど近づくことがありません）";
  }
  // `perBullet` bounds how many objects one bullet hits at once. `coHitShots` bounds how many
  // shots can come near two or more objects, with the fire interval between them.
  std::string FewestByHitsPerBullet(int bound, int hits, int perBullet, int coHitShots) const override {
    return "最少と証明済み: " + Shots(bound) + "より少ない発射数ではクリアできません: オブジェクトには命中が " +
           to_string(hits) + " 回必要で、1 発で減る耐久力は各オブジェクト 1 まで、1 発の弾が同時に当たるのは最大 " +
           to_string(perBullet) + " つ、2 つ以上に近づける弾は（連射間隔をあけて）最大 " + to_string(coHitShots) +
           " 発です";
  }
  // `seconds` arrives already formatted as text, so the caller chooses its precision. CalledOff
  // and the Best/Nothing messages receive it the same way.
  std::string TimeUp(const std::string& seconds) const override { return seconds + " 秒で時間切れになりました"; }
  std::string WorkUp(long long work) const override {
    return "探す手数の上限に達しました（撃ち方 " + to_string(work) + " 通り）";
  }
  std::string MemoryUp(long long megabytes) const override {
    return "メモリの上限に達しました（表に " + to_string(megabytes) + " MB）";
  }
  std::string CalledOff(const std::string& seconds) const override { return seconds + " 秒で探すのを取りやめました"; }
  std::string AllTried() const override {
    return "試す撃ち方をすべて試しました（どの弾も、選んだオブジェクトに選んだ向きから当たるいちばん早いティックに、近い回り方で撃つもの）";
  }
  std::string NoFewer(int bound) const override { return Shots(bound) + "より少ない発射数ではクリアできません"; }
  // `why` and `bound` are joined by the Japanese full stop "。". `bound` is expected to be a whole
  // clause, such as NoFewer's or Within's.
  std::string BestNotFewest(const std::string& why, const std::string& bound) const override {
    return "見つかった中でいちばん良いもの（最少とは証明できません）: " + why + "。" + bound;
  }
  std::string NoClear(const std::string& why, const std::string& bound) const override {
    return "クリアが見つかりません: " + why + "。" + bound;
  }
  std::string ClearedOnTick(int tick, int shots) const override {
    return to_string(tick) + " ティック目にクリア、発射数 " + Shots(shots);
  }
  // Japanese says "N 個中 M 個" for "M of N", so `objects` is printed before `destroyed`. With 3
  // objects and 2 destroyed the text reads "3 個中 2 個".
  std::string MostProven(int destroyed, int objects, int shots) const override {
    return "落とせるオブジェクトの最大数: " + to_string(objects) + " 個中 " + to_string(destroyed) + " 個（発射数 " +
           Shots(shots) + "）、証明済み: これより多く落とせる撃ち方はありません";
  }
  std::string AtLeast(int destroyed, int objects, int shots) const override {
    return "落とせるオブジェクトの数: " + to_string(objects) + " 個中 " + to_string(destroyed) + " 個以上（発射数 " +
           Shots(shots) + "）";
  }
  std::string BestIn(const std::string& seconds, int destroyed, int objects, int shots) const override {
    return "証明できていません: " + seconds + " 秒で見つかったいちばん良い撃ち方で落とせるのは " + to_string(objects) +
           " 個中 " + to_string(destroyed) + " 個です（発射数 " + Shots(shots) + "）";
  }
  std::string NothingIn(const std::string& seconds) const override {
    return "証明できていません: " + seconds + " 秒ではオブジェクトを落とせる撃ち方が見つかりませんでした";
  }
  std::string Nothing() const override { return "証明できていません: オブジェクトを落とせる撃ち方は見つかりませんでした"; }
  std::string Within(int ticks) const override { return to_string(ticks) + " ティック以内"; }
  std::string WithinSearched(int ticks, long long nodes) const override {
    return to_string(ticks) + " ティック以内、撃ち方 " + to_string(nodes) + " 通りを調べました";
  }
  std::string RejectedPlans(int plans) const override {
    return "撃ち方 " + to_string(plans) + " 通りは、ゲームで遊ばせると探したとおりにならなかったので除きました";
  }
  // `hitRate` is inserted as the caller formatted it. The Quick* messages describe the short check
  // search and point the reader to solve when the result is undecided.
  std::string QuickFewest(const std::string& hitRate, int shots) const override {
    return "見つかったいちばん良い命中率: " + hitRate + "（" + Shots(shots) + "、最少と証明済み）";
  }
  std::string QuickFewestUndecided(const std::string& hitRate, int shots) const override {
    return "見つかったいちばん良い命中率: " + hitRate + "（" + Shots(shots) +
           "。最少かどうかは check の手数の範囲では決まりませんでした。solve を使ってください）";
  }
  std::string QuickImpossible(const std::string& why) const override {
    return "見つかったいちばん良い命中率: なし（クリアできません: " + why + "）";
  }
  std::string QuickUndecided() const override {
    return "見つかったいちばん良い命中率: check の手数の範囲では決まりませんでした";
  }
  std::string QuickUndecidedWarning() const override {
    return "check の手数の範囲では決まりませんでした。solve を使ってください";
  }
  std::string QuickNone() const override { return "見つかったいちばん良い命中率: なし"; }
  std::string QuickNoClear(int ticks, int destroyed, int objects) const override {
    // Again the total `objects` is printed before `destroyed`, following the Japanese word order.
    return "短く探したところ、" + to_string(ticks) + " ティック以内のクリアは見つかりませんでした（見つかったいちばん良い撃ち方で落とせるのは " +
           to_string(objects) + " 個中 " + to_string(destroyed) + " 個）。tovarin-stage solve ならもっと長く探します";
  }
};

}  // namespace

// The function-local static is built once, on the first call, and C++ makes that first
// initialisation thread-safe. Every caller receives a reference to that single object, which lives
// until the program ends.
const SolveWords& JapaneseSolveWords() {
  static const Japanese words;
  return words;
}

}  // namespace tovarin::solver
