// Where tovarin-stage writes: run as a process against outputs that must not be
// written (the stage itself under other names, devices, FIFOs), outputs that fail
// midway (a file size limit, a full file system), standard output, and names that are
// not UTF-8. The stage must keep its bytes and no partial file may be left.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <dirent.h>
#include <fcntl.h>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Run {
  int code = -1;  // -1: did not finish in time, or crashed
  QByteArray out;
  QString err;
};

// Runs `program` with `args` in `dir`; standard output goes to `stdoutFile` when given.
Run Start(const QString& program, const QStringList& args, const QString& dir, const QString& stdoutFile = {}) {
  QProcess p;
  p.setWorkingDirectory(dir);
  if (!stdoutFile.isEmpty()) p.setStandardOutputFile(stdoutFile);
  p.start(program, args);
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    return {};
  }
  Run r;
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

Run Tool(const QStringList& args, const QString& dir, const QString& stdoutFile = {}) {
  return Start(TOVARIN_STAGE_TOOL, args, dir, stdoutFile);
}

// The tool under a shell `script` that ends by running "$0" "$@" (the tool and `args`).
Run ToolUnderShell(const QString& script, const QStringList& args, const QString& dir) {
  return Start("/bin/sh", QStringList{"-c", script, TOVARIN_STAGE_TOOL} + args, dir);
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
    QCOMPARE(r.out, QByteArray());  // refused before anything runs: no events either
    QCOMPARE(Bytes(dir_ + "/STAGE.TVD"), stage_);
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
                                       TOVARIN_STAGE_TOOL} + args, dir_);
      if (r.code == 77 || (r.code != 1 && r.err.contains("unshare")))
        QSKIP(qPrintable("no private mount of a small file system here: " + r.err.trimmed()));
    } else {
      r = ToolUnderShell(script, args, dir_);
    }
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, message);  // for the file system: `ls -A` found nothing left in it
    QCOMPARE(Names(dir_ + "/" + folder), QList<QByteArray>());
    QCOMPARE(Bytes(dir_ + "/STAGE.TVD"), stage_);
  }

  void aPictureReplacesAnOldOneWhole() {
    QFile old(dir_ + "/old.png");
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("not a picture yet");
    old.close();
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
    QFile real(dir_ + "/pictures/real.png");
    QVERIFY(real.open(QIODevice::WriteOnly));
    real.close();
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
    QVERIFY(IsPng(r.out));
    QCOMPARE(QImage::fromData(r.out, "PNG").size(), QSize(400, 400));
    QCOMPARE(Names(dir_), before);
    // The events of simulate have standard output already.
    const Run frame = Tool({"simulate", "STAGE.TVD", "--frame", "-"}, dir_);
    QCOMPARE(frame.code, 2);
    QVERIFY(frame.err.startsWith("tovarin-stage: --frame wants a file"));
    QCOMPARE(Names(dir_), before);
  }

  // Output names are bytes: a name that is not UTF-8 is written under exactly that name.
  void outputNamesAreKeptExactly() {
    const QByteArray name("pic\xff\x82\xa0.png");
    const Run r = ToolUnderShell("exec \"$0\" \"$@\" \"$(printf 'pic\\377\\202\\240.png')\"",
                                 {"preview", "STAGE.TVD", "--scale", "1", "-o"}, dir_);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    const QByteArray path = QFile::encodeName(dir_) + "/" + name;
    struct stat st;
    QCOMPARE(::stat(path.constData(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode));
    QFile written;
    QVERIFY(written.open(::open(path.constData(), O_RDONLY | O_CLOEXEC), QIODevice::ReadOnly, QFile::AutoCloseHandle));
    QVERIFY(IsPng(written.readAll()));
    QList<QByteArray> expected{"STAGE.TVD", "alias.png", "dangling.png", "fifo.png", "hard.png", name};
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
    const Run r = Tool(args, dir_, "/dev/full");
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, message);
    // The same commands succeed when standard output can be written.
    if (!args.contains("missing.TVD")) QCOMPARE(Tool(args, dir_).code, 0);
  }
};

QTEST_GUILESS_MAIN(OutputTest)
#include "output_test.moc"
