#pragma once
// The main window around the playfield as the game sees it: its caption and the
// modal windows it opens. A modal call may run further game ticks before it
// returns, as the window system delivers timer events during a modal wait.
#include <string>

namespace tovarin {

// Message box styles and answers, as the values the game passes and reads.
namespace mb {
constexpr int OkOnly = 0;
constexpr int YesNo = 4;
constexpr int Information = 64;
constexpr int DefaultButton2 = 256;
constexpr int AnswerOk = 1;
constexpr int AnswerYes = 6;
constexpr int AnswerNo = 7;
}  // namespace mb

// The four value texts of the stage-clear dialog.
struct ResultsTexts {
  std::string requiredShots;  // Label3(0)
  std::string shotsFired;     // Label3(1)
  std::string hitRate;        // Label3(2)
  std::string rating;         // Label4, plain text

  friend bool operator==(const ResultsTexts&, const ResultsTexts&) = default;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  // Modal message box titled with the application title; returns the answer code.
  // `details`, when not empty, is offered in a details section (load failures).
  virtual int MessageBox(const std::string& text, int style, const std::string& details = {}) = 0;
  // Shows the stage-clear dialog modally with the four texts; returns when closed.
  virtual void ShowResults(const ResultsTexts& texts) = 0;
};

}  // namespace tovarin
