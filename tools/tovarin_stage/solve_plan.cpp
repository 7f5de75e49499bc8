#include "solve_plan.h"

#include <algorithm>
#include <charconv>
#include <fstream>

#include "core/game.h"
#include "tr.h"

namespace tovarin::stagetool {

std::string HoldText(const Hold& h) {
  const char* key = h.keyCode == kKeyLeft ? "left" : h.keyCode == kKeyRight ? "right" : "space";
  return std::string(key) + ':' + std::to_string(h.from) + '-' + std::to_string(h.to);
}

std::optional<std::string> ReadPlanFile(const std::string& path, std::vector<PlanLine>& lines, int* ticks) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Tr("Plan", "cannot read %1").arg(path).str();
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] == '#') continue;
    const auto last = text.find_last_not_of(" \t");
    std::string word = text.substr(first, last - first + 1);
    if (word.rfind("--hold", 0) == 0) {
      const auto value = word.find_first_not_of(" \t=", 6);
      if (value == 6 || value == std::string::npos)
        return path + ':' + std::to_string(number) + ": " + Tr("Plan", "--hold wants KEY:FROM-TO");
      word = word.substr(value);
    } else if (word.rfind("--ticks", 0) == 0) {
      const auto value = word.find_first_not_of(" \t=", 7);
      int n = 0;
      const char* end = word.data() + word.size();
      if (value == 7 || value == std::string::npos || std::from_chars(word.data() + value, end, n).ptr != end || n < 0 || n > 10000000)
        return path + ':' + std::to_string(number) + ": " + Tr("Plan", "--ticks wants a whole number from 0 to 10000000");
      if (ticks) *ticks = std::max(*ticks, n);
      continue;
    } else if (word[0] == '-') {
      return path + ':' + std::to_string(number) + ": " + Tr("Plan", "a plan holds only --hold and --ticks lines, not \"%1\"").arg(word);
    }
    lines.push_back({word, number});
  }
  return std::nullopt;
}

}  // namespace tovarin::stagetool
