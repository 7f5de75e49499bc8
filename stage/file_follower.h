#pragma once
// Following a stage file as an editor saves it: the one follower of the game and the tool.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "stage/stage_field_reader.h"

namespace tovarin {

// Watches one file and hands over each saved version once, as the bytes it read: the owner
// loads exactly those, so a save landing after the read is a version of its own, handed
// over in its turn.
//
// Editors save by writing in place, by writing a new file and renaming it over the old one,
// or by deleting and recreating it; the name may be a symbolic link, and the folder may be
// removed and made again. The file's folder, the folder above it and, for a link, the
// target's folder are watched through inotify, armed again whenever one of them goes or
// comes back; after lost events (a full queue) the file is read again whole. Where inotify
// cannot serve (no instance, a full watch table, a name it cannot take, folders that are
// gone) the file is looked at a few times a second instead, and a reason says so once.
//
// A version has settled once it has held still for kSettleMs and no writer that changed it
// still holds it open (waited for kWriterMs at most). A file that is gone is no version (an
// editor deleting and recreating it); a file saved empty is one.
//
// Every read goes through the stage reader's safe open: a pipe, a folder or a device in the
// file's place is a version of its own (not opened, with the loader's reason), and nothing
// ever waits.
//
// The owner waits until descriptor() is readable or timeoutMs() has passed, then calls
// Service(), and again.
class FileFollower {
 public:
  static constexpr int kSettleMs = 120;
  static constexpr int kPollMs = 200;
  static constexpr int kWriterMs = 2000;
  // How long a version the owner could not use must stay as it is before it counts as saved
  // that way rather than caught half-written (Recheck).
  static constexpr int kRecheckMs = 300;

  // The inotify calls, replaceable to put faults in.
  struct Inotify {
    std::function<int()> init;  // a non-blocking descriptor, or -1 with errno
    std::function<int(int fd, const std::string& path, std::uint32_t mask)> addWatch;
    std::function<int(int fd, int wd)> removeWatch;
    std::function<long(int fd, char* buffer, std::size_t size)> read;
    static Inotify Real();
  };

  struct Saved {
    StageFileContents contents;
    bool again = false;  // the version Recheck asked about, still as it was
  };

  // Follows `path`. `seen` is the version the owner already has (read by other means): a
  // save after that read is handed over. Without it, what the file holds now is taken as
  // seen. `read` stands in for ::read on the file (see StageFieldReader::ReadFile).
  explicit FileFollower(std::string path, std::optional<StageFileContents> seen = std::nullopt,
                        Inotify inotify = Inotify::Real(), StageFieldReader::ReadFunction read = {});
  ~FileFollower();
  FileFollower(const FileFollower&) = delete;
  FileFollower& operator=(const FileFollower&) = delete;

  const std::string& path() const { return path_; }
  // The descriptor to wait on (-1 when there is none); it stays the same for the follower's life.
  int descriptor() const { return inotify_fd_; }
  // How long the owner may wait for the descriptor before calling Service(); -1: no limit.
  int timeoutMs() const;
  // Takes what the descriptor has and does what is due; a version that has settled since
  // the last one handed over is returned.
  std::optional<Saved> Service();

  // The version last handed over (or taken as seen).
  const StageFileContents& seen() const { return seen_; }
  // The owner now has `contents` (read by other means, a reload say); a later save is
  // compared with that.
  void TakeAsSeen(const StageFileContents& contents);
  // The owner could not use the version last handed over: it is handed over once more,
  // with `again`, if it stays as it is for kRecheckMs.
  void Recheck();

  bool polling() const { return polling_; }
  // Why the follower took to looking at the file, each once when it starts looking: the errno
  // inotify gave (ENOSPC: the limit on watched files, ...), worded by LoadWords::PollingReason.
  std::vector<int> TakePollingReasons();

 private:
  using Clock = std::chrono::steady_clock;
  enum Role : unsigned { kFolder = 1, kParent = 2, kTarget = 4 };

  StageFileContents read() const;
  // Places the watches for the folders as they are now; the reason inotify cannot serve, if any.
  int arm();
  void setPolling(int why, Clock::time_point now);
  bool takeEvents(Clock::time_point now, bool& rearm);
  void look(Clock::time_point now);

  std::string path_;
  std::string name_;         // the file's name in its folder
  std::string folder_;       // absolute, worked out from the names alone
  std::string folderName_;   // the folder's name in the one above
  std::string parent_;
  std::string target_;       // for a symbolic link: the target's folder and name
  std::string targetName_;
  Inotify inotify_;
  StageFieldReader::ReadFunction fileRead_;
  int inotify_fd_ = -1;
  int initError_ = 0;
  std::map<int, unsigned> roles_;  // watch descriptor: what it watches

  StageFileContents seen_;
  std::optional<StageFileContents> pending_;  // the version at the last look, while it settles
  Clock::time_point due_;
  bool writerOpen_ = false;  // a writer changed the file and has not closed it yet
  Clock::time_point lastEvent_;
  bool recheck_ = false;
  Clock::time_point recheckAt_;
  bool polling_ = false;
  Clock::time_point nextPoll_;
  std::vector<int> reasons_;
};

}  // namespace tovarin
