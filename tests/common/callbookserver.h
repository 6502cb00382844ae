#pragma once
// A callbook service on 127.0.0.1 for the tests: each GET is answered with
// what the handler returns for its query (nullopt: never answered).
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <optional>

namespace trafi::testing {

class CallbookServer : public QTcpServer {
public:
    std::function<std::optional<QByteArray>(const QUrlQuery &)> handler;
    QList<QUrlQuery> queries;

    CallbookServer()
    {
        // Port 0 lets the system choose a free port, which url() reads back.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray request = s->readAll();
                    const QUrl url(QString::fromLatin1(request.split(' ').value(1)));
                    const QUrlQuery q(url);
                    queries << q;
                    const std::optional<QByteArray> body = handler(q);
                    // No body means no reply at all, not even an error status.
                    if (!body)
                        return;
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: "
                             + QByteArray::number(body->size()) + "\r\n\r\n" + *body);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/xml/").arg(serverPort())); }
};

}  // namespace trafi::testing
