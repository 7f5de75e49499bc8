#pragma once
// Plan files: the keys a plan holds, one "--hold KEY:FROM-TO" a line, the ticks it needs
// ("--ticks N") and, for a recorded play, the stage it was played on ("--stage NAME
// --stage-sum CRC"). The stage tool and the game read and write them here, alike; how a
// fault is worded is each one's own. Lines that are blank or start with # say nothing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "solver/playback.h"

namespace tovarin::solver {

// Larger than any plan by far (one line per hold).
inline constexpr std::size_t kPlanLimit = 1 << 20;

struct Plan {
  std::vector<Hold> holds;
  int ticks = 0;          // the ticks the plan needs; 0 when not given
  std::string stageName;  // the stage's file name (no folder); empty when not given
  std::string stageSum;   // StageSum() of the stage's bytes; empty when not given

  friend bool operator==(const Plan&, const Plan&) = default;
};

// The checksum a plan keeps of its stage's bytes: CRC-32 (as zlib and cksum -a crc32b
// give it), eight lower-case hex digits.
std::string StageSum(std::string_view bytes);

// "space:12-12", as --hold takes it.
std::string HoldText(const Hold& hold);

// Why a plan file could not be read.
struct PlanReadFault {
  enum class Kind { Open, NotRegular, TooLarge, Read } kind = Kind::Open;
  int error = 0;          // errno, for Open and Read
  unsigned fileMode = 0;  // st_mode, for NotRegular
};

// A line of a plan, split at blanks.
struct PlanWords {
  int line = 0;  // from 1
  std::vector<std::string> words;
};

// The lines of the plan file at `path` that say something. It is read only when it is a
// regular file of at most kPlanLimit bytes; reading never blocks.
std::optional<PlanReadFault> ReadPlanWords(const std::string& path, std::vector<PlanWords>& lines);
// The same from text already read.
std::vector<PlanWords> SplitPlanText(std::string_view text);

// What is wrong with a plan line or a --hold value; `word` is the text at fault.
struct PlanLineFault {
  enum class Kind {
    NotAPlanWord,  // a word no plan line takes
    WantsValue,    // `option` given without its value
    HoldForm,      // not KEY:FROM-TO
    HoldKey,       // a key other than left, right or space
    Number,        // `option` wants a whole number from `low` to `high`
    HoldOrder,     // TO before FROM
    Sum,           // --stage-sum that is not eight hex digits
  } kind = Kind::NotAPlanWord;
  std::string word;
  std::string option;
  int low = 0, high = 0;
};

inline constexpr int kHoldTickLimit = 100000000;
inline constexpr int kPlanTickLimit = 10000000;

// A --hold value.
std::optional<PlanLineFault> ParseHold(std::string_view text, Hold& hold);
// One line into `plan`: "--hold KEY:FROM-TO" (or just KEY:FROM-TO), "--ticks N" (the
// largest given counts), "--stage NAME", "--stage-sum CRC"; --name=VALUE alike.
std::optional<PlanLineFault> ParsePlanLine(const std::vector<std::string>& words, Plan& plan);

// The plan as a file: `comment` (one line, may be empty) as a # line, then the stage, its
// sum and the ticks when known, then one hold a line.
std::string PlanText(const Plan& plan, const std::string& comment);

// A stage's file name as a --stage value and back: blanks, '%' and control bytes as %XX.
std::string EncodeStageName(std::string_view name);
std::string DecodeStageName(std::string_view text);

}  // namespace tovarin::solver
