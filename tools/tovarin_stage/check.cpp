// tovarin-stage check: loads each file as the game does, then says what it holds and
// what in it loads but will not play as its maker probably meant.
#include "check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>

#include "solve.h"
#include "stage_run.h"
#include "text.h"

namespace tovarin::stagetool {

namespace {

constexpr const char* kSpriteNames[kSpriteCount] = {"large star", "smiley",   "snow crystal",
                                                    "warning disc", "sun badge", "small star"};

struct Warning {
  FieldPosition at;
  std::string text;
};

std::string Ticks(int n) { return std::to_string(n) + (n == 1 ? " tick" : " ticks"); }

std::string Of(int i) { return " of object " + std::to_string(i); }
std::string StepField(const char* name, int j, int i) {
  return std::string(name) + " of step " + std::to_string(j) + Of(i);
}

std::string DescribeStep(const MotionStep& m) {
  const std::string xy = "(" + std::to_string(m.paramX) + ", " + std::to_string(m.paramY) + ")";
  const std::string duration = " for " + Ticks(m.duration);
  switch (m.kind) {
    case static_cast<int>(MotionKind::Shift):
      return "shift by " + xy + duration;
    case static_cast<int>(MotionKind::Orbit):
      return "orbit " + std::to_string(m.paramAngle) + " degrees per tick about a centre " + xy + " away," + duration;
    case static_cast<int>(MotionKind::Place):
      return "place at " + xy + duration;
    default:
      return "kind " + std::to_string(m.kind) + " (no motion)" + duration;
  }
}

// What an object does on a step that never ends.
std::string ForGood(const MotionStep& m) {
  switch (m.kind) {
    case static_cast<int>(MotionKind::Shift):
      return "keeps moving by (" + std::to_string(m.paramX) + ", " + std::to_string(m.paramY) + ") every tick";
    case static_cast<int>(MotionKind::Orbit):
      return "keeps turning " + std::to_string(m.paramAngle) + " degrees per tick";
    case static_cast<int>(MotionKind::Place):
      return "stays at (" + std::to_string(m.paramX) + ", " + std::to_string(m.paramY) + ")";
    default:
      return "stands still";
  }
}

std::string At(Point p) { return "(" + Num(p.x) + ", " + Num(p.y) + ")"; }

// The sprite's 32 x 32 cell lies wholly off the 400 x 400 playfield.
bool WhollyOutside(Point p) {
  const float half = static_cast<float>(kSpriteHalf);
  return !(p.x + half > 0.0f && p.x - half < 400.0f && p.y + half > 0.0f && p.y - half < 400.0f);
}

void PrintSummary(std::ostream& out, const StageFile& f, std::int32_t shotsNeeded) {
  const GameState& s = f.state;
  out << "  title: " << Quote(s.stageTitle) << '\n';
  out << "  ammunition: " << Loose(s.ammoLeft) << '\n';
  out << "  bullet slots: " << Loose(s.bulletSlots) << '\n';
  out << "  fire interval: " << s.fireInterval << '\n';
  out << "  bullet speed: " << s.bulletSpeed << '\n';
  out << "  objects: " << int{s.objectCount} << '\n';
  for (int i = 1; i <= s.objectCount; ++i) {
    const StageObject& o = s.objects[i];
    const int steps = o.stepEnd - 1;
    out << "  object " << i << ": sprite type " << o.sprite + 1 << " (" << kSpriteNames[o.sprite] << "), "
        << o.hitPoints << (o.hitPoints == 1 ? " hit point" : " hit points") << ", start " << At({o.x, o.y}) << ", ";
    if (steps == 0) {
      out << "no steps (stands still)\n";
      continue;
    }
    out << steps << (steps == 1 ? " step\n" : " steps\n");
    for (int j = 1; j <= steps; ++j) out << "    step " << j << ": " << DescribeStep(o.steps[j]) << '\n';
  }
  out << "  shots needed: " << shotsNeeded << '\n';
}

std::vector<Warning> Warnings(const StageFile& f, std::int32_t shotsNeeded) {
  const GameState& s = f.state;
  std::vector<Warning> w;
  auto warn = [&](const std::string& field, std::string text) { w.push_back({f.at(field), std::move(text)}); };

  const double ammo = s.ammoLeft.number();
  if (ammo < 0 || ammo != std::trunc(ammo)) {
    warn("ammunition", "ammunition " + Num(ammo) +
                           " never runs out (only a whole number of 0 or more counts down to 0): "
                           "the stage cannot be lost");
  } else if (ammo < shotsNeeded) {
    warn("ammunition", "ammunition " + Num(ammo) + " is below the " + std::to_string(shotsNeeded) +
                           " shots needed: the stage cannot be cleared (unless one bullet hits two objects at once)");
  }
  const bool canFire = s.bulletSlots.number() >= 1;
  if (!canFire) warn("bullet slots", "bullet slots " + Loose(s.bulletSlots) + ": no bullet can ever be fired");
  if (s.bulletSpeed == 0) {
    warn("bullet speed", "bullet speed 0: bullets stay at the turret and never leave play");
  } else if (s.bulletSpeed < 0) {
    warn("bullet speed", "bullet speed " + std::to_string(s.bulletSpeed) +
                             " is below 0: bullets fly away from the barrel, the opposite way");
  }
  for (int n = 3; n <= kRankEntries; ++n) {
    if (!(s.rankThresholds[n] < s.rankThresholds[n - 1])) {
      warn("threshold " + std::to_string(n),
           "threshold " + std::to_string(n) + " (" + Num(s.rankThresholds[n]) + ") does not fall below threshold " +
               std::to_string(n - 1) + " (" + Num(s.rankThresholds[n - 1]) + "): message " + std::to_string(n - 1) +
               " is never shown");
    }
  }
  if (s.objectCount == 0) warn("object count", "no objects: the stage is cleared on its first tick");

  const auto paths = TraceObjects(s, -1);
  const Rays rays = BulletRays(s.bulletSpeed);
  std::array<double, kSpriteCount> radius{};  // asked of the core once per sprite
  radius.fill(-1.0);
  for (int i = 1; i <= s.objectCount; ++i) {
    const StageObject& o = s.objects[i];
    const std::string object = "object " + std::to_string(i);
    if (o.hitPoints < 1) {
      warn("hit points" + Of(i), "hit points " + std::to_string(o.hitPoints) + ": " + object +
                                     " falls to its first hit but adds " + std::to_string(o.hitPoints) +
                                     " to the shots needed");
    }
    for (int j = 1; j < o.stepEnd; ++j) {
      const MotionStep& m = o.steps[j];
      if (m.kind < 1 || m.kind > 3) {
        warn(StepField("kind", j, i), "kind " + std::to_string(m.kind) + " is no motion (1 Shift, 2 Orbit, 3 Place): " +
                                          object + " stands still on step " + std::to_string(j));
      }
      if (m.duration <= 0) {
        warn(StepField("duration", j, i), "duration " + std::to_string(m.duration) + ": step " + std::to_string(j) +
                                              " of " + object + " never ends: once there, " + object + " " +
                                              ForGood(m) + " for good");
      }
    }

    const ObjectPath& path = paths[i];
    if (WhollyOutside(path.points[0])) {
      warn("x" + Of(i), object + " starts wholly outside the playfield, at " + At(path.points[0]));
    }
    for (std::size_t t = 1; t < path.points.size(); ++t) {
      if (WhollyOutside(path.points[t]) && !WhollyOutside(path.points[t - 1])) {
        const int step = path.stepOnTick[t];
        warn(StepField("kind", step, i), object + " moves wholly outside the playfield on step " +
                                             std::to_string(step) + " (tick " + std::to_string(t) + ", at " +
                                             At(path.points[t]) + ")");
        break;
      }
    }
    if (canFire) {
      double& r = radius[o.sprite];
      if (r < 0) r = ProbeHitRadius(o.sprite);
      if (!FirstTickInReach(path, r, rays)) {
        // The probe finds the bound to a few millionths; shown as the game's figure.
        warn("sprite type" + Of(i), object + " never comes within reach of a bullet (hit radius " +
                                        Num(std::round(r * 1000.0) / 1000.0) +
                                        ") " + (path.passComplete ? "on its pass of " : "in its first ") +
                                        Ticks(path.passTicks));
      }
    }
  }
  std::stable_sort(w.begin(), w.end(), [](const Warning& a, const Warning& b) {
    return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
  });
  return w;
}

}  // namespace

int RunCheck(const std::vector<std::string>& files, std::ostream& out) {
  int status = 0;
  for (const std::string& path : files) {
    const auto f = ReadStage(path);
    if (f->failure) {
      PrintFailure(out, path, *f->failure);
      status = 1;
      continue;
    }
    const std::int32_t shotsNeeded = ShotsNeeded(f->state);
    out << path << ": OK\n";
    PrintSummary(out, *f, shotsNeeded);
    const QuickSearch quick = QuickSolve(f->state);
    out << "  " << quick.note << '\n';
    for (const Warning& w : Warnings(*f, shotsNeeded))
      out << path << ':' << w.at.line << ':' << w.at.column << ": warning: " << w.text << '\n';
    if (quick.warning) {
      const FieldPosition at = f->at("object count");
      out << path << ':' << at.line << ':' << at.column << ": warning: " << *quick.warning << '\n';
    }
  }
  return status;
}

}  // namespace tovarin::stagetool
