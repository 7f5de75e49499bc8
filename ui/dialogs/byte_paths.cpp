#include "ui/dialogs/byte_paths.h"

#include <QList>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tovarin::chooser {

namespace {

// The current folder as the kernel names it (links already followed); empty when it
// cannot be named, for instance once it has been removed.
QByteArray CurrentFolder() {
  QByteArray here(256, '\0');
  while (::getcwd(here.data(), static_cast<size_t>(here.size())) == nullptr) {
    if (errno != ERANGE) return {};
    here.resize(here.size() * 2);
  }
  return QByteArray(here.constData());
}

// Where a ".." after `path` leads: the parent of the folder `path` really is, as the
// kernel goes up from a link; the parent as text when `path` cannot be resolved (it
// names nothing then, and the chooser falls back to the nearest folder that exists).
QByteArray ParentThroughLinks(const QByteArray& path) {
  char* real = ::realpath(path.constData(), nullptr);
  if (real == nullptr) return ParentOf(path);
  const QByteArray resolved(real);
  std::free(real);
  return ParentOf(resolved);
}

}  // namespace

QByteArray CleanPath(const QByteArray& path) {
  // Built without a slash at the end; empty stands for the root.
  QByteArray clean = path.startsWith('/') ? QByteArray() : CurrentFolder();
  if (clean == "/") clean.clear();
  for (const QByteArray& part : path.split('/')) {
    if (part.isEmpty() || part == ".") continue;
    if (part == "..") {
      clean = ParentThroughLinks(clean.isEmpty() ? QByteArray("/") : clean);
      if (clean == "/") clean.clear();
      continue;
    }
    clean += '/' + part;
  }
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
