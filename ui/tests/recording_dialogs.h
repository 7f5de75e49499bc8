#pragma once
// The main window's modal windows replaced by recorders, for the tests that drive it:
// what it asked of them, and the answers they give.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/main_window.h"

namespace tovarin::uitest {

struct ShownMessage {
  QString text;
  int style;
  QString details;
};

// Stands in for the modal windows and records what the main window asked of them.
struct Dialogs {
  std::vector<ShownMessage> messages;
  std::vector<ResultsTexts> results;
  std::vector<QString> helpFiles;
  std::vector<QString> chooserDirs;
  int abouts = 0;
  int answer = mb::AnswerNo;             // to the quit question
  std::function<void()> whileOpen;       // runs inside each message box
  std::function<void(ChooserTags&)> choose = [](ChooserTags& t) { t.openTag = "NC"; };
  QString saveAs;                        // the replay file chosen to save to; empty: cancelled
  QStringList saveSuggestions;           // the names the save dialog was opened with
  QString openReplay;                    // the replay file chosen to play; empty: cancelled

  ui::DialogHooks hooks() {
    ui::DialogHooks h;
    h.messageBox = [this](QWidget*, const QString& text, int style, const QString& details) {
      messages.push_back({text, style, details});
      if (whileOpen) whileOpen();
      return (style & 7) == mb::YesNo ? answer : mb::AnswerOk;
    };
    h.showResults = [this](QWidget*, const ResultsTexts& t) { results.push_back(t); };
    h.showAbout = [this](QWidget*) { ++abouts; };
    h.showHelp = [this](QWidget*, const QString& file) { helpFiles.push_back(file); };
    h.makeChooser = [this](QWidget*, const QString& dir) -> std::unique_ptr<StageChooser> {
      chooserDirs.push_back(dir);
      struct Chooser : StageChooser {
        Dialogs* d;
        explicit Chooser(Dialogs* dd) : d(dd) {}
        void ShowModal(ChooserTags& tags) override { d->choose(tags); }
      };
      return std::make_unique<Chooser>(this);
    };
    h.choosePlanToSave = [this](QWidget*, const QString& suggested) {
      saveSuggestions.push_back(suggested);
      return saveAs;
    };
    h.choosePlanToOpen = [this](QWidget*, const QString&) { return openReplay; };
    return h;
  }
};

// A chooser that answers OK on `path`.
inline std::function<void(ChooserTags&)> ChooseOk(std::string path) {
  return [path = std::move(path)](ChooserTags& t) {
    t.openTag = "C";
    t.pathTag = path;
  };
}

}  // namespace tovarin::uitest
