/*
 * Predicts HF propagation between the own station and a target over 24 hours. ComputeMUF resets
 * the table and header, finds the great-circle distance and bearing (reversed for the long path),
 * and picks the smallest hop count whose take-off angle reaches MinAngle. For each hour it gets a
 * path MUF from MiniMuf, fills four hop records (n to n+3) through Ion and IonPoint, and lets
 * Pathloss choose the strongest hop at each frequency. Results go into Table as short texts, and
 * colour() paints them. Longitudes are held in radians counted positive to the west, and Zenith,
 * cosIE and the power figure are cached and rebuilt when the values they read change.
 */
#include "propag/engine.h"

#include "geo/locator.h"

#include <QDateTime>
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>

namespace trafi {

namespace {

constexpr long double kK320 = 0.9521759923481588L;  // 6371.2 / 6691.2
constexpr long double kRadToDegShort = 57.29577951308232L;
// Reflection height of the per-hop geometry: 320 km + 30 km, as the program
// has always computed it (the mid-path zenith angle is never negative).
constexpr long double kReflectionHeight = 350.0L;

// Keeps acos, asin and sqrt arguments from rounding just past ±1; NaN becomes 0, so acos of it
// gives π/2 instead of spreading NaN.
long double clampUnit(long double v)
{
    if (std::isnan(v))
        return 0;
    return std::clamp(v, -1.0L, 1.0L);
}

// Rounds halves to the even neighbour whatever rounding mode is active, and restores the caller's
// mode afterwards: 2.5 gives 2, 3.5 gives 4.
long double roundHalfEven(long double v)
{
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double r = std::nearbyint(v);
    std::fesetround(saved);
    return r;
}

// Patterns "0" and "0.0": halves away from zero.
QString formatFixed(long double v, int decimals)
{
    // Any decimals other than 0 is treated as one decimal; std::round rounds halves away from
    // zero, so 0.25 at one decimal gives 0.3 and -2.5 at none gives -3.
    const long double scale = decimals == 0 ? 1.0L : 10.0L;
    long double r = std::round(v * scale) / scale;
    // Turns a negative zero into +0: -0.04 at one decimal rounds to -0.0, which would otherwise
    // print as "-0.0".
    if (r == 0)
        r = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, decimals == 0 ? "%.0Lf" : "%.1Lf", r);
    return QString::fromLatin1(buf);
}

// The five antenna curves, take-off angles 0..90 in steps of 2 degrees.
constexpr double kLow[46] = {-30.0, -19.6, -13.6, -10.1, -7.7, -5.8, -4.3, -3.0, -2.0, -1.0,
                             -0.2,  0.5,   1.2,   1.8,   2.3,  2.8,  3.2,  3.6,  3.9,  4.3,
                             4.6,   4.9,   5.1,   5.3,   5.5,  5.7,  5.9,  6.1,  6.2,  6.4,
                             6.5,   6.6,   6.7,   6.8,   6.9,  6.9,  7.0,  7.0,  7.1,  7.1,
                             7.2,   7.2,   7.2,   7.2,   7.2,  7.2};
constexpr double kHigh[46] = {-30.0, -16.4, -10.4, -7.0, -4.6, -2.8, -1.3, -0.1, 0.8, 1.7,
                              2.4,   3.0,   3.6,   4.0,  4.4,  4.8,  5.1,  5.3,  5.5, 5.7,
                              5.8,   6.0,   6.0,   6.1,  6.1,  6.2,  6.2,  6.2,  6.2, 6.1,
                              6.1,   6.0,   6.0,   5.9,  5.9,  5.8,  5.8,  5.7,  5.7, 5.6,
                              5.6,   5.5,   5.5,   5.5,  5.5,  5.5};
constexpr double kY14[46] = {-30.0, -6.8, -1.0, 2.2,  4.3,  5.7,  6.6,  7.2,   7.5,  7.5,
                             7.2,   6.7,  6.0,  4.9,  3.6,  1.8,  -0.4, -3.4,  -7.5, -11.5,
                             -9.9,  -6.3, -3.6, -1.8, -0.5, 0.3,  0.9,  1.2,   1.4,  1.4,
                             1.3,   1.1,  0.7,  0.3,  -0.2, -0.8, -1.4, -2.1,  -2.8, -3.6,
                             -4.4,  -5.3, -6.2, -7.1, -8.1, -9.0};
constexpr double kY21[46] = {-30.0, -3.6, 2.1,   5.0,   6.6,  7.4,  7.6,  7.2,  6.2,  4.5,
                             1.9,   -2.5, -10.4, -8.2,  -1.9, 1.4,  3.3,  4.5,  5.0,  5.1,
                             4.9,   4.2,  3.3,   1.9,   0.2,  -2.0, -4.7, -7.9, -10.8, -10.9,
                             -9.0,  -7.2, -5.8,  -4.9,  -4.4, -4.2, -4.1, -4.3, -4.5, -5.0,
                             -5.5,  -6.2, -6.9,  -7.7,  -8.6, -9.5};
constexpr double kY28[46] = {-30.0, -1.3,  4.1,   6.6,   7.6,   7.5,   6.4,   3.9,   -0.8,
                             -12.1, -4.3,  1.7,   4.5,   5.8,   6.1,   5.6,   4.3,   2.0,
                             -1.7,  -7.7,  -8.8,  -3.4,  -0.2,  1.6,   2.6,   2.9,   2.8,
                             2.3,   1.4,   0.1,   -1.4,  -3.3,  -5.5,  -8.1,  -10.7, -12.8,
                             -13.5, -13.2, -12.6, -12.1, -11.9, -11.9, -12.2, -12.8, -13.5,
                             -14.4};

// Column c of every curve belongs to kColumnFreq[c]; Antgain interpolates between these columns.
constexpr long double kColumnFreq[5] = {3.5L, 7.0L, 14.0L, 21.0L, 28.0L};

// Dipole uses kLow for the two lowest columns and kHigh for the rest; only Yagi has a curve per
// column. column must be 0..4, which AntennaTableValue ensures by clamping.
const double *curve(Antenna antenna, int column)
{
    static const double *const dipole[5] = {kLow, kLow, kHigh, kHigh, kHigh};
    static const double *const yagi[5] = {kLow, kHigh, kY14, kY21, kY28};
    return antenna == Antenna::Yagi ? yagi[column] : dipole[column];
}

}  // namespace

long double FluxToSpots(long double flux)
{
    if (!(flux >= 65))  // also NaN
        return 0;
    if (flux < 110)  // the parabola dips to -0.05 at 65: no negative sunspot number
        return std::max(0.0L, 108.36L - 0.005896L * (flux - 200.6L) * (flux - 200.6L));
    if (flux < 213)
        return (flux - 110) * 1.068L + 60;
    return 384 - 0.0011059L * (flux - 652.9L) * (flux - 652.9L);
}

// Row is the take-off angle in 2-degree steps and column the frequency column; both are clamped,
// so indices out of range read the nearest edge of the table.
long double AntennaTableValue(Antenna antenna, int row, int column)
{
    if (antenna == Antenna::Isotropic)
        return 0;
    return curve(antenna, std::clamp(column, 0, 4))[std::clamp(row, 0, 45)];
}

// Path MUF taken as the minimum over control points spread along the great circle. Each point's
// figure comes from its latitude, its local noon and a day/night term b. Returns 100 when no point
// gives a finite value.
long double MiniMuf(int month, int day, long double hour, long double ownLat,
                    long double ownLon, long double targetLat, long double targetLon,
                    long double spots)
{
    const long double sinO = std::sin(ownLat), cosO = std::cos(ownLat);
    const long double sinT = std::sin(targetLat), cosT = std::cos(targetLat);
    const long double cosD = clampUnit(sinO * sinT + cosO * cosT * std::cos(targetLon - ownLon));
    const long double d = std::acos(cosD);
    const long double sinD = std::sin(d);
    // kk sets the number of control points: up to d = 1/1.59 (about 0.63 rad) kk is 1, and the
    // loop runs once, at k = 0.5, the middle of the path.
    const long double kk = std::max(1.59L * d, 1.0L);
    const long double t = 0.0172L * (day + 30.4L * (month - 1) + 10);
    const long double decl = 0.409L * std::cos(t);
    const long double xo = std::min(2.5L * d / kk, 1.5707963267945L);
    const long double fobl = 1 + 2.5L * std::sin(xo) * std::sqrt(std::sin(xo));
    const long double noonShift = 0.13L * (std::sin(t) + 1.2L * std::sin(2 * t));
    // With Sign values of ±1 the factor is 1 when both latitudes share a sign and 1.2 when they do
    // not.
    const long double hemisphere = 1 + 0.1L * (1 - Sign(ownLat) * Sign(targetLat));
    const int side = Sign(std::sin(ownLon - targetLon));

    long double m = 100;
    // Example: d = 1 rad gives kk = 1.59, so k starts at 0.3145, steps by 0.3710 and must stay
    // under 0.6855. That gives two points, near a third and two thirds of the path.
    const long double step = std::fabs(0.9999L - 1 / kk);
    int guard = 0;
    for (long double k = 1 / (2 * kk); k <= 1 - 1 / (2 * kk) && guard < 100; k += step, ++guard) {
        // a. Control point latitude, measured from the target.
        const long double ckd = std::cos(k * d), skd = std::sin(k * d);
        // The division by cos(targetLat)·sin(d) fails at a pole or when d is 0 or π; the branches
        // below keep the sine finite.
        const long double den = cosT * sinD;
        long double sinP;
        if (std::fabs(den) > 1e-15L)
            sinP = sinT * ckd + cosT * skd * (sinO - sinT * cosD) / den;
        else if (std::fabs(sinD) > 1e-15L)  // target at a pole: cos(lat) cancels
            sinP = sinT * ckd + skd * (sinO - sinT * cosD) / sinD;
        else
            sinP = sinT * ckd;
        sinP = clampUnit(sinP);
        // This is asin(sinP) written through acos, so latP lies in [-π/2, π/2] and cosP is never
        // negative.
        const long double latP = kPi / 2 - std::acos(sinP);
        const long double cosP = std::cos(latP);

        // b. Control point longitude.
        long double dLon;
        const long double den2 = cosT * cosP;
        if (std::fabs(den2) > 1e-15L)
            dLon = std::acos(clampUnit((ckd - sinT * sinP) / den2));
        else if (std::fabs(cosT) <= 1e-15L)  // target at a pole: the own meridian
            dLon = std::fabs(reduceTurn(ownLon - targetLon));
        else  // control point at a pole: its longitude does not matter
            dLon = 0;
        // Each control point's longitude is kept in [0, 2π) by the single corrections below.
        long double lonP = targetLon + side * dLon;
        if (lonP < 0)
            lonP += 2 * kPi;
        if (lonP >= 2 * kPi)
            lonP -= 2 * kPi;

        // c. Local noon, UTC hours.
        long double noon = lonP * 3.82L + 12 + noonShift;
        if (noon >= 24)
            noon -= 24;

        long double c = 0, b = 0;
        // A sunlit window exists only while cos(latP + decl) exceeds -0.26; otherwise c and b stay
        // 0, and the MUF keeps only the constant part of its formula.
        if (std::cos(latP + decl) > -0.26L) {
            const long double u = (-0.26L + std::sin(decl) * sinP)
                                  / (0.001L + std::cos(decl) * cosP);
            c = 12 - 7.639437L * std::atan(u / std::sqrt(std::fabs(1 - u * u)));
            // s1 and s2 lie c/2 hours either side of local noon, each wrapped into 0..24.
            long double s1 = noon - c / 2;
            if (s1 < 0)
                s1 += 24;
            long double s2 = noon + c / 2;
            if (s2 >= 24)
                s2 -= 24;
            const long double q = std::fabs(std::cos(latP + decl));
            const long double m9 = std::max(9.7L * std::pow(q, 9.6L), 0.1L);
            const long double g = m9 * kPi / c;
            // Night is the time outside [s1, s2], or, when that window wraps midnight (s1 > s2),
            // the strict gap between s2 and s1. Example: s1 = 7, s2 = 17 and hour 20 give 13 × -3
            // < 0, which is night; hour 7 gives 0 and also counts as night.
            const bool night = (s1 > s2 && (hour - s2) * (s1 - hour) > 0)
                               || (s1 <= s2 && (hour - s1) * (s2 - hour) <= 0);
            if (night) {
                // w is minus half the hours elapsed since s2, counted across midnight, so b decays
                // as the night goes on.
                const long double w = s2 >= hour ? (s2 - hour - 24) / 2 : (s2 - hour) / 2;
                b = q * g * (std::exp(-c / m9) + 1) * std::exp(w) / (g * g + 1);
            } else {
                // hh counts hours from s1 across midnight, so psi starts at 0 at s1.
                const long double hh = s1 >= hour ? hour + 24 : hour;
                const long double psi = kPi * (hh - s1) / c;
                b = q * (std::sin(psi) + g * (std::exp((s1 - hh) / m9) - std::cos(psi)))
                    / (g * g + 1);
                // bMin is the night formula at w = (c - 24)/2, its value just before s1, so the
                // day figure never falls below where the night ended.
                const long double bMin = q * g * (std::exp(-c / m9) + 1)
                                         * std::exp((c - 24) / 2) / (g * g + 1);
                b = std::max(b, bMin);
            }
            // A day length of exactly zero leaves no usable figure.
            if (!std::isfinite(b) || b < 0)
                b = 0;
        }
        // With Sign ±1 in the last factor, a control point farther than 45 degrees from the
        // equator (|sinP| > cosP) gets 0.8 and one nearer gets 1.
        const long double muf = std::sqrt(58 * std::sqrt(b) + 6) * (1 + spots / 250) * fobl
                                * (1 - 0.1L * std::exp((c - 24) / 3)) * hemisphere
                                * (1 - 0.1L * (Sign(std::fabs(sinP) - cosP) + 1));
        if (std::isfinite(muf))
            m = std::min(m, muf);
        // step comes from fabs, so this stops only a zero step, which would otherwise spin until
        // the guard.
        if (step <= 0)
            break;
    }
    return m;
}

// Declination in radians, from a 365.25-day year with months of equal length. Near March 21, 2 ×
// 30.4375 + 21 - 80 = 1.875 days, which gives about 0.76 degrees.
long double PropagDeclination(int month, int day)
{
    return 23.5L * std::sin(2 * kPi * ((month - 1) * 365.25L / 12 + day - 80) / 365.25L)
           * kDegToRad;
}

// Subsolar longitude for a whole UTC hour, in radians: 0 at 12 h and -π at 0 h. Zenith subtracts a
// control point's longitude from it.
long double PropagSunLongitude(int hour)
{
    return (15.0L * hour - 180) * kDegToRad;
}

// Adds one control point to a hop. It raises mufE to foE / cosIE if that is higher and adds an
// absorption index of at least 0.1. It returns NightPoint once chi passes kDayLimit, otherwise
// DayPoint. Both outputs accumulate, so the caller zeroes them first.
unsigned IonPoint(long double chi, long double spots, long double cosIE, long double &mufE,
                  long double &absorption)
{
    const long double cosChi = std::cos(chi);
    long double foE = cosChi > 0 ? 0.9L * std::sqrt(std::sqrt((180 + 1.44L * spots) * cosChi)) : 0;
    // The spots floor keeps foE above zero where cosChi ≤ 0.
    foE = std::max(foE, 0.005L * spots);
    mufE = std::max(mufE, foE / cosIE);
    unsigned flag = DayPoint;
    if (chi > kDayLimit) {
        flag = NightPoint;
        // Past the limit, absorption is evaluated at kDayLimit itself.
        chi = kDayLimit;
    }
    // 1 / 1.12: the cosine reaches zero at 100.8 degrees.
    const long double base = std::max(0.0L, std::cos(chi * 0.89285714285714285713L));
    // base^1.3 through exp/log: the extended pow() is several times slower.
    const long double index = (base > 0 ? std::exp(1.3L * std::log(base)) : 0)
                              * (1 + 0.0037L * spots);
    absorption += std::max(index, 0.1L);
    return flag;
}

// Resets every cell to a default-constructed ResultCell, clearing text, colours and bold.
void PropagationTable::clear()
{
    for (auto &col : m_cells)
        for (auto &cell : col)
            cell = ResultCell();
}

// The hour comes from the UTC clock, but the month and day come from QDate::currentDate, which is
// the local date.
PropagationState::PropagationState()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    CurrentHour = now.time().hour();
    const QDate today = QDate::currentDate();
    Month = today.month();
    Day = today.day();
}

// East longitude is negated so the state keeps every longitude positive to the west, the form
// SetTarget takes directly.
void PropagationState::SetOwnStation(long double latDeg, long double lonEastDeg)
{
    OwnLat = latDeg * kDegToRad;
    OwnLon = -lonEastDeg * kDegToRad;
}

void PropagationState::SetTarget(long double latDeg, long double lonWestDeg)
{
    TargetLat = latDeg * kDegToRad;
    TargetLon = lonWestDeg * kDegToRad;
}

// Solar zenith angle at the point x radians along the path from the own station on bearing
// Azimuth. The trig terms of OwnLat, Azimuth and Declination are cached, since Ion calls this once
// per control point, and rebuilt when one of them changes.
long double PropagationState::Zenith(long double x) const
{
    if (!m_zenithValid || m_zenith.ownLat != OwnLat || m_zenith.azimuth != Azimuth
        || m_zenith.declination != Declination) {
        m_zenith.ownLat = OwnLat;
        m_zenith.azimuth = Azimuth;
        m_zenith.declination = Declination;
        m_zenith.sinO = std::sin(OwnLat);
        m_zenith.cosO = std::cos(OwnLat);
        m_zenith.cosAz = std::cos(Azimuth);
        m_zenith.sinDecl = std::sin(Declination);
        m_zenith.cosDecl = std::cos(Declination);
        m_zenithValid = true;
    }
    const ZenithTerms &z = m_zenith;
    const long double cosX = std::cos(x), sinX = std::sin(x);
    // latP = pi/2 - arccos(v): its sine is v and its cosine sqrt(1 - v^2).
    const long double sinP = clampUnit(z.sinO * cosX + z.cosO * sinX * z.cosAz);
    const long double cosP = std::sqrt(1 - sinP * sinP);
    long double lonP;
    const long double den = cosP * z.cosO;
    if (std::fabs(z.cosO) <= 1e-15L) {
        // What the general rule gives as the station nears the pole: the short
        // path runs down the target's meridian, the long path leaves on the
        // opposite one; past the other pole the general rule's side choice
        // puts the points on the meridian mirrored about the station's.
        if (!LongPath)
            lonP = TargetLon;
        else if (x < kPi)
            lonP = TargetLon + kPi;
        else
            lonP = 2 * OwnLon - TargetLon;
    } else {
        const long double dLon = std::fabs(den) > 1e-15L
                                     ? std::acos(clampUnit((cosX - sinP * z.sinO) / den))
                                     : 0;
        // With west-positive longitudes, a bearing under π (eastward) lowers the longitude.
        lonP = Azimuth < kPi ? OwnLon - dLon : OwnLon + dLon;
    }
    lonP = reduceTurn(lonP);
    // Hour angle of the point, measured from the subsolar longitude.
    const long double h = SunLon - lonP;
    return std::acos(clampUnit(sinP * z.sinDecl + cosP * z.cosDecl * std::cos(h)));
}

// Reads the table Pathloss fills for whole even frequencies 2..2·kFrequencies; any other f, or an
// unfilled slot, falls back to the same formula. Example: f = 14 reads slot 7, which holds
// 15.42^1.98 + 10.2.
long double PropagationState::frequencyTerm(long double f) const
{
    const long double j = f / 2;
    if (j >= 1 && j <= kFrequencies && j == std::trunc(j) && m_freqTerm[int(j)] != 0)
        return m_freqTerm[int(j)];
    return std::pow(f + 1.42L, 1.98L) + 10.2L;
}

// Cosine of the incidence angle at the 110 km height for hop i, cached per hop and rebuilt when
// that hop's Elevation changes.
long double PropagationState::cosIE(int i)
{
    const long double el = Hops[i].Elevation;
    if (!m_cosIEValid[i] || m_cosIEElevation[i] != el) {
        const long double v = std::cos(el) * kEarthRadius / 6481.2L;
        m_cosIE[i] = std::sqrt(1 - v * v);  // cos(arcsin v)
        m_cosIEElevation[i] = el;
        m_cosIEValid[i] = true;
    }
    return m_cosIE[i];
}

// Fills hop record i for path angle d. a is half a hop and beta the take-off angle for a 320 km
// reflection. MufE, Absorption and the Day/Night flags come from one IonPoint per hop, at a, 3a,
// ..., (2i-1)a along the path.
void PropagationState::Ion(int i, long double d, long double fc)
{
    HopRecord &rec = Hops[i];
    const long double a = d / (2 * i);
    const long double beta = std::atan((std::cos(a) - kK320) / std::sin(a));
    // Incidence angles i = arcsin(v) at 110 and 320 km: cos i = sqrt(1 - v^2).
    const long double vE = std::cos(beta) * kEarthRadius / 6481.2L;
    const long double vF = std::cos(beta) * kEarthRadius / 6691.2L;
    const long double cosIE = std::sqrt(1 - vE * vE);
    // These are zeroed because IonPoint only adds to them; clearing Flags also drops the Pathloss
    // flags of the previous hour.
    rec.MufE = 0;
    // For i equal to the hop count ComputeMUF chose, beta equals the one behind phiF, so MufF
    // gives back the hour's MiniMuf value.
    rec.MufF = fc / std::sqrt(1 - vF * vF);
    rec.Absorption = 0;
    rec.Flags = 0;
    for (int p = 0; p < i; ++p)
        rec.Flags |= IonPoint(Zenith(a * (2 * p + 1)), Spots, cosIE, rec.MufE, rec.Absorption);
}

// Interpolates linearly in take-off angle (rows 2 degrees apart) and in frequency between the
// kColumnFreq columns. Example: beta = 0.1 rad is 5.73 degrees, so e = 2.865, rows 2 and 3 with t
// = 0.865; f = 10 gives w = 3/7 between columns 1 and 2.
long double PropagationState::Antgain(long double f, long double beta) const
{
    if (GainTable == Antenna::Isotropic)
        return 0;
    long double e = std::clamp(beta * 57.295779513082320877L * 0.5L, 0.0L, 45.0L);
    const int r = int(std::trunc(e));
    const long double t = e - r;
    const int r1 = std::min(r + 1, 45);
    auto column = [&](int c) {
        return (1 - t) * AntennaTableValue(GainTable, r, c)
               + t * AntennaTableValue(GainTable, r1, c);
    };
    if (f <= kColumnFreq[0])
        return column(0);
    if (f > kColumnFreq[4])
        return column(4);
    int j = 1;
    while (j < 4 && f > kColumnFreq[j])
        ++j;
    const long double w = (f - kColumnFreq[j - 1]) / (kColumnFreq[j] - kColumnFreq[j - 1]);
    return (1 - w) * column(j - 1) + w * column(j);
}

// Evaluates hops n to n+3 at f and returns the highest-level hop, or 0 when none passes the
// 0.85·MufF test and beats -140. Ties go to fewer hops, and a hop below MufE is compared 3 dB
// lower. It sets each hop's Level and its BelowSensitivity, BelowEMuf and Multipath flags.
int PropagationState::Pathloss(int n, long double f)
{
    // Power under 1 W counts as 1 W, so the logarithm stays finite.
    if (m_powerWatts != Power) {
        m_powerWatts = Power;
        m_powerDbw = 10 * std::log10(static_cast<long double>(std::max(Power, 1)));
    }
    const long double power = m_powerDbw;
    // A zero in slot 1 marks the frequency table as not yet filled.
    if (m_freqTerm[1] == 0)
        for (int j = 1; j <= kFrequencies; ++j)
            m_freqTerm[j] = std::pow(2 * j + 1.42L, 1.98L) + 10.2L;
    long double best = -140;
    int bestHop = 0;
    bool computed[4] = {false, false, false, false};
    for (int i = n; i <= n + 3; ++i) {
        HopRecord &rec = Hops[i];
        // Only the per-frequency flags are cleared; the Day/Night bits from Ion stay.
        rec.Flags &= ~(BelowSensitivity | BelowEMuf | Multipath);
        // The negated form also skips a hop whose MufF is NaN.
        if (!(f < 0.85L * rec.MufF))
            continue;
        computed[i - n] = true;
        // Level in dB: antenna gain plus power (dBW + 30), minus 32.44 + 20·log10(f·path) + 10,
        // minus the absorption scaled by the incidence cosine and frequencyTerm, minus 3 dB per
        // hop.
        long double l = Antgain(f, rec.Elevation) + power + 30
                        - (32.44L + 20 * std::log10(f * rec.PathLength) + 10);
        l -= 677.2L * rec.Absorption / cosIE(i) / frequencyTerm(f);
        l -= 3 * i;
        rec.Level = l;
        if (l < kSensitivity)
            rec.Flags |= BelowSensitivity;
        long double compared = l;
        if (f < rec.MufE) {
            rec.Flags |= BelowEMuf;
            compared = l - 3;
        }
        if (compared > best) {
            best = compared;
            bestHop = i;
        }
    }
    if (bestHop == 0)
        return 0;
    long double sum = 0;
    bool others = false;
    for (int i = n; i <= n + 3; ++i) {
        if (i == bestHop || !computed[i - n])
            continue;
        others = true;
        // exp(0.2·L·ln 10) is 10^(L/5), and 5·log10 of the sum brings it back to that scale. With
        // one other hop at -102 and best at -100, the test value is -102 + 3 = -99, and -100 < -99
        // sets Multipath.
        sum += std::exp(0.2L * Hops[i].Level * 2.302585L);
    }
    if (others && best < 5 * std::log10(sum) + 3)
        Hops[bestHop].Flags |= Multipath;
    return bestHop;
}

// The value is rounded to a whole number, followed by x/j/n/o for both/day/night/neither, the hop
// count, and s (before m) as status. Example: a Level of -95.4 gives 27.6, so a daytime 2-hop cell
// reads "28j2 ".
QString PropagationState::CellText(const HopRecord &mode, int k) const
{
    const bool day = mode.Flags & DayPoint, night = mode.Flags & NightPoint;
    const QChar dn = day && night ? u'x' : day ? u'j' : night ? u'n' : u'o';
    const QChar status = (mode.Flags & BelowSensitivity) ? u's'
                         : (mode.Flags & Multipath)      ? u'm'
                                                         : u' ';
    long double value;
    switch (Display) {
    case DisplayAngle:
        value = mode.Elevation * kRadToDegShort;
        break;
    case DisplayDelay:
        value = mode.PathLength / 299792500 * 1000000;
        break;
    default:
        value = mode.Level + 123;
        break;
    }
    return formatFixed(value, 0) + dn + QString::number(k) + status;
}

// k outside 1..30, including 0 for no hop, leaves the cell empty. In best mode row 14 is used;
// otherwise frequency j sits on row 15 - j, beside its label.
void PropagationState::Dsx(int hour, int j, int k)
{
    if (k <= 0 || k > 30)
        return;
    const int row = Display == DisplayBest ? 14 : 15 - j;
    Table.at(hour + 1, row).text = CellText(Hops[k], k);
}

void PropagationState::VideTableau()
{
    Table.clear();
}

// Row 15 holds the hour labels and column 0 the row labels, matching the rows Dsx and ComputeMUF
// write to.
void PropagationState::writeLabels()
{
    Table.at(0, 15).text = QStringLiteral("UTC");
    for (int h = 0; h < kHourSteps; ++h)
        Table.at(h + 1, 15).text = QString::number(h) + u'h';
    if (Display == DisplayBest) {
        Table.at(0, 13).text = QStringLiteral("FRQ");
        Table.at(0, 14).text = QStringLiteral("DSC");
    } else {
        for (int j = 1; j <= kFrequencies; ++j)
            Table.at(0, 15 - j).text = QString::number(2 * j) + QStringLiteral(" MHz");
    }
}

// Result cells in columns from 1, rows 0..14: empty ones are black on black, texts starting with
// '-' green, others red. Row 15 marks CurrentHour's column in yellow bold, and column 0's label
// cells are white on black.
void PropagationState::colour()
{
    const QColor green(0x00, 0x80, 0x00), red(0xFF, 0x00, 0x00), yellow(0xFF, 0xFF, 0x00);
    for (int c = 1; c < PropagationTable::Columns; ++c)
        for (int r = 0; r < 15; ++r) {
            ResultCell &cell = Table.at(c, r);
            if (cell.text.isEmpty()) {
                cell.background = Qt::black;
                cell.foreground = Qt::black;
            } else {
                cell.background = cell.text.startsWith(u'-') ? green : red;
                cell.foreground = Qt::white;
            }
        }
    for (int c = 0; c < PropagationTable::Columns; ++c) {
        ResultCell &cell = Table.at(c, 15);
        const bool now = c == CurrentHour + 1;
        cell.background = now ? yellow : red;
        cell.foreground = now ? QColor(Qt::black) : QColor(Qt::white);
        cell.bold = now;
    }
    Table.at(0, 15).bold = true;
    for (int r = 0; r < 15; ++r) {
        Table.at(0, r).background = Qt::black;
        Table.at(0, r).foreground = Qt::white;
    }
}

// Stations, Flux, Power, Month, Day, LongPath, MinAngle, Display and GainTable must be set first.
// Every output is reset before anything else, so an early return still leaves labels and colours
// and no results of a previous run.
void PropagationState::ComputeMUF()
{
    VideTableau();
    Hops = {};
    Muf = {};
    for (auto &row : BestHop)
        row.fill(0);
    MinHops = 0;
    Status = PathStatus::Ok;
    Header = PropagationHeader();
    Spots = FluxToSpots(Flux);

    const long double powerDbw = 10 * std::log10(static_cast<long double>(std::max(Power, 1)));
    Header.flux = Flux;
    Header.spots = Spots;
    Header.powerDbw = powerDbw;
    Header.h10[0] = QStringLiteral("Bases du calcul -> ");
    Header.h10[1] = QStringLiteral("Flux Solaire : ") + formatFixed(Flux, 1);
    Header.h10[2] = QStringLiteral("Taches solaires : ") + formatFixed(Spots, 1);
    Header.h10[3] = QStringLiteral("Puissance : ") + formatFixed(powerDbw, 0) + QStringLiteral(" dBW");
    Header.h20[0] = QStringLiteral("Résultats -> ");

    // Path geometry.
    DeltaLon = OwnLon - TargetLon;
    if (DeltaLon >= kPi)
        DeltaLon -= 2 * kPi;
    if (DeltaLon <= -kPi)
        DeltaLon += 2 * kPi;
    const long double sinO = std::sin(OwnLat), cosO = std::cos(OwnLat);
    const long double sinT = std::sin(TargetLat), cosT = std::cos(TargetLat);
    long double d = std::acos(clampUnit(sinO * sinT + cosO * cosT * std::cos(DeltaLon)));
    long double az = 0;
    const long double den = cosO * std::sin(d);
    if (d < 1e-9L) {
        Status = PathStatus::SamePoint;
    } else if (std::fabs(den) > 1e-15L) {
        // A negative DeltaLon puts the target farther west, so the bearing is mirrored into (π,
        // 2π).
        az = std::acos(clampUnit((sinT - sinO * std::cos(d)) / den));
        if (DeltaLon < 0)
            az = 2 * kPi - az;
    } else if (std::fabs(cosO) <= 1e-15L) {
        az = OwnLat > 0 ? kPi : 0;  // from a pole every path runs south (north)
    }  // antipode: any direction, keep north
    // The long path goes the other way round: 2π - d, with the bearing turned by π.
    if (LongPath && Status == PathStatus::Ok) {
        d = 2 * kPi - d;
        az += kPi;
        if (az >= 2 * kPi)
            az -= 2 * kPi;
    }
    PathAngle = d;
    Azimuth = az;

    if (Status == PathStatus::SamePoint) {
        Header.h20[1] = QStringLiteral("Azimut : - Degrés");
        Header.h20[2] = QStringLiteral("Distance : 0.0 Kilomètres");
        Header.h20[3] = QStringLiteral("Délais : - Millisecondes");
        writeLabels();
        colour();
        return;
    }
    Header.valid = true;
    Header.azimuthDeg = Azimuth * kRadToDegShort;
    Header.distanceKm = d * kEarthRadius;
    Header.h20[1] = QStringLiteral("Azimut : ") + formatFixed(Header.azimuthDeg, 1)
                    + QStringLiteral(" Degrés");
    Header.h20[2] = QStringLiteral("Distance : ") + formatFixed(Header.distanceKm, 1)
                    + QStringLiteral(" Kilomètres");

    // Hop count: first n above the rounded ratio whose take-off angle reaches
    // the minimum, searched up to kMaxHops.
    const float alpha = float(MinAngle * kDegToRad);
    // acos(kK320) is the half-hop angle at zero take-off, so this ratio is the hop count at
    // grazing take-off. The loop increments before testing, so a ratio of 2.5, rounded to 2,
    // starts at 3 hops; shorter hops raise beta.
    int n = int(roundHalfEven(d / (2 * std::acos(kK320))));
    long double a = 0, beta = 0;
    bool found = false;
    while (n < kMaxHops) {
        ++n;
        a = d / (2 * n);
        beta = std::atan((std::cos(a) - kK320) / std::sin(a));
        if (beta >= alpha) {
            found = true;
            break;
        }
    }
    if (!found) {
        Status = PathStatus::TooManyHops;
        Header.h20[3] = QStringLiteral("Délais : - Millisecondes");
        writeLabels();
        colour();
        return;
    }
    MinHops = n;
    // phiF is the F incidence angle for n hops; fc below is the hour's MUF times its cosine, which
    // Ion divides by each hop's own cosine.
    const long double phiF = std::asin(std::cos(beta) * kEarthRadius / 6691.2L);
    Header.hasDelay = true;
    // Each of the 2n legs is 6691.2·sin(a)/cos(beta) long, by the law of sines in the triangle of
    // the Earth's centre, the ground point and the reflection point.
    Header.delayMs = 2 * n * 6691.2L * std::sin(a) / std::cos(beta) / 299792500 * 1000000;
    Header.h20[3] = QStringLiteral("Délais : ") + formatFixed(Header.delayMs, 1)
                    + QStringLiteral(" Millisecondes");

    writeLabels();
    const long double rh = kEarthRadius + kReflectionHeight;
    for (int h = 0; h < kHourSteps; ++h) {
        const long double muf = MiniMuf(Month, Day, h, OwnLat, OwnLon, TargetLat, TargetLon, Spots);
        Muf[h] = muf;
        const long double fc = muf * std::cos(phiF);
        // Declination and SunLon must be set before Ion, whose Zenith calls read them together
        // with Azimuth.
        Declination = PropagDeclination(Month, Day);
        SunLon = PropagSunLongitude(h);
        for (int i = n; i <= n + 3; ++i) {
            HopRecord &rec = Hops[i];
            const long double ai = d / (2 * i);
            // Take-off angle and slant length for hop count i at radius rh; Pathloss reads both.
            rec.Elevation = std::atan((std::cos(ai) - kEarthRadius / rh) / std::sin(ai));
            rec.PathLength = 2 * i * rh * std::sin(ai) / std::cos(rec.Elevation);
            Ion(i, d, fc);
        }
        long double bestLevel = -140;
        int bestFreq = 0;
        QString bestText;
        for (int j = 1; j <= kFrequencies; ++j) {
            // Frequency j is 2·j, the figure writeLabels labels in MHz; BestHop keeps the chosen
            // hop, or 0 when none is open.
            const int k = Pathloss(n, 2 * j);
            BestHop[h][j - 1] = k;
            if (Display != DisplayBest) {
                Dsx(h, j, k);
            } else if (k != 0 && Hops[k].Level > bestLevel) {
                // The text is taken now: later frequencies rewrite the flags.
                bestLevel = Hops[k].Level;
                bestFreq = 2 * j;
                bestText = CellText(Hops[k], k);
            }
        }
        // The strongest level over all frequencies wins, the lowest frequency on ties; its
        // frequency goes to row 13 and its text to row 14.
        if (Display == DisplayBest && bestFreq != 0) {
            Table.at(h + 1, 13).text = QString::number(bestFreq);
            Table.at(h + 1, 14).text = bestText;
        }
    }
    colour();
}

}  // namespace trafi
