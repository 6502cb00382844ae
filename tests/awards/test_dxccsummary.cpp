// DXCC award summaries: which QSO stands for each country, the counts, the
// closing messages and the table's order afterwards.
#include <QTest>

#include "awardfixtures.h"
#include "awards/dxccsummary.h"

using namespace trafi;
using awardtest::Q;

namespace {

// Flattens each row into "call@date time=column3" so a whole summary is checked with one QCOMPARE;
// the strings keep the order of s.rows. The expectations below show 10:00 wherever a QSO's time is
// left unset.
QStringList listed(const DxccSummary &s)
{
    QStringList out;
    for (const DxccRow &r : s.rows)
        out << r.qso.Indicatif + "@" + r.qso.Date + " " + r.qso.Heure + "=" + r.column3;
    return out;
}

// Builds an unconfirmed CW QSO on 20m unless told otherwise. Only these six fields are set, and
// the rest of Q keeps its own defaults.
Q qso(const QString &call, int adif, const QString &date, bool qsl = false,
      const QString &mode = QStringLiteral("CW"), const QString &band = QStringLiteral("20m"))
{
    Q q;
    q.call = call;
    q.adif = adif;
    q.date = date;
    q.qslRec = qsl;
    q.mode = mode;
    q.band = band;
    return q;
}

// A QSO of a 9.7 logbook with its LoTW received status.
Q lotw(const QString &call, int adif, const QString &date, const QString &status, bool qsl = false,
       const QString &mode = QStringLiteral("CW"), const QString &band = QStringLiteral("20m"))
{
    // Same QSO as qso() plus a LoTW status; the rows below use "Y", "y", "V", "v", "N", "R" and an
    // empty status.
    Q q = qso(call, adif, date, qsl, mode, band);
    q.lotw = status;
    return q;
}

} // namespace

// Qt Test calls every private slot in turn, and each slot with a _data partner once per row that
// partner adds.
class TestDxccSummary : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test, so every test reads the same standard DXCC list. The tests treat
    // ADIF codes 0 and 999 as absent from it.
    void initTestCase() { awardtest::standardDxcc(m_list); }

    void contactedPicksConfirmedElseLatest_data();
    void contactedPicksConfirmedElseLatest();
    void contactedCountsAndMessage();
    void modeOrBand_data();
    void modeOrBand();
    void eqslUsesFlagAndCallsignOrder();
    void lotwConfirmedByLotwOrQsl_data();
    void lotwConfirmedByLotwOrQsl();
    void lotwOn96aLogbookCountsQslOnly();
    void tableOrderAfterwards_data();
    void tableOrderAfterwards();
    void emptyLogbook();
    void choiceMatches_data();
    void choiceMatches();

private:
    // Country list shared read-only by all tests; each test builds its own TraficTable.
    DxccList m_list;
};

void TestDxccSummary::contactedPicksConfirmedElseLatest_data()
{
    QTest::addColumn<QList<Q>>("qsos");
    QTest::addColumn<QStringList>("expected");
    // Added out of date order on purpose: the summary sorts by date itself.
    QTest::newRow("three unconfirmed: the latest")
        << QList<Q>{qso("DL1B", 230, "05/03/2023"), qso("DL1C", 230, "07/03/2023"),
                    qso("DL1A", 230, "01/03/2023")}
        << QStringList{"DL1C@07/03/2023 10:00="};
    // DL1A 01/03 is unconfirmed, while DL1B 05/03 and DL1C 09/03 are confirmed, so the earliest
    // confirmed QSO wins. The latest QSO is only the fallback when none is confirmed.
    QTest::newRow("second by date confirmed")
        << QList<Q>{qso("DL1C", 230, "09/03/2023", true), qso("DL1A", 230, "01/03/2023"),
                    qso("DL1B", 230, "05/03/2023", true)}
        << QStringList{"DL1B@05/03/2023 10:00=Confirmé"};
    // JA has the highest ADIF code here and no confirmed QSO, so its latest, JA1B on 02/03, must
    // still be picked. Rows come out in callsign order, F6A first.
    QTest::newRow("last country in code order, unconfirmed")
        << QList<Q>{qso("JA1A", 339, "01/03/2023"), qso("F6A", 227, "01/03/2023", true),
                    qso("JA1B", 339, "02/03/2023")}
        << QStringList{"F6A@01/03/2023 10:00=Confirmé", "JA1B@02/03/2023 10:00="};
    // A country whose single QSO is the last record still gets a row; being unconfirmed, its third
    // column is empty.
    QTest::newRow("only QSO of the country is the last record")
        << QList<Q>{qso("F6A", 227, "01/03/2023", true), qso("W1AW", 291, "01/03/2023")}
        << QStringList{"F6A@01/03/2023 10:00=Confirmé", "W1AW@01/03/2023 10:00="};
    // Codes 0 and 999 are dropped even though confirmed, and they add no empty row.
    QTest::newRow("unknown ADIF codes never listed")
        << QList<Q>{qso("XX0A", 0, "01/03/2023", true), qso("YY9Z", 999, "02/03/2023", true),
                    qso("G4A", 223, "03/03/2023")}
        << QStringList{"G4A@03/03/2023 10:00="};
    // Both QSOs are confirmed on the same date, so the earlier time, 08:00, decides and F6C is
    // kept over F6B.
    QTest::newRow("time breaks a date tie")
        << QList<Q>{[] { Q q = qso("F6B", 227, "01/03/2023", true); q.time = "18:00"; return q; }(),
                    [] { Q q = qso("F6C", 227, "01/03/2023", true); q.time = "08:00"; return q; }()}
        << QStringList{"F6C@01/03/2023 08:00=Confirmé"};
}

void TestDxccSummary::contactedPicksConfirmedElseLatest()
{
    QFETCH(QList<Q>, qsos);
    QFETCH(QStringList, expected);
    TraficTable t;
    awardtest::fill(t, qsos);
    // Contacted kind with the default choice and no progress callback.
    const DxccSummary s = RunDxccSummary(t, m_list, DxccSummaryKind::Contacted);
    QCOMPARE(listed(s), expected);
}

void TestDxccSummary::contactedCountsAndMessage()
{
    TraficTable t;
    // Three countries: W1AW unconfirmed, DL1A confirmed, and F6A confirmed with F6B unconfirmed in
    // the same country. That gives contacted 3 and confirmed 2.
    awardtest::fill(t, {qso("W1AW", 291, "01/01/2022"), qso("DL1A", 230, "01/01/2022", true),
                        qso("F6A", 227, "01/01/2022", true), qso("F6B", 227, "02/01/2022")});
    int lastDone = 0, total = 0;
    // The lambda keeps only the last (done, n) pair it gets. The checks below expect it to end at
    // 4 of 4, one step per record.
    const DxccSummary s = RunDxccSummary(t, m_list, DxccSummaryKind::Contacted, 0,
                                         [&](int done, int n) { lastDone = done; total = n; });
    QCOMPARE(s.contacted, 3);
    QCOMPARE(s.confirmed, 2);
    QCOMPARE(lastDone, 4);
    QCOMPARE(total, 4);
    // Sorted by callsign.
    QCOMPARE(s.rows[0].qso.Indicatif, QStringLiteral("DL1A"));
    QCOMPARE(s.rows[2].qso.Indicatif, QStringLiteral("W1AW"));
    // The file name is inserted as given, and both counts above 1 take the plural wording.
    QCOMPARE(DxccClosingMessage(s, "Mon log.tfb"),
             QStringLiteral("L'analyse du fichier Mon log.tfb est terminée. 3 contrées DXCC ont été "
                            "contactées. 2 contrées ont été confirmées. Cliquez dans la liste "
                            "ci-contre pour en savoir plus."));
    QCOMPARE(DxccColumn3Header(DxccSummaryKind::Contacted), QStringLiteral("QSL"));
}

// The choice indexes DxccChoiceLabels(): the rows here use 0 (Mixte), 1 (Phone), 2 (CW), 5
// (Digital) and 10 (20m). Column 3 of a listed row shows that label.
void TestDxccSummary::modeOrBand_data()
{
    QTest::addColumn<QList<Q>>("qsos");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("expected");
    // A confirmed QSO outside the choice is passed over, and the next confirmed one that matches
    // stands for the country.
    QTest::newRow("Phone: earliest confirmed CW skipped, later USB listed")
        << QList<Q>{qso("DL1A", 230, "01/01/2022", true, "CW"),
                    qso("DL1B", 230, "02/01/2022", true, "USB")}
        << 1 << QStringList{"DL1B@02/01/2022 10:00=Phone"};
    QTest::newRow("Phone: lower-case usb is phone too")
        << QList<Q>{qso("DL1A", 230, "01/01/2022", true, "usb")} << 1 << QStringList{"DL1A@01/01/2022 10:00=Phone"};
    QTest::newRow("Digital: FT8 listed, CW skipped")
        << QList<Q>{qso("DL1A", 230, "01/01/2022", true, "CW"), qso("DL1B", 230, "02/01/2022", true, "FT8"),
                    qso("F6A", 227, "03/01/2022", true, "SSB")}
        << 5 << QStringList{"DL1B@02/01/2022 10:00=Digital"};
    // The unconfirmed SSB QSO matches Phone but is ignored; only the confirmed LSB one is listed.
    QTest::newRow("unconfirmed QSOs passed over")
        << QList<Q>{qso("DL1A", 230, "01/01/2022", false, "SSB"),
                    qso("DL1B", 230, "02/01/2022", true, "LSB")}
        << 1 << QStringList{"DL1B@02/01/2022 10:00=Phone"};
    // With IsDxcc set on Germany's first confirmed QSO, the whole country is dropped, so DL1B,
    // also confirmed CW, is not listed; only France remains.
    QTest::newRow("IsDxcc on the first confirmed QSO drops the country")
        << QList<Q>{[] { Q q = qso("DL1A", 230, "01/01/2022", true, "CW"); q.dxcc = true; return q; }(),
                    qso("DL1B", 230, "02/01/2022", true, "CW"), qso("F6A", 227, "03/01/2022", true)}
        << 2 << QStringList{"F6A@03/01/2022 10:00=CW"};
    // The flag only matters on a confirmed QSO; here the confirmed DL1B is still listed.
    QTest::newRow("IsDxcc on an unconfirmed QSO changes nothing")
        << QList<Q>{[] { Q q = qso("DL1A", 230, "01/01/2022", false, "CW"); q.dxcc = true; return q; }(),
                    qso("DL1B", 230, "02/01/2022", true, "CW")}
        << 2 << QStringList{"DL1B@02/01/2022 10:00=CW"};
    // "20M" fails where "20m" matches: bands compare case-sensitively, while modes do not (see
    // lower-case usb above).
    QTest::newRow("band choice compares Bande exactly")
        << QList<Q>{qso("DL1A", 230, "01/01/2022", true, "CW", "20M"),
                    qso("DL1B", 230, "02/01/2022", true, "CW", "40m"),
                    qso("F6A", 227, "02/01/2022", true, "CW", "20m")}
        << 10 << QStringList{"F6A@02/01/2022 10:00=20m"};
    // Nothing is listed, so contacted is 0 and the message takes its singular form.
    QTest::newRow("unknown ADIF code never listed")
        << QList<Q>{qso("XX0A", 0, "01/01/2022", true)} << 0 << QStringList{};
}

void TestDxccSummary::modeOrBand()
{
    QFETCH(QList<Q>, qsos);
    QFETCH(int, choice);
    QFETCH(QStringList, expected);
    TraficTable t;
    awardtest::fill(t, qsos);
    const DxccSummary s = RunDxccSummary(t, m_list, DxccSummaryKind::ModeOrBand, choice);
    QCOMPARE(listed(s), expected);
    // In this kind, contacted is the number of listed countries.
    QCOMPARE(s.contacted, expected.size());
    // The singular wording is used for 0 and 1 and the plural from 2. The second placeholder is
    // the label of the chosen mode or band.
    QCOMPARE(DxccClosingMessage(s, "a.tfb"),
             QStringLiteral("L'analyse du fichier a.tfb est terminée. %1 en %2. Cliquez dans la liste "
                            "ci-contre pour en savoir plus.")
                 .arg(expected.size() < 2 ? QStringLiteral("%1 contrée DXCC a été confirmée").arg(expected.size())
                                          : QStringLiteral("%1 contrées DXCC ont été confirmées").arg(expected.size()))
                 .arg(DxccChoiceLabels()[choice]));
}

void TestDxccSummary::eqslUsesFlagAndCallsignOrder()
{
    TraficTable t;
    Q a = qso("DL9Z", 230, "01/01/2020", true);      // paper QSL only: not an eQSL
    Q b = qso("DL5M", 230, "01/01/2024");
    b.eqsl = true;
    Q c = qso("DL2B", 230, "01/01/2023");
    c.eqsl = true;
    Q d = qso("F6A", 227, "01/01/2023", true);
    awardtest::fill(t, {a, b, c, d});
    // EQsl uses the eqsl flag, not the paper QSL: DL9Z and F6A have only qslRec and are left out,
    // while unconfirmed-by-paper DL5M and DL2B count.
    const DxccSummary s = RunDxccSummary(t, m_list, DxccSummaryKind::EQsl, 0);
    // DL2B comes first by callsign, whatever the dates.
    QCOMPARE(listed(s), QStringList{"DL2B@01/01/2023 10:00=Mixte"});
    // The message names eQSL and the label of choice 0, Mixte.
    QCOMPARE(DxccClosingMessage(s, "x.tfb"),
             QStringLiteral("L'analyse du fichier x.tfb est terminée. 1 contrée DXCC a été "
                            "confirmée par eQSL en Mixte. Cliquez dans la liste ci-contre pour en "
                            "savoir plus."));
}

void TestDxccSummary::lotwConfirmedByLotwOrQsl_data()
{
    QTest::addColumn<QList<Q>>("qsos");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("expected");
    // Number of countries the summary reports as confirmed through LoTW (s.lotw).
    QTest::addColumn<int>("byLotw");
    // Germany has QSL on DL1A and Y on DL1B, so DL1B stands for it as "LoTW + QSL". F6A has LoTW
    // only, and G4A has N with a paper QSL. JA1A (N, no QSL) and W1AW (R) are not confirmed.
    // byLotw is 2, for Germany and France.
    QTest::newRow("LoTW, QSL, both, neither")
        << QList<Q>{lotw("DL1A", 230, "01/01/2022", "", true), lotw("DL1B", 230, "02/01/2022", "Y"),
                    lotw("F6A", 227, "03/01/2022", "Y"), lotw("G4A", 223, "04/01/2022", "N", true),
                    lotw("JA1A", 339, "05/01/2022", "N"), lotw("W1AW", 291, "06/01/2022", "R")}
        << 0
        << QStringList{"DL1B@02/01/2022 10:00=LoTW + QSL", "F6A@03/01/2022 10:00=LoTW",
                       "G4A@04/01/2022 10:00=QSL"}
        << 2;
    // Lower-case v and y both count as LoTW confirmations.
    QTest::newRow("V credits as Y does, in any case")
        << QList<Q>{lotw("F6A", 227, "03/01/2022", "v"), lotw("DL1A", 230, "01/01/2022", "y")} << 0
        << QStringList{"DL1A@01/01/2022 10:00=LoTW", "F6A@03/01/2022 10:00=LoTW"} << 2;
    // DL1C on 01/03 is earlier but only paper-confirmed. The earliest LoTW QSO, DL1A on 02/03, is
    // listed, and DL1C's QSL adds "+ QSL".
    QTest::newRow("earliest LoTW confirmation by date")
        << QList<Q>{lotw("DL1B", 230, "05/03/2023", "Y"), lotw("DL1C", 230, "01/03/2023", "", true),
                    lotw("DL1A", 230, "02/03/2023", "Y")}
        << 0 << QStringList{"DL1A@02/03/2023 10:00=LoTW + QSL"} << 1;
    // Choice 10 is 20m. The 40m LoTW QSO is outside it, so the country rests on the 20m paper QSL
    // and byLotw stays 0.
    QTest::newRow("20m: LoTW on 40m does not count, QSL on 20m does")
        << QList<Q>{lotw("DL1A", 230, "01/01/2022", "Y", false, "CW", "40m"),
                    lotw("DL1B", 230, "02/01/2022", "", true, "CW", "20m")}
        << 10 << QStringList{"DL1B@02/01/2022 10:00=QSL"} << 0;
    // Choice 1 is Phone. The FT8 QSO is skipped with its QSL, so the SSB row reads "LoTW" alone.
    QTest::newRow("Phone: LoTW in FT8 skipped, later LoTW in SSB listed")
        << QList<Q>{lotw("DL1A", 230, "01/01/2022", "Y", true, "FT8"),
                    lotw("DL1B", 230, "02/01/2022", "Y", false, "SSB")}
        << 1 << QStringList{"DL1B@02/01/2022 10:00=LoTW"} << 1;
    QTest::newRow("unknown ADIF code never listed")
        << QList<Q>{lotw("XX0A", 0, "01/01/2022", "Y", true), lotw("YY9Z", 999, "01/01/2022", "Y")} << 0
        << QStringList{} << 0;
    // Unlike the mode-or-band kind, IsDxcc does not drop the country here.
    QTest::newRow("a QSO already used for the DXCC still counts")
        << QList<Q>{[] { Q q = lotw("DL1A", 230, "01/01/2022", "Y"); q.dxcc = true; return q; }()} << 2
        << QStringList{"DL1A@01/01/2022 10:00=LoTW"} << 1;
}

void TestDxccSummary::lotwConfirmedByLotwOrQsl()
{
    QFETCH(QList<Q>, qsos);
    QFETCH(int, choice);
    QFETCH(QStringList, expected);
    QFETCH(int, byLotw);
    TraficTable t;
    // fill97 builds a 9.7 logbook, whose records carry the LoTW field.
    awardtest::fill97(t, qsos);
    const DxccSummary s = RunDxccSummary(t, m_list, DxccSummaryKind::Lotw, choice);
    QCOMPARE(listed(s), expected);
    QCOMPARE(s.contacted, expected.size());
    QCOMPARE(s.lotw, byLotw);
    // The run leaves the table indexed by number.
    QCOMPARE(t.IndexName(), QString::fromUtf16(kByNumero));
}

void TestDxccSummary::lotwOn96aLogbookCountsQslOnly()
{
    TraficTable t;
    // fill gives a 9.6a logbook with no LoTW field, so only paper QSLs confirm. F6A is unconfirmed
    // and missing from the list.
    awardtest::fill(t, {qso("DL1A", 230, "01/01/2022", true), qso("F6A", 227, "01/01/2022"),
                        qso("W1AW", 291, "02/01/2022", true)});
    int lastDone = 0;
    const DxccSummary s =
        RunDxccSummary(t, m_list, DxccSummaryKind::Lotw, 0, [&](int done, int) { lastDone = done; });
    QCOMPARE(listed(s), (QStringList{"DL1A@01/01/2022 10:00=QSL", "W1AW@02/01/2022 10:00=QSL"}));
    QCOMPARE(s.lotw, 0);
    // One progress step per record: 3 of 3.
    QCOMPARE(lastDone, 3);
    // The summary reads the old layout without adding the extended fields.
    QVERIFY(!hasExtendedFields(t.Data()));   // read as it is, not upgraded
    QCOMPARE(DxccColumn3Header(DxccSummaryKind::Lotw), QStringLiteral("CONFIRMATION"));
    // 0 takes the singular wording and 2 the plural one, and the second count covers QSL or LoTW.
    QCOMPARE(DxccClosingMessage(s, "v.tfb"),
             QStringLiteral("L'analyse du fichier v.tfb est terminée. 0 contrée DXCC a été confirmée par "
                            "LoTW en Mixte, 2 contrées par QSL ou LoTW. Cliquez dans la liste ci-contre "
                            "pour en savoir plus."));
}

// Each kind's expected index after a run: EQsl leaves the table by callsign, and every other kind
// by number.
void TestDxccSummary::tableOrderAfterwards_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("index");
    QTest::newRow("contacted") << int(DxccSummaryKind::Contacted) << QString::fromUtf16(kByNumero);
    QTest::newRow("mode or band") << int(DxccSummaryKind::ModeOrBand) << QString::fromUtf16(kByNumero);
    QTest::newRow("eqsl") << int(DxccSummaryKind::EQsl) << QString::fromUtf16(kByIndicatif);
    QTest::newRow("lotw") << int(DxccSummaryKind::Lotw) << QString::fromUtf16(kByNumero);
}

void TestDxccSummary::tableOrderAfterwards()
{
    QFETCH(int, kind);
    QFETCH(QString, index);
    TraficTable t;
    awardtest::fill(t, {qso("W1AW", 291, "01/01/2022"), qso("DL1A", 230, "01/01/2021", true)});
    // Starting from the date index shows the run itself sets the index named afterwards.
    t.SetIndexName(kByDate);
    RunDxccSummary(t, m_list, DxccSummaryKind(kind), 0);
    QCOMPARE(t.IndexName(), index);
    // The table's controls must be enabled again once the run returns.
    QVERIFY(!t.ControlsDisabled());
}

void TestDxccSummary::emptyLogbook()
{
    TraficTable t;
    // An empty record list: the summary has nothing to walk.
    awardtest::fill(t, {});
    const DxccSummary s = RunDxccSummary(t, m_list, DxccSummaryKind::Contacted);
    QVERIFY(s.rows.isEmpty());
    QCOMPARE(s.contacted, 0);
    // Zero counts use the singular wording.
    QVERIFY(DxccClosingMessage(s, "v.tfb").contains(" 0 contrée DXCC a été contactée. 0 contrée a été confirmée."));
}

// Rows map a choice to whether a mode and band match it. Phone takes suffixed modes such as
// SSB/QRP and FM/RELAIS, plus SSTV. Digital takes RTTY but not SSTV. Choices 6 to 15 are bands,
// compared exactly, so 6m does not match 60m. 16 is past the last label and never matches.
void TestDxccSummary::choiceMatches_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("band");
    QTest::addColumn<bool>("match");
    QTest::newRow("mixte anything") << 0 << "FM" << "2m" << true;
    QTest::newRow("phone SSB") << 1 << "SSB" << "20m" << true;
    QTest::newRow("phone LSB") << 1 << "LSB" << "80m" << true;
    QTest::newRow("phone usb") << 1 << "usb" << "20m" << true;
    QTest::newRow("phone SSB/QRP") << 1 << "SSB/QRP" << "20m" << true;
    QTest::newRow("phone AM") << 1 << "AM" << "80m" << true;
    QTest::newRow("phone FM/RELAIS") << 1 << "FM/RELAIS" << "2m" << true;
    QTest::newRow("phone SSTV (image)") << 1 << "SSTV" << "20m" << true;
    QTest::newRow("phone not CW") << 1 << "CW" << "20m" << false;
    QTest::newRow("phone not FT8") << 1 << "FT8" << "20m" << false;
    QTest::newRow("cw") << 2 << "CW" << "20m" << true;
    QTest::newRow("cw CW/QRP/P") << 2 << "CW/QRP/P" << "20m" << true;
    QTest::newRow("cw not SSB") << 2 << "SSB" << "20m" << false;
    QTest::newRow("satellite Sat") << 3 << "Sat" << "2m" << true;
    QTest::newRow("satellite SATELLITE") << 3 << "SATELLITE" << "2m" << true;
    QTest::newRow("satellite not FM") << 3 << "FM" << "2m" << false;
    QTest::newRow("rtty TTY") << 4 << "TTY" << "20m" << true;
    QTest::newRow("rtty not FT8") << 4 << "FT8" << "20m" << false;
    QTest::newRow("digital FT8") << 5 << "FT8" << "20m" << true;
    QTest::newRow("digital FT4") << 5 << "FT4" << "20m" << true;
    QTest::newRow("digital JT65") << 5 << "JT65" << "6m" << true;
    QTest::newRow("digital PSK31") << 5 << "PSK31" << "20m" << true;
    QTest::newRow("digital RTTY") << 5 << "RTTY" << "20m" << true;
    QTest::newRow("digital PACKET") << 5 << "PACKET" << "2m" << true;
    QTest::newRow("digital not SSB") << 5 << "SSB" << "20m" << false;
    QTest::newRow("digital not SSTV") << 5 << "SSTV" << "20m" << false;
    QTest::newRow("160m") << 6 << "CW" << "160m" << true;
    QTest::newRow("6m") << 15 << "CW" << "6m" << true;
    QTest::newRow("6m is not 60m") << 15 << "CW" << "60m" << false;
    QTest::newRow("out of range") << 16 << "CW" << "20m" << false;
}

void TestDxccSummary::choiceMatches()
{
    QFETCH(int, choice);
    QFETCH(QString, mode);
    QFETCH(QString, band);
    QFETCH(bool, match);
    QCOMPARE(DxccChoiceMatches(choice, mode, band), match);
    // Sixteen labels, indexes 0 to 15, with no 30m among them.
    QCOMPARE(DxccChoiceLabels().size(), 16);
    QVERIFY(!DxccChoiceLabels().contains("30m"));
}

// Runs the tests without a GUI application. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestDxccSummary)
#include "test_dxccsummary.moc"
