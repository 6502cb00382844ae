/*
 * Builds rigctld's argument list from the setup values, parses the rig model list, and runs
 * rigctld as a child process with its output captured. start() first stops any earlier process.
 * stop() marks the ending as requested, so finished() is emitted only when rigctld ends by itself,
 * and it carries the last line rigctld printed.
 */
#include "rig/rigprocess.h"

#include <QRegularExpression>
#include <QStandardPaths>

namespace trafi::rig {

QList<RigModel> parseRigList(const QByteArray &text)
{
    QList<RigModel> out;
    // " 1  Hamlib   Dummy   20221128.0   Stable   RIG_MODEL_DUMMY"
    static const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s+(\\S+(?: \\S+)*?)\\s{2,}(\\S.*?)\\s{2,}"));
    for (const QByteArray &raw : text.split('\n')) {
        const QString l = QString::fromUtf8(raw);
        const auto m = line.match(l);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const int n = m.captured(1).toInt(&ok);
        // Header lines and model 0 are dropped: the number must parse and be positive.
        if (ok && n > 0)
            out.append({n, m.captured(2).trimmed(), m.captured(3).trimmed()});
    }
    return out;
}

std::optional<QStringList> rigctldArguments(const ManagedRig &r, QString *problem)
{
    if (r.model <= 0) {
        *problem = QStringLiteral("Choisissez le modèle de la radio.");
        return std::nullopt;
    }
    QStringList args{QStringLiteral("-m"), QString::number(r.model)};
    const QString device = r.device.trimmed();
    if (!device.isEmpty()) {
        // A device starting with '-' would be read by rigctld as an option.
        if (device.startsWith(u'-') || device.contains(u'\n')) {
            *problem = QStringLiteral("Le port série « %1 » n'est pas un nom de périphérique.").arg(device);
            return std::nullopt;
        }
        args << QStringLiteral("-r") << device;
    }
    if (r.speed > 0)
        args << QStringLiteral("-s") << QString::number(r.speed);
    const QStringList extra = QProcess::splitCommand(r.extra);
    for (const QString &e : extra) {
        // Where it listens is the program's business: the loopback only.
        if (e == u"-T" || e == u"-t" || e.startsWith(u"--listen-addr") || e.startsWith(u"--port")
            || e.startsWith(u"-T") || e.startsWith(u"-t")) {
            *problem = QStringLiteral("L'option « %1 » n'est pas permise : le programme choisit l'adresse et le "
                                      "port de rigctld.").arg(e);
            return std::nullopt;
        }
    }
    // Any token beginning with -T or -t is refused, so joined forms such as "-t4533" are caught
    // too; -T and -t are always appended last.
    args << extra;
    args << QStringLiteral("-T") << QStringLiteral("127.0.0.1") << QStringLiteral("-t") << QString::number(r.port);
    return args;
}

RigProcess::RigProcess(QObject *parent) : QObject(parent)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Its messages are read as they come (a full pipe would stop rigctld);
    // the last line says why it ended.
    connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] {
        // Only the last 400 bytes are kept, which is enough for the closing message.
        m_tail = (m_tail + m_process.readAllStandardOutput()).right(400);
    });
    connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // Set by stop(), so an ending that was asked for emits nothing.
        if (m_stopping)
            return;
        m_tail += m_process.readAllStandardOutput();
        // Only the last output line is reported, cut to 120 characters: exit code 1 with last line
        // "X" gives "rigctld s'est arrêté (code 1) : X".
        const QString tail = QString::fromLocal8Bit(m_tail).trimmed().section(u'\n', -1);
        m_error = status == QProcess::CrashExit
                      ? QStringLiteral("rigctld s'est arrêté brutalement.")
                      : QStringLiteral("rigctld s'est arrêté (code %1)%2").arg(code).arg(tail.isEmpty() ? QString() : QStringLiteral(" : ") + tail.left(120));
        emit finished(m_error);
    });
}

RigProcess::~RigProcess()
{
    stop();
}

QString RigProcess::program()
{
    return QStandardPaths::findExecutable(QStringLiteral("rigctld"));
}

bool RigProcess::start(const ManagedRig &r)
{
    stop();
    m_error.clear();
    const QString exe = program();
    if (exe.isEmpty()) {
        m_error = QStringLiteral("rigctld est introuvable : installez Hamlib (paquet libhamlib-utils).");
        return false;
    }
    const auto args = rigctldArguments(r, &m_error);
    if (!args)
        return false;
    // Reset after the stop() above set it, so a later crash of this process is reported again.
    m_stopping = false;
    m_process.start(exe, *args);
    // Starting is quick (fork and exec); the radio itself is only opened later.
    if (!m_process.waitForStarted(1000)) {
        m_error = QStringLiteral("rigctld ne démarre pas : %1").arg(m_process.errorString());
        return false;
    }
    return true;
}

void RigProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_stopping = true;
    m_process.terminate();
    // Blocks up to one second for a graceful end, then up to one more after kill().
    if (!m_process.waitForFinished(1000)) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

} // namespace trafi::rig
