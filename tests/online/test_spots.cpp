// Cluster spot logic: the announcement line, band numbers and colours, line
// splitting of the stream, telnet negotiation, saved lists, sound lengths.
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "dxcc/dxcclist.h"
#include "online/soundqueue.h"
#include "online/spotintake.h"
#include "online/spotfile.h"
#include "online/spotline.h"
#include "online/spots.h"
#include "online/telnet.h"

using namespace trafi;

namespace {

// Places text at 1-based column col of an 80-column line.
QString at(QString line, int col, const QString &text)
{
    // Pads only up to the end of the new text, not to 80 columns. For example, "DX de F5XYZ:" has
    // 12 characters, and placing "14025.0" at column 18 needs 17 + 7 = 24, so four spaces are
    // added first.
    if (line.size() < col - 1 + text.size())
        line = line.leftJustified(col - 1 + text.size(), u' ');
    // Overwrites text.size() characters in place rather than inserting, so existing columns never
    // shift. A later call over earlier text replaces it.
    line.replace(col - 1, text.size(), text);
    return line;
}

// Builds a four-entry country table. "3B8" and "3" share their first character, so a call starting
// with 3B8 can show whether the longer prefix wins.
DxccList smallList()
{
    DxccList l;
    const QByteArray bytes =
        "3B8|Mauritius|53|39|20S|57E|AF|165\r\n"
        "3|Troisland|1|1|1N|1E|OC|999\r\n"
        "JA|Japan|45|25|36N|140E|AS|339\r\n"
        "F|France|27|14|46N|2E|EU|227\r\n";
    // The parse result is not checked here. If these rows were rejected, each test that expects a
    // country name would fail instead.
    l.parse(bytes, AdifCodeRule::Required);
    return l;
}

}  // namespace

// Each private slot is a test that QTest runs. A slot ending in _data fills the rows that the slot
// of the same name without the suffix then runs once per row.
class TestSpots : public QObject {
    Q_OBJECT

private slots:
    void workedLine();
    void noColon();
    void nodeLines_data();
    void nodeLines();
    void fieldsComeFromTheLine();
    void spotFile();
    void notASpot_data();
    void notASpot();
    void prefixLength_data();
    void prefixLength();
    void bandNumber_data();
    void bandNumber();
    void bandSlots();
    void intake_data();
    void intake();
    void splitter();
    void splitterBoundsLongLine();
    void decoding();
    void telnetRefusals();
    void telnetEscape();
    void telnetPort_data();
    void telnetPort();
    void csvRoundTrip();
    void spelling();
    void wavDuration();
};

void TestSpots::workedLine()
{
    // "DX de" at 1-5, space at 6, F5XYZ and ":" at 7-12, 14025.0 ending at 24,
    // 3B8CF from 27, CW 599 from 40, 1234Z at 71-75.
    QString line = QStringLiteral("DX de F5XYZ:");
    // Starting at 18, the seven-character frequency ends at column 24, so it is right-aligned as
    // in a real node line. The call starts at 27, the comment at 40 and the time at 71.
    line = at(line, 18, QStringLiteral("14025.0"));
    line = at(line, 27, QStringLiteral("3B8CF"));
    line = at(line, 40, QStringLiteral("CW 599"));
    line = at(line, 71, QStringLiteral("1234Z"));
    const DxccList list = smallList();
    // Passing the country table lets the parsed spot carry country, zones, position and continent.
    // With nullptr, as in the other tests, only the line's own fields are checked.
    const std::optional<TDXSPOT> s = parseSpotLine(line, &list);
    QVERIFY(s);
    QCOMPARE(s->SpotBy, u"F5XYZ"_qs);
    QCOMPARE(s->SpotFreq, u"14025.0"_qs);
    QCOMPARE(s->SpotCall, u"3B8CF"_qs);
    QCOMPARE(s->SpotComment, u"CW 599"_qs);
    QCOMPARE(s->SpotTime, u"12:34Z"_qs);
    QCOMPARE(s->SpotCountry, u"Mauritius"_qs);
    QCOMPARE(s->SpotPrefix, u"3B8"_qs);
    QCOMPARE(s->SpotCQ, u"39"_qs);
    QCOMPARE(s->SpotITU, u"53"_qs);
    QCOMPARE(s->SpotContinent, u"AF"_qs);
    QCOMPARE(s->SpotLat, u"20S"_qs);
    QCOMPARE(s->SpotLon, u"57E"_qs);
    // The band comes from the frequency text alone. 14025.0 lands on band 20 with colour FFC079,
    // the same value bandNumber_data checks as #ffc079.
    const SpotBand b = BandNumber(s->SpotFreq);
    QCOMPARE(b.band, 20);
    QCOMPARE(b.colour, QColor(0xFF, 0xC0, 0x79));
}

void TestSpots::noColon()
{
    // Too short for words: the column positions still give what they can.
    const std::optional<TDXSPOT> late = parseSpotLine(at(QStringLiteral("DX de"), 30, u":"_qs), nullptr);
    // The line is "DX de", 24 spaces, then ":" at column 30. It still counts as a spot even though
    // neither frequency nor spotter can be found.
    QVERIFY(late);
    QCOMPARE(late->SpotFreq, QString());
    QCOMPARE(late->SpotBy, QString());
}

// Lines as real nodes send them: DXSpider, AR-Cluster, CC-Cluster, the
// reverse beacon network and skimmers.
void TestSpots::nodeLines_data()
{
    // Each row gives a raw line and the five fields expected from it. The time is always shown as
    // HH:MMZ, or empty when the line has none.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("by");
    QTest::addColumn<QString>("freq");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("time");
    QTest::newRow("dxspider")
        << u"DX de F5XYZ:     14025.0  3B8CF        CW 599                         1234Z"_qs
        << u"F5XYZ"_qs << u"14025.0"_qs << u"3B8CF"_qs << u"CW 599"_qs << u"12:34Z"_qs;
    QTest::newRow("no colon")
        << u"DX de EI55WAW     7046.5  SP9ABC       tnx QSO 73                     2258Z"_qs
        << u"EI55WAW"_qs << u"7046.5"_qs << u"SP9ABC"_qs << u"tnx QSO 73"_qs << u"22:58Z"_qs;
    // Text after the time, whether a zone number or a locator, is expected to be dropped rather
    // than added to the comment.
    QTest::newRow("cc-cluster zone after time")
        << u"DX de W3LPL:     14025.0  3B8CF        CW 599 up 2                    2259Z 14"_qs
        << u"W3LPL"_qs << u"14025.0"_qs << u"3B8CF"_qs << u"CW 599 up 2"_qs << u"22:59Z"_qs;
    QTest::newRow("cc-cluster locator after time")
        << u"DX de K1TTT:     28074.0  PY2XX        FT8 -09 dB                     1502Z FN32"_qs
        << u"K1TTT"_qs << u"28074.0"_qs << u"PY2XX"_qs << u"FT8 -09 dB"_qs << u"15:02Z"_qs;
    QTest::newRow("rbn whole comment")
        << u"DX de KM3T-2-#:  14025.0  W1AW         CW 24 dB 22 WPM CQ             2259Z"_qs
        << u"KM3T-2-#"_qs << u"14025.0"_qs << u"W1AW"_qs << u"CW 24 dB 22 WPM CQ"_qs << u"22:59Z"_qs;
    QTest::newRow("rbn long comment past column 65")
        << u"DX de DK9IP-#:    7010.0  JA1XYZ       CW    12 dB  25 WPM  CQ  beacon check  0012Z"_qs
        << u"DK9IP-#"_qs << u"7010.0"_qs << u"JA1XYZ"_qs << u"CW    12 dB  25 WPM  CQ  beacon check"_qs
        << u"00:12Z"_qs;
    // Here the frequency starts two columns later than in the first row. The fields are still
    // expected to be found, so fixed columns alone cannot be what decides them.
    QTest::newRow("skimmer spotter pushes the frequency")
        << u"DX de VE7CC-1-#:   7010.0  JA1XYZ       CW 12 dB 25 WPM CQ            0012Z"_qs
        << u"VE7CC-1-#"_qs << u"7010.0"_qs << u"JA1XYZ"_qs << u"CW 12 dB 25 WPM CQ"_qs << u"00:12Z"_qs;
    QTest::newRow("spotter glued to frequency")
        << u"DX de SQ5KVS-2-#:28074.0  LU1ABC       FT8 +02 dB CQ                   1830Z"_qs
        << u"SQ5KVS-2-#"_qs << u"28074.0"_qs << u"LU1ABC"_qs << u"FT8 +02 dB CQ"_qs << u"18:30Z"_qs;
    // Bell characters before and after the announcement must not reach any field.
    QTest::newRow("bells around")
        << u"\a\aDX de F5XYZ:     14025.0  3B8CF        CW 599                         1234Z\a\a"_qs
        << u"F5XYZ"_qs << u"14025.0"_qs << u"3B8CF"_qs << u"CW 599"_qs << u"12:34Z"_qs;
    // Anything before "DX de" on the same line, such as a prompt, is ignored.
    QTest::newRow("after the end of a long line")
        << u"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx prompt >DX de G4ABC:     21295.0  VK9NS        SSB 59 1236Z"_qs
        << u"G4ABC"_qs << u"21295.0"_qs << u"VK9NS"_qs << u"SSB 59"_qs << u"12:36Z"_qs;
    QTest::newRow("no time")
        << u"DX de ON4XX:      3500  W1AW  test"_qs
        << u"ON4XX"_qs << u"3500"_qs << u"W1AW"_qs << u"test"_qs << QString();
    // Markup is expected back character for character, not interpreted or stripped.
    QTest::newRow("markup kept as text")
        << u"DX de <i>X</i>:  14025.0  3B8CF        <font size=7>big</font>         1234Z"_qs
        << u"<i>X</i>"_qs << u"14025.0"_qs << u"3B8CF"_qs << u"<font size=7>big</font>"_qs << u"12:34Z"_qs;
}

void TestSpots::nodeLines()
{
    // Each QTEST compares a parsed field with the column of that name in the current row.
    QFETCH(QString, line);
    const std::optional<TDXSPOT> s = parseSpotLine(line, nullptr);
    QVERIFY(s);
    QTEST(s->SpotBy, "by");
    QTEST(s->SpotFreq, "freq");
    QTEST(s->SpotCall, "call");
    QTEST(s->SpotComment, "comment");
    QTEST(s->SpotTime, "time");
}

// Lines built from pieces of real ones, shuffled and cut: nothing crashes,
// and every field is text of the line (nothing invented, no control character).
void TestSpots::fieldsComeFromTheLine()
{
    // The pieces include a bell, a tab and a non-ASCII letter. This checks that control characters
    // never survive into a field and that multi-byte text does not break parsing.
    const QStringList pieces = {u"DX de"_qs, u"dx de"_qs, u" "_qs, u"   "_qs, u"F5XYZ:"_qs, u"KM3T-2-#:"_qs,
                                u"14025.0"_qs, u"7010."_qs, u"3B8CF"_qs, u"CW 24 dB"_qs, u"1234Z"_qs,
                                u"2400Z"_qs, u"FN20"_qs, u":"_qs, u"\a"_qs, u"\t"_qs, u"<b>x</b>"_qs, u"é"_qs};
    // A fixed seed makes the 3000 lines the same on every run, so a failure can be repeated. The
    // multiply-add wraps modulo 2^32 on quint32, which is defined behaviour.
    quint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 3000; ++i) {
        QString line;
        // Gives 0 to 13 pieces. Zero pieces gives an empty line, which must yield no fields.
        const int n = int(next() % 14);
        for (int k = 0; k < n; ++k)
            line += pieces[next() % pieces.size()];
        const std::optional<SpotFields> f = parseSpotFields(line);
        // Fields must appear exactly when "DX de" occurs in any letter case, wherever it sits in
        // the line.
        QCOMPARE(f.has_value(), line.contains(u"DX de"_qs, Qt::CaseInsensitive));
        if (!f)
            continue;
        // Fields are compared with the cleaned line, not the raw one, because cleaning may remove
        // characters such as bells that the raw line still holds.
        const QString clean = cleanClusterLine(line);
        for (const QString &field : {f->by, f->freq, f->call, f->comment}) {
            // On failure the generated line is printed, so the case can be rebuilt from it.
            QVERIFY2(clean.contains(field), qPrintable(line));
            for (QChar c : field)
                QVERIFY2(c.unicode() >= 0x20, qPrintable(line));
        }
    }
}

void TestSpots::notASpot_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("spot");
    // A node prompt contains " de " but not "DX de", so it must not be taken for a spot.
    QTest::newRow("prompt") << u"F5ABC de GB7DJK 13-Dec-2026 1248Z dxspider >"_qs << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("lower case") << u"dx de F5XYZ:     14025.0  3B8CF"_qs << true;
    // Leading spaces and a tab are allowed, and "DX DE" in capitals counts the same as "DX de".
    QTest::newRow("inside") << u"  \tDX DE K1ABC: 7001.0 JA1AA"_qs << true;
}

void TestSpots::notASpot()
{
    QFETCH(QString, line);
    QFETCH(bool, spot);
    QCOMPARE(parseSpotLine(line, nullptr).has_value(), spot);
}

void TestSpots::prefixLength_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("country");
    // 3B8CF must match the three-character entry "3B8" rather than the one-character "3". 3D2AA
    // has no longer match, so it falls back to "3".
    QTest::newRow("3 before 1") << u"3B8CF"_qs << u"Mauritius"_qs;
    QTest::newRow("1 only") << u"3D2AA"_qs << u"Troisland"_qs;
    QTest::newRow("2") << u"JA1XYZ"_qs << u"Japan"_qs;
    // No entry fits W1AW, so the country is empty rather than a guess.
    QTest::newRow("none") << u"W1AW"_qs << QString();
    QTest::newRow("shorter than 4") << u"F"_qs << u"France"_qs;
}

void TestSpots::prefixLength()
{
    QFETCH(QString, call);
    QFETCH(QString, country);
    const DxccList list = smallList();
    // No time column is added, so the prefix lookup does not depend on a time being present.
    const QString line = at(at(QStringLiteral("DX de F5XYZ:"), 18, u"14025.0"_qs), 27, call);
    const std::optional<TDXSPOT> s = parseSpotLine(line, &list);
    QVERIFY(s);
    QCOMPARE(s->SpotCountry, country);
}

void TestSpots::bandNumber_data()
{
    QTest::addColumn<QString>("freq");
    QTest::addColumn<int>("band");
    QTest::addColumn<QString>("colour");
    // Band 888 is the catch-all number. Several microwave rows keep their own colour while sharing
    // band 888, so the colour is not chosen from the band number alone.
    QTest::newRow("144300.0") << u"144300.0"_qs << 2 << u"#b8ffba"_qs;
    QTest::newRow("1840.0") << u"1840.0"_qs << 160 << u"#e7bc92"_qs;
    QTest::newRow("7025.0") << u"7025.0"_qs << 40 << u"#8bffb2"_qs;
    QTest::newRow("432100.0") << u"432100.0"_qs << 70 << u"#5cffc3"_qs;
    QTest::newRow("10368000.0") << u"10368000.0"_qs << 888 << u"#dfbab0"_qs;
    QTest::newRow("3500") << u"3500"_qs << 888 << u"#ffffff"_qs;
    QTest::newRow("14025.0") << u"14025.0"_qs << 20 << u"#ffc079"_qs;
    QTest::newRow("10105.0") << u"10105.0"_qs << 30 << u"#f9ff81"_qs;
    QTest::newRow("1296000.0") << u"1296000.0"_qs << 888 << u"#ffff78"_qs;
    // 16000.0 falls between bands, so it gets the catch-all number and white.
    QTest::newRow("16000.0 other 1") << u"16000.0"_qs << 888 << u"#ffffff"_qs;
    // Without a decimal point, 14025 is not recognised as 20 m. It gets 888 and white, the same as
    // 3500.
    QTest::newRow("14025 no point") << u"14025"_qs << 888 << u"#ffffff"_qs;
    QTest::newRow("18080.0") << u"18080.0"_qs << 17 << u"#ffa492"_qs;
    QTest::newRow("1910.0") << u"1910.0"_qs << 160 << u"#e7bc92"_qs;
    QTest::newRow("21295.0") << u"21295.0"_qs << 15 << u"#c690ff"_qs;
    QTest::newRow("24940.0") << u"24940.0"_qs << 12 << u"#9995ff"_qs;
    QTest::newRow("2400000.0") << u"2400000.0"_qs << 888 << u"#80c0a9"_qs;
    QTest::newRow("24000000.0") << u"24000000.0"_qs << 888 << u"#b3c476"_qs;
    QTest::newRow("2320000.0") << u"2320000.0"_qs << 888 << u"#80c0a9"_qs;
    QTest::newRow("28490.0") << u"28490.0"_qs << 10 << u"#84ccff"_qs;
    QTest::newRow("29600.0") << u"29600.0"_qs << 10 << u"#84ccff"_qs;
    QTest::newRow("3525.0") << u"3525.0"_qs << 80 << u"#87ffe5"_qs;
    QTest::newRow("3400000.0") << u"3400000.0"_qs << 888 << u"#9d9dc0"_qs;
    QTest::newRow("5357.0") << u"5357.0"_qs << 60 << u"#ff9ac1"_qs;
    QTest::newRow("50110.0") << u"50110.0"_qs << 6 << u"#00c206"_qs;
    QTest::newRow("5760000.0") << u"5760000.0"_qs << 888 << u"#c4b676"_qs;
    QTest::newRow("57600000.0") << u"57600000.0"_qs << 888 << u"#c4846c"_qs;
    QTest::newRow("47000.0") << u"47000.0"_qs << 888 << u"#ffffff"_qs;
    // Empty and non-numeric text fall to the catch-all number and white rather than failing.
    QTest::newRow("empty") << QString() << 888 << u"#ffffff"_qs;
    QTest::newRow("text") << u"abc"_qs << 888 << u"#ffffff"_qs;
}

void TestSpots::bandNumber()
{
    QFETCH(QString, freq);
    QFETCH(int, band);
    QFETCH(QString, colour);
    const SpotBand b = BandNumber(freq);
    QCOMPARE(b.band, band);
    // QColor::name() gives lowercase "#rrggbb", which matches how the expected colours are
    // written.
    QCOMPARE(b.colour.name(), colour);
}

namespace {
// Builds a full announcement with time 1234Z as Latin-1 bytes, because intake takes received bytes
// rather than QString lines.
QByteArray spot(const QString &freq, const QString &call)
{
    QString line = at(at(QStringLiteral("DX de F5XYZ:"), 18, freq), 27, call);
    return at(line, 71, QStringLiteral("1234Z")).toLatin1();
}
} // namespace

// A received block read without the window: the non-announcements skipped,
// each spot counted on its band, and one sound chosen for the whole block.
void TestSpots::intake_data()
{
    // From the rows: mode 0 is silent, 1 plays one spot sound, 2 spells the last callsign and 3
    // spells only its start. For example, "3B8CF" gives "3B". A matching alert call turns off the
    // spot sound.
    QTest::addColumn<bool>("alertOn");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("alertCalls");
    QTest::addColumn<bool>("spotSound");
    QTest::addColumn<QString>("spellText");
    QTest::newRow("alert on the callsign") << true << 1 << QStringList{"JA1XYZ"} << false << QString();
    QTest::newRow("one sound") << false << 1 << QStringList{} << true << QString();
    QTest::newRow("spell the last callsign") << false << 2 << QStringList{} << false << u"3B8CF"_qs;
    QTest::newRow("spell its start") << false << 3 << QStringList{} << false << u"3B"_qs;
    QTest::newRow("silent") << false << 0 << QStringList{} << false << QString();
}

void TestSpots::intake()
{
    QFETCH(bool, alertOn);
    QFETCH(int, mode);
    QFETCH(QStringList, alertCalls);
    QFETCH(bool, spotSound);
    QFETCH(QString, spellText);
    const DxccList list = smallList();
    // Value-initialised, so every band count starts at zero before the block is counted.
    BandCounters counters{};
    SpotSoundChoice sound;
    sound.alertOn = alertOn;
    sound.alertCall = QStringLiteral("JA1XYZ");
    sound.mode = mode;
    // Three lines go in. The greeting is not an announcement and is skipped, so rows and spots are
    // indexed by spot, not by input line.
    const SpotBlock b = SpotIntake(list, nullptr, counters)
                            .take({spot(u"14025.0"_qs, u"JA1XYZ"_qs), "Bonjour F5XYZ",
                                   spot(u"7012.5"_qs, u"3B8CF"_qs)},
                                  sound);
    QCOMPARE(b.spots.size(), 2);
    QCOMPARE(b.rows.size(), 2);
    // Cell 1 holds the callsign and cell 4 the country, the same order as the saved rows in
    // spotFile: time, call, frequency, spotter, country, comment.
    QCOMPARE(b.rows[1].cells.value(1), u"3B8CF"_qs);
    QCOMPARE(b.rows[1].cells.value(4), u"Mauritius"_qs);
    QCOMPARE(b.rows[0].colour, BandNumber(u"14025.0").colour);
    QVERIFY(!b.rows[0].worked); // no logbook open
    // 14025.0 is counted on band 20 and 7012.5 on band 40, one each.
    QCOMPARE(counters[bandSlot(20)], 1);
    QCOMPARE(counters[bandSlot(40)], 1);
    QCOMPARE(b.alertCalls, alertCalls);
    QCOMPARE(b.alertSound, !alertCalls.isEmpty());
    QCOMPARE(b.spotSound, spotSound);
    QCOMPARE(b.spellText, spellText);
}

void TestSpots::bandSlots()
{
    // Slots follow this order, with 888 last.
    const int bands[kBandSlots] = {160, 80, 60, 40, 30, 20, 17, 15, 12, 10, 6, 2, 70, 888};
    for (int i = 0; i < kBandSlots; ++i)
        QCOMPARE(bandSlot(bands[i]), i);
    // An unknown band number goes to the last slot, the same one as 888.
    QCOMPARE(bandSlot(123), kBandSlots - 1);
    QCOMPARE(bandSlotLabel(0), u"160m"_qs);
    QCOMPARE(bandSlotLabel(12), u"70cm"_qs);
    QCOMPARE(bandSlotLabel(13), u"Autres"_qs);
    // Slot 5 is 20 m, so its colour must match what BandNumber gives for a 20 m frequency.
    QCOMPARE(bandSlotColour(5), BandNumber(u"14025.0").colour);
    QCOMPARE(bandSlotColour(13), QColor(Qt::white));
}

void TestSpots::splitter()
{
    LineSplitter s;
    // A partial line such as "DX de B" is held back and joined with the next feed.
    QCOMPARE(s.feed("DX de A: 1\r\nDX de B"), QList<QByteArray>{"DX de A: 1"});
    // Both LF and a lone CR end a line.
    QCOMPARE(s.feed(": 2\nline3\r"), (QList<QByteArray>{"DX de B: 2", "line3"}));
    // The LF right after the earlier CR, sent in a separate feed, must not produce an empty line.
    QCOMPARE(s.feed("\n"), QList<QByteArray>{});
    QCOMPARE(s.feed("tail"), QList<QByteArray>{});
    // flush hands back the unterminated tail once. The second flush then finds nothing.
    QVERIFY(s.flush() == std::optional<QByteArray>("tail"));
    QVERIFY(!s.flush());
}

void TestSpots::splitterBoundsLongLine()
{
    // Caps the bytes held for a line without a newline at 100, so an endless line cannot grow
    // memory.
    LineSplitter s(100);
    const QByteArray big(1024 * 1024, 'x');
    QVERIFY(s.feed(big).isEmpty());
    QVERIFY(s.pending() <= 100);
    QVERIFY(s.feed(big).isEmpty());
    QVERIFY(s.pending() <= 100);
    // The long line comes out as its first 100 bytes. The "yyy" that follows is dropped, and the
    // next line is parsed normally.
    const QList<QByteArray> lines = s.feed("yyy\nDX de Z: 7000.0\n");
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QByteArray(100, 'x'));
    QCOMPARE(lines[1], QByteArray("DX de Z: 7000.0"));
}

void TestSpots::decoding()
{
    // Valid UTF-8 is decoded as UTF-8.
    QCOMPARE(decodeClusterText("F\xC3\x98" "ABC"), u"F\u00D8ABC"_qs);
    // Not UTF-8: the 8-bit code page, nothing lost.
    QCOMPARE(decodeClusterText("F\xD8" "ABC \xff"), u"F\u00D8ABC \u00FF"_qs);
}

void TestSpots::telnetRefusals()
{
    // DO is refused with WONT and WILL with DONT. The subnegotiation is dropped without a reply, a
    // doubled 0xFF yields one data byte, and a trailing 0xFF is held until the next block.
    TelnetParser p;
    // DO ECHO, WILL SGA, a subnegotiation, a doubled 0xFF, a command split
    // across two blocks.
    const QByteArray a = QByteArray("login:") + "\xff\xfd\x01" + "\xff\xfb\x03" + "\xff\xfa\x18\x01\xff\xf0"
                         + "a\xff\xff" "b" + "\xff";
    TelnetParser::Result r = p.feed(a);
    QCOMPARE(r.data, QByteArray("login:a\xff" "b"));
    QCOMPARE(r.replies, QByteArray("\xff\xfc\x01\xff\xfe\x03"));
    // The held 0xFF combines with DO 0x1F to form a complete command, which is refused like the
    // others.
    r = p.feed("\xfd\x1f" "ok");
    QCOMPARE(r.data, QByteArray("ok"));
    QCOMPARE(r.replies, QByteArray("\xff\xfc\x1f"));
    // Refusals get no answer: no negotiation loop.
    r = p.feed("\xff\xfc\x01\xff\xfe\x03");
    // Only DO and WILL are answered. Replying to a peer's WONT or DONT could start an endless
    // exchange.
    QVERIFY(r.replies.isEmpty());
    QVERIFY(r.data.isEmpty());
}

void TestSpots::telnetEscape()
{
    // Doubling 0xFF in outgoing data keeps the peer from reading it as the start of a command.
    QCOMPARE(trafi::telnetEscape("a\xff" "b"), QByteArray("a\xff\xff" "b"));
}

void TestSpots::telnetPort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");
    // Surrounding spaces are ignored, and the service name "telnet" maps to 23.
    QTest::newRow("number") << u" 7300 "_qs << 7300;
    QTest::newRow("telnet") << u"telnet"_qs << 23;
    // Zero, values above 65535 and unknown names all come back as 0, so 0 is the one "no port"
    // result.
    QTest::newRow("zero") << u"0"_qs << 0;
    QTest::newRow("too big") << u"70000"_qs << 0;
    QTest::newRow("unknown") << u"Néant"_qs << 0;
}

void TestSpots::telnetPort()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    QCOMPARE(int(trafi::telnetPort(text)), port);
}

void TestSpots::csvRoundTrip()
{
    // Rows have different lengths and include an empty field, a comma with quotes and an embedded
    // newline, so the round trip must keep quoting and row shape intact.
    const QList<QStringList> rows = {{u"HEURE"_qs, u"INDICATIF"_qs},
                                     {u"12:34Z"_qs, u"F\u00D8ABC"_qs, u"a, \"b\""_qs, QString()},
                                     {u"line\nbreak"_qs}};
    const QByteArray bytes = spotRowsToCsv(rows);
    // A field with a comma or quote is wrapped in quotes, and each inner quote is doubled.
    QVERIFY(bytes.contains("\"a, \"\"b\"\"\""));
    QVERIFY(spotRowsFromCsv(bytes) == rows);
    // The file name is day, month and year with leading zeros, followed by " - Spots.txt".
    QCOMPARE(spotSaveFileName(QDate(2026, 3, 5)), u"05032026 - Spots.txt"_qs);
}

void TestSpots::spelling()
{
    // Each character of the call maps to one file. "/" becomes slash.wav, and the folder string is
    // used as given, trailing slash included.
    QCOMPARE(spellingFiles(u"/p/Sons/"_qs, u"F5/P"),
             (QStringList{u"/p/Sons/F.wav"_qs, u"/p/Sons/5.wav"_qs, u"/p/Sons/slash.wav"_qs,
                          u"/p/Sons/P.wav"_qs}));
}

void TestSpots::wavDuration()
{
    // The shipped succes.wav lasts about 1.6 s.
    const int ms = wavDurationMs(QStringLiteral(TRAFI_DATA_DIR "/Sons/succes.wav"));
    QVERIFY2(ms > 1500 && ms < 1700, qPrintable(QString::number(ms)));
    QTemporaryDir dir;
    QFile junk(dir.filePath("junk.wav"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // A RIFF header with an impossible size and no format chunk must give 0, not a made-up length.
    junk.write("RIFF\xff\xff\xff\xffWAVEdata");
    junk.close();
    QCOMPARE(wavDurationMs(junk.fileName()), 0);
    // A missing file also gives 0, so 0 stands for "length unknown".
    QCOMPARE(wavDurationMs(dir.filePath("missing.wav")), 0);
}

// The day's file grows: a second session adds only its new rows, an
// unreadable file is left whole and the rows go to the next name.
void TestSpots::spotFile()
{
    QTemporaryDir dir;
    // The save folder is the given path with "/Spots/" appended.
    const QString folder = spotSaveFolder(dir.path());
    QCOMPARE(folder, dir.path() + u"/Spots/"_qs);
    const QDate day(2026, 12, 13);
    const QStringList a = {u"12:34Z"_qs, u"3B8CF"_qs, u"14025.0"_qs, u"F5XYZ"_qs, u"Mauritius"_qs, u"CW"_qs};
    const QStringList b = {u"12:35Z"_qs, u"JA1XYZ"_qs, u"7012.5"_qs, u"DL1ABC"_qs, u"Japan"_qs, u"up 1"_qs};
    SpotSaveResult r = saveSpotRows(folder, day, {a});
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.path, folder + u"13122026 - Spots.txt"_qs);
    // Rows already in the day's file are not written again. Only b is new, so added is 1.
    r = saveSpotRows(folder, day, {a, b});
    QVERIFY(r.ok);
    QCOMPARE(r.added, 1);
    QFile f(r.path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = spotRowsFromCsv(f.readAll());
    f.close();
    QCOMPARE(rows.size(), 3);  // header once, then a and b
    QCOMPARE(rows[0].first(), u"HEURE"_qs);
    QCOMPARE(rows[1], a);
    QCOMPARE(rows[2], b);

    // A file that cannot be read stays as it is.
    QVERIFY(QFile::setPermissions(r.path, QFileDevice::WriteOwner));
    const bool unreadable = !QFile(r.path).open(QIODevice::ReadOnly);
    if (unreadable) {
        r = saveSpotRows(folder, day, {b});
        QVERIFY(r.ok);
        // The unreadable file is kept, and the new rows go to the same name with " (2)".
        QCOMPARE(r.path, folder + u"13122026 - Spots (2).txt"_qs);
    }
    // Read permission is restored so the size can be checked and the temporary folder can be
    // removed. A non-zero size shows the first file was not emptied.
    QFile::setPermissions(f.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(QFileInfo(f.fileName()).size() > 0, true);

    // A folder that cannot be made: a clear message, nothing written.
    QFile blocker(dir.filePath(u"file"_qs));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    r = saveSpotRows(dir.filePath(u"file/Spots"_qs), day, {a});
    QVERIFY(!r.ok);
    QVERIFY(r.error.startsWith(u"Impossible de créer le dossier"_qs));
}

// Builds a main that runs every slot without a GUI application. The .moc include is needed because
// Q_OBJECT appears in this .cpp.
QTEST_GUILESS_MAIN(TestSpots)
#include "test_spots.moc"
