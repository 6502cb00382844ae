// Importing into the open logbook (record by record) and into a new logbook
// (built in one go for trafimig) give the same table.
#include "adif/adiftable.h"
#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"

#include <QtTest>

using namespace trafi;
using namespace trafi::adif;

namespace {

struct Quiet : ImportDecisions {
    void header(const QString &) override {}
    Missing missingTime(const QString &) override { return Missing::UseDefaultForRest; }
};

const QByteArray kDxcc = "F|France|27|14|48N|2E|EU|227\r\n"
                         "K1|United States|8|5|38N|97W|NA|291\r\n"
                         "K6|United States|6|3|38N|97W|NA|291\r\n"
                         "EA8|Canary Isl.|36|33|28N|15W|AF|29\r\n";

const QByteArray kFile =
    "hdr <EOH>\n"
    "<CALL:5>K1ABC <QSO_DATE:8>20240101 <TIME_ON:4>1200 <BAND:3>20M <MODE:2>CW <EOR>\n"
    "<CALL:5>K6ABC <QSO_DATE:6>990101 <TIME_ON:6>235959 <FREQ:5>7.074 <MODE:3>FT8 <NAME:4>Jean "
    "<QTH:5>Paris <COMMENT:9>tnx <qso> <QSL_RCVD:1>Y <GRIDSQUARE:8>JN18EU12 <IOTA:6>EU-005 "
    "<STATE:2>CA <RST_SENT:3>599 <RST_RCVD:4>5999 <EOR>\n"
    "<CALL:13>FAR_TOO_LONG1 <QSO_DATE:8>20240101 <EOR>\n"
    "<CALL:5>ZZ9ZZ <QSO_DATE:8>20240101 <TIME_ON:4>1200 <EOR>\n";

void compareTables(const TraficTable &a, const TraficTable &b)
{
    const TableData &x = a.Data();
    const TableData &y = b.Data();
    QCOMPARE(x.rowCount(), y.rowCount());
    QCOMPARE(x.fieldCount(), y.fieldCount());
    const std::vector<int> ra = a.SaveOrder(), rb = b.SaveOrder();
    QCOMPARE(ra.size(), rb.size());
    for (size_t i = 0; i < ra.size(); ++i) {
        for (int f = 0; f < x.fieldCount(); ++f) {
            QCOMPARE(x.isNull(ra[i], f), y.isNull(rb[i], f));
            QCOMPARE(x.asString(ra[i], f), y.asString(rb[i], f));
            QCOMPARE(x.status(ra[i]), y.status(rb[i]));
        }
    }
}

} // namespace

class TestAdifTable : public QObject {
    Q_OBJECT
private slots:
    void newLogbookEqualsAppending();
    void outOfMemoryAddsNothing();
};

// Memory running out in the middle of an import into the open logbook: the
// records read so far are dropped, the logbook's own stay, a message says so.
void TestAdifTable::outOfMemoryAddsNothing()
{
    struct Starved : Quiet {
        int calls = 0;
        void progress(qsizetype, qsizetype) override
        {
            if (++calls == 2)
                throw std::bad_alloc();
        }
    };
    DxccList list;
    QVERIFY(list.parse(kDxcc, AdifCodeRule::Required));
    QByteArray file;
    for (int i = 0; i < 2000; ++i)
        file += "<CALL:5>K1ABC <QSO_DATE:8>20240101 <TIME_ON:4>1200 <BAND:3>20M <MODE:2>CW <EOR>\n";
    TraficTable t;
    t.CreateLogbook();
    t.AppendRecord({QVariant(), "F5ABC", QDate(2024, 1, 1), QTime(10, 0), "20m", "CW", "599", "599",
                    "France", "14", "27", "EU", QVariant(), QVariant(), QVariant(), QVariant(),
                    false, false, false, false, "JN03", false, false, 227});
    Starved starved;
    const ImportOutcome o = importIntoTable(file, t, list, starved);
    QCOMPARE(o.status, ImportOutcome::Status::OutOfMemory);
    QCOMPARE(o.message, outOfMemoryMessage(0));
    QCOMPARE(o.imported, 0);
    QCOMPARE(t.RecordCount(), 1);
    QVERIFY(t.Active());
}

void TestAdifTable::newLogbookEqualsAppending()
{
    DxccList list;
    QVERIFY(list.parse(kDxcc, AdifCodeRule::MinusOneWhenInvalid));
    Quiet q;
    TraficTable appended;
    appended.CreateLogbook(false);
    const ImportOutcome oa = importIntoTable(kFile, appended, list, q);
    TraficTable built;
    const ImportOutcome ob = importIntoNewTable(kFile, built, list, q);
    QVERIFY(oa.ok());
    QVERIFY(ob.ok());
    QCOMPARE(oa.imported, 4);
    QCOMPARE(ob.imported, 4);
    QCOMPARE(built.IndexName(), QStringLiteral("byNumero"));
    QCOMPARE(built.Data().fields[QsoField::AdifCode].name, QStringLiteral("AdifCode"));
    compareTables(appended, built);
    // Same zones as the record the callsign resolved to, not the first of that name.
    built.Last();
    built.Prior();
    built.Prior();
    QCOMPARE(built.Current().AsString(QsoField::Zone_CQ), QStringLiteral("3"));
    QCOMPARE(built.Current().AsString(QsoField::Locator), QStringLiteral("JN18eu")); // JN18EU12, the standard way, cut
    // Numbering goes on from the imported records in both.
    QCOMPARE(built.AutoIncValue(), appended.AutoIncValue());
    const QVariantList more{QVariant(), QStringLiteral("F5AAA")};
    appended.AppendRecord(more);
    built.AppendRecord(more);
    compareTables(appended, built);
    // The export of both is byte for byte the same.
    QCOMPARE(exportTable(appended, list, Zeros::Slashed, QStringLiteral("x"), QDate(2024, 1, 1)),
             exportTable(built, list, Zeros::Slashed, QStringLiteral("x"), QDate(2024, 1, 1)));
}

QTEST_GUILESS_MAIN(TestAdifTable)
#include "test_adiftable.moc"
