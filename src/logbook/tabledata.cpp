#include "logbook/tabledata.h"

#include "support/populate.h"

#include "support/daynumbers.h"
#include "support/hugepages.h"
#include "support/numtext.h"
#include "support/win1252.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace trafi {

// m_message is declared before m_what, so it is already built when its UTF-8 bytes are taken.
// what() then returns a pointer that lives as long as the exception.
TableError::TableError(QString message)
    : m_message(std::move(message)), m_what(m_message.toUtf8())
{
}

namespace {

// Indexed by FieldTypeCode, with exactly FieldTypeCount entries. Two names occur twice, "String"
// (1 and 41) and "SQLTimeStamp" (36 and 40), so a lookup by name lands on the lower code.
const char *const kTypeNames[FieldTypeCount] = {
    "Unknown", "String", "SmallInt", "Integer", "Word", "Boolean", "Float",
    "Currency", "BCD", "Date", "Time", "DateTime", "Bytes", "VarBytes",
    "AutoInc", "Blob", "Memo", "Graphic", "FmtMemo", "ParadoxOle", "dBaseOle",
    "TypedBinary", "Cursor", "FixedChar", "WideString", "LargeInt", "ADT",
    "Array", "Reference", "DataSet", "HugeBlob", "HugeClob", "Variant",
    "Interface", "Dispatch", "Guid", "SQLTimeStamp", "FMTBcdField",
    "FixedWideChar", "WideMemo", "SQLTimeStamp", "String", "LongWord",
    "ShortInt", "Byte", "Extended", "Connection", "Params", "Stream",
    "SQLTimeStampOffset", "Object", "Single",
};

// Always throws. The message puts the rejected text in quotes, followed by the description passed
// in.
[[noreturn]] void conversionError(const char *what, QStringView text)
{
    throw TableError(QStringLiteral("'%1' %2").arg(text, QString::fromUtf8(what)));
}

} // namespace

QString fieldTypeName(int code)
{
    // A code outside 0..FieldTypeCount-1 gives an empty string instead of indexing past the table.
    if (code < 0 || code >= FieldTypeCount)
        return {};
    return QString::fromLatin1(kTypeNames[code]);
}

int fieldTypeCode(QStringView name)
{
    // Linear scan with exact case; for a name listed twice the first wins, e.g. "String" gives 1,
    // never 41.
    for (int i = 0; i < FieldTypeCount; ++i)
        if (name == QLatin1StringView(kTypeNames[i]))
            return i;
    return -1;
}

Storage storageOf(int typeCode)
{
    // Date, time and date-time types are Float because they are held as day numbers. Every type
    // not listed here, including ftString, ftFixedChar, blobs and unknown codes, falls to Text,
    // which holds Windows-1252 bytes.
    switch (typeCode) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
    case ftLongWord: case ftShortint: case ftByte:
        return Storage::Integer;
    case ftBoolean:
        return Storage::Boolean;
    case ftFloat: case ftCurrency: case ftBCD: case ftDate: case ftTime:
    case ftDateTime: case ftLargeint: case ftExtended: case ftSingle:
        return Storage::Float;
    // The memo takes any text: the file writes it as UTF-8 or UTF-16 when needed.
    case ftWideString: case ftFixedWideChar: case ftWideMemo: case ftMemo:
        return Storage::WideText;
    default:
        return Storage::Text;
    }
}

int FieldDef::textLimit() const
{
    // Only the four fixed-width string types have a limit. A size of zero or below means no limit.
    switch (typeCode) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar:
        return size > 0 ? size : 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------

namespace {

// Number of 64-bit words needed for `rows` bits, rounded up: 0 gives 0, 1 and 64 give 1, 65 gives
// 2.
constexpr size_t words(size_t rows) { return (rows + 63) / 64; }

// Room for n values, in huge pages when it is large (see hugepages.h).
template <class V> void reserveHuge(V &v, size_t n)
{
    // Never shrinks. When the capacity already suffices nothing is reallocated, so data pointers
    // stay valid.
    if (n <= v.capacity())
        return;
    v.reserve(n);
    // The advice covers the whole new capacity, not just the n values asked for.
    adviseHugePages(v.data(), v.capacity() * sizeof(typename V::value_type));
}

// Appends `count` bits of src (from bit 0) after the first `have` bits of dst;
// bits past the end stay set.
void appendBits(std::vector<std::uint64_t, HugeAllocator<std::uint64_t>> &dst, size_t have,
                const std::uint64_t *src, size_t count)
{
    if (count == 0)
        return;
    // New words start all ones, so rows not yet written read as null. Example: have = 70, count =
    // 10 gives shift 6, w = 1, n = 1, and dst becomes words(80) = 2 words.
    dst.resize(words(have + count), ~std::uint64_t(0));
    const size_t shift = have & 63;
    size_t w = have >> 6;
    const size_t n = words(count);
    if (shift == 0) {
        // Word-aligned case: a straight copy of whole words. Any src bits beyond count are reset
        // below.
        std::memcpy(dst.data() + w, src, n * sizeof(std::uint64_t));
    } else {
        const std::uint64_t low = (std::uint64_t(1) << shift) - 1;
        for (size_t i = 0; i < n; ++i, ++w) {
            // Keeps dst's first `shift` bits of the word (rows already there) and ORs in src
            // shifted up. The bits that overflow go to the next word only when that word exists.
            dst[w] = (dst[w] & low) | (src[i] << shift);
            if (w + 1 < dst.size())
                dst[w + 1] = (dst[w + 1] & ~low) | (src[i] >> (64 - shift));
        }
    }
    // Past the last row: set again.
    const size_t end = have + count;
    // Sets every bit from row `end` on, so the invariant holds whatever src had past its count. In
    // the example, end = 80 sets bits 16..63 of word 1.
    if (end & 63)
        dst[end >> 6] |= ~std::uint64_t(0) << (end & 63);
}

// An 80-bit value that a double holds exactly, as that double.
bool exactDouble(long double v, double *out)
{
    // Converts to double and back, then compares the first 10 bytes of the 80-bit representation.
    // Unlike ==, this also catches a lost NaN payload or a changed signed zero.
    const double d = static_cast<double>(v);
    const long double back = d;
    if (std::memcmp(&back, &v, 10) != 0)
        return false;
    *out = d;
    return true;
}

} // namespace

void TableData::setFields(const QList<FieldDef> &defs)
{
    // Replaces the field list and gives every column a fresh, not-live state, so the row count
    // becomes 0. The fields list and m_cols stay parallel by position.
    fields = defs;
    m_cols.clear();
    m_cols.resize(size_t(defs.size()));
    for (int i = 0; i < defs.size(); ++i) {
        m_cols[size_t(i)].storage = defs[i].storage();
        m_cols[size_t(i)].limit = defs[i].textLimit();
    }
    m_status.clear();
    // Reset so that a column made live later does not reserve room for a previous load.
    m_reserved = 0;
}

void TableData::appendFields(const QList<FieldDef> &defs)
{
    // The new columns are null in every record: nothing to allocate yet.
    for (const FieldDef &d : defs) {
        // fields and m_cols grow together. A new column is not live, so isNull reports it null for
        // every existing row without any allocation.
        fields.append(d);
        Column c;
        c.storage = d.storage();
        c.limit = d.textLimit();
        m_cols.push_back(std::move(c));
    }
}

void TableData::clearRows()
{
    for (Column &c : m_cols) {
        // Assigning a fresh Column frees its vectors and arena (clear() would keep their capacity)
        // and resets live and garbage. Only storage and limit are carried over.
        Column fresh;
        fresh.storage = c.storage;
        fresh.limit = c.limit;
        c = std::move(fresh);
    }
    m_status.clear();
    m_reserved = 0;
}

void TableData::makeLive(Column &c)
{
    const size_t rows = m_status.size();
    // A column that goes live in the middle of an import takes the capacity already reserved for
    // the others. Example: with 1,000 rows and m_reserved 5,000, it gets room for 5,000 values and
    // 79 null words, but holds 1,000 values and 16 words.
    const size_t room = std::max(rows, m_reserved);
    reserveHuge(c.nulls, words(room));
    // Every row that existed before this first store is null. The values below are zeros or empty
    // references that are never read while null.
    c.nulls.assign(words(rows), ~std::uint64_t(0));
    switch (c.storage) {
    case Storage::Integer: reserveHuge(c.ints, room); c.ints.resize(rows); break;
    case Storage::Boolean: reserveHuge(c.bools, room); c.bools.resize(rows); break;
    case Storage::Float: reserveHuge(c.floats, room); c.floats.resize(rows); break;
    default: reserveHuge(c.texts, room); c.texts.resize(rows); break;
    }
    c.live = true;
}

// A live column to `rows` records, the new ones null.
void TableData::growColumn(Column &c, size_t rows)
{
    // Only whole new words are added, all ones. The bits for new rows inside the old last word are
    // already set by the invariant.
    if (c.nulls.size() < words(rows))
        c.nulls.resize(words(rows), ~std::uint64_t(0));
    switch (c.storage) {
    case Storage::Integer: c.ints.resize(rows); break;
    case Storage::Boolean: c.bools.resize(rows); break;
    case Storage::Float: c.floats.resize(rows); break;
    default: c.texts.resize(rows); break;
    }
}

void TableData::reserveRows(qsizetype rows, qsizetype textBytes)
{
    if (rows <= 0)
        return;
    // Recorded for columns that go live later, since makeLive reserves max(rows, m_reserved).
    // Columns that are not live are otherwise left unallocated.
    m_reserved = std::max(m_reserved, size_t(rows));
    reserveHuge(m_status, size_t(rows));
    int textCols = 0;
    for (Column &c : m_cols) {
        if (c.storage == Storage::Text || c.storage == Storage::WideText)
            ++textCols;
        if (!c.live)
            continue;
        reserveHuge(c.nulls, words(size_t(rows)));
        switch (c.storage) {
        case Storage::Integer: reserveHuge(c.ints, size_t(rows)); break;
        case Storage::Boolean: reserveHuge(c.bools, size_t(rows)); break;
        case Storage::Float: reserveHuge(c.floats, size_t(rows)); break;
        default: reserveHuge(c.texts, size_t(rows)); break;
        }
    }
    // The text byte budget is split evenly over all text columns, live or not. Example: 1,000,000
    // bytes over 4 text columns gives 250,000 bytes each.
    if (textBytes > 0 && textCols > 0)
        for (Column &c : m_cols)
            if (c.storage == Storage::Text || c.storage == Storage::WideText)
                reserveHuge(c.arena, size_t(textBytes / textCols));
}

void TableData::reserveRowsLike(qsizetype rows)
{
    const qsizetype have = rowCount();
    // Works only from existing rows; an empty table, or a target no larger than the current count,
    // changes nothing.
    if (have <= 0 || rows <= have)
        return;
    // Called without a byte budget, so the even split is skipped and each arena is sized from its
    // own use below. Example: 3,000 bytes over 100 rows with a target of 10,000 rows gives 306,064
    // bytes.
    reserveRows(rows);
    // Each column's texts in proportion to the records so far, plus 2 %.
    for (Column &c : m_cols)
        if (c.live && (c.storage == Storage::Text || c.storage == Storage::WideText))
            reserveHuge(c.arena, size_t(double(c.arena.size()) * double(rows) / double(have) * 1.02) + 64);
    // The reader fills all this from here on: the pages made ready beside it.
    auto ahead = [](const auto &v) { populateAhead(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(v[0])); };
    // Hands populateAhead the unused tail of each buffer's capacity, the part a reader appending
    // rows will write next. Columns that are not live have no buffers to prepare.
    ahead(m_status);
    for (const Column &c : m_cols) {
        if (!c.live)
            continue;
        ahead(c.nulls);
        switch (c.storage) {
        case Storage::Integer: ahead(c.ints); break;
        case Storage::Boolean: ahead(c.bools); break;
        case Storage::Float: ahead(c.floats); break;
        default: ahead(c.texts); ahead(c.arena); break;
        }
    }
}

int TableData::fieldIndex(QStringView name) const
{
    // Linear scan; the first name equal without regard to case wins.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TableData::indexDefIndex(QStringView name) const
{
    // Same rule as fieldIndex, over the index definitions.
    for (int i = 0; i < indexes.size(); ++i)
        if (indexes[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TableData::appendRow()
{
    const size_t row = m_status.size();
    // One value each: push_back, not resize (an import appends a million).
    for (Column &c : m_cols) {
        // A column that is not live needs nothing: the new row is null by its state.
        if (!c.live)
            continue;
        // A new word is needed only when the row starts one (row 64 pushes word 1). For row 65,
        // bit 1 of word 1 is already set by the invariant.
        if ((row & 63) == 0)
            c.nulls.push_back(~std::uint64_t(0));
        switch (c.storage) {
        case Storage::Integer: c.ints.push_back(0); break;
        case Storage::Boolean: c.bools.push_back(0); break;
        case Storage::Float: c.floats.push_back(0); break;
        default: c.texts.push_back({}); break;
        }
    }
    m_status.push_back(rsUnchanged);
    return int(row);
}

void TableData::appendNullRows(int count)
{
    if (count <= 0)
        return;
    // n is the total row count after the append. growColumn brings each live column to it with the
    // new rows null.
    const size_t n = m_status.size() + size_t(count);
    for (Column &c : m_cols)
        if (c.live)
            growColumn(c, n);
    m_status.resize(n, rsUnchanged);
}

void TableData::truncateRows(int rows)
{
    // A negative count, or one at or past the current count, is a no-op.
    if (rows < 0 || rows >= rowCount())
        return;
    const size_t n = size_t(rows);
    for (Column &c : m_cols) {
        if (!c.live)
            continue;
        // The arena does not shrink, so the dropped rows' bytes count as garbage. Null rows add 0,
        // since their references are empty.
        if (c.storage == Storage::Text || c.storage == Storage::WideText)
            for (size_t r = n; r < c.texts.size(); ++r)
                c.garbage += c.texts[r].length;
        // Only the vector of the column's storage holds anything, so resizing all four to at most
        // n is harmless for the others.
        c.ints.resize(std::min(c.ints.size(), n));
        c.bools.resize(std::min(c.bools.size(), n));
        c.floats.resize(std::min(c.floats.size(), n));
        c.texts.resize(std::min(c.texts.size(), n));
        // wide is sorted by row, so its entries for dropped rows are all at the back.
        while (!c.wide.empty() && size_t(c.wide.back().first) >= n)
            c.wide.pop_back();
        c.nulls.resize(words(n));
        // Sets the bits past the new last row again. Example: n = 70 leaves 2 words with bits
        // 6..63 of word 1 set.
        if (n & 63)
            c.nulls[n >> 6] |= ~std::uint64_t(0) << (n & 63);
    }
    m_status.resize(n);
}

void TableData::removeRow(int row)
{
    // row must be below rowCount(). Every live column and the status vector lose that row, so the
    // later rows move down by one.
    const auto r = std::ptrdiff_t(row);
    for (Column &c : m_cols) {
        if (!c.live)
            continue;
        switch (c.storage) {
        case Storage::Integer: c.ints.erase(c.ints.begin() + r); break;
        case Storage::Boolean: c.bools.erase(c.bools.begin() + r); break;
        case Storage::Float:
            c.floats.erase(c.floats.begin() + r);
            // Drops the removed row's full value and moves later rows' entries down, so each entry
            // still names the row of its marked double.
            for (auto it = c.wide.begin(); it != c.wide.end();) {
                if (it->first == row) {
                    it = c.wide.erase(it);
                    continue;
                }
                if (it->first > row)
                    --it->first;
                ++it;
            }
            break;
        default:
            // The removed row's bytes stay in the arena as garbage.
            c.garbage += c.texts[size_t(row)].length;
            c.texts.erase(c.texts.begin() + r);
            break;
        }
        // The bits after the row move down by one; the last one comes in set.
        const size_t w = size_t(row) >> 6;
        const unsigned b = unsigned(row & 63);
        std::uint64_t *bits = c.nulls.data();
        const size_t n = c.nulls.size();
        const std::uint64_t keep = b ? (std::uint64_t(1) << b) - 1 : 0;
        std::uint64_t next = w + 1 < n ? bits[w + 1] : ~std::uint64_t(0);
        // Example: row 5 gives keep = 0x1F, so rows 0..4 stay. Bits 6..63 move down to 5..62, and
        // bit 63 takes row 64 from the next word (or a set bit when there is none).
        bits[w] = (bits[w] & keep) | ((bits[w] >> 1) & ~keep) | (next << 63);
        for (size_t i = w + 1; i < n; ++i) {
            const std::uint64_t after = i + 1 < n ? bits[i + 1] : ~std::uint64_t(0);
            bits[i] = (bits[i] >> 1) | (after << 63);
        }
        // m_status is erased only after this loop, so size() - 1 is the new row count.
        c.nulls.resize(words(m_status.size() - 1));
    }
    m_status.erase(m_status.begin() + r);
}

void TableData::copyRow(int dstRow, const TableData &src, int srcRow)
{
    // Fields are matched by position up to the smaller count. src's raw accessors are read with
    // this table's storage, so both must use the same storage at each position.
    const int n = std::min(fieldCount(), src.fieldCount());
    for (int f = 0; f < n; ++f) {
        if (src.isNull(srcRow, f)) {
            setNull(dstRow, f);
            continue;
        }
        switch (m_cols[size_t(f)].storage) {
        case Storage::Integer: setInt(dstRow, f, src.intValue(srcRow, f)); break;
        case Storage::Boolean: setBool(dstRow, f, src.boolValue(srcRow, f)); break;
        case Storage::Float: setFloat(dstRow, f, src.floatValue(srcRow, f)); break;
        default: {
            // Within one table the arena may move while storing: copy first.
            if (&src == this) {
                // setTextBytes may compact or grow the arena, which would leave the view into it
                // dangling while still being read.
                QByteArray copy(src.textBytes(srcRow, f).toByteArray());
                setTextBytes(dstRow, f, copy);
            } else {
                setTextBytes(dstRow, f, src.textBytes(srcRow, f));
            }
            break;
        }
        }
    }
    // The record status is copied along with the values.
    m_status[size_t(dstRow)] = src.status(srcRow);
}

void TableData::appendRows(const TableData &src)
{
    // The column-wise path needs another table with the same count, storage and limit for every
    // column, so no value needs cutting or converting. Otherwise rows are copied one by one; with
    // src as this table, the row count is read once, so the table's rows are appended once.
    bool same = &src != this && src.fieldCount() == fieldCount();
    for (size_t f = 0; same && f < m_cols.size(); ++f)
        same = m_cols[f].storage == src.m_cols[f].storage && m_cols[f].limit == src.m_cols[f].limit;
    if (!same) {
        const int n = src.rowCount();
        for (int r = 0; r < n; ++r)
            copyRow(appendRow(), src, r);
        return;
    }
    // Refused before anything changes, so that every column keeps its length.
    for (size_t f = 0; f < m_cols.size(); ++f)
        if (m_cols[f].arena.size() + src.m_cols[f].arena.size() > 0xFFFFFFF0u)
            throw TableError(QStringLiteral("Table pleine"));
    const size_t have = m_status.size();
    const size_t add = src.m_status.size();
    for (size_t f = 0; f < m_cols.size(); ++f) {
        Column &c = m_cols[f];
        const Column &s = src.m_cols[f];
        // A source column with no values adds only nulls. A target column that is not live stays
        // so, since it is still all null.
        if (!s.live) {
            if (c.live)
                growColumn(c, have + add);
            continue;
        }
        if (!c.live) {
            // Raised first so that makeLive reserves for the final row count. The `have` rows
            // already there come out null.
            m_reserved = std::max(m_reserved, have + add);
            makeLive(c);
        }
        appendBits(c.nulls, have, s.nulls.data(), add);
        switch (c.storage) {
        case Storage::Integer: c.ints.insert(c.ints.end(), s.ints.begin(), s.ints.end()); break;
        case Storage::Boolean: c.bools.insert(c.bools.end(), s.bools.begin(), s.bools.end()); break;
        case Storage::Float:
            c.floats.insert(c.floats.end(), s.floats.begin(), s.floats.end());
            for (const auto &w : s.wide)
                c.wide.emplace_back(w.first + int(have), w.second);
            break;
        default: {
            reserveHuge(c.texts, c.texts.size() + s.texts.size());
            // With no garbage the source arena is copied whole and each offset is rebased by the
            // old target size. Otherwise only the bytes each row refers to are copied, so garbage
            // is not carried over; null rows copy nothing.
            if (s.garbage == 0) {
                // Every byte of src's arena is live: taken whole, offsets moved.
                const auto base = std::uint32_t(c.arena.size());
                c.arena.append(s.arena);
                for (TextRef t : s.texts)
                    c.texts.push_back({t.offset + base, t.length});
            } else {
                for (TextRef t : s.texts) {
                    c.texts.push_back({std::uint32_t(c.arena.size()), t.length});
                    c.arena.append(s.arena.data() + t.offset, t.length);
                }
            }
            break;
        }
        }
    }
    m_status.insert(m_status.end(), src.m_status.begin(), src.m_status.end());
}

void TableData::moveRowsFrom(TableData &src)
{
    // The swap needs an empty target with a matching layout. Otherwise the rows are copied by
    // appendRows, then src is cleared.
    bool same = &src != this && rowCount() == 0 && src.fieldCount() == fieldCount();
    for (size_t f = 0; same && f < m_cols.size(); ++f)
        same = m_cols[f].storage == src.m_cols[f].storage && m_cols[f].limit == src.m_cols[f].limit;
    if (!same) {
        appendRows(src);
        src.clearRows();
        return;
    }
    // Nothing here yet: the values change hands without a copy.
    m_cols.swap(src.m_cols);
    m_status.swap(src.m_status);
    std::swap(m_reserved, src.m_reserved);
    // src gets fresh empty columns with the same storage and limits, and no rows.
    src.clearRows();
}

template <class C> auto TableData::findWide(C &c, int row)
{
    // Binary search on the row, since wide is sorted ascending. It returns the first entry at or
    // after `row`, so callers check that it names that exact row.
    return std::lower_bound(c.wide.begin(), c.wide.end(), row,
                            [](const std::pair<int, long double> &w, int r) { return w.first < r; });
}

void TableData::setNull(int row, int f)
{
    Column &c = m_cols[size_t(f)];
    // A column that is not live is already null in every row.
    if (!c.live)
        return;
    c.nulls[size_t(row) >> 6] |= std::uint64_t(1) << (row & 63);
    if (c.storage == Storage::Text || c.storage == Storage::WideText) {
        TextRef &t = c.texts[size_t(row)];
        c.garbage += t.length;
        // An empty reference keeps the rule that a null text holds no bytes, which setTextBytes
        // relies on when it stores into a null row.
        t = {};
    } else if (c.storage == Storage::Float && isWideMark(c.floats[size_t(row)])) {
        // Clears the mark, so a later store does not look for a full value that is no longer
        // there.
        c.floats[size_t(row)] = 0;
        const auto it = findWide(c, row);
        if (it != c.wide.end() && it->first == row)
            c.wide.erase(it);
    }
}

long double TableData::wideValue(const Column &c, int row, double mark)
{
    const auto it = findWide(c, row);
    if (it != c.wide.end() && it->first == row)
        return it->second;
    // With no entry for the row, the mark itself is returned as a double, a NaN.
    return mark;
}

void TableData::setFloat(int row, int f, long double v)
{
    Column &c = liveColumn(f);
    double &slot = c.floats[size_t(row)];
    double d = 0;
    // A value whose double is bit-for-bit the mark is treated as not exact. It goes to wide, so
    // the mark never appears as an ordinary value.
    const bool exact = exactDouble(v, &d) && !isWideMark(d);
    // The common case: a slot that holds an exact double gets the new value in place.
    if (exact && !isWideMark(slot)) {
        slot = d;
        clearNullBit(c, row);
        return;
    }
    // The rare value a double does not hold: kept aside in full.
    const auto it = findWide(c, row);
    const bool there = it != c.wide.end() && it->first == row;
    // An exact value over a slot holding the mark: the stale full value is erased first. For a
    // value that is not exact (0.1L, for example), it is stored in wide at its sorted position and
    // the slot gets the mark.
    if (exact) {
        if (there)
            c.wide.erase(it);
        slot = d;
    } else {
        if (there)
            it->second = v;
        else
            c.wide.insert(it, {row, v});
        const std::uint64_t mark = kWideMark;
        std::memcpy(&slot, &mark, sizeof slot);
    }
    clearNullBit(c, row);
}

void TableData::setTextBytes(int row, int f, QByteArrayView bytes)
{
    Column &c = liveColumn(f);
    QByteArray cut;
    // Text is cut in bytes, one per Windows-1252 character. WideText is decoded and cut to `limit`
    // QString units, then encoded again, so it may keep more bytes than the limit: limit 3 over
    // "éééé" keeps "ééé", 6 bytes.
    if (c.limit > 0 && bytes.size() > c.limit) {
        if (c.storage == Storage::Text) {
            bytes = bytes.first(c.limit);
        } else {
            cut = QString::fromUtf8(bytes).left(c.limit).toUtf8();
            bytes = cut;
        }
    }
    std::uint64_t &word = c.nulls[size_t(row) >> 6];
    const std::uint64_t bit = std::uint64_t(1) << (row & 63);
    TextRef &t = c.texts[size_t(row)];
    if (word & bit) [[likely]] {
        // A null value holds no bytes (every path that makes one empties its
        // reference): appended without reading the reference, which a reader
        // filling fresh rows would wait for.
        if (c.garbage > 65536 && c.garbage > c.arena.size() / 2)
            compactArena(f);
        // Checked before anything changes, so a throw leaves the row null and the arena as it was.
        if (c.arena.size() + size_t(bytes.size()) > 0xFFFFFFF0u)
            throw TableError(QStringLiteral("Table pleine"));
        t = {std::uint32_t(c.arena.size()), std::uint32_t(bytes.size())};
        c.arena.append(bytes.data(), size_t(bytes.size()));
        word &= ~bit;
        return;
    }
    // The old bytes are counted as garbage first. The in-place branch then takes back the part it
    // reuses: 10 old bytes and 4 new ones leave 6 as garbage.
    c.garbage += t.length;
    if (size_t(bytes.size()) <= t.length) {
        // Shorter or equal: overwrite in place.
        if (!bytes.isEmpty())
            std::memmove(c.arena.data() + t.offset, bytes.data(), size_t(bytes.size()));
        c.garbage -= size_t(bytes.size());
        t.length = std::uint32_t(bytes.size());
    } else {
        if (c.garbage > 65536 && c.garbage > c.arena.size() / 2)
            compactArena(f);
        if (c.arena.size() + size_t(bytes.size()) > 0xFFFFFFF0u)
            throw TableError(QStringLiteral("Table pleine"));
        TextRef &u = c.texts[size_t(row)];
        // The new bytes go at the arena's end, and all of the old ones stay as garbage.
        u.offset = std::uint32_t(c.arena.size());
        u.length = std::uint32_t(bytes.size());
        c.arena.append(bytes.data(), size_t(bytes.size()));
    }
    word &= ~bit;
}

void TableData::compactArena(int f)
{
    Column &c = m_cols[size_t(f)];
    decltype(c.arena) fresh;
    // Rebuilds the arena with only the bytes that rows refer to, in row order, and resets null
    // rows to empty references. Every view from textBytes is invalid afterwards.
    fresh.reserve(c.arena.size() - c.garbage);
    for (size_t r = 0; r < c.texts.size(); ++r) {
        TextRef &t = c.texts[r];
        if (isNull(int(r), f)) {
            t = {};
            continue;
        }
        std::uint32_t off = std::uint32_t(fresh.size());
        fresh.append(c.arena, t.offset, t.length);
        t.offset = off;
    }
    c.arena.swap(fresh);
    c.garbage = 0;
}

qsizetype TableData::memoryBytes() const
{
    // Sums capacities, not sizes, so reserved but unused room counts. Status and boolean vectors
    // count one byte per slot. Column objects, field lists and indexes are left out.
    size_t n = m_status.capacity();
    for (const Column &c : m_cols) {
        n += c.nulls.capacity() * sizeof(std::uint64_t) + c.ints.capacity() * sizeof(qint64)
            + c.bools.capacity() + c.floats.capacity() * sizeof(double)
            + c.wide.capacity() * sizeof(std::pair<int, long double>)
            + c.texts.capacity() * sizeof(TextRef) + c.arena.capacity();
    }
    return qsizetype(n);
}

// --- conversions -----------------------------------------------------------

QString TableData::asString(int row, int f) const
{
    // A null value gives a null QString, whatever the storage.
    if (isNull(row, f))
        return {};
    const int type = fields[f].typeCode;
    switch (m_cols[size_t(f)].storage) {
    case Storage::Integer:
        return QString::number(intValue(row, f));
    case Storage::Boolean:
        return boolValue(row, f) ? QStringLiteral("True") : QStringLiteral("False");
    case Storage::Float: {
        long double v = floatValue(row, f);
        if (type == ftDate)
            return dateText(v);
        if (type == ftTime)
            return timeText(v);
        if (type == ftDateTime || type == ftTimeStamp) {
            QString s = dateText(v);
            // The time is added only for a fractional day number: 45000.0 prints as a date alone,
            // 45000.5 as date and time.
            if (v != std::trunc(v))
                s += u' ' + timeText(v);
            return s;
        }
        return numText(v);
    }
    case Storage::Text:
        return fromWin1252(textBytes(row, f));
    case Storage::WideText:
        return QString::fromUtf8(textBytes(row, f));
    }
    // Reached only when storage holds a value outside the enum.
    return {};
}

qint64 TableData::asInteger(int row, int f) const
{
    if (isNull(row, f))
        return 0;
    switch (m_cols[size_t(f)].storage) {
    case Storage::Integer: return intValue(row, f);
    case Storage::Boolean: return boolValue(row, f) ? 1 : 0;
    // Rounded to the nearest integer on the double value, with halves away from zero: 2.5 gives 3,
    // -2.5 gives -3.
    case Storage::Float: return qint64(std::llround(double(floatValue(row, f))));
    default: {
        // Text is trimmed before parsing. On failure the trimmed text goes into the error.
        QString s = asString(row, f).trimmed();
        bool ok = false;
        qint64 v = s.toLongLong(&ok);
        if (!ok)
            conversionError("n'est pas une valeur entière correcte", s);
        return v;
    }
    }
}

bool TableData::asBoolean(int row, int f) const
{
    if (isNull(row, f))
        return false;
    switch (m_cols[size_t(f)].storage) {
    case Storage::Boolean: return boolValue(row, f);
    case Storage::Integer: return intValue(row, f) != 0;
    case Storage::Float: return floatValue(row, f) != 0;
    default: {
        // Accepts English and French words in any case after trimming. A blank text reads as
        // false, and any other text throws.
        QString s = asString(row, f).trimmed().toLower();
        if (s == u"true" || s == u"t" || s == u"1" || s == u"vrai" || s == u"oui")
            return true;
        if (s == u"false" || s == u"f" || s == u"0" || s == u"faux" || s == u"non" || s.isEmpty())
            return false;
        conversionError("n'est pas une valeur booléenne correcte", s);
    }
    }
}

long double TableData::asFloat(int row, int f) const
{
    if (isNull(row, f))
        return 0;
    switch (m_cols[size_t(f)].storage) {
    case Storage::Float: return floatValue(row, f);
    case Storage::Integer: return static_cast<long double>(intValue(row, f));
    case Storage::Boolean: return boolValue(row, f) ? 1 : 0;
    default: {
        // Parsed by parseNumText without trimming here.
        QString s = asString(row, f);
        bool ok = false;
        long double v = parseNumText(s, &ok);
        if (!ok)
            conversionError("n'est pas une valeur à virgule flottante correcte", s);
        return v;
    }
    }
}

QVariant TableData::value(int row, int f) const
{
    if (isNull(row, f))
        return {};
    const int type = fields[f].typeCode;
    switch (m_cols[size_t(f)].storage) {
    // Integers come back as qlonglong. Floats come back as a double, so a full value kept in wide
    // loses its extra precision here.
    case Storage::Integer: return QVariant(qlonglong(intValue(row, f)));
    case Storage::Boolean: return QVariant(boolValue(row, f));
    case Storage::Float: {
        long double v = floatValue(row, f);
        if (type == ftDate)
            return daysToDate(v);
        if (type == ftTime)
            return daysToTime(v);
        if (type == ftDateTime || type == ftTimeStamp)
            return daysToDateTime(v);
        return QVariant(double(v));
    }
    default:
        return asString(row, f);
    }
}

void TableData::setAsString(int row, int f, QStringView text)
{
    const int type = fields[f].typeCode;
    switch (m_cols[size_t(f)].storage) {
    case Storage::Text:
        // The text storages take the text as given, untrimmed. An empty text is stored as an empty
        // value, not as null.
        setTextBytes(row, f, toWin1252(text));
        return;
    case Storage::WideText:
        setTextBytes(row, f, text.toUtf8());
        return;
    default:
        break;
    }
    // For the other storages, a blank text clears the value. Each failed parse throws before any
    // store, so the previous value stays.
    QStringView t = text.trimmed();
    if (t.isEmpty()) {
        setNull(row, f);
        return;
    }
    switch (m_cols[size_t(f)].storage) {
    case Storage::Integer: {
        bool ok = false;
        qint64 v = t.toLongLong(&ok);
        if (!ok)
            conversionError("n'est pas une valeur entière correcte", t);
        setInt(row, f, v);
        return;
    }
    case Storage::Boolean: {
        QString s = t.toString().toLower();
        if (s == u"true" || s == u"t" || s == u"1" || s == u"vrai" || s == u"oui")
            setBool(row, f, true);
        else if (s == u"false" || s == u"f" || s == u"0" || s == u"faux" || s == u"non")
            setBool(row, f, false);
        else
            conversionError("n'est pas une valeur booléenne correcte", t);
        return;
    }
    case Storage::Float: {
        if (type == ftDate) {
            QDate d = parseDateText(t);
            if (!d.isValid())
                conversionError("n'est pas une date correcte", t);
            setFloat(row, f, dateToDays(d));
        } else if (type == ftTime) {
            QTime tm = parseTimeText(t);
            if (!tm.isValid())
                conversionError("n'est pas une heure correcte", t);
            setFloat(row, f, timeToDays(tm));
        } else if (type == ftDateTime || type == ftTimeStamp) {
            QDateTime dt = parseDateTimeText(t);
            if (!dt.isValid())
                conversionError("n'est pas une date et heure correcte", t);
            setFloat(row, f, dateTimeToDays(dt));
        } else {
            bool ok = false;
            long double v = parseNumText(t, &ok);
            if (!ok)
                conversionError("n'est pas une valeur à virgule flottante correcte", t);
            setFloat(row, f, v);
        }
        return;
    }
    // Not reached: text storages returned at the first switch.
    default:
        return;
    }
}

void TableData::setAsInteger(int row, int f, qint64 v)
{
    switch (m_cols[size_t(f)].storage) {
    case Storage::Integer: setInt(row, f, v); return;
    case Storage::Boolean: setBool(row, f, v != 0); return;
    case Storage::Float: setFloat(row, f, static_cast<long double>(v)); return;
    // A text field gets the number as decimal text.
    default: setAsString(row, f, QString::number(v)); return;
    }
}

void TableData::setAsBoolean(int row, int f, bool v)
{
    switch (m_cols[size_t(f)].storage) {
    case Storage::Boolean: setBool(row, f, v); return;
    case Storage::Integer: setInt(row, f, v ? 1 : 0); return;
    case Storage::Float: setFloat(row, f, v ? 1 : 0); return;
    // "True"/"False", the same words asString produces for a boolean.
    default: setAsString(row, f, v ? u"True" : u"False"); return;
    }
}

void TableData::setAsFloat(int row, int f, long double v)
{
    switch (m_cols[size_t(f)].storage) {
    case Storage::Float: setFloat(row, f, v); return;
    // Rounded the same way as asInteger, halves away from zero.
    case Storage::Integer: setInt(row, f, qint64(std::llround(double(v)))); return;
    case Storage::Boolean: setBool(row, f, v != 0); return;
    default: setAsString(row, f, numText(v)); return;
    }
}

void TableData::setValue(int row, int f, const QVariant &v)
{
    // An invalid or null QVariant clears the value.
    if (!v.isValid() || v.isNull()) {
        setNull(row, f);
        return;
    }
    const int type = fields[f].typeCode;
    const Storage st = m_cols[size_t(f)].storage;
    // An invalid date or time is "no value", as the empty text is.
    if ((v.typeId() == QMetaType::QDate && !v.toDate().isValid())
        || (v.typeId() == QMetaType::QTime && !v.toTime().isValid())
        || (v.typeId() == QMetaType::QDateTime && !v.toDateTime().isValid())) {
        // Text fields get an empty value rather than null, matching what an empty text does in
        // setAsString.
        if (st == Storage::Text || st == Storage::WideText)
            setTextBytes(row, f, {});
        else
            setNull(row, f);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        setAsString(row, f, v.toString());
        return;
    case QMetaType::QDate:
        if (st == Storage::Float) {
            setFloat(row, f, dateToDays(v.toDate()));
            return;
        }
        setAsString(row, f, dateText(v.toDate()));
        return;
    case QMetaType::QTime:
        if (st == Storage::Float) {
            setFloat(row, f, timeToDays(v.toTime()));
            return;
        }
        setAsString(row, f, timeText(v.toTime()));
        return;
    case QMetaType::QDateTime:
        if (st == Storage::Float) {
            // A Date field keeps only the whole day, and a Time field only the time of day. Other
            // Float fields take the full day number.
            long double d = dateTimeToDays(v.toDateTime());
            if (type == ftDate)
                d = std::trunc(d);
            else if (type == ftTime)
                d = timeToDays(v.toDateTime().time());
            setFloat(row, f, d);
            return;
        }
        setAsString(row, f, dateTimeText(v.toDateTime()));
        return;
    case QMetaType::Bool:
        setAsBoolean(row, f, v.toBool());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        setAsFloat(row, f, v.toDouble());
        return;
    default:
        // Other types, such as int or qlonglong, go through setAsInteger when they convert to
        // qlonglong and the field is not text. Anything else is stored as its text.
        if (v.canConvert<qlonglong>() && st != Storage::Text && st != Storage::WideText) {
            bool ok = false;
            qlonglong i = v.toLongLong(&ok);
            if (ok) {
                setAsInteger(row, f, i);
                return;
            }
        }
        setAsString(row, f, v.toString());
        return;
    }
}

} // namespace trafi
