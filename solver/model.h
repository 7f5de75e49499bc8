#pragma once
// The solver's model of a stage: the objects' motion does not depend on the player, only
// their destruction does, and a bullet's path depends only on the tick and the angle it
// leaves at. So the core is asked once for every object's path and for the path of a
// bullet at each angle, and a shot's fate is looked up in tables built from them.
#include <array>
#include <atomic>
#include <bitset>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/game_state.h"
#include "solver/budget.h"
#include "solver/trace.h"

namespace tovarin::solver {

constexpr int kNever = INT_MAX / 2;

using Mask = std::uint16_t;  // bit j: object j (1 to 10)
inline Mask Bit(int j) { return static_cast<Mask>(1u << j); }
// Objects in a mask, by table: without a popcount instruction in the baseline x86-64
// the library call costs more than the lookups around it.
inline int Count(unsigned mask) {
  static constexpr auto kCounts = [] {
    std::array<std::uint8_t, 1u << (kMaxObjects + 1)> c{};
    for (unsigned m = 1; m < c.size(); ++m) c[m] = static_cast<std::uint8_t>(c[m >> 1] + (m & 1));
    return c;
  }();
  return kCounts[mask & ((1u << (kMaxObjects + 1)) - 1)];
}

struct Event {
  int tick;
  Mask mask;  // the objects within reach of the bullet at that tick
};

// Everything about a bullet leaving at one turret angle.
struct AngleTable {
  int retireAfter = kNever;  // ticks from its shot to the tick the flight takes it out of play
  // [t]: its events when shot on tick t are events[begin[t]..end[t]), in order of time.
  std::vector<int> begin, end;
  std::vector<Event> events;
  std::array<std::vector<int>, kMaxObjects + 1> fireTicks;  // ticks whose shot comes within reach of j
  // Fire ticks whose bullet comes near two objects or more at once (within a margin
  // that covers the same direction a whole number of turns away), and the most at once.
  std::vector<int> coHitTicks;
  // Fire ticks whose bullet comes within reach of two objects or more at once.
  std::vector<int> multiTicks;
  // Of those, the ticks whose bullet meets two objects or more at its first hit while
  // every object is alive: the shots through two at once, without the many whose bullet
  // meets one of them a step earlier.
  std::vector<int> firstMultiTicks;
  int mostAtOnce = 1;
  Mask inReach = 0;  // objects some shot of this angle comes within reach of
  Mask near = 0;     // the same within the margin
  // [m]: some tick has the objects of m, and no others, near the bullet (with the
  // margin), none of them surely within reach of it earlier in its flight.
  std::bitset<1u << (kMaxObjects + 1)> groups;

  std::size_t Bytes() const;
};

class Model {
 public:
  // `budget`, when given, is checked while tables are built: once it is spent, tables
  // not yet built come back empty and incomplete() says so.
  Model(const GameState& loaded, int ticks, Budget* budget = nullptr);
  ~Model();

  static int BaseAngle(int d) { return 90 + (d <= kDirections / 2 ? d : d - kDirections) * kTurnStep; }

  // Once the tables of the directions nearest the start are built: how many objects one
  // bullet can hit at once, and from each tick on how many shots can hit more than one.
  void Settle();
  int CoHitsFrom(int t) const { return t > horizon ? 0 : coHits[std::max(t, 1)]; }
  int ShotsFrom(int t) const;
  // The fewest shots from tick `from` on that take `need` hits, or INT_MAX for none.
  // Each shot takes at most one hit point from each object, and from all of them at most
  // perBullet, or one where it can hit only one.
  int HitsToShots(int need, int mostOfOne, int from) const;
  int FewestShots(int need, int mostOfOne, int from, int shotsSoFar) const;
  // Whether the ticks from `from` on and the ammunition left allow `shots` more shots.
  bool Room(int shots, int from, int shotsSoFar) const;

  // The table of a direction, shared by all angles whole turns apart: they differ by
  // rounding only, and every plan is played through the core before it counts. `exact`:
  // the angle's own table, for the shots that only that rounding lets hit. Lock-free
  // once built: every angle the turret can reach has its own entry.
  const AngleTable& table(int angle, bool exact = false);
  bool incomplete() const { return incomplete_.load(); }
  // A direction a whole number of turns away differs by rounding only: well under this.
  double margin() const { return margin_; }

  int horizon;
  int count = 0;
  int slots = 0;
  int interval = 0;
  std::int16_t speed = 0;
  long long ammoShots = -1;  // -1: never runs out
  int need = 0;
  int perBullet = 1;
  int gap = 1;               // least ticks between two shots
  std::vector<Mask> groups;  // the sets of objects one bullet can be near at once
  std::vector<int> coHits;   // [t]: most shots from tick t on that can hit two objects or more
  Mask outOfReach = 0;       // objects no base direction comes near, even with the margin
  Mask turnsOnly = 0;        // objects only near misses of the base directions can reach
  std::array<int, kMaxObjects + 1> hp{};
  std::array<double, kMaxObjects + 1> radius{};
  std::array<std::vector<Point>, kMaxObjects + 1> paths;

 private:
  std::unique_ptr<AngleTable> Build(int angle);
  void Standing(const std::vector<Point>& ray, AngleTable& table) const;
  struct Scratch;
  bool Flying(const std::vector<Point>& ray, AngleTable& table);
  bool Flying(const std::vector<Point>& ray, AngleTable& table, Scratch& scratch);
  const AngleTable& Spare(int angle);
  const AngleTable& Keep(std::unique_ptr<AngleTable> built, std::atomic<const AngleTable*>* slot);

  double margin_;
  Budget* budget_;
  std::atomic<bool> incomplete_{false};
  long long reach_;
  std::vector<std::atomic<const AngleTable*>> tables_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<AngleTable>> owned_;
  std::unordered_map<int, std::unique_ptr<AngleTable>> spare_;
  AngleTable empty_;
  std::vector<std::unique_ptr<Scratch>> scratch_;  // free for the next table built
};

struct Flight {
  int slot;
  int retire;  // the tick the flight takes it out of play when it hits nothing
  const AngleTable* table;
  int ev, evEnd;
};

// One point of the search: the ticks played, the objects left and the bullets in flight.
struct PlannedShot {
  int tick = 0;   // the tick it leaves on
  int angle = 0;  // the turret angle it leaves at
  friend bool operator==(const PlannedShot&, const PlannedShot&) = default;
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

// The node at the stage's start.
Node Root(const Model& model);

// What happens after a node when no further shot is fired.
struct Future {
  std::vector<std::pair<int, unsigned>> alive;  // (tick, alive after its hits), from the node on
  std::vector<int> ends;                        // the tick each bullet in flight leaves play
  unsigned finalAlive = 0;
  int clearTick = 0;

  unsigned aliveBefore(int tick) const;
};
Future FutureOf(const Node& node);

// Plays the ticks after node.now up to `upto` as the tables say, recording in `future`.
void Advance(Node& node, int upto, Future* future);

// The node after firing at `angle` on tick `tick` (on or after node.now + 1; the turn
// and the slots allowing it): the ticks before played, the shot's own tick included.
// `exact`: as Model::table takes it.
Node Shoot(Model& model, const Node& node, int tick, int angle, bool exact = false);

}  // namespace tovarin::solver
