#include "app/command_line.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QUrl>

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

// The parser works on texts; Latin-1 carries every byte there and back unchanged, so a
// name in any encoding survives, and the options (all ASCII) read the same.
QString Carried(const QByteArray& bytes) { return QString::fromLatin1(bytes); }
QByteArray Bytes(const QString& carried) { return carried.toLatin1(); }
// A carried text as the user reads it (file names in the locale's encoding).
QString Readable(const QString& carried) { return QFile::decodeName(Bytes(carried)); }

QString ThisHost() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return QString::fromLocal8Bit(name).toLower();
}

// Whether a URI's host (as QUrl gives it, an IPv6 address without its brackets) is this
// machine: none, localhost, its own name, or a loopback address (127.0.0.0/8, ::1, and
// 127.0.0.0/8 written as IPv6).
bool IsThisMachine(const QString& host) {
  if (host.isEmpty() || host == QLatin1String("localhost") || host == ThisHost()) return true;
  const QByteArray text = host.toLatin1();
  in_addr v4{};
  if (::inet_pton(AF_INET, text.constData(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (::inet_pton(AF_INET6, text.constData(), &v6) != 1) return false;
  if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
  return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

// The local path a file: URI names, or an error text.
struct UriPath {
  QByteArray path;
  QString error;
};
UriPath LocalPathOf(const QByteArray& uri) {
  const QUrl url = QUrl::fromEncoded(uri, QUrl::StrictMode);
  const QString shown = QFile::decodeName(uri);
  if (!url.isValid()) return {{}, QStringLiteral("%1 is not a valid file: URI").arg(shown)};
  const QString host = url.host(QUrl::FullyDecoded).toLower();
  if (!IsThisMachine(host))
    return {{}, QStringLiteral("%1 names a file on another machine (%2)").arg(shown, host)};
  if (url.hasQuery() || url.hasFragment())
    return {{}, QStringLiteral("%1 has a query or fragment; a stage file has neither").arg(shown)};
  // The path's bytes as they were percent-encoded: a name need not be UTF-8.
  QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (path.isEmpty() || !path.startsWith('/')) return {{}, QStringLiteral("%1 names no file").arg(shown)};
  if (path.contains('\0')) return {{}, QStringLiteral("%1 holds a NUL byte").arg(shown)};
  return {path, {}};
}

bool IsFileUri(const QByteArray& argument) {
  return argument.size() >= 5 && argument.first(5).toLower() == "file:";
}

}  // namespace

QByteArrayList ArgumentList(int argc, char** argv) {
  QByteArrayList list;
  for (int i = 0; i < argc; ++i) list << QByteArray(argv[i]);
  return list;
}

CommandLine ParseCommandLine(const QByteArrayList& arguments) {
  QCommandLineParser parser;
  // Qt's own options are written with one dash ("-platform offscreen").
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(QStringLiteral(
      "Tovarin v1.0: a shooting game whose stages you write yourself.\n"
      "With a stage file, the game starts and opens it as if it had been chosen\n"
      "with File > Open. The file may also be given as a file:// URI."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption watch(QStringLiteral("watch"),
                                 QStringLiteral("Load the stage again each time its file is saved\n"
                                                "(the watch item of the File menu)."));
  parser.addOption(watch);
  const QCommandLineOption replay(QStringLiteral("replay"),
                                  QStringLiteral("Play the replay PLAN (a plan file) in the window, on STAGE.TVD\n"
                                                 "or else on the stage the replay names, beside it."),
                                  QStringLiteral("PLAN"));
  parser.addOption(replay);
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
  QStringList carried;
  for (const QByteArray& a : arguments) carried << Carried(a);
  if (!parser.parse(carried)) return usageError(Readable(parser.errorText()));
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
  if (files.size() > 1) {
    QStringList shown;
    for (const QString& f : files) shown << Readable(f);
    return usageError(QStringLiteral("one stage file at most, not %1 (%2)").arg(files.size()).arg(shown.join(QStringLiteral(", "))));
  }
  result.watch = parser.isSet(watch);
  if (!files.isEmpty()) {
    const QByteArray file = Bytes(files[0]);
    if (file.isEmpty()) return usageError(QStringLiteral("the stage file name is empty"));
    if (IsFileUri(file)) {
      const UriPath local = LocalPathOf(file);
      if (!local.error.isEmpty()) return usageError(local.error);
      result.stageFile = local.path;
    } else {
      result.stageFile = file;
    }
  }
  if (result.watch && result.stageFile.isEmpty()) return usageError(QStringLiteral("--watch needs a stage file"));
  if (parser.isSet(replay)) {
    result.replayFile = Bytes(parser.value(replay));
    if (result.replayFile.isEmpty()) return usageError(QStringLiteral("the replay file name is empty"));
    if (IsFileUri(result.replayFile)) {
      const UriPath local = LocalPathOf(result.replayFile);
      if (!local.error.isEmpty()) return usageError(local.error);
      result.replayFile = local.path;
    }
  }
  return result;
}

}  // namespace tovarin::app
