#pragma once
// A thin owner of one libpq connection: parameters always bound ($1...),
// identifiers quoted by the library, COPY in binary for the bulk roads.
// Every failure throws PgError (a SharedLogError with a French message and
// the server's SQLSTATE when there is one).
#include "sharedlog/sharedlog.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace trafi {

class PgError : public SharedLogError {
public:
    PgError(QString message, QByteArray sqlState = {}, bool connectionLost = false)
        : SharedLogError(std::move(message)), m_state(std::move(sqlState)), m_lost(connectionLost) {}
    const QByteArray &sqlState() const { return m_state; }
    // The link to the server broke (or the server went away).
    bool connectionLost() const { return m_lost; }

private:
    QByteArray m_state;
    bool m_lost;
};

// One bound parameter: null when empty optional; text form unless binary.
struct PgParam {
    std::optional<QByteArray> value;
    bool binary = false;
    static PgParam text(const QByteArray &v) { return {v, false}; }
    static PgParam text(const QString &v) { return {v.toUtf8(), false}; }
    static PgParam number(qint64 v) { return {QByteArray::number(v), false}; }
    static PgParam bytes(const QByteArray &v) { return {v, true}; }
    static PgParam null() { return {std::nullopt, false}; }
};

class PgResult {
public:
    explicit PgResult(pg_result *r = nullptr) : m_r(r) {}
    PgResult(PgResult &&o) noexcept : m_r(o.m_r) { o.m_r = nullptr; }
    PgResult &operator=(PgResult &&o) noexcept;
    PgResult(const PgResult &) = delete;
    PgResult &operator=(const PgResult &) = delete;
    ~PgResult();
    int rows() const;
    bool isNull(int row, int col) const;
    QByteArray bytes(int row, int col) const;     // text form (or binary if asked)
    QString text(int row, int col) const { return QString::fromUtf8(bytes(row, col)); }
    qint64 number(int row, int col) const { return bytes(row, col).toLongLong(); }
    qint64 affected() const;
    pg_result *get() const { return m_r; }

private:
    pg_result *m_r;
};

class PgConnection {
public:
    // Connects; throws PgError with a French message (wrong password,
    // unknown base, no server).
    explicit PgConnection(const ConnectionParams &params);
    ~PgConnection();

    // A connection that is made without blocking: call pollConnect when the
    // socket is ready for what it last said (reading or writing).
    static std::unique_ptr<PgConnection> startConnect(const ConnectionParams &params);
    enum class Poll { Reading, Writing, Ready, Failed };
    Poll pollConnect();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    pg_conn *raw() const { return m_conn; }
    bool isBroken() const;

    // A statement with its parameters; results come back as text unless
    // binaryResult. Throws PgError.
    PgResult exec(const QByteArray &sql, const std::vector<PgParam> &params = {},
                  bool binaryResult = false);
    void begin(const char *how = "BEGIN") { exec(how); }
    void commit() { exec("COMMIT"); }
    // Rolls back what is open; never throws (the link may be gone).
    void rollbackQuietly() noexcept;

    // "name" quoted for SQL.
    QByteArray ident(const QString &name) const;

    // COPY ... FROM STDIN: `produce` is called until it returns false, each
    // time filling `chunk` with data to send.
    void copyIn(const QByteArray &sql, const std::function<bool(QByteArray &chunk)> &produce);
    // COPY ... TO STDOUT: `consume` gets each data message in turn.
    void copyOut(const QByteArray &sql, const std::function<void(const char *data, int size)> &consume);

    // LISTEN support: the socket to watch, and the payloads received so far.
    int socket() const;
    // Reads what the server sent; returns the notifications' payloads.
    // Throws PgError(connectionLost) when the link is gone.
    QList<QByteArray> takeNotifications();

    // The French text for a failed statement, with the server's own text.
    PgError errorOf(pg_result *r, const char *fallback) const;

private:
    PgConnection() = default;
    pg_conn *m_conn = nullptr;
};

} // namespace trafi
