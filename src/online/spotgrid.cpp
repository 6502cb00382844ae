/*
 * Serves the spot rows to a Qt table view: each cell's text, the row's band colour as background,
 * black text, and a bold font with a tooltip for stations already in the logbook. Rows only grow
 * in batches through appendRows or are replaced whole through setRows, and textRows pads or cuts
 * every row to the six header columns. workedBefore answers from the open logbook's callsign
 * index.
 */
#include "online/spotgrid.h"

#include "logbook/logbooktable.h"

#include <QFont>

#include <exception>

namespace trafi {

const QStringList &SpotGridModel::headerTitles()
{
    static const QStringList t = {QStringLiteral("HEURE"),       QStringLiteral("INDICATIF"),
                                  QStringLiteral("FREQUENCE"),   QStringLiteral("ANNONCE PAR"),
                                  QStringLiteral("CONTREE DXCC"), QStringLiteral("COMMENTAIRE")};
    return t;
}

int SpotGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SpotGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant SpotGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SpotRow &r = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        // A row with fewer than six cells shows empty text in the missing columns instead of
        // reading past its list.
        return index.column() < r.cells.size() ? r.cells[index.column()] : QString();
    case Qt::BackgroundRole:
        return r.colour;
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    case Qt::FontRole:
        if (r.worked) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ToolTipRole:
        return r.worked ? QStringLiteral("Station déjà contactée") : QVariant();
    default:
        return {};
    }
}

QVariant SpotGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumns)
        return headerTitles()[section];
    return QAbstractTableModel::headerData(section, o, role);
}

void SpotGridModel::appendRows(const QList<SpotRow> &rows)
{
    if (rows.isEmpty())
        return;
    const int first = int(m_rows.size());
    // With 10 rows held and 3 appended, rows 10 to 12 are announced; the empty check above keeps
    // the range from ending before it starts.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows += rows;
    endInsertRows();
}

void SpotGridModel::setRows(const QList<SpotRow> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

QList<QStringList> SpotGridModel::textRows() const
{
    QList<QStringList> out;
    out.reserve(m_rows.size() + 1);
    out << headerTitles();
    for (const SpotRow &r : m_rows) {
        QStringList cells = r.cells;
        while (cells.size() < kColumns)
            cells << QString();
        // mid drops any cell past the sixth, so every saved row matches the header.
        out << cells.mid(0, kColumns);
    }
    return out;
}

bool workedBefore(const TraficTable *table, const QString &call)
{
    if (!table || !table->Active() || call.isEmpty())
        return false;
    const QString key = QStringLiteral("byIndicatif");
    QString slashed = call;
    // A received "F40AB" is also looked up as "F4ØAB" (U+00D8), the slashed zero of typed
    // callsigns.
    slashed.replace(u'0', QChar(0x00D8));
    try {
        // The second look-up runs only when the callsign held a zero, so most calls cost one index
        // search.
        return table->LookupFirst(key, {call}) >= 0
               || (slashed != call && table->LookupFirst(key, {slashed}) >= 0);
    } catch (const std::exception &) {
        return false;  // a logbook without the callsign index
    }
}

}  // namespace trafi
