/*
 * Reads, checks and writes plan files. ReadPlanWords loads a whole regular file under kPlanLimit
 * and hands the text to SplitPlanText, which cuts it into numbered lines of words. Each line's
 * words then go to ParsePlanLine, which fills a Plan through ParseHold, WholeNumber and
 * DecodeStageName and stops at the first PlanLineFault. PlanText writes a Plan back as lines in
 * the form ParsePlanLine takes, with HoldText and EncodeStageName as the inverses of the parsing.
 */
#include "solver/plan_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/game.h"

namespace tovarin::solver {

namespace {

// Each entry is its index run through eight one-bit shift-and-xor steps, so StageSum can fold in a
// whole byte per lookup.
std::array<std::uint32_t, 256> CrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// A carriage return counts as a blank, so lines ended by CR LF split like lines ended by LF alone.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// from_chars must reach the end of the text, so "12x", " 12", "+12" and "" all fail, and a value
// past int's range fails with an error code instead of wrapping.
std::optional<int> WholeNumber(std::string_view text, int low, int high) {
  int value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

PlanLineFault Fault(PlanLineFault::Kind kind, std::string word, std::string option = {}) {
  return {kind, std::move(word), std::move(option), 0, 0};
}

PlanLineFault NumberFault(std::string_view text, const char* option, int low, int high) {
  return {PlanLineFault::Kind::Number, std::string(text), option, low, high};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The digits are filled from the last place backwards, lowest nibble first, so the text always has
// eight digits with leading zeros kept. Lower case matches what ParsePlanLine folds a --stage-sum
// to, so sums compare as plain strings.
std::string StageSum(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> table = CrcTable();
  std::uint32_t c = 0xffffffffu;
  for (const char b : bytes) c = table[(c ^ static_cast<unsigned char>(b)) & 0xff] ^ (c >> 8);
  c ^= 0xffffffffu;
  static const char digits[] = "0123456789abcdef";
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i, c >>= 4) text[std::size_t(i)] = digits[c & 0xf];
  return text;
}

std::string HoldText(const Hold& h) {
  const char* key = h.keyCode == kKeyLeft ? "left" : h.keyCode == kKeyRight ? "right" : "space";
  return std::string(key) + ':' + std::to_string(h.from) + '-' + std::to_string(h.to);
}

std::optional<PlanReadFault> ReadPlanWords(const std::string& path, std::vector<PlanWords>& lines) {
  using Kind = PlanReadFault::Kind;
  // Not blocking on a FIFO nobody writes: its kind is refused once it is open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return PlanReadFault{Kind::Open, errno, 0};
  struct stat st;
  std::optional<PlanReadFault> fault;
  std::string text;
  // Each fault takes errno as soon as its call fails, before the close below could change it.
  if (::fstat(fd, &st) != 0) {
    fault = PlanReadFault{Kind::Read, errno, 0};
  } else if (!S_ISREG(st.st_mode)) {
    fault = PlanReadFault{Kind::NotRegular, 0, static_cast<unsigned>(st.st_mode)};
  } else if (static_cast<unsigned long long>(st.st_size) > kPlanLimit) {
    fault = PlanReadFault{Kind::TooLarge, 0, 0};
  } else {
    // Read to the end, whatever the size said: a file that grows past the limit
    // meanwhile is refused all the same.
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        fault = PlanReadFault{Kind::Read, errno, 0};
        break;
      }
      if (n == 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
      // The limit is checked after each append, so at most one buffer past kPlanLimit is ever
      // held.
      if (text.size() > kPlanLimit) {
        fault = PlanReadFault{Kind::TooLarge, 0, 0};
        break;
      }
    }
  }
  ::close(fd);
  // `lines` is replaced only when no fault was found.
  if (!fault) lines = SplitPlanText(text);
  return fault;
}

// Every line is counted, blank and # ones included, so PlanWords::line matches the file even
// though those lines are dropped. Text ending in a newline gives no empty last line, and a last
// line without one is still taken.
std::vector<PlanWords> SplitPlanText(std::string_view text) {
  std::vector<PlanWords> lines;
  std::size_t start = 0;
  for (int number = 1; start < text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    PlanWords line{number, {}};
    std::size_t i = start;
    while (i < end) {
      while (i < end && IsBlank(text[i])) ++i;
      std::size_t j = i;
      while (j < end && !IsBlank(text[j])) ++j;
      if (j > i) line.words.emplace_back(text.substr(i, j - i));
      i = j;
    }
    // Only the first word marks a comment; a # later in a line stays an ordinary word.
    if (!line.words.empty() && line.words[0][0] != '#') lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::optional<PlanLineFault> ParseHold(std::string_view text, Hold& h) {
  using Kind = PlanLineFault::Kind;
  const auto colon = text.find(':');
  // The dash is looked for from the colon on, so "left:3-7" gives left, 3 and 7. In "left:-3-5"
  // the dash right after the colon leaves FROM empty, which WholeNumber refuses.
  const auto dash = text.find('-', colon == std::string_view::npos ? 0 : colon);
  if (colon == std::string_view::npos || dash == std::string_view::npos)
    return Fault(Kind::HoldForm, std::string(text));
  const std::string_view key = text.substr(0, colon);
  if (key == "left")
    h.keyCode = kKeyLeft;
  else if (key == "right")
    h.keyCode = kKeyRight;
  else if (key == "space")
    h.keyCode = kKeySpace;
  else
    return Fault(Kind::HoldKey, std::string(key));
  const std::string_view from = text.substr(colon + 1, dash - colon - 1);
  const std::string_view to = text.substr(dash + 1);
  const auto f = WholeNumber(from, 1, kHoldTickLimit);
  if (!f) return NumberFault(from, "--hold FROM", 1, kHoldTickLimit);
  const auto t = WholeNumber(to, 1, kHoldTickLimit);
  if (!t) return NumberFault(to, "--hold TO", 1, kHoldTickLimit);
  if (*t < *f) return Fault(Kind::HoldOrder, std::string(text));
  h.from = *f;
  h.to = *t;
  return std::nullopt;
}

// `plan` is changed word by word, so a fault midway leaves everything before it already applied.
std::optional<PlanLineFault> ParsePlanLine(const std::vector<std::string>& words, Plan& plan) {
  using Kind = PlanLineFault::Kind;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // A line of just KEY:FROM-TO stands for --hold KEY:FROM-TO.
    if (word.size() < 2 || word[0] != '-') {
      if (i == 0 && words.size() == 1) {
        Hold h;
        if (auto fault = ParseHold(word, h)) return fault;
        plan.holds.push_back(h);
        continue;
      }
      return Fault(Kind::NotAPlanWord, word);
    }
    // Only a double-dash word is split at '='; a single-dash word keeps its '=' and is refused
    // below.
    const auto equals = word.starts_with("--") ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, equals);
    if (name != "--hold" && name != "--ticks" && name != "--stage" && name != "--stage-sum")
      return Fault(Kind::NotAPlanWord, word);
    std::string value;
    if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else {
      if (i + 1 >= words.size()) return Fault(Kind::WantsValue, word, name);
      // The next word is taken as the value even if it looks like an option, so "--stage --ticks"
      // names a stage "--ticks".
      value = words[++i];
    }
    if (name == "--hold") {
      Hold h;
      if (auto fault = ParseHold(value, h)) return fault;
      plan.holds.push_back(h);
    } else if (name == "--ticks") {
      const auto ticks = WholeNumber(value, 0, kPlanTickLimit);
      if (!ticks) return NumberFault(value, "--ticks", 0, kPlanTickLimit);
      // Several --ticks keep the largest: 40 then 25 leaves 40.
      plan.ticks = std::max(plan.ticks, *ticks);
    } else if (name == "--stage") {
      plan.stageName = DecodeStageName(value);
    } else {
      if (value.size() != 8 || !std::all_of(value.begin(), value.end(), [](char c) { return HexDigit(c) >= 0; }))
        return Fault(Kind::Sum, value, name);
      // Adding 32 turns 'A' to 'F' into 'a' to 'f', matching what StageSum writes.
      std::transform(value.begin(), value.end(), value.begin(), [](char c) { return c >= 'A' && c <= 'F' ? char(c + 32) : c; });
      plan.stageSum = value;
    }
  }
  return std::nullopt;
}

// Unset fields write no line, and ParsePlanLine leaves them at the same defaults when reading
// back.
std::string PlanText(const Plan& plan, const std::string& comment) {
  std::string text;
  if (!comment.empty()) text += "# " + comment + '\n';
  if (!plan.stageName.empty()) text += "--stage " + EncodeStageName(plan.stageName) + '\n';
  if (!plan.stageSum.empty()) text += "--stage-sum " + plan.stageSum + '\n';
  if (plan.ticks > 0) text += "--ticks " + std::to_string(plan.ticks) + '\n';
  for (const Hold& h : plan.holds) text += "--hold " + HoldText(h) + '\n';
  return text;
}

// "a b" becomes "a%20b", so a name stays one word when SplitPlanText cuts at blanks; '%' is
// escaped too so DecodeStageName can tell escapes from the name's own percent signs.
std::string EncodeStageName(std::string_view name) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b == 0x7f || c == '%') {
      text += '%';
      text += digits[b >> 4];
      text += digits[b & 0xf];
    } else {
      text += c;
    }
  }
  return text;
}

std::string DecodeStageName(std::string_view text) {
  std::string name;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' not followed by two hex digits is kept as it is, so "50%" decodes to itself.
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      name += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      name += text[i];
    }
  }
  return name;
}

}  // namespace tovarin::solver
