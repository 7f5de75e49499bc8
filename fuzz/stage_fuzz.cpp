// libFuzzer entry: every input must keep the stage file property (see stage_fuzz_check.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/stage_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault =
      tovarin::fuzz::CheckStageBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!fault.empty()) {
    std::fprintf(stderr, "stage fuzz check failed: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
