#pragma once
// The game's command line: tovarin [--watch] [STAGE.TVD], or tovarin --replay PLAN [STAGE.TVD]. Read before the application
// object exists, so that --help, --version and mistakes are answered without a display.
#include <QByteArray>
#include <QByteArrayList>
#include <QString>

namespace tovarin::app {

struct CommandLine {
  bool run = true;       // false: the program ends at once with `status`
  int status = 0;        // exit status when it does not run
  QString output;        // for standard output (help, version)
  QString error;         // for standard error (a wrong command line)
  QByteArray stageFile;  // the stage to open at start, as the file system names it; empty for none
  bool watch = false;    // follow the stage's file, reloading it at each save
  QByteArray replayFile;  // a replay to play at start (on stageFile, or the stage it names); empty for none
};

// Exit status for a command line the program cannot follow.
inline constexpr int kUsageStatus = 2;

// `arguments` as the program got them (argv's bytes), the program's name first. A stage
// name is kept as the bytes it was given, whatever their encoding; a file: URI (as a
// desktop passes it) names the local file its path decodes to.
CommandLine ParseCommandLine(const QByteArrayList& arguments);

// argv as a list.
QByteArrayList ArgumentList(int argc, char** argv);

}  // namespace tovarin::app
