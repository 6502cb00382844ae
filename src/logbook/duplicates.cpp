/*
 * Applies the duplicate rule by reducing each live row to an entry of key hash, start minute and
 * row, sorted by hash then minute, so that QSOs of one callsign, band and mode sit together in
 * time order. duplicateRows walks that list once and compares neighbours; DuplicateIndex keeps it
 * and binary-searches from the start of a time window. A hash only picks candidates: each match is
 * confirmed on the actual bytes, read through RowKeys into scratch buffers that keep converted
 * text alive while a Key uses it.
 */
#include "logbook/duplicates.h"

#include "logbook/qsorecord.h"
#include "logbook/tabledata.h"
#include "support/daynumbers.h"
#include "support/numtext.h"
#include "support/win1252.h"

#include <algorithm>
#include <cmath>

namespace trafi {

namespace {

// Start of a QSO without a date: far below every dated minute, so that the
// two kinds never come close; among themselves they match on equal times.
constexpr std::int64_t kUndated = -(std::int64_t(1) << 40);

// Views into a row's bytes or into a scratch buffer; a Key is valid only while the scratch it was
// built with is not reused.
struct Key {
    QByteArrayView call, band, mode;
};

// Folds ASCII letters only; bytes above 127 compare exactly.
inline unsigned char lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

bool sameFolded(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (lower(uchar(a[i])) != lower(uchar(b[i])))
            return false;
    return true;
}

int compareFolded(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int d = int(lower(uchar(a[i]))) - int(lower(uchar(b[i])));
        if (d != 0)
            return d;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool sameKey(const Key &a, const Key &b)
{
    // The callsign compares byte for byte, so "f5abc" and "F5ABC" are different keys; band and
    // mode ignore case.
    return a.call == b.call && sameFolded(a.band, b.band) && sameFolded(a.mode, b.mode);
}

int compareKey(const Key &a, const Key &b)
{
    if (const int c = a.call.compare(b.call); c != 0)
        return c;
    if (const int c = compareFolded(a.band, b.band); c != 0)
        return c;
    return compareFolded(a.mode, b.mode);
}

std::uint64_t hashKey(const Key &k)
{
    // Byte-wise xor-then-multiply hash; band and mode are folded as they go in, so keys equal
    // under sameKey always hash equal.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](QByteArrayView v, bool fold) {
        for (char c : v) {
            h ^= fold ? lower(uchar(c)) : uchar(c);
            h *= 1099511628211ull;
        }
        h ^= 0xFF; // between the parts: "F5A"+"B" is not "F5"+"AB"
        h *= 1099511628211ull;
    };
    mix(k.call, false);
    mix(k.band, true);
    mix(k.mode, true);
    return h;
}

// The texts of one row as code page bytes, blanks around removed. Fields
// kept as UTF-8 (none in a logbook, but any table may) go through scratch.
class RowKeys {
public:
    explicit RowKeys(const TableData &d) : m_data(d) {}
    Key operator()(int row, QByteArray (&scratch)[3]) const
    {
        return {part(row, QsoField::Indicatif, scratch[0]), part(row, QsoField::Bande, scratch[1]),
                part(row, QsoField::Mode, scratch[2])};
    }

private:
    // A null field gives an empty view. Text fields are used as stored; wide text and other
    // storages are converted to code page bytes in scratch, and the view points there.
    QByteArrayView part(int row, int f, QByteArray &scratch) const
    {
        if (m_data.isNull(row, f))
            return {};
        const Storage s = m_data.fields[f].storage();
        if (s == Storage::Text)
            return m_data.textBytes(row, f).trimmed();
        scratch.clear();
        if (s == Storage::WideText)
            utf8ToWin1252(m_data.textBytes(row, f), &scratch);
        else
            scratch = toWin1252(m_data.asString(row, f));
        return QByteArrayView(scratch).trimmed();
    }
    const TableData &m_data;
};

std::int64_t minuteOf(QDate date, QTime time)
{
    // Rounded to the minute as the stored day fractions are.
    const std::int64_t t = time.isValid() ? (time.msecsSinceStartOfDay() + 30000) / 60000 : -1;
    if (!date.isValid())
        return kUndated + t;
    return dayZero().daysTo(date) * 1440 + std::max<std::int64_t>(t, 0);
}

std::int64_t rowMinute(const TableData &d, int row)
{
    const bool noTime = d.isNull(row, QsoField::Heure);
    const long double time = noTime ? 0 : d.floatValue(row, QsoField::Heure);
    if (d.isNull(row, QsoField::Date))
        return kUndated + (noTime ? -1 : std::llround(double(time * 1440)));
    return std::llround(double((d.floatValue(row, QsoField::Date) + time) * 1440));
}

bool startsClose(std::int64_t a, std::int64_t b, int minutes)
{
    // Any value below half of kUndated is undated, and undated values match only when equal, never
    // a dated value.
    if (a < kUndated / 2 || b < kUndated / 2)
        return a == b;
    return std::llabs(a - b) <= minutes;
}

std::vector<DuplicateIndex::Entry> entriesOf(const TableData &d)
{
    const int n = d.rowCount();
    std::vector<DuplicateIndex::Entry> out;
    out.reserve(size_t(n));
    const RowKeys keys(d);
    QByteArray scratch[3];
    // Deleted records wait for the compaction: they are no QSOs any more.
    for (int r = 0; r < n; ++r)
        if (d.status(r) != rsDeleted)
            out.push_back({hashKey(keys(r, scratch)), rowMinute(d, r), r});
    // Ties on hash and minute fall back to the row, so the order does not depend on the sort.
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) {
        return a.hash != b.hash ? a.hash < b.hash : a.minute != b.minute ? a.minute < b.minute : a.row < b.row;
    });
    // Two different keys with one hash would mingle their times: such a run
    // is put in key order first (it does not happen in practice).
    QByteArray s1[3], s2[3];
    for (size_t i = 0; i < out.size();) {
        size_t j = i + 1;
        bool mixed = false;
        // Two scratch sets are used so that the first key of the run stays valid while the others
        // are read.
        const Key first = keys(out[i].row, s1);
        for (; j < out.size() && out[j].hash == out[i].hash; ++j)
            mixed = mixed || !sameKey(first, keys(out[j].row, s2));
        if (mixed)
            std::stable_sort(out.begin() + qsizetype(i), out.begin() + qsizetype(j), [&](const auto &a, const auto &b) {
                const int c = compareKey(keys(a.row, s1), keys(b.row, s2));
                return c != 0 ? c < 0 : a.minute < b.minute;
            });
        i = j;
    }
    return out;
}

} // namespace

QString duplicateRuleText(int minutes)
{
    return QStringLiteral("même indicatif, même bande et même mode à ")
        + countText(minutes, u"minute", u"minutes") + QStringLiteral(" près");
}

std::vector<int> duplicateRows(const TableData &data, int minutes)
{
    std::vector<int> out;
    // A table without the Mode field has no key, and the result is empty.
    if (data.fieldCount() <= QsoField::Mode)
        return out;
    const std::vector<DuplicateIndex::Entry> e = entriesOf(data);
    const RowKeys keys(data);
    QByteArray s1[3], s2[3];
    // Only neighbours are compared, so matches chain: with 10 minutes, QSOs at minutes 0, 8 and 16
    // flag the rows at 8 and 16, although 0 and 16 are 16 minutes apart.
    for (size_t i = 1; i < e.size(); ++i)
        if (e[i].hash == e[i - 1].hash && startsClose(e[i - 1].minute, e[i].minute, minutes)
            && sameKey(keys(e[i - 1].row, s1), keys(e[i].row, s2)))
            out.push_back(e[i].row);
    return out;
}

DuplicateIndex::DuplicateIndex(const TableData &data, int minutes)
    : m_data(data), m_minutes(minutes)
{
    if (data.fieldCount() > QsoField::Mode)
        m_entries = entriesOf(data);
}

bool DuplicateIndex::contains(QByteArrayView call, QByteArrayView band, QByteArrayView mode, QDate date,
                              QTime time) const
{
    // The call, band and mode are trimmed so that they match the trimmed row texts.
    const Key key{call.trimmed(), band.trimmed(), mode.trimmed()};
    const std::uint64_t h = hashKey(key);
    const std::int64_t at = minuteOf(date, time);
    // For an undated QSO the search starts at its exact value, because only equal undated values
    // can match.
    const std::int64_t from = at < kUndated / 2 ? at : at - m_minutes;
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), std::pair{h, from},
                               [](const Entry &e, const std::pair<std::uint64_t, std::int64_t> &v) {
                                   return e.hash != v.first ? e.hash < v.first : e.minute < v.second;
                               });
    const RowKeys keys(m_data);
    QByteArray scratch[3];
    for (; it != m_entries.end() && it->hash == h; ++it) {
        if (startsClose(it->minute, at, m_minutes) && sameKey(keys(it->row, scratch), key))
            return true;
        // Entries of one key are in minute order, so past the end of the window nothing further
        // can match.
        if (it->minute > at + m_minutes)
            break;
    }
    return false;
}

bool DuplicateIndex::containsRow(const TableData &other, int row) const
{
    QByteArray scratch[3];
    const Key k = RowKeys(other)(row, scratch);
    // Day fractions are turned back into a date and a time so that the lookup rounds them exactly
    // as contains does for any caller.
    const QDate date = other.isNull(row, QsoField::Date) ? QDate() : daysToDate(other.floatValue(row, QsoField::Date));
    const QTime time = other.isNull(row, QsoField::Heure) ? QTime() : daysToTime(other.floatValue(row, QsoField::Heure));
    return contains(k.call, k.band, k.mode, date, time);
}

} // namespace trafi
