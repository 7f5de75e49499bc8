// The About box Form3 and the stage-clear dialog Form4 against their design.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "ui/dialogs/about_box.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/results_dialog.h"
#include "ui/dialogs/tests/key_strokes.h"
#include "ui/fonts/fonts.h"

using namespace tovarin::ui;

namespace {

const QString kGothic = QString::fromUtf8(kGothicFamily);
const QString kMincho = QString::fromUtf8(kMinchoFamily);

// One expected label per row. A pixels value of 0 or less skips the pixel-size check, as Label2
// does, whose size is tested on its own. The opaque field is compared with autoFillBackground.
struct LabelRow {
  const char* name;
  QRect box;
  QString text;
  QString family;
  int pixels;
  bool bold, italic;
  Qt::Alignment horizontal;
  QColor textColor;
  bool opaque;
};

// Looks the label up by object name. A failed QVERIFY2 only returns from this helper, so a missing
// label never gets dereferenced, while the calling loop goes on to the next row.
void CheckLabel(QDialog& d, const LabelRow& row) {
  auto* label = d.findChild<QLabel*>(row.name);
  QVERIFY2(label, row.name);
  QCOMPARE(label->geometry(), row.box);
  QCOMPARE(label->text(), row.text);
  QCOMPARE(label->textFormat(), Qt::PlainText);
  QCOMPARE(label->font().family(), row.family);
  // Skipped for rows with pixels 0 or below, whose font size may vary.
  if (row.pixels > 0) QCOMPARE(label->font().pixelSize(), row.pixels);
  QCOMPARE(label->font().bold(), row.bold);
  QCOMPARE(label->font().italic(), row.italic);
  // Only the horizontal bits are compared, so any vertical alignment flag the label carries does
  // not matter.
  QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, row.horizontal);
  QCOMPARE(label->palette().color(QPalette::WindowText), row.textColor);
  QCOMPARE(label->autoFillBackground(), row.opaque);
}

// Equal size, minimumSize and maximumSize make the frame fixed at the client size. The type bits
// must be exactly Dialog, with close and system-menu hints on and neither minimize nor maximize.
void CheckFrame(QDialog& d, const char* name, const QString& caption, QSize client, QPoint pos) {
  QCOMPARE(d.objectName(), QString(name));
  QCOMPARE(d.windowTitle(), caption);
  QCOMPARE(d.size(), client);
  QCOMPARE(d.minimumSize(), client);
  QCOMPARE(d.maximumSize(), client);
  QCOMPARE(d.pos(), pos);
  const Qt::WindowFlags flags = d.windowFlags();
  // WindowType_Mask strips the hint bits so only the window type itself is compared.
  QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  QVERIFY(flags & Qt::WindowSystemMenuHint);
  QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

// The OK button must be the default button, which is what lets Enter press it. It must also be the
// only push button in the dialog.
void CheckOkButton(QDialog& d, QRect box) {
  auto* ok = d.findChild<QPushButton*>("Command1");
  QVERIFY(ok);
  QCOMPARE(ok->geometry(), box);
  QCOMPARE(ok->text(), QString("OK"));
  QCOMPARE(ok->font().family(), kGothic);
  QCOMPARE(ok->font().pixelSize(), 16);
  QVERIFY(ok->isDefault());
  QCOMPARE(d.findChildren<QPushButton*>().size(), 1);  // no cancel button
}

// Checks the LineWidget's own endpoints, width and colour, then samples the grabbed dialog at
// every 16th column over every row of the box. For {8, 120, 313, 2}, x runs 8, 24 … 312, giving 20
// columns × 2 rows = 40 pixels that must be exactly the line colour.
void CheckLine(QDialog& d, QPoint from, QPoint to, int width, QColor color, QRect box) {
  auto* line = d.findChild<LineWidget*>("Line1");
  QVERIFY(line);
  QCOMPARE(line->From(), from);
  QCOMPARE(line->To(), to);
  QCOMPARE(line->LineWidth(), width);
  QCOMPARE(line->Color(), color);
  QCOMPARE(line->geometry(), box);
  const QImage image = d.grab().toImage();
  for (int x = box.left(); x <= box.right(); x += 16)
    for (int y = box.top(); y <= box.bottom(); ++y) QCOMPARE(image.pixelColor(x, y), color);
}

// Grabs the whole widget afresh on each call, so each sample sees the current paint.
QColor PixelAt(QWidget& w, QPoint p) { return w.grab().toImage().pixelColor(p); }

}  // namespace

class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before all slots, so every font-family comparison below sees the substituted
  // families.
  void initTestCase() { InstallFontSubstitutes(); }

  void aboutBoxLayout() {
    AboutBox d;
    CheckFrame(d, "Form3", "Tovarin v1.0 について", {329, 226}, {149, 106});
    // The About box keeps the application's default window colour rather than setting its own.
    const QColor face = QApplication::palette().color(QPalette::Window);
    QCOMPARE(d.palette().color(QPalette::Window), face);
    // Label2 has pixels 0, so its size is bounded below instead. Label3 expects the credit
    // followed by one newline.
    const LabelRow rows[] = {
        {"Label1", {8, 8, 313, 25}, "ステージ作成可能シューティング", kGothic, 19, true, false, Qt::AlignHCenter,
         d.palette().color(QPalette::WindowText), true},
        {"Label2", {96, 48, 217, 57}, "Tovarin v1.0", kMincho, 0, true, true, Qt::AlignLeft, QColor(128, 0, 128), true},
        {"Label3", {136, 128, 177, 49}, QString::fromUtf8(kCreditLine) + "\n", kGothic, 16, false, false, Qt::AlignLeft,
         d.palette().color(QPalette::WindowText), true},
    };
    for (const LabelRow& row : rows) CheckLabel(d, row);

    // The title keeps the design's size where it fits and shrinks only as far as it must.
    auto* title = d.findChild<QLabel*>("Label2");
    // The title's pixel size must lie between 30 and 48 and its text must fit the 217-pixel-wide
    // box.
    QVERIFY(title->font().pixelSize() <= 48);
    QVERIFY(title->font().pixelSize() >= 30);
    QVERIFY(QFontMetrics(title->font()).horizontalAdvance(title->text()) <= 217);
    QFont larger = title->font();
    larger.setPixelSize(larger.pixelSize() + 1);
    // If the size is below 48, one pixel more must overflow: at 40, for example, the 41-pixel text
    // must measure over 217, proving 40 is the largest size that fits.
    if (title->font().pixelSize() < 48) QVERIFY(QFontMetrics(larger).horizontalAdvance(title->text()) > 217);

    // The credit fits the first line of its box, leaving the second blank.
    auto* credit = d.findChild<QLabel*>("Label3");
    // The credit is measured without its trailing newline, which takes the second line of the
    // 49-pixel-high box.
    QVERIFY(QFontMetrics(credit->font()).horizontalAdvance(QString::fromUtf8(kCreditLine)) <= credit->width());

    auto* image = d.findChild<QLabel*>("Image1");
    QVERIFY(image);
    QCOMPARE(image->geometry(), QRect(16, 48, 65, 65));
    QCOMPARE(image->frameShape(), QFrame::Box);
    QCOMPARE(image->lineWidth(), 1);
    // The night-sky picture, a 32 × 32 blue square with yellow moon and stars, fills the
    // box inside the border, enlarged by nearest neighbour: every pixel on screen is one
    // of the picture's own, none a blend of two.
    const QImage source = NightSkyPicture().toImage();
    QCOMPARE(source.size(), QSize(32, 32));
    const QRect inside = image->contentsRect();
    // A 65 × 65 box less a 1-pixel frame leaves a 63 × 63 contents area starting at (1, 1).
    QCOMPARE(inside, QRect(1, 1, 63, 63));
    // Only the image label is grabbed, so the coordinates are relative to it.
    const QImage shown = image->grab().toImage();
    int blue = 0, yellow = 0;
    for (int y = 0; y < inside.height(); ++y)
      for (int x = 0; x < inside.width(); ++x) {
        const QColor c = shown.pixelColor(inside.x() + x, inside.y() + y);
        // Any blended colour from smooth scaling fails here, and the message carries the offending
        // colour's name.
        QVERIFY2(c == QColor(0, 0, 255) || c == QColor(255, 255, 0), qPrintable(c.name()));
        blue += c == QColor(0, 0, 255);
        yellow += c == QColor(255, 255, 0);
      }
    // Over half of the 3969 pixels (integer 1984) must be blue, and more than 80 yellow, so a
    // blank or wrong picture fails.
    QVERIFY(blue > 63 * 63 / 2);
    QVERIFY(yellow > 80);

    CheckLine(d, {8, 120}, {320, 120}, 2, QColor(255, 255, 0), {8, 120, 313, 2});
    CheckOkButton(d, {112, 192, 97, 25});
  }

  void resultsDialogLayout() {
    ResultsDialog d;
    CheckFrame(d, "Form4", "ステージクリア！！", {311, 235}, {168, 113});
    // A green window colour only shows if autoFillBackground is on, which the next line checks.
    QCOMPARE(d.palette().color(QPalette::Window), QColor(0, 255, 0));
    QVERIFY(d.autoFillBackground());
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    // The Label3 value labels stay empty until SetTexts is called. Of them, only Label3_2 is bold,
    // and Label4 is the only opaque label.
    const LabelRow rows[] = {
        {"Label1", {0, 8, 313, 41}, "ステージクリア!!", kGothic, 37, true, true, Qt::AlignHCenter, QColor(0, 0, 255), false},
        {"Label2_0", {8, 56, 145, 25}, "最低必要発射数", kGothic, 19, false, false, Qt::AlignHCenter, text, false},
        {"Label3_0", {168, 56, 129, 25}, "", kGothic, 19, false, false, Qt::AlignLeft, text, false},
        {"Label2_1", {8, 80, 145, 25}, "発射数", kGothic, 19, false, false, Qt::AlignHCenter, text, false},
        {"Label3_1", {168, 80, 129, 25}, "", kGothic, 19, false, false, Qt::AlignLeft, text, false},
        {"Label2_2", {8, 112, 145, 25}, "命中率", kGothic, 19, false, false, Qt::AlignHCenter, text, false},
        {"Label3_2", {168, 112, 129, 25}, "", kGothic, 19, true, false, Qt::AlignLeft, text, false},
        {"Label4", {16, 136, 281, 57}, "", kGothic, 19, false, false, Qt::AlignHCenter, text, true},
    };
    for (const LabelRow& row : rows) CheckLabel(d, row);
    CheckLine(d, {8, 104}, {296, 104}, 1, QColor(0, 0, 0), {8, 104, 289, 1});
    CheckOkButton(d, {104, 200, 97, 25});

    // Green shows through every label but the rating box, which is button-face grey.
    const QColor green(0, 255, 0);
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    // If the button face were green, the rating-box samples below could not tell the two apart.
    QVERIFY(buttonFace != green);
    for (const char* name : {"Label1", "Label2_0", "Label3_0", "Label2_1", "Label3_1", "Label2_2", "Label3_2"}) {
      const QRect box = d.findChild<QLabel*>(name)->geometry();
      // A point one pixel in from the bottom-left corner lies inside each transparent label, so it
      // must show the dialog's green.
      QCOMPARE(PixelAt(d, box.bottomLeft() + QPoint(1, -1)), green);
    }
    const QRect rating = d.findChild<QLabel*>("Label4")->geometry();
    // Two opposite inset corners of Label4 must both be the opaque button face.
    QCOMPARE(PixelAt(d, rating.topLeft() + QPoint(1, 1)), buttonFace);
    QCOMPARE(PixelAt(d, rating.bottomRight() - QPoint(1, 1)), buttonFace);
  }

  void resultsAreShownAsPlainTextInFixedBoxes() {
    ResultsDialog d;
    const std::string longRating =
        "とても長い評価のメッセージはラベルの枠の中で折り返され、枠そのものは大きくならない。<b>太字</b>にもならない。"
        "さらに続けて三行目に届くほどの長さにする。";
    // SetTexts fills Label3_0, Label3_1, Label3_2 and Label4 in that order, as the expected rows
    // below show.
    d.SetTexts({"12 発", "15 発", "80. ％", longRating});
    const struct {
      const char* name;
      QString text;
    } rows[] = {{"Label3_0", "12 発"}, {"Label3_1", "15 発"}, {"Label3_2", "80. ％"},
                {"Label4", QString::fromStdString(longRating)}};
    for (const auto& row : rows) QCOMPARE(d.findChild<QLabel*>(row.name)->text(), row.text);
    auto* rating = d.findChild<QLabel*>("Label4");
    // The "<b>" in the rating must stay literal text, which plain-text format keeps.
    QCOMPARE(rating->textFormat(), Qt::PlainText);
    QVERIFY(rating->wordWrap());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Even after showing with word wrap, the three-line rating must not grow the label or the
    // dialog.
    QCOMPARE(rating->size(), QSize(281, 57));
    QCOMPARE(d.size(), QSize(311, 235));
  }

  // Enter presses OK, Esc does nothing, the close box counts as OK; for both dialogs.
  void keysAndCloseBox_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("closes");
    for (const char* dialog : {"about", "results"}) {
      QTest::newRow(qPrintable(QString(dialog) + " Enter")) << dialog << "enter" << true;
      QTest::newRow(qPrintable(QString(dialog) + " keypad Enter")) << dialog << "keypad" << true;
      QTest::newRow(qPrintable(QString(dialog) + " Esc")) << dialog << "esc" << false;
      QTest::newRow(qPrintable(QString(dialog) + " close box")) << dialog << "close" << true;
      QTest::newRow(qPrintable(QString(dialog) + " OK click")) << dialog << "click" << true;
    }
  }
  void keysAndCloseBox() {
    QFETCH(QString, dialog);
    QFETCH(QString, action);
    QFETCH(bool, closes);
    std::unique_ptr<QDialog> d;
    if (dialog == "about")
      d = std::make_unique<AboutBox>();
    else
      d = std::make_unique<ResultsDialog>();
    d->show();
    // Waiting for activation makes the focus widget real before keys are sent to it.
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    // Focus starts on OK, so keys go to the button itself.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->findChild<QPushButton*>("Command1")));
    if (action == "enter")
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    else if (action == "keypad")
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    else if (action == "esc")
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else if (action == "close")
      d->close();
    else
      QTest::mouseClick(d->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    // The result is checked only when the dialog closed, since after Esc it stays open with no
    // result set.
    QCOMPARE(!d->isVisible(), closes);
    if (closes) QCOMPARE(d->result(), int(QDialog::Accepted));
  }

  // A key held since before the dialog opened does nothing in it, neither its repeats
  // nor its release; a key pressed while it is open works, repeats and all.
  void heldKeys_data() {
    // Rows are 2 dialogs × every repeat style × 3 key cases.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("key");
    QTest::addColumn<test::RepeatStyle>("repeats");
    QTest::addColumn<int>("freshKey");  // the key then pressed while it is open
    for (const char* dialog : {"about", "results"})
      for (const auto& [name, style] : test::kRepeatStyles) {
        const QString row = QString::fromLatin1(dialog) + ", " + name;
        QTest::newRow(qPrintable(row + ", space")) << dialog << int(Qt::Key_Space) << style << int(Qt::Key_Space);
        QTest::newRow(qPrintable(row + ", Return")) << dialog << int(Qt::Key_Return) << style << int(Qt::Key_Return);
        QTest::newRow(qPrintable(row + ", space then Return")) << dialog << int(Qt::Key_Space) << style << int(Qt::Key_Return);
      }
  }
  void heldKeys() {
    QFETCH(QString, dialog);
    QFETCH(int, key);
    QFETCH(test::RepeatStyle, repeats);
    QFETCH(int, freshKey);
    std::unique_ptr<QDialog> d;
    if (dialog == "about")
      d = std::make_unique<AboutBox>();
    else
      d = std::make_unique<ResultsDialog>();
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    // These repeats reach the dialog with no press it has seen, standing for a key held before it
    // opened, so the dialog must stay open.
    test::Repeats(d.get(), Qt::Key(key), 5, repeats, true);
    QVERIFY2(d->isVisible(), "a key held from before closed the dialog");
    // Repeats without a new press still do nothing.
    test::Repeats(d.get(), Qt::Key(key), 2, repeats, false);
    QVERIFY(d->isVisible());
    // A full stroke of the fresh key, pressed inside the open dialog, must close it as Accepted.
    test::Stroke(d.get(), Qt::Key(freshKey), 3);
    QVERIFY2(!d->isVisible(), "a key pressed in the open dialog did not close it");
    QCOMPARE(d->result(), int(QDialog::Accepted));
  }

  void everyShowingIsAFreshDialog() {
    QStringList seen;
    // The zero timer is queued before the blocking show call, so it fires inside the modal loop.
    // There it records the shown counts and rating, then presses Return to end the loop.
    const auto closeWhenOpen = [&] {
      QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<ResultsDialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        seen << d->findChild<QLabel*>("Label3_1")->text() + "|" + d->findChild<QLabel*>("Label4")->text();
        QTest::keyClick(d, Qt::Key_Return);
      });
    };
    closeWhenOpen();
    ShowResultsDialog(nullptr, {"3 発", "4 発", "75. ％", "まずまず"});
    closeWhenOpen();
    // The empty rating in this second call must show as empty, not as the earlier "まずまず", so the
    // second showing uses a new dialog.
    ShowResultsDialog(nullptr, {"3 発", "9 発", "33.3 ％", ""});
    QCOMPARE(seen, (QStringList{"4 発|まずまず", "9 発|"}));
    // Once closed, no Form4 window may remain among the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(w->objectName() != "Form4");  // unloaded

    bool aboutShown = false;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
      QVERIFY(d);
      aboutShown = true;
      d->close();
    });
    ShowAboutBox(nullptr);
    // Set inside the modal loop, so the About box really was modal when the timer ran.
    QVERIFY(aboutShown);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }
};

// Creates the application object and runs the private slots in declaration order.
QTEST_MAIN(DialogsTest)
#include "about_results_tests.moc"
