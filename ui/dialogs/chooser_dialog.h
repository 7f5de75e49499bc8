#pragma once
// Form2: the stage file chooser. Three linked lists (volume, folder, *.TVD files)
// and OK / Cancel; the outcome goes into the two tags the main window keeps.
#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QListWidget>
#include <QString>

#include "stage/stage_chooser.h"

class QComboBox;
class QPushButton;

namespace tovarin::chooser {

struct Volume {
  QString root;   // mount point, e.g. "/" or "/media/usb"
  QString label;  // volume name, may be empty
};

// The mounted volumes worth offering: the root and real (removable or fixed) media,
// without pseudo file systems; the volume holding `mustInclude` is always among them.
QList<Volume> MountedVolumes(const QString& mustInclude);

// The folder list: the chain from the volume's root to the current folder, then
// its subfolders. A double-click or Enter enters a folder; a single click only selects.
// Paths are the file system's bytes; names are shown as FileNameText shows them.
class FolderList : public QListWidget {
  Q_OBJECT
 public:
  explicit FolderList(QWidget* parent = nullptr);
  // Shows `path` under the volume rooted at `volumeRoot`, with the subfolders `names`.
  void Show(const QByteArray& volumeRoot, const QByteArray& path, QList<QByteArray> names);
  QByteArray Path() const { return path_; }
  // The folder an item stands for.
  static QByteArray ItemPath(const QListWidgetItem* item);
  static int ItemIndent(const QListWidgetItem* item);
  static bool ItemIsOpen(const QListWidgetItem* item);

 signals:
  void folderEntered(const QByteArray& path);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Enter(QListWidgetItem* item);
  QByteArray path_;
};

class ChooserDialog : public QDialog {
  Q_OBJECT
 public:
  // Opens on `programDir`; writes its outcome into `tags` when it closes.
  ChooserDialog(const QString& programDir, ChooserTags& tags, QWidget* parent = nullptr);
  // The same with a given volume list (tests use folders of their own as volumes).
  ChooserDialog(const QString& programDir, ChooserTags& tags, QList<Volume> volumes, QWidget* parent = nullptr);

  QString DirPath() const;         // folder of Dir1
  QString FilePath() const;        // folder of File1
  QString FileName() const;        // selected file of File1 as shown, "" when none
  QString DriveRoot() const;       // volume shown by Drive1
  // The same as the file system holds them.
  QByteArray DirPathBytes() const { return dir1_->Path(); }
  QByteArray FilePathBytes() const { return filePath_; }
  QByteArray FileNameBytes() const;
  void SetDirPath(const QString& path);        // as when the player enters a folder
  void EnterFolder(const QByteArray& path);    // the same, by the folder's bytes
  void SetDrive(int index);                    // as when the player picks a volume

  // What the file list says in place of files when the folder cannot be read.
  static QString UnreadableFolderText();

 public slots:
  void Ok();
  void reject() override;  // Cancel, Esc and the close box

 private:
  void Build();
  void ShowFiles(const QByteArray& path, const QList<QByteArray>& names, bool readable);
  int VolumeIndexFor(const QByteArray& path) const;
  QByteArray VolumeRoot(int index) const;

  ChooserTags& tags_;
  QList<Volume> volumes_;
  FolderList* dir1_ = nullptr;
  QComboBox* drive1_ = nullptr;
  QListWidget* file1_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  QByteArray filePath_;
};

// The chooser as the loader sees it: a fresh dialog at every showing.
class QtStageChooser : public StageChooser {
 public:
  QtStageChooser(QWidget* parent, QString programDir) : parent_(parent), programDir_(std::move(programDir)) {}
  void ShowModal(ChooserTags& tags) override;

 private:
  QWidget* parent_;
  QString programDir_;
};

}  // namespace tovarin::chooser
