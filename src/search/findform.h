#pragma once
// TFindForm, "Recherches, tris et impression": the search page (searches
// as filters on the logbook table, the print selection) and the print page
// (logbook, QSO list and QSL labels to the printer, the preview or PDF).
#include "search/findsearch.h"
#include "print/labelmodels.h"
#include "print/qslreports.h"

#include <QIdentityProxyModel>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableView;

namespace trafi {
class IShell;
class TraficTable;
}

namespace trafi::print {

class LabelSketch;

// Look of one column of the result grid.
struct FindColumnLook {
    int align = 1;        // 0 left, 1 centre, 2 right
    qint32 color = 0;     // stored colour value
    bool bold = true;
};
struct FindGridLook {
    qint32 titleBand = 0, titleFont = 0, alternate = 0;
    FindColumnLook cols[6];
};
// The defaults when nothing is stored, and the reading of the settings
// (throws SettingsError, the look read so far kept).
FindGridLook DefaultFindGridLook();
void ReadFindGridLook(const class trafi::Settings &s, FindGridLook &look);

// The six first fields of the data source with the grid's look.
class FindGridModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit FindGridModel(QObject *parent = nullptr);
    void setLook(const FindGridLook &look);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    FindGridLook m_look;
};

class TFindForm : public QWidget {
    Q_OBJECT
public:
    TFindForm(TraficTable &table, QAbstractItemModel *source, IShell *shell = nullptr,
              QWidget *parent = nullptr);
    ~TFindForm() override;

    // Page one.
    void FindRadioGroupClick(int kind);
    void FindBtnClick();
    void ZeroBtnClick();
    void AddBtnClick();
    void AddAllBtnClick();
    void PrintListClick(int line);
    void RemoveBtnClick();
    void EmptyBtnClick();
    void MarkBtnClick();
    void DmkBtnClick();
    void QslBtnClick();
    void PrintBtnClick();

    // Page two.
    void ReportTypeClick(int type);
    void DonneesGroupClick(int choice);
    void LabelModelsClick(int item);
    void AdjustBtnClick();
    void SaveConfigPersoClick();
    void LoadDefaultConfig();
    void PreVisuBtnClick();
    // Prints to the default printer, or to a PDF file when pdfPath is set.
    void QRPrintBtnClick(const QString &pdfPath = QString());
    void PDFBtnClick();

    // The report the print page's choices ask for (labels: with the
    // adjustment fields as they stand).
    std::unique_ptr<Document> BuildReport();
    LabelAdjust currentAdjust() const;
    QString stationCall() const { return m_call; }

    const PrintSelection &selection() const { return m_sel; }
    QTableView *grid() const { return m_grid; }
    QTabWidget *pages() const { return m_pages; }
    LabelSketch *sketch() const { return m_sketch; }
    // Adds the selected grid rows (the drop of a drag from the grid).
    void dropRows() { AddBtnClick(); }
    // Text of the drag that the grid starts (up to the first 9 rows).
    QString dragText() const;

    void CloseTheWindow();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSearchPage(QWidget *page);
    void buildPrintPage(QWidget *page);
    void readSettings();
    void setInfo(const QString &text);
    void showCounters(const QString &panel8Tail);
    void selectionChanged(bool removal);
    void setDataChoice(int choice);
    void updateFindBtn();
    void followCurrent();
    void showDetails(int entry);
    void refreshPrintList();
    void redrawSketch();
    void addPersonalItem();
    QList<int> selectedRows() const;

    TraficTable &m_table;
    IShell *m_shell;
    PrintSelection m_sel;
    QString m_call;
    bool m_closed = false;
    int m_kind = Indicatif;
    bool m_adjusting = false;
    QPoint m_dragStart;
    bool m_rightDown = false;

    QTabWidget *m_pages = nullptr;
    // page one
    QTableView *m_grid = nullptr;
    FindGridModel *m_model = nullptr;
    QButtonGroup *m_kinds = nullptr;
    QLabel *m_prompt = nullptr;
    QLabel *m_prompt2 = nullptr;
    QLineEdit *m_text = nullptr;
    QDateEdit *m_date = nullptr;
    QComboBox *m_band = nullptr;
    QComboBox *m_mode = nullptr;
    QLineEdit *m_num1 = nullptr;
    QLineEdit *m_num2 = nullptr;
    QPushButton *m_findBtn = nullptr, *m_zeroBtn = nullptr, *m_addBtn = nullptr,
                *m_addAllBtn = nullptr, *m_removeBtn = nullptr, *m_emptyBtn = nullptr,
                *m_markBtn = nullptr, *m_dmkBtn = nullptr, *m_qslBtn = nullptr, *m_printBtn = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_label29 = nullptr;
    QLabel *m_info = nullptr;
    QLabel *m_details[12] = {};
    QLabel *m_flags[4] = {};
    // page two
    QButtonGroup *m_reportType = nullptr;
    QGroupBox *m_donnees = nullptr;
    QButtonGroup *m_donneesGroup = nullptr;
    QGroupBox *m_pmm = nullptr;
    QButtonGroup *m_pmmGroup = nullptr;
    QGroupBox *m_models = nullptr;
    QButtonGroup *m_modelGroup = nullptr;
    QAbstractButton *m_persoItem = nullptr;
    QGroupBox *m_adjust = nullptr;
    QDoubleSpinBox *m_hlb = nullptr, *m_mgh = nullptr, *m_mgg = nullptr, *m_esp = nullptr,
                   *m_col = nullptr;
    QPushButton *m_adjustBtn = nullptr, *m_cfgPersoBtn = nullptr, *m_defaultCfgBtn = nullptr,
                *m_preVisuBtn = nullptr, *m_qrPrintBtn = nullptr, *m_pdfBtn = nullptr;
    QLabel *m_printInfo = nullptr;
    QLabel *m_panel8 = nullptr;
    LabelSketch *m_sketch = nullptr;
};

} // namespace trafi::print
