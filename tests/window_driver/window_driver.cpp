/*
 * Answers modal windows and plays a stage for tests that drive the real game window. ModalScript
 * polls every 5 ms for the active modal window and hands each newly seen one the next queued step.
 * A window seen with no step left, or still open past the watchdog, is noted in errors_ and
 * closed. AimingPlayer is called once per tick with the game state and returns the keys to hold,
 * keeping each object's previous position between calls.
 */
#include "tests/window_driver/window_driver.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QWidget>
#include <cmath>

#include "core/game_state.h"

namespace tovarin::driver {

ModalScript::ModalScript(QObject* parent, int watchdogMs) : QObject(parent), watchdogMs_(watchdogMs) {
  poll_.setInterval(5);
  connect(&poll_, &QTimer::timeout, this, &ModalScript::Poll);
  poll_.start();
}

void ModalScript::Expect(const QString& what, Step step) { steps_.push_back({what, std::move(step)}); }

QStringList ModalScript::Pending() const {
  QStringList pending;
  for (const Expected& e : steps_) pending << e.what;
  return pending;
}

void ModalScript::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr) return;
  // current_ is a QPointer, so it clears when the window it points at is deleted.
  if (modal == current_) {
    if (openFor_.elapsed() > watchdogMs_) {
      errors_ << QStringLiteral("still open after %1 ms: %2").arg(watchdogMs_).arg(Describe(modal));
      CloseModal(modal);
    }
    return;
  }
  current_ = modal;
  openFor_.start();
  if (steps_.empty()) {
    errors_ << QStringLiteral("unexpected: %1").arg(Describe(modal));
    CloseModal(modal);
    return;
  }
  Expected next = std::move(steps_.front());
  steps_.pop_front();
  next.step(modal);
}

QString Describe(QWidget* modal) {
  QString text = QStringLiteral("%1 \"%2\" titled \"%3\"")
                     .arg(QString::fromLatin1(modal->metaObject()->className()), modal->objectName(),
                          modal->windowTitle());
  if (auto* box = qobject_cast<QMessageBox*>(modal)) text += QStringLiteral(" saying \"%1\"").arg(box->text());
  return text;
}

void CloseModal(QWidget* modal) {
  if (auto* dialog = qobject_cast<QDialog*>(modal))
    dialog->done(0);
  else
    modal->close();
}

HeldKeys AimingPlayer::Next(const GameState& s) {
  constexpr double kCentre = 200.0;
  int target = 0;
  double best = 0;
  for (int j = 1; j <= std::min<int>(s.objectCount, kMaxObjects); ++j) {
    const StageObject& o = s.objects[j];
    if (o.alive != kTrue) {
      seen_[j] = false;
      continue;
    }
    const double d = std::hypot(o.x - kCentre, o.y - kCentre);
    if (target == 0 || d < best) {
      target = j;
      best = d;
    }
  }
  HeldKeys keys;
  if (target == 0) return keys;
  const StageObject& o = s.objects[target];
  // Lead the target by its last step over the bullet's flight time.
  double x = o.x, y = o.y;
  // seen_ is set only after a tick where the object was alive, so its first sighting is not led.
  // Example: distance 100 and bulletSpeed 10 give a flight of 10; a 2-pixel step last tick leads
  // the aim by 20 pixels.
  if (seen_[target] && s.bulletSpeed > 0) {
    const double flight = best / s.bulletSpeed;
    x += (o.x - lastX_[target]) * flight;
    y += (o.y - lastY_[target]) * flight;
  }
  // Every slot is stored, dead ones too, so that the next call measures each step from this tick.
  for (int j = 1; j <= kMaxObjects; ++j) {
    lastX_[j] = s.objects[j].x;
    lastY_[j] = s.objects[j].y;
    if (s.objects[j].alive == kTrue) seen_[j] = true;
  }
  // The y difference is reversed because screen y grows downward, so 90 degrees points straight
  // up.
  const double want = std::atan2(kCentre - y, x - kCentre) / DegToRad;
  // Folds the turn into (-180, 180]. Example: want 170 and turret -170 give 340, then -20, so
  // right is held.
  double diff = std::fmod(want - s.turretAngle, 360.0);
  if (diff > 180) diff -= 360;
  if (diff <= -180) diff += 360;
  // Fire is held only when the turn rounds to zero steps of 5 degrees, that is within about 2.5
  // degrees.
  const long steps = std::lround(diff / 5);
  keys.left = steps > 0;
  keys.right = steps < 0;
  keys.fire = steps == 0;
  return keys;
}

}  // namespace tovarin::driver
