// Which presenter shows the playfield, and when it is replaced: what the choice rests on
// (the window shown, widgets stacked over the playfield, a native window of its own, a
// straight road that failed for a window, the switch), and the road log's lines. The
// straight road's presenter is a stand-in that records what it is asked, so this runs on
// Qt's offscreen platform; the real roads on real servers are test_playfield_under_x and
// test_playfield_under_weston.
#include <QLabel>
#include <QLoggingCategory>
#include <QtTest>
#include <memory>
#include <vector>

#include "ui/fonts/fonts.h"
#include "ui/playfield_surface.h"
#include "ui/road_chooser.h"

using namespace tovarin::ui;

namespace {

QStringList roadLines;

void KeepRoadLines(QtMsgType, const QMessageLogContext& context, const QString& message) {
  if (context.category && QByteArray(context.category) == "tovarin.road") roadLines << message;
}

struct Record {
  int made = 0;
  int alive = 0;
  int shows = 0;
  int asides = 0;
  std::vector<QRect> lastTiles;
};

class StandIn final : public PlayfieldPresenter {
 public:
  StandIn(Record& record, const void* target) : record_(record), target_(target) { ++record_.alive; }
  ~StandIn() override { --record_.alive; }
  Road road() const override { return Road::kX11; }
  const void* target() const override { return target_; }
  void show(std::span<const QRect> tiles) override {
    ++record_.shows;
    record_.lastTiles.assign(tiles.begin(), tiles.end());
  }
  void stepAside() override { ++record_.asides; }

 private:
  Record& record_;
  const void* target_;
};

// Makes stand-ins for the host's native window, or fails with `failure` when it is set.
RoadChooser::StraightMaker Maker(Record& record, const char* const& failure) {
  return [&record, &failure](Road, QWidget& host, const char** whyNot) -> std::unique_ptr<PlayfieldPresenter> {
    ++record.made;
    if (failure) {
      *whyNot = failure;
      return nullptr;
    }
    return std::make_unique<StandIn>(record, reinterpret_cast<const void*>(host.internalWinId()));
  };
}

QString X11Line(const QWidget& host, const char* why) {
  return QString::asprintf("X11 road: put through shared memory into window 0x%lx (%s)",
                           static_cast<unsigned long>(host.internalWinId()), why);
}

const QRect kTiles[] = {QRect(0, 0, 16, 16), QRect(32, 48, 64, 16)};

// A window holding the playfield at its corner, with room beside it.
struct Scene {
  PlayfieldSurface surface;
  QWidget window;
  QWidget* playfield = new QWidget(&window);
  Record record;
  const char* failure = nullptr;
  RoadChooser chooser{*playfield, surface, WindowSystem::kX11, Maker(record, failure)};

  Scene() {
    window.resize(600, 450);
    playfield->setGeometry(0, 0, 400, 400);
    roadLines.clear();
  }
  bool show() {
    window.show();
    return QTest::qWaitForWindowExposed(&window);
  }
  bool present() { return chooser.present(kTiles); }
  Road road() const { return chooser.presenter()->road(); }
};

}  // namespace

class RoadChooserTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    InstallFontSubstitutes();
    QLoggingCategory::setFilterRules(QStringLiteral("tovarin.road=true"));
    qInstallMessageHandler(KeepRoadLines);
  }

  // Stacked over the playfield, a widget keeps its pixels only through Qt's repaint: the
  // straight presenter steps aside for as long as it is there, and is taken again after.
  void aWidgetOverThePlayfieldReplacesThePresenterWhileItIsThere_data() {
    QTest::addColumn<bool>("child");  // a child of the playfield, else a sibling after it
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("covers");
    QTest::newRow("a child of the playfield") << true << QRect(150, 150, 100, 100) << true;
    QTest::newRow("a later sibling over a corner") << false << QRect(390, 390, 50, 50) << true;
    QTest::newRow("a later sibling beside it") << false << QRect(420, 0, 100, 100) << false;
  }

  void aWidgetOverThePlayfieldReplacesThePresenterWhileItIsThere() {
    QFETCH(bool, child);
    QFETCH(QRect, place);
    QFETCH(bool, covers);
    Scene s;
    QVERIFY(s.show());
    QVERIFY(s.present());
    QCOMPARE(s.road(), Road::kX11);
    const PlayfieldPresenter* straight = s.chooser.presenter();
    QVERIFY(s.record.lastTiles == std::vector<QRect>(std::begin(kTiles), std::end(kTiles)));
    const QString x11 = X11Line(s.window, "the playfield's nearest native parent");
    QCOMPARE(roadLines, QStringList{x11});

    auto* cover = new QLabel(child ? s.playfield : &s.window);
    cover->setGeometry(place);
    cover->show();
    for (int t = 0; t < 3; ++t) QCOMPARE(s.present(), !covers);
    QCOMPARE(s.road(), covers ? Road::kQt : Road::kX11);
    QCOMPARE(s.record.asides, covers ? 1 : 0);
    QCOMPARE(s.record.shows, covers ? 1 : 4);
    QStringList expected{x11};
    if (covers) expected << QStringLiteral("Qt's repaint: a widget lies over the playfield");
    QCOMPARE(roadLines, expected);

    delete cover;
    QVERIFY(s.present());
    QCOMPARE(s.chooser.presenter(), straight);
    QCOMPARE(s.record.made, 1);
    if (covers) expected << x11;
    QCOMPARE(roadLines, expected);
  }

  // The road is said once the window is exposed, and again when it is shown anew; nothing
  // is said while it is not shown.
  void theRoadIsSaidOnceShownAndAgainWhenShownAnew() {
    Scene s;
    QVERIFY(!s.present());
    QCOMPARE(s.road(), Road::kQt);
    QCOMPARE(s.record.made, 0);
    QVERIFY(roadLines.isEmpty());
    QVERIFY(s.show());
    QVERIFY(s.present() && s.present());
    const QString x11 = X11Line(s.window, "the playfield's nearest native parent");
    QCOMPARE(roadLines, QStringList{x11});
    s.window.hide();
    QTRY_VERIFY(!s.window.windowHandle()->isExposed());
    QVERIFY(!s.present());
    QCOMPARE(roadLines, QStringList{x11});
    QVERIFY(s.show());
    QVERIFY(s.present());
    QCOMPARE(roadLines, (QStringList{x11, x11}));
    // The X window is the same: its presenter served it all along.
    QCOMPARE(s.record.made, 1);
  }

  // A straight road that could not be set up for a window stays closed for that window
  // (however the reasons to leave it come and go) and is tried for a new one.
  void aRoadThatFailedIsTriedAgainOnlyForAnotherWindow() {
    Scene s;
    s.failure = "no shared memory here";
    QVERIFY(s.show());
    for (int t = 0; t < 3; ++t) QVERIFY(!s.present());
    QCOMPARE(s.record.made, 1);
    QStringList expected{QStringLiteral("Qt's repaint: no shared memory here")};
    QCOMPARE(roadLines, expected);
    auto* cover = new QLabel(s.playfield);
    cover->setGeometry(0, 0, 10, 10);
    cover->show();
    QVERIFY(!s.present());
    delete cover;
    QVERIFY(!s.present());
    QCOMPARE(s.record.made, 1);
    expected << QStringLiteral("Qt's repaint: a widget lies over the playfield")
             << QStringLiteral("Qt's repaint: no shared memory here");
    QCOMPARE(roadLines, expected);

    // A native window of the playfield's own is a new window: tried, and this time it works.
    s.failure = nullptr;
    (void)s.playfield->winId();
    QVERIFY(s.playfield->internalWinId());
    QVERIFY(s.present());
    QCOMPARE(s.record.made, 2);
    QCOMPARE(s.record.alive, 1);
    expected << X11Line(*s.playfield, "the playfield's own window");
    QCOMPARE(roadLines, expected);
  }

  // A presenter made for a window serves that window only: given a native window of its
  // own, the playfield gets a presenter for it, and the one before is let go.
  void aNewNativeWindowGetsANewPresenter() {
    Scene s;
    QVERIFY(s.show());
    QVERIFY(s.present());
    QCOMPARE(s.chooser.presenter()->target(), reinterpret_cast<const void*>(s.window.internalWinId()));
    (void)s.playfield->winId();
    QVERIFY(s.present());
    QCOMPARE(s.chooser.presenter()->target(), reinterpret_cast<const void*>(s.playfield->internalWinId()));
    QCOMPARE(s.record.made, 2);
    QCOMPARE(s.record.alive, 1);
  }

  // The switch, and a window system with no straight road, keep Qt's repaint, said once
  // the window is shown (nothing is said for a window not shown yet), and only then.
  void qtsRepaintWhereTheStraightRoadIsNotTaken_data() {
    QTest::addColumn<int>("system");
    QTest::addColumn<QByteArray>("switchValue");
    QTest::addColumn<QString>("line");  // empty: the straight road is taken
    const int x11 = int(WindowSystem::kX11), other = int(WindowSystem::kOther);
    QTest::newRow("switched off") << x11 << QByteArray("1")
                                  << QStringLiteral("Qt's repaint: the X11 road is turned off by TOVARIN_NO_X11_ROAD");
    QTest::newRow("switch at 0") << x11 << QByteArray("0") << QString();
    QTest::newRow("switch empty") << x11 << QByteArray() << QString();
    QTest::newRow("neither X11 nor Wayland")
        << other << QByteArray() << QStringLiteral("Qt's repaint: the window system is neither X11 nor Wayland");
  }

  void qtsRepaintWhereTheStraightRoadIsNotTaken() {
    QFETCH(int, system);
    QFETCH(QByteArray, switchValue);
    QFETCH(QString, line);
    qputenv(kNoX11RoadVariable, switchValue);
    PlayfieldSurface surface;
    QWidget playfield;
    playfield.resize(400, 400);
    Record record;
    const char* failure = nullptr;
    RoadChooser chooser(playfield, surface, WindowSystem(system), Maker(record, failure));
    qunsetenv(kNoX11RoadVariable);
    roadLines.clear();
    QVERIFY(!chooser.present(kTiles));
    QCOMPARE(roadLines, QStringList());
    playfield.show();
    QVERIFY(QTest::qWaitForWindowExposed(&playfield));
    QCOMPARE(chooser.present(kTiles), line.isEmpty());
    QCOMPARE(record.made, line.isEmpty() ? 1 : 0);
    if (!line.isEmpty()) QCOMPARE(roadLines, QStringList{line});
  }
};

QTEST_MAIN(RoadChooserTest)
#include "test_road_chooser.moc"
