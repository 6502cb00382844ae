/*
 * Defines the 54 world-clock cells and the texts they show. The cell table is built once from a
 * fixed list of display names and IANA zone ids. Each non-local cell converts the same UTC instant
 * into its zone. That zone comes from ClockZone, which tries the stored id, then an older alias,
 * then falls back to UTC.
 */
#include "geo/worldclock.h"

#include <QLocale>

namespace trafi {

const QList<ClockCell> &WorldClockCells()
{
    // Built on first call and kept for the program's life; every caller gets the same list in
    // table order.
    static const QList<ClockCell> cells = [] {
        struct Row {
            const char16_t *name;
            const char *zone;
        };
        // Each name is read as the place a French operator means by it; "La
        // Paz" is the Bolivian seat of government.
        static const Row rows[] = {
            {u"Heure TU", "UTC"},
            {u"Heure locale", ""},
            {u"Alaska", "America/Anchorage"},
            {u"Almaty", "Asia/Almaty"},
            {u"Amsterdam", "Europe/Amsterdam"},
            {u"Athenes", "Europe/Athens"},
            {u"Auckland", "Pacific/Auckland"},
            {u"Baghdad", "Asia/Baghdad"},
            {u"Bangkok", "Asia/Bangkok"},
            {u"Beijing", "Asia/Shanghai"},
            {u"Berlin", "Europe/Berlin"},
            {u"Bogota", "America/Bogota"},
            {u"Brasilia", "America/Sao_Paulo"},
            {u"Brisbane", "Australia/Brisbane"},
            {u"Buenos-Aires", "America/Argentina/Buenos_Aires"},
            {u"Cap-vert", "Atlantic/Cape_Verde"},
            {u"Caracas", "America/Caracas"},
            {u"Casablanca", "Africa/Casablanca"},
            {u"Dublin", "Europe/Dublin"},
            {u"Edimbourg", "Europe/London"},
            {u"Groenland", "America/Nuuk"},
            {u"Hawaii", "Pacific/Honolulu"},
            {u"Irkoutsk", "Asia/Irkutsk"},
            {u"Islamabad", "Asia/Karachi"},
            {u"Istanbul", "Europe/Istanbul"},
            {u"Jerusalem", "Asia/Jerusalem"},
            {u"Kaboul", "Asia/Kabul"},
            {u"Kuala-Lumpur", "Asia/Kuala_Lumpur"},
            {u"La Paz", "America/La_Paz"},
            {u"Les Açores", "Atlantic/Azores"},
            {u"Lima", "America/Lima"},
            {u"Lisbonne", "Europe/Lisbon"},
            {u"Londres", "Europe/London"},
            {u"Mexico", "America/Mexico_City"},
            {u"Midway", "Pacific/Midway"},
            {u"Monrovia", "Africa/Monrovia"},
            {u"Moscou", "Europe/Moscow"},
            {u"Nairobi", "Africa/Nairobi"},
            {u"New-Delhi", "Asia/Kolkata"},
            {u"Perth", "Australia/Perth"},
            {u"Phoenix", "America/Phoenix"},
            {u"Pretoria", "Africa/Johannesburg"},
            {u"Quito", "America/Guayaquil"},
            {u"Rome", "Europe/Rome"},
            {u"Santiago", "America/Santiago"},
            {u"San-Francisco", "America/Los_Angeles"},
            {u"Sydney", "Australia/Sydney"},
            {u"Terre-Neuve", "America/St_Johns"},
            {u"Ulan-Bator", "Asia/Ulaanbaatar"},
            {u"Vienne", "Europe/Vienna"},
            {u"Varsovie", "Europe/Warsaw"},
            {u"Washington", "America/New_York"},
            {u"Wellington", "Pacific/Auckland"},
            {u"Yakoutsk", "Asia/Yakutsk"},
        };
        QList<ClockCell> out;
        for (const Row &r : rows)
            out.append({QString::fromUtf16(r.name), QByteArray(r.zone), out.size() == 1});
        return out;
    }();
    return cells;
}

QString ClockDateText(const QDate &date)
{
    static const QLocale french(QLocale::French, QLocale::France);
    // Fixed French month names make the text independent of the computer's locale.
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
    // CR LF separates the date line from the time line inside one cell text.
    return ClockDateText(shown.date()) + QStringLiteral("\r\n") + ClockTimeText(shown.time());
}

QString ClockCellTextAt(const ClockCell &cell, const QDateTime &utc, const QDateTime &local)
{
    if (cell.localClock)
        return ClockCellText(local);
    // Each zone cell converts the one UTC instant, so summer time and half-hour offsets come from
    // the zone database.
    return ClockCellText(utc.toTimeZone(ClockZone(cell)));
}

QTimeZone ClockZone(const ClockCell &cell)
{
    // Older databases know Nuuk by its former name.
    for (const QByteArray &id : {cell.zoneId, cell.zoneId == "America/Nuuk" ? QByteArray("America/Godthab")
                                                                              : QByteArray()})
        if (!id.isEmpty() && QTimeZone::isTimeZoneIdAvailable(id))
            return QTimeZone(id);
    return QTimeZone::utc();
}

}  // namespace trafi
