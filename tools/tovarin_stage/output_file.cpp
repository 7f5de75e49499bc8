#include "output_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include "tr.h"

namespace tovarin::stagetool {

namespace {

std::string Reason(int error) { return std::strerror(error); }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return Tr("Output", "it is a folder, not a regular file");
  if (S_ISFIFO(mode)) return Tr("Output", "it is a FIFO, not a regular file");
  if (S_ISCHR(mode)) return Tr("Output", "it is a character device, not a regular file");
  if (S_ISBLK(mode)) return Tr("Output", "it is a block device, not a regular file");
  if (S_ISSOCK(mode)) return Tr("Output", "it is a socket, not a regular file");
  return Tr("Output", "it is not a regular file");
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Whether `output` (which exists) is this process's standard output under another
// name, such as /dev/stdout.
bool IsStandardOutput(const struct stat& target) {
  struct stat out;
  return ::fstat(STDOUT_FILENO, &out) == 0 && SameFile(out, target);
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

std::optional<std::string> WriteStandardOutput(std::string_view bytes) {
  std::cout.flush();
  std::fflush(stdout);
  if (auto why = WriteAll(STDOUT_FILENO, bytes)) return Tr("Output", "cannot write the picture to standard output: %1").arg(*why).str();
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

std::optional<std::string> WriteReplacing(const std::string& output, std::string_view bytes) {
  const std::string target = FinalPath(output);
  const std::string folder = FolderOf(target);
  // A hidden name in the same folder, so that the rename below cannot cross file systems.
  std::string temporary = (folder == "/" ? std::string() : folder) + "/.tovarin-stage-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0)
    return Tr("Output", "cannot write %1: cannot make a temporary file in %2: %3").arg(output).arg(folder).arg(Reason(errno)).str();

  // The new file keeps the mode and owner of the one it replaces; a new one gets the
  // mode any new file gets here.
  struct stat old;
  if (::stat(target.c_str(), &old) == 0) {
    (void)::fchown(fd, old.st_uid, old.st_gid);  // only possible for the owner's group or as root
    ::fchmod(fd, old.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }

  auto why = WriteAll(fd, bytes);
  if (!why && ::fsync(fd) != 0 && errno != EINVAL) why = Reason(errno);
  if (::close(fd) != 0 && !why) why = Reason(errno);
  if (!why && ::rename(temporary.c_str(), target.c_str()) != 0) why = Reason(errno);
  if (why) {
    ::unlink(temporary.c_str());
    return Tr("Output", "cannot write %1: %2").arg(output).arg(*why).str();
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> RefuseOutput(const std::string& output, const std::vector<std::string>& inputs) {
  if (output == kStandardOutput) {
    if (::isatty(STDOUT_FILENO)) return Tr("Output", "will not write a picture to a terminal: redirect standard output").str();
    return std::nullopt;
  }
  if (output.empty()) return Tr("Output", "no output file named").str();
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
    return std::nullopt;
  }
  for (const std::string& input : inputs) {
    struct stat stage;
    if (::stat(input.c_str(), &stage) == 0 && SameFile(stage, target))
      return Tr("Output", "will not write %1: it is the stage file %2 and the picture would replace it").arg(output).arg(input).str();
  }
  if (!S_ISREG(target.st_mode) && !IsStandardOutput(target))
    return Tr("Output", "cannot write %1: %2").arg(output).arg(KindOf(target.st_mode)).str();
  return std::nullopt;
}

std::optional<std::string> WriteOutputFile(const std::string& output, const std::vector<std::string>& inputs,
                                           std::string_view bytes) {
  if (auto why = RefuseOutput(output, inputs)) return why;
  if (output == kStandardOutput) return WriteStandardOutput(bytes);
  struct stat target;
  if (::stat(output.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) return WriteStandardOutput(bytes);
  return WriteReplacing(output, bytes);
}

bool OutputRefused(const std::string& output, const std::vector<std::string>& inputs, std::ostream& err) {
  const auto why = RefuseOutput(output, inputs);
  if (why) err << "tovarin-stage: " << *why << '\n';
  return why.has_value();
}

int SavePicture(const QImage& picture, const std::string& output, const std::vector<std::string>& inputs,
                std::ostream& err) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "PNG")) {
    err << "tovarin-stage: " << Tr("Output", "cannot write %1: the picture could not be made into a PNG").arg(output) << '\n';
    return 1;
  }
  if (const auto why = WriteOutputFile(output, inputs, std::string_view(png.constData(), png.size()))) {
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
