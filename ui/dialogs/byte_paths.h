#pragma once
// Folder paths as the file system holds them: bytes, whatever encoding (if any) their
// names are in. A QString cannot carry a name that is not UTF-8 and back unchanged.
#include <QByteArray>

namespace tovarin::chooser {

// Absolute, without "." or ".." parts or doubled slashes, no slash at the end but for
// the root "/". A relative path is taken from the current folder (from the root when
// the current folder cannot be named); "" is the root. A ".." goes up from where the
// path before it really leads, as the kernel does: "/a/link/.." is the parent of the
// link's target, not "/a". Links not followed by ".." keep their names.
QByteArray CleanPath(const QByteArray& path);
// The folder holding `path` (a clean path); the root for the root.
QByteArray ParentOf(const QByteArray& path);
// `name` inside `folder`, with one slash between.
QByteArray Join(const QByteArray& folder, const QByteArray& name);
// Whether clean `path` is `root` or lies below it.
bool IsUnder(const QByteArray& path, const QByteArray& root);
// Whether `path` leads to a folder, links followed.
bool IsFolder(const QByteArray& path);
// `path` (clean), or the nearest folder above it that still exists.
QByteArray NearestExistingFolder(QByteArray path);

}  // namespace tovarin::chooser
