/*
 * Talks to rigctld over TCP: it polls the radio's frequency, mode, VFO and PTT and sends frequency
 * and mode settings. Requests wait in a queue with at most one in flight, and each answer line is
 * matched to the current request; settings go ahead of poll requests. stateChanged fires only when
 * the state differs from the last one published. Every socket or protocol error goes through
 * fail(), which drops the socket and, while running, reconnects after a delay that doubles each
 * time. Call setServer, then start; stop cancels everything.
 */
#include "rig/rigclient.h"

#include "rig/rigmodes.h"

#include <QTcpSocket>

namespace trafi::rig {

namespace {
// A short quote of what was received, printable.
QString quote(const QByteArray &line)
{
    // Keeps error messages short and readable: at most 24 bytes, non-printable characters become
    // '?', and an ellipsis marks a longer line.
    QString t = QString::fromLatin1(line.left(24));
    for (QChar &c : t)
        if (!c.isPrint())
            c = u'?';
    return line.size() > 24 ? t + QStringLiteral("…") : t;
}

QString rprtText(int code)
{
    // Negative RPRT codes not listed here are shown as "erreur N".
    switch (code) {
    case -1: return QStringLiteral("paramètre refusé");
    case -5: return QStringLiteral("la radio ne répond pas");
    case -6: return QStringLiteral("erreur de communication avec la radio");
    case -9: return QStringLiteral("commande refusée par la radio");
    case -11: return QStringLiteral("fonction non disponible");
    default: return QStringLiteral("erreur %1").arg(code);
    }
}
} // namespace

RigClient::RigClient(QObject *parent) : QObject(parent)
{
    // The poll period stays at its maximum until setPollInterval is called; the retry timer
    // reconnects.
    m_poll.setInterval(kMaxPollMs);
    m_timeout.setSingleShot(true);
    m_retry.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, &RigClient::poll);
    connect(&m_timeout, &QTimer::timeout, this, &RigClient::onTimeout);
    connect(&m_retry, &QTimer::timeout, this, &RigClient::connectToServer);
}

RigClient::~RigClient()
{
    stop();
}

void RigClient::setServer(const QString &host, quint16 port)
{
    m_host = host.trimmed();
    m_port = port;
}

void RigClient::setPollInterval(int ms)
{
    m_poll.setInterval(qBound(kMinPollMs, ms, kMaxPollMs));
}

void RigClient::start()
{
    // Stopping first discards any old socket; the VFO and PTT flags are reset so a new session
    // asks for them again.
    stop();
    m_running = true;
    m_retryMs = kFirstRetryMs;
    m_hasVfo = m_hasPtt = true;
    connectToServer();
}

void RigClient::stop()
{
    m_running = false;
    m_poll.stop();
    m_timeout.stop();
    m_retry.stop();
    if (m_socket) {
        // Disconnecting before abort keeps the abort's signals from reaching fail() and scheduling
        // a retry.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_tcpUp = false;
    m_queue.clear();
    m_inFlight = false;
    m_buffer.clear();
    // connectedChanged fires only if the client was connected before.
    setConnected(false);
}

QString RigClient::statusText() const
{
    return radioStatusText(m_state.connected, m_state.frequencyHz, m_state.mode);
}

void RigClient::connectToServer()
{
    if (!m_running)
        return;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    m_socket = new QTcpSocket(this);
    m_tcpUp = false;
    m_buffer.clear();
    // A setting still queued from before is dropped on reconnect.
    m_queue.clear();
    m_inFlight = false;
    connect(m_socket, &QTcpSocket::connected, this, &RigClient::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &RigClient::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &RigClient::onSocketError);
    // Connecting is asynchronous too; a peer that never completes it times out.
    m_timeout.start(m_timeoutMs);
    m_socket->connectToHost(m_host, m_port);
}

void RigClient::onConnected()
{
    m_timeout.stop();
    m_tcpUp = true;
    // Polls at once, then on every tick.
    poll();
    m_poll.start();
}

void RigClient::poll()
{
    // The previous round is still out: a slow radio is not asked twice.
    if (!m_tcpUp || m_inFlight || !m_queue.empty())
        return;
    m_queue.push_back({Kind::Freq, "f\n"});
    m_queue.push_back({Kind::Mode, "m\n"});
    if (m_hasVfo)
        m_queue.push_back({Kind::Vfo, "v\n"});
    if (m_hasPtt)
        m_queue.push_back({Kind::Ptt, "t\n"});
    sendNext();
}

void RigClient::sendNext()
{
    if (!m_tcpUp || m_inFlight || m_queue.empty())
        return;
    m_current = m_queue.front();
    m_queue.pop_front();
    m_inFlight = true;
    m_lines.clear();
    m_socket->write(m_current.command);
    m_timeout.start(m_timeoutMs);
}

bool RigClient::setFrequency(quint64 hz)
{
    if (!plausibleFrequency(hz))
        return false;
    // Ahead of the polls, behind other settings.
    auto it = m_queue.begin();
    while (it != m_queue.end() && it->kind == Kind::Set)
        ++it;
    m_queue.insert(it, {Kind::Set, "F " + QByteArray::number(hz) + '\n'});
    sendNext();
    return true;
}

bool RigClient::setMode(const QString &mode, int passband)
{
    const QString m = mode.trimmed().toUpper();
    if (!plausibleMode(m) || passband < 0 || passband > 100000)
        return false;
    auto it = m_queue.begin();
    while (it != m_queue.end() && it->kind == Kind::Set)
        ++it;
    m_queue.insert(it, {Kind::Set, "M " + m.toLatin1() + ' ' + QByteArray::number(passband) + '\n'});
    sendNext();
    return true;
}

void RigClient::onReadyRead()
{
    while (m_socket && m_socket->bytesAvailable() > 0) {
        // Reads at most kMaxLine + 1 bytes per pass so the length check runs often. m_socket is
        // re-checked because handleLine may call fail(), which clears it.
        m_buffer += m_socket->read(kMaxLine + 1);
        qsizetype nl;
        while (m_socket && (nl = m_buffer.indexOf('\n')) >= 0) {
            QByteArray line = m_buffer.left(nl);
            m_buffer.remove(0, nl + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            handleLine(line);
        }
        // A leftover without a newline longer than kMaxLine ends the connection.
        if (m_buffer.size() > kMaxLine) {
            fail(QStringLiteral("Réponse trop longue de rigctld"));
            return;
        }
    }
}

void RigClient::handleLine(const QByteArray &line)
{
    if (!m_inFlight) {
        fail(QStringLiteral("Réponse inattendue de rigctld : « %1 »").arg(quote(line)));
        return;
    }
    if (line.startsWith("RPRT ")) {
        bool ok = false;
        const int code = line.mid(5).trimmed().toInt(&ok);
        if (!ok) {
            fail(QStringLiteral("Réponse incompréhensible de rigctld : « %1 »").arg(quote(line)));
            return;
        }
        const Kind kind = m_current.kind;
        finishRequest();
        // Because finishRequest defers sendNext, the rest of the round is still in the queue here,
        // so publish runs only after the last request.
        if (code == 0) {
            if (m_queue.empty())
                publish();
            return;
        }
        const QString why = rprtText(code);
        switch (kind) {
        // A radio that refuses VFO or PTT is not asked for it again; the round goes on.
        case Kind::Vfo:
            m_hasVfo = false; // this radio does not say: not asked again
            if (m_queue.empty())
                publish();
            break;
        case Kind::Ptt:
            m_hasPtt = false;
            if (m_queue.empty())
                publish();
            break;
        // A refused setting is reported, but the connection is kept.
        case Kind::Set:
            m_lastError = QStringLiteral("Commande refusée par rigctld : %1").arg(why);
            emit problem(m_lastError);
            break;
        case Kind::Freq:
        // The socket stays open and polling continues; the next valid frequency marks the radio
        // connected again.
        case Kind::Mode:
            // rigctld is there, the radio is not.
            m_lastError = QStringLiteral("rigctld : %1").arg(why);
            m_queue.clear();
            setConnected(false);
            break;
        }
        return;
    }
    m_lines.append(line);
    bool ok = false;
    switch (m_current.kind) {
    case Kind::Freq: {
        const double hz = line.trimmed().toDouble(&ok);
        if (!ok) {
            fail(QStringLiteral("Réponse incompréhensible de rigctld : « %1 »").arg(quote(line)));
            return;
        }
        finishRequest();
        // The range is checked before the cast so the conversion cannot overflow; +0.5 rounds, so
        // 14074000.4 becomes 14074000.
        if (!(hz >= 0 && hz < 1e15) || !plausibleFrequency(quint64(hz + 0.5))) {
            m_lastError = QStringLiteral("Fréquence invalide reçue de rigctld : %1 Hz").arg(quote(line.trimmed()));
            m_queue.clear();
            setConnected(false);
            return;
        }
        m_state.frequencyHz = quint64(hz + 0.5);
        m_lastError.clear();
        // Only a valid frequency answer marks the radio connected.
        setConnected(true);
        break;
    }
    case Kind::Mode: {
        // The mode answer spans two lines, mode then passband (for example "USB" then "2400"); the
        // first line waits in m_lines.
        if (m_lines.size() < 2)
            return; // the passband follows
        const QString mode = QString::fromLatin1(m_lines[0].trimmed());
        const int passband = m_lines[1].trimmed().toInt(&ok);
        if (!plausibleMode(mode) || !ok) {
            fail(QStringLiteral("Réponse incompréhensible de rigctld : « %1 »").arg(quote(m_lines[0])));
            return;
        }
        finishRequest();
        m_state.mode = mode;
        m_state.passband = passband;
        break;
    }
    case Kind::Vfo: {
        const QString vfo = QString::fromLatin1(line.trimmed());
        finishRequest();
        // The VFO is kept only if plausibleMode accepts its upper-case form; otherwise it is
        // stored empty.
        m_state.vfo = plausibleMode(vfo.toUpper()) ? vfo : QString();
        break;
    }
    case Kind::Ptt: {
        const int ptt = line.trimmed().toInt(&ok);
        finishRequest();
        // 1 or 0, and -1 when the answer is not a number.
        m_state.ptt = ok ? (ptt != 0 ? 1 : 0) : -1;
        break;
    }
    case Kind::Set:
        // Settings answer with RPRT only.
        fail(QStringLiteral("Réponse inattendue de rigctld : « %1 »").arg(quote(line)));
        return;
    }
    if (!m_inFlight && m_queue.empty())
        publish();
}

void RigClient::finishRequest()
{
    m_inFlight = false;
    m_timeout.stop();
    m_lines.clear();
    // The next request goes once this answer is handled.
    QMetaObject::invokeMethod(this, [this] { sendNext(); }, Qt::QueuedConnection);
}

void RigClient::onSocketError()
{
    if (!m_socket)
        return;
    switch (m_socket->error()) {
    case QAbstractSocket::ConnectionRefusedError:
        fail(QStringLiteral("rigctld absent (connexion refusée sur %1:%2)").arg(m_host).arg(m_port));
        break;
    case QAbstractSocket::RemoteHostClosedError:
        fail(QStringLiteral("rigctld a fermé la connexion"));
        break;
    case QAbstractSocket::HostNotFoundError:
        fail(QStringLiteral("Adresse de rigctld introuvable : %1").arg(m_host));
        break;
    default:
        fail(QStringLiteral("Liaison avec rigctld perdue : %1").arg(m_socket->errorString()));
        break;
    }
}

void RigClient::onTimeout()
{
    fail(m_tcpUp ? QStringLiteral("La radio ne répond pas (rigctld muet)")
                 : QStringLiteral("rigctld ne répond pas sur %1:%2").arg(m_host).arg(m_port));
}

void RigClient::fail(const QString &why)
{
    // problem is emitted only on the change from connected to failed; repeated failures while down
    // only update m_lastError.
    const bool wasConnected = m_state.connected;
    m_lastError = why;
    m_poll.stop();
    m_timeout.stop();
    m_tcpUp = false;
    m_inFlight = false;
    m_queue.clear();
    m_buffer.clear();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    setConnected(false);
    if (wasConnected)
        emit problem(why);
    if (!m_running)
        return;
    // The delay doubles, capped at kLastRetryMs; start and any connected report reset it to
    // kFirstRetryMs.
    m_retry.start(m_retryMs);
    m_retryMs = qMin(m_retryMs * 2, kLastRetryMs);
}

void RigClient::setConnected(bool on)
{
    // Resets the back-off even when the client was already connected.
    if (on)
        m_retryMs = kFirstRetryMs;
    if (m_state.connected == on)
        return;
    m_state.connected = on;
    emit connectedChanged(on);
    publish();
}

void RigClient::publish()
{
    // The whole state is compared with the last copy published, so unchanged polls emit nothing.
    if (m_state == m_published)
        return;
    m_published = m_state;
    emit stateChanged(m_state);
}

} // namespace trafi::rig
