#pragma once
// Small stand-ins for the outside world of the game, recording what the loader makes it do.
#include <string>
#include <vector>

#include "core/headless.h"
#include "core/window.h"
#include "stage/stage_chooser.h"

namespace tovarin::testing {

class FakePlayfield : public NullPlayfield {
 public:
  void SetAmmoLabel(const std::string& text) override { ammoLabels.push_back(text); }

  std::vector<std::string> ammoLabels;
};

class FakeWindow : public Window {
 public:
  struct Box {
    std::string text;
    int style;
    std::string details;
  };
  void SetCaption(const std::string& caption) override { captions.push_back(caption); }
  int MessageBox(const std::string& text, int style, const std::string& details) override {
    boxes.push_back({text, style, details});
    return mb::AnswerOk;
  }
  void ShowResults(const ResultsTexts&) override {}

  std::vector<std::string> captions;
  std::vector<Box> boxes;
};

// Answers the chooser with fixed tags, as if the player had pressed a button.
class FakeChooser : public StageChooser {
 public:
  FakeChooser(std::string openTag, std::string path) : openTag_(std::move(openTag)), path_(std::move(path)) {}
  void ShowModal(ChooserTags& tags) override {
    ++shown;
    tags.openTag = openTag_;
    if (openTag_ == "C") tags.pathTag = path_;
  }
  int shown = 0;

 private:
  std::string openTag_;
  std::string path_;
};

}  // namespace tovarin::testing
