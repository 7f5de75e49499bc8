#pragma once
// A lower bound on the shots a stage needs, from which objects one bullet can hit at once.
//
// A bullet takes one hit point from every object within reach on the tick it hits, so
// every shot of a clear takes at most one from each object of some group: a set of
// objects that stand within reach of one place a bullet passes, on one tick. The fewest
// groups (each usable again and again) that together take every hit point still needed
// is a bound no clear can beat, whatever the timing, turning and slots allow.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "solver/budget.h"

namespace tovarin::solver {

constexpr int kCoverObjects = 10;

class CoverBound {
 public:
  using Mask = std::uint16_t;  // bit j: object j (1 to 10)
  using Need = std::array<int, kCoverObjects + 1>;  // [j]: hits object j still needs

  // Groups that are part of another group are dropped: the larger one does as much.
  // What it remembers counts against `budget`, when given; when that has no room left,
  // it forgets and works on, each answer the same as ever.
  explicit CoverBound(std::vector<Mask> groups, Budget* budget = nullptr);
  ~CoverBound();
  CoverBound(const CoverBound&) = delete;
  CoverBound& operator=(const CoverBound&) = delete;

  // The fewest groups that take every hit in `need`, or -1 when that takes more than
  // `work` steps to settle (the same for the same need, whatever was asked before) (the caller then has only its simpler bounds). An object no
  // group holds cannot be hit at all: the answer is then kNone.
  int Fewest(const Need& need, long long work);

  static constexpr int kNone = 1 << 20;

  const std::vector<Mask>& groups() const { return groups_; }
  int largest() const { return largest_; }

 private:
  bool Within(const Need& need, int shots, long long& work);
  int Simple(const Need& need) const;
  static std::uint64_t Key(const Need& need);
  // Brings what the budget holds for the two memories to what they take now; false
  // when the budget has no room for their growth.
  bool Recount();
  // Empties both memories, giving their bytes back.
  void Forget();

  std::vector<Mask> groups_;
  std::array<std::vector<Mask>, kCoverObjects + 1> holding_;  // [j]: the groups with j
  int largest_ = 0;
  // Within one need's working out: need → the most shots known not to be enough.
  // Forgetting it costs work, never soundness.
  std::unordered_map<std::uint64_t, int> notEnough_;
  // Need → its answer (each need capped at 63).
  std::unordered_map<std::uint64_t, int> answers_;
  Budget* budget_;
  std::size_t counted_ = 0;  // bytes of the two memories the budget holds
};

}  // namespace tovarin::solver
