#pragma once
// The LoTW confirmations of a logbook that found no certain QSO, kept on
// disk: LoTW sends a confirmation only once (APP_LoTW_LASTQSL moves past it),
// so a list held in memory alone would be lost when the program closes.
// One ADIF file per logbook in the per-user data folder, named by the same
// digest as the logbook's settings section, written whole through QSaveFile.
//
//   LotwKeptLoad kept = LoadLotwKept(logbookPath);      // kept.status: French, when the file was damaged
//   ... match, confirm ...
//   SaveLotwKept(logbookPath, stillUnmatched, &error);  // an empty list removes the file
#include "services/lotwmatch.h"

#include <QList>
#include <QString>

namespace trafi {

// 16 hex digits naming a logbook: a file by its absolute path, a shared
// logbook by its identity (OpenLogbookIdentity).
QString LogbookDigest(const QString &logbookPath);

// Folder of the kept files; tests point it elsewhere (empty: the default).
QString LotwKeptFolder();
void SetLotwKeptFolder(const QString &folder);
// The kept file of a logbook: "<folder>/<digest>.adi".
QString LotwKeptFile(const QString &logbookPath);

// The confirmations as a report the report reader takes back: header with
// APP_LoTW_NUMREC, one record each, <APP_LoTW_EOF> at the end.
QByteArray LotwKeptAdif(const QList<LotwConfirmation> &confirmations);

struct LotwKeptLoad {
    QList<LotwConfirmation> confirmations;
    // French, empty when all went well. A damaged or cut file is set aside
    // as "<file>.bad" and the list starts empty.
    QString status;
};
LotwKeptLoad LoadLotwKept(const QString &logbookPath);
bool SaveLotwKept(const QString &logbookPath, const QList<LotwConfirmation> &confirmations, QString *error);

// Same confirmation (as LoTW sends it again in a later report).
bool SameLotwConfirmation(const LotwConfirmation &a, const LotwConfirmation &b);
// `first` followed by those of `more` not already there.
QList<LotwConfirmation> MergeLotwConfirmations(QList<LotwConfirmation> first, const QList<LotwConfirmation> &more);

}  // namespace trafi
