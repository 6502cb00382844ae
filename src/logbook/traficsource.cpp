/*
 * Qt table model that mirrors one TraficTable for views. SetDataSet caches the row and column
 * counts. attach turns each of the table's reset, insert, remove, move and change signals into the
 * matching begin/end model notification, so a view's idea of the rows stays in step with the
 * table. data and setData map a model row to a data row through RowAt and read or edit through the
 * table's current record. CurrentIndex and SetCurrentRow convert between the table's 1-based RecNo
 * and 0-based model rows.
 */
#include "logbook/traficsource.h"

#include "logbook/logbooktable.h"

namespace trafi {

TraficSource::TraficSource(QObject *parent) : QAbstractTableModel(parent)
{
    setObjectName(QStringLiteral("TraficSource"));
}

void TraficSource::SetDataSet(TraficTable *table)
{
    beginResetModel();
    // Cuts every connection from the previous table to this model, so its later signals no longer
    // change the counts or emit notifications here.
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    // Counts are cached rather than read live, so rowCount keeps the value the view was last told
    // while a begin/end pair is open.
    m_count = table ? table->RecordCount() : 0;
    m_columns = table ? table->FieldCount() : 0;
    endResetModel();
    if (table)
        attach();
}

void TraficSource::attach()
{
    TraficTable *t = m_table;
    connect(t, &TraficTable::aboutToReset, this, [this] { beginResetModel(); });
    connect(t, &TraficTable::resetDone, this, [this] {
        m_count = m_table->RecordCount();
        m_columns = m_table->FieldCount();
        endResetModel();
    });
    // m_count is raised only in rowInserted, after the table holds the row, so between the two
    // signals rowCount still gives the old count, as the begin/end protocol needs.
    connect(t, &TraficTable::rowAboutToBeInserted, this, [this](int pos) { beginInsertRows({}, pos, pos); });
    connect(t, &TraficTable::rowInserted, this, [this](int) {
        ++m_count;
        endInsertRows();
        emit dataSetChanged();
    });
    connect(t, &TraficTable::rowAboutToBeRemoved, this, [this](int pos) { beginRemoveRows({}, pos, pos); });
    connect(t, &TraficTable::rowRemoved, this, [this](int) {
        --m_count;
        endRemoveRows();
        emit dataSetChanged();
    });
    connect(t, &TraficTable::rowAboutToBeMoved, this, [this](int from, int to) {
        // The model's destination is the row before which the moved row lands in the old
        // numbering. Moving row 2 down to 5 passes 6; moving row 5 up to 2 passes 2.
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    });
    connect(t, &TraficTable::rowMoved, this, [this](int, int) {
        endMoveRows();
        emit dataSetChanged();
    });
    connect(t, &TraficTable::rowChanged, this, [this](int pos) {
        // std::max keeps the right edge at column 0 when the table has no fields.
        emit dataChanged(index(pos, 0), index(pos, std::max(0, m_columns - 1)));
        emit dataSetChanged();
    });
    connect(t, &TraficTable::currentChanged, this, [this] {
        // RecNo counts from 1, so record 1 is model row 0; an inactive table reports -1.
        emit currentRecordChanged(m_table->Active() ? m_table->RecNo() - 1 : -1);
    });
}

int TraficSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int TraficSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TraficSource::data(const QModelIndex &index, int role) const
{
    // Checks the column against the table's live field count rather than the cached m_columns.
    if (!m_table || !index.isValid() || index.column() >= m_table->FieldCount())
        return {};
    // While controls are off the table may have moved on; show nothing stale.
    const int row = m_table->RowAt(index.row());
    if (row < 0)
        return {};
    const TableData &d = m_table->Data();
    const int f = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // Boolean fields show no text; views draw them from CheckStateRole instead.
        if (d.fields[f].storage() == Storage::Boolean)
            return {};
        return d.asString(row, f);
    case Qt::EditRole:
        return d.value(row, f);
    case Qt::CheckStateRole:
        if (d.fields[f].storage() == Storage::Boolean)
            return d.asBoolean(row, f) ? Qt::Checked : Qt::Unchecked;
        return {};
    case RowRole:
        return row;
    default:
        return {};
    }
}

bool TraficSource::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_table || !index.isValid() || !m_table->Active())
        return false;
    const int row = m_table->RowAt(index.row());
    // Edit works on the current record, so the row is made current first; a row that can't be
    // reached is refused.
    if (row < 0 || !m_table->GoToRow(row))
        return false;
    const int f = index.column();
    QVariant v = value;
    if (role == Qt::CheckStateRole)
        v = (value.toInt() == Qt::Checked);
    else if (role != Qt::EditRole)
        return false;
    // Any TableError from edit, assignment or post cancels the pending edit and returns false, so
    // the view keeps the stored value.
    try {
        m_table->Edit();
        m_table->Fields(f).SetValue(v);
        m_table->Post();
    } catch (const TableError &) {
        m_table->Cancel();
        return false;
    }
    return true;
}

QVariant TraficSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_table)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_table->FieldCount())
        return {};
    const FieldDef &d = m_table->Data().fields[section];
    return d.displayName.isEmpty() ? d.name : d.displayName;
}

Qt::ItemFlags TraficSource::flags(const QModelIndex &index) const
{
    if (!m_table || !index.isValid() || index.column() >= m_table->FieldCount())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const FieldDef &d = m_table->Data().fields[index.column()];
    if (!d.readOnly)
        fl |= (d.storage() == Storage::Boolean) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return fl;
}

QModelIndex TraficSource::CurrentIndex(int column) const
{
    if (!m_table || !m_table->Active())
        return {};
    // A position outside the cached count, such as during an open reset, gives an invalid index.
    const int pos = m_table->RecNo() - 1;
    if (pos < 0 || pos >= m_count)
        return {};
    return index(pos, column);
}

void TraficSource::SetCurrentRow(int modelRow)
{
    if (m_table && m_table->Active())
        m_table->SetRecNo(modelRow + 1);
}

} // namespace trafi
