#pragma once
// TChartForm, "Graphique du trafic par bande ou par mode": the QSO counts of
// the logbook as bars, by band or by mode family, with the exact count of a
// bar as a hint while the mouse rests on it.
#include "awards/chartcounts.h"

#include <QWidget>

class QBarSeries;
class QButtonGroup;
class QChart;
class QChartView;

namespace trafi {

class TChartForm : public QWidget {
    Q_OBJECT
public:
    explicit TChartForm(const ChartCounts &counts, QWidget *parent = nullptr);

    // 0 "Bande", 1 "Mode": empties the series and adds that view's bars.
    void showBars(int byMode);
    QChart *chart() const;
    QBarSeries *series() const { return m_series; }
    // The hint shown now ("" when the pointer is on no bar).
    QString currentHint() const { return m_hint; }
    const ChartCounts &counts() const { return m_counts; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void barHovered(bool on, const QString &hint);
    QWidget *frame();

    ChartCounts m_counts;
    QChartView *m_view;
    QBarSeries *m_series = nullptr;
    QButtonGroup *m_group;
    QString m_hint;
    bool m_closed = false;
    bool m_placed = false;
};

} // namespace trafi
