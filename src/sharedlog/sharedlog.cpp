/*
 * Publishes an open logbook into an empty PostgreSQL base and opens a shared logbook from the
 * server into a TraficTable. publish first checks locally that every QSO has its own number. It
 * then, in one transaction, creates the tables, stores the layout image, bulk-loads the rows
 * through binary COPY, finishes the schema and sets the number sequence. open takes the offline
 * queue first and checks the schema. It then reads the layout and all rows in one repeatable-read
 * snapshot, split over two connections for a large table, refuses the whole load if any record
 * cannot be held, and only then fills the table. After that it keeps the connection, queue, row
 * versions and last change position that the later sync methods use; close and the destructor drop
 * them.
 */
#include "sharedlog/sharedlog.h"

#include "logbook/qsorecord.h"
#include "logbook/tfbfile.h"
#include "sharedlog/pgcopy.h"
#include "sharedlog/pgconn.h"
#include "sharedlog/queue.h"
#include "sharedlog/schema.h"

#include <QCryptographicHash>
#include <QStandardPaths>

#include <QSet>
#include <QUuid>

#include <cstring>
#include <thread>

namespace trafi {

using namespace pgcopy;

namespace {

// The number of qso columns after uid/row_version and record_status; every COPY tuple, in and out,
// carries this many.
constexpr int kRecordFields = QsoField::Count97;
// Problem lists show at most this many entries; the others are only counted.
constexpr int kShownProblems = 10;

// The definitions the shared logbook keeps: the table's own (names, widths,
// indexes as the file had them), with the 9.7 fields added to a 9.6a table.
TableData sharedLayout(const TableData &src)
{
    TableData layout;
    layout.setFields(src.fields);
    layout.indexes = src.indexes;
    // A table without the 9.7 fields gets them appended, so the stored layout has room for every
    // column of the qso table.
    if (!hasExtendedFields(src))
        layout.appendFields(extendedFieldDefs());
    return layout;
}

// Example: 12 bad records with 10 listed ends the text with "… et 2 autre(s).".
QString problemsText(const QStringList &problems, qint64 total, const QString &intro)
{
    QString text = intro + u'\n';
    for (const QString &p : problems)
        text += u'\n' + p;
    if (total > problems.size())
        text += QStringLiteral("\n… et %1 autre(s).").arg(total - problems.size());
    return text;
}

// Reads COPY (binary) tuples of (row_version, record_status, fields) into a
// table image, noting each QSO's version and the records it cannot hold.
struct RowReader {
    TableData &data;
    int fields;
    // QSO number to row_version, later used to detect conflicting updates.
    std::unordered_map<qint32, qint64> versions;
    QStringList problems;
    qint64 bad = 0;
    bool headerSeen = false;
    QByteArray carry;   // a tuple split across two messages

    RowReader(TableData &d, int f) : data(d), fields(f) {}

    // When nothing is carried, the chunk is parsed in place and only its incomplete tail is
    // copied. Otherwise the chunk is appended to the carry and parsed from there, and carry keeps
    // whatever is still unparsed. Example: a chunk ending 30 bytes into a tuple leaves those 30
    // bytes for the next call.
    void read(PgConnection &c, const QByteArray &sql)
    {
        c.copyOut(sql, [&](const char *p, int n) {
            if (carry.isEmpty()) {
                const char *rest = parse(p, p + n);
                carry = QByteArray(rest, (p + n) - rest);
            } else {
                carry.append(p, n);
                const char *rest = parse(carry.constData(), carry.constData() + carry.size());
                carry = carry.mid(rest - carry.constData());
            }
        });
    }

    // Returns where the first incomplete tuple starts.
    const char *parse(const char *p, const char *end)
    {
        // Binary COPY header: an 11-byte signature, a 4-byte flags word and a 4-byte extension
        // length, then the extension itself. The whole header is expected in the first bytes
        // parsed.
        if (!headerSeen) {
            if (end - p < 19 || std::memcmp(p, kSignature, 11) != 0)
                throw SharedLogError(QStringLiteral("Réponse du serveur illisible."));
            p += 19 + getI32(p + 15);
            headerSeen = true;
        }
        while (end - p >= 2) {
            const char *start = p;
            const qint16 n = getI16(p);
            // A field count of -1 is the COPY trailer; returning end consumes it.
            if (n == -1)
                return end;
            p += 2;
            // The row is added first; an incomplete tuple removes it again and returns start, so
            // the tuple is parsed whole once more bytes arrive and data keeps one row per complete
            // tuple.
            const int row = data.appendRow();
            QString why;
            qint32 nmr = 0;
            qint64 rowVersion = 0;
            int status = 0;
            for (int i = 0; i < n; ++i) {
                if (end - p < 4) {
                    data.truncateRows(row);
                    return start;
                }
                const qint32 len = getI32(p);
                p += 4;
                // A length of -1 is NULL and has no bytes after it.
                if (len > 0 && end - p < len) {
                    data.truncateRows(row);
                    return start;
                }
                // row_version is 8 bytes and record_status 2 bytes; NULL or any other width gives
                // 0.
                if (i == 0) {
                    rowVersion = len == 8 ? getI64(p) : 0;
                } else if (i == 1) {
                    status = len == 2 ? getI16(p) : 0;
                } else if (i - 2 < fields) {
                    const int f = i - 2;
                    if (f == QsoField::NmrQso)
                        nmr = getI32(p);
                    // Only the first unreadable field of a record is reported; the row stays in
                    // data.
                    QString w = setField(data, row, f, p, len);
                    if (why.isEmpty())
                        why = w;
                }
                if (len > 0)
                    p += len;
            }
            versions[nmr] = rowVersion;
            data.setStatus(row, std::uint8_t(status));
            if (!why.isEmpty() && ++bad <= kShownProblems)
                problems.append(QStringLiteral("QSO n° %1 : %2").arg(nmr).arg(why));
        }
        return p;
    }
};

} // namespace

// Only sets the parent; nothing is connected until publish or open.
SharedLogbook::SharedLogbook(QObject *parent) : QObject(parent) {}

SharedLogbook::~SharedLogbook()
{
    detach();
}

// One queue file per host, port, base and user: the first 16 hex digits of the SHA-1 of the four
// joined by newlines. The password and TLS mode are not part of it, so changing them keeps the
// same queue.
QString SharedLogbook::defaultQueuePath(const ConnectionParams &p)
{
    const QByteArray key = (p.host + u'\n' + QString::number(p.port) + u'\n' + p.database + u'\n' + p.user).toUtf8();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/carnet-partage/")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16))
        + QStringLiteral(".queue");
}

// --- publish ------------------------------------------------------------------

void SharedLogbook::publish(const ConnectionParams &params, const TraficTable &table)
{
    // A layout with more fields than the 9.7 record cannot be published by this version.
    const TableData &src = table.Data();
    checkLogbookLayout(src);
    if (src.fieldCount() > kRecordFields)
        throw SharedLogError(QStringLiteral(
            "Ce carnet contient des champs d'une version plus récente de TRAFILOG : "
            "il ne peut pas être publié par cette version."));
    const std::vector<int> rows = table.SaveOrder();

    // Numbers identify QSOs between positions: each must be there and once.
    QStringList problems;
    qint64 bad = 0;
    QSet<qint64> seen;
    seen.reserve(qsizetype(rows.size()));
    // Example: numbers 1, 2, 2 and one QSO without a number gives bad = 2, with one message for
    // the duplicate and one for the missing number.
    for (int r : rows) {
        QString why;
        if (src.isNull(r, QsoField::NmrQso))
            why = QStringLiteral("le QSO avec %1 du %2 n'a pas de numéro")
                      .arg(src.asString(r, QsoField::Indicatif), src.asString(r, QsoField::Date));
        else if (seen.contains(src.intValue(r, QsoField::NmrQso)))
            why = QStringLiteral("deux QSO portent le numéro %1").arg(src.intValue(r, QsoField::NmrQso));
        else
            seen.insert(src.intValue(r, QsoField::NmrQso));
        if (!why.isEmpty() && ++bad <= kShownProblems)
            problems.append(why);
    }
    // Refused before any connection is made, so the server is not touched.
    if (bad > 0)
        throw SharedLogError(problemsText(
            problems, bad,
            QStringLiteral("Ce carnet ne peut pas être publié tel quel : chaque QSO doit avoir son "
                           "propre numéro.\nRetriez le carnet (il sera renuméroté) puis publiez-le.")));

    // All the steps run in one transaction: any exception rolls back and rethrows, leaving the
    // base as it was.
    PgConnection c(params);
    c.begin();
    try {
        // A large logbook takes longer than the usual statement limit.
        c.exec("SET LOCAL statement_timeout = 0");
        // Checked inside the transaction, just before the tables are created.
        if (hasSharedSchema(c))
            throw SharedLogError(QStringLiteral("La base « %1 » contient déjà un carnet partagé.\n"
                                                "Ouvrez-le, ou choisissez une autre base.")
                                     .arg(params.database));
        createSchema(c);
        const TableData layout = sharedLayout(src);
        c.exec("INSERT INTO logbook_meta (layout) VALUES ($1)", {PgParam::bytes(writeTfb(layout))});

        const int fields = src.fieldCount();
        size_t next = 0;
        bool header = true;
        // copyIn calls the lambda again and again. Each call adds rows until the chunk reaches 1
        // MiB and returns true while rows remain. The binary header goes only into the first chunk
        // and the -1 trailer only into the last.
        c.copyIn("COPY qso (uid,record_status," + qsoColumnList(c) + ") FROM STDIN (FORMAT binary)",
                 [&](QByteArray &chunk) {
                     if (header) {
                         putHeader(chunk);
                         header = false;
                     }
                     for (; next < rows.size() && chunk.size() < (1 << 20); ++next) {
                         const int r = rows[next];
                         // Each tuple has 2 + 43 columns: a fresh uid, the record status as a
                         // 2-byte value, then the fields. Fields a shorter source layout lacks are
                         // sent as NULL.
                         putI16(chunk, 2 + kRecordFields);
                         putUuid(chunk, QUuid::createUuid());
                         putI32(chunk, 2);
                         putI16(chunk, src.status(r));
                         for (int f = 0; f < kRecordFields; ++f) {
                             if (f < fields)
                                 putField(chunk, src, r, f);
                             else
                                 putNull(chunk);
                         }
                     }
                     if (next < rows.size())
                         return true;
                     putI16(chunk, -1);
                     return false;
                 });
        // Run after the COPY, so the bulk load fills neither qso_change nor the order indexes row
        // by row.
        finishSchema(c);
        // New numbers follow the highest one, as in the program's own table.
        const QByteArray nmr = c.ident(qsoColumns()[QsoField::NmrQso]);
        // With is_called false the next nextval returns exactly this value: a highest number of
        // 1250 gives 1251, and an empty table gives 0.
        c.exec("SELECT setval('qso_number', coalesce((SELECT max(" + nmr + ") + 1 FROM qso), 0), false)");
        c.commit();
    } catch (...) {
        c.rollbackQuietly();
        throw;
    }
}

// --- open ---------------------------------------------------------------------

void SharedLogbook::open(const ConnectionParams &params, TraficTable &table)
{
    // Reopening always closes the current logbook first.
    if (isOpen())
        close();
    // First: a second copy of the program on the same queue is refused
    // before anything is read.
    const QString queuePath = m_queuePath.isEmpty() ? defaultQueuePath(params) : m_queuePath;
    auto queue = std::make_unique<OfflineQueue>(queuePath);
    auto c = std::make_unique<PgConnection>(params);
    // May upgrade an older schema, and throws for a missing or newer one before anything is read.
    checkSchema(*c, params);

    TableData data, data2;
    qint64 lastChange = 0;
    QStringList problems;
    qint64 bad = 0;
    std::unordered_map<qint32, qint64> versions;
    // One snapshot: the records and the change position agree.
    c->begin("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    try {
        c->exec("SET LOCAL statement_timeout = 0");
        // Exactly one layout row is required.
        PgResult meta = c->exec("SELECT layout FROM logbook_meta LIMIT 1", {}, true);
        if (meta.rows() != 1)
            throw SharedLogError(QStringLiteral("Le carnet partagé « %1 » est incomplet "
                                                "(définition des champs absente).")
                                     .arg(params.displayName()));
        // Any TableError from reading or checking the image is reported as an incomplete logbook.
        try {
            readTfb(meta.bytes(0, 0), data);
            checkLogbookLayout(data);
        } catch (const TableError &) {
            throw SharedLogError(QStringLiteral("Le carnet partagé « %1 » est incomplet "
                                                "(définition des champs illisible).")
                                     .arg(params.displayName()));
        }
        // Only the definitions of the image are kept; rows come from the qso table.
        data.clearRows();
        const int fields = std::min(data.fieldCount(), kRecordFields);
        // Read in the same snapshot as the rows, so changes with a higher id are exactly those the
        // loaded rows do not contain.
        lastChange = c->exec("SELECT coalesce(max(id), 0) FROM qso_change").number(0, 0);
        // The planner's row estimate is enough to size the columns.
        PgResult size = c->exec("SELECT reltuples::bigint, relpages FROM pg_class WHERE oid = 'qso'::regclass");
        // The estimate can be negative before the table was ever analysed, so it is clamped at 0.
        const qint64 count = std::max<qint64>(0, size.number(0, 0));
        const qint64 half = std::max<qint64>(0, size.number(0, 1)) / 2;
        data.reserveRows(count);

        // Two backends each read and format half the table's pages (the
        // server's part of the read is most of it), in one snapshot; the rows
        // are put together here. One backend for a small table, or when a
        // second cannot be had.
        const QByteArray cols = "row_version,record_status," + qsoColumnList(*c);
        // Tuple id (half, 0): rows on pages below half go to the first connection, the rest to the
        // second. Example: 1000 pages split at (500,0).
        const QByteArray split = "'(" + QByteArray::number(half) + ",0)'::tid";
        std::unique_ptr<PgConnection> c2;
        // A second connection only from 20000 rows. It imports the first one's snapshot, which
        // stays valid while that transaction is open; if any step fails, everything is read on the
        // first connection alone.
        if (count >= 20000) try {
            const QByteArray snapshot = c->exec("SELECT pg_export_snapshot()").bytes(0, 0);
            c2 = std::make_unique<PgConnection>(params);
            c2->begin("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
            c2->exec("SET TRANSACTION SNAPSHOT '" + snapshot + "'");
            c2->exec("SET LOCAL statement_timeout = 0");
        } catch (const SharedLogError &) {
            c2.reset();
        }
        // The second half goes into data2 and is appended after the first, so the row order is
        // that of the pages.
        RowReader first(data, fields), second(data2, fields);
        first.versions.reserve(size_t(count));
        data2.setFields(data.fields);
        data2.reserveRows(count / 2);
        std::exception_ptr failed;
        std::thread other;
        // failed is written by the thread and read only after join.
        if (c2)
            other = std::thread([&] {
                try {
                    second.read(*c2, "COPY (SELECT " + cols + " FROM qso WHERE ctid >= " + split
                                         + ") TO STDOUT (FORMAT binary)");
                    c2->commit();
                } catch (...) {
                    failed = std::current_exception();
                }
            });
        try {
            first.read(*c, "COPY (SELECT " + cols + " FROM qso" + (c2 ? " WHERE ctid < " + split : QByteArray())
                               + ") TO STDOUT (FORMAT binary)");
        } catch (...) {
            // Joined before rethrowing: destroying a joinable std::thread ends the program.
            if (other.joinable())
                other.join();
            throw;
        }
        if (other.joinable())
            other.join();
        if (failed)
            std::rethrow_exception(failed);
        versions = std::move(first.versions);
        // merge keeps the entry already present, so a number found in both halves keeps the first
        // half's version.
        versions.merge(second.versions);
        bad = first.bad + second.bad;
        problems = first.problems + second.problems;
        // bad still counts every record; only the listed problems are cut to ten.
        problems = problems.mid(0, kShownProblems);
        if (data2.rowCount() > 0)
            data.appendRows(data2);
        c->commit();
    } catch (...) {
        c->rollbackQuietly();
        throw;
    }
    // Checked after both reads, so nothing reaches the table when any record is bad.
    if (bad > 0)
        throw SharedLogError(problemsText(
            problems, bad,
            QStringLiteral("Le carnet partagé « %1 » contient des QSO que TRAFILOG ne peut pas garder "
                           "tels quels ; il n'a pas été ouvert.\nCorrigez-les sur le serveur :")
                .arg(params.displayName())));

    // Shown ordered by number, on the last QSO.
    table.LoadFromData(std::move(data));
    table.SetIndexName(kByNumero);
    table.Last();
    // The state is set only once the whole read succeeded, so a failed open leaves the object
    // closed.
    m_params = params;
    m_conn = std::move(c);
    m_table = &table;
    m_loadedCount = table.RecordCount();
    m_lastChange = lastChange;
    m_versions = std::move(versions);
    m_queuePath = queuePath;
    m_queue = std::move(queue);
    try {
        prepareSql();
        attach();
    } catch (const PgError &e) {
        // Read, then lost: the table is whole; the queue waits for the server.
        lost(e);
    }
    // Called both when the connection is up and after lost.
    syncNow();
    emit statusChanged();
}

// Detaches before dropping the connection; m_params, m_lastChange and m_queuePath are kept.
void SharedLogbook::close()
{
    detach();
    m_conn.reset();
    m_queue.reset();
    m_rowNumbers.clear();
    m_table = nullptr;
    m_versions.clear();
    emit statusChanged();
}

// 0 when nothing is open.
int SharedLogbook::pendingCount() const
{
    return m_queue ? m_queue->size() : 0;
}

QString SharedLogbook::queueProblem() const
{
    return m_queue ? m_queue->problem() : QString();
}

// Example: offline with 3 new QSOs and 1 change gives "… : hors ligne, 3 QSO et 1 changement en
// attente"; online with 2 changes gives "… : 2 changements en attente".
QString SharedLogbook::statusText() const
{
    if (!isOpen())
        return {};
    QString s = QStringLiteral("Carnet partagé %1").arg(m_params.displayName());
    if (!isOnline())
        s += QStringLiteral(" : hors ligne");
    if (pendingCount() > 0) {
        // New QSOs and changes to earlier ones are told apart.
        int qsos = 0;
        for (const Change &c : m_queue->items())
            qsos += c.kind == Change::Insert;
        const int changes = pendingCount() - qsos;
        QStringList parts;
        if (qsos > 0)
            parts << QStringLiteral("%1 QSO").arg(qsos);
        if (changes > 0)
            parts << (changes == 1 ? QStringLiteral("1 changement") : QStringLiteral("%1 changements").arg(changes));
        s += (isOnline() ? QStringLiteral(" : ") : QStringLiteral(", ")) + parts.join(QStringLiteral(" et "))
            + QStringLiteral(" en attente");
    }
    return s;
}

// Writes the table in memory to path.
void saveLocalCopy(const TraficTable &table, const QString &path)
{
    table.SaveToFile(path);
}

} // namespace trafi
