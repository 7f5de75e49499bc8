#pragma once
// What both programs set up first thing, before any library opens a file: standard
// input, output and error keep their numbers, and a write into a closed pipe is an
// error the program reports rather than the end of it. Plain POSIX, no Qt.
#include <csignal>
#include <unistd.h>

namespace tovarin::app {

// Puts /dev/null on each of descriptors 0, 1 and 2 that is closed, opened the wrong way
// round (for writing on 0, for reading on 1 and 2): nothing the program opens later
// (Qt's event descriptors, a file) can take the number and receive what was meant for
// the closed stream, and using it still fails with EBADF as a closed descriptor would.
void ReserveStandardDescriptors();

// Whether a SIGPIPE or SIGXFSZ was raised by the kernel at this process for one of its
// own writes (into a closed pipe, past the file size limit): that write then fails with
// EPIPE or EFBIG for the writer to report. The kernel sends these as from the writing
// process itself; one sent by another process is not.
inline bool RaisedByOwnWrite(const siginfo_t* info) {
  return info != nullptr && info->si_code == SI_USER && info->si_pid == ::getpid();
}

// A write into a closed pipe fails with EPIPE, for the writer to report and end with
// status 1, instead of ending the program by SIGPIPE; a SIGPIPE another process sends
// still ends it as by default. Left alone when the program was started with SIGPIPE
// ignored.
void ReportBrokenPipes();

}  // namespace tovarin::app
