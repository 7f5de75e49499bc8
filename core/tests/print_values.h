/*
 * Gives gtest a PrintTo for LooseValue, found by argument-dependent lookup in tovarin, so failure
 * messages show empty, the number, quoted text or True/False.
 */
#pragma once
// Readable game values in test failure messages.
#include <ostream>

#include "core/loose_value.h"

namespace tovarin {

inline void PrintTo(const LooseValue& v, std::ostream* os) {
  switch (v.kind()) {
    case LooseValue::Kind::Empty: *os << "(empty)"; break;
    case LooseValue::Kind::Number: *os << v.number(); break;
    case LooseValue::Kind::Text: *os << '"' << v.text() << '"'; break;
    case LooseValue::Kind::Boolean: *os << (v.equalsTrue() ? "True" : "False"); break;
  }
}

}  // namespace tovarin
