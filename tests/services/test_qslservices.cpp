// eQSL and Club Log against small servers on 127.0.0.1 that answer as the
// services do: eQSL's inbox in two steps, its error page and its upload
// result lines; Club Log's OK, refused login, rejected QSO and server
// errors; and a server that never answers.
#include "services/clublog.h"
#include "services/eqslservice.h"

#include "common/adiffield.h"
#include "common/httpserver.h"
#include "common/logfixtures.h"
#include "logbook/qsorecord.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace trafi;
using trafi::testing::adifField;
using trafi::testing::HttpServer;

namespace {

// Holds +, &, =, a space, a literal %26 and a non-ASCII letter, which all have meaning in URL and
// form encoding. The tests decode what the server received and compare it with this value, so a
// missing or doubled encoding step shows up.
const QString kTricky = QStringLiteral("p+ss&w=rd %26 é");
// Passed in as the current date, so every mark dated today reads 13/12/2026.
const QDate kToday(2026, 12, 13);

// Mimics eQSL's ADIF export: header lines, EOH, then two cards. F6ABC is at 10:12, 12 minutes from
// the logged 10:00; G4AAA is at 13:00, 60 minutes from the logged 12:00. eqslInbox expects the
// first to match and the second to be listed as unmatched with a 60 min gap.
QByteArray inboxFile()
{
    return "ADIF 3 Export from eQSL.cc\r\nReceived eQSLs for F5XYZ\r\n<PROGRAMID:21>eQSL.cc DownloadInBox\r\n"
           "<ADIF_Ver:1>3\r\n<EOH>\r\n"
           + adifField("CALL", "F6ABC") + adifField("QSO_DATE", "20261101") + adifField("TIME_ON", "1012")
           + adifField("BAND", "20M")
           + adifField("MODE", "SSB") + adifField("QSL_SENT", "Y") + "<EOR>\r\n"
           + adifField("CALL", "G4AAA") + adifField("QSO_DATE", "20261101") + adifField("TIME_ON", "1300")
           + adifField("BAND", "15M")
           + adifField("MODE", "FT8") + adifField("QSL_SENT", "Y") + "<EOR>\r\n";
}

QByteArray page(const QByteArray &body)
{
    return HttpServer::ok("<HTML><HEAD><TITLE>eQSL.cc</TITLE></HEAD><BODY>\r\n" + body + "\r\n</BODY></HTML>",
                          "text/html");
}

// F6ABC 20m SSB 10:00 and G4AAA 15m FT8 12:00 on 01/11/2026.
void makeLogbook(TraficTable &t)
{
    // Creates a logbook in the 9.7 layout, then appends the two QSOs.
    t.CreateLogbook(true, LogbookLayout::V97);
    t.AppendRecord(fixtures::values({QStringLiteral("F6ABC"), QStringLiteral("01/11/2026"), QStringLiteral("10:00"),
                                     QStringLiteral("20m"), QStringLiteral("SSB")}));
    t.AppendRecord(fixtures::values({QStringLiteral("G4AAA"), QStringLiteral("01/11/2026"), QStringLiteral("12:00"),
                                     QStringLiteral("15m"), QStringLiteral("FT8")}));
}

// Unlike the command tests, the passwords and API key sit directly in the settings. The 400 ms
// timeout keeps the silent-server rows short.
ServiceSettings settings(const HttpServer &server)
{
    ServiceSettings s;
    s.eqslUrl = server.url(QStringLiteral("/qslcard/"));
    s.clublogUrl = server.url(QStringLiteral("/"));
    s.eqslUser = QStringLiteral("F5XYZ");
    s.eqslPassword = kTricky;
    s.eqslNickname = QStringLiteral("Maison");
    s.clublogEmail = QStringLiteral("f5xyz@example.org");
    s.clublogCall = QStringLiteral("F5XYZ");
    s.clublogPassword = kTricky;
    s.clublogApiKey = QStringLiteral("KEY123");
    s.timeoutMs = 400;
    return s;
}

// The text of one part of a multipart body.
QByteArray part(const QByteArray &body, const QByteArray &name)
{
    const qsizetype at = body.indexOf("name=\"" + name + '"');
    if (at < 0)
        return {};
    const qsizetype start = body.indexOf("\r\n\r\n", at) + 4;
    const qsizetype end = body.indexOf("\r\n--", start);
    return body.mid(start, end - start);
}

// An HTTP error with the service's reason in its body, as Club Log answers.
QByteArray errorWithBody(int code, const QByteArray &reason, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(code) + ' ' + reason
           + "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size())
           + "\r\n\r\n" + body;
}

// Parses the URL-encoded POST body that the Club Log real-time requests carry.
QUrlQuery form(const HttpServer::Request &r)
{
    return QUrlQuery(QString::fromLatin1(r.body));
}

// FullyDecoded turns every escape back into its character, so the value can be compared with
// kTricky as typed.
QString decoded(const QUrlQuery &q, const char *key)
{
    return q.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

} // namespace

class TestQslServices : public QObject {
    Q_OBJECT
private slots:
    void eqslInbox_data();
    void eqslInbox();
    void eqslUpload_data();
    void eqslUpload();
    void eqslUploadInParts_data();
    void eqslUploadInParts();
    void clublogRealtimeSendsInOrder();
    void clublogLoginRefusedStopsUntilSettingsChange();
    void clublogFailures_data();
    void clublogFailures();
    void clublogWholeLog();
    void clublogQueueKeptAcrossRuns();
    void clublogDamagedQueueSetAside_data();
    void clublogDamagedQueueSetAside();
};

// Each row gives the answer to DownloadInBox.cfm, the answer to any other path, the expected
// number of requests, the error text, and whether record 0 ends up marked.
void TestQslServices::eqslInbox_data()
{
    QTest::addColumn<QByteArray>("inboxPage");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("error"); // empty: the cards are read
    QTest::addColumn<bool>("marked");

    // The link is relative and is resolved against /qslcard/, so the second request fetches the
    // file.
    QTest::newRow("two steps") << page("<LI><A HREF=\"../downloadedfiles/F5XYZ_99.adi\">.ADI file</A>")
                               << HttpServer::ok(inboxFile()) << 2 << QString() << true;
    // A page with no link: one request, no error, nothing marked.
    QTest::newRow("nothing new") << page("You have no log entries<BR>") << QByteArray() << 1 << QString() << false;
    QTest::newRow("wrong password") << page("Error: No such Username/Password found<BR>") << QByteArray() << 1
                                    << QStringLiteral("eQSL a refusé l'identification") << false;
    // A link to another host is refused without being fetched; the error names the host.
    QTest::newRow("link to another host")
        << page("<A HREF=\"http://elsewhere.example/F5XYZ.adi\">.ADI file</A>") << QByteArray() << 1
        << QStringLiteral("autre site (elsewhere.example)") << false;
    QTest::newRow("HTML where ADIF was expected")
        << page("<A HREF=\"/downloadedfiles/F5XYZ.adi\">x</A>") << page("Session expired") << 2
        << QStringLiteral("page web au lieu du fichier ADIF") << false;
    // An empty handler answer sends nothing back; with the 400 ms timeout the job reports that the
    // server does not answer.
    QTest::newRow("server silent on the page") << QByteArray() << QByteArray() << 1
                                               << QStringLiteral("ne répond pas") << false;
    QTest::newRow("server silent on the file") << page("<A HREF=\"/downloadedfiles/F5XYZ.adi\">x</A>") << QByteArray()
                                               << 2 << QStringLiteral("ne répond pas") << false;
    QTest::newRow("file missing") << page("<A HREF=\"/downloadedfiles/F5XYZ.adi\">x</A>")
                                  << HttpServer::status(404, "Not Found") << 2 << QStringLiteral("HTTP 404") << false;
}

void TestQslServices::eqslInbox()
{
    QFETCH(QByteArray, inboxPage);
    QFETCH(QByteArray, file);
    QFETCH(int, requests);
    QFETCH(QString, error);
    QFETCH(bool, marked);
    HttpServer server;
    server.handler = [&](const HttpServer::Request &r) {
        return r.path.endsWith(u"DownloadInBox.cfm") ? inboxPage : file;
    };
    TraficTable t;
    makeLogbook(t);
    EqslInboxDownload job;
    QSignalSpy steps(&job, &EqslInboxDownload::step);
    QSignalSpy done(&job, &EqslInboxDownload::finished);
    // The since time, 2026-11-01 00:00 UTC, must reach the server as RcvdSince 202611010000.
    job.start(settings(server), QDateTime(QDate(2026, 11, 1), QTime(0, 0), Qt::UTC), kToday);
    QVERIFY(done.wait(5000));
    // The first argument of finished carries the EqslInbox.
    const EqslInbox inbox = done.first().first().value<EqslInbox>();
    QCOMPARE(server.requests.size(), requests);
    const QUrlQuery q = server.requests.first().query;
    QCOMPARE(server.requests.first().path, QStringLiteral("/qslcard/DownloadInBox.cfm"));
    QCOMPARE(decoded(q, "UserName"), QStringLiteral("F5XYZ"));
    QCOMPARE(decoded(q, "Password"), kTricky);
    QCOMPARE(decoded(q, "QTHNickname"), QStringLiteral("Maison"));
    QCOMPARE(decoded(q, "RcvdSince"), QStringLiteral("202611010000"));
    if (requests == 2)
        QVERIFY(server.requests.last().path.endsWith(u"F5XYZ_99.adi") || server.requests.last().path.endsWith(u".adi"));
    QVERIFY(steps.count() >= 1);

    // contains() with an empty error is always true, so the next line also checks that the error
    // is empty exactly when none is expected.
    QVERIFY2(inbox.error.contains(error), qPrintable(inbox.error));
    QCOMPARE(inbox.error.isEmpty(), error.isEmpty());
    // Applied even after a failed download, which must then change nothing.
    const EqslApplied applied = applyEqslInbox(t, inbox, kToday);
    QCOMPARE(applied.changed, marked ? 1 : 0);
    QCOMPARE(t.Record(0).AsBoolean(QsoField::eQSL), marked);
    // eQslDateRec is set to kToday in dd/MM/yyyy form.
    QCOMPARE(t.Record(0).AsString(QsoField::eQslDateRec), marked ? QStringLiteral("13/12/2026") : QString());
    QVERIFY(!t.Record(1).AsBoolean(QsoField::eQSL)); // an hour away: not this QSO
    if (marked) {
        // G4AAA, an hour from its logged time, is the one unmatched card and is listed with its
        // gap.
        QCOMPARE(applied.unmatched.size(), 1);
        QVERIFY(applied.text().contains(QStringLiteral("2 eQSL reçue(s), 1 rapprochée(s)")));
        QVERIFY2(applied.text().contains(QStringLiteral("- G4AAA 01/11/2026 13:00 15m FT8 : écart d'heure de 60 min")),
                 qPrintable(applied.text()));
    }
}

void TestQslServices::eqslUpload_data()
{
    // Each row gives the server's answer, a failure text when the exchange itself fails, and how
    // many QSOs end up marked as sent.
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("error");   // the exchange failed
    QTest::addColumn<int>("marked");

    QTest::newRow("both added") << page("Result: 2 out of 2 records added<BR>") << QString() << 2;
    // The warning line names G4AAA, so only F6ABC is marked.
    QTest::newRow("one refused")
        << page("Warning: Y=2026 M=11 D=1 G4AAA 15M FT8 Bad record: QSO date out of range<BR>\r\n"
                "Result: 1 out of 2 records added<BR>")
        << QString() << 1;
    // A refused login still completes the exchange with no failure text, but nothing is marked.
    QTest::newRow("wrong password") << page("Error: No match on eQSL_User/eQSL_Pswd<BR>") << QString() << 0;
    QTest::newRow("server error") << HttpServer::status(500, "Internal Server Error") << QStringLiteral("HTTP 500")
                                  << 0;
    QTest::newRow("never answers") << QByteArray() << QStringLiteral("ne répond pas") << 0;
}

void TestQslServices::eqslUpload()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, error);
    QFETCH(int, marked);
    HttpServer server;
    server.handler = [&](const HttpServer::Request &) { return answer; };
    TraficTable t;
    makeLogbook(t);
    const ServiceSettings s = settings(server);
    // Builds the batch of QSOs not yet sent, with the nickname; its adif is what the POST must
    // carry in the Filename part.
    const EqslBatch batch = pendingEqslUpload(t.Data(), s.eqslNickname, QDateTime::currentDateTimeUtc());
    EqslUpload job;
    QSignalSpy done(&job, &EqslUpload::finished);
    job.start(s, batch.adif);
    QVERIFY(done.wait(5000));
    const auto got = done.first();
    // The second argument of finished is the failure text, which is empty on success.
    const QString failure = got.at(1).toString();
    QVERIFY2(failure.contains(error), qPrintable(failure));
    QCOMPARE(failure.isEmpty(), error.isEmpty());

    QCOMPARE(server.requests.size(), 1);
    const HttpServer::Request &r = server.requests.first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, QStringLiteral("/qslcard/ImportADIF.cfm"));
    QVERIFY(r.query.isEmpty()); // the password never in the address
    // The credentials and the ADIF travel as multipart form parts.
    QVERIFY(r.header("content-type").startsWith("multipart/form-data"));
    QCOMPARE(part(r.body, "EQSL_USER"), QByteArray("F5XYZ"));
    QCOMPARE(part(r.body, "EQSL_PSWD"), kTricky.toUtf8());
    QCOMPARE(part(r.body, "Filename"), batch.adif);

    // The answer is only applied when the exchange succeeded; otherwise the expected count is
    // zero.
    const int changed = failure.isEmpty()
        ? applyEqslUpload(t, batch, got.at(0).value<EqslUploadAnswer>(), kToday)
        : 0;
    QCOMPARE(changed, marked);
    QCOMPARE(t.Record(0).AsString(QsoField::eQslEnv), marked >= 1 ? QStringLiteral("Y") : QString());
    QCOMPARE(t.Record(1).AsString(QsoField::eQslEnv), marked == 2 ? QStringLiteral("Y") : QString());
}

void TestQslServices::eqslUploadInParts_data()
{
    // Each row gives the status for the second part, whether the run completes, and a text its
    // final message must contain.
    QTest::addColumn<int>("secondStatus");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("says");
    QTest::newRow("both parts answered") << 200 << true << QStringLiteral("eQSL a accepté 2 QSO sur 2.");
    QTest::newRow("second part fails")
        << 500 << false << QStringLiteral("1 QSO envoyés avant l'incident sont marqués comme envoyés à eQSL");
}

void TestQslServices::eqslUploadInParts()
{
    QFETCH(int, secondStatus);
    QFETCH(bool, complete);
    QFETCH(QString, says);
    HttpServer server;
    // The first request is answered with a one-record success page; the second gets secondStatus
    // when that is not 200.
    server.handler = [&](const HttpServer::Request &) {
        if (server.requests.size() == 2 && secondStatus != 200)
            return HttpServer::status(secondStatus, "Internal Server Error");
        return page("Result: 1 out of 1 records added<BR>");
    };
    TraficTable t;
    makeLogbook(t);
    const EqslBatch batch = pendingEqslUpload(t.Data(), QString(), QDateTime::currentDateTimeUtc());
    EqslUploadRun run;
    QSignalSpy steps(&run, &EqslUploadRun::step);
    QSignalSpy done(&run, &EqslUploadRun::finished);
    // With two pending QSOs and a last argument of 1, the run sends two parts, F6ABC first, and
    // reports "lot 2 sur 2" at the second step.
    run.start(settings(server), &t, batch, kToday, 1);
    QVERIFY(done.wait(5000));
    QCOMPARE(server.requests.size(), 2);
    QCOMPARE(steps.count(), 2);
    QCOMPARE(steps.last().first().toString(), QStringLiteral("Envoi à eQSL.cc, lot 2 sur 2…"));
    QVERIFY(part(server.requests.first().body, "Filename").contains("<CALL:5>F6ABC"));
    QVERIFY(!part(server.requests.first().body, "Filename").contains("G4AAA"));
    QVERIFY(part(server.requests.last().body, "Filename").contains("<CALL:5>G4AAA"));
    const QString text = done.first().at(0).toString();
    QVERIFY2(text.contains(says), qPrintable(text));
    // The second argument of finished tells whether every part was answered.
    QCOMPARE(done.first().at(1).toBool(), complete);
    // The first part's QSO stays marked, dated kToday, even when the second part fails.
    QCOMPARE(t.Record(0).AsString(QsoField::eQslEnv), QStringLiteral("Y"));
    QCOMPARE(t.Record(0).AsString(QsoField::eQslDateEnv), QStringLiteral("13/12/2026"));
    QCOMPARE(t.Record(1).AsString(QsoField::eQslEnv), complete ? QStringLiteral("Y") : QString());
}

// Two adds are sent one after the other. Each sent signal carries its label, in order, and each
// request is a form POST to /realtime.php with nothing in the query; the adif field starts with
// the CALL field and ends with EOR. Nothing is left waiting afterwards.
void TestQslServices::clublogRealtimeSendsInOrder()
{
    HttpServer server;
    server.handler = [](const HttpServer::Request &) { return HttpServer::ok("OK"); };
    TraficTable t;
    makeLogbook(t);
    ClubLogRealtime rt;
    rt.setSettings(settings(server));
    QSignalSpy sent(&rt, &ClubLogRealtime::sent);
    rt.add(clublogRecord(t.Data(), 0), QStringLiteral("F6ABC"));
    rt.add(clublogRecord(t.Data(), 1), QStringLiteral("G4AAA"));
    QTRY_COMPARE(sent.count(), 2);
    QCOMPARE(sent.at(0).first().toString(), QStringLiteral("F6ABC"));
    QCOMPARE(sent.at(1).first().toString(), QStringLiteral("G4AAA"));
    QCOMPARE(server.requests.size(), 2);
    const HttpServer::Request &r = server.requests.first();
    QCOMPARE(r.path, QStringLiteral("/realtime.php"));
    QVERIFY(r.query.isEmpty());
    const QUrlQuery q = form(r);
    QCOMPARE(decoded(q, "email"), QStringLiteral("f5xyz@example.org"));
    QCOMPARE(decoded(q, "password"), kTricky);
    QCOMPARE(decoded(q, "callsign"), QStringLiteral("F5XYZ"));
    QCOMPARE(decoded(q, "api"), QStringLiteral("KEY123"));
    QVERIFY(decoded(q, "adif").startsWith(QStringLiteral("<CALL:5>F6ABC ")));
    QVERIFY(decoded(q, "adif").trimmed().endsWith(QStringLiteral("<EOR>")));
    QCOMPARE(rt.waiting(), 0);
}

// A 403 with "Invalid login" emits loginRefused, quoting the reason, and stops the queue. Neither
// a new QSO nor the same settings again sends anything: still one request, with two waiting. New
// settings resume the queue: three requests, the refused one plus two sent, and nothing is given
// up.
void TestQslServices::clublogLoginRefusedStopsUntilSettingsChange()
{
    HttpServer server;
    bool accept = false;
    server.handler = [&](const HttpServer::Request &) {
        return accept ? HttpServer::ok("OK") : errorWithBody(403, "Forbidden", "Invalid login\n");
    };
    TraficTable t;
    makeLogbook(t);
    ClubLogRealtime rt;
    // Short retry delays, so any retry would happen well inside the 200 ms wait below.
    rt.setRetryDelays({10, 10});
    ServiceSettings s = settings(server);
    rt.setSettings(s);
    QSignalSpy refused(&rt, &ClubLogRealtime::loginRefused);
    QSignalSpy sent(&rt, &ClubLogRealtime::sent);
    QSignalSpy givenUp(&rt, &ClubLogRealtime::givenUp);
    rt.add(clublogRecord(t.Data(), 0), QStringLiteral("F6ABC"));
    QVERIFY(refused.wait(5000));
    QVERIFY(refused.first().first().toString().contains(
        QStringLiteral("Club Log a refusé l'identification (« Invalid login »)")));
    QVERIFY(rt.stopped());
    // Nothing more knocks at the door: not the next QSO, not the same settings again.
    rt.add(clublogRecord(t.Data(), 1), QStringLiteral("G4AAA"));
    rt.setSettings(s);
    QTest::qWait(200);
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(rt.waiting(), 2);
    // Other settings: both go, in order, none lost.
    accept = true;
    s.clublogPassword = QStringLiteral("corrected");
    rt.setSettings(s);
    QTRY_COMPARE(sent.count(), 2);
    QCOMPARE(sent.at(0).first().toString(), QStringLiteral("F6ABC"));
    QCOMPARE(server.requests.size(), 3);
    QCOMPARE(decoded(form(server.requests.last()), "password"), QStringLiteral("corrected"));
    QCOMPARE(givenUp.count(), 0);
    QVERIFY(!rt.stopped());
}

// Each row gives the answer F6ABC gets every time, how many requests it receives, and a text its
// given-up message must contain; G4AAA is always accepted.
void TestQslServices::clublogFailures_data()
{
    QTest::addColumn<QByteArray>("firstAnswer");   // for the first QSO, every time
    QTest::addColumn<int>("tries");
    QTest::addColumn<QString>("says");

    // A 500 is retried: three tries, the first plus one after each of the two retry delays set in
    // the test.
    QTest::newRow("server error, tried again then given up")
        << HttpServer::status(500, "Internal Server Error") << 3 << QStringLiteral("HTTP 500");
    // A 400 means the QSO itself was rejected, and it is not tried again.
    QTest::newRow("QSO rejected: not tried again")
        << HttpServer::status(400, "Bad Request") << 1 << QStringLiteral("Club Log a refusé ce QSO");
    // A server that never answers counts as retryable, like a 500.
    QTest::newRow("never answers") << QByteArray() << 3 << QStringLiteral("ne répond pas");
    // The reason is taken from the body with the tags stripped and the script content dropped.
    QTest::newRow("QSO rejected, Club Log's reason shown as plain text")
        << errorWithBody(400, "Bad Request", "<b>Rejected:</b> <script>alert(1)</script>invalid band\r\n") << 1
        << QStringLiteral("Club Log a refusé ce QSO : « Rejected: invalid band ».");
    // Only the start of a long body is quoted; the test keeps the whole message under 600
    // characters.
    QTest::newRow("server error with a long page: its start only")
        << errorWithBody(500, "Internal Server Error", "Database busy " + QByteArray(20000, 'x')) << 3
        << QStringLiteral("(HTTP 500 Internal Server Error). Club Log dit : « Database busy xxx");
}

void TestQslServices::clublogFailures()
{
    QFETCH(QByteArray, firstAnswer);
    QFETCH(int, tries);
    QFETCH(QString, says);
    HttpServer server;
    server.handler = [&](const HttpServer::Request &r) {
        return decoded(form(r), "adif").contains(u"F6ABC") ? firstAnswer : HttpServer::ok("OK");
    };
    TraficTable t;
    makeLogbook(t);
    ClubLogRealtime rt;
    // Two delays of 20 and 40 ms allow at most three tries per QSO.
    rt.setRetryDelays({20, 40});
    rt.setSettings(settings(server));
    QSignalSpy sent(&rt, &ClubLogRealtime::sent);
    QSignalSpy givenUp(&rt, &ClubLogRealtime::givenUp);
    rt.add(clublogRecord(t.Data(), 0), QStringLiteral("F6ABC"));
    rt.add(clublogRecord(t.Data(), 1), QStringLiteral("G4AAA"));
    // The 8 s limit covers three 400 ms timeouts plus the delays in the never-answers row.
    QTRY_COMPARE_WITH_TIMEOUT(sent.count(), 1, 8000);
    QCOMPARE(givenUp.count(), 1);
    QCOMPARE(givenUp.first().at(0).toString(), QStringLiteral("F6ABC"));
    const QString message = givenUp.first().at(1).toString();
    QVERIFY2(message.contains(says), qPrintable(message));
    QVERIFY2(!message.contains(u'<') && message.size() < 600, qPrintable(message));
    QCOMPARE(sent.first().first().toString(), QStringLiteral("G4AAA")); // the next one still goes
    // The requests are F6ABC's tries plus one for G4AAA.
    QCOMPARE(server.requests.size(), tries + 1);
    // Giving up on one QSO does not stop the queue, unlike a refused login.
    QVERIFY(!rt.stopped());
}

// Runs clublogPutlogsRequest through THttpFetch and classifies each result with clublogAnswer: 200
// gives Done and 403 gives LoginRefused. Only the first request, answered 200, is checked part by
// part.
void TestQslServices::clublogWholeLog()
{
    HttpServer server;
    int code = 200;
    server.handler = [&](const HttpServer::Request &) {
        return code == 200 ? HttpServer::ok("Upload successful") : HttpServer::status(code, "Forbidden");
    };
    const QByteArray adif = "<ADIF_VER:5>3.1.4 <EOH>\r\n<CALL:5>F6ABC <EOR>\r\n";
    for (int c : {200, 403}) {
        code = c;
        THttpFetch fetch;
        QSignalSpy done(&fetch, &THttpFetch::finished);
        fetch.start(clublogPutlogsRequest(settings(server), adif));
        QVERIFY(done.wait(5000));
        const ClubLogAnswer a = clublogAnswer(done.first().first().value<HttpResult>());
        QCOMPARE(a.verdict, c == 200 ? ClubLogVerdict::Done : ClubLogVerdict::LoginRefused);
    }
    const HttpServer::Request &r = server.requests.first();
    QCOMPARE(r.path, QStringLiteral("/putlogs.php"));
    QCOMPARE(part(r.body, "email"), QByteArray("f5xyz@example.org"));
    QCOMPARE(part(r.body, "password"), kTricky.toUtf8());
    QCOMPARE(part(r.body, "callsign"), QByteArray("F5XYZ"));
    QCOMPARE(part(r.body, "api"), QByteArray("KEY123"));
    QCOMPARE(part(r.body, "file"), adif);
    QVERIFY(r.body.contains("filename=\"trafilog.adi\""));
}

// Defines main; the member functions defined after it are still found, because the class declares
// them.
QTEST_MAIN(TestQslServices)
// QSOs waiting when the program quits go at the next start, in order, once
// the account is known; the file goes when the queue is empty.
void TestQslServices::clublogQueueKeptAcrossRuns()
{
    // The queue path lies in a ClubLog subdirectory that the test does not create; setQueueFile
    // must still return an empty status. The first object's QSOs are refused and held on disk. A
    // second object reads both back and sends nothing until given settings; after that, requests 1
    // and 2 carry them in order and the file is removed.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ClubLog/attente.txt"));
    HttpServer server;
    bool accept = false;
    server.handler = [&](const HttpServer::Request &) {
        return accept ? HttpServer::ok("OK") : errorWithBody(403, "Forbidden", "Invalid login");
    };
    TraficTable t;
    makeLogbook(t);
    ServiceSettings s = settings(server);
    {
        ClubLogRealtime rt;
        QCOMPARE(rt.setQueueFile(file), QString());
        QSignalSpy refused(&rt, &ClubLogRealtime::loginRefused);
        rt.setSettings(s);
        rt.add(clublogRecord(t.Data(), 0), QStringLiteral("F6ABC 20m SSB"));
        rt.add(clublogRecord(t.Data(), 1), QStringLiteral("G4AAA 15m FT8"));
        QVERIFY(refused.wait(5000));
        QCOMPARE(rt.waiting(), 2);
        QVERIFY(QFile::exists(file));
    } // the program quits

    accept = true;
    ClubLogRealtime next;
    QSignalSpy sent(&next, &ClubLogRealtime::sent);
    QCOMPARE(next.setQueueFile(file), QString());
    QCOMPARE(next.waiting(), 2);
    QTest::qWait(100);
    QCOMPARE(server.requests.size(), 1); // nothing goes before the account is known
    s.clublogPassword = QStringLiteral("corrected");
    next.setSettings(s);
    QTRY_COMPARE(sent.count(), 2);
    QCOMPARE(sent.at(0).first().toString(), QStringLiteral("F6ABC 20m SSB"));
    QCOMPARE(sent.at(1).first().toString(), QStringLiteral("G4AAA 15m FT8"));
    QVERIFY(decoded(form(server.requests.at(1)), "adif").contains(u"F6ABC"));
    QVERIFY(decoded(form(server.requests.at(2)), "adif").contains(u"G4AAA"));
    QVERIFY(!QFile::exists(file));
}

// The good bytes are first checked to read back as two entries. Rows then damage them: garbage, a
// cut 12 bytes before the end, and a record marker whose length runs past the end or is negative.
void TestQslServices::clublogDamagedQueueSetAside_data()
{
    QTest::addColumn<QByteArray>("content");
    const QByteArray good = ClubLogQueueBytes({{QByteArray("<CALL:5>F6ABC <EOR>"), QStringLiteral("F6ABC")},
                                               {QByteArray("<CALL:5>G4AAA <EOR>"), QStringLiteral("G4AAA")}});
    QList<ClubLogQueued> back;
    QVERIFY(ReadClubLogQueue(good, &back) && back.size() == 2 && back.at(1).label == u"G4AAA");
    QTest::newRow("not a queue file") << QByteArray("\x00\xff garbage");
    QTest::newRow("cut in the middle of a QSO") << good.left(good.size() - 12);
    QTest::newRow("length beyond the end") << good.left(good.indexOf("<RECORD:")) + "<RECORD:99999999>x\n";
    QTest::newRow("length not a number") << good.left(good.indexOf("<RECORD:")) + "<RECORD:-5>x\n";
}

// A damaged file: French status, set aside as .bad, an empty queue that keeps working.
void TestQslServices::clublogDamagedQueueSetAside()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("attente.txt"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    ClubLogRealtime rt;
    const QString status = rt.setQueueFile(file);
    QVERIFY2(status.contains(QStringLiteral("File d'attente Club Log endommagée")), qPrintable(status));
    QCOMPARE(rt.waiting(), 0);
    QFile bad(file + QStringLiteral(".bad"));
    QVERIFY(bad.open(QIODevice::ReadOnly));
    QCOMPARE(bad.readAll(), content);
    TraficTable t;
    makeLogbook(t);
    rt.add(clublogRecord(t.Data(), 0), QStringLiteral("F6ABC")); // no settings: it waits, kept
    QFile kept(file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QList<ClubLogQueued> back;
    QVERIFY(ReadClubLogQueue(kept.readAll(), &back));
    QCOMPARE(back.size(), 1);
    QCOMPARE(back.first().label, QStringLiteral("F6ABC"));
}

#include "test_qslservices.moc"
