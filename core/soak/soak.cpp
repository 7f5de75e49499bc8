/*
 * Drives a Game on checking fakes with a seeded SplitMix64 generator: each outer tick may reload a
 * random stage, may press or release a random key, then ticks the game and checks its invariants.
 * The playfield and window fakes check each paint call and dialog text as it arrives. The window's
 * modal calls report back to Soak, which may run further ticks inside them. Any broken rule throws
 * Broken, which run turns into a failed SoakResult naming the tick and stage. depth_ counts ticks
 * in progress, so rules that hold only between outer ticks are skipped inside nested ones.
 */
#include "core/soak/soak.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "core/game.h"

namespace tovarin::soak {
namespace {

// SplitMix64: small, fast and the same on every platform, so a seed always
// replays the same run.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi].
  long long in(long long lo, long long hi) {
    // hi - lo + 1 must be positive and fit in 64 bits; in(1, 6) takes next() mod 6 and adds 1, and
    // the full 32-bit range in pickExtreme32 spans 2^32 values.
    return lo + static_cast<long long>(next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  // True about one call in oneIn: chance(3) about a third of the time.
  bool chance(int oneIn) { return next() % static_cast<std::uint64_t>(oneIn) == 0; }
  // The top 53 bits of next(), scaled by 2^-53, give a fraction in [0, 1), so the result lies in
  // [lo, hi).
  double real(double lo, double hi) { return lo + (hi - lo) * (next() >> 11) * (1.0 / 9007199254740992.0); }

 private:
  std::uint64_t state_;
};

// The only exception run catches; anything else thrown escapes RunSoak.
struct Broken : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every invariant check goes through here.
void Require(bool ok, const std::string& what) {
  if (!ok) throw Broken(what);
}

// Paints nothing and rejects arguments outside the ranges the soak accepts.
class CheckingPlayfield : public Playfield {
 public:
  void DrawBullet(float x, float y) override { ring(x, y); }
  // The erase colour is ignored; rings are checked only for NaN, so infinite positions pass.
  void EraseBullet(float x, float y, Rgb) override { ring(x, y); }
  void DrawSprite(int s, float x, float y) override { sprite(s, x, y); }
  void EraseSprite(int s, float x, float y) override { sprite(s, x, y); }
  void SetBarrelEnd(float x, float y) override {
    // Each axis is tested on its own against 20.001 from (200, 200).
    Require(std::fabs(x - 200) <= 20.001f && std::fabs(y - 200) <= 20.001f, "barrel end off the barrel's circle");
  }
  void SetAmmoLabel(const std::string& text) override {
    // rfind at position 0 tests only the prefix; the count after it is not checked.
    Require(text.rfind("残り弾数：", 0) == 0, "ammunition label text: " + text);
  }
  Rgb BackgroundColor() const override { return kWhite; }

 private:
  static void ring(float x, float y) { Require(!std::isnan(x) && !std::isnan(y), "ring at NaN"); }
  static void sprite(int s, float x, float y) {
    // Sprites must be 0..kSpriteCount-1 at a finite place, a stricter test than for rings.
    Require(s >= 0 && s < kSpriteCount, "sprite number " + std::to_string(s) + " painted");
    Require(std::isfinite(x) && std::isfinite(y), "sprite at a position that is not finite");
  }
};

// ModalWindow keeps a Soak reference, and its out-of-line methods call Soak once the class is
// complete.
class Soak;

class ModalWindow : public Window {
 public:
  explicit ModalWindow(Soak& soak) : soak_(soak) {}
  void SetCaption(const std::string& caption) override {
    Require(caption.rfind("Tovarin v1.0 ", 0) == 0, "caption " + caption);
  }
  int MessageBox(const std::string& text, int style, const std::string&) override;
  void ShowResults(const ResultsTexts& texts) override;

 private:
  Soak& soak_;
};

class Soak {
 public:
  // Members are built in declaration order, so playfield_ and window_ exist before game_ takes
  // references to them; window_ keeps *this but uses it only after construction.
  explicit Soak(std::uint64_t seed) : rng_(seed), window_(*this), game_(playfield_, window_) {
    game_.Load();
  }

  SoakResult run(long long ticks) {
    try {
      for (long long t = 0; t < ticks; ++t) {
        // nextLoad_ starts at 0, so tick 0 always loads the first stage.
        if (t == nextLoad_) {
          loadStage();
          // Most stages are replaced mid-play soon; a few run long enough for
          // the 16-bit step counters to reach their limits.
          nextLoad_ = t + (rng_.chance(12) ? rng_.in(33000, 40000) : rng_.in(1, 6000));
        }
        pressKeys();
        tick();
      }
    } catch (const Broken& e) {
      result_.ok = false;
      std::ostringstream out;
      out << "tick " << result_.ticks << " (stage " << result_.stages << "): " << e.what();
      result_.failure = out.str();
    }
    return result_;
  }

  // Ticks the window system delivers while a modal window is open.
  void modalTicks() {
    // Nested ticks run in about one modal window in three and never once three ticks are in
    // progress, which bounds recursion when those ticks open windows again.
    if (depth_ >= 3 || !rng_.chance(3)) return;
    for (long long n = rng_.in(1, 8); n > 0; --n) tick();
  }

  void onMessage(const std::string& text) {
    GameState& s = game_.state();
    // The clear must come after the stage is flagged stopped.
    if (text == "敵は全滅しました") {
      Require(s.stageRunning == kFalse, "clear announced while the stage runs");
      ++clearsThisStage_;
      ++result_.clears;
    } else if (text == "弾が尽きた!!") {
      ++lossesThisStage_;
      ++result_.losses;
    } else {
      // Any other text must be this message, which is not counted.
      Require(text == "地球は滅亡しました", "unexpected message " + text);
    }
    // At most one clear or loss per stage; loadStage resets both counters.
    Require(clearsThisStage_ + lossesThisStage_ <= 1, "a stage ended twice");
  }

  void onResults(const ResultsTexts& t) {
    Require(t.requiredShots.ends_with(" 発") && t.shotsFired.ends_with(" 発") && t.hitRate.ends_with(" ％"),
            "results texts");
  }

 private:
  void tick() {
    // Raised during Tick, so ticks run inside its modal windows see a deeper level.
    ++depth_;
    const std::int32_t angleBefore = game_.state().turretAngle;
    const long long ticksBefore = result_.ticks;
    game_.Tick();
    ++result_.ticks;
    --depth_;
    // Nested ticks could have turned the turret several steps, so the turn is checked only when
    // exactly one tick ran.
    if (result_.ticks == ticksBefore + 1) {  // no modal ticks ran inside this one
      const long long turned = static_cast<long long>(game_.state().turretAngle) - angleBefore;
      // One tick turns by 0 or 5 either way; across the wrap the difference shows as ±355, e.g.
      // 355 to 0 gives -355.
      Require(turned == 0 || turned == 5 || turned == -5 || turned == 5 - 360 || turned == 360 - 5,
              "turret angle moved by " + std::to_string(turned));
    }
    // Runs after depth_ is lowered, so after an outer tick depth_ is 0.
    check();
  }

  void pressKeys() {
    // Left, right and space, plus three codes that set no key flag.
    static constexpr int kKeys[] = {kKeyLeft, kKeyRight, kKeySpace, 38, 40, 13};
    // Keys change on about one tick in four; half are presses with a random shift state 0..7, half
    // releases.
    if (!rng_.chance(4)) return;
    const int key = kKeys[rng_.in(0, 5)];
    if (rng_.chance(2)) {
      game_.KeyDown(key, static_cast<int>(rng_.in(0, 7)));
    } else {
      game_.KeyUp(key, 0);
    }
  }

  // Fills the state as the loader does: only what a file gives, everything else
  // carried over, then starts the stage.
  void loadStage() {
    GameState& s = game_.state();
    // About one stage in three is extreme: fields from whole type ranges, edge values, empty or
    // huge loose values.
    const bool extreme = rng_.chance(3);
    s.stageTitle = "soak " + std::to_string(result_.stages);
    s.ammoLeft = extreme ? pickLoose() : LooseValue::Number(static_cast<double>(rng_.in(0, 60)));
    s.bulletSlots = extreme ? pickSlots() : LooseValue::Number(static_cast<double>(rng_.in(1, 10)));
    s.fireInterval = static_cast<std::int16_t>(extreme ? rng_.in(-32768, 32767) : rng_.in(0, 8));
    s.bulletSpeed = static_cast<std::int16_t>(extreme ? pickExtreme16() : rng_.in(2, 12));
    s.objectCount = static_cast<std::uint8_t>(rng_.in(0, kMaxObjects));
    for (int i = 1; i <= s.objectCount; ++i) loadObject(s.objects[i], extreme);
    for (int a = 1; a <= kRankEntries; ++a) s.rankMessages[a] = "rank " + std::to_string(a);
    for (int a = 2; a <= kRankEntries; ++a)
      s.rankThresholds[a] = static_cast<float>(extreme ? rng_.real(-1e6, 1e6) : 100 - 20 * a);

    // Starting must total the hit points into requiredShots and set the stage running, as checked
    // below; the per-stage counters reset only after the start.
    game_.Shokika();
    ++result_.stages;
    clearsThisStage_ = lossesThisStage_ = 0;
    long long sum = 0;
    // Summed in long long, e.g. hit points 2, 3 and -1 give 4.
    for (int i = 1; i <= s.objectCount; ++i) sum += s.objects[i].hitPoints;
    Require(s.requiredShots == sum, "required shots differ from the hit points' sum");
    Require(s.stageRunning == kTrue, "stage not running after its start");
  }

  void loadObject(StageObject& o, bool extreme) {
    o.sprite = static_cast<std::uint8_t>(rng_.in(0, kSpriteCount - 1));
    o.hitPoints = static_cast<std::int16_t>(extreme ? pickExtreme16() : rng_.in(1, 4));
    o.x = static_cast<float>(extreme ? rng_.real(-1e7, 1e7) : rng_.real(0, 400));
    o.y = static_cast<float>(extreme ? rng_.real(-1e7, 1e7) : rng_.real(0, 400));
    // An empty list keeps whatever an earlier stage left in entry 1.
    const int steps = static_cast<int>(rng_.chance(8) ? 0 : extreme && rng_.chance(3) ? kMaxSteps : rng_.in(1, 6));
    // Only entries 1..steps are written; later entries keep values from earlier stages.
    for (int j = 1; j <= steps; ++j) {
      MotionStep& st = o.steps[j];
      st.kind = static_cast<std::uint8_t>(extreme ? rng_.in(0, 255) : rng_.in(1, 3));
      st.paramX = static_cast<std::int32_t>(extreme ? pickExtreme32() : rng_.in(-5, 5));
      st.paramY = static_cast<std::int32_t>(extreme ? pickExtreme32() : rng_.in(-5, 5));
      st.paramAngle = static_cast<std::int32_t>(extreme ? pickExtreme32() : rng_.in(-10, 10));
      st.duration = static_cast<std::int16_t>(extreme ? pickExtreme16() : rng_.in(1, 120));
      // Kind 3 on ordinary stages gets parameters 20..380 in place of -5..5.
      if (st.kind == 3 && !extreme) {
        st.paramX = static_cast<std::int32_t>(rng_.in(20, 380));
        st.paramY = static_cast<std::int32_t>(rng_.in(20, 380));
      }
    }
    // One past the last step: 3 steps give 4, none gives 1.
    o.stepEnd = static_cast<std::int16_t>(steps + 1);
  }

  LooseValue pickLoose() {
    switch (rng_.in(0, 4)) {
      case 0: return LooseValue();
      case 1: return LooseValue::Number(static_cast<double>(rng_.in(-5, 5)));
      case 2: return LooseValue::Number(rng_.real(-3, 3));
      case 3: return LooseValue::Number(1e300);
      default: return LooseValue::Number(static_cast<double>(rng_.in(0, 1000)));
    }
  }
  LooseValue pickSlots() {
    switch (rng_.in(0, 3)) {
      case 0: return LooseValue();
      case 1: return LooseValue::Number(kMaxBullets);
      case 2: return LooseValue::Number(rng_.real(-2, kMaxBullets));
      default: return LooseValue::Number(static_cast<double>(rng_.in(-3, kMaxBullets)));
    }
  }
  // Half the time one of the int16 edges, otherwise uniform over the range.
  long long pickExtreme16() {
    static constexpr long long kEdges[] = {-32768, -1, 0, 1, 32767};
    return rng_.chance(2) ? kEdges[rng_.in(0, 4)] : rng_.in(-32768, 32767);
  }
  long long pickExtreme32() {
    static constexpr long long kEdges[] = {-2147483648LL, -1, 0, 1, 360, 2147483647LL};
    return rng_.chance(2) ? kEdges[rng_.in(0, 5)] : rng_.in(-2147483648LL, 2147483647LL);
  }

  void check() {
    const GameState& s = game_.state();
    Require(game_.statics().fireCounter >= 0, "fire counter below 0");
    Require(s.stageRunning == kTrue || s.stageRunning == kFalse, "stage flag neither true nor false");
    // Only living bullets in slots up to PassCount's count are held to the bounds.
    const int slots = PassCount(s.bulletSlots, kMaxBullets);
    bool inFlight = false;
    for (int i = 1; i <= kMaxBullets; ++i) {
      const Bullet& b = s.bullets[i];
      Require(b.alive == kTrue || b.alive == kFalse, "bullet flag");
      if (b.alive == kTrue && i <= slots) {
        inFlight = true;
        Require(b.x >= kBulletLow && b.x <= kBulletHigh && b.y >= kBulletLow && b.y <= kBulletHigh,
                "bullet in flight beyond the bounds");
      }
    }
    const int count = PassCount(s.objectCount, kMaxObjects);
    int alive = 0;
    for (int i = 1; i <= count; ++i) {
      const StageObject& o = s.objects[i];
      Require(o.alive == kTrue || o.alive == kFalse, "object flag");
      if (o.alive != kTrue) continue;
      ++alive;
      Require(std::isfinite(o.x) && std::isfinite(o.y), "object position not finite");
      // Step list length clamped to 1..kMaxSteps: stepEnd 4 gives 3, stepEnd 1 gives 1.
      const int length = std::max(1, std::min<int>(o.stepEnd - 1, kMaxSteps));
      Require(o.stepIndex >= 1 && o.stepIndex <= length, "step index outside the list");
      Require(o.stepTick >= 1, "step tick below 1");
    }
    // Only between outer ticks must a running stage have a living object and ammunition or a
    // bullet in flight; inside a modal wait it may be ending.
    if (depth_ == 0 && s.stageRunning == kTrue) {
      Require(alive > 0, "a running stage with every object destroyed");
      Require(!(s.ammoLeft.isZero() && !inFlight), "a running stage that is lost");
    }
  }

  Rng rng_;
  CheckingPlayfield playfield_;
  ModalWindow window_;
  Game game_;
  SoakResult result_;
  // Ticks in progress: 0 between outer ticks.
  int depth_ = 0;
  // Outer tick on which the next stage is loaded.
  long long nextLoad_ = 0;
  int clearsThisStage_ = 0;
  int lossesThisStage_ = 0;
};

// Reports the text, may run nested ticks while open, and always answers OK.
int ModalWindow::MessageBox(const std::string& text, int, const std::string&) {
  soak_.onMessage(text);
  soak_.modalTicks();
  return mb::AnswerOk;
}

void ModalWindow::ShowResults(const ResultsTexts& texts) {
  soak_.onResults(texts);
  soak_.modalTicks();
}

}  // namespace

// A fresh Soak per call, so runs share no state.
SoakResult RunSoak(std::uint64_t seed, long long ticks) { return Soak(seed).run(ticks); }

}  // namespace tovarin::soak
