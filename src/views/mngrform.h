#pragma once
// TMNGRForm, "Gestion manuelle des QSL" (the QSL manager): one callsign's
// QSOs, their QSL summary by band and mode, their QSL marks set by hand.
#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabBar;
class QTableWidget;
class QTabWidget;

namespace trafi {

class IShell;
class TraficTable;

// "Gestion manuelle des QSL": one callsign, its QSOs one tab each, the QSL
// summary by band and mode, and the marking of the selected QSO.
class TMNGRForm : public QWidget {
    Q_OBJECT
public:
    explicit TMNGRForm(TraficTable &table, QWidget *parent = nullptr);
    ~TMNGRForm() override;

    void IndicEditChange();
    void EraseBtnClick();
    void TabSetChange(int index);
    void MarkBtnClick();
    void MarkQSLBtnClick();

    QTableWidget *summary() const { return m_grid; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void clearStation();
    void clearSummary();
    void setHeaders();
    void showQso(int row);

    TraficTable &m_table;
    bool m_closed = false;
    QLineEdit *m_indic;
    QPushButton *m_erase, *m_mark, *m_exit, *m_markQsl;
    QStatusBar *m_info;
    QLabel *m_infoText;
    QTabWidget *m_pages;
    QLabel *m_stn, *m_dja, *m_qsl, *m_elec, *m_nfo;
    QLabel *m_dte, *m_hre, *m_bde, *m_mde, *m_rpt;
    QTabBar *m_tabs;
    QTableWidget *m_grid;
    QGroupBox *m_markPanel;
    QButtonGroup *m_qslGroup;
};

} // namespace trafi
