#pragma once
// The rows of the spot grid: six texts, the band colour of the row and
// whether the logbook already holds the station. Rows are appended in
// batches (one insertion per received block) and never rebuilt per spot.
#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QStringList>

namespace trafi {

class TraficTable;

struct SpotRow {
    QStringList cells;  // time, callsign, frequency, announcer, country, comment
    QColor colour = Qt::white;
    bool worked = false;
};

class SpotGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 6;
    static const QStringList &headerTitles();  // "HEURE", "INDICATIF", ...

    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    void appendRows(const QList<SpotRow> &rows);
    void setRows(const QList<SpotRow> &rows);
    void clear() { setRows({}); }
    const QList<SpotRow> &rows() const { return m_rows; }
    // The grid as text rows, header first (what is saved).
    QList<QStringList> textRows() const;

private:
    QList<SpotRow> m_rows;
};

// Worked before: the open logbook holds this callsign, written as received
// or with the slashed zero of typed callsigns. A look-up in the callsign
// index, never a scan. False when no logbook is open.
bool workedBefore(const TraficTable *table, const QString &call);

}  // namespace trafi
