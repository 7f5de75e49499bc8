// Stage files on disk: what may be opened, what never blocks, and the File > Open command.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "core/game.h"
#include "fakes.h"
#include "stage/load_words.h"
#include "stage/stage_loader.h"
#include "stage_text.h"

namespace tovarin {
namespace {

namespace fs = std::filesystem;
using testing::FakeChooser;
using testing::FakePlayfield;
using testing::FakeWindow;
using testing::Lines;
using testing::ToCp932;
using testing::WorkedExample;

// Checks loading stage files from disk: what fails to open, what opens but is no stage, huge and
// faulty files, symlinks, and the File > Open command. The StageFiles fixture gives each test its
// own temporary folder, and Write puts bytes there. ReadWithin runs ReadStageFile on a worker
// thread and waits 20 seconds, so a read that blocks fails the test instead of hanging the run.
// ReadFaults injects read errors through the read function handed to StageFieldReader::Open, and
// OpenCommand drives OpenStage with a real Game and fakes. The tests that make a read fail also
// check that the GameState is left equal to what it was before.
class StageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps concurrent runs of this binary apart, and the test name keeps the tests
    // apart.
    dir_ = fs::temp_directory_path() /
           ("tovarin-stage-" + std::to_string(::getpid()) + "-" + info->name());
    // Clears anything left from an earlier run that ended before TearDown, so each test starts
    // from an empty folder.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    // Binary mode keeps CR LF and NUL bytes exactly as given; an existing file of that name is
    // overwritten.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

  // Reads `path` into a copy of `before` on another thread, so that a read that blocks
  // fails the test instead of hanging it; `unblock` is called if it does.
  std::optional<LoadFailure> ReadWithin(const std::string& path, const GameState& before, GameState& state,
                                        const std::function<void()>& unblock = {}) {
    // The state is reset first so callers can compare it with `before` once the read has failed.
    state = before;
    // The lambda holds `path` and `state` by reference; both stay alive because the thread is
    // joined before this returns.
    std::packaged_task<std::optional<LoadFailure>()> task([&] { return ReadStageFile(path, state); });
    auto result = task.get_future();
    std::thread worker(std::move(task));
    // On a timeout a failure is recorded but the join still follows, so `unblock` must make the
    // blocked read return or the join waits forever.
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "reading " << path << " blocked";
      if (unblock) unblock();
    }
    // Joining is needed in every case: destroying a std::thread that is still joinable calls
    // std::terminate.
    worker.join();
    // get() hands back the read's result, or rethrows anything ReadStageFile threw.
    return result.get();
  }

  fs::path dir_;
};

struct FileCase {
  const char* name;
  std::string message;
  std::string found;
};

TEST_F(StageFiles, WhatCannotBeOpenedIsReportedAndChangesNothing) {
  GameState before;
  ASSERT_FALSE(ReadStageBytes(WorkedExample(), before));
  // A turret angle no stage sets makes a state left untouched differ from a fresh load of the same
  // stage.
  before.turretAngle = 45;

  const std::string fifo = (dir_ / "PIPE.TVD").string();
  // A FIFO with no writer blocks an ordinary open for reading, so it tests that the loader never
  // waits on one.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir_ / "FOLDER.TVD");
  const std::string linkToFolder = (dir_ / "LINK.TVD").string();
  // The symlink to a folder must be reported as a folder, so the check looks past the link.
  fs::create_directory_symlink(dir_ / "FOLDER.TVD", linkToFolder);

  const std::vector<std::pair<std::string, std::string>> cases{
      {(dir_ / "MISSING.TVD").string(), "no such file"},
      {(dir_ / "MISSING" / "X.TVD").string(), "no such file"},
      {"", "no file name"},
      {(dir_ / "FOLDER.TVD").string(), "a folder"},
      {linkToFolder, "a folder"},
      {fifo, "a pipe"},
      {"/dev/zero", "a device"},
      {"/dev/null", "a device"},
  };
  for (const auto& [path, found] : cases) {
    SCOPED_TRACE(path);
    GameState state;
    const auto failure = ReadWithin(path, before, state, [&] {
      // Give a blocked open its writer so the test can end.
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, kOpenFailedMessage);
    EXPECT_EQ(EnglishWords().Found(failure->found), found);
    EXPECT_EQ(failure->line, 0);
    EXPECT_TRUE(state == before);
  }
}

TEST_F(StageFiles, WhatOpensButIsNoStageFailsInTheHead) {
  GameState before;
  // A file with no bytes fails at end of file; 100 NULs count as binary data; 1 MiB of 'x' with no
  // line end passes the 64 KiB field limit.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases{
      {"EMPTY.TVD", "", "end of file"},
      {"NUL.TVD", std::string(100, '\0'), "a NUL byte (binary data)"},
      {"TITLE.TVD", std::string(1 << 20, 'x'), "a field longer than 64 KiB"},
      {"BROKEN.TVD", "\x82\r\n\xFF\xFE\x81", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& [name, bytes, found] : cases) {
    SCOPED_TRACE(name);
    GameState state;
    const auto failure = ReadWithin(Write(name, bytes), before, state);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, kHeadFailedMessage);
    EXPECT_EQ(EnglishWords().Found(failure->found), found);
    EXPECT_TRUE(state == before);
  }
}

TEST_F(StageFiles, AHugeSparseFileIsNotReadWhole) {
  const std::string path = (dir_ / "HUGE.TVD").string();
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // A valid stage, then 8 GiB of nothing: the stage loads, the rest is never read.
    const std::string stage = ToCp932(WorkedExample());
    ASSERT_EQ(::write(fd, stage.data(), stage.size()), static_cast<ssize_t>(stage.size()));
    // off_t{8} << 30 is 8 × 2^30 bytes, 8 GiB; the shift is done in off_t because 2^33 does not
    // fit in an int. Extending with ftruncate leaves a hole that takes no disk space.
    ASSERT_EQ(::ftruncate(fd, off_t{8} << 30), 0);
    ::close(fd);
  }
  GameState state;
  const auto failure = ReadWithin(path, GameState{}, state);
  EXPECT_FALSE(failure) << failure->Details();
  // The fifth rank message lies at the end of the stage, so finding it shows the whole stage was
  // read.
  EXPECT_EQ(state.rankMessages[5], "修行が必要です");

  // All nothing: the title itself is a run of NUL bytes.
  ASSERT_EQ(::truncate(path.c_str(), 0), 0);
  // Cutting to 0 and then growing again drops the stage bytes and leaves only the hole, which
  // reads back as NUL bytes.
  ASSERT_EQ(::truncate(path.c_str(), off_t{8} << 30), 0);
  const auto nothing = ReadWithin(path, GameState{}, state);
  ASSERT_TRUE(nothing);
  EXPECT_EQ(nothing->message, kHeadFailedMessage);
}

TEST_F(StageFiles, AMegabyteMessageFailsNamingTheObjectAfterTheLast) {
  GameState state;
  // The head gives 0 objects, so the 1 MiB quoted field is the first rank message and the failure
  // names object 1, one past the last.
  const std::string bytes = Lines({"T", "40", "5", "3", "6", "0", "\"" + std::string(1 << 20, 'a') + "\""});
  const auto failure = ReadWithin(Write("LONG.TVD", bytes), GameState{}, state);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, std::string(" 1") + kObjectFailedSuffix);
  EXPECT_EQ(EnglishWords().Field(failure->field.value()), "message 1");
  EXPECT_EQ(EnglishWords().Found(failure->found), "a field longer than 64 KiB");
}

// A file that opens but cannot be read to the end: the load stops at the first field that
// needs a byte beyond the fault, with the message of the part of the file it belongs to.
struct ReadFaultCase {
  const char* name;
  std::string marker;  // the fault comes this many bytes after the marker's first place
  std::size_t after;
  std::string message;  // empty: the whole stage was read before the fault
  std::string field;
};

class ReadFaults : public StageFiles, public ::testing::WithParamInterface<ReadFaultCase> {};

TEST_P(ReadFaults, ReportThePartWhereReadingStopped) {
  const auto& c = GetParam();
  const std::string bytes = ToCp932(WorkedExample());
  // An empty marker is found at offset 0, so AtTheFirstByte faults at byte 0; "END" places the
  // fault at the file's size, so every byte can be read.
  const std::size_t faultAt = c.marker == "END" ? bytes.size() : bytes.find(c.marker) + c.after;
  ASSERT_LE(faultAt, bytes.size());
  // Hands the file out a few bytes at a time, then fails at the chosen byte.
  std::size_t delivered = 0;
  // Each call hands out at most 7 bytes and never passes the fault, so fields straddle reads; once
  // `delivered` reaches `faultAt`, every call fails with EIO.
  const auto faulty = [&](int fd, char* buffer, std::size_t size) -> long {
    if (delivered >= faultAt) {
      errno = EIO;
      return -1;
    }
    const long got = ::read(fd, buffer, std::min({size, faultAt - delivered, std::size_t{7}}));
    if (got > 0) delivered += static_cast<std::size_t>(got);
    return got;
  };
  Finding whyNot;
  const auto reader = StageFieldReader::Open(Write("FAULT.TVD", bytes), whyNot, faulty);
  ASSERT_TRUE(reader) << EnglishWords().Found(whyNot);
  // The test expects Open itself to draw every byte up to the fault, so ReadStage works only on
  // what Open got.
  EXPECT_EQ(delivered, faultAt);

  GameState before;
  before.turretAngle = 45;
  GameState state = before;
  const auto failure = ReadStage(*reader, state);
  // With no fault inside the file the stage loads in full.
  if (c.message.empty()) {
    EXPECT_FALSE(failure) << failure->Details();
    EXPECT_EQ(state.rankMessages[5], "修行が必要です");
    return;
  }
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, c.message);
  EXPECT_EQ(EnglishWords().Field(failure->field.value()), c.field);
  EXPECT_EQ(EnglishWords().Found(failure->found), "a read error (Input/output error)");
  EXPECT_NE(failure->DetailsJapanese().find("読み込みエラー"), std::string::npos) << failure->DetailsJapanese();
  EXPECT_TRUE(state == before);
}

// Failures after the objects are numbered one past the worked example's last object, as with
// object 2 in the case above.
const std::string kObject2Failed = std::string(" 2") + kObjectFailedSuffix;
const std::string kAfterObjectsFailed = std::string(" 3") + kObjectFailedSuffix;

INSTANTIATE_TEST_SUITE_P(
    WorkedExample, ReadFaults,
    ::testing::Values(ReadFaultCase{"AtTheFirstByte", "", 0, kHeadFailedMessage, "title"},
                      ReadFaultCase{"InsideTheAmmunition", "40\r\n", 1, kHeadFailedMessage, "ammunition"},
                      // Whether "40" is the whole field is known only at its separator.
                      ReadFaultCase{"BeforeASeparator", "40\r\n", 2, kHeadFailedMessage, "ammunition"},
                      ReadFaultCase{"AfterAWholeField", "40\r\n", 4, kHeadFailedMessage, "bullet slots"},
                      ReadFaultCase{"InsideObject2", "2,5,200,100", 3, kObject2Failed, "hit points of object 2"},
                      ReadFaultCase{"InTheRatingTable", "\r\n90\r\n", 2, kAfterObjectsFailed, "threshold 2"},
                      ReadFaultCase{"AfterTheLastByte", "END", 0, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageFiles, ASymlinkToAStageLoads) {
  const std::string target = Write("REAL.TVD", ToCp932(WorkedExample()));
  const std::string link = (dir_ / "LINKED.TVD").string();
  // A symlink to a real stage file is followed and loads like the file itself.
  fs::create_symlink(target, link);
  GameState state;
  EXPECT_FALSE(ReadStageFile(link, state));
  EXPECT_EQ(state.stageTitle, "練習ステージ");
}

// The File > Open command with a real game behind it.
class OpenCommand : public StageFiles {
 protected:
  FakePlayfield playfield_;
  FakeWindow window_;
  Game game_{playfield_, window_};
  ChooserTags tags_;
};

TEST_F(OpenCommand, CancelReadsNothingAndChangesNothing) {
  game_.Load();
  const GameState before = game_.state();
  FakeChooser chooser("NC", Write("A.TVD", WorkedExample()));
  // The chooser is shown once; no box, caption or state change follows.
  OpenStage(game_, window_, chooser, tags_);
  EXPECT_EQ(chooser.shown, 1);
  EXPECT_TRUE(game_.state() == before);
  EXPECT_TRUE(window_.boxes.empty());
  EXPECT_TRUE(window_.captions.empty());
}

TEST_F(OpenCommand, AGoodFileStartsTheStageOnce) {
  game_.Load();
  // A bullet in flight before the open is still alive after it: starting the stage leaves bullets
  // as they were.
  game_.state().bullets[2] = {100.0f, 100.0f, 90, kTrue};
  FakeChooser chooser("C", Write("A.TVD", ToCp932(WorkedExample())));
  OpenStage(game_, window_, chooser, tags_);
  EXPECT_TRUE(window_.boxes.empty());
  ASSERT_EQ(window_.captions.size(), 1u);
  EXPECT_EQ(window_.captions[0], "Tovarin v1.0 練習ステージ");
  const GameState& s = game_.state();
  EXPECT_EQ(s.stageRunning, kTrue);
  EXPECT_EQ(s.requiredShots, 8);
  EXPECT_EQ(s.objects[1].alive, kTrue);
  EXPECT_EQ(s.objects[2].stepIndex, 1);
  EXPECT_EQ(s.turretAngle, 90);
  EXPECT_EQ(s.bullets[2].alive, kTrue);
  EXPECT_EQ(playfield_.ammoLabels.back(), "残り弾数： 40");
}

TEST_F(OpenCommand, ALargeAmmunitionShowsAllItsDigits) {
  game_.Load();
  // The ammunition is too large for 32 bits, and the label must still show all 16 digits.
  FakeChooser chooser("C", Write("A.TVD", Lines({"T", "1000000000000000", "5", "3", "6", "0", "A", "90", "B", "70",
                                                  "C", "50", "D", "30", "E"})));
  OpenStage(game_, window_, chooser, tags_);
  EXPECT_TRUE(window_.boxes.empty());
  ASSERT_FALSE(playfield_.ammoLabels.empty());
  EXPECT_EQ(playfield_.ammoLabels.back(), "残り弾数： 1000000000000000");
}

TEST_F(OpenCommand, ABadFileShowsOneMessageAndChangesNothing) {
  game_.Load();
  FakeChooser first("C", Write("A.TVD", WorkedExample()));
  OpenStage(game_, window_, first, tags_);
  // One tick moves the state away from a fresh load, and the tick statics are compared too.
  game_.Tick();
  const GameState before = game_.state();
  const TickStatics statics = game_.statics();
  window_.captions.clear();

  // B.TVD fails at object 2's step line, C.TVD's object count of 300 is rejected in the head, and
  // GONE.TVD never opens.
  const std::vector<std::pair<std::string, std::string>> files{
      {Write("B.TVD", Lines({"T", "40", "5", "3", "6", "3"}) + Lines({"1,3,60,80", "4", "9,1,1,1", "4"})),
       std::string(" 2") + kObjectFailedSuffix},
      {Write("C.TVD", Lines({"T", "40", "5", "3", "6", "300"})), kHeadFailedMessage},
      {(dir_ / "GONE.TVD").string(), kOpenFailedMessage},
  };
  for (const auto& [path, message] : files) {
    SCOPED_TRACE(path);
    window_.boxes.clear();
    FakeChooser chooser("C", path);
    OpenStage(game_, window_, chooser, tags_);
    ASSERT_EQ(window_.boxes.size(), 1u);
    EXPECT_EQ(window_.boxes[0].text, message);
    // Each bad file gives exactly one OK-only box with details and no new caption.
    EXPECT_EQ(window_.boxes[0].style, mb::OkOnly);
    EXPECT_FALSE(window_.boxes[0].details.empty());
    EXPECT_TRUE(window_.captions.empty());
    EXPECT_TRUE(game_.state() == before);
    EXPECT_TRUE(game_.statics() == statics);
  }
}

TEST_F(OpenCommand, LoadStageStartsOnlyAfterAWholeRead) {
  game_.Load();
  // A head cut off after the ammunition fails, and the stage does not start.
  EXPECT_TRUE(LoadStage(game_, Write("BAD.TVD", Lines({"T", "40"}))));
  EXPECT_EQ(game_.state().stageRunning, kFalse);
  EXPECT_TRUE(window_.captions.empty());
  // A stage with zero objects still starts, needs 0 shots, and sets one caption.
  EXPECT_FALSE(LoadStage(game_, Write("EMPTY.TVD", Lines({"T", "40", "5", "3", "6", "0", "m"}) +
                                                        Lines({"1", "m", "2", "m", "3", "m", "4", "m"}))));
  EXPECT_EQ(game_.state().stageRunning, kTrue);
  EXPECT_EQ(game_.state().requiredShots, 0);
  EXPECT_EQ(window_.captions.size(), 1u);
}

}  // namespace
}  // namespace tovarin
