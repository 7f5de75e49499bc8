#pragma once
// Key events as a keyboard sends them, for the dialogs' tests: a key held since before
// a dialog opened reaches it only as repeats and a release.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QtTest>

namespace tovarin::ui::test {

// How the repeats of a held key reach the program.
enum class RepeatStyle {
  Marked,       // a release and a press, both marked as repeats (X with auto-repeat on)
  PressesOnly,  // presses marked as repeats, no releases between them
  ReadApart,    // a release and a press at the same instant, not marked (a busy machine)
};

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

// One key event at time `ms`, as the window system delivers it (shortcuts first).
inline void Send(QWidget* dialog, bool press, Qt::Key key, bool repeat, ulong ms) {
  QWidget* target = KeyTarget(dialog);
  if (press && qt_sendShortcutOverrideEvent(target, ms, key, Qt::NoModifier, TextOf(key), repeat)) return;
  QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, TextOf(key), repeat);
  event.setTimestamp(ms);
  QSpontaneKeyEvent::setSpontaneous(&event);
  qApp->notify(target, &event);
  QCoreApplication::processEvents();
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

Q_DECLARE_METATYPE(tovarin::ui::test::RepeatStyle)
