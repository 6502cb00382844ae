#pragma once
// A real PostgreSQL server for the shared-logbook tests and benchmarks: a
// fresh cluster (initdb) in a temporary folder, listening only on a unix
// socket in that folder, stopped and removed at the end. Password login
// (scram-sha-256) for the user "trafi", so a wrong password is refused as on
// a club's server. When run as root the server runs as the "postgres" user.
//
//   trafi::test::PgServer pg;
//   if (!pg.start())
//       QSKIP(qPrintable(pg.skipReason()));
//   trafi::ConnectionParams p = pg.params(pg.createDatabase("club"));
//   pg.stop(); pg.start();        // the same cluster again (a lost server)
#include "sharedlog/sharedlog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <memory>

namespace trafi::test {

class PgServer {
public:
    static constexpr const char *kUser = "trafi";
    static constexpr const char *kPassword = "mot-de-passe-du-club";
    static constexpr int kPort = 5433;

    PgServer() = default;
    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;
    ~PgServer()
    {
        stop();
    }

    // Creates the cluster on the first call, then starts the server. False
    // (see skipReason / error) when it cannot.
    bool start()
    {
        if (m_running)
            return true;
        if (!m_dir) {
            if (!findBinaries())
                return false;
            m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/trafipg-XXXXXX"));
            if (!m_dir->isValid())
                return fail(QStringLiteral("dossier temporaire impossible"));
            const QString pw = m_dir->filePath(QStringLiteral("pw"));
            QFile f(pw);
            if (!f.open(QIODevice::WriteOnly))
                return fail(QStringLiteral("écriture de %1 impossible").arg(pw));
            f.write(kPassword);
            f.close();
            if (!giveToServerUser(m_dir->path()) || !giveToServerUser(pw))
                return fail(QStringLiteral("chown du dossier temporaire impossible"));
            if (!run(QStringLiteral("initdb"),
                     {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), QString::fromLatin1(kUser),
                      QStringLiteral("--pwfile=") + pw, QStringLiteral("--auth=scram-sha-256"),
                      QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                      QStringLiteral("--no-sync")}))
                return false;
        }
        // No TCP at all: the socket lives in the private folder.
        const QString opts = QStringLiteral("-k %1 -c listen_addresses='' -p %2 -c fsync=off "
                                            "-c full_page_writes=off -c max_connections=60")
                                 .arg(m_dir->path())
                                 .arg(kPort);
        if (!run(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), dataDir(), QStringLiteral("-w"), QStringLiteral("-l"),
                  m_dir->filePath(QStringLiteral("server.log")), QStringLiteral("-o"), opts,
                  QStringLiteral("start")}))
            return false;
        m_running = true;
        return true;
    }

    // Fast shutdown: open connections are cut, as when a server goes away.
    void stop()
    {
        if (!m_running)
            return;
        run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"),
                                       QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
        m_running = false;
    }

    bool running() const { return m_running; }
    // Why start() failed: binaries missing (then the caller skips) or an error.
    QString skipReason() const { return m_error; }
    bool binariesMissing() const { return m_missing; }

    ConnectionParams params(const QString &database = QStringLiteral("postgres"),
                            const QString &password = QString::fromLatin1(kPassword)) const
    {
        ConnectionParams p;
        p.host = m_dir ? m_dir->path() : QString();
        p.port = kPort;
        p.database = database;
        p.user = QString::fromLatin1(kUser);
        p.password = password;
        p.sslMode = QStringLiteral("disable");
        return p;
    }

    // A new empty base; returns its name.
    QString createDatabase(const QString &name)
    {
        QString quoted = name;
        quoted.replace(u'"', QStringLiteral("\"\""));
        sql(QStringLiteral("CREATE DATABASE \"%1\"").arg(quoted));
        return name;
    }

    // Runs statements as the superuser in a base (hand edits by a tester);
    // returns the first value of the last result, or "ERROR: ..." on failure.
    QString sql(const QString &statements, const QString &database = QStringLiteral("postgres")) const
    {
        const ConnectionParams p = params(database);
        const QByteArray host = p.host.toUtf8(), port = QByteArray::number(p.port), db = database.toUtf8();
        const char *keys[] = {"host", "port", "dbname", "user", "password", nullptr};
        const char *values[] = {host.constData(), port.constData(), db.constData(), kUser, kPassword, nullptr};
        PGconn *c = PQconnectdbParams(keys, values, 0);
        QString out;
        if (PQstatus(c) != CONNECTION_OK) {
            out = QStringLiteral("ERROR: ") + QString::fromUtf8(PQerrorMessage(c));
        } else {
            PGresult *r = PQexec(c, statements.toUtf8().constData());
            const ExecStatusType st = PQresultStatus(r);
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
                out = QStringLiteral("ERROR: ") + QString::fromUtf8(PQresultErrorMessage(r));
            else if (PQntuples(r) > 0)
                out = QString::fromUtf8(PQgetvalue(r, 0, 0));
            PQclear(r);
        }
        PQfinish(c);
        return out;
    }

    QString binDir() const { return m_bin; }

    // CPU seconds used by the server's processes that have ended (each
    // connection's backend ends when it closes): for the benchmarks.
    double endedBackendsCpuSeconds() const
    {
        if (!m_dir)
            return 0;
        QFile pidFile(m_dir->filePath(QStringLiteral("data/postmaster.pid")));
        if (!pidFile.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray pid = pidFile.readLine().trimmed();
        QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray all = stat.readAll();
        // Fields after the command name in parentheses; cutime and cstime are 16 and 17.
        const QList<QByteArray> f = all.mid(all.lastIndexOf(')') + 2).split(' ');
        if (f.size() < 15)
            return 0;
        return double(f[13].toLongLong() + f[14].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
    }

private:
    QString dataDir() const { return m_dir->filePath(QStringLiteral("data")); }

    bool fail(const QString &why)
    {
        m_error = QStringLiteral("Serveur PostgreSQL de test : ") + why;
        return false;
    }

    bool findBinaries()
    {
        QStringList candidates;
        // TRAFI_PG_BIN names the one folder to use (another server version).
        const QString env = qEnvironmentVariable("TRAFI_PG_BIN");
        if (!env.isEmpty())
            candidates << env;
        QDir lib(QStringLiteral("/usr/lib/postgresql"));
        QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(),
                  [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
        for (const QString &v : versions)
            candidates << lib.filePath(v + QStringLiteral("/bin"));
        const QString inPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
        if (!inPath.isEmpty())
            candidates << QFileInfo(inPath).absolutePath();
        if (!env.isEmpty())
            candidates = QStringList{env};
        for (const QString &dir : candidates) {
            if (QFileInfo(dir + QStringLiteral("/initdb")).isExecutable()
                && QFileInfo(dir + QStringLiteral("/pg_ctl")).isExecutable()) {
                m_bin = dir;
                break;
            }
        }
        if (m_bin.isEmpty()) {
            m_missing = true;
            m_error = QStringLiteral("PostgreSQL server binaries (initdb, pg_ctl) not found: "
                                     "install the postgresql package (scripts/deps.sh does)");
            return false;
        }
        if (::geteuid() == 0) {
            // The server refuses to run as root.
            const passwd *pw = ::getpwnam("postgres");
            if (!pw) {
                m_missing = true;
                m_error = QStringLiteral("running as root and no \"postgres\" user to run the server as");
                return false;
            }
            m_uid = pw->pw_uid;
            m_gid = pw->pw_gid;
        }
        return true;
    }

    bool giveToServerUser(const QString &path) const
    {
        return m_uid < 0 || ::chown(QFile::encodeName(path).constData(), uid_t(m_uid), gid_t(m_gid)) == 0;
    }

    bool run(const QString &tool, const QStringList &args)
    {
        QProcess p;
        QString program = m_bin + u'/' + tool;
        QStringList a = args;
        if (m_uid >= 0) {
            a.prepend(program);
            a.prepend(QStringLiteral("--"));
            a.prepend(QStringLiteral("postgres"));
            a.prepend(QStringLiteral("-u"));
            program = QStringLiteral("runuser");
        }
        p.setProcessChannelMode(QProcess::MergedChannels);
        // Start-up output in English whatever the machine's language.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.start(program, a);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return fail(tool + QStringLiteral(" a échoué : ") + QString::fromLocal8Bit(p.readAll()));
        return true;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_bin;
    QString m_error;
    bool m_missing = false;
    bool m_running = false;
    int m_uid = -1;
    int m_gid = -1;
};

} // namespace trafi::test
