// Form2 on a folder tree of its own: layout, lists, the outcome protocol.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <dirent.h>
#include <ftw.h>
#include <iconv.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/game.h"
#include "core/headless.h"
#include "stage/stage_loader.h"
#include "ui/dialogs/byte_paths.h"
#include "ui/dialogs/chooser_dialog.h"
#include "ui/dialogs/file_name_text.h"
#include "ui/dialogs/tests/key_strokes.h"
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

// Makes a file under a name given as bytes (QFile cannot make every name).
void MakeFile(const QByteArray& path, const QByteArray& content) {
  FILE* f = std::fopen(path.constData(), "wb");
  QVERIFY2(f != nullptr, path.constData());
  QCOMPARE(std::fwrite(content.constData(), 1, content.size(), f), size_t(content.size()));
  QCOMPARE(std::fclose(f), 0);
}

int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }

// Removes a tree whatever its names hold (QDir cannot name what is not UTF-8).
void RemoveTree(const QByteArray& path) {
  ::chmod(path.constData(), 0700);
  ::nftw(path.constData(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// While it lives, this thread reads folders only as their permission bits allow, also
// as root: the rights to read and search any folder are dropped from its effective set
// (they stay permitted and come back at the end).
class NoRightsBeyondPermissions {
 public:
  NoRightsBeyondPermissions() {
    if (::syscall(SYS_capget, Header(), saved_) != 0) return;
    __user_cap_data_struct lowered[2];
    std::memcpy(lowered, saved_, sizeof lowered);
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    dropped_ = ::syscall(SYS_capset, Header(), lowered) == 0;
  }
  ~NoRightsBeyondPermissions() {
    if (dropped_) ::syscall(SYS_capset, Header(), saved_);
  }
  NoRightsBeyondPermissions(const NoRightsBeyondPermissions&) = delete;
  NoRightsBeyondPermissions& operator=(const NoRightsBeyondPermissions&) = delete;

 private:
  __user_cap_header_struct* Header() {
    header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
    return &header_;
  }
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool dropped_ = false;
};

bool CanList(const QByteArray& folder) {
  DIR* d = ::opendir(folder.constData());
  if (d == nullptr) return false;
  ::closedir(d);
  return true;
}

void DoubleClick(QListWidget* list, QListWidgetItem* item) {
  QVERIFY(item != nullptr);
  list->scrollToItem(item);
  // As a real double-click arrives: a press and release, then the double-click.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// `name` read as code page 932, when the whole of it reads so.
std::optional<QString> WholeCodePage932(const QByteArray& name) {
  const iconv_t cd = ::iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  QByteArray out(name.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(name.constData());
  size_t inLeft = size_t(name.size());
  char* to = out.data();
  size_t toLeft = size_t(out.size());
  const bool whole = ::iconv(cd, &in, &inLeft, &to, &toLeft) != size_t(-1) && inLeft == 0;
  ::iconv_close(cd);
  if (!whole) return std::nullopt;
  out.truncate(out.size() - qsizetype(toLeft));
  return QString::fromUtf8(out);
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

  void foldersThatCannotBeRead_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("neither listed nor searched") << 0;
    QTest::newRow("listed but not searched") << 0400;  // names seen, what they are not
    QTest::newRow("searched but not listed") << 0100;
  }
  void foldersThatCannotBeRead() {
    QFETCH(int, mode);
    ChooserTags tags{"NC", "/old/path.TVD"};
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

    // A folder its permissions keep closed: its chain, and a note where the files would be.
    const QByteArray locked = QFile::encodeName(root_ + "/prog/locked");
    QCOMPARE(::chmod(locked.constData(), mode), 0);
    {
      const NoRightsBeyondPermissions asPermitted;
      struct stat inside;
      const bool closed = !CanList(locked) || ::stat((locked + "/inside").constData(), &inside) != 0;
      if (!closed) {
        ::chmod(locked.constData(), 0700);
        QSKIP("this process reads folders its permissions close (its rights could not be dropped)");
      }
      DoubleClick(p.dir1, Find(p.dir1, "locked"));
      QCOMPARE(d.DirPath(), prog_ + "/locked");
      QCOMPARE(Texts(p.dir1), (QStringList{root_, "prog", "locked"}));
      QCOMPARE(Texts(p.file1), QStringList{ChooserDialog::UnreadableFolderText()});
      QCOMPARE(ChooserDialog::UnreadableFolderText(), QString("このフォルダーは\n読み取れません"));
      // The note cannot be chosen: OK does nothing.
      QCOMPARE(p.file1->item(0)->flags(), Qt::NoItemFlags);
      p.file1->setCurrentRow(0);
      d.Ok();
      QVERIFY(d.isVisible());
      QCOMPARE(tags.openTag, std::string("NC"));
      // The folder list still leads back up.
      DoubleClick(p.dir1, Find(p.dir1, "prog"));
      QCOMPARE(d.DirPath(), prog_);
      QCOMPARE(Texts(p.file1), (QStringList{"a.TvD", "STAGE.TVD", "stage.tvd"}));
    }
    QCOMPARE(::chmod(locked.constData(), 0700), 0);
    QVERIFY(QDir(root_ + "/prog/locked").removeRecursively());
  }

  // Names as the file system holds them: Shift-JIS from an unconverted archive, bytes
  // that are no encoding at all, links that lead to what is not a stage.
  void namesThatAreNotUtf8() {
    const QByteArray bytes = QFile::encodeName(root_) + "/bytes";
    QCOMPARE(::mkdir(bytes.constData(), 0755), 0);
    const QByteArray sjisName("A0_cp932\x82\xa0.TVD");  // "あ" in code page 932
    MakeFile(bytes + "/" + sjisName, "名前がShift-JISのステージ\r\n10\r\n3\r\n2\r\n6\r\n1\r\n1,1,200,100\r\n"
                                     "3,200,100,0,10\r\n4\r\nA\r\n90\r\nB\r\n70\r\nC\r\n50\r\nD\r\n30\r\nE\r\n");
    MakeFile(bytes + "/bad\xff\xfe.TVD", "");          // neither UTF-8 nor code page 932
    MakeFile(bytes + "/bad\xff\xfd.TVD", "");          // the same but for one byte
    MakeFile(bytes + "/utf8\xe5\x90\x8d.TVD", "");     // "名" in UTF-8
    MakeFile(bytes + "/\xe6\xb1\xba\xe6\x88\xa6.TVD", "");  // "決戦" in UTF-8, and also code page 932
    MakeFile(bytes + "/tab\t.TVD", "");                 // a control character
    QCOMPARE(::mkdir(bytes + "/dir\xff" "bad", 0755), 0);
    MakeFile(bytes + "/dir\xff" "bad/inner.TVD", "");
    QCOMPARE(::mkfifo(bytes + "/pipe", 0644), 0);
    QCOMPARE(::symlink("pipe", bytes + "/fifo.TVD"), 0);
    QCOMPARE(::symlink("/dev/null", bytes + "/device.TVD"), 0);
    QCOMPARE(::symlink("nowhere", bytes + "/dangling.TVD"), 0);
    QCOMPARE(::symlink("fifo.TVD", bytes + "/fifolink"), 0);
    QCOMPARE(::symlink("utf8\xe5\x90\x8d.TVD", bytes + "/filelink"), 0);
    QCOMPARE(::symlink("dir\xff" "bad", bytes + "/folderlink"), 0);
    QCOMPARE(::symlink(sjisName, bytes + "/linked.TVD"), 0);  // a link to a stage is a stage

    ChooserTags tags{"NC", ""};
    ChooserDialog d(QFile::decodeName(bytes), tags, volumes_);
    const Parts p = PartsOf(d);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.FilePathBytes(), bytes);
    QCOMPARE(Texts(p.file1), (QStringList{"A0_cp932あ.TVD", "bad\\xFF\\xFD.TVD", "bad\\xFF\\xFE.TVD", "linked.TVD",
                                          "tab\\x09.TVD", "utf8名.TVD", "決戦.TVD"}));
    QCOMPARE(Texts(p.dir1), (QStringList{root_, "bytes", "dir\\xFFbad", "folderlink"}));

    // Each name leads to exactly its own bytes.
    for (const char* name : {"bad\xff\xfd.TVD", "bad\xff\xfe.TVD", "tab\t.TVD"}) {
      const QString shown = tovarin::chooser::FileNameText(name);
      p.file1->setCurrentItem(Find(p.file1, shown));
      QCOMPARE(d.FileNameBytes(), QByteArray(name));
      d.Ok();
      QCOMPARE(tags.pathTag, (bytes + "/" + name).toStdString());
      d.show();
    }

    // Into the folder whose name is no encoding, and a file chosen there.
    DoubleClick(p.dir1, Find(p.dir1, "dir\\xFFbad"));
    QCOMPARE(d.DirPathBytes(), bytes + "/dir\xff" "bad");
    QCOMPARE(Texts(p.dir1), (QStringList{root_, "bytes", "dir\\xFFbad"}));
    QCOMPARE(Texts(p.file1), QStringList{"inner.TVD"});
    DoubleClick(p.file1, Find(p.file1, "inner.TVD"));
    QCOMPARE(tags.openTag, std::string("C"));
    QCOMPARE(tags.pathTag, (bytes + "/dir\xff" "bad/inner.TVD").toStdString());

    // Chosen through the loader's own road, the Shift-JIS name loads that very stage.
    tovarin::Headless io;
    tovarin::Game game(io.playfield, io.window);
    game.Load();
    tovarin::chooser::QtStageChooser chooser(nullptr, QFile::decodeName(bytes));
    bool chose = false;
    QTimer::singleShot(0, [&] {
      auto* modal = qobject_cast<ChooserDialog*>(QApplication::activeModalWidget());
      QVERIFY(modal);
      auto* file1 = modal->findChild<QListWidget*>("File1");
      DoubleClick(file1, Find(file1, "A0_cp932あ.TVD"));
      chose = true;
    });
    tovarin::OpenStage(game, io.window, chooser, tags);
    QVERIFY(chose);
    QCOMPARE(tags.pathTag, (bytes + "/" + sjisName).toStdString());
    QCOMPARE(QString::fromStdString(game.state().stageTitle), QString("名前がShift-JISのステージ"));
    QCOMPARE(game.state().stageRunning, tovarin::kTrue);
    RemoveTree(bytes);
  }

  void shownNames_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ASCII") << QByteArray("STAGE1.TVD") << "STAGE1.TVD";
    QTest::newRow("UTF-8") << QByteArray("\xe3\x81\x82.TVD") << "あ.TVD";
    QTest::newRow("code page 932") << QByteArray("\x83\x58\x83\x65\x81\x5b\x83\x57.TVD") << "ステージ.TVD";
    QTest::newRow("code page 932 half-width kana") << QByteArray("\xbd\xc3\xb0\xbc\xde") << "ｽﾃｰｼﾞ";
    QTest::newRow("no encoding") << QByteArray("dir\xff" "bad") << "dir\\xFFbad";
    QTest::newRow("code page 932 cut short") << QByteArray("a\x82") << "a\\x82";
    QTest::newRow("UTF-8 overlong, not code page 932") << QByteArray("\xc0\x80") << "\\xC0\\x80";
    QTest::newRow("UTF-8 with a stray byte after it") << QByteArray("\xe5\x90\x8d\xff") << "名\\xFF";
    QTest::newRow("line end") << QByteArray("a\nb") << "a\\x0Ab";
  }
  void shownNames() {
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    QCOMPARE(tovarin::chooser::FileNameText(name), shown);
  }

  // Most Japanese names in UTF-8 also read whole as code page 932, as other characters:
  // UTF-8 comes first, as for the files' own text.
  void utf8NamesThatAlsoReadAsCodePage932_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("決戦.TVD") << "決戦.TVD";
    QTest::newRow("名前.TVD") << "名前.TVD";
    QTest::newRow("東京") << "東京";
  }
  void utf8NamesThatAlsoReadAsCodePage932() {
    QFETCH(QString, name);
    const QByteArray bytes = name.toUtf8();
    const std::optional<QString> asCp932 = WholeCodePage932(bytes);
    QVERIFY2(asCp932.has_value(), "the name does not read as code page 932: it shows nothing");
    QVERIFY(*asCp932 != name);
    QCOMPARE(tovarin::chooser::FileNameText(bytes), name);
  }

  // A folder whose path only begins with a volume's path, as /mnt2 does /mnt's, does not
  // lie on that volume: neither the drive box nor the folder chain takes it so.
  void aVolumesPathIsNotJustItsFirstLetters_data() {
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("beside");
    QTest::newRow("/mnt2 beside /mnt") << "mnt" << "mnt2";
    QTest::newRow("/home2 beside /home") << "home" << "home2";
    QTest::newRow("/media.old beside /media") << "media" << "media.old";
  }
  void aVolumesPathIsNotJustItsFirstLetters() {
    QFETCH(QString, volume);
    QFETCH(QString, beside);
    const QString base = root_ + "/volumes";
    const auto tidy = qScopeGuard([&] { QDir(base).removeRecursively(); });
    QVERIFY(QDir(base).mkpath(volume + "/inside"));
    QVERIFY(QDir(base).mkpath(beside + "/stages"));
    Touch(base + "/" + beside + "/stages/far.TVD");

    QCOMPARE(tovarin::chooser::IsUnder(QFile::encodeName(base + "/" + beside), QFile::encodeName(base + "/" + volume)),
             false);
    QCOMPARE(tovarin::chooser::IsUnder(QFile::encodeName(base + "/" + volume + "/inside"),
                                       QFile::encodeName(base + "/" + volume)),
             true);

    ChooserTags tags;
    const QString besideStages = base + "/" + beside + "/stages";
    ChooserDialog d(besideStages, tags, {{root_, "TEMP"}, {base + "/" + volume, "VOL"}});
    const Parts p = PartsOf(d);
    QCOMPARE(d.DriveRoot(), root_);
    QCOMPARE(Texts(p.dir1), (QStringList{root_, "volumes", beside, "stages"}));
    QCOMPARE(Texts(p.file1), QStringList{"far.TVD"});

    // Over from the volume itself: the drive box goes back to the volume holding it.
    p.drive1->setCurrentIndex(1);
    QCOMPARE(Texts(p.dir1), (QStringList{base + "/" + volume, "inside"}));
    d.SetDirPath(besideStages);
    QCOMPARE(d.DriveRoot(), root_);
    QCOMPARE(Texts(p.dir1), (QStringList{root_, "volumes", beside, "stages"}));
    p.file1->setCurrentRow(0);
    d.Ok();
    QCOMPARE(QString::fromStdString(tags.pathTag), besideStages + "/far.TVD");

    // A folder list told of a volume the folder is not on starts its chain at "/".
    FolderList list;
    list.Show("/" + volume.toUtf8(), "/" + beside.toUtf8() + "/stages", {});
    QCOMPARE(Texts(&list), (QStringList{"/", beside, "stages"}));
  }

  // A key pressed while the chooser is open repeats as usual: Down held in the folder
  // list moves on a row at each repeat (and enters nothing).
  void downHeldInTheFolderListMovesOn_data() { tovarin::ui::test::RepeatStyleRows(); }
  void downHeldInTheFolderListMovesOn() {
    using namespace tovarin::ui::test;
    QFETCH(RepeatStyle, repeats);
    const QString many = root_ + "/many";
    const auto tidy = qScopeGuard([&] { QDir(many).removeRecursively(); });
    for (int i = 0; i < 8; ++i) QVERIFY(QDir(many).mkpath(QString("d%1").arg(i)));
    ChooserTags tags;
    ChooserDialog d(many, tags, volumes_);
    const Parts p = PartsOf(d);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.dir1));
    QCOMPARE(p.dir1->currentItem()->text(), QString("many"));
    Send(&d, true, Qt::Key_Down, false, Clock() += 200);
    Repeats(&d, Qt::Key_Down, 4, repeats, true);
    QCOMPARE(p.dir1->currentItem()->text(), QString("d4"));
    QCOMPARE(d.DirPath(), many);
  }

  // ".." goes up from where a link really leads, as the kernel goes; a link with no ".."
  // after it keeps its name. links/up leads to prog/sub/deeper.
  void cleanPathGoesUpThroughLinks_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("clean");
    QTest::newRow("link kept") << "links/up" << "links/up";
    QTest::newRow("up from a link") << "links/up/.." << "prog/sub";
    QTest::newRow("twice") << "links/up/../.." << "prog";
    QTest::newRow("dot and back down") << "links/up/./../deeper/" << "prog/sub/deeper";
    QTest::newRow("through a real folder") << "links/../prog//sub" << "prog/sub";
    QTest::newRow("past the top of the tree") << "links/up/../../../other" << "other";
    QTest::newRow("below a link") << "links/up/../../sub/../Beta" << "prog/Beta";
    // What does not exist cannot be followed; it is taken as written.
    QTest::newRow("nothing there") << "links/up/nothing/.." << "links/up";
  }
  void cleanPathGoesUpThroughLinks() {
    QFETCH(QString, path);
    QFETCH(QString, clean);
    const QByteArray base = QFile::encodeName(QFileInfo(root_).canonicalFilePath());
    QVERIFY(QDir(root_).mkpath("links"));
    const auto tidy = qScopeGuard([&] { RemoveTree(base + "/links"); });
    QCOMPARE(::symlink((base + "/prog/sub/deeper").constData(), (base + "/links/up").constData()), 0);
    const QByteArray full = base + '/' + QFile::encodeName(path);
    QCOMPARE(tovarin::chooser::CleanPath(full), base + '/' + QFile::encodeName(clean));
    // The kernel's own answer where the whole path exists and ends in no link.
    if (!clean.startsWith("links")) {
      char* real = ::realpath(full.constData(), nullptr);
      QVERIFY(real != nullptr);
      QCOMPARE(tovarin::chooser::CleanPath(full), QByteArray(real));
      std::free(real);
    }
    // The chooser shows that folder when asked for the path.
    ChooserTags tags;
    ChooserDialog d(prog_, tags, volumes_);
    d.SetDirPath(QFile::decodeName(full));
    QCOMPARE(QFile::encodeName(d.DirPath()), base + '/' + QFile::encodeName(clean));
  }

  // A relative path is taken from the current folder as the kernel names it: the first
  // guess at its length may be short, and a folder that has gone names nothing.
  void cleanPathFromTheCurrentFolder() {
    const QString before = QDir::currentPath();
    const auto restore = qScopeGuard([&] { QVERIFY(QDir::setCurrent(before)); });
    const QByteArray base = QFile::encodeName(QFileInfo(root_).canonicalFilePath());

    QVERIFY(QDir::setCurrent(prog_ + "/sub/deeper"));
    QCOMPARE(tovarin::chooser::CleanPath("x/./y"), base + "/prog/sub/deeper/x/y");
    QCOMPARE(tovarin::chooser::CleanPath("../.."), base + "/prog");
    QCOMPARE(tovarin::chooser::CleanPath(""), base + "/prog/sub/deeper");

    QByteArray deep = base + "/deep";
    const auto tidy = qScopeGuard([&] { RemoveTree(base + "/deep"); });
    while (deep.size() < 1200) deep += "/" + QByteArray(60, 'd');
    QVERIFY(QDir().mkpath(QFile::decodeName(deep)));
    QVERIFY(QDir::setCurrent(QFile::decodeName(deep)));
    QCOMPARE(tovarin::chooser::CleanPath("x"), deep + "/x");

    QVERIFY(QDir(root_).mkdir("gone"));
    QVERIFY(QDir::setCurrent(root_ + "/gone"));
    QVERIFY(QDir(root_).rmdir("gone"));
    QCOMPARE(tovarin::chooser::CleanPath("x/../y"), QByteArray("/y"));
    QCOMPARE(tovarin::chooser::CleanPath("/abs"), QByteArray("/abs"));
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
