// Form2 on a folder tree of its own: layout, lists, the outcome protocol.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <unistd.h>

#include "ui/dialogs/chooser_dialog.h"
#include "ui/fonts/fonts.h"

using tovarin::ChooserTags;
using tovarin::chooser::ChooserDialog;
using tovarin::chooser::FolderList;
using tovarin::chooser::Volume;

namespace {

QStringList Texts(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

QListWidgetItem* Find(QListWidget* list, const QString& text) {
  const auto items = list->findItems(text, Qt::MatchExactly);
  return items.isEmpty() ? nullptr : items.first();
}

void Touch(const QString& path) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
}

void DoubleClick(QListWidget* list, QListWidgetItem* item) {
  QVERIFY(item != nullptr);
  list->scrollToItem(item);
  // As a real double-click arrives: a press and release, then the double-click.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

}  // namespace

class ChooserTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir tmp_;
  QString root_, prog_, other_;
  QList<Volume> volumes_;

  struct Parts {
    FolderList* dir1;
    QComboBox* drive1;
    QListWidget* file1;
    QPushButton* ok;
    QPushButton* cancel;
  };
  static Parts PartsOf(ChooserDialog& d) {
    return {d.findChild<FolderList*>("Dir1"), d.findChild<QComboBox*>("Drive1"), d.findChild<QListWidget*>("File1"),
            d.findChild<QPushButton*>("Command1"), d.findChild<QPushButton*>("Command2")};
  }

 private slots:
  void initTestCase() {
    tovarin::ui::InstallFontSubstitutes();
    QVERIFY(tmp_.isValid());
    root_ = QDir::cleanPath(tmp_.path());
    prog_ = root_ + "/prog";
    other_ = root_ + "/other";
    QDir dir(root_);
    for (const char* sub : {"prog/sub/deeper", "prog/Beta", "prog/.secret", "other/stages"}) QVERIFY(dir.mkpath(sub));
    for (const char* file : {"prog/stage.tvd", "prog/STAGE.TVD", "prog/a.TvD", "prog/notes.txt", "prog/stage.tvd.bak",
                             "prog/.hidden.tvd", "prog/sub/inner.tvd", "other/far.TVD"})
      Touch(root_ + "/" + file);
    QVERIFY(dir.mkdir("prog/folder.tvd"));  // a folder is never a stage file
    volumes_ = {{root_, "TEMP"}, {other_, "OTHER"}};
  }

  void layoutAndLook() {
    ChooserTags tags;
    ChooserDialog d(prog_, tags, volumes_);
    const Parts p = PartsOf(d);
    QVERIFY(p.dir1 && p.drive1 && p.file1 && p.ok && p.cancel);
    QCOMPARE(d.objectName(), QString("Form2"));
    QCOMPARE(d.windowTitle(), QString("ファイル選択"));
    QCOMPARE(d.size(), QSize(452, 264));
    QCOMPARE(d.minimumSize(), d.maximumSize());
    QCOMPARE(d.pos(), QPoint(114, 138));
    const Qt::WindowFlags flags = d.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);

    const struct {
      QWidget* w;
      QRect box;
      int pixels;
    } table[] = {{p.dir1, {168, 8, 185, 206}, 15},
                 {p.drive1, {168, 224, 185, 23}, 15},
                 {p.file1, {8, 8, 153, 244}, 15},
                 {p.ok, {360, 24, 81, 41}, 19},
                 {p.cancel, {360, 72, 81, 41}, 19}};
    for (const auto& row : table) {
      QCOMPARE(row.w->geometry(), row.box);
      QCOMPARE(row.w->font().family(), QString("ＭＳ Ｐゴシック"));
      QCOMPARE(row.w->font().pixelSize(), row.pixels);
      QVERIFY(!row.w->font().bold());
      QVERIFY(!row.w->font().italic());
    }
    QCOMPARE(p.ok->text(), QString("ＯＫ"));
    QCOMPARE(p.cancel->text(), QString("ｷｬﾝｾﾙ"));
    QVERIFY(p.ok->isDefault());
    QVERIFY(!p.cancel->isDefault());

    // Tab order Dir1, Drive1, File1, Command1, Command2, and back to Dir1.
    QWidget* order[] = {p.dir1, p.drive1, p.file1, p.ok, p.cancel, p.dir1};
    for (int i = 0; i + 1 < 6; ++i) {
      QWidget* next = order[i]->nextInFocusChain();
      while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
      QCOMPARE(next, order[i + 1]);
    }

    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.dir1));
  }

  void listsOpenOnTheProgramFolder() {
    ChooserTags tags;
    ChooserDialog d(prog_ + "/", tags, volumes_);
    const Parts p = PartsOf(d);
    QCOMPARE(d.DirPath(), prog_);
    QCOMPARE(d.FilePath(), prog_);
    QCOMPARE(d.DriveRoot(), root_);
    QCOMPARE(p.drive1->currentText(), root_ + " [TEMP]");
    // Case-insensitive "*.TVD", sorted, files only, no hidden files.
    QCOMPARE(Texts(p.file1), (QStringList{"a.TvD", "STAGE.TVD", "stage.tvd"}));
    QCOMPARE(d.FileName(), QString());
    // The chain from the volume's root, open, then the subfolders, closed; no hidden folder.
    QCOMPARE(Texts(p.dir1), (QStringList{root_, "prog", "Beta", "folder.tvd", "sub"}));
    const int indents[] = {0, 1, 2, 2, 2};
    const bool open[] = {true, true, false, false, false};
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(FolderList::ItemIndent(p.dir1->item(i)), indents[i]);
      QCOMPARE(FolderList::ItemIsOpen(p.dir1->item(i)), open[i]);
      QVERIFY(!p.dir1->item(i)->icon().isNull());
    }
    QCOMPARE(p.dir1->currentItem()->text(), QString("prog"));
  }

  void okWritesThePath_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("OK button") << "button";
    QTest::newRow("double-click on the file") << "double-click";
    QTest::newRow("Enter in the file list") << "enter";
  }
  void okWritesThePath() {
    QFETCH(QString, how);
    ChooserTags tags{"NC", "/old/path.TVD"};
    ChooserDialog d(prog_, tags, volumes_);
    const Parts p = PartsOf(d);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QListWidgetItem* item = Find(p.file1, "STAGE.TVD");
    if (how == "button") {
      p.file1->setCurrentItem(item);
      QTest::mouseClick(p.ok, Qt::LeftButton);
    } else if (how == "double-click") {
      DoubleClick(p.file1, item);
    } else {
      p.file1->setFocus();
      p.file1->setCurrentItem(item);
      QTest::keyClick(p.file1, Qt::Key_Return);
    }
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(!d.isVisible());
    QCOMPARE(tags.openTag, std::string("C"));
    QCOMPARE(QString::fromStdString(tags.pathTag), prog_ + "/STAGE.TVD");
  }

  void okWithoutSelectionDoesNothing() {
    ChooserTags tags{"NC", "/old/path.TVD"};
    ChooserDialog d(prog_, tags, volumes_);
    const Parts p = PartsOf(d);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTest::mouseClick(p.ok, Qt::LeftButton);
    QTest::keyClick(&d, Qt::Key_Return);
    QVERIFY(d.isVisible());
    QCOMPARE(tags.openTag, std::string("NC"));
    QCOMPARE(tags.pathTag, std::string("/old/path.TVD"));
    // A single click only selects.
    QTest::mouseClick(p.file1->viewport(), Qt::LeftButton, {}, p.file1->visualItemRect(p.file1->item(0)).center());
    QCOMPARE(d.FileName(), QString("a.TvD"));
    QVERIFY(d.isVisible());
  }

  void cancelKeepsThePath_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
  }
  void cancelKeepsThePath() {
    QFETCH(QString, how);
    ChooserTags tags{"C", "/old/path.TVD"};
    ChooserDialog d(prog_, tags, volumes_);
    const Parts p = PartsOf(d);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    p.file1->setCurrentItem(p.file1->item(1));  // a selection does not matter
    if (how == "button")
      QTest::mouseClick(p.cancel, Qt::LeftButton);
    else if (how == "esc")
      QTest::keyClick(p.file1, Qt::Key_Escape);
    else
      QVERIFY(d.close());
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(tags.openTag, std::string("NC"));
    QCOMPARE(tags.pathTag, std::string("/old/path.TVD"));
  }

  void rootFolderGetsNoSecondSlash() {
    ChooserTags tags;
    ChooserDialog d("/", tags, {{"/", ""}});
    const Parts p = PartsOf(d);
    QCOMPARE(d.DirPath(), QString("/"));
    QCOMPARE(d.FilePath(), QString("/"));
    QCOMPARE(p.dir1->item(0)->text(), QString("/"));
    // The root holds no stage file here; put a name in the list as if it did.
    p.file1->addItem("ROOT.TVD");
    p.file1->setCurrentRow(p.file1->count() - 1);
    d.Ok();
    QCOMPARE(tags.openTag, std::string("C"));
    QCOMPARE(tags.pathTag, std::string("/ROOT.TVD"));
  }

  void enteringAndLeavingFolders() {
    ChooserTags tags;
    ChooserDialog d(prog_, tags, volumes_);
    const Parts p = PartsOf(d);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    p.file1->setCurrentRow(0);

    // A single click only selects the folder.
    QTest::mouseClick(p.dir1->viewport(), Qt::LeftButton, {}, p.dir1->visualItemRect(Find(p.dir1, "sub")).center());
    QCOMPARE(d.DirPath(), prog_);
    QCOMPARE(d.FileName(), QString("a.TvD"));

    // A double-click enters it; the file list follows and loses its selection.
    DoubleClick(p.dir1, Find(p.dir1, "sub"));
    QCOMPARE(d.DirPath(), prog_ + "/sub");
    QCOMPARE(d.FilePath(), prog_ + "/sub");
    QCOMPARE(Texts(p.file1), QStringList{"inner.tvd"});
    QCOMPARE(d.FileName(), QString());
    QCOMPARE(Texts(p.dir1), (QStringList{root_, "prog", "sub", "deeper"}));

    // Enter in the folder list enters the current folder and does not press OK.
    p.dir1->setFocus();
    p.dir1->setCurrentItem(Find(p.dir1, "deeper"));
    QTest::keyClick(p.dir1, Qt::Key_Return);
    QVERIFY(d.isVisible());
    QCOMPARE(d.DirPath(), prog_ + "/sub/deeper");
    QVERIFY(p.file1->count() == 0);

    // Up the chain to the volume's root.
    DoubleClick(p.dir1, p.dir1->item(0));
    QCOMPARE(d.DirPath(), root_);
    QCOMPARE(Texts(p.dir1), (QStringList{root_, "other", "prog"}));
    QCOMPARE(p.file1->count(), 0);

    // A volume mounted below the current one is entered as a folder of it: the chain goes on.
    DoubleClick(p.dir1, Find(p.dir1, "other"));
    QCOMPARE(d.DriveRoot(), root_);
    QCOMPARE(Texts(p.dir1), (QStringList{root_, "other", "stages"}));
    QCOMPARE(Texts(p.file1), QStringList{"far.TVD"});
    p.file1->setCurrentRow(0);
    d.Ok();
    QCOMPARE(QString::fromStdString(tags.pathTag), other_ + "/far.TVD");
  }

  void choosingAVolumeMovesToItsRoot() {
    ChooserTags tags;
    const QString gone = root_ + "/unplugged";
    ChooserDialog d(prog_ + "/sub", tags, {{root_, ""}, {other_, ""}, {gone, "USB"}});
    const Parts p = PartsOf(d);
    p.file1->setCurrentRow(0);
    p.drive1->setCurrentIndex(1);
    QCOMPARE(d.DirPath(), other_);
    QCOMPARE(Texts(p.file1), QStringList{"far.TVD"});
    QCOMPARE(d.FileName(), QString());
    // A volume that has gone: the lists show the nearest folder that still exists.
    p.drive1->setCurrentIndex(2);
    QCOMPARE(d.DirPath(), root_);
    QVERIFY(p.dir1->count() > 0);
    p.drive1->setCurrentIndex(0);
    QCOMPARE(d.DirPath(), root_);
  }

  void foldersThatCannotBeRead() {
    ChooserTags tags;
    QDir(root_).mkpath("prog/locked/inside");
    Touch(root_ + "/prog/locked/hidden.tvd");
    QDir(root_).mkpath("prog/vanishing");
    ChooserDialog d(prog_, tags, volumes_);
    const Parts p = PartsOf(d);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));

    // A folder removed after it was listed: entering it lands on the nearest one left.
    QListWidgetItem* vanishing = Find(p.dir1, "vanishing");
    QVERIFY(QDir(root_ + "/prog/vanishing").removeRecursively());
    DoubleClick(p.dir1, vanishing);
    QCOMPARE(d.DirPath(), prog_);
    QVERIFY(!Find(p.dir1, "vanishing"));

    // A folder without read permission shows its chain and nothing inside.
    QFile::setPermissions(root_ + "/prog/locked", QFileDevice::WriteOwner);
    const bool canStillRead = QDir(root_ + "/prog/locked").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size() > 0;
    DoubleClick(p.dir1, Find(p.dir1, "locked"));
    QCOMPARE(d.DirPath(), prog_ + "/locked");
    if (!canStillRead) {
      QCOMPARE(Texts(p.dir1), (QStringList{root_, "prog", "locked"}));
      QCOMPARE(p.file1->count(), 0);
    }
    DoubleClick(p.dir1, Find(p.dir1, "prog"));
    QCOMPARE(d.DirPath(), prog_);
    QFile::setPermissions(root_ + "/prog/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(QDir(root_ + "/prog/locked").removeRecursively());
    if (canStillRead) QSKIP("running with rights that read any folder; the unreadable case was not seen");
  }

  void aMissingProgramFolderOpensOnTheNearestOne() {
    ChooserTags tags;
    ChooserDialog d(prog_ + "/no/such/folder", tags, volumes_);
    QCOMPARE(d.DirPath(), prog_);
  }

  void everyShowingStartsAfresh() {
    tovarin::chooser::QtStageChooser chooser(nullptr, prog_);
    ChooserTags tags{"C", "/old/path.TVD"};
    QString seenAtOpening;
    bool acted = false;
    // First showing: browse into "sub", then close with the close box.
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<ChooserDialog*>(QApplication::activeModalWidget());
      QVERIFY(d);
      seenAtOpening = d->DirPath();
      d->SetDirPath(prog_ + "/sub");
      d->close();
      acted = true;
    });
    chooser.ShowModal(tags);
    QVERIFY(acted);
    QCOMPARE(seenAtOpening, prog_);
    QCOMPARE(tags.openTag, std::string("NC"));
    QCOMPARE(tags.pathTag, std::string("/old/path.TVD"));

    // Second showing: back in the program's folder; choose a file there.
    acted = false;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<ChooserDialog*>(QApplication::activeModalWidget());
      QVERIFY(d);
      seenAtOpening = d->DirPath();
      auto* file1 = d->findChild<QListWidget*>("File1");
      file1->setCurrentItem(Find(file1, "stage.tvd"));
      d->Ok();
      acted = true;
    });
    chooser.ShowModal(tags);
    QVERIFY(acted);
    QCOMPARE(seenAtOpening, prog_);
    QCOMPARE(tags.openTag, std::string("C"));
    QCOMPARE(QString::fromStdString(tags.pathTag), prog_ + "/stage.tvd");
  }

  void mountedVolumesOfThisMachine() {
    const QList<Volume> volumes = tovarin::chooser::MountedVolumes(prog_);
    QStringList roots;
    for (const Volume& v : volumes) roots << v.root;
    QVERIFY(roots.contains("/"));
    QVERIFY(roots.contains(QStorageInfo(prog_).rootPath()));
    for (const QString& root : roots) {
      QVERIFY2(!root.startsWith("/proc") && !root.startsWith("/sys"), qPrintable(root));
      QVERIFY2(QFileInfo(root).isDir(), qPrintable(root));
    }
    QCOMPARE(roots.removeDuplicates(), 0);
    // The real dialog starts on the volume of the program's folder.
    ChooserTags tags;
    ChooserDialog d(prog_, tags);
    QCOMPARE(d.DriveRoot(), QStorageInfo(prog_).rootPath());
    QCOMPARE(d.DirPath(), prog_);
  }
};

QTEST_MAIN(ChooserTest)
#include "chooser_tests.moc"
