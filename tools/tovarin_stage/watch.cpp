#include "watch.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ostream>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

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

// A change the folder reports that may be a save of `name`: a file closed after writing
// (in place, or recreated) or renamed onto it.
bool SavedNow(int inotify, const std::string& name) {
  alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
  bool saved = false;
  for (;;) {
    const ssize_t n = ::read(inotify, buffer, sizeof buffer);
    if (n <= 0) break;  // EAGAIN: nothing more for now
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      if (e->len > 0 && name == e->name && (e->mask & (IN_CLOSE_WRITE | IN_MOVED_TO))) saved = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  return saved;
}

}  // namespace

void HoldEndingSignals() {
  const sigset_t set = EndingSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int WatchFile(const std::string& file, const std::function<void()>& report, std::ostream& err) {
  // The folder, not the file: a save that replaces the file leaves a watch on the old
  // one following nothing.
  const auto slash = file.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);

  const sigset_t ending = EndingSignals();
  const int signals = ::signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK);
  const int inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (signals < 0 || inotify < 0 ||
      ::inotify_add_watch(inotify, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR) < 0) {
    err << "tovarin-stage: " << Tr("Watch", "cannot follow %1: %2").arg(file).arg(std::strerror(errno)) << '\n';
    if (signals >= 0) ::close(signals);
    if (inotify >= 0) ::close(inotify);
    return 1;
  }

  report();
  pollfd fds[2] = {{signals, POLLIN, 0}, {inotify, POLLIN, 0}};
  bool due = false;
  for (;;) {
    // While a save is due, wait for its burst of changes to end before reporting once.
    const int ready = ::poll(fds, 2, due ? 100 : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (fds[0].revents & POLLIN)) break;
    if (fds[1].revents & POLLIN) {
      if (SavedNow(inotify, name)) due = true;
    } else if (due) {
      due = false;
      report();
    }
  }
  ::close(signals);
  ::close(inotify);
  return 0;
}

}  // namespace tovarin::stagetool
