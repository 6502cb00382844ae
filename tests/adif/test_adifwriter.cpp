// The ADIF writer: header, three lines per QSO, both zero variants.
#include "adif/adifexport.h"
#include "adif/adifimport.h"

#include <QtTest>

using namespace trafi::adif;

namespace {

// Builds one QSO with every exported field filled. The tests copy it and change single fields, so
// the expected byte strings below are written against these values.
ExportRow sample()
{
    ExportRow r;
    // The call is spelt with the letter Ø rather than digits, so the Zeros setting decides how
    // each one is written (see threeLinesPerQso).
    r.indicatif = QStringLiteral("FØAØBC");
    r.date = QDate(2014, 3, 15);
    r.heure = QTime(14, 5);
    r.bande = QStringLiteral("70cm");
    r.mode = QStringLiteral("SSB");
    r.rstMoi = QStringLiteral("59");
    r.rstLui = QStringLiteral("57");
    r.qslRec = true;
    r.iota = QStringLiteral("EU-005");
    r.wasDdfm = QStringLiteral("75");
    r.paysDxcc = QStringLiteral("France");
    r.locator = QStringLiteral("JN18eu");
    // Holds a comma and a non-ASCII letter. The expected COMMENT length of 13 counts é as one
    // byte, so the output uses one byte per character.
    r.manager = QStringLiteral("Jean, Paris é");
    return r;
}

} // namespace

class TestAdifWriter : public QObject {
    Q_OBJECT
private slots:
    void header();
    void threeLinesPerQso_data();
    void threeLinesPerQso();
    void emptyValues();
    void longInformations();
    void countryCodes();
    void readBackKeepsEverything();
};

void TestAdifWriter::header()
{
    const QByteArray h = adifHeader(QStringLiteral("C:\\Logs\\Carnet é.tfb"), QDate(2024, 2, 9));
    const QList<QByteArray> lines = h.split('\n');
    // Splitting on '\n' leaves every line ending in '\r', so each header line ends in CRLF. The
    // empty last element shows the header itself ends with a line break.
    QCOMPARE(lines.size(), 10); // 9 lines and the part after the last line end
    QCOMPARE(lines[0], QByteArray("ADIF Export from TRAFILOG version 9.6a\r"));
    QCOMPARE(lines[1], QByteArray("<ADIF_VER:4>1.00\r"));
    // The é of the path comes out as the single byte \xE9, the same single-byte form the QSO lines
    // use.
    QCOMPARE(lines[2], QByteArray("Source: C:\\Logs\\Carnet \xE9.tfb\r"));
    // The date is written day/month/year: QDate(2024, 2, 9) gives 09/02/2024.
    QCOMPARE(lines[3], QByteArray("Date: 09/02/2024\r"));
    QCOMPARE(lines[7], QByteArray("<EOH>\r"));
    QCOMPARE(lines[8], QByteArray("\r"));
    QVERIFY(lines[9].isEmpty());
    QCOMPARE(adifFooter(), QByteArray("<EOF>\r\n"));
}

// Each row gives the Zeros variant and the exact CALL field expected. The length stays 6 in both
// rows because each Ø is written as one byte.
void TestAdifWriter::threeLinesPerQso_data()
{
    QTest::addColumn<int>("zeros");
    QTest::addColumn<QByteArray>("call");
    QTest::newRow("slashed") << int(Zeros::Slashed) << QByteArray("<CALL:6>F\xD8" "A\xD8" "BC ");
    QTest::newRow("plain") << int(Zeros::Plain) << QByteArray("<CALL:6>F0A0BC ");
}

void TestAdifWriter::threeLinesPerQso()
{
    QFETCH(int, zeros);
    QFETCH(QByteArray, call);
    QByteArray out;
    ExportRow r = sample();
    r.iota = QStringLiteral("EU-ØØ5"); // typed through an older dialog: plain zeros in either variant
    // The last argument is the DXCC number, which comes out as <DXCC:3>227 at the start of the
    // third line.
    appendQso(out, r, Zeros(zeros), 227);
    // Each QSO is three CRLF lines with fields separated by spaces. rstMoi lands in RST_RCVD and
    // rstLui in RST_SENT. The band is upper-cased, and QSL_SENT is N because sample() never sets
    // qslEnv.
    const QByteArray expected =
        call + "<QSO_DATE:8>20140315 <TIME_ON:4>1405 <BAND:4>70CM <MODE:3>SSB \r\n"
        "<RST_RCVD:2>59 <RST_SENT:2>57 <QSL_RCVD:1>Y <QSL_SENT:1>N <IOTA:6>EU-005 <STATE:2>75 \r\n"
        "<DXCC:3>227 <GRIDSQUARE:6>JN18eu <COMMENT:13>Jean, Paris \xE9 <EOR>\r\n";
    QCOMPARE(out, expected);
}

// A default ExportRow writes every text field with length 0 and both QSL flags as N. A DXCC code
// of -1 gives an empty <DXCC:0>, not a negative number.
void TestAdifWriter::emptyValues()
{
    ExportRow r;
    QByteArray out;
    appendQso(out, r, Zeros::Slashed, -1);
    QCOMPARE(out, QByteArray("<CALL:0> <QSO_DATE:0> <TIME_ON:0> <BAND:0> <MODE:0> \r\n"
                             "<RST_RCVD:0> <RST_SENT:0> <QSL_RCVD:1>N <QSL_SENT:1>N <IOTA:0> <STATE:0> \r\n"
                             "<DXCC:0> <GRIDSQUARE:0> <COMMENT:0> <EOR>\r\n"));
}

// An 80-character manager text is written into COMMENT whole, without being cut.
void TestAdifWriter::longInformations()
{
    ExportRow r = sample();
    r.manager = QString(80, QLatin1Char('x'));
    QByteArray out;
    appendQso(out, r, Zeros::Slashed, 227);
    QVERIFY(out.contains("<COMMENT:80>" + QByteArray(80, 'x') + " <EOR>\r\n"));
}

// Lookups are exact and case-sensitive, so "FRANCE" is not found. Unknown names and the empty name
// give -1, and a repeated add keeps the first code.
void TestAdifWriter::countryCodes()
{
    CountryCodes codes;
    codes.add(QStringLiteral("France"), 227);
    codes.add(QStringLiteral("Réunion"), 453);
    codes.add(QStringLiteral("France"), 999); // the first of a name wins
    QCOMPARE(codes.code(QStringLiteral("France")), 227);
    // The byte-array lookup takes the single-byte spelling of the name and finds the entry that
    // was added as a QString.
    QCOMPARE(codes.code(QByteArrayView("R\xE9union")), 453);
    QCOMPARE(codes.code(QStringLiteral("FRANCE")), -1);
    QCOMPARE(codes.code(QString()), -1);
}

void TestAdifWriter::readBackKeepsEverything()
{
    // What the writer gives, the reader takes back unchanged (values with "<" too).
    ExportRow r = sample();
    r.manager = QStringLiteral("via <F6XYZ> & co");
    // Header, one QSO and footer make a complete file, and the reader must report exactly one
    // header.
    QByteArray file = adifHeader(QStringLiteral("x.tfb"), QDate(2024, 1, 1));
    appendQso(file, r, Zeros::Slashed, 227);
    file += adifFooter();

    struct : ImportDecisions {
        int headers = 0;
        void header(const QString &) override { ++headers; }
        Missing missingTime(const QString &) override { return Missing::UseDefault; }
    } decisions;
    QList<ImportedQso> got;
    // The callback collects every record the reader hands over, so got holds exactly what was
    // parsed.
    const ImportOutcome o = importAdif(file, decisions, {}, {}, [&](const ImportedQso &q) {
        got << q;
        return QString();
    });
    QVERIFY(o.ok());
    QCOMPARE(decisions.headers, 1);
    QCOMPARE(got.size(), 1);
    const ImportedQso &q = got[0];
    QCOMPARE(q.indicatif, r.indicatif);
    QCOMPARE(q.date, r.date);
    QCOMPARE(q.heure, r.heure);
    QCOMPARE(q.bande, r.bande);
    QCOMPARE(q.mode, r.mode);
    QCOMPARE(q.rstMoi, r.rstMoi);
    QCOMPARE(q.rstLui, r.rstLui);
    QCOMPARE(q.qslRec, r.qslRec);
    // sample() never sets qslEnv, so this compares the default value on both sides of the round
    // trip.
    QCOMPARE(q.qslEnv, r.qslEnv);
    QCOMPARE(q.iota, r.iota);
    QCOMPARE(q.wasDdfm, r.wasDdfm);
    QCOMPARE(q.locator, r.locator);
    QCOMPARE(q.manager, r.manager);
}

QTEST_GUILESS_MAIN(TestAdifWriter)
#include "test_adifwriter.moc"
