#include "geo/worldclock.h"

#include <QLocale>

namespace trafi {

const QList<ClockCell> &WorldClockCells()
{
    static const QList<ClockCell> cells = [] {
        struct Row {
            const char16_t *name;
            int offset;
        };
        static const Row rows[] = {
            {u"Heure TU", 0},       {u"Heure locale", 0},  {u"Alaska", -9},
            {u"Almaty", 6},         {u"Amsterdam", 1},     {u"Athenes", 2},
            {u"Auckland", 12},      {u"Baghdad", 3},       {u"Bangkok", 7},
            {u"Beijing", 8},        {u"Berlin", 1},        {u"Bogota", -5},
            {u"Brasilia", -3},      {u"Brisbane", 10},     {u"Buenos-Aires", -3},
            {u"Cap-vert", -1},      {u"Caracas", -4},      {u"Casablanca", 0},
            {u"Dublin", 0},         {u"Edimbourg", 0},     {u"Groenland", -3},
            {u"Hawaii", -10},       {u"Irkoutsk", 8},      {u"Islamabad", 5},
            {u"Istanbul", 2},       {u"Jerusalem", 2},     {u"Kaboul", 4},
            {u"Kuala-Lumpur", 8},   {u"La Paz", -7},       {u"Les Açores", -1},
            {u"Lima", -5},          {u"Lisbonne", 0},      {u"Londres", 0},
            {u"Mexico", -6},        {u"Midway", -11},      {u"Monrovia", 0},
            {u"Moscou", 3},         {u"Nairobi", 3},       {u"New-Delhi", 5},
            {u"Perth", 8},          {u"Phoenix", -7},      {u"Pretoria", 2},
            {u"Quito", -5},         {u"Rome", 1},          {u"Santiago", -4},
            {u"San-Francisco", -7}, {u"Sydney", 10},       {u"Terre-Neuve", -3},
            {u"Ulan-Bator", 8},     {u"Vienne", 1},        {u"Varsovie", 1},
            {u"Washington", -5},    {u"Wellington", 12},   {u"Yakoutsk", 9},
        };
        QList<ClockCell> out;
        for (const Row &r : rows)
            out.append({QString::fromUtf16(r.name), r.offset, out.size() == 1});
        return out;
    }();
    return cells;
}

QString ClockDateText(const QDate &date)
{
    static const QLocale french(QLocale::French, QLocale::France);
    return QStringLiteral("%1 %2 %3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(french.monthName(date.month(), QLocale::ShortFormat))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString ClockTimeText(const QTime &time)
{
    return QStringLiteral("%1 : %2")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString ClockCellText(const QDateTime &shown)
{
    return ClockDateText(shown.date()) + QStringLiteral("\r\n") + ClockTimeText(shown.time());
}

QString ClockCellTextAt(const ClockCell &cell, const QDateTime &utc, const QDateTime &local)
{
    if (cell.localClock)
        return ClockCellText(local);
    const QDateTime u = utc.toUTC().addSecs(qint64(cell.offsetHours) * 3600);
    return ClockCellText(u);
}

}  // namespace trafi
