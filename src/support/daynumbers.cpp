/*
 * Converts between Qt dates and times and day numbers counted from dayZero, formats them as the
 * fixed day/month/year and hour:minute texts, and reads those texts back strictly. The *ToDays
 * functions go one way and the daysTo* functions the other. A negative day number carries its time
 * as a fraction of the same sign. The day-number forms of dateText and timeText convert first and
 * then format.
 */
#include "support/daynumbers.h"

#include <cmath>

namespace trafi {

long double dateToDays(QDate date)
{
    if (!date.isValid())
        return 0;
    return static_cast<long double>(dayZero().daysTo(date));
}

long double timeToDays(QTime time)
{
    if (!time.isValid())
        return 0;
    // Same rounding as a double division: the file keeps what a double gave.
    return static_cast<long double>(double(time.msecsSinceStartOfDay()) / 86400000.0);
}

long double dateTimeToDays(const QDateTime &dt)
{
    long double d = dateToDays(dt.date());
    long double t = timeToDays(dt.time());
    // The time takes the sign of the day part: day -1 at 06:00 gives -1.25. daysToDate truncates
    // that back to -1, and daysToTime reads the fraction as 0.25.
    return d >= 0 ? d + t : d - t;
}

QDate daysToDate(long double days)
{
    // NaN, infinities and anything beyond 3e6 days (about 8200 years either way) give an invalid
    // date.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6L)
        return {};
    return dayZero().addDays(static_cast<qint64>(std::trunc(days)));
}

QTime daysToTime(long double days)
{
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6L)
        return {};
    long double frac = std::fabs(days - std::trunc(days));
    auto ms = static_cast<qint64>(std::llround(static_cast<double>(frac * 86400000.0L)));
    // A fraction just under one can round up to a whole day, which is no valid time of day, so it
    // is held at 23:59:59.999.
    if (ms >= 86400000)
        ms = 86400000 - 1;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

QDateTime daysToDateTime(long double days)
{
    QDate d = daysToDate(days);
    if (!d.isValid())
        return {};
    return QDateTime(d, daysToTime(days), Qt::UTC);
}

namespace {
void two(QString &s, int v)
{
    s.append(QChar(u'0' + v / 10));
    s.append(QChar(u'0' + v % 10));
}
} // namespace

QString dateText(QDate date)
{
    if (!date.isValid())
        return {};
    QString s;
    s.reserve(10);
    two(s, date.day());
    s.append(u'/');
    two(s, date.month());
    s.append(u'/');
    int y = date.year();
    // Years outside 0..9999 don't fit two two-digit pairs, so they are appended as plain numbers,
    // sign included.
    if (y < 0 || y > 9999)
        return s + QString::number(y);
    two(s, y / 100);
    two(s, y % 100);
    return s;
}

QString timeText(QTime time)
{
    if (!time.isValid())
        return {};
    QString s;
    s.reserve(5);
    two(s, time.hour());
    s.append(u':');
    two(s, time.minute());
    return s;
}

QString dateText(long double days) { return dateText(daysToDate(days)); }
QString timeText(long double days) { return timeText(daysToTime(days)); }

QString dateTimeText(const QDateTime &dt)
{
    if (!dt.isValid())
        return {};
    return dateText(dt.date()) + u' ' + timeText(dt.time());
}

namespace {
// Reads 1..maxDigits digits at text[*pos]; -1 when none.
int number(QStringView text, qsizetype *pos, int maxDigits)
{
    int v = 0, n = 0;
    // isDigit also accepts digits of other scripts, and the check below 128 keeps only ASCII ones.
    // maxDigits stops "123/" after "12", so the caller then finds '3' where it wants '/'.
    while (*pos < text.size() && n < maxDigits && text[*pos].isDigit() && text[*pos].unicode() < 128) {
        v = v * 10 + (text[*pos].unicode() - '0');
        ++*pos;
        ++n;
    }
    return n ? v : -1;
}
} // namespace

QDate parseDateText(QStringView text)
{
    text = text.trimmed();
    qsizetype p = 0;
    int d = number(text, &p, 2);
    if (d < 0 || p >= text.size() || text[p] != u'/')
        return {};
    ++p;
    int m = number(text, &p, 2);
    if (m < 0 || p >= text.size() || text[p] != u'/')
        return {};
    ++p;
    qsizetype start = p;
    int y = number(text, &p, 4);
    // Day and month take one or two digits, the year exactly four, and nothing may follow. QDate
    // rejects impossible days such as 31/02.
    if (y < 0 || p != text.size() || p - start != 4)
        return {};
    return QDate(y, m, d);
}

QTime parseTimeText(QStringView text)
{
    text = text.trimmed();
    qsizetype p = 0;
    int h = number(text, &p, 2);
    if (h < 0 || p >= text.size() || text[p] != u':')
        return {};
    ++p;
    qsizetype start = p;
    int m = number(text, &p, 2);
    // Minutes take exactly two digits. After them only the end, or a ':' with exactly two digits
    // of seconds, may come.
    if (m < 0 || p - start != 2)
        return {};
    int s = 0;
    if (p < text.size()) {
        if (text[p] != u':')
            return {};
        ++p;
        start = p;
        s = number(text, &p, 2);
        if (s < 0 || p - start != 2 || p != text.size())
            return {};
    }
    return QTime(h, m, s);
}

QDateTime parseDateTimeText(QStringView text)
{
    text = text.trimmed();
    // Only the first space splits date from time, and a date alone gives midnight.
    qsizetype sp = text.indexOf(u' ');
    QDate d = parseDateText(sp < 0 ? text : text.left(sp));
    if (!d.isValid())
        return {};
    QTime t(0, 0);
    if (sp >= 0) {
        t = parseTimeText(text.mid(sp + 1));
        if (!t.isValid())
            return {};
    }
    return QDateTime(d, t, Qt::UTC);
}

} // namespace trafi
