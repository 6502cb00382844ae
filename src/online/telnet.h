#pragma once
// A telnet client session for the DX cluster: plain text over TCP, with
// every option the server proposes refused, so that cluster nodes that
// negotiate talk to it as to a dumb terminal.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpSocket;

namespace trafi {

// Separates the telnet commands from the data of a byte stream. Keeps its
// state between blocks, so a command split across two blocks is read whole.
class TelnetParser {
public:
    struct Result {
        QByteArray data;    // the text for the terminal
        QByteArray replies; // refusals to send back
    };
    Result feed(QByteArrayView bytes);

private:
    enum State { Data, Iac, Option, Sub, SubIac };
    State m_state = Data;
    unsigned char m_verb = 0;
    int m_subLength = 0;
};

// Text to send: 0xFF doubled as the protocol wants.
QByteArray telnetEscape(QByteArrayView bytes);

// Port text as the user types it: a number, or a service name ("telnet").
// 0 when unknown.
quint16 telnetPort(const QString &text);

class TelnetSession : public QObject {
    Q_OBJECT
public:
    explicit TelnetSession(QObject *parent = nullptr);
    ~TelnetSession() override;

    void connectToHost(const QString &host, const QString &port);
    void disconnectFromHost();
    bool isOpen() const;
    // Sends text (8-bit code page) as typed.
    void sendText(const QString &text);
    void sendKey(QChar key);
    // Why the last session ended or never opened, in French ("connexion
    // refusée", "serveur introuvable"...); empty when the user closed it.
    QString closeReason() const { return m_reason; }

signals:
    void sessionConnected();
    // Once per connection attempt: after a session or a failed attempt.
    void sessionClosed();
    void dataAvailable(const QByteArray &data);
    void sessionError(const QString &message);

private:
    void onReadyRead();
    void onClosed();
    void closeLater(QTcpSocket *s);
    QPointer<QTcpSocket> m_socket;
    TelnetParser m_parser;
    bool m_active = false;
    QString m_reason;
    QString m_host;
    quint16 m_port = 0;
};

// A socket error as the user reads it.
QString telnetErrorText(int socketError, const QString &host, quint16 port);

}  // namespace trafi
