// The UDP side of the WSJT-X link. A socket on its own thread only takes the
// datagrams off the network (so a burst is never lost while the window is
// busy), resends each one unchanged to the forwarding addresses and queues
// it; the user-interface thread decodes the queue in short slices, so a
// flood cannot freeze the window.
//
//   Receiver r(&log);
//   r.start(settings);                      // false: the line says why
//   connect(&r, &Receiver::qsoReceived, ...);
#pragma once

#include "wsjtx/wsjtxmessages.h"
#include "wsjtx/wsjtxqso.h"

#include <QColor>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <deque>

class QThread;

namespace trafi::wsjtx {

class MessageLog;
class SocketWorker;

struct Endpoint {
    QString host;
    quint16 port = 0;
    friend bool operator==(const Endpoint &, const Endpoint &) = default;
};
// "127.0.0.1:2237" (blanks ignored); nullopt when the text is not an IPv4 or
// IPv6 address with a port 1-65535.
std::optional<Endpoint> parseEndpoint(const QString &text);
QString endpointText(const Endpoint &e);

struct LinkSettings {
    bool enabled = true;
    QString address = QStringLiteral("127.0.0.1"); // or a multicast group
    quint16 port = 2237;
    // Multicast: the interfaces joined by name; empty joins every interface
    // that is up and can multicast.
    QStringList interfaces;
    QList<Endpoint> forward;
    bool followStatus = false;   // the entry dialog follows DX call, band, mode
    bool highlight = false;      // worked-before colours in WSJT-X
    QColor newDxcc = QColor(255, 0, 0), newBand = QColor(255, 160, 0), workedBefore = QColor(160, 160, 160);
    QColor text = QColor(0, 0, 0);
    friend bool operator==(const LinkSettings &, const LinkSettings &) = default;
};

// A datagram taken off the network, with its sender.
struct Datagram {
    QByteArray data;
    QHostAddress sender;
    quint16 senderPort = 0;
};

class Receiver : public QObject {
    Q_OBJECT
public:
    // Datagrams waiting beyond this are dropped (and counted in one line).
    static constexpr int kQueueLimit = 20000;

    explicit Receiver(MessageLog *log, QObject *parent = nullptr);
    ~Receiver() override;

    // Binds (unicast) or joins (multicast); false with a line when it cannot.
    bool start(const LinkSettings &settings);
    void stop();
    bool listening() const { return m_listening; }
    quint16 boundPort() const { return m_boundPort; }
    const LinkSettings &settings() const { return m_settings; }
    QDateTime lastMessage() const { return m_lastMessage; }
    // Datagrams decoded so far (good or bad).
    qint64 handled() const { return m_handled; }

    // Sends from the listening socket, so the reply comes from the port the
    // sender knows (WSJT-X answers only its server).
    void sendTo(const QHostAddress &host, quint16 port, const QByteArray &datagram);

    // Decodes one datagram as if it had just arrived (the queue and the
    // fuzz target use it).
    void handleDatagram(const Datagram &d);
    // Decodes what is queued, for at most `budgetMs` (then yields to the event loop).
    void drain(int budgetMs = 8);

signals:
    void heartbeatReceived(const trafi::wsjtx::Message &m);
    void statusReceived(const trafi::wsjtx::Message &m);
    void decodeReceived(const trafi::wsjtx::Message &m, const QHostAddress &sender, quint16 senderPort);
    void clearReceived(const QString &id);
    void closeReceived(const QString &id);
    void qsoReceived(const trafi::wsjtx::ReceivedQso &qso);
    void listeningChanged(bool listening);
    void messageTime(const QDateTime &utc);

private:
    friend class SocketWorker;
    void enqueue(Datagram &&d); // worker thread
    void scheduleDrain();

    MessageLog *m_log;
    LinkSettings m_settings;
    QThread *m_thread = nullptr;
    SocketWorker *m_worker = nullptr;
    bool m_listening = false;
    quint16 m_boundPort = 0;
    QDateTime m_lastMessage;
    qint64 m_handled = 0;

    QMutex m_mutex;
    std::deque<Datagram> m_queue;
    qint64 m_dropped = 0;
    bool m_drainPosted = false;
};

} // namespace trafi::wsjtx
