#include "output_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cerrno>
#include <climits>
#include <csignal>
#include <iterator>
#include <random>
#include <pthread.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include "app/standard_descriptors.h"
#include "tr.h"

namespace tovarin::stagetool {

namespace {

std::string Reason(int error) { return std::strerror(error); }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::optional<std::string> WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Reason(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

std::optional<std::string> WriteStandardOutput(Made what, std::string_view bytes) {
  std::cout.flush();
  std::fflush(stdout);
  if (auto why = WriteAll(STDOUT_FILENO, bytes))
    return (what == Made::Picture ? Tr("Output", "cannot write the picture to standard output: %1")
            : what == Made::Stage ? Tr("Output", "cannot write the stage to standard output: %1")
                                  : Tr("Output", "cannot write the plan to standard output: %1"))
        .arg(*why)
        .str();
  return std::nullopt;
}

// The file a name leads to once every link is followed; the name itself when it does
// not exist yet, so that a new file goes where it was asked to go.
std::string FinalPath(const std::string& output) {
  struct stat link;
  if (::lstat(output.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return output;
  char* resolved = ::realpath(output.c_str(), nullptr);
  if (resolved == nullptr) return output;
  std::string path(resolved);
  std::free(resolved);
  return path;
}

// The temporary file being written, for the signal handler that removes it when the
// program is ended meanwhile. Plain storage, so that the handler reads it safely.
char pendingName[PATH_MAX + 64];
volatile std::sig_atomic_t pending = 0;

// Every signal that ends the program by default and can be caught (those that also dump
// core among them). SIGKILL and SIGSTOP cannot be caught: nothing can tidy up after them.
// The real-time signals end it too; they are added where the list is used.
constexpr int kEndingSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2,
    SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,  SIGSYS,
};
constexpr int kRealTimeSignals = 32;  // SIGRTMIN to SIGRTMAX at most
constexpr std::size_t kHandled = std::size(kEndingSignals) + kRealTimeSignals;

template <class F>
void ForEachEndingSignal(F each) {
  std::size_t i = 0;
  for (int s : kEndingSignals) each(s, i++);
  for (int s = SIGRTMIN; s <= SIGRTMAX && i < kHandled; ++s) each(s, i++);
}

extern "C" void RemovePendingAndEnd(int signal, siginfo_t* info, void*) {
  // A write past the file size limit fails with EFBIG (and one into a closed pipe with
  // EPIPE): the writer reports it and removes the file itself.
  if ((signal == SIGXFSZ || signal == SIGPIPE) && tovarin::app::RaisedByOwnWrite(info)) return;
  if (pending) ::unlink(pendingName);
  // Ended as the signal would have ended the program, now that nothing is left behind.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// The ending signals held off in this thread for the life of the object; not those a
// fault raises, which cannot wait.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t block;
    sigemptyset(&block);
    ForEachEndingSignal([&block](int s, std::size_t) {
      if (s != SIGILL && s != SIGTRAP && s != SIGBUS && s != SIGFPE && s != SIGSEGV) sigaddset(&block, s);
    });
    ::pthread_sigmask(SIG_BLOCK, &block, &old_);
  }
  ~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t old_;
};

// From construction to destruction, a signal that ends the program first removes the
// pending temporary file. Signals the program ignores stay ignored.
class PendingFile {
 public:
  PendingFile() {
    struct sigaction action {};
    action.sa_sigaction = RemovePendingAndEnd;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    ForEachEndingSignal([&](int s, std::size_t i) {
      ::sigaction(s, nullptr, &saved_[i]);
      if (saved_[i].sa_handler != SIG_IGN) ::sigaction(s, &action, nullptr);
    });
  }
  ~PendingFile() {
    HeldSignals held;
    Set(nullptr);
    ForEachEndingSignal([&](int s, std::size_t i) { ::sigaction(s, &saved_[i], nullptr); });
  }
  // Names the file to remove (nullptr: none); called with the signals held off.
  static void Set(const char* name) {
    if (name != nullptr) {
      std::snprintf(pendingName, sizeof pendingName, "%s", name);
      pending = 1;
    } else {
      pending = 0;
    }
  }

 private:
  struct sigaction saved_[kHandled];
};

// A new file of a fresh hidden name in `folder` (so that the rename below cannot cross
// file systems), made with mode 0666 for the umask to narrow, as any new file is.
int CreateTemporary(const std::string& folder, std::string& name) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = (folder == "/" ? std::string() : folder) + "/.tovarin-stage-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    if (name.size() >= sizeof pendingName) {
      errno = ENAMETOOLONG;
      return -1;
    }
    // Held off from before the file exists until its name is noted: no signal finds a
    // file of ours unnoted, nor a noted name that is someone else's.
    HeldSignals held;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      PendingFile::Set(name.c_str());
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Makes the rename itself last: the folder's entry is on disk once this returns.
std::optional<std::string> SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Reason(errno);
  std::optional<std::string> why;
  // Some file systems cannot sync a folder, and say so with EINVAL: nothing to wait for there.
  if (::fsync(fd) != 0 && errno != EINVAL) why = Reason(errno);
  ::close(fd);
  return why;
}

std::optional<std::string> WriteReplacing(const std::string& output, std::string_view bytes) {
  const std::string target = FinalPath(output);
  const std::string folder = FolderOf(target);
  PendingFile guard;
  std::string temporary;
  const int fd = CreateTemporary(folder, temporary);
  if (fd < 0)
    return Tr("Output", "cannot write %1: cannot make a temporary file in %2: %3").arg(output).arg(folder).arg(Reason(errno)).str();

  // The new file keeps the owner and the permissions of the one it replaces, never its
  // setuid, setgid or sticky bits; a new one keeps the mode the umask gave it.
  struct stat old;
  if (::stat(target.c_str(), &old) == 0) {
    (void)::fchown(fd, old.st_uid, old.st_gid);  // only possible for the owner's group or as root
    ::fchmod(fd, old.st_mode & 0777);
  }

  auto why = WriteAll(fd, bytes);
  if (!why && ::fsync(fd) != 0 && errno != EINVAL) why = Reason(errno);
  if (::close(fd) != 0 && !why) why = Reason(errno);
  if (!why && ::rename(temporary.c_str(), target.c_str()) != 0) why = Reason(errno);
  if (why) {
    ::unlink(temporary.c_str());
    return Tr("Output", "cannot write %1: %2").arg(output).arg(*why).str();
  }
  {
    HeldSignals held;
    PendingFile::Set(nullptr);
  }
  if (const auto unsynced = SyncFolder(folder)) return Tr("Output", "cannot write %1: %2").arg(output).arg(*unsynced).str();
  return std::nullopt;
}

// Why `target` (which is `output`) must not be written because a command reads it.
std::optional<std::string> IsAnInput(const std::string& output, const struct stat& target,
                                     const std::vector<Input>& inputs, Made what) {
  for (const Input& input : inputs) {
    struct stat read;
    if (::stat(input.name.c_str(), &read) != 0 || !SameFile(read, target)) continue;
    const bool stage = input.kind == Input::Kind::Stage;
    if (what == Made::Stage)
      return Tr("Output", "will not write %1: it is the stage file %2 (to mend it where it is, add --in-place)")
          .arg(output).arg(input.name).str();
    Phrase message = what == Made::Picture
                         ? (stage ? Tr("Output", "will not write %1: it is the stage file %2 and the picture would replace it")
                                  : Tr("Output", "will not write %1: it is the plan file %2 and the picture would replace it"))
                         : (stage ? Tr("Output", "will not write %1: it is the stage file %2 and the plan would replace it")
                                  : Tr("Output", "will not write %1: it is the plan file %2 and the plan would replace it"));
    return message.arg(output).arg(input.name).str();
  }
  return std::nullopt;
}

// Whether standard output is open and is the file `target` (also standard output itself).
bool IsStandardOutput(const struct stat& target) {
  struct stat out;
  return ::fstat(STDOUT_FILENO, &out) == 0 && SameFile(out, target);
}

}  // namespace

std::string NotARegularFile(unsigned mode) {
  if (S_ISDIR(mode)) return Tr("Output", "it is a folder, not a regular file");
  if (S_ISFIFO(mode)) return Tr("Output", "it is a FIFO, not a regular file");
  if (S_ISCHR(mode)) return Tr("Output", "it is a character device, not a regular file");
  if (S_ISBLK(mode)) return Tr("Output", "it is a block device, not a regular file");
  if (S_ISSOCK(mode)) return Tr("Output", "it is a socket, not a regular file");
  return Tr("Output", "it is not a regular file");
}

bool ReachesStandardOutput(const std::string& output) {
  if (output == kStandardOutput) return true;
  struct stat target;
  return ::stat(output.c_str(), &target) == 0 && IsStandardOutput(target);
}

std::optional<std::string> RefuseStandardOutput(const std::vector<Input>& inputs) {
  struct stat out;
  if (::fstat(STDOUT_FILENO, &out) != 0) return std::nullopt;
  for (const Input& input : inputs) {
    struct stat read;
    if (::stat(input.name.c_str(), &read) != 0 || !SameFile(read, out)) continue;
    return (input.kind == Input::Kind::Stage ? Tr("Output", "will not write to standard output: it is the stage file %1")
                                             : Tr("Output", "will not write to standard output: it is the plan file %1"))
        .arg(input.name)
        .str();
  }
  return std::nullopt;
}

std::optional<std::string> RefuseOutput(const std::string& output, const std::vector<Input>& inputs, Made what) {
  if (output.empty()) return Tr("Output", "no output file named").str();
  if (ReachesStandardOutput(output)) {
    if (auto why = RefuseStandardOutput(inputs)) return why;
    if (what == Made::Picture && ::isatty(STDOUT_FILENO))
      return Tr("Output", "will not write a picture to a terminal: redirect standard output").str();
    return std::nullopt;
  }
  struct stat target;
  if (::stat(output.c_str(), &target) != 0) {
    const int error = errno;
    struct stat link;
    if (::lstat(output.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      return Tr("Output", "cannot write %1: it is a symbolic link that leads nowhere (%2)").arg(output).arg(Reason(error)).str();
    if (error != ENOENT) return Tr("Output", "cannot write %1: %2").arg(output).arg(Reason(error)).str();
    struct stat folder;
    const std::string where = FolderOf(output);
    if (::stat(where.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
      return Tr("Output", "cannot write %1: there is no folder %2").arg(output).arg(where).str();
    if (::faccessat(AT_FDCWD, where.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
      return Tr("Output", "cannot write %1: %2").arg(output).arg(Reason(errno)).str();
    return std::nullopt;
  }
  if (auto why = IsAnInput(output, target, inputs, what)) return why;
  if (!S_ISREG(target.st_mode)) return Tr("Output", "cannot write %1: %2").arg(output).arg(NotARegularFile(target.st_mode)).str();
  // As a shell redirect would: a file the user may not write is not written, not even
  // by putting a new one in its place.
  if (::faccessat(AT_FDCWD, output.c_str(), W_OK, AT_EACCESS) != 0)
    return Tr("Output", "cannot write %1: %2").arg(output).arg(Reason(errno)).str();
  return std::nullopt;
}

std::optional<std::string> WriteOutputFile(const std::string& output, const std::vector<Input>& inputs, Made what,
                                           std::string_view bytes) {
  if (auto why = RefuseOutput(output, inputs, what)) return why;
  if (ReachesStandardOutput(output)) return WriteStandardOutput(what, bytes);
  return WriteReplacing(output, bytes);
}

std::optional<std::string> WriteInPlace(const std::string& stage, std::string_view bytes) {
  if (auto why = RefuseOutput(stage, {}, Made::Stage)) return why;
  if (ReachesStandardOutput(stage)) return Tr("Output", "will not write %1 in place: it is standard output").arg(stage).str();
  const std::string target = FinalPath(stage);
  const std::string backup = target + "~";
  // The old file itself becomes the backup (a second name for it, put in place at once), so
  // it is kept exactly, permissions and all; where the file system has no such names, a copy.
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  bool linked = false;
  for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
    std::string name = FolderOf(target) + "/.tovarin-stage-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    if (::link(target.c_str(), name.c_str()) == 0) {
      if (::rename(name.c_str(), backup.c_str()) != 0) {
        const int error = errno;
        ::unlink(name.c_str());
        return Tr("Output", "cannot keep %1: %2").arg(backup).arg(Reason(error)).str();
      }
      linked = true;
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (!linked) {
    std::string old;
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Tr("Output", "cannot keep %1: %2").arg(backup).arg(Reason(errno)).str();
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int error = errno;
        ::close(fd);
        return Tr("Output", "cannot keep %1: %2").arg(backup).arg(Reason(error)).str();
      }
      if (n == 0) break;
      old.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (auto why = WriteReplacing(backup, old)) return why;
  }
  return WriteReplacing(stage, bytes);
}

bool OutputRefused(const std::string& output, const std::vector<Input>& inputs, Made what, std::ostream& err) {
  const auto why = RefuseOutput(output, inputs, what);
  if (why) err << "tovarin-stage: " << *why << '\n';
  return why.has_value();
}

int SavePicture(const QImage& picture, const std::string& output, const std::vector<Input>& inputs,
                std::ostream& err) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "PNG")) {
    err << "tovarin-stage: " << Tr("Output", "cannot write %1: the picture could not be made into a PNG").arg(output) << '\n';
    return 1;
  }
  if (const auto why = WriteOutputFile(output, inputs, Made::Picture, std::string_view(png.constData(), png.size()))) {
    err << "tovarin-stage: " << *why << '\n';
    return 1;
  }
  return 0;
}

int FinishStandardOutput(int status, std::ostream& err) {
  // A write that already failed while printing left its reason in errno; the flush
  // below may have nothing left to write and so no reason of its own.
  const int earlier = std::cout.fail() || std::ferror(stdout) ? errno : 0;
  errno = 0;
  std::cout.flush();
  bool lost = std::cout.fail();
  int error = errno;
  if (std::fflush(stdout) != 0) lost = true;
  if (error == 0) error = errno;
  if (std::ferror(stdout)) lost = true;
  if (std::fclose(stdout) != 0) {
    lost = true;
    if (error == 0) error = errno;
  }
  if (!lost) return status;
  if (error == 0) error = earlier;
  err << "tovarin-stage: "
      << (error != 0 ? Tr("Output", "cannot write to standard output: %1") : Tr("Output", "cannot write to standard output"))
             .arg(Reason(error))
      << '\n';
  return 1;
}

}  // namespace tovarin::stagetool
