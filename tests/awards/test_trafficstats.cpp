// HF traffic summary (countries x bands x mode families) and the chart
// counts (bands, overlapping mode families).
#include <QTest>

#include "awardfixtures.h"
#include "awards/chartcounts.h"
#include "awards/hfsummary.h"

using namespace trafi;
using awardtest::Q;

namespace {

// Only country, band and mode are set. The HF summary finds countries by name here, as the
// case-insensitive row of hfCells shows.
Q hf(const QString &country, const QString &band, const QString &mode)
{
    Q q;
    q.country = country;
    q.band = band;
    q.mode = mode;
    return q;
}

// Turns a band label into its column index among the HF bands.
int bandCol(const char *b)
{
    return HfBandIndex(QString::fromLatin1(b));
}

} // namespace

class TestTrafficStats : public QObject {
    Q_OBJECT

private slots:
    void hfCells_data();
    void hfCells();
    void hfTotalsAndRecap();
    void hfBlocksOnePerName();
    void hfEmptyLogbook();
    void hfProgress();
    void chartCounts_data();
    void chartCounts();
    void chartHints();
    void chartTwiceSameCounts();
};

// Each row gives France's QSOs, the family and band whose cell must be ticked, and France's total
// for that family (the number of its bands ticked). The recap for that cell is checked to be 1,
// since only France is logged.
void TestTrafficStats::hfCells_data()
{
    QTest::addColumn<QList<Q>>("qsos");
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("band");
    QTest::addColumn<int>("rowTotal");   // France's total in that family
    QTest::newRow("USB and LSB on 20m: one OUI")
        << QList<Q>{hf("France", "20m", "USB"), hf("France", "20m", "LSB")} << int(HfSsb) << "20m" << 1;
    QTest::newRow("RTTY and TTY on 40m: one OUI")
        << QList<Q>{hf("France", "40m", "RTTY"), hf("France", "40m", "TTY")} << int(HfRtty) << "40m" << 1;
    QTest::newRow("country name compared without case")
        << QList<Q>{hf("FRANCE", "15m", "CW")} << int(HfCw) << "15m" << 1;
    QTest::newRow("two bands in PSK31")
        << QList<Q>{hf("France", "30m", "PSK31"), hf("France", "160m", "PSK31")} << int(HfPsk31)
        << "160m" << 2;
    // Every mode in its class.
    QTest::newRow("SSB/QRP and SSB/MOBILE are SSB")
        << QList<Q>{hf("France", "20m", "SSB/QRP"), hf("France", "40m", "SSB/MOBILE")} << int(HfSsb) << "40m" << 2;
    QTest::newRow("CW/QRP/P is CW") << QList<Q>{hf("France", "17m", "CW/QRP/P")} << int(HfCw) << "17m" << 1;
    QTest::newRow("FT8, FT4 and JT65 are DIGIT")
        << QList<Q>{hf("France", "20m", "FT8"), hf("France", "20m", "FT4"), hf("France", "6m", "JT65")}
        << int(HfDigit) << "6m" << 2;
    QTest::newRow("PSK63 and PACKET are DIGIT")
        << QList<Q>{hf("France", "30m", "PSK63"), hf("France", "80m", "PACKET")} << int(HfDigit) << "80m" << 2;
}

void TestTrafficStats::hfCells()
{
    QFETCH(QList<Q>, qsos);
    QFETCH(int, family);
    QFETCH(QString, band);
    QFETCH(int, rowTotal);
    DxccList list;
    awardtest::standardDxcc(list);
    TraficTable t;
    awardtest::fill(t, qsos);
    const HfSummary s = RunHfSummary(t, list);
    const int france = int(s.countries.indexOf("France"));
    QVERIFY(s.has(france, family, HfBandIndex(band)));
    QCOMPARE(s.rowTotal(france, family), rowTotal);
    QCOMPARE(s.recap(family, HfBandIndex(band)), 1);
}

// Only France 20m SSB, France 20m CW and Germany 20m CW count. 2m is not HF, FM has no family,
// Atlantis is not in the list, and "20M" differs in case from the band label.
void TestTrafficStats::hfTotalsAndRecap()
{
    DxccList list;
    awardtest::standardDxcc(list);
    TraficTable t;
    awardtest::fill(t, {hf("France", "20m", "SSB"), hf("France", "20m", "CW"),
                        hf("Germany", "20m", "CW"), hf("Germany", "2m", "CW"),
                        hf("Germany", "20m", "FM"), hf("Atlantis", "20m", "CW"),
                        hf("Japan", "20M", "CW")});
    const HfSummary s = RunHfSummary(t, list);
    const int b20 = bandCol("20m");
    // Nothing for 2m, FM, an unknown country or a band text of another case.
    const int japan = int(s.countries.indexOf("Japan"));
    for (int f = 0; f < HfFamilyCount; ++f)
        QCOMPARE(s.rowTotal(japan, f), 0);
    QCOMPARE(s.recap(HfSsb, b20), 1);
    QCOMPARE(s.recap(HfCw, b20), 2);
    // A country worked in SSB and CW on a band counts twice in the band's total.
    QCOMPARE(s.recapBandTotal(b20), 3);
    QCOMPARE(s.recapFamilyTotal(HfCw), 2);
    QCOMPARE(s.recapGrandTotal(), 3);
    QCOMPARE(s.recapBandTotal(bandCol("40m")), 0);
}

// FX repeats France, so blocks are one per distinct name, in order of first appearance.
void TestTrafficStats::hfBlocksOnePerName()
{
    DxccList list;
    awardtest::dxcc(list, {{"F", "France", 227}, {"TK", "Corsica", 214}, {"FX", "France", 227},
                           {"G", "England", 223}});
    const HfSummary s = HfBlocks(list);
    QCOMPARE(s.countries, (QStringList{"France", "Corsica", "England"}));
    QCOMPARE(HfBandLabels(), (QStringList{"6m", "10m", "12m", "15m", "17m", "20m", "30m", "40m",
                                          "60m", "80m", "160m"}));
}

// An empty logbook still lists the five countries of standardDxcc, all without ticks.
void TestTrafficStats::hfEmptyLogbook()
{
    DxccList list;
    awardtest::standardDxcc(list);
    TraficTable t;
    awardtest::fill(t, {});
    const HfSummary s = RunHfSummary(t, list);
    QCOMPARE(s.countries.size(), 5);
    QCOMPARE(s.recapGrandTotal(), 0);
}

// Progress is reported after each record as a whole percent, truncated: 1/3 gives 33, 2/3 gives
// 66, and 3/3 gives 100.
void TestTrafficStats::hfProgress()
{
    DxccList list;
    awardtest::standardDxcc(list);
    TraficTable t;
    QList<Q> qsos(3, hf("France", "20m", "CW"));
    awardtest::fill(t, qsos);
    QList<int> seen;
    RunHfSummary(t, list, [&](int p) { seen << p; });
    QCOMPARE(seen, (QList<int>{33, 66, 100}));
}

// Twelve band counts (index 5 is 20m, 11 is Autres) and eight mode counts. A QSO can count in two
// mode bars (CW/QRP in 0 and 5) or in none (AM, SATELLITE).
void TestTrafficStats::chartCounts_data()
{
    QTest::addColumn<QList<Q>>("qsos");
    QTest::addColumn<QList<int>>("bands");
    QTest::addColumn<QList<int>>("modes");
    auto q = [](const char *band, const char *mode) { return hf("France", band, mode); };
    QTest::newRow("CW/QRP counts in CW and QRP")
        << QList<Q>{q("20m", "CW/QRP")} << QList<int>{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}
        << QList<int>{1, 0, 0, 0, 0, 1, 0, 0};
    QTest::newRow("AM and SATELLITE: band only")
        << QList<Q>{q("40m", "AM"), q("10m", "SATELLITE")}
        << QList<int>{0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0} << QList<int>{0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("2m counts under Autres")
        << QList<Q>{q("2m", "FM/MOBILE")} << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}
        << QList<int>{0, 0, 0, 0, 1, 0, 1, 0};
    // LSB and SSB/QRP/P make 2 in bar 1, SSB/QRP/P also counts in QRP, TTY counts in bar 2 with
    // RTTY, and JT65 counts in DIGIT.
    QTest::newRow("SSB family and digital")
        << QList<Q>{q("160m", "LSB"), q("6m", "JT65"), q("80m", "SSB/QRP/P"), q("30m", "TTY")}
        << QList<int>{1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0} << QList<int>{0, 2, 1, 0, 0, 1, 0, 1};
    // A WSJT-X log: every data mode in DIGIT., but RTTY and PSK in their bars.
    QTest::newRow("data modes")
        << QList<Q>{q("20m", "FT8"), q("20m", "ft8"), q("40m", "FT4"), q("6m", "MSK144"), q("20m", "Q65"),
                    q("20m", "OLIVIA"), q("20m", "PSK63"), q("20m", "RTTY"), q("20m", "SSTV"),
                    q("20m", "PACTOR")}
        << QList<int>{1, 0, 0, 0, 0, 8, 0, 1, 0, 0, 0, 0} << QList<int>{0, 0, 1, 1, 0, 0, 0, 8};
    QTest::newRow("empty logbook") << QList<Q>{} << QList<int>(12, 0) << QList<int>(8, 0);
}

void TestTrafficStats::chartCounts()
{
    QFETCH(QList<Q>, qsos);
    QFETCH(QList<int>, bands);
    QFETCH(QList<int>, modes);
    TraficTable t;
    awardtest::fill(t, qsos);
    const ChartCounts c = CountTraffic(t);
    // The counts are copied into QList so they can be compared with the expected lists.
    QCOMPARE(QList<int>(c.bands.begin(), c.bands.end()), bands);
    QCOMPARE(QList<int>(c.modes.begin(), c.modes.end()), modes);
}

void TestTrafficStats::chartHints()
{
    QCOMPARE(ChartBandBars()[0].hint(3), QStringLiteral("3 QSO sur 6 mètres"));
    QCOMPARE(ChartBandBars()[11].hint(0), QStringLiteral("0 QSO sur d'autres bandes"));
    QCOMPARE(ChartModeBars()[1].hint(12),
             QStringLiteral("12 QSO ont été effectués en USB, LSB, SSB,\r\nSSB/MOBILE, SSB/QRP ou "
                            "SSB/QRP/P"));
    // 0 and 1 take the singular in French.
    QCOMPARE(ChartModeBars()[2].hint(1), QStringLiteral("1 QSO a été effectué en RTTY"));
    QCOMPARE(ChartModeBars()[2].hint(0), QStringLiteral("0 QSO a été effectué en RTTY"));
    QCOMPARE(ChartModeBars()[2].hint(2), QStringLiteral("2 QSO ont été effectués en RTTY"));
    QCOMPARE(ChartModeBars()[7].label, QStringLiteral("DIGIT."));
    QCOMPARE(ChartBandBars()[10].colour, QColor(0xFF, 0x9A, 0xC1));
}

// Two runs on the same table must give equal counts, so CountTraffic keeps no count from one call
// to the next.
void TestTrafficStats::chartTwiceSameCounts()
{
    TraficTable t;
    awardtest::fill(t, {hf("France", "20m", "CW"), hf("France", "17m", "SSB")});
    const ChartCounts a = CountTraffic(t);
    const ChartCounts b = CountTraffic(t);
    QVERIFY(a.bands == b.bands);
    QVERIFY(a.modes == b.modes);
}

QTEST_GUILESS_MAIN(TestTrafficStats)
#include "test_trafficstats.moc"
