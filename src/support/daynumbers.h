#pragma once
// Day numbers: dates and times as days since 30/12/1899 (the logbook file's
// date and time values). A date is a whole number of days, a time the
// fraction of a day. Texts are the program's fixed formats "dd/mm/yyyy" and
// "hh:mm", whatever the locale.
//
//   long double d = trafi::dateToDays(QDate(2014, 3, 15));   // 41713
//   long double t = trafi::timeToDays(QTime(14, 5));         // 845/1440
//   trafi::dateText(d) == "15/03/2014"; trafi::timeText(t) == "14:05"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cfloat>

// The logbook file and the station coordinates hold x87 80-bit extended values.
static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 80-bit extended type");

namespace trafi {

// QDate of day number 0.
inline QDate dayZero() { return QDate(1899, 12, 30); }

long double dateToDays(QDate date);
long double timeToDays(QTime time); // computed in double, widened (low bits zero)
long double dateTimeToDays(const QDateTime &dt);

// The date part is the whole part (towards zero), the time the fraction's
// absolute value rounded to the millisecond. Invalid for NaN or out of range.
QDate daysToDate(long double days);
QTime daysToTime(long double days);
QDateTime daysToDateTime(long double days);

QString dateText(QDate date);                // "dd/mm/yyyy", "" when invalid
QString timeText(QTime time);                // "hh:mm", "" when invalid
QString dateText(long double days);
QString timeText(long double days);
QString dateTimeText(const QDateTime &dt);   // "dd/mm/yyyy hh:mm"

// Strict readers of the program's texts: "dd/mm/yyyy" (also d/m/yyyy) and
// "hh:mm" (also h:mm and hh:mm:ss). Invalid result when the text does not fit.
QDate parseDateText(QStringView text);
QTime parseTimeText(QStringView text);
// "dd/mm/yyyy hh:mm" or "dd/mm/yyyy" alone.
QDateTime parseDateTimeText(QStringView text);

} // namespace trafi
