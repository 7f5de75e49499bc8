#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace tovarin::stagetool {

// tovarin-stage check FILE...: 0 when every file loads, 1 when one does not.
int RunCheck(const std::vector<std::string>& files, std::ostream& out);

}  // namespace tovarin::stagetool
