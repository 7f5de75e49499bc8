#include "solver/search.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <bitset>
#include <chrono>
#include <memory>
#include <thread>
#include <tuple>

#include "solver/cover.h"

namespace tovarin::solver {

namespace {

// Ticks tried for one object from one direction before the search gives that pair up.
constexpr int kScan = 16;
// Fire ticks tried from one direction for shots that hit several objects at once.
constexpr int kMultiScan = 64;
// Search nodes spent on the most objects a stage that cannot be cleared lets a plan destroy.
constexpr long long kMostWork = 20000;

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

// What a shot fired on tick t hits first, and when, if no further shot is fired.
std::pair<Mask, int> FirstHit(const AngleTable& table, int t, const Future& future) {
  for (int e = table.begin[t]; e < table.end[t]; ++e) {
    const Mask hit = table.events[e].mask & future.aliveBefore(table.events[e].tick);
    if (hit) return {hit, table.events[e].tick};
  }
  return {0, 0};
}

// The earliest shot from `angle`, on tick `from` or later, whose first hit takes object j.
bool EarliestOn(Model& model, int angle, bool exact, int j, int from, int turn, const Future& future,
                std::vector<Child>& out) {
  const AngleTable& table = model.table(angle, exact);
  const auto& ticks = table.fireTicks[j];
  auto it = std::lower_bound(ticks.begin(), ticks.end(), from);
  for (int tried = 0; it != ticks.end() && tried < kScan; ++it, ++tried) {
    const auto [hit, hitTick] = FirstHit(table, *it, future);
    if (hit & Bit(j)) {
      out.push_back({hitTick, *it, turn, angle, Count(hit), exact});
      return true;
    }
  }
  return false;
}

struct Shared {
  const GameState& loaded;
  const SolveLimits& limits;
  Model& model;
  Budget& budget;
  std::atomic<long long> nodes{0};
  std::atomic<bool> stop{false};
  std::atomic<int> stopReason{0};  // 1 time, 2 work, 3 memory
  std::atomic<int> rejected{0};
  long long work = -1;
  // This search's own end, kept only while it has found nothing to show.
  Budget::Clock::time_point until = Budget::Clock::time_point::max();
  std::atomic<bool> found{false};

  bool Counted() {
    const long long n = ++nodes;
    if (work >= 0 && n > work) {
      stopReason = 2;
      stop = true;
    }
    if ((n & 63) == 0 && (budget.Spent() || (!found && Budget::Clock::now() > until))) {
      stopReason = budget.out() == Budget::Out::Memory ? 3 : 1;
      stop = true;
    }
    return !stop;
  }
};

// One subtree of the search: all plans starting with one first shot.
struct Subtree {
  Child first{};
  std::atomic<int> best{INT_MAX};
  std::vector<PlannedShot> bestPlan;
  Replay bestReplay;
  int partialDestroyed = -1;  // the most objects a plan of the subtree destroys, on the way
  std::vector<PlannedShot> partialPlan;
};

// The fewest shots that clear, depth first with bounds, one subtree per first shot.
class ClearSearch {
 public:
  ClearSearch(Shared& shared, std::vector<std::unique_ptr<Subtree>>& subtrees, int index, CoverBound& cover)
      : s_(shared), m_(shared.model), subtrees_(subtrees), index_(index), mine_(*subtrees[index]), cover_(cover) {}

  void Visit(const Node& node) {
    if (s_.stop || !s_.Counted()) return;
    const Future future = FutureOf(node);
    const int shots = static_cast<int>(node.plan.size());
    const int destroyed = m_.count - Count(future.finalAlive);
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
      const Node child = Shoot(m_, node, c.tick, c.angle, c.exact);
      const int inFlight = static_cast<int>(child.flights.size());
      const int rest = std::max(0, Need(child) - inFlight * m_.perBullet);
      const int shots = static_cast<int>(child.plan.size());
      int more = m_.FewestShots(rest, MostOfOne(child) - inFlight, child.lastShot + m_.gap, shots);
      if (more == INT_MAX || shots + more >= limit) continue;
      // The groups of objects one bullet can reach at once: the bullets in flight take
      // at most one group each, the shots to come the rest.
      const int cover = cover_.Fewest(NeedOf(child.hp, child.alive), s_.limits.nodeCoverWork);
      if (cover == CoverBound::kNone) continue;
      if (cover > 0) more = std::max(more, cover - inFlight);
      if (shots + more >= limit || !m_.Room(more, child.lastShot + m_.gap, shots)) continue;
      Visit(child);
      limit = Limit();
    }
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

  void Offer(const std::vector<PlannedShot>& plan) {
    const Replay r = ReplayPlan(s_.loaded, PlanHolds(plan), m_.horizon);
    if (!r.cleared || r.shotsFired != static_cast<int>(plan.size())) {
      ++s_.rejected;
      return;
    }
    mine_.bestPlan = plan;
    mine_.bestReplay = r;
    mine_.best = static_cast<int>(plan.size());
    s_.found = true;
  }

  Shared& s_;
  Model& m_;
  std::vector<std::unique_ptr<Subtree>>& subtrees_;
  int index_;
  Subtree& mine_;
  CoverBound& cover_;
};

// The most objects destroyed (then the fewest shots), depth first: the first dive is
// the greedy plan, later ones must promise more.
class MostSearch {
 public:
  explicit MostSearch(Shared& shared) : s_(shared), m_(shared.model) {}

  void Visit(const Node& node) {
    if (s_.stop || !s_.Counted()) return;
    const Future future = FutureOf(node);
    const int shots = static_cast<int>(node.plan.size());
    const int destroyed = m_.count - Count(future.finalAlive);
    if (destroyed > bestDestroyed || (destroyed == bestDestroyed && shots < static_cast<int>(bestPlan.size()))) {
      bestDestroyed = destroyed;
      bestPlan = node.plan;
    }
    if (future.finalAlive == 0) return;
    // At most one more object for every hit the shots left and the bullets in flight
    // can still make, and none of those no bullet comes near.
    const long long left = m_.ammoShots >= 0 ? std::max(0LL, m_.ammoShots - shots) : LLONG_MAX;
    const long long room = std::min<long long>(left, m_.ShotsFrom(node.lastShot + m_.gap));
    const long long hits = (room + static_cast<long long>(node.flights.size())) * m_.perBullet;
    const int open = Count(future.finalAlive & ~static_cast<unsigned>(m_.outOfReach));
    if (destroyed + std::min<long long>(open, hits) <= bestDestroyed) return;
    if (room <= 0) return;
    for (const Child& c : Children(m_, node, future)) {
      if (s_.stop) return;
      Visit(Shoot(m_, node, c.tick, c.angle, c.exact));
      if (bestDestroyed == m_.count) return;
    }
  }

  int bestDestroyed = -1;
  std::vector<PlannedShot> bestPlan;

 private:
  Shared& s_;
  Model& m_;
};

}  // namespace

std::vector<Child> Children(Model& model, const Node& node, const Future& future) {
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
      if (EarliestOn(model, angle, false, j, from, std::abs(turn), future, children)) continue;
      // An object only near misses of the base directions come to: the same direction
      // some whole turns away flies a path rotated by rounding, and may reach it.
      if (!(model.turnsOnly & table.near & Bit(j))) continue;
      for (int k = 1;; ++k) {
        bool inTime = false, found = false;
        for (const int way : {1, -1}) {
          const int far = turn + way * 360 * k;
          const int farFrom = std::max(start, node.lastShot + std::abs(far) / kTurnStep);
          if (farFrom > model.horizon) continue;
          inTime = true;
          if (EarliestOn(model, angle + way * 360 * k, true, j, farFrom, std::abs(far), future, children)) {
            found = true;
            break;
          }
        }
        if (found || !inTime || model.incomplete()) break;
      }
    }
    // And the earliest shot from this direction that hits each set of two objects or
    // more at once: one bullet doing the work of several is how a clear beats 100 %.
    std::bitset<1u << (kMaxObjects + 1)> sets;
    auto it = std::lower_bound(table.multiTicks.begin(), table.multiTicks.end(), from);
    for (int tried = 0; it != table.multiTicks.end() && tried < kMultiScan; ++it, ++tried) {
      const auto [hit, hitTick] = FirstHit(table, *it, future);
      if (Count(hit) < 2 || sets[hit]) continue;
      sets.set(hit);
      children.push_back({hitTick, *it, std::abs(turn), angle, Count(hit)});
    }
  }
  std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) { return a.key() < b.key(); });
  children.erase(std::unique(children.begin(), children.end(),
                             [](const Child& a, const Child& b) { return a.tick == b.tick && a.angle == b.angle && a.exact == b.exact; }),
                 children.end());
  return children;
}

SolveOutcome Solve(const GameState& loaded, const SolveLimits& limits) {
  using Stop = SolveOutcome::Stop;
  using Impossible = SolveOutcome::Impossible;
  const auto started = Budget::Clock::now();
  Budget budget;
  budget.bytes = limits.bytes;
  budget.cancel = limits.cancel;
  if (limits.seconds > 0) {
    // Room within the limit for the last replay and the answer.
    const double seconds = std::max(limits.seconds - 0.5, limits.seconds * 0.5);
    budget.deadline = started + std::chrono::microseconds(static_cast<long long>(seconds * 1e6));
  }
  SolveOutcome out;
  const int horizon = std::max(limits.ticks, 1);
  out.ticks = horizon;
  Model model(loaded, horizon, &budget);
  out.objects = model.count;
  out.hitsNeeded = model.need;
  out.ammo = model.ammoShots;
  const int threads = std::max(1, limits.threads);
  const auto stopOf = [&budget] { return budget.out() == Budget::Out::Memory ? Stop::MemoryUp : Stop::TimeUp; };
  const bool followed = !model.incomplete();

  // The tables of the directions the first shot can take, built on every thread.
  if (followed) {
    std::vector<std::thread> pool;
    std::atomic<int> next{0};
    auto build = [&] {
      for (int d; (d = next++) < kDirections;) model.table(Model::BaseAngle(d));
    };
    for (int i = 1; i < threads; ++i) pool.emplace_back(build);
    build();
    for (auto& t : pool) t.join();
  }
  auto finish = [&](std::vector<PlannedShot> plan) {
    out.shots = std::move(plan);
    out.replay = ReplayPlan(loaded, PlanHolds(out.shots), model.horizon);
    out.cleared = out.replay.cleared;
    out.tableBytes = budget.used();
    return out;
  };
  if (model.incomplete()) {
    // The time or the memory ran out before the first tables were built: nothing is known.
    out.stop = stopOf();
    int most = 0;
    for (int j = 1; j <= model.count; ++j) most = std::max(most, std::max(model.hp[j], 1));
    // Only what needs no table: one shot takes at most one hit point from each object.
    out.lowerBound = std::max(model.count > 0 ? (model.need + model.count - 1) / model.count : 0, most);
    return finish({});
  }
  model.Settle();
  out.hitsPerBullet = model.perBullet;
  out.coHitShots = model.CoHitsFrom(1);
  int mostOfOne = 0;
  for (int j = 1; j <= model.count; ++j) mostOfOne = std::max(mostOfOne, std::max(model.hp[j], 1));
  out.lowerBound = model.HitsToShots(model.need, mostOfOne, 1);
  {
    CoverBound cover(model.groups, &budget);
    const int f = cover.Fewest(NeedOf(model.hp, Root(model).alive), limits.coverWork);
    if (f > out.lowerBound && f != CoverBound::kNone) {
      out.lowerBound = f;
      out.coverBound = true;
    }
    out.groups = cover.groups();
  }

  if (model.count == 0) {
    out.stop = Stop::Proven;
    return finish({});
  }
  for (int j = 1; j <= model.count; ++j) {
    if (model.outOfReach & Bit(j)) {
      out.impossible = Impossible::OutOfReach;
      out.unreachable = j;
      break;
    }
  }
  if (model.slots == 0) out.impossible = Impossible::NoSlot;
  // The fire counter starts at nought: the first shot leaves one gap after the start.
  out.room = model.horizon / model.gap;
  if (out.room < out.lowerBound) out.impossible = Impossible::NoRoom;
  if (model.ammoShots >= 0 && model.ammoShots < out.lowerBound) out.impossible = Impossible::NoAmmo;
  const bool known = out.impossible != Impossible::None;

  Shared shared{loaded, limits, model, budget};
  shared.work = limits.work;
  // A fifth of the time is kept for the most objects destroyed, should no clear be found
  // by then.
  if (budget.deadline != Budget::Clock::time_point::max())
    shared.until = Budget::Clock::now() + (budget.deadline - Budget::Clock::now()) * 4 / 5;
  const Node root = Root(model);
  int bestShots = INT_MAX;  // the fewest shots of a clear found (the subtrees end with their block)
  int partialDestroyed = -1;
  std::vector<PlannedShot> partialPlan;
  if (!known) {
    const std::vector<Child> firsts = Children(model, root, FutureOf(root));
    std::vector<std::unique_ptr<Subtree>> subtrees;
    for (const Child& c : firsts) {
      subtrees.push_back(std::make_unique<Subtree>());
      subtrees.back()->first = c;
    }
    const Subtree* best = nullptr;
    std::atomic<int> next{0};
    auto work = [&] {
      CoverBound cover(model.groups, &budget);  // one per thread: it keeps what it has worked out
      for (int i; (i = next++) < static_cast<int>(subtrees.size());) {
        if (shared.stop) return;
        ClearSearch search(shared, subtrees, i, cover);
        search.Visit(Shoot(model, root, subtrees[i]->first.tick, subtrees[i]->first.angle, subtrees[i]->first.exact));
      }
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    for (const auto& s : subtrees) {
      if (s->best != INT_MAX && (!best || s->best < best->best)) best = s.get();
      if (s->partialDestroyed > partialDestroyed ||
          (s->partialDestroyed == partialDestroyed && s->partialPlan.size() < partialPlan.size())) {
        partialDestroyed = s->partialDestroyed;
        partialPlan = s->partialPlan;
      }
    }
    if (best) {
      out.cleared = true;
      out.shots = best->bestPlan;
      out.replay = best->bestReplay;
      bestShots = best->best;
    }
  }
  out.nodes = shared.nodes;
  out.rejected = shared.rejected;
  const int reason = shared.stopReason;
  const Stop unfinished = reason == 1 ? Stop::TimeUp : reason == 2 ? Stop::WorkUp : reason == 3 ? Stop::MemoryUp
                                                                                                : Stop::Exhausted;
  if (out.cleared) {
    out.stop = bestShots <= out.lowerBound ? Stop::Proven : unfinished;
    out.tableBytes = budget.used();
    return out;
  }

  // No clear: the plan that destroys the most, searched for on its own bounds, within
  // what is left of the time and a work limit of its own.
  Shared most{loaded, limits, model, budget};
  most.work = limits.work >= 0 ? std::min(limits.work, kMostWork) : kMostWork;
  MostSearch search(most);
  if (!budget.Spent()) search.Visit(root);
  out.nodes += most.nodes;
  if (partialDestroyed > search.bestDestroyed ||
      (partialDestroyed == search.bestDestroyed && partialPlan.size() < search.bestPlan.size()))
    finish(partialPlan);
  else
    finish(search.bestPlan);
  if (out.cleared) {
    // A clear played through the core outweighs any verdict.
    out.impossible = Impossible::None;
    out.stop = static_cast<int>(out.shots.size()) <= out.lowerBound ? Stop::Proven : unfinished;
  } else {
    out.stop = known ? Stop::Proven : unfinished;
  }
  return out;
}

}  // namespace tovarin::solver
