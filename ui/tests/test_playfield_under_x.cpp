// The playfield on a real X server (run through under_xvfb.sh, once for each kind of
// server and setting: see CMakeLists.txt). What the screen shows is read back from the
// server and compared with the frame the stage tool draws on its own for the same stage
// and tick, and, while the game fires, with the game's surface. The road the changes take
// (straight into the window, or Qt's repaint) is checked against the one the row expects.
//
// The row is told by the environment:
//   TOVARIN_EXPECT_ROAD   "straight" or "qt": the road a shown, uncovered playfield takes.
#include <QFile>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPaintEvent>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

#include "ui/fonts/fonts.h"
#include "ui/game_timer.h"
#include "ui/main_window.h"
#include "ui/playfield_widget.h"
#include "ui/tests/firing_window.h"

using namespace tovarin;
using tovarin::uitest::ExpectStraight;
using tovarin::uitest::FiringStage;
using tovarin::uitest::PaintCounter;
using tovarin::uitest::Quiet;

namespace {

// A stage whose objects stand still and whose ammunition has four digits.
const QString kStillStage = QStringLiteral(TOVARIN_TEST_STAGES "/STILL.TVD");

xcb_connection_t* Connection() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// A colour channel of `mask` in a pixel, widened to 8 bits as a screen of that depth shows it.
int Channel(std::uint32_t pixel, std::uint32_t mask) {
  int shift = 0, bits = 0;
  while (!((mask >> shift) & 1u)) ++shift;
  while ((mask >> (shift + bits)) & 1u) ++bits;
  const int v = int((pixel & mask) >> shift);
  return bits >= 8 ? v >> (bits - 8) : (v << (8 - bits)) | (v >> (2 * bits - 8 > 0 ? 2 * bits - 8 : 0));
}

struct Visual {
  std::uint32_t red = 0, green = 0, blue = 0;
  int depth = 0;
};

Visual RootVisual() {
  xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(Connection())).data;
  Visual v;
  v.depth = s->root_depth;
  for (auto d = xcb_screen_allowed_depths_iterator(s); d.rem; xcb_depth_next(&d))
    for (auto t = xcb_depth_visuals_iterator(d.data); t.rem; xcb_visualtype_next(&t))
      if (t.data->visual_id == s->root_visual) {
        v.red = t.data->red_mask;
        v.green = t.data->green_mask;
        v.blue = t.data->blue_mask;
      }
  return v;
}

// What the X server holds for an area of the screen, in device pixels, read with GetImage
// on the root window (so whatever window holds the pixels, they are the ones shown).
QImage ScreenArea(QRect area) {
  xcb_connection_t* c = Connection();
  xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, s->root, std::int16_t(area.x()), std::int16_t(area.y()),
                    std::uint16_t(area.width()), std::uint16_t(area.height()), ~0u),
      nullptr);
  if (!reply) return {};
  const Visual v = RootVisual();
  const std::uint8_t* data = xcb_get_image_data(reply);
  const int length = xcb_get_image_data_length(reply);
  const int bytesPerPixel = v.depth > 16 ? 4 : 2;
  const int stride = length / area.height();
  QImage image(area.size(), QImage::Format_RGB32);
  for (int y = 0; y < area.height(); ++y)
    for (int x = 0; x < area.width(); ++x) {
      const std::uint8_t* p = data + y * stride + x * bytesPerPixel;
      const std::uint32_t pixel = bytesPerPixel == 4 ? std::uint32_t(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24)
                                                     : std::uint32_t(p[0] | p[1] << 8);
      image.setPixel(x, y, qRgb(Channel(pixel, v.red), Channel(pixel, v.green), Channel(pixel, v.blue)));
    }
  std::free(reply);
  return image;
}

// The device pixels of the screen per playfield pixel.
int Scale(const ui::MainWindow& form) { return ui::PlayfieldWidget::WholeScale(form.devicePixelRatio()); }

// Where the window's client area begins on the screen, in device pixels.
QPoint WindowOrigin(const QWidget& window) {
  xcb_connection_t* c = Connection();
  xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, xcb_window_t(window.winId()), s->root, 0, 0), nullptr);
  const QPoint at = r ? QPoint(r->dst_x, r->dst_y) : QPoint();
  std::free(r);
  return at;
}

// What the screen shows for the playfield: at a fractional scale, centred in its area
// from the whole device pixel at or before its corner.
QImage ShownPlayfield(const ui::MainWindow& form) {
  const qreal ratio = form.devicePixelRatio();
  const int k = Scale(form);
  const QPointF corner = QPointF(form.playfield()->mapTo(&form, QPoint(0, 0))) * ratio;
  const QPoint at = WindowOrigin(form) + QPoint(int(std::floor(corner.x())), int(std::floor(corner.y())));
  const int margin = ratio == k ? 0 : (int(std::lround(400 * ratio)) - 400 * k) / 2;
  return ScreenArea(QRect(at + QPoint(margin, margin), QSize(400, 400) * k));
}

// `frame` (the playfield's 400 x 400 pixels) as this screen shows it: each pixel a block
// of whole device pixels, in the colours the screen's depth holds.
QImage OnThisScreen(const QImage& frame, int scale) {
  QImage shown = frame.convertToFormat(QImage::Format_RGB32).scaled(frame.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  const Visual v = RootVisual();
  if (v.depth > 16) return shown;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb c = shown.pixel(x, y);
      // The server keeps the top bits of each channel.
      const auto keep = [](int value, std::uint32_t mask) {
        int bits = 0;
        for (std::uint32_t m = mask; m; m >>= 1) bits += int(m & 1u);
        int shift = 0;
        while (!((mask >> shift) & 1u)) ++shift;
        const std::uint32_t pixel = (std::uint32_t(value) >> (8 - bits)) << shift;
        return Channel(pixel, mask);
      };
      shown.setPixel(x, y, qRgb(keep(qRed(c), v.red), keep(qGreen(c), v.green), keep(qBlue(c), v.blue)));
    }
  return shown;
}

// How many pixels differ, and where the first does, for messages.
QString Difference(const QImage& shown, const QImage& expected) {
  if (shown.size() != expected.size())
    return QStringLiteral("sizes %1x%2 and %3x%4").arg(shown.width()).arg(shown.height()).arg(expected.width()).arg(expected.height());
  int count = 0;
  QPoint first(-1, -1);
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if (shown.pixel(x, y) != expected.pixel(x, y) && count++ == 0) first = QPoint(x, y);
  return QStringLiteral("%1 pixels differ, the first at (%2, %3): shown %4, expected %5")
      .arg(count).arg(first.x()).arg(first.y())
      .arg(count ? shown.pixel(first) : 0u, 8, 16, QChar(u'0'))
      .arg(count ? expected.pixel(first) : 0u, 8, 16, QChar(u'0'));
}

#define COMPARE_SHOWN(form, frame)                                                                 \
  do {                                                                                             \
    const QImage expected_ = OnThisScreen((frame), Scale(form));                                   \
    QTRY_VERIFY2_WITH_TIMEOUT(ShownPlayfield(form) == expected_,                                  \
                              qPrintable(Difference(ShownPlayfield(form), expected_)), 10000);      \
  } while (false)

// The frame the stage tool draws for `stage` after `ticks` ticks.
QImage ToolFrame(const QString& stage, int ticks) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("frame.png"));
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  tool.setProcessEnvironment(environment);
  tool.start(QStringLiteral(TOVARIN_STAGE_TOOL),
             {QStringLiteral("simulate"), stage, QStringLiteral("--ticks"), QString::number(ticks), QStringLiteral("--frame"), out});
  if (!tool.waitForFinished(30000) || tool.exitCode() != 0) {
    qWarning() << "the stage tool failed:" << tool.readAllStandardError();
    return {};
  }
  return QImage(out).convertToFormat(QImage::Format_RGB32);
}

void Show(ui::MainWindow& form) {
  form.Load();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCoreApplication::processEvents();
}

void StartFiring(ui::MainWindow& form) {
  Show(form);
  FiringStage(form.game().state());
  form.game().Shokika();
  form.game().KeyDown(kKeySpace);
  form.game().KeyDown(kKeyLeft);
}

// Opens the still stage as the player does and plays `ticks` ticks with no key down.
void OpenStill(ui::MainWindow& form, int ticks) {
  form.OpenChosenFile(QFile::encodeName(kStillStage));
  QCOMPARE(form.game().state().stageRunning, kTrue);
  for (int t = 0; t < ticks; ++t) form.onTimer1Tick();
  form.playfield()->commitChanges();
  QCoreApplication::processEvents();
}

}  // namespace

class PlayfieldUnderXTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    ui::InstallFontSubstitutes();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs the X11 platform");
    qInfo() << "screen depth" << RootVisual().depth << "device pixel ratio" << qApp->devicePixelRatio()
            << "native windows" << qgetenv("QT_USE_NATIVE_WINDOWS") << "expected road" << qgetenv("TOVARIN_EXPECT_ROAD");
  }

  void init() {
    if (RootVisual().depth < 16 && QTest::currentTestFunction() != QByteArray("aScreenOfFewColoursIsToldOnce"))
      QSKIP("the screen cannot show the playfield (that case has its own test)");
  }

  // On a screen of fewer than 16 bits per pixel: one message, then silence, however
  // many ticks paint.
  void aScreenOfFewColoursIsToldOnce() {
    if (RootVisual().depth >= 16) QSKIP("the screen has 16 bits per pixel or more");
    QStringList messages;
    ui::DialogHooks hooks = Quiet();
    hooks.messageBox = [&messages](QWidget*, const QString& text, int, const QString&) {
      messages << text;
      return mb::AnswerOk;
    };
    ui::MainWindow form(hooks);
    form.Load();
    // The window's first paints warn once each (Qt cannot paint there at all); what
    // counts is that the ticks add nothing.
    QTest::qWait(500);
    static int painterWarnings;
    painterWarnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
      if (m.contains(QLatin1String("QPainter"))) ++painterWarnings;
    });
    FiringStage(form.game().state());
    form.game().Shokika();
    form.game().KeyDown(kKeySpace);
    for (int t = 0; t < 100; ++t) {
      form.onTimer1Tick();
      QCoreApplication::processEvents();
    }
    qInstallMessageHandler(previous);
    QCOMPARE(messages.size(), qsizetype(1));
    QVERIFY(messages[0].contains(QStringLiteral("16 ビット")));
    QVERIFY2(painterWarnings == 0, qPrintable(QStringLiteral("%1 painter warnings while ticking").arg(painterWarnings)));
    QVERIFY(!form.playfield()->putsStraight());
  }

  // The label after a load as well as the sprites: the window against the tool's frame.
  // By tick 60 the bullet slots never fired (at (0, 0), heading right at 6 pixels a tick,
  // erased every tick as the game's rules have it) have cut white rings into the top of
  // the label; the tool draws the very same.
  void aLoadedStageLooksAsTheToolDrawsIt() {
    ui::MainWindow form(Quiet());
    Show(form);
    // A load moves no bullet slot back, so the tool's ticks are all the window played.
    int played = 0;
    for (const int ticks : {0, 3, 57}) {
      OpenStill(form, ticks);
      played += ticks;
      const QImage frame = ToolFrame(kStillStage, played);
      QVERIFY(!frame.isNull());
      COMPARE_SHOWN(form, frame);
      QCOMPARE(form.playfield()->putsStraight(), ExpectStraight());
    }
  }

  // The road log names a road only for a window that shows the playfield: nothing for
  // changes committed before the window is first shown (a game started on a stage ticks
  // before its window is exposed), one line once it is shown, and the same line again
  // when it is shown after being hidden; never a line for the hidden window.
  void theRoadIsSaidOnlyForAShownWindow() {
    static QStringList roads;
    roads.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
          if (qstrcmp(context.category, "tovarin.road") == 0) roads << message;
        });
    QLoggingCategory::setFilterRules(QStringLiteral("tovarin.road=true"));
    const auto restore = qScopeGuard([previous] {
      QLoggingCategory::setFilterRules(QString());
      qInstallMessageHandler(previous);
    });
    ui::MainWindow form(Quiet());
    form.surface().DrawBullet(100, 100);
    form.playfield()->commitChanges();
    QVERIFY2(roads.isEmpty(), qPrintable(roads.join(u'\n')));
    Show(form);
    form.surface().EraseBullet(100, 100, kWhite);
    form.playfield()->commitChanges();
    QCOMPARE(roads.size(), qsizetype(1));
    form.hide();
    QCoreApplication::processEvents();
    form.surface().DrawBullet(120, 100);
    form.playfield()->commitChanges();
    QCOMPARE(roads.size(), qsizetype(1));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.surface().EraseBullet(120, 100, kWhite);
    form.playfield()->commitChanges();
    QCOMPARE(roads.size(), qsizetype(2));
    QCOMPARE(roads[1], roads[0]);
  }

  // A native window made for the playfield once it is shown (as winId() does) takes the
  // puts from then on: the screen keeps following the game.
  void aPlayfieldGivenItsOwnWindowStillShowsTheGame() {
    ui::MainWindow form(Quiet());
    Show(form);
    form.surface().DrawBullet(100, 100);
    form.playfield()->commitChanges();  // the road is taken for the window as it was
    QCOMPARE(form.playfield()->putsStraight(), ExpectStraight());
    form.surface().EraseBullet(100, 100, kWhite);
    (void)form.playfield()->winId();
    QVERIFY(form.playfield()->internalWinId());
    QCoreApplication::processEvents();
    OpenStill(form, 2);
    COMPARE_SHOWN(form, ToolFrame(kStillStage, 2));
    QCOMPARE(form.playfield()->putsStraight(), ExpectStraight());
    // And while the game fires.
    FiringStage(form.game().state());
    form.game().Shokika();
    form.game().KeyDown(kKeySpace);
    for (int t = 0; t < 40; ++t) form.onTimer1Tick();
    COMPARE_SHOWN(form, form.surface().image());
  }

  // A widget stacked on the playfield keeps its pixels: the changes under it go through
  // Qt's repaint, which paints the widget over them.
  void aWidgetOverThePlayfieldIsNotPaintedOver() {
    if (qApp->devicePixelRatio() != ui::PlayfieldWidget::WholeScale(qApp->devicePixelRatio()))
      QSKIP("at a fractional scale the widget and the centred playfield do not share coordinates");
    ui::MainWindow form(Quiet());
    StartFiring(form);
    auto* cover = new QLabel(form.playfield());
    cover->setAutoFillBackground(true);
    QPalette red;
    red.setColor(QPalette::Window, QColor(255, 0, 0));
    cover->setPalette(red);
    cover->setGeometry(150, 150, 100, 100);
    cover->show();
    for (int t = 0; t < 40; ++t) form.onTimer1Tick();
    QVERIFY(!form.playfield()->putsStraight());
    QImage expected = form.surface().image().copy();
    for (int y = 150; y < 250; ++y)
      for (int x = 150; x < 250; ++x) expected.setPixel(x, y, qRgb(255, 0, 0));
    COMPARE_SHOWN(form, expected);
    delete cover;
    for (int t = 0; t < 5; ++t) form.onTimer1Tick();
    COMPARE_SHOWN(form, form.surface().image());
    QCOMPARE(form.playfield()->putsStraight(), ExpectStraight());
  }

  void ticksReachTheWindow() {
    ui::MainWindow form(Quiet());
    StartFiring(form);
    PaintCounter counter;
    form.playfield()->installEventFilter(&counter);
    for (int t = 0; t < 120; ++t) {
      form.onTimer1Tick();
      QVERIFY(form.playfield()->pendingChanges().empty());
      if (t % 40 == 39) COMPARE_SHOWN(form, form.surface().image());
    }
    QCOMPARE(form.playfield()->putsStraight(), ExpectStraight());
    QCoreApplication::processEvents();
    // On the straight road the window got every change without a repaint through Qt.
    if (ExpectStraight()) QCOMPARE(counter.paints, 0);
    QVERIFY(form.game().state().shotsFired.number() > 10);
  }

  void anUncoveredPlayfieldShowsTheSurface() {
    // The window system forgets what lay under another window; when it asks for the area
    // again it must get the surface as it is now, not what Qt last painted.
    ui::MainWindow form(Quiet());
    StartFiring(form);
    for (int t = 0; t < 10; ++t) form.onTimer1Tick();
    QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    cover.setAutoFillBackground(true);
    QPalette black;
    black.setColor(QPalette::Window, Qt::black);
    cover.setPalette(black);
    const QPoint at = form.playfield()->mapToGlobal(QPoint(0, 0));
    cover.setGeometry(at.x() + 20, at.y() + 20, 360, 360);
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    for (int t = 0; t < 60; ++t) {
      form.onTimer1Tick();
      QCoreApplication::processEvents();
    }
    cover.hide();
    COMPARE_SHOWN(form, form.surface().image());
    // Playing on afterwards stays exact.
    for (int t = 0; t < 30; ++t) form.onTimer1Tick();
    COMPARE_SHOWN(form, form.surface().image());
  }

  void theTimerPaintsWhileAModalWindowIsOpen() {
    // The game's own clock keeps playing under a message box, and the window keeps up.
    ui::MainWindow form(Quiet());
    StartFiring(form);
    int ticks = 0;
    QObject::connect(form.timer1(), &ui::GameTimer::tick, &form, [&ticks] { ++ticks; });
    form.timer1()->start();
    QDialog modal(&form);
    modal.resize(120, 60);
    QTimer::singleShot(500, &modal, &QDialog::accept);
    modal.exec();
    QVERIFY(ticks > 10);
    form.timer1()->stop();
    QCoreApplication::processEvents();
    COMPARE_SHOWN(form, form.surface().image());
  }
};

QTEST_MAIN(PlayfieldUnderXTest)
#include "test_playfield_under_x.moc"
