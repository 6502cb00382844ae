// Locator conversions and checks, great-circle texts, degree-minute texts.
#include "geo/locator.h"

#include <QtTest>
#include <cmath>

using namespace trafi;

class TestLocator : public QObject
{
    Q_OBJECT
private slots:
    void toLocator_data();
    void toLocator();
    void fromLocator_data();
    void fromLocator();
    void checkText_data();
    void checkText();
    void checkTyping_data();
    void checkTyping();
    void greatCircleBearings_data();
    void greatCircleBearings();
    void toolsTexts_data();
    void toolsTexts();
    void countryTexts_data();
    void countryTexts();
    void countryFailureKeepsStation();
    void degMin_data();
    void degMin();
    void locatorCentre_data();
    void locatorCentre();
    void stationPosition_data();
    void stationPosition();
    void qsoDistance_data();
    void qsoDistance();
};

void TestLocator::toLocator_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<QString>("locator");
    // Worked through: −1.04 + 180 = 178.96 gives field 8 (I), square 9 and a remainder of 0.96°.
    // That is 57.6', or 11 five-minute steps (L). For latitude, 44.73 + 90 = 134.73 gives field 13
    // (N), square 4 and 0.73°. That is 43.8', or 17 steps of 2.5' (R).
    QTest::newRow("default station") << 44.73 << -1.04 << "IN94LR";
    QTest::newRow("origin") << 0.0 << 0.0 << "JJ00AA";
    QTest::newRow("south-west corner") << -90.0 << -180.0 << "AA00AA";
    // The upper bounds are accepted and land one past the last field letter R, as S.
    QTest::newRow("lon +180 gives S") << 0.0 << 180.0 << "SJ00AA";
    QTest::newRow("lat +90 gives S") << 90.0 << 0.0 << "JS00AA";
    QTest::newRow("sydney") << -33.87 << 151.21 << "QF56OD";
    // Out-of-range or NaN input gives an empty string, not a clamped locator.
    QTest::newRow("lat out of range") << 91.0 << 0.0 << "";
    QTest::newRow("lon out of range") << 0.0 << -180.5 << "";
    QTest::newRow("nan") << std::nan("") << 0.0 << "";
}

void TestLocator::toLocator()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(QString, locator);
    QCOMPARE(LatLonToLocator(lat, lon), locator);
}

void TestLocator::fromLocator_data()
{
    QTest::addColumn<QString>("locator");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<QString>("latText");
    QTest::newRow("IN94LR south-west corner")
        << "IN94LR" << true << 44.708333333333333 << -1.0833333333333333 << "44.7083333333333";
    QTest::newRow("lower case accepted") << "in94lr" << true << 44.708333333333333
                                         << -1.0833333333333333 << "44.7083333333333";
    QTest::newRow("JJ00AA") << "JJ00AA" << true << 0.0 << 0.0 << "0";
    QTest::newRow("AA00AA") << "AA00AA" << true << -90.0 << -180.0 << "-90";
    QTest::newRow("RR99XX") << "RR99XX" << true << 89.958333333333333 << 179.91666666666667
                            << "89.9583333333333";
    // Subsquare M is 12 × 5' = 60', exactly one degree east.
    QTest::newRow("JJ00MA carries a degree") << "JJ00MA" << true << 0.0 << 1.0 << "0";
    // An invalid or short locator gives no value for either coordinate and an empty text. A bare
    // four-character square is not accepted by these functions.
    QTest::newRow("field out of range") << "SS00AA" << false << 0.0 << 0.0 << "";
    QTest::newRow("subsquare out of range") << "JJ00YA" << false << 0.0 << 0.0 << "";
    QTest::newRow("too short") << "JJ00" << false << 0.0 << 0.0 << "";
}

void TestLocator::fromLocator()
{
    QFETCH(QString, locator);
    QFETCH(bool, valid);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(QString, latText);
    const auto la = LocatorToLatLon(locator, LocatorCoord::Latitude);
    const auto lo = LocatorToLatLon(locator, LocatorCoord::Longitude);
    QCOMPARE(la.has_value(), valid);
    QCOMPARE(lo.has_value(), valid);
    QCOMPARE(LocatorToLatLonText(locator, LocatorCoord::Latitude), latText);
    if (!valid)
        return;
    // A tolerance of 1e-12 allows for the long-double to double conversion.
    QVERIFY(std::fabs(double(*la) - lat) < 1e-12);
    QVERIFY(std::fabs(double(*lo) - lon) < 1e-12);
}

void TestLocator::checkText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");
    // The result is 0 when valid, otherwise the 1-based position of the first bad character. Lower
    // case passes this check.
    QTest::newRow("lower case ok") << "in94lr" << 0;
    QTest::newRow("digit expected at 4") << "IN9ALR" << 4;
    QTest::newRow("field letter at 2") << "IS94LR" << 2;
    QTest::newRow("first char") << "1N94LR" << 1;
    QTest::newRow("subsquare at 6") << "IN94LZ" << 6;
    // Any length other than six gives −1, with no characters checked.
    QTest::newRow("too short is not checked") << "IN94L" << -1;
    QTest::newRow("too long is not checked") << "IN94LRX" << -1;
}

void TestLocator::checkText()
{
    QFETCH(QString, text);
    QFETCH(int, result);
    QCOMPARE(CheckLocatorText(text), result);
    // The message does not depend on the row. The position is inserted into a fixed text with a CR
    // LF line break.
    QCOMPARE(CheckLocatorTextMessage(4),
             QString::fromUtf8("Le caractère n°4 est erroné !\r\nLe format du QTH Locator est RR99XX"));
}

void TestLocator::checkTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // A prefix is checked as typed: empty text and a valid partial locator give no message. Unlike
    // CheckLocatorText, this check rejects lower case.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("lower-case i") << "i"
                                  << "Les deux premiers caractères doivent être entre A et R";
    QTest::newRow("partial ok") << "IN9" << "";
    QTest::newRow("letter as digit") << "INA"
                                     << "Les troisième et quatrième caractères sont des chiffres";
    QTest::newRow("subsquare Y") << "IN94LY"
                                 << "Les deux derniers caractères doivent être entre A et X";
    QTest::newRow("lower-case subsquare") << "IN94l"
                                          << "Les deux derniers caractères doivent être entre A et X";
    QTest::newRow("complete") << "IN94LR" << "";
}

void TestLocator::checkTyping()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QCOMPARE(CheckLocatorTyping(typed), message);
}

void TestLocator::greatCircleBearings_data()
{
    QTest::addColumn<double>("lat1");
    QTest::addColumn<double>("lon1");
    QTest::addColumn<double>("lat2");
    QTest::addColumn<double>("lon2");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("azimuthDeg");
    // No result where the azimuth is undefined: identical points, a start at a pole, or antipodes.
    // A pole as the end point is fine.
    QTest::newRow("identical") << 44.73 << -1.04 << 44.73 << -1.04 << false << 0.0;
    QTest::newRow("from north pole") << 90.0 << 0.0 << 10.0 << 20.0 << false << 0.0;
    QTest::newRow("antipodes") << 10.0 << 20.0 << -10.0 << -160.0 << false << 0.0;
    QTest::newRow("to north pole") << 10.0 << 20.0 << 90.0 << 0.0 << true << 0.0;
    QTest::newRow("due north, same meridian") << 10.0 << 5.0 << 20.0 << 5.0 << true << 0.0;
    QTest::newRow("due south") << 20.0 << 5.0 << -10.0 << 5.0 << true << 180.0;
    QTest::newRow("east along equator") << 0.0 << 0.0 << 0.0 << 30.0 << true << 90.0;
    QTest::newRow("west along equator") << 0.0 << 0.0 << 0.0 << -30.0 << true << 270.0;
    // Across the date line the shorter way is eastward, so 90° and not 270°.
    QTest::newRow("across the date line eastwards") << 0.0 << 170.0 << 0.0 << -170.0 << true
                                                     << 90.0;
}

void TestLocator::greatCircleBearings()
{
    QFETCH(double, lat1);
    QFETCH(double, lon1);
    QFETCH(double, lat2);
    QFETCH(double, lon2);
    QFETCH(bool, ok);
    // Inputs are radians. The west-positive call gets negated longitudes, so it describes the same
    // geometry. It must agree on failure and give the same azimuth within 1e-12.
    const auto east = GreatCircle(lat1 * kDegToRad, lon1 * kDegToRad, lat2 * kDegToRad,
                                  lon2 * kDegToRad, LonConvention::EastPositive);
    const auto west = GreatCircle(lat1 * kDegToRad, -lon1 * kDegToRad, lat2 * kDegToRad,
                                  -lon2 * kDegToRad, LonConvention::WestPositive);
    QCOMPARE(east.has_value(), ok);
    QCOMPARE(west.has_value(), ok);
    if (!ok)
        return;
    QFETCH(double, azimuthDeg);
    QVERIFY(std::isfinite(double(east->azimuth)));
    // On failure, the message shows the azimuth actually obtained.
    QVERIFY2(std::fabs(double(east->azimuth * kRadToDeg) - azimuthDeg) < 1e-6,
             qPrintable(QString::number(double(east->azimuth * kRadToDeg))));
    QVERIFY(std::fabs(double(west->azimuth - east->azimuth)) < 1e-12);
}

// Expected texts from an independent double-precision computation (Python's
// math module, spherical law of cosines) rounded by hand.
void TestLocator::toolsTexts_data()
{
    QTest::addColumn<double>("lat1");
    QTest::addColumn<double>("lon1");
    QTest::addColumn<double>("lat2");
    QTest::addColumn<double>("lon2");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("azimuth");
    // The distance is in kilometres with one decimal and the azimuth in degrees.
    QTest::newRow("IN94LR to New York") << 44.73 << -1.04 << 40.0 << -74.0 << "5809.8km"
                                        << "292.2°";
    QTest::newRow("Paris to Sydney") << 48.85 << 2.35 << -33.9 << 151.2 << "16953.7km"
                                     << "68.6°";
    // A whole azimuth is written with no decimal part.
    QTest::newRow("whole km, whole degree") << 0.0 << 0.0 << 0.0 << 90.0 << "10002.3km" << "90°";
    // Identical points and an own station at the pole give no texts at all.
    QTest::newRow("same point") << 44.73 << -1.04 << 44.73 << -1.04 << "" << "";
    QTest::newRow("own station at the pole") << 90.0 << 0.0 << 44.0 << 1.0 << "" << "";
}

void TestLocator::toolsTexts()
{
    QFETCH(double, lat1);
    QFETCH(double, lon1);
    QFETCH(double, lat2);
    QFETCH(double, lon2);
    QFETCH(QString, distance);
    QFETCH(QString, azimuth);
    const auto t = ToolsDistanceTexts(lat1, lon1, lat2, lon2);
    QCOMPARE(t.has_value(), !distance.isEmpty());
    if (t) {
        QCOMPARE(t->distance, distance);
        QCOMPARE(t->azimuth, azimuth);
    }
}

void TestLocator::countryTexts_data()
{
    QTest::addColumn<double>("ownLat");
    QTest::addColumn<double>("ownLonEast");
    QTest::addColumn<QString>("flat");
    QTest::addColumn<QString>("flon");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("azimuth");
    // Country texts are rounded to whole kilometres and degrees. They also differ from the tools'
    // figure for the same points: 5820 here against 5809.8.
    QTest::newRow("IN94LR to 40N 74W") << 44.73 << -1.04 << "40N" << "74W" << "5820km" << "292°";
    // Longitude letters are E or W and latitude letters N or S. Going from 140E to 157W, the short
    // way crosses the date line, so the bearing is easterly.
    QTest::newRow("140E to 157W is easterly") << 35.0 << 140.0 << "21N" << "157W" << "6284km"
                                              << "87°";
    QTest::newRow("southern and eastern letters") << 0.0 << 0.0 << "0N" << "90E" << "10020km"
                                                  << "90°";
    QTest::newRow("due north on the same meridian") << 40.0 << 2.0 << "50N" << "2E" << "1114km"
                                                    << "0°";
    QTest::newRow("identical points") << 48.0 << -2.0 << "48N" << "2W" << "" << "";
    // A missing or wrong hemisphere letter, a non-number, empty text, an own station at the pole,
    // or a latitude beyond 90 all give no value.
    QTest::newRow("no hemisphere letter") << 44.73 << -1.04 << "48" << "2E" << "" << "";
    QTest::newRow("wrong letter") << 44.73 << -1.04 << "48E" << "2E" << "" << "";
    QTest::newRow("not a number") << 44.73 << -1.04 << "xxN" << "2E" << "" << "";
    QTest::newRow("empty") << 44.73 << -1.04 << "" << "" << "" << "";
    QTest::newRow("own station at the pole") << 90.0 << 0.0 << "40N" << "74W" << "" << "";
    QTest::newRow("latitude beyond 90") << 44.73 << -1.04 << "95N" << "2E" << "" << "";
}

void TestLocator::countryTexts()
{
    QFETCH(double, ownLat);
    QFETCH(double, ownLonEast);
    QFETCH(QString, flat);
    QFETCH(QString, flon);
    QFETCH(QString, distance);
    QFETCH(QString, azimuth);
    TStation st;
    // On success the station record receives both texts and both positions.
    const auto t = CountryDistanceTexts(ownLat, ownLonEast, flat, flon, &st);
    QCOMPARE(t.has_value(), !distance.isEmpty());
    if (!t)
        return;
    QCOMPARE(t->distance, distance);
    QCOMPARE(t->azimuth, azimuth);
    QCOMPARE(st.RadioDistance, distance);
    QCOMPARE(st.RadioBearing, azimuth);
    QCOMPARE(double(st.Malat), ownLat);
    // The own longitude is stored negated, west-positive. The country's longitude comes from
    // CountryLongitudeWest and its latitude from CountryLatitude.
    QCOMPARE(double(st.Malong), -ownLonEast);
    QCOMPARE(double(st.Salat), double(*CountryLatitude(flat)));
    QCOMPARE(double(st.Salong), double(*CountryLongitudeWest(flon)));
}

void TestLocator::countryFailureKeepsStation()
{
    TStation st;
    st.RadioBearing = QStringLiteral("47°");
    st.RadioDistance = QStringLiteral("1234km");
    st.Salat = 12;
    // The own position 10, 10 (east-positive) and 10N 10E are the same point, so the call fails.
    QVERIFY(!CountryDistanceTexts(10, 10, QStringLiteral("10N"), QStringLiteral("10E"), &st));
    // A failing call leaves every field of the record as it was.
    QCOMPARE(st.RadioBearing, QStringLiteral("47°"));
    QCOMPARE(st.RadioDistance, QStringLiteral("1234km"));
    QCOMPARE(double(st.Salat), 12.0);
    // West longitudes come out positive and south latitudes negative.
    QCOMPARE(double(*CountryLongitudeWest(QStringLiteral("157W"))), 157.0);
    QCOMPARE(double(*CountryLatitude(QStringLiteral("34S"))), -34.0);
}

void TestLocator::degMin_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // A whole value shows degrees only. Minutes are truncated, not rounded.
    QTest::newRow("whole") << 2.0 << "2°";
    QTest::newRow("one decimal") << 10.5 << "10° 30'";
    QTest::newRow("IN94LR latitude") << 44.708333333333333 << "44° 42'";
    // 1.08333… − 1 is 0.0833… in double, which is 4.99999… minutes, truncated to 4'. The latitude
    // row's 0.70833… gives 42.5 minutes, shown as 42'.
    QTest::newRow("IN94LR longitude") << 1.0833333333333333 << "1° 4'";
    QTest::newRow("zero") << 0.0 << "0°";
    // A tiny non-zero value still shows 0', while exact zero shows only degrees. NaN gives an
    // empty string.
    QTest::newRow("tiny") << 0.00001 << "0° 0'";
    QTest::newRow("nan") << std::nan("") << "";
}

void TestLocator::degMin()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormatDegMin(value), text);
}

// The middle of a square, subsquare or extended square, any case.
void TestLocator::locatorCentre_data()
{
    QTest::addColumn<QString>("locator");
    QTest::addColumn<double>("lat"); // NaN: not a locator
    QTest::addColumn<double>("lon");
    QTest::newRow("square") << "JN18" << 48.5 << 3.0;
    // The centre is the corner plus half a step. d is index 3, so (3 + 0.5) × 5' east of 2°. u is
    // index 20, so 20.5 × 2.5' north of 48°.
    QTest::newRow("subsquare") << "JN18du" << 48.0 + 20.5 * 2.5 / 60 << 2.0 + 3.5 * 5 / 60;
    QTest::newRow("upper case") << "IN94LR" << 44.0 + 17.5 * 2.5 / 60 << -2.0 + 11.5 * 5 / 60;
    // The extra digit pair splits a subsquare into tenths, steps of 0.25' in latitude and 0.5' in
    // longitude. Digit 5 plus a half gives 5.5 steps.
    QTest::newRow("extended square") << "JJ00AA55" << 5.5 * 0.25 / 60 << 5.5 * 0.5 / 60;
    // AA00 is the square at −90, −180. Half of its 1° by 2° is added, giving −89.5 and −179.
    QTest::newRow("south-west corner of the world") << "AA00" << -89.5 << -179.0;
    // Odd lengths, letters past X or R, and empty text give no value.
    QTest::newRow("odd length") << "JN1" << qQNaN() << qQNaN();
    QTest::newRow("subsquare past X") << "JN18YY" << qQNaN() << qQNaN();
    QTest::newRow("field past R") << "SN18" << qQNaN() << qQNaN();
    QTest::newRow("empty") << "" << qQNaN() << qQNaN();
}

void TestLocator::locatorCentre()
{
    QFETCH(QString, locator);
    QFETCH(double, lat);
    QFETCH(double, lon);
    const std::optional<LatLon> c = LocatorCentre(locator);
    QCOMPARE(c.has_value(), !qIsNaN(lat));
    if (!c)
        return;
    QVERIFY2(std::fabs(double(c->latitude) - lat) < 1e-9, qPrintable(QString::number(double(c->latitude), 'g', 15)));
    QVERIFY2(std::fabs(double(c->longitudeEast) - lon) < 1e-9,
             qPrintable(QString::number(double(c->longitudeEast), 'g', 15)));
    // The centre reads back to the same square.
    QCOMPARE(LatLonToLocator(c->latitude, c->longitudeEast).left(locator.size() >= 6 ? 6 : 4),
             locator.left(6).toUpper());
}

// The station position the program uses, whichever half the setup holds.
void TestLocator::stationPosition_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<QString>("locator");
    QTest::addColumn<double>("usedLat");
    QTest::addColumn<double>("usedLon");
    QTest::addColumn<QString>("usedLocator");
    // The centre of IN94LR, the expected result whenever the locator decides the position.
    const double inLat = 44.0 + 17.5 * 2.5 / 60, inLon = -2.0 + 11.5 * 5 / 60;
    // The locator is used only when both coordinates are zero. It is trimmed, but the returned
    // text keeps its case.
    QTest::newRow("locator only") << 0.0 << 0.0 << "IN94LR" << inLat << inLon << "IN94LR";
    QTest::newRow("locator only, lower case, blanks") << 0.0 << 0.0 << " in94lr " << inLat << inLon << "in94lr";
    // Given coordinates only, the locator is derived from them.
    QTest::newRow("coordinates only") << 44.73 << -1.04 << "" << 44.73 << -1.04 << "IN94LR";
    // When both are given, the coordinates are used as they are and the locator is kept even
    // though it does not match them.
    QTest::newRow("both: as given") << 48.85 << 2.35 << "IN94LR" << 48.85 << 2.35 << "IN94LR";
    QTest::newRow("neither") << 0.0 << 0.0 << "" << 0.0 << 0.0 << "";
    // A locator that does not parse stays as text, and the position stays at 0, 0.
    QTest::newRow("locator that is none") << 0.0 << 0.0 << "Paris" << 0.0 << 0.0 << "Paris";
}

void TestLocator::stationPosition()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(QString, locator);
    QFETCH(double, usedLat);
    QFETCH(double, usedLon);
    QFETCH(QString, usedLocator);
    const StationPosition p = ResolveStationPosition(lat, lon, locator);
    QVERIFY(std::fabs(double(p.latitude) - usedLat) < 1e-9);
    QVERIFY(std::fabs(double(p.longitudeEast) - usedLon) < 1e-9);
    QCOMPARE(p.locator, usedLocator);
}

// The entry dialogs' distance: to the QSO's locator when it has one, to the
// country otherwise. A station in the operator's own square is near, not
// the few hundred kilometres of the country's centre.
void TestLocator::qsoDistance_data()
{
    QTest::addColumn<QString>("locator");
    QTest::addColumn<int>("minKm");
    QTest::addColumn<int>("maxKm");
    QTest::addColumn<QString>("azimuth"); // empty: not checked
    // A "-" azimuth is checked like any text, while an empty one means "not checked".
    QTest::newRow("same subsquare") << "IN94LR" << 0 << 0 << "-";
    QTest::newRow("same square") << "IN94" << 1 << 100 << "";
    QTest::newRow("next subsquare north") << "IN94LS" << 1 << 10 << "0°";
    QTest::newRow("extended square") << "IN94LR00" << 1 << 5 << "";
    // An empty or invalid QSO locator falls back to the country position 46N 2E.
    QTest::newRow("no locator: the country") << "" << 250 << 400 << "";
    QTest::newRow("not a locator: the country") << "IN9" << 250 << 400 << "";
    QTest::newRow("far away") << "PM95" << 9000 << 10500 << "";
}

void TestLocator::qsoDistance()
{
    QFETCH(QString, locator);
    QFETCH(int, minKm);
    QFETCH(int, maxKm);
    QFETCH(QString, azimuth);
    // The station placed by its locator only, as the setup may hold it.
    const StationPosition own = ResolveStationPosition(0, 0, QStringLiteral("IN94LR"));
    TStation st;
    const auto t = QsoDistanceTexts(own.latitude, own.longitudeEast, locator, "46N", "2E", &st);
    QVERIFY(t);
    QVERIFY(t->distance.endsWith(QStringLiteral("km")));
    // Drops the "km" suffix and reads the rest as a whole number.
    const int km = t->distance.chopped(2).toInt();
    QVERIFY2(km >= minKm && km <= maxKm, qPrintable(t->distance));
    if (!azimuth.isEmpty())
        QCOMPARE(t->azimuth, azimuth);
    // The world map's record goes to the same point.
    QCOMPARE(st.RadioDistance, t->distance);
    // The record's own latitude is the resolved one.
    QVERIFY(std::fabs(double(st.Malat - own.latitude)) < 1e-12);
    // With a valid locator, the record's longitude is minus the centre's east longitude, which is
    // west-positive. Otherwise the country's latitude, 46, is stored.
    if (const auto c = LocatorCentre(locator))
        QVERIFY(std::fabs(double(st.Salong + c->longitudeEast)) < 1e-12);
    else
        QCOMPARE(double(st.Salat), 46.0);
}

// Only plain functions are tested, so no application object is created.
QTEST_APPLESS_MAIN(TestLocator)
#include "test_locator.moc"
