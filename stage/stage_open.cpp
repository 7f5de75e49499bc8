// The parts of the loader that start the stage; kept apart from the reading so that
// tools and tests that only read stage files need no game.
#include "core/game.h"
#include "stage/stage_chooser.h"
#include "stage/stage_loader.h"

namespace tovarin {

std::optional<LoadFailure> LoadStage(Game& game, const std::string& path) {
  return LoadStage(game, StageFieldReader::ReadFile(path));
}

std::optional<LoadFailure> LoadStage(Game& game, const StageFileContents& file) {
  // Nothing waits between the read and the start, so no tick falls in between.
  if (auto failure = ReadStageFile(file, game.state())) return failure;
  game.Shokika();
  return std::nullopt;
}

bool OpenStage(Game& game, Window& window, StageChooser& chooser, ChooserTags& tags, StageFileContents* read) {
  chooser.ShowModal(tags);
  if (tags.openTag == "NC") return false;
  StageFileContents file = StageFieldReader::ReadFile(tags.pathTag);
  auto failure = LoadStage(game, file);
  if (read) *read = std::move(file);
  if (failure) {
    window.MessageBox(failure->message, mb::OkOnly, failure->DetailsJapanese());
    return false;
  }
  return true;
}

}  // namespace tovarin
