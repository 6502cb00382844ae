// What the propagation window shows: pointer texts, markers, coordinate
// texts, cell explanations, and the solar bulletin reader.
#include "propag/propview.h"
#include "propag/solar.h"

#include <QtTest>

using namespace trafi;

namespace {

// Bulletin laid out with header and comment lines; only the flux line can be swapped, flux 148 by
// default.
QByteArray bulletin(const QByteArray &fluxLine = "Solar flux 148 and estimated planetary A-index 5.\n")
{
    return ":Product: Geophysical Alert Message wwv.txt\n"
           ":Issued: 2026 Dec 13 0905 UTC\n"
           "# Prepared by the US Dept. of Commerce, NOAA, Space Weather Prediction Center\n"
           "#\n"
           "#          Geophysical Alert Message\n"
           "#\n"
           "Solar-terrestrial indices for 12 December follow.\n"
           + fluxLine
           + "The estimated planetary K-index at 0900 UTC on 13 December was 1.\n"
             "\n"
             "No space weather storms were observed for the past 24 hours.\n";
}

}  // namespace

// Checks the functions behind the window without any widget, under QTEST_GUILESS_MAIN.
class TestPropView : public QObject
{
    Q_OBJECT
private slots:
    void pointerText_data();
    void pointerText();
    void markers();
    void coordinates_data();
    void coordinates();
    void explain_data();
    void explain();
    void explainNothing();
    void solar_data();
    void solar();
    void solarUrl();
};

void TestPropView::pointerText_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("text");
    // x 180, y 90 is the map centre, named West and South at zero.
    QTest::newRow("centre") << 180 << 90 << u"Longitude 0° Ouest - Latitude 0° Sud"_qs;
    QTest::newRow("east north") << 320 << 40 << u"Longitude 140° Est - Latitude 50° Nord"_qs;
    // The left edge gives 180° West; y 179 gives 90 − 179 = −89, so 89° South.
    QTest::newRow("west south") << 0 << 179 << u"Longitude 180° Ouest - Latitude 89° Sud"_qs;
    // One pixel right of and above the centre: 1° East, 1° North.
    QTest::newRow("181, 89") << 181 << 89 << u"Longitude 1° Est - Latitude 1° Nord"_qs;
}

void TestPropView::pointerText()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, text);
    QCOMPARE(mapPointerText(x, y), text);
}

void TestPropView::markers()
{
    // A click at (180, 90): target 0, 0, marker centred on it.
    QCOMPARE(clickDistLon(180), 0);
    QCOMPARE(clickDistLat(90), 0);
    // The marker's corner is 4 pixels up and left of the target: (180 − 0 − 4, 90 − 0 − 4).
    QCOMPARE(targetMarkerPos(0, 0), QPoint(176, 86));
    // 74 W 40 N
    QCOMPARE(clickDistLon(106), 74);
    QCOMPARE(clickDistLat(50), 40);
    // (180 − 74 − 4, 90 − 40 − 4) = (102, 46).
    QCOMPARE(targetMarkerPos(74, 40), QPoint(102, 46));
    // A station at 140 E is in the east half.
    QCOMPARE(stationMarkerPos(35.6L, 140.0L), QPoint(320, 54));
    // 180 − 1.04 = 178.96 becomes 179, and 90 − 44.73 = 45.27 becomes 45.
    QCOMPARE(stationMarkerPos(44.73L, -1.04L), QPoint(179, 45));
}

void TestPropView::coordinates_data()
{
    QTest::addColumn<double>("deg");
    QTest::addColumn<bool>("lon");
    QTest::addColumn<QString>("text");
    // Zero has no hemisphere; fractions become minutes, so 0.5° gives 30'.
    QTest::newRow("zero") << 0.0 << true << u"0°"_qs;
    QTest::newRow("east") << 2.5 << true << u"2° 30' Est"_qs;
    QTest::newRow("west") << -1.5 << true << u"1° 30' Ouest"_qs;
    QTest::newRow("north") << 45.0 << false << u"45° Nord"_qs;
    QTest::newRow("south") << -33.5 << false << u"33° 30' Sud"_qs;
}

void TestPropView::coordinates()
{
    QFETCH(double, deg);
    QFETCH(bool, lon);
    QFETCH(QString, text);
    QCOMPARE(coordinateText(deg, lon), text);
}

void TestPropView::explain_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("text");
    // The expected text reads the cell as value 85, letter j for a path entirely by day, 12 hops,
    // and a trailing m that adds the last three lines.
    QTest::newRow("85j12m") << 1 << u"85j12m"_qs
                            << u"- Niveau du signal en dB au dessus de la sensibilité du récepteur : 85dB\n"
                               "- Trajet effectué entièrement de jour\n"
                               "- Nombre de rebonds : 12 (Distance maximum couverte par un rebond: 4000km)\n"
                               "- La propagation via les couches E ou F est possible\n"
                               "- Les niveaux de réception relatifs se situent en dessous de 3dB\n"
                               "- Une sévére distorsion multichemin (QSB ou fading) peut se produire"_qs;
    QTest::newRow("negative, night, weak") << 1 << u"-7n3s"_qs
                            << u"- Niveau du signal en dB au dessus de la sensibilité du récepteur : -7dB\n"
                               "- Trajet effectué entièrement de nuit\n"
                               "- Nombre de rebonds : 3 (Distance maximum couverte par un rebond: 4000km)\n"
                               "- Le niveau de signal est en dessous de la sensibilité du récepteur\n"
                               "- Peut être masqué par le bruit"_qs;
    // In display 2 the value is an angle; x gives a path by day and night, and the trailing blank
    // adds no remark.
    QTest::newRow("angle, mixed") << 2 << u"12x2 "_qs
                            << u"- Angle de départ degrés : 12°\n"
                               "- Trajet effectué de jour et de nuit\n"
                               "- Nombre de rebonds : 2 (Distance maximum couverte par un rebond: 4000km)\n"_qs;
    // Display 3 shows the delay; with o no path line is written, which leaves an empty line.
    QTest::newRow("delay, o") << 3 << u"25o4 "_qs
                            << u"- Durée de trajet en millisecondes : 25ms\n\n"
                               "- Nombre de rebonds : 4 (Distance maximum couverte par un rebond: 4000km)\n"_qs;
    // Display 4 adds the best-frequencies line first and is checked at row 14 instead of 3.
    QTest::newRow("best") << 4 << u"40j2 "_qs
                          << u"- Meilleures fréquences.\n"
                             "- Niveau du signal en dB au dessus de la sensibilité du récepteur : 40dB\n"
                             "- Trajet effectué entièrement de jour\n"
                             "- Nombre de rebonds : 2 (Distance maximum couverte par un rebond: 4000km)\n"_qs;
}

void TestPropView::explain()
{
    QFETCH(int, display);
    QFETCH(QString, cell);
    QFETCH(QString, text);
    // Column 5 is an hour column; row 3 for modes 1 to 3 and row 14 for mode 4.
    const CellExplanation e = explainCell(display, 5, display == 4 ? 14 : 3, cell);
    QCOMPARE(e.kind, CellExplanation::Info);
    QCOMPARE(e.text, text);
}

void TestPropView::explainNothing()
{
    // Empty text in an ordinary cell gives the Empty kind, whose text the form shows as a warning.
    const CellExplanation empty = explainCell(1, 5, 3, QString());
    QCOMPARE(empty.kind, CellExplanation::Empty);
    QCOMPARE(empty.text, u"Cher OM,\nCette cellule est vide ce qui signifie qu'il n'y a \n"
                         "pas de propagation donc pas d'information"_qs);
    // The label column, the hour row 15, row 13 in mode 4 and unreadable text all give Nothing, so
    // clicking them shows nothing.
    QCOMPARE(explainCell(1, 0, 3, u"30 MHz"_qs).kind, CellExplanation::Nothing);
    QCOMPARE(explainCell(1, 5, 15, u"4h"_qs).kind, CellExplanation::Nothing);
    QCOMPARE(explainCell(4, 5, 13, QString()).kind, CellExplanation::Nothing);
    QCOMPARE(explainCell(4, 5, 13, u"14"_qs).kind, CellExplanation::Nothing);
    QCOMPARE(explainCell(1, 5, 3, u"zz"_qs).kind, CellExplanation::Nothing);
}

void TestPropView::solar_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("hasFlux");
    QTest::addColumn<int>("flux");
    QTest::addColumn<QString>("issued");
    // The issue line is returned as written after ":Issued: ".
    QTest::newRow("real format") << bulletin() << true << 148 << u"2026 Dec 13 0905 UTC"_qs;
    QTest::newRow("no flux") << bulletin("Solar wind calm.\n") << false << 0
                             << u"2026 Dec 13 0905 UTC"_qs;
    // Digits are required; letters leave hasFlux false and flux 0.
    QTest::newRow("flux not a number") << bulletin("Solar flux abcd\n") << false << 0
                                       << u"2026 Dec 13 0905 UTC"_qs;
    QTest::newRow("longer than a chunk, flux in the first")
        << bulletin() + QByteArray(3000, '#') << true << 148 << u"2026 Dec 13 0905 UTC"_qs;
    // A number cut by the end of a chunk is read whole.
    QByteArray cut = QByteArray(kSolarChunk - 12, '#') + "Solar flux 172 and more\n";
    // No issue line, so issued stays empty.
    QTest::newRow("across a chunk end") << cut << true << 172 << QString();
    QTest::newRow("empty") << QByteArray() << false << 0 << QString();
    // Four characters from the tenth after the words: the blank counts.
    QTest::newRow("two digits") << QByteArray("Solar flux 95 and\n") << true << 95 << QString();
}

void TestPropView::solar()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, hasFlux);
    QFETCH(int, flux);
    QFETCH(QString, issued);
    // Parses raw bytes; with no flux or issue line the result has hasFlux false, flux 0 and an
    // empty issue.
    const SolarBulletin b = parseSolarBulletin(body);
    QCOMPARE(b.hasFlux, hasFlux);
    QCOMPARE(b.flux, flux);
    QCOMPARE(b.issued, issued);
}

void TestPropView::solarUrl()
{
    // With or without a trailing slash on the server, one slash joins it to the path.
    QCOMPARE(solarBulletinUrl(u"https://example.org"_qs), u"https://example.org/ftpdir/latest/wwv.txt"_qs);
    QCOMPARE(solarBulletinUrl(u"http://127.0.0.1:8080/"_qs),
             u"http://127.0.0.1:8080/ftpdir/latest/wwv.txt"_qs);
    // The built-in server is reached over HTTPS.
    QVERIFY(defaultSolarServer().startsWith(u"https://"));
}

QTEST_GUILESS_MAIN(TestPropView)
#include "test_propview.moc"
