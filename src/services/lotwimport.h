#pragma once
// LoTW confirmations brought into the open logbook from the bytes of a
// lotwreport.adi (downloaded or saved): read, matched by LoTW's rule, and
// only certain matches marked (LoTW received and its date), each by an
// Edit/Post of the table so the logbook is marked modified and the views get
// one reset. What did not match is kept for the "Confirmations LoTW non
// rapprochées" window.
//
//   LotwImportOutcome o = ImportLotwReport(*TDM::instance(), bytes, keptLastQsl);
//   if (!o.error.isEmpty()) { warn(o.error); return; }   // nothing changed
//   keep(o.lastQsl);  LotwUnmatchedList() = o.unmatched;  inform(LotwImportText(o));
//
// The confirmations still unmatched from earlier downloads (kept on disk,
// lotwkeep.h) are matched again with the report's: those that now find their
// QSO are marked, the others stay in the list once.
#include "services/lotwmatch.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace trafi {

class TDM;

// One confirmation that found no QSO, as the window lists it.
struct LotwUnmatchedRow {
    LotwConfirmation confirmation;
    QString reason;          // French
    int closestNumber = -1;  // NmrQso of the nearest QSO, -1 when none
    QString closest;         // "n° 12 : DL1ABC 14/03/2026 10:05 20m SSB", empty when none
};

struct LotwImportOutcome {
    QString error;       // French; nothing was changed
    int confirmations = 0;
    int matched = 0;     // certain matches
    int changed = 0;     // QSOs newly marked (the others were already)
    int pendingMatched = 0; // kept from an earlier download, matched now
    bool applied = false; // the marks went in (or none were needed)
    QList<LotwUnmatchedRow> unmatched;
    QStringList problems; // records of the report that could not be read
    QString lastQsl;      // to keep for the next download
};

// Reads, matches and marks. A 9.6a logbook is converted first only if the
// operator agrees (TDM::RequestExtended); otherwise nothing changes and the
// kept APP_LoTW_LASTQSL stays, so the next download brings them again.
LotwImportOutcome ImportLotwReport(TDM &dm, QByteArrayView report, const QString &keptLastQsl,
                                   const QList<LotwConfirmation> &pending = {});
// The rows of the window for confirmations kept from earlier downloads, their
// closest QSO sought again in the open logbook (a QSO that fits them now is
// shown as the closest, for the operator to confirm).
QList<LotwUnmatchedRow> LotwPendingRows(const TDM &dm, const QList<LotwConfirmation> &pending);
// The summary shown afterwards.
QString LotwImportText(const LotwImportOutcome &outcome);

// The last list of unmatched confirmations, for its window.
QList<LotwUnmatchedRow> &LotwUnmatchedList();

// The operator's decision: the closest QSO of an unmatched confirmation is
// marked as confirmed by LoTW on the confirmation's date (today when LoTW
// gave none). False with the French reason when it cannot be done (QSO
// deleted since, 9.6a logbook kept as it is).
bool ConfirmLotwAnyway(TDM &dm, const LotwUnmatchedRow &row, QDate today, QString *error);

// The window's columns: call, date, time, band (satellite), mode/submode,
// reason, closest QSO (empty when none).
QStringList LotwUnmatchedCells(const LotwUnmatchedRow &row);

// The list as text, one confirmation a line, columns separated by tabs.
QString LotwUnmatchedText(const QList<LotwUnmatchedRow> &rows);

}  // namespace trafi
