#pragma once
// Small stages for the solver's tests, written as stage files and read by the game's
// own loader, so that the state is exactly what the game would start from.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "solver/trace.h"
#include "stage/stage_loader.h"

namespace tovarin::solver {

struct StillObject {
  int sprite = 1;  // 1 to 6, as a stage file numbers them
  int hitPoints = 1;
  int x = 200, y = 100;
};

// A stage of still objects: title, ammunition, slots, fire interval, bullet speed.
inline std::string StillStage(int ammo, int slots, int interval, int speed, const std::vector<StillObject>& objects) {
  std::string s = "Test\n" + std::to_string(ammo) + "\n" + std::to_string(slots) + "\n" + std::to_string(interval) +
                  "\n" + std::to_string(speed) + "\n" + std::to_string(objects.size()) + "\n";
  for (const StillObject& o : objects)
    s += std::to_string(o.sprite) + "," + std::to_string(o.hitPoints) + "," + std::to_string(o.x) + "," +
         std::to_string(o.y) + "\n4\n";
  return s + "Perfect\n100\nGood\n80\nFair\n60\nPoor\n40\nBad\n";
}

inline GameState Loaded(const std::string& text) {
  char path[] = "/tmp/tovarin-solver-test-XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  close(fd);
  std::ofstream(path, std::ios::binary) << text;
  UnseenGame fresh;
  GameState state = fresh.game.state();
  const auto failure = ReadStageFile(path, state);
  std::remove(path);
  EXPECT_FALSE(failure.has_value()) << (failure ? failure->message : "");
  return state;
}

}  // namespace tovarin::solver
