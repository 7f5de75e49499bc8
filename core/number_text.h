#pragma once
// Texts of numbers as the game shows them.
#include <cstdint>
#include <string>

#include "loose_value.h"

namespace tovarin {

// Decimal digits with a leading blank for 0 or more, "-" for negative: " 30", "-3".
std::string NumberText(std::int64_t n);
// The same for a loosely typed value: a whole number with all its digits however large
// (" 1000000000000000"), a fraction with 15 significant digits (" 1.5", " .5"); empty
// reads as " 0", text as itself.
std::string NumberText(const LooseValue& v);
// The number pattern "###.#": one decimal place, rounded half away from zero on the
// value's decimal digits; no leading zero, the point always, the digit unless 0.
// 100 -> "100.", 66.666... -> "66.7", 0.5 -> ".5", 0 -> ".".
std::string FormatHitRate(double value);

}  // namespace tovarin
