// The ADIF reader: record cutting, conversions, defaults and stops.
#include "adif/adifimport.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtTest>

#include <thread>

using namespace trafi::adif;

namespace {

// Collects what the import reports to the user: each header text, each missing-time message and
// the last progress position. Every missing-time question gets the same preset answer.
struct Recorder : ImportDecisions {
    QStringList headers;
    QStringList timeMessages;
    // The answer returned to every missing-time question. With UseDefault the import asks again
    // for each record; with UseDefaultForRest it asks once per file.
    // defaultTimeForTheRestOfTheFile checks this: 50 records without time give 50 questions with
    // UseDefault and 1 with UseDefaultForRest.
    Missing answer = Missing::UseDefault;
    // -1 means no progress has been reported yet.
    qsizetype lastProgress = -1;
    void header(const QString &t) override { headers << t; }
    Missing missingTime(const QString &m) override { timeMessages << m; return answer; }
    // Keeps only the position; the total passed as the second argument is dropped.
    void progress(qsizetype p, qsizetype) override { lastProgress = p; }
};

// Everything one import produces, gathered so a test can inspect the QSOs, the outcome and the
// band lookups after importAdif returns.
struct Run {
    Recorder rec;
    QList<ImportedQso> qsos;
    ImportOutcome outcome;
    // Frequency texts passed to the band callback, in call order. Each entry means one record
    // needed a band derived from FREQ.
    QStringList bandQueries;
};

// Runs importAdif with three fixed callbacks: a country resolver that knows only calls starting
// with EA8, a band lookup that maps only 14.x MHz to 20M, and an appender that keeps every QSO and
// returns an empty string.
Run import(const QByteArray &data, Recorder::Missing answer = Recorder::Missing::UseDefault)
{
    Run r;
    r.rec.answer = answer;
    r.outcome = importAdif(
        data, r.rec,
        [](const QString &call, ImportedQso &q) {
            // The comparison is case-sensitive and the call keeps its case, so a lower-case
            // "ea8..." would not be resolved. A false return leaves the DXCC fields empty and
            // adifCode at 0, as digitalModeLog expects for k1abc.
            if (!call.startsWith(QLatin1String("EA8")))
                return false;
            q.paysDxcc = QStringLiteral("Canary Isl.");
            q.zoneCQ = QStringLiteral("33");
            q.zoneITU = QStringLiteral("36");
            q.zoneWAC = QStringLiteral("AF");
            // The value digitalModeLog and loggerLogOneFieldPerLine check for resolved EA8 calls.
            q.adifCode = 29;
            return true;
        },
        [&r](const QString &mhz) {
            // The query is recorded before the answer is chosen, so a test can prove the lookup
            // ran only for records without BAND (digitalModeLog expects exactly one query,
            // "14.080").
            r.bandQueries << mhz;
            // Returns "20M" in upper case while the tests expect "20m", so the band found from
            // FREQ is lower-cased the same way a BAND value is. Any other frequency gets an empty
            // band.
            return mhz.startsWith(QLatin1String("14.")) ? QStringLiteral("20M") : QString();
        },
        [&r](const ImportedQso &q) {
            // QSOs are appended in the order the import hands them over, so index 0 is the first
            // record of the file.
            r.qsos << q;
            return QString();
        });
    return r;
}

} // namespace

// Each slot with a _data companion runs once per row that the companion adds; QFETCH reads the
// row's columns by name.
class TestAdifReader : public QObject {
    Q_OBJECT
private slots:
    void realWorldFiles_data();
    void realWorldFiles();
    void digitalModeLog();
    void loggerLogOneFieldPerLine();
    void headerTextAndMessage();
    void headerNeverEnds();
    void conversions_data();
    void conversions();
    void informations_data();
    void informations();
    void junkRecordsSkippedMissingTimeDefaulted();
    void skippedMessageAgrees_data();
    void skippedMessageAgrees();
    void locatorsAndIotaStoredTheStandardWay_data();
    void locatorsAndIotaStoredTheStandardWay();
    void defaultTimeForTheRestOfTheFile();
    void badRecordStops_data();
    void badRecordStops();
    void malformedInputNeverHangs_data();
    void malformedInputNeverHangs();
    void randomBytesNeverCrash();
    void utf8Files_data();
    void utf8Files();
    void utf8Header();
    void recordCountEstimate_data();
    void recordCountEstimate();
    void knownTagNames();
    void secondPartReadAtOnce_data();
    void secondPartReadAtOnce();
};

// Shapes written by other programs: how many records are found and their callsigns.
void TestAdifReader::realWorldFiles_data()
{
    // Raw file bytes, as the import would read them from disk.
    QTest::addColumn<QByteArray>("file");
    // Expected callsigns of the imported records, in file order.
    QTest::addColumn<QStringList>("calls");

    // Free text, then a lower-case <eoh> on the same line, then one record.
    QTest::newRow("header ends with <eoh> on its text line")
        << QByteArray("WSJT-X ADIF Export<eoh>\n"
                      "<call:5>K1ABC <qso_date:8>20240315 <time_on:6>142530 <eor>\n")
        << QStringList{"K1ABC"};
    // No free text before the header fields, CRLF line ends, and <EOH> alone on its line.
    QTest::newRow("no header text: ADIF_VER then <EOH> on its own line")
        << QByteArray("<ADIF_VER:5>3.1.4 <PROGRAMID:4>Test\r\n<EOH>\r\n"
                      "<CALL:5>F5ABC <QSO_DATE:8>20240101 <TIME_ON:4>1200 <EOR>\r\n")
        << QStringList{"F5ABC"};
    // No blanks anywhere: each <EOR> alone closes a record, and both records sit on one line.
    QTest::newRow("two records on one line")
        << QByteArray("<CALL:4>G3AA<QSO_DATE:8>20240101<TIME_ON:4>1200<EOR>"
                      "<CALL:4>G3BB<QSO_DATE:8>20240101<TIME_ON:4>1201<EOR>\n")
        << QStringList{"G3AA", "G3BB"};
    // The second record ends with the data instead of an <EOR> and is still imported.
    QTest::newRow("record spread over lines, last one without <EOR>")
        << QByteArray("hdr\n<EOH>\n<CALL:4>G3AA\n<QSO_DATE:8>20240101\n<TIME_ON:4>1200\n<EOR>\n"
                      "<CALL:4>G3BB\n<QSO_DATE:8>20240101\n<TIME_ON:4>1201\n")
        << QStringList{"G3AA", "G3BB"};
    // Tag names are matched without regard to case, including <Eor>.
    QTest::newRow("mixed-case tags")
        << QByteArray("<Call:4>G3AA <Qso_Date:8>20240101 <Time_On:4>1200 <Eor>")
        << QStringList{"G3AA"};
    // The ":S", ":D" and ":T" type letters after the lengths do not disturb the values. <EOF> ends
    // reading, so G3ZZ after it never appears.
    QTest::newRow("type indicators and <EOF> after the last record")
        << QByteArray("<CALL:4:S>G3AA <QSO_DATE:8:D>20240101 <TIME_ON:4:T>1200 <EOR>\r\n<EOF>\r\n"
                      "<CALL:4>G3ZZ <EOR>")
        << QStringList{"G3AA"};
    // Empty records between and after real ones produce no QSO.
    QTest::newRow("empty records are skipped")
        << QByteArray("<EOR><EOR> <CALL:4>G3AA <QSO_DATE:8>20240101 <TIME_ON:4>1200 <EOR> <EOR>")
        << QStringList{"G3AA"};
    // ADIF_VER claims 9 bytes but "3.1" is 3; taking 9 would swallow "<EOH>" and the newline. The
    // header end is still found and G3AA is imported.
    QTest::newRow("header field whose length runs over its <EOH>")
        << QByteArray("Exported\n<ADIF_VER:9>3.1<EOH>\n<CALL:4>G3AA <QSO_DATE:8>20240101 <TIME_ON:4>1200 <EOR>")
        << QStringList{"G3AA"};
    // A UTF-8 byte-order mark and blank CRLF lines before the first tag still leave G3AA as the
    // only record.
    QTest::newRow("byte-order mark and blank lines before the first tag")
        << QByteArray("\xEF\xBB\xBF\r\n\r\n<CALL:4>G3AA <QSO_DATE:8>20240101 <TIME_ON:4>1200 <EOR>")
        << QStringList{"G3AA"};
}

void TestAdifReader::realWorldFiles()
{
    // Fetches the current row's columns; each row runs this body once.
    QFETCH(QByteArray, file);
    QFETCH(QStringList, calls);
    Run r = import(file);
    QVERIFY2(r.outcome.ok(), qPrintable(r.outcome.message));
    QStringList got;
    // Collects the callsigns so the whole list is compared at once, which also checks order and
    // count.
    for (const auto &q : r.qsos)
        got << q.indicatif;
    QCOMPARE(got, calls);
    // The outcome's count must match the QSOs handed to the appender.
    QCOMPARE(r.outcome.imported, calls.size());
}

void TestAdifReader::digitalModeLog()
{
    // One record per line, lower-case tags, as digital-mode programs write.
    const QByteArray file =
        "WSJT-X ADIF Export<eoh>\n"
        "<call:6>EA8ABC <gridsquare:4>IL18 <mode:3>FT8 <rst_sent:3>-10 <rst_rcvd:3>-12 "
        "<qso_date:8>20240315 <time_on:6>142530 <qso_date_off:8>20240315 <time_off:6>142645 "
        "<band:3>20m <freq:9>14.075123 <station_callsign:5>F4XYZ <my_gridsquare:6>JN18EU "
        "<tx_pwr:3>100 <comment:14>FT8  Sent: -10 <eor>\n"
        "<call:5>k1abc <gridsquare:4>FN42 <mode:4>MFSK <submode:3>FT4 <rst_sent:3>+02 "
        "<rst_rcvd:3>-05 <qso_date:8>20240316 <time_on:6>000015 <freq:6>14.080 <eor>\n";
    // Neither record has a header beyond the text before <eoh>; the first call starts with EA8, so
    // it goes through the resolver.
    Run r = import(file);
    QVERIFY(r.outcome.ok());
    QCOMPARE(r.qsos.size(), 2);
    const ImportedQso &a = r.qsos[0];
    QCOMPARE(a.indicatif, QStringLiteral("EA8ABC"));
    QCOMPARE(a.locator, QStringLiteral("IL18"));
    QCOMPARE(a.mode, QStringLiteral("FT8"));
    QCOMPARE(a.rstLui, QStringLiteral("-10"));
    QCOMPARE(a.rstMoi, QStringLiteral("-12"));
    QCOMPARE(a.date, QDate(2024, 3, 15));
    // 142530 becomes 14:25: the seconds are dropped, not rounded.
    QCOMPARE(a.heure, QTime(14, 25));
    // Taken from the BAND field directly; no band lookup runs for this record.
    QCOMPARE(a.bande, QStringLiteral("20m"));
    // With no NAME or QTH, the info text is COMMENT alone, and its double blank inside the value
    // is kept.
    QCOMPARE(a.manager, QStringLiteral("FT8  Sent: -10"));
    QCOMPARE(a.paysDxcc, QStringLiteral("Canary Isl."));
    QCOMPARE(a.adifCode, 29);
    // The band query runs only for the record without BAND; callsigns keep their case.
    const ImportedQso &b = r.qsos[1];
    QCOMPARE(b.indicatif, QStringLiteral("k1abc"));
    // b has FREQ but no BAND: "14.080" is looked up, "20M" comes back and is stored lower-cased.
    QCOMPARE(b.bande, QStringLiteral("20m"));
    QCOMPARE(r.bandQueries, QStringList{"14.080"});
    QCOMPARE(b.paysDxcc, QString());
    QCOMPARE(b.adifCode, 0);
    // 000015 keeps only hours and minutes, giving midnight.
    QCOMPARE(b.heure, QTime(0, 0));
    // The header is shown once, after a fixed French heading and CRLF, with the text up to <eoh>
    // but not the tag.
    QCOMPARE(r.rec.headers, QStringList{QStringLiteral("EN-TETE DU FICHIER :\r\nWSJT-X ADIF Export")});
}

void TestAdifReader::loggerLogOneFieldPerLine()
{
    // One field per line, upper-case tags, application fields, a value holding "<",
    // Windows-1252 text and a last record that never gets its <EOR>.
    const QByteArray file =
        "Log exported by SomeLogger\r\n"
        "<ADIF_VER:5>3.1.4\r\n"
        "<PROGRAMID:10>SomeLogger\r\n"
        "<EOH>\r\n"
        "\r\n"
        "<CALL:6>EA8ØAB\r\n"
        "<QSO_DATE:8:D>20231201\r\n"
        "<TIME_ON:4>0930\r\n"
        "<BAND:3>40M\r\n"
        "<FREQ:5>7.074\r\n"
        "<MODE:3>SSB\r\n"
        "<NAME:4>Jos\xE9\r\n"
        "<QTH:8>Tenerife\r\n"
        "<COMMENT:11>tnx <73> 5\x80\r\n"
        "<APP_N1MM_CONTINENT:2>AF\r\n"
        "<APP_LOGGER_NOTE:7>a <EOR>\r\n"
        "<QSL_RCVD:1>Y\r\n"
        "<QSL_SENT:1>y\r\n"
        "<IOTA:6>AF-004\r\n"
        "<STATE:2>TF\r\n"
        "<DXCC:2>29\r\n"
        "<EOR>\r\n"
        "\r\n"
        "<CALL:4>G3AA\r\n"
        "<QSO_DATE:8>20231202\r\n"
        "<TIME_ON:6>235959\r\n";
    // The literal in this source holds "Ø" as two UTF-8 bytes. Replacing it with the single
    // Windows-1252 byte makes the record match <CALL:6>: EA8ØAB is 6 bytes only in that form.
    QByteArray bytes = file;
    bytes.replace("Ø", "\xD8");
    Run r = import(bytes);
    // Application fields and the missing final <EOR> must not make the import fail.
    QVERIFY2(r.outcome.ok(), qPrintable(r.outcome.message));
    QCOMPARE(r.qsos.size(), 2);
    const ImportedQso &a = r.qsos[0];
    QCOMPARE(a.indicatif, QStringLiteral("EA8ØAB"));
    QCOMPARE(a.date, QDate(2023, 12, 1));
    QCOMPARE(a.heure, QTime(9, 30));
    // The BAND value "40M" is stored lower-cased.
    QCOMPARE(a.bande, QStringLiteral("40m"));
    QCOMPARE(a.mode, QStringLiteral("SSB"));
    // NAME, QTH and COMMENT are joined with single blanks. COMMENT:11 counts "tnx <73> 5" plus one
    // byte, so "<73>" stays inside the value, and the last byte read as Windows-1252 gives the
    // euro sign.
    QCOMPARE(a.manager, QStringLiteral("José Tenerife tnx <73> 5€"));
    // APP_LOGGER_NOTE:7 covers exactly "a <EOR>" (7 bytes), so that <EOR> does not end the record.
    // QSL_RCVD, IOTA, STATE and DXCC after it still belong to the first QSO, which these checks
    // prove.
    QVERIFY(a.qslRec);
    // QSL_SENT is a lower-case "y", which does not count as sent; only "Y" does.
    QVERIFY(!a.qslEnv);
    QCOMPARE(a.iota, QStringLiteral("AF-004"));
    // The STATE value is stored in wasDdfm.
    QCOMPARE(a.wasDdfm, QStringLiteral("TF"));
    QCOMPARE(a.paysDxcc, QStringLiteral("Canary Isl."));
    QCOMPARE(r.qsos[1].indicatif, QStringLiteral("G3AA"));
    // Last record without <EOR>: 235959 becomes 23:59, seconds dropped.
    QCOMPARE(r.qsos[1].heure, QTime(23, 59));
    // Everything before <EOH> becomes the header, including the ADIF_VER and PROGRAMID lines as
    // written. The CRLF just before <EOH> is not kept.
    QCOMPARE(r.rec.headers,
             QStringList{QStringLiteral("EN-TETE DU FICHIER :\r\nLog exported by SomeLogger\r\n"
                                        "<ADIF_VER:5>3.1.4\r\n<PROGRAMID:10>SomeLogger")});
}

// PROGRAMID:5 takes exactly the five bytes "<EOH>" as its value, so the header ends only at the
// second <EOH>.
void TestAdifReader::headerTextAndMessage()
{
    // A header field value that reads "<EOH>" does not end the header.
    const QByteArray file = "Line one\n\nLine three <PROGRAMID:5><EOH> <EOH>\n"
                            "<CALL:4>G3AA <QSO_DATE:8>20240101 <TIME_ON:4>1200 <EOR>";
    Run r = import(file);
    QCOMPARE(r.qsos.size(), 1);
    // The LF line ends of the header come out as CRLF, the empty second line is kept, and the
    // blank before the real <EOH> stays at the end.
    QCOMPARE(r.rec.headers,
             QStringList{QStringLiteral("EN-TETE DU FICHIER :\r\nLine one\r\n\r\n"
                                        "Line three <PROGRAMID:5><EOH> ")});
    // A file starting with a tag shows no header.
    QVERIFY(import("<CALL:4>G3AA <QSO_DATE:8>20240101 <TIME_ON:4>1200 <EOR>").rec.headers.isEmpty());
}

void TestAdifReader::headerNeverEnds()
{
    // Text opens a header, but no <EOH> ever follows, so the record below is never reached as a
    // record.
    const QByteArray file = "Some header\n<ADIF_VER:5>3.1.4\n"
                            "<CALL:4>G3AA <QSO_DATE:8>20240101 <TIME_ON:4>1200 <EOR>\n";
    Run r = import(file);
    // The whole import is refused: nothing imported, no header shown, and a message that names the
    // missing <EOH> and says no QSO was imported.
    QCOMPARE(r.outcome.status, ImportOutcome::Status::HeaderNeverEnds);
    QCOMPARE(r.outcome.imported, 0);
    QVERIFY(r.qsos.isEmpty());
    QVERIFY(r.rec.headers.isEmpty());
    QVERIFY(r.outcome.message.contains(QLatin1String("<EOH>")));
    QVERIFY(r.outcome.message.contains(QStringLiteral("Aucun QSO n'a été importé")));
}

void TestAdifReader::conversions_data()
{
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("band");
    QTest::addColumn<bool>("qslRec");

    // Six-digit dates: these three rows put the century cut between 25 (2025) and 26 (1926), with
    // 99 giving 1999.
    QTest::newRow("yymmdd 99 is 1999") << QByteArray("<QSO_DATE:6>990704<TIME_ON:4>0000")
                                       << QDate(1999, 7, 4) << QTime(0, 0) << "" << false;
    QTest::newRow("yymmdd 25 is 2025") << QByteArray("<QSO_DATE:6>250704<TIME_ON:4>2359")
                                       << QDate(2025, 7, 4) << QTime(23, 59) << "" << false;
    QTest::newRow("yymmdd 26 is 1926") << QByteArray("<QSO_DATE:6>260101<TIME_ON:4>1200")
                                       << QDate(1926, 1, 1) << QTime(12, 0) << "" << false;
    // 29 February 2024 is a valid leap day, and the seconds of 235959 are dropped.
    QTest::newRow("seconds dropped") << QByteArray("<QSO_DATE:8>20240229<TIME_ON:6>235959")
                                     << QDate(2024, 2, 29) << QTime(23, 59) << "" << false;
    QTest::newRow("band lower-cased") << QByteArray("<QSO_DATE:8>20240101<TIME_ON:4>1200<BAND:4>70CM")
                                      << QDate(2024, 1, 1) << QTime(12, 0) << "70cm" << false;
    // No BAND: the band comes from the lookup of "14.074", whose "20M" is lower-cased.
    QTest::newRow("band from FREQ") << QByteArray("<QSO_DATE:8>20240101<TIME_ON:4>1200<FREQ:6>14.074")
                                    << QDate(2024, 1, 1) << QTime(12, 0) << "20m" << false;
    // With BAND present, FREQ does not change the band.
    QTest::newRow("BAND wins over FREQ") << QByteArray("<QSO_DATE:8>20240101<TIME_ON:4>1200<BAND:3>40m<FREQ:6>14.074")
                                         << QDate(2024, 1, 1) << QTime(12, 0) << "40m" << false;
    QTest::newRow("QSL y is not Y") << QByteArray("<QSO_DATE:8>20240101<TIME_ON:4>1200<QSL_RCVD:1>y")
                                    << QDate(2024, 1, 1) << QTime(12, 0) << "" << false;
    QTest::newRow("QSL Y") << QByteArray("<QSO_DATE:8>20240101<TIME_ON:4>1200<QSL_RCVD:1>Y")
                           << QDate(2024, 1, 1) << QTime(12, 0) << "" << true;
    // The second QSO_DATE of the same record is ignored.
    QTest::newRow("first occurrence of a tag wins") << QByteArray("<QSO_DATE:8>20240101<QSO_DATE:8>20230101<TIME_ON:4>1200")
                                                    << QDate(2024, 1, 1) << QTime(12, 0) << "" << false;
    // Length 10 includes a blank on each side of the date; values are trimmed before conversion.
    QTest::newRow("blanks around values") << QByteArray("<QSO_DATE:10> 20240101 <TIME_ON:6> 1200 ")
                                          << QDate(2024, 1, 1) << QTime(12, 0) << "" << false;
}

void TestAdifReader::conversions()
{
    QFETCH(QByteArray, fields);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QString, band);
    QFETCH(bool, qslRec);
    // G3AA does not start with EA8, so the resolver leaves the record alone; the band stays empty
    // when neither BAND nor FREQ is given.
    Run r = import("<CALL:4>G3AA" + fields + "<EOR>");
    QVERIFY2(r.outcome.ok(), qPrintable(r.outcome.message));
    QCOMPARE(r.qsos.size(), 1);
    QCOMPARE(r.qsos[0].date, date);
    QCOMPARE(r.qsos[0].heure, time);
    QCOMPARE(r.qsos[0].bande, band);
    QCOMPARE(r.qsos[0].qslRec, qslRec);
}

void TestAdifReader::informations_data()
{
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<QString>("manager");
    // The info text is NAME, QTH and COMMENT joined by single blanks.
    QTest::newRow("name qth comment") << QByteArray("<NAME:4>Jean<QTH:5>Paris<COMMENT:6>QSL ok") << "Jean Paris QSL ok";
    // NOM is used only when there is no NAME.
    QTest::newRow("NOM when no NAME") << QByteArray("<NOM:4>Jean<COMMENT:3>tnx") << "Jean tnx";
    // NAME wins even when NOM comes first in the record.
    QTest::newRow("NAME before NOM") << QByteArray("<NOM:4>Paul<NAME:4>Jean") << "Jean";
    QTest::newRow("qth only") << QByteArray("<QTH:5>Paris") << "Paris";
    // No info fields give an empty text, not blanks.
    QTest::newRow("none") << QByteArray() << "";
}

void TestAdifReader::informations()
{
    QFETCH(QByteArray, fields);
    QFETCH(QString, manager);
    Run r = import("<CALL:4>G3AA<QSO_DATE:8>20240101<TIME_ON:4>1200" + fields + "<EOR>");
    QCOMPARE(r.qsos.size(), 1);
    QCOMPARE(r.qsos[0].manager, manager);
}

// Records without CALL or QSO_DATE are no contacts: left out and counted,
// the records around them kept whole; a missing time still takes the default.
void TestAdifReader::junkRecordsSkippedMissingTimeDefaulted()
{
    // Six records: only G3BB and G3CC have both a call and a date. The last one carries an invalid
    // date and time yet is only skipped, because it has no call; badRecordStops shows that the
    // same bad time on a record with a call stops the import.
    Run r = import("<CALL:4>G3AA <TIME_ON:4>1200 <EOR>\n"                          // no date
                   "<CALL:4>G3BB <QSO_DATE:8>20240101 <EOR>\n"                     // no time: kept
                   "<QSO_DATE:8>19700101 <TIME_ON:4>0000 <EOR>\n"                  // no call
                   "<CALL:0> <QSO_DATE:8>19700101 <TIME_ON:4>0000 <EOR>\n"         // empty call
                   "<CALL:4>G3CC <QSO_DATE:8>20240102 <TIME_ON:4>1300 <GRIDSQUARE:6>io91WM <EOR>\n"
                   "<QSO_DATE:8>2024 <TIME_ON:3>930 <EOR>\n");                     // no call, bad values
    QVERIFY2(r.outcome.ok(), qPrintable(r.outcome.message));
    QCOMPARE(r.outcome.imported, 2);
    // 4 skipped: no date, no call, empty call (<CALL:0>), and the call-less record with bad
    // values.
    QCOMPARE(r.outcome.skipped, 4);
    QCOMPARE(r.qsos.size(), 2);
    QCOMPARE(r.qsos[0].indicatif, QStringLiteral("G3BB"));
    // G3BB has no TIME_ON and, with the UseDefault answer, gets 11:45.
    QCOMPARE(r.qsos[0].heure, QTime(11, 45));
    QCOMPARE(r.qsos[1].indicatif, QStringLiteral("G3CC"));
    QCOMPARE(r.qsos[1].date, QDate(2024, 1, 2));
    // "io91WM" is stored as upper-case field and square with lower-case subsquare: IO91wm.
    QCOMPARE(r.qsos[1].locator, QStringLiteral("IO91wm"));
    // Only G3BB raises the missing-time question; the skipped records never ask.
    QCOMPARE(r.rec.timeMessages,
             QStringList{QStringLiteral("Ce contact [G3BB] ne comporte pas d'heure...Vérifiez votre fichier !")});
}

void TestAdifReader::skippedMessageAgrees_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    // Zero skipped records give no message at all.
    QTest::newRow("none") << 0 << QString();
    // The singular and plural forms must agree with the count: 1 takes the singular verb, 15 the
    // plural.
    QTest::newRow("one") << 1
                         << "1 enregistrement sans indicatif ou sans date a été ignoré (ce ne sont pas des contacts).";
    QTest::newRow("fifteen") << 15
                             << "15 enregistrements sans indicatif ou sans date ont été ignorés (ce ne sont pas des "
                                "contacts).";
}

void TestAdifReader::skippedMessageAgrees()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(skippedMessage(count), text);
}

// Locators and IOTA references come in as other programs write them and are
// stored one way.
void TestAdifReader::locatorsAndIotaStoredTheStandardWay_data()
{
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<QString>("locator");
    QTest::addColumn<QString>("iota");
    // IOTA "eu005" gains its dash and upper case: EU-005.
    QTest::newRow("lower case") << QByteArray("<GRIDSQUARE:6>jn18du <IOTA:5>eu005") << "JN18du" << "EU-005";
    QTest::newRow("upper case") << QByteArray("<GRIDSQUARE:6>JN18DU <IOTA:6>EU-005") << "JN18du" << "EU-005";
    // "AF 4" becomes AF-004: the number is padded to three digits.
    QTest::newRow("square only") << QByteArray("<GRIDSQUARE:4>jn18 <IOTA:4>AF 4") << "JN18" << "AF-004";
    // Values that do not fit the standard shapes are kept exactly as read.
    QTest::newRow("not standard: as read") << QByteArray("<GRIDSQUARE:5>Paris <IOTA:4>EU-X") << "Paris" << "EU-X";
    // An 8-character locator ending in two digits is normalised like a 6-character one: JN18du47.
    QTest::newRow("extended square") << QByteArray("<GRIDSQUARE:8>jn18DU47") << "JN18du47" << "";
    QTest::newRow("already standard") << QByteArray("<GRIDSQUARE:6>JN18du") << "JN18du" << "";
    QTest::newRow("8 characters, no digits at the end: as read")
        << QByteArray("<GRIDSQUARE:8>jn18euaa") << "jn18euaa" << "";
    // Field letters stop at R and subsquare letters at X; outside those ranges the value is kept
    // as read.
    QTest::newRow("field letter past R: as read") << QByteArray("<GRIDSQUARE:6>sn18du") << "sn18du" << "";
    QTest::newRow("subsquare letter past X: as read") << QByteArray("<GRIDSQUARE:6>jn18dy") << "jn18dy" << "";
    // Windows-1252 no-break space: trimmed as a blank.
    QTest::newRow("no-break space at the end") << QByteArray("<GRIDSQUARE:7>jn18du\xA0") << "JN18du" << "";
}

void TestAdifReader::locatorsAndIotaStoredTheStandardWay()
{
    QFETCH(QByteArray, fields);
    QFETCH(QString, locator);
    QFETCH(QString, iota);
    // Each row runs twice: with text set, the QString fields are filled and must agree with the
    // byte forms; without it, only the byte forms are read.
    for (bool text : {true, false}) {
        QList<QByteArray> locators, iotas;
        Recorder rec;
        // Empty resolver and band callbacks are passed; o.ok() below shows the import still
        // succeeds without them.
        const ImportOutcome o = importAdif(
            "<CALL:4>G3AA <QSO_DATE:8>20240101 <TIME_ON:4>1200 " + fields + " <EOR>", rec, {}, {},
            [&](const ImportedQso &q) -> QString {
                // The byte forms are always read first, whatever the text setting.
                locators << q.bytes->locator.toByteArray();
                iotas << q.bytes->iota.toByteArray();
                if (text) { // the texts, when filled, say the same
                    // In text mode the entry is overwritten with the Latin-1 form of the text, so
                    // the same expected value checks both forms.
                    locators.last() = q.locator.toLatin1();
                    iotas.last() = q.iota.toLatin1();
                }
                return QString();
            },
            text);
        QVERIFY(o.ok());
        QCOMPARE(locators, QList<QByteArray>{locator.toLatin1()});
        QCOMPARE(iotas, QList<QByteArray>{iota.toLatin1()});
    }
}

void TestAdifReader::defaultTimeForTheRestOfTheFile()
{
    QByteArray file;
    // 50 identical records, none with TIME_ON, so each one triggers the missing-time case.
    for (int i = 0; i < 50; ++i)
        file += "<CALL:4>G3AA <QSO_DATE:8>20240101 <EOR>\n";
    Run asked = import(file, Recorder::Missing::UseDefault);
    QCOMPARE(asked.rec.timeMessages.size(), 50);
    Run once = import(file, Recorder::Missing::UseDefaultForRest);
    QCOMPARE(once.rec.timeMessages.size(), 1);
    QCOMPARE(once.qsos.size(), 50);
    // The default 11:45 still reaches the last of the 50 records after the single answer.
    QCOMPARE(once.qsos.last().heure, QTime(11, 45));
}

void TestAdifReader::badRecordStops_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<QString>("what");
    // A three-digit time such as 930 is invalid, not read as 09:30.
    QTest::newRow("three-digit time") << QByteArray("<QSO_DATE:8>20240101<TIME_ON:3>930")
                                      << "l'heure \"930\" n'est pas une heure valide";
    QTest::newRow("hour 25") << QByteArray("<QSO_DATE:8>20240101<TIME_ON:4>2500")
                             << "l'heure \"2500\" n'est pas une heure valide";
    QTest::newRow("month 13") << QByteArray("<QSO_DATE:8>20241301<TIME_ON:4>1200")
                              << "la date \"20241301\" n'est pas une date valide";
    // A 10-character date with dashes is rejected, not reformatted.
    QTest::newRow("date of another length") << QByteArray("<QSO_DATE:10>2024-01-01<TIME_ON:4>1200")
                                            << "la date \"2024-01-01\" n'est pas une date valide";
}

void TestAdifReader::badRecordStops()
{
    QFETCH(QByteArray, bad);
    QFETCH(QString, what);
    const QByteArray file = "<ADIF_VER:5>3.1.4\n<EOH>\n"
                            "<CALL:4>G3AA<QSO_DATE:8>20240101<TIME_ON:4>1200<EOR>\n"
                            "<CALL:4>G3BB<QSO_DATE:8>20240101<TIME_ON:4>1201<EOR>\n"
                            "<CALL:5>F5XYZ" + bad + "<EOR>\n"
                            "<CALL:4>G3CC<QSO_DATE:8>20240101<TIME_ON:4>1202<EOR>\n";
    Run r = import(file);
    QCOMPARE(r.outcome.status, ImportOutcome::Status::BadRecord);
    QCOMPARE(r.outcome.imported, 2);
    QCOMPARE(r.qsos.size(), 2);
    // The message gives record number, line, call and the bad value, then says the 2 earlier QSOs
    // stay in the logbook.
    QCOMPARE(r.outcome.message,
             QStringLiteral("Enregistrement n° 3 du fichier (ligne 5), indicatif [F5XYZ] : %1.\r\n"
                            "L'importation est arrêtée. 2 QSO ont été importés avant cet "
                            "enregistrement et restent dans le carnet.").arg(what));
}

void TestAdifReader::malformedInputNeverHangs_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("calls");
    // A length far beyond the data is cut at the end of the data: G3AA is still read, with no
    // hang.
    QTest::newRow("length past the end") << QByteArray("<CALL:99999999999999999999>G3AA") << QStringList{"G3AA"};
    // CALL:3 takes only "G3A"; the stray "X" before <EOR> is dropped.
    QTest::newRow("short length") << QByteArray("<CALL:3>G3AAX<EOR>") << QStringList{"G3A"};
    QTest::newRow("length not a number") << QByteArray("<CALL:x>G3AA <EOR>") << QStringList{"G3AA"};
    QTest::newRow("no length") << QByteArray("<CALL:>G3AA<EOR>") << QStringList{"G3AA"};
    // The unclosed "<CALL:4" at the end starts no second record.
    QTest::newRow("unclosed tag") << QByteArray("<CALL:4>G3AA<EOR><CALL:4") << QStringList{"G3AA"};
    QTest::newRow("lone brackets") << QByteArray("< <<>> <CALL:4>G3AA<EOR>>>") << QStringList{"G3AA"};
    // A record of unknown tags still counts as a record, with an empty call.
    QTest::newRow("unknown tags only") << QByteArray("<FOO:3>bar<EOR>") << QStringList{""};
    // The 17 bytes are "<CALL:4>" (8), "G", NUL, "AA" (4) and "<EOR>" (5); the NUL stays inside
    // the value.
    QTest::newRow("nul bytes") << QByteArray("<CALL:4>G\0AA<EOR>", 17) << QStringList{QString::fromLatin1("G\0AA", 4)};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
}

void TestAdifReader::malformedInputNeverHangs()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, calls);
    // The callsign each record reads to; the records themselves have no date.
    QStringList got;
    // The scanner is driven directly: next fills one RawRecord per call and returns false at the
    // end.
    AdifScanner scanner(file);
    RawRecord rec;
    while (scanner.next(rec))
        got << fromCp1252(rec.value(Tag::Call));
    QCOMPARE(got, calls);
    // No row carries a QSO_DATE, so the full import keeps nothing and skips every record the
    // scanner found.
    Run r = import(file);
    QVERIFY(r.qsos.isEmpty());
    QCOMPARE(r.outcome.skipped, calls.size());
}

void TestAdifReader::randomBytesNeverCrash()
{
    // Fragments of real records shuffled with noise: the reader must end every time.
    const QList<QByteArray> parts = {"<CALL:", "4>", "G3AA", "<EOR>", "<EOH>", "<QSO_DATE:8:D>",
                                     "20240101", "<TIME_ON:4>", "1200", "<", ">", ":", "9999",
                                     "\r\n", "<eof>", "hdr "};
    // A fixed seed makes each run see the same 2000 files, so a failing round reproduces.
    QRandomGenerator gen(1234);
    for (int round = 0; round < 2000; ++round) {
        QByteArray file;
        const int n = int(gen.bounded(40));
        for (int i = 0; i < n; ++i) {
            // About one piece in four is a random byte; the others are fragments. Files hold 0 to
            // 39 pieces.
            if (gen.bounded(4) == 0)
                file.append(char(gen.bounded(256)));
            else
                file.append(parts[gen.bounded(parts.size())]);
        }
        // UseDefaultForRest keeps records without time from raising a question for each one.
        Run r = import(file, Recorder::Missing::UseDefaultForRest);
        // A loose bound: no record can come from nothing. The real check is that the import
        // returns for every round.
        QVERIFY(r.outcome.imported <= file.size());
    }
}

// Files of today's loggers and web logbooks are UTF-8, lengths in bytes or in
// characters, with or without a byte-order mark; the program's own exports
// (and other Windows-1252 files) read exactly as before.
void TestAdifReader::utf8Files_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("manager");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("lost");
    const QByteArray dt = "<QSO_DATE:8>20240101<TIME_ON:4>1200";
    // QTH:12 counts bytes: the 10 letters take 12 bytes in UTF-8.
    QTest::newRow("lengths in bytes")
        << "<CALL:5>OH2BH" + dt + "<NAME:5>Pekka<QTH:12>Pet\xC3\xA4j\xC3\xA4vesi<MODE:3>SSB<EOR>"
        << "OH2BH" << "Pekka Petäjävesi" << "SSB" << 0;
    // QTH:10 counts the same value in characters, and it must still read whole.
    QTest::newRow("lengths in characters")
        << "<CALL:5>OH2BH" + dt + "<NAME:5>Pekka<QTH:10>Pet\xC3\xA4j\xC3\xA4vesi<MODE:3>SSB<EOR>"
        << "OH2BH" << "Pekka Petäjävesi" << "SSB" << 0;
    // NAME:5 in characters ends on a two-byte letter, so the value's last letter must not be cut
    // in half before the CRLF.
    QTest::newRow("characters, last letter of the value")
        << "<CALL:5>HA5XY" + dt + "<NAME:5>Tank\xC3\xB3\r\n<MODE:2>CW\r\n<EOR>\r\n"
        << "HA5XY" << "Tankó" << "CW" << 0;
    // The same character-length value, but ending the data with no <EOR> after it.
    QTest::newRow("characters, value at the end of the file")
        << "<CALL:5>HA5XY" + dt + "<MODE:2>CW<NAME:5>Tank\xC3\xB3"
        << "HA5XY" << "Tankó" << "CW" << 0;
    QTest::newRow("byte-order mark, ASCII only")
        << "\xEF\xBB\xBF<CALL:5>G4ABC" + dt + "<NAME:3>Bob<EOR>" << "G4ABC" << "Bob" << "" << 0;
    QTest::newRow("byte-order mark and header")
        << "\xEF\xBB\xBFWeb log\r\n<EOH>\r\n<CALL:5>G4ABC" + dt + "<COMMENT:10>73 \xE2\x80\x93 tnx<EOR>"
        << "G4ABC" << "73 – tnx" << "" << 0;
    QTest::newRow("slashed zero in a UTF-8 callsign")
        << "<CALL:6>F\xC3\x98" "ABC" + dt + "<EOR>" << "FØABC" << "" << "" << 0;
    // CALL and MODE hold letters their fields cannot store: each such letter becomes "?", and
    // those two values are counted as lost. NAME goes into the info text, which keeps any text.
    QTest::newRow("memo keeps any text, other fields say what they lose")
        << "<CALL:4>R\xD0\x96" "1A" + dt + "<NAME:4>\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD<MODE:3>\xD0\xA1\xD0\xA1\xD0\x91<EOR>"
        << "R?1A" << "Иван" << "???" << 2;
    // A Windows-1252 file: single bytes for the slashed zero and the accents.
    QTest::newRow("Windows-1252 export of the program")
        << "<CALL:6>F\xD8" "ABC " + dt + "<NAME:6>J\xE9r\xF4me<EOR>" << "FØABC" << "Jérôme" << "" << 0;
    // 0xFC cannot start valid UTF-8, so this one-record file is read as Windows-1252. The COMMENT
    // bytes that would pass for UTF-8 therefore come out as two characters.
    QTest::newRow("Windows-1252 bytes that could pass for UTF-8 elsewhere")
        << "<CALL:4>G3AA" + dt + "<QTH:5>M\xFCnch<COMMENT:3>\xC3\xA4x<EOR>" << "G3AA" << "Münch Ã¤x" << "" << 0;
}

void TestAdifReader::utf8Files()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, call);
    QFETCH(QString, manager);
    QFETCH(QString, mode);
    QFETCH(int, lost);
    Run r = import(file);
    QVERIFY2(r.outcome.ok(), qPrintable(r.outcome.message));
    QCOMPARE(r.qsos.size(), 1);
    QCOMPARE(r.qsos[0].indicatif, call);
    QCOMPARE(r.qsos[0].manager, manager);
    QCOMPARE(r.qsos[0].mode, mode);
    // A correct date shows that the fields after the UTF-8 values were cut at the right place.
    QCOMPARE(r.qsos[0].date, QDate(2024, 1, 1));
    QCOMPARE(r.outcome.lostValues, lost);
}

void TestAdifReader::utf8Header()
{
    // The header text is UTF-8 and comes out decoded under the fixed heading.
    Run r = import("R\xC3\xA9seau \xE2\x80\x93 log\r\n<EOH>\r\n<CALL:4>G3AA<EOR>");
    QCOMPARE(r.rec.headers, QStringList{QStringLiteral("EN-TETE DU FICHIER :\r\nRéseau – log")});
    // With no lost value there is no warning at all.
    QVERIFY(lostValuesMessage(0).isEmpty());
    QCOMPARE(lostValuesMessage(3),
             QStringLiteral("Attention : 3 valeurs de ce fichier contenaient des caractères que "
                            "les champs du carnet ne peuvent pas enregistrer (hors champ "
                            "Informations) ; ces caractères ont été remplacés par « ? »."));
    // One lost value takes the singular forms.
    QVERIFY(lostValuesMessage(1).startsWith(QStringLiteral("Attention : 1 valeur de ce fichier contenait des")));
    // The out-of-memory message says 0 and 1 in the singular, and 2 and more in the plural.
    QVERIFY(outOfMemoryMessage(1).contains(QStringLiteral("1 QSO a été importé et reste dans le carnet.")));
    QVERIFY(outOfMemoryMessage(0).contains(QStringLiteral("0 QSO a été importé et reste dans le carnet.")));
    QVERIFY(outOfMemoryMessage(2).contains(QStringLiteral("2 QSO ont été importés et restent dans le carnet.")));
}

// The count that sizes a new logbook: the <EOR> and <eor> marks, each once.
void TestAdifReader::recordCountEstimate_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("count");
    // Only the exact marks <EOR> and <eor> count, each once; mixed case does not.
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("one mark") << QByteArray("<EOR>") << 1;
    QTest::newRow("lower case") << QByteArray("<call:3>F1A<eor>\n<call:3>F1B<EOR>") << 2;
    QTest::newRow("mixed case not counted") << QByteArray("<Eor><eOR>") << 0;
    QTest::newRow("back to back") << QByteArray("<EOR><EOR><eor>") << 3;
    // A lone "<" before a mark does not hide it.
    QTest::newRow("after a lone <") << QByteArray("<<EOR>x<") << 1;
    // A mark cut off by the end of the data is not counted.
    QTest::newRow("cut at the end") << QByteArray("<EOR><EOR") << 1;
    QTest::newRow("mark at the very end") << QByteArray("abc<eor>") << 1;
    // <EOH> is not counted as a record mark.
    QTest::newRow("header mark") << QByteArray("<EOH><EOR>") << 1;
}

void TestAdifReader::recordCountEstimate()
{
    QFETCH(QByteArray, data);
    QFETCH(int, count);
    QCOMPARE(estimateRecordCount(data), qsizetype(count));
    // The same bytes anywhere in a larger buffer, with no mark after them.
    QByteArray padded = QByteArray(7, 'x') + data + QByteArray(3, '<');
    // The view covers only the row's bytes at offset 7; the count must equal the unpadded one, so
    // counting stays inside the view it is given.
    QCOMPARE(estimateRecordCount(QByteArrayView(padded).sliced(7, data.size())), qsizetype(count));
}

// Every tag the import takes into a column, in any case; near misses are other tags.
void TestAdifReader::knownTagNames()
{
    // Pairs each tag name with the id the import gives it.
    const std::pair<const char *, int> known[] = {
        {"CALL", xCall}, {"QSO_DATE", xQsoDate}, {"TIME_ON", xTimeOn}, {"BAND", xBand},
        {"FREQ", xFreq}, {"MODE", xMode}, {"RST_RCVD", xRstRcvd}, {"RST_SENT", xRstSent},
        {"QSL_RCVD", xQslRcvd}, {"QSL_SENT", xQslSent}, {"NAME", xName}, {"NOM", xNom},
        {"QTH", xQth}, {"COMMENT", xComment}, {"GRIDSQUARE", xGrid}, {"IOTA", xIota},
        {"STATE", xState}, {"DXCC", xDxcc}, {"FREQ_RX", xFreqRx}, {"SUBMODE", xSubmode},
        {"TIME_OFF", xTimeOff}, {"STATION_CALLSIGN", xStation}, {"OPERATOR", xOperator},
        {"MY_GRIDSQUARE", xMyGrid}, {"TX_PWR", xTxPwr}, {"LOTW_QSL_SENT", xLotwSent},
        {"LOTW_QSL_RCVD", xLotwRcvd}, {"LOTW_QSLSDATE", xLotwSDate}, {"LOTW_QSLRDATE", xLotwRDate},
        {"EQSL_QSL_SENT", xEqslSent}, {"EQSL_QSL_RCVD", xEqslRcvd}, {"EQSL_QSLSDATE", xEqslSDate},
        {"EQSL_QSLRDATE", xEqslRDate}, {"QSLSDATE", xQslSDate}, {"QSLRDATE", xQslRDate},
        {"QSL_VIA", xQslVia}, {"APP_TRAFILOG_MODE", xOwnMode}, {"APP_TRAFILOG_BAND", xOwnBand},
        {"APP_TRAFILOG_SUBMODE", xOwnSubmode}};
    // The table must cover all xCount ids, so an id added without a row here fails.
    QCOMPARE(int(std::size(known)), int(xCount));
    for (const auto &[name, id] : known) {
        const QByteArray upper(name);
        // Each name is tried in upper case, lower case and with only the first letter capital.
        for (const QByteArray &written : {upper, upper.toLower(), upper.left(1) + upper.mid(1).toLower()}) {
            QCOMPARE(knownTagId(written), id);
            // tagIndex gives the same id only for ids below TagCount and -1 for the others.
            QCOMPARE(tagIndex(written), id < TagCount ? id : -1);
        }
        // One letter more, one less, the last one changed: not this tag.
        QCOMPARE(knownTagId(upper + 'X'), -1);
        QCOMPARE(knownTagId(upper.chopped(1)), -1);
        QByteArray changed = upper;
        // The last letter becomes Q, or R when it already is Q, so the name always differs in one
        // letter.
        changed.back() = changed.back() == 'Q' ? 'R' : 'Q';
        QCOMPARE(knownTagId(changed), -1);
    }
    // Names close to real tags, plus "" and a single letter, are unknown.
    for (const char *other : {"APP_LOTW_MODE", "LOTW_QSLXDATE", "EQSL_QSL_SEND", "RST_SEND", "CALLSIGN",
                              "MY_GRIDSQUARF", "TIME_OF", "", "C", "STATION_CALLSIGN_INTL"})
        QCOMPARE(knownTagId(other), -1);
}

// A large file is read in two parts at once; whatever the second part meets
// (a record without time, a bad date, a record without call, the end) and
// wherever the first part stops, the import is the one read in one go: the
// same QSOs in the same order, counts, questions and messages.
void TestAdifReader::secondPartReadAtOnce_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("splitAfter"); // the part starts just after this text
    QTest::addColumn<bool>("taken");            // the part's reading counts
    // Builds one record line whose CALL length is the call's byte count; an empty call gives
    // <CALL:0>.
    auto rec = [](const char *call, const char *more = "<QSO_DATE:8>20240101 <TIME_ON:4>1200") {
        return QByteArray("<CALL:") + QByteArray::number(qstrlen(call)) + '>' + call + ' ' + more + " <EOR>\n";
    };
    // A header and three records before the split point; the tail adds three more, two of them
    // with EA8 calls.
    const QByteArray head = "hdr\n<EOH>\n" + rec("G3AA") + rec("G3BB") + rec("G3CC");
    const QByteArray tail = rec("EA8AA") + rec("EA8BB") + rec("G3DD");
    // The part starts right after G3CC's line, at the first record of the tail.
    QTest::newRow("plain") << head + tail << rec("G3CC") << true;
    // The part starts inside loose text between records.
    QTest::newRow("blanks and text between") << head + "\n  (more)\n" + tail << QByteArray("  (mo") << true;
    // The part holds every record of the file.
    QTest::newRow("at the start of the records") << head + tail << QByteArray("<EOH>\n") << true;
    // Two records in the part lack TIME_ON, so the missing-time questions must come out as in the
    // single read.
    QTest::newRow("no time in the part")
        << head + rec("EA8AA") + rec("F5NT", "<QSO_DATE:8>20240101") + rec("G3DD") + rec("F5NU", "<QSO_DATE:8>20240101")
        << rec("G3CC") << true;
    QTest::newRow("bad date in the part") << head + rec("EA8AA") + rec("F5BD", "<QSO_DATE:8>20241301 <TIME_ON:4>1200") + tail
                                          << rec("G3CC") << true;
    // The main import stops at F5BD's bad date, so the part's reading is dropped.
    QTest::newRow("bad date before the part")
        << "hdr\n<EOH>\n" + rec("G3AA") + rec("F5BD", "<QSO_DATE:8>2024 <TIME_ON:4>1200") + rec("G3CC") + tail
        << rec("G3CC") << false;
    // <EOF> ends the file before the part, so nothing read in the part may count.
    QTest::newRow("end of file before the part") << head + "<EOF>" + tail << QByteArray("<EOF>") << false;
    // An empty call and a missing date inside the part must be skipped and counted as in the
    // single read.
    QTest::newRow("records without call or date in the part")
        << head + rec("", "<QSO_DATE:8>20240101") + rec("EA8AA", "<TIME_ON:4>1200") + tail << rec("G3CC") << true;
    // A value holding "<EOR>": no record ends there, the part is not taken.
    QTest::newRow("mark inside a value")
        << head + "<CALL:4>G3EE <COMMENT:9>see <EOR> <QSO_DATE:8>20240101 <TIME_ON:4>1200 <EOR>\n" + tail
        << QByteArray("see <EOR>") << false;
    // The split falls inside the header, where a header field's value holds "<EOR>".
    QTest::newRow("inside the header") << QByteArray("hdr <X:5><EOR> <EOH>\n") + rec("G3AA") + tail
                                       << QByteArray("<X:5><EOR>") << false;
    // The STATE value cannot be stored, so the part must count a lost value just as the single
    // read does.
    QTest::newRow("UTF-8 values the fields cannot hold in the part")
        << head + rec("EA8AA", "<QSO_DATE:8>20240101 <TIME_ON:4>1200 <STATE:2>\xD0\x96\xD0\x96") + tail << rec("G3CC") << true;
}

void TestAdifReader::secondPartReadAtOnce()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, splitAfter);
    QFETCH(bool, taken);
    // indexOf returns -1 when the text is missing, which gives size-1 and makes the next check
    // fail.
    const qsizetype split = file.indexOf(splitAfter) + splitAfter.size();
    QVERIFY(split >= splitAfter.size());
    // Gives 29 to calls starting with EA8 and 0 to the rest, returning true only for EA8 calls.
    const auto resolve = [](const QString &call, ImportedQso &q) {
        q.adifCode = call.startsWith(QLatin1String("EA8")) ? 29 : 0;
        return q.adifCode != 0;
    };
    struct Result {
        QStringList calls, questions;
        ImportOutcome outcome;
        bool taken = false;
    };
    // Runs the same import either in one read or with the second part read at once on another
    // thread from split.
    auto run = [&](bool inParts) {
        Result r;
        Recorder decisions;
        // Each QSO is stored as call, code and state from its byte forms, so both runs compare as
        // text.
        const QsoAppender append = [&r](const ImportedQso &q) {
            r.calls << QString::fromLatin1(q.bytes->indicatif.toByteArray()) + '/' + QString::number(q.adifCode) + '/'
                           + QString::fromLatin1(q.bytes->wasDdfm.toByteArray());
            return QString();
        };
        QStringList partCalls;
        // Shared with the worker thread: stop asks it to end early, and read holds how far it has
        // got.
        std::atomic<bool> stop{false};
        std::atomic<qsizetype> read{0};
        PartOutcome partOutcome;
        std::thread thread;
        // Joins on every way out of the lambda; destroying a joinable std::thread would call
        // std::terminate.
        const auto join = qScopeGuard([&] {
            if (thread.joinable())
                thread.join();
        });
        ImportPart part;
        if (inParts) {
            thread = std::thread([&] {
                const QsoAppender partAppend = [&partCalls](const ImportedQso &q) {
                    partCalls << QString::fromLatin1(q.bytes->indicatif.toByteArray()) + '/'
                                     + QString::number(q.adifCode) + '/'
                                     + QString::fromLatin1(q.bytes->wasDdfm.toByteArray());
                    return QString();
                };
                // The worker reads from split with the same resolver, no band lookup, its own
                // appender, and the shared stop flag and counter.
                partOutcome = importAdifPart(file, split, resolve, {}, partAppend, false, stop, read);
            });
            // Tells the main import where the part begins and how to learn the worker's position.
            part.start = split;
            part.progress = [&] { return read.load(); };
            // Called by the main import with its decision. When the part is not taken, stop ends
            // the worker early; the join must come before partOutcome and partCalls are read.
            part.finish = [&](bool take) {
                if (!take)
                    stop = true;
                thread.join();
                // A refused part returns an empty outcome, whatever the worker produced.
                const PartOutcome p = take ? partOutcome : PartOutcome();
                if (p.usable)
                    r.calls += partCalls;
                r.taken = p.usable;
                return p;
            };
        }
        // The part pointer is passed only in parts mode; otherwise the whole file is read by this
        // call alone.
        r.outcome = importAdif(file, decisions, resolve, {}, append, false, false, nullptr, inParts ? &part : nullptr);
        r.questions = decisions.timeMessages;
        return r;
    };
    // Both runs must agree on everything the user sees, and the part must be taken exactly as the
    // row says.
    const Result whole = run(false), parts = run(true);
    QCOMPARE(parts.taken, taken);
    QCOMPARE(parts.calls, whole.calls);
    QCOMPARE(parts.questions, whole.questions);
    QCOMPARE(parts.outcome.imported, whole.outcome.imported);
    QCOMPARE(parts.outcome.skipped, whole.outcome.skipped);
    QCOMPARE(parts.outcome.lostValues, whole.outcome.lostValues);
    QCOMPARE(int(parts.outcome.status), int(whole.outcome.status));
    QCOMPARE(parts.outcome.message, whole.outcome.message);
}

QTEST_GUILESS_MAIN(TestAdifReader)
#include "test_adifreader.moc"
