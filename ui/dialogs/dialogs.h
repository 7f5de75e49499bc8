#pragma once
// The program's modal windows, as the main window opens them.
#include <QString>
#include <memory>

#include "core/window.h"
#include "stage/stage_chooser.h"

class QWidget;

namespace tovarin::ui {

// A message box titled "Tovarin v1.0" showing `text` as plain text, with the buttons,
// icon and default button of the style value (0, 64, 324, ...); returns the answer
// code (1 OK, 6 Yes, 7 No). `details`, when not empty, goes into a details section.
int ShowMessageBox(QWidget* parent, const QString& text, int style, const QString& details = {});

// The stage-clear dialog with its four value texts, modal; returns when closed.
void ShowResultsDialog(QWidget* parent, const ResultsTexts& texts);

// The About box, modal.
void ShowAboutBox(QWidget* parent);

// The help viewer on the given help file: a modeless window of our own, one at a
// time, that follows only links inside the file; a missing file gets a message box.
void ShowHelp(QWidget* parent, const QString& helpFilePath);

// The stage file chooser Form2; a fresh dialog at every showing, opening in `programDir`.
// Cancel, Esc and the close box leave "NC"; OK leaves "C" and the path.
std::unique_ptr<StageChooser> MakeStageChooser(QWidget* parent, const QString& programDir);

}  // namespace tovarin::ui
