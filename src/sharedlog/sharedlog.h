#pragma once
// The shared logbook: one logbook kept in a PostgreSQL database and used by
// several operating positions at once. The in-memory table (TraficTable)
// stays the program's view; SharedLogbook fills it from the server and,
// once attached, writes every append, edit and delete of it back.
//
//   ConnectionParams p;                    // server, port, base, user, password
//   p.host = "192.168.1.10"; p.database = "club"; p.user = "f6abc"; p.password = pw;
//
//   // Create the shared logbook from the open .tfb (refused if the base has one):
//   SharedLogbook::publish(p, *dm.Table());
//
//   // Open it: the table gets every QSO (byNumero current, last record current).
//   auto shared = std::make_unique<SharedLogbook>();
//   shared->open(p, *dm.Table());          // throws SharedLogError
//   // ... the windows work on dm.Table() as on any logbook ...
//
//   // Back to a file:
//   saveLocalCopy(*dm.Table(), path);      // throws TableError
//
// Once open, the object stays attached to the table until close(): every
// append, edit and delete of the table is written to the server (the QSO
// number comes from the server), and the others' changes arrive in the table
// through its usual signals (while the table is in Edit or Insert state they
// wait for the post). Without the server, QSOs wait in a queue on disk and
// are sent when it is back; until then a new QSO carries a number below zero
// (-1, -2...), replaced by the server's when it is sent. A shared logbook has no file of its own:
// the shell keeps LogbookModified clear while one is open. Numbers belong to
// the server: a renumbering sort is undone (the table is read again).
//
//   connect(shared.get(), &SharedLogbook::statusChanged, bar, [&] { label->setText(shared->statusText()); });
//   connect(shared.get(), &SharedLogbook::conflict, this, [](const QString &m) { ui.warn(m); });
//
// Every failure throws SharedLogError whose message() is the French text to
// show; the table is then left as it was (nothing half loaded) and the
// server as it was (each write is one transaction).
#include "logbook/logbooktable.h"

#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <unordered_map>

struct pg_result;
class QSocketNotifier;
class QTimer;

namespace trafi {

// Where the shared logbook lives. host: a name, an address, or a folder
// holding the server's unix socket (starts with "/").
struct ConnectionParams {
    QString host = QStringLiteral("localhost");
    int port = 5432;
    QString database;
    QString user;
    QString password;             // from the keychain; never stored in settings
    // TLS: "prefer" uses it when the server offers it; "require",
    // "verify-full" refuse a server without it; "disable" never.
    QString sslMode = QStringLiteral("prefer");
    int connectTimeoutSeconds = 5;
    // Text shown in titles and the status bar: "club sur 192.168.1.10".
    QString displayName() const;
};

class SharedLogError : public std::exception {
public:
    explicit SharedLogError(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// The schema version this program writes and reads.
inline constexpr int kSharedSchemaVersion = 1;

class PgConnection;
class PgError;
class OfflineQueue;
struct Change;
struct PgParam;

class SharedLogbook : public QObject {
    Q_OBJECT
public:
    explicit SharedLogbook(QObject *parent = nullptr);
    ~SharedLogbook() override;

    // Creates the shared logbook in the (empty) base from every record of
    // the table, in one transaction: the fields and indexes of the table,
    // the 9.7 fields added when it has not got them, the QSO numbers kept.
    // Refused when the base already holds a shared logbook or two QSOs
    // share a number.
    static void publish(const ConnectionParams &params, const TraficTable &table);

    // Reads the whole shared logbook once into the table (replacing what it
    // held), byNumero current, last record current. Refused with a French
    // message for a wrong password, an unreachable server, a base of another
    // schema version, or a QSO that the table cannot hold (no callsign, a
    // text longer than its field).
    void open(const ConnectionParams &params, TraficTable &table);

    // Detaches from the table (which keeps its records) and disconnects.
    void close();

    bool isOpen() const { return m_table != nullptr; }
    // Connected to the server right now (false while the queue fills).
    bool isOnline() const { return m_conn != nullptr; }
    // QSOs and changes waiting in the offline queue.
    int pendingCount() const;
    // Set after open() when the queue file on disk was damaged: what was
    // kept and where the original is (French); empty when all was well.
    QString queueProblem() const;
    // One line for the status bar: "Carnet partagé club sur 192.168.1.10",
    // "… : hors ligne, 3 QSO en attente".
    QString statusText() const;
    // Where the offline queue is kept (default: the program's data folder,
    // one file per server, base and user). Set before open().
    void setQueuePath(const QString &path) { m_queuePath = path; }
    QString queuePath() const { return m_queuePath; }
    static QString defaultQueuePath(const ConnectionParams &params);
    const ConnectionParams &params() const { return m_params; }
    // Number of QSOs the server held when opened.
    qint64 serverQsoCount() const { return m_loadedCount; }
    // Reads the others' changes now (NOTIFY and a one-second poll call it;
    // tests and tools may too). Deferred while the table is being edited.
    void syncNow();
    // Id of the last change of the server's change log read into the table.
    qint64 lastChange() const { return m_lastChange; }

signals:
    // Online state or queue length changed: statusText() has news.
    void statusChanged();
    // Another position changed the QSO this one tried to change: the table
    // now shows the other's values; the message says so (French).
    void conflict(const QString &message);
    // A failure outside any call of the caller (French), e.g. a change the
    // server refused; the table has been put back to the server's values.
    void errorOccurred(const QString &message);

private:
    void attach();
    void detach();
    void prepareSql();
    void listen();
    void readNotifications();
    void heartbeat();
    void lost(const PgError &e);
    void continueConnect();
    void connected();
    void flushQueue();
    void tableEdit();
    void tablePost();
    void tableDelete();
    void writeInserts(int firstRow);
    void writeEdit(int row);
    void writeDelete(qint32 number);
    std::vector<PgParam> rowValues(const TableData &d, int row);
    void send(Change c);
    void apply(Change &c);
    void placeNumber(qint64 local, qint32 server, qint64 version);
    void renumberRow(qint64 from, qint64 to);
    void handleConflict(const Change &c);
    bool fetchOne(qint32 number, bool rethrow);
    void applyRow(pg_result *res, int i, int col, qint32 number, bool force);
    void resync();

    ConnectionParams m_params;
    QString m_queuePath;
    std::unique_ptr<PgConnection> m_conn;
    TraficTable *m_table = nullptr;
    qint64 m_loadedCount = 0;
    qint64 m_lastChange = 0;
    // Row version of each QSO as last read, by number.
    std::unordered_map<qint32, qint64> m_versions;
    // NmrQso of each data row of the table, to tell which one a delete took.
    std::vector<qint32> m_rowNumbers;
    std::unique_ptr<OfflineQueue> m_queue;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_poll = nullptr;
    int m_editRow = -1;
    bool m_applying = false;       // the sync itself is changing the table
    bool m_remoteWaiting = false;
    bool m_renumbered = false;     // a renumbering was refused; the table is read again
    int m_sinceTry = 0;            // seconds since the last reconnection attempt
    std::unique_ptr<PgConnection> m_connecting;   // a reconnection under way
    QSocketNotifier *m_connectNotifier = nullptr;
    QByteArray m_sqlInsert, m_sqlUpdate, m_sqlColumns, m_sqlRow, m_sqlNmr;
};

// Writes the table (every record, in its current order) to a .tfb file.
void saveLocalCopy(const TraficTable &table, const QString &path);

} // namespace trafi
