// tovarin-stage solve as its users meet it: run as a process on the sample stages, on
// small stages with a known answer and on generated stages, with every plan it prints
// played back by simulate.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "tool_process.h"

namespace {

using tovarin::stagetool::test::Run;
using tovarin::stagetool::test::Tool;
using tovarin::stagetool::test::WriteFile;

// The --hold lines of solve's plan, as simulate takes them.
QStringList PlanArgs(const Run& r) {
  QStringList args;
  for (const QString& line : r.lines())
    if (line.startsWith("    --hold ")) args << "--hold" << line.mid(11);
  return args;
}

QString Field(const Run& r, const QString& start) {
  for (const QString& line : r.lines())
    if (line.startsWith(start)) return line.mid(start.size());
  return {};
}

int Number(const QString& text) { return text.section(' ', 0, 0).toInt(); }

// The objects solve's plan destroys, in whichever words it is sure of them: proven the
// most, at least that many, or the best of a search cut short.
int Destroyed(const Run& r) {
  static const QRegularExpression words(
      "^  (?:most objects destroyed: (?:at least )?(\\d+) of|not proven: the best found in [0-9.]+ s destroys (\\d+) of"
      "|not proven: no shot found that destroys anything)");
  for (const QString& line : r.lines()) {
    const QRegularExpressionMatch m = words.match(line);
    if (m.hasMatch()) return (m.captured(1) + m.captured(2)).toInt();
  }
  return -1;
}

// Plays solve's plan with simulate (from the plan file when there is one) and checks
// it comes to what solve said: the same results on the same tick, or as many objects
// destroyed.
void CheckReplay(const QString& dir, const QString& file, const Run& solved, const QString& planFile = {}) {
  const QString clearTick = Field(solved, "  cleared on tick ").section(' ', 0, 0);
  QStringList args{"simulate", file, "--ticks", clearTick.isEmpty() ? "3600" : clearTick};
  args += planFile.isEmpty() ? PlanArgs(solved) : QStringList{"--plan", planFile};
  const Run sim = Tool(args, dir);
  QCOMPARE(sim.code, 0);
  const QStringList lines = sim.lines();
  if (solved.code == 0) {
    QCOMPARE(lines.last(), "end: tick " + clearTick + " cleared");
    QCOMPARE(lines.value(lines.size() - 2), "tick " + clearTick + ": " + Field(solved, "  results ").prepend("results "));
    const QString fired = Field(solved, "  cleared on tick ").section(" with ", 1).section(' ', 0, 0);
    QCOMPARE(QString::number(lines.filter(": shot slot ").size()), fired);
  } else {
    const int destroyed = Destroyed(solved);
    QVERIFY2(destroyed >= 0, qPrintable(solved.out));
    QCOMPARE(lines.filter(": destroyed object ").size(), destroyed);
  }
}

}  // namespace

class SolveTest : public QObject {
  Q_OBJECT

 private slots:
  // The fewest shots that clear each sample, proven: where bullets can take two or three
  // objects at once, fewer than the stage's own "shots needed".
  void solvesTheSampleStagesAtFullHitRate_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("fewest");
    const QMap<QString, int> fewest{
        {"DAI1MEN.TVD", 5}, {"KESSEN.TVD", 23}, {"RENSHU.TVD", 5}, {"TRAINING.TVD", 10}, {"YOZORA.TVD", 5}};
    const QStringList samples = QDir(TOVARIN_SAMPLE_STAGES).entryList({"*.TVD"}, QDir::Files, QDir::Name);
    QCOMPARE(samples, fewest.keys());
    for (const QString& s : samples) QTest::newRow(qPrintable(s)) << s << fewest[s];
  }
  void solvesTheSampleStagesAtFullHitRate() {
    QFETCH(QString, file);
    QFETCH(int, fewest);
    QTemporaryDir dir;
    const QString plan = dir.filePath("plan.txt");
    const Run r = Tool({"solve", file, "--time", "8", "--plan-out", plan}, TOVARIN_SAMPLE_STAGES);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.lines().first(), file + ": cleared");
    // Every sample can be cleared with no shot wasted; one bullet may even take two objects.
    const QStringList results = Field(r, "  results ").split("\" \"");
    QCOMPARE(results.size(), 4);
    const int needed = Number(results[0].mid(1));
    const int fired = Number(results[1]);
    QVERIFY2(fired <= needed, qPrintable(r.out));
    QCOMPARE(fired, fewest);
    QVERIFY2(Field(r, "  proven fewest: ").size() > 0, qPrintable(r.out));
    // The plan file holds the same plan, and simulate plays it to the same clear.
    QFile f(plan);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList planLines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    QVERIFY(planLines.first().startsWith("# tovarin-stage solve "));
    QCOMPARE(planLines.value(1), "--ticks " + Field(r, "  cleared on tick ").section(' ', 0, 0));
    QCOMPARE(planLines.mid(2).join(' ').split(' '), PlanArgs(r));
    CheckReplay(TOVARIN_SAMPLE_STAGES, file, r, plan);
    CheckReplay(TOVARIN_SAMPLE_STAGES, file, r);
  }

  void provesTheFewestOnAStageWithNoDoubleHits() {
    const Run r = Tool({"solve", "TRAINING.TVD"}, TOVARIN_SAMPLE_STAGES);
    QCOMPARE(r.code, 0);
    QCOMPARE(Field(r, "  results "), "\"10 発\" \"10 発\" \"100. ％\" \"百発百中！\"");
    QVERIFY(Field(r, "  proven fewest: ").startsWith("the objects take 10 hits and no bullet can hit two"));
  }

  // Three objects that come together, yet never all three within reach of one bullet
  // before one of them has taken it: the proof names the sets one bullet can take.
  void provesTheFewestFromTheObjectsOneBulletCanReach() {
    const Run r = Tool({"solve", "YOZORA.TVD"}, TOVARIN_SAMPLE_STAGES);
    QCOMPARE(r.code, 0);
    QCOMPARE(Field(r, "  results "), "\"8 発\" \"5 発\" \"160. ％\" \"満天の星\"");
    QCOMPARE(Field(r, "  proven fewest: "),
             "no clear can take fewer than 5 shots: the objects take 8 hits, one shot takes at most one from each "
             "object, and one bullet can reach no more objects at once than one of these sets: 1+2, 1+3, 2+3, 4");
  }

  // One object three hits strong straight right of the turret: 18 ticks of turning
  // would face it, yet a bullet from 10 degrees already hits it.
  void findsExactlyThreeShots() {
    const Run r = Tool({"solve", "solve_three.TVD"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.lines(), QStringList({"solve_three.TVD: cleared", "  plan:", "    --ticks 32", "    --hold right:1-17",
                                     "    --hold space:16-16", "    --hold space:19-19", "    --hold space:22-22",
                                     "  results \"3 発\" \"3 発\" \"100. ％\" \"Perfect\"",
                                     "  cleared on tick 32 with 3 shots",
                                     "  proven fewest: the objects take 3 hits and no bullet can hit two of them at "
                                     "once (they never come that close together)",
                                     "  within 3600 ticks"}));
    CheckReplay(TOVARIN_TOOL_FIXTURES, "solve_three.TVD", r);
  }

  // Bullets of speed 0 stand at the turret and keep their one slot until the object,
  // passing through the turret, runs into them.
  void solvesWithStandingBullets() {
    const Run r = Tool({"solve", "solve_still.TVD"});
    QCOMPARE(r.code, 0);
    QCOMPARE(Field(r, "  results "), "\"3 発\" \"3 発\" \"100. ％\" \"Perfect\"");
    QVERIFY(!Field(r, "  proven fewest: ").isEmpty());
    CheckReplay(TOVARIN_TOOL_FIXTURES, "solve_still.TVD", r);
  }

  // A search that ends within its time gives the same answer every run, on two threads.
  void answersTheSameEveryRun() {
    const Run first = Tool({"solve", "DAI1MEN.TVD"}, TOVARIN_SAMPLE_STAGES);
    QCOMPARE(first.code, 0);
    QVERIFY2(!first.out.contains("time ran out"), qPrintable(first.out));
    QCOMPARE(Tool({"solve", "DAI1MEN.TVD"}, TOVARIN_SAMPLE_STAGES).out, first.out);
  }

  void provesAStageCannotBeCleared_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("destroyed");
    QTest::newRow("ammunition") << "solve_noammo.TVD"
                                << "the ammunition (3) is less than the 4 shots a clear within 3600 ticks takes"
                                << "1 of 2 (with 2 shots), proven: no plan destroys more";
    QTest::newRow("reach") << "solve_unreachable.TVD"
                           << "object 2 never comes within reach of a bullet in 3600 ticks"
                           << "1 of 2 (with 1 shot), proven: no plan destroys more";
    // Two objects one bullet takes at once, and one shot for the one hit point left.
    QTest::newRow("double hit") << "sim_double.TVD"
                                << "the ammunition (1) is less than the 2 shots a clear within 3600 ticks takes"
                                << "1 of 2 (with 1 shot), proven: no plan destroys more";
  }
  void provesAStageCannotBeCleared() {
    QFETCH(QString, file);
    QFETCH(QString, reason);
    QFETCH(QString, destroyed);
    const Run r = Tool({"solve", file});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.lines().first(), file + ": no clear found");
    QCOMPARE(Field(r, "  proven: no clear is possible: "), reason);
    QCOMPARE(Field(r, "  most objects destroyed: "), destroyed);
    CheckReplay(TOVARIN_TOOL_FIXTURES, file, r);
  }

  // The second object shows only while the turret is still turning towards it.
  void saysWhyTheSearchStopped() {
    const Run r = Tool({"solve", "solve_toolate.TVD", "--time", "30"});
    QCOMPARE(r.code, 1);
    QVERIFY(Field(r, "  no clear found: ").startsWith("every plan the search tries was tried"));
    // Its plan of one shot is all the search found; no bound proves the second out of reach.
    QCOMPARE(Field(r, "  most objects destroyed: "), "at least 1 of 2 (with 1 shot)");
    CheckReplay(TOVARIN_TOOL_FIXTURES, "solve_toolate.TVD", r);

    const Run check = Tool({"check", "solve_toolate.TVD"});
    QCOMPARE(check.code, 0);
    QVERIFY(check.lines().contains("  best hit rate found: none"));
    QVERIFY(check.lines().contains("solve_toolate.TVD:6:1: warning: a short search found no clear in 3600 ticks (its "
                                   "best plan destroys 1 of 2 objects); tovarin-stage solve searches longer"));
  }

  void checkNotesTheBestHitRate() {
    const Run r = Tool({"check", "solve_three.TVD", "solve_noammo.TVD"});
    QCOMPARE(r.code, 0);
    QVERIFY(r.lines().contains("  best hit rate found: 100. ％ (3 shots, proven fewest)"));
    QVERIFY(r.lines().contains("  best hit rate found: none (no clear is possible: the ammunition (3) is less than "
                               "the 4 shots a clear within 3600 ticks takes)"));
    // The short search is bounded by work, so check says the same every time.
    QCOMPARE(Tool({"check", "KESSEN.TVD"}, TOVARIN_SAMPLE_STAGES).out,
             Tool({"check", "KESSEN.TVD"}, TOVARIN_SAMPLE_STAGES).out);
  }

  // Where only some objects can fall, the plan shown is the one that destroys the most
  // (not the first tried), and its plan file, played by simulate at its default length,
  // destroys as many.
  void showsThePlanThatDestroysTheMost_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("destroyed");
    QTest::newRow("ammunition for two of three") << "solve_some.TVD" << "2 of 3 (with 2 shots), proven: no plan destroys more";
    QTest::newRow("two hit points each, three shots") << "solve_oneoffour.TVD" << "1 of 4 (with 2 shots), proven: no plan destroys more";
  }
  void showsThePlanThatDestroysTheMost() {
    QFETCH(QString, file);
    QFETCH(QString, destroyed);
    QTemporaryDir dir;
    const QString plan = dir.filePath("plan.txt");
    const Run r = Tool({"solve", file, "--plan-out", plan});
    QCOMPARE(r.code, 1);
    QCOMPARE(Field(r, "  most objects destroyed: "), destroyed);
    const Run sim = Tool({"simulate", file, "--plan", plan});
    QCOMPARE(sim.code, 0);
    QCOMPARE(QString::number(sim.lines().filter(": destroyed object ").size()), destroyed.section(' ', 0, 0));
    QCOMPARE(QString::number(sim.lines().filter(": shot slot ").size()), destroyed.section("with ", 1).section(' ', 0, 0));
  }

  // A plan that clears after simulate's default 600 ticks says how long it needs, and
  // simulate plays it that long.
  void aPlanFileCarriesItsTicks() {
    QTemporaryDir dir;
    const QString plan = dir.filePath("plan.txt");
    const Run r = Tool({"solve", "solve_late.TVD", "--plan-out", plan});
    QCOMPARE(r.code, 0);
    QCOMPARE(Field(r, "  cleared on tick "), "701 with 1 shot");
    QFile f(plan);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(f.readAll()).split('\n').contains("--ticks 701"));
    for (const QStringList& ticks : {QStringList{}, QStringList{"--ticks", "10"}}) {
      const Run sim = Tool(QStringList{"simulate", "solve_late.TVD", "--plan", plan} + ticks);
      QCOMPARE(sim.code, 0);
      QCOMPARE(sim.lines().last(), "end: tick 701 cleared");
    }
    // A longer --ticks still counts.
    QCOMPARE(Tool({"simulate", "solve_late.TVD", "--plan", plan, "--ticks", "800"}).lines().last(),
             "end: tick 800 cleared");
  }

  // A still object just beyond the hit radius of every base direction's path, which a
  // direction 33 whole turns away reaches (the turn's rounding rotates the path): solve
  // clears it and check does not call it out of reach.
  void reachesAnObjectOnlyWholeTurnsAway() {
    const Run r = Tool({"solve", "solve_turns.TVD"});
    QCOMPARE(r.code, 0);
    QCOMPARE(Field(r, "  results "), "\"1 発\" \"1 発\" \"100. ％\" \"Perfect\"");
    CheckReplay(TOVARIN_TOOL_FIXTURES, "solve_turns.TVD", r);
    const Run check = Tool({"check", "solve_turns.TVD"});
    QCOMPARE(check.code, 0);
    QVERIFY2(!check.out.contains("never comes within reach"), qPrintable(check.out));
    QVERIFY2(check.lines().contains("  best hit rate found: 100. ％ (1 shot, proven fewest)"), qPrintable(check.out));
  }

  // check's reach warning and solve agree: an object within reach only of a bullet's
  // last place before it leaves play (x = -10 or 410, still in play), or one whose pass
  // drifts and comes within reach only on a later pass, is cleared and not called out of
  // reach; one that drifts in only after the short search's ticks is called out of reach
  // only for the ticks checked.
  void checkAndSolveAgreeOnReach_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("warning");  // empty: none
    QTest::addColumn<QString>("note");
    QTest::newRow("last place before the left bound") << "reach_edge_left.TVD" << QString()
                                                      << "  best hit rate found: 100. ％ (1 shot, proven fewest)";
    QTest::newRow("last place before the right bound") << "reach_edge_right.TVD" << QString()
                                                       << "  best hit rate found: 100. ％ (1 shot, proven fewest)";
    QTest::newRow("drifting in on a later pass") << "reach_drift.TVD" << QString()
                                                 << "  best hit rate found: 100. ％ (1 shot, proven fewest)";
    QTest::newRow("drifting in after the short search")
        << "reach_drift_far.TVD"
        << "reach_drift_far.TVD:7:1: warning: object 1 never comes within reach of a bullet (hit radius 20) in its "
           "first 3600 ticks"
        << "  best hit rate found: none (no clear is possible: object 1 never comes within reach of a bullet in 3600 "
           "ticks)";
  }
  void checkAndSolveAgreeOnReach() {
    QFETCH(QString, file);
    QFETCH(QString, warning);
    QFETCH(QString, note);
    const Run check = Tool({"check", file});
    QCOMPARE(check.code, 0);
    QVERIFY2(check.lines().contains(note), qPrintable(check.out));
    const QStringList reach = check.lines().filter("never comes within reach of a bullet (hit radius");
    QCOMPARE(reach, warning.isEmpty() ? QStringList() : QStringList{warning});
    if (!warning.isEmpty()) return;
    const Run r = Tool({"solve", file});
    QCOMPARE(r.code, 0);
    QCOMPARE(Field(r, "  results "), "\"1 発\" \"1 発\" \"100. ％\" \"A\"");
    CheckReplay(TOVARIN_TOOL_FIXTURES, file, r);
  }

  // The time limit holds whatever the ticks: the tables are built against the clock.
  // The goal is the limit plus half a second; the extra second here is for a machine
  // busy with other work (the benchmark measures the goal itself).
  void keepsItsTimeWhateverTheTicks() {
    QElapsedTimer timer;
    timer.start();
    const Run r = Tool({"solve", "KESSEN.TVD", "--time", "1", "--ticks", "100000"}, TOVARIN_SAMPLE_STAGES);
    const qint64 ms = timer.elapsed();
    QVERIFY2(r.code == 0 || r.code == 1, qPrintable(r.err));
    QVERIFY2(ms < 2500, qPrintable(QString::number(ms) + " ms\n" + r.out));
    QVERIFY2(r.out.contains("the time ran out after ") || r.out.contains("\n  proven"), qPrintable(r.out));
  }

  // With a short --ticks, the reason given uses the same bound as the search.
  void aShortTickLimitAgreesWithItsBound() {
    const Run r = Tool({"solve", "KESSEN.TVD", "--ticks", "60"}, TOVARIN_SAMPLE_STAGES);
    QCOMPARE(r.code, 1);
    const QString why = Field(r, "  proven: no clear is possible: ");
    QVERIFY2(why.startsWith("60 ticks leave room for "), qPrintable(r.out));
    QVERIFY2(why.endsWith(" a clear within them takes"), qPrintable(r.out));
    QVERIFY2(Destroyed(r) > 0, qPrintable(r.out));
    CheckReplay(TOVARIN_SAMPLE_STAGES, "KESSEN.TVD", r);
  }

  void solvesWithinFewerTicks() {
    const Run r = Tool({"solve", "solve_three.TVD", "--ticks", "25"});
    QCOMPARE(r.code, 1);
    QVERIFY(r.lines().contains("  not proven: no shot found that destroys anything"));
  }

  // Stages made up at random (the same ones each run): whatever solve says, simulate
  // plays its plan to it.
  void replaysItsPlansOnGeneratedStages() {
    QTemporaryDir dir;
    QRandomGenerator random(20261213);
    for (int n = 0; n < 8; ++n) {
      const int objects = 1 + random.bounded(4);
      QString text = QString("Generated %1\n%2\n%3\n%4\n%5\n%6\n")
                         .arg(n)
                         .arg(4 + random.bounded(12))
                         .arg(1 + random.bounded(4))
                         .arg(random.bounded(6))
                         .arg(5 + random.bounded(8))
                         .arg(objects);
      for (int i = 0; i < objects; ++i) {
        text += QString("%1,%2,%3,%4\n")
                    .arg(1 + random.bounded(6))
                    .arg(1 + random.bounded(3))
                    .arg(60 + random.bounded(280))
                    .arg(60 + random.bounded(280));
        const int steps = 1 + random.bounded(3);
        for (int j = 0; j < steps; ++j) {
          switch (random.bounded(3)) {
            case 0:
              text += QString("1,%1,%2,0,%3\n").arg(random.bounded(5) - 2).arg(random.bounded(5) - 2).arg(10 + random.bounded(40));
              break;
            case 1:
              text += QString("2,%1,%2,%3,%4\n").arg(random.bounded(81) - 40).arg(random.bounded(81) - 40).arg(random.bounded(13) - 6).arg(10 + random.bounded(60));
              break;
            default:
              text += QString("3,%1,%2,0,%3\n").arg(40 + random.bounded(320)).arg(40 + random.bounded(320)).arg(5 + random.bounded(30));
          }
        }
        text += "4\n";
      }
      text += "A\n90\nB\n70\nC\n50\nD\n30\nE\n";
      const QString name = QString("gen%1.TVD").arg(n);
      QVERIFY(WriteFile(dir.filePath(name), text.toUtf8()));
      const Run r = Tool({"solve", name, "--ticks", "900", "--time", "3"}, dir.path());
      QVERIFY2(r.code == 0 || r.code == 1, qPrintable(name + ": " + r.err));
      QVERIFY2(r.lines().first() == name + (r.code == 0 ? ": cleared" : ": no clear found"), qPrintable(r.out));
      CheckReplay(dir.path(), name, r);
    }
  }

  void readsAPlanFile() {
    QTemporaryDir dir;
    const QString plan = dir.filePath("plan");
    QVERIFY(WriteFile(plan, "# three shots\n\n--hold right:1-17\r\n  --hold space:16-16\nspace:19-19\n--hold space:22-22\n"));
    const Run r = Tool({"simulate", "solve_three.TVD", "--ticks", "32", "--plan", plan});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.lines().mid(r.lines().size() - 2),
             QStringList({"tick 32: results \"3 発\" \"3 発\" \"100. ％\" \"Perfect\"", "end: tick 32 cleared"}));
  }

  void usageErrorsExitWithTwo_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("plan");
    QTest::newRow("solve no file") << QStringList{"solve"} << QString();
    QTest::newRow("solve two files") << QStringList{"solve", "solve_three.TVD", "solve_noammo.TVD"} << QString();
    QTest::newRow("solve ticks 0") << QStringList{"solve", "solve_three.TVD", "--ticks", "0"} << QString();
    QTest::newRow("solve time text") << QStringList{"solve", "solve_three.TVD", "--time", "long"} << QString();
    QTest::newRow("solve unknown option") << QStringList{"solve", "solve_three.TVD", "--hold", "space:1-1"}
                                          << QString();
    QTest::newRow("plan bad key") << QStringList{"simulate", "solve_three.TVD", "--plan"} << "--hold up:1-2\n";
    QTest::newRow("plan other option") << QStringList{"simulate", "solve_three.TVD", "--plan"} << "--frame x.png\n";
    QTest::newRow("plan ticks text") << QStringList{"simulate", "solve_three.TVD", "--plan"} << "--ticks many\n";
  }
  void usageErrorsExitWithTwo() {
    QFETCH(QStringList, args);
    QFETCH(QString, plan);
    QTemporaryDir dir;
    if (!plan.isEmpty()) {
      QVERIFY(WriteFile(dir.filePath("plan"), ("# a plan\n" + plan).toUtf8()));
      args << dir.filePath("plan");
    }
    const Run r = Tool(args);
    QCOMPARE(r.code, 2);
    QCOMPARE(r.out, QString());
    QVERIFY(r.err.startsWith("tovarin-stage: "));
    if (!plan.isEmpty()) QVERIFY2(r.err.contains("plan:2: "), qPrintable(r.err));
  }

  void helpExplainsSolve() {
    const Run r = Tool({"--help"});
    QCOMPARE(r.code, 0);
    for (const char* word : {"solve FILE [--ticks N] [--time SECONDS] [--plan-out PLAN]", "--plan PLAN"})
      QVERIFY2(r.out.contains(word), word);
  }
};

QTEST_GUILESS_MAIN(SolveTest)
#include "solve_test.moc"
