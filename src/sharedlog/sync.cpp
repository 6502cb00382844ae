// Live sync of an open shared logbook: the table's own changes go to the
// server (one statement, one transaction each), the others' come back from
// the change log when NOTIFY says there is news. Without the server, the
// changes wait in the offline queue.
#include "sharedlog/sharedlog.h"

#include "logbook/qsorecord.h"
#include "sharedlog/pgconn.h"
#include "sharedlog/pgcopy.h"
#include "sharedlog/queue.h"
#include "sharedlog/schema.h"

#include <QSocketNotifier>
#include <QTimer>
#include <QUuid>

#include <libpq-fe.h>

namespace trafi {

using namespace pgcopy;

namespace {

constexpr int kRecordFields = QsoField::Count97;
constexpr int kRetrySeconds = 3;

// The value of field f as a binary parameter (null stays null).
PgParam fieldParam(const TableData &data, int row, int f)
{
    if (f >= data.fieldCount() || data.isNull(row, f))
        return PgParam::null();
    QByteArray b;
    putField(b, data, row, f);
    return PgParam::bytes(b.mid(4));
}

// Cursor and filter put back after the sync moved them.
struct CursorKeeper {
    TraficTable &t;
    qint64 number = std::numeric_limits<qint64>::min();
    bool filtered;
    explicit CursorKeeper(TraficTable &table) : t(table), filtered(table.Filtered())
    {
        if (t.CurrentRow() >= 0)
            number = t.Data().intValue(t.CurrentRow(), QsoField::NmrQso);
        if (filtered)
            t.SetFiltered(false);
    }
    ~CursorKeeper()
    {
        if (filtered)
            t.SetFiltered(true);
        if (number != std::numeric_limits<qint64>::min()) {
            const int row = t.LookupFirst(kByNumero, {number});
            if (row >= 0 && row != t.CurrentRow())
                t.GoToRow(row);
        }
    }
};

struct ApplyingGuard {
    bool &flag;
    bool old;
    explicit ApplyingGuard(bool &f) : flag(f), old(f) { flag = true; }
    ~ApplyingGuard() { flag = old; }
};

} // namespace

// --- attachment -----------------------------------------------------------------

void SharedLogbook::prepareSql()
{
    PgConnection &c = *m_conn;
    m_sqlNmr = c.ident(qsoColumns()[QsoField::NmrQso]);
    QByteArray cols, values, sets;
    int n = 2;   // $1 uid or status, $2 status
    for (int f = 0; f < kRecordFields; ++f) {
        if (f == QsoField::NmrQso)
            continue;
        const QByteArray id = c.ident(qsoColumns()[f]);
        cols += ',' + id;
        values += ",$" + QByteArray::number(++n);
        sets += ',' + id + " = $" + QByteArray::number(n - 1);
    }
    // Sent twice (a reply lost with the link): the uid keeps one.
    m_sqlInsert = "INSERT INTO qso (uid,record_status" + cols + ',' + m_sqlNmr + ") VALUES ($1,$2" + values
        + ",nextval('qso_number')) ON CONFLICT (uid) DO NOTHING RETURNING " + m_sqlNmr + ", row_version";
    m_sqlUpdate = "UPDATE qso SET record_status = $1" + sets + " WHERE " + m_sqlNmr + " = $" + QByteArray::number(n)
        + " AND row_version = $" + QByteArray::number(n + 1) + " RETURNING row_version";
    m_sqlColumns = "q.row_version, q.record_status";
    for (const QString &col : qsoColumns())
        m_sqlColumns += ", q." + c.ident(col);
    m_sqlRow = "SELECT " + m_sqlColumns + " FROM qso q WHERE q." + m_sqlNmr + " = $1";
}

void SharedLogbook::attach()
{
    m_rowNumbers.assign(size_t(m_table->Data().rowCount()), 0);
    for (int r = 0; r < m_table->Data().rowCount(); ++r)
        m_rowNumbers[size_t(r)] = qint32(m_table->Data().intValue(r, QsoField::NmrQso));
    connect(m_table, &TraficTable::afterEdit, this, &SharedLogbook::tableEdit);
    connect(m_table, &TraficTable::afterPost, this, &SharedLogbook::tablePost);
    connect(m_table, &TraficTable::afterDelete, this, &SharedLogbook::tableDelete);
    connect(m_table, &TraficTable::stateChanged, this, [this] {
        if (m_remoteWaiting && m_table && m_table->state() == TraficTable::State::Browse)
            QTimer::singleShot(0, this, &SharedLogbook::syncNow);
    });
    connect(m_table, &QObject::destroyed, this, [this] {
        m_table = nullptr;
        detach();
    });
    m_poll = new QTimer(this);
    m_poll->setInterval(1000);
    connect(m_poll, &QTimer::timeout, this, &SharedLogbook::heartbeat);
    m_poll->start();
    listen();
    if (!m_queue->isEmpty())
        flushQueue();
}

void SharedLogbook::listen()
{
    m_conn->exec(QByteArray("LISTEN ") + kNotifyChannel);
    delete m_notifier;
    m_notifier = new QSocketNotifier(m_conn->socket(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readNotifications(); });
}

void SharedLogbook::detach()
{
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    delete m_connectNotifier;
    m_connectNotifier = nullptr;
    m_connecting.reset();
    delete m_notifier;
    m_notifier = nullptr;
    delete m_poll;
    m_poll = nullptr;
}

void SharedLogbook::readNotifications()
{
    if (!m_conn)
        return;
    try {
        if (!m_conn->takeNotifications().isEmpty())
            syncNow();
    } catch (const PgError &e) {
        lost(e);
    }
}

// Once a second: the others' changes (should a NOTIFY have gone missing),
// or, without the server, a new attempt every few seconds.
void SharedLogbook::heartbeat()
{
    if (!m_table)
        return;
    if (m_conn) {
        syncNow();
        return;
    }
    if (m_connecting) {
        // A server that answers nothing at all: start again.
        if (++m_sinceTry > 10) {
            delete m_connectNotifier;
            m_connectNotifier = nullptr;
            m_connecting.reset();
            m_sinceTry = 0;
        }
        return;
    }
    if (++m_sinceTry < kRetrySeconds)
        return;
    m_sinceTry = 0;
    // Without blocking: the operator keeps logging meanwhile.
    try {
        m_connecting = PgConnection::startConnect(m_params);
    } catch (const SharedLogError &) {
        return;
    }
    continueConnect();
}

void SharedLogbook::continueConnect()
{
    delete m_connectNotifier;
    m_connectNotifier = nullptr;
    if (!m_connecting)
        return;
    const PgConnection::Poll st = m_connecting->pollConnect();
    if (st == PgConnection::Poll::Failed) {
        m_connecting.reset();
        return;
    }
    if (st == PgConnection::Poll::Ready) {
        connected();
        return;
    }
    m_connectNotifier = new QSocketNotifier(m_connecting->socket(),
                                            st == PgConnection::Poll::Reading ? QSocketNotifier::Read
                                                                              : QSocketNotifier::Write,
                                            this);
    connect(m_connectNotifier, &QSocketNotifier::activated, this,
            [this] { QTimer::singleShot(0, this, &SharedLogbook::continueConnect); });
}

void SharedLogbook::connected()
{
    m_conn = std::move(m_connecting);
    m_sinceTry = 0;
    try {
        checkSchema(*m_conn, m_params);
        prepareSql();
        listen();
    } catch (const PgError &e) {
        m_conn.reset();
        if (!e.connectionLost())
            emit errorOccurred(e.message());
        return;
    } catch (const SharedLogError &e) {
        // The base changed under us (another schema): stay off line, say why.
        m_conn.reset();
        emit errorOccurred(e.message());
        return;
    }
    emit statusChanged();
    flushQueue();
    syncNow();
}

void SharedLogbook::lost(const PgError &)
{
    if (!m_conn)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    m_conn.reset();
    m_sinceTry = 0;
    emit statusChanged();
}

// Sends the queue in order; stops (keeping the rest) when the link goes again.
void SharedLogbook::flushQueue()
{
    while (m_conn && !m_queue->isEmpty()) {
        Change &c = m_queue->front();
        try {
            apply(c);
        } catch (const PgError &e) {
            if (e.connectionLost()) {
                lost(e);
                break;
            }
            // Refused for good (a hand-made constraint): the table takes the server's values.
            emit errorOccurred(e.message());
            if (c.number >= 0)
                fetchOne(qint32(c.number), false);
        }
        m_queue->popFront();
        emit statusChanged();
    }
}

// --- the table's own changes ------------------------------------------------------

void SharedLogbook::tableEdit()
{
    if (m_applying)
        return;
    m_editRow = m_table->CurrentRow();
}

void SharedLogbook::tablePost()
{
    if (m_applying || !m_table)
        return;
    const TableData &d = m_table->Data();
    if (size_t(d.rowCount()) > m_rowNumbers.size()) {
        // One or more appends (an import appends many, then posts once).
        const int first = int(m_rowNumbers.size());
        for (int r = first; r < d.rowCount(); ++r)
            m_rowNumbers.push_back(qint32(d.intValue(r, QsoField::NmrQso)));
        m_editRow = -1;
        writeInserts(first);
        return;
    }
    if (m_editRow >= 0 && m_editRow < d.rowCount()) {
        const int row = m_editRow;
        m_editRow = -1;
        if (size_t(row) < m_rowNumbers.size() && d.intValue(row, QsoField::NmrQso) != m_rowNumbers[size_t(row)]) {
            // Renumbered here (a sort that renumbers): numbers belong to the
            // server. Once the loop is over the table is read again.
            if (!m_renumbered) {
                m_renumbered = true;
                QTimer::singleShot(0, this, [this] {
                    m_renumbered = false;
                    resync();
                    emit errorOccurred(QStringLiteral(
                        "Les QSO d'un carnet partagé ne peuvent pas être renumérotés : leurs numéros sont "
                        "donnés par le serveur.\nLe carnet a été relu depuis le serveur."));
                });
            }
            return;
        }
        writeEdit(row);
    }
}

void SharedLogbook::tableDelete()
{
    if (m_applying || !m_table)
        return;
    const TableData &d = m_table->Data();
    // The table says which row went only by its absence: the first row
    // whose number differs from the one kept for it.
    size_t gone = m_rowNumbers.size();
    if (m_rowNumbers.size() == size_t(d.rowCount()) + 1) {
        gone = m_rowNumbers.size() - 1;
        for (int r = 0; r < d.rowCount(); ++r)
            if (qint32(d.intValue(r, QsoField::NmrQso)) != m_rowNumbers[size_t(r)]) {
                gone = size_t(r);
                break;
            }
    }
    if (gone >= m_rowNumbers.size()) {
        resync();
        return;
    }
    const qint32 number = m_rowNumbers[gone];
    m_rowNumbers.erase(m_rowNumbers.begin() + qsizetype(gone));
    writeDelete(number);
}

void SharedLogbook::writeInserts(int firstRow)
{
    // Rows are read by number: sending one may renumber the table's rows.
    std::vector<qint32> numbers(m_rowNumbers.begin() + firstRow, m_rowNumbers.end());
    for (qint32 n : numbers) {
        const int row = m_table ? m_table->LookupFirst(kByNumero, {n}) : -1;
        if (row < 0)
            continue;
        Change c;
        c.kind = Change::Insert;
        c.uid = QUuid::createUuid();
        c.number = n;
        c.values = rowValues(m_table->Data(), row);
        send(std::move(c));
    }
}

void SharedLogbook::writeEdit(int row)
{
    const TableData &d = m_table->Data();
    Change c;
    c.kind = Change::Update;
    c.number = d.intValue(row, QsoField::NmrQso);
    auto v = m_versions.find(qint32(c.number));
    c.version = v == m_versions.end() ? 0 : v->second;
    c.values = rowValues(d, row);
    send(std::move(c));
}

void SharedLogbook::writeDelete(qint32 number)
{
    Change c;
    c.kind = Change::Delete;
    c.number = number;
    auto v = m_versions.find(number);
    c.version = v == m_versions.end() ? 0 : v->second;
    send(std::move(c));
}

std::vector<PgParam> SharedLogbook::rowValues(const TableData &d, int row)
{
    std::vector<PgParam> out;
    out.reserve(1 + kRecordFields);
    QByteArray status;
    putI16(status, d.status(row));
    out.push_back(PgParam::bytes(status));
    for (int f = 0; f < kRecordFields; ++f)
        out.push_back(fieldParam(d, row, f));
    return out;
}

// Sends one change, or queues it when the server is away. A change the
// server refuses is undone in the table from the server's values.
void SharedLogbook::send(Change c)
{
    if (m_conn && m_queue->isEmpty()) {
        try {
            apply(c);
            return;
        } catch (const PgError &e) {
            if (!e.connectionLost()) {
                emit errorOccurred(e.message());
                if (c.kind != Change::Insert)
                    fetchOne(qint32(c.number), false);
                return;
            }
            lost(e);
        }
    }
    if (c.kind == Change::Insert && c.number >= 0) {
        // Numbers come from the server: until then one below zero that no
        // other position can give.
        const qint64 provisional = m_queue->nextProvisional();
        renumberRow(c.number, provisional);
        c.number = provisional;
    }
    try {
        m_queue->append(c);
    } catch (const SharedLogError &e) {
        emit errorOccurred(e.message());
    }
    emit statusChanged();
}

// The statement of one change. Throws PgError.
void SharedLogbook::apply(Change &c)
{
    // 0: the change was made on a QSO this position sent itself since.
    auto versionOf = [&](qint64 number) {
        if (c.version > 0)
            return c.version;
        auto v = m_versions.find(qint32(number));
        return v == m_versions.end() ? qint64(0) : v->second;
    };
    switch (c.kind) {
    case Change::Insert: {
        std::vector<PgParam> params;
        params.push_back(PgParam::text(c.uid.toByteArray(QUuid::WithoutBraces)));
        params.push_back(c.values[0]);
        for (int f = 0; f < kRecordFields; ++f)
            if (f != QsoField::NmrQso)
                params.push_back(c.values[size_t(1 + f)]);
        PgResult r = m_conn->exec(m_sqlInsert, params);
        if (r.rows() == 0)
            r = m_conn->exec("SELECT " + m_sqlNmr + ", row_version FROM qso WHERE uid = $1", {params[0]});
        if (r.rows() == 1)
            placeNumber(c.number, qint32(r.number(0, 0)), r.number(0, 1));
        break;
    }
    case Change::Update: {
        std::vector<PgParam> params{c.values[0]};
        for (int f = 0; f < kRecordFields; ++f)
            if (f != QsoField::NmrQso)
                params.push_back(c.values[size_t(1 + f)]);
        params.push_back(PgParam::number(c.number));
        params.push_back(PgParam::number(versionOf(c.number)));
        PgResult r = m_conn->exec(m_sqlUpdate, params);
        if (r.rows() == 1)
            m_versions[qint32(c.number)] = r.number(0, 0);
        else
            handleConflict(c);
        break;
    }
    case Change::Delete: {
        PgResult r = m_conn->exec("DELETE FROM qso WHERE " + m_sqlNmr + " = $1 AND row_version = $2",
                                  {PgParam::number(c.number), PgParam::number(versionOf(c.number))});
        if (r.affected() == 1)
            m_versions.erase(qint32(c.number));
        else
            handleConflict(c);
        break;
    }
    }
}

// The server gave the new QSO its number: the table's row follows (and so
// do later changes of the queue that still name the old one).
void SharedLogbook::placeNumber(qint64 local, qint32 server, qint64 version)
{
    m_versions[server] = version;
    if (local == server)
        return;
    m_queue->renumber(local, server);
    renumberRow(local, server);
}

void SharedLogbook::renumberRow(qint64 from, qint64 to)
{
    if (!m_table)
        return;
    const int row = m_table->LookupFirst(kByNumero, {from});
    if (row < 0)
        return;
    ApplyingGuard guard(m_applying);
    CursorKeeper keep(*m_table);
    if (keep.number == from)
        keep.number = to;
    const bool ro = m_table->Data().fields[QsoField::NmrQso].readOnly;
    m_table->SetFieldReadOnly(QsoField::NmrQso, false);
    try {
        m_table->GoToRow(row);
        m_table->Edit();
        m_table->Fields(QsoField::NmrQso).SetAsInteger(to);
        m_table->Post();
    } catch (...) {
        if (m_table->state() != TraficTable::State::Browse)
            m_table->Cancel();
        m_table->SetFieldReadOnly(QsoField::NmrQso, ro);
        throw;
    }
    m_table->SetFieldReadOnly(QsoField::NmrQso, ro);
    m_rowNumbers[size_t(row)] = qint32(to);
}

// The change met another position's (or its own, sent before the link
// broke): the table takes the server's values, and the operator is told
// when they are not the ones this position wrote.
void SharedLogbook::handleConflict(const Change &c)
{
    const qint32 number = qint32(c.number);
    PgResult r = m_conn->exec(m_sqlRow, {PgParam::number(number)}, true);
    QString who;
    if (m_table) {
        const int row = m_table->LookupFirst(kByNumero, {number});
        if (row >= 0)
            who = m_table->Data().asString(row, QsoField::Indicatif);
    }
    const bool exists = r.rows() == 1;
    bool same = false;
    if (exists && c.kind == Change::Update) {
        same = true;
        for (int f = 0; f < kRecordFields && same; ++f) {
            const PgParam &mine = c.values[size_t(1 + f)];
            const bool null = PQgetisnull(r.get(), 0, 2 + f);
            if (null != !mine.value.has_value())
                same = false;
            else if (!null)
                same = QByteArray(PQgetvalue(r.get(), 0, 2 + f), PQgetlength(r.get(), 0, 2 + f)) == *mine.value;
        }
    }
    applyRow(exists ? r.get() : nullptr, 0, 0, number, true);
    if (same || (!exists && c.kind == Change::Delete))
        return;
    QString msg;
    if (c.kind == Change::Delete)
        msg = QStringLiteral("Le QSO n° %1 (%2) a été modifié sur un autre poste pendant que vous le "
                             "supprimiez : il n'a pas été supprimé et montre maintenant les valeurs de "
                             "l'autre poste.").arg(number).arg(who);
    else if (exists)
        msg = QStringLiteral("Le QSO n° %1 (%2) a été modifié sur un autre poste pendant que vous le "
                             "modifiiez.\nVos modifications n'ont pas été enregistrées : le carnet montre "
                             "maintenant les valeurs de l'autre poste.").arg(number).arg(who);
    else
        msg = QStringLiteral("Le QSO n° %1 (%2) a été supprimé sur un autre poste pendant que vous le "
                             "modifiiez : vos modifications n'ont pas été enregistrées.").arg(number).arg(who);
    emit conflict(msg);
}

// --- the others' changes --------------------------------------------------------

void SharedLogbook::syncNow()
{
    if (!m_table || !m_conn)
        return;
    if (m_table->state() != TraficTable::State::Browse) {
        // The operator is typing in a record: after the post.
        m_remoteWaiting = true;
        return;
    }
    m_remoteWaiting = false;
    try {
        PgResult r = m_conn->exec("SELECT c.id, c.nmrqso, " + m_sqlColumns
                                      + " FROM qso_change c LEFT JOIN qso q ON q." + m_sqlNmr
                                      + " = c.nmrqso WHERE c.id > $1 ORDER BY c.id",
                                  {PgParam::number(m_lastChange)}, true);
        if (r.rows() == 0)
            return;
        const bool many = r.rows() > 200;
        if (many)
            m_table->DisableControls();
        pg_result *res = r.get();
        // Each row shows the QSO as it is now: a QSO changed several times
        // in the batch is applied once, at its last change.
        std::unordered_map<qint32, int> last;
        for (int i = 0; i < r.rows(); ++i)
            last[getI32(PQgetvalue(res, i, 1))] = i;
        for (int i = 0; i < r.rows(); ++i) {
            const qint32 number = getI32(PQgetvalue(res, i, 1));
            if (last[number] == i)
                applyRow(res, i, 2, number, false);
            m_lastChange = getI64(PQgetvalue(res, i, 0));
        }
        if (many)
            m_table->EnableControls();
    } catch (const PgError &e) {
        if (e.connectionLost())
            lost(e);
        else
            emit errorOccurred(e.message());
    }
}

// Fetches one QSO as the server has it and puts it into the table; true
// when it exists.
bool SharedLogbook::fetchOne(qint32 number, bool rethrow)
{
    if (!m_conn)
        return false;
    try {
        PgResult r = m_conn->exec(m_sqlRow, {PgParam::number(number)}, true);
        applyRow(r.rows() == 1 ? r.get() : nullptr, 0, 0, number, true);
        return r.rows() == 1;
    } catch (const PgError &e) {
        if (e.connectionLost()) {
            lost(e);
            if (rethrow)
                throw;
        } else {
            emit errorOccurred(e.message());
        }
        return false;
    }
}

// Puts the server's row (columns from `col`: version, status, fields) into
// the table, or removes the QSO when there is no row.
void SharedLogbook::applyRow(pg_result *res, int i, int col, qint32 number, bool force)
{
    if (!m_table)
        return;
    const bool exists = res && !PQgetisnull(res, i, col);
    const int localRow = m_table->LookupFirst(kByNumero, {number});
    if (!exists) {
        m_versions.erase(number);
        if (localRow < 0)
            return;
        ApplyingGuard guard(m_applying);
        CursorKeeper keep(*m_table);
        m_table->GoToRow(localRow);
        m_table->Delete();
        m_rowNumbers.erase(m_rowNumbers.begin() + localRow);
        return;
    }
    const qint64 version = getI64(PQgetvalue(res, i, col));
    auto known = m_versions.find(number);
    if (!force && localRow >= 0 && known != m_versions.end() && known->second == version)
        return;   // our own change coming back, or one already read

    TableData one;
    one.setFields(m_table->Data().fields);
    one.appendRow();
    one.setStatus(0, std::uint8_t(getI16(PQgetvalue(res, i, col + 1))));
    QString why;
    const int fields = std::min(one.fieldCount(), kRecordFields);
    for (int f = 0; f < fields; ++f) {
        const int c = col + 2 + f;
        const qint32 len = PQgetisnull(res, i, c) ? -1 : PQgetlength(res, i, c);
        QString w = setField(one, 0, f, PQgetvalue(res, i, c), len);
        if (why.isEmpty())
            why = w;
    }
    if (!why.isEmpty()) {
        emit errorOccurred(QStringLiteral("Le QSO n° %1 du carnet partagé n'a pas pu être repris : %2.\n"
                                          "Corrigez-le sur le serveur.").arg(number).arg(why));
        return;
    }
    m_versions[number] = version;
    ApplyingGuard guard(m_applying);
    try {
        CursorKeeper keep(*m_table);
        if (localRow < 0) {
            m_table->AppendRow(one, 0);
            m_rowNumbers.push_back(number);
        } else {
            m_table->GoToRow(localRow);
            m_table->Edit();
            for (int f = 0; f < one.fieldCount(); ++f) {
                if (f == QsoField::NmrQso)
                    continue;
                Field fld = m_table->Fields(f);
                if (one.isNull(0, f)) {
                    fld.Clear();
                    continue;
                }
                switch (one.fields[f].storage()) {
                case Storage::Integer: fld.SetAsInteger(one.intValue(0, f)); break;
                case Storage::Boolean: fld.SetAsBoolean(one.boolValue(0, f)); break;
                case Storage::Float: fld.SetAsFloat(one.floatValue(0, f)); break;
                default: fld.SetAsString(one.asString(0, f)); break;
                }
            }
            m_table->Post();
        }
    } catch (const TableError &e) {
        if (m_table->state() != TraficTable::State::Browse)
            m_table->Cancel();
        emit errorOccurred(QStringLiteral("Le QSO n° %1 du carnet partagé n'a pas pu être repris : %2")
                               .arg(number).arg(e.message()));
    }
}

// Reads the whole logbook again (the table changed in a way the sync cannot follow).
void SharedLogbook::resync()
{
    if (!m_table || !m_conn)
        return;
    TraficTable *t = m_table;
    const ConnectionParams p = m_params;
    try {
        close();
        open(p, *t);
    } catch (const SharedLogError &e) {
        emit errorOccurred(e.message());
    }
}

} // namespace trafi
