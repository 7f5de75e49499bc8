#include "solve_search.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <bitset>
#include <chrono>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "core/game.h"
#include "core/reach.h"
#include "solve_cover.h"
#include "stage_run.h"
#include "tr.h"

namespace tovarin::stagetool {

namespace {

constexpr int kNever = INT_MAX / 2;
constexpr int kDirections = 360 / kTurnStep;
// Ticks tried for one object from one direction before the search gives that pair up.
constexpr int kScan = 16;
// Fire ticks tried from one direction for shots that hit several objects at once.
constexpr int kMultiScan = 64;
// Search nodes spent on the most a stage that cannot be cleared allows.
constexpr long long kPartialWork = 2000;
// Steps the cover bound may take for the whole stage, and for one node of the search.
constexpr long long kCoverWork = 2'000'000;
constexpr long long kNodeCoverWork = 20'000;

using Mask = std::uint16_t;  // bit j: object j (1 to 10)

Mask Bit(int j) { return static_cast<Mask>(1u << j); }

struct Event {
  int tick;
  Mask mask;  // the objects within reach of the bullet at that tick
};

// Everything about a bullet leaving at one turret angle.
struct AngleTable {
  int retireAfter = kNever;  // ticks from its shot to the tick the flight takes it out of play
  std::vector<int> first;    // [t]: its events when shot on tick t are events[first[t]..first[t+1])
  std::vector<Event> events;
  std::array<std::vector<int>, kMaxObjects + 1> fireTicks;  // ticks whose shot comes within reach of j
  // Fire ticks whose bullet comes near two objects or more at once (within a margin
  // that covers the same direction a whole number of turns away), and the most at once.
  std::vector<int> coHitTicks;
  // Fire ticks whose bullet comes within reach of two objects or more at once.
  std::vector<int> multiTicks;
  int mostAtOnce = 1;
  // [m]: some tick has the objects of m, and no others, near the bullet (with the
  // margin), none of them surely within reach of it earlier in its flight.
  std::bitset<1u << (kMaxObjects + 1)> groups;
};

class Model {
 public:
  Model(const GameState& loaded, int ticks) : horizon(ticks) {
    count = PassCount(loaded.objectCount, kMaxObjects);
    slots = PassCount(loaded.bulletSlots, kMaxBullets);
    interval = loaded.fireInterval;
    speed = loaded.bulletSpeed;
    const double ammo = loaded.ammoLeft.number();
    ammoShots = (ammo < 0 || ammo != std::trunc(ammo)) ? -1 : static_cast<long long>(std::min(ammo, 1e15));
    const auto traced = TraceObjects(loaded, ticks);
    for (int j = 1; j <= count; ++j) {
      const StageObject& o = loaded.objects[j];
      hp[j] = o.hitPoints;
      need += std::max<int>(o.hitPoints, 1);
      paths[j] = traced[j].points;
      radius[j] = HitRadius(o.sprite);
    }
    // Two objects within reach of one bullet stand nearer each other than their radii
    // together: counting such neighbours bounds how many objects one bullet can hit.
    for (int t = 1; t <= horizon; ++t) {
      for (int j = 1; j <= count; ++j) {
        if (radius[j] <= 0) continue;
        int near = 1;
        for (int k = 1; k <= count; ++k) {
          if (k == j || radius[k] <= 0) continue;
          const double dx = double{paths[j][t].x} - paths[k][t].x, dy = double{paths[j][t].y} - paths[k][t].y;
          if (std::sqrt(dx * dx + dy * dy) < radius[j] + radius[k] + 1e-6) ++near;
        }
        perBullet = std::max(perBullet, near);
      }
    }
  }

  static int BaseAngle(int d) { return 90 + (d <= kDirections / 2 ? d : d - kDirections) * kTurnStep; }

  // Once the tables of the directions nearest the start are built: how many objects one
  // bullet can hit at once, and from each tick on how many shots can hit more than one.
  void Settle() {
    gap = std::max(interval + 1, 1);
    int most = 1;
    std::vector<char> co(horizon + 2, 0);
    std::bitset<1u << (kMaxObjects + 1)> seen;
    for (int d = 0; d < kDirections; ++d) {
      const AngleTable& t = table(BaseAngle(d));
      seen |= t.groups;
      most = std::max(most, t.mostAtOnce);
      for (int tick : t.coHitTicks) co[tick] = 1;
    }
    perBullet = std::min(perBullet, most);
    groups.clear();
    for (std::size_t m = 1; m < seen.size(); ++m)
      if (seen[m]) groups.push_back(static_cast<Mask>(m));
    coHits.assign(horizon + 2, 0);
    for (int t = horizon; t >= 1; --t)
      coHits[t] = std::max(coHits[t + 1], co[t] ? 1 + coHits[std::min(t + gap, horizon + 1)] : 0);
  }
  int CoHitsFrom(int t) const { return t > horizon ? 0 : coHits[std::max(t, 1)]; }
  int ShotsFrom(int t) const {
    const long long n = t > horizon ? 0 : (horizon - std::max(t, 1)) / gap + 1;
    return static_cast<int>(ammoShots >= 0 ? std::min(n, ammoShots) : n);
  }
  // The fewest shots from tick `from` on that take `need` hits, or INT_MAX for none.
  // Each shot takes at most one hit point from each object, and from all of them at most
  // perBullet, or one where it can hit only one.
  int HitsToShots(int need, int mostOfOne, int from) const {
    if (need <= 0) return 0;
    return std::max({(need + perBullet - 1) / perBullet, need - CoHitsFrom(from) * (perBullet - 1), mostOfOne});
  }
  int FewestShots(int need, int mostOfOne, int from, int shotsSoFar) const {
    const int f = HitsToShots(need, mostOfOne, from);
    if (f == 0) return 0;
    return Room(f, from, shotsSoFar) ? f : INT_MAX;
  }
  // Whether the ticks from `from` on and the ammunition left allow `shots` more shots.
  bool Room(int shots, int from, int shotsSoFar) const {
    const long long left = ammoShots >= 0 ? ammoShots - shotsSoFar : LLONG_MAX;
    return shots <= 0 || (shots <= ShotsFrom(from) && shots <= left);
  }

  // Lock-free once built: every angle the turret can reach has its own entry.
  const AngleTable& table(int angle) {
    const long long index = (static_cast<long long>(angle) - 90) / kTurnStep + reach_;
    if (index < 0 || index >= static_cast<long long>(tables_.size())) return Spare(angle);
    const AngleTable* t = tables_[index].load(std::memory_order_acquire);
    if (t) return *t;
    auto built = Build(angle);
    std::lock_guard lock(mutex_);
    t = tables_[index].load(std::memory_order_acquire);
    if (t) return *t;
    owned_.push_back(std::move(built));
    tables_[index].store(owned_.back().get(), std::memory_order_release);
    return *owned_.back();
  }

  int horizon;
  int count = 0;
  int slots = 0;
  int interval = 0;
  std::int16_t speed = 0;
  long long ammoShots = -1;  // -1: never runs out
  int need = 0;
  int perBullet = 1;
  int gap = 1;                 // least ticks between two shots
  std::vector<Mask> groups;    // the sets of objects one bullet can be near at once
  std::vector<int> coHits;     // [t]: most shots from tick t on that can hit two objects or more
  std::array<int, kMaxObjects + 1> hp{};
  std::array<double, kMaxObjects + 1> radius{};
  std::array<std::vector<Point>, kMaxObjects + 1> paths;

 private:
  // The bullet's places after each flight step, from the core's own firing and flight.
  std::vector<Point> Ray(int angle, int& retireAfter) const {
    UnseenGame run;
    GameState& s = run.game.state();
    s.bulletSlots = LooseValue::Number(1);
    s.ammoLeft = LooseValue::Number(1);
    s.bulletSpeed = speed;
    s.turretAngle = angle;
    s.triggerHeld = kTrue;
    const Bullet& b = s.bullets[1];
    std::vector<Point> ray;
    retireAfter = kNever;
    for (int step = 0; step <= horizon; ++step) {
      run.game.Tick();
      if (b.alive != kTrue) {
        retireAfter = step;
        break;
      }
      ray.push_back({b.x, b.y});
    }
    return ray;
  }

  std::unique_ptr<AngleTable> Build(int angle) const {
    auto table = std::make_unique<AngleTable>();
    const std::vector<Point> ray = Ray(angle, table->retireAfter);
    table->first.assign(horizon + 2, 0);
    for (int t = 1; t <= horizon; ++t) {
      table->first[t] = static_cast<int>(table->events.size());
      const int steps = std::min<int>(static_cast<int>(ray.size()), horizon - t + 1);
      // Objects surely within reach earlier in the flight: if alive, they would have
      // taken the bullet then, so it can only reach the others later on.
      Mask sureSoFar = 0;
      for (int s = 0; s < steps; ++s) {
        const int tick = t + s;
        Mask mask = 0, wideMask = 0, sureMask = 0;
        int near = 0;
        for (int j = 1; j <= count; ++j) {
          const double r = radius[j];
          if (r <= 0) continue;
          const double wide = r + margin_;
          const Point b = ray[s], o = paths[j][tick];
          if (!(std::abs(double{b.x} - o.x) < wide && std::abs(double{b.y} - o.y) < wide)) continue;
          // The game's own distance and radius: the tables say what its hit phase would.
          const double d = CentreDistance(b.x, b.y, o.x, o.y);
          if (d < r) mask |= Bit(j);
          if (d < r - margin_) sureMask |= Bit(j);
          if (d < wide) {
            ++near;
            wideMask |= Bit(j);
          }
        }
        if (const Mask group = wideMask & ~sureSoFar) table->groups.set(group);
        sureSoFar |= sureMask;
        if (near >= 2) {
          if (table->coHitTicks.empty() || table->coHitTicks.back() != t) table->coHitTicks.push_back(t);
          table->mostAtOnce = std::max(table->mostAtOnce, near);
        }
        if (mask) {
          table->events.push_back({tick, mask});
          if (std::popcount(mask) >= 2 && (table->multiTicks.empty() || table->multiTicks.back() != t))
            table->multiTicks.push_back(t);
          for (int j = 1; j <= count; ++j)
            if (mask & Bit(j)) {
              auto& f = table->fireTicks[j];
              if (f.empty() || f.back() != t) f.push_back(t);
            }
        }
      }
    }
    table->first[horizon + 1] = static_cast<int>(table->events.size());
    return table;
  }

  // A direction a whole number of turns away differs by rounding only: well under this.
  double margin_ = 0.05 + 1.2e-6 * horizon;
  // Angles beyond the turret's reach in the horizon (never asked for in practice).
  const AngleTable& Spare(int angle) {
    std::lock_guard lock(mutex_);
    auto& t = spare_[angle];
    if (!t) t = Build(angle);
    return *t;
  }

  long long reach_ = static_cast<long long>(horizon) + kDirections;
  std::vector<std::atomic<const AngleTable*>> tables_ = std::vector<std::atomic<const AngleTable*>>(2 * reach_ + 1);
  std::mutex mutex_;
  std::vector<std::unique_ptr<AngleTable>> owned_;
  std::unordered_map<int, std::unique_ptr<AngleTable>> spare_;
};

struct Flight {
  int slot;
  int retire;  // the tick the flight takes it out of play when it hits nothing
  const AngleTable* table;
  int ev, evEnd;
};

struct Node {
  int now = 0;  // ticks played, hits included
  int lastShot = 0;
  int angle = 90;
  int clearTick = 0;
  std::array<int, kMaxObjects + 1> hp{};
  unsigned alive = 0;
  std::vector<Flight> flights;  // by slot
  std::vector<PlannedShot> plan;
};

// What happens after a node when no further shot is fired.
struct Future {
  std::vector<std::pair<int, unsigned>> alive;  // (tick, alive after its hits), from the node on
  std::vector<int> ends;                        // the tick each bullet in flight leaves play
  unsigned finalAlive = 0;
  int clearTick = 0;

  unsigned aliveBefore(int tick) const {
    unsigned a = alive.front().second;
    for (const auto& [t, m] : alive) {
      if (t >= tick) break;
      a = m;
    }
    return a;
  }
};

// Plays the ticks after node.now up to `upto` as the tables say, recording in `future`.
void Advance(Node& node, int upto, Future* future) {
  while (node.alive != 0) {
    int tick = kNever;
    for (const Flight& f : node.flights) {
      tick = std::min(tick, f.retire);
      if (f.ev < f.evEnd) tick = std::min(tick, f.table->events[f.ev].tick);
    }
    if (tick > upto) break;
    // The flight retires bullets before the hits are looked for.
    std::erase_if(node.flights, [&](const Flight& f) {
      if (f.retire != tick) return false;
      if (future) future->ends.push_back(tick);
      return true;
    });
    const unsigned before = node.alive;
    std::erase_if(node.flights, [&](Flight& f) {
      if (f.ev >= f.evEnd || f.table->events[f.ev].tick != tick) return false;
      const Mask hit = f.table->events[f.ev].mask & node.alive;
      ++f.ev;
      if (!hit) return false;
      for (int j = 1; j <= kMaxObjects; ++j) {
        if (!(hit & Bit(j))) continue;
        if (--node.hp[j] < 1) node.alive &= ~static_cast<unsigned>(Bit(j));
      }
      if (future) future->ends.push_back(tick);
      return true;
    });
    node.now = tick;
    if (future && node.alive != before) future->alive.push_back({tick, node.alive});
    if (node.alive == 0) node.clearTick = tick;
  }
  if (node.alive != 0) node.now = std::max(node.now, upto);
}

int Need(const Node& node) {
  int need = 0;
  for (int j = 1; j <= kMaxObjects; ++j)
    if (node.alive & Bit(j)) need += std::max(node.hp[j], 1);
  return need;
}

int MostOfOne(const Node& node) {
  int most = 0;
  for (int j = 1; j <= kMaxObjects; ++j)
    if (node.alive & Bit(j)) most = std::max(most, std::max(node.hp[j], 1));
  return most;
}

CoverBound::Need NeedOf(const std::array<int, kMaxObjects + 1>& hp, unsigned alive) {
  CoverBound::Need need{};
  for (int j = 1; j <= kMaxObjects; ++j)
    if (alive & Bit(j)) need[j] = std::max(hp[j], 1);
  return need;
}

CoverBound::Need NeedOf(const std::array<int, kMaxObjects + 1>& hp, int count) {
  unsigned alive = 0;
  for (int j = 1; j <= count; ++j) alive |= Bit(j);
  return NeedOf(hp, alive);
}

struct Child {
  int hitTick, tick, turn, angle;
  int objects;  // how many it hits at once
  // Shots that hit the most objects at once come first, then the earliest hits: a clear
  // with few shots is found early, and every later branch has to beat it.
  auto key() const { return std::tuple(-objects, hitTick, tick, turn, angle); }
};

struct Shared {
  const GameState& loaded;
  const SolveLimits& limits;
  Model& model;
  int lowerBound = 0;
  std::chrono::steady_clock::time_point deadline;
  std::atomic<long long> nodes{0};
  std::atomic<bool> stop{false};
  std::atomic<int> stopReason{0};  // 1 time, 2 work
  std::atomic<int> rejected{0};
};

// One subtree of the search: all plans starting with one first shot.
struct Subtree {
  Child first{};
  std::atomic<int> best{INT_MAX};
  std::vector<PlannedShot> bestPlan;
  Replay bestReplay;
  int partialDestroyed = -1;
  std::vector<PlannedShot> partialPlan;
};

class Search {
 public:
  Search(Shared& shared, std::vector<std::unique_ptr<Subtree>>& subtrees, int index, CoverBound& cover)
      : s_(shared), m_(shared.model), subtrees_(subtrees), index_(index), mine_(*subtrees[index]), cover_(cover) {}

  void Run(Node node) { Visit(node); }

  static Future FutureOf(const Node& node) {
    Future f;
    f.alive.push_back({node.now, node.alive});
    Node copy = node;
    Advance(copy, kNever - 1, &f);
    // A bullet that never leaves play (speed 0) keeps its slot for good.
    if (copy.alive != 0)
      for (std::size_t i = 0; i < copy.flights.size(); ++i) f.ends.push_back(kNever);
    f.finalAlive = copy.alive;
    f.clearTick = copy.clearTick;
    return f;
  }

  // What a shot fired on tick t hits first, and when, if no further shot is fired.
  static std::pair<Mask, int> FirstHit(const AngleTable& table, int t, const Future& future) {
    for (int e = table.first[t]; e < table.first[t + 1]; ++e) {
      const Mask hit = table.events[e].mask & future.aliveBefore(table.events[e].tick);
      if (hit) return {hit, table.events[e].tick};
    }
    return {0, 0};
  }

  static std::vector<Child> Children(Model& model, const Node& node, const Future& future) {
    std::vector<Child> children;
    if (model.ammoShots >= 0 && static_cast<long long>(node.plan.size()) >= model.ammoShots) return children;
    int start = std::max(node.lastShot + std::max(model.interval + 1, 1), node.now + 1);
    if (static_cast<int>(future.ends.size()) >= model.slots) {
      std::vector<int> ends = future.ends;
      std::sort(ends.rbegin(), ends.rend());
      if (model.slots == 0) return children;
      start = std::max(start, ends[model.slots - 1] + 1);
    }
    for (int d = 0; d < kDirections; ++d) {
      const int turn = (d <= kDirections / 2 ? d : d - kDirections) * kTurnStep;
      const int angle = node.angle + turn;
      const int from = std::max(start, node.lastShot + std::abs(turn) / kTurnStep);
      if (from > model.horizon) continue;
      const AngleTable& table = model.table(angle);
      for (int j = 1; j <= model.count; ++j) {
        if (!(node.alive & Bit(j))) continue;
        const auto& ticks = table.fireTicks[j];
        auto it = std::lower_bound(ticks.begin(), ticks.end(), from);
        for (int tried = 0; it != ticks.end() && tried < kScan; ++it, ++tried) {
          const auto [hit, hitTick] = FirstHit(table, *it, future);
          if (hit & Bit(j)) {
            children.push_back({hitTick, *it, std::abs(turn), angle, std::popcount(hit)});
            break;
          }
        }
      }
      // And the earliest shot from this direction that hits each set of two objects or
      // more at once: one bullet doing the work of several is how a clear beats 100 %.
      std::bitset<1u << (kMaxObjects + 1)> sets;
      auto it = std::lower_bound(table.multiTicks.begin(), table.multiTicks.end(), from);
      for (int tried = 0; it != table.multiTicks.end() && tried < kMultiScan; ++it, ++tried) {
        const auto [hit, hitTick] = FirstHit(table, *it, future);
        if (std::popcount(hit) < 2 || sets[hit]) continue;
        sets.set(hit);
        children.push_back({hitTick, *it, std::abs(turn), angle, std::popcount(hit)});
      }
    }
    std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) { return a.key() < b.key(); });
    children.erase(std::unique(children.begin(), children.end(),
                               [](const Child& a, const Child& b) { return a.tick == b.tick && a.angle == b.angle; }),
                   children.end());
    return children;
  }

  static Node Shoot(Model& model, const Node& node, const Child& c) {
    Node child = node;
    Advance(child, c.tick - 1, nullptr);
    int slot = model.slots;
    for (auto it = child.flights.rbegin(); it != child.flights.rend() && it->slot == slot; ++it) --slot;
    const AngleTable& table = model.table(c.angle);
    const Flight f{slot, table.retireAfter >= kNever ? kNever : c.tick + table.retireAfter, &table,
                   table.first[c.tick], table.first[c.tick + 1]};
    child.flights.insert(std::upper_bound(child.flights.begin(), child.flights.end(), f,
                                          [](const Flight& a, const Flight& b) { return a.slot < b.slot; }),
                         f);
    child.lastShot = c.tick;
    child.angle = c.angle;
    child.plan.push_back({c.tick, c.angle});
    Advance(child, c.tick, nullptr);
    return child;
  }

 private:
  // The shot count a node must beat: ties go to the subtree that comes first.
  int Limit() const {
    int limit = INT_MAX;
    for (int i = 0; i < static_cast<int>(subtrees_.size()); ++i) {
      const int b = subtrees_[i]->best.load(std::memory_order_relaxed);
      if (b == INT_MAX) continue;
      limit = std::min(limit, i <= index_ ? b : b + 1);
    }
    return limit;
  }

  bool Counted() {
    const long long n = ++s_.nodes;
    if (s_.limits.work >= 0 && n > s_.limits.work) {
      s_.stopReason = 2;
      s_.stop = true;
    }
    if ((n & 63) == 0 && s_.limits.seconds > 0 && std::chrono::steady_clock::now() > s_.deadline) {
      s_.stopReason = 1;
      s_.stop = true;
    }
    return !s_.stop;
  }

  void Visit(const Node& node) {
    if (s_.stop || !Counted()) return;
    const Future future = FutureOf(node);
    const int shots = static_cast<int>(node.plan.size());
    const int destroyed = m_.count - std::popcount(future.finalAlive);
    if (destroyed > mine_.partialDestroyed ||
        (destroyed == mine_.partialDestroyed && shots < static_cast<int>(mine_.partialPlan.size()))) {
      mine_.partialDestroyed = destroyed;
      mine_.partialPlan = node.plan;
    }
    if (future.finalAlive == 0) {
      if (future.clearTick <= m_.horizon && shots < Limit()) Offer(node.plan);
      return;
    }
    int limit = Limit();
    for (const Child& c : Children(m_, node, future)) {
      if (s_.stop) return;
      const Node child = Shoot(m_, node, c);
      const int inFlight = static_cast<int>(child.flights.size());
      const int rest = std::max(0, Need(child) - inFlight * m_.perBullet);
      const int shots = static_cast<int>(child.plan.size());
      int more = m_.FewestShots(rest, MostOfOne(child) - inFlight, child.lastShot + m_.gap, shots);
      if (more == INT_MAX || shots + more >= limit) continue;
      // The groups of objects one bullet can reach at once: the bullets in flight take
      // at most one group each, the shots to come the rest.
      const int cover = cover_.Fewest(NeedOf(child.hp, child.alive), kNodeCoverWork);
      if (cover == CoverBound::kNone) continue;
      if (cover > 0) more = std::max(more, cover - inFlight);
      if (shots + more >= limit || !m_.Room(more, child.lastShot + m_.gap, shots)) continue;
      Visit(child);
      limit = Limit();
    }
  }

  void Offer(const std::vector<PlannedShot>& plan) {
    const Replay r = ReplayPlan(s_.loaded, PlanHolds(plan), m_.horizon);
    if (!r.cleared || r.shotsFired != static_cast<int>(plan.size())) {
      ++s_.rejected;
      return;
    }
    mine_.bestPlan = plan;
    mine_.bestReplay = r;
    mine_.best = static_cast<int>(plan.size());
  }

  Shared& s_;
  Model& m_;
  std::vector<std::unique_ptr<Subtree>>& subtrees_;
  int index_;
  Subtree& mine_;
  CoverBound& cover_;
};

}  // namespace

SolveOutcome Solve(const GameState& loaded, const SolveLimits& limits) {
  const auto started = std::chrono::steady_clock::now();
  SolveOutcome out;
  Model model(loaded, std::max(limits.ticks, 1));
  out.objects = model.count;
  out.hitsNeeded = model.need;
  const int threads = std::max(1, limits.threads);

  // The tables of the directions the first shot can take, built on every thread.
  {
    std::vector<std::thread> pool;
    std::atomic<int> next{0};
    auto build = [&] {
      for (int d; (d = next++) < kDirections;) model.table(Model::BaseAngle(d));
    };
    for (int i = 1; i < threads; ++i) pool.emplace_back(build);
    build();
    for (auto& t : pool) t.join();
  }
  model.Settle();
  out.hitsPerBullet = model.perBullet;
  out.coHitShots = model.CoHitsFrom(1);
  int mostOfOne = 0;
  for (int j = 1; j <= model.count; ++j) mostOfOne = std::max(mostOfOne, std::max(model.hp[j], 1));
  out.lowerBound = model.HitsToShots(model.need, mostOfOne, 1);
  {
    CoverBound cover(model.groups);
    const int f = cover.Fewest(NeedOf(model.hp, model.count), kCoverWork);
    if (f > out.lowerBound && f != CoverBound::kNone) {
      out.lowerBound = f;
      out.coverBound = true;
    }
    out.groups = cover.groups();
  }

  auto finish = [&](std::vector<PlannedShot> plan) {
    out.shots = std::move(plan);
    out.replay = ReplayPlan(loaded, PlanHolds(out.shots), model.horizon);
  };

  if (model.count == 0) {
    finish({});
    out.cleared = out.replay.cleared;
    out.stop = SolveOutcome::Stop::Proven;
    return out;
  }
  for (int j = 1; j <= model.count; ++j) {
    bool reach = false;
    for (int d = 0; d < kDirections && !reach; ++d)
      reach = !model.table(Model::BaseAngle(d)).fireTicks[j].empty();
    if (!reach) {
      out.impossible = Tr("Solve", "object %1 never comes within reach of a bullet in %2 ticks").arg(j).arg(model.horizon);
      break;
    }
  }
  if (model.slots == 0) out.impossible = Tr("Solve", "there is no bullet slot: no shot can leave");
  const long long room = (model.horizon - 1) / model.gap + 1;
  if (room < out.lowerBound) {
    out.impossible = Tr("Solve", "%1 ticks leave room for %2 shots, fewer than the %3 the objects need")
                         .arg(model.horizon).arg(room).arg(out.lowerBound);
  }
  if (model.ammoShots >= 0 && model.ammoShots < out.lowerBound) {
    out.impossible = Tr("Solve", "the ammunition (%1) is less than the %2 shots the objects need")
                         .arg(model.ammoShots).arg(out.lowerBound);
  }
  // A stage that cannot be cleared still gets a short search for the most it allows.
  const bool known = !out.impossible.empty();
  SolveLimits bounded = limits;
  if (known) {
    bounded.work = limits.work >= 0 ? std::min(limits.work, kPartialWork) : kPartialWork;
    bounded.threads = 1;
  }
  Shared shared{loaded, bounded, model, 0, {}};
  shared.lowerBound = out.lowerBound;
  // Room within the limit for starting up, the last replay and the answer.
  const double searchSeconds = std::max(limits.seconds - 0.5, limits.seconds / 2);
  shared.deadline = started + std::chrono::microseconds(static_cast<long long>(searchSeconds * 1e6));

  Node root;
  root.hp = model.hp;
  for (int j = 1; j <= model.count; ++j) root.alive |= Bit(j);
  const std::vector<Child> firsts = Search::Children(model, root, Search::FutureOf(root));
  std::vector<std::unique_ptr<Subtree>> subtrees;
  for (const Child& c : firsts) {
    subtrees.push_back(std::make_unique<Subtree>());
    subtrees.back()->first = c;
  }
  std::atomic<int> next{0};
  auto work = [&] {
    CoverBound cover(model.groups);  // one per thread: it keeps what it has worked out
    for (int i; (i = next++) < static_cast<int>(subtrees.size());) {
      if (shared.stop) return;
      Search search(shared, subtrees, i, cover);
      const Node child = Search::Shoot(model, root, subtrees[i]->first);
      search.Run(child);
    }
  };
  {
    std::vector<std::thread> pool;
    for (int i = 1; i < (known ? 1 : threads); ++i) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
  }
  out.nodes = shared.nodes;
  out.rejected = shared.rejected;

  const Subtree* best = nullptr;
  const Subtree* partial = nullptr;
  for (const auto& s : subtrees) {
    if (s->best != INT_MAX && (!best || s->best < best->best)) best = s.get();
    if (!partial || s->partialDestroyed > partial->partialDestroyed ||
        (s->partialDestroyed == partial->partialDestroyed && s->partialPlan.size() < partial->partialPlan.size()))
      partial = s.get();
  }
  const SolveOutcome::Stop unfinished = shared.stopReason == 1   ? SolveOutcome::Stop::TimeUp
                                        : shared.stopReason == 2 ? SolveOutcome::Stop::WorkUp
                                                                 : SolveOutcome::Stop::Exhausted;
  if (best && !known) {
    out.cleared = true;
    out.shots = best->bestPlan;
    out.replay = best->bestReplay;
    out.stop = best->best <= out.lowerBound ? SolveOutcome::Stop::Proven : unfinished;
  } else {
    finish(partial ? partial->partialPlan : std::vector<PlannedShot>{});
    out.stop = known ? SolveOutcome::Stop::Proven : unfinished;
  }
  return out;
}

}  // namespace tovarin::stagetool
