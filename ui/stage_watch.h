#pragma once
// Following a stage file as an editor saves it.
#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <memory>

namespace tovarin::ui {

// What a file holds, to tell a new version from the one already seen; empty when the
// file cannot be read.
QByteArray FileVersion(const QByteArray& path);

// Watches one file and says once per save that a new version is there. Editors save
// by writing in place, by writing a new file and renaming it over the old one, or by
// deleting and recreating it: the file and its folder are both watched, and the file
// is watched again whenever it reappears. A save is reported once the file has held
// still for a moment, and only when its contents differ from the last version
// reported (a folder's other files coming and going do not count). A name the watcher
// cannot take (not valid in the locale's encoding) is looked at a few times a second
// instead.
class StageWatch : public QObject {
  Q_OBJECT
 public:
  explicit StageWatch(QObject* parent = nullptr);

  // Follows `path` (the file system's bytes), taking what it holds now as seen.
  void Follow(const QByteArray& path);
  void Stop();
  bool following() const { return !path_.isEmpty(); }
  const QByteArray& path() const { return path_; }
  // The version last reported (or taken as seen).
  const QByteArray& version() const { return reported_; }
  // Takes what the file holds now as seen, after it was loaded by other means.
  void TakeAsSeen();

  // How long a file must hold still before its version counts.
  static constexpr int kSettleMs = 120;

 signals:
  void saved();

 private:
  void onChange();
  void onSettle();
  void watchAgain();
  void onPoll();

  // Made only while following: its inotify descriptor would otherwise sit in every wait
  // of the event loop, 64 times a second, for the players who never watch a file.
  std::unique_ptr<QFileSystemWatcher> watcher_;
  QTimer settle_;
  QTimer poll_;  // for a name the watcher cannot take
  QByteArray path_;
  QByteArray pending_;   // the version seen at the last event or look, while waiting for it to settle
  QByteArray reported_;  // the version last reported
};

}  // namespace tovarin::ui
