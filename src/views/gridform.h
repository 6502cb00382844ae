#pragma once
// TGridForm, the logbook grid: the open logbook as a table in the chosen
// order and columns, its search, its menu and the selection dialog.
#include <QDialog>
#include <QIdentityProxyModel>
#include <QList>
#include <QWidget>
#include <functional>
#include <vector>

#include "views/colrec.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace trafi {

class IShell;
class TraficTable;

// What the grid shows on top of the data source: titles, colours, fonts and
// alignments of the 21 columns. Fields the grid never shows stay hidden.
class GridStyleModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit GridStyleModel(QObject *parent = nullptr);
    void setLook(const TColRecs &cols, const TGridStyle &style);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Benchmarks: every row whose cells are asked for is reported.
    std::function<void(int row)> rowProbe;

private:
    TColRecs m_cols;
    TGridStyle m_style;
    QFont m_fonts[2];
};

// The logbook as a grid ("MAINGrid"), one row per QSO in the table's order.
class TGridForm : public QWidget {
    Q_OBJECT
public:
    TGridForm(TraficTable &table, QAbstractItemModel *source, IShell *shell = nullptr,
              QWidget *parent = nullptr);
    ~TGridForm() override;

    QTableView *grid() const { return m_grid; }
    GridStyleModel *styleModel() const { return m_style; }
    // Logical section of the view showing grid column n.
    static int sectionOf(int n);

    // Reads every "Divers" key of the grid and applies it (each activation).
    void applySettings();
    // The look currently applied.
    const TColRecs &columns() const { return m_cols; }
    const TGridStyle &look() const { return m_look; }

    // Sorts on the column's order; a second click on the same title sorts
    // the other way. The title shows the order with its arrow.
    void TitleClick(int column);
    // Grid column whose order is current (-1: none of them) and its direction.
    int sortColumn() const;
    void showFindPanel();  // Ctrl+F and the main window's quick search
    void FindBtnClick();
    void RAZBtnClick();
    void CloseBtnClick();

    void VoirlaselectionClick();
    void DeselectionnerClick();
    void MarquerClick();
    void QSLRecClick();
    void QSLEnvClick();
    void eQSLRecClick();
    void SupprimerClick();
    void Configuration1Click();
    void AnnulerletriClick();
    void openBrowser();

    // Data rows of the selected records, in the order they were selected.
    QList<int> selectedRecords() const;
    // Selects these data rows (those the current order shows; the rest is
    // unselected) and moves to the first of them in the grid's order.
    // Returns how many are selected.
    int selectRecords(const std::vector<int> &rows);
    // Data row of the last search hit, -1 when none.
    int lastHit() const { return m_lastHit; }

signals:
    // A row was pressed while the European map is open: the station to mark.
    void locatorSelected(const QString &locator, const QString &callsign);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyLook();
    void followTable();
    void updateSortIndicator();
    void setFlagOnSelection(int field, const QString &question, const QString &done);
    void writeColumnSettings();
    void resetFindPanel();

    TraficTable &m_table;
    IShell *m_shell;
    QTableView *m_grid = nullptr;
    GridStyleModel *m_style = nullptr;
    TColRecs m_cols;
    TGridStyle m_look;
    bool m_syncing = false;
    bool m_closed = false;
    bool m_activationHooked = false;
    void showFoundRow(int pos);
    int m_lastHit = -1;
    bool m_restartSearch = false; // the last search reached the end

    QGroupBox *m_findPanel = nullptr;
    QLineEdit *m_callEdit = nullptr;
    QPushButton *m_findBtn = nullptr;
    QPushButton *m_razBtn = nullptr;
    QButtonGroup *m_dir = nullptr;
    QCheckBox *m_infoCheck = nullptr;
    QCheckBox *m_majMinCheck = nullptr;
    QMenu *m_menu = nullptr;
};

// Small list of the selected QSOs ("Voir la sélection").
class TSelectForm : public QDialog {
    Q_OBJECT
public:
    TSelectForm(const QStringList &lines, QWidget *parent = nullptr);
};

} // namespace trafi
