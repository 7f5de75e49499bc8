// Which sentence a solver's answer takes; the tables in solve_words_en.cpp and
// solve_words_ja.cpp say them.
#include "solver/solve_words.h"

#include <cstdio>

namespace tovarin::solver {

using Impossible = SolveOutcome::Impossible;
using Stop = SolveOutcome::Stop;

bool Unfinished(Stop stop) {
  return stop == Stop::TimeUp || stop == Stop::WorkUp || stop == Stop::MemoryUp || stop == Stop::Cancelled;
}

// Formats with one decimal through a 32-byte buffer, so 59.96 prints as "60.0" and 0.04 as "0.0".
std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

// "1+2, 3, 4": the sets of objects one bullet can reach at once.
std::string SolveWords::GroupList(const std::vector<std::uint16_t>& groups) const {
  // At most twelve groups are spelled out. With 15 groups the list ends in MoreGroups(3), which
  // the table appends straight after the last set.
  constexpr std::size_t kShown = 12;
  std::string list;
  for (std::size_t i = 0; i < groups.size() && i < kShown; ++i) {
    if (i > 0) list += ", ";
    std::string set;
    // Only bits 1 to 10 are read, each as its own number joined by "+": a group 0x16 (bits 1, 2
    // and 4) prints "1+2+4".
    for (int j = 1; j <= 10; ++j)
      if (groups[i] & (1u << j)) set += (set.empty() ? "" : "+") + std::to_string(j);
    list += set;
  }
  if (groups.size() > kShown) list += MoreGroups(static_cast<long long>(groups.size() - kShown));
  return list;
}

std::string SolveWords::WhyImpossible(const SolveOutcome& o) const {
  // Each reason passes only the fields it set: the object number, the room in shots, or the
  // ammunition, each against the lower bound or the horizon. None falls through to the empty
  // string.
  switch (o.impossible) {
    case Impossible::OutOfReach: return OutOfReach(o.unreachable, o.ticks);
    case Impossible::NoSlot: return NoSlot();
    case Impossible::NoRoom: return NoRoom(o.ticks, o.room, o.lowerBound);
    case Impossible::NoAmmo: return NoAmmo(o.ammo, o.lowerBound, o.ticks);
    case Impossible::None: break;
  }
  return {};
}

std::string SolveWords::ClearedOn(const SolveOutcome& o) const {
  // Reads the replay rather than the plan, so the tick and shot count are the ones the core
  // played.
  return ClearedOnTick(o.replay.clearTick, o.replay.shotsFired);
}

std::string SolveWords::MostDestroyed(const SolveOutcome& o, double seconds) const {
  const int destroyed = o.replay.destroyed;
  const int shots = o.replay.shotsFired;
  // The order matters. A proven maximum outranks the stop reason; only otherwise does a cut-short
  // search name its seconds, and a search that ran its course gives its count as a floor. When
  // nothing was destroyed, the Nothing sentences are chosen instead of a count of zero.
  if (o.mostProven) return MostProven(destroyed, o.objects, shots);
  if (Unfinished(o.stop)) {
    if (destroyed == 0) return NothingIn(SecondsText(seconds));
    return BestIn(SecondsText(seconds), destroyed, o.objects, shots);
  }
  if (destroyed == 0) return Nothing();
  return AtLeast(destroyed, o.objects, shots);
}

std::string SolveWords::Verdict(const SolveOutcome& o, const SolveLimits& limits, double seconds) const {
  // An impossibility found before searching outranks everything else. A proven clear is then
  // explained by the first bound that applies: no hits needed, the reachable groups, one object
  // per bullet, or hits per bullet with the co-hit shots.
  if (o.impossible != Impossible::None) return ProvenImpossible(WhyImpossible(o));
  if (o.cleared && o.stop == Stop::Proven) {
    if (o.hitsNeeded == 0) return NothingToHit();
    if (o.coverBound) return FewestByGroups(o.lowerBound, o.hitsNeeded, GroupList(o.groups));
    if (o.hitsPerBullet == 1) return FewestOneAtATime(o.hitsNeeded);
    return FewestByHitsPerBullet(o.lowerBound, o.hitsNeeded, o.hitsPerBullet, o.coHitShots);
  }
  std::string why;
  // Otherwise the stop reason is paired with the lower bound, and any stop not named here,
  // Exhausted among them, reads as every plan tried. MemoryUp shows bytes shifted right by 20, so
  // the default 512 << 20 reads as 512.
  switch (o.stop) {
    case Stop::TimeUp: why = TimeUp(SecondsText(seconds)); break;
    case Stop::WorkUp: why = WorkUp(limits.work); break;
    case Stop::MemoryUp: why = MemoryUp(static_cast<long long>(limits.bytes >> 20)); break;
    case Stop::Cancelled: why = CalledOff(SecondsText(seconds)); break;
    default: why = AllTried(); break;
  }
  const std::string bound = NoFewer(o.lowerBound);
  return o.cleared ? BestNotFewest(why, bound) : NoClear(why, bound);
}

std::string SolveWords::Extent(const SolveOutcome& o, int ticks) const {
  // How far a search cut short got depends on the machine, unless work was its limit.
  if (Unfinished(o.stop) && o.stop != Stop::WorkUp) return WithinSearched(ticks, o.nodes);
  return Within(ticks);
}

std::string SolveWords::Rejected(const SolveOutcome& o) const {
  return o.rejected > 0 ? RejectedPlans(o.rejected) : std::string();
}

std::string SolveWords::QuickNote(const SolveOutcome& o) const {
  // Checked in order: a clear found, then a proven impossibility, then the work limit reached, and
  // otherwise no hit rate at all.
  if (o.cleared)
    return o.stop == Stop::Proven ? QuickFewest(o.replay.results.hitRate, o.replay.shotsFired)
                                  : QuickFewestUndecided(o.replay.results.hitRate, o.replay.shotsFired);
  if (o.impossible != Impossible::None) return QuickImpossible(WhyImpossible(o));
  if (o.stop == Stop::WorkUp) return QuickUndecided();
  return QuickNone();
}

std::string SolveWords::QuickWarning(const SolveOutcome& o, int ticks) const {
  // A stage proven impossible is warned of in the stage maker's terms elsewhere.
  if (o.cleared || o.impossible != Impossible::None) return {};
  // A work-limited short search says only that it did not decide. Otherwise the warning reports
  // what its best plan destroyed.
  if (o.stop == Stop::WorkUp) return QuickUndecidedWarning();
  return QuickNoClear(ticks, o.replay.destroyed, o.objects);
}

}  // namespace tovarin::solver
