// The help viewer: opens our help file, follows its own anchors, opens nothing else.
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/help_viewer.h"

using namespace tovarin::ui;

namespace {

// Every anchor name the viewer's document knows.
QSet<QString> AnchorsOf(const QTextDocument* doc) {
  QSet<QString> names;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      for (const QString& name : it.fragment().charFormat().anchorNames()) names.insert(name);
  return names;
}

}  // namespace

// Records any attempt to open a URL outside the program.
class UrlSpy : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  void open(const QUrl& url) { opened << url; }
};

class HelpViewerTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir tmp_;
  QString helpPath_;
  UrlSpy spy_;

 private slots:
  void initTestCase() {
    for (const char* scheme : {"http", "https", "file", "mailto"}) QDesktopServices::setUrlHandler(scheme, &spy_, "open");
    QVERIFY(tmp_.isValid());
    helpPath_ = tmp_.filePath("Tovarin.hlp");
    QFile file(helpPath_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray filler;
    for (int i = 0; i < 200; ++i) filler += "<p>行 " + QByteArray::number(i) + "</p>\n";
    file.write("<html><head><meta charset=\"utf-8\"></head><body>"
               "<h1><a name=\"contents\"></a>目次</h1>"
               "<a href=\"#far\">遠くの節へ</a> <a href=\"http://example.com/\">外</a> "
               "<a href=\"other.html\">別のファイル</a> <a href=\"file:///etc/hostname\">絶対パス</a>\n" +
               filler + "<h2><a name=\"far\"></a>遠くの節</h2>" + filler + "</body></html>");
  }

  void cleanupTestCase() {
    for (const char* scheme : {"http", "https", "file", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
  }

  void opensTheFileAndFollowsItsAnchors() {
    HelpViewer* viewer = OpenHelpViewer(nullptr, helpPath_);
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->windowTitle(), QString("Tovarin v1.0 ヘルプ"));
    QTextBrowser* browser = viewer->Browser();
    QVERIFY(browser->toPlainText().contains("遠くの節"));  // UTF-8 read as such
    QCOMPARE(browser->source().toLocalFile(), QFileInfo(helpPath_).absoluteFilePath());
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QCOMPARE(browser->verticalScrollBar()->value(), 0);

    emit browser->anchorClicked(QUrl("#far"));
    QCOMPARE(browser->source().fragment(), QString("far"));
    QVERIFY(browser->verticalScrollBar()->value() > 0);
    QVERIFY(browser->isBackwardAvailable());

    // Back and the contents button.
    browser->backward();
    QCOMPARE(browser->source().fragment(), QString());
    emit browser->anchorClicked(QUrl("#far"));
    QTest::mouseClick(viewer->findChild<QPushButton*>("contentsButton"), Qt::LeftButton);
    QCOMPARE(browser->source().fragment(), QString("contents"));
    QVERIFY(browser->verticalScrollBar()->value() < 20);  // the heading's own margin at most

    // A second request shows the same window rather than another one.
    QCOMPARE(OpenHelpViewer(nullptr, helpPath_), viewer);
    viewer->close();
  }

  void nothingOutsideTheHelpIsOpened() {
    HelpViewer* viewer = OpenHelpViewer(nullptr, helpPath_);
    QVERIFY(viewer);
    QTextBrowser* browser = viewer->Browser();
    const QString text = browser->toPlainText();
    for (const char* link : {"http://example.com/", "other.html", "file:///etc/hostname", "mailto:a@example.com"}) {
      QVERIFY2(!viewer->IsInsideHelp(QUrl(link)), link);
      emit browser->anchorClicked(QUrl(link));
      QCOMPARE(browser->source().toLocalFile(), QFileInfo(helpPath_).absoluteFilePath());
      QCOMPARE(browser->toPlainText(), text);
    }
    QVERIFY(viewer->IsInsideHelp(QUrl("#far")));
    QUrl sameFile = QUrl::fromLocalFile(helpPath_);
    sameFile.setFragment("far");
    QVERIFY(viewer->IsInsideHelp(sameFile));
    QVERIFY(!browser->openLinks());
    QVERIFY(!browser->openExternalLinks());
    QCoreApplication::processEvents();
    QVERIFY(spy_.opened.isEmpty());
    viewer->close();
  }

  void aMissingFileIsReported() {
    QString message;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      message = box->text();
      box->accept();
    });
    QCOMPARE(OpenHelpViewer(nullptr, tmp_.filePath("nothing.hlp")), static_cast<HelpViewer*>(nullptr));
    QCOMPARE(message, QString("ヘルプファイルが見つかりません。"));
  }

  // A long line in an example wraps at the window's edge: at its opening size the
  // viewer shows no horizontal scroll bar, on our file or on one with wide examples.
  void opensWithoutAHorizontalScrollBar() {
    QTemporaryDir dir;
    const QString wide = dir.filePath("Tovarin.hlp");
    QFile file(wide);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html><head><meta charset=\"utf-8\"></head><body><p>例</p><pre>" + QByteArray(400, 'x') +
               "</pre><pre>" + QString(120, QChar(0x5F3E)).toUtf8() + "</pre><pre>" +
               QByteArray("MYSTAGE.TVD:10:3: ") .repeated(20) + "</pre></body></html>");
    file.close();
    for (const QString& path : {QStringLiteral(TOVARIN_HELP_FILE_PATH), wide}) {
      HelpViewer* viewer = OpenHelpViewer(nullptr, path);
      QVERIFY(viewer);
      QVERIFY(QTest::qWaitForWindowExposed(viewer));
      QApplication::processEvents();
      QTextBrowser* browser = viewer->Browser();
      QVERIFY2(browser->horizontalScrollBar()->maximum() == 0, qPrintable(path));
      QVERIFY2(!browser->horizontalScrollBar()->isVisible(), qPrintable(path));
      QVERIFY(browser->document()->idealWidth() <= browser->viewport()->width());
      viewer->close();
      QApplication::processEvents();
    }
  }

  // The help file we ship: its contents links all lead somewhere, and it covers the messages.
  void theShippedHelpFile() {
    QFile file(QStringLiteral(TOVARIN_HELP_FILE_PATH));
    QVERIFY2(file.open(QIODevice::ReadOnly), TOVARIN_HELP_FILE_PATH);
    const QString html = QString::fromUtf8(file.readAll());
    for (const char* needed : {"ファイルがオープンできません", "タイトル、弾数、オブジェクト数が変です",
                               "番目のオブジェクトデータが異常です", "Shift-JIS", "UTF-8", "CR LF", "練習ステージ",
                               "修行が必要です", "<a name=\"contents\">"})
      QVERIFY2(html.contains(QString::fromUtf8(needed)), needed);

    HelpViewer* viewer = OpenHelpViewer(nullptr, QStringLiteral(TOVARIN_HELP_FILE_PATH));
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QTextBrowser* browser = viewer->Browser();
    const QSet<QString> anchors = AnchorsOf(browser->document());
    const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    int links = 0;
    for (auto it = href.globalMatch(html); it.hasNext();) {
      const QString target = it.next().captured(1);
      QVERIFY2(target.startsWith('#'), qPrintable(target));  // no links out of the help
      QVERIFY2(anchors.contains(target.mid(1)), qPrintable(target));
      ++links;
    }
    QVERIFY(links >= 15);
    // A link near the end of the contents moves the view down.
    emit browser->anchorClicked(QUrl("#errors"));
    QCOMPARE(browser->source().fragment(), QString("errors"));
    QVERIFY(browser->verticalScrollBar()->value() > 0);
    viewer->close();
  }

  // The help reads without sideways scrolling: examples are kept short, tables wrap.
  void theShippedHelpNeedsNoSidewaysScrolling() {
    QFile file(QStringLiteral(TOVARIN_HELP_FILE_PATH));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // The whole help, the stage tool's section included.
    QVERIFY(html.contains(QStringLiteral("<h2><a name=\"tool\">")));

    // Every example line fits about 60 columns, a full-width character counting two.
    const QRegularExpression pre(QStringLiteral("<pre>([\\s\\S]*?)</pre>"));
    int blocks = 0;
    for (auto it = pre.globalMatch(html); it.hasNext(); ++blocks) {
      for (const QString& line : it.next().captured(1).split(u'\n')) {
        int columns = 0;
        for (const QChar c : line) columns += c.unicode() >= 0x1100 ? 2 : 1;
        QVERIFY2(columns <= 60, qPrintable(line));
      }
    }
    QVERIFY(blocks >= 5);

    const QString path = tmp_.filePath("shipped.hlp");
    QFile copy(path);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(html.toUtf8());
    copy.close();
    HelpViewer* viewer = OpenHelpViewer(nullptr, path);
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QTextBrowser* browser = viewer->Browser();
    // The laid-out page is no wider than the window shows: nothing to scroll sideways to.
    QVERIFY2(browser->document()->size().width() <= browser->viewport()->width(),
             qPrintable(QString::number(browser->document()->size().width())));
    QVERIFY(browser->verticalScrollBar()->maximum() > 0);
    viewer->close();
  }
};

QTEST_MAIN(HelpViewerTest)
#include "help_viewer_tests.moc"
