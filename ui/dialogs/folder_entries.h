#pragma once
// What the chooser offers from one folder, read by the names' bytes: subfolders and
// stage files, whatever encoding their names are in.
#include <QByteArray>
#include <QList>

namespace tovarin::chooser {

struct FolderEntries {
  // False when the folder, or what lies in it, could not be read: the lists then hold
  // only what could be seen, and the chooser says so.
  bool readable = true;
  QList<QByteArray> folders;     // names of subfolders, links to folders among them
  QList<QByteArray> stageFiles;  // names of regular files matching "*.TVD", links to such files among them
};

// Whether `name` matches "*.TVD", the case of the letters aside.
bool MatchesStagePattern(const QByteArray& name);

// The entries of `folder`, unsorted. Hidden names (starting with a dot) are left out;
// a link counts as what it leads to, so a link to a FIFO or a device is neither a
// folder nor a stage file, and a link that leads nowhere is nothing.
FolderEntries ReadFolder(const QByteArray& folder);

}  // namespace tovarin::chooser
