#pragma once
// TToolForm, trafimig's window: the 9.5c to 9.6a conversion, the Paradox
// table conversion, the ADIF and text exports and the logbook checks, step
// by step with their questions.
#include "migrate/migration.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QFrame;

namespace trafi {

class DxccList;
class TraficSource;
class TraficTable;

// The one window of trafimig: three pages of steps, the step lights, the
// information panel shown during long steps, the error list and the grid of
// the tool's table. The conversions themselves are in migration.h.
class TToolForm : public QMainWindow {
    Q_OBJECT
public:
    enum class Light { Off, Done, Next };

    // startDir: the folder of Dxcc.dta and the first folder of the open dialogs.
    explicit TToolForm(const QString &startDir = QString(), QWidget *parent = nullptr);
    ~TToolForm() override;

    TraficTable &table() { return *m_table; }
    QStringList errorLines() const { return m_report.lines; }
    bool errorFlag() const { return m_report.errors; }
    Light light(int n) const { return m_lights[n]; }
    QString statusText() const;
    QString currentPath() const { return m_path; }
    void showPage(int page);

public slots:
    void LoadBtnClick();
    void ModifBtnClick();
    void CorrectBtnClick();
    void ImportBtnClick();
    void ZeroBtnClick();
    void ErrorBtnClick();
    void SaveBtnClick();
    void ImportAdifBtnClick();
    void ExportAdifBtnClick();
    void CSVBtnClick();
    void TXTBtnClick();
    void Info1BtnClick();
    void Info2BtnClick();
    void Info3BtnClick();

private:
    void buildPage1(QWidget *page);
    void buildPage2(QWidget *page);
    void buildPage3(QWidget *page);
    QWidget *lightRow(int n, const QString &text, QWidget *parent);
    void layStepPage(QWidget *page, std::initializer_list<QPushButton *> steps, const QStringList &lightTexts,
                     int firstLight);
    void setLight(int n, Light state);
    void setStatus(const QString &text);
    void showErrors();
    void addError(const QString &line);
    void clearErrors();
    bool loadDxcc();
    void showInfo(const QString &caption, const QString &text, int max);
    void setProgress(int value);
    void hideInfo();
    void correct(bool page1);
    void saveNewLogbook();
    void resetPage1();
    void textExport(bool csv);
    migrate::Progress progress();
    bool eventFilter(QObject *o, QEvent *e) override;

    std::unique_ptr<TraficTable> m_table;
    std::unique_ptr<DxccList> m_dxcc;
    TraficSource *m_source = nullptr;
    migrate::ErrorReport m_report;
    QString m_startDir;
    QString m_path;       // current file
    QString m_importedTfb; // page 2: the file written by the import
    Light m_lights[8] = {};
    QLabel *m_lightIcons[8] = {};
    QLabel *m_lightLabels[8] = {};

    QTabWidget *m_pages = nullptr;
    QTableView *m_grid = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QPushButton *m_saveBtn = nullptr;
    QFrame *m_infoPanel = nullptr;
    QLabel *m_infoCaption = nullptr;
    QLabel *m_infoLabel = nullptr;
    QProgressBar *m_infoProgress = nullptr;
    QPushButton *m_loadBtn = nullptr, *m_modifBtn = nullptr, *m_correctBtn = nullptr;
    QPushButton *m_importBtn = nullptr, *m_zeroBtn = nullptr, *m_errorBtn = nullptr;
};

// The folder whose Dxcc.dta trafimig reads: the current folder when it holds
// one, otherwise the program's folder.
QString MigrationStartDir();

} // namespace trafi
