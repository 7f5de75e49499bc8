#include "ui/stage_watch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "ui/dialogs/byte_paths.h"

namespace tovarin::ui {

namespace {

// A stage is small; anything past this is not read for comparing.
constexpr qsizetype kMostCompared = 4 << 20;
constexpr int kPollMs = 100;

// Whether the watcher, which takes texts, can name `path`.
bool Nameable(const QByteArray& path) { return QFile::encodeName(QFile::decodeName(path)) == path; }

}  // namespace

QByteArray FileVersion(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  QByteArray bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, n);
    if (bytes.size() > kMostCompared) break;
  }
  ::close(fd);
  // A file that exists but is empty is a version too (an editor truncates first).
  return bytes.prepend('=');
}

StageWatch::StageWatch(QObject* parent) : QObject(parent) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, &StageWatch::onSettle);
  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, &StageWatch::onPoll);
}

void StageWatch::Follow(const QByteArray& path) {
  Stop();
  path_ = path;
  if (Nameable(path_))
    watchAgain();
  else
    poll_.start();
  reported_ = FileVersion(path_);
  pending_ = reported_;
}

void StageWatch::onPoll() {
  if (!settle_.isActive() && FileVersion(path_) != pending_) onChange();
}

void StageWatch::Stop() {
  settle_.stop();
  poll_.stop();
  watcher_.reset();
  path_.clear();
  pending_.clear();
  reported_.clear();
}

void StageWatch::TakeAsSeen() {
  if (!following()) return;
  reported_ = FileVersion(path_);
  pending_ = reported_;
}

void StageWatch::watchAgain() {
  if (poll_.isActive()) return;
  if (!watcher_) {
    watcher_ = std::make_unique<QFileSystemWatcher>();
    connect(watcher_.get(), &QFileSystemWatcher::fileChanged, this, &StageWatch::onChange);
    connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, this, &StageWatch::onChange);
  }
  const QString file = QFile::decodeName(path_);
  const QString folder = QFile::decodeName(chooser::ParentOf(path_));
  if (!watcher_->directories().contains(folder)) watcher_->addPath(folder);
  // Renamed over or deleted, the old file's watch is gone; the new file needs its own.
  if (!watcher_->files().contains(file) && ::access(path_.constData(), F_OK) == 0) watcher_->addPath(file);
}

void StageWatch::onChange() {
  if (!following()) return;
  watchAgain();
  // What the file holds now must still be there once it holds still; every event of
  // the same save starts the wait again.
  pending_ = FileVersion(path_);
  settle_.start();
}

void StageWatch::onSettle() {
  watchAgain();
  const QByteArray now = FileVersion(path_);
  if (now != pending_) {
    // Still being written (or just replaced): look again once it holds still.
    pending_ = now;
    settle_.start();
    return;
  }
  if (now.isEmpty() || now == reported_) return;  // gone for now, or nothing new
  reported_ = now;
  emit saved();
}

}  // namespace tovarin::ui
