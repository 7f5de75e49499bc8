#pragma once
// How the chooser shows a file name that the file system holds as bytes.
#include <QByteArray>
#include <QString>

namespace tovarin::chooser {

// UTF-8 when the name is that; otherwise code page 932 (Shift-JIS, as names from an
// archive unpacked without conversion are) when the whole name decodes so; otherwise
// UTF-8 with each byte that does not decode shown as "\xNN". Control characters are
// shown as "\xNN" too, so that every name stays on one row and can be told apart.
QString FileNameText(const QByteArray& name);

}  // namespace tovarin::chooser
