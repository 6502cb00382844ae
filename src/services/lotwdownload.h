#pragma once
// LoTW confirmations brought into the open logbook, from the service
// (lotwreport.adi) or from a report saved earlier: read, matched by LoTW's
// rule, and only certain matches marked (LoTW received and its date). What
// did not match is kept for the "Confirmations LoTW non rapprochées" window.
//
//   HttpRequest req = LotwReportRequest(settings, LogbookValue(path, kLotwLastQslKey), ownCall);
//   ... fetch ... then:
//   LotwImportOutcome o = ImportLotwReport(*TDM::instance(), result.data(), kept);
//   if (o.error.isEmpty() && o.applied) SetLogbookValue(path, kLotwLastQslKey, o.lastQsl);
//
// The last APP_LoTW_LASTQSL is kept per logbook in the settings store, in a
// section of its own for each logbook file (LogbookValue).
#include "services/httpfetch.h"
#include "services/lotwmatch.h"
#include "services/servicesettings.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>

namespace trafi {

class TDM;

// Values kept for one logbook file: settings section "Carnet " + a digest
// of the file's absolute path, the path itself under "Fichier".
QString LogbookValue(const QString &logbookPath, const QString &key);
void SetLogbookValue(const QString &logbookPath, const QString &key, const QString &value);
inline const QString kLotwLastQslKey = QStringLiteral("LoTWDernierQSL");

// The lotwreport.adi question: confirmations received since `since` (the
// APP_LoTW_LASTQSL of the last download; empty: since the beginning), with
// their details; `ownCall` empty: every callsign of the account.
HttpRequest LotwReportRequest(const ServiceSettings &settings, const QString &since, const QString &ownCall);

// One confirmation that found no QSO, as the window lists it.
struct LotwUnmatchedRow {
    LotwConfirmation confirmation;
    QString reason;          // French
    int closestNumber = -1;  // NmrQso of the nearest QSO, -1 when none
    QString closest;         // "n° 12 : DL1ABC 14/03/2026 10:05 20M SSB", empty when none
};

struct LotwImportOutcome {
    QString error;       // French; nothing was changed
    int confirmations = 0;
    int matched = 0;     // certain matches
    int changed = 0;     // QSOs newly marked (the others were already)
    bool applied = false; // the marks went in (or none were needed)
    QList<LotwUnmatchedRow> unmatched;
    QStringList problems; // records of the report that could not be read
    QString lastQsl;      // to keep for the next download
};

// Reads, matches and marks. A 9.6a logbook is converted first only if the
// operator agrees (TDM::RequestExtended); otherwise nothing changes and the
// kept APP_LoTW_LASTQSL stays, so the next download brings them again.
LotwImportOutcome ImportLotwReport(TDM &dm, QByteArrayView report, const QString &keptLastQsl);
// The summary shown afterwards.
QString LotwImportText(const LotwImportOutcome &outcome);

// The last list of unmatched confirmations, for its window.
QList<LotwUnmatchedRow> &LotwUnmatchedList();

// The operator's decision: the closest QSO of an unmatched confirmation is
// marked as confirmed by LoTW on the confirmation's date (today when LoTW
// gave none). False with the French reason when it cannot be done (QSO
// deleted since, 9.6a logbook kept as it is).
bool ConfirmLotwAnyway(TDM &dm, const LotwUnmatchedRow &row, QDate today, QString *error);

// The list as text, one confirmation a line, columns separated by tabs.
QString LotwUnmatchedText(const QList<LotwUnmatchedRow> &rows);

}  // namespace trafi
