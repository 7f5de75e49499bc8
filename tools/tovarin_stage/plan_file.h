#pragma once
// Plan files in the tool's words: the reading and the lines themselves are the solver's
// (solver/plan_file.h); any fault is told here, naming the file.
#include <optional>
#include <string>
#include <vector>

#include "solver/plan_file.h"

namespace tovarin::stagetool {

using solver::kPlanLimit;
using solver::PlanWords;

// The lines of the plan at `path` that hold something. On failure, the reason, naming the file.
std::optional<std::string> ReadPlanWords(const std::string& path, std::vector<PlanWords>& lines);

// A fault of a plan line or of a --hold value, as the tool words it.
std::string PlanLineFaultText(const solver::PlanLineFault& fault);

}  // namespace tovarin::stagetool
