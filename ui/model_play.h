#pragma once
// Model play (お手本を見る): the stage in play solved on a worker thread behind a
// progress dialog, while the window keeps ticking. What is found is played in the
// window from a fresh start of the same bytes (MainWindow::playPlan).
#include <optional>

#include "stage/stage_field_reader.h"
#include "ui/model_solve.h"

class QWidget;

namespace tovarin {
class Window;
}

namespace tovarin::ui {

// Solves the stage read from `stage` (on a fresh game, as the stage tool reads it)
// behind the progress dialog and returns the clear found. Nothing is returned when the
// player cancelled (at once: the search ends on its own thread), when the bytes do not
// load (the loader's message is given through `window`) or when no clear was found (a
// box gives the solver's words on why, and how many objects can fall at most).
std::optional<ModelAnswer> FindModelPlan(QWidget* parent, Window& window, const StageFileContents& stage,
                                         const ModelLimits& limits = ModelLimits{5.0, 3600, ModelThreads()});

}  // namespace tovarin::ui
