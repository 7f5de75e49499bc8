#pragma once
// How the tool writes values: numbers as short as they read back exactly, texts from
// stage files in double quotes with anything that would break a line escaped.
#include <string>

#include "core/loose_value.h"

namespace tovarin::stagetool {

// Shortest text that reads back as the same value, in plain digits from 1e-6 up to
// 1e21: 60, -2.5, 0.1, 1000000; 1e+21 and 1e-07 beyond.
std::string Num(double v);
std::string Num(float v);
// A loose value as a stage maker wrote it: a number, "(empty)" or the quoted text.
std::string Loose(const LooseValue& v);
// In double quotes; \ " and control characters escaped (\n, \r, \t, \xNN).
std::string Quote(const std::string& s);

}  // namespace tovarin::stagetool
