// The world clock of the tools window: 54 cells in six rows of nine names,
// each showing the legal time of its place from the system time-zone
// database (summer time and half hours included), except "Heure locale",
// which shows the computer's own clock.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

namespace trafi {

struct ClockCell {
    QString name;
    QByteArray zoneId;        // IANA id ("Europe/Paris"); empty for the local clock
    bool localClock = false;  // "Heure locale"
};

inline constexpr int kClockColumns = 9;
inline constexpr int kClockNameRows = 6;

// Row by row (name rows 0, 2, ..., 10 of the grid), nine per row.
const QList<ClockCell> &WorldClockCells();

// "05 mars 2026": day in two digits, the French abbreviated month, the year.
QString ClockDateText(const QDate &date);
// "09 : 05"
QString ClockTimeText(const QTime &time);
// Date text, CR LF, time text.
QString ClockCellText(const QDateTime &shown);

// The cell's zone; an id missing from the database falls back to UTC.
QTimeZone ClockZone(const ClockCell &cell);

// What a cell shows for universal time utc and the computer's clock local.
QString ClockCellTextAt(const ClockCell &cell, const QDateTime &utc, const QDateTime &local);

}  // namespace trafi
