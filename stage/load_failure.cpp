#include "stage/load_failure.h"

namespace tovarin {

std::string LoadFailure::Details() const {
  if (line <= 0) return "The stage file could not be opened: expected " + expected + ", found " + found + ".";
  return "Line " + std::to_string(line) + ", column " + std::to_string(column) + " (" + field +
         "): expected " + expected + ", found " + found + ".";
}

}  // namespace tovarin
