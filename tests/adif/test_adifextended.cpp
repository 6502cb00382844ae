// A 9.7 logbook keeps every ADIF field: import, save, reopen, export gives
// back every tag and value of real-shaped records; the 9.7 export speaks
// the ADIF 3.1 vocabulary.
#include "adif/adifextended.h"
#include "adif/adifscanner.h"
#include "adif/adiftable.h"
#include "adif/adx.h"
#include "dxcc/dxcclist.h"
#include "logbook/adifvalues.h"
#include "logbook/logbooktable.h"
#include "logbook/qsoextra.h"
#include "logbook/qsorecord.h"
#include "logbook/tfbfile.h"
#include "support/daynumbers.h"

#include <QtTest>

using namespace trafi;
using namespace trafi::adif;

namespace {

// Answers every import question without asking: header text is ignored and a record with no time
// takes the default for it and for the records after, so importIntoTable can run unattended.
struct Quiet : ImportDecisions {
    void header(const QString &) override {}
    Missing missingTime(const QString &) override { return Missing::UseDefaultForRest; }
};

// A small country list, one entity per line with fields split by '|' and each line ending in CRLF;
// the 227 that ends the France line is the same number the hand-built records below put in their
// last given position.
const QByteArray kDxcc = "F|France|27|14|48N|2E|EU|227\r\n"
                         "DL|Germany|14|28|51N|10E|EU|230\r\n"
                         "JA|Japan|25|45|36N|140E|AS|339\r\n"
                         "OH|Finland|15|18|62N|25E|EU|224\r\n";

// An ADIF element with its length in bytes.
QByteArray el(const char *tag, const QByteArray &value, const char *type = nullptr)
{
    // The length counts bytes, not characters, so a UTF-8 value such as the QRZ name gets its byte
    // count; el("call", "W1AW") gives "<call:4>W1AW " and el("STX", "001", "N") gives
    // "<STX:3:N>001 ".
    QByteArray out = QByteArray("<") + tag + ':' + QByteArray::number(value.size());
    if (type)
        out += QByteArray(":") + type;
    // A space follows each element, as in the hand-written records further down.
    return out + '>' + value + ' ';
}

using Pairs = QList<QPair<QString, QString>>;

// Tag (upper case) and value of every field of every record; BAND in lower
// case and FREQ in hertz, the normalisations the export makes.
QList<Pairs> fieldsOf(const QByteArray &adif)
{
    // One Pairs list per record in file order, so a record lost or split shows up as a size
    // difference.
    QList<Pairs> out;
    AdifScanner scanner(adif);
    // Keeping fields fills rec.fields; the comparisons below read each element from it.
    scanner.setKeepFields(true);
    RawRecord rec;
    while (scanner.next(rec)) {
        Pairs p;
        for (const RawField &f : rec.fields) {
            QString tag = QString::fromUtf8(f.name).toUpper();
            QString value = QString::fromUtf8(f.value);
            // Lower-casing BAND lets the LoTW "20M" match the "20m" the export writes.
            if (tag == u"BAND")
                value = value.toLower();
            // Locators are kept the standard way ("JN18eu"); ADIF reads any case.
            if (tag == u"GRIDSQUARE" || tag == u"MY_GRIDSQUARE")
                value = value.toUpper();
            // Both sides go through the same conversion, so "14.07400" and "14.074" both become
            // 14074000, and unreadable text such as "fourteen" becomes "-1" on both sides and
            // still matches.
            if (tag == u"FREQ" || tag == u"FREQ_RX")
                value = QString::number(hzOfMhzText(value).value_or(-1));
            // A type indicator joins the tag, "<STX:3:N>" giving "STX:N", so a type lost or
            // changed by the round trip counts as a different pair.
            if (!f.type.isEmpty())
                tag += u':' + QString::fromUtf8(f.type).toUpper();
            p.append({tag, value});
        }
        out.append(p);
    }
    return out;
}

// A new V97 logbook per call; a failed import is only warned about, so each test checks the record
// count or the fields itself.
std::unique_ptr<TraficTable> importInto97(const QByteArray &adif, const DxccList &list)
{
    auto t = std::make_unique<TraficTable>();
    t->CreateLogbook(true, LogbookLayout::V97);
    Quiet q;
    const ImportOutcome o = importIntoTable(adif, *t, list, q);
    if (!o.ok())
        qWarning() << o.message;
    return t;
}

// Saved to the file format and read back.
std::unique_ptr<TraficTable> reopened(const TraficTable &t)
{
    // The table is written in its save order and parsed back into a fresh TableData, then given
    // the kByNumero index before being returned.
    const QByteArray bytes = writeTfb(t.Data(), t.SaveOrder());
    TableData d;
    readTfb(bytes, d);
    auto back = std::make_unique<TraficTable>();
    back->LoadFromData(std::move(d));
    back->SetIndexName(kByNumero);
    return back;
}

// The fixed path and date make two exports of the same records equal byte for byte, which the
// second-round comparisons rely on.
QByteArray exported(const TraficTable &t, const DxccList &list, Zeros zeros = Zeros::Slashed)
{
    return exportTable(t, list, zeros, QStringLiteral("C:/log.tfb"), QDate(2024, 6, 1));
}

// Seconds in both times, an MFSK mode with an FT4 submode, and a comment with doubled spaces that
// must come back unchanged.
const QByteArray kWsjtx =
    el("call", "DL1ABC") + el("gridsquare", "JO62") + el("mode", "MFSK") + el("submode", "FT4")
    + el("rst_sent", "-10") + el("rst_rcvd", "-14") + el("qso_date", "20240315")
    + el("time_on", "101530") + el("qso_date_off", "20240315") + el("time_off", "101600")
    + el("band", "20m") + el("freq", "14.081234") + el("station_callsign", "F4XYZ")
    + el("my_gridsquare", "JN18EU") + el("tx_pwr", "50") + el("comment", "FT4  Sent: -10  Rcvd: -14")
    + el("operator", "F4XYZ") + "<eor>\n";

// Mixed-case APP_LoTW tags, a zero-padded zone "05" and both QSL and LoTW received dates.
const QByteArray kLotw =
    el("APP_LoTW_OWNCALL", "F4XYZ") + el("STATION_CALLSIGN", "F4XYZ") + el("CALL", "W1AW")
    + el("BAND", "20M") + el("FREQ", "14.07400") + el("MODE", "FT8")
    + el("APP_LoTW_MODEGROUP", "DATA") + el("QSO_DATE", "20240110")
    + el("APP_LoTW_QSO_TIMESTAMP", "2024-01-10T12:34:56Z") + el("TIME_ON", "123456")
    + el("QSL_RCVD", "Y") + el("QSLRDATE", "20240112")
    + el("APP_LoTW_RXQSL", "2024-01-12 08:09:10") + el("DXCC", "291")
    + el("COUNTRY", "UNITED STATES OF AMERICA") + el("APP_LoTW_DXCC_ENTITY_STATUS", "Current")
    + el("CQZ", "05") + el("ITUZ", "08") + el("LOTW_QSL_RCVD", "Y") + el("LOTW_QSLRDATE", "20240112")
    + "<eor>\n";

// An eight-character grid, multi-byte UTF-8 name and QTH whose lengths are byte counts, latitude
// and longitude, and eQSL sent and received fields.
const QByteArray kQrz =
    el("call", "JA1XYZ") + el("qso_date", "20231105") + el("time_on", "0712") + el("band", "15m")
    + el("freq", "21.074") + el("mode", "FT8") + el("gridsquare", "PM95vq42")
    + el("name", QString::fromUtf8("Hiroshi Tanaka — Ōsaka-Müller “Kenji” 健二").toUtf8())
    + el("qth", QString::fromUtf8("Tōkyō, Shinjuku-ku 新宿区, Nishi-Shinjuku 2-8-1, Japon").toUtf8())
    + el("country", "Japan") + el("lat", "N035 41.000") + el("lon", "E139 42.000")
    + el("app_qrzlog_logid", "123456789") + el("qsl_via", "BUREAU")
    + el("eqsl_qsl_sent", "Y") + el("eqsl_qslsdate", "20231106") + el("eqsl_qsl_rcvd", "Y")
    + el("eqsl_qslrdate", "20231201") + el("rst_sent", "-05") + el("rst_rcvd", "+02")
    + "<eor>\n";

// Serial numbers typed N, so the type indicator has to survive as well as the value.
const QByteArray kContest =
    el("CALL", "OH2BH") + el("QSO_DATE", "20231125") + el("TIME_ON", "000112") + el("BAND", "20m")
    + el("FREQ", "14.025") + el("MODE", "CW") + el("RST_SENT", "599") + el("RST_RCVD", "599")
    + el("STX", "001", "N") + el("SRX", "123", "N") + el("STX_STRING", "14")
    + el("SRX_STRING", "15") + el("CONTEST_ID", "CQ-WW-CW") + el("CQZ", "15")
    + el("OPERATOR", "F5ABC") + el("STATION_CALLSIGN", "TM5X") + el("QSL_SENT", "N")
    + el("LOTW_QSL_SENT", "Q") + "<EOR>\n";

// Length-counted values may hold angle brackets and CRLF; the APP tags include one in mixed case
// whose spelling is compared after upper-casing.
const QByteArray kUnknownApp =
    el("CALL", "F5ZZZ") + el("QSO_DATE", "20220704") + el("TIME_ON", "1805") + el("BAND", "2m")
    + el("FREQ", "144.300") + el("MODE", "SSB") + el("SUBMODE", "USB")
    + el("APP_N1MM_EXCHANGE1", "JN18") + el("APP_MYPROG_NOTE", "a <value> with\r\nbrackets")
    + el("App_Mixed_Case", "kept as written") + el("RST_SENT", "59+20dB") + el("RST_RCVD", "59")
    + el("IOTA", "EU-005") + el("STATE", "ABCD") + el("QSL_RCVD", "R") + el("TX_PWR", "1.5")
    + el("FREQ_RX", "145.9") + el("QSL_VIA", "F6KXX via REF bureau") + "<EOR>\n";

// A twelve-character mode with a submode; the mode-cutting row of the export test shows the column
// keeping only "DIGITALVOI", so the whole word has to come back from elsewhere.
const QByteArray kLongMode =
    el("CALL", "EA1ABC/P") + el("QSO_DATE", "20230101") + el("TIME_ON", "0900") + el("BAND", "70cm")
    + el("MODE", "DIGITALVOICE") + el("SUBMODE", "DSTAR") + el("RST_SENT", "5/9") + "<EOR>\n";

} // namespace

class TestAdifExtended : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs the slots in this declaration order, with initTestCase first, so the shared list
    // is parsed before any test uses it.
    void initTestCase();
    void everyFieldBack_data();
    void everyFieldBack();
    void columnsTakeWhatTheyHoldWhole();
    void anEditedColumnLetsItsKeptTextGo();
    void secondFieldsOfANameStay_data();
    void secondFieldsOfANameStay();
    void exportSpeaksAdif31_data();
    void exportSpeaksAdif31();
    void bandOfFrequency_data();
    void bandOfFrequency();
    void peerFiles();
    void convertingIsAskedOnlyWhenNeeded();
    void badInputKeptOrRefused();
    void adxCarriesTheSameFields();
    void adxBadDocumentsRefused_data();
    void adxBadDocumentsRefused();

private:
    // Filled once by initTestCase and read by every test for import and export.
    DxccList m_list;
};

// Required codes: each line must carry its entity code or the parse fails and no test runs on a
// bad list.
void TestAdifExtended::initTestCase() { QVERIFY(m_list.parse(kDxcc, AdifCodeRule::Required)); }

void TestAdifExtended::everyFieldBack_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("WSJT-X FT4 with submode") << kWsjtx;
    QTest::newRow("LoTW report") << kLotw;
    QTest::newRow("QRZ, 8-character grid, long UTF-8 name and QTH") << kQrz;
    QTest::newRow("contest exchange") << kContest;
    QTest::newRow("unknown APP_ tags, long report, QSL letter") << kUnknownApp;
    QTest::newRow("mode longer than its column") << kLongMode;
}

// Import, save, reopen, export: the same tag/value pairs (the export may add
// DXCC, the country's code, when the record had none).
void TestAdifExtended::everyFieldBack()
{
    // Each row is one record from the data function, imported after a header line.
    QFETCH(QByteArray, record);
    // The header states a version so the export can be checked for carrying the same one.
    const QByteArray file = "Export <ADIF_VER:5>3.1.4 <EOH>\n" + record;
    auto t = importInto97(file, m_list);
    QCOMPARE(t->RecordCount(), 1);
    auto back = reopened(*t);
    const QByteArray out = exported(*back, m_list);
    QVERIFY2(out.contains("<ADIF_VER:5>3.1.4"), out.constData());

    // Both sides pass through fieldsOf, so only differences that normalisation does not cover
    // remain.
    const QList<Pairs> before = fieldsOf(file), after = fieldsOf(out);
    QCOMPARE(after.size(), 1);
    // A multiset difference: each input pair removes one equal pair from the output copy, and only
    // if it was found is it struck from the missing list, so a tag given twice must come back
    // twice.
    Pairs missing = before[0], added = after[0];
    for (const auto &p : before[0])
        if (added.removeOne(p))
            missing.removeOne(p);
    // DXCC is the one field the export may add, so it is dropped before the check.
    added.removeIf([](const auto &p) { return p.first == u"DXCC"; });
    QVERIFY2(missing.isEmpty() && added.isEmpty(),
             qPrintable(QStringLiteral("lost %1 / added %2 in\n%3")
                            .arg(QDebug::toString(missing), QDebug::toString(added),
                                 QString::fromUtf8(out))));

    // A second round gives the same file.
    auto again = importInto97(out, m_list);
    // Importing the export and exporting again must reproduce the same bytes, so the round trip is
    // stable after one pass.
    QCOMPARE(exported(*again, m_list), out);
}

// A tag given twice in a record: the second value goes out beside the first
// and comes back in from that export the same way (found by the fuzz target).
void TestAdifExtended::secondFieldsOfANameStay_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QByteArray>("second");
    // How many times the expected element text must appear in the export.
    QTest::addColumn<int>("times");
    // The same value twice: both copies go out, so the element appears two times.
    QTest::newRow("same band twice")
        << QByteArray("<CALL:4>W1AW <QSO_DATE:8>20240110 <TIME_ON:4>1234 <BAND:3>20m <MODE:3>FT8 "
                      "<BAND:3>20m <EOR>\n")
        << QByteArray("<BAND:3>20m") << 2;
    // SAT1 stays in the column and goes out in its own form, so the ADIF band 20m appears once.
    QTest::newRow("own band word, then an ADIF band")
        << QByteArray("<CALL:4>W1AW <QSO_DATE:8>20240110 <TIME_ON:4>1234 <BAND:4>SAT1 <BAND:3>20m "
                      "<MODE:2>CW <EOR>\n")
        << QByteArray("<BAND:3>20m") << 1;
    QTest::newRow("own mode word, then an ADIF mode")
        << QByteArray("<CALL:4>W1AW <QSO_DATE:8>20240110 <TIME_ON:4>1234 <BAND:3>40m <MODE:6>CW/QRP "
                      "<MODE:3>SSB <EOR>\n")
        << QByteArray("<MODE:3>SSB") << 1;
    QTest::newRow("same time with seconds twice")
        << QByteArray("<CALL:4>W1AW <QSO_DATE:8>20240110 <TIME_ON:6>101530 <BAND:3>20m <MODE:2>CW "
                      "<TIME_ON:6>101530 <EOR>\n")
        << QByteArray("<TIME_ON:6>101530") << 2;
    // A second band too long for its column still comes out whole, once.
    QTest::newRow("a second band too long for the column")
        << QByteArray("<CALL:4>W1AW <QSO_DATE:8>20240110 <TIME_ON:4>1234 <BAND:3>20m <MODE:2>CW "
                      "<BAND:12>SATELLITE-AB <EOR>\n")
        << QByteArray("<BAND:12>SATELLITE-AB") << 1;
    QTest::newRow("own submode word, then an ADIF submode")
        << QByteArray("<CALL:4>W1AW <QSO_DATE:8>20240110 <TIME_ON:4>1234 <BAND:3>20m <MODE:3>SSB "
                      "<SUBMODE:6>XYZABC <SUBMODE:3>USB <EOR>\n")
        << QByteArray("<SUBMODE:3>USB") << 1;
    // Both over-long words are kept; the check is that the second one comes out exactly once.
    QTest::newRow("own band word too long for its column, twice")
        << QByteArray("<CALL:4>W1AW <QSO_DATE:8>20240110 <TIME_ON:4>1234 <BAND:11>SATELLITE-A "
                      "<BAND:11>SATELLITE-B <MODE:2>CW <EOR>\n")
        << QByteArray("<BAND:11>SATELLITE-B") << 1;
    // Three equal answers are all written, so the count is three.
    QTest::newRow("eQSL received given three times")
        << QByteArray("<CALL:4>W1AW <QSO_DATE:8>20240110 <TIME_ON:4>1234 <BAND:3>20m <MODE:2>CW "
                      "<EQSL_QSL_RCVD:1>Y <EQSL_QSL_RCVD:1>Y <EQSL_QSL_RCVD:1>Y <EOR>\n")
        << QByteArray("<EQSL_QSL_RCVD:1>Y") << 3;
    QTest::newRow("QSL received twice")
        << QByteArray("<CALL:4>W1AW <QSO_DATE:8>20240110 <TIME_ON:4>1234 <BAND:3>20m <MODE:2>CW "
                      "<QSL_RCVD:1>Y <QSL_RCVD:1>Y <EOR>\n")
        << QByteArray("<QSL_RCVD:1>Y") << 2;
    // Differing answers: the later R must still appear, once.
    QTest::newRow("eQSL received, then another answer")
        << QByteArray("<CALL:4>W1AW <QSO_DATE:8>20240110 <TIME_ON:4>1234 <BAND:3>20m <MODE:2>CW "
                      "<EQSL_QSL_RCVD:1>Y <EQSL_QSL_RCVD:1>R <EOR>\n")
        << QByteArray("<EQSL_QSL_RCVD:1>R") << 1;
}
void TestAdifExtended::secondFieldsOfANameStay()
{
    QFETCH(QByteArray, record);
    QFETCH(QByteArray, second);
    QFETCH(int, times);
    // A bare "<EOH>" is enough of a header for import.
    auto t = importInto97("<EOH>" + record, m_list);
    QCOMPARE(t->RecordCount(), 1);
    const QByteArray out = exported(*t, m_list);
    // QByteArray::count counts every occurrence, so an extra or missing copy both fail.
    QVERIFY2(out.count(second) == times, out.constData());
    auto again = importInto97(out, m_list);
    QCOMPARE(exported(*again, m_list), out);
}

// The columns hold the values they can keep whole; the memo only the rest.
void TestAdifExtended::columnsTakeWhatTheyHoldWhole()
{
    // Two records imported together: the WSJT-X one is row 0 and the QRZ one row 1.
    auto t = importInto97("<EOH>" + kWsjtx + kQrz, m_list);
    const TableData &d = t->Data();
    using namespace QsoField;
    QCOMPARE(d.asString(0, Mode), QStringLiteral("MFSK"));
    QCOMPARE(d.asString(0, SousMode), QStringLiteral("FT4"));
    QCOMPARE(frequencyHz(d, 0), std::optional<qint64>(14081234));
    // The time column is a fraction of a day; daysToTime turns it back into 10:15:30, so seconds
    // survive in the column.
    QCOMPARE(daysToTime(d.floatValue(0, Heure)), QTime(10, 15, 30));
    QCOMPARE(d.asString(0, IndicStation), QStringLiteral("F4XYZ"));
    // The six-character locator is stored with its last pair in lower case even though the file
    // gave "JN18EU".
    QCOMPARE(d.asString(0, MonLocator), QStringLiteral("JN18eu")); // the standard way
    QCOMPARE(double(d.floatValue(0, Puissance)), 50.0);
    // The comment text lands in the Manager column with its doubled spaces intact.
    QCOMPARE(d.asString(0, Manager), QStringLiteral("FT4  Sent: -10  Rcvd: -14"));
    // Only what no column takes: the end date, and the end time's own form
    // (its seconds are zero: the column alone would give 1016).
    QCOMPARE(d.asString(0, AdifExtra), QStringLiteral("<qso_date_off:8>20240315\n<time_off:6>101600"));

    // The column keeps the first six characters of the eight-character grid, and the memo keeps
    // the whole value.
    QCOMPARE(d.asString(1, Locator), QStringLiteral("PM95vq"));
    QCOMPARE(adifExtraValue(d.asString(1, AdifExtra), u"GRIDSQUARE"), QStringLiteral("PM95vq42"));
    QVERIFY(d.boolValue(1, eQSL));
    QCOMPARE(d.asString(1, eQslEnv), QStringLiteral("Y"));
    QCOMPARE(d.asString(1, QslVia), QStringLiteral("BUREAU"));
    QCOMPARE(d.asString(1, Pays_dxcc), QStringLiteral("Japan"));
}

void TestAdifExtended::exportSpeaksAdif31_data()
{
    // Each row gives column values for one record, an element the export must contain, and text it
    // must not contain.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("submode");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QByteArray>("absent");
    // A plain USB becomes the ADIF mode SSB with USB as submode, and no APP_TRAFILOG_MODE is
    // needed.
    QTest::newRow("USB") << "USB" << "" << "20m" << QByteArray("<MODE:3>SSB <SUBMODE:3>USB ")
                         << QByteArray("APP_TRAFILOG_MODE");
    QTest::newRow("PSK31") << "PSK31" << "" << "40m" << QByteArray("<MODE:3>PSK <SUBMODE:5>PSK31 ")
                           << QByteArray("APP_");
    QTest::newRow("FT4 as a mode") << "FT4" << "" << "20m"
                                   << QByteArray("<MODE:4>MFSK <SUBMODE:3>FT4 ") << QByteArray("APP_");
    // The cut column value is written out as the full ADIF mode, and the cut form must not appear.
    QTest::newRow("cut DIGITALVOICE") << "DIGITALVOI" << "" << "70cm"
                                      << QByteArray("<MODE:12>DIGITALVOICE ")
                                      << QByteArray("DIGITALVOI ");
    // A mode word that is not ADIF goes out as CW with the original word in APP_TRAFILOG_MODE and
    // no SUBMODE.
    QTest::newRow("CW/QRP") << "CW/QRP" << "" << "20m"
                            << QByteArray("<MODE:2>CW <APP_TRAFILOG_MODE:6>CW/QRP ")
                            << QByteArray("SUBMODE");
    // FT4 is no submode of SSB, so it travels in APP_TRAFILOG_SUBMODE instead of SUBMODE.
    QTest::newRow("SSB with a submode of another mode")
        << "SSB" << "FT4" << "20m" << QByteArray("<MODE:3>SSB <APP_TRAFILOG_SUBMODE:3>FT4 ")
        << QByteArray("<SUBMODE");
    // 11m is no ADIF band, so no BAND element is written, only APP_TRAFILOG_BAND.
    QTest::newRow("11m band") << "AM" << "" << "11m"
                              << QByteArray("<APP_TRAFILOG_BAND:3>11m ") << QByteArray("<BAND");
    QTest::newRow("upper-case band") << "CW" << "" << "20M" << QByteArray("<BAND:3>20m ")
                                     << QByteArray("20M");
}

// Every MODE, SUBMODE and BAND written is an ADIF 3.1 value; our own words
// travel beside them and come back.
void TestAdifExtended::exportSpeaksAdif31()
{
    QFETCH(QString, mode);
    QFETCH(QString, submode);
    QFETCH(QString, band);
    QFETCH(QByteArray, expected);
    QFETCH(QByteArray, absent);
    TraficTable t;
    t.CreateLogbook(true, LogbookLayout::V97);
    // Values are given by position in the V97 layout, starting with a null first column; 227
    // matches the France line of the country list.
    QVariantList v{QVariant(), "F5ABC", QDate(2024, 1, 2), QTime(3, 4), band, mode, QString(),
                   QString(), "France", "14", "27", "EU", QString(), QString(), QString(),
                   QString(), false, false, false, false, QString(), false, false, 227};
    // Every remaining column of the layout is padded with a null so AppendRecord gets a full row.
    while (v.size() < QsoField::Count97)
        v.append(QVariant());
    if (!submode.isEmpty())
        v[QsoField::SousMode] = submode;
    t.AppendRecord(v);
    const QByteArray out = exported(t, m_list);
    QVERIFY2(out.contains(expected), out.constData());
    QVERIFY2(!out.contains(absent), out.constData());
    // Reports left empty are left out, not written empty.
    QVERIFY(!out.contains("<RST_SENT") && !out.contains("<RST_RCVD"));
    // The APP_TRAFILOG words must bring back the same column values, which shows as an identical
    // second export.
    auto back = importInto97(out, m_list);
    QCOMPARE(exported(*back, m_list), out);
}

void TestAdifExtended::bandOfFrequency_data()
{
    QTest::addColumn<QString>("mhz");
    QTest::addColumn<QString>("band");
    // Each row pairs a frequency text in megahertz with the expected band, empty for none; the
    // text also names the row.
    const char *const rows[][2] = {
        {"14", "20m"},       {"14.074", "20m"},   {"70", "4m"},        {"50", "6m"},
        {"50.0", "6m"},      {"5", "60m"},        {"5.3515", "60m"},   {"1296", "23cm"},
        {"60", "5m"},        {"0.136", "2190m"},  {"0.475", "630m"},   {"1.8", "160m"},
        {"3.5", "80m"},      {"7", "40m"},        {"10.1", "30m"},     {"18.1", "17m"},
        {"21", "15m"},       {"24.9", "12m"},     {"28", "10m"},       {"144", "2m"},
        {"432.2", "70cm"},   {"902", "33cm"},     {"2320", "13cm"},    {"3400", "9cm"},
        {"5760", "6cm"},     {"10368", "3cm"},    {"24048", "1.25cm"}, {"47088", "6mm"},
        {"76032", "4mm"},    {"241000", "1mm"},   {"14074", ""},       {"7074", ""},
        {"3573", ""},        {"14,074", "20m"},   {" 14.074 ", "20m"}, {"0", ""},
        {"", ""},            {"abc", ""},         {"14.07x", ""},      {"-14", ""},
        {"1", ""},           {"27.555", ""},      {"1e3", ""},         {"14.0740001", ""},
    };
    // QTest row names must be unique, which every frequency text here is.
    for (const auto &r : rows)
        QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
}

// Band from a frequency in megahertz, whatever its digits; kHz-like values
// (14074) are far above 20m and fall in no band.
void TestAdifExtended::bandOfFrequency()
{
    QFETCH(QString, mhz);
    QFETCH(QString, band);
    // Both functions must agree on each row: "14,074" and " 14.074 " give 20m, while "14074",
    // "1e3", "-14" and "14.0740001" give no band.
    QCOMPARE(adifBandOfMhzText(mhz), band);
    QCOMPARE(bandFromFrequencyText(mhz), band);
}

// What peers write and read: whole megahertz without BAND (xlog), seconds
// (WSJT-X), slashed zeros, unknown reports.
void TestAdifExtended::peerFiles()
{
    // Two xlog-style records with FREQ in whole megahertz and no BAND at all.
    const QByteArray xlog = "<EOH>" + el("CALL", "G4ABC") + el("QSO_DATE", "20240101")
        + el("TIME_ON", "1200") + el("FREQ", "14") + el("MODE", "SSB") + "<EOR>"
        + el("CALL", "G4ABD") + el("QSO_DATE", "20240101") + el("TIME_ON", "1201")
        + el("FREQ", "5") + el("MODE", "CW") + "<EOR>";
    // Both layouts must derive the band from FREQ alone: 14 gives 20m and 5 gives 60m.
    for (const LogbookLayout layout : {LogbookLayout::V96a, LogbookLayout::V97}) {
        TraficTable t;
        t.CreateLogbook(true, layout);
        Quiet q;
        QVERIFY(importIntoTable(xlog, t, m_list, q).ok());
        QCOMPARE(t.Data().asString(0, QsoField::Bande), QStringLiteral("20m"));
        QCOMPARE(t.Data().asString(1, QsoField::Bande), QStringLiteral("60m"));
    }

    // Two WSJT-X QSOs 15 s apart stay two QSOs in the export.
    const QByteArray wsjtx = "<EOH>" + el("CALL", "DL1ABC") + el("QSO_DATE", "20240101")
        + el("TIME_ON", "120000") + el("MODE", "FT8") + "<EOR>" + el("CALL", "DL1ABC")
        + el("QSO_DATE", "20240101") + el("TIME_ON", "120015") + el("MODE", "FT8") + "<EOR>";
    // Only the seconds tell these two records apart, so the check below shows they are kept
    // through save and reopen.
    auto t = importInto97(wsjtx, m_list);
    const QByteArray out = exported(*reopened(*t), m_list);
    QVERIFY2(out.contains("<TIME_ON:6>120000 ") && out.contains("<TIME_ON:6>120015 "),
             out.constData());

    // Slashed zeros: UTF-8 in the 9.7 export, plain on request everywhere a callsign goes.
    TraficTable z;
    z.CreateLogbook(true, LogbookLayout::V97);
    // Ø is two bytes in UTF-8, so the five-character call is written "<CALL:6>"; in plain mode it
    // becomes 0 and the length drops to 5.
    QVariantList v{QVariant(), QString::fromUtf8("FØABC"), QDate(2024, 1, 2), QTime(3, 4), "20m",
                   "CW", QString(), QString(), "France", "14", "27", "EU", QString(), QString(),
                   QString(), QString(), false, false, false, false, QString(), false, false, 227};
    while (v.size() < QsoField::Count97)
        v.append(QVariant());
    // The station call is given a slashed zero too, so the plain export is checked on both
    // callsign fields.
    v[QsoField::IndicStation] = QString::fromUtf8("FØXYZ");
    z.AppendRecord(v);
    QVERIFY(exported(z, m_list).contains(QString::fromUtf8("<CALL:6>FØABC ").toUtf8()));
    const QByteArray plain = exported(z, m_list, Zeros::Plain);
    QVERIFY2(plain.contains("<CALL:5>F0ABC ") && plain.contains("<STATION_CALLSIGN:5>F0XYZ "),
             plain.constData());
}

// A 9.6a logbook is converted only for a file it cannot keep whole.
void TestAdifExtended::convertingIsAskedOnlyWhenNeeded()
{
    // Only fields a 9.6a logbook holds whole: an upper-case band, a four-digit time and a
    // six-character grid.
    const QByteArray plain = "<EOH>" + el("CALL", "F5ABC") + el("QSO_DATE", "20240101")
        + el("TIME_ON", "1200") + el("BAND", "20M") + el("MODE", "CW") + el("RST_SENT", "599")
        + el("QSL_RCVD", "N") + el("GRIDSQUARE", "JN18EU") + el("COMMENT", "tnx") + "<EOR>";
    QVERIFY(!adifNeedsExtended(plain));
    // Each added record brings one thing the old layout cannot hold: a frequency, an
    // eight-character grid, or seconds; the LoTW record needs extended on its own.
    QVERIFY(adifNeedsExtended(plain + el("CALL", "X") + el("FREQ", "14.1") + "<EOR>"));
    QVERIFY(adifNeedsExtended(plain + el("CALL", "X") + el("GRIDSQUARE", "JN18EU12") + "<EOR>"));
    QVERIFY(adifNeedsExtended(plain + el("CALL", "X") + el("TIME_ON", "120015") + "<EOR>"));
    QVERIFY(adifNeedsExtended(kLotw));
}

// 1 MB value, 10,000 unknown tags, odd tag names, values not of their type:
// kept as text, never cut.
void TestAdifExtended::badInputKeptOrRefused()
{
    // One mebibyte, 1,048,576 bytes of 'x', as a single NOTES value.
    const QByteArray big(1 << 20, 'x');
    QByteArray many;
    // Tags APP_X_0 to APP_X_9999, each holding its own number as text.
    for (int i = 0; i < 10000; ++i)
        many += el(QByteArray("APP_X_" + QByteArray::number(i)).constData(), QByteArray::number(i));
    // Also a tag with a space, a tag with UTF-8 letters, values that do not fit their type, and
    // CALL given a second time.
    const QByteArray file = "<EOH>" + el("CALL", "F5ABC") + el("QSO_DATE", "20240101")
        + el("TIME_ON", "1200") + el("NOTES", big) + many + el("MY TAG", "spaced")
        + el("TAG_\xC3\xA9T\xC3\xA9", "accent") + el("FREQ", "fourteen") + el("TX_PWR", "100W")
        + el("LOTW_QSLRDATE", "2024-01-12") + el("CALL", "SECOND") + "<EOR>";
    auto t = importInto97(file, m_list);
    QCOMPARE(t->RecordCount(), 1);
    const QString memo = t->Data().asString(0, QsoField::AdifExtra);
    // The whole mebibyte comes back from the memo, not a cut part.
    QCOMPARE(adifExtraValue(memo, u"NOTES").size(), big.size());
    QCOMPARE(adifExtraValue(memo, u"APP_X_9999"), QStringLiteral("9999"));
    QCOMPARE(adifExtraValue(memo, u"MY TAG"), QStringLiteral("spaced"));
    QCOMPARE(adifExtraValue(memo, QString::fromUtf8("TAG_été")), QStringLiteral("accent"));
    QCOMPARE(adifExtraValue(memo, u"FREQ"), QStringLiteral("fourteen"));
    QCOMPARE(adifExtraValue(memo, u"TX_PWR"), QStringLiteral("100W"));
    QCOMPARE(adifExtraValue(memo, u"LOTW_QSLRDATE"), QStringLiteral("2024-01-12"));
    // The second CALL is kept in the memo while the first fills the column.
    QCOMPARE(adifExtraValue(memo, u"CALL"), QStringLiteral("SECOND"));
    // An unreadable FREQ leaves the frequency column null and lives only as memo text.
    QVERIFY(t->Data().isNull(0, QsoField::Frequence));

    const QByteArray out = exported(*reopened(*t), m_list);
    const QList<Pairs> back = fieldsOf(out);
    QCOMPARE(back.size(), 1);
    QVERIFY(back[0].contains(QPair<QString, QString>("NOTES", QString::fromLatin1(big))));
    // fieldsOf turns the unreadable "fourteen" into "-1", so this pair shows the text went out as
    // it came.
    QVERIFY(back[0].contains(QPair<QString, QString>("FREQ", "-1"))); // "fourteen", as it came
    QVERIFY(back[0].contains(QPair<QString, QString>("TX_PWR", "100W")));
    // The export holds exactly 10,011 fields: the 10,000 APP_X_ tags and eleven others.
    QCOMPARE(back[0].size(), 10000 + 11);
}

// ADX written from a 9.7 logbook reads back to the same QSOs; an ADX file
// as peers write it (APP and USERDEF elements, header) reads like its ADI twin.
void TestAdifExtended::adxCarriesTheSameFields()
{
    // All six sample records in one file, exported to ADI and then turned into ADX.
    const QByteArray all = "<EOH>" + kWsjtx + kLotw + kQrz + kContest + kUnknownApp + kLongMode;
    auto t = importInto97(all, m_list);
    const QByteArray adi = exported(*t, m_list);
    const QByteArray adx = adiToAdx(adi);
    QVERIFY(looksLikeAdx(adx));
    // An APP tag is split into program and field name attributes, so APP_LoTW_RXQSL becomes an APP
    // element for LoTW and RXQSL.
    QVERIFY2(adx.contains("<APP PROGRAMID=\"LoTW\" FIELDNAME=\"RXQSL\">2024-01-12 08:09:10</APP>"),
             adx.constData());
    // Passes either when the export has no TRAFILOG_MODE at all or when it is written as an APP
    // element.
    QVERIFY2(adx.contains("<APP PROGRAMID=\"TRAFILOG\" FIELDNAME=\"MODE\"") || !adx.contains("TRAFILOG_MODE"),
             adx.constData());
    QByteArray back;
    QString why;
    // On failure the reason text is printed with the check.
    QVERIFY2(adxToAdi(adx, &back, &why), qPrintable(why));
    // ADX carries no data type indicator for the fields ADIF defines.
    auto untyped = [](QList<Pairs> records) {
        for (Pairs &p : records)
            for (auto &f : p)
                if (!f.first.startsWith(u"APP_"))
                    f.first = f.first.section(u':', 0, 0);
        return records;
    };
    QCOMPARE(untyped(fieldsOf(back)), untyped(fieldsOf(adi)));
    auto again = importInto97(back, m_list);
    // Importing the ADX-derived ADI and converting its export again must give the same ADX bytes.
    QCOMPARE(adiToAdx(exported(*again, m_list)), adx);

    // Written as another program would: a USERDEF declared in the header and used by name in the
    // record, XML entity escapes in NAME, and an APP element with a TYPE attribute.
    const QByteArray peer =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<ADX><HEADER><ADIF_VER>3.1.4</ADIF_VER><PROGRAMID>Peer</PROGRAMID>"
        "<USERDEF FIELDID=\"1\" TYPE=\"S\">SWEATERSIZE</USERDEF></HEADER>\n"
        "<RECORDS><RECORD><CALL>JA1XYZ</CALL><QSO_DATE>20231105</QSO_DATE><TIME_ON>0712</TIME_ON>"
        "<MODE>MFSK</MODE><SUBMODE>FT4</SUBMODE><NAME>Ken &amp; &lt;Jo&gt; 健二</NAME>"
        "<APP PROGRAMID=\"MONOLOG\" FIELDNAME=\"COMPRESSION\" TYPE=\"S\">off</APP>"
        "<USERDEF FIELDNAME=\"SWEATERSIZE\">M</USERDEF></RECORD></RECORDS></ADX>\n";
    QVERIFY(adxToAdi(peer, &back, &why));
    const QList<Pairs> f = fieldsOf(back);
    QCOMPARE(f.size(), 1);
    // The escapes &amp;, &lt; and &gt; are decoded, and the UTF-8 letters pass through.
    QVERIFY(f[0].contains(QPair<QString, QString>("NAME", QString::fromUtf8("Ken & <Jo> 健二"))));
    // The TYPE attribute comes back as the ADI type indicator, giving the tag
    // "APP_MONOLOG_COMPRESSION:S".
    QVERIFY(f[0].contains(QPair<QString, QString>("APP_MONOLOG_COMPRESSION:S", "off")));
    // A USERDEF value comes back under its declared field name.
    QVERIFY(f[0].contains(QPair<QString, QString>("SWEATERSIZE", "M")));
    auto p = importInto97(back, m_list);
    // The submode reaches its column; NAME has no column and lands in the memo.
    QCOMPARE(p->Data().asString(0, QsoField::SousMode), QStringLiteral("FT4"));
    QCOMPARE(adifExtraValue(p->Data().asString(0, QsoField::AdifExtra), u"NAME"),
             QString::fromUtf8("Ken & <Jo> 健二"));
}

void TestAdifExtended::adxBadDocumentsRefused_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("not closed") << QByteArray("<?xml version=\"1.0\"?><ADX><RECORDS><RECORD><CALL>F5ABC");
    QTest::newRow("another root") << QByteArray("<?xml version=\"1.0\"?><html><body/></html>");
    QTest::newRow("empty") << QByteArray("");
    // Each entity repeats the one before ten times: a is 10 characters, so b is 100 and g is
    // 10,000,000 characters.
    QTest::newRow("entity bomb") << QByteArray(
        "<?xml version=\"1.0\"?><!DOCTYPE ADX [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
        "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]>"
        "<ADX><RECORDS><RECORD><CALL>&g;</CALL></RECORD></RECORDS></ADX>");
}

// A broken document is refused whole with a French message, never half read.
void TestAdifExtended::adxBadDocumentsRefused()
{
    QFETCH(QByteArray, xml);
    // The output is filled beforehand so the check can show a refused document leaves it
    // unchanged.
    QByteArray adi = "untouched";
    QString why;
    QVERIFY(!adxToAdi(xml, &adi, &why));
    QCOMPARE(adi, QByteArray("untouched"));
    // The reason must contain the French sentence for an invalid ADX file, for every row.
    QVERIFY2(why.contains(QStringLiteral("n'est pas un fichier ADX valide")), qPrintable(why));
}


// A flag turned on (labels printed, QSL marked) or a call corrected: the text
// the import kept of the old value goes, the other kept fields stay.
void TestAdifExtended::anEditedColumnLetsItsKeptTextGo()
{
    // QSL_SENT N fills the flag column and the call is thirteen characters; the typed SRX must
    // outlive the edits.
    auto t = importInto97("<EOH><CALL:13>VP2V/DL1ABC/P <QSO_DATE:8>20240110 <TIME_ON:4>1234 <BAND:3>20m "
                          "<MODE:2>CW <QSL_SENT:1>N <SRX:3:N>001 <EOR>\n",
                          m_list);
    // First, Edit, then setting the fields and Post is the order in which the changes reach the
    // record.
    t->First();
    t->Edit();
    t->Fields(QsoField::Qsl_Env).SetAsBoolean(true);
    t->Fields(QsoField::Indicatif).SetAsString(u"F6AA");
    t->Post();
    const QByteArray out = exported(*t, m_list);
    // After the edit QSL_SENT appears once and says Y: the kept N is not written beside it.
    QVERIFY2(out.count("<QSL_SENT:") == 1 && out.contains("<QSL_SENT:1>Y"), out.constData());
    QVERIFY2(out.count("<CALL:") == 1 && out.contains("<CALL:4>F6AA"), out.constData());
    // The unrelated typed field keeps both its value and its type indicator.
    QVERIFY2(out.contains("<SRX:3:N>001"), out.constData());
}

// Runs the test without a GUI application; the moc include supplies the code Q_OBJECT needs for a
// class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestAdifExtended)
#include "test_adifextended.moc"
