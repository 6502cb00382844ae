/*
 * Receives the UDP link on a worker thread and decodes it on the Receiver's own thread.
 * SocketWorker, moved to its own QThread, binds or joins a multicast group, copies each datagram
 * to the forward addresses and passes it to enqueue(). enqueue() stores it under m_mutex and posts
 * a single drain() to the Receiver. drain() pops datagrams within a time budget, and
 * handleDatagram() decodes each one and emits the matching signal. start(), stop() and sendTo()
 * reach the worker only through invokeMethod; the first two block until it has run, so they must
 * not be called from the worker thread.
 */
#include "wsjtx/receiver.h"

#include "wsjtx/messagelog.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

namespace trafi::wsjtx {

std::optional<Endpoint> parseEndpoint(const QString &text)
{
    // lastIndexOf keeps IPv6 colons in the host. For example, "[::1] : 2237" becomes "[::1]:2237",
    // then host "::1" and port 2237. A colon at position 0 means an empty host.
    QString t = text.simplified().remove(u' ');
    const qsizetype colon = t.lastIndexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    QString host = t.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = t.mid(colon + 1).toUInt(&ok);
    if (!ok || port == 0 || port > 65535 || QHostAddress(host).isNull())
        return std::nullopt;
    return Endpoint{host, quint16(port)};
}

QString endpointText(const Endpoint &e)
{
    // An IPv6 host is bracketed so that parseEndpoint reads the text back correctly.
    return (e.host.contains(u':') ? u'[' + e.host + u']' : e.host) + u':' + QString::number(e.port);
}

// Lives on the receiving thread.
class SocketWorker : public QObject {
public:
    // No QObject parent is given, which moveToThread requires; the thread's finished signal
    // deletes the worker.
    SocketWorker(Receiver *owner) : m_owner(owner) {}

    // Returns the French reason of a failure, empty on success.
    QString open(const LinkSettings &s, quint16 *boundPort, QStringList *notes)
    {
        // Closing first lets open() be called again without keeping the old sockets or groups.
        close();
        const QHostAddress addr(s.address.trimmed());
        if (addr.isNull())
            return QStringLiteral("Adresse de réception WSJT-X invalide : \"%1\".").arg(s.address);
        m_socket = new QUdpSocket(this);
        // A group is received by binding the wildcard address of its family with shared-address
        // flags, so other programs can listen on the same port.
        if (addr.isMulticast()) {
            const QHostAddress any = addr.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress::AnyIPv6
                                                                                      : QHostAddress::AnyIPv4;
            if (!m_socket->bind(any, s.port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
                return failed(QStringLiteral("Réception WSJT-X impossible sur le port %1 : %2.")
                                  .arg(s.port)
                                  .arg(m_socket->errorString()));
            int joined = 0;
            for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
                const auto flags = iface.flags();
                // Interfaces named in the settings are tried whatever their flags. A failed join
                // only adds a note, and only zero joins fails the whole open.
                if (!s.interfaces.isEmpty()) {
                    if (!s.interfaces.contains(iface.name()))
                        continue;
                } else if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::CanMulticast)) {
                    continue;
                }
                if (m_socket->joinMulticastGroup(addr, iface))
                    ++joined;
                else
                    *notes << QStringLiteral("Groupe %1 non rejoint sur l'interface %2 : %3.")
                                  .arg(addr.toString(), iface.humanReadableName(), m_socket->errorString());
            }
            if (joined == 0)
                return failed(QStringLiteral("Impossible de rejoindre le groupe multicast %1 sur une interface.")
                                  .arg(addr.toString()));
            m_group = addr;
        } else if (!m_socket->bind(addr, s.port)) {
            return failed(QStringLiteral("Réception WSJT-X impossible sur %1:%2 : %3.")
                              .arg(addr.toString())
                              .arg(s.port)
                              .arg(m_socket->errorString()));
        }
        // Room for a burst while this thread is scheduled out.
        m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 8 << 20);
        *boundPort = m_socket->localPort();
        m_forward.clear();
        for (const Endpoint &e : s.forward) {
            const QHostAddress to(e.host);
            // Resending to ourselves would loop for ever.
            const bool self = e.port == *boundPort
                              && (to == addr || (to.isLoopback() && (addr.isLoopback() || addr.isMulticast()
                                                                     || addr == QHostAddress::AnyIPv4)));
            if (to.isNull() || self) {
                *notes << QStringLiteral("Renvoi vers %1 ignoré : c'est l'adresse de réception.").arg(endpointText(e));
                continue;
            }
            m_forward.append({to, e.port});
        }
        // A separate socket sends the forwarded copies; it exists only when there are targets,
        // which readPending's loop relies on.
        if (!m_forward.isEmpty())
            m_out = new QUdpSocket(this);
        connect(m_socket, &QUdpSocket::readyRead, this, [this] { readPending(); });
        return QString();
    }

    void close()
    {
        if (m_socket && !m_group.isNull())
            m_socket->leaveMulticastGroup(m_group);
        delete m_socket;
        delete m_out;
        m_socket = nullptr;
        m_out = nullptr;
        m_group.clear();
        m_forward.clear();
    }

    // Uses the listening socket so that the reply leaves from the bound port.
    void send(const QHostAddress &host, quint16 port, const QByteArray &data)
    {
        if (m_socket)
            m_socket->writeDatagram(data, host, port);
    }

private:
    QString failed(const QString &why)
    {
        close();
        return why;
    }
    void readPending()
    {
        while (m_socket && m_socket->hasPendingDatagrams()) {
            const QNetworkDatagram d = m_socket->receiveDatagram();
            // An invalid datagram stops this pass; the next readyRead resumes.
            if (!d.isValid())
                break;
            // Forwarded before queueing, so the copies go out even when the queue is full or the
            // user-interface thread is busy.
            for (const auto &[host, port] : std::as_const(m_forward))
                m_out->writeDatagram(d.data(), host, port);
            m_owner->enqueue({d.data(), d.senderAddress(), quint16(d.senderPort())});
        }
    }

    Receiver *m_owner;
    QUdpSocket *m_socket = nullptr;
    QUdpSocket *m_out = nullptr;
    QHostAddress m_group;
    QList<QPair<QHostAddress, quint16>> m_forward;
};

Receiver::Receiver(MessageLog *log, QObject *parent) : QObject(parent), m_log(log) {}

Receiver::~Receiver()
{
    stop();
}

bool Receiver::start(const LinkSettings &settings)
{
    stop();
    m_settings = settings;
    if (!settings.enabled) {
        m_log->add(QStringLiteral("Réception WSJT-X désactivée."));
        return false;
    }
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("WsjtxReceiver"));
    m_worker = new SocketWorker(this);
    m_worker->moveToThread(m_thread);
    // The worker is deleted by the event system once its thread has finished.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
    QString error;
    QStringList notes;
    quint16 port = 0;
    // Blocking: open() runs on the worker thread and returns before error, port and notes,
    // captured by reference, are read here.
    QMetaObject::invokeMethod(
        m_worker, [&] { error = m_worker->open(settings, &port, &notes); }, Qt::BlockingQueuedConnection);
    for (const QString &n : std::as_const(notes))
        m_log->add(n);
    if (!error.isEmpty()) {
        m_log->add(error);
        // m_listening is still false, so stop() emits nothing here; it only tears the thread down.
        stop();
        return false;
    }
    m_boundPort = port;
    m_listening = true;
    m_log->add(QStringLiteral("Écoute de WSJT-X sur %1:%2.").arg(settings.address.trimmed()).arg(port));
    emit listeningChanged(true);
    return true;
}

void Receiver::stop()
{
    if (m_thread) {
        // close() must run on the worker thread, where its sockets live, before the thread is
        // stopped and deleted.
        QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->close(); }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
        m_worker = nullptr;
    }
    {
        // Anything still queued is dropped. A drain already posted then finds an empty queue and
        // returns.
        QMutexLocker lock(&m_mutex);
        m_queue.clear();
        m_drainPosted = false;
    }
    m_boundPort = 0;
    if (m_listening) {
        m_listening = false;
        emit listeningChanged(false);
    }
}

void Receiver::sendTo(const QHostAddress &host, quint16 port, const QByteArray &datagram)
{
    // Without a started worker the datagram is silently dropped; the queued call runs send() on
    // the worker thread.
    if (!m_worker)
        return;
    QMetaObject::invokeMethod(m_worker, [w = m_worker, host, port, datagram] { w->send(host, port, datagram); },
                              Qt::QueuedConnection);
}

void Receiver::enqueue(Datagram &&d)
{
    bool post = false;
    {
        QMutexLocker lock(&m_mutex);
        // Over the limit, the datagram is only counted, but a drain is still posted so the count
        // gets logged.
        if (int(m_queue.size()) >= kQueueLimit) {
            ++m_dropped;
        } else {
            m_queue.push_back(std::move(d));
        }
        // At most one drain is pending. drain() clears the flag only when it finds the queue empty
        // under the mutex, so a datagram enqueued after that posts a new one.
        if (!m_drainPosted) {
            m_drainPosted = true;
            post = true;
        }
    }
    if (post)
        scheduleDrain();
}

void Receiver::scheduleDrain()
{
    QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
}

void Receiver::drain(int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        Datagram d;
        qint64 dropped = 0;
        {
            QMutexLocker lock(&m_mutex);
            dropped = m_dropped;
            m_dropped = 0;
            // An empty queue with drops pending falls through so that the count is logged; d then
            // stays default.
            if (m_queue.empty()) {
                m_drainPosted = false;
                if (dropped == 0)
                    return;
            } else {
                d = std::move(m_queue.front());
                m_queue.pop_front();
            }
        }
        if (dropped > 0)
            m_log->add(QStringLiteral("%1 datagrammes WSJT-X perdus : trop de messages à la fois.").arg(dropped));
        // A default Datagram (null data, port 0) marks that nothing was popped.
        if (d.data.isNull() && d.senderPort == 0)
            return; // only the count was left
        handleDatagram(d);
        // Past the budget (8 ms by default), the rest is resumed by a fresh call. m_drainPosted
        // stays true meanwhile, so enqueue() posts no second drain.
        if (clock.elapsed() >= budgetMs) {
            // The rest waits for the next turn of the event loop.
            QTimer::singleShot(0, this, [this] { drain(); });
            return;
        }
    }
}

void Receiver::handleDatagram(const Datagram &d)
{
    // Counted before decoding, so rejected datagrams are included too.
    ++m_handled;
    const DecodeResult r = decodeMessage(d.data);
    if (!r.ok) {
        m_log->add(r.error + QStringLiteral(" (%1:%2)").arg(d.sender.toString()).arg(d.senderPort));
        return;
    }
    if (r.ignored)
        return;
    // Updated only for messages that decoded and were not ignored.
    m_lastMessage = QDateTime::currentDateTimeUtc();
    emit messageTime(m_lastMessage);
    const Message &m = r.message;
    switch (m.type) {
    case MessageType::Heartbeat:
        emit heartbeatReceived(m);
        break;
    case MessageType::Status:
        emit statusReceived(m);
        break;
    case MessageType::Decode:
        emit decodeReceived(m, d.sender, d.senderPort);
        break;
    case MessageType::Clear:
        emit clearReceived(m.id);
        break;
    case MessageType::Close:
        m_log->add(QStringLiteral("%1 s'est arrêté.").arg(m.id));
        emit closeReceived(m.id);
        break;
    case MessageType::QsoLogged:
        emit qsoReceived(fromQsoLogged(m));
        break;
    case MessageType::LoggedAdif: {
        QString error;
        // An ADIF record that fromLoggedAdif rejects yields only its error line, with no QSO
        // emitted.
        if (const auto q = fromLoggedAdif(m, &error))
            emit qsoReceived(*q);
        else
            m_log->add(error);
        break;
    }
    default:
        break;
    }
}

} // namespace trafi::wsjtx
