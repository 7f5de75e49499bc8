/*
 * Follows one stage file through inotify watches on its folder, the folder above it and a symbolic
 * link's target folder, and falls back to timed reads when a watch cannot be placed. The
 * constructor splits the normalised path, opens the descriptor and arms the watches before it
 * reads, so a save after that read still raises an event. Service() drains events with
 * takeEvents(), arms again when a watched folder goes or comes, and keeps a pending read that a
 * second read after kSettleMs must match before it is handed over. timeoutMs() gives the nearest
 * of the settle, recheck and poll deadlines that Service() acts on.
 */
#include "stage/file_follower.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <sys/inotify.h>
#endif

namespace tovarin {

namespace {

using Ms = std::chrono::milliseconds;

// `path` made absolute and its "." and ".." taken out, from the names alone: the folders
// may be gone when this is needed.
std::string Normalised(const std::string& path) {
  std::string whole = path;
  // A relative path is joined to the working directory before its parts are walked.
  if (whole.empty() || whole[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) != nullptr) whole = std::string(cwd) + "/" + whole;
  }
  std::vector<std::string> parts;
  std::size_t at = 0;
  // The `<=` takes the part after the last slash too: "/a/./b/../c" gives "a", skips ".", pushes
  // "b", pops it for "..", then pushes "c", so the result is "/a/c"; a ".." at the root is
  // dropped.
  while (at <= whole.size()) {
    std::size_t slash = whole.find('/', at);
    if (slash == std::string::npos) slash = whole.size();
    const std::string part = whole.substr(at, slash - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  // Every part gains a leading slash, so the result is absolute even with no parts.
  return out.empty() ? "/" : out;
}

// Expects a slash in `absolute`: "/a/c" gives folder "/a" and name "c", while "/c" gives folder
// "/" and name "c".
void Split(const std::string& absolute, std::string& folder, std::string& name) {
  const auto slash = absolute.find_last_of('/');
  folder = slash == 0 ? "/" : absolute.substr(0, slash);
  name = absolute.substr(slash + 1);
}

#ifdef __linux__
// IN_ONLYDIR makes a watch fail on anything that is not a folder; the self events report a watched
// folder that is deleted or moved away.
constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM |
                                IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
#endif

}  // namespace

FileFollower::Inotify FileFollower::Inotify::Real() {
  Inotify calls;
#ifdef __linux__
  calls.init = [] { return ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC); };
  calls.addWatch = [](int fd, const std::string& path, std::uint32_t mask) {
    return ::inotify_add_watch(fd, path.c_str(), mask);
  };
  calls.removeWatch = [](int fd, int wd) { return ::inotify_rm_watch(fd, wd); };
#else
  // Without inotify, init and addWatch fail with ENOSYS, so arm() returns ENOSYS and the follower
  // polls with that as its reason.
  calls.init = [] {
    errno = ENOSYS;
    return -1;
  };
  calls.addWatch = [](int, const std::string&, std::uint32_t) {
    errno = ENOSYS;
    return -1;
  };
  calls.removeWatch = [](int, int) { return 0; };
#endif
  calls.read = [](int fd, char* buffer, std::size_t size) { return long(::read(fd, buffer, size)); };
  return calls;
}

FileFollower::FileFollower(std::string path, std::optional<StageFileContents> seen, Inotify inotify,
                           StageFieldReader::ReadFunction read)
    : path_(std::move(path)), inotify_(std::move(inotify)), fileRead_(std::move(read)) {
  // The file's folder is split once more to give the parent to watch and the folder's name in it.
  Split(Normalised(path_), folder_, name_);
  Split(folder_, parent_, folderName_);
  if (folder_ == "/") folderName_.clear();
  inotify_fd_ = inotify_.init();
  // A failure that names no cause still leaves the follower looking at the file.
  if (inotify_fd_ < 0) initError_ = errno != 0 ? errno : ENOSYS;
  const auto now = Clock::now();
  // A failed init reaches arm() as initError_, so polling starts at once.
  setPolling(arm(), now);
  if (seen) {
    // The owner read it before the watches were in place: what it holds now is compared.
    seen_ = std::move(*seen);
    look(now);
  } else {
    seen_ = this->read();
  }
}

FileFollower::~FileFollower() {
  // Closing the inotify descriptor also drops every watch placed on it.
  if (inotify_fd_ >= 0) ::close(inotify_fd_);
}

StageFileContents FileFollower::read() const { return StageFieldReader::ReadFile(path_, fileRead_); }

int FileFollower::arm() {
  if (inotify_fd_ < 0) return initError_;
  // A link's target may have moved since the last time.
  target_.clear();
  targetName_.clear();
  struct stat st {};
  if (::lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path_.c_str(), nullptr)) {
      Split(real, target_, targetName_);
      std::free(real);
    } else {
      // A link to nothing yet: its target's folder by the link's own words.
      char link[PATH_MAX];
      // readlink does not end the text with NUL, so only the `n` bytes it returned are used; a
      // relative target is read against the link's own folder.
      const ssize_t n = ::readlink(path_.c_str(), link, sizeof link - 1);
      if (n > 0) {
        const std::string to(link, std::size_t(n));
        Split(Normalised(to[0] == '/' ? to : folder_ + "/" + to), target_, targetName_);
      }
    }
  }

  // Built afresh on each arm. One folder that fills two roles, such as a link target in the file's
  // own folder, gets one descriptor with both roles ORed in.
  std::map<int, unsigned> roles;
  int folderError = 0;
  int parentError = 0;
  int targetError = 0;
  const auto add = [&](const std::string& dir, unsigned role, int& error) {
    const int wd = inotify_.addWatch(inotify_fd_, dir, kMask);
    if (wd < 0)
      error = errno;
    else
      roles[wd] |= role;
  };
  add(folder_, kFolder, folderError);
  add(parent_, kParent, parentError);
  if (!target_.empty()) add(target_, kTarget, targetError);
  // Watches that were not placed again this time are removed, so events for folders that are no
  // longer followed stop.
  for (const auto& [wd, role] : roles_)
    if (!roles.count(wd)) inotify_.removeWatch(inotify_fd_, wd);
  roles_ = std::move(roles);

  const auto gone = [](int err) { return err == ENOENT || err == ENOTDIR; };
  // A folder that is gone comes back in the folder above it, which tells.
  if (folderError != 0 && !(gone(folderError) && parentError == 0)) return folderError;
  if (targetError != 0) return targetError;
  return 0;
}

void FileFollower::setPolling(int why, Clock::time_point now) {
  if (why == 0) {
    polling_ = false;
    return;
  }
  // A reason is recorded only on the switch into polling, while every failed arm moves the next
  // poll kPollMs further on.
  if (!polling_) reasons_.push_back(why);
  polling_ = true;
  nextPoll_ = now + Ms(kPollMs);
}

void FileFollower::look(Clock::time_point now) {
  pending_ = read();
  due_ = now + Ms(kSettleMs);
}

bool FileFollower::takeEvents(Clock::time_point now, bool& rearm) {
  bool relevant = false;
#ifdef __linux__
  if (inotify_fd_ < 0) return false;
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const long n = inotify_.read(inotify_fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EAGAIN: nothing more for now
    // Each record is a header followed by e->len bytes of name, and only whole headers are parsed.
    for (long at = 0; at + long(sizeof(inotify_event)) <= n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += long(sizeof(inotify_event) + e->len);
      if (e->mask & IN_Q_OVERFLOW) {
        // Events were lost: nothing is known of the file but what it holds now.
        rearm = relevant = true;
        writerOpen_ = false;
        continue;
      }
      // Events from a watch that has since been removed are ignored.
      const auto it = roles_.find(e->wd);
      if (it == roles_.end()) continue;
      const unsigned role = it->second;
      if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
        rearm = relevant = true;
        continue;
      }
      // Events without a name are about the watched folder itself, and none of those is used here.
      if (e->len == 0) continue;
      const std::string name = e->name;
      const bool named = (role & kFolder) && name == name_;
      const bool target = (role & kTarget) && name == targetName_;
      constexpr std::uint32_t kComesOrGoes = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM;
      if (named || target) {
        relevant = true;
        lastEvent_ = now;
        // A write without a close marks a writer that still holds the file; a close after writing,
        // a delete or a rename ends it.
        if (e->mask & IN_MODIFY) writerOpen_ = true;
        if (e->mask & (IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM)) writerOpen_ = false;
        // The name may now be a link, or no longer one.
        if (named && (e->mask & kComesOrGoes)) rearm = true;
      }
      // The file's folder being created, deleted or moved in its parent calls for the watches to
      // be armed again.
      if ((role & kParent) && name == folderName_ && (e->mask & kComesOrGoes)) rearm = relevant = true;
    }
  }
#else
  (void)now;
  (void)rearm;
#endif
  return relevant;
}

std::optional<FileFollower::Saved> FileFollower::Service() {
  const auto now = Clock::now();
  bool rearm = false;
  const bool changed = takeEvents(now, rearm);
  // A poll reads the file only when nothing is pending. On a difference from seen_, it starts the
  // same settle wait as an event does.
  const bool pollNow = polling_ && now >= nextPoll_;
  // While looking, the watches are tried again each time: the table may have room again.
  if (rearm || pollNow) setPolling(arm(), now);
  if (changed) {
    // Every event of the same save starts the wait again.
    look(now);
  } else if (pollNow && !pending_) {
    StageFileContents current = read();
    if (current != seen_) {
      pending_ = std::move(current);
      due_ = now + Ms(kSettleMs);
    }
  }

  if (pending_ && now >= due_) {
    // The wait for an open writer is bounded: after a modify at 0 ms, the check at 120 ms moves
    // due_ to 2000 ms, and at 2000 ms the read goes ahead even if the writer has not closed.
    if (writerOpen_ && now < lastEvent_ + Ms(kWriterMs)) {
      due_ = lastEvent_ + Ms(kWriterMs);
      return std::nullopt;
    }
    StageFileContents current = read();
    if (current != *pending_) {
      // Still being written, or replaced meanwhile: look again once it holds still.
      pending_ = std::move(current);
      due_ = now + Ms(kSettleMs);
      return std::nullopt;
    }
    pending_.reset();
    writerOpen_ = false;
    // A missing file clears the pending read without a version, and the next save raises events
    // again.
    if (current.missing || current == seen_) return std::nullopt;  // gone for now, or nothing new
    recheck_ = false;
    seen_ = std::move(current);
    return Saved{seen_, false};
  }

  // Runs kRecheckMs after Recheck(). The same contents come back with `again`, new contents start
  // a settle wait, and a missing file ends the recheck.
  if (recheck_ && !pending_ && now >= recheckAt_) {
    recheck_ = false;
    StageFileContents current = read();
    if (current == seen_) return Saved{seen_, true};
    if (!current.missing) {
      pending_ = std::move(current);
      due_ = now + Ms(kSettleMs);
    }
  }
  return std::nullopt;
}

int FileFollower::timeoutMs() const {
  std::optional<Clock::time_point> next;
  const auto sooner = [&next](Clock::time_point t) {
    if (!next || t < *next) next = t;
  };
  if (pending_) sooner(due_);
  if (recheck_) sooner(recheckAt_);
  if (polling_) sooner(nextPoll_);
  if (!next) return -1;
  // Rounded up so the owner never wakes just before a deadline and finds nothing due; a passed
  // deadline gives 0.
  const auto left = std::chrono::ceil<Ms>(*next - Clock::now()).count();
  return left < 0 ? 0 : int(left);
}

void FileFollower::TakeAsSeen(const StageFileContents& contents) {
  seen_ = contents;
  recheck_ = false;
  // What the file holds now becomes pending, so a save made since the owner's own read is handed
  // over once it settles, and only if it differs.
  look(Clock::now());
}

void FileFollower::Recheck() {
  recheck_ = true;
  recheckAt_ = Clock::now() + Ms(kRecheckMs);
}

std::vector<int> FileFollower::TakePollingReasons() {
  std::vector<int> out;
  // Swapping empties the list, so each reason is handed over only once.
  out.swap(reasons_);
  return out;
}

}  // namespace tovarin
