/*
 * Implements the record browser's search, duplicate report and compaction on a TraficTable. For
 * each record, the search builds the upper-cased concatenation of fields Indicatif through Manager
 * and looks for the upper-cased needle in it, walking the table's current order from a given
 * position. findDuplicates switches to the callsign index and sorts the duplicate rows by their
 * position in it. compactLogbook calls it between redefining the indexes and packing, and on an
 * exception it restores the earlier definitions, order and current row.
 */
#include "views/recordsearch.h"

#include "logbook/duplicates.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "support/win1252.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace trafi {

namespace {

// Upper case of every code page byte, worked out once per search: the joined
// text of a record is then built without a conversion per field.
struct UpperBytes {
    // There is one entry per byte value; a QString is used because the upper case of one character
    // may be longer than one character.
    QString up[256];
    UpperBytes()
    {
        const QLocale loc;
        for (int b = 0; b < 256; ++b)
            up[b] = loc.toUpper(QString(QChar(win1252Char(uchar(b)))));
    }
};

void appendJoined(const TableData &d, int row, const UpperBytes &ub, QString &out)
{
    // Fields are joined with no separator, so a needle can match across the end of one field and
    // the start of the next.
    for (int f = QsoField::Indicatif; f <= QsoField::Manager; ++f) {
        if (d.isNull(row, f))
            continue;
        if (d.fields[f].storage() == Storage::Text) {
            const QByteArrayView bytes = d.textBytes(row, f);
            for (char c : bytes) {
                const QString &u = ub.up[uchar(c)];
                // Single-character results are appended as a QChar; longer results are appended
                // whole.
                if (u.size() == 1)
                    out.append(u.front());
                else
                    out.append(u);
            }
        } else {
            out.append(QLocale().toUpper(d.asString(row, f)));
        }
    }
}

} // namespace

QString searchUpper(const QString &text)
{
    return QLocale().toUpper(text);
}

QString joinedSearchText(const TraficTable &table, int row)
{
    // This table is built once, on the first call, with the locale current at that moment.
    static const UpperBytes ub;
    QString out;
    appendJoined(table.Data(), row, ub, out);
    return out;
}

int searchRecords(const TraficTable &table, const QString &text, int from, bool forward, bool onHit)
{
    const int n = table.RecordCount();
    if (n == 0 || text.isEmpty())
        return -1;
    const int step = forward ? 1 : -1;
    // A from outside the table is pulled to the first or last record; n is known to be at least 1
    // here.
    int pos = std::clamp(from, 0, n - 1);
    if (onHit) {
        // "Suivant": the hit itself was shown; past the last one is the end.
        pos += step;
        if (pos < 0 || pos >= n)
            return -1;
    }
    const QString needle = searchUpper(text);
    // Built anew for each search, so a change of locale is taken into account.
    const UpperBytes ub;
    const TableData &d = table.Data();
    QString joined;
    joined.reserve(256);
    for (; pos >= 0 && pos < n; pos += step) {
        // resize(0) keeps the reserved capacity from one record to the next.
        joined.resize(0);
        appendJoined(d, table.RowAt(pos), ub, joined);
        if (joined.contains(needle))
            return pos;
    }
    return -1;
}

QList<DuplicateQso> findDuplicates(TraficTable &table, int minutes)
{
    // The index changes before RecordCount and RowAt are read, so positions follow callsign order.
    table.SetIndexName(kByIndicatif);
    const int n = table.RecordCount();
    std::vector<int> rows = duplicateRows(table.Data(), minutes);
    // Reported in callsign order: the position of each row in the index.
    std::vector<int> position(size_t(table.Data().rowCount()), 0);
    for (int pos = 0; pos < n; ++pos)
        position[size_t(table.RowAt(pos))] = pos;
    std::sort(rows.begin(), rows.end(), [&position](int a, int b) { return position[size_t(a)] < position[size_t(b)]; });
    QList<DuplicateQso> out;
    out.reserve(qsizetype(rows.size()));
    for (int row : rows) {
        const RecordRef r = table.Record(row);
        out.append({r.AsString(QsoField::Indicatif).trimmed(), r.AsString(QsoField::Date).trimmed(),
                    r.AsString(QsoField::Heure).trimmed(), r.AsString(QsoField::Bande).trimmed(),
                    r.AsString(QsoField::Mode).trimmed()});
    }
    return out;
}

QString duplicateMessage(const DuplicateQso &d)
{
    return QStringLiteral("Cet enregistrement est probablement dupliqué. \r\n"
                          "Prenez note de l'indicatif et de la date pour \r\n"
                          "éventuellement procéder à sa suppression:\r\n")
        + d.call + QStringLiteral(" le ") + d.date + QStringLiteral(" à ") + d.time + QStringLiteral("h sur ") + d.band
        + QStringLiteral(" en ") + d.mode;
}

void compactLogbook(TraficTable &table, const std::function<void(const DuplicateQso &)> &report, int minutes)
{
    // The index definitions, index name, sort fields and row are saved before anything changes, so
    // that they can be restored on failure.
    const QList<IndexDef> oldDefs = table.Data().indexes;
    const QString oldIndex = table.IndexName();
    const QString oldSort = table.SortFields();
    const int oldRow = table.CurrentRow();
    table.DisableControls();
    try {
        table.SetIndexDefs(logbookIndexDefs());
        const QList<DuplicateQso> dups = findDuplicates(table, minutes);
        for (const DuplicateQso &d : dups)
            if (report)
                report(d);
        // byNumero becomes current before Pack, and the table stays on it afterwards.
        table.SetIndexName(kByNumero);
        table.Pack();
    } catch (...) {
        // Back to what it was: definitions, order and current record.
        try {
            table.SetIndexDefs(oldDefs);
            // The earlier order comes back as the index name if one was set, otherwise as the sort
            // fields, otherwise as no index.
            if (!oldIndex.isEmpty())
                table.SetIndexName(oldIndex);
            else if (!oldSort.isEmpty())
                table.SortOn(oldSort, true);
            else
                table.SetIndexName(QString());
            if (oldRow >= 0)
                table.GoToRow(oldRow);
        } catch (...) {
        }
        // Controls are re-enabled on the failure path too, before the rethrow.
        table.EnableControls();
        throw;
    }
    table.EnableControls();
}

} // namespace trafi
