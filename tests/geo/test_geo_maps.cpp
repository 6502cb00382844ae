// European locator map arithmetic (position, texts, grid, worked squares) and
// the world clock texts.
#include "geo/eurolocator.h"
#include "geo/worldclock.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"

#include <QTimeZone>
#include <QtTest>

using namespace trafi;

// Covers the European locator map and the world clock. The slots share no state, and each builds
// what it needs through the library functions.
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
    void clockCities_data();
    void clockCities();
    void clockTable();
};

void TestGeoMaps::locate_data()
{
    // IN99AA fits 29 pixels per degree: y = 1655 − 29 × 49 for latitude 49 and x = 308 − 58 for 2
    // degrees west. JN18 is therefore 58 × 29 pixels.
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
    // Minutes are truncated. Subsquare X adds 23 × 2.5 = 57.5 minutes of latitude, shown as 57,
    // and 23 × 5 = 115 minutes of longitude, shown as 1°55 over 2°. The pixels follow the same
    // truncation: 366 + 55 = 421 and 263 − 27 = 236.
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
    // A refused text gives an empty optional, so QVERIFY(at) guards the dereferences that follow.
    const auto at = LocateOnEuroMap(locator);
    QVERIFY(at);
    // QTEST compares the value with the current data row's column of that name.
    QTEST(at->x, "x");
    QTEST(at->y, "y");
    QTEST(at->latitudePanel(), "lat");
    QTEST(at->longitudePanel(), "lon");
}

void TestGeoMaps::locateRefusesIncompleteOrLowerCase_data()
{
    QTest::addColumn<QString>("text");
    // Only six upper-case characters are accepted, with digits in places 3 and 4 and a last letter
    // no later than X.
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
    // Unlike the panel texts, the label uses " : " separators and puts a minus sign before a
    // western longitude.
    QCOMPARE(west->label(QStringLiteral("F6ABC"), QStringLiteral("IN94LR")),
             QStringLiteral("F6ABC - Locator IN94LR\nLatitude : 44°42 Nord\nLongitude : -1°5 Ouest"));
    const auto east = LocateOnEuroMap(QStringLiteral("JN18AA"));
    // An empty callsign leaves the label starting with " - Locator".
    QCOMPARE(east->label(QString(), QStringLiteral("JN18AA")),
             QStringLiteral(" - Locator JN18AA\nLatitude : 48°0 Nord\nLongitude : 2°0 Est"));
}

void TestGeoMaps::squareNamesAndGrid()
{
    const QList<EuroSquareName> &names = EuroSquareNames();
    // There are 22 × 19 squares. The first, IO46, has its name at a negative x, left of the
    // picture.
    QCOMPARE(names.size(), 22 * 19);
    QCOMPARE(names.first().name, QStringLiteral("IO46"));
    QCOMPARE(names.first().at, QPoint(-34, 6));
    // Each name lies in its own square: JN18 is written inside 366..424 x 234..263.
    const auto jn18 = std::find_if(names.begin(), names.end(),
                                   [](const EuroSquareName &n) { return n.name == QLatin1String("JN18"); });
    QVERIFY(jn18 != names.end());
    // JN18's name sits 6 pixels right of and 4 pixels below its square's corner (366, 234).
    QCOMPARE(jn18->at, QPoint(372, 238));
    const auto in94 = std::find_if(names.begin(), names.end(),
                                   [](const EuroSquareName &n) { return n.name == QLatin1String("IN94"); });
    QVERIFY(in94 != names.end());
    // IN94 is only required to lie within its square, 250..307 by 350..378.
    QVERIFY(in94->at.x() >= 250 && in94->at.x() < 308 && in94->at.y() >= 350 && in94->at.y() < 379);
    // Names are unique.
    QSet<QString> seen;
    for (const EuroSquareName &n : names)
        seen.insert(n.name);
    QCOMPARE(seen.size(), names.size());
    QVERIFY(EuroGridColumns().contains(366) && EuroGridColumns().contains(424));
    QVERIFY(EuroGridRows().contains(234) && EuroGridRows().contains(263));
    // 308 is the origin column used by LocateOnEuroMap, and it is left out of the drawn grid
    // columns.
    QVERIFY(!EuroGridColumns().contains(308));  // the picture's own line
}

void TestGeoMaps::workedSquares()
{
    TraficTable t;
    // An empty logbook is created so that records can be appended by field position.
    t.CreateLogbook(true);
    // Only the first four characters count, in upper case. jn18eu, JN18AB and JN18du collapse into
    // JN18, a bare IN94 counts, io9 counts as IO9, and the empty text adds nothing.
    const char *locators[] = {"jn18eu", "JN18AB", "", "IN94", "io9", "JN18du"};
    for (const char *loc : locators) {
        QVariantList v(t.FieldCount());
        v[QsoField::Indicatif] = QStringLiteral("F1AAA");
        v[QsoField::Locator] = QString::fromLatin1(loc);
        t.AppendRecord(v);
    }
    // The column is found by name, and a column index of −1 yields an empty set.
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
    // Each cell text is the local day, the abbreviated month and the year, then CR LF and "hours :
    // minutes".
    QTest::newRow("UTC") << "Heure TU" << QDateTime(QDate(2026, 3, 5), QTime(9, 5), Qt::UTC)
                         << "05 mars 2026\r\n09 : 05";
    // 10:59:59 UTC at −11 h is 23:59:59 on the day before. The seconds are dropped, not rounded.
    QTest::newRow("Midway before 11:00 UTC") << "Midway" << morning << "04 mars 2026\r\n23 : 59";
    QTest::newRow("Midway at 11:00 UTC")
        << "Midway" << QDateTime(QDate(2026, 3, 5), QTime(11, 0), Qt::UTC) << "05 mars 2026\r\n00 : 00";
    // At +13 h, 11:00 UTC on the last day of the year carries into the next year.
    QTest::newRow("Auckland summer time, into the new year")
        << "Auckland" << QDateTime(QDate(2026, 12, 31), QTime(11, 0), Qt::UTC) << "01 janv. 2027\r\n00 : 00";
    QTest::newRow("summer time in July")
        << "Berlin" << QDateTime(QDate(2026, 7, 14), QTime(12, 30), Qt::UTC) << "14 juil. 2026\r\n14 : 30";
    // +5:30 from 10:59:59 gives 16:29, again truncated.
    QTest::newRow("half hour") << "New-Delhi" << morning << "05 mars 2026\r\n16 : 29";
    // At −2:30, 02:00 UTC carries back to 23:30 on the day before.
    QTest::newRow("half hour and summer time")
        << "Terre-Neuve" << QDateTime(QDate(2026, 7, 14), QTime(2, 0), Qt::UTC) << "13 juil. 2026\r\n23 : 30";
    QTest::newRow("Hawaii") << "Hawaii" << morning << "05 mars 2026\r\n00 : 59";
}

void TestGeoMaps::clockCells()
{
    QFETCH(QString, name);
    QFETCH(QDateTime, utc);
    const QList<ClockCell> &cells = WorldClockCells();
    const auto it = std::find_if(cells.begin(), cells.end(), [&](const ClockCell &c) { return c.name == name; });
    QVERIFY(it != cells.end());
    // An invalid local time is passed because none of these rows is the local-clock cell.
    QTEST(ClockCellTextAt(*it, utc, QDateTime()), "text");
}

// Every city against the time-zone database, in the northern winter and
// summer: the expected offsets are the legal times of 2026.
void TestGeoMaps::clockCities_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("januaryMinutes");
    QTest::addColumn<int>("julyMinutes");
    struct Row {
        const char *name, *zone;
        int jan, jul;
    };
    static const Row rows[] = {
        {"Heure TU", "UTC", 0, 0},
        {"Alaska", "America/Anchorage", -540, -480},
        {"Almaty", "Asia/Almaty", 300, 300},
        {"Amsterdam", "Europe/Amsterdam", 60, 120},
        {"Athenes", "Europe/Athens", 120, 180},
        {"Auckland", "Pacific/Auckland", 780, 720},
        {"Baghdad", "Asia/Baghdad", 180, 180},
        {"Bangkok", "Asia/Bangkok", 420, 420},
        {"Beijing", "Asia/Shanghai", 480, 480},
        {"Berlin", "Europe/Berlin", 60, 120},
        {"Bogota", "America/Bogota", -300, -300},
        {"Brasilia", "America/Sao_Paulo", -180, -180},
        {"Brisbane", "Australia/Brisbane", 600, 600},
        {"Buenos-Aires", "America/Argentina/Buenos_Aires", -180, -180},
        {"Cap-vert", "Atlantic/Cape_Verde", -60, -60},
        {"Caracas", "America/Caracas", -240, -240},
        {"Casablanca", "Africa/Casablanca", 60, 60},
        {"Dublin", "Europe/Dublin", 0, 60},
        {"Edimbourg", "Europe/London", 0, 60},
        {"Groenland", "America/Nuuk", -120, -60},
        {"Hawaii", "Pacific/Honolulu", -600, -600},
        {"Irkoutsk", "Asia/Irkutsk", 480, 480},
        {"Islamabad", "Asia/Karachi", 300, 300},
        {"Istanbul", "Europe/Istanbul", 180, 180},
        {"Jerusalem", "Asia/Jerusalem", 120, 180},
        {"Kaboul", "Asia/Kabul", 270, 270},
        {"Kuala-Lumpur", "Asia/Kuala_Lumpur", 480, 480},
        {"La Paz", "America/La_Paz", -240, -240},
        {"Les Açores", "Atlantic/Azores", -60, 0},
        {"Lima", "America/Lima", -300, -300},
        {"Lisbonne", "Europe/Lisbon", 0, 60},
        {"Londres", "Europe/London", 0, 60},
        {"Mexico", "America/Mexico_City", -360, -360},
        {"Midway", "Pacific/Midway", -660, -660},
        {"Monrovia", "Africa/Monrovia", 0, 0},
        {"Moscou", "Europe/Moscow", 180, 180},
        {"Nairobi", "Africa/Nairobi", 180, 180},
        {"New-Delhi", "Asia/Kolkata", 330, 330},
        {"Perth", "Australia/Perth", 480, 480},
        {"Phoenix", "America/Phoenix", -420, -420},
        {"Pretoria", "Africa/Johannesburg", 120, 120},
        {"Quito", "America/Guayaquil", -300, -300},
        {"Rome", "Europe/Rome", 60, 120},
        {"Santiago", "America/Santiago", -180, -240},
        {"San-Francisco", "America/Los_Angeles", -480, -420},
        {"Sydney", "Australia/Sydney", 660, 600},
        {"Terre-Neuve", "America/St_Johns", -210, -150},
        {"Ulan-Bator", "Asia/Ulaanbaatar", 480, 480},
        {"Vienne", "Europe/Vienna", 60, 120},
        {"Varsovie", "Europe/Warsaw", 60, 120},
        {"Washington", "America/New_York", -300, -240},
        {"Wellington", "Pacific/Auckland", 780, 720},
        {"Yakoutsk", "Asia/Yakutsk", 540, 540},
    };
    // Each row is named after its city, so a failure names the city.
    for (const Row &r : rows)
        QTest::newRow(r.name) << QString::fromUtf8(r.name) << QByteArray(r.zone) << r.jan << r.jul;
}

void TestGeoMaps::clockCities()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, zone);
    const QList<ClockCell> &cells = WorldClockCells();
    const auto it = std::find_if(cells.begin(), cells.end(), [&](const ClockCell &c) { return c.name == name; });
    QVERIFY(it != cells.end());
    // The cell must carry exactly the expected zone identifier.
    QCOMPARE(it->zoneId, zone);
    // Noon UTC in January and in July, one instant in each half of the year.
    const QDateTime dates[2] = {QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC),
                                QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC)};
    QFETCH(int, januaryMinutes);
    QFETCH(int, julyMinutes);
    const int minutes[2] = {januaryMinutes, julyMinutes};
    for (int i = 0; i < 2; ++i) {
        // The database agrees with the legal time, and the cell shows it.
        QCOMPARE(ClockZone(*it).offsetFromUtc(dates[i]), minutes[i] * 60);
        // ClockCellText on the UTC time shifted by the legal offset gives the text the cell must
        // show.
        QCOMPARE(ClockCellTextAt(*it, dates[i], QDateTime()), ClockCellText(dates[i].addSecs(minutes[i] * 60)));
    }
}

void TestGeoMaps::clockTable()
{
    const QList<ClockCell> &cells = WorldClockCells();
    // There are 54 cells: UTC first, the local clock second, then the cities, with Les Açores at
    // 29 and Yakoutsk last.
    QCOMPARE(cells.size(), 54);
    QCOMPARE(cells[0].name, QStringLiteral("Heure TU"));
    QVERIFY(cells[1].localClock);
    QCOMPARE(cells[29].name, QStringLiteral("Les Açores"));
    QCOMPARE(cells[53].name, QStringLiteral("Yakoutsk"));
    QCOMPARE(cells[53].zoneId, QByteArray("Asia/Yakutsk"));
    // The local cell is the computer's clock, whatever its zone (here +05:30).
    const QDateTime local(QDate(2026, 3, 5), QTime(14, 35), QTimeZone(5 * 3600 + 1800));
    // 14:35 at +05:30 is 09:05 UTC. The cell must show 14:35, the local reading.
    QCOMPARE(ClockCellTextAt(cells[1], local.toUTC(), local), QStringLiteral("05 mars 2026\r\n14 : 35"));
}

QTEST_GUILESS_MAIN(TestGeoMaps)
#include "test_geo_maps.moc"
