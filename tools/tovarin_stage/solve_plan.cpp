#include "solve_plan.h"

#include "core/game.h"

namespace tovarin::stagetool {

std::string HoldText(const Hold& h) {
  const char* key = h.keyCode == kKeyLeft ? "left" : h.keyCode == kKeyRight ? "right" : "space";
  return std::string(key) + ':' + std::to_string(h.from) + '-' + std::to_string(h.to);
}

}  // namespace tovarin::stagetool
