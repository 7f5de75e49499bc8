#pragma once
// The game's command line: tovarin [STAGE.TVD]. Read before the application object
// exists, so that --help, --version and mistakes are answered without a display.
#include <QString>
#include <QStringList>

namespace tovarin::app {

struct CommandLine {
  bool run = true;     // false: the program ends at once with `status`
  int status = 0;      // exit status when it does not run
  QString output;      // for standard output (help, version)
  QString error;       // for standard error (a wrong command line)
  QString stageFile;   // the stage to open at start, empty for none
};

// Exit status for a command line the program cannot follow.
inline constexpr int kUsageStatus = 2;

// `arguments` as the program got them, the program's name first.
CommandLine ParseCommandLine(const QStringList& arguments);

// argv as a list of texts, in the encoding of file names.
QStringList ArgumentList(int argc, char** argv);

}  // namespace tovarin::app
