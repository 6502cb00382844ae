#pragma once
// TraficSource: the data source every window reads and edits the logbook
// through. A table model over the table's current order and filter: row i is
// the i-th visible record, column f the field f.
//
//   auto *view = new QTableView; view->setModel(dm->Source());
//   table->DisableControls(); ...long loop... table->EnableControls();  // one reset
//
// DisplayRole gives the text form (dates "dd/mm/yyyy", times "hh:mm"),
// EditRole the typed value, CheckStateRole the state of boolean fields;
// setData edits and posts the record. RowRole gives the record's data row.
#include <QAbstractTableModel>
#include <QPointer>

namespace trafi {

class TraficTable;

class TraficSource : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles { RowRole = Qt::UserRole + 1 };

    explicit TraficSource(QObject *parent = nullptr);

    void SetDataSet(TraficTable *table);
    TraficTable *DataSet() const { return m_table; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Index of the table's current record (column given), invalid if none.
    QModelIndex CurrentIndex(int column = 0) const;
    // Makes the record shown at a model row current.
    void SetCurrentRow(int modelRow);

signals:
    // The table's current record moved (model row, -1 when none).
    void currentRecordChanged(int modelRow);
    // Any change of the records' contents (insert, post, delete).
    void dataSetChanged();

private:
    void attach();
    QPointer<TraficTable> m_table;
    int m_count = 0;
    int m_columns = 0;
};

} // namespace trafi
