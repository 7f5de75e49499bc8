#pragma once
// The stage loader: reads a stage file into the game state, all or nothing, and the
// File > Open command around it.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/game_state.h"
#include "stage/load_failure.h"
#include "stage/stage_field_reader.h"

namespace tovarin {

class Game;
class Window;
class StageChooser;
struct ChooserTags;

inline constexpr const char* kOpenFailedMessage = "ファイルがオープンできません";
inline constexpr const char* kHeadFailedMessage = "タイトル、弾数、オブジェクト数が変です";
inline constexpr const char* kObjectFailedSuffix = "番目のオブジェクトデータが異常です";

// Where each field of a stage file starts, by the names failures give them: "title",
// "hit points of object 3", "duration of step 2 of object 1", "threshold 4", ... The
// closing 4 of a list of n steps is "kind of step n+1 of object i". Tools use it to point
// at fields that load but will not play as meant.
using StageFieldPositions = std::map<std::string, FieldPosition>;

// Reads a whole stage into `state`. On success every field the file gives is written and
// everything else (bullets, turret, steps beyond a list, objects above the count) is kept;
// on failure `state` is exactly as before. Does not start the stage.
// `positions`, when given, receives the start of every field read (as far as reading got);
// `notes`, when given, what a successful load still has to say (an encoding that looks mixed,
// an object record after the objects). A failure carries the likely repair and encoding note.
std::optional<LoadFailure> ReadStageFile(const std::string& path, GameState& state,
                                         StageFieldPositions* positions = nullptr, LoadNotes* notes = nullptr);
// The same from a file read earlier through the safe open (StageFieldReader::ReadFile): a
// file that did not open fails as it would have here.
std::optional<LoadFailure> ReadStageFile(const StageFileContents& file, GameState& state,
                                         StageFieldPositions* positions = nullptr, LoadNotes* notes = nullptr);
std::optional<LoadFailure> ReadStageBytes(std::string_view bytes, GameState& state,
                                          StageFieldPositions* positions = nullptr, LoadNotes* notes = nullptr);
// The same from a reader already opened (for instance on a source with a fault put in).
std::optional<LoadFailure> ReadStage(StageFieldReader& reader, GameState& state,
                                     StageFieldPositions* positions = nullptr, LoadNotes* notes = nullptr);

// The failure of a file that did not open: `whyNot` is what was found in its place.
LoadFailure OpenFailure(const Finding& whyNot);

// Reads the stage at `path` into the game and, when the whole file was read, starts it
// with Shokika (exactly once). On failure the game is unchanged.
std::optional<LoadFailure> LoadStage(Game& game, const std::string& path);
std::optional<LoadFailure> LoadStage(Game& game, const StageFileContents& file);

// The File > Open command: shows the chooser; unless it was cancelled ("NC"), loads the
// chosen file and reports a failure in a message box (OK only, no icon). Returns whether
// a stage was loaded. `read`, when given, receives what was read from the file (loaded or not).
bool OpenStage(Game& game, Window& window, StageChooser& chooser, ChooserTags& tags,
               StageFileContents* read = nullptr);

}  // namespace tovarin
