// Faults put into tovarin-stage by LD_PRELOAD, for the tests of what it does when they
// happen: things a test cannot make a real file system do on demand.
//   TOVARIN_FAULT_READ=NAME:N   reads of a file whose path ends in /NAME fail with EIO
//                               once N bytes of it have been delivered
//   TOVARIN_FAULT_SIGNAL=S      when a temporary output file (.tovarin-stage-*) is
//                               synced, signal S arrives first, as if sent then by a user
//   TOVARIN_FAULT_HOLD=1        the first write to a temporary output file writes half
//                               its bytes and then waits for a signal, so that a test
//                               can send one while the file is half written
//   TOVARIN_SYNC_LOG=FILE       each fsync and rename is written to FILE as a line
//                               "fsync PATH" or "rename PATH" (the new name), in order
//   TOVARIN_FAULT_INOTIFY=full  no inotify watch can be placed: the user's table is full
//   TOVARIN_FAULT_INOTIFY=overflow
//                               the first events read from an inotify queue are lost, as
//                               when the queue overflows: only the overflow event is read
#include <dlfcn.h>
#include <sys/inotify.h>
#include <sys/types.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

int PathOf(int fd, char* path, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, size - 1);
  if (n < 0) return 0;
  path[n] = '\0';
  return 1;
}

long delivered = 0;
bool overflowed = false;

bool InotifyFault(const char* kind) {
  const char* fault = getenv("TOVARIN_FAULT_INOTIFY");
  return fault != nullptr && strcmp(fault, kind) == 0;
}

void Log(const char* what, const char* path) {
  const char* log = getenv("TOVARIN_SYNC_LOG");
  if (log == nullptr) return;
  if (FILE* f = fopen(log, "a")) {
    fprintf(f, "%s %s\n", what, path);
    fclose(f);
  }
}

}  // namespace

extern "C" {


ssize_t read(int fd, void* buffer, size_t size) {
  static auto* real = reinterpret_cast<ssize_t (*)(int, void*, size_t)>(dlsym(RTLD_NEXT, "read"));
  const char* fault = getenv("TOVARIN_FAULT_READ");
  char path[4096];
  const char* colon = fault ? strrchr(fault, ':') : nullptr;
  if (colon != nullptr && PathOf(fd, path, sizeof path)) {
    const size_t nameLength = static_cast<size_t>(colon - fault);
    const size_t pathLength = strlen(path);
    if (pathLength > nameLength && path[pathLength - nameLength - 1] == '/' &&
        strncmp(path + pathLength - nameLength, fault, nameLength) == 0) {
      const long limit = atol(colon + 1);
      if (delivered >= limit) {
        errno = EIO;
        return -1;
      }
      if (static_cast<long>(size) > limit - delivered) size = static_cast<size_t>(limit - delivered);
      const ssize_t n = real(fd, buffer, size);
      if (n > 0) delivered += n;
      return n;
    }
  }
  if (!overflowed && InotifyFault("overflow") && PathOf(fd, path, sizeof path) &&
      strcmp(path, "anon_inode:inotify") == 0) {
    const ssize_t n = real(fd, buffer, size);
    if (n <= 0) return n;
    overflowed = true;
    inotify_event e{};
    e.wd = -1;
    e.mask = IN_Q_OVERFLOW;
    memcpy(buffer, &e, sizeof e);
    return static_cast<ssize_t>(sizeof e);
  }
  return real(fd, buffer, size);
}

ssize_t write(int fd, const void* buffer, size_t size) {
  static auto* real = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
  static int held = 0;
  char path[4096];
  if (!held && size > 1 && getenv("TOVARIN_FAULT_HOLD") != nullptr && PathOf(fd, path, sizeof path) &&
      strstr(path, "/.tovarin-stage-") != nullptr) {
    held = 1;
    const ssize_t n = real(fd, buffer, size / 2);
    // A signal that the program handles and returns from lets the write go on.
    pause();
    return n;
  }
  return real(fd, buffer, size);
}

int inotify_add_watch(int fd, const char* path, uint32_t mask) {
  static auto* real = reinterpret_cast<int (*)(int, const char*, uint32_t)>(dlsym(RTLD_NEXT, "inotify_add_watch"));
  if (InotifyFault("full")) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, path, mask);
}

int fsync(int fd) {
  static auto* real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  const char* signal = getenv("TOVARIN_FAULT_SIGNAL");
  char path[4096];
  if (signal != nullptr && PathOf(fd, path, sizeof path) && strstr(path, "/.tovarin-stage-") != nullptr)
    kill(getpid(), atoi(signal));
  if (PathOf(fd, path, sizeof path)) Log("fsync", path);
  return real(fd);
}

int rename(const char* from, const char* to) {
  static auto* real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  const int result = real(from, to);
  if (result == 0) Log("rename", to);
  return result;
}

}  // extern "C"
