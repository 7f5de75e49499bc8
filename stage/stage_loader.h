#pragma once
// The stage loader: reads a stage file into the game state, all or nothing, and the
// File > Open command around it.
#include <optional>
#include <string>
#include <string_view>

#include "core/game_state.h"
#include "stage/load_failure.h"

namespace tovarin {

class Game;
class Window;
class StageChooser;
struct ChooserTags;

inline constexpr const char* kOpenFailedMessage = "ファイルがオープンできません";
inline constexpr const char* kHeadFailedMessage = "タイトル、弾数、オブジェクト数が変です";
inline constexpr const char* kObjectFailedSuffix = "番目のオブジェクトデータが異常です";

// Reads a whole stage into `state`. On success every field the file gives is written and
// everything else (bullets, turret, steps beyond a list, objects above the count) is kept;
// on failure `state` is exactly as before. Does not start the stage.
std::optional<LoadFailure> ReadStageFile(const std::string& path, GameState& state);
std::optional<LoadFailure> ReadStageBytes(std::string_view bytes, GameState& state);

// Reads the stage at `path` into the game and, when the whole file was read, starts it
// with Shokika (exactly once). On failure the game is unchanged.
std::optional<LoadFailure> LoadStage(Game& game, const std::string& path);

// The File > Open command: shows the chooser; unless it was cancelled ("NC"), loads the
// chosen file and reports a failure in a message box (OK only, no icon).
void OpenStage(Game& game, Window& window, StageChooser& chooser, ChooserTags& tags);

}  // namespace tovarin
