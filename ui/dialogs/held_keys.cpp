#include "ui/dialogs/held_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace tovarin::ui {

namespace {

// The server stamps a repeat's release and its press with the same time; a player
// cannot let go and press again within this many milliseconds.
constexpr ulong kSameStroke = 5;

// The physical key where the platform says which one it is (the same key whatever the
// modifiers make of it), else Qt's key code.
qint64 KeyIdentity(const QKeyEvent& key) {
  if (key.nativeScanCode() != 0) return qint64(key.nativeScanCode());
  return (qint64(1) << 32) | quint32(key.key());
}

}  // namespace

FreshKeysOnly::FreshKeysOnly(QWidget* dialog) : QObject(dialog), dialog_(dialog) {
  // On the application, so the keys are seen whichever child of the dialog has the focus,
  // and ahead of the main window's own filter, which was installed earlier.
  qApp->installEventFilter(this);
}

FreshKeysOnly::~FreshKeysOnly() { qApp->removeEventFilter(this); }

FreshKeysOnly::Release FreshKeysOnly::ReleaseOf(const QKeyEvent& key, qint64 id) {
  return {id, key.key(), key.nativeScanCode(), key.timestamp(), key.isAutoRepeat()};
}

bool FreshKeysOnly::forDialog(QObject* watched) const {
  return watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == dialog_;
}

bool FreshKeysOnly::repeatOfHeldKey(const QKeyEvent& key, qint64 id) const {
  if (key.isAutoRepeat()) return !pressedHere_.contains(id);
  // Qt marks a repeat only when the repeat's press is already waiting as the release is
  // read; on a busy machine the pair can come apart and look like a new stroke.
  const auto release = heldReleases_.constFind(id);
  return release != heldReleases_.constEnd() &&
         (key.timestamp() >= *release ? key.timestamp() - *release : *release - key.timestamp()) <= kSameStroke;
}

bool FreshKeysOnly::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
  if (!forDialog(watched)) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const qint64 id = KeyIdentity(*key);
  switch (type) {
    case QEvent::ShortcutOverride:
      // A repeat must not reach a shortcut (a button's mnemonic) either: claimed
      // here, it then arrives as a key press and is dropped.
      if (repeatOfHeldKey(*key, id)) {
        event->accept();
        return true;
      }
      return false;
    case QEvent::KeyPress:
      releasePassing_.reset();
      if (repeatOfHeldKey(*key, id)) return true;
      if (!key->isAutoRepeat()) {
        pressedHere_.insert(id);
        heldReleases_.remove(id);
      }
      return false;
    default:  // KeyRelease
      if (releasePassing_ == ReleaseOf(*key, id)) return false;
      if (!pressedHere_.contains(id)) {
        heldReleases_.insert(id, key->timestamp());
        return true;
      }
      if (!key->isAutoRepeat()) pressedHere_.remove(id);
      releasePassing_ = ReleaseOf(*key, id);
      return false;
  }
}

}  // namespace tovarin::ui
