/*
 * Lists one folder with opendir and readdir, filing each visible name by fstatat as a folder or a
 * .TVD regular file, and clearing readable on any failure it meets. fstatat follows links, so a
 * link is filed by what it leads to.
 */
#include "ui/dialogs/folder_entries.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace tovarin::chooser {

bool MatchesStagePattern(const QByteArray& name) {
  return name.size() >= 4 && name.right(4).toUpper() == ".TVD";
}

FolderEntries ReadFolder(const QByteArray& folder) {
  FolderEntries entries;
  DIR* dir = ::opendir(folder.constData());
  if (dir == nullptr) {
    entries.readable = false;
    return entries;
  }
  const int fd = ::dirfd(dir);
  for (;;) {
    // errno is reset so that a null from readdir can tell the end of the folder (errno still 0)
    // from a read error.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) entries.readable = false;
      break;
    }
    const QByteArray name(entry->d_name);
    if (name.startsWith('.')) continue;  // also "." and ".."
    struct stat st;
    if (::fstatat(fd, entry->d_name, &st, 0) != 0) {
      // A folder that may be listed but not searched hides what its names are.
      if (errno == EACCES) entries.readable = false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      entries.folders.append(name);
    } else if (S_ISREG(st.st_mode) && MatchesStagePattern(name)) {
      entries.stageFiles.append(name);
    }
  }
  ::closedir(dir);
  return entries;
}

}  // namespace tovarin::chooser
