// eQSL.cc answers read without network: the inbox page and its .adi link,
// the inbox file matched to a logbook, ImportADIF's result lines and which
// QSOs they let us mark as sent.
#include "services/eqsl.h"

#include "common/adiffield.h"
#include "common/logfixtures.h"
#include "logbook/qsorecord.h"
#include "services/qslmarks.h"

#include <QTest>
#include <QUrlQuery>

using namespace trafi;
using trafi::testing::adifField;

namespace {

// The inbox file as eQSL writes it: a text header, then one record a line.
QByteArray inbox(const QList<QByteArray> &records)
{
    QByteArray out = "ADIF 3 Export from eQSL.cc\r\nReceived eQSLs for F5XYZ\r\n"
                     "<PROGRAMID:21>eQSL.cc DownloadInBox\r\n<ADIF_Ver:1>3\r\n<EOH>\r\n";
    for (const QByteArray &r : records)
        out += r + "<EOR>\r\n";
    return out;
}

QByteArray card(const QByteArray &call, const QByteArray &band, const QByteArray &mode, const QByteArray &date,
                const QByteArray &time)
{
    return adifField("CALL", call) + adifField("QSO_DATE", date) + adifField("TIME_ON", time) + adifField("BAND", band)
        + adifField("MODE", mode) + adifField("RST_SENT", "59") + adifField("QSL_SENT", "Y")
        + adifField("QSL_SENT_VIA", "E") + adifField("APP_EQSL_AG", "Y");
}

// F6ABC 20m SSB 10:00, F6ABC 40m CW 18:00, G4AAA 15m FT8 12:00 (01/11/2026); DL1ØXY 20m CW.
void makeLogbook(TraficTable &t, LogbookLayout layout = LogbookLayout::V97)
{
    t.CreateLogbook(true, layout);
    const QList<fixtures::Qso> qsos{
        {QStringLiteral("F6ABC"), QStringLiteral("01/11/2026"), QStringLiteral("10:00"), QStringLiteral("20m"), QStringLiteral("SSB")},
        {QStringLiteral("F6ABC"), QStringLiteral("01/11/2026"), QStringLiteral("18:00"), QStringLiteral("40m"), QStringLiteral("CW")},
        {QStringLiteral("G4AAA"), QStringLiteral("01/11/2026"), QStringLiteral("12:00"), QStringLiteral("15m"), QStringLiteral("FT8")},
        {QString::fromUtf8("DL1\xC3\x98XY"), QStringLiteral("02/11/2026"), QStringLiteral("08:00"), QStringLiteral("20m"), QStringLiteral("CW")},
    };
    for (const fixtures::Qso &q : qsos)
        t.AppendRecord(fixtures::values(q));
}

} // namespace

class TestEqsl : public QObject {
    Q_OBJECT
private slots:
    void inboxUrlEncodesEverything();
    void adiLink_data();
    void adiLink();
    void inboxMatchesAndMarks();
    void inboxRefusesWhatIsNotAdif_data();
    void inboxRefusesWhatIsNotAdif();
    void oldLogbookGetsTheFlagWithoutDate();
    void uploadAnswer_data();
    void uploadAnswer();
    void uploadBatchSkipsWhatWasSent();
    void uploadBatchInParts();
};

void TestEqsl::inboxUrlEncodesEverything()
{
    const QUrl url = eqslInboxUrl(QUrl(QStringLiteral("https://www.eqsl.cc/qslcard/")), QStringLiteral("F5XYZ"),
                                  QStringLiteral("p&ss=+ word%26"), QStringLiteral("Maison"),
                                  QDateTime(QDate(2026, 11, 1), QTime(6, 30), Qt::UTC));
    QCOMPARE(url.path(), QStringLiteral("/qslcard/DownloadInBox.cfm"));
    const QUrlQuery q(url);
    QCOMPARE(q.queryItemValue(QStringLiteral("Password"), QUrl::FullyDecoded), QStringLiteral("p&ss=+ word%26"));
    QCOMPARE(q.queryItemValue(QStringLiteral("UserName")), QStringLiteral("F5XYZ"));
    QCOMPARE(q.queryItemValue(QStringLiteral("QTHNickname")), QStringLiteral("Maison"));
    QCOMPARE(q.queryItemValue(QStringLiteral("RcvdSince")), QStringLiteral("202611010630"));
    QVERIFY(url.toEncoded().contains("Password=p%26ss%3D%2B%20word%2526"));
    const QUrl bare = eqslInboxUrl(QUrl(QStringLiteral("https://www.eqsl.cc/qslcard/")), QStringLiteral("F5XYZ"),
                                   QStringLiteral("x"), QString(), QDateTime());
    QVERIFY(!QUrlQuery(bare).hasQueryItem(QStringLiteral("QTHNickname")));
    QVERIFY(!QUrlQuery(bare).hasQueryItem(QStringLiteral("RcvdSince")));
}

void TestEqsl::adiLink_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("url");    // empty: refused
    QTest::addColumn<QString>("error");  // part of the message

    const QByteArray head = "<HTML><HEAD><TITLE>eQSL.cc DownloadInBox</TITLE></HEAD><BODY>";
    QTest::newRow("relative link")
        << head + "<LI><A HREF=\"../downloadedfiles/F5XYZ_1234.adi\">.ADI file</A></BODY></HTML>"
        << QStringLiteral("http://127.0.0.1:8080/downloadedfiles/F5XYZ_1234.adi") << QString();
    QTest::newRow("absolute link, same host")
        << head + "<a href='http://127.0.0.1:8080/qslcard/x.ADI'>x</a>"
        << QStringLiteral("http://127.0.0.1:8080/qslcard/x.ADI") << QString();
    QTest::newRow("another host")
        << head + "<a href=\"http://evil.example/x.adi\">x</a>" << QString() << QStringLiteral("evil.example");
    QTest::newRow("another port")
        << head + "<a href=\"http://127.0.0.1:9999/x.adi\">x</a>" << QString() << QStringLiteral("autre site");
    QTest::newRow("wrong password")
        << head + "Error: No such Username/Password found<BR></BODY></HTML>" << QString()
        << QStringLiteral("eQSL a refusé l'identification (« No such Username/Password found »)");
    QTest::newRow("other error")
        << head + "Error: Too many requests<BR>" << QString() << QStringLiteral("« Too many requests »");
    QTest::newRow("nothing new") << head + "Error: You have no log entries<BR>" << QString() << QString();
    QTest::newRow("no .adi link")
        << head + "<a href=\"help.cfm\">Help</a>" << QString() << QStringLiteral("pas de lien");
}

void TestEqsl::adiLink()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, url);
    QFETCH(QString, error);
    const EqslLink link = findEqslAdiLink(page, QUrl(QStringLiteral("http://127.0.0.1:8080/qslcard/DownloadInBox.cfm?UserName=F5XYZ")));
    QCOMPARE(link.url.toString(), url);
    QCOMPARE(link.empty, url.isEmpty() && error.isEmpty());
    QCOMPARE(link.error.isEmpty(), !url.isEmpty() || link.empty);
    QVERIFY2(link.error.contains(error), qPrintable(link.error));
}

void TestEqsl::inboxMatchesAndMarks()
{
    TraficTable t;
    makeLogbook(t);
    const QDate today(2026, 12, 13);
    const EqslInbox in = readEqslInbox(inbox({
        card("F6ABC", "20M", "SSB", "20261101", "1029"),       // 29 minutes: F6ABC 20m
        card("F6ABC", "40M", "CW", "20261101", "1831"),        // 31 minutes: no
        card("G4AAA", "17M", "FT8", "20261101", "1200"),       // other band: no
        card("DL10XY", "20M", "CW", "20261102", "0805"),       // slashed zero in the logbook
        adifField("CALL", "ZZ9ZZ") + adifField("BAND", "20M"), // no date: skipped, said
    }), today);
    QVERIFY(in.error.isEmpty());
    QCOMPARE(in.cards.size(), 4);
    QCOMPARE(in.problems.size(), 1);
    QVERIFY(in.problems.first().contains(QStringLiteral("ZZ9ZZ sans date valable")));
    QVERIFY2(in.problems.first().startsWith(QStringLiteral("Enregistrement 5 (ligne 10) : ")), qPrintable(in.problems.first()));
    const LotwMatchResult result = LotwMatcher(t.Data()).match(in.cards);
    QCOMPARE(result.matches.size(), 2);
    QCOMPARE(result.unmatched.size(), 2);
    const QList<int> numbers = matchedNumbers(t.Data(), result);
    QCOMPARE(markQslFields(t, numbers, {QsoField::eQSL, QsoField::eQslDateRec}, today), 2);
    const QList<bool> flags{true, false, false, true};
    for (int row = 0; row < 4; ++row) {
        const RecordRef r = t.Record(row);
        QCOMPARE(r.AsBoolean(QsoField::eQSL), flags[row]);
        QCOMPARE(r.IsNull(QsoField::eQslDateRec), !flags[row]);
        if (flags[row])
            QCOMPARE(r.AsString(QsoField::eQslDateRec), QStringLiteral("13/12/2026"));
    }
    // The same cards again change nothing.
    QCOMPARE(markQslFields(t, numbers, {QsoField::eQSL, QsoField::eQslDateRec}, today), 0);
}

void TestEqsl::inboxRefusesWhatIsNotAdif_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << QByteArray("  \r\n") << QStringLiteral("vide");
    QTest::newRow("web page") << QByteArray("<html><body>Please log in</body></html>") << QStringLiteral("page web");
    QTest::newRow("error page")
        << QByteArray("<HTML><BODY>Error: No such Username/Password found</BODY></HTML>")
        << QStringLiteral("refusé l'identification");
    QTest::newRow("plain text") << QByteArray("Service unavailable") << QStringLiteral("pas un fichier ADIF");
    QTest::newRow("header without end") << QByteArray("eQSL export\r\n<ADIF_VER:1>3\r\n<CALL:5>F6ABC")
                                       << QStringLiteral("<EOH>");
}

void TestEqsl::inboxRefusesWhatIsNotAdif()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const EqslInbox in = readEqslInbox(bytes, QDate(2026, 12, 13));
    QVERIFY2(in.error.contains(error), qPrintable(in.error));
    QVERIFY(in.error.contains(QStringLiteral("ien n'a été modifié")));
    QVERIFY(in.cards.isEmpty());
}

void TestEqsl::oldLogbookGetsTheFlagWithoutDate()
{
    TraficTable t;
    makeLogbook(t, LogbookLayout::V96a);
    const EqslInbox in = readEqslInbox(inbox({card("G4AAA", "15M", "FT8", "20261101", "1210")}), QDate(2026, 12, 13));
    const QList<int> numbers = matchedNumbers(t.Data(), LotwMatcher(t.Data()).match(in.cards));
    QCOMPARE(numbers.size(), 1);
    QCOMPARE(markQslFields(t, numbers, {QsoField::eQSL, QsoField::eQslDateRec}, QDate(2026, 12, 13)), 1);
    QVERIFY(t.Record(2).AsBoolean(QsoField::eQSL));
    QCOMPARE(t.FieldCount(), int(QsoField::Count));
}

void TestEqsl::uploadAnswer_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QList<int>>("accepted"); // rows of the batch
    QTest::addColumn<QString>("says");

    const auto page = [](const QByteArray &body) { return "<HTML><BODY>\r\n" + body + "\r\n</BODY></HTML>"; };
    QTest::newRow("all added") << page("Result: 4 out of 4 records added<BR>") << QList<int>{0, 1, 2, 3}
                               << QStringLiteral("eQSL a accepté 4 QSO sur 4.");
    QTest::newRow("a duplicate counts as sent")
        << page("Warning: Y=2026 M=11 D=1 F6ABC 40M CW Bad record: Duplicate<BR>\r\nResult: 3 out of 4 records added<BR>")
        << QList<int>{0, 1, 2, 3} << QStringLiteral("1 QSO étaient déjà sur eQSL.");
    QTest::newRow("one refused, the others marked")
        << page("Warning: Y=2026 M=11 D=1 G4AAA 15M FT8 Bad record: Invalid mode<BR>\r\nResult: 3 out of 4 records added<BR>")
        << QList<int>{0, 1, 3} << QStringLiteral("Refusé : G4AAA du 01/11/2026 sur 15m en FT8 (Bad record: Invalid mode)");
    QTest::newRow("a refusal that names no QSO: none marked")
        << page("Warning: Y=2026 M=11 D=5 K1AA 15M FT8 Bad record: Invalid<BR>\r\nResult: 3 out of 4 records added<BR>")
        << QList<int>{} << QStringLiteral("Aucun QSO n'a été marqué");
    QTest::newRow("records unaccounted for: none marked")
        << page("Caution: something happened<BR>\r\nResult: 2 out of 4 records added<BR>") << QList<int>{}
        << QStringLiteral("eQSL a accepté 2 QSO sur 4.");
    QTest::newRow("wrong password")
        << page("Error: No match on eQSL_User/eQSL_Pswd for date 20261101<BR>") << QList<int>{}
        << QStringLiteral("Erreur signalée par eQSL : « No match on eQSL_User/eQSL_Pswd for date 20261101 »");
    QTest::newRow("no result line") << page("Thank you") << QList<int>{}
                                    << QStringLiteral("n'indique pas combien");
}

void TestEqsl::uploadAnswer()
{
    QFETCH(QByteArray, page);
    QFETCH(QList<int>, accepted);
    QFETCH(QString, says);
    TraficTable t;
    makeLogbook(t);
    const EqslBatch batch = pendingEqslUpload(t.Data(), QString(), QDateTime::currentDateTimeUtc());
    QCOMPARE(batch.numbers.size(), 4);
    const EqslUploadAnswer answer = readEqslUploadAnswer(page);
    const QList<int> numbers = eqslAcceptedNumbers(t.Data(), batch, answer);
    QList<int> expected;
    for (int row : accepted)
        expected << batch.numbers[row];
    QCOMPARE(numbers, expected);
    const QString text = eqslUploadText(answer, int(batch.numbers.size()), int(numbers.size()));
    QVERIFY2(text.contains(says), qPrintable(text));
}

void TestEqsl::uploadBatchSkipsWhatWasSent()
{
    TraficTable t;
    makeLogbook(t);
    QCOMPARE(markQslFields(t, {int(t.Record(1).AsInteger(QsoField::NmrQso))}, {QsoField::eQslEnv, QsoField::eQslDateEnv},
                           QDate(2026, 12, 1)),
             1);
    const EqslBatch batch = pendingEqslUpload(t.Data(), QStringLiteral("Maison"), QDateTime::currentDateTimeUtc());
    QCOMPARE(batch.numbers.size(), 3);
    QVERIFY(!batch.adif.contains("<CALL:5>F6ABC <QSO_DATE:8>20261101 <TIME_ON:4>1800"));
    QVERIFY(batch.adif.contains("<CALL:6>DL10XY"));
    QCOMPARE(batch.adif.count("<APP_EQSL_QTH_NICKNAME:6>Maison <EOR>"), 3);
    TraficTable old;
    makeLogbook(old, LogbookLayout::V96a);
    QVERIFY(pendingEqslUpload(old.Data(), QString(), QDateTime::currentDateTimeUtc()).numbers.isEmpty());
}

void TestEqsl::uploadBatchInParts()
{
    TraficTable t;
    makeLogbook(t);
    const EqslBatch batch = pendingEqslUpload(t.Data(), QStringLiteral("Maison"), QDateTime::currentDateTimeUtc());
    const qsizetype body = batch.adif.indexOf("<CALL:");
    const QByteArray header = batch.adif.left(body);
    const QList<EqslBatch> parts = splitEqslBatch(batch, 3);
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[0].numbers, batch.numbers.first(3));
    QCOMPARE(parts[1].numbers, batch.numbers.last(1));
    QByteArray records;
    for (const EqslBatch &p : parts) {
        QVERIFY(p.adif.startsWith(header));
        QCOMPARE(p.adif.count("<EOR>"), p.numbers.size());
        records += p.adif.mid(header.size());
    }
    QCOMPARE(records, batch.adif.mid(body)); // nothing lost, nothing twice
    QCOMPARE(splitEqslBatch(batch, 10).size(), 1);
    QCOMPARE(splitEqslBatch(batch, 1).size(), 4);
}

QTEST_GUILESS_MAIN(TestEqsl)
#include "test_eqsl.moc"
