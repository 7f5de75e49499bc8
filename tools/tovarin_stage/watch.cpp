/*
 * Follows one stage file until an ending signal arrives. Ending signals are blocked up front and
 * then read through a signalfd, so Ctrl+C, SIGTERM and SIGHUP end the loop normally and WatchFile
 * returns 0. The loop polls the signal descriptor beside the follower's own, using the follower's
 * timeout for looking at the file, and passes each save from Service to report.
 */
#include "watch.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ostream>

#ifdef __linux__
#include <sys/signalfd.h>
#endif

#include "stage/file_follower.h"
#include "stage_run.h"
#include "tr.h"

namespace tovarin::stagetool {

namespace {

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

void SayWhyLooking(FileFollower& follower, std::ostream& err) {
  // The reasons are taken from the follower, so each one is said only once.
  for (const int why : follower.TakePollingReasons())
    err << "tovarin-stage: "
        << Tr("Watch", "following %1 by looking at it a few times a second: %2")
               .arg(follower.path())
               .arg(ToolLoadWords().PollingReason(why))
        << '\n';
  err.flush();
}

}  // namespace

// signalfd only receives signals that are blocked, and threads started later inherit this mask, so
// this must run before WatchFile and before other threads start.
void HoldEndingSignals() {
  const sigset_t set = EndingSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int WatchFile(const std::string& file, const std::function<void(const StageFileContents&)>& report,
              std::ostream& err) {
  const sigset_t ending = EndingSignals();
#ifdef __linux__
  const int signals = ::signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK);
#else
  const int signals = -1;
  errno = ENOSYS;
#endif
  // Without a signalfd, either off Linux or when the call fails, following is refused with exit
  // code 1.
  if (signals < 0) {
    err << "tovarin-stage: " << Tr("Watch", "cannot follow %1: %2").arg(file).arg(std::strerror(errno)) << '\n';
    return 1;
  }

  FileFollower follower(file);
  SayWhyLooking(follower, err);
  // The first report shows the file as it stands before any save.
  report(follower.seen());
  for (;;) {
    pollfd fds[2] = {{signals, POLLIN, 0}, {follower.descriptor(), POLLIN, 0}};
    // With no follower descriptor, only signals are polled and the timeout alone wakes Service.
    const int ready = ::poll(fds, follower.descriptor() >= 0 ? 2 : 1, follower.timeoutMs());
    if (ready < 0 && errno == EINTR) continue;
    // Any poll error other than EINTR, or a readable signal descriptor, ends the loop with code 0.
    if (ready < 0 || (fds[0].revents & POLLIN)) break;
    const auto saved = follower.Service();
    SayWhyLooking(follower, err);
    if (saved) report(saved->contents);
  }
  ::close(signals);
  return 0;
}

}  // namespace tovarin::stagetool
