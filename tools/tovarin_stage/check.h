#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "stage/stage_field_reader.h"

namespace tovarin::stagetool {

// tovarin-stage check FILE...: 0 when every file loads, 1 when one does not.
// `read`, when given, is what the (one) file held when it was read.
int RunCheck(const std::vector<std::string>& files, std::ostream& out, const StageFileContents* read = nullptr);

}  // namespace tovarin::stagetool
