// The world clock of the tools window: 54 cells in six rows of nine names,
// each showing universal time plus a fixed whole-hour offset (no daylight
// saving), except "Heure locale", which shows the computer's own clock.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace trafi {

struct ClockCell {
    QString name;
    int offsetHours = 0;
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

// What a cell shows for universal time utc and the computer's clock local.
QString ClockCellTextAt(const ClockCell &cell, const QDateTime &utc, const QDateTime &local);

}  // namespace trafi
