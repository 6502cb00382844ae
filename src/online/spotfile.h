#pragma once
// The day's spot file written when the cluster window closes. It lives in a
// known folder (shown to the user) and grows through the day: a second
// session adds its new spots to the file instead of replacing it.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace trafi {

// programDir + "Spots/".
QString spotSaveFolder(const QString &programDir);

struct SpotSaveResult {
    bool ok = false;
    QString path;   // the file written (or that could not be written)
    int added = 0;  // rows that were not in the file yet
    QString error;  // French, for the user
};

// Writes rows (without header) to folder + spotSaveFileName(day). Rows the
// file already holds are not written twice; a file that cannot be read is
// left as it is and the rows go to the next free name ("... - Spots (2).txt").
// The file is replaced atomically: a failure leaves the old one whole.
SpotSaveResult saveSpotRows(const QString &folder, const QDate &day,
                            const QList<QStringList> &rows);

}  // namespace trafi
