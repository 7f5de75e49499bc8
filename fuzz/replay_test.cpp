// Replays every kept fuzz input through the same check the fuzzer runs, so the ordinary
// test run guards what the fuzzer once found and the ground it covered.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/stage_fuzz_check.h"

namespace tovarin::fuzz {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  if (fs::is_directory(dir))
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ReplayAll(const fs::path& dir, std::size_t atLeast) {
  const auto files = FilesIn(dir);
  ASSERT_GE(files.size(), atLeast) << dir;
  for (const auto& file : files) EXPECT_EQ(CheckStageBytes(Bytes(file)), "") << file;
}

TEST(FuzzReplay, CorpusKeepsTheProperty) { ReplayAll(TOVARIN_FUZZ_DIR "/corpus", 10); }

TEST(FuzzReplay, RegressionsKeepTheProperty) { ReplayAll(TOVARIN_FUZZ_DIR "/regressions", 0); }

// The check must be able to fail, or the replays above prove nothing.
TEST(FuzzReplay, LoaderMessagesAreRecognisedExactly) {
  EXPECT_TRUE(IsLoaderMessage("ファイルがオープンできません"));
  EXPECT_TRUE(IsLoaderMessage("タイトル、弾数、オブジェクト数が変です"));
  EXPECT_TRUE(IsLoaderMessage(" 1番目のオブジェクトデータが異常です"));
  EXPECT_TRUE(IsLoaderMessage(" 11番目のオブジェクトデータが異常です"));
  EXPECT_FALSE(IsLoaderMessage("1番目のオブジェクトデータが異常です"));
  EXPECT_FALSE(IsLoaderMessage(" 0番目のオブジェクトデータが異常です"));
  EXPECT_FALSE(IsLoaderMessage(" 12番目のオブジェクトデータが異常です"));
  EXPECT_FALSE(IsLoaderMessage(""));
}

TEST(FuzzReplay, Utf8IsRecognisedExactly) {
  EXPECT_TRUE(IsUtf8(""));
  EXPECT_TRUE(IsUtf8("plain"));
  EXPECT_TRUE(IsUtf8("番目 \xEF\xBF\xBD \xF0\x9F\x8E\xAF"));
  EXPECT_FALSE(IsUtf8("\xE7\x95"));          // a character cut short at the end
  EXPECT_FALSE(IsUtf8("\xE7\x95x"));         // ... or in the middle
  EXPECT_FALSE(IsUtf8("\x81\x40"));          // code page 932, not converted
  EXPECT_FALSE(IsUtf8("\xC0\xAF"));          // overlong
  EXPECT_FALSE(IsUtf8("\xED\xA0\x80"));      // a surrogate
  EXPECT_FALSE(IsUtf8("\xF4\x90\x80\x80"));  // past U+10FFFF
}

TEST(FuzzReplay, PlayedStateIsInPlay) {
  const GameState& s = PlayedState();
  EXPECT_EQ(s.objectCount, 3);
  EXPECT_EQ(s.stageRunning, kTrue);
  EXPECT_TRUE(std::any_of(s.bullets.begin(), s.bullets.end(), [](const Bullet& b) { return b.alive == kTrue; }));
  EXPECT_NE(s.turretAngle, 90);
}

}  // namespace
}  // namespace tovarin::fuzz
