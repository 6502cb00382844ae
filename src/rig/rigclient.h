#pragma once
// A client of Hamlib's rigctld over TCP that never waits on the radio: one
// request in flight, an answer expected within the timeout, a poll of
// frequency, mode and passband, VFO and PTT every 500 to 1000 ms, settings
// sent ahead of the next poll. A radio that stops answering, a rigctld that
// goes away or talks nonsense makes the state "not connected" with a short
// French reason, and the client reconnects with a growing delay.
//
//   RigClient rig;
//   rig.setServer("127.0.0.1", 4532);
//   connect(&rig, &RigClient::stateChanged, ...);
//   rig.start();
//   rig.setFrequency(14074000);

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>

class QTcpSocket;

namespace trafi::rig {

struct RigState {
    bool connected = false;   // rigctld and the radio answer
    quint64 frequencyHz = 0;
    QString mode;             // as rigctld names it ("USB", "PKTUSB")
    int passband = 0;         // Hz
    QString vfo;              // "VFOA"; empty when the radio does not say
    int ptt = -1;             // 1 transmitting, 0 receiving, -1 unknown
    friend bool operator==(const RigState &, const RigState &) = default;
};

class RigClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 1500;
    static constexpr int kMinPollMs = 500, kMaxPollMs = 1000;
    static constexpr int kFirstRetryMs = 1000, kLastRetryMs = 8000;
    // A longer answer line is not rigctld's: the connection is dropped.
    static constexpr int kMaxLine = 4096;

    explicit RigClient(QObject *parent = nullptr);
    ~RigClient() override;

    void setServer(const QString &host, quint16 port);
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }
    // Kept within 500..1000 ms.
    void setPollInterval(int ms);
    int pollInterval() const { return m_poll.interval(); }
    void setTimeout(int ms) { m_timeoutMs = ms; }

    void start();
    void stop();
    bool running() const { return m_running; }

    const RigState &state() const { return m_state; }
    // "14.074000 MHz USB" or "Radio non connectée".
    QString statusText() const;
    // Why the radio is not connected, or what the last refusal was (French).
    QString lastError() const { return m_lastError; }
    // Delay before the next connection attempt (grows after each failure).
    int retryDelay() const { return m_retryMs; }

    // Sent before the next poll; false (and nothing sent) for a value no
    // radio takes.
    bool setFrequency(quint64 hz);
    bool setMode(const QString &mode, int passband = 0);

signals:
    void stateChanged(const trafi::rig::RigState &state);
    void connectedChanged(bool connected);
    // A line for the operator: a refusal, a lost connection.
    void problem(const QString &text);

private:
    enum class Kind { Freq, Mode, Vfo, Ptt, Set };
    struct Request {
        Kind kind;
        QByteArray command;
    };
    void connectToServer();
    void onConnected();
    void onReadyRead();
    void onSocketError();
    void onTimeout();
    void poll();
    void sendNext();
    void handleLine(const QByteArray &line);
    void finishRequest();
    void fail(const QString &why);
    void setConnected(bool on);
    void publish();

    QTcpSocket *m_socket = nullptr;
    QString m_host = QStringLiteral("127.0.0.1");
    quint16 m_port = 4532;
    int m_timeoutMs = kDefaultTimeoutMs;
    QTimer m_poll, m_timeout, m_retry;
    int m_retryMs = kFirstRetryMs;
    bool m_running = false;
    bool m_tcpUp = false;
    std::deque<Request> m_queue;
    bool m_inFlight = false;
    Request m_current{Kind::Freq, {}};
    QList<QByteArray> m_lines;
    QByteArray m_buffer;
    RigState m_state, m_published;
    bool m_hasVfo = true, m_hasPtt = true;
    QString m_lastError;
};

} // namespace trafi::rig
