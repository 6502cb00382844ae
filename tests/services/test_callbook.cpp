// Callbook look-ups against small servers on 127.0.0.1 that answer the way
// QRZ.com's XML service and HamQTH do, and the disk cache behind them.
#include "services/callbook.h"

#include "common/callbookserver.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <functional>
#include <optional>

using namespace trafi;

using trafi::testing::CallbookServer;

namespace {

QByteArray qrz(const QByteArray &callsign, const QByteArray &session)
{
    return "<?xml version=\"1.0\" ?>\n<QRZDatabase version=\"1.34\" xmlns=\"http://xmldata.qrz.com\">\n"
           + (callsign.isEmpty() ? QByteArray() : "<Callsign>" + callsign + "</Callsign>\n") + "<Session>" + session
           + "<GMTime>Sun Dec 13 16:00:00 2026</GMTime></Session>\n</QRZDatabase>\n";
}

const QByteArray kQrzFull = "<call>DL1ABC</call><fname>Hans</fname><name>Muster</name><addr2>Berlin</addr2>"
                            "<state>BE</state><grid>JO62qm</grid><iota>EU-001</iota><qslmgr>DL9ZZZ</qslmgr>"
                            "<cqzone>14</cqzone><ituzone>28</ituzone><dxcc>230</dxcc><image>https://example.org/dl1abc.jpg</image>"
                            "<lotw>1</lotw><eqsl>0</eqsl>";

QByteArray hamqth(const QByteArray &inner)
{
    return "<?xml version=\"1.0\"?>\n<HamQTH version=\"2.7\" xmlns=\"https://www.hamqth.com\">\n" + inner
           + "\n</HamQTH>\n";
}

}  // namespace

// Qt Test fixture whose private slots each run as one test, with every slot ending in _data
// feeding rows to the slot of the same name. m_dir is a temporary directory that holds every cache
// file made during the run and is deleted with the object by QTemporaryDir's default behaviour.
class TestCallbook : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Both service URLs point at the same local server, so one handler serves whichever service is
    // chosen and tells log-in from look-up by the query items alone. Without an explicit path, the
    // counter gives each call its own file (cache-1.json, cache-2.json, and so on), so one test
    // never sees records cached by another. damagedCache passes a path so it can reopen and damage
    // the file.
    CallbookConfig config(const CallbookServer &server, CallbookService service, const QString &cache = QString())
    {
        CallbookConfig c;
        c.service = service;
        c.user = QStringLiteral("f4xyz");
        // The ampersand, semicolon and plus would split or change a query string if sent
        // unencoded; qrzLookupAndCache checks that the server decodes it back unchanged.
        c.password = QStringLiteral("p&ss;w+rd");
        c.qrzUrl = server.url();
        c.hamQthUrl = server.url();
        c.cacheFile = cache.isEmpty() ? m_dir.filePath(QStringLiteral("cache-%1.json").arg(++m_n)) : cache;
        // The timeout is kept short so silentServer and lastLookupWins finish quickly;
        // lastLookupWins waits 700 ms to get past it.
        c.timeoutMs = 500;
        return c;
    }
    // The counter starts at 0, so the first generated file is cache-1.json. config can use it even
    // though it is declared later, because member function bodies see the whole class.
    int m_n = 0;

    // Turns the asynchronous lookup into a blocking call. The spy is attached before lookup() so
    // no emission can be missed. On any failure it returns a default CallbookResult, which makes
    // the caller's comparisons fail instead of hanging.
    static CallbookResult ask(TCallbookClient &client, const QString &call)
    {
        QSignalSpy spy(&client, &TCallbookClient::finished);
        client.lookup(call);
        // Never answered from inside lookup().
        if (!spy.isEmpty())
            return {};
        // Spins the event loop for up to 5 s, well past the 500 ms client timeout, so the timeout
        // paths still get to emit finished.
        if (!spy.wait(5000))
            return {};
        // The first argument of finished is the CallbookResult; it can be extracted from the
        // stored QVariant only because the type was registered in initTestCase.
        return spy.takeFirst().at(0).value<CallbookResult>();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // QSignalSpy keeps signal arguments as QVariant, so CallbookResult must be a registered
        // metatype before any spy records it.
        qRegisterMetaType<CallbookResult>();
    }

    // The expected bases show the rules. Input is trimmed and uppercased, and the portable or
    // mobile suffix is dropped. A foreign prefix goes too, even a four-character one such as VP2E,
    // and a lone district digit such as /4 is removed. Example: EA8/DL1ABC/P gives DL1ABC. A
    // slashed zero becomes the digit 0, and a lone slash gives an empty base.
    void baseCall_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("base");
        QTest::newRow("plain") << "dl1abc" << "DL1ABC";
        QTest::newRow("portable") << "DL1ABC/P" << "DL1ABC";
        QTest::newRow("mobile") << " dl1abc/m " << "DL1ABC";
        QTest::newRow("prefix") << "F/DL1ABC" << "DL1ABC";
        QTest::newRow("prefix and suffix") << "EA8/DL1ABC/P" << "DL1ABC";
        QTest::newRow("call district") << "W1AW/4" << "W1AW";
        QTest::newRow("long prefix") << "VP2E/K1AB" << "K1AB";
        QTest::newRow("slashed zero") << QStringLiteral("4XØQIA/p") << "4X0QIA";
        QTest::newRow("empty") << "/" << "";
    }
    void baseCall()
    {
        QFETCH(QString, call);
        QFETCH(QString, base);
        QCOMPARE(CallbookBaseCall(call), base);
    }

    // The kind is stored as int because QTest columns need a registered type. The session column
    // holds the key the answer should yield, or empty when the answer carries none.
    void parseAnswers_data()
    {
        QTest::addColumn<bool>("isQrz");
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("session");
        using K = CallbookAnswer::Kind;
        // A log-in reply has no Callsign block, so the Key inside Session becomes the session and
        // the kind is Session.
        QTest::newRow("qrz login") << true << qrz("", "<Key>2331uf894c4bd29f3923f3bacf02c532d7bd9</Key><Count>123</Count>")
                                   << int(K::Session) << "2331uf894c4bd29f3923f3bacf02c532d7bd9";
        QTest::newRow("qrz record") << true << qrz(kQrzFull, "<Key>k1</Key>") << int(K::Record) << "k1";
        // A not-found reply still carries its key: the kind is NotFound but the session is kept,
        // so the next look-up needs no new log-in.
        QTest::newRow("qrz not found") << true << qrz("", "<Key>k1</Key><Error>Not found: ZZ9ZZZ</Error>")
                                       << int(K::NotFound) << "k1";
        // Session Timeout and, on the next row, Invalid session key both map to SessionExpired,
        // the kind that sessionRenewed relies on to trigger a fresh log-in.
        QTest::newRow("qrz timeout") << true << qrz("", "<Error>Session Timeout</Error>") << int(K::SessionExpired) << "";
        QTest::newRow("qrz invalid key") << true << qrz("", "<Error>Invalid session key</Error>")
                                         << int(K::SessionExpired) << "";
        // The trailing space inside the error text must still be recognised as a refused log-in.
        QTest::newRow("qrz wrong password") << true << qrz("", "<Error>Username/password incorrect </Error>")
                                            << int(K::BadLogin) << "";
        // Any error text not matched by a known phrase falls back to the generic Error kind.
        QTest::newRow("qrz other error") << true << qrz("", "<Error>Connection refused</Error>") << int(K::Error) << "";
        QTest::newRow("hamqth login")
            << false << hamqth("<session><session_id>09b0ae90050be03c452ad235a1f2915ad684393c</session_id></session>")
            << int(K::Session) << "09b0ae90050be03c452ad235a1f2915ad684393c";
        QTest::newRow("hamqth not found") << false << hamqth("<session><error>Callsign not found</error></session>")
                                          << int(K::NotFound) << "";
        QTest::newRow("hamqth expired")
            << false << hamqth("<session><error>Session does not exist or expired</error></session>")
            << int(K::SessionExpired) << "";
        QTest::newRow("hamqth wrong password")
            << false << hamqth("<session><error>Wrong user name or password</error></session>") << int(K::BadLogin) << "";
        // Entities declared in a document type: never expanded, the answer refused.
        QTest::newRow("entity bomb") << true
                                     << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE QRZDatabase [<!ENTITY a \"aaaaaaaaaa\">"
                                                   "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                                                   "<QRZDatabase><Callsign><call>DL1ABC</call><fname>&b;</fname>"
                                                   "</Callsign></QRZDatabase>")
                                     << int(K::Error) << "";
        // A SYSTEM entity naming a local file must also end in Error, so nothing read from that
        // file can reach the nick field.
        QTest::newRow("external entity")
            << false
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE HamQTH [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                          "<HamQTH><search><callsign>OK7AN</callsign><nick>&x;</nick></search></HamQTH>")
            << int(K::Error) << "";
        // Cutting the reply to 120 bytes stops it partway through the XML. An unfinished document
        // must give Error, not a partial Record.
        QTest::newRow("cut in half") << true << qrz(kQrzFull, "<Key>k1</Key>").left(120) << int(K::Error) << "";
    }
    void parseAnswers()
    {
        QFETCH(bool, isQrz);
        QFETCH(QByteArray, xml);
        QFETCH(int, kind);
        QFETCH(QString, session);
        // The parser is chosen by the row's service. When the kind is Error, the record must stay
        // empty, so fields read before the failure are thrown away.
        const CallbookAnswer a = isQrz ? ParseQrzAnswer(xml) : ParseHamQthAnswer(xml);
        QCOMPARE(int(a.kind), kind);
        QCOMPARE(a.session, session);
        if (a.kind == CallbookAnswer::Kind::Error)
            QVERIFY(a.record.name.isEmpty());
    }

    // Field mapping checked here for QRZ: fname becomes name, addr2 becomes qth, qslmgr becomes
    // qslVia and image becomes photoUrl. The zones and dxcc are read as integers, lotw 1 becomes
    // true and eqsl 0 becomes false.
    void parseRecords()
    {
        const CallbookAnswer q = ParseQrzAnswer(qrz(kQrzFull, "<Key>k1</Key>"));
        QCOMPARE(q.record.name, QStringLiteral("Hans"));
        QCOMPARE(q.record.qth, QStringLiteral("Berlin"));
        QCOMPARE(q.record.locator, QStringLiteral("JO62qm"));
        QCOMPARE(q.record.iota, QStringLiteral("EU-001"));
        QCOMPARE(q.record.qslVia, QStringLiteral("DL9ZZZ"));
        QCOMPARE(q.record.state, QStringLiteral("BE"));
        QCOMPARE(q.record.cqZone, 14);
        QCOMPARE(q.record.ituZone, 28);
        QCOMPARE(q.record.dxcc, 230);
        QCOMPARE(q.record.photoUrl, QStringLiteral("https://example.org/dl1abc.jpg"));
        QVERIFY(q.record.lotw);
        QVERIFY(!q.record.eqsl);
        // A free account: name and town only, the rest stays empty.
        const CallbookAnswer f = ParseQrzAnswer(
            qrz("<call>K1AB</call><fname>JOHN</fname><name>DOE</name><addr2>BOSTON</addr2><country>USA</country>",
                "<Key>k1</Key><SubExp>non-subscriber</SubExp>"));
        // For the free account, fields absent from the reply stay empty strings and the zones stay
        // 0.
        QCOMPARE(f.record.name, QStringLiteral("JOHN"));
        QCOMPARE(f.record.qth, QStringLiteral("BOSTON"));
        QVERIFY(f.record.locator.isEmpty());
        QCOMPARE(f.record.cqZone, 0);
        const CallbookAnswer h = ParseHamQthAnswer(hamqth(
            "<search><callsign>ok7an</callsign><nick>Petr</nick><adif>503</adif><qth>Neratovice</qth><itu>28</itu><cq>15</cq>"
            "<grid>jo70gg</grid><lotw>Y</lotw><eqsl>Y</eqsl><iota>EU-168</iota><qsl_via>OK1RR</qsl_via>"
            "<picture>https://www.hamqth.com/userfiles/o/ok/ok7an/_profile/ok7an.jpg</picture></search>"));
        QCOMPARE(h.kind, CallbookAnswer::Kind::Record);
        // HamQTH sends the callsign in lower case (ok7an); the record holds it uppercased. Below,
        // nick becomes name, adif becomes dxcc, itu and cq become the zones, and Y becomes true
        // for lotw and eqsl.
        QCOMPARE(h.record.call, QStringLiteral("OK7AN"));
        QCOMPARE(h.record.name, QStringLiteral("Petr"));
        QCOMPARE(h.record.qth, QStringLiteral("Neratovice"));
        QCOMPARE(h.record.cqZone, 15);
        QCOMPARE(h.record.ituZone, 28);
        QCOMPARE(h.record.dxcc, 503);
        QCOMPARE(h.record.qslVia, QStringLiteral("OK1RR"));
        QVERIFY(h.record.lotw && h.record.eqsl);
    }

    // Log-in, look-up by the base call, then the same station from the cache
    // without asking the server again.
    void qrzLookupAndCache()
    {
        CallbookServer server;
        // The handler receives each request's query and returns the body to send; returning
        // std::nullopt leaves the request unanswered, which silentServer and lastLookupWins use.
        server.handler = [](const QUrlQuery &q) -> std::optional<QByteArray> {
            if (q.hasQueryItem(QStringLiteral("username")))
                return qrz("", "<Key>key1</Key>");
            if (q.queryItemValue(QStringLiteral("s")) == QLatin1String("key1")
                && q.queryItemValue(QStringLiteral("callsign")) == QLatin1String("DL1ABC"))
                return qrz(kQrzFull, "<Key>key1</Key>");
            // Any look-up without key1 or for another call gets Invalid session key, so a wrong
            // base call or a missing log-in shows up as a failed look-up.
            return qrz("", "<Error>Invalid session key</Error>");
        };
        const CallbookConfig c = config(server, CallbookService::Qrz);
        TCallbookClient client(c);
        // F/dl1abc/p must be reduced to DL1ABC before it is sent, because the handler only answers
        // that exact callsign.
        const CallbookResult r = ask(client, QStringLiteral("F/dl1abc/p"));
        QCOMPARE(r.kind, CallbookResult::Kind::Found);
        QCOMPARE(r.baseCall, QStringLiteral("DL1ABC"));
        QCOMPARE(r.record.name, QStringLiteral("Hans"));
        QVERIFY(!r.fromCache);
        // The password went through whole, delimiters and all.
        QCOMPARE(server.queries.first().queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded),
                 QStringLiteral("p&ss;w+rd"));
        // Two requests so far: the log-in, then the look-up.
        QCOMPARE(server.queries.size(), 2);

        // DL1ABC/M has the same base call, so the answer comes from the in-memory cache and the
        // server count stays at 2.
        const CallbookResult again = ask(client, QStringLiteral("DL1ABC/M"));
        QCOMPARE(again.kind, CallbookResult::Kind::Found);
        QVERIFY(again.fromCache);
        QCOMPARE(server.queries.size(), 2);

        // A new client (the next start of the program) finds it on disk.
        TCallbookClient next(c);
        // The second client shares the same cacheFile, so the record saved by the first one is
        // read from disk, equal field for field.
        const CallbookResult disk = ask(next, QStringLiteral("DL1ABC"));
        QVERIFY(disk.fromCache);
        QCOMPARE(disk.record, r.record);
        QCOMPARE(server.queries.size(), 2);
    }

    // The key runs out between two look-ups: one new log-in, then the answer.
    void sessionRenewed_data()
    {
        QTest::addColumn<int>("service");
        QTest::newRow("QRZ.com") << int(CallbookService::Qrz);
        QTest::newRow("HamQTH") << int(CallbookService::HamQth);
    }
    // Trace of the first ask: the log-in returns key1; the look-up with key1 is refused as
    // expired; a second log-in returns key2; the repeated look-up succeeds, leaving logins at 2.
    // The second ask reuses key2, so logins stays at 2.
    void sessionRenewed()
    {
        QFETCH(int, service);
        const bool isQrz = service == int(CallbookService::Qrz);
        CallbookServer server;
        int logins = 0;
        server.handler = [&](const QUrlQuery &q) -> std::optional<QByteArray> {
            // The services name their parameters differently: username and s for QRZ, u and id for
            // HamQTH.
            const QString user = isQrz ? QStringLiteral("username") : QStringLiteral("u");
            if (q.hasQueryItem(user)) {
                ++logins;
                const QByteArray key = "key" + QByteArray::number(logins);
                return isQrz ? qrz("", "<Key>" + key + "</Key>")
                             : hamqth("<session><session_id>" + key + "</session_id></session>");
            }
            const QString key = q.queryItemValue(isQrz ? QStringLiteral("s") : QStringLiteral("id"));
            const QByteArray call = q.queryItemValue(QStringLiteral("callsign")).toLatin1();
            if (key != QLatin1String("key2"))  // the first key expires at once
                return isQrz ? qrz("", "<Error>Session Timeout</Error>")
                             : hamqth("<session><error>Session does not exist or expired</error></session>");
            // HamQTH look-ups must also carry prg=TRAFILOG, or this handler refuses them.
            if (!isQrz && q.queryItemValue(QStringLiteral("prg")) != QLatin1String("TRAFILOG"))
                return hamqth("<session><error>Missing program name</error></session>");
            return isQrz ? qrz("<call>" + call + "</call><fname>Ann</fname>", "<Key>key2</Key>")
                         : hamqth("<search><callsign>" + call + "</callsign><nick>Ann</nick></search>");
        };
        TCallbookClient client(config(server, CallbookService(service)));
        CallbookResult r = ask(client, QStringLiteral("G4ABC"));
        QCOMPARE(r.kind, CallbookResult::Kind::Found);
        QCOMPARE(r.record.name, QStringLiteral("Ann"));
        QCOMPARE(logins, 2);
        r = ask(client, QStringLiteral("G4XYZ"));
        QCOMPARE(r.kind, CallbookResult::Kind::Found);
        QCOMPARE(logins, 2);

        // A key that never works: one retry, then a status line, no loop.
        server.handler = [&](const QUrlQuery &q) -> std::optional<QByteArray> {
            // Every log-in now returns k, which every look-up refuses. G4NEW gets one re-login
            // (logins goes from 2 to 3), its retry is refused again, and the result is Failed with
            // a status mentioning the session.
            if (q.hasQueryItem(isQrz ? QStringLiteral("username") : QStringLiteral("u"))) {
                ++logins;
                return isQrz ? qrz("", "<Key>k</Key>") : hamqth("<session><session_id>k</session_id></session>");
            }
            return isQrz ? qrz("", "<Error>Session Timeout</Error>")
                         : hamqth("<session><error>Session does not exist or expired</error></session>");
        };
        r = ask(client, QStringLiteral("G4NEW"));
        QCOMPARE(r.kind, CallbookResult::Kind::Failed);
        QVERIFY2(r.status.contains(QStringLiteral("session")), qPrintable(r.status));
        QCOMPARE(logins, 3);
    }

    // What the services say, turned into one French status line.
    void answersToStatus_data()
    {
        QTest::addColumn<int>("service");
        QTest::addColumn<QByteArray>("login");
        QTest::addColumn<QByteArray>("lookup");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("status");
        using K = CallbookResult::Kind;
        // Short aliases for the service values that go into the int column.
        const int Q = int(CallbookService::Qrz), H = int(CallbookService::HamQth);
        QTest::newRow("qrz not found") << Q << qrz("", "<Key>k</Key>")
                                       << qrz("", "<Key>k</Key><Error>Not found: ZZ9ZZZ</Error>") << int(K::NotFound)
                                       << "ZZ9ZZZ : indicatif inconnu de l'annuaire QRZ.com.";
        // The look-up body is empty because, with the log-in refused, no look-up request is
        // expected.
        QTest::newRow("qrz wrong password")
            << Q << qrz("", "<Error>Username/password incorrect</Error>") << QByteArray() << int(K::Failed)
            << "Annuaire QRZ.com : identifiant ou mot de passe refusé (voir Options).";
        QTest::newRow("hamqth not found") << H << hamqth("<session><session_id>s</session_id></session>")
                                          << hamqth("<session><error>Callsign not found</error></session>")
                                          << int(K::NotFound) << "ZZ9ZZZ : indicatif inconnu de l'annuaire HamQTH.";
        QTest::newRow("hamqth wrong password")
            << H << hamqth("<session><error>Wrong user name or password</error></session>") << QByteArray()
            << int(K::Failed) << "Annuaire HamQTH : identifiant ou mot de passe refusé (voir Options).";
        // A look-up reply that declares an entity is refused as unreadable, even though the log-in
        // succeeded.
        QTest::newRow("entities") << Q << qrz("", "<Key>k</Key>")
                                  << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]><x>&a;</x>")
                                  << int(K::Failed) << "Annuaire QRZ.com : réponse illisible.";
        // 10 << 20 is 10,485,760 bytes, far above the 1 MB limit named in the expected status.
        QTest::newRow("ten megabytes") << Q << qrz("", "<Key>k</Key>") << QByteArray(10 << 20, 'x') << int(K::Failed)
                                       << "Annuaire QRZ.com : réponse trop volumineuse (plus de 1 Mo), refusée.";
    }
    void answersToStatus()
    {
        QFETCH(int, service);
        QFETCH(QByteArray, login);
        QFETCH(QByteArray, lookup);
        QFETCH(int, kind);
        QFETCH(QString, status);
        CallbookServer server;
        // Chooses the body by whether the request carries a callsign item: look-ups get lookup,
        // everything else gets login.
        server.handler = [&](const QUrlQuery &q) -> std::optional<QByteArray> {
            return q.hasQueryItem(QStringLiteral("callsign")) ? lookup : login;
        };
        TCallbookClient client(config(server, CallbookService(service)));
        CallbookResult r = ask(client, QStringLiteral("ZZ9ZZZ"));
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(r.status, status);
        // After a refused password, a second callsign gets the same status and the server's
        // request count does not change.
        if (status.contains(QStringLiteral("mot de passe"))) {
            // A refused password is not tried again on every callsign.
            const qsizetype asked = server.queries.size();
            r = ask(client, QStringLiteral("ZZ8ZZZ"));
            QCOMPARE(r.status, status);
            QCOMPARE(server.queries.size(), asked);
        }
    }

    // A server that never answers: a status line after the timeout, the old
    // cache entry still used, and the next calls answered from the cache at
    // once without waiting again.
    void silentServer()
    {
        CallbookServer server;
        bool silent = false;
        // silent starts false so the first client can fill the cache; it is switched on
        // afterwards.
        server.handler = [&](const QUrlQuery &q) -> std::optional<QByteArray> {
            if (silent)
                return std::nullopt;
            if (q.hasQueryItem(QStringLiteral("username")))
                return qrz("", "<Key>k</Key>");
            return qrz(kQrzFull, "<Key>k</Key>");
        };
        CallbookConfig c = config(server, CallbookService::Qrz);
        {
            // The first client lives in its own scope, so it is destroyed, with its record already
            // saved to c.cacheFile, before the second client opens that file.
            TCallbookClient first(c);
            QCOMPARE(ask(first, QStringLiteral("DL1ABC")).kind, CallbookResult::Kind::Found);
        }
        c.cacheDays = 0;  // everything in the cache is too old while the network answers
        silent = true;
        TCallbookClient client(c);
        // The server never answers, so after the 500 ms timeout the expired cache entry is used
        // anyway and the status adds (pas de réponse).
        CallbookResult r = ask(client, QStringLiteral("DL1ABC"));
        QCOMPARE(r.kind, CallbookResult::Kind::Found);
        QVERIFY(r.fromCache);
        QCOMPARE(r.status, QStringLiteral("Annuaire QRZ.com injoignable (pas de réponse) : recherche dans le cache seulement."));
        // After that timeout the client stops asking: K1AB is not cached, so it fails at once with
        // the shorter status and no new request reaches the server.
        const qsizetype asked = server.queries.size();
        r = ask(client, QStringLiteral("K1AB"));
        QCOMPARE(r.kind, CallbookResult::Kind::Failed);
        QCOMPARE(r.status, QStringLiteral("Annuaire QRZ.com injoignable : recherche dans le cache seulement."));
        QCOMPARE(server.queries.size(), asked);
    }

    // A newer look-up replaces one still waiting: only the last call answers.
    void lastLookupWins()
    {
        CallbookServer server;
        // SLOW1 is never answered; any other callsign gets a record named Fast.
        server.handler = [](const QUrlQuery &q) -> std::optional<QByteArray> {
            if (q.hasQueryItem(QStringLiteral("username")))
                return qrz("", "<Key>k</Key>");
            const QByteArray call = q.queryItemValue(QStringLiteral("callsign")).toLatin1();
            if (call == "SLOW1")
                return std::nullopt;
            return qrz("<call>" + call + "</call><fname>Fast</fname>", "<Key>k</Key>");
        };
        TCallbookClient client(config(server, CallbookService::Qrz));
        QSignalSpy spy(&client, &TCallbookClient::finished);
        client.lookup(QStringLiteral("SLOW1"));
        // Waits until both the log-in and the SLOW1 look-up have reached the server, so that FAST1
        // really replaces a request still pending.
        QTRY_VERIFY(server.queries.size() >= 2);
        client.lookup(QStringLiteral("FAST1"));
        QVERIFY(spy.wait(3000));
        // Waiting past SLOW1's 500 ms timeout shows that the replaced request emits nothing, even
        // when its timeout fires.
        QTest::qWait(700);  // past the timeout of the first one
        QCOMPARE(spy.size(), 1);
        const auto r = spy.at(0).at(0).value<CallbookResult>();
        QCOMPARE(r.baseCall, QStringLiteral("FAST1"));
        QCOMPARE(r.record.name, QStringLiteral("Fast"));
    }

    // A cache file cut in half: ignored with one status line, and rewritten whole.
    void damagedCache()
    {
        CallbookServer server;
        server.handler = [](const QUrlQuery &q) -> std::optional<QByteArray> {
            if (q.hasQueryItem(QStringLiteral("username")))
                return qrz("", "<Key>k</Key>");
            return qrz(kQrzFull, "<Key>k</Key>");
        };
        // A fixed path, so the file written by the first client can be opened and damaged here.
        const QString path = m_dir.filePath(QStringLiteral("damaged.json"));
        CallbookConfig c = config(server, CallbookService::Qrz, path);
        {
            TCallbookClient first(c);
            QCOMPARE(ask(first, QStringLiteral("DL1ABC")).kind, CallbookResult::Kind::Found);
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray whole = f.readAll();
        // Requiring more than 40 bytes makes sure that keeping only the first half truly breaks
        // the JSON.
        QVERIFY(whole.size() > 40);
        QVERIFY(f.resize(whole.size() / 2));
        f.close();

        // Loaded directly, the damaged file makes load() return false, gives a readable error, and
        // leaves the cache empty.
        CallbookCache cache(path);
        QString error;
        QVERIFY(!cache.load(&error));
        QVERIFY2(error.startsWith(QStringLiteral("Cache de l'annuaire illisible")), qPrintable(error));
        QCOMPARE(cache.size(), 0);

        // A client opening the damaged cache goes to the network, puts the cache error into the
        // status, and writes a whole file that then loads with one entry.
        TCallbookClient client(c);
        const CallbookResult r = ask(client, QStringLiteral("DL1ABC"));
        QCOMPARE(r.kind, CallbookResult::Kind::Found);
        QVERIFY(!r.fromCache);
        QVERIFY(r.status.startsWith(QStringLiteral("Cache de l'annuaire illisible")));
        CallbookCache reread(path);
        QVERIFY(reread.load());
        QCOMPARE(reread.size(), 1);
    }

    // Entries older than the set number of days are asked again.
    void cacheAge()
    {
        const QString path = m_dir.filePath(QStringLiteral("age.json"));
        // The 30 is the maximum age in days. The record was fetched 10 days ago, so it is found at
        // now. At now + 25 days it is 35 days old and not found. Passing -1 as the third argument
        // returns it despite that age. After setDays(5), 10 days is too old even at now.
        CallbookCache cache(path, 30);
        CallbookRecord r;
        r.call = QStringLiteral("DL1ABC");
        r.name = QStringLiteral("Hans");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        r.fetched = now.addDays(-10);
        QVERIFY(cache.store(r));
        QVERIFY(cache.find(QStringLiteral("DL1ABC"), now));
        QVERIFY(!cache.find(QStringLiteral("DL1ABC"), now.addDays(25)));
        QVERIFY(cache.find(QStringLiteral("DL1ABC"), now.addDays(25), -1));
        cache.setDays(5);
        QVERIFY(!cache.find(QStringLiteral("DL1ABC"), now));
    }

    void noServiceAsksNothing()
    {
        CallbookServer server;
        // The handler answers every request with an empty body, so any request would still be
        // recorded in queries and fail the final check.
        server.handler = [](const QUrlQuery &) -> std::optional<QByteArray> { return QByteArray(); };
        TCallbookClient client(config(server, CallbookService::None));
        const CallbookResult r = ask(client, QStringLiteral("DL1ABC"));
        QCOMPARE(r.kind, CallbookResult::Kind::Off);
        QVERIFY(r.status.isEmpty());
        QVERIFY(server.queries.isEmpty());
    }
};

// Provides main with a QCoreApplication and no GUI. The moc include is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestCallbook)
#include "test_callbook.moc"
