// The award list: the plain summaries over the logbook, DDFM and WAZ
// variants, the views, and what the applications take from the list.
#include <QTest>

#include "awardfixtures.h"
#include "awards/awardlist.h"

using namespace trafi;
using awardtest::Q;

namespace {

// Builds a QSO carrying an IOTA, a DIFM and a WAS/DDFM reference at once, so a single logbook can
// feed every plain award; every other field keeps the fixture default.
Q ref(const QString &call, const QString &iota, const QString &difm, const QString &wasDdfm,
      bool qsl = false)
{
    Q q;
    q.call = call;
    q.iota = iota;
    q.difm = difm;
    q.wasDdfm = wasDdfm;
    q.qslRec = qsl;
    return q;
}

// A DDFM QSO keeps the département in the shared WAS/DDFM field and adds band and mode, which
// every DDFM variant filters on.
Q ddfm(const QString &call, const QString &dept, const QString &band, const QString &mode,
       bool qsl = false)
{
    Q q = ref(call, {}, {}, dept, qsl);
    q.band = band;
    q.mode = mode;
    return q;
}

// The defaults of CW on 20m are the ones the WAZ rows override when a case depends on mode or
// band.
Q waz(const QString &call, const QString &zone, bool qsl = false, const QString &mode = "CW",
      const QString &band = "20m")
{
    Q q;
    q.call = call;
    q.zone = zone;
    q.qslRec = qsl;
    q.mode = mode;
    q.band = band;
    return q;
}

// "code call X|O" per entry, in list order.
QStringList entries(const AwardResult &r)
{
    QStringList out;
    // AwardRefCode picks the reference field for the result's kind, and X marks a confirmed QSO, O
    // an unconfirmed one.
    for (const TQSO &q : r.list)
        out << AwardRefCode(r.kind, q) + " " + q.Indicatif + (q.Qsl_Rec ? " X" : " O");
    return out;
}

// Every DDFM test uses these five lines, so a remaining count is out of five.
const QStringList kDdfmLines{"29 Finistère", "2A Corse-du-Sud", "01 Ain", "75 Paris",
                             "35 Ille-et-Vilaine"};

} // namespace

// Each test fills a real TraficTable through awardtest::fill and runs the award over it, then
// reads the result list, the remaining lines or the rendered rows.
class TestAwardList : public QObject {
    Q_OBJECT

private slots:
    void iotaLowerCaseThenConfirmed();
    void iotaEverySpellingCounts();
    void wasCaseSensitive();
    void nRowsForNReferences();
    void uncontactedInFileOrder();
    void differentAwardsNeverMix();
    void viewsFilterOnConfirmation();
    void ddfmVariants_data();
    void ddfmVariants();
    void ddfmRowsByName();
    void ddfmConfirmedReplacement();
    void wazZones_data();
    void wazZones();
    void wazConfirmedReplacement();
    void wazUncontactedView();
    void wazFilterText_data();
    void wazFilterText();
    void headersAndCaptions();
    void applicationEntries();
    void wasModeText_data();
    void wasModeText();
    void dpfRegion_data();
    void dpfRegion();
    void ddfmModeBox();
};

void TestAwardList::iotaLowerCaseThenConfirmed()
{
    TraficTable t;
    awardtest::fill(t, {ref("F6A", "eu-005", {}, {}), ref("F6B", "EU-005", {}, {}),
                        ref("F6C", "EU-005", {}, {}, true), ref("F6D", "EU-005", {}, {}, true)});
    // The lower-case first QSO still counts, because IOTA keys are upper-cased; the entry must be
    // the third QSO, the first confirmed one, and Pays_dxcc carries the reference's name taken
    // from the file.
    const AwardResult r = RunPlainAward(AwardKind::Iota, {"EU-005 Great Britain"}, t);
    QCOMPARE(entries(r), QStringList{"EU-005 F6C X"});
    QCOMPARE(r.list[0].Pays_dxcc, QStringLiteral("Great Britain"));
    QVERIFY(r.remaining.isEmpty());
}

// References typed through older dialogs (slashed zeros, no dash) count as
// the file's reference; one island spelt two ways is one entry.
void TestAwardList::iotaEverySpellingCounts()
{
    TraficTable t;
    awardtest::fill(t,
                    {ref("F6A", QStringLiteral("EU-\u00D8\u00D85"), {}, {}), ref("F6B", "AF004", {}, {}, true),
                     ref("F6C", "EU-005", {}, {}, true), ref("F6D", "oc1", {}, {})});
    // Expected: the slashed-zero spelling and the dashed "EU-005" both land on EU-005, where the
    // confirmed QSO wins; "AF004" matches AF-004 and "oc1" matches OC-001; only SA-001 stays
    // remaining.
    const AwardResult r = RunPlainAward(
        AwardKind::Iota,
        {"AF-004 Canary Islands", "EU-005 Great Britain", "OC-001 Australia", "SA-001 Falkland Islands"}, t);
    QCOMPARE(entries(r), (QStringList{"AF-004 F6B X", "EU-005 F6C X", "OC-001 F6D O"}));
    QCOMPARE(r.remaining, QStringList{"SA-001 Falkland Islands"});
}

void TestAwardList::wasCaseSensitive()
{
    TraficTable t;
    awardtest::fill(t, {ref("W1A", {}, {}, "ca"), ref("W1B", {}, {}, "TX", true)});
    // Because "ca" does not match, CA stays in the remaining lines even though it was worked.
    const AwardResult r = RunPlainAward(AwardKind::Was, {"CA California", "TX Texas"}, t);
    QCOMPARE(entries(r), QStringList{"TX W1B X"});
    QCOMPARE(r.remaining, QStringList{"CA California"});
}

void TestAwardList::nRowsForNReferences()
{
    const QStringList lines{"AL Alabama", "AK Alaska", "AZ Arizona", "WY Wyoming"};
    // For n from 1 to 4, the QSOs take the last n references of the file in reverse order (i = 0
    // takes "WY"); the contacted view must hold exactly n rows, and WY must come last whatever n
    // is.
    for (int n = 1; n <= lines.size(); ++n) {
        QList<Q> qsos;
        for (int i = 0; i < n; ++i)
            qsos << ref("W" + QString::number(i), {}, {}, lines[lines.size() - 1 - i].left(2));
        TraficTable t;
        awardtest::fill(t, qsos);
        const AwardResult r = RunPlainAward(AwardKind::Was, lines, t);
        QCOMPARE(AwardRows(r, AwardView::Contactes).size(), n);
        // The last reference of the file is among them.
        QCOMPARE(AwardRefCode(AwardKind::Was, r.list.last()), QStringLiteral("WY"));
    }
}

void TestAwardList::uncontactedInFileOrder()
{
    TraficTable t;
    awardtest::fill(t, {ref("F6A", "EU-005", {}, {}), ref("F6B", "AF-001", {}, {})});
    const QStringList lines{"NA-001 Nantucket", "EU-005 Great Britain", "AS-007 Honshu",
                            "AF-001 Madeira", "EU-001 Azores"};
    const AwardResult r = RunPlainAward(AwardKind::Iota, lines, t);
    // Uncontacted rows keep the file's order and split each line into its code and its name.
    const QList<QStringList> rows = AwardRows(r, AwardView::NonContactes);
    QCOMPARE(rows, (QList<QStringList>{{"NA-001", "Nantucket"}, {"AS-007", "Honshu"},
                                       {"EU-001", "Azores"}}));
    // Contacted rows are sorted on the code.
    QCOMPARE(entries(r), (QStringList{"AF-001 F6B O", "EU-005 F6A O"}));
}

void TestAwardList::differentAwardsNeverMix()
{
    TraficTable t;
    // One QSO carrying references for several awards counts in each of them separately; in the
    // DIFM result, Pays_dxcc holds the island name from the DIFM file.
    awardtest::fill(t, {ref("F6A", "EU-005", "AT001", "CA")});
    const AwardResult a = RunPlainAward(AwardKind::Iota, {"EU-005 Great Britain"}, t);
    const AwardResult b = RunPlainAward(AwardKind::Difm, {"AT001 Ile d'Yeu", "AT002 Noirmoutier"}, t);
    QCOMPARE(entries(a), QStringList{"EU-005 F6A O"});
    QCOMPARE(entries(b), QStringList{"AT001 F6A O"});
    QCOMPARE(b.list[0].Pays_dxcc, QStringLiteral("Ile d'Yeu"));
    QCOMPARE(AwardRows(b, AwardView::NonContactes), (QList<QStringList>{{"AT002", "Noirmoutier"}}));
}

void TestAwardList::viewsFilterOnConfirmation()
{
    TraficTable t;
    awardtest::fill(t, {ref("W1A", {}, {}, "CA"), ref("W1B", {}, {}, "TX")});
    // Neither QSO is confirmed, so the confirmed view is empty and the unconfirmed view holds
    // both.
    const AwardResult r = RunPlainAward(AwardKind::Was, {"CA California", "TX Texas"}, t);
    QCOMPARE(AwardRows(r, AwardView::Confirmes).size(), 0);
    const QList<QStringList> rows = AwardRows(r, AwardView::NonConfirmes);
    QCOMPARE(rows.size(), 2);
    // Row columns are code, call, date, time, band, mode, RST, reference name and a final empty
    // column; date, time, band, mode and RST come from the fixture defaults, because ref never
    // sets them.
    QCOMPARE(rows[0], (QStringList{"CA", "W1A", "01/02/2024", "10:00", "20m", "CW", "599",
                                   "California", ""}));
    // Passing true to AwardListRow fills the last column with O for an unconfirmed QSO.
    QCOMPARE(AwardListRow(AwardKind::Was, r.list[0], true).last(), QStringLiteral("O"));
}

void TestAwardList::ddfmVariants_data()
{
    // Columns: the QSOs, the DdfmVariant, the special mode text, the expected entries, and how
    // many of the five lines remain.
    QTest::addColumn<QList<Q>>("qsos");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("special");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("remaining");
    // Every phone mode counts for the phone variant, every CW mode for the CW one.
    QTest::newRow("HF phone: USB is phone")
        << QList<Q>{ddfm("F6A", "29", "20m", "USB"), ddfm("F6B", "29", "40m", "SSB")}
        << int(DdfmVariant::HfPhone) << QString() << QStringList{"29 F6A O"} << 4;
    QTest::newRow("HF phone: SSB/QRP and AM count, CW and FT8 do not")
        << QList<Q>{ddfm("F6A", "29", "20m", "SSB/QRP"), ddfm("F6B", "35", "80m", "AM"),
                    ddfm("F6C", "75", "20m", "CW"), ddfm("F6D", "01", "20m", "FT8")}
        << int(DdfmVariant::HfPhone) << QString() << QStringList{"29 F6A O", "35 F6B O"} << 3;
    QTest::newRow("HF CW: CW/QRP/P counts, SSB does not")
        << QList<Q>{ddfm("F6A", "29", "20m", "CW/QRP/P"), ddfm("F6B", "35", "20m", "SSB")}
        << int(DdfmVariant::HfCw) << QString() << QStringList{"29 F6A O"} << 4;
    // The 2m QSO comes first but does not count on HF, so the later 20m QSO makes the entry.
    QTest::newRow("HF phone: 2m QSO leaves the département pending")
        << QList<Q>{ddfm("F6A", "29", "2m", "SSB"), ddfm("F6B", "29", "20m", "SSB")}
        << int(DdfmVariant::HfPhone) << QString() << QStringList{"29 F6B O"} << 4;
    QTest::newRow("HF CW: a band without class does not count")
        << QList<Q>{ddfm("F6A", "35", "70cm", "CW")} << int(DdfmVariant::HfCw) << QString()
        << QStringList{} << 5;
    // The lower-case "2a" is ignored even though it is logged first.
    QTest::newRow("HF CW: Corsica, lower case does not match")
        << QList<Q>{ddfm("F6B", "2a", "80m", "CW"), ddfm("F6A", "2A", "80m", "CW")} << int(DdfmVariant::HfCw) << QString()
        << QStringList{"2A F6A O"} << 4;
    QTest::newRow("Mobile: any band, line leaves the list")
        << QList<Q>{ddfm("F6A", "01", "2m", "MOBILE")} << int(DdfmVariant::Mobile) << QString()
        << QStringList{"01 F6A O"} << 4;
    // Only the exact "FM/RELAIS" counts; "fm/relais" on Finistère leaves 29 pending.
    QTest::newRow("special mention compares the mode exactly")
        << QList<Q>{ddfm("F6A", "75", "2m", "FM/RELAIS"), ddfm("F6B", "29", "2m", "fm/relais")}
        << int(DdfmVariant::Special) << "FM/RELAIS" << QStringList{"75 F6A O"} << 4;
    // A département absent from the file gives no entry, even when confirmed, and all five lines
    // remain.
    QTest::newRow("département not in the file")
        << QList<Q>{ddfm("F6A", "20", "20m", "SSB", true)} << int(DdfmVariant::HfPhone) << QString()
        << QStringList{} << 5;
}

void TestAwardList::ddfmVariants()
{
    QFETCH(QList<Q>, qsos);
    QFETCH(int, variant);
    QFETCH(QString, special);
    QFETCH(QStringList, expected);
    QFETCH(int, remaining);
    TraficTable t;
    awardtest::fill(t, qsos);
    const AwardResult r = RunDdfmAward(kDdfmLines, t, DdfmVariant(variant), special);
    QCOMPARE(entries(r), expected);
    QCOMPARE(r.remaining.size(), remaining);
    // The remaining lines and the uncontacted view must agree on their count.
    QCOMPARE(AwardRows(r, AwardView::NonContactes).size(), remaining);
}

void TestAwardList::ddfmRowsByName()
{
    TraficTable t;
    awardtest::fill(t, {ddfm("F6A", "75", "20m", "SSB"), ddfm("F6B", "01", "20m", "SSB"),
                        ddfm("F6C", "35", "20m", "SSB"), ddfm("F6D", "2A", "20m", "SSB")});
    const AwardResult r = RunDdfmAward(kDdfmLines, t, DdfmVariant::HfPhone, {});
    QStringList names;
    for (const TQSO &q : r.list)
        names << q.Pays_dxcc;
    // Entries are ordered by département name, not code: Ain (01), Corse-du-Sud (2A),
    // Ille-et-Vilaine (35), Paris (75); column 7 is the DEPARTEMENT header checked in
    // headersAndCaptions.
    QCOMPARE(names, (QStringList{"Ain", "Corse-du-Sud", "Ille-et-Vilaine", "Paris"}));
    QCOMPARE(AwardSortColumn(AwardKind::Ddfm), 7);
}

void TestAwardList::ddfmConfirmedReplacement()
{
    TraficTable t;
    awardtest::fill(t, {ddfm("F6A", "29", "20m", "CW"), ddfm("F6B", "29", "2m", "CW", true),
                        ddfm("F6C", "29", "40m", "CW", true), ddfm("F6D", "29", "80m", "CW", true)});
    const AwardResult r = RunDdfmAward(kDdfmLines, t, DdfmVariant::HfCw, {});
    // The 2m confirmation does not count on HF; the first HF one replaces, later ones do not.
    QCOMPARE(entries(r), QStringList{"29 F6C X"});
    // The 40m band proves that the 40m QSO made the entry, not the later 80m one.
    QCOMPARE(r.list[0].Bande, QStringLiteral("40m"));
    QCOMPARE(r.list[0].Pays_dxcc, QStringLiteral("Finistère"));
}

void TestAwardList::wazZones_data()
{
    QTest::addColumn<QList<Q>>("qsos");
    // The type number selects the WAZ variant: 1 any QSO, 2 one mode, 3 band and mode, 4 one band,
    // 5 160 metres, 6 satellite, matching the filter texts in wazFilterText_data.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QStringList>("expected");
    // A zone counts only as two digits between 01 and 40, so "5", "41" and "00" are rejected and
    // only "05" gives an entry.
    QTest::newRow("one digit matches no zone")
        << QList<Q>{waz("K1A", "5"), waz("K1B", "05"), waz("K1C", "41"), waz("K1D", "00")} << 1
        << "" << "" << QStringList{"05 K1B O"};
    // A mode choice takes its class.
    QTest::newRow("single mode CW keeps every CW mode")
        << QList<Q>{waz("K1A", "05", false, "CW/QRP"), waz("K1B", "14", false, "CW"), waz("K1C", "15", false, "SSB")}
        << 2 << "CW" << "" << QStringList{"05 K1A O", "14 K1B O"};
    QTest::newRow("single mode SSB keeps USB and SSB/MOBILE")
        << QList<Q>{waz("K1A", "05", false, "USB"), waz("K1B", "14", false, "SSB/MOBILE"), waz("K1C", "15", false, "AM")}
        << 2 << "SSB" << "" << QStringList{"05 K1A O", "14 K1B O"};
    QTest::newRow("DIGITAL keeps FT8, RTTY and PSK31, not SSTV")
        << QList<Q>{waz("K1A", "05", false, "FT8"), waz("K1B", "14", false, "RTTY"), waz("K1C", "15", false, "PSK31"),
                    waz("K1D", "16", false, "SSTV"), waz("K1E", "17", false, "CW")}
        << 2 << "DIGITAL" << "" << QStringList{"05 K1A O", "14 K1B O", "15 K1C O"};
    // A mode word with no class of its own must match exactly, so PSK63 does not count for PSK31.
    QTest::newRow("other words compare exactly")
        << QList<Q>{waz("K1A", "05", false, "PSK63"), waz("K1B", "14", false, "PSK31")} << 2 << "PSK31" << ""
        << QStringList{"14 K1B O"};
    QTest::newRow("band and mode: SSB on 20m")
        << QList<Q>{waz("K1A", "05", false, "SSB", "40m"), waz("K1B", "14", false, "SSB", "20m"),
                    waz("K1C", "15", false, "CW", "20m")}
        << 3 << "SSB" << "20m" << QStringList{"14 K1B O"};
    QTest::newRow("five bands: one band, any mode")
        << QList<Q>{waz("K1A", "05", false, "SSB", "40m"), waz("K1B", "14", false, "CW", "40m")}
        << 4 << "SSB" << "40m" << QStringList{"05 K1A O", "14 K1B O"};
    // With type 4 and an empty band, no QSO qualifies.
    QTest::newRow("five bands: an empty band keeps nothing")
        << QList<Q>{waz("K1A", "05", false, "SSB", "40m")} << 4 << "" << "" << QStringList{};
    QTest::newRow("160 metres")
        << QList<Q>{waz("K1A", "05", false, "CW", "160m"), waz("K1B", "14")} << 5 << "" << ""
        << QStringList{"05 K1A O"};
    // The satellite variant takes any band but needs the mode written exactly "SATELLITE";
    // "Satellite" does not count.
    QTest::newRow("satellite")
        << QList<Q>{waz("K1A", "05", false, "SATELLITE", "2m"), waz("K1B", "14", false, "Satellite")}
        << 6 << "" << "" << QStringList{"05 K1A O"};
}

void TestAwardList::wazZones()
{
    QFETCH(QList<Q>, qsos);
    QFETCH(int, type);
    QFETCH(QString, mode);
    QFETCH(QString, band);
    QFETCH(QStringList, expected);
    TraficTable t;
    awardtest::fill(t, qsos);
    const AwardResult r = RunWazAward(t, {type, mode, band});
    QCOMPARE(entries(r), expected);
    // The result echoes the type it was run with.
    QCOMPARE(r.wazType, type);
}

void TestAwardList::wazConfirmedReplacement()
{
    TraficTable t;
    Q a = waz("K1A", "05");
    a.country = "United States";
    // The unconfirmed first QSO for zone 05 is replaced by the first confirmed one, and the later
    // confirmed one does not replace it again; zone 25 stays unconfirmed.
    awardtest::fill(t, {a, waz("VE1B", "05", true), waz("K1C", "05", true), waz("JA1A", "25")});
    const AwardResult r = RunWazAward(t, {1, {}, {}});
    QCOMPARE(entries(r), (QStringList{"05 VE1B X", "25 JA1A O"}));
    QCOMPARE(r.list[0].Pays_dxcc, QStringLiteral("France"));   // the QSO's own country
}

void TestAwardList::wazUncontactedView()
{
    TraficTable t;
    awardtest::fill(t, {waz("K1A", "01"), waz("K1B", "40")});
    // With zones 01 and 40 worked, 38 uncontacted rows remain, running from "N° 2" to "N° 39";
    // each row pairs its label with the description at index zone minus one.
    const AwardResult r = RunWazAward(t, {1, {}, {}});
    const QList<QStringList> rows = AwardRows(r, AwardView::NonContactes);
    QCOMPARE(rows.size(), 38);
    QCOMPARE(rows[0], (QStringList{"N° 2", WazZoneDescriptions()[1]}));
    QCOMPARE(rows.last()[0], QStringLiteral("N° 39"));
    QCOMPARE(WazZoneDescriptions().size(), 40);
    QVERIFY(WazZoneDescriptions()[39].startsWith("JW, JX, OX, TF"));
    QCOMPARE(AwardHeaders(AwardKind::Waz, AwardView::NonContactes), (QStringList{"ZONES", "DESCRIPTION"}));
}

void TestAwardList::wazFilterText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("filter");
    // Type 1 gives an empty filter even though a mode and a band are supplied; the other types use
    // only the fields their variant needs.
    QTest::newRow("mixed") << 1 << "SSB" << "20m" << "";
    QTest::newRow("single mode") << 2 << "CW" << "" << "Mode='CW'";
    QTest::newRow("band and mode") << 3 << "SSB" << "20m" << "Mode='SSB' and Bande='20m'";
    QTest::newRow("five bands") << 4 << "SSB" << "15m" << "Bande='15m'";
    QTest::newRow("160") << 5 << "" << "" << "Bande='160m'";
    QTest::newRow("satellite") << 6 << "" << "" << "Mode='SATELLITE'";
}

void TestAwardList::wazFilterText()
{
    QFETCH(int, type);
    QFETCH(QString, mode);
    QFETCH(QString, band);
    QFETCH(QString, filter);
    QCOMPARE(WazFilterText({type, mode, band}), filter);
}

void TestAwardList::headersAndCaptions()
{
    // Header and caption texts are fixed French strings; in the contacted view of DDFM the
    // reference name falls in column 7.
    QCOMPARE(AwardHeaders(AwardKind::Ddfm, AwardView::Contactes),
             (QStringList{"DEPT", "INDICATIF", "DATE", "TU", "BANDE", "MODE", "RST", "DEPARTEMENT", ""}));
    QCOMPARE(AwardHeaders(AwardKind::Iota, AwardView::NonContactes),
             (QStringList{"IOTA", "ÎLE OU GROUPE D'ÎLES"}));
    QCOMPARE(AwardHeaders(AwardKind::Waz, AwardView::Confirmes)[7], QStringLiteral("PAYS DXCC"));
    QCOMPARE(AwardViewCaption(AwardKind::Was, AwardView::Contactes),
             QStringLiteral("STATIONS CONTACTEES (WAS)"));
    QCOMPARE(AwardViewCaption(AwardKind::Difm, AwardView::NonConfirmes),
             QStringLiteral("STATIONS NON CONFIRMEES (DIFM)"));
    QCOMPARE(AwardViewCaption(AwardKind::Ddfm, AwardView::NonContactes),
             QStringLiteral("DDFM NON CONTACTES (DDFM)"));
    QCOMPARE(AwardPrintTitle(AwardKind::Waz), QStringLiteral("Impression de la liste WAZ"));
    QCOMPARE(AwardQuestion(AwardKind::Iota), QStringLiteral("Faire le bilan du programme IOTA ?"));
    QCOMPARE(AwardQuestion(AwardKind::Difm), QStringLiteral("Faire le bilan du DIFM ?"));
    QCOMPARE(AwardCaption(AwardKind::Ddfm), QStringLiteral("Bilan du programme DDFM"));
}

void TestAwardList::applicationEntries()
{
    // Four QSOs carry the same code in IOTA and DIFM; only the second and fourth entries are
    // confirmed-and-valid for IOTA, so the unconfirmed AF-001 and the confirmed XX-001 are left
    // out.
    QList<TQSO> list;
    for (const auto &[code, conf] : QList<std::pair<QString, bool>>{
             {"EU-005", true}, {"XX-001", true}, {"AF-001", false}, {"OC-001", true}}) {
        TQSO q;
        q.Iota = code;
        q.Difm = code;
        q.Qsl_Rec = conf;
        list << q;
    }
    QStringList iota;
    for (const TQSO &q : ApplicationEntries(AwardKind::Iota, list))
        iota << q.Iota;
    QCOMPARE(iota, (QStringList{"EU-005", "OC-001"}));
    // After the second QSO's DIFM becomes "ME001", it is the only DIFM entry kept; WAS keeps
    // three, as many as the confirmed QSOs.
    list[1].Difm = "ME001";
    QStringList difm;
    for (const TQSO &q : ApplicationEntries(AwardKind::Difm, list))
        difm << q.Difm;
    QCOMPARE(difm, QStringList{"ME001"});
    QCOMPARE(ApplicationEntries(AwardKind::Was, list).size(), 3);
}

void TestAwardList::wasModeText_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    // USB, LSB and SSB become PHONE; "Satellite" is shortened to "SAT." while upper-case
    // "SATELLITE" and other modes pass unchanged.
    QTest::newRow("USB") << "USB" << "PHONE";
    QTest::newRow("LSB") << "LSB" << "PHONE";
    QTest::newRow("SSB") << "SSB" << "PHONE";
    QTest::newRow("Satellite") << "Satellite" << "SAT.";
    QTest::newRow("SATELLITE kept") << "SATELLITE" << "SATELLITE";
    QTest::newRow("RTTY") << "RTTY" << "RTTY";
}

void TestAwardList::wasModeText()
{
    QFETCH(QString, mode);
    QFETCH(QString, text);
    QCOMPARE(WasModeText(mode), text);
}

void TestAwardList::dpfRegion_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("region");
    // Each département code maps to a two-digit region: 2A and 2B both give 09; "00", "20" and
    // "96" give an empty region; and the unknown "2C" gives "Erreur !".
    QTest::newRow("2A") << "2A" << "09";
    QTest::newRow("2B") << "2B" << "09";
    QTest::newRow("67") << "67" << "01";
    QTest::newRow("01") << "01" << "22";
    QTest::newRow("29") << "29" << "06";
    QTest::newRow("75") << "75" << "21";
    QTest::newRow("95") << "95" << "21";
    QTest::newRow("90") << "90" << "10";
    QTest::newRow("09") << "09" << "15";
    QTest::newRow("00") << "00" << "";
    QTest::newRow("20") << "20" << "";
    QTest::newRow("96") << "96" << "";
    QTest::newRow("2C") << "2C" << "Erreur !";
}

void TestAwardList::dpfRegion()
{
    QFETCH(QString, code);
    QFETCH(QString, region);
    QCOMPARE(DpfRegion(code), region);
}

void TestAwardList::ddfmModeBox()
{
    // USB falls in the phone box, CW in the CW box, and FM in neither.
    QCOMPARE(DdfmModeBoxOf("USB"), DdfmModeBox::Phone);
    QCOMPARE(DdfmModeBoxOf("CW"), DdfmModeBox::Cw);
    QCOMPARE(DdfmModeBoxOf("FM"), DdfmModeBox::None);
}

QTEST_GUILESS_MAIN(TestAwardList)
#include "test_awardlist.moc"
