// Where tovarin-stage writes: run as a process against outputs that must not be
// written (the stage itself under other names, devices, FIFOs), outputs that fail
// midway (a file size limit, a full file system), standard output, and names that are
// not UTF-8. The stage must keep its bytes and no partial file may be left.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <dirent.h>
#include <csignal>
#include <fcntl.h>
#include <algorithm>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tool_process.h"

namespace {

using tovarin::stagetool::test::Run;
using tovarin::stagetool::test::Running;
using tovarin::stagetool::test::Setup;
using tovarin::stagetool::test::Start;
using tovarin::stagetool::test::Tool;
using tovarin::stagetool::test::ToolUnderShell;
using tovarin::stagetool::test::WriteFile;

Setup In(const QString& dir) {
  Setup s;
  s.dir = dir;
  s.waitMs = 60000;
  return s;
}

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every name in the folder as the file system holds it, hidden ones too, so that a
// temporary file left behind shows (QDir leaves out names that are not UTF-8).
QList<QByteArray> Names(const QString& dir) {
  QList<QByteArray> names;
  DIR* d = ::opendir(QFile::encodeName(dir).constData());
  if (d == nullptr) return {"(cannot read " + QFile::encodeName(dir) + ")"};
  while (const dirent* e = ::readdir(d)) {
    const QByteArray name(e->d_name);
    if (name != "." && name != "..") names << name;
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

bool IsPng(const QByteArray& bytes) {
  const QImage image = QImage::fromData(bytes, "PNG");
  return !image.isNull() && image.width() > 0;
}

}  // namespace

class OutputTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir tmp_;
  QString dir_;
  QByteArray stage_;
  QByteArray plan_;
  int cases_ = 0;

 private slots:
  void init() {
    // A fresh scratch folder per case: the stage, names that lead to it, a FIFO.
    dir_ = tmp_.path() + "/" + QTest::currentTestFunction() + "-" + QString::number(++cases_);
    QVERIFY(QDir().mkpath(dir_));
    QVERIFY(QFile::copy(QStringLiteral(TOVARIN_SAMPLE_STAGES) + "/RENSHU.TVD", dir_ + "/STAGE.TVD"));
    stage_ = Bytes(dir_ + "/STAGE.TVD");
    QVERIFY(stage_.size() > 100);
    QCOMPARE(::symlink("STAGE.TVD", QFile::encodeName(dir_ + "/alias.png").constData()), 0);
    QCOMPARE(::link(QFile::encodeName(dir_ + "/STAGE.TVD").constData(), QFile::encodeName(dir_ + "/hard.png").constData()),
             0);
    QCOMPARE(::mkfifo(QFile::encodeName(dir_ + "/fifo.png").constData(), 0644), 0);
    QCOMPARE(::symlink("nowhere.png", QFile::encodeName(dir_ + "/dangling.png").constData()), 0);
    // A plan, and a hard link to it under a picture's name.
    QVERIFY(WriteFile(dir_ + "/plan.txt", "# two holds\n--hold=space:1-5\n--hold space:10-12\n"));
    plan_ = Bytes(dir_ + "/plan.txt");
    QCOMPARE(::link(QFile::encodeName(dir_ + "/plan.txt").constData(), QFile::encodeName(dir_ + "/planhard.png").constData()),
             0);
  }

  void refusedOutputs_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString will = "tovarin-stage: will not write %1: it is the stage file STAGE.TVD and the picture would replace it\n";
    for (const char* out : {"STAGE.TVD", "./STAGE.TVD", "alias.png", "hard.png"}) {
      QTest::addRow("preview -o %s", out) << QStringList{"preview", "STAGE.TVD", "-o", out} << will.arg(out);
      QTest::addRow("simulate --frame %s", out)
          << QStringList{"simulate", "STAGE.TVD", "--hold", "space:1-50", "--frame", out} << will.arg(out);
    }
    // The plan is read as the stage is: no output may reach it either.
    const QString overPlan = "tovarin-stage: will not write %1: it is the plan file plan.txt and the picture would replace it\n";
    for (const char* out : {"plan.txt", "planhard.png", "$DIR/plan.txt"})
      QTest::addRow("simulate --plan plan.txt --frame %s", out)
          << QStringList{"simulate", "STAGE.TVD", "--ticks", "2000", "--plan", "plan.txt", "--frame", out}
          << overPlan.arg(out);
    QTest::newRow("solve --plan-out the stage")
        << QStringList{"solve", "STAGE.TVD", "--plan-out", "alias.png"}
        << "tovarin-stage: will not write alias.png: it is the stage file STAGE.TVD and the plan would replace it\n";
    QTest::newRow("the stage through its full path")
        << QStringList{"preview", "STAGE.TVD", "-o", "$DIR/STAGE.TVD"} << will.arg("$DIR/STAGE.TVD");
    QTest::newRow("/dev/full") << QStringList{"preview", "STAGE.TVD", "-o", "/dev/full"}
                               << "tovarin-stage: cannot write /dev/full: it is a character device, not a regular file\n";
    // Refused at once: nothing waits for a reader.
    QTest::newRow("FIFO") << QStringList{"preview", "STAGE.TVD", "-o", "fifo.png"}
                          << "tovarin-stage: cannot write fifo.png: it is a FIFO, not a regular file\n";
    QTest::newRow("FIFO as frame") << QStringList{"simulate", "STAGE.TVD", "--frame", "fifo.png"}
                                   << "tovarin-stage: cannot write fifo.png: it is a FIFO, not a regular file\n";
    QTest::newRow("folder") << QStringList{"preview", "STAGE.TVD", "-o", "."}
                            << "tovarin-stage: cannot write .: it is a folder, not a regular file\n";
    QTest::newRow("dangling link")
        << QStringList{"preview", "STAGE.TVD", "-o", "dangling.png"}
        << "tovarin-stage: cannot write dangling.png: it is a symbolic link that leads nowhere (No such file or "
           "directory)\n";
    QTest::newRow("missing folder") << QStringList{"preview", "STAGE.TVD", "-o", "no/such/out.png"}
                                    << "tovarin-stage: cannot write no/such/out.png: there is no folder no/such\n";
  }
  void refusedOutputs() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    args.replaceInStrings("$DIR", dir_);
    message.replace("$DIR", dir_);
    const QList<QByteArray> before = Names(dir_);
    const Run r = Tool(args, dir_);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, message);
    QCOMPARE(r.bytes, QByteArray());  // refused before anything runs: no events either
    QCOMPARE(Bytes(dir_ + "/STAGE.TVD"), stage_);
    QCOMPARE(Bytes(dir_ + "/plan.txt"), plan_);
    QCOMPARE(Names(dir_), before);
    QVERIFY(QFileInfo(dir_ + "/alias.png").isSymLink());
  }

  // A write that fails midway leaves neither a partial picture nor a temporary file.
  void failuresMidwayLeaveNothing_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("folder");  // where the picture would have gone, below the scratch folder
    // 4 blocks of 512 bytes: the picture (some 11 KB) is cut short by the system, as on a full disk.
    QTest::newRow("file size limit") << "ulimit -f 4; trap '' XFSZ; exec \"$0\" \"$@\""
                                     << "tovarin-stage: cannot write out/STAGE.png: File too large\n"
                                     << "out";
    // The same with SIGXFSZ at its default, which would end the program: the write's
    // own signal is taken as the error it stands for.
    QTest::newRow("file size limit, SIGXFSZ at its default") << "ulimit -f 4; exec \"$0\" \"$@\""
                                                             << "tovarin-stage: cannot write out/STAGE.png: File too large\n"
                                                             << "out";
    // A real full file system: 8 KB of memory, mounted where only this run sees it.
    QTest::newRow("full file system")
        << "mount -t tmpfs -o size=8k tmpfs out || exit 77; \"$0\" \"$@\"; status=$?; ls -A out >&2; exit $status"
        << "tovarin-stage: cannot write out/STAGE.png: No space left on device\n"
        << "out";
  }
  void failuresMidwayLeaveNothing() {
    QFETCH(QString, script);
    QFETCH(QString, message);
    QFETCH(QString, folder);
    QVERIFY(QDir(dir_).mkdir(folder));
    const QStringList args{"preview", "STAGE.TVD", "-o", folder + "/STAGE.png", "--scale", "2"};
    Run r;
    if (QTest::currentDataTag() == QLatin1String("full file system")) {
      // Only where a user may mount in a namespace of their own; machines without it skip.
      r = Start("unshare", QStringList{"--user", "--map-root-user", "--mount", "/bin/sh", "-c", script,
                                       TOVARIN_STAGE_TOOL} + args, In(dir_));
      if (r.code == 77 || (r.code != 1 && r.err.contains("unshare")))
        QSKIP(qPrintable("no private mount of a small file system here: " + r.err.trimmed()));
    } else {
      r = ToolUnderShell(script, args, In(dir_));
    }
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, message);  // for the file system: `ls -A` found nothing left in it
    QCOMPARE(Names(dir_ + "/" + folder), QList<QByteArray>());
    QCOMPARE(Bytes(dir_ + "/STAGE.TVD"), stage_);
  }

  void aPictureReplacesAnOldOneWhole() {
    QVERIFY(WriteFile(dir_ + "/old.png", "not a picture yet"));
    QVERIFY(QFile::setPermissions(dir_ + "/old.png", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ReadGroup));
    const QList<QByteArray> before = Names(dir_);
    const Run r = Tool({"preview", "STAGE.TVD", "-o", "old.png", "--scale", "1"}, dir_);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    QVERIFY(IsPng(Bytes(dir_ + "/old.png")));
    QCOMPARE(Names(dir_), before);
    // The new file keeps the mode of the one it replaced.
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(dir_ + "/old.png").constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, 0640u);
  }

  void aLinkToAPictureStaysALink() {
    QVERIFY(QDir(dir_).mkdir("pictures"));
    QCOMPARE(::symlink("pictures/real.png", QFile::encodeName(dir_ + "/link.png").constData()), 0);
    QVERIFY(WriteFile(dir_ + "/pictures/real.png", {}));
    const Run r = Tool({"simulate", "STAGE.TVD", "--ticks", "2", "--frame", "link.png"}, dir_);
    QCOMPARE(r.code, 0);
    QVERIFY(QFileInfo(dir_ + "/link.png").isSymLink());
    QVERIFY(IsPng(Bytes(dir_ + "/pictures/real.png")));
    QCOMPARE(Names(dir_ + "/pictures"), QList<QByteArray>{"real.png"});
  }

  void dashIsStandardOutput() {
    const QList<QByteArray> before = Names(dir_);
    const Run r = Tool({"preview", "STAGE.TVD", "-o", "-", "--scale", "1"}, dir_);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    QVERIFY(IsPng(r.bytes));
    QCOMPARE(QImage::fromData(r.bytes, "PNG").size(), QSize(400, 400));
    QCOMPARE(Names(dir_), before);
    // The events of simulate have standard output already.
    const Run frame = Tool({"simulate", "STAGE.TVD", "--frame", "-"}, dir_);
    QCOMPARE(frame.code, 2);
    QVERIFY(frame.err.startsWith("tovarin-stage: --frame wants a file"));
    QCOMPARE(Names(dir_), before);
    // Under any other name of standard output too, and the file there keeps its lines.
    QVERIFY(WriteFile(dir_ + "/ev.txt", "earlier events\n"));
    for (const char* name : {"/dev/stdout", "/proc/self/fd/1", "ev.txt"}) {
      const Run other = ToolUnderShell("exec \"$0\" \"$@\" >> ev.txt", {"simulate", "STAGE.TVD", "--frame", name}, In(dir_));
      QCOMPARE(other.code, 2);
      QVERIFY2(other.err.startsWith("tovarin-stage: --frame wants a file: standard output has the events\n"),
               qPrintable(other.err));
      QCOMPARE(Bytes(dir_ + "/ev.txt"), QByteArray("earlier events\n"));
    }
  }

  // Output names are bytes: a name that is not UTF-8 is written under exactly that name.
  void outputNamesAreKeptExactly() {
    const QByteArray name("pic\xff\x82\xa0.png");
    const Run r = ToolUnderShell("exec \"$0\" \"$@\" \"$(printf 'pic\\377\\202\\240.png')\"",
                                 {"preview", "STAGE.TVD", "--scale", "1", "-o"}, In(dir_));
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    const QByteArray path = QFile::encodeName(dir_) + "/" + name;
    struct stat st;
    QCOMPARE(::stat(path.constData(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode));
    QFile written;
    QVERIFY(written.open(::open(path.constData(), O_RDONLY | O_CLOEXEC), QIODevice::ReadOnly, QFile::AutoCloseHandle));
    QVERIFY(IsPng(written.readAll()));
    QList<QByteArray> expected{"STAGE.TVD", "alias.png", "dangling.png", "fifo.png", "hard.png", "plan.txt", "planhard.png", name};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(Names(dir_), expected);  // nothing else, no name with U+FFFD in it
    QCOMPARE(::unlink(path.constData()), 0);  // QTemporaryDir cannot remove what it cannot name
  }

  void lostStandardOutputFails_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString lost = "tovarin-stage: cannot write to standard output: No space left on device\n";
    QTest::newRow("check") << QStringList{"check", "STAGE.TVD"} << lost;
    QTest::newRow("check of a stage that fails") << QStringList{"check", "missing.TVD"} << lost;
    QTest::newRow("simulate") << QStringList{"simulate", "STAGE.TVD", "--ticks", "5"} << lost;
    QTest::newRow("simulate with many events") << QStringList{"simulate", "STAGE.TVD", "--hold", "space:1-600"}
                                               << lost;
    QTest::newRow("help") << QStringList{"--help"} << lost;
    QTest::newRow("preview -o -") << QStringList{"preview", "STAGE.TVD", "-o", "-"}
                                  << "tovarin-stage: cannot write the picture to standard output: No space left on "
                                     "device\n";
  }
  void lostStandardOutputFails() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    Setup full = In(dir_);
    full.stdoutFile = "/dev/full";
    const Run r = Tool(args, full);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, message);
    // The same commands succeed when standard output can be written.
    if (!args.contains("missing.TVD")) QCOMPARE(Tool(args, dir_).code, 0);
  }

  // Standard output under any name is written where it stands, as a shell redirect
  // writes: appended where the shell opened it to append, at its offset otherwise, and
  // never replaced by a new file.
  void standardOutputIsWrittenWhereItStands_data() {
    QTest::addColumn<QString>("script");  // runs the tool with standard output on out.txt
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("head");  // what out.txt holds before the tool's bytes
    for (const char* name : {"-", "/dev/stdout", "/proc/self/fd/1"}) {
      const QStringList preview{"preview", "STAGE.TVD", "--scale", "1", "-o", name};
      QTest::addRow("preview -o %s >> out.txt", name) << "exec \"$0\" \"$@\" >> out.txt" << preview
                                                      << QByteArray("old log\n");
      // 1<> opens without truncating and at the start: the shell's line comes first.
      QTest::addRow("preview -o %s after the shell's own line", name)
          << "{ printf 'shell\\n'; \"$0\" \"$@\"; } 1<>out.txt" << preview << QByteArray("shell\n");
    }
    // The plan follows solve's report in the same file.
    QTest::newRow("solve --plan-out /dev/stdout >> out.txt")
        << "exec \"$0\" \"$@\" >> out.txt" << QStringList{"solve", "STAGE.TVD", "--time", "20", "--plan-out", "/dev/stdout"}
        << QByteArray("old log\n");
  }
  void standardOutputIsWrittenWhereItStands() {
    QFETCH(QString, script);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, head);
    QVERIFY(WriteFile(dir_ + "/out.txt", "old log\n"));
    struct stat before, after;
    QCOMPARE(::stat(QFile::encodeName(dir_ + "/out.txt").constData(), &before), 0);
    const QList<QByteArray> names = Names(dir_);
    const Run r = ToolUnderShell(script, args, In(dir_));
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    const QByteArray written = Bytes(dir_ + "/out.txt");
    QVERIFY2(written.startsWith(head), written.left(40).constData());
    QCOMPARE(::stat(QFile::encodeName(dir_ + "/out.txt").constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);  // the same file, written into
    QCOMPARE(Names(dir_), names);
    if (args[0] == "preview") {
      QVERIFY(IsPng(written.mid(head.size())));
    } else {
      // The report, then the plan file, each whole.
      const QByteArray rest = written.mid(head.size());
      const qsizetype plan = rest.indexOf("# tovarin-stage solve STAGE.TVD");
      QVERIFY2(plan > 0, rest.constData());
      QVERIFY(rest.left(plan).contains("\n  cleared on tick "));
      QCOMPARE(rest.count("--hold "), 2 * rest.mid(plan).count("--hold "));
    }
    QCOMPARE(Bytes(dir_ + "/STAGE.TVD"), stage_);
  }

  // Standard output that is a file the command reads is not written at all, whichever
  // way the shell opened it.
  void standardOutputOntoAnInputIsRefused_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString stage = "tovarin-stage: will not write to standard output: it is the stage file STAGE.TVD\n";
    const QStringList preview{"preview", "STAGE.TVD", "-o", "-"};
    QTest::newRow("preview -o - 1<>STAGE.TVD") << "exec \"$0\" \"$@\" 1<>STAGE.TVD" << preview << stage;
    QTest::newRow("preview -o - >>STAGE.TVD") << "exec \"$0\" \"$@\" >>STAGE.TVD" << preview << stage;
    QTest::newRow("preview -o /dev/stdout >>hard.png")
        << "exec \"$0\" \"$@\" >>hard.png" << QStringList{"preview", "STAGE.TVD", "-o", "/dev/stdout"} << stage;
    QTest::newRow("check >>alias.png") << "exec \"$0\" \"$@\" >>alias.png" << QStringList{"check", "STAGE.TVD"} << stage;
    QTest::newRow("simulate 1<>STAGE.TVD")
        << "exec \"$0\" \"$@\" 1<>STAGE.TVD" << QStringList{"simulate", "STAGE.TVD", "--ticks", "5"} << stage;
    QTest::newRow("simulate --plan plan.txt >>plan.txt")
        << "exec \"$0\" \"$@\" >>plan.txt" << QStringList{"simulate", "STAGE.TVD", "--plan", "plan.txt"}
        << "tovarin-stage: will not write to standard output: it is the plan file plan.txt\n";
    QTest::newRow("solve >>STAGE.TVD") << "exec \"$0\" \"$@\" >>STAGE.TVD" << QStringList{"solve", "STAGE.TVD"} << stage;
  }
  void standardOutputOntoAnInputIsRefused() {
    QFETCH(QString, script);
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const QList<QByteArray> before = Names(dir_);
    const Run r = ToolUnderShell(script, args, In(dir_));
    QCOMPARE(r.err, message);
    QCOMPARE(r.code, 1);
    QCOMPARE(Bytes(dir_ + "/STAGE.TVD"), stage_);
    QCOMPARE(Bytes(dir_ + "/plan.txt"), plan_);
    QCOMPARE(Names(dir_), before);
  }

  // A plan is a regular file of bounded size, read whole or not at all.
  void plansThatCannotBeRead_data() {
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("readFault");  // TOVARIN_FAULT_READ for the shim, or empty
    QTest::addColumn<QString>("message");
    const QString cannot = "tovarin-stage: cannot read the plan %1: %2\n";
    QTest::newRow("folder") << "." << "" << cannot.arg(".", "it is a folder, not a regular file");
    QTest::newRow("/dev/zero") << "/dev/zero" << "" << cannot.arg("/dev/zero", "it is a character device, not a regular file");
    QTest::newRow("FIFO") << "fifo.png" << "" << cannot.arg("fifo.png", "it is a FIFO, not a regular file");
    QTest::newRow("missing") << "none.txt" << "" << cannot.arg("none.txt", "No such file or directory");
    QTest::newRow("over 1 MB") << "big.txt" << "" << cannot.arg("big.txt", "a plan is at most 1048576 bytes");
    // Fails after its first line: the holds after it must not be dropped silently.
    QTest::newRow("read fault part way") << "plan.txt" << "plan.txt:20" << cannot.arg("plan.txt", "Input/output error");
  }
  void plansThatCannotBeRead() {
    QFETCH(QString, plan);
    QFETCH(QString, readFault);
    QFETCH(QString, message);
    QVERIFY(WriteFile(dir_ + "/big.txt", QByteArray(1 << 20, '#') + "\n"));
    Setup s = In(dir_);
    if (!readFault.isEmpty()) {
      s.env.insert("LD_PRELOAD", TOVARIN_FAULT_SHIM);
      s.env.insert("TOVARIN_FAULT_READ", readFault);
      // The control: the same plan through the same shim, with no fault, plays.
      Setup control = s;
      control.env.remove("TOVARIN_FAULT_READ");
      const Run played = Tool({"simulate", "STAGE.TVD", "--ticks", "20", "--plan", plan}, control);
      QCOMPARE(played.code, 0);
      QVERIFY(played.out.contains("tick 10: shot slot"));
    }
    const QList<QByteArray> before = Names(dir_);
    QElapsedTimer clock;
    clock.start();
    const Run r = Tool({"simulate", "STAGE.TVD", "--ticks", "20", "--plan", plan}, s);
    QVERIFY(clock.elapsed() < 10000);  // /dev/zero and the FIFO are not read on and on, or waited for
    QCOMPARE(r.err, message);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.bytes, QByteArray());  // nothing was played
    QCOMPARE(Bytes(dir_ + "/STAGE.TVD"), stage_);
    QCOMPARE(Bytes(dir_ + "/plan.txt"), plan_);
    QCOMPARE(Names(dir_), before);
  }

  // As a shell redirect would: a file the user may not write is neither written nor
  // replaced, though its folder would allow a new file in its place.
  void aTargetTheUserMayNotWriteIsKept() {
    if (::geteuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty())
      QSKIP("needs root and setpriv to run the tool as another user");
    // The way down to the scratch folder, open to everyone; the folder writable by all.
    QVERIFY(QFile::setPermissions(tmp_.path(), QFileDevice::Permissions(0x7555)));
    QCOMPARE(::chmod(QFile::encodeName(dir_).constData(), 0777), 0);
    for (const char* name : {"protected.png", "open.png"}) {
      QVERIFY(WriteFile(dir_ + "/" + name, "keep"));
    }
    QCOMPARE(::chmod(QFile::encodeName(dir_ + "/protected.png").constData(), 0444), 0);
    QCOMPARE(::chmod(QFile::encodeName(dir_ + "/open.png").constData(), 0666), 0);
    const QStringList asNobody{"--reuid=65534", "--regid=65534", "--clear-groups", TOVARIN_STAGE_TOOL};
    const QList<QByteArray> before = Names(dir_);
    // The control: as that user the tool runs and writes a file it may write.
    const Run open = Start("setpriv", asNobody + QStringList{"preview", "STAGE.TVD", "-o", "open.png"}, In(dir_));
    QCOMPARE(open.err, QString());
    QCOMPARE(open.code, 0);
    QVERIFY(IsPng(Bytes(dir_ + "/open.png")));
    const Run r = Start("setpriv", asNobody + QStringList{"preview", "STAGE.TVD", "-o", "protected.png"}, In(dir_));
    QCOMPARE(r.err, QString("tovarin-stage: cannot write protected.png: Permission denied\n"));
    QCOMPARE(r.code, 1);
    QCOMPARE(Bytes(dir_ + "/protected.png"), QByteArray("keep"));
    QCOMPARE(Names(dir_), before);
    QCOMPARE(Bytes(dir_ + "/STAGE.TVD"), stage_);
  }

  // The tool draws into memory: whatever platform the environment names, and with no
  // display at all, it runs and says nothing about platforms.
  void runsWithoutADisplayWhateverThePlatform_data() {
    QTest::addColumn<QString>("platform");
    for (const char* p : {"xcb", "wayland", "eglfs", "vnc", "offscreen", ""}) QTest::newRow(p) << p;
  }
  void runsWithoutADisplayWhateverThePlatform() {
    QFETCH(QString, platform);
    Setup s = In(dir_);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}) s.env.remove(name);
    s.env.insert("QT_QPA_PLATFORM", platform);
    const Run check = Tool({"check", "STAGE.TVD"}, s);
    QCOMPARE(check.err, QString());
    QCOMPARE(check.code, 0);
    QVERIFY(check.out.startsWith("STAGE.TVD: OK\n"));
    const Run preview = Tool({"preview", "STAGE.TVD", "--scale", "1", "-o", "-"}, s);
    QCOMPARE(preview.err, QString());
    QCOMPARE(preview.code, 0);
    QVERIFY(IsPng(preview.bytes));
  }

  // A signal that ends the program while it writes takes the temporary file with it;
  // the old picture stays whole.
  void aSignalDuringAWriteLeavesNothing_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
  }
  void aSignalDuringAWriteLeavesNothing() {
    QFETCH(int, signal);
    QVERIFY(WriteFile(dir_ + "/old.png", "old picture"));
    const QList<QByteArray> before = Names(dir_);
    Setup s = In(dir_);
    s.env.insert("LD_PRELOAD", TOVARIN_FAULT_SHIM);
    s.env.insert("TOVARIN_FAULT_SIGNAL", QString::number(signal));
    for (const char* out : {"old.png", "new.png"}) {
      const Run r = Tool({"preview", "STAGE.TVD", "--scale", "1", "-o", out}, s);
      QCOMPARE(r.code, -1);
      QCOMPARE(r.signal, signal);
      QCOMPARE(Names(dir_), before);
      QCOMPARE(Bytes(dir_ + "/old.png"), QByteArray("old picture"));
    }
    // The control: through the same shim with no signal, the picture is written.
    s.env.remove("TOVARIN_FAULT_SIGNAL");
    QCOMPARE(Tool({"preview", "STAGE.TVD", "-o", "old.png"}, s).code, 0);
    QVERIFY(IsPng(Bytes(dir_ + "/old.png")));
  }

  // Standard output closed, or a pipe nobody reads: what is written there is lost, and
  // the tool says so and ends with 1, neither writing into a descriptor of its own that
  // took the number nor ending by SIGPIPE.
  void lostStandardOutput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("closed");  // closed, or a pipe with no reader
    QTest::addColumn<QString>("message");
    const QString lost = "tovarin-stage: cannot write to standard output: %1\n";
    const QString picture = "tovarin-stage: cannot write the picture to standard output: %1\n";
    for (const bool closed : {true, false}) {
      const QString why = closed ? "Bad file descriptor" : "Broken pipe";
      const char* how = closed ? "closed" : "closed pipe";
      QTest::addRow("check, %s", how) << QStringList{"check", "STAGE.TVD"} << closed << lost.arg(why);
      QTest::addRow("simulate, %s", how) << QStringList{"simulate", "STAGE.TVD", "--ticks", "5"} << closed
                                         << lost.arg(why);
      QTest::addRow("--help, %s", how) << QStringList{"--help"} << closed << lost.arg(why);
      QTest::addRow("preview -o -, %s", how) << QStringList{"preview", "STAGE.TVD", "--scale", "1", "-o", "-"} << closed
                                             << picture.arg(why);
    }
  }
  void lostStandardOutput() {
    QFETCH(QStringList, args);
    QFETCH(bool, closed);
    QFETCH(QString, message);
    Setup s = In(dir_);
    // The reading end is closed before the tool starts: its first write fails, whatever
    // the timing.
    int pipe[2] = {-1, -1};
    if (closed) {
      s.inChild = [] { ::close(STDOUT_FILENO); };
    } else {
      QCOMPARE(::pipe2(pipe, O_CLOEXEC), 0);
      ::close(pipe[0]);
      s.inChild = [fd = pipe[1]] { ::dup2(fd, STDOUT_FILENO); };
    }
    const Run r = Tool(args, s);
    if (pipe[1] >= 0) ::close(pipe[1]);
    QCOMPARE(r.signal, 0);
    QCOMPARE(r.err, message);
    QCOMPARE(r.code, 1);
  }

  // Every signal that ends the program by default and can be caught, sent by another
  // process while the temporary file is half written: the file goes, the old picture
  // stays whole, and the program still ends by that signal.
  void everyEndingSignalDuringAWriteLeavesNothing_data() {
    QTest::addColumn<int>("signal");
    const std::pair<const char*, int> endings[] = {
        {"SIGHUP", SIGHUP},       {"SIGINT", SIGINT},       {"SIGQUIT", SIGQUIT},   {"SIGILL", SIGILL},
        {"SIGTRAP", SIGTRAP},     {"SIGABRT", SIGABRT},     {"SIGBUS", SIGBUS},     {"SIGFPE", SIGFPE},
        {"SIGUSR1", SIGUSR1},     {"SIGSEGV", SIGSEGV},     {"SIGUSR2", SIGUSR2},   {"SIGPIPE", SIGPIPE},
        {"SIGALRM", SIGALRM},     {"SIGTERM", SIGTERM},     {"SIGSTKFLT", SIGSTKFLT}, {"SIGXCPU", SIGXCPU},
        {"SIGXFSZ", SIGXFSZ},     {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF},   {"SIGIO", SIGIO},
        {"SIGPWR", SIGPWR},       {"SIGSYS", SIGSYS},       {"SIGRTMIN", SIGRTMIN}, {"SIGRTMIN+1", SIGRTMIN + 1},
        {"SIGRTMAX", SIGRTMAX},
    };
    for (const auto& [name, number] : endings) QTest::newRow(name) << number;
  }
  void everyEndingSignalDuringAWriteLeavesNothing() {
    QFETCH(int, signal);
    // Those that dump core leave no core file among the names compared.
    const rlimit noCore{0, 0};
    QCOMPARE(::setrlimit(RLIMIT_CORE, &noCore), 0);
    QVERIFY(WriteFile(dir_ + "/old.png", "old picture"));
    const QList<QByteArray> before = Names(dir_);
    Setup s = In(dir_);
    s.env.insert("LD_PRELOAD", TOVARIN_FAULT_SHIM);
    s.env.insert("TOVARIN_FAULT_HOLD", "1");
    for (const char* out : {"old.png", "new.png"}) {
      Running tool({"preview", "STAGE.TVD", "--scale", "4", "-o", out}, s);
      const auto halfWritten = [this] {
        for (const QByteArray& name : Names(dir_))
          if (name.startsWith(".tovarin-stage-") && QFileInfo(dir_ + "/" + QString::fromLatin1(name)).size() > 0)
            return true;
        return false;
      };
      QVERIFY2(QTest::qWaitFor(halfWritten, 60000), qPrintable(Names(dir_).join(' ')));
      tool.signal(signal);
      const Run r = tool.finish();
      QCOMPARE(r.code, -1);
      QCOMPARE(r.signal, signal);
      QCOMPARE(Names(dir_), before);
      QCOMPARE(Bytes(dir_ + "/old.png"), QByteArray("old picture"));
    }
  }

  // A new picture gets the mode the umask leaves of 0666; a replaced one keeps the old
  // file's permission bits, never its setuid, setgid or sticky bits.
  void modesOfWrittenFiles_data() {
    QTest::addColumn<int>("oldMode");  // -1: no old file
    QTest::addColumn<int>("newMode");
    QTest::newRow("new, umask 027") << -1 << 0640;
    QTest::newRow("replacing 0600") << 0600 << 0600;
    QTest::newRow("replacing 06755") << 06755 << 0755;
    QTest::newRow("replacing 01777") << 01777 << 0777;
  }
  void modesOfWrittenFiles() {
    QFETCH(int, oldMode);
    QFETCH(int, newMode);
    const QByteArray path = QFile::encodeName(dir_ + "/out.png");
    if (oldMode >= 0) {
      QVERIFY(WriteFile(dir_ + "/out.png", {}));
      QCOMPARE(::chmod(path.constData(), static_cast<mode_t>(oldMode)), 0);
    }
    const Run r = ToolUnderShell("umask 027; exec \"$0\" \"$@\"", {"preview", "STAGE.TVD", "--scale", "1", "-o", "out.png"},
                                 In(dir_));
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    struct stat st;
    QCOMPARE(::stat(path.constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), newMode);
    QVERIFY(IsPng(Bytes(dir_ + "/out.png")));
  }

  // The new file is on disk before it takes the old one's place, and the folder is
  // synced after, so that the new name lasts too.
  void theFolderIsSyncedAfterTheRename() {
    QVERIFY(WriteFile(dir_ + "/out.png", "old"));
    Setup s = In(dir_);
    s.env.insert("LD_PRELOAD", TOVARIN_FAULT_SHIM);
    s.env.insert("TOVARIN_SYNC_LOG", tmp_.path() + "/sync.log");
    const Run r = Tool({"preview", "STAGE.TVD", "--scale", "1", "-o", "out.png"}, s);
    QCOMPARE(r.code, 0);
    QStringList log = QString::fromUtf8(Bytes(tmp_.path() + "/sync.log")).split('\n', Qt::SkipEmptyParts);
    QFile::remove(tmp_.path() + "/sync.log");
    const QString folder = QFileInfo(dir_).canonicalFilePath();
    QCOMPARE(log.size(), 3);
    QVERIFY2(log[0].startsWith("fsync " + folder + "/.tovarin-stage-"), qPrintable(log[0]));
    QCOMPARE(log.mid(1), QStringList({"rename out.png", "fsync " + folder}));
  }
};

QTEST_GUILESS_MAIN(OutputTest)
#include "output_test.moc"
