#include "solver/model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "core/game.h"
#include "core/reach.h"
#include "solver/reach.h"

namespace tovarin::solver {

std::size_t AngleTable::Bytes() const {
  std::size_t n = sizeof(AngleTable) + (begin.capacity() + end.capacity() + coHitTicks.capacity() +
                                        multiTicks.capacity() + firstMultiTicks.capacity()) * sizeof(int) +
                  events.capacity() * sizeof(Event);
  for (const auto& f : fireTicks) n += f.capacity() * sizeof(int);
  return n;
}

Model::Model(const GameState& loaded, int ticks, Budget* budget)
    : horizon(ticks), margin_(TurnMargin(ticks)), budget_(budget) {
  count = PassCount(loaded.objectCount, kMaxObjects);
  slots = PassCount(loaded.bulletSlots, kMaxBullets);
  interval = loaded.fireInterval;
  speed = loaded.bulletSpeed;
  const double ammo = loaded.ammoLeft.number();
  ammoShots = (ammo < 0 || ammo != std::trunc(ammo)) ? -1 : static_cast<long long>(std::min(ammo, 1e15));
  const auto traced = TraceObjects(loaded, ticks, budget_);
  for (int j = 1; j <= count; ++j) {
    const StageObject& o = loaded.objects[j];
    hp[j] = o.hitPoints;
    need += std::max<int>(o.hitPoints, 1);
    paths[j] = traced[j].points;
    radius[j] = HitRadius(o.sprite);
  }
  reach_ = static_cast<long long>(horizon) + kDirections;
  empty_.begin.assign(horizon + 2, 0);
  empty_.end.assign(horizon + 2, 0);
  if (count > 0 && static_cast<int>(paths[1].size()) <= horizon) {
    // The time ran out while the objects were followed: nothing can be built on that.
    incomplete_ = true;
    return;
  }
  if (budget_) budget_->Take(static_cast<std::size_t>(count) * (horizon + 1) * sizeof(Point));
  // Two objects within reach of one bullet stand nearer each other than their radii
  // together: counting such neighbours bounds how many objects one bullet can hit.
  for (int t = 1; t <= horizon; ++t) {
    if ((t & 4095) == 0 && budget_ && budget_->Spent()) {
      incomplete_ = true;
      return;
    }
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
  tables_ = std::vector<std::atomic<const AngleTable*>>(2 * reach_ + 1);
}

void Model::Settle() {
  gap = std::max(interval + 1, 1);
  int most = 1;
  std::vector<char> co(horizon + 2, 0);
  std::bitset<1u << (kMaxObjects + 1)> seen;
  Mask inReach = 0, near = 0;
  for (int d = 0; d < kDirections; ++d) {
    const AngleTable& t = table(BaseAngle(d));
    seen |= t.groups;
    most = std::max(most, t.mostAtOnce);
    inReach |= t.inReach;
    near |= t.near;
    for (int tick : t.coHitTicks) co[tick] = 1;
  }
  perBullet = std::min(perBullet, most);
  groups.clear();
  for (std::size_t m = 1; m < seen.size(); ++m)
    if (seen[m]) groups.push_back(static_cast<Mask>(m));
  coHits.assign(horizon + 2, 0);
  for (int t = horizon; t >= 1; --t)
    coHits[t] = std::max(coHits[t + 1], co[t] ? 1 + coHits[std::min(t + gap, horizon + 1)] : 0);
  Mask all = 0;
  for (int j = 1; j <= count; ++j) all |= Bit(j);
  outOfReach = all & ~near;
  turnsOnly = all & near & ~inReach;
}

int Model::ShotsFrom(int t) const {
  const long long n = t > horizon ? 0 : (horizon - std::max(t, 1)) / gap + 1;
  return static_cast<int>(ammoShots >= 0 ? std::min(n, ammoShots) : n);
}

int Model::HitsToShots(int need, int mostOfOne, int from) const {
  if (need <= 0) return 0;
  return std::max({(need + perBullet - 1) / perBullet, need - CoHitsFrom(from) * (perBullet - 1), mostOfOne});
}

int Model::FewestShots(int need, int mostOfOne, int from, int shotsSoFar) const {
  const int f = HitsToShots(need, mostOfOne, from);
  if (f == 0) return 0;
  return Room(f, from, shotsSoFar) ? f : INT_MAX;
}

bool Model::Room(int shots, int from, int shotsSoFar) const {
  const long long left = ammoShots >= 0 ? ammoShots - shotsSoFar : LLONG_MAX;
  return shots <= 0 || (shots <= ShotsFrom(from) && shots <= left);
}

const AngleTable& Model::table(int angle, bool exact) {
  if (tables_.empty()) return empty_;  // never set up: see incomplete()
  if (!exact) {
    // The base angles run from 90 - 175 to 90 + 180, as the first shot's turns reach them.
    const int base = ((angle - 90 + 175) % 360 + 360) % 360 - 175 + 90;
    angle = base;
  }
  const long long index = (static_cast<long long>(angle) - 90) / kTurnStep + reach_;
  if (index < 0 || index >= static_cast<long long>(tables_.size())) return Spare(angle);
  const AngleTable* t = tables_[index].load(std::memory_order_acquire);
  if (t) return *t;
  return Keep(Build(angle), &tables_[index]);
}

const AngleTable& Model::Keep(std::unique_ptr<AngleTable> built, std::atomic<const AngleTable*>* slot) {
  if (!built) {
    incomplete_ = true;
    return empty_;
  }
  std::lock_guard lock(mutex_);
  if (const AngleTable* t = slot->load(std::memory_order_acquire)) return *t;
  owned_.push_back(std::move(built));
  slot->store(owned_.back().get(), std::memory_order_release);
  return *owned_.back();
}

// Angles beyond the turret's reach in the horizon (never asked for in practice).
const AngleTable& Model::Spare(int angle) {
  {
    std::lock_guard lock(mutex_);
    if (const auto it = spare_.find(angle); it != spare_.end()) return *it->second;
  }
  auto built = Build(angle);
  if (!built) {
    incomplete_ = true;
    return empty_;
  }
  std::lock_guard lock(mutex_);
  auto& t = spare_[angle];
  if (!t) t = std::move(built);
  return *t;
}

std::unique_ptr<AngleTable> Model::Build(int angle) {
  if (budget_ && budget_->Spent()) return nullptr;
  auto table = std::make_unique<AngleTable>();
  int retire = -1;
  // The bullet's places after each flight step, from the core's own firing and flight.
  const std::vector<Point> ray = BulletRay(speed, angle, horizon + 1, retire);
  table->retireAfter = retire < 0 ? kNever : retire;
  table->begin.assign(horizon + 2, 0);
  table->end.assign(horizon + 2, 0);
  if (speed == 0 && !ray.empty()) {
    Standing(ray, *table);
  } else if (!Flying(ray, *table)) {
    return nullptr;
  }
  for (auto& f : table->fireTicks) f.shrink_to_fit();
  table->events.shrink_to_fit();
  if (budget_ && !budget_->Take(table->Bytes())) return nullptr;
  return table;
}

// A bullet that never leaves the turret: one place, from its shot to the horizon, so
// every shot sees the same ticks from its own on.
void Model::Standing(const std::vector<Point>& ray, AngleTable& table) const {
  const Point b = ray[0];
  std::array<int, kMaxObjects + 1> last{};
  int lastMulti = 0, lastCo = 0;
  for (int tick = 1; tick <= horizon; ++tick) {
    Mask mask = 0, wideMask = 0;
    int near = 0;
    for (int j = 1; j <= count; ++j) {
      const double r = radius[j];
      if (r <= 0) continue;
      const Point o = paths[j][tick];
      const double d = CentreDistance(b.x, b.y, o.x, o.y);
      if (d < r) {
        mask |= Bit(j);
        last[j] = tick;
      }
      if (d < r + margin_) {
        ++near;
        wideMask |= Bit(j);
      }
    }
    // Each set near at once is a group; leaving out those surely hit earlier (as a
    // flying bullet's table does) would only make the groups smaller.
    if (wideMask) table.groups.set(wideMask);
    table.near |= wideMask;
    table.inReach |= mask;
    if (near >= 2) {
      lastCo = tick;
      table.mostAtOnce = std::max(table.mostAtOnce, near);
    }
    if (Count(mask) >= 2) lastMulti = tick;
    if (mask) table.events.push_back({tick, mask});
  }
  const int size = static_cast<int>(table.events.size());
  int e = 0;
  for (int t = 1; t <= horizon; ++t) {
    while (e < size && table.events[e].tick < t) ++e;
    table.begin[t] = e;
    table.end[t] = size;
  }
  table.begin[horizon + 1] = table.end[horizon + 1] = size;
  // Each list made at its size at once: no block given up on the way.
  for (int j = 1; j <= count; ++j) {
    table.fireTicks[j].resize(last[j]);
    std::iota(table.fireTicks[j].begin(), table.fireTicks[j].end(), 1);
  }
  table.multiTicks.resize(lastMulti);
  std::iota(table.multiTicks.begin(), table.multiTicks.end(), 1);
  table.coHitTicks.resize(lastCo);
  std::iota(table.coHitTicks.begin(), table.coHitTicks.end(), 1);
}

namespace {

struct Near {
  int t, s, j;
  bool exact, sure;
};

}  // namespace

// What building a flying bullet's table works in, kept for the next table built.
struct Model::Scratch {
  std::vector<Near> found, sorted;
  std::vector<int> at;
  // The table as it grows: only its finished copy, of exact sizes, is kept, so that the
  // blocks given up as its lists grow are not left as holes between the tables kept.
  AngleTable table;
  std::size_t counted = 0;  // bytes of it the budget holds
};

Model::~Model() = default;

namespace {

// Fire ticks whose meetings are gathered at once: the scratch stays a few megabytes
// whatever the horizon, while the steps shared by neighbouring windows stay few.
constexpr int kFireWindow = 4096;

}  // namespace

// A flying bullet: its places lie evenly along a line, so for each object and tick only
// the few steps around the object's projection onto that line can be near it.
bool Model::Flying(const std::vector<Point>& ray, AngleTable& table) {
  // Kept from table to table: the scratch would otherwise be given back and asked for
  // again for each of them. Its largest size so far counts against the memory limit.
  std::unique_ptr<Scratch> mine;
  {
    std::lock_guard lock(mutex_);
    if (!scratch_.empty()) {
      mine = std::move(scratch_.back());
      scratch_.pop_back();
    }
  }
  if (!mine) mine = std::make_unique<Scratch>();
  AngleTable& work = mine->table;
  work.retireAfter = table.retireAfter;
  work.begin.assign(table.begin.size(), 0);
  work.end.assign(table.end.size(), 0);
  work.events.clear();
  for (auto& f : work.fireTicks) f.clear();
  work.coHitTicks.clear();
  work.multiTicks.clear();
  work.firstMultiTicks.clear();
  work.mostAtOnce = 1;
  work.inReach = work.near = 0;
  work.groups.reset();
  const bool built = Flying(ray, work, *mine);
  if (built) table = work;  // each list copied at its exact size
  std::lock_guard lock(mutex_);
  scratch_.push_back(std::move(mine));
  return built;
}

bool Model::Flying(const std::vector<Point>& ray, AngleTable& table, Scratch& scratch) {
  auto& [found, sorted, at, work, counted] = scratch;
  const int n = static_cast<int>(ray.size());
  double ux = 0, uy = 0, len2 = 0;
  if (n >= 2) {
    ux = (double{ray[n - 1].x} - ray[0].x) / (n - 1);
    uy = (double{ray[n - 1].y} - ray[0].y) / (n - 1);
    len2 = ux * ux + uy * uy;
  }
  const double len = std::sqrt(len2);
  std::size_t i = 0;
  for (int first = 1; first <= horizon; first += kFireWindow) {
    // The meetings of the shots fired on ticks first..last, from the ticks they can happen on.
    const int last = std::min(horizon, first + kFireWindow - 1);
    found.clear();
    for (int j = 1; j <= count; ++j) {
      const double r = radius[j];
      if (r <= 0) continue;
      const double wide = r + margin_;
      const int lastTick = static_cast<int>(std::min<long long>(horizon, static_cast<long long>(last) + n - 1));
      for (int tick = first; tick <= lastTick; ++tick) {
        if ((tick & 4095) == 0 && budget_ && budget_->Spent()) return false;
        const Point o = paths[j][tick];
        int lo = std::max(0, tick - last), hi = std::min(n - 1, tick - first);
        if (len > 1e-3) {
          const double ox = double{o.x} - ray[0].x, oy = double{o.y} - ray[0].y;
          // Far off the line, nowhere near any of its places (a pixel spares the rounding).
          if (std::abs(ox * uy - oy * ux) / len > wide + 1.0) continue;
          const double along = (ox * ux + oy * uy) / len2;
          const double span = wide / len + 2.0;
          if (!(along + span >= lo) || !(along - span <= hi)) continue;
          lo = std::max(lo, static_cast<int>(std::floor(along - span)));
          hi = std::min(hi, static_cast<int>(std::ceil(along + span)));
        }
        for (int s = lo; s <= hi; ++s) {
          const Point b = ray[s];
          if (!(std::abs(double{b.x} - o.x) < wide && std::abs(double{b.y} - o.y) < wide)) continue;
          // The game's own distance and radius: the tables say what its hit phase would.
          const double d = CentreDistance(b.x, b.y, o.x, o.y);
          if (d < wide) found.push_back({tick - s, s, j, d < r, d < r - margin_});
        }
      }
    }
    // In order of fire tick (counted into place), then of flight step and object.
    at.assign(last - first + 2, 0);
    for (const Near& f : found) ++at[f.t - first + 1];
    for (int t = 1; t <= last - first + 1; ++t) at[t] += at[t - 1];
    sorted.resize(found.size());
    for (const Near& f : found) sorted[at[f.t - first]++] = f;
    found.swap(sorted);
    const std::size_t bytes =
        (found.capacity() + sorted.capacity()) * sizeof(Near) + at.capacity() * sizeof(int) + table.Bytes();
    if (budget_ && bytes > counted) {
      if (!budget_->Take(bytes - counted)) return false;
      counted = bytes;
    }
    for (std::size_t a = 0; a < found.size();) {
      std::size_t b = a;
      while (b < found.size() && found[b].t == found[a].t) ++b;
      std::sort(found.begin() + a, found.begin() + b,
                [](const Near& x, const Near& y) { return x.s != y.s ? x.s < y.s : x.j < y.j; });
      a = b;
    }
    i = 0;
    for (int t = first; t <= last; ++t) {
      table.begin[t] = static_cast<int>(table.events.size());
      // Objects surely within reach earlier in the flight: if alive, they would have
      // taken the bullet then, so it can only reach the others later on.
      Mask sureSoFar = 0;
      while (i < found.size() && found[i].t == t) {
        const int s = found[i].s;
        Mask mask = 0, wideMask = 0, sureMask = 0;
        int near = 0;
        for (; i < found.size() && found[i].t == t && found[i].s == s; ++i) {
          const Near& f = found[i];
          if (f.exact) mask |= Bit(f.j);
          if (f.sure) sureMask |= Bit(f.j);
          ++near;
          wideMask |= Bit(f.j);
        }
        if (const Mask group = wideMask & ~sureSoFar) table.groups.set(group);
        table.near |= wideMask;
        sureSoFar |= sureMask;
        if (near >= 2) {
          if (table.coHitTicks.empty() || table.coHitTicks.back() != t) table.coHitTicks.push_back(t);
          table.mostAtOnce = std::max(table.mostAtOnce, near);
        }
        if (mask) {
          table.inReach |= mask;
          table.events.push_back({t + s, mask});
          if (Count(mask) >= 2 && (table.multiTicks.empty() || table.multiTicks.back() != t))
            table.multiTicks.push_back(t);
          for (int j = 1; j <= count; ++j)
            if (mask & Bit(j)) {
              auto& f = table.fireTicks[j];
              if (f.empty() || f.back() != t) f.push_back(t);
            }
        }
      }
      table.end[t] = static_cast<int>(table.events.size());
      if (table.end[t] > table.begin[t] && Count(table.events[table.begin[t]].mask) >= 2)
        table.firstMultiTicks.push_back(t);
    }
  }
  table.begin[horizon + 1] = table.end[horizon + 1] = static_cast<int>(table.events.size());
  return true;
}

Node Root(const Model& model) {
  Node root;
  root.hp = model.hp;
  for (int j = 1; j <= model.count; ++j) root.alive |= Bit(j);
  return root;
}

unsigned Future::aliveBefore(int tick) const {
  unsigned a = alive.front().second;
  for (const auto& [t, m] : alive) {
    if (t >= tick) break;
    a = m;
  }
  return a;
}

Future FutureOf(const Node& node) {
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

Node Shoot(Model& model, const Node& node, int tick, int angle, bool exact) {
  Node child = node;
  Advance(child, tick - 1, nullptr);
  int slot = model.slots;
  for (auto it = child.flights.rbegin(); it != child.flights.rend() && it->slot == slot; ++it) --slot;
  const AngleTable& table = model.table(angle, exact);
  const Flight f{slot, table.retireAfter >= kNever ? kNever : tick + table.retireAfter, &table, table.begin[tick],
                 table.end[tick]};
  child.flights.insert(std::upper_bound(child.flights.begin(), child.flights.end(), f,
                                        [](const Flight& a, const Flight& b) { return a.slot < b.slot; }),
                       f);
  child.lastShot = tick;
  child.angle = angle;
  child.plan.push_back({tick, angle});
  Advance(child, tick, nullptr);
  return child;
}

}  // namespace tovarin::solver
