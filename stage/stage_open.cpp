// The parts of the loader that start the stage; kept apart from the reading so that
// tools and tests that only read stage files need no game.
#include "core/game.h"
#include "stage/stage_chooser.h"
#include "stage/stage_loader.h"

namespace tovarin {

std::optional<LoadFailure> LoadStage(Game& game, const std::string& path) {
  // Nothing waits between the read and the start, so no tick falls in between.
  if (auto failure = ReadStageFile(path, game.state())) return failure;
  game.Shokika();
  return std::nullopt;
}

bool OpenStage(Game& game, Window& window, StageChooser& chooser, ChooserTags& tags) {
  chooser.ShowModal(tags);
  if (tags.openTag == "NC") return false;
  if (auto failure = LoadStage(game, tags.pathTag)) {
    window.MessageBox(failure->message, mb::OkOnly, failure->DetailsJapanese());
    return false;
  }
  return true;
}

}  // namespace tovarin
