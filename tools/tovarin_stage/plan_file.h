#pragma once
// Reading a plan file: the options it holds, one line at a time, as words. A plan is a
// regular file of at most kPlanLimit bytes; anything else, and any read error, is told
// with the file's name.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tovarin::stagetool {

// Larger than any plan the tool writes by far (one hold line per shot).
inline constexpr std::size_t kPlanLimit = 1 << 20;

struct PlanWords {
  int line = 0;  // from 1
  std::vector<std::string> words;
};

// The lines of the plan at `path` that hold something, split at blanks; blank lines and
// lines starting with # are left out. On failure, the reason, naming the file.
std::optional<std::string> ReadPlanWords(const std::string& path, std::vector<PlanWords>& lines);

}  // namespace tovarin::stagetool
