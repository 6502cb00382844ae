#pragma once
// TDPForm, "Bilan des diplômes courants": the IOTA, WAS, DDFM, DIFM and WAZ
// summaries, the four views of the award list, their printouts and maps.
#include "awards/awardlist.h"

#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace trafi {

class TraficTable;
class TDiploForm;
class TRulesForm;

class TDPForm : public QWidget {
    Q_OBJECT
public:
    explicit TDPForm(TraficTable &table, QWidget *parent = nullptr);
    ~TDPForm() override;

    QTableWidget *grid() const { return m_grid; }
    const AwardResult &result() const { return m_result; }
    AwardView view() const;

    void IOTABtnClick() { runSummary(AwardKind::Iota); }
    void WASBtnClick() { runSummary(AwardKind::Was); }
    void DDFMBtnClick() { runSummary(AwardKind::Ddfm); }
    void DIFMBtnClick() { runSummary(AwardKind::Difm); }
    void WAZBtnClick() { runSummary(AwardKind::Waz); }
    void InfoClick(AwardKind kind);
    void DiploGroupClick(int view);
    // preview: "&Prévisualisation" rather than "&Impression".
    void PrintBtnClick(bool preview);
    // "Format P&DF": the view (or the application) written to a PDF file.
    void PDFBtnClick();
    void MAPBtnClick();
    // The award-type dialog, made on first use.
    TDiploForm *diploForm();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void runSummary(AwardKind kind);
    bool loadReferences(AwardKind kind, QStringList *lines);
    void startSearch();
    void cancelled();
    void showRows(const QStringList &headers, const QList<QStringList> &rows);
    void finishSummary(AwardKind kind);
    void setPrinting(bool print, bool preview);
    void progress(int done, int total);

    TraficTable &m_table;
    AwardResult m_result;
    QTableWidget *m_grid;
    QGroupBox *m_diploBox;
    QButtonGroup *m_diploGroup;
    QPushButton *m_printBtn, *m_previewBtn, *m_pdfBtn, *m_mapBtn;
    QLabel *m_noLabel;
    QLabel *m_infoBar;
    QProgressBar *m_bar;
    QPointer<TDiploForm> m_diplo;
    QPointer<TRulesForm> m_rules;
    QPointer<QWidget> m_map;
    bool m_closed = false;
};

} // namespace trafi
