#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "stage/stage_field_reader.h"

namespace tovarin::stagetool {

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

}  // namespace tovarin::stagetool
