// tovarin-stage: checks, previews and plays a Tovarin stage file without the game window.
#include <QGuiApplication>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <unistd.h>

#include "app/standard_descriptors.h"
#include "check.h"
#include "lsp/lsp_server.h"
#include "core/game.h"
#include "output_file.h"
#include "preview.h"
#include "simulate.h"
#include "solve.h"
#include "plan_file.h"
#include "tr.h"
#include "watch.h"
#include "ui/fonts/fonts.h"

namespace {

using namespace tovarin::stagetool;

constexpr const char* kUsage = QT_TRANSLATE_NOOP(
    "Usage",
    "usage: tovarin-stage check [--watch] FILE...\n"
    "       tovarin-stage check --fix (-o FIXED | --in-place) FILE\n"
    "       tovarin-stage preview FILE -o OUT.png [--ticks N] [--scale K] [--watch]\n"
    "       tovarin-stage simulate FILE [--ticks N] [--hold KEY:FROM-TO]... [--plan PLAN]\n"
    "                              [--frame OUT.png] [--trace[=N]]\n"
    "       tovarin-stage solve FILE [--ticks N] [--time SECONDS] [--plan-out PLAN]\n"
    "       tovarin-stage lsp\n"
    "       tovarin-stage [COMMAND] --help\n");

constexpr const char* kHelp = QT_TRANSLATE_NOOP(
    "Help",
    "tovarin-stage - check, preview and play a Tovarin stage file without the game window.\n"
    "\n"
    "Everything goes through the game's own stage loader, game core and playfield surface,\n"
    "so what the tool says is what the game does.\n"
    "\n"
    "Options are written --name VALUE or --name=VALUE alike, on the command line and in\n"
    "plan files; -- ends them.\n"
    "\n"
    "tovarin-stage check [--watch] FILE...\n"
    "  Loads each file as the game does. A file that loads gives \"FILE: OK\" and a summary\n"
    "  (title, ammunition, bullet slots, fire interval, bullet speed, each object with its\n"
    "  sprite, hit points, start and steps, and the shots needed). A file that does not gives\n"
    "  \"FILE:LINE:COL: \" and the message the game shows, then the field, what was expected\n"
    "  and what was found. Then one line \"FILE:LINE:COL: warning: ...\" for each thing that\n"
    "  loads but will not play as meant:\n"
    "    - less ammunition than the shots needed (the stage cannot be cleared), or ammunition\n"
    "      that never runs out (below 0 or not whole: the stage cannot be lost);\n"
    "    - no bullet slot, or a fraction of one (2.5 plays as 2); a fire interval\n"
    "      below 0 (plays as 0); a bullet speed of 0 or below;\n"
    "    - a file read as Shift-JIS with a line, or part of one, that looks like\n"
    "      another encoding, or with a UTF-8 byte-order mark in front (skipped);\n"
    "    - thresholds 2 to 5 that do not fall (a message that is never shown);\n"
    "    - no objects; hit points below 1;\n"
    "    - a step kind outside 1 to 3 (the object stands still); a duration of 0 or below\n"
    "      (the step never ends: a Shift keeps moving, a Place stays put, an Orbit keeps\n"
    "      turning);\n"
    "    - an object that starts or moves wholly outside the playfield;\n"
    "    - an object that never comes within reach of the turret's bullets.\n"
    "  Reach: the stage runs unseen through the game core for one pass of each object's\n"
    "  motion program (until it is back at its first step, at most 10000 ticks). The core\n"
    "  also fires one bullet in each turret direction (90 + 5k degrees) and flies it until\n"
    "  it leaves play beyond -10 or 410. An object is within reach when, at some tick of its\n"
    "  pass, it stands nearer than its hit radius (as the core counts hits) to some place\n"
    "  such a bullet passes, whenever that bullet would have to be fired. The radius gets a\n"
    "  rounding allowance under 0.07: a direction whole turns on flies a path rotated by\n"
    "  rounding, and may reach an object the base direction just misses.\n"
    "  With --watch (one FILE), the report is made again each time the file is saved,\n"
    "  whichever way the editor saves it (writing in place, writing a new file and\n"
    "  renaming it over, deleting and recreating), on a cleared screen when standard\n"
    "  output is a terminal, until Ctrl+C (exit status 0).\n"
    "\n"
    "tovarin-stage preview FILE -o OUT.png [--ticks N] [--scale K] [--watch]\n"
    "  Writes the playfield as the game paints it at the start of the stage, each object's\n"
    "  sprite at its start position, with the path of each object over N ticks (default:\n"
    "  one pass of its motion program, at most 10000 ticks) traced in its own colour: a ring\n"
    "  and the object's number at the start, arrowheads along the way, dashes for jumps.\n"
    "  The picture is enlarged K times by whole pixels (default 2, at most 16).\n"
    "  With -o - (or any name of standard output, such as /dev/stdout) the picture goes to\n"
    "  standard output, written where it stands as a shell redirect writes. No picture is\n"
    "  ever written over a file the command reads, over a file you may not write or over\n"
    "  anything but a regular file, nor left half written (not even when the program is\n"
    "  ended meanwhile). With --watch the picture is written again each time the stage\n"
    "  file is saved, as check --watch follows it, until Ctrl+C.\n"
    "\n"
    "tovarin-stage simulate FILE [--ticks N] [--hold KEY:FROM-TO]... [--plan PLAN]\n"
    "                        [--frame OUT.png] [--trace[=N]]\n"
    "  Plays the stage from a fresh start for exactly N ticks (default 600), with KEY (left,\n"
    "  right or space) pressed before tick FROM and released after tick TO. Message boxes and\n"
    "  the results dialog are answered with OK at once; no tick passes while one is open.\n"
    "  Keys do not repeat: a flag the game clears at the end of a stage stays clear until\n"
    "  the key is pressed again. One line per event, in the order they happen:\n"
    "    tick N: shot slot S\n"
    "    tick N: hit object J (H left)\n"
    "    tick N: destroyed object J\n"
    "    tick N: message \"TEXT\"\n"
    "    tick N: results \"NEEDED\" \"FIRED\" \"HIT RATE\" \"RATING\"\n"
    "    tick N: trace object J X Y H ... bullet S X Y ...\n"
    "    end: tick N running|cleared|lost\n"
    "  Texts are in double quotes, with \\ \" and line ends escaped. These lines are a\n"
    "  format for scripts: they stay exactly as shown in every locale. --frame writes the\n"
    "  playfield as it stands after the last tick. --plan reads further holds from the file\n"
    "  PLAN, a regular file of at most 1 MB: one \"--hold KEY:FROM-TO\" per line (or just\n"
    "  KEY:FROM-TO), and \"--ticks N\", the ticks the plan needs (simulate then plays at\n"
    "  least N ticks, whatever --ticks says); blank lines and lines starting with # are\n"
    "  skipped.\n"
    "  --trace adds a trace line after each tick (--trace=N: after every N-th tick), after\n"
    "  that tick's events: \"object J X Y H\" for each object still in play, in number\n"
    "  order, with its place and hit points, then \"bullet S X Y\" for each bullet in flight,\n"
    "  in slot order, with its place. Numbers are written in the shortest form that reads\n"
    "  back exactly, with a point before any decimals (62, 80.5, -3.25); a line with no\n"
    "  object and no bullet is just \"tick N: trace\".\n"
    "\n"
    "tovarin-stage solve FILE [--ticks N] [--time SECONDS] [--plan-out PLAN]\n"
    "  Searches for the fewest shots that clear the stage from a fresh start within N ticks\n"
    "  (default 3600, at most 100000), using both cores for at most SECONDS (default 60),\n"
    "  its tables included, and at most 512 MB for its tables and the memory that builds\n"
    "  and searches them (under 600 MB in all); when either runs out it says so and shows\n"
    "  the best found. The objects' motion\n"
    "  and each bullet's path come from the game core; every plan that clears is played\n"
    "  through the core before it counts. It prints the plan as --hold lines that simulate\n"
    "  plays back, with the ticks the plan needs (and writes them to PLAN when asked), the\n"
    "  results as the results dialog shows them, in simulate's form\n"
    "  results \"NEEDED\" \"FIRED\" \"HIT RATE\" \"RATING\",\n"
    "  and whether the number of shots is proven to be the fewest possible and how, or only\n"
    "  the best found when the search stopped. With no clear found it prints the plan that\n"
    "  destroys the most objects and why the search stopped. The answer is the same on every\n"
    "  machine whenever the search ends within its time. check runs a short search of fixed\n"
    "  size and notes the best hit rate it found, with a warning when it found no clear.\n"
    "\n"
    "Output is UTF-8, in Japanese when LC_ALL, LC_MESSAGES or LANG (the first that is set)\n"
    "starts with \"ja\", in English otherwise; the plan lines, like simulate's event lines,\n"
    "never change with the locale. The tool never needs a display. Exit status: 0 when\n"
    "every file loads, 1 when one does not (or a file cannot be read or written), 2 for\n"
    "wrong usage. solve: 0 when a clear was found, 1 when none was.\n");

constexpr const char* kFixHelp = QT_TRANSLATE_NOOP(
    "FixHelp",
    "tovarin-stage check --fix -o FIXED FILE\n"
    "tovarin-stage check --fix --in-place FILE\n"
    "  For a FILE that does not load, makes the one repair check suggests and writes the\n"
    "  result to FIXED (or, with --in-place, over FILE, keeping the old file as FILE~), in\n"
    "  the file's own encoding and line ends: only the bytes the suggestion names change.\n"
    "  A suggestion is given only when one repair is clearly the likely meaning: when two\n"
    "  repairs would give different stages, none is. FIXED is never FILE itself (that takes\n"
    "  --in-place), and is written as preview writes its picture: whole or not at all.\n"
    "  Exit status 0 when a repair was written and the result loads; 1 when none was offered,\n"
    "  when the suggestion leaves a value for you to write or choose (a value missing, one too\n"
    "  many in a step), when FILE loads as it is, or when writing failed.\n");

constexpr const char* kLspHelp = QT_TRANSLATE_NOOP(
    "LspHelp",
    "tovarin-stage lsp\n"
    "  A language server for editors, on standard input and output (the Language\n"
    "  Server Protocol): check's messages and warnings as diagnostics while you type,\n"
    "  its suggestion as a quick fix (the very edit check --fix makes), the name and\n"
    "  range of every value, and the outline of the stage. It never writes a file.\n"
    "  The help's section on writing stages in your editor gives the lines each\n"
    "  editor needs.\n");

// One command's own help: its paragraph of the help (which starts "tovarin-stage NAME"), then
// the closing paragraph on output and exit status. Cut from the translated help, so that each
// language keeps its one text; the whole help when the command has no paragraph.
std::string CommandHelp(const std::string& help, std::string_view name) {
  // Searching for "\ntovarin-stage NAME " finds only a paragraph heading: the opening line
  // "tovarin-stage - check..." has no newline before it and no command word after it. The trailing
  // space keeps one command name from matching a longer one. For example, "check" finds the line
  // "tovarin-stage check [--watch] FILE...".
  const std::size_t start = help.find("\ntovarin-stage " + std::string(name) + ' ');
  // A name with no paragraph, such as a misspelt command given with --help, gets the whole help
  // rather than nothing.
  if (start == std::string::npos) return help;
  // Paragraphs are separated by one blank line, so the first "\n\n" after the heading ends this
  // command's paragraph. The search starts at start + 1 so it does not begin at the heading's own
  // newline.
  const std::size_t end = help.find("\n\n", start + 1);
  if (end == std::string::npos) return help.substr(start + 1);
  // The cut runs from the heading through the first newline of the blank line, so the paragraph
  // keeps its final line end.
  std::string out = help.substr(start + 1, end - start);
  const std::size_t last = help.rfind("\n\n");
  // The last blank line in the help sits at or after this paragraph's end, so the closing
  // paragraph on output and exit status is appended after one blank line.
  if (last >= end) out += '\n' + help.substr(last + 2);
  return out;
}

// Qt's note that it picked a runtime folder itself says nothing to a user of this tool.
QtMessageHandler qtHandler = nullptr;
// Drops only Qt's note about XDG_RUNTIME_DIR. Every other message goes to the handler that was
// installed before this one, when one was saved.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  if (qtHandler) qtHandler(type, context, message);
}

// Wrong usage. main prints the message and the usage text, then exits with status 2.
struct UsageError {
  std::string what;
};

// A file the command must read could not be read (exit status 1, not 2).
struct ReadError {
  std::string what;
};

// Parses a whole decimal number within low..high inclusive. from_chars takes a leading '-' but no
// '+' or spaces, and every character must be used. So "12x" stops early and is refused, "-3" is
// refused when low is 0, and a number past int's range fails with result_out_of_range.
int ParseInt(std::string_view text, const char* option, int low, int high) {
  int value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || value < low || value > high)
    throw UsageError{Tr("Usage", "%1 wants a whole number from %2 to %3, not \"%4\"")
                         .arg(option).arg(low).arg(high).arg(std::string(text))};
  return value;
}

// Uses the solver's own hold parser, so a --hold on the command line and a hold line in a plan
// file accept the same form and give the same fault texts.
Hold ParseHold(std::string_view text) {
  Hold h;
  if (const auto fault = tovarin::solver::ParseHold(text, h)) throw UsageError{PlanLineFaultText(*fault)};
  return h;
}

// The command whose words are being parsed.
enum Where : unsigned { kCheck = 1, kPreview = 2, kSimulate = 4, kSolve = 8 };

struct Command {
  Where kind = kCheck;
  std::vector<std::string> files;
  bool watch = false;
  PreviewOptions preview;
  SimulateOptions simulate;
  SolveOptions solve;
  FixOptions fix;
  // Set by --fix. The fix options -o and --in-place are refused without it once parsing ends.
  bool fixing = false;
  // Records whether preview was given --ticks. Without it Parse sets the ticks to -1, so an
  // explicit --ticks 0 stays 0.
  bool haveTicks = false;
  // "--trace 5" where a file 5 exists: a likely --trace=5, named should the files not add up.
  std::string spacedValue;
};

// Declared ahead because the --plan entry of kOptions calls it before its definition.
void ReadPlan(Command& c, const std::string& path);

// Whether an option takes a value: always (as --name=VALUE or --name VALUE), never, or
// only when written --name=VALUE.
enum class Takes { Nothing, Value, OptionalValue };

// One row of the option table. The same name may have one row per command, each with its own range
// and target: --ticks is 0..1000000 for preview, 0..10000000 for simulate and 1..100000 for solve.
// Lookup keeps only rows whose mask holds the current command.
struct Option {
  std::string_view name;
  std::string_view shortName;  // "" when none
  unsigned where;
  Takes takes;
  // `value` is empty for an option that takes nothing, or an optional value not given.
  void (*apply)(Command& c, const std::string& value);
};

// Every option of every command, in one place.
const Option kOptions[] = {
    {"--output", "-o", kPreview, Takes::Value, [](Command& c, const std::string& v) { c.preview.output = v; }},
    {"--ticks", "", kPreview, Takes::Value,
     [](Command& c, const std::string& v) {
       // preview's --ticks goes into the preview options only. simulate and solve have their own
       // --ticks rows.
       c.preview.ticks = ParseInt(v, "--ticks", 0, 1000000);
       // Marks the ticks as given, so Parse does not replace them with -1.
       c.haveTicks = true;
     }},
    {"--scale", "", kPreview, Takes::Value,
     [](Command& c, const std::string& v) { c.preview.scale = ParseInt(v, "--scale", 1, 16); }},
    {"--watch", "", kCheck | kPreview, Takes::Nothing, [](Command& c, const std::string&) { c.watch = true; }},
    {"--fix", "", kCheck, Takes::Nothing, [](Command& c, const std::string&) { c.fixing = true; }},
    {"--output", "-o", kCheck, Takes::Value,
     [](Command& c, const std::string& v) {
       // An empty value comes only from "--output=" or an empty word after -o. It is refused here
       // rather than passed on as a path.
       if (v.empty()) throw UsageError{Tr("Usage", "--output wants a file name")};
       c.fix.output = v;
     }},
    {"--in-place", "", kCheck, Takes::Nothing, [](Command& c, const std::string&) { c.fix.inPlace = true; }},
    {"--ticks", "", kSimulate, Takes::Value,
     [](Command& c, const std::string& v) { c.simulate.ticks = ParseInt(v, "--ticks", 0, 10000000); }},
    {"--hold", "", kSimulate, Takes::Value,
     [](Command& c, const std::string& v) { c.simulate.holds.push_back(ParseHold(v)); }},
    {"--plan", "", kSimulate, Takes::Value, [](Command& c, const std::string& v) { ReadPlan(c, v); }},
    {"--frame", "", kSimulate, Takes::Value,
     [](Command& c, const std::string& v) {
       if (v.empty()) throw UsageError{Tr("Usage", "--frame wants a file name")};
       // simulate writes its event lines to standard output, so a frame written there would mix a
       // picture into that text.
       if (ReachesStandardOutput(v))
         throw UsageError{Tr("Usage", "--frame wants a file: standard output has the events")};
       c.simulate.frame = v;
     }},
    {"--trace", "", kSimulate, Takes::OptionalValue,
     [](Command& c, const std::string& v) {
       // An empty value means --trace with no '=', which traces after every tick. --trace=3 traces
       // after every third tick.
       c.simulate.traceEvery = v.empty() ? 1 : ParseInt(v, "--trace", 1, 10000000);
     }},
    {"--ticks", "", kSolve, Takes::Value,
     [](Command& c, const std::string& v) { c.solve.ticks = ParseInt(v, "--ticks", 1, 100000); }},
    {"--time", "", kSolve, Takes::Value,
     [](Command& c, const std::string& v) { c.solve.seconds = ParseInt(v, "--time", 1, 86400); }},
    {"--plan-out", "", kSolve, Takes::Value,
     [](Command& c, const std::string& v) {
       // As with --output, an empty name is refused at parse time.
       if (v.empty()) throw UsageError{Tr("Usage", "--plan-out wants a file name")};
       c.solve.planOut = v;
     }},
};

// A lone "-" is not an option, so it is taken as a file word.
bool IsOption(std::string_view a) { return a.size() > 1 && a[0] == '-'; }

// A word such as an optional value takes: a whole number.
bool LooksLikeAValue(std::string_view a) {
  // Only digits count, so "-5", "" and "5s" never count as a value here.
  return !a.empty() && std::all_of(a.begin(), a.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Gives the command's name for messages. The empty string covers any value that is not one of the
// four bits.
const char* CommandName(Where where) {
  switch (where) {
    case kCheck: return "check";
    case kPreview: return "preview";
    case kSimulate: return "simulate";
    case kSolve: return "solve";
  }
  return "";
}

// The one parsing loop, for every command: options in any order, as --name=VALUE or
// --name VALUE alike, "--" ending them. Other words go to `files`.
void ParseWords(Where where, const std::vector<std::string>& words, Command& c, std::vector<std::string>* files) {
  // After "--" every remaining word is a file, even one that starts with '-'.
  bool optionsEnd = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (optionsEnd || !IsOption(word)) {
      files->push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnd = true;
      continue;
    }
    // '=' splits only long options. "-o=x" keeps the whole word as its name, matches no row and is
    // refused as an unknown option.
    const auto equals = word.starts_with("--") ? word.find('=') : std::string::npos;
    const std::string_view name = std::string_view(word).substr(0, equals);
    const Option* option = nullptr;
    for (const Option& o : kOptions)
      if ((o.where & where) && (name == o.name || (!o.shortName.empty() && name == o.shortName))) option = &o;
    if (option == nullptr) {
      throw UsageError{Tr("Usage", "%1 takes no option \"%2\"").arg(CommandName(where)).arg(std::string(name))};
    }
    // Stays empty for an option that takes nothing and for an optional value not written with '='.
    std::string value;
    if (equals != std::string::npos) {
      // For example, "--watch=yes" is refused because --watch takes nothing.
      if (option->takes == Takes::Nothing)
        throw UsageError{Tr("Usage", "%1 takes no value").arg(std::string(option->name))};
      value = word.substr(equals + 1);
      // "--trace=" says a value is given, but gives none.
      if (value.empty() && option->takes == Takes::OptionalValue)
        throw UsageError{Tr("Usage", "%1 wants a value").arg(std::string(name))};
    } else if (option->takes == Takes::Value) {
      // A required value is the next word whatever it looks like, so "-o -" sets the output to "-"
      // instead of reading "-" as a word of its own.
      if (i + 1 >= words.size()) throw UsageError{Tr("Usage", "%1 wants a value").arg(std::string(name))};
      value = words[++i];
    } else if (option->takes == Takes::OptionalValue && i + 1 < words.size() && LooksLikeAValue(words[i + 1])) {
      // An optional value comes only after '=': the next word is a file. Where no file
      // has that name, the value was surely meant.
      const std::string spaced = Tr("Usage", "%1 wants its value after '=': %1=%2").arg(std::string(name)).arg(words[i + 1]);
      // The number is not consumed: it stays the next word and becomes a file. If no file by that
      // name exists, "--trace 5" was surely meant as --trace=5 and is refused now. If one does
      // exist, the hint is only kept for Parse, which uses it when simulate does not end up with
      // exactly one file.
      if (::access(words[i + 1].c_str(), F_OK) != 0) throw UsageError{spaced};
      c.spacedValue = spaced;
    }
    // Runs after the value is settled, so each apply sees an empty value only where the option
    // allows one.
    option->apply(c, value);
  }
}

// The holds of a plan file, read by the plan files' own reader: the ticks it needs (simulate
// then plays at least that long) and the stage it was recorded on, which must not have changed.
void ReadPlan(Command& c, const std::string& path) {
  // A file that cannot be read is a ReadError (exit status 1). A line that reads but does not
  // parse is a usage error (status 2), reported as "PLAN:LINE: fault".
  std::vector<PlanWords> lines;
  if (const auto failure = tovarin::stagetool::ReadPlanWords(path, lines)) throw ReadError{*failure};
  // Listing the plan's path makes InputsOf count it as a file the command reads.
  c.simulate.plans.push_back(path);
  // All lines of one file build a single Plan, whose holds and ticks are taken over only after
  // every line has parsed.
  tovarin::solver::Plan plan;
  for (const PlanWords& line : lines)
    if (const auto fault = tovarin::solver::ParsePlanLine(line.words, plan))
      throw UsageError{path + ':' + std::to_string(line.line) + ": " + PlanLineFaultText(*fault)};
  // Holds are appended in the order their options appear, after any --hold or earlier plan that
  // came before this --plan.
  c.simulate.holds.insert(c.simulate.holds.end(), plan.holds.begin(), plan.holds.end());
  // With several plans, simulate plays at least the largest tick count any of them needs. For
  // example, plans needing 300 and 450 give 450.
  c.simulate.leastTicks = std::max(c.simulate.leastTicks, plan.ticks);
  // A plan that names no stage sum adds no stage record, so nothing is compared for it.
  if (!plan.stageSum.empty()) c.simulate.stages.push_back({path, plan.stageName, plan.stageSum});
}

Command Parse(int argc, char** argv) {
  // "lsp" and --help are handled in main before Parse runs. Here the first word must be one of the
  // four commands.
  if (argc < 2) throw UsageError{Tr("Usage", "no command given")};
  const std::string_view name = argv[1];
  Command c;
  if (name == "check") {
    c.kind = kCheck;
  } else if (name == "preview") {
    c.kind = kPreview;
  } else if (name == "simulate") {
    c.kind = kSimulate;
  } else if (name == "solve") {
    c.kind = kSolve;
  } else {
    throw UsageError{Tr("Usage", "unknown command \"%1\"").arg(std::string(name))};
  }
  // Everything after the command name is parsed. Words that are not options are collected into
  // c.files.
  ParseWords(c.kind, std::vector<std::string>(argv + 2, argv + argc), c, &c.files);

  switch (c.kind) {
    case kCheck:
      if (c.files.empty()) throw UsageError{Tr("Usage", "check wants at least one FILE")};
      if (c.watch && c.files.size() != 1) throw UsageError{Tr("Usage", "check --watch wants exactly one FILE")};
      // -o and --in-place are only fix options for check, so they are refused without --fix.
      if (!c.fixing && (!c.fix.output.empty() || c.fix.inPlace))
        throw UsageError{Tr("Usage", "-o and --in-place go with check --fix")};
      if (c.fixing) {
        if (c.watch) throw UsageError{Tr("Usage", "check --fix does not go with --watch")};
        if (c.files.size() != 1) throw UsageError{Tr("Usage", "check --fix wants exactly one FILE")};
        if (c.fix.output.empty() && !c.fix.inPlace) throw UsageError{Tr("Usage", "check --fix wants -o FIXED or --in-place")};
        // "-o STAGE --in-place" says twice where it goes; any other -o with it, two places.
        if (c.fix.inPlace && !c.fix.output.empty() && c.fix.output != c.files[0])
          throw UsageError{Tr("Usage", "check --fix --in-place writes FILE itself, not -o %1").arg(c.fix.output)};
        c.fix.file = c.files[0];
      }
      break;
    case kPreview:
      if (c.files.size() != 1) throw UsageError{Tr("Usage", "preview wants exactly one FILE")};
      if (c.preview.output.empty()) throw UsageError{Tr("Usage", "preview wants -o OUT.png")};
      // -1 marks the default length (one pass of each object's motion) for the preview code.
      if (!c.haveTicks) c.preview.ticks = -1;
      c.preview.file = c.files[0];
      break;
    case kSimulate:
      // For example, "simulate --trace 5 stage" with a file named 5 gives the files {5, stage}.
      // The --trace=5 hint then explains the count better than "exactly one FILE".
      if (c.files.size() != 1 && !c.spacedValue.empty()) throw UsageError{c.spacedValue};
      if (c.files.size() != 1) throw UsageError{Tr("Usage", "simulate wants exactly one FILE")};
      c.simulate.file = c.files[0];
      break;
    case kSolve:
      if (c.files.size() != 1) throw UsageError{Tr("Usage", "solve wants exactly one FILE")};
      c.solve.file = c.files[0];
      break;
  }
  return c;
}

// Every file the command reads: no output of it may reach one.
std::vector<Input> InputsOf(const Command& c) {
  // Stage files convert directly to Input. Plan files are added with their own kind.
  std::vector<Input> inputs(c.files.begin(), c.files.end());
  for (const std::string& plan : c.simulate.plans) inputs.emplace_back(plan, Input::Kind::Plan);
  return inputs;
}

// "\e[H\e[2J": the report starts on a clear screen, where there is a screen.
void ClearTerminal() {
  // Only when standard output is a terminal, so a report piped to a file or script gets no escape
  // bytes.
  if (::isatty(STDOUT_FILENO)) std::cout << "\x1b[H\x1b[2J";
}

}  // namespace

int main(int argc, char** argv) {
  // Standard descriptors and broken-pipe reporting are set up first, before anything can be
  // written.
  tovarin::app::ReserveStandardDescriptors();
  tovarin::app::ReportBrokenPipes();
  // Translation is installed before any Tr call, including the help below.
  InstallTranslation();
  // --help anywhere before "--" wins over every other check, so even an otherwise wrong command
  // line still gets its help.
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--") break;
    if (a == "-h" || a == "--help") {
      // "check --help": that command's help; "--help" alone: the whole.
      if (i > 1 && argv[1][0] != '-') {
        if (std::string_view(argv[1]) == "lsp") {
          std::cout << Tr("LspHelp", kLspHelp);
        } else {
          std::cout << CommandHelp(Tr("Help", kHelp), argv[1]);
          if (std::string_view(argv[1]) == "check") std::cout << '\n' << Tr("FixHelp", kFixHelp);
        }
      } else {
        std::cout << Tr("Usage", kUsage) << '\n' << Tr("Help", kHelp) << '\n' << Tr("FixHelp", kFixHelp) << '\n'
                  << Tr("LspHelp", kLspHelp);
      }
      // The help ends through the same FinishStandardOutput step as every command, with status 0.
      return FinishStandardOutput(0, std::cerr);
    }
  }
  // The language server speaks JSON-RPC on its standard input and output, and nothing else;
  // --stdio, which many clients pass, says just that.
  if (argc >= 2 && std::string_view(argv[1]) == "lsp") {
    // The language server takes no options. --stdio is accepted and ignored, and anything else is
    // wrong usage with status 2.
    for (int i = 2; i < argc; ++i) {
      if (std::string_view(argv[i]) == "--stdio") continue;
      std::cerr << "tovarin-stage: " << Tr("Usage", "%1 takes no option \"%2\"").arg("lsp").arg(argv[i]) << '\n'
                << Tr("Usage", kUsage);
      return 2;
    }
    // The server runs on the raw descriptors and returns before Qt is started below.
    return RunLsp(STDIN_FILENO, STDOUT_FILENO);
  }
  Command command;
  try {
    command = Parse(argc, argv);
  } catch (const UsageError& e) {
    std::cerr << "tovarin-stage: " << e.what << '\n' << Tr("Usage", kUsage);
    return 2;
  } catch (const ReadError& e) {
    std::cerr << "tovarin-stage: " << e.what << '\n';
    return 1;
  }
  const std::vector<Input> inputs = InputsOf(command);
  // Stops with status 1, before any command runs, when the inputs and standard output would meet
  // in a way RefuseStandardOutput forbids.
  if (const auto why = RefuseStandardOutput(inputs)) {
    std::cerr << "tovarin-stage: " << *why << '\n';
    return 1;
  }
  // A watch ends at Ctrl+C; the signals wait for it from here on, in every thread.
  if (command.watch) HoldEndingSignals();

  // The playfield surface draws with Qt's painter and fonts into memory: never a
  // display, whatever platform the environment asks for.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The previous handler is saved so QuietHandler can pass on every other message.
  qtHandler = qInstallMessageHandler(QuietHandler);
  // Qt sees only the program name, so none of the tool's words reach Qt's own argument handling.
  // qtArgc stays in this scope for as long as app lives, as QGuiApplication needs.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QGuiApplication app(qtArgc, qtArgv);
  tovarin::ui::InstallFontSubstitutes();

  // Each of the four command kinds overwrites this value. 2 is only a starting value.
  int status = 2;
  switch (command.kind) {
    case kCheck:
      if (command.fixing) {
        // The fixed stage may go to standard output: the report then goes to the errors'.
        std::ostream& report = !command.fix.inPlace && ReachesStandardOutput(command.fix.output) ? std::cerr : std::cout;
        status = RunFix(command.fix, report, std::cerr);
      } else if (command.watch) {
        // Each save runs the whole check again on the contents WatchFile has just read, on a
        // cleared screen, and flushes the output so the report appears before the next wait.
        status = WatchFile(command.files[0], [&](const tovarin::StageFileContents& read) {
          ClearTerminal();
          RunCheck(command.files, std::cout, &read);
          std::cout.flush();
        }, std::cerr);
      } else {
        status = RunCheck(command.files, std::cout);
      }
      break;
    case kPreview:
      if (command.watch) {
        status = WatchFile(command.preview.file, [&](const tovarin::StageFileContents& read) {
          // The screen is not cleared here: with -o - standard output carries the PNG itself.
          RunPreview(command.preview, std::cout, std::cerr, &read);
          std::cout.flush();
        }, std::cerr);
      } else {
        status = RunPreview(command.preview, std::cout, std::cerr);
      }
      break;
    case kSimulate:
      status = RunSimulate(command.simulate, std::cout, std::cerr);
      break;
    case kSolve:
      status = RunSolve(command.solve, std::cout, std::cerr);
      break;
  }
  // Whatever the command returned passes through FinishStandardOutput before the process exits.
  return FinishStandardOutput(status, std::cerr);
}
