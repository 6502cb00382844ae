/*
 * Builds LoTW-style ADIF report bytes for tests. report() wraps a list of record strings in a
 * fixed status preamble and header, and confirmation() produces one such record. Tests pass
 * confirmation() results to report(), which ends each with <eor> and closes with <APP_LoTW_EOF>;
 * both format every tag through adifField.
 */
#pragma once
// LoTW report fixtures: the status text and header LoTW writes, and one
// confirmation record whose call, band, mode and time change per case.
#include "common/adiffield.h"

#include <QList>

namespace trafi::testing::lotw {

// lastQsl empty: the report has no APP_LoTW_LASTQSL.
inline QByteArray report(const QList<QByteArray> &records, const QByteArray &lastQsl = "2026-12-10 14:22:05")
{
    QByteArray out = "ARRL Logbook of the World Status Report\n"
                     "Generated at 2026-12-13 10:00:00\n"
                     "for F5XYZ\n"
                     "Query:\n    QSL ONLY: YES\n  QSL RX SINCE: 2026-11-01 00:00:00 (user supplied value)\n\n"
        + adifField("PROGRAMID", "LoTW") + "\n";
    // An empty lastQsl leaves the field out altogether, for tests of reports whose header lacks
    // it.
    if (!lastQsl.isEmpty())
        out += adifField("APP_LoTW_LASTQSL", lastQsl) + "\n";
    // NUMREC is the number of records passed in, so three records give 3; the header then closes
    // with <eoh>.
    out += adifField("APP_LoTW_NUMREC", QByteArray::number(records.size())) + "\n\n<eoh>\n\n";
    for (const QByteArray &r : records)
        out += r + "\n<eor>\n\n";
    return out + "<APP_LoTW_EOF>\n";
}

inline QByteArray confirmation(const QByteArray &call, const QByteArray &band, const QByteArray &mode,
                               const QByteArray &date, const QByteArray &time, const QByteArray &more = {},
                               const QByteArray &qslDate = "20261210")
{
    // `more` is spliced in raw after MODE, so each extra field it holds must carry its own
    // trailing newline.
    return adifField("APP_LoTW_OWNCALL", "F5XYZ") + '\n' + adifField("STATION_CALLSIGN", "F5XYZ") + '\n'
        + adifField("CALL", call) + '\n' + adifField("BAND", band) + '\n' + adifField("MODE", mode) + '\n' + more
        + adifField("APP_LoTW_QSO_TIMESTAMP", "2026-11-01T10:00:00Z") + '\n' + adifField("QSO_DATE", date, "D") + '\n'
        + adifField("TIME_ON", time) + '\n' + adifField("QSL_RCVD", "Y") + '\n' + adifField("QSLRDATE", qslDate, "D")
        + '\n' + adifField("APP_LoTW_RXQSL", "2026-12-10 14:22:05") + '\n' + adifField("DXCC", "227") + '\n';
}

} // namespace trafi::testing::lotw
