#include "plan_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "output_file.h"
#include "tr.h"

namespace tovarin::stagetool {

namespace {

std::string CannotRead(const std::string& path, const std::string& why) {
  return Tr("Plan", "cannot read the plan %1: %2").arg(path).arg(why).str();
}

std::string TooLarge(const std::string& path) {
  return CannotRead(path, Tr("Plan", "a plan is at most %1 bytes").arg(static_cast<long long>(kPlanLimit)));
}

// The whole file, or the reason it cannot be had.
std::optional<std::string> ReadAll(const std::string& path, std::string& text) {
  // Not blocking on a FIFO nobody writes: its kind is refused once it is open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return CannotRead(path, std::strerror(errno));
  struct stat st;
  std::optional<std::string> why;
  if (::fstat(fd, &st) != 0) {
    why = CannotRead(path, std::strerror(errno));
  } else if (!S_ISREG(st.st_mode)) {
    why = CannotRead(path, NotARegularFile(st.st_mode));
  } else if (static_cast<unsigned long long>(st.st_size) > kPlanLimit) {
    why = TooLarge(path);
  } else {
    // Read to the end, whatever the size said: a file that grows past the limit
    // meanwhile is refused all the same.
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = CannotRead(path, std::strerror(errno));
        break;
      }
      if (n == 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
      if (text.size() > kPlanLimit) {
        why = TooLarge(path);
        break;
      }
    }
  }
  ::close(fd);
  return why;
}

}  // namespace

std::optional<std::string> ReadPlanWords(const std::string& path, std::vector<PlanWords>& lines) {
  std::string text;
  if (auto why = ReadAll(path, text)) return why;
  std::size_t start = 0;
  for (int number = 1; start < text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    PlanWords line{number, {}};
    std::size_t i = start;
    while (i < end) {
      while (i < end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
      std::size_t j = i;
      while (j < end && text[j] != ' ' && text[j] != '\t' && text[j] != '\r') ++j;
      if (j > i) line.words.emplace_back(text, i, j - i);
      i = j;
    }
    if (!line.words.empty() && line.words[0][0] != '#') lines.push_back(std::move(line));
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace tovarin::stagetool
