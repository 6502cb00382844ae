#pragma once
// Whole-file replacement through QSaveFile that fails honestly.
//
//   QString why;
//   if (!trafi::saveWholeFile(path, bytes, &why)) ... // old file untouched
//
// Qt 6.4's QSaveFile::commit() does not look at the result of flushing its
// own write buffer: a small file on a full disk would replace the old one
// with a cut copy and report success. Every writer goes through here, which
// flushes and checks before committing.
#include <QByteArrayView>
#include <QString>

class QSaveFile;

namespace trafi {

// Writes bytes as the whole new content of path. On failure the previous
// file (if any) is left as it was and *errorString (if given) holds the
// system's reason; returns false.
bool saveWholeFile(const QString &path, QByteArrayView bytes, QString *errorString = nullptr);

// For writers that stream into an open QSaveFile themselves: flushes, checks,
// then commits; on any failure cancels the save, puts the reason in
// *errorString (if given) and returns false.
bool commitSaveFile(QSaveFile &f, QString *errorString = nullptr);

} // namespace trafi
