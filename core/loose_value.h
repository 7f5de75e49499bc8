#pragma once
// A loosely typed value: empty, a number, a text or a Boolean.
// Empty counts as 0 in arithmetic and in comparisons with numbers and is
// never equal to True. Booleans count as -1 (True) and 0 (False) in arithmetic.
#include <string>

namespace tovarin {

class LooseValue {
 public:
  enum class Kind { Empty, Number, Text, Boolean };

  LooseValue() = default;
  static LooseValue Number(double v) { return LooseValue(Kind::Number, v, {}); }
  static LooseValue Text(std::string t) { return LooseValue(Kind::Text, 0.0, std::move(t)); }
  static LooseValue Boolean(bool b) { return LooseValue(Kind::Boolean, b ? -1.0 : 0.0, {}); }

  Kind kind() const { return kind_; }
  bool isEmpty() const { return kind_ == Kind::Empty; }
  bool isNumber() const { return kind_ == Kind::Number; }
  bool isText() const { return kind_ == Kind::Text; }
  bool isBoolean() const { return kind_ == Kind::Boolean; }

  // The value in arithmetic: empty 0, True -1, False 0, a number itself.
  // Text has no numeric value here; callers that may hold text check first.
  double number() const { return number_; }
  const std::string& text() const { return text_; }

  // "= True": only a Boolean True or a number -1 equal True; empty never does.
  bool equalsTrue() const {
    return (kind_ == Kind::Boolean || kind_ == Kind::Number) && number_ == -1.0;
  }
  // "= 0" / "<> 0" with empty counting as 0.
  bool isZero() const { return kind_ != Kind::Text && number_ == 0.0; }

  // Adding or subtracting keeps a number a number (empty becomes a number).
  LooseValue plus(double d) const { return Number(number_ + d); }

  friend bool operator==(const LooseValue&, const LooseValue&) = default;

 private:
  LooseValue(Kind k, double v, std::string t) : kind_(k), number_(v), text_(std::move(t)) {}
  Kind kind_ = Kind::Empty;
  double number_ = 0.0;
  std::string text_;
};

}  // namespace tovarin
