/*
 * Converts between Maidenhead locators and latitude/longitude in degrees, checks locator text
 * whole or while typed, and turns two positions into distance and bearing texts. GreatCircle works
 * in radians in either longitude convention. ToolsDistanceTexts feeds it east-positive points and
 * prints one decimal on a 6367.65 km radius. CountryDistanceTexts and QsoDistanceTexts make both
 * longitudes west-positive, go through remoteDistanceTexts, round to whole km on a 40076.59 km
 * circumference and may copy the results into a TStation. ResolveStationPosition fills whichever
 * of coordinates or locator the settings left empty, through LocatorCentre or LatLonToLocator.
 */
#include "geo/locator.h"

#include <QLocale>
#include <cfenv>
#include <cmath>
#include <cstdio>

namespace trafi {

// Reduces an angle in radians into (-pi, pi].
long double reduceTurn(long double a)
{
    // std::fmod keeps the sign of a, so the value lies in (-2 pi, 2 pi) and one shift of 2 pi is
    // enough: 3 pi / 2 becomes -pi / 2, and -pi becomes pi.
    a = std::fmod(a, 2 * kPi);
    if (a > kPi)
        a -= 2 * kPi;
    else if (a <= -kPi)
        a += 2 * kPi;
    return a;
}

namespace {

// Below this central angle two points are the same place (a few millimetres):
// rounding keeps arccos(1 - eps) away from zero.
constexpr long double kSamePoint = 1e-9L;

// Keeps a cosine built from rounded sines inside [-1, 1]; a value a hair above 1 would make
// std::acos return NaN.
long double clampUnit(long double v)
{
    if (v > 1.0L)
        return 1.0L;
    if (v < -1.0L)
        return -1.0L;
    return v;
}

// Compares UTF-16 code units, so only characters between the two ASCII bounds pass; accented or
// full-width letters fail.
bool inRange(QChar c, char lo, char hi)
{
    return c.unicode() >= ushort(lo) && c.unicode() <= ushort(hi);
}

// Pattern "0.#": one decimal at most, halves away from zero, no grouping.
QString formatOneDecimal(long double v)
{
    // Rounds to tenths first, then picks the format: 47.25 gives 473 tenths and "47.3", 47.02
    // gives 470 tenths and "47" with no decimal.
    long double tenths = std::round(v * 10.0L);
    // -0.04 rounds to -0 tenths, which compares equal to 0; assigning a plain 0 drops the sign bit
    // that snprintf would print.
    if (tenths == 0)
        tenths = 0;  // no "-0"
    char buf[64];
    if (std::fmod(tenths, 10.0L) == 0)
        std::snprintf(buf, sizeof buf, "%.0Lf", tenths / 10.0L);
    else
        std::snprintf(buf, sizeof buf, "%.1Lf", tenths / 10.0L);
    return QString::fromLatin1(buf);
}

// Round to nearest, halves to even, whatever the current rounding mode.
long double roundHalfEven(long double v)
{
    // The caller's rounding mode is saved and restored, so only this call runs under FE_TONEAREST;
    // std::nearbyint follows the current mode. 2.5 gives 2 and 3.5 gives 4.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double r = std::nearbyint(v);
    std::fesetround(saved);
    return r;
}

// "48N" -> 48 with sign by hemisphere letter; positiveLetter keeps the sign.
std::optional<long double> parseCountryCoord(const QString &text, QChar positiveLetter,
                                             QChar negativeLetter, long double limit)
{
    // At least one character must precede the hemisphere letter; only that letter is upper-cased,
    // and the number is read with the C locale, so "48.5n" reads as 48.5.
    const QString t = text.trimmed();
    if (t.size() < 2)
        return std::nullopt;
    const QChar last = t.back().toUpper();
    if (last != positiveLetter && last != negativeLetter)
        return std::nullopt;
    bool ok = false;
    const double n = QLocale::c().toDouble(t.left(t.size() - 1).trimmed(), &ok);
    // Rejects NaN, infinities and magnitudes over the limit, so "91N" fails for a latitude while
    // "180W" passes for a longitude.
    if (!ok || !std::isfinite(n) || std::fabs(n) > double(limit))
        return std::nullopt;
    long double v = n;
    // The sign follows the letter: with 'W' positive, "2E" gives -2.
    if (last == negativeLetter)
        v = -v;
    return v;
}

}  // namespace

QString LatLonToLocator(long double latitude, long double longitudeEast)
{
    // NaN fails every comparison and would pass the range tests, hence the isfinite checks first.
    if (!std::isfinite(latitude) || !std::isfinite(longitudeEast) || latitude < -90
        || latitude > 90 || longitudeEast < -180 || longitudeEast > 180)
        return {};
    long double x = (longitudeEast + 180) / 20;
    const int a = int(std::trunc(x));
    x = (x - a) * 10;
    const int d = int(std::trunc(x));
    const int w = int(std::trunc((x - d) * 24));

    long double y = (latitude + 90) / 10;
    const int b = int(std::trunc(y));
    y = (y - b) * 10;
    const int e = int(std::trunc(y));
    const int z = int(std::trunc((y - e) * 24));

    QString s(6, QChar(u' '));
    s[0] = QChar(u'A' + a);
    s[1] = QChar(u'A' + b);
    s[2] = QChar(u'0' + d);
    s[3] = QChar(u'0' + e);
    s[4] = QChar(u'A' + w);
    s[5] = QChar(u'A' + z);
    return s;
}

// Adds field, square and subsquare steps for one axis and removes the offset. For "JN24KQ" the
// latitude is 'N' 130 + 4 - 90, plus 'Q' 16 x 2.5 = 40 minutes, which is 44.6667. The longitude is
// 'J' 180 + 4 - 180, plus 'K' 50 minutes, which is 4.8333.
std::optional<long double> LocatorToLatLon(const QString &text, LocatorCoord which)
{
    if (CheckLocatorText(text) != 0)
        return std::nullopt;
    const QString locator = text.toUpper();
    const bool lat = which == LocatorCoord::Latitude;
    const QChar field = locator[lat ? 1 : 0];
    const QChar digit = locator[lat ? 3 : 2];
    const QChar sub = locator[lat ? 5 : 4];
    const long double fieldStep = lat ? 10 : 20;
    const long double squareStep = lat ? 1 : 2;
    const long double subStep = lat ? 2.5L : 5;
    const long double offset = lat ? 90 : 180;

    const long double fieldDegrees = (field.unicode() - u'A') * fieldStep;
    long double squareDegrees = (digit.unicode() - u'0') * squareStep;
    long double minutes = (sub.unicode() - u'A') * subStep;
    // Only the longitude reaches 60 minutes (from 'M'; 'X' gives 115). Whole degrees move into
    // squareDegrees, here 1 degree and 55 minutes, and the sum is unchanged.
    if (minutes >= 60) {
        const long double k = std::trunc(minutes / 60);
        squareDegrees += k;
        minutes -= 60 * k;
    }
    const long double degrees = fieldDegrees + squareDegrees - offset;
    // The minutes are added whatever the sign: south-west corner of the subsquare.
    return degrees + std::fabs(minutes) / 60;
}

// "%Lg" at 15 significant digits already drops trailing zeros. It switches to an exponent for
// small or very large magnitudes (1e-05, 1e+20). Only then is the value reprinted with 20 fixed
// decimals, and its trailing zeros and a bare point are removed.
QString ShortestDecimalText(long double value)
{
    if (!std::isfinite(value))
        return {};
    // Tested first so a negative zero prints as "0".
    if (value == 0)
        return QStringLiteral("0");
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.15Lg", value);
    QString s = QString::fromLatin1(buf);
    if (s.contains(u'e')) {
        std::snprintf(buf, sizeof buf, "%.20Lf", value);
        s = QString::fromLatin1(buf);
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s;
}

QString LocatorToLatLonText(const QString &locator, LocatorCoord which)
{
    const auto v = LocatorToLatLon(locator, which);
    return v ? ShortestDecimalText(*v) : QString();
}

// Upper-cases before checking, so "jn24kq" returns 0; "JN2AKQ" returns 4, the first wrong position
// counted from 1.
int CheckLocatorText(const QString &text)
{
    if (text.size() != 6)
        return -1;
    const QString t = text.toUpper();
    for (int i = 0; i < 6; ++i) {
        const QChar c = t[i];
        const bool ok = i < 2 ? inRange(c, 'A', 'R') : i < 4 ? inRange(c, '0', '9')
                                                              : inRange(c, 'A', 'X');
        if (!ok)
            return i + 1;
    }
    return 0;
}

QString CheckLocatorTextMessage(int position)
{
    return QStringLiteral("Le caractère n°") + QString::number(position)
           + QStringLiteral(" est erroné !\r\nLe format du QTH Locator est RR99XX");
}

// Checks only the characters typed so far, at most six, without upper-casing, so "jn" already
// fails with the field message; an empty text gives an empty message.
QString CheckLocatorTyping(const QString &typed)
{
    const int n = int(std::min<qsizetype>(typed.size(), 6));
    for (int i = 0; i < n; ++i) {
        const QChar c = typed[i];
        if (i < 2 && !inRange(c, 'A', 'R'))
            return kMsgTypingFields;
        if (i >= 2 && i < 4 && !inRange(c, '0', '9'))
            return kMsgTypingDigits;
        if (i >= 4 && !inRange(c, 'A', 'X'))
            return kMsgTypingSubsquares;
    }
    return {};
}

// Spherical law of cosines. It takes cos D from the two points, then the bearing cosine (sin lat2
// - sin lat1 cos D) / (sin D cos lat1). The guard below returns before dividing by that
// denominator where it is zero.
std::optional<GreatCircleResult> GreatCircle(long double lat1, long double lon1,
                                             long double lat2, long double lon2,
                                             LonConvention convention)
{
    if (!std::isfinite(lat1) || !std::isfinite(lon1) || !std::isfinite(lat2)
        || !std::isfinite(lon2))
        return std::nullopt;
    const long double cosD = clampUnit(std::sin(lat1) * std::sin(lat2)
                                       + std::cos(lat1) * std::cos(lat2) * std::cos(lon1 - lon2));
    const long double d = std::acos(cosD);
    const long double den = std::sin(d) * std::cos(lat1);
    // Same point, antipode or point 1 at a pole: no bearing.
    if (d < kSamePoint || kPi - d < kSamePoint || std::fabs(std::cos(lat1)) < 1e-12L)
        return std::nullopt;
    const long double cosA = (std::sin(lat2) - std::sin(lat1) * cosD) / den;
    // A cosine off by more than 1e-9 is beyond rounding, so no result is given; within it the
    // clamp below applies.
    if (!std::isfinite(cosA) || std::fabs(cosA) > 1.0L + 1e-9L)
        return std::nullopt;
    GreatCircleResult r;
    r.distance = d;
    // A due north/south target can overshoot 1 by a rounding error.
    r.azimuth0 = std::acos(clampUnit(cosA));
    // The side comes from the reduced difference, so points across the 180th meridian choose
    // correctly: from 179 to -179 east-positive is +2 degrees, east.
    const long double delta = reduceTurn(lon2 - lon1);
    // Same meridian: due north or due south, no side to choose (0, not 360).
    const bool east = delta == 0
                      || (convention == LonConvention::EastPositive ? delta > 0 : delta < 0);
    r.azimuth = east ? r.azimuth0 : 2 * kPi - r.azimuth0;
    // With azimuth0 at 0 on the west side, 2 pi - 0 would leave the [0, 2 pi) range.
    if (r.azimuth >= 2 * kPi)
        r.azimuth -= 2 * kPi;
    return r;
}

// Works east-positive in radians on a radius of 6367.65 km. A central angle of 0.1 rad gives
// 636.765 km, printed as "636.8km".
std::optional<DistanceTexts> ToolsDistanceTexts(long double ownLat, long double ownLonEast,
                                                long double remoteLat,
                                                long double remoteLonEast)
{
    const long double lat1 = ownLat * kDegToRad, lon1 = ownLonEast * kDegToRad;
    const long double lat2 = remoteLat * kDegToRad, lon2 = remoteLonEast * kDegToRad;
    const auto gc = GreatCircle(lat1, lon1, lat2, lon2, LonConvention::EastPositive);
    if (!gc)
        return std::nullopt;
    long double az = gc->azimuth0;
    // The sine of the unreduced difference needs no reduction, being periodic; on the same
    // meridian it is 0 and azimuth0 stays.
    if (std::sin(lon1 - lon2) > 0)  // remote point to the west
        az = 2 * kPi - az;
    DistanceTexts t;
    t.distance = formatOneDecimal(gc->distance * 6367.65L) + QStringLiteral("km");
    t.azimuth = formatOneDecimal(az * kRadToDeg) + QStringLiteral("°");
    return t;
}

std::optional<long double> CountryLatitude(const QString &flat)
{
    return parseCountryCoord(flat, u'N', u'S', 90);
}

std::optional<long double> CountryLongitudeWest(const QString &flon)
{
    return parseCountryCoord(flon, u'W', u'E', 180);
}

namespace {

// Distance and bearing texts to a remote point (degrees, west-positive
// longitude), as the entry dialog shows them. `samePlace` gives "0km" for
// two points that coincide (a locator's centre twice) instead of a failure.
std::optional<DistanceTexts> remoteDistanceTexts(long double ownLat, long double ownLonEast,
                                                 long double sLat, long double sLon,
                                                 bool samePlace, TStation *station)
{
    // Both points end up west-positive: the own longitude is negated here. GreatCircle gets
    // WestPositive, but only azimuth0 is used and the side is decided again below.
    const long double ownLonWest = -ownLonEast;
    DistanceTexts t;
    const auto gc = GreatCircle(ownLat * kDegToRad, ownLonWest * kDegToRad, sLat * kDegToRad,
                                sLon * kDegToRad, LonConvention::WestPositive);
    if (gc) {
        // The radius comes from a circumference of 40076.59 km. Adding 0.5 before the half-even
        // rounding takes 1234.2 km to 1235 and leaves 1234.0 at 1234, since 1234.5 halves to even.
        const long double km = roundHalfEven(gc->distance * 40076.59L / 2 / kPi + 0.5L);
        long double az = roundHalfEven(gc->azimuth0 * 180 / kPi);
        // West-positive: the country lies west when the reduced difference is
        // positive; on the same meridian it is due north or south (0, not 360).
        const long double delta = reduceTurn((sLon - ownLonWest) * kDegToRad);
        if (delta > 0)
            az = 360 - az;
        t.distance = QString::number(qint64(km)) + QStringLiteral("km");
        t.azimuth = QString::number(qint64(az)) + QStringLiteral("°");
    } else if (samePlace && std::fabs(ownLat - sLat) < 1e-9L
               && std::fabs(reduceTurn((sLon - ownLonWest) * kDegToRad)) < 1e-9L) {
        // Reached only for a locator, when GreatCircle failed and both points match within 1e-9;
        // an antipode or own station at a pole still fails.
        t.distance = QStringLiteral("0km");
        t.azimuth = QStringLiteral("-");
    } else {
        return std::nullopt;
    }
    // The record is written only on success; on failure it keeps its earlier texts and
    // coordinates.
    if (station) {
        station->RadioBearing = t.azimuth;
        station->RadioDistance = t.distance;
        station->Malat = ownLat;
        station->Malong = ownLonWest;
        station->Salat = sLat;
        station->Salong = sLon;
    }
    return t;
}

// Takes char16_t bounds, the overload chosen for the u'A' literals in LocatorCentre; the char
// version above serves the plain-literal checks.
bool inRange(QChar c, char16_t lo, char16_t hi) { return c.unicode() >= lo && c.unicode() <= hi; }

} // namespace

std::optional<DistanceTexts> CountryDistanceTexts(long double ownLat, long double ownLonEast,
                                                  const QString &flat, const QString &flon,
                                                  TStation *station)
{
    const auto sLat = CountryLatitude(flat);
    const auto sLon = CountryLongitudeWest(flon);
    if (!sLat || !sLon)
        return std::nullopt;
    return remoteDistanceTexts(ownLat, ownLonEast, *sLat, *sLon, false, station);
}

// Adds field and square, then subsquare and extended square, then half the last step. "JN24" gives
// 44.5, 5. "JN24KQ" gives 44 + 40 / 60 + 1.25 / 60 = 44.6875 and 4 + 50 / 60 + 2.5 / 60 = 4.875.
std::optional<LatLon> LocatorCentre(const QString &text)
{
    // Trimmed and upper-cased first, so " jn24 " reads as a square.
    const QString t = text.trimmed().toUpper();
    if (t.size() != 4 && t.size() != 6 && t.size() != 8)
        return std::nullopt;
    if (!inRange(t[0], u'A', u'R') || !inRange(t[1], u'A', u'R') || !inRange(t[2], u'0', u'9')
        || !inRange(t[3], u'0', u'9'))
        return std::nullopt;
    if (t.size() >= 6 && (!inRange(t[4], u'A', u'X') || !inRange(t[5], u'A', u'X')))
        return std::nullopt;
    if (t.size() == 8 && (!inRange(t[6], u'0', u'9') || !inRange(t[7], u'0', u'9')))
        return std::nullopt;
    // South-west corner, then half of the last step taken.
    long double lon = (t[0].unicode() - u'A') * 20.0L + (t[2].unicode() - u'0') * 2.0L - 180;
    long double lat = (t[1].unicode() - u'A') * 10.0L + (t[3].unicode() - u'0') * 1.0L - 90;
    long double lonStep = 2, latStep = 1;
    if (t.size() >= 6) {
        lonStep = 5.0L / 60;
        latStep = 2.5L / 60;
        lon += (t[4].unicode() - u'A') * lonStep;
        lat += (t[5].unicode() - u'A') * latStep;
    }
    if (t.size() == 8) {
        lonStep /= 10;
        latStep /= 10;
        lon += (t[6].unicode() - u'0') * lonStep;
        lat += (t[7].unicode() - u'0') * latStep;
    }
    return LatLon{lat + latStep / 2, lon + lonStep / 2};
}

StationPosition ResolveStationPosition(long double latitude, long double longitudeEast,
                                       const QString &locator)
{
    // The locator is kept trimmed in every branch.
    StationPosition p{latitude, longitudeEast, locator.trimmed()};
    // 0N 0E is the Gulf of Guinea: the value of coordinates never typed.
    const bool noCoordinates = latitude == 0 && longitudeEast == 0;
    // With no coordinates and a locator that does not read, the position stays 0N 0E.
    if (noCoordinates) {
        if (const std::optional<LatLon> c = LocatorCentre(p.locator)) {
            p.latitude = c->latitude;
            p.longitudeEast = c->longitudeEast;
        }
    } else if (p.locator.isEmpty()) {
        // Coordinates out of range give LatLonToLocator's empty string, so the locator then stays
        // empty.
        p.locator = LatLonToLocator(latitude, longitudeEast);
    }
    return p;
}

std::optional<DistanceTexts> QsoDistanceTexts(long double ownLat, long double ownLonEast,
                                              const QString &locator, const QString &flat,
                                              const QString &flon, TStation *station)
{
    // LocatorCentre gives an east-positive longitude; it is negated because remoteDistanceTexts
    // takes the remote point west-positive. Text that does not read as a locator falls back to
    // FLAT/FLON.
    if (const std::optional<LatLon> c = LocatorCentre(locator))
        return remoteDistanceTexts(ownLat, ownLonEast, c->latitude, -c->longitudeEast, true, station);
    return CountryDistanceTexts(ownLat, ownLonEast, flat, flon, station);
}

// Works on the decimal text: its first two decimals are hundredths of a degree, truncated to
// minutes. "44.7083333333333" gives 70 x 60 / 100 = 42, so "44° 42'". "2.5" pads to 50 and gives
// 30. The sign is dropped.
QString FormatDegMin(long double degrees)
{
    const QString text = ShortestDecimalText(std::fabs(degrees));
    if (text.isEmpty())
        return {};
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0)
        return text + QStringLiteral("°");
    QString two = text.mid(dot + 1, 2);
    if (two.size() < 2)
        two += u'0';
    const int minutes = two.toInt() * 60 / 100;
    return text.left(dot) + QStringLiteral("° ") + QString::number(minutes) + u'\'';
}

}  // namespace trafi
