// The look and language of the whole program: the UI font, Qt's own texts in
// Japanese, buttons without pictures, while the fonts the windows are designed
// with stay as they are.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>
#include <memory>

#include "ui/desktop_look.h"
#include "ui/desktop_style.h"
#include "ui/dialogs/about_box.h"
#include "ui/dialogs/help_viewer.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/results_dialog.h"
#include "ui/fonts/fonts.h"
#include "ui/main_window.h"

using namespace tovarin;

namespace {

// The texts of the context menu Qt gives a text browser, as a player sees them.
QStringList ContextMenuTexts(QWidget* parent) {
  auto* browser = new QTextBrowser(parent);
  browser->setPlainText(QStringLiteral("テキスト"));
  browser->selectAll();
  std::unique_ptr<QMenu> menu(browser->createStandardContextMenu());
  QStringList texts;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) texts << a->text();
  return texts;
}

// A platform style as some desktops have it: green and red pictures on OK, Yes, No...
class PicturesOnButtonsStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override {
    if (icon >= SP_DialogOkButton && icon <= SP_DialogNoButton) {
      QPixmap dot(16, 16);
      dot.fill(Qt::green);
      return QIcon(dot);
    }
    return QProxyStyle::standardIcon(icon, option, widget);
  }
};

void ExpectNoPictures(QWidget* window) {
  const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
  QVERIFY(!buttons.isEmpty());
  for (QAbstractButton* b : buttons) {
    if (!b->isVisibleTo(window)) continue;  // QMessageBox's hidden details toggle and the like
    QVERIFY2(b->icon().isNull(), qPrintable(window->objectName() + u' ' + b->text()));
  }
}

}  // namespace

class DesktopLookTest : public QObject {
  Q_OBJECT
 private slots:
  // Before the setup: the look the program must not keep.
  void missingTranslationsLeaveEnglish() {
    QTemporaryDir empty;
    QVERIFY(!ui::InstallQtTranslations(empty.path() + QStringLiteral("/nowhere")));
    QVERIFY(!ui::InstallQtTranslations(empty.path()));
    QWidget parent;
    const QStringList texts = ContextMenuTexts(&parent);
    QVERIFY2(texts.filter(QRegularExpression(QStringLiteral("^&Copy(\\t|$)"))).size() == 1, qPrintable(texts.join(u'|')));
    QCOMPARE(QDialogButtonBox(QDialogButtonBox::Close).button(QDialogButtonBox::Close)->text(),
             QStringLiteral("Close"));
    // A message box still works, in English.
    std::unique_ptr<QMessageBox> message = ui::MakeMessageBox(nullptr, QStringLiteral("x"), 0, QStringLiteral("d"));
    QCOMPARE(message->buttons().size(), 2);  // OK and the details toggle
  }

  void setUp() { ui::SetUpDesktopLook(); }

  void uiFontIsTheProportionalGothicAt12Pixels() {
    const QFont font = QApplication::font();
    QCOMPARE(font.pixelSize(), ui::kUiFontPixels);
    const QFontInfo info(font);
    QCOMPARE(info.family(), QStringLiteral("IPAPGothic"));
    QCOMPARE(info.pixelSize(), 12);
    QVERIFY(!info.fixedPitch());
    const QFontMetrics m(font);
    QVERIFY(m.horizontalAdvance(QStringLiteral("!")) < m.horizontalAdvance(QStringLiteral("W")));
    QVERIFY(m.horizontalAdvance(QStringLiteral("ィ")) < m.horizontalAdvance(QStringLiteral("フ")));

    // The menus and the message boxes get it.
    ui::MainWindow form;
    QCOMPARE(QFontInfo(form.menuBar()->font()).family(), QStringLiteral("IPAPGothic"));
    QCOMPARE(form.menuBar()->font().pixelSize(), 12);
    QMenu* file = form.menuBar()->actions().value(0)->menu();
    QCOMPARE(QFontInfo(file->font()).family(), QStringLiteral("IPAPGothic"));
    QCOMPARE(file->font().pixelSize(), 12);
    std::unique_ptr<QMessageBox> box = ui::MakeMessageBox(nullptr, QStringLiteral("弾が尽きた!!"), 64);
    for (QWidget* w : box->findChildren<QWidget*>()) {
      if (qobject_cast<QLabel*>(w) && !static_cast<QLabel*>(w)->pixmap().isNull()) continue;
      QCOMPARE(w->font().pixelSize(), 12);
      QCOMPARE(QFontInfo(w->font()).family(), QStringLiteral("IPAPGothic"));
    }
  }

  // The fonts the windows are designed with are set on their controls and stay.
  void designFontsAreUnchanged() {
    ui::AboutBox about;
    struct Case {
      QWidget* window;
      const char* name;
      QString family;
      int pixels;
      bool bold, italic;
    };
    ui::ResultsDialog results;
    const QString gothic = QStringLiteral("IPAPGothic"), mincho = QStringLiteral("IPAPMincho");
    const Case cases[] = {
        {&about, "Label1", gothic, 19, true, false},      {&about, "Label3", gothic, 16, false, false},
        {&about, "Command1", gothic, 16, false, false},   {&results, "Label1", gothic, 37, true, true},
        {&results, "Label4", gothic, 19, false, false},   {&results, "Command1", gothic, 16, false, false},
    };
    for (const Case& c : cases) {
      auto* w = c.window->findChild<QWidget*>(QString::fromLatin1(c.name));
      QVERIFY2(w, c.name);
      const QFontInfo info(w->font());
      QCOMPARE(info.family(), c.family);
      QCOMPARE(w->font().pixelSize(), c.pixels);
      QCOMPARE(info.bold(), c.bold);
      QCOMPARE(info.italic(), c.italic);
    }
    auto* title = about.findChild<QLabel*>(QStringLiteral("Label2"));
    QCOMPARE(QFontInfo(title->font()).family(), mincho);
    QVERIFY(title->font().bold() && title->font().italic());
    QVERIFY(title->font().pixelSize() > 12);
  }

  void qtTextsAreJapanese() {
    QWidget parent;
    const QStringList texts = ContextMenuTexts(&parent);
    QVERIFY2(!texts.contains(QStringLiteral("&Copy")), qPrintable(texts.join(u'|')));
    QVERIFY2(texts.join(u'|').contains(QStringLiteral("コピー")), qPrintable(texts.join(u'|')));
    QVERIFY2(texts.join(u'|').contains(QStringLiteral("すべてを選択")), qPrintable(texts.join(u'|')));
    QCOMPARE(QDialogButtonBox(QDialogButtonBox::Close).button(QDialogButtonBox::Close)->text(),
             QStringLiteral("閉じる"));
    // The message box's details toggle comes from Qt's own file now.
    std::unique_ptr<QMessageBox> box = ui::MakeMessageBox(nullptr, QStringLiteral("x"), 0, QStringLiteral("d"));
    for (QAbstractButton* b : box->buttons())
      if (box->buttonRole(b) == QMessageBox::ActionRole) QVERIFY2(!b->text().contains(u'D'), qPrintable(b->text()));
  }

  // Decided in the style, whatever the platform's own style would do: here one that
  // puts a picture on every standard button.
  void noButtonCarriesAPicture() {
    QVERIFY(qobject_cast<ui::DesktopStyle*>(QApplication::style()));
    QApplication::setStyle(new ui::DesktopStyle(new PicturesOnButtonsStyle));
    {
      QDialogButtonBox plain(QDialogButtonBox::Ok);
      QApplication::setStyle(new PicturesOnButtonsStyle);
      QDialogButtonBox pictures(QDialogButtonBox::Ok);
      QVERIFY(!pictures.button(QDialogButtonBox::Ok)->icon().isNull());  // the fault this test is for
      QApplication::setStyle(new ui::DesktopStyle(new PicturesOnButtonsStyle));
      QVERIFY(plain.button(QDialogButtonBox::Ok)->icon().isNull());
    }
    for (int style : {0, 1, 2, 3, 4, 5, 16, 32, 48, 64, 324}) {
      std::unique_ptr<QMessageBox> box = ui::MakeMessageBox(nullptr, QStringLiteral("終了しますか？"), style);
      box->setObjectName(QStringLiteral("style %1").arg(style));
      box->show();
      ExpectNoPictures(box.get());
      // The icon the style value asks for stays.
      if ((style & 0x70) == 64) QVERIFY(!box->iconPixmap().isNull());
    }
    QDialogButtonBox standard(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                              QDialogButtonBox::No | QDialogButtonBox::Help | QDialogButtonBox::Close);
    standard.setObjectName(QStringLiteral("buttonBox"));
    ExpectNoPictures(&standard);
    ui::AboutBox about;
    ExpectNoPictures(&about);
    ui::ResultsDialog results;
    ExpectNoPictures(&results);
    ui::HelpViewer help(QStringLiteral(TOVARIN_GAME_DIR "/Tovarin.hlp"));
    help.setObjectName(QStringLiteral("help"));
    ExpectNoPictures(&help);
    QApplication::setStyle(new ui::DesktopStyle);
  }
};

QTEST_MAIN(DesktopLookTest)
#include "test_desktop_look.moc"
