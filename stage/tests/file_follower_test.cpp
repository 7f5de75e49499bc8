// The file follower against a real folder: each way a file is saved, the folder taken away
// and made again, a name that is a symbolic link, lost events, inotify that cannot serve,
// things that are no stage file in the stage's place, and a save that lands just after a read.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stage/file_follower.h"

#ifdef __linux__
#include <sys/inotify.h>
#endif

namespace tovarin {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Drives a follower as its owners do, and keeps every reason it gives for looking.
struct Driver {
  FileFollower& follower;
  std::vector<int> reasons;

  // The next version handed over, waiting up to a generous deadline for it.
  std::optional<FileFollower::Saved> Next(std::chrono::seconds deadline = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
      const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      int wait = follower.timeoutMs();
      if (wait < 0 || wait > left) wait = left < 0 ? 0 : left;
      pollfd fd{follower.descriptor(), POLLIN, 0};
      ::poll(&fd, follower.descriptor() >= 0 ? 1 : 0, wait);
      auto saved = follower.Service();
      for (const int r : follower.TakePollingReasons()) reasons.push_back(r);
      if (saved) return saved;
    }
    return std::nullopt;
  }
};

class FileFollowerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() / ("tovarin-follow-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "dir");
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

// Inotify that cannot serve: no watch can be placed, as when the user's table is full.
FileFollower::Inotify FullWatchTable() {
  FileFollower::Inotify calls = FileFollower::Inotify::Real();
  calls.addWatch = [](int, const std::string&, std::uint32_t) {
    errno = ENOSPC;
    return -1;
  };
  return calls;
}

struct SaveWay {
  const char* name;
  // Saves `bytes` as the stage at root/dir/S.TVD (or the file that name leads to).
  std::function<void(const fs::path& root, const std::string& bytes)> save;
  bool link = false;  // the followed name is root/view/S.TVD, a link to root/dir/S.TVD
};

const SaveWay kSaveWays[] = {
    {"in place", [](const fs::path& root, const std::string& b) { Write(root / "dir/S.TVD", b); }},
    {"renamed over",
     [](const fs::path& root, const std::string& b) {
       Write(root / "dir/.S.TVD.new", b);
       fs::rename(root / "dir/.S.TVD.new", root / "dir/S.TVD");
     }},
    {"deleted and recreated",
     [](const fs::path& root, const std::string& b) {
       fs::remove(root / "dir/S.TVD");
       Write(root / "dir/S.TVD", b);
     }},
    {"folder removed and made again",
     [](const fs::path& root, const std::string& b) {
       fs::remove_all(root / "dir");
       fs::create_directory(root / "dir");
       Write(root / "dir/S.TVD", b);
     }},
    {"written through a link", [](const fs::path& root, const std::string& b) { Write(root / "view/S.TVD", b); }, true},
    {"renamed over a link's target",
     [](const fs::path& root, const std::string& b) {
       Write(root / "dir/S.TVD.new", b);
       fs::rename(root / "dir/S.TVD.new", root / "dir/S.TVD");
     },
     true},
};

// Every way of saving is followed, with inotify and by looking alike, and the next save
// after it too (the watches were armed again where the save took them away). Each version
// is handed over once, as the bytes the file held.
TEST_F(FileFollowerTest, FollowsEachWayOfSaving) {
  for (const bool full : {false, true}) {
    for (const SaveWay& way : kSaveWays) {
      SCOPED_TRACE(std::string(way.name) + (full ? ", watch table full" : ""));
      fs::remove_all(root_);
      fs::create_directories(root_ / "dir");
      Write(root_ / "dir/S.TVD", "version 0");
      fs::path followed = root_ / "dir/S.TVD";
      if (way.link) {
        fs::create_directories(root_ / "view");
        fs::create_symlink("../dir/S.TVD", root_ / "view/S.TVD");
        followed = root_ / "view/S.TVD";
      }
      FileFollower follower(followed.string(), std::nullopt,
                            full ? FullWatchTable() : FileFollower::Inotify::Real());
      Driver driver{follower, {}};
      EXPECT_EQ(follower.seen().bytes, "version 0");
      EXPECT_EQ(follower.polling(), full);

      way.save(root_, "version 1");
      auto saved = driver.Next();
      ASSERT_TRUE(saved);
      EXPECT_EQ(saved->contents.bytes, "version 1");
      EXPECT_FALSE(saved->again);

      Write(root_ / "dir/S.TVD", "version 2");
      saved = driver.Next();
      ASSERT_TRUE(saved);
      EXPECT_EQ(saved->contents.bytes, "version 2");  // not version 1 handed over twice
      EXPECT_EQ(follower.seen().bytes, "version 2");

      if (full) {
        EXPECT_EQ(driver.reasons, std::vector<int>{ENOSPC});
      } else {
        EXPECT_TRUE(driver.reasons.empty());
      }
    }
  }
}

// Without any inotify the file is looked at all the same, and that is said once.
TEST_F(FileFollowerTest, WithoutInotifyItLooks) {
  Write(root_ / "dir/S.TVD", "a");
  FileFollower::Inotify none = FileFollower::Inotify::Real();
  none.init = [] {
    errno = EMFILE;
    return -1;
  };
  FileFollower follower((root_ / "dir/S.TVD").string(), std::nullopt, none);
  Driver driver{follower, {}};
  EXPECT_EQ(follower.descriptor(), -1);
  for (const char* bytes : {"b", "c"}) {
    Write(root_ / "dir/S.TVD", bytes);
    const auto saved = driver.Next();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->contents.bytes, bytes);
  }
  EXPECT_EQ(driver.reasons, std::vector<int>{EMFILE});
}

// The folder and the folder above it both gone: the follower looks until they are back,
// then the watches take over again.
TEST_F(FileFollowerTest, FoldersGoneAndBack) {
  fs::create_directories(root_ / "a/b");
  Write(root_ / "a/b/S.TVD", "one");
  FileFollower follower((root_ / "a/b/S.TVD").string());
  Driver driver{follower, {}};
  fs::remove_all(root_ / "a");
  fs::create_directories(root_ / "a/b");
  Write(root_ / "a/b/S.TVD", "two");
  auto saved = driver.Next();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->contents.bytes, "two");
  Write(root_ / "a/b/S.TVD", "three");
  saved = driver.Next();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->contents.bytes, "three");
}

#ifdef __linux__
// Events lost to a full queue: the follower reads the file again whole and hands over the
// save it did not hear of.
TEST_F(FileFollowerTest, AQueueOverflowReadsAgain) {
  Write(root_ / "dir/S.TVD", "before");
  bool overflow = false;
  FileFollower::Inotify lossy = FileFollower::Inotify::Real();
  const auto real = lossy.read;
  lossy.read = [&overflow, real](int fd, char* buffer, std::size_t size) -> long {
    const long n = real(fd, buffer, size);
    if (n <= 0 || !overflow) return n;
    // What the kernel says when its queue was full: every event lost but this one.
    overflow = false;
    inotify_event e{};
    e.wd = -1;
    e.mask = IN_Q_OVERFLOW;
    std::memcpy(buffer, &e, sizeof e);
    return long(sizeof e);
  };
  FileFollower follower((root_ / "dir/S.TVD").string(), std::nullopt, lossy);
  Driver driver{follower, {}};
  overflow = true;
  Write(root_ / "dir/S.TVD", "after");
  auto saved = driver.Next();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->contents.bytes, "after");
  EXPECT_FALSE(overflow);  // the overflow did happen
  Write(root_ / "dir/S.TVD", "later");
  saved = driver.Next();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->contents.bytes, "later");
}
#endif

// What is no stage file in the stage's place is handed over once, refused with the
// loader's reason, without waiting on it; the next real save is followed.
TEST_F(FileFollowerTest, RefusedThingsInThePlace) {
  const fs::path stage = root_ / "dir/S.TVD";
  const struct {
    const char* name;
    std::function<void()> make;
    bool opened;
    std::optional<Finding::Kind> whyNot;  // none when it opened
    bool tooLarge;
  } cases[] = {
      {"named pipe", [&] { ASSERT_EQ(::mkfifo(stage.c_str(), 0644), 0); }, false, Finding::Kind::Pipe, false},
      {"folder", [&] { fs::create_directory(stage); }, false, Finding::Kind::Folder, false},
      {"device", [&] { fs::create_symlink("/dev/zero", stage); }, false, Finding::Kind::Device, false},
      {"200 MB file",
       [&] {
         const int fd = ::open(stage.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::ftruncate(fd, 200 << 20), 0);
         ::close(fd);
       },
       true, std::nullopt, true},
      {"empty file", [&] { Write(stage, ""); }, true, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(stage);
    Write(stage, "good");
    FileFollower follower(stage.string());
    Driver driver{follower, {}};
    fs::remove_all(stage);
    c.make();
    auto saved = driver.Next();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->contents.opened, c.opened);
    if (c.whyNot) EXPECT_EQ(saved->contents.whyNot.kind, *c.whyNot);
    EXPECT_EQ(saved->contents.tooLarge, c.tooLarge);
    if (c.opened && !c.tooLarge) {
      EXPECT_EQ(saved->contents.bytes, "");
    }
    fs::remove_all(stage);
    Write(stage, "good again");
    saved = driver.Next();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->contents.bytes, "good again");
  }
}

// A save that lands right after the follower's read is not taken for the version read:
// the bytes handed over are those read, and the save comes after them.
TEST_F(FileFollowerTest, ASaveJustAfterTheReadIsHandedOverToo) {
  const fs::path stage = root_ / "dir/S.TVD";
  Write(stage, "v0");
  std::string reading;
  int readsOfV1 = 0;
  const StageFieldReader::ReadFunction read = [&](int fd, char* buffer, std::size_t size) -> long {
    const long n = long(::read(fd, buffer, size));
    if (n > 0) reading.append(buffer, std::size_t(n));
    if (n == 0) {
      // The version that would be handed over now, as soon as it was read: saved over.
      if (reading == "v1" && ++readsOfV1 == 2) Write(stage, "v2");
      reading.clear();
    }
    return n;
  };
  FileFollower follower(stage.string(), std::nullopt, FileFollower::Inotify::Real(), read);
  Driver driver{follower, {}};
  Write(stage, "v1");
  auto saved = driver.Next();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->contents.bytes, "v1");
  saved = driver.Next();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->contents.bytes, "v2");
}

// The owner read the file before following it; a save in between is handed over.
TEST_F(FileFollowerTest, ASaveBeforeFollowingStarts) {
  const fs::path stage = root_ / "dir/S.TVD";
  Write(stage, "loaded");
  const StageFileContents loaded = StageFieldReader::ReadFile(stage.string());
  Write(stage, "saved meanwhile");
  FileFollower follower(stage.string(), loaded);
  Driver driver{follower, {}};
  const auto saved = driver.Next();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->contents.bytes, "saved meanwhile");
}

// A version the owner cannot use is handed over again once it has stayed as it is; one
// completed meanwhile is handed over as itself instead.
TEST_F(FileFollowerTest, RecheckOfARefusedVersion) {
  const fs::path stage = root_ / "dir/S.TVD";
  Write(stage, "whole");
  FileFollower follower(stage.string());
  Driver driver{follower, {}};
  Write(stage, "half");
  auto saved = driver.Next();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->contents.bytes, "half");
  follower.Recheck();
  saved = driver.Next();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->contents.bytes, "half");
  EXPECT_TRUE(saved->again);

  Write(stage, "ha");
  saved = driver.Next();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->contents.bytes, "ha");
  follower.Recheck();
  Write(stage, "half whole");
  saved = driver.Next();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->contents.bytes, "half whole");
  EXPECT_FALSE(saved->again);
}

}  // namespace
}  // namespace tovarin
