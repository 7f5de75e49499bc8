#pragma once
// What the stage file chooser leaves behind, and the chooser as the loader sees it.

#include <string>

namespace tovarin {

// The two values the main window keeps for the chooser.
struct ChooserTags {
  std::string openTag;  // Tag of mnuOpen: "C" after OK, "NC" after Cancel, empty at start
  std::string pathTag;  // Tag of Form1: full path of the chosen file, empty at start
};

class StageChooser {
 public:
  virtual ~StageChooser() = default;
  // Shows the chooser modally; when it closes, `tags` holds its outcome.
  virtual void ShowModal(ChooserTags& tags) = 0;
};

}  // namespace tovarin
