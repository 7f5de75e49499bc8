#pragma once
// The details the player sees for a stage file, as the File > Open command hands them to
// the message box.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/game.h"
#include "fakes.h"
#include "stage/stage_loader.h"

namespace tovarin::testing {

inline std::string DetailsBoxOf(const std::string& bytes) {
  const auto path = std::filesystem::temp_directory_path() / ("tovarin-details-" + std::to_string(::getpid()) + ".TVD");
  std::ofstream(path, std::ios::binary) << bytes;
  FakePlayfield playfield;
  FakeWindow window;
  Game game(playfield, window);
  game.Load();
  FakeChooser chooser("C", path.string());
  ChooserTags tags;
  OpenStage(game, window, chooser, tags);
  std::filesystem::remove(path);
  EXPECT_EQ(window.boxes.size(), 1u);
  return window.boxes.empty() ? std::string() : window.boxes[0].details;
}

}  // namespace tovarin::testing
