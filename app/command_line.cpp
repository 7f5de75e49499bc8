#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

namespace tovarin::app {

namespace {

// The options QApplication takes for itself; accepted here so that its constructor can
// consume them later, and kept out of our own help.
struct QtOption {
  const char* name;
  bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true}, {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"display", true},  {"geometry", true},           {"qwindowgeometry", true}, {"title", true},
    {"qwindowtitle", true}, {"icon", true},           {"qwindowicon", true},   {"style", true},
    {"stylesheet", true}, {"session", true},          {"name", true},          {"reverse", false},
    {"widgetcount", false}, {"nograb", false},        {"dograb", false},       {"sync", false},
};

}  // namespace

QStringList ArgumentList(int argc, char** argv) {
  QStringList list;
  for (int i = 0; i < argc; ++i) list << QFile::decodeName(argv[i]);
  return list;
}

CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  // Qt's own options are written with one dash ("-platform offscreen").
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(QStringLiteral(
      "Tovarin v1.0: a shooting game whose stages you write yourself.\n"
      "With a stage file, the game starts and opens it as if it had been chosen\n"
      "with File > Open."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  for (const QtOption& o : kQtOptions) {
    QCommandLineOption option(QString::fromLatin1(o.name));
    if (o.takesValue) option.setValueName(QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  parser.addPositionalArgument(QStringLiteral("STAGE.TVD"), QStringLiteral("The stage file to open at start."),
                               QStringLiteral("[STAGE.TVD]"));

  CommandLine result;
  const QString program = QStringLiteral("tovarin");
  const auto usageError = [&](const QString& what) {
    result.run = false;
    result.status = kUsageStatus;
    result.error = program + QStringLiteral(": ") + what + QStringLiteral("\nTry 'tovarin --help' for more information.\n");
    return result;
  };
  if (!parser.parse(arguments)) return usageError(parser.errorText());
  if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
    result.run = false;
    // The program's name as users type it, whatever path it was started by.
    QString text = parser.helpText();
    const QLatin1String usage("Usage: ");
    const qsizetype end = text.indexOf(QLatin1String(" [options]"));
    if (text.startsWith(usage) && end > usage.size()) text.replace(usage.size(), end - usage.size(), program);
    result.output = text;
    return result;
  }
  if (parser.isSet(version)) {
    result.run = false;
    result.output = QCoreApplication::applicationName() + QLatin1Char(' ') +
                    QCoreApplication::applicationVersion() + QLatin1Char('\n');
    return result;
  }
  const QStringList files = parser.positionalArguments();
  if (files.size() > 1)
    return usageError(QStringLiteral("one stage file at most, not %1 (%2)").arg(files.size()).arg(files.join(QStringLiteral(", "))));
  if (!files.isEmpty()) {
    if (files[0].isEmpty()) return usageError(QStringLiteral("the stage file name is empty"));
    result.stageFile = files[0];
  }
  return result;
}

}  // namespace tovarin::app
