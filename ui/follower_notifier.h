#pragma once
// The file follower driven from the window's event loop: its descriptor through a socket
// notifier, its waits (settling, looking) through a timer. Nothing here reads the file in a
// way that could wait.
#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

#include "stage/file_follower.h"

class QSocketNotifier;

namespace tovarin::ui {

Q_DECLARE_LOGGING_CATEGORY(lcWatch)

class FollowerNotifier : public QObject {
  Q_OBJECT
 public:
  explicit FollowerNotifier(QObject* parent = nullptr);
  ~FollowerNotifier() override;

  // Follows `path` (the file system's bytes); `seen` is the version the window already
  // has (see FileFollower).
  void Follow(const QByteArray& path, std::optional<StageFileContents> seen);
  void Stop();
  bool following() const { return follower_ != nullptr; }
  QByteArray path() const;
  // Only while following.
  const FileFollower& follower() const { return *follower_; }
  // See FileFollower; nothing when not following.
  void TakeAsSeen(const StageFileContents& contents);
  void Recheck();
  // The version handed over with the last saved().
  const FileFollower::Saved& lastSaved() const { return last_; }

 signals:
  void saved();

 private:
  void sayWhyLooking();
  void service();
  void schedule();

  std::unique_ptr<FileFollower> follower_;
  // Made only while following: a descriptor would otherwise sit in every wait of the event
  // loop, 64 times a second, for the players who never follow a file.
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer timer_;
  FileFollower::Saved last_;
};

}  // namespace tovarin::ui
