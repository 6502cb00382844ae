// European locator map arithmetic (position, texts, grid, worked squares) and
// the world clock texts.
#include "geo/eurolocator.h"
#include "geo/worldclock.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"

#include <QTimeZone>
#include <QtTest>

using namespace trafi;

class TestGeoMaps : public QObject
{
    Q_OBJECT
private slots:
    void locate_data();
    void locate();
    void locateRefusesIncompleteOrLowerCase_data();
    void locateRefusesIncompleteOrLowerCase();
    void markerLabel();
    void squareNamesAndGrid();
    void workedSquares();
    void clockCells_data();
    void clockCells();
    void clockTable();
};

void TestGeoMaps::locate_data()
{
    QTest::addColumn<QString>("locator");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lon");
    // The station default: marker at 308 - trunc(29 + 29 x 5 / 60), 1655 - trunc(1276 + 20.3).
    QTest::newRow("IN94LR") << "IN94LR" << 277 << 359 << "Latitude: 44°42 Nord"
                            << "Longitude: 1°5 Ouest";
    // JN18 spans columns 366..424 and rows 263 up to 234.
    QTest::newRow("JN18AA corner") << "JN18AA" << 366 << 263 << "Latitude: 48°0 Nord"
                                   << "Longitude: 2°0 Est";
    QTest::newRow("JN18XX corner") << "JN18XX" << 421 << 236 << "Latitude: 48°57 Nord"
                                   << "Longitude: 3°55 Est";
    // West of Greenwich: 60 minutes carry into one degree more.
    QTest::newRow("IN99AA carry") << "IN99AA" << 308 - 58 << 1655 - 29 * 49
                                  << "Latitude: 49°0 Nord" << "Longitude: 2°0 Ouest";
    // South of the equator, with the same carry on the latitude.
    QTest::newRow("JI00AA south") << "JI00AA" << 308 << 1655 - 29 * 10 << "Latitude: 10°0 Sud"
                                  << "Longitude: 0°0 Est";
}

void TestGeoMaps::locate()
{
    QFETCH(QString, locator);
    const auto at = LocateOnEuroMap(locator);
    QVERIFY(at);
    QTEST(at->x, "x");
    QTEST(at->y, "y");
    QTEST(at->latitudePanel(), "lat");
    QTEST(at->longitudePanel(), "lon");
}

void TestGeoMaps::locateRefusesIncompleteOrLowerCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("five characters") << "IN94L";
    QTest::newRow("seven characters") << "IN94LRX";
    QTest::newRow("lower case") << "in94lr";
    QTest::newRow("letter for a digit") << "INA4LR";
    QTest::newRow("subsquare past X") << "IN94LY";
}

void TestGeoMaps::locateRefusesIncompleteOrLowerCase()
{
    QFETCH(QString, text);
    QVERIFY(!LocateOnEuroMap(text));
}

void TestGeoMaps::markerLabel()
{
    const auto west = LocateOnEuroMap(QStringLiteral("IN94LR"));
    QCOMPARE(west->label(QStringLiteral("F6ABC"), QStringLiteral("IN94LR")),
             QStringLiteral("F6ABC - Locator IN94LR\nLatitude : 44°42 Nord\nLongitude : -1°5 Ouest"));
    const auto east = LocateOnEuroMap(QStringLiteral("JN18AA"));
    QCOMPARE(east->label(QString(), QStringLiteral("JN18AA")),
             QStringLiteral(" - Locator JN18AA\nLatitude : 48°0 Nord\nLongitude : 2°0 Est"));
}

void TestGeoMaps::squareNamesAndGrid()
{
    const QList<EuroSquareName> &names = EuroSquareNames();
    QCOMPARE(names.size(), 22 * 19);
    QCOMPARE(names.first().name, QStringLiteral("IO46"));
    QCOMPARE(names.first().at, QPoint(-34, 6));
    // Each name lies in its own square: JN18 is written inside 366..424 x 234..263.
    const auto jn18 = std::find_if(names.begin(), names.end(),
                                   [](const EuroSquareName &n) { return n.name == QLatin1String("JN18"); });
    QVERIFY(jn18 != names.end());
    QCOMPARE(jn18->at, QPoint(372, 238));
    const auto in94 = std::find_if(names.begin(), names.end(),
                                   [](const EuroSquareName &n) { return n.name == QLatin1String("IN94"); });
    QVERIFY(in94 != names.end());
    QVERIFY(in94->at.x() >= 250 && in94->at.x() < 308 && in94->at.y() >= 350 && in94->at.y() < 379);
    // Names are unique.
    QSet<QString> seen;
    for (const EuroSquareName &n : names)
        seen.insert(n.name);
    QCOMPARE(seen.size(), names.size());
    QVERIFY(EuroGridColumns().contains(366) && EuroGridColumns().contains(424));
    QVERIFY(EuroGridRows().contains(234) && EuroGridRows().contains(263));
    QVERIFY(!EuroGridColumns().contains(308));  // the picture's own line
}

void TestGeoMaps::workedSquares()
{
    TraficTable t;
    t.CreateLogbook(true);
    const char *locators[] = {"jn18eu", "JN18AB", "", "IN94", "io9", "JN18du"};
    for (const char *loc : locators) {
        QVariantList v(t.FieldCount());
        v[QsoField::Indicatif] = QStringLiteral("F1AAA");
        v[QsoField::Locator] = QString::fromLatin1(loc);
        t.AppendRecord(v);
    }
    const QSet<QString> worked = WorkedSquares(t.Data(), t.FieldIndex(u"Locator"));
    QCOMPARE(worked, (QSet<QString>{QStringLiteral("JN18"), QStringLiteral("IN94"), QStringLiteral("IO9")}));

    TraficTable empty;
    empty.CreateLogbook(true);
    QVERIFY(WorkedSquares(empty.Data(), empty.FieldIndex(u"Locator")).isEmpty());
    QVERIFY(WorkedSquares(t.Data(), -1).isEmpty());
}

void TestGeoMaps::clockCells_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDateTime>("utc");
    QTest::addColumn<QString>("text");
    const QDateTime morning(QDate(2026, 3, 5), QTime(10, 59, 59), Qt::UTC);
    QTest::newRow("UTC") << "Heure TU" << QDateTime(QDate(2026, 3, 5), QTime(9, 5), Qt::UTC)
                         << "05 mars 2026\r\n09 : 05";
    QTest::newRow("Midway before 11:00 UTC") << "Midway" << morning << "04 mars 2026\r\n23 : 59";
    QTest::newRow("Midway at 11:00 UTC")
        << "Midway" << QDateTime(QDate(2026, 3, 5), QTime(11, 0), Qt::UTC) << "05 mars 2026\r\n00 : 00";
    QTest::newRow("Auckland into the new year")
        << "Auckland" << QDateTime(QDate(2026, 12, 31), QTime(12, 0), Qt::UTC) << "01 janv. 2027\r\n00 : 00";
    QTest::newRow("no daylight saving in July")
        << "Berlin" << QDateTime(QDate(2026, 7, 14), QTime(12, 30), Qt::UTC) << "14 juil. 2026\r\n13 : 30";
    QTest::newRow("Hawaii") << "Hawaii" << morning << "05 mars 2026\r\n00 : 59";
}

void TestGeoMaps::clockCells()
{
    QFETCH(QString, name);
    QFETCH(QDateTime, utc);
    const QList<ClockCell> &cells = WorldClockCells();
    const auto it = std::find_if(cells.begin(), cells.end(), [&](const ClockCell &c) { return c.name == name; });
    QVERIFY(it != cells.end());
    QTEST(ClockCellTextAt(*it, utc, QDateTime()), "text");
}

void TestGeoMaps::clockTable()
{
    const QList<ClockCell> &cells = WorldClockCells();
    QCOMPARE(cells.size(), 54);
    QCOMPARE(cells[0].name, QStringLiteral("Heure TU"));
    QVERIFY(cells[1].localClock);
    QCOMPARE(cells[29].name, QStringLiteral("Les Açores"));
    QCOMPARE(cells[53].name, QStringLiteral("Yakoutsk"));
    QCOMPARE(cells[53].offsetHours, 9);
    // The local cell is the computer's clock, whatever its zone (here +05:30).
    const QDateTime local(QDate(2026, 3, 5), QTime(14, 35), QTimeZone(5 * 3600 + 1800));
    QCOMPARE(ClockCellTextAt(cells[1], local.toUTC(), local), QStringLiteral("05 mars 2026\r\n14 : 35"));
}

QTEST_GUILESS_MAIN(TestGeoMaps)
#include "test_geo_maps.moc"
