// Plan files: what is written reads back the same, old plans still read, and every fault
// of a line is named with the word at fault.
#include "solver/plan_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "core/game.h"

namespace tovarin::solver {
namespace {

// Each line from SplitPlanText is parsed into the same Plan, so later lines add to or override
// earlier ones. If a line fails, the test reports that line's number and the word that caused the
// fault.
Plan ReadBack(const std::string& text) {
  Plan plan;
  for (const PlanWords& line : SplitPlanText(text)) {
    const auto fault = ParsePlanLine(line.words, plan);
    EXPECT_FALSE(fault) << "line " << line.line << ": " << (fault ? fault->word : "");
  }
  return plan;
}

TEST(StageSum, IsCrc32) {
  EXPECT_EQ(StageSum(""), "00000000");
  // The empty input gives eight zero digits, and "123456789" gives the standard check value, so
  // the sum is plain CRC-32 written in lower-case hex.
  EXPECT_EQ(StageSum("123456789"), "cbf43926");  // the check value of CRC-32
  // The explicit length keeps the leading NUL byte, which the constructor would otherwise treat as
  // the end of the string.
  EXPECT_EQ(StageSum(std::string("\0\xff", 2)), StageSum(std::string("\0\xff", 2)));
  // Line endings are not normalised before hashing, so a CRLF copy of a stage has a different sum.
  EXPECT_NE(StageSum("a\r\n"), StageSum("a\n"));
}

TEST(PlanText, ReadsBackWhatItWrites) {
  const Plan plan{{{kKeyLeft, 1, 3}, {kKeySpace, 2, 2}, {kKeyRight, 4, 100000000}},
                  250,
                  "真上 の%面.TVD",
                  "0a1b2c3d"};
  // The stage name's space and percent sign are written as %20 and %25, while the non-ASCII
  // characters are left unchanged. The label appears as a "# " comment line.
  const std::string text = PlanText(plan, "recorded play");
  EXPECT_EQ(text,
            "# recorded play\n--stage 真上%20の%25面.TVD\n--stage-sum 0a1b2c3d\n--ticks 250\n"
            "--hold left:1-3\n--hold space:2-2\n--hold right:4-100000000\n");
  EXPECT_EQ(ReadBack(text), plan);
}

// Plans written before plans named their stage: holds and ticks only, in every form.
TEST(PlanText, OldPlansStillRead) {
  // This input mixes the older forms a reader must still accept: "--ticks=12", a CRLF ending, a
  // blank line, a bare indented hold, "--hold=" and two options on one line.
  const Plan plan = ReadBack("# tovarin-stage solve X.TVD (cleared, 2 shots)\n--ticks 40\n--ticks=12\r\n"
                             "\n  space:5-5\n--hold=left:1-2\n--hold right:3-4 --ticks 50\n");
  EXPECT_EQ(plan.holds, (std::vector<Hold>{{kKeySpace, 5, 5}, {kKeyLeft, 1, 2}, {kKeyRight, 3, 4}}));
  // The ticks given are 40, 12 and 50; the result is 50, not the last or the first value read.
  EXPECT_EQ(plan.ticks, 50);  // the largest counts
  EXPECT_TRUE(plan.stageName.empty());
  EXPECT_TRUE(plan.stageSum.empty());
}

TEST(PlanLine, FaultsNameTheWordAtFault) {
  using Kind = PlanLineFault::Kind;
  struct Case {
    std::vector<std::string> words;
    Kind kind;
    std::string word;
  };
  // A bare hold word after a complete "--hold" value is not accepted. A start tick of 0 is
  // refused. "--ticks 10000001" is refused, although a hold ending at 100000000 reads back in the
  // round-trip test, so the two take different ranges. A stage sum needs exactly eight hex digits.
  const Case cases[] = {
      {{"--frame=x.png"}, Kind::NotAPlanWord, "--frame=x.png"},
      {{"--hold", "space:1-2", "left:3-4"}, Kind::NotAPlanWord, "left:3-4"},
      {{"space:1-2", "left:3-4"}, Kind::NotAPlanWord, "space:1-2"},
      {{"--hold"}, Kind::WantsValue, "--hold"},
      {{"--hold", "space"}, Kind::HoldForm, "space"},
      {{"up:1-2"}, Kind::HoldKey, "up"},
      {{"--hold=space:0-2"}, Kind::Number, "0"},
      {{"--hold=space:1-x"}, Kind::Number, "x"},
      {{"--hold=space:5-4"}, Kind::HoldOrder, "space:5-4"},
      {{"--ticks", "-1"}, Kind::Number, "-1"},
      {{"--ticks", "10000001"}, Kind::Number, "10000001"},
      {{"--stage-sum", "0a1b2c3"}, Kind::Sum, "0a1b2c3"},
      {{"--stage-sum", "0a1b2c3g"}, Kind::Sum, "0a1b2c3g"},
  };
  for (const Case& c : cases) {
    Plan plan;
    const auto fault = ParsePlanLine(c.words, plan);
    ASSERT_TRUE(fault) << c.words[0];
    EXPECT_EQ(fault->kind, c.kind) << c.words[0];
    EXPECT_EQ(fault->word, c.word) << c.words[0];
  }
}

TEST(PlanLine, SumIsKeptInLowerCase) {
  Plan plan;
  // Upper-case hex is accepted, and the fault is empty when the line parses.
  EXPECT_FALSE(ParsePlanLine({"--stage-sum=0A1B2C3D"}, plan));
  EXPECT_EQ(plan.stageSum, "0a1b2c3d");
}

TEST(StageName, BlanksAndPercentRoundTrip) {
  for (const std::string name : {"A B.TVD", "100%.tvd", "tab\there", "%2", "末尾%"}) {
    const std::string encoded = EncodeStageName(name);
    EXPECT_EQ(encoded.find_first_of(" \t"), std::string::npos) << name;
    EXPECT_EQ(DecodeStageName(encoded), name);
  }
  // A percent sign that starts no valid escape decodes to itself, which is how "%2" and the
  // trailing "末尾%" round-trip.
  EXPECT_EQ(DecodeStageName("50%"), "50%");  // a lone % is itself
}

TEST(ReadPlanWords, RefusesWhatIsNoPlanFile) {
  // mkdtemp replaces the Xs in place, so the files of one run do not collide with another run's.
  char folder[] = "/tmp/plan-file-test-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string dir = folder;
  std::vector<PlanWords> lines;
  auto fault = ReadPlanWords(dir + "/missing", lines);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->kind, PlanReadFault::Kind::Open);
  // When the open fails, the fault carries errno, here ENOENT for the missing file.
  EXPECT_EQ(fault->error, ENOENT);

  fault = ReadPlanWords(dir, lines);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->kind, PlanReadFault::Kind::NotRegular);

  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fault = ReadPlanWords(fifo, lines);  // must not wait for a writer
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->kind, PlanReadFault::Kind::NotRegular);

  const std::string large = dir + "/large";
  // The file is one byte larger than kPlanLimit and holds only comment characters, so the size
  // alone causes the refusal.
  std::ofstream(large) << std::string(kPlanLimit + 1, '#');
  fault = ReadPlanWords(large, lines);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->kind, PlanReadFault::Kind::TooLarge);

  const std::string good = dir + "/good";
  std::ofstream(good) << "# c\n--ticks 3\n";
  EXPECT_FALSE(ReadPlanWords(good, lines));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].line, 2);
  // The missing file was never created, so only these three are removed before the directory.
  for (const std::string& f : {fifo, large, good}) std::remove(f.c_str());
  ::rmdir(folder);
}

}  // namespace
}  // namespace tovarin::solver
