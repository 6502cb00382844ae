/*
 * Tests the map pictures from the map library against the geometry the program relies on.
 * picture() picks one of the two loaders by name, sourceBytes() reads the files the bundle was
 * built from, and the flood fill and anchor reader check the award maps: each anchor listed in a
 * CSV must sit in its own closed white area, apart from the background and from every other
 * anchor. The locator map is probed through the linear mapping x = 308 + 29·lon, y = 1655 −
 * 29·lat. initTestCase must load the library before any slot runs, and cleanupTestCase unloads it.
 */
#include <QtTest>
#include <QFile>
#include <QImage>
#include <QSet>

#include <vector>

#include "ui/maplib.h"

namespace {

// Names read through LoadMapJpeg; every other name goes through LoadMapBitmap.
const QStringList kJpegs = {"MAP_DAY", "MAP_NIGHT", "LOC_EUROPE", "AMNORTH", "AMCENT", "AMSOUTH",
                            "EUROPE", "AFRICA", "MIDEAST", "ASIA", "PACIFIC"};

// A picture from the bundle, through the program's own loader.
QImage picture(const QString &name)
{
    QImage img;
    // The loader's result is ignored here; the callers check the image itself.
    if (kJpegs.contains(name))
        trafi::LoadMapJpeg(name, img);
    else
        trafi::LoadMapBitmap(name, img);
    return img;
}

// The file the bundle was built from, for what the decoded picture no longer says.
QByteArray sourceBytes(const QString &file)
{
    QFile f(QStringLiteral(TRAFI_DATA_DIR "/maps/") + file);
    // A missing file gives an empty array, which bmpDepth reports as -1.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Bits per pixel from a BMP header.
int bmpDepth(const QByteArray &bmp)
{
    if (bmp.size() < 30 || !bmp.startsWith("BM"))
        return -1;
    // Bytes 28 and 29 hold the little-endian bits-per-pixel field of the header, so at least 30
    // bytes are needed.
    return uchar(bmp[28]) | (uchar(bmp[29]) << 8);
}

// Pixels reached from `seed` over the seed's colour (8-connected, the stricter case).
std::vector<int> fill(const QImage &img, QPoint seed)
{
    std::vector<int> out;
    const QRgb c = img.pixel(seed);
    // An explicit stack keeps large areas off the call stack; seen marks a pixel when it is
    // pushed, so none is pushed twice.
    std::vector<char> seen(size_t(img.width()) * img.height(), 0);
    std::vector<QPoint> stack{seed};
    seen[size_t(seed.y()) * img.width() + seed.x()] = 1;
    while (!stack.empty()) {
        QPoint p = stack.back();
        stack.pop_back();
        // Indices are y * width + x, the same layout as the owner array in awardMapAnchors.
        out.push_back(p.y() * img.width() + p.x());
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                QPoint q(p.x() + dx, p.y() + dy);
                if (!img.rect().contains(q)) continue;
                size_t i = size_t(q.y()) * img.width() + q.x();
                // Only an exact colour match spreads; diagonal neighbours count, so an area is
                // closed only if its border also blocks diagonal steps.
                if (seen[i] || img.pixel(q) != c) continue;
                seen[i] = 1;
                stack.push_back(q);
            }
    }
    return out;
}

struct Anchor {
    QString code;
    QPoint pos;
};

QList<Anchor> anchors(const QString &file)
{
    QList<Anchor> out;
    QFile f(QStringLiteral(TRAFI_DATA_DIR "/maps/") + file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    // The first line is a header and is skipped; lines without exactly three comma-separated
    // fields are dropped. A missing file gives an empty list, which then fails the code
    // comparison.
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    for (const QString &line : lines.mid(1)) {
        const QStringList c = line.split(',');
        if (c.size() == 3)
            out.append({c[0], QPoint(c[1].toInt(), c[2].toInt())});
    }
    return out;
}

QStringList wasCodes()
{
    return QStringLiteral("AL AZ AR CA CO CT DE FL GA ID IL IN IA KS KY LA ME MD MA MI MN MS MO MT NE NV NH NJ "
                          "NM NY NC ND OH OK OR PA RI SC SD TN TX UT VT VA WA WV WI WY AK HI")
        .split(' ');
}

QStringList ddfmCodes()
{
    QStringList out;
    // 01 to 95 without 20, zero-padded to two digits, plus 2A and 2B: 96 codes.
    for (int i = 1; i <= 95; ++i)
        if (i != 20) out << QStringLiteral("%1").arg(i, 2, 10, QChar('0'));
    out << "2A" << "2B";
    return out;
}

// Land or sea on the locator map: the sea is the one bluish colour.
bool isSea(const QImage &img, QPoint at)
{
    // Sums the 3x3 block around the point, so at must lie at least one pixel inside the picture; b
    // > r + 75 means blue beats red by more than about 8 per pixel on average.
    int r = 0, g = 0, b = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            QRgb c = img.pixel(at + QPoint(dx, dy));
            r += qRed(c); g += qGreen(c); b += qBlue(c);
        }
    return b > r + 3 * 25 && b > g;
}

} // namespace

class TestMaps : public QObject {
    Q_OBJECT
private slots:
    // Every slot needs the library loaded from the build directory.
    void initTestCase() { QVERIFY(trafi::LoadMapLibrary(QStringLiteral(TRAFI_BIN_DIR))); }
    void cleanupTestCase() { trafi::UnloadMapLibrary(); }

    void eachNameLoads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("jpeg");
        for (const QString &n : kJpegs)
            QTest::newRow(qPrintable(n)) << n << true;
        for (const char *n : {"SUN_BMP", "SUN_ALPHA", "USA", "FRANCE"})
            QTest::newRow(n) << QString(n) << false;
    }
    void eachNameLoads()
    {
        QFETCH(QString, name);
        QFETCH(bool, jpeg);
        QImage img, other;
        QVERIFY2((jpeg ? trafi::LoadMapJpeg(name, img) : trafi::LoadMapBitmap(name, img)), qPrintable(name));
        QVERIFY(!img.isNull());
        // The loaders decode only their own kind.
        QVERIFY(!(jpeg ? trafi::LoadMapBitmap(name, other) : trafi::LoadMapJpeg(name, other)));
        // The sun pictures skip the map size checks.
        if (name.startsWith("SUN_"))
            return;
        // Regional maps are shown whole in their window: readable, and not larger than a screen.
        QVERIFY(img.width() >= 500 && img.height() >= 400);
        // The world maps are exempt from the upper bound.
        if (name != "MAP_DAY" && name != "MAP_NIGHT")
            QVERIFY(img.width() <= 1100 && img.height() <= 800);
    }

    void missingNameFails()
    {
        QImage img;
        QVERIFY(!trafi::LoadMapJpeg("NOWHERE", img));
        QVERIFY(!trafi::LoadMapBitmap("NOWHERE", img));
    }

    void worldMapsAreTwinEquirectangular()
    {
        QImage day = picture("MAP_DAY"), night = picture("MAP_NIGHT");
        QCOMPARE(day.size(), night.size());
        QCOMPARE(day.width(), 2 * day.height());
        QVERIFY(day.width() >= 1024);
        // Greenwich in the middle: the Gulf of Guinea (0 N, 0 E) is sea, central Africa
        // (0 N, 20 E) land, the middle of the Pacific (0 N, 160 W) sea.
        auto at = [&](double lat, double lon) {
            // Longitude scales linearly across the width and latitude down the height; with a 1024
            // x 512 picture, at(0, -1) is (509, 256).
            return QPoint(int((lon + 180) / 360 * day.width()), int((90 - lat) / 180 * day.height()));
        };
        // Sea here means blue exceeds red by more than 20.
        auto blue = [&](QPoint p) { QRgb c = day.pixel(p); return qBlue(c) > qRed(c) + 20; };
        QVERIFY(blue(at(0, -1)));
        QVERIFY(!blue(at(0, 22)));
        QVERIFY(blue(at(0, -160)));
        QVERIFY(!blue(at(40, -100)));   // Kansas
        // The night side is darker than the day side everywhere on average.
        QVERIFY(qGray(night.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixel(0, 0)) <
                qGray(day.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixel(0, 0)) / 2);
    }

    void sunAndItsOpacity()
    {
        QByteArray sun = sourceBytes("SUN_BMP.bmp"), alpha = sourceBytes("SUN_ALPHA.bmp");
        // The source files are a 24-bit colour picture and an 8-bit opacity mask, which the
        // decoded images no longer show.
        QCOMPARE(bmpDepth(sun), 24);
        QCOMPARE(bmpDepth(alpha), 8);
        QImage s = picture("SUN_BMP"), a = picture("SUN_ALPHA");
        QCOMPARE(s.size(), a.size());
        // Opaque in the middle, transparent in the corners.
        QCOMPARE(qGray(a.pixel(a.width() / 2, a.height() / 2)), 255);
        QCOMPARE(qGray(a.pixel(0, 0)), 0);
        QVERIFY(qRed(s.pixel(s.width() / 2, s.height() / 2)) > 200);
    }

    void locatorMapGeometry_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<bool>("sea");
        QTest::newRow("Paris") << 48.85 << 2.35 << false;
        QTest::newRow("Bay of Biscay") << 45.5 << -4.0 << true;
        QTest::newRow("Madrid") << 40.42 << -3.70 << false;
        QTest::newRow("Vienna") << 48.21 << 16.37 << false;
        QTest::newRow("Gulf of Lion") << 42.6 << 4.5 << true;
        QTest::newRow("North Sea") << 55.5 << 3.0 << true;
        QTest::newRow("Irish Sea") << 53.8 << -5.3 << true;
        QTest::newRow("Birmingham") << 52.48 << -1.90 << false;
        QTest::newRow("Adriatic") << 43.0 << 15.5 << true;
        QTest::newRow("Sardinia") << 40.1 << 9.0 << false;
    }
    void locatorMapGeometry()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(bool, sea);
        QImage img = picture("LOC_EUROPE");
        QCOMPARE(img.size(), QSize(1013, 645));
        // Paris at 2.35 E, 48.85 N maps to (376, 238).
        const QPoint p(int(308 + 29 * lon), int(1655 - 29 * lat));
        QCOMPARE(isSea(img, p), sea);
    }

    void locatorMapParisInJN18()
    {
        QImage img = picture("LOC_EUROPE");
        const QPoint paris(int(308 + 29 * 2.35), int(1655 - 29 * 48.85));
        // Under the mapping this rectangle spans 2 to 4 E and 48 to 49 N: x from 308 + 58 to 308 +
        // 116, y from 1655 - 29·49 to 1655 - 29·48.
        QVERIFY(QRect(QPoint(366, 234), QPoint(424, 263)).contains(paris));
        QVERIFY(!isSea(img, paris));
    }

    void locatorMapKeepsItsLines()
    {
        // The meridian 0 and the parallels 55, 50, 45, 40 N are drawn dark on the picture,
        // on land and at sea alike.
        QImage img = picture("LOC_EUROPE");
        auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 90; };
        // x = 308 is the meridian 0 under the locator mapping.
        for (int y : {20, 300, 420, 600})
            QVERIFY2(dark(308, y), qPrintable(QString::number(y)));
        // y = 60, 205, 350 and 495 are 1655 - 29·lat for 55, 50, 45 and 40 N.
        for (int y : {60, 205, 350, 495})
            for (int x : {40, 400, 700, 990})
                QVERIFY2(dark(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        // A pixel beside each line is light, so the lines are one pixel wide there.
        QVERIFY(!dark(309, 300));
        QVERIFY(!dark(400, 206));
    }

    void awardMapAnchors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("USA") << QStringLiteral("USA") << wasCodes();
        QTest::newRow("FRANCE") << QStringLiteral("FRANCE") << ddfmCodes();
    }
    void awardMapAnchors()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, codes);
        // RGB32 lets pixel() compare plain colours whatever format the loader produced.
        const QImage img = picture(name).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!img.isNull());
        const QList<Anchor> list = anchors(name + "_anchors.csv");
        QStringList got;
        for (const Anchor &a : list) got << a.code;
        QStringList want = codes;
        got.sort();
        want.sort();
        // Each expected code appears exactly once and no other code does; a duplicate would make
        // the lists differ.
        QCOMPARE(got, want);

        // The background as the award window fills it, from (5, 5).
        std::vector<int> owner(size_t(img.width()) * img.height(), -1);
        const std::vector<int> background = fill(img, QPoint(5, 5));
        // The background must cover more than a tenth of the picture, so (5, 5) is not inside some
        // small area.
        QVERIFY(background.size() > size_t(img.width() * img.height() / 10));
        for (int i : background) owner[size_t(i)] = 0;

        for (int k = 0; k < list.size(); ++k) {
            const Anchor &a = list[k];
            QVERIFY2(img.rect().contains(a.pos), qPrintable(a.code));
            // An anchor on the background would take the whole background as its area.
            QVERIFY2(owner[size_t(a.pos.y()) * img.width() + a.pos.x()] != 0,
                     qPrintable(a.code + " anchor is on the background"));
            QCOMPARE(img.pixel(a.pos), qRgb(255, 255, 255));
            const std::vector<int> area = fill(img, a.pos);
            QVERIFY2(area.size() >= 30, qPrintable(a.code + " area too small"));
            // At least 30 pixels and under a twentieth of the picture.
            QVERIFY2(area.size() < size_t(img.width() * img.height() / 20), qPrintable(a.code + " area too large"));
            for (int i : area) {
                const int x = i % img.width(), y = i / img.width();
                // An area may not reach the outermost row or column.
                QVERIFY2(x > 0 && y > 0 && x < img.width() - 1 && y < img.height() - 1,
                         qPrintable(a.code + " reaches the picture's edge"));
                if (owner[size_t(i)] == 0)
                    QFAIL(qPrintable(a.code + " leaks into the background"));
                if (owner[size_t(i)] > 0)
                    QFAIL(qPrintable(a.code + " shares its area with " + list[owner[size_t(i)] - 1].code));
                owner[size_t(i)] = k + 1;
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestMaps)
#include "test_maps.moc"
