#pragma once
// Reading a stage file and running it unseen through the game's own loader and core.
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "solver/trace.h"
#include "stage/load_words.h"
#include "stage/stage_loader.h"

namespace tovarin::stagetool {

struct StageFile {
  std::string path;  // as given on the command line
  GameState state;   // as read, on a game fresh from its Load event; not started
  StageFieldPositions positions;
  std::optional<LoadFailure> failure;
  LoadNotes notes;  // what a successful load still says (encoding, an extra object record)

  // Where a field starts; {0, 0} for a field the file did not reach.
  FieldPosition at(const std::string& field) const;
};

// `read`, when given, is what the file held when it was read (a watch's version).
std::unique_ptr<StageFile> ReadStage(const std::string& path, const StageFileContents* read = nullptr);

// "FILE:LINE:COL: message" and the field, what was expected and what was found.
void PrintFailure(std::ostream& out, const std::string& path, const LoadFailure& failure);
// The lines after the first: field, expected, found and hints, each indented by two blanks.
void PrintFailureDetails(std::ostream& out, const LoadFailure& failure);

// The loader's words in the tool's language (Japanese under a Japanese locale).
const LoadWords& ToolLoadWords();

using solver::BulletRays;
using solver::kPassCap;
using solver::ObjectPath;
using solver::Point;
using solver::Rays;
using solver::ShotsNeeded;
using solver::TraceObjects;
using solver::UnseenGame;

}  // namespace tovarin::stagetool
