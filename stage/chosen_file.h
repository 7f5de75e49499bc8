#pragma once
// A chooser that has already been answered: OK on a file named elsewhere (the command
// line, a file manager). The loader then runs exactly as after the real chooser.
#include <string>
#include <utility>

#include "stage/stage_chooser.h"

namespace tovarin {

class ChosenFile : public StageChooser {
 public:
  explicit ChosenFile(std::string path) : path_(std::move(path)) {}
  void ShowModal(ChooserTags& tags) override {
    tags.pathTag = path_;
    tags.openTag = "C";
  }

 private:
  std::string path_;
};

}  // namespace tovarin
