// tovarin [STAGE.TVD]: what the command line asks for, the stage it names opened as
// after the chooser's OK, and the program refusing a wrong command line before it has
// a window.
#include <fcntl.h>
#include <unistd.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "app/command_line.h"
#include "core/game.h"
#include "stage/stage_loader.h"
#include "ui/fonts/fonts.h"
#include "ui/main_window.h"
#include "ui/tests/recording_dialogs.h"

using namespace tovarin;
using tovarin::app::CommandLine;
using tovarin::app::ParseCommandLine;
using tovarin::uitest::Dialogs;

namespace {

// The main window after the chooser's OK on `path`: what the command line must match.
struct OpenedViaChooser {
  // Declared before form because members are built in declaration order, and form's initializer
  // reads dialogs through Hooks; swapping the two would hand it an unbuilt object.
  Dialogs dialogs;
  ui::MainWindow form;
  explicit OpenedViaChooser(const QString& path) : form(Hooks(dialogs, path)) {
    form.Load();
    form.onOpen();
  }
  // Static, so it can run in form's member initializer; the chooser is given the path as the bytes
  // the locale encodes it to, the form a name on disk takes.
  static ui::DialogHooks Hooks(Dialogs& d, const QString& path) {
    d.choose = uitest::ChooseOk(QFile::encodeName(path).toStdString());
    return d.hooks();
  }
};

struct Run {
  // Stays -1 when the process outlived its 30 s or ended by a signal, so no expected exit code can
  // match it.
  int code = -1;
  QString out, err;
};

// The game as a process, with a display platform that does not exist: if it got as
// far as making its application object, it would fail for want of one.
Run GameProcess(const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // With an unknown platform name, only a run that answers before making its application object
  // can end with the expected code and output.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-display"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(TOVARIN_GAME), args);
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
    // Killed after 30 s, the run reports the default code -1 and empty output.
    return {};
  }
  Run r;
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
  r.err = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

const QString kSample = QStringLiteral(TOVARIN_SAMPLE_STAGES "/RENSHU.TVD");
// "練習.TVD" in Shift-JIS: not UTF-8, so no text can carry it.
const QByteArray kShiftJisName("\x97\xfb\x8f\x4b.TVD");

// Builds argv as ParseCommandLine expects it: the program's name first, then each text as the
// bytes the locale's encoding gives it, as a shell would pass them.
QByteArrayList Arguments(const QStringList& args) {
  QByteArrayList list{"tovarin"};
  for (const QString& a : args) list << QFile::encodeName(a);
  return list;
}

// The bytes of the sample stage copied to `path`, a name in any encoding.
bool CopySample(const QByteArray& path) {
  QFile sample(kSample);
  if (!sample.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = sample.readAll();
  // The raw bytes go straight to open(), so a Shift-JIS name reaches the file system without
  // passing through a text; O_TRUNC lets a rerun overwrite the copy.
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
  return ::close(fd) == 0 && written;
}

// What a link holds, as readlink(2) gives it ("anon_inode:[eventfd]" too).
QString LinkOf(const QString& path) {
  char target[4096];
  // readlink writes no terminating NUL, so only its returned length n is read; a failure gives an
  // empty text.
  const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target - 1);
  return n < 0 ? QString() : QString::fromLocal8Bit(target, n);
}

}  // namespace

class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  // The name and version make an in-process --version answer "Tovarin 1.0\n"; the font substitutes
  // serve the windows the later cases build.
  void initTestCase() {
    QCoreApplication::setApplicationName(QStringLiteral("Tovarin"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    ui::InstallFontSubstitutes();
  }

  void readsTheCommandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("run");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("errorPart");
    // Each row gives the arguments after the program's name, whether it runs, its exit status, the
    // stage expected (compared as the bytes encodeName gives) and a piece the error must hold,
    // empty for none.
    QTest::newRow("nothing") << QStringList{} << true << 0 << QString() << QString();
    QTest::newRow("a stage") << QStringList{"RENSHU.TVD"} << true << 0 << "RENSHU.TVD" << QString();
    // "--" ends the options, so a name starting with a dash is taken as the stage.
    QTest::newRow("a stage after --") << QStringList{"--", "-odd.TVD"} << true << 0 << "-odd.TVD" << QString();
    // -platform takes "offscreen" as its value and -reverse takes none, so only X.TVD is left as a
    // positional argument.
    QTest::newRow("Qt's own options") << QStringList{"-platform", "offscreen", "-reverse", "X.TVD"} << true << 0
                                      << "X.TVD" << QString();
    QTest::newRow("unknown option") << QStringList{"--fullscreen"} << false << 2 << QString() << "fullscreen";
    // With single-dash words read as long options, -z is the unknown option z.
    QTest::newRow("unknown short option") << QStringList{"-z", "X.TVD"} << false << 2 << QString() << "z";
    // The error lists every name given, so the second one shows in it.
    QTest::newRow("two stages") << QStringList{"A.TVD", "B.TVD"} << false << 2 << QString() << "B.TVD";
    QTest::newRow("empty name") << QStringList{""} << false << 2 << QString() << "empty";
    // -platform declares a value; without one the parser itself fails, naming the option.
    QTest::newRow("value missing") << QStringList{"-platform"} << false << 2 << QString() << "platform";
    // A file: URI, as a desktop passes it, names the local file its path decodes to.
    QTest::newRow("file URI") << QStringList{"file:///home/me/%E7%B7%B4%E7%BF%92%20x.TVD"} << true << 0
                              << "/home/me/練習 x.TVD" << QString();
    QTest::newRow("file URI, localhost") << QStringList{"file://localhost/s/A.TVD"} << true << 0 << "/s/A.TVD" << QString();
    // Only the first five bytes are lowercased and compared, so FILE: counts; a single slash
    // leaves QUrl no host, and an empty host counts as this machine.
    QTest::newRow("file URI, one slash") << QStringList{"FILE:/s/A.TVD"} << true << 0 << "/s/A.TVD" << QString();
    QTest::newRow("file URI, 127.0.0.1") << QStringList{"file://127.0.0.1/s/A.TVD"} << true << 0 << "/s/A.TVD" << QString();
    QTest::newRow("file URI, 127.1.2.3") << QStringList{"file://127.1.2.3/s/A.TVD"} << true << 0 << "/s/A.TVD" << QString();
    QTest::newRow("file URI, [::1]") << QStringList{"file://[::1]/s/A.TVD"} << true << 0 << "/s/A.TVD" << QString();
    QTest::newRow("file URI, [0:0:0:0:0:0:0:1]") << QStringList{"file://[0:0:0:0:0:0:0:1]/s/A.TVD"} << true << 0
                                                 << "/s/A.TVD" << QString();
    QTest::newRow("file URI, [::ffff:127.0.0.1]") << QStringList{"file://[::ffff:127.0.0.1]/s/A.TVD"} << true << 0
                                                  << "/s/A.TVD" << QString();
    QTest::newRow("file URI, LOCALHOST") << QStringList{"file://LOCALHOST/s/A.TVD"} << true << 0 << "/s/A.TVD" << QString();
    // The first byte is 128, so the top-eight-bit check fails and the host is named in the error.
    QTest::newRow("file URI, 128.0.0.1") << QStringList{"file://128.0.0.1/s/A.TVD"} << false << 2 << QString()
                                         << "another machine (128.0.0.1)";
    QTest::newRow("file URI, [::2]") << QStringList{"file://[::2]/s/A.TVD"} << false << 2 << QString()
                                     << "another machine (::2)";
    QTest::newRow("file URI, [::ffff:10.0.0.1]") << QStringList{"file://[::ffff:10.0.0.1]/s/A.TVD"} << false << 2
                                                 << QString() << "another machine";
    // This host parses as neither address family, so only a name match could make it local.
    QTest::newRow("file URI, 127.0.0.1.example") << QStringList{"file://127.0.0.1.example/s/A.TVD"} << false << 2
                                                 << QString() << "another machine";
    QTest::newRow("file URI, another machine") << QStringList{"file://elsewhere.example/s/A.TVD"} << false << 2
                                               << QString() << "another machine";
    // QUrl gives this URI an empty path, which LocalPathOf refuses before its other path checks.
    QTest::newRow("file URI, no path") << QStringList{"file://localhost"} << false << 2 << QString() << "names no file";
    QTest::newRow("file URI, query") << QStringList{"file:///s/A.TVD?x=1"} << false << 2 << QString() << "query";
    // IsFileUri looks only at the first five bytes, so with ./ in front this stays a plain
    // relative name.
    QTest::newRow("a name like a URI, in the current folder") << QStringList{"./file:A.TVD"} << true << 0
                                                              << "./file:A.TVD" << QString();
  }

  // --replay names a plan to play, with or without a stage; a file: URI names its path.
  void replayWithOrWithoutAStage() {
    const CommandLine both = ParseCommandLine({"tovarin", "--replay", "mine.plan", "X.TVD"});
    QVERIFY(both.run);
    QCOMPARE(both.replayFile, QByteArray("mine.plan"));
    QCOMPARE(both.stageFile, QByteArray("X.TVD"));
    // The = form puts the value in the same argument; %20 decodes to the blank in the expected
    // path.
    const CommandLine alone = ParseCommandLine({"tovarin", "--replay=file:///tmp/a%20b.plan"});
    QVERIFY(alone.run);
    QCOMPARE(alone.replayFile, QByteArray("/tmp/a b.plan"));
    QVERIFY(alone.stageFile.isEmpty());
    QVERIFY(ParseCommandLine({"tovarin", "X.TVD"}).replayFile.isEmpty());
    // A bare --replay fails in the parser for want of a value; --replay= gives an empty value,
    // refused by ParseCommandLine's own check.
    for (const QByteArrayList& wrong : {QByteArrayList{"tovarin", "--replay"}, QByteArrayList{"tovarin", "--replay="}}) {
      const CommandLine c = ParseCommandLine(wrong);
      QVERIFY(!c.run);
      QCOMPARE(c.status, tovarin::app::kUsageStatus);
    }
    QVERIFY(ParseCommandLine({"tovarin", "--help"}).output.contains("--replay <PLAN>"));
  }

  // --watch follows the stage named with it, and needs one.
  void watchNeedsAStage() {
    const CommandLine watch = ParseCommandLine({"tovarin", "--watch", "X.TVD"});
    QVERIFY(watch.run && watch.watch);
    QCOMPARE(watch.stageFile, QByteArray("X.TVD"));
    QVERIFY(!ParseCommandLine({"tovarin", "X.TVD"}).watch);
    const CommandLine alone = ParseCommandLine({"tovarin", "--watch"});
    QVERIFY(!alone.run);
    QCOMPARE(alone.status, 2);
    QVERIFY2(alone.error.contains("--watch needs a stage file"), qPrintable(alone.error));
    QVERIFY(ParseCommandLine({"tovarin", "--help"}).output.contains("--watch"));
  }

  // Names that are not UTF-8 stay the bytes they were, plain or percent-encoded in a URI.
  void keepsTheBytesOfANonUtf8Name_data() {
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QByteArray>("stage");
    QTest::newRow("Shift-JIS") << kShiftJisName << kShiftJisName;
    // The folder name's bytes must come back unchanged too, along with the file's name after them.
    QTest::newRow("Shift-JIS in a folder") << QByteArray("/\x8e\x8e/") + kShiftJisName << QByteArray("/\x8e\x8e/") + kShiftJisName;
    // The escapes decode to the very bytes of kShiftJisName, which the parse must keep rather than
    // read as UTF-8.
    QTest::newRow("Shift-JIS, percent-encoded") << QByteArray("file:///s/%97%FB%8F%4B.TVD") << QByteArray("/s/") + kShiftJisName;
    QTest::newRow("a stray byte in two names") << QByteArray("\xff.TVD") << QByteArray("\xff.TVD");
  }
  void keepsTheBytesOfANonUtf8Name() {
    QFETCH(QByteArray, argument);
    QFETCH(QByteArray, stage);
    const CommandLine c = ParseCommandLine({"tovarin", argument});
    QVERIFY2(c.run, qPrintable(c.error));
    QCOMPARE(c.stageFile, stage);
    // Adding a second name turns any of these into a usage error; that error shows the names as
    // the locale decodes them, which is what decodeName gives here.
    const CommandLine two = ParseCommandLine({"tovarin", argument, "\xfe.TVD"});
    QVERIFY(!two.run);
    QVERIFY2(two.error.contains(QFile::decodeName("\xfe.TVD")), qPrintable(two.error));
  }
  void readsTheCommandLine() {
    QFETCH(QStringList, args);
    QFETCH(bool, run);
    QFETCH(int, status);
    QFETCH(QString, stage);
    QFETCH(QString, errorPart);
    const CommandLine c = ParseCommandLine(Arguments(args));
    QCOMPARE(c.run, run);
    QCOMPARE(c.status, status);
    QCOMPARE(c.stageFile, QFile::encodeName(stage));
    QVERIFY(c.output.isEmpty());
    if (errorPart.isEmpty()) {
      QVERIFY(c.error.isEmpty());
    } else {
      // Every refusal starts with the program's name and ends by pointing to --help.
      QVERIFY2(c.error.startsWith("tovarin: ") && c.error.contains(errorPart), qPrintable(c.error));
      QVERIFY(c.error.contains("--help"));
    }
  }

  void helpAndVersion() {
    const CommandLine help = ParseCommandLine({"tovarin", "--help"});
    QVERIFY(!help.run);
    QCOMPARE(help.status, 0);
    QVERIFY2(help.output.contains("[STAGE.TVD]") && help.output.contains("--version"), qPrintable(help.output));
    // The Qt options are added hidden, so none of them, platform included, shows.
    QVERIFY2(!help.output.contains("platform"), "Qt's own options stay out of the help");
    // ParseCommandLine replaces whatever program name the help would print between "Usage: " and "
    // [options]" with tovarin.
    QVERIFY2(help.output.startsWith("Usage: tovarin [options] [STAGE.TVD]\n"), qPrintable(help.output));
    QCOMPARE(ParseCommandLine({"tovarin", "-h"}).output, help.output);
    QCOMPARE(ParseCommandLine({"tovarin", "--help-all"}).output, help.output);
    const CommandLine version = ParseCommandLine({"tovarin", "--version"});
    QVERIFY(!version.run);
    QCOMPARE(version.status, 0);
    QCOMPARE(version.output, QStringLiteral("Tovarin 1.0\n"));
  }

  // The stage named on the command line ends up exactly where the chooser's OK leads.
  void aNamedStageOpensAsAfterTheChooser() {
    // The chooser path runs first, on its own window and dialogs, as the reference every later
    // comparison is made against.
    OpenedViaChooser via(kSample);
    ui::MainWindow& chosen = via.form;

    Dialogs d;
    ui::MainWindow form(d.hooks());
    form.Load();
    form.OpenChosenFile(QFile::encodeName(kSample));
    QCOMPARE(d.chooserDirs.size(), size_t(0));
    QVERIFY(d.messages.empty());
    QCOMPARE(form.caption(), QStringLiteral("Tovarin v1.0 練習ステージ"));
    QCOMPARE(form.windowTitle(), chosen.windowTitle());
    QCOMPARE(form.surface().ammoLabelText(), QStringLiteral("残り弾数： 40"));
    QCOMPARE(form.chooserTags().openTag, std::string("C"));
    QCOMPARE(form.chooserTags().pathTag, chosen.chooserTags().pathTag);
    QCOMPARE(form.game().state().stageRunning, kTrue);
    // Beyond the caption, label and tags, the whole game state must equal the chooser's.
    QVERIFY(form.game().state() == chosen.game().state());
  }

  // A relative name is the file in the folder the program was started from.
  void aRelativeNameIsMadeFull() {
    Dialogs d;
    ui::MainWindow form(d.hooks());
    form.Load();
    const QString old = QDir::currentPath();
    // OpenChosenFile resolves the relative name against the folder current at the call; the old
    // folder is restored at once so later cases are unaffected.
    QVERIFY(QDir::setCurrent(QStringLiteral(TOVARIN_SAMPLE_STAGES)));
    form.OpenChosenFile("RENSHU.TVD");
    QDir::setCurrent(old);
    QVERIFY(d.messages.empty());
    // The path kept is the full one, the same bytes encodeName gives for the sample's own path.
    QCOMPARE(form.chooserTags().pathTag, QFile::encodeName(kSample).toStdString());
    QCOMPARE(form.surface().ammoLabelText(), QStringLiteral("残り弾数： 40"));
  }

  // A stage named in Shift-JIS, or by a file: URI, opens from the command line as
  // the chooser's OK on the same file does.
  void aNonUtf8NameAndAUriOpen_data() {
    QTest::addColumn<bool>("asUri");
    QTest::newRow("Shift-JIS name") << false;
    QTest::newRow("file URI of a Shift-JIS name in a folder with a blank") << true;
  }
  void aNonUtf8NameAndAUriOpen() {
    QFETCH(bool, asUri);
    QTemporaryDir dir;
    // A folder with a blank and a percent sign: toPercentEncoding leaves only the slashes as they
    // are, so the URI carries %20 and %25, which must decode back to the folder's bytes.
    const QByteArray folder = QFile::encodeName(dir.filePath(QStringLiteral("面 %")));
    QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
    const QByteArray path = folder + '/' + kShiftJisName;
    QVERIFY(CopySample(path));
    const QByteArray argument =
        asUri ? "file://" + path.toPercentEncoding("/") : path;
    const CommandLine c = ParseCommandLine({"tovarin", argument});
    QVERIFY2(c.run, qPrintable(c.error));
    QCOMPARE(c.stageFile, path);

    Dialogs d;
    ui::MainWindow form(d.hooks());
    form.Load();
    form.OpenChosenFile(c.stageFile);
    QVERIFY2(d.messages.empty(), d.messages.empty() ? "" : qPrintable(d.messages[0].text));
    QCOMPARE(form.caption(), QStringLiteral("Tovarin v1.0 練習ステージ"));
    QCOMPARE(form.chooserTags().pathTag, path.toStdString());
    QCOMPARE(form.game().state().stageRunning, kTrue);
  }

  void aBrokenStageShowsTheFailureBox_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // The head row writes a single line that the loader refuses with kHeadFailedMessage; the
    // missing row writes no file at all, so opening it fails.
    QTest::newRow("head") << QByteArray("\"壊れた面\"\r\n") << QString::fromUtf8(kHeadFailedMessage);
    QTest::newRow("missing") << QByteArray() << QString::fromUtf8(kOpenFailedMessage);
  }
  void aBrokenStageShowsTheFailureBox() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("壊れた.TVD"));
    if (!bytes.isEmpty()) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    }
    OpenedViaChooser via(path);
    const Dialogs& viaChooser = via.dialogs;

    Dialogs d;
    ui::MainWindow form(d.hooks());
    form.Load();
    // Copied before the failed open: a refused stage must leave the game's state and the plain
    // caption as they were.
    const GameState before = form.game().state();
    form.OpenChosenFile(QFile::encodeName(path));
    QCOMPARE(d.messages.size(), size_t(1));
    QCOMPARE(d.messages[0].text, message);
    QCOMPARE(d.messages[0].style, mb::OkOnly);
    QVERIFY(!d.messages[0].details.isEmpty());
    QCOMPARE(viaChooser.messages.size(), size_t(1));
    QCOMPARE(d.messages[0].details, viaChooser.messages[0].details);
    QVERIFY(form.game().state() == before);
    QCOMPARE(form.caption(), QStringLiteral("Tovarin v1.0"));
  }

  void theProgramRefusesAWrongCommandLineWithoutAWindow_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "bogus";
    QTest::newRow("two stages") << QStringList{kSample, kSample} << "one stage file at most";
  }
  void theProgramRefusesAWrongCommandLineWithoutAWindow() {
    QFETCH(QStringList, args);
    QFETCH(QString, errorPart);
    // Status 2 is kUsageStatus; standard output must stay empty, as refusals go to standard error
    // only.
    const Run r = GameProcess(args);
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.startsWith("tovarin: ") && r.err.contains(errorPart), qPrintable(r.err));
    QCOMPARE(r.out, QString());
  }

  void theProgramAnswersHelpAndVersionWithoutADisplay() {
    const Run help = GameProcess({"--help"});
    // Help goes to standard output with status 0 and nothing on standard error, all without a
    // display.
    QCOMPARE(help.code, 0);
    QVERIFY2(help.out.contains("[STAGE.TVD]"), qPrintable(help.out));
    QCOMPARE(help.err, QString());
    const Run version = GameProcess({"--version"});
    QCOMPARE(version.code, 0);
    QCOMPARE(version.out, QStringLiteral("Tovarin 1.0\n"));
  }

  // Help and version that cannot be written are a failure, said on standard error,
  // also into a pipe nobody reads (no death by SIGPIPE) or a closed descriptor.
  void helpAndVersionThatCannotBeWrittenFail_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("output");  // a file, or "closed pipe", or "closed"
    QTest::addColumn<int>("code");
    // /dev/full fails every write with ENOSPC, so help and version must end with status 1 and a
    // message, whereas /dev/null takes everything and gives 0.
    QTest::newRow("--help to a full disk") << "--help" << "/dev/full" << 1;
    QTest::newRow("--version to a full disk") << "--version" << "/dev/full" << 1;
    QTest::newRow("--help to /dev/null") << "--help" << "/dev/null" << 0;
    QTest::newRow("--help into a closed pipe") << "--help" << "closed pipe" << 1;
    QTest::newRow("--version into a closed pipe") << "--version" << "closed pipe" << 1;
    QTest::newRow("--help with standard output closed") << "--help" << "closed" << 1;
  }
  void helpAndVersionThatCannotBeWrittenFail() {
    QFETCH(QString, option);
    QFETCH(QString, output);
    QFETCH(int, code);
    QProcess p;
    // A pipe whose reading end is closed before the game starts: its first write fails,
    // whatever the timing.
    int pipe[2] = {-1, -1};
    if (output == "closed pipe") {
      // O_CLOEXEC keeps both ends out of the child except the copy dup2 puts on its standard
      // output, which stays open across exec; the reading end is closed at once so no reader ever
      // exists.
      QCOMPARE(::pipe2(pipe, O_CLOEXEC), 0);
      ::close(pipe[0]);
      p.setChildProcessModifier([fd = pipe[1]] { ::dup2(fd, STDOUT_FILENO); });
    } else if (output == "closed") {
      // With standard output closed, the game's ReserveStandardDescriptors puts /dev/null on it
      // for reading, so the help write fails with EBADF.
      p.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
    } else {
      p.setStandardOutputFile(output);
    }
    p.start(QStringLiteral(TOVARIN_GAME), {option});
    const bool finished = p.waitForFinished(30000);
    if (pipe[1] >= 0) ::close(pipe[1]);
    QVERIFY(finished);
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), code);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    // A success writes nothing to standard error; a failure says why, on one line ending with a
    // newline.
    if (code == 0)
      QCOMPARE(err, QString());
    else
      QVERIFY2(err.startsWith("tovarin: cannot write to standard output") && err.endsWith('\n'), qPrintable(err));
  }

  // Started with standard input and output closed, the game's own descriptors (Qt's
  // event descriptors, its files) take other numbers: 0 and 1 stay reserved.
  void closedStandardDescriptorsStayReserved() {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Offscreen lets the game reach its event loop without a display, so Qt opens its own
    // descriptors.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([] {
      ::close(STDIN_FILENO);
      ::close(STDOUT_FILENO);
    });
    p.start(QStringLiteral(TOVARIN_GAME), {kSample});
    QVERIFY(p.waitForStarted());
    const QString fds = QStringLiteral("/proc/%1/fd/").arg(p.processId());
    // Once Qt's event loop has its event descriptor, whatever was going to take 0 or 1 has.
    const auto hasEventFd = [&] {
      for (const QString& fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot))
        if (LinkOf(fds + fd).contains(QLatin1String("eventfd"))) return true;
      return false;
    };
    // Waits up to 30 s for the event descriptor; the links of 0 and 1 are read before the kill so
    // they show the running game.
    const bool started = QTest::qWaitFor(hasEventFd, 30000);
    const QString in = LinkOf(fds + "0"), out = LinkOf(fds + "1");
    // Killed before the checks, so a failing check leaves no game running.
    p.kill();
    p.waitForFinished();
    QVERIFY(started);
    QCOMPARE(in, QStringLiteral("/dev/null"));
    QCOMPARE(out, QStringLiteral("/dev/null"));
  }

  // Offscreen, the game started on a stage keeps running until it is ended.
  void theProgramStartsOnANamedStage() {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TOVARIN_GAME), {kSample});
    QVERIFY(p.waitForStarted());
    // Still running after 1.5 s means the stage opened without ending the program; if it ended,
    // its standard error is shown.
    QVERIFY2(!p.waitForFinished(1500), qPrintable(p.readAllStandardError()));
    p.kill();
    p.waitForFinished();
  }
};

// QTEST_MAIN supplies main and runs each private slot, initTestCase first, each with its _data
// rows where it has them.
QTEST_MAIN(CommandLineTest)
#include "test_command_line.moc"
