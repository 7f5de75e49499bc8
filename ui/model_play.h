#pragma once
// Model play (お手本を見る): the stage in play read again from its file and solved on a
// worker thread behind a progress dialog, while the window keeps ticking. What is found
// is played in the window from a fresh start of the same bytes.
#include <QString>
#include <optional>
#include <string>

#include "stage/stage_field_reader.h"
#include "ui/model_solve.h"

class QWidget;

namespace tovarin {
class Window;
}

namespace tovarin::ui {

// A clear to play: the file's bytes as solved, and the plan.
struct ModelFound {
  StageFileContents read;
  ModelAnswer answer;
};

// Reads the stage at `path` (the file system's bytes), solves it behind the progress
// dialog and returns the clear found. Nothing is returned when the player cancelled (at
// once: the search ends on its own thread), when the file no longer loads (the loader's
// message is given through `window`) or when no clear was found (a box gives the
// solver's words on why, and how many objects can fall at most).
std::optional<ModelFound> FindModelPlan(QWidget* parent, Window& window, const std::string& path,
                                        const ModelLimits& limits = ModelLimits{5.0, 3600, ModelThreads()});

}  // namespace tovarin::ui
