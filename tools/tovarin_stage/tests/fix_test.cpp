// check --fix as a stage maker runs it: each slip beside the stage that was meant, saved in
// UTF-8 and in code page 932, with CR LF or LF line ends. The file written must be the meant
// stage byte for byte (its encoding and line ends kept) and `check` must say of it what it
// says of the meant stage; a slip with no one likely meaning is written nowhere.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <iconv.h>

#include "tool_process.h"

namespace {

using tovarin::stagetool::test::Tool;
using tovarin::stagetool::test::WriteFile;

QStringList Example() {
  return {"練習ステージ", "40", "5", "3", "6", "2", "1,3,60,80", "1,2,0,0,100", "1,-2,0,0,100", "4",
          "2,5,200,100", "3,200,100,0,20", "2,0,60,3,120", "4", "お見事！", "90", "なかなかの腕前", "70",
          "まずまず", "50", "もう少し", "30", "修行が必要です"};
}

// The output buffer holds twice the input's bytes plus four, so there is room for the whole
// conversion; any iconv error gives an empty array, which can never equal a stage's bytes in a
// comparison.
QByteArray ToCp932(const QByteArray& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  QByteArray out(utf8.size() * 2 + 4, '\0');
  char* src = const_cast<char*>(utf8.constData());
  size_t srcLeft = static_cast<size_t>(utf8.size());
  char* dst = out.data();
  size_t dstLeft = static_cast<size_t>(out.size());
  const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return {};
  // dstLeft is the part of the buffer iconv did not fill, so subtracting it keeps only the bytes
  // written: a 20-byte buffer with 6 left keeps 14.
  out.resize(out.size() - static_cast<int>(dstLeft));
  return out;
}

QByteArray Bytes(const QStringList& lines, bool cp932, const char* end) {
  // Joining with end and then appending it once more makes every line end the same way, the last
  // line included; both line ends are ASCII, so code page 932 keeps them as they are.
  const QByteArray utf8 = lines.join(end).toUtf8() + end;
  return cp932 ? ToCp932(utf8) : utf8;
}

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// `check`'s report with the file's name taken out, to compare two files' reports.
QString Report(const QString& dir, const QString& file) {
  // With the name replaced, two files whose reports differ only in their names compare equal.
  return Tool({"check", file}, dir).out.replace(file, "FILE");
}

}  // namespace

class FixTest : public QObject {
  Q_OBJECT

 private slots:
  void writesTheMeantStage_data() {
    QTest::addColumn<QStringList>("slip");
    QTest::addColumn<QStringList>("meant");  // empty: no repair may be written
    const QStringList example = Example();
    // with(n, text) copies the example with line n, counted from 1, replaced: with(2, "1,000")
    // puts the slip where the ammunition "40" stood.
    const auto with = [&](int line, const QString& text) {
      QStringList l = example;
      l[line - 1] = text;
      return l;
    };
    QStringList comment = example;
    comment.insert(6, "' object 1");
    comment.insert(0, "# stage 1");
    QStringList header = example;
    header.prepend("title,ammunition,slots,interval,speed,objects");
    QStringList percent = example;
    for (int line : {16, 18, 20, 22}) percent[line - 1] += "%";
    QStringList noFour = example;
    noFour.removeAt(9);
    QStringList trailing = with(8, "1,2,0,0,100,");
    const struct {
      const char* name;
      QStringList slip, meant;
    } rows[] = {
        {"thousands separator", with(2, "1,000"), with(2, "1000")},
        {"title with a comma", with(1, "第2面, 決戦"), with(1, "\"第2面, 決戦\"")},
        {"message with a comma", with(19, "まずまず, 次へ"), with(19, "\"まずまず, 次へ\"")},
        {"curly quotes", with(1, "“第1面, 練習”"), with(1, "\"第1面, 練習\"")},
        {"ideographic commas", with(7, "1、3、60、80"), example},
        {"full-width digits", with(16, "９０"), example},
        {"comment lines", comment, example},
        {"comment at a line's end", with(4, "3 ' fire interval"), example},
        {"pasted header", header, example},
        {"percent thresholds", percent, example},
        {"closing 4 missing", noFour, example},
        {"trailing comma", trailing, example},
        {"decimal comma", with(18, "70,5"), with(18, "70.5")},
        // No one likely meaning: nothing is written.
        {"one value too many in a step", with(12, "1,1,1,0,0,20"), {}},
        {"decimal comma either way", with(7, "1,3,60,5,8"), {}},
        {"value missing in a step", with(8, "1,2,0,100"), {}},
    };
    for (const auto& row : rows) {
      QTest::newRow(row.name) << row.slip << row.meant;
    }
  }

  void writesTheMeantStage() {
    QFETCH(QStringList, slip);
    QFETCH(QStringList, meant);
    // Each row is tried four ways, two encodings by two line ends, each in its own temporary
    // directory, so the output of one try cannot satisfy another.
    for (const bool cp932 : {false, true}) {
      for (const char* end : {"\r\n", "\n"}) {
        // end[1] is '\n' for "\r\n" and the terminating null for "\n".
        const QString what = QString(cp932 ? "code page 932" : "UTF-8") + (end[1] ? ", CR LF" : ", LF");
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath("S.TVD"), Bytes(slip, cp932, end)));
        const auto run = Tool({"check", "--fix", "-o", "F.TVD", "S.TVD"}, dir.path());
        // With no one likely meaning, the run must fail with code 1 and leave no output file at
        // all, not even a partial one.
        if (meant.isEmpty()) {
          QVERIFY2(run.code == 1, qPrintable(what + "\n" + run.out + run.err));
          QVERIFY2(!QFile::exists(dir.filePath("F.TVD")), qPrintable(what));
          continue;
        }
        QVERIFY2(run.code == 0, qPrintable(what + "\n" + run.out + run.err));
        // The repair must keep the slip's encoding and line ends, so the expected bytes are built
        // the same way as the slip's.
        const QByteArray expected = Bytes(meant, cp932, end);
        QVERIFY2(Read(dir.filePath("F.TVD")) == expected, qPrintable(what));
        QVERIFY(WriteFile(dir.filePath("M.TVD"), expected));
        // The meant stage is saved as a separate file so that check's report on the repair can be
        // compared with its report on the meant stage.
        QCOMPARE(Report(dir.path(), "F.TVD"), Report(dir.path(), "M.TVD"));
        QVERIFY2(Read(dir.filePath("S.TVD")) == Bytes(slip, cp932, end), "the stage itself changed");
      }
    }
  }

  // --in-place replaces the stage and keeps the old one beside it as STAGE~; without it the
  // stage itself is never the output, under any name.
  void inPlaceKeepsTheOldFile() {
    QTemporaryDir dir;
    QStringList slip = Example();
    slip[1] = "1,000";
    QStringList meant = Example();
    meant[1] = "1000";
    const QByteArray before = Bytes(slip, true, "\r\n");
    QVERIFY(WriteFile(dir.filePath("S.TVD"), before));
    // A backup is already there, so the test sees it replaced by the old stage.
    QVERIFY(WriteFile(dir.filePath("S.TVD~"), "an older backup"));

    // Naming the stage itself as the output, directly or through "./", is refused with a pointer
    // to --in-place, and the stage keeps its bytes.
    for (const QStringList& args : {QStringList{"-o", "S.TVD"}, QStringList{"-o", "./S.TVD"}}) {
      const auto refused = Tool(QStringList{"check", "--fix"} + args + QStringList{"S.TVD"}, dir.path());
      QCOMPARE(refused.code, 1);
      QVERIFY2(refused.err.contains("--in-place"), qPrintable(refused.err));
      QCOMPARE(Read(dir.filePath("S.TVD")), before);
    }
    // An output that is a symbolic link to the stage is refused too, and the stage is left alone.
    QVERIFY(QFile::link(dir.filePath("S.TVD"), dir.filePath("L.TVD")));
    QCOMPARE(Tool({"check", "--fix", "-o", "L.TVD", "S.TVD"}, dir.path()).code, 1);
    QCOMPARE(Read(dir.filePath("S.TVD")), before);

    const auto run = Tool({"check", "--fix", "--in-place", "S.TVD"}, dir.path());
    QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
    QCOMPARE(Read(dir.filePath("S.TVD")), Bytes(meant, true, "\r\n"));
    QCOMPARE(Read(dir.filePath("S.TVD~")), before);
    QVERIFY(run.out.contains("S.TVD~"));
    // Hidden files are listed as well, so a leftover temporary file would make the list longer
    // than these three names.
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    QCOMPARE(files, (QStringList{"L.TVD", "S.TVD", "S.TVD~"}));

    // Now it loads: nothing to fix, nothing written.
    const auto again = Tool({"check", "--fix", "--in-place", "S.TVD"}, dir.path());
    // A stage that loads gives code 1 and nothing written: the backup still holds the slip and not
    // the repaired stage.
    QCOMPARE(again.code, 1);
    QCOMPARE(Read(dir.filePath("S.TVD~")), before);
  }

  void usage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no output") << QStringList{"check", "--fix", "S.TVD"};
    QTest::newRow("two files") << QStringList{"check", "--fix", "-o", "F.TVD", "S.TVD", "T.TVD"};
    QTest::newRow("with --watch") << QStringList{"check", "--fix", "--watch", "-o", "F.TVD", "S.TVD"};
    QTest::newRow("-o without --fix") << QStringList{"check", "-o", "F.TVD", "S.TVD"};
    QTest::newRow("--in-place without --fix") << QStringList{"check", "--in-place", "S.TVD"};
    QTest::newRow("in place and elsewhere") << QStringList{"check", "--fix", "--in-place", "-o", "F.TVD", "S.TVD"};
  }

  void usage() {
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const auto run = Tool(args, dir.path());
    // Usage errors exit with 2, apart from the 1 of a stage that fails, and their message starts
    // with the program's name.
    QCOMPARE(run.code, 2);
    QVERIFY(run.err.startsWith("tovarin-stage: "));
  }
};

QTEST_GUILESS_MAIN(FixTest)
#include "fix_test.moc"
