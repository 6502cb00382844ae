/*
 * Wraps libpq for the shared logbook: connecting, running statements, copying data in and out, and
 * collecting notifications. Failures become a PgError with French operator text, a SQLSTATE where
 * one exists, and a flag marking a lost link. PgResult owns one PGresult and clears it when
 * replaced or destroyed. A PgConnection is made either by blocking in its constructor or by
 * startConnect followed by repeated pollConnect calls as socket() becomes ready. exec, copyIn and
 * copyOut then route server errors through errorOf.
 */
#include "sharedlog/pgconn.h"

#include <libpq-fe.h>

namespace trafi {

namespace {
QString serverText(const char *s)
{
    // Null becomes an empty string, and trimming removes the trailing newline that libpq messages
    // carry.
    return QString::fromUtf8(s ? s : "").trimmed();
}
} // namespace

SharedLogError::SharedLogError(QString message)
    : m_message(std::move(message)), m_what(m_message.toUtf8())
{
}

QString ConnectionParams::displayName() const
{
    // For example, database log and host srv give "log sur srv".
    return QStringLiteral("%1 sur %2").arg(database, host);
}

// --- results ------------------------------------------------------------------

PgResult &PgResult::operator=(PgResult &&o) noexcept
{
    // Self-move does nothing. Otherwise the held result is cleared before taking o's, and o is
    // left empty so its destructor clears nothing.
    if (this != &o) {
        if (m_r)
            PQclear(m_r);
        m_r = o.m_r;
        o.m_r = nullptr;
    }
    return *this;
}

PgResult::~PgResult()
{
    if (m_r)
        PQclear(m_r);
}

// An empty PgResult reports zero rows.
int PgResult::rows() const { return m_r ? PQntuples(m_r) : 0; }
// isNull, bytes and affected hand m_r to libpq directly, so they need a result holding data, with
// row and col in range.
bool PgResult::isNull(int row, int col) const { return PQgetisnull(m_r, row, col) != 0; }
QByteArray PgResult::bytes(int row, int col) const
{
    // The length comes from libpq, so binary values containing zero bytes are kept whole.
    return QByteArray(PQgetvalue(m_r, row, col), PQgetlength(m_r, row, col));
}
qint64 PgResult::affected() const
{
    const char *n = PQcmdTuples(m_r);
    // For commands without a counted row total, PQcmdTuples gives an empty string, which reads as
    // 0. An UPDATE of three rows gives "3", which reads as 3.
    return n && *n ? QByteArray(n).toLongLong() : 0;
}

// --- connection ---------------------------------------------------------------

namespace {
// Keyword arrays, not a connection string: nothing the operator types can
// add a parameter.
struct ConnectKeywords {
    // These arrays hold the bytes that the pointers in values point into, so the object must
    // outlive the libpq call that reads them.
    QByteArray host, port, db, user, pw, ssl, timeout;
    std::vector<const char *> keys, values;
    explicit ConnectKeywords(const ConnectionParams &p)
        : host(p.host.toUtf8()), port(QByteArray::number(p.port)), db(p.database.toUtf8()),
          user(p.user.toUtf8()), pw(p.password.toUtf8()), ssl(p.sslMode.toUtf8()),
          timeout(QByteArray::number(p.connectTimeoutSeconds))
    {
        // A link that dies silently (a cable, a radio link) is noticed within
        // seconds, not after the system's TCP timeout; a statement stuck
        // behind a lock gives up rather than freezing the position.
        keys = {"host", "port", "dbname", "user", "password", "sslmode",
                "connect_timeout", "application_name", "client_encoding",
                "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count",
                "tcp_user_timeout", "options", nullptr};
        // values lines up with keys entry by entry, and both end with the null pointer libpq
        // expects. Keepalive probes start after 5 idle seconds, repeat every 2 seconds and give up
        // after 3. Unacknowledged data drops the link after 8000 ms, and each statement stops
        // after 15000 ms.
        values = {host.constData(), port.constData(), db.constData(), user.constData(),
                  pw.constData(), ssl.constData(), timeout.constData(), "trafilog",
                  "UTF8", "1", "5", "2", "3", "8000", "-c statement_timeout=15000", nullptr};
    }
};

void quietNotices(pg_conn *c)
{
    // Server notices would go to stderr; the errors that matter are thrown.
    PQsetNoticeProcessor(c, [](void *, const char *) {}, nullptr);
}
} // namespace

PgConnection::PgConnection(const ConnectionParams &p)
{
    ConnectKeywords k(p);
    // expand_dbname 0 keeps the database name from being read as a connection string.
    m_conn = PQconnectdbParams(k.keys.data(), k.values.data(), 0);
    if (PQstatus(m_conn) == CONNECTION_OK) {
        quietNotices(m_conn);
        return;
    }
    const QString detail = serverText(PQerrorMessage(m_conn));
    QString msg;
    // Picks the message: a password was needed but not given; a password was given and refused;
    // otherwise a general failure with libpq's own detail.
    if (PQconnectionNeedsPassword(m_conn))
        msg = QStringLiteral("Le serveur demande un mot de passe pour l'utilisateur « %1 ».").arg(p.user);
    else if (PQconnectionUsedPassword(m_conn))
        msg = QStringLiteral("Le serveur a refusé l'utilisateur « %1 » ou son mot de passe.\n"
                             "Vérifiez le nom d'utilisateur et le mot de passe.").arg(p.user);
    else
        msg = QStringLiteral("Impossible de se connecter au carnet partagé « %1 ».\n"
                             "Vérifiez le serveur, le port et le nom de la base.\n\n%2")
                  .arg(p.displayName(), detail);
    // The failed handle is freed here, since a constructor that throws never reaches the
    // destructor.
    PQfinish(m_conn);
    m_conn = nullptr;
    throw PgError(msg, {}, true);
}

// Only starts a non-blocking connection; the handle is usable once pollConnect returns Ready. A
// null handle or an immediately bad status throws with the display name only.
std::unique_ptr<PgConnection> PgConnection::startConnect(const ConnectionParams &p)
{
    ConnectKeywords k(p);
    std::unique_ptr<PgConnection> c(new PgConnection());
    c->m_conn = PQconnectStartParams(k.keys.data(), k.values.data(), 0);
    if (!c->m_conn || PQstatus(c->m_conn) == CONNECTION_BAD)
        throw PgError(QStringLiteral("Impossible de se connecter au carnet partagé « %1 ».").arg(p.displayName()),
                      {}, true);
    return c;
}

PgConnection::Poll PgConnection::pollConnect()
{
    // Called again each time the socket is ready for the direction the previous call asked for.
    // Notices are silenced only once connected, and every other libpq answer maps to Failed.
    switch (PQconnectPoll(m_conn)) {
    case PGRES_POLLING_READING: return Poll::Reading;
    case PGRES_POLLING_WRITING: return Poll::Writing;
    case PGRES_POLLING_OK:
        quietNotices(m_conn);
        return Poll::Ready;
    default: return Poll::Failed;
    }
}

PgConnection::~PgConnection()
{
    if (m_conn)
        PQfinish(m_conn);
}

// A null handle also counts as broken, since PQstatus reports CONNECTION_BAD for null.
bool PgConnection::isBroken() const { return PQstatus(m_conn) != CONNECTION_OK; }

PgError PgConnection::errorOf(pg_result *r, const char *fallback) const
{
    // state is the SQLSTATE of the result, or empty when there is no result or no such field.
    const QByteArray state = r ? QByteArray(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QByteArray();
    QString detail = serverText(r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr);
    // With no primary message from the server, the connection's own error text is used.
    if (detail.isEmpty())
        detail = serverText(PQerrorMessage(m_conn));
    // Class 08 and 57P (shutdown, terminated) mean the link is gone.
    const bool lost = isBroken() || state.startsWith("08") || state.startsWith("57P");
    // For example, 08006 or 57P01 gives the lost-link message with the flag set, while 40001 gives
    // the refused-operation message.
    if (lost)
        return PgError(QStringLiteral("La liaison avec le serveur du carnet partagé est coupée.\n\n%1")
                           .arg(detail),
                       state, true);
    return PgError(QStringLiteral("Le serveur du carnet partagé a refusé l'opération (%1).\n\n%2")
                       .arg(QString::fromLatin1(fallback), detail),
                   state, false);
}

PgResult PgConnection::exec(const QByteArray &sql, const std::vector<PgParam> &params, bool binaryResult)
{
    std::vector<const char *> values(params.size());
    std::vector<int> lengths(params.size()), formats(params.size());
    // A param with no value is sent as SQL NULL with length 0. Binary params use format 1; libpq
    // reads lengths only for binary params.
    for (size_t i = 0; i < params.size(); ++i) {
        values[i] = params[i].value ? params[i].value->constData() : nullptr;
        lengths[i] = params[i].value ? int(params[i].value->size()) : 0;
        formats[i] = params[i].binary ? 1 : 0;
    }
    // The null type array leaves each parameter's type to the server.
    PgResult r(PQexecParams(m_conn, sql.constData(), int(params.size()), nullptr, values.data(),
                            lengths.data(), formats.data(), binaryResult ? 1 : 0));
    pg_result *raw = r.get();
    // A null result, as after a lost connection or an out-of-memory failure, counts as fatal.
    const ExecStatusType st = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
        return r;
    // The statement's first word names it in the message, e.g. "SELECT" for "SELECT id FROM q".
    // With no space, indexOf gives -1 and left(-1) keeps the whole text.
    throw errorOf(raw, sql.left(sql.indexOf(' ')).constData());
}

void PgConnection::rollbackQuietly() noexcept
{
    // ROLLBACK is sent only on a live link inside a transaction, and its result is ignored, so
    // cleanup paths can call this without it throwing.
    if (!m_conn || isBroken())
        return;
    if (PQtransactionStatus(m_conn) == PQTRANS_IDLE)
        return;
    PGresult *r = PQexec(m_conn, "ROLLBACK");
    PQclear(r);
}

QByteArray PgConnection::ident(const QString &name) const
{
    const QByteArray n = name.toUtf8();
    // Quotes the name as an SQL identifier using the connection's encoding, e.g. Log 1 becomes the
    // double-quoted "Log 1". libpq's buffer is copied, then freed.
    char *q = PQescapeIdentifier(m_conn, n.constData(), size_t(n.size()));
    if (!q)
        throw PgError(QStringLiteral("Nom refusé par le serveur : %1").arg(name));
    QByteArray out(q);
    PQfreemem(q);
    return out;
}

void PgConnection::copyIn(const QByteArray &sql, const std::function<bool(QByteArray &)> &produce)
{
    {
        PGresult *r = PQexec(m_conn, sql.constData());
        // Any state other than COPY IN throws, with the result cleared first.
        if (PQresultStatus(r) != PGRES_COPY_IN) {
            PgError e = errorOf(r, "COPY");
            PQclear(r);
            throw e;
        }
        PQclear(r);
    }
    QByteArray chunk;
    bool failed = false;
    while (true) {
        chunk.clear();
        bool more = false;
        try {
            // produce fills chunk and returns whether more follows; an empty chunk sends nothing.
            more = produce(chunk);
        } catch (...) {
            // When produce throws, the copy is ended with an error text so the server aborts it.
            // Pending results are drained so the link stays usable, and the exception is passed
            // on.
            PQputCopyEnd(m_conn, "cancelled");
            while (PGresult *r = PQgetResult(m_conn))
                PQclear(r);
            throw;
        }
        // A send failure stops the loop. The end marker is then skipped, and the results read
        // below carry the server's error.
        if (!chunk.isEmpty() && PQputCopyData(m_conn, chunk.constData(), int(chunk.size())) != 1) {
            failed = true;
            break;
        }
        if (!more)
            break;
    }
    if (!failed && PQputCopyEnd(m_conn, nullptr) != 1)
        failed = true;
    PgResult last;
    bool ok = !failed;
    // Every result is drained so the link returns to idle, and the last non-OK one is kept for the
    // message.
    while (PGresult *r = PQgetResult(m_conn)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            ok = false;
            last = PgResult(r);
        } else {
            PQclear(r);
        }
    }
    if (!ok)
        throw errorOf(last.get(), "COPY");
}

void PgConnection::copyOut(const QByteArray &sql, const std::function<void(const char *, int)> &consume)
{
    {
        PGresult *r = PQexec(m_conn, sql.constData());
        if (PQresultStatus(r) != PGRES_COPY_OUT) {
            PgError e = errorOf(r, "COPY");
            PQclear(r);
            throw e;
        }
        PQclear(r);
    }
    std::exception_ptr pending;
    while (true) {
        char *buf = nullptr;
        // A blocking read (last argument 0): n > 0 is a row, -1 the end of the copy, -2 an error.
        // Both negatives end the loop, and the results below tell which one occurred.
        const int n = PQgetCopyData(m_conn, &buf, 0);
        if (n < 0)
            break;
        if (!pending) {
            try {
                consume(buf, n);
            } catch (...) {
                // Keep reading to leave the link usable, then report.
                pending = std::current_exception();
            }
        }
        // Every buffer is freed, whether or not it was passed to consume.
        PQfreemem(buf);
    }
    PgResult last;
    bool ok = true;
    while (PGresult *r = PQgetResult(m_conn)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            ok = false;
            last = PgResult(r);
        } else {
            PQclear(r);
        }
    }
    // A server error is thrown in preference to a pending consumer exception.
    if (!ok)
        throw errorOf(last.get(), "COPY");
    if (pending)
        std::rethrow_exception(pending);
}

int PgConnection::socket() const { return PQsocket(m_conn); }

QList<QByteArray> PgConnection::takeNotifications()
{
    QList<QByteArray> out;
    // Reads what has arrived on the socket without blocking. A failed read or a broken link throws
    // the lost-link error.
    if (PQconsumeInput(m_conn) != 1 || isBroken())
        throw PgError(QStringLiteral("La liaison avec le serveur du carnet partagé est coupée.\n\n%1")
                          .arg(serverText(PQerrorMessage(m_conn))),
                      {}, true);
    // Returns each pending notification's payload in the order libpq hands them out, or an empty
    // list when there are none.
    while (PGnotify *n = PQnotifies(m_conn)) {
        out.append(QByteArray(n->extra));
        PQfreemem(n);
    }
    return out;
}

} // namespace trafi
