// Day/night picture, sun position and glow, world map geometry and pointer texts.
#include "geo/daynight.h"
#include "geo/locator.h"
#include "geo/mapgeometry.h"

#include <QtTest>
#include <cmath>

using namespace trafi;

namespace {

// Builds a uniform grey RGB888 picture, so any pixel of the result shows whether it came from day,
// night or a blend.
QImage filled(int w, int h, int v)
{
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(QColor(v, v, v));
    return img;
}

// Reads the first byte of a pixel, assuming 3 bytes per pixel. For the grey pictures used here,
// that byte stands for all three channels.
int grey(const QImage &img, int x, int y)
{
    return img.constScanLine(y)[x * 3];
}

}  // namespace

class TestDayNight : public QObject
{
    Q_OBJECT
private slots:
    void sunCentre_data();
    void sunCentre();
    void declination();
    void twilight();
    void blend();
    void dayAndNightSides();
    void twoWorkersMatchOne();
    void glowIsAdditiveAndClipped();
    void badPictures();
    void pointer_data();
    void pointer();
    void stationDrawing();
    void gridLines();
};

void TestDayNight::sunCentre_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("x");
    // The rows fit x = 256 + (12 h − t) × 256 / 12 h, wrapped into 0..511. 06:00 gives 256 + 128 =
    // 384, and midnight gives 512, which wraps to 0.
    QTest::newRow("12:00:00") << 12 * 3600 << 256;
    QTest::newRow("00:00:00") << 0 << 0;
    QTest::newRow("06:00:00") << 6 * 3600 << 384;
}

void TestDayNight::sunCentre()
{
    QFETCH(int, seconds);
    QFETCH(int, x);
    QCOMPARE(SunSymbolCentre(SunAt(1, 7, seconds), 256).x(), x);
}

void TestDayNight::declination()
{
    QCOMPARE(DayOfYear(1, 7), 7);
    QCOMPARE(DayOfYear(3, 1), 60);  // February always 28 days
    // Day numbers ignore leap years, so month 7, day 8 is 31 + 28 + 31 + 30 + 31 + 30 + 8 = 189.
    QCOMPARE(DayOfYear(7, 8), 189);
    // The two instants give declinations of about −23.5° and +23.5°. These move the sun symbol 33
    // pixels below or above row 128.
    const SunPosition winter = SunAt(1, 7, 0);
    QVERIFY(std::fabs(double(winter.declination * kRadToDeg) + 23.5) < 0.01);
    QCOMPARE(SunSymbolCentre(winter, 256).y(), 128 + 33);
    const SunPosition summer = SunAt(7, 8, 0);
    QVERIFY(std::fabs(double(summer.declination * kRadToDeg) - 23.5) < 0.01);
    QCOMPARE(SunSymbolCentre(summer, 256).y(), 128 - 33);
    // Same instant through QDateTime.
    const QDateTime t(QDate(2026, 1, 7), QTime(12, 0, 0), Qt::UTC);
    // A QDateTime at noon UTC on the same month and day gives the same centre, (256, 161), as the
    // month, day and seconds form.
    QCOMPARE(SunSymbolCentre(SunAt(t), 256), QPoint(256, 161));
}

void TestDayNight::twilight()
{
    // The weight is 0 at −0.15 and below and the full 256 from 0.1 up. In between it grows by one
    // for every 1/1020, so −0.15 + 128/1020 gives 128.
    QCOMPARE(TwilightWeight(-0.15L), 0);
    QCOMPARE(TwilightWeight(-0.9L), 0);
    QCOMPARE(TwilightWeight(0.1), 256);  // the double nearest 0.1 lies just above it
    QCOMPARE(TwilightWeight(0.0999), 255);
    QCOMPARE(TwilightWeight(0.5L), 256);
    QCOMPARE(TwilightWeight(-0.15L + 1.0L / 1020), 1);
    QCOMPARE(TwilightWeight(-0.15L + 128.0L / 1020), 128);
}

void TestDayNight::blend()
{
    // The weight is out of 256. A weight of 0 keeps the first byte, 256 gives the second, and 128
    // gives their midpoint, 60.
    QCOMPARE(int(BlendByte(100, 20, 0)), 100);
    QCOMPARE(int(BlendByte(100, 20, 256)), 20);
    QCOMPARE(int(BlendByte(100, 20, 128)), 60);
    // The shift is floored. (20 − 100) × 1 / 256 = −0.31 becomes −1, giving 99, while +80/256 =
    // 0.31 becomes 0 and leaves 20. Likewise 20 + 80 × 255 / 256 = 99.7 gives 99.
    QCOMPARE(int(BlendByte(100, 20, 1)), 99);  // floor of -0.31
    QCOMPARE(int(BlendByte(20, 100, 1)), 20);
    QCOMPARE(int(BlendByte(20, 100, 255)), 99);
}

void TestDayNight::dayAndNightSides()
{
    // Both sources are 1024 × 512, and the result is scaled to 512 × 256.
    DayNightPictures p{filled(1024, 512, 200), filled(1024, 512, 40), {}, {}};
    const DayNightResult r = ComputeDayNight(p, 1, 7, 12 * 3600);
    QCOMPARE(r.status, DayNightStatus::Ok);
    QCOMPARE(r.image.size(), QSize(512, 256));
    // At noon on this day the sub-solar point is (256, 161). There the day grey shows, while the
    // opposite meridian and the north pole get night and the south pole gets day.
    QCOMPARE(grey(r.image, 256, 161), 200);  // sub-solar point
    QCOMPARE(grey(r.image, 0, 161), 40);     // midnight meridian
    QCOMPARE(grey(r.image, 256, 0), 40);     // north pole in January
    QCOMPARE(grey(r.image, 256, 255), 200);  // south pole in January
    // A twilight pixel lies between the two.
    bool twilight = false;
    // Scans the equator row east of the noon meridian until it finds a grey strictly between night
    // and day. That grey proves a blend rather than a hard edge.
    for (int x = 256; x < 512 && !twilight; ++x) {
        const int g = grey(r.image, x, 128);
        twilight = g > 40 && g < 200;
    }
    QVERIFY(twilight);
}

void TestDayNight::twoWorkersMatchOne()
{
    // Every pixel differs between the two patterns, so a row filled by the wrong worker, or not
    // filled at all, shows up in the comparisons.
    QImage day(512, 256, QImage::Format_RGB888), night(512, 256, QImage::Format_RGB888);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512 * 3; ++x) {
            day.scanLine(y)[x] = uchar((x * 7 + y) & 255);
            night.scanLine(y)[x] = uchar((x + y * 3) & 255);
        }
    const QImage nightCopy = night.copy();
    DayNightPictures p{day, night, {}, {}};
    // The last argument is the worker count. Two workers must give the same picture as one.
    const QImage two = ComputeDayNight(p, 5, 21, 8 * 3600 + 17 * 60 + 30, 2).image;
    QCOMPARE(p.night, nightCopy);  // the caller's picture is never written
    const QImage one = ComputeDayNight(p, 5, 21, 8 * 3600 + 17 * 60 + 30, 1).image;
    QCOMPARE(two, one);
    // Rows of both halves were computed (the row after the split in particular).
    QVERIFY(two != night);
    QVERIFY(two.copy(0, 129, 512, 1) != night.copy(0, 129, 512, 1));
}

void TestDayNight::glowIsAdditiveAndClipped()
{
    // The 9 × 9 symbol is centred on its pixel (4, 4), which lands on the sun centre (256, 161).
    // Mask pixel (0, 0) therefore lands on (252, 157).
    QImage sun = filled(9, 9, 100);
    QImage alpha(9, 9, QImage::Format_Grayscale8);
    alpha.fill(0);
    alpha.scanLine(4)[4] = 255;  // centre, opaque
    alpha.scanLine(4)[5] = 128;  // right neighbour, half
    alpha.scanLine(0)[0] = 255;  // top-left corner
    DayNightPictures p{filled(512, 256, 200), filled(512, 256, 200), sun, alpha};
    QImage img = ComputeDayNight(p, 1, 7, 12 * 3600).image;
    QCOMPARE(grey(img, 256, 161), 255);            // 200 + 100, saturated
    // Half alpha adds 128 × 100 / 255 = 50.2, which is truncated to 50.
    QCOMPARE(grey(img, 257, 161), 200 + 50);       // trunc(128 / 255 * 100)
    QCOMPARE(grey(img, 252, 157), 255);            // corner of the symbol
    QCOMPARE(grey(img, 258, 161), 200);            // transparent part
    // At midnight the symbol sits on the left edge; the part beyond is not drawn.
    img = ComputeDayNight(p, 1, 7, 0).image;
    // At midnight the centre is x = 0. The symbol's right half lands on columns 0 to 4, with x = 1
    // getting the half-alpha 200 + 50. Its left half would fall on columns −4 to −1 and does not
    // wrap to 511.
    QCOMPARE(grey(img, 0, 161), 255);
    QCOMPARE(grey(img, 1, 161), 250);
    for (int y = 150; y < 170; ++y)
        QCOMPARE(grey(img, 511, y), 200);
}

void TestDayNight::badPictures()
{
    // A null night picture gives MissingPictures and a null image.
    DayNightPictures missing{filled(512, 256, 1), QImage(), {}, {}};
    QCOMPARE(ComputeDayNight(missing, 1, 1, 0).status, DayNightStatus::MissingPictures);
    QVERIFY(ComputeDayNight(missing, 1, 1, 0).image.isNull());
    // One row of difference between day and night is enough for SizeMismatch.
    DayNightPictures mismatch{filled(512, 256, 1), filled(512, 255, 1), {}, {}};
    QCOMPARE(ComputeDayNight(mismatch, 1, 1, 0).status, DayNightStatus::SizeMismatch);
    // Other proportions keep the width of 512.
    DayNightPictures wide{filled(1000, 400, 1), filled(1000, 400, 1), filled(3, 3, 9), {}};
    // 1000 × 400 scaled to a width of 512 gives a height of 400 × 512 / 1000 = 204.8, kept as 204.
    QCOMPARE(ComputeDayNight(wide, 1, 1, 0).image.size(), QSize(512, 204));
}

void TestDayNight::pointer_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("coo");
    QTest::addColumn<QString>("loc");
    // Each pixel is worth 180/256 degree of longitude and 90/128 degree of latitude from the
    // centre (256, 128). So (384, 64) gives (384 − 256) × 180 / 256 = 90° Est and (128 − 64) × 90
    // / 128 = 45° Nord. Zero reads as Sud and Ouest.
    QTest::newRow("centre") << 256 << 128 << "0° Sud / 0° Ouest" << "JJ00AA";
    QTest::newRow("north-east") << 384 << 64 << "45° Nord / 90° Est" << "NN55AA";
    QTest::newRow("top-left") << 0 << 0 << "90° Nord / 180° Ouest" << "AS00AA";
    // Out-of-map positions are clamped: y = 900 ends at 89° Sud, not 90°, and x = −20 at 180°
    // Ouest. The locator is computed from the clamped values.
    QTest::newRow("outside is clamped") << -20 << 900 << QString("89° Sud / 180° Ouest")
                                        << LatLonToLocator(-89, -180);
}

void TestDayNight::pointer()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, coo);
    QFETCH(QString, loc);
    const MapPointerReadout r = MapPointerTexts(x, y);
    QCOMPARE(r.coo, coo);
    QCOMPARE(r.loc, loc);
}

void TestDayNight::stationDrawing()
{
    // Fills the station from the own position and the remote texts 40N and 74W. This must succeed
    // before a drawing can be built.
    TStation st;
    QVERIFY(CountryDistanceTexts(44.73, -1.04, QStringLiteral("40N"), QStringLiteral("74W"), &st));
    st.RadioCall = QStringLiteral("W2ØXYZ");
    const StationDrawing d = ShowStationGeometry(st);
    // For the own position at 44.73, −1.04: x = trunc(256 − 1.04 × 256 / 180) = 254 and y =
    // trunc(128 − 44.73 × 128 / 90) = 64.
    QCOMPARE(d.own, QPoint(254, 64));
    QCOMPARE(d.station, QPoint(trunc(256 - 74 * 256 / 180.0), trunc(128 - 40 * 128 / 90.0)));
    // The label box starts at the station point and is 36 × 10 pixels.
    QCOMPARE(d.label, QRect(d.station, QSize(36, 10)));
    QCOMPARE(d.caption, QString::fromUtf8("Station W2ØXYZ (Azimut 292° - Distance 5820km)"));
    QCOMPARE(MapPoint(0, 0), QPoint(256, 128));
}

void TestDayNight::gridLines()
{
    const QVector<QLine> lines = MapGridLines();
    // There are 26 lines: 17 vertical ones first, each spanning the full height of 256, then 9
    // horizontal ones spanning the width of 512.
    QCOMPARE(lines.size(), 26);
    QCOMPARE(lines.first(), QLine(28, 0, 28, 256));
    QCOMPARE(lines.at(16), QLine(483, 0, 483, 256));
    QCOMPARE(lines.at(17), QLine(0, 15, 512, 15));
    QCOMPARE(lines.last(), QLine(0, 243, 512, 243));
}

QTEST_GUILESS_MAIN(TestDayNight)
#include "test_daynight.moc"
