#pragma once
// A real rigctld with Hamlib's dummy radio (-m 1) on a free loopback port,
// started by the test; tests skip with a message when the binary is missing.
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <csignal>

namespace rigtest {

inline quint16 freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

class Rigctld {
public:
    static QString binary() { return QStandardPaths::findExecutable(QStringLiteral("rigctld")); }
    explicit Rigctld(quint16 port = freePort()) : m_port(port) {}
    ~Rigctld() { stop(); }
    quint16 port() const { return m_port; }
    bool start()
    {
        // Its messages are not read: a full pipe would stop it.
        m_p.setStandardOutputFile(QProcess::nullDevice());
        m_p.setStandardErrorFile(QProcess::nullDevice());
        m_p.start(binary(), {QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-T"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("-t"), QString::number(m_port)});
        if (!m_p.waitForStarted(3000))
            return false;
        // Listening once a connection is taken.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            if (probe.waitForConnected(100))
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    void stop()
    {
        if (m_p.state() == QProcess::NotRunning)
            return;
        cont();
        m_p.kill();
        m_p.waitForFinished(3000);
    }
    void pause() { ::kill(pid_t(m_p.processId()), SIGSTOP); }
    void cont() { ::kill(pid_t(m_p.processId()), SIGCONT); }
    // One command on a connection of its own, as another program sharing the radio.
    QByteArray ask(const QByteArray &command)
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_port);
        if (!s.waitForConnected(8000))
            return {};
        s.write(command + '\n');
        s.waitForReadyRead(8000);
        QTest::qWait(50);
        return s.readAll().trimmed();
    }

private:
    quint16 m_port;
    QProcess m_p;
};

} // namespace rigtest

#define REQUIRE_RIGCTLD()                                                                                         \
    do {                                                                                                          \
        if (rigtest::Rigctld::binary().isEmpty())                                                                 \
            QSKIP("rigctld is missing (Debian package libhamlib-utils): the tests against a real radio server "   \
                  "are skipped");                                                                                 \
    } while (0)
