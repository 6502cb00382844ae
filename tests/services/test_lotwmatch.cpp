// LoTW report reading and matching against a small 9.7 logbook: each case is
// one confirmation record put into a report shaped like LoTW's, and what it
// must match (or why not, and the closest QSO).
#include "services/lotwmatch.h"

#include "common/adiffield.h"
#include "logbook/qsorecord.h"
#include "support/daynumbers.h"

#include <QTest>

using namespace trafi;
using trafi::testing::adifField;

namespace {

// A report as LoTW writes it: status text, the APP_LoTW_* header fields, then records.
QByteArray report(const QList<QByteArray> &records, const QByteArray &lastQsl = "2026-12-10 14:22:05")
{
    QByteArray out = "ARRL Logbook of the World Status Report\n"
                     "Generated at 2026-12-13 10:00:00\n"
                     "for F5XYZ\n"
                     "Query:\n    QSL ONLY: YES\n  QSL RX SINCE: 2026-11-01 00:00:00 (user supplied value)\n\n"
                     + adifField("PROGRAMID", "LoTW") + "\n";
    // An empty lastQsl leaves APP_LoTW_LASTQSL out entirely, which lastQslOnlyMovesForward uses to
    // build a report without one; it also moves every record up one line.
    if (!lastQsl.isEmpty())
        out += adifField("APP_LoTW_LASTQSL", lastQsl) + "\n";
    // NUMREC is the count of records passed in, whatever they hold, so a report with seven
    // records, only two of them usable, still declares 7.
    out += adifField("APP_LoTW_NUMREC", QByteArray::number(records.size())) + "\n\n<eoh>\n\n";
    // Records carry their own trailing newlines from confirmation, and each is closed by <eor> and
    // a blank line.
    for (const QByteArray &r : records)
        out += r + "\n<eor>\n\n";
    // A report cut short lacks both <eoh> and this closing tag, as in the "cut before the end of
    // header" case of refusesWhatIsNoReport_data.
    return out + "<APP_LoTW_EOF>\n";
}

// A confirmation record; the band, mode and time change per case.
QByteArray confirmation(const QByteArray &call, const QByteArray &band, const QByteArray &mode,
                        const QByteArray &date, const QByteArray &time, const QByteArray &more = {})
{
    // The extra fields in `more` are joined with no newline, so they share a line with the
    // timestamp and the record's line count stays the same. QSLRDATE and APP_LoTW_RXQSL both give
    // 2026-12-10, the date later expected in qslDate and LotwDateRec. QSL_RCVD is the field that a
    // test swaps to N to get a record that is not a confirmation.
    QByteArray r = adifField("APP_LoTW_OWNCALL", "F5XYZ") + '\n' + adifField("STATION_CALLSIGN", "F5XYZ") + '\n'
        + adifField("CALL", call) + '\n' + adifField("BAND", band) + '\n' + adifField("MODE", mode) + '\n' + more
        + adifField("APP_LoTW_QSO_TIMESTAMP", "2026-11-01T10:00:00Z") + '\n' + adifField("QSO_DATE", date, "D") + '\n'
        + adifField("TIME_ON", time) + '\n' + adifField("QSL_RCVD", "Y") + '\n' + adifField("QSLRDATE", "20261210", "D")
        + '\n' + adifField("APP_LoTW_RXQSL", "2026-12-10 14:22:05") + '\n' + adifField("DXCC", "227") + '\n';
    return r;
}

// One logbook row as literals. extra holds raw ADIF text and defaults to an empty string, so
// `*q.extra` can test it with no null check.
struct Qso {
    const char *call, *band, *mode;
    QDate date;
    QTime time;
    const char *extra = "";
};

// The logbook of every case; the rows are referred to by their position.
const QList<Qso> &logbook()
{
    // Built once and returned by reference. Rows are arranged so that neighbours differ in one
    // respect: 0 and 1 by mode, 10 minutes apart; 4 and 5 only by 20 minutes; 6 and 7 by the
    // satellite fields and 5 minutes.
    static const QList<Qso> qsos{
        {"F6ABC", "20m", "SSB", QDate(2026, 11, 1), QTime(10, 0)},            // 0
        {"F6ABC", "20m", "CW", QDate(2026, 11, 1), QTime(10, 10)},            // 1
        {"F6ABC", "40m", "SSB", QDate(2026, 11, 2), QTime(18, 0)},            // 2
        {"DL1\xC3\x98XY", "15m", "FT8", QDate(2026, 11, 3), QTime(12, 0)},    // 3: typed with a slashed zero
        {"G4AAA", "20m", "RTTY", QDate(2026, 11, 4), QTime(9, 0)},            // 4
        {"G4AAA", "20m", "RTTY", QDate(2026, 11, 4), QTime(9, 20)},           // 5
        {"EA3ZZ", "2m", "FM", QDate(2026, 11, 5), QTime(20, 0), "<PROP_MODE:3>SAT\n<SAT_NAME:5>SO-50\n"}, // 6
        {"EA3ZZ", "2m", "FM", QDate(2026, 11, 5), QTime(20, 5)},              // 7
        {"OH2BH", "10m", "CW", QDate(2026, 11, 6), QTime(23, 50)},            // 8
        {"JA1XX", "20m", "USB", QDate(2026, 11, 7), QTime(8, 0)},             // 9
    };
    return qsos;
}

// Builds a table with the field definitions of the given layout and appends the rows in list
// order, so a table row index equals the position in logbook().
TableData makeLogbook(LogbookLayout layout)
{
    TableData t;
    t.setFields(logbookFieldDefs(LogbookMaker::Trafilog, layout));
    int n = 0;
    for (const Qso &q : logbook()) {
        const int row = t.appendRow();
        // NmrQso counts from 1 while rows count from 0, so row 0 gets number 1.
        t.setAsInteger(row, QsoField::NmrQso, ++n);
        t.setAsString(row, QsoField::Indicatif, QString::fromUtf8(q.call));
        // Date and time are stored as day counts from daynumbers, and LotwDateRec is read back the
        // same way through daysToDate.
        t.setAsFloat(row, QsoField::Date, dateToDays(q.date));
        t.setAsFloat(row, QsoField::Heure, timeToDays(q.time));
        t.setAsString(row, QsoField::Bande, QString::fromLatin1(q.band));
        t.setAsString(row, QsoField::Mode, QString::fromLatin1(q.mode));
        // AdifExtra is written only for V97, so in a V96a table row 6 carries no satellite fields.
        if (layout == LogbookLayout::V97 && *q.extra)
            t.setAsString(row, QsoField::AdifExtra, QString::fromLatin1(q.extra));
    }
    return t;
}

// Differs from the -1 that the row column uses for "no closest QSO".
constexpr int kNone = -2; // a match expected, no reason

} // namespace

// Each private slot is a Qt Test case, and a slot ending in _data supplies the rows for the slot
// of the same name.
class TestLotwMatch : public QObject {
    Q_OBJECT
private slots:
    void matching_data();
    void matching();
    void readsTheHeaderAndSkipsWhatIsNotAConfirmation();
    void refusesWhatIsNoReport_data();
    void refusesWhatIsNoReport();
    void appliesOnlyCertainMatches();
    void oldLogbookIsLeftAlone();
    void lastQslOnlyMovesForward();
};

void TestLotwMatch::matching_data()
{
    // Each row holds one record, the logbook row expected as match or as closest QSO, the miss
    // kind and the exact French text of the miss.
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("row");        // matched row, or the closest QSO (-1: none)
    QTest::addColumn<int>("why");        // kNone for a match, else a LotwMiss
    QTest::addColumn<QString>("reason");

    // Casts the enum to int so it fits the int column.
    const auto miss = [](LotwMiss m) { return int(m); };
    // At 10:03 SSB, row 0 (10:00 SSB) is 3 minutes off and row 1 is CW, so only row 0 is taken.
    QTest::newRow("same mode, CW QSO a few minutes away not taken")
        << confirmation("F6ABC", "20M", "SSB", "20261101", "100300") << 0 << kNone << QString();
    QTest::newRow("logged SSB, confirmed USB (PHONE)")
        << confirmation("F6ABC", "20M", "SSB", "20261101", "1005",
                        adifField("SUBMODE", "USB") + adifField("APP_LoTW_MODEGROUP", "PHONE"))
        << 0 << kNone << QString();
    QTest::newRow("logged SSB, confirmed AM: same group")
        << confirmation("F6ABC", "40M", "AM", "20261102", "1810", adifField("APP_LoTW_MODEGROUP", "PHONE"))
        << 2 << kNone << QString();
    QTest::newRow("logged USB, confirmed SSB")
        << confirmation("JA1XX", "20M", "SSB", "20261107", "0800") << 9 << kNone << QString();
    // Record 2026-11-07 00:19 against row 8 at 2026-11-06 23:50: 10 minutes to midnight plus 19
    // gives 29, so date and time must be combined before comparing.
    QTest::newRow("29 minutes, over midnight")
        << confirmation("OH2BH", "10M", "CW", "20261107", "0019") << 8 << kNone << QString();
    // 23:19 against 23:50 is 31 minutes, refused with row 8 given as closest; together with the
    // case above, the limit lies between 29 and 31 minutes.
    QTest::newRow("31 minutes")
        << confirmation("OH2BH", "10M", "CW", "20261106", "2319") << 8 << miss(LotwMiss::TimeDifference)
        << QStringLiteral("écart d'heure de 31 min");
    // A call written with a plain zero must find row 3.
    QTest::newRow("logged with a slashed zero")
        << confirmation("DL10XY", "15M", "FT8", "20261103", "1203") << 3 << kNone << QString();
    // 09:10 is 10 minutes from both row 4 (09:00) and row 5 (09:20); with a tie nothing is applied
    // and the first row, 4, is reported as closest.
    QTest::newRow("two QSOs fit")
        << confirmation("G4AAA", "20M", "RTTY", "20261104", "0910") << 4 << miss(LotwMiss::Several)
        << QStringLiteral("2 QSO correspondent");
    // An unknown band still reports row 0 as the closest QSO.
    QTest::newRow("a band the program does not know")
        << confirmation("F6ABC", "8M", "SSB", "20261101", "1000") << 0 << miss(LotwMiss::UnknownBand)
        << QStringLiteral("bande inconnue du programme");
    // No row has this call, so no closest row exists (-1).
    QTest::newRow("call not in the logbook")
        << confirmation("K1ABC", "20M", "SSB", "20261101", "1000") << -1 << miss(LotwMiss::NoCall)
        << QStringLiteral("indicatif absent du journal");
    QTest::newRow("other band")
        << confirmation("OH2BH", "20M", "CW", "20261106", "2350") << 8 << miss(LotwMiss::OtherBand)
        << QStringLiteral("autre bande");
    // A different mode group is refused even when band, call and minute all agree.
    QTest::newRow("other mode, even at the same minute")
        << confirmation("OH2BH", "10M", "FT8", "20261106", "2350", adifField("APP_LoTW_MODEGROUP", "DATA")) << 8
        << miss(LotwMiss::OtherMode) << QStringLiteral("autre mode");
    // Both row 6 (20:00) and row 7 (20:05) lie within minutes; the satellite fields pick row 6.
    QTest::newRow("satellite QSO by its name, the terrestrial one 2 min off not taken")
        << confirmation("EA3ZZ", "2M", "FM", "20261105", "2002",
                        adifField("PROP_MODE", "SAT") + adifField("SAT_NAME", "SO-50"))
        << 6 << kNone << QString();
    // Without satellite fields, row 7 at 3 minutes is taken over row 6 at 2 minutes.
    QTest::newRow("terrestrial QSO, the satellite one not taken")
        << confirmation("EA3ZZ", "2M", "FM", "20261105", "2002") << 7 << kNone << QString();
    // At the exact minute of row 6, a different SAT_NAME is still refused.
    QTest::newRow("another satellite")
        << confirmation("EA3ZZ", "2M", "FM", "20261105", "2000",
                        adifField("PROP_MODE", "SAT") + adifField("SAT_NAME", "AO-91"))
        << 6 << miss(LotwMiss::Satellite) << QStringLiteral("satellite différent");
}

// Each record must read cleanly and yield exactly one match or exactly one miss, never both.
void TestLotwMatch::matching()
{
    QFETCH(QByteArray, record);
    QFETCH(int, row);
    QFETCH(int, why);
    QFETCH(QString, reason);

    const LotwReport r = readLotwReport(report({record}));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.join('\n')));
    QCOMPARE(r.confirmations.size(), 1);

    const TableData t = makeLogbook(LogbookLayout::V97);
    // The matcher is built on the table and given every confirmation at once.
    const LotwMatchResult result = LotwMatcher(t).match(r.confirmations);
    if (why == kNone) {
        QCOMPARE(result.unmatched.size(), 0);
        QCOMPARE(result.matches.size(), 1);
        QCOMPARE(result.matches[0].row, row);
    } else {
        QCOMPARE(result.matches.size(), 0);
        QCOMPARE(result.unmatched.size(), 1);
        QCOMPARE(int(result.unmatched[0].why), why);
        QCOMPARE(result.unmatched[0].closestRow, row);
        QCOMPARE(result.unmatched[0].text(), reason);
    }
}

// Seven records: 1 valid, 2 without CALL, 3 with a dashed date, 4 with time "9h00", 5 not
// received, 6 with an empty band, 7 in lower case.
void TestLotwMatch::readsTheHeaderAndSkipsWhatIsNotAConfirmation()
{
    QByteArray notYet = confirmation("F6ABC", "20M", "SSB", "20261101", "1000");
    // Works because adifField gives the same bytes for the same arguments as inside confirmation.
    notYet.replace(adifField("QSL_RCVD", "Y"), adifField("QSL_RCVD", "N"));
    const QByteArray bytes = report({
        confirmation("F6ABC", "20M", "SSB", "20261101", "1000"),
        adifField("BAND", "20M") + adifField("MODE", "CW") + adifField("QSO_DATE", "20261101")
            + adifField("QSL_RCVD", "Y"),
        confirmation("G4AAA", "20M", "RTTY", "2026-11-04", "0900"),
        confirmation("G4AAA", "20M", "RTTY", "20261104", "9h00"),
        notYet,
        confirmation("F6ABC", "", "SSB", "20261101", "1000"),
        confirmation("f6abc", "20m", "cw", "20261101", "1010"),
    });
    const LotwReport r = readLotwReport(bytes);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.lastQsl, QStringLiteral("2026-12-10 14:22:05"));
    QCOMPARE(r.numRec, 7);
    // Problems come in record order 2, 3, 4, 6; record 5 is skipped without a problem.
    QCOMPARE(r.problems.size(), 4);
    // Each problem names its record number and its line.
    QVERIFY2(r.problems[0].startsWith(u"Enregistrement 2 (ligne ") && r.problems[0].contains(u"sans indicatif"),
             qPrintable(r.problems[0]));
    QVERIFY2(r.problems[1].contains(u"sans date valable (« 2026-11-04 »)"), qPrintable(r.problems[1]));
    QVERIFY2(r.problems[2].contains(u"sans heure valable (« 9h00 »)"), qPrintable(r.problems[2]));
    QVERIFY2(r.problems[3].contains(u"sans bande"), qPrintable(r.problems[3]));

    QCOMPARE(r.confirmations.size(), 2);
    QCOMPARE(r.confirmations[0].line, 14); // the first record, after the 13 lines of the header
    const LotwConfirmation &c = r.confirmations[1];
    // Call and mode given as "f6abc" and "cw" come back in upper case.
    QCOMPARE(c.call, QStringLiteral("F6ABC"));
    QCOMPARE(c.band, QStringLiteral("20m"));
    QCOMPARE(c.mode, QStringLiteral("CW"));
    QCOMPARE(c.stationCall, QStringLiteral("F5XYZ"));
    QCOMPARE(c.qsoDate, QDate(2026, 11, 1));
    QCOMPARE(c.timeOn, QTime(10, 10));
    QCOMPARE(c.qslDate, QDate(2026, 12, 10));
    // ordinal is the record's position in the whole report (7), not its index among confirmations
    // (1).
    QCOMPARE(c.ordinal, 7);

    const TableData t = makeLogbook(LogbookLayout::V97);
    const LotwMatchResult result = LotwMatcher(t).match(r.confirmations);
    // Record 1 matches row 0 and the lower-case record 7 matches row 1 (CW, 10:10).
    QCOMPARE(result.matches.size(), 2);
    QCOMPARE(result.matches[0].row, 0);
    QCOMPARE(result.matches[1].row, 1);
}

void TestLotwMatch::refusesWhatIsNoReport_data()
{
    // Each row is a response that is no report and the text the error must start with.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("start");

    // The two HTML cases must get different messages: a page with a password form counts as a
    // refused login, any other as a web page.
    QTest::newRow("login refused")
        << QByteArray("<!DOCTYPE html>\n<html><head><title>Logbook of the World</title></head><body>"
                      "<form method=post><p>Username/password incorrect</p>"
                      "<input type=password name=password></form></body></html>\n")
        << QStringLiteral("LoTW a refusé la connexion");
    QTest::newRow("portal page")
        << QByteArray("\r\n  <HTML><BODY><H1>Service unavailable</H1></BODY></HTML>")
        << QStringLiteral("La réponse reçue est une page web");
    // Whitespace and line ends alone count as empty.
    QTest::newRow("empty") << QByteArray(" \r\n") << QStringLiteral("La réponse de LoTW est vide");
    QTest::newRow("cut before the end of header")
        << QByteArray("ARRL Logbook of the World Status Report\n<APP_LoTW_LASTQSL:19>2026-12-10 14:22:05\n")
        << QStringLiteral("Le fichier LoTW est incomplet");
    QTest::newRow("plain text") << QByteArray("Service temporarily unavailable, try again later.\n")
                                << QStringLiteral("Ce fichier n'est pas un rapport LoTW");
}

// On every refused response there are no confirmations and the stored last-QSL stamp stays where
// it was.
void TestLotwMatch::refusesWhatIsNoReport()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, start);
    const LotwReport r = readLotwReport(bytes);
    QVERIFY2(r.error.startsWith(start), qPrintable(r.error));
    QVERIFY(r.confirmations.isEmpty());
    QCOMPARE(nextLotwLastQsl(QStringLiteral("2026-11-01 00:00:00"), r), QStringLiteral("2026-11-01 00:00:00"));
}

// Of four confirmations only the first matches; the three misses (a tie, 31 minutes, an unknown
// band) must leave their closest rows untouched.
void TestLotwMatch::appliesOnlyCertainMatches()
{
    const LotwReport r = readLotwReport(report({
        confirmation("F6ABC", "20M", "SSB", "20261101", "1005", adifField("SUBMODE", "USB")),
        confirmation("G4AAA", "20M", "RTTY", "20261104", "0910"),     // two fit
        confirmation("OH2BH", "10M", "CW", "20261106", "2319"),       // 31 minutes
        confirmation("F6ABC", "8M", "SSB", "20261101", "1000"),       // unknown band
    }));
    TableData t = makeLogbook(LogbookLayout::V97);
    const LotwMatchResult result = LotwMatcher(t).match(r.confirmations);
    QCOMPARE(result.matches.size(), 1);
    QCOMPARE(result.unmatched.size(), 3);

    // Returns the count of rows changed.
    QCOMPARE(applyLotwMatches(t, r, result), 1);
    // Only row 0 gets LotwRec "Y", a date and rsModified; rows 4 and 8, reported as closest, stay
    // rsUnchanged.
    for (int row = 0; row < t.rowCount(); ++row) {
        const bool matched = row == 0;
        QCOMPARE(t.asString(row, QsoField::LotwRec), matched ? QStringLiteral("Y") : QString());
        QCOMPARE(t.isNull(row, QsoField::LotwDateRec), !matched);
        QCOMPARE(t.status(row), matched ? rsModified : rsUnchanged);
    }
    QCOMPARE(daysToDate(t.asFloat(0, QsoField::LotwDateRec)), QDate(2026, 12, 10));
    // The same report again changes nothing.
    QCOMPARE(applyLotwMatches(t, r, result), 0);
}

// In a V96a table matching still finds row 0, but applying returns -1, and the field count must
// still equal QsoField::Count with row 0 unchanged.
void TestLotwMatch::oldLogbookIsLeftAlone()
{
    const LotwReport r = readLotwReport(report({confirmation("F6ABC", "20M", "SSB", "20261101", "1000")}));
    TableData t = makeLogbook(LogbookLayout::V96a);
    const LotwMatchResult result = LotwMatcher(t).match(r.confirmations);
    QCOMPARE(result.matches.size(), 1);
    QCOMPARE(applyLotwMatches(t, r, result), -1);
    QCOMPARE(t.fieldCount(), int(QsoField::Count));
    QCOMPARE(t.status(0), rsUnchanged);
}

// The result is the later of the stored stamp and the report's LASTQSL: an empty stored value
// takes the report's, a later stored one is kept, and a report without LASTQSL keeps the stored
// one.
void TestLotwMatch::lastQslOnlyMovesForward()
{
    const LotwReport r = readLotwReport(report({}, "2026-12-10 14:22:05"));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(nextLotwLastQsl(QString(), r), QStringLiteral("2026-12-10 14:22:05"));
    QCOMPARE(nextLotwLastQsl(QStringLiteral("2026-12-01 00:00:00"), r), QStringLiteral("2026-12-10 14:22:05"));
    QCOMPARE(nextLotwLastQsl(QStringLiteral("2026-12-11 08:00:00"), r), QStringLiteral("2026-12-11 08:00:00"));
    const LotwReport none = readLotwReport(report({}, {}));
    QCOMPARE(nextLotwLastQsl(QStringLiteral("2026-12-01 00:00:00"), none), QStringLiteral("2026-12-01 00:00:00"));
}

// Builds a main that runs the tests without a GUI application; the .moc include below is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestLotwMatch)
#include "test_lotwmatch.moc"
