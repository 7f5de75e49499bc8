// tovarin-stage check: loads each file as the game does, then says what it holds and
// what in it loads but will not play as its maker probably meant.
#include "check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <QtGlobal>
#include <ostream>

#include "core/reach.h"
#include "output_file.h"
#include "solve.h"
#include "solver/reach.h"
#include "stage_run.h"
#include "text.h"
#include "tr.h"

namespace tovarin::stagetool {

namespace {

// Indexed by the 0-based o.sprite, while the summary prints o.sprite + 1 as the sprite type. The
// marks only list the strings for translation: each name is translated when printed, through
// Tr("Sprite", ...).
constexpr const char* kSpriteNames[kSpriteCount] = {
    QT_TRANSLATE_NOOP("Sprite", "large star"),   QT_TRANSLATE_NOOP("Sprite", "smiley"),
    QT_TRANSLATE_NOOP("Sprite", "snow crystal"), QT_TRANSLATE_NOOP("Sprite", "warning disc"),
    QT_TRANSLATE_NOOP("Sprite", "sun badge"),    QT_TRANSLATE_NOOP("Sprite", "small star")};

using Warning = CheckWarning;

// Only exactly 1 takes the singular, so Ticks(0) and Ticks(-5) read "0 ticks" and "-5 ticks".
std::string Ticks(int n) { return (n == 1 ? Tr("Check", "%1 tick") : Tr("Check", "%1 ticks")).arg(n); }

std::string Of(int i) { return " of object " + std::to_string(i); }
// Builds the field name that Warnings hands to f.at to place a warning: StepField("duration", 2,
// 5) gives "duration of step 2 of object 5".
std::string StepField(const char* name, int j, int i) {
  return std::string(name) + " of step " + std::to_string(j) + Of(i);
}

}  // namespace

// kind is an int that can hold values outside MotionKind, so it is compared against the casts and
// anything else falls to the default. For example, paramAngle 3, paramX 10, paramY 0 and duration
// 40 read "orbit 3 degrees per tick about a centre (10, 0) away, for 40 ticks".
std::string DescribeStep(const MotionStep& m) {
  const std::string xy = "(" + std::to_string(m.paramX) + ", " + std::to_string(m.paramY) + ")";
  const std::string duration = Ticks(m.duration);
  switch (m.kind) {
    case static_cast<int>(MotionKind::Shift):
      return Tr("Check", "shift by %1 for %2").arg(xy).arg(duration);
    case static_cast<int>(MotionKind::Orbit):
      return (m.paramAngle == 1 || m.paramAngle == -1
                  ? Tr("Check", "orbit %1 degree per tick about a centre %2 away, for %3")
                  : Tr("Check", "orbit %1 degrees per tick about a centre %2 away, for %3"))
          .arg(m.paramAngle).arg(xy).arg(duration);
    case static_cast<int>(MotionKind::Place):
      return Tr("Check", "place at %1 for %2").arg(xy).arg(duration);
    default:
      return Tr("Check", "kind %1 (no motion) for %2").arg(m.kind).arg(duration);
  }
}

namespace {

// What an object does on a step that never ends.
std::string ForGood(const MotionStep& m) {
  // Follows the same kinds as DescribeStep but gives no duration, since Warnings uses it only for
  // steps whose duration is 0 or less.
  switch (m.kind) {
    case static_cast<int>(MotionKind::Shift):
      return Tr("Check", "keeps moving by (%1, %2) every tick").arg(m.paramX).arg(m.paramY);
    case static_cast<int>(MotionKind::Orbit):
      return (m.paramAngle == 1 || m.paramAngle == -1 ? Tr("Check", "keeps turning %1 degree per tick")
                                                      : Tr("Check", "keeps turning %1 degrees per tick"))
          .arg(m.paramAngle);
    case static_cast<int>(MotionKind::Place):
      return Tr("Check", "stays at (%1, %2)").arg(m.paramX).arg(m.paramY);
    default:
      return Tr("Check", "stands still");
  }
}

// Floats go through Num, whereas DescribeStep prints its integer step parameters with
// std::to_string.
std::string At(Point p) { return "(" + Num(p.x) + ", " + Num(p.y) + ")"; }

// The sprite's 32 x 32 cell lies wholly off the 400 x 400 playfield.
bool WhollyOutside(Point p) {
  const float half = static_cast<float>(kSpriteHalf);
  // This negates an open-interval overlap test, so a cell that only touches an edge counts as
  // outside. With a half of 16, x = -16 gives x + half = 0, which is not above 0, so the cell is
  // wholly outside.
  return !(p.x + half > 0.0f && p.x - half < 400.0f && p.y + half > 0.0f && p.y - half < 400.0f);
}

void PrintSummary(std::ostream& out, const StageFile& f, std::int32_t shotsNeeded) {
  const GameState& s = f.state;
  out << "  " << Tr("Check", "title: %1").arg(Quote(s.stageTitle)) << '\n';
  out << "  " << Tr("Check", "ammunition: %1").arg(Loose(s.ammoLeft)) << '\n';
  out << "  " << Tr("Check", "bullet slots: %1").arg(Loose(s.bulletSlots)) << '\n';
  out << "  " << Tr("Check", "fire interval: %1").arg(s.fireInterval) << '\n';
  out << "  " << Tr("Check", "bullet speed: %1").arg(s.bulletSpeed) << '\n';
  out << "  " << Tr("Check", "objects: %1").arg(int{s.objectCount}) << '\n';
  for (int i = 1; i <= s.objectCount; ++i) {
    const StageObject& o = s.objects[i];
    // Steps are stored from index 1 and stepEnd is one past the last of them, so stepEnd 1 means
    // no steps and stepEnd 4 means steps 1 to 3.
    const int steps = o.stepEnd - 1;
    const std::string hitPoints = (o.hitPoints == 1 ? Tr("Check", "%1 hit point") : Tr("Check", "%1 hit points")).arg(o.hitPoints);
    const std::string stepCount = steps == 0   ? Tr("Check", "no steps (stands still)")
                                  : steps == 1 ? Tr("Check", "%1 step").arg(steps)
                                               : Tr("Check", "%1 steps").arg(steps);
    // The sprite is shown 1-based beside its translated name. Start comes from the object's x and
    // y, and steps is the count worked out above.
    out << "  " << Tr("Check", "object %1: sprite type %2 (%3), %4, start %5, %6")
                      .arg(i).arg(o.sprite + 1).arg(Tr("Sprite", kSpriteNames[o.sprite]).str()).arg(hitPoints)
                      .arg(At({o.x, o.y})).arg(stepCount) << '\n';
    for (int j = 1; j <= steps; ++j) out << "    " << Tr("Check", "step %1: %2").arg(j).arg(DescribeStep(o.steps[j])) << '\n';
  }
  out << "  " << Tr("Check", "shots needed: %1").arg(shotsNeeded) << '\n';
  // The rating table as the results dialog applies it: the last threshold the hit rate is below wins.
  out << "  " << Tr("Check", "rating: %1").arg(Quote(s.rankMessages[1])) << '\n';
  for (int n = 2; n <= kRankEntries; ++n)
    out << "    " << Tr("Check", "hit rate below %1: %2").arg(Num(s.rankThresholds[n])).arg(Quote(s.rankMessages[n])) << '\n';
}

// The checks run in this order: ammunition, bullets, rating thresholds, object count, loader
// notes, then each object's steps, position and reach. The sort at the end puts them in file
// order. When quick is null, only the ammunition-against-shots warning is skipped.
std::vector<Warning> Warnings(const StageFile& f, std::int32_t shotsNeeded, const QuickSearch* quick) {
  const GameState& s = f.state;
  std::vector<Warning> w;
  auto warn = [&](const std::string& field, std::string text) { w.push_back({f.at(field), std::move(text)}); };

  const double ammo = s.ammoLeft.number();
  // Negative or fractional ammunition, such as -1 or 2.5, takes this branch. The low-ammunition
  // branch below runs only for whole numbers of 0 or more.
  if (ammo < 0 || ammo != std::trunc(ammo)) {
    warn("ammunition", Tr("Check", "ammunition %1 never runs out (only a whole number of 0 or more counts down to 0): "
                                   "the stage cannot be lost").arg(Num(ammo)));
  } else if (quick && ammo < shotsNeeded) {
    // Said as surely as the search below knows it, never against its note.
    const char* text =
        quick->cleared ? QT_TRANSLATE_NOOP("Check", "ammunition %1 is below the %2 shots needed: only bullets that hit "
                                                   "two objects at once can clear the stage")
        : quick->impossible == solver::SolveOutcome::Impossible::NoAmmo
            ? QT_TRANSLATE_NOOP("Check", "ammunition %1 is below the %2 shots needed: the stage cannot be cleared")
            : QT_TRANSLATE_NOOP("Check", "ammunition %1 is below the %2 shots needed: the stage cannot be cleared "
                                         "(unless one bullet hits two objects at once)");
    // The untranslated text chosen above is translated here. Which one is chosen depends on
    // whether the search cleared the stage or reported NoAmmo.
    warn("ammunition", Tr("Check", text).arg(Num(ammo)).arg(shotsNeeded));
  }
  // A fractional slot count such as 0.5 fails this test. The reach checks further down are skipped
  // when it does.
  const bool canFire = s.bulletSlots.number() >= 1;
  if (!canFire) warn("bullet slots", Tr("Check", "bullet slots %1: no bullet can ever be fired").arg(Loose(s.bulletSlots)));
  if (s.bulletSpeed == 0) {
    warn("bullet speed", Tr("Check", "bullet speed 0: bullets stay at the turret and never leave play"));
  } else if (s.bulletSpeed < 0) {
    warn("bullet speed", Tr("Check", "bullet speed %1 is below 0: bullets fly away from the barrel, the opposite way")
                             .arg(s.bulletSpeed));
  }
  for (int n = 3; n <= kRankEntries; ++n) {
    // Every threshold from the third on must lie strictly below the one before it. Because the
    // test is negated, a NaN on either side also raises the warning.
    if (!(s.rankThresholds[n] < s.rankThresholds[n - 1])) {
      warn("threshold " + std::to_string(n),
           Tr("Check", "threshold %1 (%2) does not fall below threshold %3 (%4): message %3 is never shown")
               .arg(n).arg(Num(s.rankThresholds[n])).arg(n - 1).arg(Num(s.rankThresholds[n - 1])));
    }
  }
  if (s.objectCount == 0) warn("object count", Tr("Check", "no objects: the stage is cleared on its first tick"));
  // The loader's own notes (encoding, an object record after the objects), in its words.
  for (const LoadNotes::Line& n : ToolLoadWords().Warnings(f.notes))
    w.push_back({{n.line, n.column}, n.text});

  // Indexed by object number like s.objects, so paths[i] is object i's traced path.
  const auto paths = TraceObjects(s, -1);
  // Traced at most once, on the first object whose pass is shorter than kQuickTicks, does not
  // repeat, and misses on its own pass.
  std::vector<solver::ObjectPath> longer;  // every object over the short search's ticks, when needed
  // Worked out once from the bullet speed and shared by every object's reach test.
  const Rays rays = BulletRays(s.bulletSpeed);
  for (int i = 1; i <= s.objectCount; ++i) {
    const StageObject& o = s.objects[i];
    if (o.hitPoints < 1) {
      warn("hit points" + Of(i), Tr("Check", "hit points %1: object %2 falls to its first hit but adds %1 to the shots needed")
                                     .arg(o.hitPoints).arg(i));
    }
    for (int j = 1; j < o.stepEnd; ++j) {
      const MotionStep& m = o.steps[j];
      if (m.kind < 1 || m.kind > 3) {
        warn(StepField("kind", j, i), Tr("Check", "kind %1 is no motion (1 Shift, 2 Orbit, 3 Place): object %2 stands still on step %3")
                                          .arg(m.kind).arg(i).arg(j));
      }
      if (m.duration <= 0) {
        warn(StepField("duration", j, i), Tr("Check", "duration %1: step %2 of object %3 never ends: once there, object %4 %5 for good")
                                              .arg(m.duration).arg(j).arg(i).arg(i).arg(ForGood(m)));
      }
    }

    const ObjectPath& path = paths[i];
    if (WhollyOutside(path.points[0])) {
      warn("x" + Of(i), Tr("Check", "object %1 starts wholly outside the playfield, at %2").arg(i).arg(At(path.points[0])));
    }
    // Warns only at the first tick where the object goes from at least partly inside to wholly
    // outside, and the break keeps it to one warning per object. An object that starts outside and
    // stays there gets only the warning above.
    for (std::size_t t = 1; t < path.points.size(); ++t) {
      if (WhollyOutside(path.points[t]) && !WhollyOutside(path.points[t - 1])) {
        const int step = path.stepOnTick[t];
        // Placed at the kind of the step running on that tick, taken from stepOnTick.
        warn(StepField("kind", step, i), Tr("Check", "object %1 moves wholly outside the playfield on step %2 (tick %3, at %4)")
                                             .arg(i).arg(step).arg(static_cast<long long>(t)).arg(At(path.points[t])));
        break;
      }
    }
    if (canFire) {
      const double r = HitRadius(o.sprite);
      // The search's allowance for directions whole turns away, over the longer of the
      // pass and the search's ticks: no warning the search could contradict.
      const double margin = solver::TurnMargin(std::max(path.passTicks, kQuickTicks));
      // The margin uses the pass length or kQuickTicks, whichever is longer, so this check never
      // rules out what the short search allows.
      if (!solver::FirstTickNear(path, r, margin, rays)) {
        // Only a pass that ends where it began repeats itself: one that drifts (a shift,
        // an orbit of a part turn) starts the next pass elsewhere and may come near later.
        // Such an object is followed for as long as the short search plays.
        const bool repeats = path.passComplete && path.points.back().x == path.points.front().x &&
                             path.points.back().y == path.points.front().y;
        if (repeats) {
          warn("sprite type" + Of(i), Tr("Check", "object %1 never comes within reach of a bullet (hit radius %2) on its pass of %3")
                                          .arg(i).arg(Num(r)).arg(Ticks(path.passTicks)));
        } else {
          if (path.passTicks < kQuickTicks && longer.empty()) longer = TraceObjects(s, kQuickTicks);
          // Short passes are judged on the longer trace, and passes of kQuickTicks or more on
          // their own path.
          const ObjectPath& followed = path.passTicks < kQuickTicks ? longer[i] : path;
          if (!solver::FirstTickNear(followed, r, margin, rays))
            warn("sprite type" + Of(i), Tr("Check", "object %1 never comes within reach of a bullet (hit radius %2) in its first %3")
                                            .arg(i).arg(Num(r)).arg(Ticks(followed.passTicks)));
        }
      }
    }
  }
  // Being stable, the sort keeps warnings that share a field in the order they were added. Loader
  // notes are merged into place by their line and column.
  std::stable_sort(w.begin(), w.end(), [](const Warning& a, const Warning& b) {
    return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
  });
  return w;
}

// A file that did not load: where and why, the suggestion, the encoding.
void PrintRefused(std::ostream& out, const std::string& path, const LoadFailure& failure) {
  // The suggestion line and the encoding line follow the failure only when there is something to
  // say. The encoding line is given column 1.
  PrintFailure(out, path, failure);
  const LoadWords& words = ToolLoadWords();
  if (const std::string s = words.Suggestion(failure.repair); !s.empty())
    out << path << ':' << failure.repair.line << ':' << failure.repair.column << ": "
        << Tr("Check", "suggestion: %1").arg(s) << '\n';
  if (failure.encoding)
    out << path << ':' << failure.encoding->at() << ":1: "
        << Tr("Check", "warning: %1").arg(words.EncodingWarning(*failure.encoding)) << '\n';
}

}  // namespace

// Each refusal writes nothing and returns 1: a refused output, a file that already loads, no
// repair offered, a repair that is incomplete, bytes that do not match, or a result that still
// does not load. Only a written repair returns 0.
int RunFix(const FixOptions& options, std::ostream& out, std::ostream& err) {
  const std::string& path = options.file;
  // Where the result may not go is said before anything is read.
  if (!options.inPlace && OutputRefused(options.output, {path}, Made::Stage, err)) return 1;
  const StageFileContents read = StageFieldReader::ReadFile(path);
  const auto f = ReadStage(path, &read);
  if (!f->failure) {
    out << path << ": " << Tr("Check", "OK: it loads as it is, nothing to fix") << '\n';
    // A file that already loads counts as nothing written, so it returns 1, not 0.
    return 1;
  }
  const LoadFailure& failure = *f->failure;
  PrintRefused(out, path, failure);
  const Repair& r = failure.repair;
  if (!read.opened || r.op == Repair::Op::None) {
    err << "tovarin-stage: " << Tr("Check", "%1: no repair is offered: nothing written").arg(path) << '\n';
    return 1;
  }
  if (!r.complete()) {
    err << "tovarin-stage: "
        << Tr("Check", "%1: the suggestion leaves a value for you to write or choose: nothing written").arg(path) << '\n';
    return 1;
  }
  // Only a file read whole is written back whole.
  if (read.tooLarge || read.readError != 0 || r.edit.offset + r.edit.removed.size() > read.bytes.size() ||
      read.bytes.compare(r.edit.offset, r.edit.removed.size(), r.edit.removed) != 0) {
    err << "tovarin-stage: " << Tr("Check", "%1: the file was not read whole: nothing written").arg(path) << '\n';
    return 1;
  }
  std::string fixed = read.bytes;
  // The edit is made to the raw bytes, so everything outside the replaced span stays byte for byte
  // as it was.
  fixed.replace(r.edit.offset, r.edit.removed.size(), r.edit.inserted);
  GameState state;
  // A truthy result means the fixed bytes still fail to load, so nothing is written. state is
  // needed only for the call.
  if (const auto still = ReadStageBytes(fixed, state)) {
    err << "tovarin-stage: " << Tr("Check", "%1: the repair does not make it load: nothing written").arg(path) << '\n';
    return 1;
  }
  const auto why = options.inPlace ? WriteInPlace(path, fixed) : WriteOutputFile(options.output, {path}, Made::Stage, fixed);
  if (why) {
    err << "tovarin-stage: " << *why << '\n';
    return 1;
  }
  if (options.inPlace) {
    out << path << ": " << Tr("Check", "repaired in place; the old file is kept as %1~").arg(path) << '\n';
  } else {
    out << path << ": " << Tr("Check", "repaired, written to %1").arg(options.output) << '\n';
  }
  return 0;
}

std::vector<CheckWarning> CheckWarnings(const StageFile& f, std::int32_t shotsNeeded, const QuickSearch* quick) {
  std::vector<CheckWarning> w = Warnings(f, shotsNeeded, quick);
  // The search's own word comes last, at the object count.
  if (quick && quick->warning) w.push_back({f.at("object count"), *quick->warning});
  return w;
}

int RunCheck(const std::vector<std::string>& files, std::ostream& out, const StageFileContents* read) {
  // Once any file fails, the status stays 1, but the remaining files are still checked.
  int status = 0;
  for (const std::string& path : files) {
    const auto f = ReadStage(path, read);
    if (f->failure) {
      PrintRefused(out, path, *f->failure);
      status = 1;
      continue;
    }
    const std::int32_t shotsNeeded = ShotsNeeded(f->state);
    out << path << ": " << Tr("Check", "OK") << '\n';
    PrintSummary(out, *f, shotsNeeded);
    // The search runs after the summary is printed. Its note is printed before the warnings, and
    // it is passed on so that the ammunition warning follows what the search found.
    const QuickSearch quick = QuickSolve(f->state);
    out << "  " << quick.note << '\n';
    for (const Warning& w : CheckWarnings(*f, shotsNeeded, &quick))
      out << path << ':' << w.at.line << ':' << w.at.column << ": " << Tr("Check", "warning: %1").arg(w.text) << '\n';
  }
  return status;
}

}  // namespace tovarin::stagetool
