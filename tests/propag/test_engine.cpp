// Propagation prediction: reference path end to end, edge cases of the
// geometry, MINIMUF, levels, antennas and the result table.
#include "geo/locator.h"
#include "propag/engine.h"

#include <QtTest>
#include <cmath>

using namespace trafi;

namespace {

// Own station 44.73 N 1.04 W (IN94LR), target 40 N 74 W, 15 March, flux 150,
// 100 W, dipole, minimum angle 5 degrees.
PropagationState referencePath(int display = DisplayLevel)
{
    // The own station takes east-positive longitude (-1.04 for 1.04 W) and the target
    // west-positive (74 for 74 W). ComputeMUF comes last because it fills Muf, the header and the
    // table from the inputs set before it.
    PropagationState s;
    s.SetOwnStation(44.73, -1.04);
    s.SetTarget(40, 74);
    s.Month = 3;
    s.Day = 15;
    s.Flux = 150;
    s.Power = 100;
    s.GainTable = Antenna::Dipole;
    s.MinAngle = 5;
    s.Display = display;
    s.CurrentHour = 12;
    s.ComputeMUF();
    return s;
}

bool near(long double a, double b, double tol)
{
    // Compares in double with an absolute tolerance.
    return std::fabs(double(a) - b) <= tol;
}

// No text of the table or header may read like a failed computation.
void verifyClean(const PropagationState &s)
{
    // Lower-casing catches "NaN", "inf" and "-inf" whatever their case. The scan covers every
    // table cell, every h20 header line and every Muf value.
    for (int c = 0; c < PropagationTable::Columns; ++c)
        for (int r = 0; r < PropagationTable::Rows; ++r) {
            const QString t = s.Table.text(c, r).toLower();
            QVERIFY2(!t.contains(u"nan") && !t.contains(u"inf"), qPrintable(t));
        }
    for (const QString &t : s.Header.h20)
        QVERIFY2(!t.toLower().contains(u"nan") && !t.toLower().contains(u"inf"), qPrintable(t));
    for (long double m : s.Muf)
        QVERIFY(std::isfinite(double(m)));
}

}  // namespace

class TestEngine : public QObject
{
    Q_OBJECT
private slots:
    void referenceHeader();
    void referenceMufAndCells();
    void referenceOtherModes();
    void fluxToSpots_data();
    void fluxToSpots();
    void hopCount_data();
    void hopCount();
    void sunAndDaylightLimit();
    void miniMufHemispheres();
    void longPath();
    void degeneratePaths_data();
    void degeneratePaths();
    void stationAtPole_data();
    void stationAtPole();
    void antennaGain_data();
    void antennaGain();
    void pathlossTiesAndEmptyCells();
    void powerInHeader_data();
    void powerInHeader();
    void colouring();
    void noUsableFrequency();
};

// Reference values from a separate double-precision Python 3 script written
// from the written description of the model (standard library only, run
// once); the engine works in long double, hence the small tolerances.
void TestEngine::referenceHeader()
{
    const PropagationState s = referencePath();
    QCOMPARE(s.Status, PathStatus::Ok);
    // A flux of 150 gives 102.72 sunspots, shown as "102.7".
    QVERIFY(near(s.Spots, 102.72, 1e-9));
    QVERIFY(near(s.Header.azimuthDeg, 292.18529658938934, 1e-9));
    QVERIFY(near(s.Header.distanceKm, 5813.068867527631, 1e-6));
    QVERIFY(near(s.Header.delayMs, 20.282721159882794, 1e-9));
    QCOMPARE(s.MinHops, 2);
    QCOMPARE(s.Header.h10[1], QStringLiteral("Flux Solaire : 150.0"));
    QCOMPARE(s.Header.h10[2], QStringLiteral("Taches solaires : 102.7"));
    // 100 W is 10 * log10(100) = 20 dBW.
    QCOMPARE(s.Header.h10[3], QStringLiteral("Puissance : 20 dBW"));
    QCOMPARE(s.Header.h20[1], QString::fromUtf8("Azimut : 292.2 Degrés"));
    QCOMPARE(s.Header.h20[2], QString::fromUtf8("Distance : 5813.1 Kilomètres"));
    QCOMPARE(s.Header.h20[3], QString::fromUtf8("Délais : 20.3 Millisecondes"));
}

void TestEngine::referenceMufAndCells()
{
    const PropagationState s = referencePath();
    // Muf is indexed by hour. Muf[12] equals a direct MiniMuf call for 15 March at 12 UTC, so the
    // engine's per-hour MUF is MiniMuf itself. In the table, hour h sits in column h + 1: row 0 is
    // 30 MHz, row 14 is 2 MHz, and row 15 holds the hour labels.
    QVERIFY(near(s.Muf[0], 12.219589766188792, 1e-9));
    QVERIFY(near(s.Muf[12], 26.416859393534782, 1e-9));
    QVERIFY(near(MiniMuf(3, 15, 12, s.OwnLat, s.OwnLon, s.TargetLat, s.TargetLon, s.Spots),
                 26.416859393534782, 1e-9));
    // 14 MHz at 12 UTC: three hops, -118.63 dBm, multipath.
    QCOMPARE(s.BestHop[12][6], 3);
    // A cell reads as a number, "j" or "n" (noon cells show j, midnight cells n), the hop count,
    // and a final mark: a space, "m" for multipath or "s" below sensitivity.
    QCOMPARE(s.Table.text(13, 8), QStringLiteral("4j3m"));
    // The column of 12 UTC from 30 MHz (row 0) down to 2 MHz (row 14).
    const QStringList noon = {"", "", "", "", "8j2 ", "7j2 ", "9j3 ", "7j3m",
                              "4j3m", "-1j3s", "-10j4s", "", "", "", ""};
    // At noon Muf is 26.42 MHz, and Pathloss writes nothing at or above 0.85 of it, that is 22.45
    // MHz. The top rows stay empty accordingly.
    for (int r = 0; r < 15; ++r)
        QCOMPARE(s.Table.text(13, r), noon.at(r));
    const QStringList midnight = {"", "", "", "", "", "", "", "", "", "", "16n2 ", "19n3 ",
                                  "17n3m", "14n3m", "7n3m"};
    for (int r = 0; r < 15; ++r)
        QCOMPARE(s.Table.text(1, r), midnight.at(r));
    // 18 UTC, 12 MHz.
    QCOMPARE(s.Table.text(19, 9), QStringLiteral("3j3m"));
    QCOMPARE(s.Table.text(19, 11), QStringLiteral("-13j3s"));
    verifyClean(s);
}

void TestEngine::referenceOtherModes()
{
    // The 12 UTC, 14 MHz cell as take-off angle and as delay.
    QCOMPARE(referencePath(DisplayAngle).Table.text(13, 8), QStringLiteral("15j3m"));
    QCOMPARE(referencePath(DisplayDelay).Table.text(13, 8), QStringLiteral("21j3m"));
    // Best frequency at 12 UTC: 18 MHz at -114.19 dBm.
    const PropagationState best = referencePath(DisplayBest);
    // In best-frequency mode only rows 13 and 14 carry results: the frequency, then its cell.
    // Their labels change to FRQ and DSC, and all rows above are blank.
    QCOMPARE(best.Table.text(13, 13), QStringLiteral("18"));
    QCOMPARE(best.Table.text(13, 14), QStringLiteral("9j3 "));
    QCOMPARE(best.Table.text(0, 13), QStringLiteral("FRQ"));
    QCOMPARE(best.Table.text(0, 14), QStringLiteral("DSC"));
    for (int r = 0; r < 13; ++r) {
        QCOMPARE(best.Table.text(0, r), QString());
        if (r < 13)
            QCOMPARE(best.Table.text(13, r), QString());
    }
}

void TestEngine::fluxToSpots_data()
{
    QTest::addColumn<double>("flux");
    QTest::addColumn<double>("spots");
    // Below 65 the result is held at 0. The rows at 80 and 500 write out the formula: 80 gives
    // 108.36 - 0.005896 * 120.6² = 22.6, and 500 gives 384 - 0.0011059 * 152.9² = 358.1.
    QTest::newRow("64.9") << 64.9 << 0.0;
    QTest::newRow("65 is not negative") << 65.0 << 0.0;
    QTest::newRow("80") << 80.0 << 108.36 - 0.005896 * 120.6 * 120.6;
    QTest::newRow("110") << 110.0 << 60.0;
    QTest::newRow("150") << 150.0 << 102.72;
    QTest::newRow("213") << 213.0 << 170.0;
    QTest::newRow("500") << 500.0 << 384 - 0.0011059 * 152.9 * 152.9;
}

void TestEngine::fluxToSpots()
{
    QFETCH(double, flux);
    QFETCH(double, spots);
    QVERIFY2(near(FluxToSpots(flux), spots, 0.02), qPrintable(QString::number(double(FluxToSpots(flux)))));
}

void TestEngine::hopCount_data()
{
    QTest::addColumn<double>("targetLonWest");
    QTest::addColumn<int>("minAngle");
    QTest::addColumn<int>("hops");
    // 27 degrees of arc along the equator, 3002 km: ratio 0.76 rounds to 1.
    QTest::newRow("3000 km, 10 degrees") << -27.0 << 10 << 2;
    QTest::newRow("3000 km, 1 degree") << -27.0 << 1 << 2;
    QTest::newRow("very short path") << -1.0 << 1 << 1;
    QTest::newRow("very short path, 60 degrees") << -1.0 << 60 << 1;
    // Longer paths need more hops to keep the take-off angle at the minimum. A hop count of 0
    // means the count ran past its cap, and Status becomes TooManyHops.
    QTest::newRow("half the globe, 30 degrees") << -170.0 << 30 << 20;
    QTest::newRow("half the globe, 45 degrees: beyond the cap") << -170.0 << 45 << 0;
    QTest::newRow("90 degrees never ends without the cap") << -27.0 << 90 << 0;
}

void TestEngine::hopCount()
{
    QFETCH(double, targetLonWest);
    QFETCH(int, minAngle);
    QFETCH(int, hops);
    PropagationState s;
    s.SetOwnStation(0, 0);
    s.SetTarget(0, targetLonWest);
    s.MinAngle = minAngle;
    s.ComputeMUF();
    QCOMPARE(s.MinHops, hops);
    QCOMPARE(s.Status, hops ? PathStatus::Ok : PathStatus::TooManyHops);
    if (hops) {
        // Each hop spans PathAngle / hops, and a is half of that. beta is the elevation toward a
        // reflection point on a sphere of radius 6691.2 km over an Earth of 6371.2 km, and it must
        // reach the minimum angle.
        const long double a = s.PathAngle / (2 * hops);
        const long double beta = std::atan((std::cos(a) - 6371.2L / 6691.2L) / std::sin(a));
        QVERIFY(beta * kRadToDeg >= minAngle - 1e-6);
        return;
    }
    // Beyond the cap: labels only, no hop and no delay.
    QVERIFY(!s.Header.hasDelay);
    // Only the label column and hour row are written: column 1 of the hour row reads "0h", and
    // every result cell is empty.
    QCOMPARE(s.Table.text(1, 15), QStringLiteral("0h"));
    for (int c = 1; c < PropagationTable::Columns; ++c)
        for (int r = 0; r < 15; ++r)
            QVERIFY(s.Table.text(c, r).isEmpty());
    verifyClean(s);
}

void TestEngine::sunAndDaylightLimit()
{
    // The sun's longitude is 0 at 12 UTC and -π at 0 UTC. The declination check writes the
    // expected value out in full, using a 365.25-day year, and converts it to radians.
    QVERIFY(near(PropagSunLongitude(12), 0, 1e-15));
    QVERIFY(near(PropagSunLongitude(0), -double(kPi), 1e-15));
    QVERIFY(near(PropagDeclination(3, 21), 23.5 * std::sin(2 * M_PI * (2 * 365.25 / 12 - 59) / 365.25) * M_PI / 180, 1e-12));
    // Zenith angle on the own station with the sun overhead at noon.
    PropagationState s;
    s.OwnLat = 0;
    s.OwnLon = 0;
    s.Declination = 0;
    s.SunLon = PropagSunLongitude(12);
    // The zenith angle is 0 with the sun overhead and π with the sun at the far side of the Earth.
    QVERIFY(near(s.Zenith(0), 0, 1e-9));
    s.SunLon = PropagSunLongitude(0);
    QVERIFY(near(s.Zenith(0), double(kPi), 1e-9));
    // Exactly 100.8 degrees is daylight; beyond it the absorption index is 0.1.
    long double mufE = 0, absorption = 0;
    QCOMPARE(IonPoint(kDayLimit, 100, 1, mufE, absorption), unsigned(DayPoint));
    // The out parameters are reset before each call, so each check reads only that call's results.
    mufE = 0;
    absorption = 0;
    QCOMPARE(IonPoint(kDayLimit + 1e-9L, 100, 1, mufE, absorption), unsigned(NightPoint));
    QVERIFY(near(absorption, 0.1, 1e-12));
    QVERIFY(near(mufE, 0.5, 1e-12));  // the 0.005 R floor of foE
    // Overhead sun: (180 + 144)^0.25 * 0.9 and an index of 1.37.
    mufE = 0;
    absorption = 0;
    IonPoint(0, 100, 1, mufE, absorption);
    QVERIFY(near(mufE, 0.9 * std::pow(324.0, 0.25), 1e-12));
    QVERIFY(near(absorption, 1.37, 1e-12));
}

void TestEngine::miniMufHemispheres()
{
    // MiniMuf takes month, day and hour, then two latitude and longitude pairs in radians, then
    // the sunspot number.
    const long double d = kDegToRad;
    // An equator station counts as northern (Sign(0) = +1): a target a hair
    // south of it is in the other hemisphere and gets 20 % more.
    const long double same = MiniMuf(6, 1, 14, 0, 0, 0, -20 * d, 60);
    const long double other = MiniMuf(6, 1, 14, 0, 0, -1e-15L, -20 * d, 60);
    QVERIFY2(near(other / same, 1.2, 1e-9), qPrintable(QString::number(double(other / same))));
    QCOMPARE(Sign(0), 1);
    QCOMPARE(Sign(-1e-30L), -1);
    // A control point at 45 degrees or more loses 20 %.
    const long double below = MiniMuf(6, 1, 14, 43.9 * d, 10 * d, 45.9 * d, 10 * d, 60);
    const long double above = MiniMuf(6, 1, 14, 44.1 * d, 10 * d, 46.1 * d, 10 * d, 60);
    QVERIFY2(above / below > 0.78 && above / below < 0.82,
             qPrintable(QString::number(double(above / below))));
    // Always finite and at most 100 MHz, whatever the points.
    const long double cases[][4] = {{0, 0, 0, 0},
                                    {kPi / 2, 0, -kPi / 2, 0},
                                    {kPi / 2, 0, 0.7L, 1.3L},
                                    {0.7L, 1.3L, kPi / 2, 0},
                                    {0, 0, 0, kPi},
                                    {-kPi / 2, 2, 0.3L, -1}};
    for (const auto &c : cases)
        for (int h = 0; h <= 24; h += 3) {
            const long double m = MiniMuf(12, 21, h, c[0], c[1], c[2], c[3], 150);
            QVERIFY(std::isfinite(double(m)));
            QVERIFY(m > 0 && m <= 100);
        }
}

void TestEngine::longPath()
{
    const PropagationState shortPath = referencePath();
    PropagationState s;
    s.SetOwnStation(44.73, -1.04);
    s.SetTarget(40, 74);
    s.Month = 3;
    s.Day = 15;
    s.Flux = 150;
    s.GainTable = Antenna::Dipole;
    s.MinAngle = 5;
    s.LongPath = true;
    s.ComputeMUF();
    QCOMPARE(s.Status, PathStatus::Ok);
    // The long path covers the rest of the great circle, 2π minus the short angle, and leaves in
    // the opposite direction (292.19 - 180 = 112.19 degrees). It needs more hops but gives the
    // same MUF at every hour.
    QVERIFY(near(s.PathAngle, double(2 * kPi - shortPath.PathAngle), 1e-15));
    QVERIFY(near(s.Header.azimuthDeg, 292.18529658938934 - 180, 1e-9));
    QVERIFY(s.MinHops > shortPath.MinHops);
    for (int h = 0; h < kHourSteps; ++h)
        QCOMPARE(double(s.Muf[h]), double(shortPath.Muf[h]));
    verifyClean(s);
}

void TestEngine::degeneratePaths_data()
{
    QTest::addColumn<double>("ownLat");
    QTest::addColumn<double>("ownLonEast");
    QTest::addColumn<double>("targetLat");
    QTest::addColumn<double>("targetLonWest");
    QTest::addColumn<bool>("longPath");
    QTest::addColumn<int>("status");
    // Own longitude east-positive -74 and target west-positive 74 name the same point. An all-zero
    // own station with a target at 0, 0 is also the same point.
    QTest::newRow("same point") << 40.0 << -74.0 << 40.0 << 74.0 << false
                                << int(PathStatus::SamePoint);
    QTest::newRow("same point, long path") << 40.0 << -74.0 << 40.0 << 74.0 << true
                                           << int(PathStatus::SamePoint);
    QTest::newRow("missing own coordinates") << 0.0 << 0.0 << 0.0 << 0.0 << false
                                             << int(PathStatus::SamePoint);
    QTest::newRow("own station at the north pole") << 90.0 << 0.0 << 40.0 << 74.0 << false
                                                   << int(PathStatus::Ok);
    QTest::newRow("target at the north pole") << 44.73 << -1.04 << 90.0 << 0.0 << false
                                              << int(PathStatus::Ok);
    QTest::newRow("target at the south pole") << 44.73 << -1.04 << -90.0 << 0.0 << true
                                              << int(PathStatus::Ok);
    QTest::newRow("antipodes") << 0.0 << 0.0 << 0.0 << 180.0 << false << int(PathStatus::Ok);
}

void TestEngine::degeneratePaths()
{
    QFETCH(double, ownLat);
    QFETCH(double, ownLonEast);
    QFETCH(double, targetLat);
    QFETCH(double, targetLonWest);
    QFETCH(bool, longPath);
    QFETCH(int, status);
    PropagationState s;
    s.SetOwnStation(ownLat, ownLonEast);
    s.SetTarget(targetLat, targetLonWest);
    s.LongPath = longPath;
    s.Flux = 120;
    s.MinAngle = 3;
    s.GainTable = Antenna::Yagi;
    s.ComputeMUF();
    QCOMPARE(int(s.Status), status);
    verifyClean(s);
    // The hour label and the frequency labels are written whatever the status.
    QCOMPARE(s.Table.text(0, 15), QStringLiteral("UTC"));
    QCOMPARE(s.Table.text(0, 0), QStringLiteral("30 MHz"));
    // A same-point path leaves every result cell empty and marks the header invalid. The other
    // rows must give a finite azimuth, even at a pole, at least one hop and at least one filled
    // cell.
    if (s.Status == PathStatus::SamePoint) {
        for (int c = 1; c < PropagationTable::Columns; ++c)
            for (int r = 0; r < 15; ++r)
                QVERIFY(s.Table.text(c, r).isEmpty());
        QVERIFY(!s.Header.valid);
        return;
    }
    QVERIFY(std::isfinite(double(s.Azimuth)));
    QVERIFY(s.MinHops >= 1);
    int filled = 0;
    for (int c = 1; c < PropagationTable::Columns; ++c)
        for (int r = 0; r < 15; ++r)
            filled += !s.Table.text(c, r).isEmpty();
    QVERIFY(filled > 0);
}

void TestEngine::stationAtPole_data()
{
    QTest::addColumn<double>("poleLat");
    QTest::addColumn<double>("nearLat");
    QTest::addColumn<bool>("longPath");
    QTest::newRow("north, long path") << 90.0 << 89.99999 << true;
    QTest::newRow("north, short path") << 90.0 << 89.99999 << false;
    QTest::newRow("south, long path") << -90.0 << -89.99999 << true;
}

// A station exactly at a pole gives the table of a station a hair away from it.
void TestEngine::stationAtPole()
{
    QFETCH(double, poleLat);
    QFETCH(double, nearLat);
    QFETCH(bool, longPath);
    // Builds two states that differ only in the own latitude, so any difference in the tables
    // comes from the pole itself. A latitude 0.00001 degrees off is about 1.1 m away.
    auto run = [longPath](double lat) {
        PropagationState s;
        s.SetOwnStation(lat, 0);
        s.SetTarget(30, 100);
        s.Month = 6;
        s.Day = 21;
        s.Flux = 250;
        s.Power = 1500;
        s.GainTable = Antenna::Isotropic;
        s.MinAngle = 1;
        s.LongPath = longPath;
        s.CurrentHour = 0;
        s.ComputeMUF();
        return s;
    };
    const PropagationState pole = run(poleLat), near = run(nearLat);
    int filled = 0;
    for (int c = 0; c < PropagationTable::Columns; ++c)
        for (int r = 0; r < PropagationTable::Rows; ++r) {
            QCOMPARE(pole.Table.text(c, r), near.Table.text(c, r));
            QCOMPARE(pole.Table.at(c, r).background, near.Table.at(c, r).background);
            // Only result cells are counted: columns after the label column and rows above the
            // hour row.
            filled += c > 0 && r < 15 && !pole.Table.text(c, r).isEmpty();
        }
    // Faulty, the long path from the north pole filled 17 cells of this table.
    if (poleLat > 0 && longPath)
        QVERIFY2(filled > 60, qPrintable(QString::number(filled)));
}

void TestEngine::antennaGain_data()
{
    QTest::addColumn<int>("antenna");
    QTest::addColumn<double>("f");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("gain");
    // The first column is cast to Antenna: 0 isotropic, 1 dipole, 2 yagi. The gain is interpolated
    // between angle rows: the dipole at 14 MHz gives -2.8 at 10 degrees, and 11 degrees lies
    // between rows at -2.05. Frequencies between curves mix them: 10.5 MHz gives -4.3, midway
    // between -5.8 and -2.8. Frequencies outside the tables use the nearest curve (2 MHz uses 3.5,
    // 30 uses 28), 0 degrees gives -30, and angles past 90 are treated as 90.
    QTest::newRow("isotropic") << 0 << 14.0 << 10.0 << 0.0;
    QTest::newRow("isotropic high angle") << 0 << 28.0 << 80.0 << 0.0;
    QTest::newRow("dipole 14 MHz 10 deg") << 1 << 14.0 << 10.0 << -2.8;
    QTest::newRow("dipole 7 MHz 10 deg") << 1 << 7.0 << 10.0 << -5.8;
    QTest::newRow("dipole 14 MHz 11 deg, between rows") << 1 << 14.0 << 11.0 << -2.05;
    QTest::newRow("dipole 4 MHz is the low curve") << 1 << 4.0 << 10.0 << -5.8;
    QTest::newRow("dipole 10.5 MHz mixes low and high") << 1 << 10.5 << 10.0 << -4.3;
    QTest::newRow("yagi 4 MHz mixes low and high") << 2 << 4.0 << 10.0
                                                   << -5.8 + (0.5 / 3.5) * 3.0;
    QTest::newRow("dipole 2 MHz uses 3.5 MHz") << 1 << 2.0 << 20.0 << -0.2;
    QTest::newRow("yagi 30 MHz uses 28 MHz") << 2 << 30.0 << 10.0 << 7.5;
    QTest::newRow("yagi 21 MHz 36 deg") << 2 << 21.0 << 36.0 << 5.0;
    QTest::newRow("zero angle") << 2 << 14.0 << 0.0 << -30.0;
    QTest::newRow("vertical") << 1 << 3.5 << 90.0 << 7.2;
    QTest::newRow("beyond vertical is capped") << 1 << 3.5 << 100.0 << 7.2;
}

void TestEngine::antennaGain()
{
    QFETCH(int, antenna);
    QFETCH(double, f);
    QFETCH(double, angle);
    QFETCH(double, gain);
    PropagationState s;
    s.GainTable = Antenna(antenna);
    // Antgain takes the frequency in MHz and the angle in radians.
    const long double g = s.Antgain(f, angle * kDegToRad);
    QVERIFY2(near(g, gain, 1e-9), qPrintable(QString::number(double(g))));
}

void TestEngine::pathlossTiesAndEmptyCells()
{
    PropagationState s;
    s.GainTable = Antenna::Isotropic;
    s.Power = 100;
    // Hops 3 to 6 get identical geometry, so any difference in level comes from the hop count
    // alone. The stale flags test that Pathloss clears them.
    for (int i = 3; i <= 6; ++i) {
        HopRecord &r = s.Hops[i];
        r.MufF = 30;
        r.MufE = 0;
        r.Elevation = 10 * kDegToRad;
        r.PathLength = 6000;
        r.Absorption = 1;
        r.Flags = DayPoint | BelowEMuf | Multipath;
    }
    // Same geometry: each extra hop costs 3 dB, the first stays best and the
    // old status marks are cleared.
    QCOMPARE(s.Pathloss(3, 10), 3);
    QVERIFY(!(s.Hops[3].Flags & BelowEMuf));
    QVERIFY(near(s.Hops[3].Level - s.Hops[4].Level, 3, 1e-12));
    QCOMPARE(s.Hops[3].Flags & DayPoint, unsigned(DayPoint));
    // E-layer screening of hop 3 costs 3 dB in the comparison only: a tie
    // with hop 4, which keeps the smaller hop count.
    s.Hops[3].MufE = 20;
    QCOMPARE(s.Pathloss(3, 10), 3);
    QVERIFY(s.Hops[3].Flags & BelowEMuf);
    QCOMPARE(double(s.Hops[3].Level - 3), double(s.Hops[4].Level));
    // Hop 4 within 3 dB of the compared best: multipath.
    QVERIFY(s.Hops[3].Flags & Multipath);
    QCOMPARE(s.CellText(s.Hops[3], 3).right(1), QStringLiteral("m"));
    // At or above 0.85 x MufF no mode is computed and nothing is written.
    QCOMPARE(s.Pathloss(3, 25.5L), 0);
    QCOMPARE(s.Pathloss(3, 26), 0);
    // Dsx writes into column hour + 1, row 15 - its second argument: 15 - 13 = 2 here, and 15 - 5
    // = 10 below. With no mode, the cell stays empty.
    s.Dsx(0, 13, 0);
    QVERIFY(s.Table.text(1, 2).isEmpty());
    // Far below the sensitivity: marked "s", shown with a minus sign.
    for (int i = 3; i <= 6; ++i)
        s.Hops[i].Absorption = 1.5L;
    const int k = s.Pathloss(3, 10);
    QCOMPARE(k, 3);
    QVERIFY(s.Hops[3].Level < kSensitivity);
    s.Dsx(0, 5, k);
    QVERIFY(s.Table.text(1, 10).startsWith(u'-'));
    QVERIFY(s.Table.text(1, 10).endsWith(QStringLiteral("j3s")));
}

void TestEngine::powerInHeader_data()
{
    QTest::addColumn<int>("watts");
    QTest::addColumn<QString>("text");
    QTest::newRow("100 W") << 100 << "Puissance : 20 dBW";
    QTest::newRow("1 W") << 1 << "Puissance : 0 dBW";
    // 10 * log10(1500) = 31.76 dBW, shown rounded as 32.
    QTest::newRow("1500 W") << 1500 << "Puissance : 32 dBW";
}

void TestEngine::powerInHeader()
{
    QFETCH(int, watts);
    QFETCH(QString, text);
    PropagationState s;
    s.SetOwnStation(44.73, -1.04);
    s.SetTarget(40, 74);
    s.Power = watts;
    s.ComputeMUF();
    QCOMPARE(s.Header.h10[3], text);
    if (watts == 1500)
        QVERIFY(near(s.Header.powerDbw, 31.76, 0.005));
}

void TestEngine::colouring()
{
    const PropagationState s = referencePath();
    const ResultCell &strong = s.Table.at(13, 8);  // "4j3m"
    // A strong cell is red with white text, a cell below sensitivity ("s") green with white text,
    // and an empty cell black on black.
    QCOMPARE(strong.background, QColor(0xFF, 0, 0));
    QCOMPARE(strong.foreground, QColor(Qt::white));
    const ResultCell &weak = s.Table.at(13, 9);  // "-1j3s"
    QCOMPARE(weak.background, QColor(0, 0x80, 0));
    QCOMPARE(weak.foreground, QColor(Qt::white));
    const ResultCell &empty = s.Table.at(13, 0);
    QCOMPARE(empty.background, QColor(Qt::black));
    QCOMPARE(empty.foreground, QColor(Qt::black));
    // Hour row: red, the current hour (12 UTC, column 13) yellow and bold.
    QCOMPARE(s.Table.at(5, 15).background, QColor(0xFF, 0, 0));
    QCOMPARE(s.Table.at(5, 15).foreground, QColor(Qt::white));
    QVERIFY(!s.Table.at(5, 15).bold);
    QCOMPARE(s.Table.at(13, 15).background, QColor(0xFF, 0xFF, 0));
    QCOMPARE(s.Table.at(13, 15).foreground, QColor(Qt::black));
    QVERIFY(s.Table.at(13, 15).bold);
    QVERIFY(s.Table.at(0, 15).bold);
    QCOMPARE(s.Table.text(25, 15), QStringLiteral("24h"));
    QCOMPARE(s.Table.text(0, 14), QStringLiteral("2 MHz"));
    QCOMPARE(s.Table.at(0, 14).foreground, QColor(Qt::white));
}

// Polar winter night, no sunspots: the MUF stays near 2 MHz, so even 2 MHz
// lies above the working frequency at every hour.
void TestEngine::noUsableFrequency()
{
    // Both display modes go through the same empty-table path. A flux of 64 is below 65, so the
    // sunspot number is 0.
    for (int display : {int(DisplayBest), int(DisplayLevel)}) {
        PropagationState s;
        s.SetOwnStation(85, 0);
        s.SetTarget(86, 0);
        s.Month = 12;
        s.Day = 21;
        s.Flux = 64;
        s.Display = display;
        s.ComputeMUF();
        QCOMPARE(s.Status, PathStatus::Ok);
        for (int h = 0; h < kHourSteps; ++h) {
            // With 0.85 * Muf below 2 MHz at every hour, every frequency row stays empty. Row 13
            // keeps its label: FRQ in best mode, 4 MHz otherwise.
            QVERIFY(s.Muf[h] * 0.85L < 2);
            for (int r = 0; r < 15; ++r)
                QCOMPARE(s.Table.text(h + 1, r), QString());
        }
        QCOMPARE(s.Table.text(0, 13), display == DisplayBest ? QStringLiteral("FRQ")
                                                             : QStringLiteral("4 MHz"));
    }
}

QTEST_GUILESS_MAIN(TestEngine)
#include "test_engine.moc"
