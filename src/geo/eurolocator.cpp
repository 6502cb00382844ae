/*
 * Places six-character locators on the fixed European picture, builds the grid and square names
 * drawn on it, and collects the worked squares of a logbook. LocateOnEuroMap checks the
 * characters, converts the locator to degrees and minutes of its subsquare corner and to pixel
 * coordinates; EuroLocation then formats those numbers for the panels and the marker label. The
 * grid and name lists are built once on first use and returned by reference. WorkedSquares reduces
 * a logbook column to the distinct first four characters.
 */
#include "geo/eurolocator.h"

#include "logbook/tabledata.h"

#include <algorithm>
#include <cmath>

namespace trafi {

namespace {
// Offset of c from base; a result below zero is possible and is used for fields south or west of
// the base letter.
int letter(QChar c, char base) { return c.unicode() - base; }
int digit(QChar c) { return c.unicode() - '0'; }
}  // namespace

QString EuroLocation::latitudePanel() const
{
    return QStringLiteral("Latitude: %1°%2 %3").arg(latDegrees).arg(latMinutes).arg(latWord);
}

QString EuroLocation::longitudePanel() const
{
    return QStringLiteral("Longitude: %1°%2 %3").arg(lonDegrees).arg(lonMinutes).arg(lonWord);
}

QString EuroLocation::label(const QString &callsign, const QString &locator) const
{
    return callsign + QStringLiteral(" - Locator ") + locator + QLatin1Char('\n')
           + QStringLiteral("Latitude : %1°%2 %3").arg(latDegrees).arg(latMinutes).arg(latWord)
           + QLatin1Char('\n')
           + QStringLiteral("Longitude : %1%2°%3 %4")
                 .arg(west ? QStringLiteral("-") : QString())
                 .arg(lonDegrees)
                 .arg(lonMinutes)
                 .arg(lonWord);
}

std::optional<EuroLocation> LocateOnEuroMap(const QString &loc)
{
    // Any length other than six yields nothing, as does a character outside the ranges checked
    // next.
    if (loc.size() != 6)
        return std::nullopt;
    auto in = [](QChar c, char lo, char hi) { return c.unicode() >= lo && c.unicode() <= hi; };
    // Lower case letters fall outside 'A'..'R' and 'A'..'X', so the caller must upper-case first.
    if (!in(loc[0], 'A', 'R') || !in(loc[1], 'A', 'R') || !in(loc[2], '0', '9')
        || !in(loc[3], '0', '9') || !in(loc[4], 'A', 'X') || !in(loc[5], 'A', 'X'))
        return std::nullopt;
    EuroLocation r;

    // Latitude: characters 2, 4 and 6.
    {
        // Field letters are counted from 'J', so fields from 'J' on give v >= 0 and the north
        // branch, and earlier letters give the south branch.
        const int v = letter(loc[1], 'J');
        // Each subsquare letter adds 2.5 minutes; ds is any whole degree in that and m the whole
        // minutes left, cut toward zero.
        const long double sub = letter(loc[5], 'A') * 2.5L / 60;
        const int ds = int(std::trunc(sub));
        const int m = int(std::trunc((sub - ds) * 60));
        int deg, min;
        if (v >= 0) {
            r.latWord = QStringLiteral("Nord");
            deg = 10 * v + digit(loc[3]) + ds;
            min = m;
        } else {
            r.latWord = QStringLiteral("Sud");
            // South: the printed value is the distance south of the equator; "JI00AA" gives v =
            // -1, deg = 10 - 1 = 9 and min = 60, which the rollover below turns into 10°0 Sud.
            deg = -(10 * v + digit(loc[3]) + ds) - 1;
            min = 60 - m;
            if (min == 60) {
                min = 0;
                ++deg;
            }
        }
        r.latDegrees = deg;
        r.latMinutes = min;
        // Example "JN18AA": v = 4, digit 8, so 48°0 Nord and y = 1655 - 29 × 48 = 263.
        r.y = 1655 - int(std::trunc(29.0L * deg + 29.0L * min / 60));
    }
    // Longitude: characters 1, 3 and 5.
    {
        const int u = letter(loc[0], 'J');
        // Longitude subsquares are 5 minutes wide; unlike the latitude, minutes are rounded to
        // nearest here, so 'X' gives sub = 115/60, ds = 1 and m = 55.
        const long double sub = letter(loc[4], 'A') * 5.0L / 60;
        const int ds = int(std::trunc(sub));
        const int m = int(std::nearbyint((sub - ds) * 60));
        int deg, min;
        if (u >= 0) {
            r.lonWord = QStringLiteral("Est");
            // Squares are two degrees wide, hence 2 × digit; "JN18AA" gives u = 0, digit 1, so 2°0
            // Est and x = 308 + 58 = 366.
            deg = 20 * u + 2 * digit(loc[2]) + ds;
            min = m;
            r.x = 308 + int(std::trunc(29.0L * deg + 29.0L * min / 60));
        } else {
            r.lonWord = QStringLiteral("Ouest");
            r.west = true;
            deg = -(20 * u + 2 * digit(loc[2]) + ds) - 1;
            min = 60 - m;
            // Same rollover as the latitude: 60 minutes becomes the next whole degree with 0
            // minutes.
            if (min == 60) {
                min = 0;
                ++deg;
            }
            // West positions are placed left of x = 308 using the positive degree and minute
            // values just computed.
            r.x = 308 - int(std::trunc(29.0L * deg + 29.0L * min / 60));
        }
        r.lonDegrees = deg;
        r.lonMinutes = min;
    }
    return r;
}

const QList<int> &EuroGridColumns()
{
    // Returned by reference to one list built once; callers must not expect a copy.
    static const QList<int> xs{76,  134, 192, 250, 366, 424, 482, 540,
                               597, 655, 714, 772, 829, 887, 945, 1003};
    return xs;
}

const QList<int> &EuroGridRows()
{
    static const QList<int> ys{2,   31,  89,  118, 147, 176, 234, 263, 292,
                               321, 379, 408, 437, 466, 523, 552, 581, 610};
    return ys;
}

const QList<EuroSquareName> &EuroSquareNames()
{
    static const QList<EuroSquareName> names = [] {
        QList<EuroSquareName> out;
        // 22 rows by 19 columns, 418 names in all, row by row; for example i = 0, j = 0 gives x =
        // -34, y = 6 and the name "IO46".
        for (int i = 0; i <= 21; ++i) {
            for (int j = 0; j <= 18; ++j) {
                const int x = 58 * j - 34, y = 29 * i + 6;
                // The field letters come only from the pixel position: x up to 307 gives 'I',
                // above 886 'K', otherwise 'J'; y up to 204 gives 'O', above 493 'M', otherwise
                // 'N'.
                const QChar first = x <= 307 ? u'I' : x > 886 ? u'K' : u'J';
                const QChar second = y <= 204 ? u'O' : y > 493 ? u'M' : u'N';
                QString name;
                name += first;
                name += second;
                // The square digits run from 4 upward across columns and from 6 downward across
                // rows, each wrapping modulo 10.
                name += QChar(u'0' + (j + 4) % 10);
                name += QChar(u'0' + (26 - i) % 10);
                out.append({QPoint(x, y), name});
            }
        }
        return out;
    }();
    return names;
}

QSet<QString> WorkedSquares(const TableData &data, int field)
{
    // Keys as four packed bytes while scanning: one string per square, not per QSO.
    QSet<quint64> keys;
    // An out-of-range field gives an empty set rather than reading past the table.
    if (field < 0 || field >= data.fieldCount())
        return {};
    const int rows = data.rowCount();
    for (int row = 0; row < rows; ++row) {
        if (data.isNull(row, field))
            continue;
        const QByteArrayView b = data.textBytes(row, field);
        if (b.isEmpty())
            continue;
        quint64 key = 0;
        // Texts shorter than four bytes keep only their length: "JN" stays two characters rather
        // than padding with zero bytes.
        const int n = int(std::min<qsizetype>(4, b.size()));
        for (int i = 0; i < n; ++i) {
            char c = b[i];
            // Only ASCII a–z is folded, so "jn18" and "JN18EU" both give the key for "JN18".
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
            key |= quint64(quint8(c)) << (8 * i);
        }
        // The byte count goes above the 32 packed bits, so "JN" and "JN\0\0" stay different keys.
        keys.insert(key | (quint64(n) << 32));
    }
    QSet<QString> out;
    for (const quint64 k : keys) {
        QByteArray s;
        const int n = int(k >> 32);
        for (int i = 0; i < n; ++i)
            s += char((k >> (8 * i)) & 0xff);
        // Bytes are turned back into text one to one as Latin-1, in the same order they were
        // packed.
        out.insert(QString::fromLatin1(s));
    }
    return out;
}

}  // namespace trafi
