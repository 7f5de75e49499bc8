#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "stage/stage_field_reader.h"

namespace tovarin::stagetool {

struct StageFile;
struct QuickSearch;

// tovarin-stage check FILE...: 0 when every file loads, 1 when one does not.
// `read`, when given, is what the (one) file held when it was read.
int RunCheck(const std::vector<std::string>& files, std::ostream& out, const StageFileContents* read = nullptr);

// tovarin-stage check --fix (-o FIXED | --in-place) FILE: writes the file with the one repair
// the loader offers made to its bytes (so its encoding and line ends stay as they are).
// 0 when a repair was written and the result loads; 1 when none was offered (or it needs a
// value only the maker can give, or the file loads as it is, or writing failed).
struct FixOptions {
  std::string file;
  std::string output;  // empty with inPlace
  bool inPlace = false;
};
int RunFix(const FixOptions& options, std::ostream& out, std::ostream& err);

// What check says about a stage that loaded but will not play as meant, each at its field,
// in file order (the short search's warning last). The language server says the same. Without
// `quick`, what needs the short search is left out (the server says the rest at once).
struct CheckWarning {
  FieldPosition at;
  std::string text;
};
std::vector<CheckWarning> CheckWarnings(const StageFile& f, std::int32_t shotsNeeded, const QuickSearch* quick);

// "shift by (2, -1) for 40 ticks": the motion one step makes.
std::string DescribeStep(const MotionStep& m);

}  // namespace tovarin::stagetool
