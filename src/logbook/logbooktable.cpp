/*
 * Implements the logbook table: rows kept in TableData, a cursor over the filtered current order,
 * a one-row edit buffer, and the orders maintained in logbookorders.cpp. Field objects read
 * through Current(), which is the buffer during Edit or Insert and the stored row otherwise, and
 * they write only into the buffer. Post checks unique keys, stores the buffer and moves the row
 * within every built order, then emits a row signal or a reset. Bulk appends defer order work
 * through pendingFrom and hold back signals through the DisableControls counter until the
 * outermost EndBulkAppend.
 */
#include "logbook/logbooktable.h"
#include "logbook/ordering_p.h"

#include "logbook/qsoextra.h"
#include "logbook/qsorecord.h"
#include "logbook/tfbfile.h"
#include "support/daynumbers.h"
#include "support/win1252.h"

#include <algorithm>
#include <new>
#include <numeric>

namespace trafi {

using namespace orders;

int RecordRef::index(QStringView name) const
{
    // An unknown name throws instead of returning -1, so callers can index with the result
    // directly.
    int i = m_data->fieldIndex(name);
    if (i < 0)
        throw TableError(QStringLiteral("Champ '%1' introuvable").arg(name));
    return i;
}

// --- Field ---------------------------------------------------------------------

const FieldDef &Field::Def() const { return m_table->m_data.fields[m_index]; }

// Each read goes through Current(), so it sees the buffer while editing. With no current record,
// the given empty value is returned.
#define TRAFI_READ(expr, empty)                                           \
    RecordRef r = m_table->Current();                                     \
    if (r.row() < 0)                                                      \
        return empty;                                                     \
    return expr;

bool Field::IsNull() const { TRAFI_READ(r.IsNull(m_index), true) }
QString Field::AsString() const { TRAFI_READ(r.AsString(m_index), QString()) }
qint64 Field::AsInteger() const { TRAFI_READ(r.AsInteger(m_index), 0) }
bool Field::AsBoolean() const { TRAFI_READ(r.AsBoolean(m_index), false) }
long double Field::AsFloat() const { TRAFI_READ(r.AsFloat(m_index), 0.0L) }
QVariant Field::Value() const { TRAFI_READ(r.Value(m_index), QVariant()) }
#undef TRAFI_READ

// Dates and times are stored as a float count of days. A null field gives an invalid QDate, QTime
// or QDateTime.
QDate Field::AsDate() const { return IsNull() ? QDate() : daysToDate(AsFloat()); }
QTime Field::AsTime() const { return IsNull() ? QTime() : daysToTime(AsFloat()); }
QDateTime Field::AsDateTime() const { return IsNull() ? QDateTime() : daysToDateTime(AsFloat()); }

namespace {
TableData &editable(TraficTable *t, TableData &buffer, int field, const FieldDef &def)
{
    // Every setter passes through here. Writes are allowed only in Edit or Insert and only on
    // fields not marked readOnly, and they go to buffer row 0, never to the stored row before
    // Post.
    if (t->state() != TraficTable::State::Edit && t->state() != TraficTable::State::Insert)
        throw TableError(QStringLiteral("La table n'est pas en mode édition ou insertion"));
    if (def.readOnly)
        throw TableError(QStringLiteral("Le champ '%1' ne peut pas être modifié").arg(def.name));
    Q_UNUSED(field);
    return buffer;
}
} // namespace

void Field::SetAsString(QStringView text) { editable(m_table, m_table->m_buffer, m_index, Def()).setAsString(0, m_index, text); }
void Field::SetAsInteger(qint64 v) { editable(m_table, m_table->m_buffer, m_index, Def()).setAsInteger(0, m_index, v); }
void Field::SetAsBoolean(bool v) { editable(m_table, m_table->m_buffer, m_index, Def()).setAsBoolean(0, m_index, v); }
void Field::SetAsFloat(long double v) { editable(m_table, m_table->m_buffer, m_index, Def()).setAsFloat(0, m_index, v); }
void Field::SetValue(const QVariant &v) { editable(m_table, m_table->m_buffer, m_index, Def()).setValue(0, m_index, v); }
void Field::Clear() { editable(m_table, m_table->m_buffer, m_index, Def()).setNull(0, m_index); }

void Field::SetAsDate(QDate d)
{
    TableData &b = editable(m_table, m_table->m_buffer, m_index, Def());
    // An invalid date clears the field instead of storing a day count.
    if (d.isValid())
        b.setAsFloat(0, m_index, dateToDays(d));
    else
        b.setNull(0, m_index);
}

void Field::SetAsTime(QTime t)
{
    TableData &b = editable(m_table, m_table->m_buffer, m_index, Def());
    if (t.isValid())
        b.setAsFloat(0, m_index, timeToDays(t));
    else
        b.setNull(0, m_index);
}

// --- TraficTable ----------------------------------------------------------------

TraficTable::TraficTable(QObject *parent) : QObject(parent)
{
    // Even an empty table has file order in slot 0, which currentOrdering relies on.
    resetOrderings();
}

TraficTable::~TraficTable() = default;

void TraficTable::notifyReset()
{
    // The position cache is cleared even while signals are suppressed.
    m_posCacheRow = -1;
    if (m_disabled)
        return;
    emit aboutToReset();
    emit resetDone();
    emit currentChanged();
}

void TraficTable::setState(State s)
{
    // stateChanged fires only on a real change.
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged();
}

void TraficTable::checkActive() const
{
    if (m_state == State::Inactive)
        throw TableError(QStringLiteral("Opération impossible sur une table fermée"));
}

void TraficTable::checkBrowse() const
{
    checkActive();
    // Throws in Edit or Insert as well as when the table is closed.
    if (m_state != State::Browse)
        throw TableError(QStringLiteral("La table est déjà en cours de modification"));
}


bool TraficTable::passesFilter(int row) const
{
    if (!Filtered())
        return true;
    return m_filter(RecordRef(&m_data, row));
}

int TraficTable::RecordCount() const
{
    if (!Active())
        return 0;
    // Counts visible records, which may build the current order and the filtered view.
    return int(view().size());
}

void TraficTable::setCurrent(int row)
{
    // Setting the same row again emits nothing.
    if (row == m_curRow)
        return;
    m_curRow = row;
    if (!m_disabled)
        emit currentChanged();
}

RecordRef TraficTable::Current() const
{
    // During Edit or Insert the current record is the buffer row, so reads see changes not yet
    // posted.
    if (m_state == State::Edit || m_state == State::Insert)
        return RecordRef(&m_buffer, 0);
    return RecordRef(&m_data, m_curRow);
}

// --- structure and life -------------------------------------------------------

void TraficTable::CreateLogbook(bool trafilogNames, LogbookLayout layout)
{
    Close();
    m_data = TableData();
    // Closing first removes all rows. The buffer then gets its single editing row in the new
    // layout.
    m_data.setFields(logbookFieldDefs(trafilogNames ? LogbookMaker::Trafilog : LogbookMaker::Trafimig, layout));
    m_data.indexes = logbookIndexDefs();
    m_buffer.setFields(m_data.fields);
    m_buffer.appendRow();
    resetOrderings();
    m_autoInc = -1;
    Open();
    // The new logbook starts in the kByNumero index order.
    SetIndexName(kByNumero);
}

void TraficTable::SetFieldDefs(const QList<FieldDef> &defs)
{
    // The table is left closed, so Open must follow before use.
    Close();
    m_data.setFields(defs);
    m_buffer.setFields(defs);
    m_buffer.appendRow();
    resetOrderings();
}

void TraficTable::AppendFieldDefs(const QList<FieldDef> &defs)
{
    // Adds fields without closing the table. Rows and built orders stay, but the buffer and the
    // key table are rebuilt for the wider layout.
    if (m_state == State::Edit || m_state == State::Insert)
        throw TableError(QStringLiteral("Table en cours de modification"));
    if (m_disabled == 0)
        emit aboutToReset();
    m_data.appendFields(defs);
    m_buffer.setFields(m_data.fields);
    m_buffer.appendRow();
    // Forces keyRow to rebuild with the new field count.
    m_key = TableData();
    if (m_disabled == 0)
        emit resetDone();
}

void TraficTable::SetIndexDefs(const QList<IndexDef> &defs)
{
    // The current index is restored by name if the new definitions still hold it. Otherwise the
    // table falls back to file order, and any sort order is dropped with the rest.
    QString keep = m_indexName;
    m_data.indexes = defs;
    resetOrderings();
    if (!keep.isEmpty() && m_data.indexDefIndex(keep) >= 0)
        SetIndexName(keep);
    else
        notifyReset();
}

void TraficTable::Pack()
{
    // Only allowed while browsing. Removing deleted rows renumbers the others, so any row number
    // held elsewhere becomes stale.
    checkBrowse();
    TableData packed;
    packed.setFields(m_data.fields);
    packed.indexes = m_data.indexes;
    packed.reserveRows(m_data.rowCount());
    int current = -1;
    for (int r = 0; r < m_data.rowCount(); ++r) {
        if (m_data.status(r) == rsDeleted)
            continue;
        const int nr = packed.appendRow();
        packed.copyRow(nr, m_data, r);
        packed.setStatus(nr, rsUnchanged);
        // Tracks the current record's new row number.
        if (r == m_curRow)
            current = nr;
    }
    // Everything that can fail is done; from here the table only swaps.
    const QString index = m_indexName;
    // resetOrderings drops the sort, so its fields and case setting are saved in order to rebuild
    // it over the new rows.
    const QString sort = m_current > 0 && m_orderings[size_t(m_current)]->isSort ? SortFields() : QString();
    const bool ci = m_current > 0 && m_orderings[size_t(m_current)]->caseInsensitive;
    m_data = std::move(packed);
    resetOrderings();
    if (!index.isEmpty())
        SetIndexName(index);
    else if (!sort.isEmpty())
        SortOn(sort, ci);
    m_curRow = current >= 0 ? current : -1;
    if (m_curRow < 0) {
        const RowIds &v = view();
        // If the current record was deleted, the first record of the restored order takes its
        // place.
        m_curRow = v.empty() ? -1 : v.front();
    }
    m_bof = m_eof = false;
    notifyReset();
}

void TraficTable::SetFieldReadOnly(int field, bool readOnly)
{
    // The flag is set in both layouts. editable reads it through Def(), which uses the table's
    // layout.
    m_data.fields[field].readOnly = readOnly;
    m_buffer.fields[field].readOnly = readOnly;
}

void TraficTable::Open()
{
    if (Active())
        return;
    // The counter resumes from the largest stored number. A table without numbers starts at -1, so
    // the first insert gets 0.
    m_autoInc = -1;
    if (m_autoIncField >= 0)
        for (int r = 0; r < m_data.rowCount(); ++r)
            if (!m_data.isNull(r, m_autoIncField))
                m_autoInc = std::max(m_autoInc, m_data.intValue(r, m_autoIncField));
    setState(State::Browse);
    const Ordering &o = *m_orderings[size_t(m_current)];
    if (!o.valid && o.fields.empty() && !Filtered()) {
        // In file order only the first record is needed now: the order itself
        // is built when something walks it (a large logbook is often given
        // another order first).
        int first = -1;
        for (int r = 0; r < m_data.rowCount() && first < 0; ++r)
            if (m_data.status(r) != rsDeleted)
                first = r;
        m_curRow = first;
        m_eof = first < 0;
    } else {
        const RowIds &v = view();
        m_curRow = v.empty() ? -1 : v.front();
        m_eof = v.empty();
    }
    // bof is set on opening, whichever branch chose the first record.
    m_bof = true;
    notifyReset();
    emit afterOpen();
}

void TraficTable::Close()
{
    if (!Active())
        return;
    // Closing discards every row. Orders are marked unbuilt, so the next use rebuilds them.
    m_data.clearRows();
    for (auto &o : m_orderings) {
        o->ids.clear();
        o->valid = false;
        o->pendingFrom = -1;
    }
    invalidateView();
    m_curRow = -1;
    m_editRow = -1;
    m_bof = m_eof = true;
    setState(State::Inactive);
    notifyReset();
    emit afterClose();
}

void TraficTable::LoadFromFile(const QString &path)
{
    TableData loaded;
    // Empty definition lists in the file keep the table's own.
    loaded.setFields(m_data.fields);
    loaded.indexes = m_data.indexes;
    try {
        loadTfbFile(path, loaded);
    } catch (const std::bad_alloc &) {
        throw; // nothing replaced yet: the open logbook stays
    } catch (...) {
        // Any other load failure closes the table, discarding its records, before rethrowing.
        Close();
        throw;
    }
    LoadFromData(std::move(loaded));
}

void TraficTable::LoadFromData(TableData &&data)
{
    Close();
    m_data = std::move(data);
    m_buffer.setFields(m_data.fields);
    m_buffer.appendRow();
    resetOrderings();
    Open();
}

std::vector<int> TraficTable::SaveOrder() const
{
    if (!Active())
        return {};
    // The current order without the filter, so a save writes every live record in that order and
    // leaves out deleted ones.
    const RowIds &ids = currentOrdering().ids;
    return std::vector<int>(ids.begin(), ids.end());
}

void TraficTable::SaveToFile(const QString &path) const
{
    // A closed table has no records: writing it would empty the file.
    checkActive();
    saveTfbFile(path, m_data, SaveOrder());
}

// --- navigation -------------------------------------------------------------------

void TraficTable::First()
{
    // Also primes the position cache for the first row.
    checkActive();
    const RowIds &v = view();
    m_bof = true;
    m_eof = v.empty();
    if (!v.empty()) {
        m_posCacheRow = v.front();
        m_posCache = 0;
    }
    setCurrent(v.empty() ? -1 : v.front());
}

void TraficTable::Last()
{
    checkActive();
    const RowIds &v = view();
    // An empty view sets both bof and eof.
    m_eof = true;
    m_bof = v.empty();
    if (!v.empty()) {
        m_posCacheRow = v.back();
        m_posCache = int(v.size()) - 1;
    }
    setCurrent(v.empty() ? -1 : v.back());
}

int TraficTable::MoveBy(int distance)
{
    checkActive();
    // A pending edit is posted first and may move the record, so its position is read afterwards.
    if (m_state != State::Browse)
        Post();
    const RowIds &v = view();
    if (v.empty()) {
        m_bof = m_eof = true;
        return 0;
    }
    int pos = viewPosition(m_curRow);
    // A current record missing from the view, whether filtered out or unset, counts as position 0.
    if (pos < 0)
        pos = 0;
    int target = pos + distance;
    m_bof = m_eof = false;
    // Clamps at both ends and sets eof or bof. The return is the distance actually moved: from
    // position 8 of 10 with distance 5 it stops at 9 and returns 1.
    if (target >= int(v.size())) {
        target = int(v.size()) - 1;
        m_eof = true;
    }
    if (target < 0) {
        target = 0;
        m_bof = true;
    }
    int row = v[size_t(target)];
    m_posCacheRow = row;
    m_posCache = target;
    setCurrent(row);
    return target - pos;
}

void TraficTable::Next() { MoveBy(1); }
void TraficTable::Prior() { MoveBy(-1); }

int TraficTable::RecNo() const
{
    if (!Active())
        return 0;
    int pos = viewPosition(m_curRow);
    // RecNo is 1-based, and 0 means no visible current record.
    return pos < 0 ? 0 : pos + 1;
}

void TraficTable::SetRecNo(int recNo)
{
    checkActive();
    const RowIds &v = view();
    if (v.empty())
        return;
    // Out-of-range numbers clamp: 0 goes to the first record, and 99 in a 10-record view goes to
    // the last.
    int pos = std::clamp(recNo - 1, 0, int(v.size()) - 1);
    m_bof = m_eof = false;
    m_posCacheRow = v[size_t(pos)];
    m_posCache = pos;
    setCurrent(v[size_t(pos)]);
}

bool TraficTable::GoToRow(int row)
{
    checkActive();
    // Only rows visible in the current view can become current.
    if (viewPosition(row) < 0)
        return false;
    m_bof = m_eof = false;
    setCurrent(row);
    return true;
}

Field TraficTable::FieldByName(QStringView name)
{
    int i = m_data.fieldIndex(name);
    if (i < 0)
        throw TableError(QStringLiteral("Champ '%1' introuvable").arg(name));
    return Field(this, i);
}

// --- editing ----------------------------------------------------------------------

void TraficTable::Edit()
{
    checkActive();
    // A second call while editing or inserting does nothing, so the buffer keeps its changes.
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_curRow < 0)
        throw TableError(QStringLiteral("Aucun enregistrement courant"));
    // The edit works on a copy. m_editRow records which stored row Post will overwrite.
    m_buffer.copyRow(0, m_data, m_curRow);
    m_editRow = m_curRow;
    setState(State::Edit);
    emit afterEdit();
}

void TraficTable::Append()
{
    checkActive();
    // A pending edit or insert is posted first. If that throws, the new insert never starts.
    if (m_state != State::Browse)
        Post();
    // Every field starts null, which lets Post number the AutoInc field.
    for (int f = 0; f < m_buffer.fieldCount(); ++f)
        m_buffer.setNull(0, f);
    m_buffer.setStatus(0, rsUnchanged);
    m_editRow = -1;
    setState(State::Insert);
    emit afterInsert();
}

void TraficTable::Cancel()
{
    // The buffer is discarded just by leaving edit mode, since no stored row or order was touched.
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    m_editRow = -1;
    setState(State::Browse);
}


void TraficTable::Post()
{
    checkActive();
    if (m_state == State::Browse)
        return;
    const bool inserting = m_state == State::Insert;
    const bool notify = !m_disabled;

    if (inserting) {
        // A null AutoInc field gets the next number. A given number is kept, and it can raise the
        // counter further down.
        if (m_autoIncField >= 0 && m_buffer.isNull(0, m_autoIncField))
            m_buffer.setInt(0, m_autoIncField, m_autoInc + 1);
        const int row = m_data.rowCount(); // the row the record will take
        // The unique check uses the row number the record will take and runs before anything is
        // stored. A refusal therefore leaves the table still in Insert with its buffer intact.
        checkUnique(m_buffer, 0, row);
        if (m_bulk) {
            postBulk(row);
            return;
        }
        // Pending bulk rows must be placed before positions are computed against the orders.
        settleAll();
        // Where it will show, from the orders as they are now.
        int newPos = -1;
        // newPos stays -1 when the filter hides the new record. In that case no row signals fire
        // and the cursor stays where it was.
        if (!Filtered() || m_filter(RecordRef(&m_buffer, 0))) {
            const Ordering &o = currentOrdering();
            const RowIds &v = view();
            // With the future row number as the tiebreak, this gives the index the new row will
            // take in the view.
            newPos = int(std::partition_point(v.begin(), v.end(), [&](int a) {
                             return rowLess(o, m_data, a, m_buffer, 0, a, row);
                         }) - v.begin());
        }
        if (notify && newPos >= 0)
            emit rowAboutToBeInserted(newPos);
        m_data.appendRow();
        m_data.copyRow(row, m_buffer, 0);
        m_data.setStatus(row, rsUnchanged);
        if (m_autoIncField >= 0 && !m_data.isNull(row, m_autoIncField))
            m_autoInc = std::max(m_autoInc, m_data.intValue(row, m_autoIncField));
        // Only built orders take the row now. Unbuilt ones will include it when they are built.
        for (auto &op : m_orderings) {
            Ordering &o = *op;
            if (!o.valid)
                continue;
            insertInto(o.ids, row, [&](int a, int b) { return rowLess(o, m_data, a, m_data, b, a, b); });
        }
        // An invalid filtered view is rebuilt from scratch later, so only a valid one is patched.
        if (Filtered() && m_viewValid && newPos >= 0)
            m_view.insert(m_view.begin() + newPos, row);
        m_posCacheRow = row;
        m_posCache = newPos;
        if (newPos >= 0)
            m_curRow = row;
        m_bof = m_eof = false;
        m_editRow = -1;
        setState(State::Browse);
        if (notify && newPos >= 0)
            emit rowInserted(newPos);
        if (notify)
            emit currentChanged();
        emit afterPost();
        return;
    }

    settleAll();
    // Edit. The key is checked and the new place found before anything
    // changes; the record then moves only in the orders whose key it changed
    // (a rotation over the records it passes, not a shift of the whole order).
    const int row = m_editRow;
    if (hasExtendedFields(m_data))
        dropReplacedKeptTexts(m_data, row, m_buffer, 0);
    checkUnique(m_buffer, 0, row);
    // oldPos is read from the stored values, which still match the row's place in the orders.
    const int oldPos = viewPosition(row);
    int newPos = oldPos;
    bool visibleAfter = true;
    if (Filtered()) {
        visibleAfter = m_filter(RecordRef(&m_buffer, 0));
        if (oldPos >= 0 && visibleAfter) {
            const Ordering &o = currentOrdering();
            const RowIds &v = view();
            int p = int(std::partition_point(v.begin(), v.end(), [&](int a) {
                            return rowLess(o, m_data, a, m_buffer, 0, a, row);
                        }) - v.begin());
            // p counts the row itself when the row lies before the target, so taking it out shifts
            // the target down by one. A record at position 2 with p = 6 ends up at 5.
            newPos = p > oldPos ? p - 1 : p;
        }
    } else if (oldPos >= 0) {
        const Ordering &o = currentOrdering();
        int p = int(std::partition_point(o.ids.begin(), o.ids.end(), [&](int a) {
                        return rowLess(o, m_data, a, m_buffer, 0, a, row);
                    }) - o.ids.begin());
        newPos = p > oldPos ? p - 1 : p;
    }
    // A move needs the record visible both before and after, at a different position. Visible both
    // times at the same position is a change in place, and any other case is a removal or a reset.
    const bool moves = oldPos >= 0 && visibleAfter && newPos != oldPos;
    const bool simple = oldPos >= 0 && visibleAfter;
    if (notify && moves)
        emit rowAboutToBeMoved(oldPos, newPos);
    if (notify && oldPos >= 0 && !visibleAfter)
        emit rowAboutToBeRemoved(oldPos);

    // Each order's position for the row is found while the stored key still matches that order,
    // before the copy below changes it.
    std::vector<std::ptrdiff_t> where(m_orderings.size(), -1);
    for (size_t i = 0; i < m_orderings.size(); ++i) {
        Ordering &o = *m_orderings[i];
        if (!o.valid)
            continue;
        auto less = [&](int a, int b) { return rowLess(o, m_data, a, m_data, b, a, b); };
        auto it = std::lower_bound(o.ids.begin(), o.ids.end(), row, less);
        if (it == o.ids.end() || *it != row)
            it = std::find(o.ids.begin(), o.ids.end(), row);
        where[i] = it - o.ids.begin();
    }
    m_data.copyRow(row, m_buffer, 0);
    m_data.setStatus(row, rsModified);
    for (size_t i = 0; i < m_orderings.size(); ++i) {
        Ordering &o = *m_orderings[i];
        if (!o.valid || where[i] < 0 || where[i] >= std::ptrdiff_t(o.ids.size()))
            continue;
        auto less = [&](int a, int b) { return rowLess(o, m_data, a, m_data, b, a, b); };
        const auto p = o.ids.begin() + where[i];
        // If the row now sorts after its right neighbour, it rotates right up to its new lower
        // bound; if it sorts before its left neighbour, it rotates left. Only the records it
        // passes shift by one.
        if (p + 1 != o.ids.end() && less(*(p + 1), row))
            std::rotate(p, p + 1, std::lower_bound(p + 1, o.ids.end(), row, less));
        else if (p != o.ids.begin() && less(row, *(p - 1)))
            std::rotate(std::lower_bound(o.ids.begin(), p, row, less), p, p + 1);
    }
    if (m_autoIncField >= 0 && !m_data.isNull(row, m_autoIncField))
        m_autoInc = std::max(m_autoInc, m_data.intValue(row, m_autoIncField));
    // The filtered view is rebuilt from scratch instead of patched.
    invalidateView();
    m_editRow = -1;
    setState(State::Browse);
    if (!visibleAfter) {
        // Filtered out: the record in its place becomes current.
        const RowIds &v = view();
        int p = std::clamp(oldPos, 0, std::max(0, int(v.size()) - 1));
        m_curRow = v.empty() ? -1 : v[size_t(p)];
    }
    // Exactly one model signal is chosen. A record that was hidden before its edit gets a full
    // reset.
    if (notify) {
        if (moves)
            emit rowMoved(oldPos, newPos);
        else if (oldPos >= 0 && !visibleAfter)
            emit rowRemoved(oldPos);
        else if (simple)
            emit rowChanged(newPos);
        else
            notifyReset();
        emit currentChanged();
    }
    emit afterPost();
}

void TraficTable::Delete()
{
    checkActive();
    // During an insert, Delete only cancels it. During an edit, the changes are discarded and the
    // stored record is deleted.
    if (m_state == State::Insert) {
        Cancel();
        return;
    }
    if (m_state == State::Edit)
        Cancel();
    if (m_curRow < 0)
        throw TableError(QStringLiteral("Aucun enregistrement courant"));
    settleAll();
    const int row = m_curRow;
    const int pos = viewPosition(row);
    const bool notify = !m_disabled;
    if (notify && pos >= 0)
        emit rowAboutToBeRemoved(pos);
    for (auto &op : m_orderings) {
        Ordering &o = *op;
        if (!o.valid)
            continue;
        eraseFrom(o.ids, row, [&](int a, int b) { return rowLess(o, m_data, a, m_data, b, a, b); });
        // removeRow renumbers every later row, so each order and the view lower their larger ids
        // by one to match.
        for (int &id : o.ids)
            if (id > row)
                --id;
    }
    if (Filtered() && m_viewValid) {
        auto it = std::find(m_view.begin(), m_view.end(), row);
        if (it != m_view.end())
            m_view.erase(it);
        for (int &id : m_view)
            if (id > row)
                --id;
    }
    m_data.removeRow(row);
    m_posCacheRow = -1;
    const RowIds &v = view();
    if (v.empty()) {
        m_curRow = -1;
        m_bof = m_eof = true;
    } else {
        // The record that moves into the deleted place becomes current. If the last record was
        // deleted, the new last one becomes current and eof is set.
        int p = std::clamp(pos, 0, int(v.size()) - 1);
        m_curRow = v[size_t(p)];
        m_bof = false;
        m_eof = pos >= int(v.size());
    }
    if (notify && pos >= 0)
        emit rowRemoved(pos);
    if (notify)
        emit currentChanged();
    emit afterDelete();
}

// Insert of the buffer during a bulk append (key already checked): orders on
// a unique key take the row now (their check needs it), the others later.
void TraficTable::postBulk(int row)
{
    // The filter is tested on the buffer. No position is computed and no row signal is emitted,
    // unlike a normal insert.
    const bool visible = !Filtered() || m_filter(RecordRef(&m_buffer, 0));
    m_data.appendRow();
    m_data.copyRow(row, m_buffer, 0);
    m_data.setStatus(row, rsUnchanged);
    placeBulk(row, visible);
}

// The row appended during a bulk append joins the orders and becomes current.
void TraficTable::placeBulk(int row, bool visible)
{
    if (m_autoIncField >= 0 && !m_data.isNull(row, m_autoIncField))
        m_autoInc = std::max(m_autoInc, m_data.intValue(row, m_autoIncField));
    for (auto &op : m_orderings) {
        Ordering &o = *op;
        if (!o.valid)
            continue;
        // Unique orders take the row at once so the next checkUnique can see it. Other built
        // orders only note the first pending row, and a unique order that is already pending stays
        // pending.
        if (o.unique && !o.isSort && !o.fields.empty() && o.pendingFrom < 0)
            insertInto(o.ids, row, [&](int a, int b) { return rowLess(o, m_data, a, m_data, b, a, b); });
        else if (o.pendingFrom < 0)
            o.pendingFrom = row;
    }
    invalidateView();
    // A row hidden by the filter does not become current.
    if (visible)
        m_curRow = row;
    m_bof = m_eof = false;
    m_editRow = -1;
    setState(State::Browse);
    emit afterPost();
}

void TraficTable::BeginBulkAppend()
{
    // Nested calls stack, raising both the signal counter and the bulk counter.
    checkActive();
    DisableControls();
    ++m_bulk;
}

void TraficTable::EndBulkAppend()
{
    if (m_bulk == 0)
        return;
    // Only the outermost end merges pending rows. EnableControls then emits one reset if it
    // removed the last disable.
    if (--m_bulk == 0) {
        settleAll();
        invalidateView();
    }
    EnableControls();
}

void TraficTable::AppendRecord(const QVariantList &values)
{
    Append();
    try {
        // Values map to fields by position. Extra values are ignored and missing fields stay null,
        // and an invalid or null AutoInc value leaves that field for Post to number.
        for (int f = 0; f < m_buffer.fieldCount() && f < values.size(); ++f) {
            if (f == m_autoIncField && (!values[f].isValid() || values[f].isNull()))
                continue;
            m_buffer.setValue(0, f, values[f]);
        }
        Post();
    } catch (...) {
        // Any failure cancels the insert, putting the table back in Browse before the rethrow.
        Cancel();
        throw;
    }
}

void TraficTable::AppendRow(const TableData &src, int srcRow)
{
    // The direct path needs bulk mode, a browsing table and a source other than the table itself.
    // Otherwise the row goes through the buffer with Append and Post.
    if (m_bulk && m_state == State::Browse && &src != &m_data) {
        // Straight into the table, no edit buffer: the key is checked on the
        // new row and the row taken back if refused.
        for (size_t i = 1; i < m_orderings.size(); ++i)
            if (m_orderings[i]->unique && !m_orderings[i]->valid)
                buildOrdering(*m_orderings[i]);
        setState(State::Insert);
        emit afterInsert();
        const int row = m_data.appendRow();
        m_data.copyRow(row, src, srcRow);
        m_data.setStatus(row, rsUnchanged);
        if (m_autoIncField >= 0 && m_data.isNull(row, m_autoIncField))
            m_data.setInt(row, m_autoIncField, m_autoInc + 1);
        try {
            // The key is checked on the stored row itself, with row as selfRow so the row does not
            // clash with itself.
            checkUnique(m_data, row, row);
        } catch (...) {
            // The refused row is the last one, so removing it renumbers nothing.
            m_data.removeRow(row);
            m_editRow = -1;
            setState(State::Browse);
            throw;
        }
        placeBulk(row, !Filtered() || m_filter(RecordRef(&m_data, row)));
        return;
    }
    Append();
    try {
        m_buffer.copyRow(0, src, srcRow);
        m_buffer.setStatus(0, rsUnchanged);
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

bool TraficTable::AutoIncKeysFree() const
{
    // Tells whether new rows can be numbered from the counter without key checks. Every unique
    // index must lead with the AutoInc field, in ascending order, and hold no number above the
    // counter.
    if (!Active() || m_state != State::Browse || m_autoIncField < 0)
        return false;
    for (size_t i = 1; i < m_orderings.size(); ++i) {
        Ordering &o = *m_orderings[i];
        if (!o.unique || o.isSort || o.fields.empty())
            continue;
        if (o.fields.front() != m_autoIncField || o.descending)
            return false;
        if (!o.valid)
            buildOrdering(o);
        settle(o);
        if (o.ids.empty())
            continue;
        // Nulls sort first: the last record has the greatest number.
        const int last = o.ids.back();
        if (!m_data.isNull(last, m_autoIncField) && m_data.intValue(last, m_autoIncField) > m_autoInc)
            return false;
    }
    return true;
}

void TraficTable::AppendRows(const TableData &src) { appendRows(const_cast<TableData &>(src), false); }

void TraficTable::AppendRows(TableData &&src)
{
    // The rows taken are then cleared from src.
    appendRows(src, true);
    src.clearRows();
}

void TraficTable::appendRows(TableData &src, bool take)
{
    checkActive();
    if (src.rowCount() == 0)
        return;
    // If any source row carries its own AutoInc number, the per-row path is used, and it checks
    // keys.
    bool numbered = false;
    if (m_autoIncField >= 0 && m_autoIncField < src.fieldCount())
        for (int r = 0; r < src.rowCount() && !numbered; ++r)
            numbered = !src.isNull(r, m_autoIncField);
    BeginBulkAppend();
    try {
        // The wholesale path runs only when new numbers cannot clash and src is another table. Its
        // rows are numbered from the counter: with the counter at 41, three rows get 42, 43 and
        // 44.
        if (numbered || !AutoIncKeysFree() || &src == &m_data) {
            for (int r = 0; r < src.rowCount(); ++r)
                AppendRow(src, r);
        } else {
            setState(State::Insert);
            emit afterInsert();
            const int first = m_data.rowCount();
            if (take)
                m_data.moveRowsFrom(src);
            else
                m_data.appendRows(src);
            for (int row = first; row < m_data.rowCount(); ++row) {
                m_data.setStatus(row, rsUnchanged);
                m_data.setInt(row, m_autoIncField, ++m_autoInc);
            }
            // The orders take the new rows once, tied by row number as one
            // insert each would have placed them.
            for (auto &op : m_orderings) {
                Ordering &o = *op;
                // Each built order takes the new rows as pending from first, and unique orders
                // merge them at once.
                if (o.valid && o.pendingFrom < 0)
                    o.pendingFrom = first;
                if (o.unique && !o.isSort && !o.fields.empty())
                    settle(o);
            }
            invalidateView();
            // The last new row that passes the filter becomes current.
            for (int row = m_data.rowCount() - 1; row >= first; --row)
                if (!Filtered() || m_filter(RecordRef(&m_data, row))) {
                    m_curRow = row;
                    break;
                }
            m_bof = m_eof = false;
            m_editRow = -1;
            setState(State::Browse);
            emit afterPost();
        }
    } catch (...) {
        // The bulk level is closed on failure too, so signals are enabled again.
        EndBulkAppend();
        throw;
    }
    EndBulkAppend();
}

// --- filter and display ---------------------------------------------------------

void TraficTable::SetFilter(FilterFunc predicate, const QString &text)
{
    m_filter = std::move(predicate);
    m_filterText = text;
    invalidateView();
    // The view is re-evaluated only while filtering is on. A current record that the new filter
    // hides gives way to the first visible one.
    if (m_filtered && Active()) {
        const RowIds &v = view();
        if (viewPosition(m_curRow) < 0)
            m_curRow = v.empty() ? -1 : v.front();
        notifyReset();
    }
}

void TraficTable::SetFiltered(bool on)
{
    if (m_filtered == on)
        return;
    m_filtered = on;
    invalidateView();
    if (Active()) {
        const RowIds &v = view();
        // Switching the filter moves the cursor only when the current record drops out of the
        // view.
        if (viewPosition(m_curRow) < 0) {
            m_curRow = v.empty() ? -1 : v.front();
            m_bof = true;
            m_eof = v.empty();
        }
        notifyReset();
    }
}

void TraficTable::DisableControls()
{
    // Counts nested disables. While the count is above zero, notifyReset and setCurrent emit
    // nothing.
    ++m_disabled;
}

void TraficTable::EnableControls()
{
    // A call when the count is already zero is ignored. The last enable emits a single reset
    // covering everything suppressed.
    if (m_disabled == 0)
        return;
    if (--m_disabled == 0)
        notifyReset();
}

} // namespace trafi
