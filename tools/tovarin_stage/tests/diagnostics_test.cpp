// What `check` prints for typical slips, in English and in Japanese: the suggestion line
// with the place of the slip, the named full-width character in "found", the warnings of a
// file that loads (an object record after the objects, a line in another encoding), and a
// UTF-16 or UTF-32 file refused by the name of its encoding. Run as a separate process, as a
// stage maker runs it.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "tool_process.h"

namespace {

using tovarin::stagetool::test::Tool;
using tovarin::stagetool::test::WriteFile;

QString Run(const QString& dir, const QString& file, const QString& lang, int* code) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) env.remove(name);
  env.insert("LANG", lang);
  const auto run = Tool({"check", file}, dir, env);
  *code = run.code;
  return run.out;
}

QByteArray Stage(const QStringList& lines) { return lines.join("\r\n").toUtf8() + "\r\n"; }

QStringList Example() {
  return {"練習ステージ", "40", "5", "3", "6", "2", "1,3,60,80", "1,2,0,0,100", "1,-2,0,0,100", "4",
          "2,5,200,100", "3,200,100,0,20", "2,0,60,3,120", "4", "お見事！", "90", "なかなかの腕前", "70",
          "まずまず", "50", "もう少し", "30", "修行が必要です"};
}

}  // namespace

class DiagnosticsTest : public QObject {
  Q_OBJECT

 private slots:
  void linesInBothLanguages_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("japanese");

    QStringList noFour = Example();
    noFour.removeAt(9);
    QTest::newRow("missing closing 4") << Stage(noFour) << 1
                                       << "S.TVD:10:1: suggestion: a 4 to end object 1's steps seems to be missing"
                                       << "S.TVD:10:1: 修正案: オブジェクト 1 の動きの列を閉じる 4 が抜けているようです";
    QStringList fullWidth = Example();
    fullWidth[6] = "1,３,60,80";
    QTest::newRow("full-width digit")
        << Stage(fullWidth) << 1
        << "  found: \"３\" (full-width (全角) digits: write 3 in half-width (半角) characters)"
        << "  実際: \"３\"（全角の数字が入っています。値は半角で 3 と書きます）";
    QStringList extra = Example();
    extra[5] = "1";
    QTest::newRow("one record too many")
        << Stage(extra) << 0
        << "S.TVD:11:1: warning: what follows the objects reads as one more object record, but is read as the "
           "rating table: the object count 1 may be one short"
        << "S.TVD:11:1: 警告: オブジェクトの後ろが、もう 1 つのオブジェクトの記述として読めます（今は評価表として読まれています）。"
           "オブジェクト数 1 が 1 つ少ないのかもしれません";
    QByteArray mixed = Stage(Example());
    mixed.replace("もう少し", QByteArray("\x82\xe0\x82\xa4\x8f\xad\x82\xb5"));  // もう少し in Shift-JIS
    QTest::newRow("a Shift-JIS line in UTF-8")
        << mixed << 0
        << "S.TVD:1:1: warning: the file was read as Shift-JIS (code page 932), since line 21 is not UTF-8, but line 1 "
           "looks like UTF-8: save the whole file in one encoding"
        << "S.TVD:1:1: 警告: ファイルを Shift-JIS として読みました（21 行目が UTF-8 ではないため）が、1 行目は UTF-8 のようです。"
           "ファイル全体を 1 つの文字コードで保存し直してください";
    QString text = QString::fromUtf8(Stage(Example()));
    QByteArray utf16("\xff\xfe", 2);
    for (const QChar c : text) utf16.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
    QTest::newRow("UTF-16") << utf16 << 1 << "  found: a UTF-16 file" << "  実際: UTF-16 のファイル";
    // Its byte-order mark starts as UTF-16's does.
    QByteArray utf32("\xff\xfe\0\0", 4);
    for (const char32_t c : text.toUcs4())
      for (int shift = 0; shift < 32; shift += 8) utf32.append(static_cast<char>((c >> shift) & 0xFF));
    QTest::newRow("UTF-32") << utf32 << 1 << "  found: a UTF-32 file" << "  実際: UTF-32 のファイル";
  }

  void linesInBothLanguages() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    QFETCH(QString, english);
    QFETCH(QString, japanese);
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath("S.TVD"), bytes));
    int got = -2;
    const QString en = Run(dir.path(), "S.TVD", "C.UTF-8", &got);
    QCOMPARE(got, code);
    QVERIFY2(en.split('\n').contains(english), qPrintable(en));
    const QString ja = Run(dir.path(), "S.TVD", "ja_JP.UTF-8", &got);
    QCOMPARE(got, code);
    QVERIFY2(ja.split('\n').contains(japanese), qPrintable(ja));
  }
};

QTEST_GUILESS_MAIN(DiagnosticsTest)
#include "diagnostics_test.moc"
