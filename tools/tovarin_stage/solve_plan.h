#pragma once
// Plan files: the holds that play a plan, one "--hold KEY:FROM-TO" a line, and the ticks
// the plan needs; the plans themselves and their replays are the solver's.
#include <optional>
#include <string>
#include <vector>

#include "simulate.h"
#include "solver/plan.h"

namespace tovarin::stagetool {

using solver::PlanHolds;
using solver::PlannedShot;
using solver::Replay;
using solver::ReplayPlan;

// "space:12-12", as --hold takes it.
std::string HoldText(const Hold& hold);

// The argument lines of a plan file: "--hold KEY:FROM-TO" (or just "KEY:FROM-TO"), one
// per line, and "--ticks N", the ticks the plan needs (simulate plays at least that
// many; the largest counts); blank lines and lines starting with # are skipped. Each
// entry is the KEY:FROM-TO text and its line number. On failure, the reason.
struct PlanLine {
  std::string hold;
  int line = 0;
};
std::optional<std::string> ReadPlanFile(const std::string& path, std::vector<PlanLine>& lines, int* ticks = nullptr);

}  // namespace tovarin::stagetool
