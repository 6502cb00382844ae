// The demo logbook shipped beside the program: a real logbook the program
// opens, with countries, zones and codes that agree with the DXCC list.
#include <QtTest>

#include "dxcc/dxcclist.h"
#include "dxcc/prefixes.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"

#include "demoqsos.h"

using namespace trafi;

// Each slot checks the demo logbooks shipped in TRAFI_DATA_DIR, or QSOs built by makeDemoQsos,
// against the country list read from Dxcc.dta with AdifCodeRule::Required.
class TestDemo : public QObject {
    Q_OBJECT
private slots:
    // Walks every record of Demo.tfb. The stored country name must be in the list and carry the
    // same ADIF code. The callsign must hold no plain zero. The date must be ten characters and
    // the time five. Then the logbook as a whole must be varied enough.
    void demoLogbookOpensAndAgreesWithTheCountryList()
    {
        DxccList dxcc;
        // The list must load, or every lookup below would return null and the slot would fail
        // record by record.
        QVERIFY(dxcc.load(QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta"), AdifCodeRule::Required));
        TDM dm;
        dm.OpenLogbook(QStringLiteral(TRAFI_DATA_DIR "/Demo.tfb"));
        TraficTable &t = *dm.Table();
        // The logbook must hold at least 300 records, so the variety thresholds at the end measure
        // variety rather than size.
        QVERIFY(t.RecordCount() >= 300);
        QSet<QString> countries, bands, modes;
        QSet<QString> calls;
        for (t.First(); !t.Eof(); t.Next()) {
            const RecordRef r = t.Current();
            const QString call = r.AsString(QsoField::Indicatif);
            // This looks the country up by its stored name, not by the callsign; resolving the
            // callsign is checked by the next slot.
            const TPAYSDXCC *c = dxcc.findCountry(r.AsString(QsoField::Pays_dxcc));
            // A null country fails with the callsign as the message, so the failing QSO is named.
            QVERIFY2(c, qPrintable(call));
            QCOMPARE(r.AsInteger(QsoField::AdifCode), qint64(c->FADI));
            QVERIFY2(!call.contains(QLatin1Char('0')), qPrintable(call)); // typed: slashed zeros
            // The widths match the fixture formats, for example "05/02/2024" is 10 characters and
            // "10:00" is 5.
            QCOMPARE(r.AsString(QsoField::Date).size(), 10);
            QCOMPARE(r.AsString(QsoField::Heure).size(), 5);
            countries << c->FPYS;
            bands << r.AsString(QsoField::Bande);
            modes << r.AsString(QsoField::Mode);
            calls << call;
        }
        QVERIFY(countries.size() >= 30);
        QVERIFY(bands.size() >= 6);
        QVERIFY(modes.size() >= 4);
        // Integer arithmetic: with 300 records, 300 * 9 / 10 = 270, so more than 270 distinct
        // callsigns are needed; a few repeated contacts are allowed, not many.
        QVERIFY(calls.size() > t.RecordCount() * 9 / 10);
    }

    // Country, zones, continent and ADIF code of every demo QSO are those the
    // list gives for its callsign, with slashed zeros as stored and with
    // plain zeros as an ADIF export writes them.
    void everyQsoAgreesWithTheResolution()
    {
        DxccList dxcc;
        QVERIFY(dxcc.load(QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta"), AdifCodeRule::Required));
        TDM dm;
        dm.OpenLogbook(QStringLiteral(TRAFI_DATA_DIR "/Demo.tfb"));
        TraficTable &t = *dm.Table();
        // Mismatches are collected instead of failing at the first one, so a single run reports
        // every wrong QSO.
        QStringList wrong;
        for (t.First(); !t.Eof(); t.Next()) {
            const RecordRef r = t.Current();
            const QString call = r.AsString(QsoField::Indicatif);
            QString plain = call;
            // U+00D8 is the slashed zero as stored; replacing it gives the plain-zero form an ADIF
            // export would write.
            plain.replace(QChar(0x00D8), QLatin1Char('0'));
            const TPAYSDXCC *c = resolvePrefix(dxcc, call);
            // Both spellings must resolve to the same entry (pointer comparison). A null
            // resolution short-circuits to a mismatch before any field is read.
            const bool agrees = c && resolvePrefix(dxcc, plain) == c
                && r.AsString(QsoField::Pays_dxcc) == c->FPYS
                && r.AsString(QsoField::Zone_CQ) == c->FCQZ
                && r.AsString(QsoField::Zone_ITU) == c->FITU
                && r.AsString(QsoField::Zone_WAC) == c->FWAC
                && r.AsInteger(QsoField::AdifCode) == c->FADI;
            if (!agrees)
                wrong << call + u' ' + r.AsString(QsoField::Pays_dxcc);
        }
        // The message lists "callsign country" pairs, separated by commas.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u", ")));
    }

    // The 9.7 demo: the same QSOs, with their frequencies and electronic
    // confirmations; a confirmation only for what was sent, never before it.
    void demo97HoldsTheSameQsosAndTheirConfirmations()
    {
        // Two data modules keep both logbooks open at the same time.
        TDM a, b;
        a.OpenLogbook(QStringLiteral(TRAFI_DATA_DIR "/Demo.tfb"));
        b.OpenLogbook(QStringLiteral(TRAFI_DATA_DIR "/Demo97.tfb"));
        TraficTable &t96 = *a.Table();
        TraficTable &t97 = *b.Table();
        QVERIFY(!hasExtendedFields(t96.Data()));
        QVERIFY(hasExtendedFields(t97.Data()));
        // Rows are compared by index, so both files must keep the QSOs in the same record order.
        QCOMPARE(t97.RecordCount(), t96.RecordCount());
        int lotw = 0, eqsl = 0;
        for (int row = 0; row < t97.RecordCount(); ++row) {
            const RecordRef r = t97.Record(row), o = t96.Record(row);
            // Only fields below QsoField::Count are compared as strings; the extended fields of
            // the 9.7 file lie beyond that range.
            for (int f = 0; f < QsoField::Count; ++f)
                QCOMPARE(r.AsString(f), o.AsString(f));
            QVERIFY(r.AsFloat(QsoField::Frequence) > 1.8);
            // A LoTW receipt needs a send marked "Y". The send date must be after the QSO date,
            // and the receipt date not before the send date; all are compared through AsFloat.
            if (r.AsString(QsoField::LotwRec) == u"Y") {
                ++lotw;
                QCOMPARE(r.AsString(QsoField::LotwEnv), QStringLiteral("Y"));
                QVERIFY(r.AsFloat(QsoField::LotwDateRec) >= r.AsFloat(QsoField::LotwDateEnv));
                QVERIFY(r.AsFloat(QsoField::LotwDateEnv) > r.AsFloat(QsoField::Date));
            }
            // An eQSL receipt needs a send marked "Y" and a receipt date after the QSO date; no
            // send date is compared here.
            if (r.AsBoolean(QsoField::eQSL)) {
                ++eqsl;
                QCOMPARE(r.AsString(QsoField::eQslEnv), QStringLiteral("Y"));
                QVERIFY(r.AsFloat(QsoField::eQslDateRec) > r.AsFloat(QsoField::Date));
            }
        }
        // The minimum counts make sure the confirmation checks above ran on enough records to mean
        // something.
        QVERIFY(lotw >= 40);
        QVERIFY(eqsl >= 20);
    }

    // Two calls with the same arguments must give the same calls and dates. Each QSO must fit its
    // field widths, and dates must never go backwards.
    void generatorIsReproducible()
    {
        DxccList dxcc;
        QVERIFY(dxcc.load(QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta"), AdifCodeRule::Required));
        const auto a = makeDemoQsos(dxcc, 50, 7, QDate(2024, 6, 1));
        const auto b = makeDemoQsos(dxcc, 50, 7, QDate(2024, 6, 1));
        QCOMPARE(a.size(), 50);
        for (int i = 0; i < a.size(); ++i) {
            QCOMPARE(a[i].call, b[i].call);
            QCOMPARE(a[i].date, b[i].date);
            QVERIFY(a[i].call.size() <= 12 && a[i].locator.size() <= 6 && a[i].rstSent.size() <= 3);
            // daysTo is zero for the same day and positive for a later one; the first QSO has no
            // predecessor and is skipped.
            QVERIFY(i == 0 || a[i - 1].date.daysTo(a[i].date) >= 0);
        }
    }
};

QTEST_MAIN(TestDemo)
#include "test_demo.moc"
