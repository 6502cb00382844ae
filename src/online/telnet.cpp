/*
 * Speaks telnet to a DX cluster node over a QTcpSocket. TelnetSession owns the socket: received
 * bytes go through TelnetParser, its refusals are written back, and the remaining text is emitted
 * as dataAvailable. Outgoing text is encoded to Windows-1252 and escaped by telnetEscape. Each
 * connectToHost replaces the previous socket and resets the parser, and m_active makes
 * sessionClosed fire once per attempt, whether the socket disconnects or the attempt fails. Socket
 * errors become French messages through telnetErrorText and are kept as the close reason.
 */
#include "online/telnet.h"

#include "support/win1252.h"

#include <QTcpSocket>

#include <arpa/inet.h>
#include <netdb.h>

namespace trafi {

namespace {
// Telnet command byte values; IAC starts every command.
constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250,
                        SE = 240;
// A subnegotiation never needs more; a longer one is read as over.
constexpr int kMaxSub = 4096;
}  // namespace

// Reads one byte at a time and keeps its state between calls. The data part is never longer than
// the input, hence the reserve.
TelnetParser::Result TelnetParser::feed(QByteArrayView bytes)
{
    Result r;
    r.data.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        switch (m_state) {
        case Data:
            if (b == IAC)
                m_state = Iac;
            else
                r.data.append(ch);
            break;
        case Iac:
            // IAC IAC is an escaped data byte of value 255.
            if (b == IAC) {
                r.data.append(ch);
                m_state = Data;
            } else if (b == DO || b == DONT || b == WILL || b == WONT) {
                m_verb = b;
                m_state = Option;
            } else if (b == SB) {
                m_subLength = 0;
                m_state = Sub;
            } else {
                m_state = Data;  // two-byte command: nothing to answer
            }
            break;
        case Option:
            // Refuse what is offered or asked; the negative answers need none.
            if (m_verb == DO || m_verb == WILL) {
                // IAC DO x is answered IAC WONT x, and IAC WILL x is answered IAC DONT x.
                r.replies.append(char(IAC));
                r.replies.append(char(m_verb == DO ? WONT : DONT));
                r.replies.append(char(b));
            }
            m_state = Data;
            break;
        case Sub:
            // Subnegotiation bytes are skipped up to IAC SE; an IAC followed by anything else
            // stays inside. Past kMaxSub bytes the parser returns to Data, and the bytes that
            // follow are read as text.
            if (b == IAC)
                m_state = SubIac;
            else if (++m_subLength > kMaxSub)
                m_state = Data;
            break;
        case SubIac:
            m_state = b == SE ? Data : Sub;
            break;
        }
    }
    return r;
}

QByteArray telnetEscape(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        out.append(ch);
        if (static_cast<unsigned char>(ch) == IAC)
            out.append(ch);
    }
    return out;
}

// "7300" gives 7300; "0" or "70000" give 0 without a lookup; "Telnet" gives 23 directly; any other
// word is looked up among the system's tcp services.
quint16 telnetPort(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const uint n = t.toUInt(&ok);
    if (ok)
        return n > 0 && n <= 65535 ? quint16(n) : 0;
    if (t.isEmpty())
        return 0;
    if (t.compare(QLatin1String("telnet"), Qt::CaseInsensitive) == 0)
        return 23;
    const QByteArray name = t.toLatin1();
    if (const servent *s = getservbyname(name.constData(), "tcp"))
        return ntohs(quint16(s->s_port));
    return 0;
}

QString telnetErrorText(int socketError, const QString &host, quint16 port)
{
    // The port is added only when known, as "host:7300".
    const QString where = port ? QStringLiteral("%1:%2").arg(host).arg(port) : host;
    switch (QAbstractSocket::SocketError(socketError)) {
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("serveur introuvable : ") + host;
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("connexion refusée par ") + where;
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("connexion fermée par le serveur");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("le serveur ne répond pas");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("connexion perdue (réseau)");
    default:
        return QStringLiteral("erreur de connexion (code %1)").arg(socketError);
    }
}

TelnetSession::TelnetSession(QObject *parent) : QObject(parent) {}

TelnetSession::~TelnetSession()
{
    // Signals are cut before abort, so tearing down the socket emits nothing into a session being
    // destroyed.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void TelnetSession::connectToHost(const QString &host, const QString &port)
{
    // The old socket is detached first, so its late signals cannot close or report on the new
    // attempt. deleteLater is used because this may run from one of that socket's own signals.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    // A command half-read from the old stream must not carry over.
    m_parser = TelnetParser();
    m_active = true;
    m_reason.clear();
    m_host = host.trimmed();
    m_port = telnetPort(port);
    auto *s = new QTcpSocket(this);
    m_socket = s;
    connect(s, &QTcpSocket::connected, this, &TelnetSession::sessionConnected);
    connect(s, &QTcpSocket::readyRead, this, &TelnetSession::onReadyRead);
    connect(s, &QTcpSocket::disconnected, this, &TelnetSession::onClosed);
    connect(s, &QTcpSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError e) {
        // Errors from a socket that has since been replaced are ignored.
        if (s != m_socket)
            return;
        m_reason = telnetErrorText(e, m_host, m_port);
        // A close by the server is a normal end: the reason is kept for closeReason but no error
        // is shown, and disconnected then closes the session.
        if (e != QAbstractSocket::RemoteHostClosedError)
            emit sessionError(m_reason);
        // A failed attempt never reaches "disconnected".
        if (s->state() != QAbstractSocket::ConnectedState)
            closeLater(s);
    });
    const quint16 p = telnetPort(port);
    // The unknown-port failure also goes through closeLater, so sessionClosed arrives after
    // connectToHost returns, as for any failed attempt.
    if (p == 0) {
        m_reason = QStringLiteral("port inconnu : ") + port.trimmed();
        emit sessionError(QStringLiteral("Port inconnu : ") + port.trimmed());
        closeLater(s);
        return;
    }
    s->connectToHost(host.trimmed(), p);
}

void TelnetSession::disconnectFromHost()
{
    if (m_socket)
        m_socket->disconnectFromHost();
}

bool TelnetSession::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void TelnetSession::sendText(const QString &text)
{
    // While not connected, nothing is sent and nothing is reported.
    if (isOpen())
        m_socket->write(telnetEscape(toWin1252(text)));
}

void TelnetSession::sendKey(QChar key)
{
    sendText(QString(key));
}

void TelnetSession::onReadyRead()
{
    if (!m_socket)
        return;
    const QByteArray bytes = m_socket->readAll();
    TelnetParser::Result r = m_parser.feed(bytes);
    // Refusals are written before the text is passed on.
    if (!r.replies.isEmpty())
        m_socket->write(r.replies);
    if (!r.data.isEmpty())
        emit dataAvailable(r.data);
}

void TelnetSession::closeLater(QTcpSocket *s)
{
    // Queued, so the close is reported from the event loop. The QPointer and the m_socket test
    // skip it when the socket was deleted or replaced in the meantime.
    QMetaObject::invokeMethod(
        this, [this, s = QPointer<QTcpSocket>(s)] {
            if (s && s == m_socket)
                onClosed();
        },
        Qt::QueuedConnection);
}

void TelnetSession::onClosed()
{
    // m_active is set by connectToHost and cleared here, so a second disconnected or a queued
    // close is ignored.
    if (!m_active)
        return;
    m_active = false;
    // Bytes still waiting are delivered before sessionClosed.
    if (m_socket && m_socket->bytesAvailable() > 0)
        onReadyRead();
    emit sessionClosed();
}

}  // namespace trafi
