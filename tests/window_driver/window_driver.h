#pragma once
// Helpers for driving the real game window as a player does: answering the modal
// windows it opens (their exec() blocks the caller) and a player that aims at the
// objects of a stage and fires.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

#include "core/game_state.h"

class QWidget;

namespace tovarin::driver {

// Acts on the modal windows as they open, one step per window, in order. A window
// that opens with no step left, or stays open past the watchdog, is noted and closed
// so that a test never hangs in a nested event loop.
class ModalScript : public QObject {
 public:
  using Step = std::function<void(QWidget* modal)>;

  explicit ModalScript(QObject* parent = nullptr, int watchdogMs = 10000);
  // The next modal window to open is `what` (for messages); `step` answers it.
  void Expect(const QString& what, Step step);
  bool AllDone() const { return steps_.empty(); }
  const QStringList& Errors() const { return errors_; }
  // What is still expected, for messages.
  QStringList Pending() const;

 private:
  void Poll();

  struct Expected {
    QString what;
    Step step;
  };
  std::deque<Expected> steps_;
  QStringList errors_;
  QPointer<QWidget> current_;
  QElapsedTimer openFor_;
  QTimer poll_;
  int watchdogMs_;
};

// A short description of a modal window: class, object name, title and text.
QString Describe(QWidget* modal);

// Closes any dialog or message box without choosing anything.
void CloseModal(QWidget* modal);

struct HeldKeys {
  bool left = false;
  bool right = false;
  bool fire = false;
  friend bool operator==(const HeldKeys&, const HeldKeys&) = default;
};

// Turns toward the living object nearest the turret, leading it by its last move,
// and holds fire while the barrel points at it.
class AimingPlayer {
 public:
  HeldKeys Next(const GameState& s);

 private:
  std::array<float, kMaxObjects + 1> lastX_{}, lastY_{};
  std::array<bool, kMaxObjects + 1> seen_{};
};

}  // namespace tovarin::driver
