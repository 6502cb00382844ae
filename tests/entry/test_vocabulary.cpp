/*
 * Checks the band and mode vocabulary: the fixed band and mode lists, the band named by a typed
 * frequency, the HF/THF class of a band, and the row and column that a band and a mode take in the
 * contacts table. Data-driven slots pair an input column with an expected text column. shown()
 * turns an empty optional into "(none)", so "no result" is compared as ordinary text. The header
 * test ties the indices returned by contactsRow and contactsColumn to the labels the table prints.
 */
#include "entry/vocabulary.h"

#include <QtTest>

using namespace trafi;

namespace {
// Marker for an empty optional. Because it is compared as text, a real result spelled "(none)"
// could not be told apart from no result.
const QString kNone = QStringLiteral("(none)");
// Returns the value, or kNone when there is none, so a single QString column can hold both a band
// and "no band".
QString shown(const std::optional<QString> &v) { return v ? *v : kNone; }
} // namespace

class TestVocabulary : public QObject {
    Q_OBJECT
private slots:
    void lists();
    void bandFromFrequency_data();
    void bandFromFrequency();
    void bandClass_data();
    void bandClass();
    void bandClassOverTheBandList();
    void contactsTable_data();
    void contactsTable();
    void contactsColumnOfA97Record();
    void contactsHeaders();
};

void TestVocabulary::lists()
{
    // The 27 bands come in a fixed order: 160m first, 1mm last and 1.25m at index 13. Inserting or
    // reordering a band fails here.
    QCOMPARE(bandList().size(), 27);
    QCOMPARE(bandList().first(), "160m");
    QCOMPARE(bandList().last(), "1mm");
    QCOMPARE(bandList().indexOf("1.25m"), 13);
    // The list without 60m has exactly one entry fewer and no 60m in it.
    QCOMPARE(bandListWithout60m().size(), 26);
    QVERIFY(!bandListWithout60m().contains("60m"));
    QCOMPARE(bandListWithout60m().at(2), "40m");
    // There are 41 modes, and the list must already be sorted: sorting a copy must leave it equal
    // to the original.
    QCOMPARE(modeList().size(), 41);
    QStringList sorted = modeList();
    sorted.sort();
    QCOMPARE(modeList(), sorted);
    // The setup list is an ordered subset of 33 entries from CW to SPREAD. Each entry must also be
    // in modeList, and the QSet size check rejects duplicates.
    QCOMPARE(setupModeList().size(), 33);
    QCOMPARE(setupModeList().first(), "CW");
    QCOMPARE(setupModeList().last(), "SPREAD");
    for (const QString &m : setupModeList())
        QVERIFY2(modeList().contains(m), qPrintable(m));
    QCOMPARE(QSet<QString>(setupModeList().begin(), setupModeList().end()).size(), 33);
}

void TestVocabulary::bandFromFrequency_data()
{
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("band");
    // rule number in the row name
    QTest::newRow("1: 3.525") << "3.525" << "80m";
    // A bare leading digit is enough: "3" gives 80m, the same as "3.525".
    QTest::newRow("1: 3") << "3" << "80m";
    // 432.100 and 440.000 give 70cm, but 420.000 and a lone "4" give no band, so a leading 4 alone
    // decides nothing.
    QTest::newRow("2: 432.100") << "432.100" << "70cm";
    QTest::newRow("2: 440.000") << "440.000" << "70cm";
    QTest::newRow("3: 420.000") << "420.000" << kNone;
    QTest::newRow("3: 4") << "4" << kNone;
    QTest::newRow("4: 1.830") << "1.830" << "160m";
    QTest::newRow("4: 1.910") << "1.910" << "160m";
    // "1.2", "1." and a lone "1" give no band, while 1.830 and 1.910 give 160m.
    QTest::newRow("5: 1.2") << "1.2" << kNone;
    QTest::newRow("5: 1.") << "1." << kNone;
    QTest::newRow("6: 10.120") << "10.120" << "30m";
    // 10368 still gives 30m, like 10.120, whether or not a decimal point follows the leading 10.
    QTest::newRow("6: 10368") << "10368" << "30m";
    QTest::newRow("7: 14.195") << "14.195" << "20m";
    // A blank in place of the decimal point still gives 20m.
    QTest::newRow("7: 14 blank") << "14 195" << "20m";
    QTest::newRow("8: 144.300") << "144.300" << "2m";
    QTest::newRow("8: 148.000") << "148.000" << "2m";
    // When nothing matches, a text starting with 14 comes back as its first three characters
    // (14195 gives 141, 149.000 gives 149). A shorter text such as "14" comes back unchanged.
    QTest::newRow("9: 14195") << "14195" << "141";
    QTest::newRow("9: 149.000") << "149.000" << "149";
    QTest::newRow("9: 14") << "14" << "14";
    QTest::newRow("10: 18.100") << "18.100" << "17m";
    // 12.000, 15.000, 17.000 and a lone "1" give no band rather than a fallback text.
    QTest::newRow("11: 12.000") << "12.000" << kNone;
    QTest::newRow("11: 15.000") << "15.000" << kNone;
    QTest::newRow("11: 17.000") << "17.000" << kNone;
    QTest::newRow("11: 1") << "1" << kNone;
    QTest::newRow("12: 21.200") << "21.200" << "15m";
    QTest::newRow("13: 24.900") << "24.900" << "12m";
    QTest::newRow("14: 28.500") << "28.500" << "10m";
    QTest::newRow("14: 29.600") << "29.600" << "10m";
    // Here the unmatched text comes back as at most its first two characters: 27.555 gives 27 and
    // "2" gives 2.
    QTest::newRow("15: 27.555") << "27.555" << "27";
    QTest::newRow("15: 2") << "2" << "2";
    QTest::newRow("16: 5.357") << "5.357" << "60m";
    QTest::newRow("17: 50.100") << "50.100" << "6m";
    // The same digits with the decimal point moved give no band: 5357.0 and 50100.0 are not 5.357
    // (60m) or 50.100 (6m).
    QTest::newRow("18: 5357.0") << "5357.0" << kNone;
    QTest::newRow("18: 50100.0") << "50100.0" << kNone;
    QTest::newRow("18: 5") << "5" << kNone;
    QTest::newRow("19: 7.025") << "7.025" << "40m";
    // Anything else returns its first character, even "0" or a dot. The empty text returns the
    // empty text rather than no band.
    QTest::newRow("20: 9.000") << "9.000" << "9";
    QTest::newRow("20: 0.136") << "0.136" << "0";
    QTest::newRow("20: .5") << ".5" << ".";
    QTest::newRow("20: empty") << "" << "";
}

void TestVocabulary::bandFromFrequency()
{
    QFETCH(QString, frequency);
    QFETCH(QString, band);
    // The trafi:: qualifier is needed because this slot has the same name as the function under
    // test.
    QCOMPARE(shown(trafi::bandFromFrequency(frequency)), band);
}

void TestVocabulary::bandClass_data()
{
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("cls");
    // Rows are grouped by rule number again. 10m to 17m are HF, while 160m and 11m are THF.
    QTest::newRow("1: 10m") << "10m" << "HF";
    QTest::newRow("1: 12m") << "12m" << "HF";
    QTest::newRow("1: 15m") << "15m" << "HF";
    QTest::newRow("1: 17m") << "17m" << "HF";
    QTest::newRow("2: 160m") << "160m" << "THF";
    QTest::newRow("2: 11m") << "11m" << "THF";
    // A lone "1" is THF, unlike the bare 21, 24 and 28, which are HF.
    QTest::newRow("2: 1") << "1" << "THF";
    QTest::newRow("3: 20m") << "20m" << "HF";
    // Upper-case 20M must give the same class as 20m.
    QTest::newRow("3: 20M upper case") << "20M" << "HF";
    QTest::newRow("3: 21") << "21" << "HF";
    QTest::newRow("3: 24") << "24" << "HF";
    QTest::newRow("3: 28") << "28" << "HF";
    QTest::newRow("4: 2m") << "2m" << "THF";
    QTest::newRow("4: 23cm") << "23cm" << "THF";
    QTest::newRow("5: 30m") << "30m" << "HF";
    QTest::newRow("6: 3cm") << "3cm" << "THF";
    QTest::newRow("6: 35cm") << "35cm" << "THF";
    QTest::newRow("7: 40m") << "40m" << "HF";
    QTest::newRow("8: 4mm") << "4mm" << "THF";
    // 60m, 6m and a lone "5" are all THF.
    QTest::newRow("9: 60m") << "60m" << "THF";
    QTest::newRow("9: 5") << "5" << "THF";
    QTest::newRow("9: 6m") << "6m" << "THF";
    // A frequency starting with 7 is HF with either decimal separator, while 70cm and a lone "7"
    // have no class.
    QTest::newRow("10: 7.050") << "7.050" << "HF";
    QTest::newRow("10: 7,050") << "7,050" << "HF";
    QTest::newRow("11: 70cm") << "70cm" << kNone;
    QTest::newRow("11: 7") << "7" << kNone;
    QTest::newRow("12: 80m") << "80m" << "HF";
    QTest::newRow("12: 9cm") << "9cm" << "HF";
    // The fallback for anything unmatched, including a single letter and the empty text, is HF,
    // not "no class".
    QTest::newRow("12: letter") << "x" << "HF";
    QTest::newRow("12: empty") << "" << "HF";
}

void TestVocabulary::bandClass()
{
    QFETCH(QString, band);
    QFETCH(QString, cls);
    QCOMPARE(shown(trafi::bandClass(band)), cls);
}

void TestVocabulary::bandClassOverTheBandList()
{
    // These are the HF bands as the rule rows decide them. Every other entry of bandList must be
    // THF and only 70cm has no class, so adding a band to the list forces a decision here.
    const QStringList hf{"80m", "40m", "30m", "20m", "17m", "15m", "12m", "10m", "9cm"};
    for (const QString &b : bandList()) {
        const QString expected = b == "70cm" ? kNone : hf.contains(b) ? "HF" : "THF";
        QCOMPARE(shown(trafi::bandClass(b)), expected);
    }
}

void TestVocabulary::contactsTable_data()
{
    QTest::addColumn<QString>("band");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("column");
    // Bands take rows 1 to 13 and modes take columns 1 to 13, with the PSK variants sharing column
    // 9. A value of -1 means the band or mode has no place in the table.
    QTest::newRow("70cm CW") << "70cm" << 1 << "CW" << 1;
    QTest::newRow("2m SSB") << "2m" << 2 << "SSB" << 2;
    QTest::newRow("6m AM") << "6m" << 3 << "AM" << 3;
    QTest::newRow("10m FM") << "10m" << 4 << "FM" << 4;
    QTest::newRow("12m RTTY") << "12m" << 5 << "RTTY" << 5;
    QTest::newRow("15m PACKET") << "15m" << 6 << "PACKET" << 6;
    QTest::newRow("17m AMTOR") << "17m" << 7 << "AMTOR" << 7;
    QTest::newRow("20m PACTOR") << "20m" << 8 << "PACTOR" << 8;
    QTest::newRow("30m PSK10") << "30m" << 9 << "PSK10" << 9;
    QTest::newRow("40m PSK31") << "40m" << 10 << "PSK31" << 9;
    QTest::newRow("60m PSK63") << "60m" << 11 << "PSK63" << 9;
    QTest::newRow("80m PSK125") << "80m" << 12 << "PSK125" << 9;
    // 160m takes row 13, whose header in contactsHeaders is the empty text.
    QTest::newRow("160m SATELLITE") << "160m" << 13 << "SATELLITE" << 10;
    // 11m has no row. Neither has upper-case 20M, although bandClass accepts it.
    QTest::newRow("11m ATV") << "11m" << -1 << "ATV" << 11;
    QTest::newRow("20M SSTV") << "20M" << -1 << "SSTV" << 12;
    // Every mode in its class: variants, ADIF submodes and data modes.
    QTest::newRow("23cm CW/QRP") << "23cm" << -1 << "CW/QRP" << 1;
    QTest::newRow("20m SSB/MOBILE") << "20m" << 8 << "SSB/MOBILE" << 2;
    QTest::newRow("USB") << "20m" << 8 << "USB" << 2;
    QTest::newRow("FM/RELAIS") << "2m" << 2 << "FM/RELAIS" << 4;
    QTest::newRow("SITOR-B") << "20m" << 8 << "SITOR-B" << 7;
    QTest::newRow("PSK250") << "20m" << 8 << "PSK250" << 9;
    // A trailing blank makes "20m " unknown as a row, while the mode lookup accepts lower-case cw.
    QTest::newRow("lower case mode") << "20m " << -1 << "cw" << 1;
    // FT8, FT4, JT65, MT63 and OLIVIA all fall in column 13, headed DIGIT.
    QTest::newRow("FT8") << "20m" << 8 << "FT8" << 13;
    QTest::newRow("FT4") << "20m" << 8 << "FT4" << 13;
    QTest::newRow("JT65") << "6m" << 3 << "JT65" << 13;
    QTest::newRow("MT63") << "20m" << 8 << "MT63" << 13;
    QTest::newRow("OLIVIA") << "20m" << 8 << "OLIVIA" << 13;
    // EME and QRP alone have no column, while CW/QRP goes to the CW column.
    QTest::newRow("no mode: EME") << "2m" << 2 << "EME" << -1;
    QTest::newRow("no mode: QRP") << "2m" << 2 << "QRP" << -1;
}

void TestVocabulary::contactsTable()
{
    QFETCH(QString, band);
    QFETCH(int, row);
    QFETCH(QString, mode);
    QFETCH(int, column);
    QCOMPARE(contactsRow(band), row);
    QCOMPARE(contactsColumn(mode), column);
}

void TestVocabulary::contactsColumnOfA97Record()
{
    // The mode decides; its submode only when the mode is no mode.
    QCOMPARE(contactsColumn(u"MFSK", u"FT4"), 13);
    // PSK as the mode gives the PSK column, the same one that PSK31 as a plain mode gives.
    QCOMPARE(contactsColumn(u"PSK", u"PSK31"), 9);
    // An empty mode falls back to the submode, so USB lands in the SSB column.
    QCOMPARE(contactsColumn(u"", u"USB"), 2);
    // A non-empty mode wins even when its submode would pick another column.
    QCOMPARE(contactsColumn(u"SSB", u"FT4"), 2);
}

void TestVocabulary::contactsHeaders()
{
    // Row and column 0 are the corner cell, labelled BANDES in both lists. The expected lists fix
    // 14 rows and 14 columns, and row 13, the one for 160m, prints as an empty label.
    QStringList rows, columns;
    for (int r = 0; r < kContactsRowCount; ++r)
        rows << contactsRowHeader(r);
    for (int c = 0; c < kContactsColumnCount; ++c)
        columns << contactsColumnHeader(c);
    QCOMPARE(
        rows,
        (QStringList{"BANDES", "70cm", "2m", "6m", "10m", "12m", "15m", "17m", "20m", "30m", "40m", "60m", "80m", ""}));
    QCOMPARE(columns,
             (QStringList{"BANDES", "CW", "SSB", "AM", "FM", "RTTY", "PACKET", "AMTOR", "PACTOR", "PSK", "SAT", "ATV",
                          "SSTV", "DIGIT"}));
}

QTEST_GUILESS_MAIN(TestVocabulary)
#include "test_vocabulary.moc"
