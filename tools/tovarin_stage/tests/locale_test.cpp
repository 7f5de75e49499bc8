// tovarin-stage in the user's language: Japanese under a Japanese locale, English
// otherwise, with simulate's event lines the same in every locale.
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "tool_process.h"

namespace {

using tovarin::stagetool::test::Run;

// The tool run with exactly these locale variables set (and no others of them).
Run Tool(const QStringList& args, const QStringList& locale, const QString& dir = TOVARIN_TOOL_FIXTURES) {
  // All four locale variables are removed first, so only the settings passed in decide, whatever
  // the test's own environment has.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) env.remove(name);
  // section splits at the first '=', so "LC_ALL=" sets LC_ALL to an empty value, which the row
  // "empty LC_ALL is unset" depends on.
  for (const QString& setting : locale) env.insert(setting.section('=', 0, 0), setting.section('=', 1));
  return tovarin::stagetool::test::Tool(args, dir, env);
}

const QStringList kJapanese{"LANG=ja_JP.UTF-8"};
const QStringList kPlain{"LANG=C"};

}  // namespace

class LocaleTest : public QObject {
  Q_OBJECT

 private slots:
  // RENSHU.TVD comes from the sample stages, not from the test fixtures, and its whole summary is
  // compared line by line, the solve result at the end included.
  void aSoundStageIsSummarisedInJapanese() {
    const Run r = Tool({"check", "RENSHU.TVD"}, kJapanese, TOVARIN_SAMPLE_STAGES);
    QCOMPARE(r.code, 0);
    // A stage that loads writes nothing to standard error.
    QCOMPARE(r.err, QString());
    QCOMPARE(r.lines(), QStringList({
                            "RENSHU.TVD: OK",
                            "  タイトル: \"練習ステージ\"",
                            "  弾数: 40",
                            "  同時弾数: 5",
                            "  連射間隔: 3",
                            "  弾の速さ: 6",
                            "  オブジェクト数: 2",
                            "  オブジェクト 1: スプライト 1（大きな星）、耐久力 3、最初の位置 (60, 80)、動き 2 個",
                            "    動き 1: (2, 0) ずつ移動、100 ティック",
                            "    動き 2: (-2, 0) ずつ移動、100 ティック",
                            "  オブジェクト 2: スプライト 2（笑顔）、耐久力 5、最初の位置 (200, 100)、動き 2 個",
                            "    動き 1: (200, 100) に配置、20 ティック",
                            "    動き 2: (0, 60) 離れた点を中心に 1 ティック 3 度ずつ回転、120 ティック",
                            "  最低必要発射数: 8",
                            "  評価: \"お見事！\"",
                            "    命中率 90 未満: \"なかなかの腕前\"",
                            "    命中率 70 未満: \"まずまず\"",
                            "    命中率 50 未満: \"もう少し\"",
                            "    命中率 30 未満: \"修行が必要です\"",
                            "  見つかったいちばん良い命中率: 160. ％（5 発、最少と証明済み）",
                        }));
  }

  void aBrokenStageIsReportedInJapanese() {
    const Run ja = Tool({"check", "bad_object.TVD"}, kJapanese);
    QCOMPARE(ja.code, 1);
    // The first line reads the same under both locales, in Japanese: it is the loader's message,
    // and only the detail lines below it follow the locale.
    QCOMPARE(ja.lines(), QStringList({"bad_object.TVD:10:3:  2番目のオブジェクトデータが異常です",
                                      "  項目: オブジェクト 2 の耐久力", "  必要なもの: -32768〜32767 の整数",
                                      "  実際: \"x\"",
                                      "  ヒント: オブジェクト 2 でここまでに読んだ値: スプライト 1"}));
    const Run en = Tool({"check", "bad_object.TVD"}, kPlain);
    QCOMPARE(en.code, 1);
    QCOMPARE(en.lines(), QStringList({"bad_object.TVD:10:3:  2番目のオブジェクトデータが異常です",
                                      "  field: hit points of object 2",
                                      "  expected: a whole number from -32768 to 32767", "  found: \"x\"",
                                      "  hint: values read for object 2 so far: sprite type 1"}));
    // A file that cannot be opened has no line and column in its first line, and no field line.
    const Run missing = Tool({"check", "nothing-here.TVD"}, kJapanese);
    QCOMPARE(missing.code, 1);
    QCOMPARE(missing.lines(), QStringList({"nothing-here.TVD: ファイルがオープンできません",
                                           "  必要なもの: 読むことのできる普通のファイル",
                                           "  実際: 存在しないファイル"}));
  }

  void warningsAreJapanese() {
    // Both files only warn, so the exit code is 0; the Japanese warning lines are picked out here,
    // and the check that follows finds no English "warning" anywhere in the output.
    const Run r = Tool({"check", "w_ammo.TVD", "w_thresholds.TVD"}, kJapanese);
    QCOMPARE(r.code, 0);
    QStringList warnings;
    for (const QString& line : r.lines())
      if (line.contains(": 警告: ")) warnings << line;
    QCOMPARE(warnings, QStringList({
                           "w_ammo.TVD:2:1: 警告: 弾数 2 が最低必要発射数 3 より少ない: クリアできません",
                           "w_thresholds.TVD:13:1: 警告: しきい値 3（95）がしきい値 2（90）より小さくない: "
                           "評価メッセージ 2 は出ることがありません",
                           "w_thresholds.TVD:17:1: 警告: しきい値 5（50）がしきい値 4（50）より小さくない: "
                           "評価メッセージ 4 は出ることがありません",
                       }));
    QVERIFY(!r.out.contains("warning"));
  }

  // The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides.
  void theLocaleVariablesDecideInOrder_data() {
    QTest::addColumn<QStringList>("locale");
    QTest::addColumn<bool>("japanese");
    QTest::newRow("nothing set") << QStringList{} << false;
    QTest::newRow("LANG=C") << kPlain << false;
    QTest::newRow("LANG=ja_JP.UTF-8") << kJapanese << true;
    // A bare "ja" is enough.
    QTest::newRow("LANG=ja") << QStringList{"LANG=ja"} << true;
    QTest::newRow("LANG=en_US.UTF-8") << QStringList{"LANG=en_US.UTF-8"} << false;
    QTest::newRow("LC_MESSAGES over LANG") << QStringList{"LANG=C", "LC_MESSAGES=ja_JP.UTF-8"} << true;
    QTest::newRow("LC_ALL over both") << QStringList{"LANG=ja_JP.UTF-8", "LC_MESSAGES=ja_JP.UTF-8", "LC_ALL=C"}
                                      << false;
    // An EUC-JP locale still chooses Japanese: the language part decides, whatever the encoding.
    QTest::newRow("LC_ALL Japanese") << QStringList{"LANG=C", "LC_ALL=ja_JP.eucJP"} << true;
    // An empty LC_ALL is passed over, so LANG decides.
    QTest::newRow("empty LC_ALL is unset") << QStringList{"LC_ALL=", "LANG=ja_JP.UTF-8"} << true;
  }
  void theLocaleVariablesDecideInOrder() {
    QFETCH(QStringList, locale);
    QFETCH(bool, japanese);
    const Run r = Tool({"check", "w_ammo.TVD"}, locale);
    QCOMPARE(r.code, 0);
    // value(1) is the title line; output with fewer lines yields an empty string, and the test
    // fails on a comparison instead of on an index out of range.
    QCOMPARE(r.lines().value(1), japanese ? QStringLiteral("  タイトル: \"Short of ammunition\"")
                                          : QStringLiteral("  title: \"Short of ammunition\""));
  }

  // The event lines are a format for scripts: the same bytes in every locale.
  void simulateEventLinesAreTheSameInEveryLocale() {
    // Left is held for ticks 1 to 9 and space for the rest, and a trace line is asked for every 7
    // ticks.
    const QStringList args{"simulate", "RENSHU.TVD", "--ticks", "3000", "--hold", "left:1-9", "--hold",
                           "space:10-3000", "--trace=7"};
    const Run ja = Tool(args, kJapanese, TOVARIN_SAMPLE_STAGES);
    const Run en = Tool(args, kPlain, TOVARIN_SAMPLE_STAGES);
    QCOMPARE(ja.code, 0);
    QCOMPARE(ja.out, en.out);
    QCOMPARE(ja.err, en.err);
    // Nor do numbers take a decimal comma where the locale writes one.
    const Run comma = Tool(args, {"LANG=C", "LC_NUMERIC=de_DE.UTF-8"}, TOVARIN_SAMPLE_STAGES);
    QCOMPARE(comma.out, en.out);
    const QString number = QStringLiteral("-?\\d+(\\.\\d+)?");
    const QRegularExpression event(QStringLiteral(
        "^(tick \\d+: (shot slot \\d+|hit object \\d+ \\(-?\\d+ left\\)|destroyed object \\d+|message \".*\"|"
        "results \".*\" \".*\" \".*\" \".*\"|trace( object \\d+ %1 %1 -?\\d+)*( bullet \\d+ %1 %1)*)|"
        "end: tick \\d+ (running|cleared|lost))$").arg(number));
    // 3000 / 7 is 428 in integer division, one trace every 7th tick from tick 7 to tick 2996.
    QCOMPARE(ja.lines().filter(": trace").size(), 3000 / 7);
    QVERIFY(ja.out.contains(QRegularExpression(": trace .*\\d\\.\\d")));  // some place between pixels
    QVERIFY(ja.lines().size() > 3);
    // Every line on standard output must match one of the event forms; the pattern leaves room for
    // nothing else.
    for (const QString& line : ja.lines()) QVERIFY2(event.match(line).hasMatch(), qPrintable(line));
    QVERIFY(ja.out.contains("results "));
  }

  void helpAndUsageErrorsAreJapanese() {
    const Run help = Tool({"--help"}, kJapanese);
    QCOMPARE(help.code, 0);
    const QString text = help.out;
    QVERIFY2(text.startsWith("使い方: tovarin-stage check [--watch] ファイル..."), qPrintable(text));
    // The event lines are shown as they are printed, with the promise that they stay so.
    QVERIFY(text.contains("    tick N: shot slot S\n"));
    QVERIFY(text.contains("    end: tick N running|cleared|lost\n"));
    QVERIFY(text.contains("どのロケールでも"));
    // A terminal of 80 columns shows it unwrapped, a full-width character counting two.
    for (const QString& line : text.split(u'\n')) {
      int columns = 0;
      // Any code point from U+1100 upward is counted as two columns, a simple rule that covers the
      // Japanese text of the help.
      for (const QChar c : line) columns += c.unicode() >= 0x1100 ? 2 : 1;
      QVERIFY2(columns <= 80, qPrintable(line));
    }
    QVERIFY(text.contains("tovarin-stage solve ファイル [--ticks N] [--time 秒] [--plan-out 撃ち方ファイル]\n"));
    const Run en = Tool({"--help"}, kPlain);
    QVERIFY(en.out.contains("they stay exactly as shown in every locale"));

    // "up" is not one of the keys, so the run is a usage error with code 2.
    const Run wrong = Tool({"simulate", "a.TVD", "--hold", "up:1-2"}, kJapanese);
    QCOMPARE(wrong.code, 2);
    QVERIFY2(wrong.err.startsWith("tovarin-stage: --hold: キーは left、right、space のどれかです"),
             qPrintable(wrong.err));
    const Run wrongEn = Tool({"simulate", "a.TVD", "--hold", "up:1-2"}, kPlain);
    QVERIFY(wrongEn.err.startsWith("tovarin-stage: --hold: the key is left, right or space, not \"up\""));
  }

  // A stage's numbers read as their maker wrote them, in both languages.
  void numbersAreWrittenOut() {
    for (const QStringList& locale : {kPlain, kJapanese}) {
      const Run r = Tool({"check", "big_numbers.TVD"}, locale);
      QCOMPARE(r.code, 0);
      const QString out = r.out;
      QVERIFY2(out.contains(": 1000000\n"), qPrintable(out));
      // The numbers must be printed as written, not in the "e+" or "e-0" form of scientific
      // notation.
      QVERIFY2(!out.contains("e+") && !out.contains("e-0"), qPrintable(out));
      // The warning on the thresholds names both as written.
      QVERIFY2(out.contains(QRegularExpression(QStringLiteral("[(（]1000000[)）].*[(（]0.0001[)）]"))), qPrintable(out));
    }
  }

  // solve speaks Japanese, but its plan lines and the results line are a format for
  // scripts: the same bytes as in English.
  void solveIsJapaneseButItsPlanIsNot() {
    const QStringList args{"solve", "solve_three.TVD", "--time", "30"};
    const Run ja = Tool(args, kJapanese);
    const Run en = Tool(args, kPlain);
    QCOMPARE(ja.code, 0);
    QCOMPARE(en.code, 0);
    QCOMPARE(ja.err, QString());
    const QStringList jaLines = ja.lines();
    const QStringList enLines = en.lines();
    QCOMPARE(jaLines.size(), enLines.size());
    QCOMPARE(jaLines.value(0), QStringLiteral("solve_three.TVD: クリア"));
    QCOMPARE(jaLines.value(1), QStringLiteral("  撃ち方:"));
    int plan = 0;
    // The two outputs have the same number of lines, so line i of each is the same line; the first
    // two lines were checked above.
    for (qsizetype i = 2; i < jaLines.size(); ++i) {
      const QString& line = jaLines[i];
      // Plan and results lines must match the English exactly; counting the --hold lines shows
      // that the plan has at least one shot.
      if (line.startsWith("    --hold ") || line.startsWith("    --ticks ") || line.startsWith("  results ")) {
        QCOMPARE(line, enLines[i]);
        plan += line.startsWith("    --hold ");
      } else {
        // Every other line is in words, and in Japanese ones.
        QVERIFY2(line != enLines[i], qPrintable(line));
        // The ranges are hiragana and katakana (U+3040 to U+30FF) and the common CJK ideographs
        // (U+4E00 to U+9FFF).
        QVERIFY2(line.contains(QRegularExpression(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]"))),
                 qPrintable(line));
      }
    }
    QVERIFY(plan >= 1);
    QVERIFY2(ja.out.contains("ティック目にクリア、発射数 3 発\n"), qPrintable(ja.out));
    QVERIFY2(ja.out.contains("  最少と証明済み: "), qPrintable(ja.out));
    // The English word "shot" must not appear even in the Japanese prose.
    QVERIFY(!ja.out.contains("shot"));

    // The plan file is the same in every locale, its comment line included.
    QTemporaryDir dir;
    const QString jaPlan = dir.filePath("ja.plan");
    const QString enPlan = dir.filePath("en.plan");
    QCOMPARE(Tool(args + QStringList{"--plan-out", jaPlan}, kJapanese).code, 0);
    QCOMPARE(Tool(args + QStringList{"--plan-out", enPlan}, kPlain).code, 0);
    QFile a(jaPlan), b(enPlan);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray planText = a.readAll();
    QCOMPARE(planText, b.readAll());
    // The comment line at the top of the plan file stays in English in both locales.
    QVERIFY2(planText.startsWith("# tovarin-stage solve solve_three.TVD (cleared, 3 shots)\n"), planText.constData());
  }

  // A file the tool will not write over is refused in the user's language.
  void outputRefusalsAreJapanese() {
    // Writing the plan over the stage is refused before anything is printed, so standard output
    // stays empty.
    const Run ja = Tool({"solve", "solve_three.TVD", "--plan-out", "solve_three.TVD"}, kJapanese);
    QCOMPARE(ja.code, 1);
    QCOMPARE(ja.out, QString());
    QCOMPARE(ja.err,
             QStringLiteral("tovarin-stage: solve_three.TVD には書き込みません: ステージファイル solve_three.TVD "
                            "そのものなので、撃ち方で上書きしてしまいます\n"));
    // "." is a folder, and the refusal names that as its reason.
    const Run folder = Tool({"preview", "ok_plain.TVD", "-o", "."}, kJapanese);
    QCOMPARE(folder.code, 1);
    QCOMPARE(folder.err,
             QStringLiteral("tovarin-stage: . に書き込めません: フォルダーで、普通のファイルではありません\n"));
  }

  // Every text of the tool has its Japanese: nothing is left unfinished in the source.
  void everyTextIsTranslated() {
    // TOVARIN_STAGE_TS is the translation source; a message still marked unfinished there would
    // show English text in a Japanese locale.
    QFile ts(TOVARIN_STAGE_TS);
    QVERIFY(ts.open(QIODevice::ReadOnly));
    const QByteArray source = ts.readAll();
    QVERIFY(source.contains("<translation>"));
    QVERIFY2(!source.contains("type=\"unfinished\""), "an untranslated text in tovarin-stage_ja.ts");
  }
};

QTEST_GUILESS_MAIN(LocaleTest)
#include "locale_test.moc"
