// Message boxes built from style values: buttons, icon, default, answers, details.
#include <QAbstractButton>
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>
#include <QtTest>
#include <functional>

#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/tests/key_strokes.h"

using namespace tovarin::ui;
using Answers = QList<int>;
Q_DECLARE_METATYPE(QMessageBox::Icon)

namespace {

// The buttons of a box as their answer codes, in ascending order (the platform
// decides the order in which they are shown).
Answers AnswersOf(QMessageBox& box) {
  Answers answers;
  for (QAbstractButton* b : box.buttons()) answers << b->property("tovarinAnswer").toInt();
  std::sort(answers.begin(), answers.end());
  return answers;
}

int AnswerOf(QAbstractButton* b) { return b ? b->property("tovarinAnswer").toInt() : 0; }

// Runs ShowMessageBox and acts on the box once it is open.
int ShowAndAct(int style, const std::function<void(QMessageBox*)>& act, const QString& details = {}) {
  bool acted = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box);
    act(box);
    acted = true;
  });
  const int answer = ShowMessageBox(nullptr, "本文", style, details);
  if (!acted) return -1;
  return answer;
}

// The key releases that reach any widget of a dialog past the application's filters.
class ReleasesSeen : public QObject {
 public:
  explicit ReleasesSeen(QWidget* dialog) {
    dialog->installEventFilter(this);
    for (QWidget* w : dialog->findChildren<QWidget*>()) w->installEventFilter(this);
  }
  QList<int> keys;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease) keys << static_cast<QKeyEvent*>(event)->key();
    return false;
  }
};

// The widgets that had the focus: at the start, then after each press or repeat of a key.
QList<QWidget*> FocusAfterEachPress(QWidget* dialog, Qt::Key key, int repeats, tovarin::ui::test::RepeatStyle style) {
  using namespace tovarin::ui::test;
  QList<QWidget*> focus{QApplication::focusWidget()};
  Send(dialog, true, key, false, Clock() += 200);
  focus << QApplication::focusWidget();
  for (int i = 0; i < repeats; ++i) {
    Repeats(dialog, key, 1, style, false);
    focus << QApplication::focusWidget();
  }
  Send(dialog, false, key, false, Clock() += 40);
  return focus;
}

}  // namespace

class MessageBoxTest : public QObject {
  Q_OBJECT

 private slots:
  // The program loads Qt's own Japanese texts at start-up; the details toggle is one of them.
  void initTestCase() {
    auto* qtTexts = new QTranslator(this);
    QVERIFY(qtTexts->load(QLocale(QLocale::Japanese), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(qtTexts);
  }

  void styleMapping_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<Answers>("buttons");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<int>("defaultAnswer");
    QTest::addColumn<int>("escapeAnswer");
    QTest::newRow("0 OK, no icon") << 0 << Answers{1} << QMessageBox::NoIcon << 1 << 1;
    QTest::newRow("64 OK, information") << 64 << Answers{1} << QMessageBox::Information << 1 << 1;
    QTest::newRow("4 Yes No") << 4 << Answers{6, 7} << QMessageBox::NoIcon << 6 << 7;
    QTest::newRow("260 Yes No, No default") << 260 << Answers{6, 7} << QMessageBox::NoIcon << 7 << 7;
    QTest::newRow("324 quit confirmation") << 324 << Answers{6, 7} << QMessageBox::Information << 7 << 7;
    QTest::newRow("1 OK Cancel") << 1 << Answers{1, 2} << QMessageBox::NoIcon << 1 << 2;
    QTest::newRow("547 Yes No Cancel, third default, question") << 547 << Answers{2, 6, 7} << QMessageBox::Question << 2 << 2;
    QTest::newRow("48 warning") << 48 << Answers{1} << QMessageBox::Warning << 1 << 1;
    QTest::newRow("16 critical") << 16 << Answers{1} << QMessageBox::Critical << 1 << 1;
    QTest::newRow("256 with one button keeps it default") << 256 << Answers{1} << QMessageBox::NoIcon << 1 << 1;
    QTest::newRow("5 Retry Cancel") << 5 << Answers{2, 4} << QMessageBox::NoIcon << 4 << 2;
  }
  void styleMapping() {
    QFETCH(int, style);
    QFETCH(Answers, buttons);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(int, defaultAnswer);
    QFETCH(int, escapeAnswer);
    auto box = MakeMessageBox(nullptr, "終了しますか？", style);
    QCOMPARE(box->windowTitle(), QString("Tovarin v1.0"));
    QCOMPARE(box->text(), QString("終了しますか？"));
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(AnswersOf(*box), buttons);
    QCOMPARE(box->icon(), icon);
    QCOMPARE(AnswerOf(box->defaultButton()), defaultAnswer);
    QCOMPARE(AnswerOf(box->escapeButton()), escapeAnswer);
    QVERIFY(box->detailedText().isEmpty());
  }

  void buttonsSpeakJapanese() {
    auto box = MakeMessageBox(nullptr, "x", 3);
    QStringList texts;
    for (QAbstractButton* b : box->buttons()) texts << b->text();
    texts.sort();
    QStringList expected{"はい(&Y)", "いいえ(&N)", "キャンセル"};
    expected.sort();
    QCOMPARE(texts, expected);
  }

  void textIsPlain() {
    auto box = MakeMessageBox(nullptr, "<b>ステージ</b> & <i>x</i>", 0);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->text(), QString("<b>ステージ</b> & <i>x</i>"));
  }

  void enterAnswersTheDefault_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("answer");
    QTest::newRow("OK only") << 0 << 1;
    QTest::newRow("information") << 64 << 1;
    QTest::newRow("Yes No") << 4 << 6;
    QTest::newRow("quit confirmation answers No") << 324 << 7;
  }
  void enterAnswersTheDefault() {
    QFETCH(int, style);
    QFETCH(int, answer);
    QCOMPARE(ShowAndAct(style, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }), answer);
  }

  void clickedButtonsAnswer() {
    const auto click = [](const QString& text) {
      return [text](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons())
          if (b->text() == text) QTest::mouseClick(b, Qt::LeftButton);
      };
    };
    QCOMPARE(ShowAndAct(324, click("はい(&Y)")), 6);
    QCOMPARE(ShowAndAct(324, click("いいえ(&N)")), 7);
    QCOMPARE(ShowAndAct(0, click("OK")), 1);
    QCOMPARE(ShowAndAct(324, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }), 7);
    QCOMPARE(ShowAndAct(64, [](QMessageBox* box) { box->close(); }), 1);
  }

  void detailsGoIntoADetailsSection() {
    const QString details = "ファイル: /home/a/stage.TVD\n3 行目 2 番目の項目: 数値が範囲外です (300)";
    QString seenDetails, seenText, toggleText;
    const int answer = ShowAndAct(
        0,
        [&](QMessageBox* box) {
          seenDetails = box->detailedText();
          seenText = box->text();
          for (QPushButton* b : box->findChildren<QPushButton*>())
            if (b->text().contains("詳細")) toggleText = b->text();
          QTest::keyClick(box, Qt::Key_Return);
        },
        details);
    QCOMPARE(answer, 1);
    QCOMPARE(seenText, QString("本文"));
    QCOMPARE(seenDetails, details);
    QCOMPARE(toggleText, QString("詳細を表示..."));
  }

  // A key held since before the box opened does nothing in it, neither its repeats nor
  // its release; a key pressed while it is open answers, repeats and all.
  void heldKeys_data() {
    using tovarin::ui::test::RepeatStyle;
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("key");
    QTest::addColumn<RepeatStyle>("repeats");
    QTest::addColumn<int>("freshKey");  // the key then pressed while it is open
    QTest::addColumn<int>("answer");
    for (const auto& [name, repeats] : tovarin::ui::test::kRepeatStyles) {
      const QString row = QString::fromLatin1(name) + ", ";
      QTest::newRow(qPrintable(row + "OK, space")) << 64 << int(Qt::Key_Space) << repeats << int(Qt::Key_Space) << 1;
      QTest::newRow(qPrintable(row + "OK, Return")) << 0 << int(Qt::Key_Return) << repeats << int(Qt::Key_Return) << 1;
      QTest::newRow(qPrintable(row + "Yes No, Return")) << 324 << int(Qt::Key_Return) << repeats << int(Qt::Key_Return) << 7;
      QTest::newRow(qPrintable(row + "Yes No, Y (the Yes mnemonic)")) << 324 << int(Qt::Key_Y) << repeats << int(Qt::Key_Y) << 6;
      QTest::newRow(qPrintable(row + "Yes No, space then N")) << 4 << int(Qt::Key_Space) << repeats << int(Qt::Key_N) << 7;
    }
  }
  void heldKeys() {
    QFETCH(int, style);
    QFETCH(int, key);
    QFETCH(tovarin::ui::test::RepeatStyle, repeats);
    QFETCH(int, freshKey);
    QFETCH(int, answer);
    std::unique_ptr<QMessageBox> box = MakeMessageBox(nullptr, "本文", style);
    box->show();
    QVERIFY(QTest::qWaitForWindowActive(box.get()));
    tovarin::ui::test::Repeats(box.get(), Qt::Key(key), 5, repeats, true);
    QTest::qWait(200);  // a mnemonic clicks after a short flash
    QVERIFY2(box->isVisible(), "a key held from before closed the box");
    QVERIFY(box->clickedButton() == nullptr);
    // Repeats without a new press still do nothing.
    tovarin::ui::test::Repeats(box.get(), Qt::Key(key), 2, repeats, false);
    QVERIFY(box->isVisible());
    tovarin::ui::test::Stroke(box.get(), Qt::Key(freshKey), 3);
    QTRY_VERIFY2(!box->isVisible(), "a key pressed in the open box did not answer it");
    QCOMPARE(AnswerCode(*box), answer);
  }

  // Held through the clear, a key's release still does nothing after a key pressed in the
  // box was let go, though each event is built where the one before it was.
  void aHeldReleaseInTheSamePlaceStaysHeld_data() {
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("fresh");  // not taken by the focused button: passed on to the box
    QTest::newRow("space held, A pressed") << int(Qt::Key_Space) << int(Qt::Key_A);
    QTest::newRow("space held, Shift pressed") << int(Qt::Key_Space) << int(Qt::Key_Shift);
    QTest::newRow("Return held, A pressed") << int(Qt::Key_Return) << int(Qt::Key_A);
  }
  void aHeldReleaseInTheSamePlaceStaysHeld() {
    using namespace tovarin::ui::test;
    QFETCH(int, held);
    QFETCH(int, fresh);
    std::unique_ptr<QMessageBox> box = MakeMessageBox(nullptr, "敵は全滅しました", 0);
    box->show();
    QVERIFY(QTest::qWaitForWindowActive(box.get()));
    const ReleasesSeen seen(box.get());
    const Qt::Key h = Qt::Key(held), f = Qt::Key(fresh);
    ulong& ms = Clock();
    SendInOnePlace(box.get(), {{false, h, true, ms += 40},  // the held key's repeats
                               {true, h, true, ms},
                               {true, f, false, ms += 30},  // a stroke in the box
                               {false, f, false, ms += 60},
                               {false, h, false, ms += 50}});  // the held key let go
    QVERIFY2(seen.keys.contains(fresh), "the fresh key's release did not reach the box");
    QVERIFY2(!seen.keys.contains(held), "the held key's release reached the box");
    QVERIFY(box->isVisible());
    QVERIFY(box->clickedButton() == nullptr);
  }

  // A key pressed while the box is open repeats as usual: Tab held moves the focus on at
  // each repeat, round the buttons and back.
  void tabPressedInTheBoxRepeats_data() { tovarin::ui::test::RepeatStyleRows(); }
  void tabPressedInTheBoxRepeats() {
    QFETCH(tovarin::ui::test::RepeatStyle, repeats);
    std::unique_ptr<QMessageBox> box = MakeMessageBox(nullptr, "本文", 3);  // Yes, No, Cancel
    box->show();
    QVERIFY(QTest::qWaitForWindowActive(box.get()));
    const QList<QWidget*> focus = FocusAfterEachPress(box.get(), Qt::Key_Tab, 3, repeats);
    QCOMPARE(QSet<QWidget*>(focus.begin(), focus.begin() + 3).size(), 3);  // a new button at each step
    QCOMPARE(focus[3], focus[0]);                                          // and round again
    QVERIFY(box->isVisible());
  }

  // A key the focused button does not take goes on to the box itself: that is still the
  // release of a fresh stroke, so the same key pressed again at once works (the test's
  // strokes all come at the same instant, as scripted input does).
  void aKeyPassedOnToTheBoxStaysFresh() {
    auto answerAfterTabs = [](int tabs) {
      std::unique_ptr<QMessageBox> box = MakeMessageBox(nullptr, "本文", 4);
      box->show();
      if (!QTest::qWaitForWindowActive(box.get())) return -1;
      for (int i = 0; i < tabs; ++i) QTest::keyClick(tovarin::ui::test::KeyTarget(box.get()), Qt::Key_Tab);
      QTest::keyClick(tovarin::ui::test::KeyTarget(box.get()), Qt::Key_Return);
      if (!QTest::qWaitFor([&] { return !box->isVisible(); }, 2000)) return -2;
      return AnswerCode(*box);
    };
    const int start = answerAfterTabs(0);
    QVERIFY(start == 6 || start == 7);
    QCOMPARE(answerAfterTabs(1), start == 6 ? 7 : 6);
    QCOMPARE(answerAfterTabs(2), start);
  }
};

QTEST_MAIN(MessageBoxTest)
#include "message_box_tests.moc"
