#pragma once
// What the window tests share: dialogs that answer at once, a stage that fires on every
// tick, and what tells which road the playfield took.
#include <QEvent>
#include <QObject>
#include <QtGlobal>
#include <cstdint>

#include "core/game_state.h"
#include "ui/main_window.h"

namespace tovarin::uitest {

// Message boxes answered OK and no results dialog shown: nothing waits for a person.
inline ui::DialogHooks Quiet() {
  ui::DialogHooks hooks;
  hooks.messageBox = [](QWidget*, const QString&, int, const QString&) { return mb::AnswerOk; };
  hooks.showResults = [](QWidget*, const ResultsTexts&) {};
  return hooks;
}

// Five bullet slots with a shot every tick and one object drifting right.
inline void FiringStage(GameState& s) {
  s.stageTitle = "面";
  s.ammoLeft = LooseValue::Number(500);
  s.bulletSlots = LooseValue::Number(5);
  s.fireInterval = 0;
  s.bulletSpeed = 7;
  s.objectCount = 1;
  StageObject& o = s.objects[1];
  o.sprite = 1;
  o.hitPoints = 1000;
  o.x = 60;
  o.y = 330;
  o.steps[1] = {static_cast<std::uint8_t>(MotionKind::Shift), 1, 0, 0, 200};
  o.stepEnd = 2;
}

// Counts the paint events of the widget it filters: on a straight road the playfield gets none.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Whether the test runs where the straight road is expected (TOVARIN_EXPECT_ROAD=straight).
inline bool ExpectStraight() { return qgetenv("TOVARIN_EXPECT_ROAD") == "straight"; }

}  // namespace tovarin::uitest
