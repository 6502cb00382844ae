#pragma once
// TDXForm, "Bilan du DXCC": runs the four DXCC summaries over the open
// logbook, lists one QSO per country, shows the QSO under the cursor, prints
// the contacted/confirmed list or writes it as PDF, shows the rule texts.
#include "awards/dxccsummary.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace trafi {

class DxccList;
class TraficTable;
class TRulesForm;

class TDXForm : public QWidget {
    Q_OBJECT
public:
    TDXForm(TraficTable &table, const DxccList &list, QWidget *parent = nullptr);
    ~TDXForm() override;

    QTableWidget *grid() const { return m_grid; }
    const DxccSummary &summary() const { return m_summary; }

    void BilanBtnClick();
    void BandBtnClick();
    void eQSLBtnClick();
    void BilanLotwBtnClick();
    void PrintBtnClick();
    void PDFBtnClick();
    void DXCCRulesBtnClick();
    void LOTWBtnClick();
    // Selecting data row r (from 1) shows its QSO in the details panel.
    void BilanGridSelectCell(int row);
    // Runs a summary without asking (the buttons ask first).
    void runSummary(DxccSummaryKind kind, int choice = 0);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    bool ask(const QString &instruction, const QString &content);
    void resetGrid(const QString &column3);
    void fillGrid();
    void applyColours();
    void setButtons(bool bilan, bool band, bool eqsl, bool lotw);
    QString fileName() const;

    TraficTable &m_table;
    const DxccList &m_list;
    DxccSummary m_summary;
    QTableWidget *m_grid;
    QPushButton *m_bilanBtn, *m_bandBtn, *m_eqslBtn, *m_lotwBtn, *m_printBtn, *m_pdfBtn;
    QLabel *m_info;
    QLabel *m_call;
    QLabel *m_fields[9];
    QProgressBar *m_bar;
    QPointer<TRulesForm> m_rules;
    QColor m_titleBand, m_titleFont, m_alternate;
    bool m_closed = false;
};

} // namespace trafi
