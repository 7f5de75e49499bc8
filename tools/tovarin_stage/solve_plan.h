#pragma once
// Plans as the tool writes them: the holds that play a plan, one "--hold KEY:FROM-TO" a
// line, and the ticks the plan needs; the plans themselves and their replays are the solver's.
#include <string>
#include <vector>

#include "simulate.h"
#include "solver/plan.h"
#include "solver/plan_file.h"

namespace tovarin::stagetool {

using solver::PlanHolds;
using solver::PlannedShot;
using solver::Replay;
using solver::ReplayPlan;

using solver::HoldText;

}  // namespace tovarin::stagetool
