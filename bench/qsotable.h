/*
 * Writes one generated QSO into a row of a TableData. The date and time are stored as day numbers,
 * the band, mode and country as their table strings, and the zones and AdifCode are derived from
 * the country index. It touches only the given row; the caller chooses the row and its number.
 */
#pragma once
// A generated QSO (qsogen.h) written straight into a logbook table image: the
// fields every benchmark logbook carries. Callers add their own extras.
#include "logbook/qsorecord.h"
#include "logbook/tabledata.h"
#include "support/daynumbers.h"
#include "qsogen.h"

#include <QDate>
#include <QTime>

namespace trafi::bench {

inline void setGeneratedRow(TableData &d, int row, int numero, const GeneratedQso &q)
{
    using namespace QsoField;
    // Computed once; q.day is added to it, so day 0 is 2004-01-01.
    static const long double start = dateToDays(QDate(2004, 1, 1));
    d.setInt(row, NmrQso, numero);
    d.setTextBytes(row, Indicatif, q.callsign);
    d.setFloat(row, Date, start + q.day);
    // The minute of the day becomes a time, then a fraction of a day; for example, minute 90 is
    // 01:30.
    d.setFloat(row, Heure, timeToDays(QTime(0, 0).addSecs(q.minute * 60)));
    d.setTextBytes(row, Bande, kBands[q.band]);
    d.setTextBytes(row, Mode, kModes[q.mode]);
    d.setTextBytes(row, Rst_lui, "599");
    d.setTextBytes(row, Rst_moi, "579");
    d.setTextBytes(row, Pays_dxcc, kCountries[q.country]);
    // Derived from the country index: country 7 gives CQ 16, ITU 28 and AdifCode 207.
    d.setTextBytes(row, Zone_CQ, QByteArray::number(14 + q.country % 5));
    d.setTextBytes(row, Zone_ITU, QByteArray::number(27 + q.country % 3));
    d.setTextBytes(row, Zone_WAC, "EU");
    // Manager 2, the long note, writes nothing here.
    if (q.manager == 1)
        d.setTextBytes(row, Manager, kBureau);
    d.setBool(row, Qsl_Rec, q.qslRec);
    d.setBool(row, Qsl_Env, q.qslEnv);
    d.setBool(row, IsPrinted, q.printed);
    d.setBool(row, IsMarked, false);
    d.setTextBytes(row, Locator, q.locator);
    d.setBool(row, IsDxcc, false);
    d.setBool(row, eQSL, q.eqsl);
    d.setInt(row, AdifCode, 200 + q.country);
}

} // namespace trafi::bench
