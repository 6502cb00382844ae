#pragma once
// rigctld started and stopped by the program, for an operator who has no
// other program sharing the radio: the rig model, serial device, speed and
// extra options as the setup page gives them, always listening on the
// loopback only. Arguments go to the program as a list, never through a
// shell.
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <optional>

namespace trafi::rig {

struct RigModel {
    int number = 0;
    QString maker, model;
};
// The model list printed by "rigctl -l" (columns: number, maker, model,
// version, status...); lines that are not a model are skipped.
QList<RigModel> parseRigList(const QByteArray &text);

struct ManagedRig {
    int model = 1;              // 1: the dummy rig of Hamlib
    QString device;             // "/dev/ttyUSB0"; empty for network rigs
    int speed = 0;              // 0: the rig's default
    QString extra;              // more options, split like a command line
    quint16 port = 4532;
};
// The arguments given to rigctld; nullopt with the French reason when an
// option cannot be passed safely (a device that is not a path, options that
// try to change where it listens).
std::optional<QStringList> rigctldArguments(const ManagedRig &r, QString *problem);

class RigProcess : public QObject {
    Q_OBJECT
public:
    explicit RigProcess(QObject *parent = nullptr);
    ~RigProcess() override;
    static QString program(); // "rigctld" found on the PATH, or empty
    // Starts rigctld; false with the reason in lastError().
    bool start(const ManagedRig &r);
    // Asks it to end, then kills it if it has not after a second.
    void stop();
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    QString lastError() const { return m_error; }
    qint64 pid() const { return m_process.processId(); }

signals:
    void finished(const QString &why);

private:
    QProcess m_process;
    QString m_error;
    QByteArray m_tail;
    bool m_stopping = false;
};

} // namespace trafi::rig
