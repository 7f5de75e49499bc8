// tovarin-stage as its users meet it: run as a process on sample stages and small
// fixtures, with its output, exit status and pictures checked.
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "solver/plan_file.h"
#include "tool_process.h"
#include "ui/sprite_images.h"

namespace {

using tovarin::stagetool::test::Run;
using tovarin::stagetool::test::Tool;
using tovarin::stagetool::test::WriteFile;

// Collects only the lines that carry ": warning: ", in output order, so a row can compare its
// warnings as a whole list with the OK and report lines left out.
QStringList Warnings(const Run& r) {
  QStringList w;
  for (const QString& line : r.lines())
    if (line.contains(QLatin1String(": warning: "))) w << line;
  return w;
}

// Masks off the alpha byte so a pixel compares equal to the 0xRRGGBB constants below whatever its
// opacity.
QRgb Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xffffffu; }

// Whether `colour` shows anywhere in the square of half-side `reach` about (x, y).
bool ColourNear(const QImage& image, int x, int y, int reach, QRgb colour) {
  // Squares that reach past an edge are clipped through valid rather than read out of range; with
  // reach 2 the test looks at up to a 5 by 5 square.
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx)
      if (image.valid(x + dx, y + dy) && Rgb(image, x + dx, y + dy) == colour) return true;
  return false;
}

// Whether the sprite image is drawn centred on (x, y), give or take a pixel of rounding.
bool SpriteNear(const QImage& image, const QImage& sprite, int x, int y) {
  // Tries the nine placements from one pixel up-left to one pixel down-right; the sprite is taken
  // as 32 by 32 with its centre at pixel (16, 16), so a sprite centred on (350, 145) has its
  // top-left at (334, 129).
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      bool all = true;
      for (int row = 0; row < 32 && all; ++row)
        for (int col = 0; col < 32 && all; ++col) {
          const QRgb p = sprite.pixel(col, row);
          // Pixels under half opacity are not compared, because the playfield or a trace may show
          // through them in the picture.
          if (qAlpha(p) < 128) continue;
          const int ix = x - 16 + dx + col, iy = y - 16 + dy + row;
          // A single mismatch, or a sprite pixel that falls off the image, ends this placement,
          // since `&& all` stops both loops.
          all = image.valid(ix, iy) && Rgb(image, ix, iy) == (p & 0xffffffu);
        }
      if (all) return true;
    }
  return false;
}

// Colours the tests sample from pictures, written without alpha to match what Rgb returns: cyan at
// the playfield's centre, white in open playfield, black on a bullet's ring.
constexpr QRgb kCyan = 0x00ffff;
constexpr QRgb kWhite = 0xffffff;
constexpr QRgb kBlack = 0x000000;
constexpr QRgb kTrace1 = 0xe6194b;  // the first object's trace colour

}  // namespace

// Each slot runs the built tool as its own process through Tool, in the fixtures folder unless the
// sample stages are named, and checks its exit code, standard output, standard error or the
// pictures it writes.
class ToolTest : public QObject {
  Q_OBJECT

 private slots:
  void checkSummarisesAGoodStage() {
    // The whole summary is compared line by line, but lines() drops empty lines, so blank lines in
    // the output are not checked. Shots needed 8 is the two hit point counts, 3 + 5. The best rate
    // found is 8 needed over 5 fired, 160, printed as "160. ％".
    const Run r = Tool({"check", "RENSHU.TVD"}, TOVARIN_SAMPLE_STAGES);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.lines(), QStringList({
                            "RENSHU.TVD: OK",
                            "  title: \"練習ステージ\"",
                            "  ammunition: 40",
                            "  bullet slots: 5",
                            "  fire interval: 3",
                            "  bullet speed: 6",
                            "  objects: 2",
                            "  object 1: sprite type 1 (large star), 3 hit points, start (60, 80), 2 steps",
                            "    step 1: shift by (2, 0) for 100 ticks",
                            "    step 2: shift by (-2, 0) for 100 ticks",
                            "  object 2: sprite type 2 (smiley), 5 hit points, start (200, 100), 2 steps",
                            "    step 1: place at (200, 100) for 20 ticks",
                            "    step 2: orbit 3 degrees per tick about a centre (0, 60) away, for 120 ticks",
                            "  shots needed: 8",
                            "  rating: \"お見事！\"",
                            "    hit rate below 90: \"なかなかの腕前\"",
                            "    hit rate below 70: \"まずまず\"",
                            "    hit rate below 50: \"もう少し\"",
                            "    hit rate below 30: \"修行が必要です\"",
                            "  best hit rate found: 160. ％ (5 shots, proven fewest)",
                        }));
  }

  // One degree, either way, is one degree: in the summary and in a step that never ends.
  void checkSaysOneDegreeInTheSingular() {
    // The expected text is singular for both +1 and -1 degree, in the step lines and in the
    // warning for the step of duration 0. The last check rejects " 1 degrees" anywhere in the
    // output.
    const Run r = Tool({"check", "orbit_one_degree.TVD"});
    QCOMPARE(r.code, 0);
    const QStringList lines = r.lines();
    QVERIFY2(lines.contains("    step 1: orbit 1 degree per tick about a centre (0, 50) away, for 0 ticks"),
             qPrintable(r.out));
    QVERIFY2(lines.contains("    step 1: orbit -1 degree per tick about a centre (0, 50) away, for 360 ticks"),
             qPrintable(r.out));
    QVERIFY2(r.out.contains("once there, object 1 keeps turning 1 degree per tick for good"), qPrintable(r.out));
    QVERIFY(!r.out.contains(" 1 degrees"));
  }

  void checkPassesEverySampleWithoutWarnings() {
    // The stages are listed sorted by name and checked in one run; at least five must exist, so an
    // empty or mistaken folder cannot pass with nothing checked.
    const QStringList samples = QDir(TOVARIN_SAMPLE_STAGES).entryList({"*.TVD"}, QDir::Files, QDir::Name);
    QVERIFY(samples.size() >= 5);
    const Run r = Tool(QStringList{"check"} + samples, TOVARIN_SAMPLE_STAGES);
    QCOMPARE(r.code, 0);
    for (const QString& s : samples) QVERIFY2(r.lines().contains(s + ": OK"), qPrintable(s));
    QCOMPARE(Warnings(r), QStringList());
  }

  // Each row names a fixture and the first lines its report must begin with. The head is
  // "FILE:LINE:COL:" and the game's own Japanese message, followed by indented field, expected,
  // found and hint lines. A file that cannot be opened has no line or column.
  void checkReportsWhatTheGameWouldShow_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("report");
    QTest::newRow("head") << "bad_head.TVD"
                          << QStringList{"bad_head.TVD:6:1: タイトル、弾数、オブジェクト数が変です",
                                         "  field: object count", "  expected: an object count from 0 to 10",
                                         "  found: \"300\""};
    // The hit points field at column 3 reads "x", which is no number, so the object's own message
    // names object 2.
    QTest::newRow("object") << "bad_object.TVD"
                            << QStringList{"bad_object.TVD:10:3:  2番目のオブジェクトデータが異常です",
                                           "  field: hit points of object 2",
                                           "  expected: a whole number from -32768 to 32767", "  found: \"x\""};
    // Reading stands after the last object: the count + 1 is named.
    QTest::newRow("end of file") << "bad_eof.TVD"
                                 << QStringList{"bad_eof.TVD:17:1:  2番目のオブジェクトデータが異常です",
                                                "  field: threshold 5",
                                                "  expected: a number",
                                                "  found: end of file"};
    // The object records run short of the count: the count is named with its place.
    QTest::newRow("fewer objects than the count")
        << "bad_count.TVD"
        << QStringList{"bad_count.TVD:15:1:  3番目のオブジェクトデータが異常です", "  field: x of object 3",
                       "  expected: a number", "  found: \"B\"",
                       "  hint: what follows from line 13, column 1, where object 3 was due, reads as the rating "
                       "table: the object count at line 6, column 1 is 3, but only 2 object records come before it"};
    // Unlike the 300 of the head row, a count of 11 gets past the head. The report comes where the
    // eleventh record's hit points stand, with the limit of 10 named as what was expected.
    QTest::newRow("more than ten objects")
        << "bad_eleven.TVD"
        << QStringList{"bad_eleven.TVD:37:3:  11番目のオブジェクトデータが異常です", "  field: hit points of object 11",
                       "  expected: at most 10 objects", "  found: object 11 (the object count is 11)",
                       "  hint: the object count at line 6, column 1 is 11: a stage holds at most 10 objects, so "
                       "object 11 has no place"};
    // The bullet slots are left out of the head: the values read show the shift.
    QTest::newRow("value missing from the head")
        << "bad_missing.TVD"
        << QStringList{"bad_missing.TVD:8:3:  1番目のオブジェクトデータが異常です", "  field: kind of step 2 of object 1",
                       "  expected: a motion kind from 0 to 255 (1 Shift, 2 Orbit, 3 Place, 4 ends the list)",
                       "  found: \"-2\"",
                       "  hint: values read for object 1 so far: sprite type 3, hit points 60, x 80, y 1; step 1: "
                       "kind 2, paramX 0, paramY 0, paramAngle 100, duration 1",
                       "  hint: the head was read as: title \"Missing\", ammunition 40, bullet slots 3, fire interval "
                       "6, bullet speed 2, object count 1"};
    // The report for a missing file keeps only the file name before the message, since no place in
    // it was reached.
    QTest::newRow("missing") << "nothing-here.TVD"
                             << QStringList{"nothing-here.TVD: ファイルがオープンできません",
                                            "  expected: a regular file that can be read"};
  }
  // A failed file exits with 1. Only as many lines as the row lists are compared, so more may
  // follow, and "OK" must appear nowhere in the output.
  void checkReportsWhatTheGameWouldShow() {
    QFETCH(QString, file);
    QFETCH(QStringList, report);
    const Run r = Tool({"check", file});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.lines().mid(0, report.size()), report);
    QVERIFY(!r.out.contains("OK"));
  }

  // Each row names a fixture that loads and the exact warnings check must print for it. The "none"
  // row expects no warning at all.
  void checkWarnsOfWhatWillNotPlayAsMeant_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("warnings");
    QTest::newRow("none") << "ok_plain.TVD" << QStringList{};
    QTest::newRow("ammunition short")
        << "w_ammo.TVD"
        << QStringList{"w_ammo.TVD:2:1: warning: ammunition 2 is below the 3 shots needed: the stage cannot be "
                       "cleared"};
    // The short search clears it with one bullet for two objects: the warning says how.
    QTest::newRow("ammunition short, one bullet for two")
        << "w_ammo_double.TVD"
        << QStringList{"w_ammo_double.TVD:2:1: warning: ammunition 1 is below the 2 shots needed: only bullets that "
                       "hit two objects at once can clear the stage"};
    // A negative ammunition is reported as never running out, and from it the stage is said to be
    // unlosable.
    QTest::newRow("ammunition endless")
        << "w_ammo_endless.TVD"
        << QStringList{"w_ammo_endless.TVD:2:1: warning: ammunition -1 never runs out (only a whole number of 0 or "
                       "more counts down to 0): the stage cannot be lost"};
    // Equal thresholds count as not falling: threshold 5 (50) against threshold 4 (50) is warned
    // just as 95 against 90 is.
    QTest::newRow("thresholds")
        << "w_thresholds.TVD"
        << QStringList{"w_thresholds.TVD:13:1: warning: threshold 3 (95) does not fall below threshold 2 (90): "
                       "message 2 is never shown",
                       "w_thresholds.TVD:17:1: warning: threshold 5 (50) does not fall below threshold 4 (50): "
                       "message 4 is never shown"};
    QTest::newRow("duration") << "w_duration.TVD"
                              << QStringList{"w_duration.TVD:9:13: warning: duration 0: step 2 of object 1 never "
                                             "ends: once there, object 1 stays at (200, 100) for good"};
    // A step that never ends goes on doing what it does.
    QTest::newRow("duration, every kind")
        << "sim_forever.TVD"
        << QStringList{"sim_forever.TVD:8:1: warning: object 1 moves wholly outside the playfield on step 1 (tick 316, "
                       "at (350, 416))",
                       "sim_forever.TVD:8:9: warning: duration 0: step 1 of object 1 never ends: once there, object 1 "
                       "keeps moving by (0, 1) every tick for good",
                       "sim_forever.TVD:12:13: warning: duration 0: step 1 of object 2 never ends: once there, object "
                       "2 stays at (100, 300) for good",
                       "sim_forever.TVD:16:10: warning: duration 0: step 1 of object 3 never ends: once there, object "
                       "3 keeps turning 2 degrees per tick for good"};
    // An unknown motion kind is warned about, not refused: the object stands still for that step.
    QTest::newRow("kind") << "w_kind.TVD"
                          << QStringList{"w_kind.TVD:8:1: warning: kind 7 is no motion (1 Shift, 2 Orbit, 3 "
                                         "Place): object 1 stands still on step 1"};
    // Bullets 100 pixels apart pass the object standing 150 pixels up; object 2 stands on one.
    QTest::newRow("out of reach")
        << "w_unreachable.TVD"
        << QStringList{"w_unreachable.TVD:7:1: warning: object 1 never comes within reach of a bullet (hit radius "
                       "20) on its pass of 10 ticks"};
    // One object can draw two warnings; they come in the order of their places in the file, 7:1
    // before 7:5.
    QTest::newRow("outside")
        << "w_outside.TVD"
        << QStringList{"w_outside.TVD:7:1: warning: object 1 never comes within reach of a bullet (hit radius 20) "
                       "on its pass of 10 ticks",
                       "w_outside.TVD:7:5: warning: object 1 starts wholly outside the playfield, at (500, 500)",
                       "w_outside.TVD:11:1: warning: object 2 moves wholly outside the playfield on step 1 (tick "
                       "12, at (200, -20))"};
    // A negative bullet speed is warned about only; the stage still loads.
    QTest::newRow("bullet speed below 0")
        << "w_speed.TVD"
        << QStringList{"w_speed.TVD:5:1: warning: bullet speed -6 is below 0: bullets fly away from the barrel, "
                       "the opposite way"};
    // With speed 0 the reach warning follows as well, because no bullet ever leaves the turret to
    // meet the object.
    QTest::newRow("bullet speed 0")
        << "w_speed0.TVD"
        << QStringList{"w_speed0.TVD:5:1: warning: bullet speed 0: bullets stay at the turret and never leave play",
                       "w_speed0.TVD:7:1: warning: object 1 never comes within reach of a bullet (hit radius 20) "
                       "on its pass of 10 ticks"};
    QTest::newRow("no bullet slots")
        << "w_slots.TVD" << QStringList{"w_slots.TVD:3:1: warning: bullet slots 0: no bullet can ever be fired"};
    // Both values are read as written and warned about for what they play as: 2.5 slots play as 2,
    // and an interval of -3 plays as 0. The -5 row of simulateTimesTheFirstShot shows such an
    // interval firing every tick.
    QTest::newRow("a fraction of a slot, a fire interval below 0")
        << "w_playsas.TVD"
        << QStringList{"w_playsas.TVD:3:1: warning: bullet slots 2.5 plays as 2: only whole slots are used, so at "
                       "most 2 bullets are in flight at once",
                       "w_playsas.TVD:4:1: warning: fire interval -3 plays as 0: any interval of 0 or below fires "
                       "every tick"};
    // An object with 0 hit points still falls to its first hit, yet adds nothing to the shots
    // needed.
    QTest::newRow("hit points") << "w_hitpoints.TVD"
                                << QStringList{"w_hitpoints.TVD:7:3: warning: hit points 0: object 1 falls to its "
                                               "first hit but adds 0 to the shots needed"};
    // An empty stage is cleared at once; simulateRunsExactlyTheTicksAsked shows the same on tick
    // 1.
    QTest::newRow("no objects")
        << "w_noobjects.TVD"
        << QStringList{"w_noobjects.TVD:6:1: warning: no objects: the stage is cleared on its first tick"};
  }
  // The warnings are compared as a whole list, so an extra or missing warning fails the row, and
  // the first line must still be "FILE: OK".
  void checkWarnsOfWhatWillNotPlayAsMeant() {
    QFETCH(QString, file);
    QFETCH(QStringList, warnings);
    const Run r = Tool({"check", file});
    QCOMPARE(r.code, 0);  // warnings do not fail a file
    QCOMPARE(r.lines().value(0), file + ": OK");
    QCOMPARE(Warnings(r), warnings);
  }

  void checkGoesOnPastABadFile() {
    // The files are checked in the order given, and a failure does not stop the rest. Exit 1
    // follows from the bad head and the missing file, even though the last file checks fine.
    const Run r = Tool({"check", "ok_plain.TVD", "bad_head.TVD", "nothing-here.TVD", "w_ammo.TVD"});
    QCOMPARE(r.code, 1);
    QStringList heads;
    // Head lines are those neither indented nor warnings; the text before the first ':' is the
    // file name, as in "bad_head.TVD:6:1: ..." or "ok_plain.TVD: OK".
    for (const QString& line : r.lines())
      if (!line.startsWith(' ') && !line.contains("warning:")) heads << line.section(':', 0, 0);
    QCOMPARE(heads, QStringList({"ok_plain.TVD", "bad_head.TVD", "nothing-here.TVD", "w_ammo.TVD"}));
    // Only w_ammo.TVD warns, and its single warning still shows after the two failures.
    QCOMPARE(Warnings(r).size(), 1);
  }

  // Every row is a command line the tool must refuse before doing any work. Holds are refused when
  // they run backwards or start at tick 0, since ticks count from 1.
  void usageErrorsExitWithTwo_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"play", "RENSHU.TVD"};
    QTest::newRow("check without files") << QStringList{"check"};
    QTest::newRow("check with an option") << QStringList{"check", "--fast", "RENSHU.TVD"};
    QTest::newRow("preview without -o") << QStringList{"preview", "RENSHU.TVD"};
    QTest::newRow("preview two files") << QStringList{"preview", "RENSHU.TVD", "YOZORA.TVD", "-o", "x.png"};
    QTest::newRow("preview scale 0") << QStringList{"preview", "RENSHU.TVD", "-o", "x.png", "--scale", "0"};
    QTest::newRow("simulate ticks text") << QStringList{"simulate", "RENSHU.TVD", "--ticks", "many"};
    QTest::newRow("simulate ticks missing") << QStringList{"simulate", "RENSHU.TVD", "--ticks"};
    QTest::newRow("simulate bad key") << QStringList{"simulate", "RENSHU.TVD", "--hold", "up:1-5"};
    QTest::newRow("simulate backwards hold") << QStringList{"simulate", "RENSHU.TVD", "--hold", "space:9-5"};
    QTest::newRow("simulate hold from 0") << QStringList{"simulate", "RENSHU.TVD", "--hold", "space:0-5"};
    QTest::newRow("simulate no file") << QStringList{"simulate", "--ticks", "5"};
  }
  // Usage errors exit with 2 and print nothing on standard output. Standard error begins with the
  // program name and carries the usage text, whichever command went wrong.
  void usageErrorsExitWithTwo() {
    QFETCH(QStringList, args);
    const Run r = Tool(args, TOVARIN_SAMPLE_STAGES);
    QCOMPARE(r.code, 2);
    QCOMPARE(r.out, QString());
    QVERIFY(r.err.startsWith("tovarin-stage: "));
    QVERIFY(r.err.contains("usage: tovarin-stage check [--watch] FILE..."));
  }

  // The two spellings of the help flag must give the same outline, naming every command and the
  // hold syntax.
  void helpExplainsTheCommands() {
    for (const char* flag : {"--help", "-h"}) {
      const Run r = Tool({flag});
      QCOMPARE(r.code, 0);
      for (const char* word : {"check [--watch] FILE", "preview FILE", "simulate FILE", "--hold KEY:FROM-TO", "hit radius"})
        QVERIFY2(r.out.contains(word), word);
    }
  }

  // Each command's help is its own paragraph and the closing one, in either language.
  void aCommandsHelpIsItsOwn() {
    // For each command: the text its help must begin with, and pieces of other commands' help that
    // must not appear in it.
    const struct {
      const char* command;
      const char* first;
      QStringList others;
    } cases[] = {
        {"check", "tovarin-stage check [--watch] FILE...", {"tovarin-stage preview", "--hold KEY", "tovarin-stage solve"}},
        {"preview", "tovarin-stage preview FILE -o OUT.png", {"tovarin-stage check", "tovarin-stage simulate"}},
        {"simulate", "tovarin-stage simulate FILE", {"tovarin-stage check", "tovarin-stage solve"}},
        {"solve", "tovarin-stage solve FILE", {"tovarin-stage check", "tovarin-stage simulate"}},
    };
    for (const auto& c : cases) {
      for (const char* flag : {"--help", "-h"}) {
        const Run r = Tool({c.command, flag});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith(c.first), qPrintable(r.out));
        for (const QString& other : c.others) QVERIFY2(!r.out.contains(other), qPrintable(other));
        // Every command's help ends with the same closing paragraph on exit status.
        QVERIFY2(r.out.contains("Exit status: 0 when"), qPrintable(r.out));
      }
    }
    // Wherever the flag stands among the command's words.
    QVERIFY(Tool({"check", "a.TVD", "--help"}).out.startsWith("tovarin-stage check [--watch] FILE..."));
    // Setting LC_ALL to a Japanese locale switches the help text; FILE becomes ファイル in the usage
    // line.
    QProcessEnvironment ja = QProcessEnvironment::systemEnvironment();
    ja.insert("LC_ALL", "ja_JP.UTF-8");
    const Run japanese = Tool({"check", "--help"}, TOVARIN_TOOL_FIXTURES, ja);
    QVERIFY2(japanese.out.startsWith("tovarin-stage check [--watch] ファイル..."), qPrintable(japanese.out));
    QVERIFY(!japanese.out.contains("tovarin-stage preview"));
    // Check's own help names its warnings, the values that play otherwise among them.
    QVERIFY(Tool({"check", "--help"}).out.contains("or a fraction of one (2.5 plays as 2)"));
    QVERIFY(japanese.out.contains("同時弾数が 0 以下、または小数（2.5 は 2 と同じ）"));
    // The language server's own help, not the server: it would wait on standard input.
    const Run lsp = Tool({"lsp", "--help"});
    QCOMPARE(lsp.code, 0);
    // A language server's help must not list the other commands.
    QVERIFY2(lsp.out.startsWith("tovarin-stage lsp\n  A language server"), qPrintable(lsp.out));
    QVERIFY(!lsp.out.contains("tovarin-stage check"));
    const Run whole = Tool({"--help"});
    // The whole help names lsp twice: once in the usage lines, indented by seven spaces, and once
    // as a paragraph of its own.
    QVERIFY(whole.out.contains("       tovarin-stage lsp\n"));
    QVERIFY(whole.out.contains("\ntovarin-stage lsp\n  A language server"));
    // The language server's help switches to Japanese under the same locale as the check help.
    QVERIFY(Tool({"lsp", "--help"}, TOVARIN_TOOL_FIXTURES, ja).out.startsWith("tovarin-stage lsp\n  エディター向け"));
  }

  void runsWithoutADisplay() {
    // With no platform setting and no X11 or Wayland display in the environment, preview must
    // still write its PNG and print nothing on standard error.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    QTemporaryDir dir;
    const QString out = dir.filePath("p.png");
    const Run r = Tool({"preview", "RENSHU.TVD", "-o", out}, TOVARIN_SAMPLE_STAGES, env);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    QVERIFY(QFile::exists(out));
  }

  void simulateClearsAStage() {
    // Space held for all 600 ticks fires whenever a slot is free and the interval allows.
    const Run r = Tool({"simulate", "RENSHU.TVD", "--hold", "space:1-600"}, TOVARIN_SAMPLE_STAGES);
    QCOMPARE(r.code, 0);
    const QStringList lines = r.lines();
    QCOMPARE(lines.first(), "tick 4: shot slot 5");  // fire interval 3: the fourth tick; the highest free slot
    // Shots fall every 4 ticks, the interval 3 plus one, and take slots 5, 4, 3, 2 in turn. By
    // tick 20 slot 5 is free again, and it is taken before any lower slot.
    QCOMPARE(lines.mid(1, 5), QStringList({"tick 8: shot slot 4", "tick 12: shot slot 3", "tick 16: shot slot 2",
                                           "tick 17: hit object 2 (4 left)", "tick 20: shot slot 5"}));
    // A shot and a hit in one tick come in the order they happen.
    QVERIFY(lines.contains("tick 68: shot slot 1"));
    QCOMPARE(lines.indexOf("tick 68: hit object 1 (2 left)"), lines.indexOf("tick 68: shot slot 1") + 1);
    // The last hit on an object is printed before that object's "destroyed" line on the same tick.
    QCOMPARE(lines.mid(lines.indexOf("tick 77: hit object 1 (0 left)"), 2),
             QStringList({"tick 77: hit object 1 (0 left)", "tick 77: destroyed object 1"}));
    // Results read 8 hits over 26 shots, 30.77 per cent shown as 30.8. That is below 50 but not
    // below 30, so the rating is もう少し. The run still goes on to tick 600 after the clear.
    QCOMPARE(lines.mid(lines.size() - 5),
             QStringList({"tick 153: hit object 2 (0 left)", "tick 153: destroyed object 2",
                          "tick 153: message \"敵は全滅しました\"",
                          "tick 153: results \"8 発\" \"26 発\" \"30.8 ％\" \"もう少し\"", "end: tick 600 cleared"}));
    // The counts agree with the results line: 26 shots fired and 8 hits, the 3 + 5 hit points of
    // the two objects.
    QCOMPARE(lines.filter(": shot slot ").size(), 26);
    QCOMPARE(lines.filter(": hit object ").size(), 8);
  }

  void simulateLosesAStage() {
    // Turned to point left (180 degrees), then firing everything.
    const Run r = Tool({"simulate", "RENSHU.TVD", "--hold", "left:1-18", "--hold", "space:19-600"},
                       TOVARIN_SAMPLE_STAGES);
    // All 40 rounds of ammunition are fired, and only object 2 is destroyed. The loss messages
    // come on tick 306, after the last shot at tick 271, and the run still goes to tick 600.
    QCOMPARE(r.code, 0);
    const QStringList lines = r.lines();
    QCOMPARE(lines.filter(": shot slot ").size(), 40);
    QCOMPARE(lines.filter("destroyed object 2").size(), 1);
    QCOMPARE(lines.mid(lines.size() - 4),
             QStringList({"tick 271: shot slot 1", "tick 306: message \"弾が尽きた!!\"",
                          "tick 306: message \"地球は滅亡しました\"", "end: tick 600 lost"}));
  }

  // Each row gives the simulate arguments and the whole expected output, so both the order of
  // events within a tick and their escaping are checked.
  void simulateOrdersTheEventsOfOneTick_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("lines");
    // The bullet hits the object beside the turret on the tick it is fired.
    QTest::newRow("shot and hit") << QStringList{"sim_pointblank.TVD", "--ticks", "3", "--hold", "space:1-1"}
                                  << QStringList{"tick 1: shot slot 3",
                                                 "tick 1: hit object 1 (0 left)",
                                                 "tick 1: destroyed object 1",
                                                 "tick 1: message \"敵は全滅しました\"",
                                                 "tick 1: results \"1 発\" \"1 発\" \"100. ％\" \"A\"",
                                                 "end: tick 3 cleared"};
    // The only bullet reaches both objects at once: two hits, then the loss on the same tick.
    QTest::newRow("one bullet, two objects")
        << QStringList{"sim_double.TVD", "--ticks", "20", "--hold", "space:1-1"}
        << QStringList{"tick 1: shot slot 3",
                       "tick 6: hit object 1 (0 left)",
                       "tick 6: destroyed object 1",
                       "tick 6: hit object 2 (1 left)",
                       "tick 6: message \"弾が尽きた!!\"",
                       "tick 6: message \"地球は滅亡しました\"",
                       "end: tick 20 lost"};
    // Texts from the file stay on their line: quotes, backslashes and line ends escaped.
    QTest::newRow("quotes in a text") << QStringList{"sim_quote.TVD", "--ticks", "1"}
                                      << QStringList{"tick 1: message \"敵は全滅しました\"",
                                                     "tick 1: results \"0 発\" \"0 発\" \"--- ％\" "
                                                     "\"Say \\\"hi\\\" \\\\o/\"",
                                                     "end: tick 1 cleared"};
    // A line end inside a text comes out as \n, so each event keeps to one output line.
    QTest::newRow("line end in a text") << QStringList{"sim_lines.TVD", "--ticks", "1"}
                                        << QStringList{"tick 1: message \"敵は全滅しました\"",
                                                       "tick 1: results \"0 発\" \"0 発\" \"--- ％\" "
                                                       "\"first\\nsecond\"",
                                                       "end: tick 1 cleared"};
  }
  // The whole output is compared exactly; a stray or reordered line fails.
  void simulateOrdersTheEventsOfOneTick() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, lines);
    const Run r = Tool(QStringList{"simulate"} + args);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.lines(), lines);
  }

  // The fire counter runs from the program's start and is not reset by loading a stage: on a
  // fresh start the first shot needs more ticks than the fire interval, like every later one.
  void simulateTimesTheFirstShot_data() {
    // The rows show a shot every interval + 1 ticks, the first at tick interval + 1. An interval
    // of 0 or below fires on every tick.
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QStringList>("shots");
    QTest::newRow("0") << 0 << 3 << QStringList{"tick 1: shot slot 5", "tick 2: shot slot 4", "tick 3: shot slot 3"};
    QTest::newRow("3") << 3 << 12 << QStringList{"tick 4: shot slot 5", "tick 8: shot slot 4", "tick 12: shot slot 3"};
    QTest::newRow("10") << 10 << 22 << QStringList{"tick 11: shot slot 5", "tick 22: shot slot 4"};
    QTest::newRow("-5") << -5 << 3 << QStringList{"tick 1: shot slot 5", "tick 2: shot slot 4", "tick 3: shot slot 3"};
  }
  void simulateTimesTheFirstShot() {
    QFETCH(int, interval);
    QFETCH(int, ticks);
    QFETCH(QStringList, shots);
    QTemporaryDir dir;
    // One object off to the side, out of the way of bullets fired straight up.
    QVERIFY(WriteFile(dir.filePath("F.TVD"), "F\n40\n5\n" + QByteArray::number(interval) +
                                                 "\n6\n1\n1,1,350,350\n4\nA\n90\nB\n70\nC\n50\nD\n30\nE\n"));
    const Run r = Tool({"simulate", "F.TVD", "--ticks", QString::number(ticks), "--hold",
                        "space:1-" + QString::number(ticks)},
                       dir.path());
    QCOMPARE(r.code, 0);
    // Only the shot lines are compared; slots go from 5 downward, one per shot.
    QCOMPARE(r.lines().filter(": shot slot "), shots);
  }

  // A step with a duration of 0 never ends: a Shift keeps moving, a Place stays put, an
  // Orbit keeps turning. After 45 ticks object 1 has moved 45 pixels down from (350, 100),
  // object 2 stands at (100, 300) and object 3 has turned 90 degrees about (200, 150).
  void simulateKeepsAStepOfDurationZeroForGood() {
    QTemporaryDir dir;
    const QString out = dir.filePath("forever.png");
    // simulate prints no warnings, and this run fires nothing, so its only line is the end. Object
    // 1 starts at (350, 100) and gains (0, 1) a tick, which is why check warns it is wholly
    // outside at tick 316, at (350, 416).
    const Run r = Tool({"simulate", "sim_forever.TVD", "--ticks", "45", "--frame", out});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.lines(), QStringList({"end: tick 45 running"}));
    const QImage image(out);
    const tovarin::ui::SpriteSet sprites = tovarin::ui::LoadSpriteSet();
    QVERIFY(SpriteNear(image, sprites.draw[0], 350, 145));
    QVERIFY(SpriteNear(image, sprites.draw[1], 100, 300));
    QVERIFY(SpriteNear(image, sprites.draw[2], 150, 150));
    // This last check rules out a frame that shows the stage's start instead of the state after
    // tick 45.
    QVERIFY(!SpriteNear(image, sprites.draw[0], 350, 100));
  }

  void simulateRunsExactlyTheTicksAsked() {
    // With --ticks 0 nothing runs, and holds past the last tick are simply never reached.
    Run r = Tool({"simulate", "RENSHU.TVD", "--ticks", "0"}, TOVARIN_SAMPLE_STAGES);
    QCOMPARE(r.lines(), QStringList({"end: tick 0 running"}));
    r = Tool({"simulate", "RENSHU.TVD", "--ticks", "3", "--hold", "space:1-10"}, TOVARIN_SAMPLE_STAGES);
    QCOMPARE(r.lines(), QStringList({"end: tick 3 running"}));
    // A stage without objects is cleared on its first tick; nothing was fired.
    r = Tool({"simulate", "w_noobjects.TVD", "--ticks", "2"});
    QCOMPARE(r.lines(), QStringList({"tick 1: message \"敵は全滅しました\"",
                                     "tick 1: results \"0 発\" \"0 発\" \"--- ％\" \"A\"", "end: tick 2 cleared"}));
  }

  void simulateReportsAStageThatDoesNotLoad() {
    // A stage that fails to load stops simulate with exit 1 and the same head line check gives it.
    const Run r = Tool({"simulate", "bad_object.TVD"});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.lines().value(0), "bad_object.TVD:10:3:  2番目のオブジェクトデータが異常です");
  }

  void previewShowsTheStageStartAndThePaths() {
    QTemporaryDir dir;
    const QString out = dir.filePath("renshu.png");
    // --scale 2 doubles the 400 by 400 playfield into an 800 by 800 picture, so playfield point
    // (x, y) covers image pixels (2x, 2y) to (2x+1, 2y+1).
    const Run r = Tool({"preview", "RENSHU.TVD", "-o", out, "--scale", "2"}, TOVARIN_SAMPLE_STAGES);
    QCOMPARE(r.code, 0);
    const QImage image(out);
    QCOMPARE(image.size(), QSize(800, 800));
    // Whole pixels: each playfield pixel is a 2 x 2 block.
    QCOMPARE(Rgb(image, 400, 400), kCyan);
    QCOMPARE(Rgb(image, 401, 401), kCyan);
    QCOMPARE(Rgb(image, 20, 780), kWhite);
    // Object 2, the smiley, at its start (200, 100): its image's pixel (16, 24) lies at (200, 108).
    const tovarin::ui::SpriteSet sprites = tovarin::ui::LoadSpriteSet();
    const QRgb smiley = sprites.draw[1].pixel(16, 24);
    QVERIFY(qAlpha(smiley) >= 128);
    // The smiley's pixel (16, 24) lands at playfield (200 - 16 + 16, 100 - 16 + 24) = (200, 108),
    // that is image (400, 216), and its twin at (401, 217).
    QCOMPARE(Rgb(image, 400, 216), smiley & 0xffffffu);
    QCOMPARE(Rgb(image, 401, 217), smiley & 0xffffffu);
    // Object 1 runs along y = 80 from x = 60 to 260 and back.
    for (int x : {100, 150, 240}) QVERIFY2(ColourNear(image, 2 * x, 160, 2, kTrace1), qPrintable(QString::number(x)));
    QVERIFY(!ColourNear(image, 2 * 300, 160, 2, kTrace1));
    QVERIFY(!ColourNear(image, 2 * 150, 240, 4, kTrace1));
  }

  void frameIsThePlayfieldAfterTheLastTick() {
    QTemporaryDir dir;
    const QString out = dir.filePath("frame.png");
    // Fire once: slot 5 goes at tick 4 and is 12 pixels up by tick 5.
    const Run r = Tool({"simulate", "RENSHU.TVD", "--ticks", "5", "--hold", "space:1-4", "--frame", out},
                       TOVARIN_SAMPLE_STAGES);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.lines(), QStringList({"tick 4: shot slot 5", "end: tick 5 running"}));
    const QImage image(out);
    QCOMPARE(image.size(), QSize(400, 400));
    QCOMPARE(Rgb(image, 200, 200), kCyan);
    QCOMPARE(Rgb(image, 300, 300), kWhite);
    // The bullet's ring about (200, 188), radius 5.
    QCOMPARE(Rgb(image, 205, 188), kBlack);
    QCOMPARE(Rgb(image, 195, 188), kBlack);
    QCOMPARE(Rgb(image, 210, 188), kWhite);
    // Object 1 has moved 2 pixels right each tick: (70, 80) after 5 ticks. Object 2 stands at (200, 100).
    const tovarin::ui::SpriteSet sprites = tovarin::ui::LoadSpriteSet();
    int checked = 0;
    for (int row = 0; row < 32; ++row)
      for (int col = 0; col < 32; ++col) {
        const QRgb star = sprites.draw[0].pixel(col, row);
        if (qAlpha(star) < 128) continue;
        // After 5 ticks object 1 stands at (60 + 5 * 2, 80) = (70, 80). Each opaque star pixel is
        // compared at its place about that centre.
        QCOMPARE(Rgb(image, 70 - 16 + col, 80 - 16 + row), star & 0xffffffu);
        ++checked;
      }
    // More than 400 opaque pixels must have been compared, so a nearly empty sprite could not pass
    // by chance.
    QVERIFY(checked > 400);
    QCOMPARE(Rgb(image, 200, 108), sprites.draw[1].pixel(16, 24) & 0xffffffu);
  }

  // One trace line after each tick, after that tick's events: the still objects of
  // sim_double at their start places, the bullet fired straight up from (200, 200)
  // rising by the bullet speed (6) a tick until it hits both objects on tick 6, which
  // takes object 1 (1 hit point) away and leaves object 2 with 1 of its 2.
  void simulateTracesEachTick() {
    // Each trace entry is "object N X Y HITPOINTS" or "bullet SLOT X Y". On tick 6 the destroyed
    // object 1 and the spent bullet are gone from the trace line, which follows that tick's
    // events.
    const Run r = Tool({"simulate", "sim_double.TVD", "--ticks", "7", "--hold", "space:1-1", "--trace"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.lines(), QStringList({
                            "tick 1: shot slot 3",
                            "tick 1: trace object 1 190 150 1 object 2 210 150 2 bullet 3 200 194",
                            "tick 2: trace object 1 190 150 1 object 2 210 150 2 bullet 3 200 188",
                            "tick 3: trace object 1 190 150 1 object 2 210 150 2 bullet 3 200 182",
                            "tick 4: trace object 1 190 150 1 object 2 210 150 2 bullet 3 200 176",
                            "tick 5: trace object 1 190 150 1 object 2 210 150 2 bullet 3 200 170",
                            "tick 6: hit object 1 (0 left)",
                            "tick 6: destroyed object 1",
                            "tick 6: hit object 2 (1 left)",
                            "tick 6: message \"弾が尽きた!!\"",
                            "tick 6: message \"地球は滅亡しました\"",
                            "tick 6: trace object 2 210 150 1",
                            "tick 7: trace object 2 210 150 1",
                            "end: tick 7 lost",
                        }));
  }

  // --trace=N: after every N-th tick only. RENSHU's object 1 shifts by (2, 0) a tick
  // for 100 ticks from (60, 80), then back by (-2, 0) for 100.
  void simulateTracesEveryNthTick() {
    // No space is held, so no shots are fired. The trace comes on ticks 50, 100, 150 and 200 only,
    // 220 not being a multiple of 50, and the end line makes five. Positions go 60 + 2 * 50 = 160,
    // then 260, then back by 2 a tick to 160 and 60.
    const Run r = Tool({"simulate", "RENSHU.TVD", "--ticks", "220", "--trace=50"}, TOVARIN_SAMPLE_STAGES);
    QCOMPARE(r.code, 0);
    const QStringList lines = r.lines();
    QCOMPARE(lines.size(), 5);
    const QStringList first{"tick 50: trace object 1 160 80 3 ", "tick 100: trace object 1 260 80 3 ",
                            "tick 150: trace object 1 160 80 3 ", "tick 200: trace object 1 60 80 3 "};
    // Only the start of each line is compared, since object 2's entry follows.
    for (int i = 0; i < 4; ++i) QVERIFY2(lines[i].startsWith(first[i]), qPrintable(lines[i]));
    QCOMPARE(lines[4], "end: tick 220 running");
  }

  // Every option is read the same written --name=VALUE or --name VALUE, on the command
  // line and in a plan file; a plan line may also be just KEY:FROM-TO.
  void optionsReadTheSameEitherWay() {
    QTemporaryDir dir;
    // The third plan mixes a comment, a blank line, a CRLF line end and bare KEY:FROM-TO lines,
    // all of which must read like the first.
    const QByteArray plans[] = {"--hold space:1-5\n--hold left:3-4\n", "--hold=space:1-5\n  --hold=left:3-4  \n",
                                "# holds\n\nspace:1-5\r\nleft:3-4\n"};
    QStringList planFiles;
    for (const QByteArray& text : plans) {
      // Files are named plan0.txt to plan2.txt by how many are written so far, and their paths are
      // kept in order for the spellings below.
      QFile f(dir.filePath(QString("plan%1.txt").arg(planFiles.size())));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(text);
      planFiles << f.fileName();
    }
    const QString stage = QStringLiteral(TOVARIN_SAMPLE_STAGES) + "/RENSHU.TVD";
    // Options come before or after the stage file and in different orders. Every spelling writes
    // the same frame path, so only standard output tells them apart.
    const QList<QStringList> spellings{
        {"simulate", stage, "--ticks", "40", "--hold", "space:1-5", "--hold", "left:3-4", "--trace", "--frame", dir.filePath("a.png")},
        {"simulate", "--ticks=40", "--hold=space:1-5", "--trace", "--hold=left:3-4", "--frame=" + dir.filePath("a.png"), stage},
        {"simulate", stage, "--ticks", "40", "--plan", planFiles[0], "--trace=1", "--frame", dir.filePath("a.png")},
        {"simulate", stage, "--ticks=40", "--plan=" + planFiles[1], "--trace", "--frame", dir.filePath("a.png")},
        {"simulate", stage, "--ticks", "40", "--trace", "--plan", planFiles[2], "--", "--frame=" + dir.filePath("a.png")},
    };
    const Run first = Tool(spellings[0]);
    QCOMPARE(first.code, 0);
    // The first spelling must really fire, so matching it shows that the holds took effect in
    // every other spelling.
    QVERIFY(first.out.contains("tick 4: shot slot 5\n"));
    for (int i = 1; i < spellings.size(); ++i) {
      const Run r = Tool(spellings[i]);
      if (i == 4) {
        // After --, even --frame=... is a file name: a second FILE.
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.startsWith("tovarin-stage: simulate wants exactly one FILE\n"));
        continue;
      }
      QCOMPARE(r.err, QString());
      QCOMPARE(r.code, 0);
      // Each accepted spelling must print exactly what the first one did, with nothing on standard
      // error.
      QCOMPARE(r.out, first.out);
    }
    const QStringList previews[] = {{"preview", stage, "-o", dir.filePath("b.png"), "--scale", "1"},
                                    {"preview", "--output=" + dir.filePath("b.png"), "--scale=1", stage}};
    for (const QStringList& args : previews) {
      // The picture is removed first, so one left by the previous spelling cannot pass for this
      // one.
      QFile::remove(dir.filePath("b.png"));
      QCOMPARE(Tool(args).code, 0);
      QCOMPARE(QImage(dir.filePath("b.png")).size(), QSize(400, 400));
    }
  }

  // $DIR in the arguments and the message is replaced by the scratch folder at run time, since the
  // folder's path is not known until then.
  void optionErrorsAreTheSameEitherWay_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("plan");  // written to plan.txt first, when not empty
    QTest::addColumn<QString>("message");
    QTest::newRow("--ticks=many") << QStringList{"simulate", "RENSHU.TVD", "--ticks=many"} << ""
                                  << "--ticks wants a whole number from 0 to 10000000, not \"many\"";
    QTest::newRow("--ticks= (empty)") << QStringList{"simulate", "RENSHU.TVD", "--ticks="} << ""
                                      << "--ticks wants a whole number from 0 to 10000000, not \"\"";
    QTest::newRow("--watch=1") << QStringList{"check", "--watch=1", "RENSHU.TVD"} << "" << "--watch takes no value";
    // --trace takes its value only after '=': a value written apart is named as such.
    QTest::newRow("--trace 5 after the file") << QStringList{"simulate", "RENSHU.TVD", "--trace", "5"} << ""
                                              << "--trace wants its value after '=': --trace=5";
    QTest::newRow("--trace 12 before the file") << QStringList{"simulate", "--trace", "12", "RENSHU.TVD"} << ""
                                                << "--trace wants its value after '=': --trace=12";
    QTest::newRow("--trace 5 alone") << QStringList{"simulate", "--trace", "5"} << ""
                                     << "--trace wants its value after '=': --trace=5";
    // TRAINING.TVD is no number, so it is taken as a second file, and the error is about the file
    // count instead of about --trace.
    QTest::newRow("--trace then a second file") << QStringList{"simulate", "RENSHU.TVD", "--trace", "TRAINING.TVD"} << ""
                                                << "simulate wants exactly one FILE";
    // An empty value after '=' gets its own message, apart from the 1 to 10000000 range that
    // --trace=0 breaks.
    QTest::newRow("--trace= (empty)") << QStringList{"simulate", "RENSHU.TVD", "--trace="} << "" << "--trace wants a value";
    QTest::newRow("--trace=0") << QStringList{"simulate", "RENSHU.TVD", "--trace=0"} << ""
                               << "--trace wants a whole number from 1 to 10000000, not \"0\"";
    QTest::newRow("an option of another command") << QStringList{"check", "--scale=2", "RENSHU.TVD"} << ""
                                                  << "check takes no option \"--scale\"";
    QTest::newRow("check --watch of two files") << QStringList{"check", "--watch", "RENSHU.TVD", "TRAINING.TVD"} << ""
                                                << "check --watch wants exactly one FILE";
    // Errors inside a plan are prefixed by the plan's path and line number.
    QTest::newRow("plan: --hold=bad") << QStringList{"simulate", "RENSHU.TVD", "--plan", "$DIR/plan.txt"}
                                      << "# a plan\n--hold=up:1-2\n"
                                      << "$DIR/plan.txt:2: --hold: the key is left, right or space, not \"up\"";
    QTest::newRow("plan: another option") << QStringList{"simulate", "RENSHU.TVD", "--plan", "$DIR/plan.txt"}
                                          << "--frame=x.png\n"
                                          << "$DIR/plan.txt:1: a plan holds only --hold, --ticks, --stage and --stage-sum lines, not \"--frame=x.png\"";
    QTest::newRow("plan: a value missing") << QStringList{"simulate", "RENSHU.TVD", "--plan", "$DIR/plan.txt"}
                                           << "space:1-2\n--hold\n" << "$DIR/plan.txt:2: --hold wants a value";
    // A plan line holds one option; a second hold on the same line is refused as a line of its own
    // kind.
    QTest::newRow("plan: two holds on a line") << QStringList{"simulate", "RENSHU.TVD", "--plan", "$DIR/plan.txt"}
                                               << "--hold space:1-2 left:3-4\n"
                                               << "$DIR/plan.txt:1: a plan holds only --hold, --ticks, --stage and --stage-sum lines, not \"left:3-4\"";
    QTest::newRow("plan: a sum that is not one") << QStringList{"simulate", "RENSHU.TVD", "--plan", "$DIR/plan.txt"}
                                                 << "--stage-sum 12345\n"
                                                 << "$DIR/plan.txt:1: --stage-sum wants eight hex digits, not \"12345\"";
  }

  // A recorded plan names its stage and the checksum of its bytes: it plays on those
  // bytes wherever they lie, and is refused, naming both, on a stage that has changed.
  void aRecordedPlanPlaysOnlyOnItsStage() {
    QTemporaryDir dir;
    const QString stage = dir.filePath("stage.tvd");
    QVERIFY(QFile::copy(QStringLiteral(TOVARIN_SAMPLE_STAGES) + "/RENSHU.TVD", stage));
    QFile f(stage);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    // The sum is computed over the file's exact bytes, so a byte added anywhere changes it.
    const std::string sum = tovarin::solver::StageSum(std::string_view(bytes.constData(), size_t(bytes.size())));
    const QString plan = dir.filePath("replay.plan");
    QVERIFY(WriteFile(plan, "--stage RENSHU.TVD\n--stage-sum " + QByteArray::fromStdString(sum) +
                                 "\n--ticks 30\n--hold space:1-30\n"));
    // The plan's --ticks 30 decides the run's length here, despite --ticks 1 on the command line,
    // and the stage plays though the plan names RENSHU.TVD and the file is stage.tvd.
    const Run same = Tool({"simulate", stage, "--plan", plan, "--ticks", "1"});
    QCOMPARE(same.err, QString());
    QCOMPARE(same.code, 0);
    QVERIFY2(same.out.contains("tick ") && same.out.contains("shot slot"), qPrintable(same.out));
    QVERIFY2(same.out.endsWith("end: tick 30 running\n"), qPrintable(same.out));

    QVERIFY(f.open(QIODevice::Append) && f.write("\r\n") == 2);  // past the last field: it loads all the same
    f.close();
    const Run changed = Tool({"simulate", stage, "--plan", plan});
    // A changed stage is refused with exit 1, not the 2 of a usage error. Nothing goes to standard
    // output, and the message names both the recorded stage and the given file.
    QCOMPARE(changed.code, 1);
    QCOMPARE(changed.out, QString());
    QCOMPARE(changed.err, "tovarin-stage: the plan " + plan + " was recorded on RENSHU.TVD, whose bytes differ from " +
                              stage + "'s: not played\n");
  }

  // Where a file is named like the value, "--trace 5" plays it when it is the only
  // file, and is named when the files do not add up.
  void aSpacedTraceValueThatIsAFile() {
    QTemporaryDir dir;
    // A copy of RENSHU.TVD named "5" makes the spaced value also a file name.
    QVERIFY(QFile::copy(QStringLiteral(TOVARIN_SAMPLE_STAGES) + "/RENSHU.TVD", dir.filePath("5")));
    // With "5" the only file, --trace stays valueless and traces every tick, while "5" is played
    // as the stage.
    const Run alone = Tool({"simulate", "--trace", "5", "--ticks", "2"}, dir.path());
    QCOMPARE(alone.err, QString());
    QCOMPARE(alone.code, 0);
    QVERIFY2(alone.out.contains("tick 2: trace"), qPrintable(alone.out));
    // With "5" already given as the file, the second "5" would make two files, so the error names
    // the spaced --trace value instead.
    const Run two = Tool({"simulate", "5", "--trace", "5"}, dir.path());
    QCOMPARE(two.code, 2);
    QCOMPARE(two.err.section('\n', 0, 0), "tovarin-stage: --trace wants its value after '=': --trace=5");
  }

  // The plan file is written only for rows that carry one.
  void optionErrorsAreTheSameEitherWay() {
    QFETCH(QStringList, args);
    QFETCH(QString, plan);
    QFETCH(QString, message);
    QTemporaryDir dir;
    if (!plan.isEmpty()) {
      QVERIFY(WriteFile(dir.filePath("plan.txt"), plan.toUtf8()));
    }
    // The same $DIR replacement goes into the arguments and the expected message, so the paths in
    // both agree.
    args.replaceInStrings("$DIR", dir.path());
    message.replace("$DIR", dir.path());
    const Run r = Tool(args, TOVARIN_SAMPLE_STAGES);
    QCOMPARE(r.code, 2);
    QCOMPARE(r.out, QString());
    // Only the first line of standard error is compared, since the usage text follows it.
    QCOMPARE(r.err.section('\n', 0, 0), "tovarin-stage: " + message);
  }
};

// The slots run under a main that makes no GUI application, so the test binary itself needs no
// display; it only reads images and runs the tool.
QTEST_GUILESS_MAIN(ToolTest)
#include "tool_test.moc"
