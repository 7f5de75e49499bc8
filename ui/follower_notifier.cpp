/*
 * Lets the window's event loop drive a FileFollower. A socket notifier on the follower's
 * descriptor, when it has one, calls service. A single-shot timer armed from timeoutMs also calls
 * it. Each call that changes the follower's state re-arms the timer and logs any polling reasons.
 * A version returned by Service is kept, then announced through saved().
 */
#include "ui/follower_notifier.h"

#include <QSocketNotifier>

#include "stage/load_words.h"

namespace tovarin::ui {

// Only warnings and worse are shown unless the category is enabled.
Q_LOGGING_CATEGORY(lcWatch, "tovarin.watch", QtWarningMsg)

FollowerNotifier::FollowerNotifier(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &FollowerNotifier::service);
}

FollowerNotifier::~FollowerNotifier() = default;

void FollowerNotifier::Follow(const QByteArray& path, std::optional<StageFileContents> seen) {
  // Drops any previous follower, notifier and pending timer before the new file is followed.
  Stop();
  follower_ = std::make_unique<FileFollower>(path.toStdString(), std::move(seen));
  if (follower_->descriptor() >= 0) {
    notifier_ = std::make_unique<QSocketNotifier>(follower_->descriptor(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &FollowerNotifier::service);
  }
  sayWhyLooking();
  schedule();
}

void FollowerNotifier::TakeAsSeen(const StageFileContents& contents) {
  if (!follower_) return;
  follower_->TakeAsSeen(contents);
  schedule();
}

void FollowerNotifier::Recheck() {
  if (!follower_) return;
  follower_->Recheck();
  schedule();
}

void FollowerNotifier::Stop() {
  timer_.stop();
  notifier_.reset();
  follower_.reset();
}

QByteArray FollowerNotifier::path() const {
  return follower_ ? QByteArray::fromStdString(follower_->path()) : QByteArray();
}

void FollowerNotifier::schedule() {
  if (!follower_) return;
  const int wait = follower_->timeoutMs();
  // A negative wait means the follower needs no timed wake-up.
  if (wait < 0)
    timer_.stop();
  else
    timer_.start(wait);
}

void FollowerNotifier::sayWhyLooking() {
  // The log is for whoever debugs the game, in English like the rest of it.
  for (const int why : follower_->TakePollingReasons())
    qCWarning(lcWatch, "following %s by looking at it a few times a second: %s", follower_->path().c_str(),
              EnglishWords().PollingReason(why).c_str());
}

void FollowerNotifier::service() {
  if (!follower_) return;
  auto version = follower_->Service();
  sayWhyLooking();
  schedule();
  // last_ is stored before the signal, so receivers can read it through lastSaved().
  if (version) {
    last_ = std::move(*version);
    emit saved();
  }
}

}  // namespace tovarin::ui
