// Runs the fuzz entry point once on every file named on the command line (folders: on
// every file in them), for compilers without libFuzzer:
//   tovarin_stage_fuzz INPUT...
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

// The entry is declared here rather than included, and it aborts the process on any failed check.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool Run(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The result is ignored because a failed check aborts inside the call, so returning means the
  // input passed.
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s INPUT...\n", argv[0]);
    return 2;
  }
  int runs = 0;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path arg(argv[i]);
    std::error_code error;
    // With an error_code, is_directory returns false instead of throwing, so a path it cannot
    // inspect goes to Run as a file.
    if (std::filesystem::is_directory(arg, error)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(arg, error))
        if (entry.is_regular_file()) files.push_back(entry.path());
      if (error) {
        std::fprintf(stderr, "cannot list %s: %s\n", argv[i], error.message().c_str());
        ok = false;
      }
      for (const auto& file : files) {
        // Run comes before && so that later files still run after a failure.
        ok = Run(file) && ok;
        ++runs;
      }
    } else {
      ok = Run(arg) && ok;
      ++runs;
    }
  }
  std::fprintf(stderr, "%d inputs run\n", runs);
  // Exit 1 means some input could not be read or listed.
  return ok ? 0 : 1;
}
