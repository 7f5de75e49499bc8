// The tick with a drawing interface that does nothing, and loading the largest stage.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/heavy_scene.h"
#include "core/headless.h"
#include "stage/stage_loader.h"

namespace tovarin::bench {
namespace {

// The scene must be the same after the run as before it, or the ticks did different work.
bool SceneHeld(const Game& game) {
  const GameState& s = game.state();
  for (int k = 1; k <= kMaxBullets; ++k)
    if (s.bullets[k].alive != kTrue) return false;
  for (int i = 1; i <= kMaxObjects; ++i)
    if (s.objects[i].alive != kTrue || s.objects[i].hitPoints != 100) return false;
  return s.ammoLeft.number() == 1000 && s.stageRunning == kTrue;
}

void BM_HeavyTickNullPlayfield(benchmark::State& state) {
  NullPlayfield playfield;
  NullWindow window;
  auto game = std::make_unique<Game>(playfield, window);
  game->Load();
  SetUpHeavyScene(*game);
  for (auto _ : state) game->Tick();
  if (!SceneHeld(*game)) state.SkipWithError("the scene changed during the run");
}
BENCHMARK(BM_HeavyTickNullPlayfield);

// The stage file lives in the temporary folder, so it is read from the page cache.
const std::string& LargestStagePath() {
  static const std::string path = [] {
    const auto p = std::filesystem::temp_directory_path() / "tovarin-bench-largest.tvd";
    std::ofstream(p, std::ios::binary) << LargestStageText();
    return p.string();
  }();
  return path;
}

void BM_LoadLargestStage(benchmark::State& state) {
  const std::string& path = LargestStagePath();
  auto s = std::make_unique<GameState>();
  for (auto _ : state) {
    const auto failure = ReadStageFile(path, *s);
    if (failure) {
      state.SkipWithError(failure->Details().c_str());
      break;
    }
    benchmark::DoNotOptimize(s->objects[10].stepEnd);
  }
  if (s->objects[10].stepEnd != kMaxSteps + 1) state.SkipWithError("the largest stage did not load whole");
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_LoadLargestStage);

// The floor for the above: the same file's bytes read into memory, nothing else.
void BM_ReadLargestStageBytes(benchmark::State& state) {
  const std::string& path = LargestStagePath();
  // One bulk read of the whole file, the fastest plain way: a slower floor would flatter
  // the ratio.
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    std::string bytes(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    benchmark::DoNotOptimize(got);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_ReadLargestStageBytes);

// The loader's own work without the file: bytes already in memory.
void BM_LoadLargestStageFromMemory(benchmark::State& state) {
  const std::string text = LargestStageText();
  auto s = std::make_unique<GameState>();
  for (auto _ : state) {
    if (ReadStageBytes(text, *s)) {
      state.SkipWithError("the largest stage did not load");
      break;
    }
    benchmark::DoNotOptimize(s->objects[10].stepEnd);
  }
}
BENCHMARK(BM_LoadLargestStageFromMemory);

}  // namespace
}  // namespace tovarin::bench

BENCHMARK_MAIN();
