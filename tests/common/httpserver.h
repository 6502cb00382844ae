#pragma once
// An HTTP server on 127.0.0.1 for the tests of the online services: each
// request (read whole: headers and body) goes to the handler, whose answer
// is written as is; an empty answer means the server never answers.
//
//   HttpServer server;
//   server.handler = [](const HttpServer::Request &r) { return HttpServer::ok(r.query.queryItemValue("a").toUtf8()); };
//   QUrl base = server.url("/lotwuser/");
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

namespace trafi::testing {

class HttpServer : public QTcpServer {
public:
    struct Request {
        QByteArray method;
        QString path;
        QUrlQuery query;
        QList<std::pair<QByteArray, QByteArray>> headers;  // names in lower case
        QByteArray body;
        QByteArray header(const QByteArray &name) const
        {
            for (const auto &[n, v] : headers)
                if (n == name)
                    return v;
            return {};
        }
    };
    std::function<QByteArray(const Request &)> handler;
    // When set, takes over the connection after the request (streams a long
    // answer at its own pace); the handler is not called.
    std::function<void(QTcpSocket *, const Request &)> stream;
    QList<Request> requests;

    HttpServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    *buffer += s->readAll();
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    Request r;
                    const QList<QByteArray> lines = buffer->left(end).split('\n');
                    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                    r.method = first.value(0);
                    const QUrl url(QString::fromLatin1(first.value(1)));
                    r.path = url.path();
                    r.query = QUrlQuery(url);
                    qsizetype length = 0;
                    for (qsizetype i = 1; i < lines.size(); ++i) {
                        const qsizetype colon = lines[i].indexOf(':');
                        if (colon < 0)
                            continue;
                        const QByteArray name = lines[i].left(colon).trimmed().toLower();
                        const QByteArray value = lines[i].mid(colon + 1).trimmed();
                        r.headers.append({name, value});
                        if (name == "content-length")
                            length = value.toLongLong();
                    }
                    if (buffer->size() < end + 4 + length)
                        return;  // the body is still coming
                    r.body = buffer->mid(end + 4, length);
                    buffer->remove(0, end + 4 + length);
                    requests << r;
                    if (stream) {
                        stream(s, r);
                        return;
                    }
                    const QByteArray answer = handler ? handler(r) : ok("");
                    if (answer.isEmpty())
                        return;
                    s->write(answer);
                    s->disconnectFromHost();
                });
            }
        });
    }

    QUrl url(const QString &path = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }

    static QByteArray ok(const QByteArray &body, const QByteArray &type = "text/plain")
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nConnection: close\r\nContent-Length: "
               + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }
    static QByteArray status(int code, const QByteArray &reason, const QByteArray &extraHeaders = {})
    {
        return "HTTP/1.1 " + QByteArray::number(code) + ' ' + reason + "\r\n" + extraHeaders
               + "Connection: close\r\nContent-Length: 0\r\n\r\n";
    }
    static QByteArray redirect(const QString &to)
    {
        return status(302, "Found", "Location: " + to.toLatin1() + "\r\n");
    }
};

}  // namespace trafi::testing
