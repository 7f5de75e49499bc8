#include "ui/dialogs/byte_paths.h"

#include <QList>
#include <sys/stat.h>
#include <unistd.h>

namespace tovarin::chooser {

QByteArray CleanPath(const QByteArray& path) {
  QByteArray full = path;
  if (!full.startsWith('/')) {
    QByteArray here(4096, '\0');
    while (::getcwd(here.data(), static_cast<size_t>(here.size())) == nullptr && here.size() < (1 << 20))
      here.resize(here.size() * 2);
    full = QByteArray(here.constData()) + '/' + full;
  }
  QList<QByteArray> parts;
  for (const QByteArray& part : full.split('/')) {
    if (part.isEmpty() || part == ".") continue;
    if (part == "..") {
      if (!parts.isEmpty()) parts.removeLast();
      continue;
    }
    parts.append(part);
  }
  QByteArray clean;
  for (const QByteArray& part : parts) clean += '/' + part;
  return clean.isEmpty() ? QByteArray("/") : clean;
}

QByteArray ParentOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray Join(const QByteArray& folder, const QByteArray& name) {
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

bool IsUnder(const QByteArray& path, const QByteArray& root) {
  if (root == "/") return path.startsWith('/');
  return path == root || path.startsWith(root + '/');
}

bool IsFolder(const QByteArray& path) {
  struct stat st;
  return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder that has gone (or never was) falls back to the nearest one that exists,
// so the lists always show something.
QByteArray NearestExistingFolder(QByteArray path) {
  while (path != "/" && !IsFolder(path)) path = ParentOf(path);
  return path;
}

}  // namespace tovarin::chooser
