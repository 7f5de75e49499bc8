/*
 * Prepares the process before any library opens a file: closed standard descriptors get /dev/null,
 * and a SIGPIPE handler lets the program's own pipe writes fail with EPIPE.
 */
#include "app/standard_descriptors.h"

#include <cerrno>
#include <fcntl.h>

namespace tovarin::app {

namespace {

extern "C" void EndUnlessOwnWrite(int signal, siginfo_t* info, void*) {
  if (RaisedByOwnWrite(info)) return;
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

void ReserveStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    // Only a number that fcntl rejects with EBADF is closed; an open one, or any other failure, is
    // skipped.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free number: this one, as those below it are open.
    const int opened = ::open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY));
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

void ReportBrokenPipes() {
  struct sigaction old {};
  ::sigaction(SIGPIPE, nullptr, &old);
  if (old.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_sigaction = EndUnlessOwnWrite;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace tovarin::app
