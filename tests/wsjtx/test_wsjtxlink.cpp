// The WSJT-X link without windows: datagrams built after the published
// message layout go over real UDP on 127.0.0.1 into a logbook.
#include "linkfixture.h"
#include "wsjtxsender.h"

#include "wsjtx/workedindex.h"
#include "wsjtx/wsjtxmessages.h"
#include "logbook/qsoextra.h"
#include "logbook/qsologged.h"

#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace trafi;
using namespace trafi::wsjtx;
using namespace wsjtxtest;

namespace {

// Fixed UTC start used by every QSO that ft8 builds; the logbook keeps the minute (14:05), and the
// end time 75 s later is stored as 14:06:45.
const QDateTime kOn(QDate(2024, 6, 15), QTime(14, 5, 30), Qt::UTC);

// Fills every field of a QSO Logged message. The default 14075512 Hz falls on 20m. The sent report
// -10 becomes Rst_lui and the received +03 Rst_moi, and the name and comments are joined into
// Manager as "Bob tnx QSO".
Logged ft8(const QString &call, const QString &grid = QStringLiteral("FN42ab"), quint64 hz = 14075512)
{
    Logged q;
    q.on = kOn;
    q.off = kOn.addSecs(75);
    q.dxCall = call;
    q.dxGrid = grid;
    q.txFrequency = hz;
    q.mode = QStringLiteral("FT8");
    q.reportSent = QStringLiteral("-10");
    q.reportReceived = QStringLiteral("+03");
    q.txPower = QStringLiteral("50");
    q.comments = QStringLiteral("tnx QSO");
    q.name = QStringLiteral("Bob");
    q.operatorCall = QStringLiteral("F5XYZ");
    q.myCall = QStringLiteral("F5XYZ");
    q.myGrid = QStringLiteral("JN18eu");
    return q;
}

using Datagrams = QList<QByteArray>;
using Records = QList<QStringList>; // Indicatif, Date, Heure, Bande, Mode, Rst_lui, Rst_moi, Pays_dxcc, Zone_CQ, Locator, Manager, AdifCode

// Field names in the same order as each Records row; qsosReachTheLogbookFieldByField compares
// field kColumns[c] with column c.
const char *const kColumns[] = {"Indicatif", "Date", "Heure", "Bande", "Mode", "Rst_lui",
                                "Rst_moi", "Pays_dxcc", "Zone_CQ", "Locator", "Manager", "AdifCode"};

} // namespace

// The slots are declared here and defined below; each _data slot feeds the slot of the same name.
class TestWsjtxLink : public QObject {
    Q_OBJECT
private slots:
    void decodesEveryUsedType_data();
    void decodesEveryUsedType();
    void badDatagramsAreRefusedWithALine_data();
    void badDatagramsAreRefusedWithALine();
    void everyTruncationIsRefused();
    void qsosReachTheLogbookFieldByField_data();
    void qsosReachTheLogbookFieldByField();
    void extendedRecordKeepsEverything();
    void failedChecksWaitInTheListOnDisk_data();
    void failedChecksWaitInTheListOnDisk();
    void unreadableListIsSetAside();
    void burstOnALargeLogbookLosesNothing();
    void floodOfGarbageKeepsTheLinkAlive();
    void forwardsEveryDatagramUnchanged();
    void multicastOnLoopback();
    void busyPortIsReported();
    void decodedCallsign_data();
    void decodedCallsign();
    void workedStatus_data();
    void workedStatus();
    void highlightFollowsThePublishedLayout();
};

// Each decode check runs once with schema 2 and once with schema 3.
void TestWsjtxLink::decodesEveryUsedType_data()
{
    QTest::addColumn<quint32>("schema");
    for (quint32 s : {2u, 3u})
        QTest::addRow("schema %u", s) << s;
}

void TestWsjtxLink::decodesEveryUsedType()
{
    QFETCH(quint32, schema);
    // The heartbeat helper fills in maximum schema 3 and version 2.6.1 whatever the row's schema.
    const DecodeResult hb = decodeMessage(heartbeat(schema, QStringLiteral("JTDX")));
    QVERIFY(hb.ok);
    QCOMPARE(hb.message.type, MessageType::Heartbeat);
    QCOMPARE(hb.message.id, QStringLiteral("JTDX"));
    QCOMPARE(hb.message.heartbeat.maxSchema, 3u);
    QCOMPARE(hb.message.heartbeat.version, QStringLiteral("2.6.1"));

    const DecodeResult st = decodeMessage(
        status(schema, QStringLiteral("WSJT-X"), 14074000, QStringLiteral("FT4"), QStringLiteral("K1ABC"), true));
    QVERIFY(st.ok);
    QCOMPARE(st.message.status.dialFrequency, quint64(14074000));
    QCOMPARE(st.message.status.mode, QStringLiteral("FT4"));
    QCOMPARE(st.message.status.dxCall, QStringLiteral("K1ABC"));
    QVERIFY(st.message.status.transmitting);
    // The grid JN18 is filled in by the status helper, not passed by the test.
    QCOMPARE(st.message.status.deGrid, QStringLiteral("JN18"));

    const Logged q = ft8(QStringLiteral("K1ABC"));
    const DecodeResult lg = decodeMessage(qsoLogged(schema, q));
    QVERIFY2(lg.ok, qPrintable(lg.error));
    QCOMPARE(lg.message.qso.on, kOn);
    QCOMPARE(lg.message.qso.off, kOn.addSecs(75));
    QCOMPARE(lg.message.qso.txFrequency, quint64(14075512));
    QCOMPARE(lg.message.qso.myGrid, QStringLiteral("JN18eu"));
    // The WSJT-X form marks its times as UTC.
    QVERIFY(!lg.message.qso.localTimeSpec);

    // JTDX: shorter, and its UTC values are marked local: they stay as sent.
    const DecodeResult jt = decodeMessage(qsoLogged(schema, q, Form::Jtdx));
    QVERIFY2(jt.ok, qPrintable(jt.error));
    QCOMPARE(jt.message.qso.on, kOn);
    QVERIFY(jt.message.qso.localTimeSpec);
    QVERIFY(jt.message.qso.myCall.isEmpty());

    const DecodeResult ad = decodeMessage(loggedAdif(schema, QStringLiteral("WSJT-X"), "<call:5>K1ABC <eor>"));
    QVERIFY(ad.ok);
    QCOMPARE(ad.message.adif, QByteArray("<call:5>K1ABC <eor>"));

    // Unknown types and fields added after the known ones are skipped.
    wsjtxtest::Message unknown(schema, 99, QStringLiteral("WSJT-X"));
    unknown << quint32(7);
    QVERIFY(decodeMessage(unknown.bytes()).ok);
    QVERIFY(decodeMessage(unknown.bytes()).ignored);
    // Forty extra bytes after a complete QSO Logged are skipped.
    QVERIFY(decodeMessage(qsoLogged(schema, q) + QByteArray(40, '\x07')).ok);
    QCOMPARE(decodeMessage(close(schema, QStringLiteral("WSJT-X"))).message.type, MessageType::Close);
}

void TestWsjtxLink::badDatagramsAreRefusedWithALine_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("line");
    // Each broken datagram is derived from one valid QSO Logged.
    const QByteArray good = qsoLogged(2, ft8(QStringLiteral("K1ABC")));
    QByteArray wrongMagic = good;
    // Zeroing the first byte breaks the magic number.
    wrongMagic[0] = '\x00';
    // Keeps the first 12 bytes and then declares a string length far beyond the end of the
    // datagram.
    QByteArray huge = good.left(12) + QByteArray::fromHex("fffffff0") + "WSJT-X";
    QByteArray schema99 = good;
    // Byte 7 is the low byte of the big-endian schema number, so the schema reads 99.
    schema99[7] = char(99);
    QByteArray garbage(65000, '\0'); // as large as a UDP datagram goes
    // Filled with a fixed, repeatable byte pattern instead of random data, so a failure can be
    // replayed.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) >> 3);
    // A year the decoder must refuse with "date du QSO invalide". When QDate cannot hold year 0,
    // the date is built from a Julian day number.
    Logged year0 = ft8(QStringLiteral("K1ABC"));
    year0.on = year0.off = QDateTime(QDate(0, 1, 1).isValid() ? QDate(0, 1, 1) : QDate::fromJulianDay(1721060),
                                     QTime(12, 0), Qt::UTC);
    wsjtxtest::Message zone(3, 5, QStringLiteral("WSJT-X"));
    // A type 5 message whose first date-time is given with a time-zone spec and a zone name, which
    // the decoder refuses.
    zone << qint64(2460000) << quint32(0) << quint8(3) << QStringLiteral("Europe/Paris");

    // Each row's line is a substring that the log line for the refusal must contain.
    QTest::newRow("truncated") << good.left(good.size() / 2) << "tronqué";
    QTest::newRow("too short") << good.left(6) << "trop court";
    QTest::newRow("wrong magic") << wrongMagic << "pas un message WSJT-X";
    QTest::newRow("length 0xFFFFFFF0") << huge << "tronqué";
    QTest::newRow("64 KB of garbage") << garbage << "pas un message WSJT-X";
    QTest::newRow("schema 99") << schema99 << "schéma 99";
    QTest::newRow("year 0") << qsoLogged(2, year0) << "date du QSO invalide";
    QTest::newRow("time zone") << zone.bytes() << "date ou heure invalide";
    QTest::newRow("ADIF without a call") << loggedAdif(2, QStringLiteral("WSJT-X"), "<EOH><mode:3>FT8<eor>")
                                         << "sans indicatif";
    // The ADIF field declares 4000 characters but the text is much shorter.
    QTest::newRow("ADIF length past the end")
        << loggedAdif(2, QStringLiteral("WSJT-X"), "<call:4000>K1ABC<eor>") << "longueur";
}

void TestWsjtxLink::badDatagramsAreRefusedWithALine()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QString, line);
    Link link;
    Sender tx(link.rx.boundPort());
    // The broken datagram is followed by a good QSO, to show that the refusal does not stall the
    // receiver.
    tx.send(datagram);
    tx.send(qsoLogged(2, ft8(QStringLiteral("K1ABC"))));
    // handled counts refused datagrams as well as logged ones.
    QTRY_COMPARE(link.rx.handled(), 2);
    QVERIFY2(link.lines().contains(line), qPrintable(link.lines()));
    // Refused datagrams are logged with the sender's address; the two ADIF rows' lines do not
    // carry it.
    QVERIFY2(link.lines().contains(QStringLiteral("127.0.0.1")) || line == u"sans indicatif"
                 || line == u"longueur",
             qPrintable(link.lines()));
    // Nothing half-written; the good QSO after it is logged.
    QCOMPARE(link.table.RecordCount(), 1);
    // A refused datagram is dropped, not queued for checking.
    QCOMPARE(link.pending.count(), 0);
}

void TestWsjtxLink::everyTruncationIsRefused()
{
    // Cut anywhere inside the fields every sender has: refused, never logged.
    const QByteArray good = qsoLogged(3, ft8(QStringLiteral("K1ABC")));
    // Every cut length from 0 up to this bound is tried: the JTDX form's size less 13 bytes.
    const int mandatory = int(qsoLogged(3, ft8(QStringLiteral("K1ABC")), Form::Jtdx).size()) - 13;
    for (int n = 0; n < mandatory; ++n) {
        const DecodeResult r = decodeMessage(good.left(n));
        // A cut may decode as something ignored or as another type; only a QSO Logged accepted
        // from a cut datagram fails the test.
        if (r.ok && !r.ignored && r.message.type == MessageType::QsoLogged)
            QFAIL(qPrintable(QStringLiteral("a QSO Logged cut at %1 bytes was accepted").arg(n)));
    }
}

void TestWsjtxLink::qsosReachTheLogbookFieldByField_data()
{
    QTest::addColumn<Datagrams>("datagrams");
    QTest::addColumn<Records>("records");
    const Logged k = ft8(QStringLiteral("K1ABC"));
    // The same QSO as ADIF, for the rows that send both forms.
    const QByteArray adifK = adifOf(k, QStringLiteral("FT8"), QString());
    // 14075512 Hz gives 20m, the K prefix gives Etats-Unis with CQ zone 05 and code 291, and
    // 14:05:30 is stored as 14:05.
    const Records kRecord{{"K1ABC", "15/06/2024", "14:05", "20m", "FT8", "-10", "+03", "Etats-Unis", "05", "FN42ab",
                           "Bob tnx QSO", "291"}};

    QTest::newRow("schema 2") << Datagrams{heartbeat(2), qsoLogged(2, k)} << kRecord;
    QTest::newRow("schema 3") << Datagrams{heartbeat(3), qsoLogged(3, k)} << kRecord;
    // The same QSO sent as type 5 and then as type 12 ADIF is logged once, and the reverse order
    // also gives one record.
    QTest::newRow("type 5 then 12: once") << Datagrams{qsoLogged(3, k), loggedAdif(3, k.id, adifK)} << kRecord;
    QTest::newRow("type 12 then 5: once") << Datagrams{loggedAdif(2, k.id, adifK), qsoLogged(2, k)} << kRecord;
    // The ADIF message alone is enough to log the QSO.
    QTest::newRow("type 12 alone") << Datagrams{loggedAdif(3, k.id, adifK)} << kRecord;

    Logged j = ft8(QStringLiteral("JA1XYZ"), QStringLiteral("PM95"), 7075900);
    j.id = QStringLiteral("JTDX");
    j.name.clear();
    j.comments.clear();
    // 7075900 Hz gives 40m, the four-character grid is kept as sent, and with no name or comments
    // Manager is empty.
    QTest::newRow("JTDX form, 4-character grid")
        << Datagrams{qsoLogged(2, j, Form::Jtdx)}
        << Records{{"JA1XYZ", "15/06/2024", "14:05", "40m", "FT8", "-10", "+03", "Japon", "25", "PM95", "", "339"}};

    Logged empty = ft8(QStringLiteral("DL2ABC"), QString(), 14075000);
    empty.name = QStringLiteral("");
    empty.comments = QString();
    empty.txPower = QString();
    empty.operatorCall = QString();
    empty.myGrid = QString();
    // An empty name, null strings and no grid give empty Locator and Manager fields instead of a
    // refusal.
    QTest::newRow("empty name, null strings")
        << Datagrams{qsoLogged(3, empty)}
        << Records{{"DL2ABC", "15/06/2024", "14:05", "20m", "FT8", "-10", "+03", "Allemagne", "14", "", "", "230"}};

    Logged ft4 = ft8(QStringLiteral("PJ4/K1ABC"), QStringLiteral("FK52"), 21141000);
    ft4.mode = QStringLiteral("FT4");
    ft4.on = ft4.off = QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), Qt::UTC);
    // 21141000 Hz gives 15m, and 23:59:59 on 31 December is stored as 23:59 on that date.
    // PJ4/K1ABC resolves to Bonaire. On this layout, MFSK with submode FT4 is stored as Mode FT4.
    QTest::newRow("FT4 with its submode")
        << Datagrams{qsoLogged(3, ft4), loggedAdif(3, ft4.id, adifOf(ft4, QStringLiteral("MFSK"), QStringLiteral("FT4")))}
        << Records{{"PJ4/K1ABC", "31/12/2023", "23:59", "15m", "FT4", "-10", "+03", "Bonaire", "09", "FK52",
                    "Bob tnx QSO", "520"}};

    Logged portable = ft8(QStringLiteral("f0abc/p"), QStringLiteral("JN05"), 50313000);
    // The lower-case call is upper-cased with its zero written as Ø, 50313000 Hz gives 6m, and F
    // gives France.
    QTest::newRow("portable call with a zero")
        << Datagrams{qsoLogged(2, portable)}
        << Records{{QStringLiteral("FØABC/P"), "15/06/2024", "14:05", "6m", "FT8", "-10", "+03", "France", "14",
                    "JN05", "Bob tnx QSO", "227"}};

    // Status, heartbeat and close messages log nothing.
    QTest::newRow("status and heartbeat stream")
        << Datagrams{heartbeat(3), status(3, k.id, 14074000, "FT8", "K1ABC", false),
                     status(3, k.id, 14074000, "FT8", "K1ABC", true), heartbeat(3), close(3, k.id)}
        << Records{};

    Logged second = ft8(QStringLiteral("K1ABC"));
    second.on = second.off = kOn.addSecs(600);
    // Ten minutes later the same station is a second QSO at 14:15, not the same one sent again.
    QTest::newRow("same station later: two QSOs")
        << Datagrams{qsoLogged(2, k), qsoLogged(2, second)}
        << Records{kRecord[0], {"K1ABC", "15/06/2024", "14:15", "20m", "FT8", "-10", "+03", "Etats-Unis", "05",
                                "FN42ab", "Bob tnx QSO", "291"}};
}

void TestWsjtxLink::qsosReachTheLogbookFieldByField()
{
    QFETCH(Datagrams, datagrams);
    QFETCH(Records, records);
    Link link;
    // The fixture listens on a free port on 127.0.0.1.
    QVERIFY(link.rx.listening());
    // Club Log's real-time upload hears of each QSO logged, once.
    QStringList heard;
    // The listener captures the local list; it is removed before the function returns, so no later
    // QSO can reach it.
    AddQsoLoggedListener([&heard](const TableData &d, int row) { heard << d.asString(row, QsoField::Indicatif); });
    Sender tx(link.rx.boundPort());
    for (const QByteArray &d : datagrams)
        tx.send(d);
    // Waits until every datagram, logged or not, has been handled.
    QTRY_COMPARE(link.rx.handled(), datagrams.size());
    ClearQsoLoggedListeners();
    // On failure the log lines are shown, to explain why a QSO was queued.
    QVERIFY2(link.pending.count() == 0, qPrintable(link.lines()));
    QCOMPARE(link.table.RecordCount(), records.size());
    QCOMPARE(heard.size(), records.size());
    // The listener is called once per record, in row order, with its callsign.
    for (int row = 0; row < records.size(); ++row)
        QCOMPARE(heard[row], records[row][0]);
    for (int row = 0; row < records.size(); ++row)
        for (int c = 0; c < records[row].size(); ++c)
            QCOMPARE(link.field(row, kColumns[c]), records[row][c]);
}

void TestWsjtxLink::extendedRecordKeepsEverything()
{
    Link link;
    // Reopened with the V97 layout, which already has the extended fields.
    link.table.Close();
    link.table.CreateLogbook(true, LogbookLayout::V97);
    int asked = 0;
    // Counts how often the logger asks to extend the layout; here it would say yes.
    link.logger.setExtend([&asked] { return ++asked, true; });
    // An eight-character grid and 21141512 Hz, which gives 15m.
    Logged q = ft8(QStringLiteral("K1ABC"), QStringLiteral("FN42AB12"), 21141512);
    q.mode = QStringLiteral("FT4");
    q.exchangeSent = QStringLiteral("599 001");
    q.exchangeReceived = QStringLiteral("599 123");
    q.txPower = QStringLiteral("5W");
    q.operatorCall = QStringLiteral("F4OPR");
    q.propMode = QStringLiteral("ES");
    Sender tx(link.rx.boundPort());
    tx.send(qsoLogged(3, q));
    tx.send(loggedAdif(3, q.id, adifOf(q, QStringLiteral("MFSK"), QStringLiteral("FT4"))));
    QTRY_COMPARE(link.rx.handled(), 2);
    QCOMPARE(link.table.RecordCount(), 1);
    QCOMPARE(asked, 0); // the logbook had the fields already
    const RecordRef r = link.table.Record(0);
    // On this layout the ADIF's MFSK goes to Mode and FT4 to SousMode.
    QCOMPARE(r.AsString(QsoField::Mode), QStringLiteral("MFSK"));
    QCOMPARE(r.AsString(QsoField::SousMode), QStringLiteral("FT4"));
    // The exact frequency in Hz is kept.
    QCOMPARE(frequencyHz(link.table.Data(), 0), std::optional<qint64>(21141512));
    QCOMPARE(r.AsString(QsoField::Bande), QStringLiteral("15m"));
    // Locator keeps six characters ("FN42ab"); the full eight-character grid goes into AdifExtra
    // as GRIDSQUARE.
    QCOMPARE(r.AsString(QsoField::Locator), QStringLiteral("FN42ab"));
    QCOMPARE(r.AsString(QsoField::IndicStation), QStringLiteral("F5XYZ"));
    QCOMPARE(r.AsString(QsoField::Operateur), QStringLiteral("F4OPR"));
    QCOMPARE(r.AsString(QsoField::MonLocator), QStringLiteral("JN18eu"));
    // The power text "5W" is stored as 5.0.
    QCOMPARE(double(r.AsFloat(QsoField::Puissance)), 5.0);
    // 14:05:30 plus 75 s gives the end time 14:06:45.
    QCOMPARE(link.table.Data().value(0, QsoField::HeureFin).toTime(), QTime(14, 6, 45));
    const QString extra = r.AsString(QsoField::AdifExtra);
    QCOMPARE(adifExtraValue(extra, u"GRIDSQUARE"), QStringLiteral("FN42AB12"));
    QCOMPARE(adifExtraValue(extra, u"STX_STRING"), QStringLiteral("599 001"));
    QCOMPARE(adifExtraValue(extra, u"SRX_STRING"), QStringLiteral("599 123"));
    QCOMPARE(adifExtraValue(extra, u"PROP_MODE"), QStringLiteral("ES"));
    // Manager joins the name, the comments and both exchanges after "Éch.".
    QCOMPARE(r.AsString(QsoField::Manager), QStringLiteral("Bob tnx QSO Éch. 599 001 / 599 123"));

    // A 9.6a logbook: the operator is asked; saying no keeps the 24 fields.
    link.table.Close();
    // The default layout lacks the extended fields, so the logger asks.
    link.table.CreateLogbook();
    link.logger.setExtend([&asked] { return ++asked, false; });
    // An hour later, so this is a new QSO.
    q.on = q.off = kOn.addSecs(3600);
    tx.send(qsoLogged(3, q));
    // handled is already past 2, so the wait is on the record count instead.
    QTRY_COMPARE(link.table.RecordCount(), 1);
    QCOMPARE(asked, 1);
    // Without the extended fields the mode stays FT4.
    QCOMPARE(link.table.Record(0).AsString(QsoField::Mode), QStringLiteral("FT4"));
}

void TestWsjtxLink::failedChecksWaitInTheListOnDisk_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("logbookOpen");
    QTest::addColumn<QString>("reason");
    Logged badCall = ft8(QStringLiteral("K1-ABC"));
    // A frequency of 0 gives no band.
    Logged noBand = ft8(QStringLiteral("K1ABC"), QStringLiteral("FN42"), 0);
    Logged badReport = ft8(QStringLiteral("K1ABC"));
    // A sent report of "99" does not pass the RST check.
    badReport.reportSent = QStringLiteral("99");
    QTest::newRow("callsign") << qsoLogged(2, badCall) << true << "- L'indicatif est trop court";
    QTest::newRow("no band") << qsoLogged(2, noBand) << true << "- La bande ou la fréquence";
    QTest::newRow("report") << qsoLogged(2, badReport) << true << "- Le RST donné n'est pas correct";
    // With no logbook open, the fixture's lambda gives the logger a null table.
    QTest::newRow("no logbook") << qsoLogged(2, ft8(QStringLiteral("K1ABC"))) << false
                                << "Aucun carnet de trafic n'est ouvert.";
}

void TestWsjtxLink::failedChecksWaitInTheListOnDisk()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, logbookOpen);
    QFETCH(QString, reason);
    Link link;
    // Set before sending; the logger asks for the table each time it logs a QSO.
    link.logbookOpen = logbookOpen;
    Sender(link.rx.boundPort()).send(datagram);
    // The failed QSO waits in the list; nothing reaches the logbook.
    QTRY_COMPARE(link.pending.count(), 1);
    QCOMPARE(link.table.RecordCount(), 0);
    QVERIFY2(link.pending.items()[0].reason.contains(reason), qPrintable(link.pending.items()[0].reason));
    // The log line says the QSO is waiting to be checked.
    QVERIFY(link.lines().contains(QStringLiteral("à vérifier")));

    // What the program finds after a restart.
    PendingQsos again(link.pending.path());
    // load returns an empty string when the file was read.
    QCOMPARE(again.load(), QString());
    QCOMPARE(again.count(), 1);
    // The QSO and the reason are read back from disk unchanged.
    QCOMPARE(again.items()[0].qso, link.pending.items()[0].qso);
    QCOMPARE(again.items()[0].reason, link.pending.items()[0].reason);

    // Completed by the operator, it is logged through the same checks.
    ReceivedQso q = again.items()[0].qso;
    // Callsign, frequency and report are all set to good values, so the same repair works for
    // every row's failure.
    q.callsign = QStringLiteral("K1ABC");
    q.frequencyHz = 14075000;
    q.rstSent = QStringLiteral("-10");
    link.logbookOpen = true;
    // tryLog returns an empty string when the QSO passes the checks and is logged.
    QCOMPARE(link.logger.tryLog(q), QString());
    QCOMPARE(link.table.RecordCount(), 1);
}

void TestWsjtxLink::unreadableListIsSetAside()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pending.json"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A cut-off JSON text that cannot be read.
    f.write("[{\"qso\": {\"callsign\": \"K1");
    f.close();
    PendingQsos list(path);
    // The message returned says the file was unreadable, and the list starts empty.
    const QString message = list.load();
    QVERIFY2(message.contains(QStringLiteral("illisible")), qPrintable(message));
    QCOMPARE(list.count(), 0);
    // The unreadable content is moved to a file with the ".illisible" suffix.
    QVERIFY(QFile::exists(path + QStringLiteral(".illisible")));
    // The next QSO to check does not overwrite what was set aside.
    QCOMPARE(list.add({ReceivedQso{}, QStringLiteral("x"), QDateTime::currentDateTimeUtc()}), QString());
    // The set-aside file still holds the exact bytes that were written.
    QFile aside(path + QStringLiteral(".illisible"));
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), QByteArray("[{\"qso\": {\"callsign\": \"K1"));
}

void TestWsjtxLink::burstOnALargeLogbookLosesNothing()
{
    Link link;
    // 100,000 QSOs already there.
    link.table.BeginBulkAppend();
    // The first column, the number, is left empty. Calls are "DL" plus a digit, "AA" and a letter,
    // so there are only 260 distinct calls, and dates spread over 4000 days.
    for (int i = 0; i < 100000; ++i)
        link.table.AppendRecord({QVariant(), QStringLiteral("DL%1AA").arg(i % 10) + QChar(u'A' + i % 26),
                                 QDate(2010, 1, 1).addDays(i % 4000), QTime(i % 24, i % 60), "20m", "CW", "599", "599",
                                 "Allemagne", "14", "28", "EU", QString(), QString(), QString(), QString(), false,
                                 false, false, false, QString(), false, false, 230});
    // Closes the bulk append that BeginBulkAppend opened before the QSOs start arriving.
    link.table.EndBulkAppend();
    // A zero-interval timer counts turns of the event loop while the burst is being handled.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(0);
    // Sent from another thread, as fast as it goes.
    const quint16 port = link.rx.boundPort();
    // The sender runs on its own thread. Its 1000 QSOs have distinct calls K0ABC to K999ABC and
    // start times 60 s apart.
    QThread *sender = QThread::create([port] {
        Sender tx(port);
        for (int i = 0; i < 1000; ++i) {
            Logged q = ft8(QStringLiteral("K%1ABC").arg(i));
            q.on = q.off = kOn.addSecs(60 * i);
            tx.send(qsoLogged(3, q));
        }
    });
    sender->start();
    // Allows up to 60 s for all 1000 datagrams to be handled.
    QTRY_COMPARE_WITH_TIMEOUT(link.rx.handled(), 1000, 60000);
    // QThread::create gives a thread with no parent, so it is joined and then deleted here.
    sender->wait();
    delete sender;
    QCOMPARE(link.pending.count(), 0);
    // The 100000 records already there plus the 1000 sent.
    QCOMPARE(link.table.RecordCount(), 101000);
    // None doubled: each call once.
    for (int i = 0; i < 1000; i += 37)
        QCOMPARE(link.table.LookupRows(kByIndicatif, {QStringLiteral("K%1ABC").arg(i).replace(u'0', QChar(0xD8))})
                     .size(),
                 size_t(1));
    // The event loop kept turning while the burst was handled.
    QVERIFY(ticks > 1);
}

void TestWsjtxLink::floodOfGarbageKeepsTheLinkAlive()
{
    Link link;
    const quint16 port = link.rx.boundPort();
    QThread *sender = QThread::create([port] {
        Sender tx(port);
        QByteArray junk = qsoLogged(2, ft8(QStringLiteral("K1ABC")));
        // Changing byte 1 breaks the magic number, so every copy is refused.
        junk[1] = 'x';
        // Sends 10000 datagrams whose lengths cycle from 12 to 111 bytes.
        for (int i = 0; i < 10000; ++i)
            tx.send(junk.left(12 + i % 100));
    });
    sender->start();
    // The whole flood has been sent before any check runs.
    sender->wait();
    delete sender;
    QTRY_VERIFY_WITH_TIMEOUT(link.rx.handled() > 0, 10000);
    // Gives the receiver time to drain what is still queued before the good QSO is sent.
    QTest::qWait(200);
    // A valid QSO sent after the flood is still logged.
    Sender(port).send(qsoLogged(2, ft8(QStringLiteral("K1ABC"))));
    QTRY_COMPARE_WITH_TIMEOUT(link.table.RecordCount(), 1, 20000);
    // The lines of the flood were cut to a count.
    QTRY_VERIFY2(link.lines().contains(QStringLiteral("messages semblables omis")), qPrintable(link.lines().right(400)));
    // The log holds at most ten seconds' worth of lines at the per-second limit.
    QVERIFY(link.log.lines().size() <= MessageLog::kLinesPerSecond * 10);
}

void TestWsjtxLink::forwardsEveryDatagramUnchanged()
{
    // A socket on a free port stands for a program the link forwards to.
    QUdpSocket gridTracker;
    QVERIFY(gridTracker.bind(QHostAddress::LocalHost, 0));
    LinkSettings s;
    // A second target with port 0 is listed as well.
    s.forward = {{QStringLiteral("127.0.0.1"), gridTracker.localPort()}, {QStringLiteral("127.0.0.1"), 0}};
    Link link(s);
    // Its own address in the list would loop: left out with a line.
    LinkSettings self = s;
    // Restarting with the receiver's own address among the targets must leave that entry out and
    // log why.
    self.port = link.rx.boundPort();
    self.forward = {{QStringLiteral("127.0.0.1"), self.port}, {QStringLiteral("127.0.0.1"), gridTracker.localPort()}};
    QVERIFY(link.rx.start(self));
    QVERIFY(link.lines().contains(QStringLiteral("c'est l'adresse de réception")));
    // A datagram that is not a message is forwarded all the same.
    const QByteArray bad = QByteArray("not a message");
    const QByteArray good = qsoLogged(3, ft8(QStringLiteral("K1ABC")));
    Sender tx(link.rx.boundPort());
    tx.send(bad);
    tx.send(good);
    QList<QByteArray> got;
    // Each retry drains every pending datagram into got, and the wait ends once two have arrived.
    QTRY_VERIFY([&] {
        while (gridTracker.hasPendingDatagrams()) {
            QByteArray b(int(gridTracker.pendingDatagramSize()), '\0');
            gridTracker.readDatagram(b.data(), b.size());
            got << b;
        }
        return got.size() >= 2;
    }());
    // Both datagrams arrive byte for byte, in the order sent.
    QCOMPARE(got, (QList<QByteArray>{bad, good}));
    QTRY_COMPARE(link.table.RecordCount(), 1);
}

void TestWsjtxLink::multicastOnLoopback()
{
    // The last loopback interface found is the one used.
    QNetworkInterface lo;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces())
        if (i.flags() & QNetworkInterface::IsLoopBack)
            lo = i;
    if (!lo.isValid())
        QSKIP("no loopback interface");
    LinkSettings s;
    // Multicast group address the receiver joins.
    s.address = QStringLiteral("239.255.0.1");
    s.port = 0;
    s.interfaces = {lo.name()}; // never past loopback
    Link link(s);
    // Skips instead of failing when the machine does not allow joining the group on loopback.
    if (!link.rx.listening())
        QSKIP(qPrintable(QStringLiteral("this machine does not let a socket join a multicast group on %1: %2")
                             .arg(lo.name(), link.lines())));
    QUdpSocket tx;
    // A separate socket on any IPv4 address and a free port, which sends through the loopback
    // interface.
    QVERIFY(tx.bind(QHostAddress(QHostAddress::AnyIPv4), 0));
    tx.setMulticastInterface(lo);
    // TTL 0 keeps the datagram on this host, and the loopback option lets the host hear its own
    // multicast.
    tx.setSocketOption(QAbstractSocket::MulticastTtlOption, 0);
    tx.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    tx.writeDatagram(qsoLogged(2, ft8(QStringLiteral("K1ABC"))), QHostAddress(s.address), link.rx.boundPort());
    // Skips if nothing arrives within 3 s.
    if (!QTest::qWaitFor([&] { return link.rx.handled() > 0; }, 3000))
        QSKIP("multicast datagrams are not looped back on this machine");
    QTRY_COMPARE(link.table.RecordCount(), 1);
}

void TestWsjtxLink::busyPortIsReported()
{
    Link first;
    LinkSettings s;
    // Asks for the port the first receiver already holds.
    s.port = first.rx.boundPort();
    MessageLog log;
    Receiver second(&log);
    // start fails and the receiver does not listen.
    QVERIFY(!second.start(s));
    QVERIFY(!second.listening());
    QVERIFY(log.lines().last().text.startsWith(QStringLiteral("Réception WSJT-X impossible sur 127.0.0.1:")));
    // When the link is disabled, start returns false and logs that it is disabled instead of an
    // error.
    s.enabled = false;
    QVERIFY(!second.start(s));
    QCOMPARE(log.lines().last().text, QStringLiteral("Réception WSJT-X désactivée."));
}

void TestWsjtxLink::decodedCallsign_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("call");
    // After CQ the first word is the call; the grid after it is not.
    QTest::newRow("CQ") << "CQ F5ABC JN05" << "F5ABC";
    // A word after CQ such as DX or POTA is skipped.
    QTest::newRow("CQ DX") << "CQ DX K1ABC FN42" << "K1ABC";
    QTest::newRow("CQ POTA") << "CQ POTA JA1XYZ PM95" << "JA1XYZ";
    // In a message to me the second word is the other station's call.
    QTest::newRow("answer") << "F5XYZ K1ABC FN42" << "K1ABC";
    QTest::newRow("report") << "F5XYZ K1ABC R-10" << "K1ABC";
    // The angle brackets around a hashed call are removed.
    QTest::newRow("hashed") << "F5XYZ <PJ4/K1ABC> RR73" << "PJ4/K1ABC";
    // Free text and an empty message give no call.
    QTest::newRow("free text") << "TNX 73 GL" << "";
    QTest::newRow("empty") << "" << "";
}

void TestWsjtxLink::decodedCallsign()
{
    QFETCH(QString, message);
    QFETCH(QString, call);
    // Calls the library function by its full name, since the test slot has the same name.
    QCOMPARE(trafi::wsjtx::decodedCallsign(message), call);
}

void TestWsjtxLink::workedStatus_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("band");
    QTest::addColumn<int>("status");
    // Japon has no QSO in the logbook.
    QTest::newRow("new country") << "JA1XYZ" << "20m" << int(WorkedStatus::NewDxcc);
    // Etats-Unis was worked on 20m only, so 40m is a new band.
    QTest::newRow("country, new band") << "K9ZZZ" << "40m" << int(WorkedStatus::NewBand);
    QTest::newRow("station worked") << "K1ABC" << "20m" << int(WorkedStatus::WorkedBefore);
    // The zero in "F0ABC" matches the stored "FØABC".
    QTest::newRow("worked, typed zero") << "F0ABC" << "20m" << int(WorkedStatus::WorkedBefore);
    // The country and band are both known and the station is new, so nothing is flagged.
    QTest::newRow("new station, known band") << "K2ABC" << "20m" << int(WorkedStatus::Nothing);
    // Without a band nothing is flagged.
    QTest::newRow("band unknown") << "K2ABC" << "" << int(WorkedStatus::Nothing);
    // DL1ABC is added after the index's first look (see below).
    QTest::newRow("appended later") << "DL1ABC" << "20m" << int(WorkedStatus::WorkedBefore);
}

void TestWsjtxLink::workedStatus()
{
    QFETCH(QString, call);
    QFETCH(QString, band);
    QFETCH(int, status);
    const DxccList list = smallDxccList();
    TraficTable t;
    t.CreateLogbook();
    // Appends a minimal record with only call, date, time, band, mode, reports and country set.
    auto add = [&t](const QString &c, const char *country, const char *b) {
        t.AppendRecord({QVariant(), c, QDate(2020, 1, 1), QTime(10, 0), b, "FT8", "-10", "-10", country, "", "", "",
                        "", "", "", "", false, false, false, false, "", false, false, 0});
    };
    add(QStringLiteral("K1ABC"), "Etats-Unis", "20m");
    add(QStringLiteral("FØABC"), "France", "20m");
    // The index is built over the DXCC list and then told which table to look in.
    WorkedIndex index(list);
    index.setTable(&t);
    // A first status for DL1ABC before it is logged: a new country.
    QCOMPARE(index.status(QStringLiteral("DL1ABC"), QStringLiteral("20m")), WorkedStatus::NewDxcc);
    // A QSO appended after the first look is seen by the next.
    add(QStringLiteral("DL1ABC"), "Allemagne", "20m");
    // The status for the row's call and band, asked after DL1ABC was added.
    QCOMPARE(int(index.status(call, band)), status);
}

void TestWsjtxLink::highlightFollowsThePublishedLayout()
{
    // Read back with Qt's own stream operators, as WSJT-X reads it.
    for (quint32 schema : {2u, 3u}) {
        const QByteArray b = encodeHighlightCallsign(QStringLiteral("WSJT-X"), QStringLiteral("K1ABC"),
                                                     QColor(255, 0, 0), QColor(0, 0, 0), true, schema);
        QDataStream in(b);
        // Schema 3 is read with the Qt 5.4 stream format and schema 2 with Qt 5.2.
        in.setVersion(schema >= 3 ? QDataStream::Qt_5_4 : QDataStream::Qt_5_2);
        quint32 magic, sch, type;
        QByteArray id, call;
        QColor bg, fg;
        bool last = false;
        in >> magic >> sch >> type >> id >> call >> bg >> fg >> last;
        // Every field read without error.
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(magic, 0xadbccbdau);
        QCOMPARE(sch, schema);
        // Type 13 is the highlight message.
        QCOMPARE(type, 13u);
        QCOMPARE(id, QByteArray("WSJT-X"));
        QCOMPARE(call, QByteArray("K1ABC"));
        QCOMPARE(bg, QColor(255, 0, 0));
        QCOMPARE(fg, QColor(0, 0, 0));
        // The last flag came through as true.
        QVERIFY(last);
        // Nothing is left after the last field.
        QVERIFY(in.atEnd());
    }
}

// Runs under a core application without windows; only the network, timers and the logbook are
// used.
QTEST_GUILESS_MAIN(TestWsjtxLink)
#include "test_wsjtxlink.moc"
