#pragma once
// Whether an object can come within reach of a bullet at all, with the same allowance
// for rounding as the search: no verdict of "out of reach" that a direction some whole
// turns away could break.
#include <optional>

#include "solver/trace.h"

namespace tovarin::solver {

// A direction a whole number of turns from a base direction flies a path rotated by
// rounding only (DegToRad is not exactly pi/180: about 1.07e-7 rad a turn, under 9e-7 px
// a tick of turning at the playfield's far corners), plus what single-precision flight
// adds: within `ticks` ticks, well under this distance from the base direction's path.
inline double TurnMargin(int ticks) { return 0.05 + 1.2e-6 * ticks; }

// The first tick of the path at which the object stands within `radius` + `margin` of
// some place a bullet of `rays` passes: whether a shot timed right might hit it there.
std::optional<int> FirstTickNear(const ObjectPath& path, double radius, double margin, const Rays& rays);

}  // namespace tovarin::solver
