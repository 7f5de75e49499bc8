#pragma once
// Keys that were already down when a dialog opened do nothing in it.
#include <QObject>
#include <QHash>
#include <QSet>
#include <optional>

class QKeyEvent;
class QWidget;

namespace tovarin::ui {

// Made a child of a dialog as the dialog is built, it watches the application's key
// events for that dialog and lets through only keys whose press it has seen: the
// server's repeats and the release of a key held since before (space held while
// firing as the last object falls) neither press a button nor close the dialog.
// A key pressed while the dialog is open works as usual, repeats included.
class FreshKeysOnly : public QObject {
  Q_OBJECT
 public:
  explicit FreshKeysOnly(QWidget* dialog);
  ~FreshKeysOnly() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A release as the key and the moment it stands for. Qt builds key events on the stack,
  // so the next release often sits where the last one did: its address tells nothing.
  struct Release {
    qint64 id;
    int key;
    quint32 scanCode;
    ulong timestamp;
    bool autoRepeat;
    bool operator==(const Release&) const = default;
  };
  static Release ReleaseOf(const QKeyEvent& key, qint64 id);

  bool forDialog(QObject* watched) const;
  bool repeatOfHeldKey(const QKeyEvent& key, qint64 id) const;

  QWidget* dialog_;
  QSet<qint64> pressedHere_;            // keys pressed since the dialog was made, until released
  QHash<qint64, ulong> heldReleases_;  // the last release of each key held from before, by time
  // The release just let through: the same release passed on to the parents of the widget
  // that did not take it is that key's release still, not one of a key held from before.
  std::optional<Release> releasePassing_;
};

}  // namespace tovarin::ui
