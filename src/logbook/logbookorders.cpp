/*
 * Compares field values and keeps the table's record orders as vectors of row numbers. Text
 * compares byte by byte, with win1252Upper folding when case-insensitive. Wide text compares
 * through QString, and bands compare by wavelength. Slot 0 of m_orderings is file order, followed
 * by one ordering per index definition, and SortOn appends at most one sort order. An ordering is
 * built only when first needed, and rows appended in bulk wait in pendingFrom until settle merges
 * them. view() filters the current ordering and caches the result until invalidateView, and key
 * lookups binary-search an ordering against the one-row table made by keyRow.
 */
#include "logbook/ordering_p.h"

#include "support/win1252.h"

#include <algorithm>
#include <numeric>

namespace trafi {

namespace orders {

// Bytes are compared as unsigned values, both mapped through win1252Upper when ci is set. On a
// common prefix the shorter text sorts first, so "AB" against "ABC" gives -1, and two empty views
// give 0.
int cmpText(QByteArrayView a, QByteArrayView b, bool ci)
{
    const qsizetype n = std::min(a.size(), b.size());
    // Unsigned, so bytes above 127 sort after ASCII instead of as negative chars.
    const auto *pa = reinterpret_cast<const unsigned char *>(a.data());
    const auto *pb = reinterpret_cast<const unsigned char *>(b.data());
    for (qsizetype i = 0; i < n; ++i) {
        unsigned char x = pa[i], y = pb[i];
        if (ci) {
            x = win1252Upper(x);
            y = win1252Upper(y);
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Compares one field of two rows (possibly of two tables with the same layout).
int cmpField(const TableData &da, int ra, const TableData &db, int rb, int f, bool ci)
{
    // A null sorts before any value and two nulls are equal. The storage kind comes from da's
    // layout alone, so db must share that layout.
    const bool na = da.isNull(ra, f), nb = db.isNull(rb, f);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (da.fields[f].storage()) {
    case Storage::Integer: {
        qint64 x = da.intValue(ra, f), y = db.intValue(rb, f);
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    case Storage::Boolean: {
        // Booleans compare as ints, false before true.
        int x = da.boolValue(ra, f), y = db.boolValue(rb, f);
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    case Storage::Float: {
        // Floats are equal only when exactly equal as long double.
        long double x = da.floatValue(ra, f), y = db.floatValue(rb, f);
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    case Storage::Text:
        return cmpText(da.textBytes(ra, f), db.textBytes(rb, f), ci);
    case Storage::WideText: {
        // Wide text is held as UTF-8 bytes and decoded so that QString does the comparison,
        // case-insensitively when ci is set.
        QString x = QString::fromUtf8(da.textBytes(ra, f));
        QString y = QString::fromUtf8(db.textBytes(rb, f));
        int c = x.compare(y, ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c == 0 ? 0 : (c < 0 ? -1 : 1);
    }
    }
    // A storage kind outside the cases above compares as equal.
    return 0;
}

namespace {
// Wavelength in millimetres of "160m", "70cm", "1.25cm", "2.5mm"; 0 when the
// name is not one.
double bandWavelengthMm(QByteArrayView name)
{
    // The leading run of digits, dots and commas is the number, with a comma read as a decimal
    // point, so "1,25cm" gives 1.25 and then 12.5 mm.
    qsizetype i = 0;
    while (i < name.size() && ((name[i] >= '0' && name[i] <= '9') || name[i] == '.' || name[i] == ','))
        ++i;
    if (i == 0)
        return 0;
    bool ok = false;
    const double value = name.first(i).toByteArray().replace(',', '.').toDouble(&ok);
    if (!ok || value <= 0)
        return 0;
    // The rest is trimmed and lower-cased, so "160 M" still counts as metres. Any other unit gives
    // 0, and so does a number that does not parse, such as "1.2.3".
    const QByteArray unit = name.sliced(i).toByteArray().trimmed().toLower();
    if (unit == "m")
        return value * 1000;
    if (unit == "cm")
        return value * 10;
    if (unit == "mm")
        return value;
    return 0;
}
} // namespace

// Recognised bands sort by falling wavelength, so "160m" (160000 mm) comes before "70cm" (700 mm).
// A recognised band sorts before an unrecognised name. Two unrecognised names, or two names of
// equal wavelength such as "2m" and "200cm", fall back to case-insensitive text order.
int cmpBand(QByteArrayView a, QByteArrayView b)
{
    const double wa = bandWavelengthMm(a), wb = bandWavelengthMm(b);
    if (wa > 0 && wb > 0 && wa != wb)
        return wa > wb ? -1 : 1;   // the longer wavelength is the lower band
    if ((wa > 0) != (wb > 0))
        return wa > 0 ? -1 : 1;
    return cmpText(a, b, true);
}

// The binary search finds the row when its stored values still match its place under less.
// Otherwise a linear find is used, and a row absent from ids is left alone.
void eraseFrom(RowIds &ids, int row, const std::function<bool(int, int)> &less)
{
    auto it = std::lower_bound(ids.begin(), ids.end(), row, less);
    if (it != ids.end() && *it == row) {
        ids.erase(it);
        return;
    }
    // The key was not where expected (changed outside the table): scan.
    auto f = std::find(ids.begin(), ids.end(), row);
    if (f != ids.end())
        ids.erase(f);
}

// ids must already be sorted by less. The row goes to its lower bound, so the vector stays sorted.
void insertInto(RowIds &ids, int row, const std::function<bool(int, int)> &less)
{
    ids.insert(std::lower_bound(ids.begin(), ids.end(), row, less), row);
}

} // namespace orders

using namespace orders;

// --- building and settling the orders ---------------------------------------------

void TraficTable::resetOrderings()
{
    // Drops the cached key row, so keyRow rebuilds it for the current layout.
    m_key = TableData();
    m_orderings.clear();
    // Slot 0 has no fields, so buildOrdering leaves it in row-number order.
    auto file = std::make_unique<Ordering>();
    m_orderings.push_back(std::move(file));
    for (const IndexDef &d : m_data.indexes) {
        auto o = std::make_unique<Ordering>();
        o->name = d.name;
        // Names are separated by ';'. A name missing from the layout is skipped without error, so
        // an index whose names are all unknown gets no fields.
        for (const QString &n : d.fields.split(u';', Qt::SkipEmptyParts)) {
            int f = m_data.fieldIndex(n.trimmed());
            if (f >= 0)
                o->fields.push_back(f);
        }
        o->caseInsensitive = d.caseInsensitive;
        o->descending = d.descending;
        o->unique = d.unique;
        m_orderings.push_back(std::move(o));
    }
    // Any sort order was dropped with the rest, so the current order returns to file order.
    m_current = 0;
    m_indexName.clear();
    m_autoIncField = -1;
    // Only the first AutoInc field in the layout is numbered.
    for (int i = 0; i < m_data.fieldCount(); ++i)
        if (m_data.fields[i].typeCode == ftAutoInc) {
            m_autoIncField = i;
            break;
        }
    invalidateView();
}

void TraficTable::invalidateView() const
{
    // view() and viewPosition() refill these caches on their next call.
    m_viewValid = false;
    m_posCacheRow = -1;
}

void TraficTable::buildOrdering(Ordering &o) const
{
    // Deleted rows are left out of every ordering.
    o.ids.clear();
    o.ids.reserve(size_t(m_data.rowCount()));
    for (int r = 0; r < m_data.rowCount(); ++r)
        if (m_data.status(r) != rsDeleted)
            o.ids.push_back(r);
    // File order stays in row order. A keyed order is sorted only if the rows are not already in
    // order.
    if (!o.fields.empty()) {
        auto less = [&](int a, int b) { return rowLess(o, m_data, a, m_data, b, a, b); };
        // A file saved in this order needs no sort.
        if (!std::is_sorted(o.ids.begin(), o.ids.end(), less))
            std::sort(o.ids.begin(), o.ids.end(), less);
    }
    o.valid = true;
    // Every row up to rowCount is now in ids, so nothing is pending.
    o.pendingFrom = -1;
}

// Merges the rows appended in bulk into an order. Ties go by row number and
// the new rows come after every old one, so this gives the order that one
// insert per record would have given.
void TraficTable::settle(Ordering &o) const
{
    // Nothing is pending when the order is unbuilt, because building it takes every row.
    if (!o.valid || o.pendingFrom < 0)
        return;
    std::vector<int> added;
    added.reserve(size_t(std::max(0, m_data.rowCount() - o.pendingFrom)));
    for (int r = o.pendingFrom; r < m_data.rowCount(); ++r)
        if (m_data.status(r) != rsDeleted)
            added.push_back(r);
    o.pendingFrom = -1;
    if (added.empty())
        return;
    auto less = [&](int a, int b) { return rowLess(o, m_data, a, m_data, b, a, b); };
    if (!std::is_sorted(added.begin(), added.end(), less))
        std::sort(added.begin(), added.end(), less);
    // When every new row sorts after the last old one, as with rising numbers, the rows are
    // appended without a merge.
    if (o.ids.empty() || less(o.ids.back(), added.front())) {
        o.ids.insert(o.ids.end(), added.begin(), added.end());
        return;
    }
    // Merging two sorted runs costs time linear in their total size instead of a full re-sort.
    RowIds merged(o.ids.size() + added.size());
    std::merge(o.ids.begin(), o.ids.end(), added.begin(), added.end(), merged.begin(), less);
    o.ids.swap(merged);
}

void TraficTable::settleAll() const
{
    for (auto &o : m_orderings)
        settle(*o);
}

TraficTable::Ordering &TraficTable::currentOrdering() const
{
    // Every reader of the current order goes through here, so the order it returns is built and
    // has no pending rows.
    Ordering &o = *m_orderings[size_t(m_current)];
    if (!o.valid)
        buildOrdering(o);
    settle(o);
    return o;
}

TraficTable::Ordering *TraficTable::orderingFor(QStringView indexName) const
{
    // Starts at 1 to skip file order. The sort order is also skipped, so only named indexes match,
    // ignoring case.
    for (size_t i = 1; i < m_orderings.size(); ++i) {
        Ordering &o = *m_orderings[i];
        if (!o.isSort && o.name.compare(indexName, Qt::CaseInsensitive) == 0) {
            if (!o.valid)
                buildOrdering(o);
            settle(o);
            return &o;
        }
    }
    return nullptr;
}

const RowIds &TraficTable::view() const
{
    Ordering &o = currentOrdering();
    // Without a filter the view is the ordering itself, with no copy made.
    if (!Filtered())
        return o.ids;
    if (!m_viewValid) {
        m_view.clear();
        // Filtering keeps the ordering's sequence, so m_view stays sorted by the same rule and can
        // be binary-searched.
        for (int r : o.ids)
            if (m_filter(RecordRef(&m_data, r)))
                m_view.push_back(r);
        m_viewValid = true;
    }
    return m_view;
}

int TraficTable::viewPosition(int row) const
{
    // A repeat query for the same row returns the cached position without searching.
    if (row < 0)
        return -1;
    if (row == m_posCacheRow)
        return m_posCache;
    const RowIds &v = view();
    const Ordering &o = currentOrdering();
    // The row's own stored values are the key. It is found only if those values still match its
    // place in the order; otherwise the result is -1.
    auto it = std::lower_bound(v.begin(), v.end(), row, [&](int a, int b) {
        return rowLess(o, m_data, a, m_data, b, a, b);
    });
    int pos = (it != v.end() && *it == row) ? int(it - v.begin()) : -1;
    m_posCacheRow = row;
    m_posCache = pos;
    return pos;
}

int TraficTable::PositionOf(int row) const { return Active() ? viewPosition(row) : -1; }

// A closed table or a position out of range gives -1.
int TraficTable::RowAt(int pos) const
{
    if (!Active())
        return -1;
    const RowIds &v = view();
    return (pos >= 0 && pos < int(v.size())) ? v[size_t(pos)] : -1;
}

// Refuses the key of src's row srcRow when a record other than selfRow has
// it in a unique index. Runs before anything changes.
void TraficTable::checkUnique(const TableData &src, int srcRow, int selfRow) const
{
    // File order, sort orders and indexes with no resolved fields are skipped.
    for (size_t i = 1; i < m_orderings.size(); ++i) {
        Ordering &o = *m_orderings[i];
        if (!o.unique || o.isSort || o.fields.empty())
            continue;
        if (!o.valid)
            buildOrdering(o);
        // Equal keys sit together; the probe lands among them.
        const std::ptrdiff_t at = std::partition_point(o.ids.begin(), o.ids.end(), [&](int a) {
                                      return rowLess(o, m_data, a, src, srcRow, a, selfRow);
                                  }) - o.ids.begin();
        auto same = [&](int other) {
            if (other == selfRow)
                return false;
            for (int f : o.fields)
                if (cmpField(m_data, other, src, srcRow, f, o.caseInsensitive))
                    return false;
            return true;
        };
        bool clash = false;
        // Positions, not iterators: one before begin() is undefined, even unused.
        const auto count = std::ptrdiff_t(o.ids.size());
        // Only positions at-2 through at+1 are tested, clamped to the order's bounds. With at = 5
        // in 10 rows, that means positions 3, 4, 5 and 6.
        for (std::ptrdiff_t p = std::max<std::ptrdiff_t>(at - 2, 0); p <= at + 1 && p < count && !clash; ++p)
            clash = same(o.ids[size_t(p)]);
        if (clash)
            throw TableError(QStringLiteral("Violation de clé : doublon dans l'index %1").arg(o.name));
    }
}

// --- order -------------------------------------------------------------------------

void TraficTable::SetIndexName(QStringView name)
{
    // An empty name returns to file order.
    if (name.isEmpty()) {
        m_current = 0;
        m_indexName.clear();
    } else {
        int found = -1;
        // If two indexes share a name ignoring case, the later one wins, since found keeps being
        // overwritten.
        for (size_t i = 1; i < m_orderings.size(); ++i)
            if (!m_orderings[i]->isSort && m_orderings[i]->name.compare(name, Qt::CaseInsensitive) == 0)
                found = int(i);
        if (found < 0)
            throw TableError(QStringLiteral("Index '%1' introuvable").arg(name));
        m_current = found;
        // Keeps the index's own spelling of the name.
        m_indexName = m_orderings[size_t(found)]->name;
    }
    invalidateView();
    // A table with no current record gets the first one of the new order. A current record keeps
    // its row.
    if (Active()) {
        const RowIds &v = view();
        if (m_curRow < 0 && !v.empty())
            m_curRow = v.front();
    }
    notifyReset();
}

void TraficTable::SortOn(QStringView fieldList, bool caseInsensitive, bool descending)
{
    auto o = std::make_unique<Ordering>();
    o->isSort = true;
    // Unlike index definitions, an unknown field here throws before anything in the table changes.
    for (QStringView n : fieldList.split(u';', Qt::SkipEmptyParts)) {
        int f = m_data.fieldIndex(n.trimmed());
        if (f < 0)
            throw TableError(QStringLiteral("Champ '%1' introuvable").arg(n.trimmed()));
        o->fields.push_back(f);
    }
    o->caseInsensitive = caseInsensitive;
    o->descending = descending;
    // A sort is for reading: bands in the order of the band plan, not as text.
    o->bandField = m_data.fieldIndex(u"Bande");
    // One sort order at a time.
    for (size_t i = 1; i < m_orderings.size(); ++i)
        if (m_orderings[i]->isSort) {
            // Erasing before the push keeps at most one sort order. m_current is set to the new
            // last slot right after, so it never refers to the erased slot.
            m_orderings.erase(m_orderings.begin() + std::ptrdiff_t(i));
            break;
        }
    m_orderings.push_back(std::move(o));
    m_current = int(m_orderings.size()) - 1;
    // A sort has no index name, so the index name reads empty while sorted.
    m_indexName.clear();
    invalidateView();
    notifyReset();
}

bool TraficTable::SortDescending() const
{
    // False for index orders, even when their definition is descending.
    const Ordering &o = *m_orderings[size_t(m_current)];
    return o.isSort && o.descending;
}

QString TraficTable::SortFields() const
{
    QStringList names;
    // In file order there are no fields, so the result is empty. Pack feeds this string back to
    // SortOn.
    for (int f : m_orderings[size_t(m_current)]->fields)
        names << m_data.fields[f].name;
    return names.join(u';');
}

TableData &TraficTable::keyRow(const Ordering &o, const QVariantList &keys) const
{
    // The key table is rebuilt only when the field count no longer matches or m_key was reset.
    // Otherwise it is reused, and fields past the given keys keep old values that lookups never
    // compare.
    if (m_key.fieldCount() != m_data.fieldCount() || m_key.rowCount() != 1) {
        m_key.setFields(m_data.fields);
        m_key.appendRow();
    }
    // Keys beyond the order's fields are ignored, and fewer keys make a prefix search.
    const size_t n = std::min(size_t(keys.size()), o.fields.size());
    for (size_t i = 0; i < n; ++i)
        m_key.setValue(0, o.fields[i], keys[qsizetype(i)]);
    return m_key;
}

RowIds::const_iterator TraficTable::lowerBoundKeys(const Ordering &o, const RowIds &ids,
                                                             const QVariantList &keys, bool *exact) const
{
    TableData &key = keyRow(o, keys);
    const size_t n = std::min(size_t(keys.size()), o.fields.size());
    // Only the first n fields are compared, and the sign is flipped for descending orders, so one
    // partition test serves both directions.
    auto cmp = [&](int row) {
        for (size_t i = 0; i < n; ++i) {
            int c = cmpField(m_data, row, key, 0, o.fields[i], o.caseInsensitive);
            if (c)
                return o.descending ? -c : c;
        }
        return 0;
    };
    // Stops at the first row not below the key. With rows keyed 3, 5, 5, 8, key 5 stops at the
    // first 5 and exact is true, while key 6 stops at 8 and exact is false.
    auto it = std::partition_point(ids.begin(), ids.end(), [&](int row) { return cmp(row) < 0; });
    if (exact)
        *exact = it != ids.end() && cmp(*it) == 0;
    return it;
}

// Searches the visible view, so matches hidden by the filter are not found. On success the
// position cache is primed, which makes a following RecNo free.
bool TraficTable::FindKey(const QVariantList &keys)
{
    checkActive();
    const RowIds &v = view();
    bool exact = false;
    auto it = lowerBoundKeys(currentOrdering(), v, keys, &exact);
    if (!exact)
        return false;
    m_posCacheRow = *it;
    m_posCache = int(it - v.begin());
    m_bof = m_eof = false;
    setCurrent(*it);
    return true;
}

void TraficTable::FindNearest(const QVariantList &keys)
{
    checkActive();
    const RowIds &v = view();
    if (v.empty())
        return;
    auto it = lowerBoundKeys(currentOrdering(), v, keys, nullptr);
    // A key beyond every record lands on the last record instead of past the end.
    if (it == v.end())
        --it;
    m_posCacheRow = *it;
    m_posCache = int(it - v.begin());
    m_bof = m_eof = false;
    setCurrent(*it);
}

// Uses the named index whatever the current order or filter. Rows are collected in index order
// from the first match for as long as the given key fields stay equal.
std::vector<int> TraficTable::LookupRows(QStringView indexName, const QVariantList &keys) const
{
    std::vector<int> out;
    if (!Active())
        return out;
    Ordering *o = orderingFor(indexName);
    if (!o)
        throw TableError(QStringLiteral("Index '%1' introuvable").arg(indexName));
    bool exact = false;
    auto it = lowerBoundKeys(*o, o->ids, keys, &exact);
    if (!exact)
        return out;
    const TableData &key = m_key; // filled by lowerBoundKeys
    const size_t n = std::min(size_t(keys.size()), o->fields.size());
    for (; it != o->ids.cend(); ++it) {
        bool same = true;
        for (size_t i = 0; i < n && same; ++i)
            same = cmpField(m_data, *it, key, 0, o->fields[i], o->caseInsensitive) == 0;
        if (!same)
            break;
        out.push_back(*it);
    }
    return out;
}

// Gives only the first match in index order, and -1 when there is none or the table is closed.
int TraficTable::LookupFirst(QStringView indexName, const QVariantList &keys) const
{
    if (!Active())
        return -1;
    Ordering *o = orderingFor(indexName);
    if (!o)
        throw TableError(QStringLiteral("Index '%1' introuvable").arg(indexName));
    bool exact = false;
    auto it = lowerBoundKeys(*o, o->ids, keys, &exact);
    return exact ? *it : -1;
}

} // namespace trafi
