// tovarin-stage: checks, previews and plays a Tovarin stage file without the game window.
#include <QGuiApplication>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "core/game.h"
#include "output_file.h"
#include "preview.h"
#include "simulate.h"
#include "solve.h"
#include "solve_plan.h"
#include "tr.h"
#include "ui/fonts/fonts.h"

namespace {

using namespace tovarin::stagetool;

constexpr const char* kUsage = QT_TRANSLATE_NOOP(
    "Usage",
    "usage: tovarin-stage check FILE...\n"
    "       tovarin-stage preview FILE -o OUT.png [--ticks N] [--scale K]\n"
    "       tovarin-stage simulate FILE [--ticks N] [--hold KEY:FROM-TO]... [--plan PLAN]\n"
    "                              [--frame OUT.png]\n"
    "       tovarin-stage solve FILE [--ticks N] [--time SECONDS] [--plan-out PLAN]\n"
    "       tovarin-stage --help\n");

constexpr const char* kHelp = QT_TRANSLATE_NOOP(
    "Help",
    "tovarin-stage - check, preview and play a Tovarin stage file without the game window.\n"
    "\n"
    "Everything goes through the game's own stage loader, game core and playfield surface,\n"
    "so what the tool says is what the game does.\n"
    "\n"
    "tovarin-stage check FILE...\n"
    "  Loads each file as the game does. A file that loads gives \"FILE: OK\" and a summary\n"
    "  (title, ammunition, bullet slots, fire interval, bullet speed, each object with its\n"
    "  sprite, hit points, start and steps, and the shots needed). A file that does not gives\n"
    "  \"FILE:LINE:COL: \" and the message the game shows, then the field, what was expected\n"
    "  and what was found. Then one line \"FILE:LINE:COL: warning: ...\" for each thing that\n"
    "  loads but will not play as meant:\n"
    "    - less ammunition than the shots needed (the stage cannot be cleared), or ammunition\n"
    "      that never runs out (below 0 or not whole: the stage cannot be lost);\n"
    "    - no bullet slot; a bullet speed of 0 or below;\n"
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
    "\n"
    "tovarin-stage preview FILE -o OUT.png [--ticks N] [--scale K]\n"
    "  Writes the playfield as the game paints it at the start of the stage, each object's\n"
    "  sprite at its start position, with the path of each object over N ticks (default:\n"
    "  one pass of its motion program, at most 10000 ticks) traced in its own colour: a ring\n"
    "  and the object's number at the start, arrowheads along the way, dashes for jumps.\n"
    "  The picture is enlarged K times by whole pixels (default 2, at most 16).\n"
    "  With -o - the picture goes to standard output. No picture is ever written over the\n"
    "  stage file it shows or over anything but a regular file, nor left half written.\n"
    "\n"
    "tovarin-stage simulate FILE [--ticks N] [--hold KEY:FROM-TO]... [--plan PLAN]\n"
    "                        [--frame OUT.png]\n"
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
    "    end: tick N running|cleared|lost\n"
    "  Texts are in double quotes, with \\ \" and line ends escaped. These lines are a\n"
    "  format for scripts: they stay exactly as shown in every locale. --frame writes the\n"
    "  playfield as it stands after the last tick. --plan reads further holds from the file\n"
    "  PLAN: one \"--hold KEY:FROM-TO\" per line, and \"--ticks N\", the ticks the plan needs\n"
    "  (simulate then plays at least N ticks, whatever --ticks says); blank lines and lines\n"
    "  starting with # are skipped.\n"
    "\n"
    "tovarin-stage solve FILE [--ticks N] [--time SECONDS] [--plan-out PLAN]\n"
    "  Searches for the fewest shots that clear the stage from a fresh start within N ticks\n"
    "  (default 3600, at most 100000), using both cores for at most SECONDS (default 60),\n"
    "  its tables included, and at most 512 MB for the tables of bullet paths (about 600 MB\n"
    "  in all); when either runs out it says so and shows the best found. The objects' motion\n"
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
    "never change with the locale. Exit status: 0 when every file loads, 1 when one does not\n"
    "(or a picture cannot be written), 2 for wrong usage. solve: 0 when a clear was found,\n"
    "1 when none was.\n");

// Qt's note that it picked a runtime folder itself says nothing to a user of this tool.
QtMessageHandler qtHandler = nullptr;
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  if (qtHandler) qtHandler(type, context, message);
}

struct UsageError {
  std::string what;
};

int ParseInt(std::string_view text, const char* option, int low, int high) {
  int value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || value < low || value > high)
    throw UsageError{Tr("Usage", "%1 wants a whole number from %2 to %3, not \"%4\"")
                         .arg(option).arg(low).arg(high).arg(std::string(text))};
  return value;
}

Hold ParseHold(std::string_view text) {
  const auto colon = text.find(':');
  const auto dash = text.find('-', colon == std::string_view::npos ? 0 : colon);
  if (colon == std::string_view::npos || dash == std::string_view::npos)
    throw UsageError{Tr("Usage", "--hold wants KEY:FROM-TO, not \"%1\"").arg(std::string(text))};
  const std::string_view key = text.substr(0, colon);
  Hold h;
  if (key == "left") {
    h.keyCode = tovarin::kKeyLeft;
  } else if (key == "right") {
    h.keyCode = tovarin::kKeyRight;
  } else if (key == "space") {
    h.keyCode = tovarin::kKeySpace;
  } else {
    throw UsageError{Tr("Usage", "--hold: the key is left, right or space, not \"%1\"").arg(std::string(key))};
  }
  h.from = ParseInt(text.substr(colon + 1, dash - colon - 1), "--hold FROM", 1, 100000000);
  h.to = ParseInt(text.substr(dash + 1), "--hold TO", 1, 100000000);
  if (h.to < h.from) throw UsageError{Tr("Usage", "--hold: TO comes before FROM in \"%1\"").arg(std::string(text))};
  return h;
}

// The arguments after the command: options with their values, and the rest in order.
class Args {
 public:
  Args(int argc, char** argv) : args_(argv + 2, argv + argc) {}
  bool done() const { return next_ >= args_.size(); }
  std::string_view take() { return args_[next_++]; }
  std::string value(std::string_view option) {
    if (done()) throw UsageError{Tr("Usage", "%1 wants a value").arg(std::string(option))};
    return std::string(take());
  }

 private:
  std::vector<std::string_view> args_;
  std::size_t next_ = 0;
};

bool IsOption(std::string_view a) { return a.size() > 1 && a[0] == '-'; }

struct Command {
  enum { Check, Preview, Simulate, Solve } kind = Check;
  std::vector<std::string> files;
  PreviewOptions preview;
  SimulateOptions simulate;
  SolveOptions solve;
};

// The holds of a plan file, each checked as --hold checks it, and the ticks it needs.
std::vector<Hold> ReadPlan(const std::string& path, int& ticks) {
  std::vector<PlanLine> lines;
  if (const auto failure = ReadPlanFile(path, lines, &ticks)) throw UsageError{*failure};
  std::vector<Hold> holds;
  for (const PlanLine& line : lines) {
    try {
      holds.push_back(ParseHold(line.hold));
    } catch (const UsageError& e) {
      throw UsageError{path + ':' + std::to_string(line.line) + ": " + e.what};
    }
  }
  return holds;
}

Command Parse(int argc, char** argv) {
  if (argc < 2) throw UsageError{Tr("Usage", "no command given")};
  const std::string_view name = argv[1];
  Command c;
  Args args(argc, argv);
  bool optionsEnd = false;
  std::vector<std::string> files;
  bool haveTicks = false;
  auto file = [&](std::string_view a) { files.emplace_back(a); };

  if (name == "check") {
    c.kind = Command::Check;
    while (!args.done()) {
      const std::string_view a = args.take();
      if (!optionsEnd && a == "--") {
        optionsEnd = true;
      } else if (!optionsEnd && IsOption(a)) {
        throw UsageError{Tr("Usage", "check takes no option \"%1\"").arg(std::string(a))};
      } else {
        file(a);
      }
    }
    if (files.empty()) throw UsageError{Tr("Usage", "check wants at least one FILE")};
    c.files = files;
    return c;
  }

  if (name == "preview") {
    c.kind = Command::Preview;
    while (!args.done()) {
      const std::string_view a = args.take();
      if (optionsEnd || !IsOption(a)) {
        file(a);
      } else if (a == "--") {
        optionsEnd = true;
      } else if (a == "-o" || a == "--output") {
        c.preview.output = args.value(a);
      } else if (a == "--ticks") {
        c.preview.ticks = ParseInt(args.value(a), "--ticks", 0, 1000000);
        haveTicks = true;
      } else if (a == "--scale") {
        c.preview.scale = ParseInt(args.value(a), "--scale", 1, 16);
      } else {
        throw UsageError{Tr("Usage", "preview takes no option \"%1\"").arg(std::string(a))};
      }
    }
    if (files.size() != 1) throw UsageError{Tr("Usage", "preview wants exactly one FILE")};
    if (c.preview.output.empty()) throw UsageError{Tr("Usage", "preview wants -o OUT.png")};
    if (!haveTicks) c.preview.ticks = -1;
    c.preview.file = files[0];
    return c;
  }

  if (name == "simulate") {
    c.kind = Command::Simulate;
    while (!args.done()) {
      const std::string_view a = args.take();
      if (optionsEnd || !IsOption(a)) {
        file(a);
      } else if (a == "--") {
        optionsEnd = true;
      } else if (a == "--ticks") {
        c.simulate.ticks = ParseInt(args.value(a), "--ticks", 0, 10000000);
      } else if (a == "--hold") {
        c.simulate.holds.push_back(ParseHold(args.value(a)));
      } else if (a == "--plan") {
        const auto plan = ReadPlan(args.value(a), c.simulate.leastTicks);
        c.simulate.holds.insert(c.simulate.holds.end(), plan.begin(), plan.end());
      } else if (a == "--frame") {
        c.simulate.frame = args.value(a);
        if (c.simulate.frame.empty()) throw UsageError{Tr("Usage", "--frame wants a file name")};
        if (c.simulate.frame == kStandardOutput)
          throw UsageError{Tr("Usage", "--frame wants a file: standard output has the events")};
      } else {
        throw UsageError{Tr("Usage", "simulate takes no option \"%1\"").arg(std::string(a))};
      }
    }
    if (files.size() != 1) throw UsageError{Tr("Usage", "simulate wants exactly one FILE")};
    c.simulate.file = files[0];
    return c;
  }

  if (name == "solve") {
    c.kind = Command::Solve;
    while (!args.done()) {
      const std::string_view a = args.take();
      if (optionsEnd || !IsOption(a)) {
        file(a);
      } else if (a == "--") {
        optionsEnd = true;
      } else if (a == "--ticks") {
        c.solve.ticks = ParseInt(args.value(a), "--ticks", 1, 100000);
      } else if (a == "--time") {
        c.solve.seconds = ParseInt(args.value(a), "--time", 1, 86400);
      } else if (a == "--plan-out") {
        c.solve.planOut = args.value(a);
        if (c.solve.planOut.empty()) throw UsageError{Tr("Usage", "--plan-out wants a file name")};
      } else {
        throw UsageError{Tr("Usage", "solve takes no option \"%1\"").arg(std::string(a))};
      }
    }
    if (files.size() != 1) throw UsageError{Tr("Usage", "solve wants exactly one FILE")};
    c.solve.file = files[0];
    return c;
  }

  throw UsageError{Tr("Usage", "unknown command \"%1\"").arg(std::string(name))};

}

}  // namespace

int main(int argc, char** argv) {
  InstallTranslation();
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--") break;
    if (a == "-h" || a == "--help") {
      std::cout << Tr("Usage", kUsage) << '\n' << Tr("Help", kHelp);
      return FinishStandardOutput(0, std::cerr);
    }
  }
  Command command;
  try {
    command = Parse(argc, argv);
  } catch (const UsageError& e) {
    std::cerr << "tovarin-stage: " << e.what << '\n' << Tr("Usage", kUsage);
    return 2;
  }

  // The playfield surface draws with Qt's painter and fonts; no display is needed.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qtHandler = qInstallMessageHandler(QuietHandler);
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QGuiApplication app(qtArgc, qtArgv);
  tovarin::ui::InstallFontSubstitutes();

  int status = 2;
  switch (command.kind) {
    case Command::Check:
      status = RunCheck(command.files, std::cout);
      break;
    case Command::Preview:
      status = RunPreview(command.preview, std::cout, std::cerr);
      break;
    case Command::Simulate:
      status = RunSimulate(command.simulate, std::cout, std::cerr);
      break;
    case Command::Solve:
      status = RunSolve(command.solve, std::cout, std::cerr);
      break;
  }
  return FinishStandardOutput(status, std::cerr);
}
