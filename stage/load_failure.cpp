#include "stage/load_failure.h"

namespace tovarin {

namespace {

std::string Where(const FieldSeen& f) {
  return "line " + std::to_string(f.line) + ", column " + std::to_string(f.column);
}

// "sprite type 3, hit points 60; step 1: kind 2, paramX 0; …; step 7: kind -2"
std::string Values(const std::vector<FieldSeen>& fields) {
  std::string out;
  int step = 0;
  for (const FieldSeen& f : fields) {
    if (!out.empty()) out += f.step != step ? "; " : ", ";
    if (f.step != step) {
      if (f.step > step + 1) out += "…; ";
      out += "step " + std::to_string(f.step) + ": ";
      step = f.step;
    }
    out += f.name + " " + f.value;
  }
  return out;
}

std::string Records(int n) {
  if (n == 0) return "no object record comes";
  return "only " + std::to_string(n) + (n == 1 ? " object record comes" : " object records come");
}

}  // namespace

std::vector<std::string> LoadFailure::Hints() const {
  std::vector<std::string> hints;
  const std::string count = "the object count at " + Where(objectCount) + " is " + objectCount.value;
  const std::string due = "object " + std::to_string(objectDue);
  switch (countCause) {
    case CountCause::None:
      break;
    case CountCause::MoreThanTen:
      hints.push_back(count + ": a stage holds at most 10 objects, so " + due + " has no place");
      break;
    case CountCause::FileEnds:
      hints.push_back("the file ends where " + due + " was due (" + Where(objectAt) + "): " + count + ", but " +
                      Records(objectDue - 1) + " before the end");
      break;
    case CountCause::RatingTableFollows:
      hints.push_back("what follows from " + Where(objectAt) + ", where " + due +
                      " was due, reads as the rating table: " + count + ", but " + Records(objectDue - 1) +
                      " before it");
      break;
  }
  if (!readSoFar.empty()) hints.push_back("values read for " + record + " so far: " + Values(readSoFar));
  if (!headRead.empty()) hints.push_back("the head was read as: " + Values(headRead));
  return hints;
}

std::string LoadFailure::Details() const {
  std::string out;
  if (line <= 0) {
    out = "The stage file could not be opened: expected " + expected + ", found " + found + ".";
  } else {
    out = "Line " + std::to_string(line) + ", column " + std::to_string(column) + " (" + field + "): expected " +
          expected + ", found " + found + ".";
  }
  for (const std::string& hint : Hints()) out += "\nHint: " + hint + ".";
  return out;
}

}  // namespace tovarin
