#pragma once
// A seeded randomized soak of the game core: generated stages (ordinary and
// extreme ones that still load), random keys, reloads mid-play and ticks run
// inside modal windows, with the game's invariants checked after every tick.
#include <cstdint>
#include <string>

namespace tovarin::soak {

struct SoakResult {
  bool ok = true;
  std::string failure;  // what broke, at which tick
  long long ticks = 0;  // ticks run, nested ones included
  int stages = 0;
  int clears = 0;
  int losses = 0;
};

SoakResult RunSoak(std::uint64_t seed, long long ticks);

}  // namespace tovarin::soak
