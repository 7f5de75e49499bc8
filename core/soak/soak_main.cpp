// tovarin_soak [--seed N] [--ticks N] [--runs N]: the long soak, run by scripts/soak.sh.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/soak/soak.h"

int main(int argc, char** argv) {
  unsigned long long seed = 1;
  long long ticks = 1000000;
  int runs = 1;
  // Arguments are read as flag-value pairs; a lone trailing argument is ignored, and an unknown
  // flag prints usage and exits with 2.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
    else if (!std::strcmp(argv[i], "--ticks")) ticks = std::strtoll(argv[i + 1], nullptr, 10);
    else if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
    else {
      std::fprintf(stderr, "usage: %s [--seed N] [--ticks N] [--runs N]\n", argv[0]);
      return 2;
    }
  }
  int failed = 0;
  // Runs use consecutive seeds: --seed 5 --runs 3 tries 5, 6 and 7; the exit code is 1 if any
  // failed.
  for (int r = 0; r < runs; ++r, ++seed) {
    auto result = tovarin::soak::RunSoak(seed, ticks);
    std::printf("seed %llu: %lld ticks, %d stages, %d cleared, %d lost: %s\n", seed, result.ticks, result.stages,
                result.clears, result.losses, result.ok ? "ok" : result.failure.c_str());
    if (!result.ok) ++failed;
  }
  return failed ? 1 : 0;
}
