/*
 * Builds the stage-file chooser: a volume combo, a folder list and a file list kept in step by
 * sending every move through EnterFolder. Paths travel as raw file-system bytes and are cleaned
 * and pulled back to the nearest existing folder, and then one ReadFolder call fills both lists.
 * The combo is moved to match under a QSignalBlocker so that SetDrive does not run again. Ok
 * writes the chosen path and "C" into the caller's tags, reject writes "NC", and QtStageChooser
 * builds a new dialog for each modal showing.
 */
#include "ui/dialogs/chooser_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

#include "ui/dialogs/byte_paths.h"
#include "ui/dialogs/file_name_text.h"
#include "ui/dialogs/folder_entries.h"
#include "ui/dialogs/held_keys.h"
#include "ui/fonts/fonts.h"

namespace tovarin::chooser {

namespace {

// Item data roles: a folder's full path in bytes, its depth in the chain, whether it is drawn open
// (a chain row) or closed (a subfolder), and a file's raw name.
constexpr int kPathRole = Qt::UserRole;
constexpr int kIndentRole = Qt::UserRole + 1;
constexpr int kOpenRole = Qt::UserRole + 2;
constexpr int kNameRole = Qt::UserRole + 3;  // a file's name as the file system holds it
// Pixels of indent per depth level; a folder at depth 3 is drawn 30 pixels to the right.
constexpr int kIndentStep = 10;

// Sorted by the names as shown, without regard to case; names that differ only in
// case (or only in bytes shown alike) keep a fixed order.
QList<std::pair<QString, QByteArray>> ShownSorted(const QList<QByteArray>& names) {
  QList<std::pair<QString, QByteArray>> shown;
  for (const QByteArray& name : names) shown.append({FileNameText(name), name});
  std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
    // Case-folded comparison comes first; ties fall to the exact shown text, then to the raw
    // bytes, so "ab" and "AB" always land in one order and two byte names shown alike keep a fixed
    // order.
    const int folded = a.first.compare(b.first, Qt::CaseInsensitive);
    if (folded != 0) return folded < 0;
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
  return shown;
}

// Indents each folder row by its depth in the chain.
class IndentDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem shifted(option);
    // Narrows the row from the left by depth × kIndentStep, so icon, text and highlight all start
    // further right.
    shifted.rect.setLeft(option.rect.left() + index.data(kIndentRole).toInt() * kIndentStep);
    QStyledItemDelegate::paint(painter, shifted, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Widens the hint by the same amount so the scroll range covers the deep rows too.
    size.rwidth() += index.data(kIndentRole).toInt() * kIndentStep;
    return size;
  }
};

}  // namespace

QList<Volume> MountedVolumes(const QString& mustInclude) {
  static const QSet<QByteArray> kPseudo = {
      "proc",  "sysfs",    "devtmpfs", "devpts",   "tmpfs",    "cgroup",      "cgroup2",    "securityfs",
      "pstore", "debugfs", "tracefs",  "configfs", "fusectl",  "mqueue",      "hugetlbfs",  "bpf",
      "autofs", "binfmt_misc", "efivarfs", "squashfs", "nsfs", "ramfs", "rpc_pipefs", "selinuxfs", "overlay"};
  static const QStringList kSystemTrees = {"/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/var/lib", "/etc"};
  QList<Volume> volumes;
  QSet<QString> seen;
  const auto add = [&](const QStorageInfo& info) {
    const QString root = info.rootPath();
    // The root is added first, and a mount point already listed, such as the root turning up again
    // in mountedVolumes(), is skipped.
    if (root.isEmpty() || seen.contains(root)) return;
    seen.insert(root);
    volumes.append({root, info.name()});
  };
  add(QStorageInfo::root());
  for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
    const QString root = info.rootPath();
    if (!info.isValid() || !info.isReady() || kPseudo.contains(info.fileSystemType())) continue;
    if (!QFileInfo(root).isDir()) continue;  // files bound into containers
    const QByteArray rootBytes = QFile::encodeName(root);
    const bool removableMedia =
        IsUnder(rootBytes, "/run/media") || IsUnder(rootBytes, "/media") || IsUnder(rootBytes, "/mnt");
    const bool systemTree = std::any_of(kSystemTrees.begin(), kSystemTrees.end(), [&](const QString& tree) {
      return IsUnder(rootBytes, QFile::encodeName(tree));
    });
    // A mount under a system tree is dropped unless it also lies under /run/media, /media or /mnt;
    // as /run/media lies under /run, a stick mounted there is kept.
    if (systemTree && !removableMedia) continue;
    add(info);
  }
  if (!mustInclude.isEmpty()) {
    // The program's folder is cleaned and walked up to a folder that exists, and its volume is
    // added even when the filters above dropped it, so the dialog can open on it.
    QStorageInfo own(QFile::decodeName(NearestExistingFolder(CleanPath(QFile::encodeName(mustInclude)))));
    if (own.isValid()) add(own);
  }
  // Ordered by mount point text, so "/" sorts ahead of every longer root.
  std::sort(volumes.begin(), volumes.end(), [](const Volume& a, const Volume& b) { return a.root < b.root; });
  return volumes;
}

// ---- FolderList ----

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new IndentDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(this, &QListWidget::itemDoubleClicked, this, &FolderList::Enter);
}

QByteArray FolderList::ItemPath(const QListWidgetItem* item) { return item->data(kPathRole).toByteArray(); }
int FolderList::ItemIndent(const QListWidgetItem* item) { return item->data(kIndentRole).toInt(); }
bool FolderList::ItemIsOpen(const QListWidgetItem* item) { return item->data(kOpenRole).toBool(); }

void FolderList::Show(const QByteArray& volumeRoot, const QByteArray& path, QList<QByteArray> names) {
  path_ = path;
  clear();
  const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
  // A path outside the given volume is shown from the root instead, so the chain still starts at
  // one of its ancestors.
  const QByteArray root = IsUnder(path, volumeRoot) ? volumeRoot : QByteArray("/");

  // The chain from the volume's root down to the current folder.
  QList<QByteArray> chain{root};
  // Worked example: volumeRoot "/media/usb" and path "/media/usb/a/b" give below "/a/b" and the
  // chain "/media/usb", "/media/usb/a", "/media/usb/a/b" at indents 0, 1 and 2.
  const QByteArray below = path.mid(root.size());
  for (const QByteArray& part : below.split('/'))
    if (!part.isEmpty()) chain.append(Join(chain.last(), part));
  int indent = 0;
  QListWidgetItem* current = nullptr;
  for (const QByteArray& folder : chain) {
    // The top row shows the root's full path; deeper rows show only their last name.
    const QString text = FileNameText(indent == 0 ? folder : folder.mid(folder.lastIndexOf('/') + 1));
    auto* item = new QListWidgetItem(openIcon, text, this);
    item->setData(kPathRole, folder);
    item->setData(kIndentRole, indent++);
    item->setData(kOpenRole, true);
    current = item;
  }
  // Its subfolders (hidden ones, names starting with a dot, were left out when read).
  for (const auto& [text, name] : ShownSorted(names)) {
    auto* item = new QListWidgetItem(closedIcon, text, this);
    item->setData(kPathRole, Join(path, name));
    // The loop above left indent at the chain's length, one level below the current folder.
    item->setData(kIndentRole, indent);
    item->setData(kOpenRole, false);
  }
  // The current folder, the last chain row, is selected, so an immediate Enter reloads it rather
  // than opening a subfolder.
  setCurrentItem(current);
  scrollToItem(current);
}

void FolderList::Enter(QListWidgetItem* item) {
  if (item != nullptr) emit folderEntered(ItemPath(item));
}

void FolderList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter opens the folder here rather than pressing the dialog's default button.
    Enter(currentItem());
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

// ---- ChooserDialog ----

ChooserDialog::ChooserDialog(const QString& programDir, ChooserTags& tags, QWidget* parent)
    : ChooserDialog(programDir, tags, MountedVolumes(programDir), parent) {}

ChooserDialog::ChooserDialog(const QString& programDir, ChooserTags& tags, QList<Volume> volumes, QWidget* parent)
    : QDialog(parent), tags_(tags), volumes_(std::move(volumes)) {
  Build();
  // Load: the volume of the program's folder, then the folder itself.
  const QByteArray start = NearestExistingFolder(CleanPath(QFile::encodeName(programDir)));
  {
    // Blocked so that setting the first volume does not fire SetDrive and read the volume's root
    // before the program's folder.
    const QSignalBlocker block(drive1_);
    // When no volume holds the start folder the index is -1 and the combo shows nothing.
    drive1_->setCurrentIndex(VolumeIndexFor(start));
  }
  EnterFolder(start);
  dir1_->setFocus();
}

void ChooserDialog::Build() {
  setObjectName("Form2");
  setWindowTitle(QStringLiteral("ファイル選択"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(452, 264);
  move(114, 138);
  new ui::FreshKeysOnly(this);  // the O of a held Ctrl+O types nothing

  const QFont listFont = ui::GothicFont(11.25);
  const QFont buttonFont = ui::GothicFont(14.25);

  // Created in tab order.
  dir1_ = new FolderList(this);
  dir1_->setObjectName("Dir1");
  dir1_->setGeometry(168, 8, 185, 206);
  dir1_->setFont(listFont);

  drive1_ = new QComboBox(this);
  drive1_->setObjectName("Drive1");
  drive1_->setGeometry(168, 224, 185, 23);
  drive1_->setFont(listFont);
  for (const Volume& v : volumes_)
    drive1_->addItem(v.label.isEmpty() ? v.root : QStringLiteral("%1 [%2]").arg(v.root, v.label), v.root);

  file1_ = new QListWidget(this);
  file1_->setObjectName("File1");
  file1_->setGeometry(8, 8, 153, 244);
  file1_->setFont(listFont);
  file1_->setSelectionMode(QAbstractItemView::SingleSelection);
  file1_->setEditTriggers(QAbstractItemView::NoEditTriggers);

  command1_ = new QPushButton(QStringLiteral("ＯＫ"), this);
  command1_->setObjectName("Command1");
  command1_->setGeometry(360, 24, 81, 41);
  command1_->setFont(buttonFont);
  command1_->setDefault(true);

  command2_ = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  command2_->setObjectName("Command2");
  command2_->setGeometry(360, 72, 81, 41);
  command2_->setFont(buttonFont);

  setTabOrder(dir1_, drive1_);
  setTabOrder(drive1_, file1_);
  setTabOrder(file1_, command1_);
  setTabOrder(command1_, command2_);

  connect(dir1_, &FolderList::folderEntered, this, &ChooserDialog::EnterFolder);
  connect(drive1_, &QComboBox::currentIndexChanged, this, &ChooserDialog::SetDrive);
  // A double-click on a file does what OK does.
  connect(file1_, &QListWidget::itemDoubleClicked, this, &ChooserDialog::Ok);
  connect(command1_, &QPushButton::clicked, this, &ChooserDialog::Ok);
  connect(command2_, &QPushButton::clicked, this, &ChooserDialog::reject);
}

QString ChooserDialog::DirPath() const { return QFile::decodeName(dir1_->Path()); }
QString ChooserDialog::FilePath() const { return QFile::decodeName(filePath_); }
QString ChooserDialog::DriveRoot() const { return drive1_->currentData().toString(); }

QString ChooserDialog::FileName() const {
  const QList<QListWidgetItem*> selected = file1_->selectedItems();
  // The shown text; FileNameBytes gives the name as the file system holds it.
  return selected.isEmpty() ? QString() : selected.first()->text();
}

QByteArray ChooserDialog::FileNameBytes() const {
  const QList<QListWidgetItem*> selected = file1_->selectedItems();
  if (selected.isEmpty()) return {};
  const QVariant name = selected.first()->data(kNameRole);
  return name.isValid() ? name.toByteArray() : QFile::encodeName(selected.first()->text());
}

QString ChooserDialog::UnreadableFolderText() { return QStringLiteral("このフォルダーは\n読み取れません"); }

QByteArray ChooserDialog::VolumeRoot(int index) const { return QFile::encodeName(volumes_[index].root); }

int ChooserDialog::VolumeIndexFor(const QByteArray& path) const {
  const int current = drive1_->currentIndex();
  // The volume already shown wins while it still holds the path, so a nested mount does not make
  // the combo jump.
  if (current >= 0 && current < volumes_.size() && IsUnder(path, VolumeRoot(current))) return current;
  int best = -1;
  for (int i = 0; i < volumes_.size(); ++i) {
    // Among the rest the longest containing root wins: for "/media/usb/x" both "/" and
    // "/media/usb" contain it and "/media/usb" is chosen; -1 when no root contains it.
    if (IsUnder(path, VolumeRoot(i)) && (best < 0 || VolumeRoot(i).size() > VolumeRoot(best).size())) best = i;
  }
  return best;
}

void ChooserDialog::SetDirPath(const QString& requested) { EnterFolder(QFile::encodeName(requested)); }

void ChooserDialog::EnterFolder(const QByteArray& requested) {
  // Every way of entering a folder ends here; a path that is gone falls back to its nearest
  // existing ancestor.
  const QByteArray path = NearestExistingFolder(CleanPath(requested));
  const int volume = VolumeIndexFor(path);
  // -1, no volume holding the path, leaves the combo as it is.
  if (volume >= 0 && volume != drive1_->currentIndex()) {
    const QSignalBlocker block(drive1_);  // the volume follows the folder, not the other way round
    drive1_->setCurrentIndex(volume);
  }
  // One reading of the folder fills both lists.
  const FolderEntries entries = ReadFolder(path);
  dir1_->Show(volume >= 0 ? VolumeRoot(volume) : QByteArray("/"), path, entries.folders);
  ShowFiles(path, entries.stageFiles, entries.readable);
}

void ChooserDialog::SetDrive(int index) {
  // Ignores the -1 the combo sends when it is emptied, and any index past the list.
  if (index < 0 || index >= volumes_.size()) return;
  EnterFolder(VolumeRoot(index));
}

void ChooserDialog::ShowFiles(const QByteArray& path, const QList<QByteArray>& names, bool readable) {
  // filePath_ is the folder Ok joins the chosen name to; it is set from the same path as the
  // folder list.
  filePath_ = path;
  file1_->clear();
  for (const auto& [text, name] : ShownSorted(names)) {
    auto* item = new QListWidgetItem(text, file1_);
    item->setData(kNameRole, name);
  }
  if (!readable) {
    // Said where the files would be; the note cannot be chosen, and the folder list
    // still leads back up.
    auto* note = new QListWidgetItem(UnreadableFolderText(), file1_);
    // NoItemFlags keeps the note from being selected, so FileNameBytes stays empty and Ok does
    // nothing while it is shown.
    note->setFlags(Qt::NoItemFlags);
  }
}

void ChooserDialog::Ok() {
  const QByteArray name = FileNameBytes();
  // With nothing selected OK does nothing and the dialog stays open.
  if (name.isEmpty()) return;
  QByteArray path = filePath_;
  // Keeps a single slash at the root: "/" and "a.TVD" give "/a.TVD".
  if (!path.endsWith('/')) path += '/';
  // The path goes into a std::string as raw bytes, so a name not in UTF-8 reaches the loader
  // unchanged.
  tags_.pathTag = (path + name).toStdString();
  tags_.openTag = "C";
  accept();
}

void ChooserDialog::reject() {
  tags_.openTag = "NC";
  // Cancel, Esc and the close box all record "NC" before the dialog closes.
  QDialog::reject();
}

void QtStageChooser::ShowModal(ChooserTags& tags) {
  // A new dialog at each showing reads the volumes again and starts again at the program folder;
  // the tags it fills belong to the caller.
  ChooserDialog dialog(programDir_, tags, parent_);
  dialog.exec();
}

}  // namespace tovarin::chooser
