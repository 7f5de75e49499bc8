// check --watch and preview --watch as an editor's user meets them: run as a process on
// a scratch stage that is saved in each way editors save (writing in place, writing a
// new file and renaming it over, deleting and recreating), with one report per save
// and a clean end at Ctrl+C.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>

#include "tool_process.h"

namespace {

using tovarin::stagetool::test::Run;
using tovarin::stagetool::test::Running;
using tovarin::stagetool::test::Setup;

// The practice stage under another title (ASCII, so that the report shows it as is).
QByteArray StageTitled(const QByteArray& title, const QByteArray& start = "1,3,60,80") {
  QFile f(QStringLiteral(TOVARIN_SAMPLE_STAGES) + "/RENSHU.TVD");
  if (!f.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = f.readAll();
  bytes = title + bytes.mid(bytes.indexOf('\n'));
  bytes.replace("1,3,60,80", start);
  return bytes;
}

void WriteInPlace(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(f.write(bytes), bytes.size());
}

// As a slow editor writes in place: in two parts, a moment apart, then closed.
void WriteInPlaceSlowly(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
  const qsizetype half = bytes.size() / 2;
  QCOMPARE(f.write(bytes.left(half)), half);
  QThread::msleep(300);
  QCOMPARE(f.write(bytes.mid(half)), bytes.size() - half);
}

void RenameOver(const QString& path, const QByteArray& bytes) {
  WriteInPlace(path + ".new", bytes);
  QCOMPARE(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()), 0);
}

void DeleteAndRecreate(const QString& path, const QByteArray& bytes) {
  QVERIFY(QFile::remove(path));
  QThread::msleep(50);  // the folder sees the file gone before it comes back
  WriteInPlace(path, bytes);
}

// Reports made: each starts with the file's name (the stage has no warnings to count).
int Reports(const QString& out) {
  int n = 0;
  for (const QString& line : out.split('\n'))
    if (line.startsWith("S.TVD:")) ++n;
  return n;
}

ino_t Inode(const QString& path) {
  struct stat st;
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

class WatchTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir tmp_;

  Setup In(const QString& dir) {
    Setup s;
    s.dir = dir;
    s.waitMs = 20000;
    return s;
  }

 private slots:
  void checkReportsOncePerSave() {
    const QString stage = tmp_.filePath("S.TVD");
    WriteInPlace(stage, StageTitled("Edit 0"));
    Running watch({"check", "--watch", "S.TVD"}, In(tmp_.path()));
    QVERIFY2(watch.waitFor("  title: \"Edit 0\"", 1), qPrintable(watch.seen()));

    const struct {
      const char* way;
      void (*save)(const QString&, const QByteArray&);
    } saves[] = {{"in place", WriteInPlaceSlowly}, {"renamed over", RenameOver}, {"deleted and recreated", DeleteAndRecreate}};
    int reports = 1;
    for (const auto& s : saves) {
      const QByteArray title = QByteArray("Edit ") + s.way;
      s.save(stage, StageTitled(title));
      QVERIFY2(watch.waitFor("  title: \"" + QString::fromUtf8(title) + "\"", 1), qPrintable(watch.seen()));
      ++reports;
      // Time for a second report, were a save to give two.
      QThread::msleep(700);
      QVERIFY(watch.waitFor("S.TVD: OK", reports, 0));
      QVERIFY2(Reports(watch.seen()) == reports, qPrintable(s.way + QString("\n") + watch.seen()));
    }
    // A version that does not load is reported as refused, and the next save as sound again.
    WriteInPlace(stage, "Broken\n40\n");
    QVERIFY2(watch.waitFor("S.TVD:3:", 1), qPrintable(watch.seen()));
    WriteInPlace(stage, StageTitled("Mended"));
    QVERIFY(watch.waitFor("  title: \"Mended\"", 1));

    watch.signal(SIGINT);
    const Run r = watch.finish();
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out.count("S.TVD: OK"), reports + 1);
    QCOMPARE(Reports(r.out), reports + 2);
    QVERIFY(!r.out.contains("\x1b["));  // no screen clearing where there is no terminal
  }

  // Saves that used to go unheard: after the folder was removed and made again, through a
  // symbolic link, after lost events, and with no inotify watch to be had (looked at
  // instead, which is said once). The next plain save is followed too.
  void checkFollowsWhereWatchesFail_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("fault");
    QTest::newRow("folder removed and made again") << "folder" << "";
    QTest::newRow("written through a link") << "link write" << "";
    QTest::newRow("renamed over a link's target") << "link rename" << "";
    QTest::newRow("after a queue overflow") << "in place" << "overflow";
    QTest::newRow("watch table full") << "in place" << "full";
  }
  void checkFollowsWhereWatchesFail() {
    QFETCH(QString, way);
    QFETCH(QString, fault);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath("real"));
    QVERIFY(QDir(root.path()).mkpath("view"));
    const QString real = root.filePath("real/S.TVD");
    WriteInPlace(real, StageTitled("Start"));
    const bool link = way.startsWith("link");
    if (link) QVERIFY(QFile::link("../real/S.TVD", root.filePath("view/S.TVD")));
    // Followed from the folder above when the stage's folder is to be removed.
    const bool folder = way == "folder";
    Setup s = In(folder ? root.path() : root.filePath(link ? "view" : "real"));
    if (!fault.isEmpty()) {
      s.env.insert("LD_PRELOAD", TOVARIN_FAULT_SHIM);
      s.env.insert("TOVARIN_FAULT_INOTIFY", fault);
    }
    Running watch({"check", "--watch", folder ? "real/S.TVD" : "S.TVD"}, s);
    QVERIFY2(watch.waitFor("  title: \"Start\"", 1), qPrintable(watch.seen()));
    if (folder) {
      QVERIFY(QDir(root.filePath("real")).removeRecursively());
      QVERIFY(QDir(root.path()).mkpath("real"));
      WriteInPlace(real, StageTitled("Saved"));
    } else if (way == "link write") {
      WriteInPlace(root.filePath("view/S.TVD"), StageTitled("Saved"));
    } else if (way == "link rename") {
      RenameOver(real, StageTitled("Saved"));
    } else {
      WriteInPlace(real, StageTitled("Saved"));
    }
    QVERIFY2(watch.waitFor("  title: \"Saved\"", 1), qPrintable(way + "\n" + watch.seen()));
    WriteInPlace(real, StageTitled("Again"));
    QVERIFY2(watch.waitFor("  title: \"Again\"", 1), qPrintable(way + "\n" + watch.seen()));
    watch.signal(SIGINT);
    const Run r = watch.finish();
    QCOMPARE(r.code, 0);
    if (fault == "full") {
      QCOMPARE(r.err, QStringLiteral("tovarin-stage: following S.TVD by looking at it a few times a second: the system's "
                                     "limit on watched files is reached (fs.inotify.max_user_watches)\n"));
    } else {
      QCOMPARE(r.err, QString());
    }
  }

  // The picture is written again, whole and through the safe output, at each save.
  void previewRewritesItsPicture() {
    QDir(tmp_.path()).mkdir("p");
    const QString dir = tmp_.filePath("p");
    WriteInPlace(dir + "/S.TVD", StageTitled("P"));
    Running watch({"preview", "--watch", "S.TVD", "-o", "out.png", "--scale", "1"}, In(dir));
    auto waitForNewPicture = [&](ino_t old) {
      for (int i = 0; i < 200 && (Inode(dir + "/out.png") == old || Inode(dir + "/out.png") == 0); ++i) QThread::msleep(50);
      return Inode(dir + "/out.png");
    };
    const ino_t first = waitForNewPicture(0);
    QVERIFY(first != 0);
    const QImage before(dir + "/out.png");
    QVERIFY(!before.isNull());
    // Object 1 now starts at (300, 300): the picture shows it there.
    RenameOver(dir + "/S.TVD", StageTitled("P", "1,3,300,300"));
    QVERIFY(waitForNewPicture(first) != first);
    QThread::msleep(300);
    const QImage after(dir + "/out.png");
    QVERIFY(!after.isNull());
    QVERIFY(after != before);
    watch.signal(SIGINT);
    const Run r = watch.finish();
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    QCOMPARE(names, QStringList({"S.TVD", "out.png"}));  // no temporary file left
  }

  void otherEndingSignalsEndCleanlyToo_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
  }
  void otherEndingSignalsEndCleanlyToo() {
    QFETCH(int, signal);
    WriteInPlace(tmp_.filePath("E.TVD"), StageTitled("E"));
    Running watch({"check", "--watch", "E.TVD"}, In(tmp_.path()));
    QVERIFY(watch.waitFor("E.TVD: OK", 1));
    watch.signal(signal);
    const Run r = watch.finish();
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
  }

  // On a terminal each report starts on a cleared screen.
  void aTerminalIsClearedBeforeEachReport() {
    if (QStandardPaths::findExecutable("script").isEmpty()) QSKIP("needs script(1) for a terminal");
    WriteInPlace(tmp_.filePath("T.TVD"), StageTitled("T"));
    // script gives the tool a terminal of its own; Ctrl+C comes after five seconds.
    const Run r = tovarin::stagetool::test::Start(
        "timeout", {"-s", "INT", "5", "script", "-qfec", QString(TOVARIN_STAGE_TOOL) + " check --watch T.TVD", "/dev/null"},
        In(tmp_.path()));
    QVERIFY2(r.out.startsWith("\x1b[H\x1b[2JT.TVD: OK\r\n"), qPrintable(r.out.left(40)));
  }
};

QTEST_GUILESS_MAIN(WatchTest)
#include "watch_test.moc"
