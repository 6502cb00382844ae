#pragma once
// TBilanForm, "Bilan du trafic HF par bande": the HF traffic summary as a
// detail grid (one five-row block per country) and a recapitulation grid.
#include "awards/hfsummary.h"

#include <QWidget>

class QTableWidget;

namespace trafi {

class IShell;

class TBilanForm : public QWidget {
    Q_OBJECT
public:
    explicit TBilanForm(const HfSummary &summary, QWidget *parent = nullptr);

    QTableWidget *detailGrid() const { return m_detail; }
    QTableWidget *recapGrid() const { return m_recap; }
    const HfSummary &summary() const { return m_summary; }
    // Right click on the detail grid: asks, then prints through the grid
    // print settings dialog.
    void askAndPrint();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void buildDetail();
    void buildRecap();

    HfSummary m_summary;
    QTableWidget *m_detail;
    QTableWidget *m_recap;
    bool m_closed = false;
};

// The main window's "Bilan du trafic HF": asks, counts with the progress
// window, and returns the summary window (nullptr when the user said no).
QWidget *RunHfTrafficSummary(QWidget *parent, QWidget *dialogParent);

} // namespace trafi
