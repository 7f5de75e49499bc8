#pragma once
// Key events as a keyboard sends them, for the dialogs' tests: a key held since before
// a dialog opened reaches it only as repeats and a release.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QtTest>
#include <cstddef>
#include <new>
#include <utility>

namespace tovarin::ui::test {

// How the repeats of a held key reach the program.
enum class RepeatStyle {
  Marked,       // a release and a press, both marked as repeats (X with auto-repeat on)
  PressesOnly,  // presses marked as repeats, no releases between them
  ReadApart,    // a release and a press at the same instant, not marked (a busy machine)
};

}  // namespace tovarin::ui::test

Q_DECLARE_METATYPE(tovarin::ui::test::RepeatStyle)

namespace tovarin::ui::test {

// Each style with a name for a test's rows.
inline constexpr std::pair<const char*, RepeatStyle> kRepeatStyles[] = {{"marked repeats", RepeatStyle::Marked},
                                                                       {"presses only", RepeatStyle::PressesOnly},
                                                                       {"repeats read apart", RepeatStyle::ReadApart}};

// A column "repeats" and a row for each style.
inline void RepeatStyleRows() {
  QTest::addColumn<RepeatStyle>("repeats");
  for (const auto& [name, style] : kRepeatStyles) QTest::newRow(name) << style;
}

inline QWidget* KeyTarget(QWidget* dialog) {
  QWidget* focus = QApplication::focusWidget();
  return focus && focus->window() == dialog ? focus : dialog;
}

inline QString TextOf(Qt::Key key) {
  if (key == Qt::Key_Space) return QStringLiteral(" ");
  if (key == Qt::Key_Return) return QStringLiteral("\r");
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return QString(QChar(key)).toLower();
  return {};
}

// One key event at time `ms`, as the window system delivers it (shortcuts first), built
// in `slot`, a place on the caller's stack where a QKeyEvent fits.
inline void SendIn(void* slot, QWidget* dialog, bool press, Qt::Key key, bool repeat, ulong ms) {
  QWidget* target = KeyTarget(dialog);
  if (press && qt_sendShortcutOverrideEvent(target, ms, key, Qt::NoModifier, TextOf(key), repeat)) return;
  auto* event =
      new (slot) QKeyEvent(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, TextOf(key), repeat);
  event->setTimestamp(ms);
  QSpontaneKeyEvent::setSpontaneous(event);
  qApp->notify(target, event);
  event->~QKeyEvent();
  QCoreApplication::processEvents();
}

inline void Send(QWidget* dialog, bool press, Qt::Key key, bool repeat, ulong ms) {
  alignas(QKeyEvent) std::byte slot[sizeof(QKeyEvent)];
  SendIn(slot, dialog, press, key, repeat, ms);
}

struct KeyStep {
  bool press;
  Qt::Key key;
  bool repeat;
  ulong ms;
};

// The steps one after another, each event built exactly where the one before it was, as
// the window system's handler builds each event on its stack: an event's address says
// nothing about which key it is.
inline void SendInOnePlace(QWidget* dialog, const QList<KeyStep>& steps) {
  alignas(QKeyEvent) std::byte slot[sizeof(QKeyEvent)];
  for (const KeyStep& step : steps) SendIn(slot, dialog, step.press, step.key, step.repeat, step.ms);
}

// A clock for the events: 40 ms between repeats, as a server's auto-repeat goes.
inline ulong& Clock() {
  static ulong ms = 1000;
  return ms;
}

// `repeats` repeats of a held key in the given style; then, with `release`, its release.
inline void Repeats(QWidget* dialog, Qt::Key key, int repeats, RepeatStyle style, bool release) {
  for (int i = 0; i < repeats; ++i) {
    const ulong at = Clock() += 40;
    if (style != RepeatStyle::PressesOnly) Send(dialog, false, key, style == RepeatStyle::Marked, at);
    Send(dialog, true, key, style != RepeatStyle::ReadApart, at);
  }
  if (release) Send(dialog, false, key, false, Clock() += 40);
}

// A key pressed now: its press, `repeats` repeats (marked) and its release.
inline void Stroke(QWidget* dialog, Qt::Key key, int repeats = 0) {
  Send(dialog, true, key, false, Clock() += 200);
  Repeats(dialog, key, repeats, RepeatStyle::Marked, true);
}

}  // namespace tovarin::ui::test

