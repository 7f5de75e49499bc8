#include "stage_run.h"

#include "core/reach.h"
#include "tr.h"

#include <cmath>
#include <ostream>

namespace tovarin::stagetool {

FieldPosition StageFile::at(const std::string& field) const {
  const auto it = positions.find(field);
  return it == positions.end() ? FieldPosition{} : it->second;
}

std::unique_ptr<StageFile> ReadStage(const std::string& path) {
  auto file = std::make_unique<StageFile>();
  file->path = path;
  file->state = std::make_unique<UnseenGame>()->game.state();
  file->failure = ReadStageFile(path, file->state, &file->positions, &file->notes);
  return file;
}

void PrintFailure(std::ostream& out, const std::string& path, const LoadFailure& f) {
  out << path;
  if (f.line > 0) out << ':' << f.line << ':' << f.column;
  out << ": " << f.message << '\n';
  // The loader's Japanese for its own terms, so that a stage maker reads one vocabulary.
  const bool ja = JapaneseLocale();
  if (!f.field.empty()) out << "  " << Tr("Failure", "field: %1").arg(ja ? f.FieldJapanese() : f.field) << '\n';
  out << "  " << Tr("Failure", "expected: %1").arg(ja ? f.ExpectedJapanese() : f.expected) << '\n';
  out << "  " << Tr("Failure", "found: %1").arg(ja ? f.FoundJapanese() : f.found) << '\n';
  for (const std::string& hint : ja ? f.HintsJapanese() : f.Hints()) out << "  " << Tr("Failure", "hint: %1").arg(hint) << '\n';
}

namespace {

std::unique_ptr<UnseenGame> Started(const GameState& loaded) {
  auto run = std::make_unique<UnseenGame>();
  run->game.state() = loaded;
  run->game.Shokika();
  return run;
}

}  // namespace

std::vector<ObjectPath> TraceObjects(const GameState& loaded, int ticks) {
  auto run = Started(loaded);
  GameState& s = run->game.state();
  const int count = PassCount(s.objectCount, kMaxObjects);
  std::vector<ObjectPath> paths(count + 1);
  for (int i = 1; i <= count; ++i) {
    paths[i].points.push_back({s.objects[i].x, s.objects[i].y});
    paths[i].stepOnTick.push_back(0);
  }
  const bool onePass = ticks < 0;
  const int limit = onePass ? kPassCap : ticks;
  int following = count;
  for (int t = 1; t <= limit && following > 0; ++t) {
    std::array<int, kMaxObjects + 1> step{};
    for (int i = 1; i <= count; ++i) step[i] = s.objects[i].stepIndex;
    run->game.Tick();
    for (int i = 1; i <= count; ++i) {
      ObjectPath& p = paths[i];
      if (onePass && p.passComplete) continue;
      const StageObject& o = s.objects[i];
      p.points.push_back({o.x, o.y});
      p.stepOnTick.push_back(step[i]);
      p.passTicks = t;
      if (onePass && o.stepIndex == 1 && o.stepTick == 1) {
        p.passComplete = true;
        --following;
      }
    }
  }
  return paths;
}

std::int32_t ShotsNeeded(const GameState& loaded) { return Started(loaded)->game.state().requiredShots; }

Rays BulletRays(std::int16_t bulletSpeed) {
  Rays rays;
  for (int k = 0; k < 72; ++k) {
    UnseenGame run;
    GameState& s = run.game.state();
    s.bulletSlots = LooseValue::Number(1);
    s.ammoLeft = LooseValue::Number(1);
    s.bulletSpeed = bulletSpeed;
    s.turretAngle = 90 + 5 * k;
    s.triggerHeld = kTrue;
    const Bullet& b = s.bullets[1];
    // A standing bullet (speed 0) is in one place for good; a moving one leaves
    // the bounds within a few hundred ticks.
    for (int t = 0; t < 2000; ++t) {
      run.game.Tick();
      if (b.alive != kTrue) break;
      rays[k].push_back({b.x, b.y});
      if (bulletSpeed == 0) break;
    }
  }
  return rays;
}

std::optional<int> FirstTickInReach(const ObjectPath& path, double radius, const Rays& rays) {
  auto near = [radius](Point p, Point b) { return CentreDistance(b.x, b.y, p.x, p.y) < radius; };
  for (std::size_t t = 0; t < path.points.size(); ++t) {
    const Point p = path.points[t];
    for (const auto& ray : rays) {
      if (ray.empty()) continue;
      // The places lie evenly along a line from the turret: look only at those around
      // the object's projection onto it.
      const double ux = ray[0].x - kTurretX, uy = ray[0].y - kTurretY;
      const double len2 = ux * ux + uy * uy;
      if (len2 == 0.0) {
        if (near(p, ray[0])) return static_cast<int>(t);
        continue;
      }
      const double along = ((p.x - kTurretX) * ux + (p.y - kTurretY) * uy) / len2;
      if (!(along > -3.0)) continue;
      const long long n0 = static_cast<long long>(std::floor(std::min(along, 1e9)));
      for (long long n = n0 - 1; n <= n0 + 2; ++n) {
        if (n >= 1 && n <= static_cast<long long>(ray.size()) && near(p, ray[n - 1])) return static_cast<int>(t);
      }
    }
  }
  return std::nullopt;
}

}  // namespace tovarin::stagetool
