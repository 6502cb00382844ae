// The shared HTTP exchange of the online services against small servers on
// 127.0.0.1: parameters encoded, big answers kept in a file, and each
// failure (silence, redirect loop, refused connection, TLS certificate, HTTP
// error, answer too big) told in one French sentence.
#include "services/httpfetch.h"

#include "common/httpserver.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryFile>
#include <QTest>

using namespace trafi;
using trafi::testing::HttpServer;

namespace {

// A self-signed certificate for 127.0.0.1, valid until 2126.
const char kCert[] = R"(-----BEGIN CERTIFICATE-----
MIIBkTCCATagAwIBAgIUNGT59zqMnVxWNsArlBBk+2AfYWcwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxMzE4MDgzMVoYDzIxMjYxMTE5
MTgwODMxWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAQsNvimGDWHWS/jdBXqMcTOCZqc3DfO4tFHB3IYnk2KPWbk0snAtm+m
nW12BapMz5RY3/DZ8xyHvz4Ee8ORQNXmo2QwYjAdBgNVHQ4EFgQUPZWel8KHzGBB
7QJSSkW8mcMhwuwwHwYDVR0jBBgwFoAUPZWel8KHzGBB7QJSSkW8mcMhwuwwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0kAMEYC
IQDM7iW+ar6ClRxMZE2FbQgpjaufo8xEImb05y+WwBR1OAIhANCHuZlDBzQyyaTa
PreakJSD0DsVpXkOkoYapKslFlRz
-----END CERTIFICATE-----
)";
const char kKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgEbmfqnhsRO4MfRTj
ctvvWolJdF4buzPvu/KCWhMzgpmhRANCAAQsNvimGDWHWS/jdBXqMcTOCZqc3DfO
4tFHB3IYnk2KPWbk0snAtm+mnW12BapMz5RY3/DZ8xyHvz4Ee8ORQNXm
-----END PRIVATE KEY-----
)";

HttpResult failed(const char *why)
{
    HttpResult r;
    r.error = QString::fromLatin1(why);
    return r;
}

HttpResult run(THttpFetch &fetch, const HttpRequest &request, int waitMs = 10000)
{
    QSignalSpy spy(&fetch, &THttpFetch::finished);
    fetch.start(request);
    if (!spy.isEmpty())
        return failed("answered from inside start()");
    if (!spy.wait(waitMs))
        return failed("no answer");
    return spy.takeFirst().at(0).value<HttpResult>();
}

const QString kTricky = QStringLiteral("p+ss&w=rd %26 é#?");

}  // namespace

class TestHttpFetch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<HttpResult>(); }

    void urls()
    {
        QCOMPARE(ServiceUrl(QUrl("https://lotw.arrl.org/lotwuser"), "lotwreport.adi").toString(),
                 QStringLiteral("https://lotw.arrl.org/lotwuser/lotwreport.adi"));
        QCOMPARE(ServiceUrl(QUrl("https://lotw.arrl.org/lotwuser/"), "lotwreport.adi").toString(),
                 QStringLiteral("https://lotw.arrl.org/lotwuser/lotwreport.adi"));
        QCOMPARE(ServiceUrl(QUrl("http://127.0.0.1:8080"), "realtime.php").toString(),
                 QStringLiteral("http://127.0.0.1:8080/realtime.php"));
        QCOMPARE(FrenchByteCount(1), QStringLiteral("1 octet"));
        QCOMPARE(FrenchByteCount(900), QStringLiteral("900 octets"));
        QCOMPARE(FrenchByteCount(340 * 1024 + 10), QStringLiteral("340 ko"));
        QCOMPARE(FrenchByteCount(52428800), QStringLiteral("50,0 Mo"));
    }

    // Values with '+', '&', '=', '%', '#', spaces and accents arrive as typed,
    // whether in the address or in a form body.
    void parametersEncoded_data()
    {
        QTest::addColumn<int>("method");
        QTest::newRow("get") << int(HttpRequest::Method::Get);
        QTest::newRow("post form") << int(HttpRequest::Method::PostForm);
    }
    void parametersEncoded()
    {
        QFETCH(int, method);
        HttpServer server;
        server.handler = [](const HttpServer::Request &) { return HttpServer::ok("fine"); };
        THttpFetch fetch;
        HttpRequest req;
        req.method = HttpRequest::Method(method);
        QUrl url = server.url(QStringLiteral("/lotwuser/lotwreport.adi"));
        if (req.method == HttpRequest::Method::Get)
            url.setQuery(QStringLiteral("kept=1"));
        req.url = url;
        req.fields = {{QStringLiteral("login"), QStringLiteral("F4XYZ")},
                      {QStringLiteral("password"), kTricky},
                      {QStringLiteral("qso_qslsince"), QStringLiteral("2026-11-02 18:20:11")}};
        const HttpResult r = run(fetch, req);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(QByteArray(r.data().data(), r.data().size()), QByteArray("fine"));
        QCOMPARE(r.httpStatus, 200);
        QCOMPARE(server.requests.size(), 1);
        const HttpServer::Request &got = server.requests.first();
        QUrlQuery q = got.query;
        if (req.method == HttpRequest::Method::PostForm) {
            QCOMPARE(got.method, QByteArray("POST"));
            QCOMPARE(got.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
            QVERIFY(got.query.isEmpty());  // nothing secret in the address
            q = QUrlQuery(QString::fromLatin1(got.body));
        } else {
            QCOMPARE(got.method, QByteArray("GET"));
            QCOMPARE(q.queryItemValue(QStringLiteral("kept")), QStringLiteral("1"));
        }
        QCOMPARE(got.path, QStringLiteral("/lotwuser/lotwreport.adi"));
        QCOMPARE(q.queryItemValue(QStringLiteral("login"), QUrl::FullyDecoded), QStringLiteral("F4XYZ"));
        QCOMPARE(q.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded), kTricky);
        QCOMPARE(q.queryItemValue(QStringLiteral("qso_qslsince"), QUrl::FullyDecoded),
                 QStringLiteral("2026-11-02 18:20:11"));
    }

    void multipart()
    {
        HttpServer server;
        THttpFetch fetch;
        HttpRequest req;
        req.method = HttpRequest::Method::PostMultipart;
        req.url = server.url(QStringLiteral("/qslcard/ImportADIF.cfm"));
        req.parts = {{QStringLiteral("EQSL_USER"), "F4XYZ", {}, {}},
                     {QStringLiteral("Filename"), "<EOH>\n<CALL:5>DL1AB<EOR>\n", QStringLiteral("envoi\".adi"), {}}};
        const HttpResult r = run(fetch, req);
        QVERIFY2(r.ok(), qPrintable(r.error));
        const HttpServer::Request &got = server.requests.first();
        QVERIFY(got.header("content-type").startsWith("multipart/form-data; boundary="));
        QVERIFY(got.body.contains("Content-Disposition: form-data; name=\"EQSL_USER\"\r\n"));
        QVERIFY(got.body.contains("name=\"Filename\"; filename=\"envoi.adi\""));
        QVERIFY(got.body.contains("<CALL:5>DL1AB<EOR>"));
    }

    // Each failure ends in one French sentence and no answer body.
    void failures_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QString>("expected");
        const QByteArray big(5000, 'x');
        QTest::newRow("never answers") << QByteArray() << "/x" << qint64(1 << 20)
                                       << "LoTW ne répond pas (rien reçu pendant 1 s) : réessayez plus tard.";
        QTest::newRow("redirect loop") << QByteArray("loop") << "/a" << qint64(1 << 20)
                                       << "LoTW renvoie d'adresse en adresse (plus de 5 redirections) : abandon.";
        QTest::newRow("server error") << HttpServer::status(500, "Internal Server Error") << "/x" << qint64(1 << 20)
                                      << "LoTW a répondu par une erreur (HTTP 500 Internal Server Error).";
        QTest::newRow("refused") << HttpServer::status(401, "Unauthorized") << "/x" << qint64(1 << 20)
                                 << "LoTW refuse l'accès (erreur HTTP 401) : vérifiez l'identifiant et le mot de passe.";
        QTest::newRow("announced too big") << HttpServer::ok(big) << "/x" << qint64(1000)
                                           << "Réponse de LoTW trop volumineuse (plus de 1000 octets) : refusée.";
        // No length given: the cap holds while reading.
        QTest::newRow("too big unannounced") << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big)
                                             << "/x" << qint64(1000)
                                             << "Réponse de LoTW trop volumineuse (plus de 1000 octets) : refusée.";
    }
    void failures()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, path);
        QFETCH(qint64, maxBytes);
        QFETCH(QString, expected);
        HttpServer server;
        server.handler = [&](const HttpServer::Request &r) {
            if (answer == "loop")  // /a -> /b -> /a ...
                return HttpServer::redirect(server.url(r.path == QLatin1String("/a") ? "/b" : "/a").toString());
            return answer;
        };
        THttpFetch fetch;
        HttpRequest req;
        req.service = QStringLiteral("LoTW");
        req.url = server.url(path);
        req.stallMs = 800;
        req.maxBytes = maxBytes;
        const HttpResult r = run(fetch, req);
        QCOMPARE(r.status, HttpResult::Status::Failed);
        QCOMPARE(r.error, expected);
        QVERIFY(r.data().isEmpty());
    }

    // An error page's reason is kept as one plain line; a long page is not kept whole.
    void errorPageReasonKept_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        QTest::newRow("plain text") << QByteArray("Invalid login\r\n") << QStringLiteral("Invalid login");
        QTest::newRow("markup") << QByteArray("<html><head><title>t</title><style>b{}</style></head><body><h1>Maintenance"
                                              "</h1>\n<p>back at 12:00 &amp; later<script>x()</script></body></html>")
                                << QStringLiteral("Maintenance back at 12:00 &amp; later");
        QTest::newRow("2 MB page") << QByteArray("Database busy ") + QByteArray(2 << 20, 'x')
                                   << QStringLiteral("Database busy ") + QString(285, u'x') + QChar(0x2026);
        QTest::newRow("none") << QByteArray() << QString();
    }
    void errorPageReasonKept()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        HttpServer server;
        server.handler = [&](const HttpServer::Request &) {
            return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/html\r\nConnection: close\r\n"
                   "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        };
        THttpFetch fetch;
        HttpRequest req;
        req.service = QStringLiteral("Club Log");
        req.url = server.url(QStringLiteral("/realtime.php"));
        req.stallMs = 3000;
        const HttpResult r = run(fetch, req);
        QCOMPARE(r.status, HttpResult::Status::Failed);
        QCOMPARE(r.httpStatus, 503);
        QCOMPARE(r.error, QStringLiteral("Club Log a répondu par une erreur (HTTP 503 Service Unavailable)."));
        QCOMPARE(r.errorText, reason);
        QVERIFY(r.data().isEmpty());
    }

    // Whatever Qt says of a broken answer, the password in the address stays out of the message.
    void brokenAnswerHidesThePassword_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        const QString cut = QStringLiteral("LoTW a coupé la connexion sans réponse complète : réessayez plus tard.");
        QTest::newRow("not http") << QByteArray("garbage\r\n\r\n") << cut;
        QTest::newRow("cut body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 500\r\nConnection: close\r\n\r\nabc")
                                  << cut;
        QTest::newRow("bad chunk") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\nzz\r\n")
                                   << QString();
    }
    void brokenAnswerHidesThePassword()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        HttpServer server;
        server.handler = [&](const HttpServer::Request &) { return answer; };
        THttpFetch fetch;
        HttpRequest req;
        req.service = QStringLiteral("LoTW");
        req.url = server.url(QStringLiteral("/lotwreport.adi"));
        req.fields = {{QStringLiteral("password"), QStringLiteral("Secret42")}};
        req.stallMs = 800;
        const HttpResult r = run(fetch, req);
        QCOMPARE(r.status, HttpResult::Status::Failed);
        QVERIFY2(r.error.startsWith(QStringLiteral("LoTW ")) || r.error.startsWith(QStringLiteral("Échange avec LoTW ")),
                 qPrintable(r.error));
        QVERIFY2(!r.error.contains(QStringLiteral("Secret42")), qPrintable(r.error));
        if (!message.isEmpty())
            QCOMPARE(r.error, message);
    }

    void noNetwork()
    {
        quint16 port = 0;
        {
            HttpServer closed;
            port = closed.serverPort();
        }
        THttpFetch fetch;
        HttpRequest req;
        req.service = QStringLiteral("Club Log");
        req.url = QUrl(QStringLiteral("http://127.0.0.1:%1/realtime.php").arg(port));
        const HttpResult r = run(fetch, req);
        QCOMPARE(r.status, HttpResult::Status::Failed);
        QCOMPARE(r.error, QStringLiteral("Club Log injoignable : pas de connexion Internet, ou le serveur est arrêté. "
                                         "Vérifiez la connexion et réessayez."));
    }

    void badAddress()
    {
        THttpFetch fetch;
        HttpRequest req;
        req.service = QStringLiteral("eQSL");
        req.url = QUrl(QStringLiteral("ftp://www.eqsl.cc/qslcard/"));
        const HttpResult r = run(fetch, req);
        QCOMPARE(r.error, QStringLiteral("Adresse du service eQSL non valable : « ftp://www.eqsl.cc/qslcard/ » "
                                         "(voir Options, Services en ligne)."));
    }

    // A certificate the system does not trust stops the exchange before
    // anything is sent: the password never leaves.
    void tlsCertificateRefused()
    {
        QSslServer server;
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(QSslCertificate(QByteArray(kCert)));
        conf.setPrivateKey(QSslKey(QByteArray(kKey), QSsl::Ec));
        server.setSslConfiguration(conf);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        bool requestSeen = false;
        connect(&server, &QSslServer::pendingConnectionAvailable, &server, [&] {
            while (QTcpSocket *s = server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, s, [&, s] {
                    requestSeen = !s->readAll().isEmpty() || requestSeen;
                });
        });
        THttpFetch fetch;
        HttpRequest req;
        req.service = QStringLiteral("LoTW");
        req.url = QUrl(QStringLiteral("https://127.0.0.1:%1/lotwuser/lotwreport.adi").arg(server.serverPort()));
        req.fields = {{QStringLiteral("password"), QStringLiteral("secret")}};
        const HttpResult r = run(fetch, req);
        QCOMPARE(r.status, HttpResult::Status::Failed);
        QCOMPARE(r.error,
                 QStringLiteral("Connexion sécurisée à LoTW refusée (certificat signé par lui-même) : rien n'a été échangé."));
        QVERIFY(!requestSeen);
    }

    void cancel()
    {
        HttpServer server;
        server.handler = [](const HttpServer::Request &) { return QByteArray(); };
        THttpFetch fetch;
        HttpRequest req;
        req.service = QStringLiteral("eQSL");
        req.url = server.url();
        QSignalSpy spy(&fetch, &THttpFetch::finished);
        fetch.start(req);
        QTRY_COMPARE(server.requests.size(), 1);
        QVERIFY(fetch.busy());
        fetch.cancel();
        QTRY_COMPARE(spy.size(), 1);
        const HttpResult r = spy.first().at(0).value<HttpResult>();
        QCOMPARE(r.status, HttpResult::Status::Cancelled);
        QCOMPARE(r.error, QStringLiteral("Échange avec eQSL annulé."));
        QVERIFY(!fetch.busy());
    }

    // 50 MB goes to a temporary file in pieces, read back through a mapping:
    // never held whole in memory, let alone twice.
    void bigAnswerToFile()
    {
        const qint64 size = 50LL << 20;
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < block.size(); ++i)
            block[i] = char('A' + i % 26);
        QCryptographicHash expected(QCryptographicHash::Sha1);
        for (int i = 0; i < 50; ++i) {
            block[0] = char('0' + i % 10);
            expected.addData(block);
        }
        HttpServer server;
        // The body is written as the client reads, a few megabytes ahead at most.
        int sent = 0;
        server.stream = [&](QTcpSocket *socket, const HttpServer::Request &) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/x-arrl-adif\r\nConnection: close\r\n"
                          "Content-Length: " + QByteArray::number(size) + "\r\n\r\n");
            auto more = [&sent, &block, socket] {
                while (sent < 50 && socket->bytesToWrite() < (4 << 20)) {
                    block[0] = char('0' + sent % 10);
                    socket->write(block);
                    ++sent;
                }
                if (sent == 50 && socket->bytesToWrite() == 0)
                    socket->disconnectFromHost();
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
        };
        THttpFetch fetch;
        QList<qint64> steps;
        connect(&fetch, &THttpFetch::progress, &fetch, [&](qint64 received, qint64 total) {
            if (total == size)
                steps << received;
        });
        HttpRequest req;
        req.url = server.url(QStringLiteral("/lotwreport.adi"));
        QString path;
        {
            const HttpResult r = run(fetch, req, 60000);
            QVERIFY2(r.ok(), qPrintable(r.error));
            QCOMPARE(r.size, size);
            QVERIFY(r.body.isEmpty());
            QVERIFY(r.file);
            QCOMPARE(r.file->size(), size);
            const QByteArrayView view = r.data();
            QCOMPARE(view.size(), size);
            QCryptographicHash got(QCryptographicHash::Sha1);
            got.addData(view);
            QCOMPARE(got.result(), expected.result());
            path = r.file->fileName();
            QVERIFY(QFile::exists(path));
        }
        QVERIFY(!steps.isEmpty());
        QCOMPARE(steps.last(), size);  // the progress window ends full
        // The temporary file goes with the last copy of the result.
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(TestHttpFetch)
#include "test_httpfetch.moc"
