#pragma once
// The LoTW download: the lotwreport.adi question and the last
// APP_LoTW_LASTQSL kept for each logbook; the answer goes to ImportLotwReport.
//
//   HttpRequest req = LotwReportRequest(settings, LogbookValue(path, kLotwLastQslKey), ownCall);
//   ... fetch ... then:
//   LotwImportOutcome o = ImportLotwReport(*TDM::instance(), result.data(), kept);
//   if (o.error.isEmpty() && o.applied) SetLogbookValue(path, kLotwLastQslKey, o.lastQsl);
//
// The last APP_LoTW_LASTQSL is kept per logbook in the settings store, in a
// section of its own for each logbook file (LogbookValue).
#include "services/httpfetch.h"
#include "services/lotwimport.h"
#include "services/servicesettings.h"

#include <QString>

namespace trafi {

// Values kept for one logbook file: settings section "Carnet " + a digest
// of the file's absolute path, the path itself under "Fichier".
QString LogbookValue(const QString &logbookPath, const QString &key);
void SetLogbookValue(const QString &logbookPath, const QString &key, const QString &value);
inline const QString kLotwLastQslKey = QStringLiteral("LoTWDernierQSL");

// The lotwreport.adi question: confirmations received since `since` (the
// APP_LoTW_LASTQSL of the last download; empty: since the beginning), with
// their details; `ownCall` empty: every callsign of the account.
HttpRequest LotwReportRequest(const ServiceSettings &settings, const QString &since, const QString &ownCall);

}  // namespace trafi
