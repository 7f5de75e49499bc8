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

namespace tovarin::stagetool {

namespace {

std::string Reason(int error) { return std::strerror(error); }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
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
  if (auto why = WriteAll(STDOUT_FILENO, bytes)) return "cannot write the picture to standard output: " + *why;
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
  if (fd < 0) return "cannot write " + output + ": cannot make a temporary file in " + folder + ": " + Reason(errno);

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
    return "cannot write " + output + ": " + *why;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> RefuseOutput(const std::string& output, const std::vector<std::string>& inputs) {
  if (output == kStandardOutput) {
    if (::isatty(STDOUT_FILENO)) return std::string("will not write a picture to a terminal: redirect standard output");
    return std::nullopt;
  }
  if (output.empty()) return std::string("no output file named");
  struct stat target;
  if (::stat(output.c_str(), &target) != 0) {
    const int error = errno;
    struct stat link;
    if (::lstat(output.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      return "cannot write " + output + ": it is a symbolic link that leads nowhere (" + Reason(error) + ")";
    if (error != ENOENT) return "cannot write " + output + ": " + Reason(error);
    struct stat folder;
    const std::string where = FolderOf(output);
    if (::stat(where.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
      return "cannot write " + output + ": there is no folder " + where;
    return std::nullopt;
  }
  for (const std::string& input : inputs) {
    struct stat stage;
    if (::stat(input.c_str(), &stage) == 0 && SameFile(stage, target))
      return "will not write " + output + ": it is the stage file " + input + " and the picture would replace it";
  }
  if (!S_ISREG(target.st_mode) && !IsStandardOutput(target))
    return "cannot write " + output + ": it is " + KindOf(target.st_mode) + ", not a regular file";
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
    err << "tovarin-stage: cannot write " << output << ": the picture could not be made into a PNG\n";
    return 1;
  }
  if (const auto why = WriteOutputFile(output, inputs, std::string_view(png.constData(), png.size()))) {
    err << "tovarin-stage: " << *why << '\n';
    return 1;
  }
  return 0;
}

int FinishStandardOutput(int status, std::ostream& err) {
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
  err << "tovarin-stage: cannot write to standard output";
  if (error != 0) err << ": " << Reason(error);
  err << '\n';
  return 1;
}

}  // namespace tovarin::stagetool
