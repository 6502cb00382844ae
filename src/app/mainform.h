#pragma once
// TMAIN, the main window of trafilog: the multiple-document area, the menus,
// tool bar and status bar, the child windows it opens and closes, and the
// start-up and exit steps.
#include "ui/childwindows.h"
#include "ui/shellstate.h"
#include "ui/shellregistry.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QSize>

class QDateTime;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class QSystemTrayIcon;

class QPrintDialog;

namespace trafi {

class TStatusPanel;

// Main multiple-document window of trafilog.
// Tiles for n windows inside area, a grid as square as possible; each tile
// at least its window's minimum size, and never outside the area.
QList<QRect> TileRects(const QRect &area, const QList<QSize> &minimum);

class TMAIN : public QMainWindow, public IShell {
    Q_OBJECT
public:
    explicit TMAIN(QWidget *parent = nullptr);
    ~TMAIN() override;

    // IShell
    QWidget *mainWidget() override { return this; }
    QMdiArea *mdiArea() override { return m_mdi; }
    QAction *action(const QString &name) const override;
    QMenu *recentFilesMenu() const override { return m_mruMenu; }
    QMenu *programsMenu() const override { return m_progMenu; }
    void FichierOuvert(bool open) override;
    quint16 openWindows() const override { return State().OpenWindows; }
    QWidget *childWindow(ChildWindow kind) const override;
    QWidget *openChildWindow(ChildWindow kind, const WindowRequest &request = {}) override;
    void runCommand(const QString &handler) override;
    void setStatusText(int panel, const QString &text) override;
    QString statusText(int panel) const override;

    // Start-up steps run by the first showing. False: the program must end
    // (its message has been shown).
    bool InitApplication();
    bool startupFailed() const { return m_startupFailed; }
    bool fileOpen() const { return m_fileOpen; }
    QTimer *launchTimer() const { return m_timer; }
    // Automatic save, checked every 5 seconds while an entry dialog's clock
    // runs; true when it saved.
    bool autoSaveTick(const QDateTime &now);
    QList<QAction *> allActions() const { return m_actions; }
    // The "Fe&nêtres" menu's list of the open windows, made afresh.
    void ListOpenWindows();
    QList<QAction *> windowListItems() const { return m_windowItems; }
    // The user's programs: the "&Programmes" menu after its fixed items.
    QList<QAction *> userPrograms() const;
    void addUserProgram(const QString &caption, const QString &path);

public slots:
    // Command handlers.
    void SaisiClick();
    void ChercherQSO();
    void TransfereDatas();
    void HelpButtonClick();
    void WinCascadeClick();
    void WinTuileClick();
    void OptionsClick();
    void QuitClick();
    void PrinterSetup();
    void ShowDayTip();
    void AboutProgMenuClick();
    void AboutMeMenuClick();
    void AjouterPrgClick();
    void SuppPrgClick();
    // The message of the child windows.
    void MainMessage(int code, qint64 value);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

    // Places a dialog of the main window at the middle of it.
    void centreOnMain(QWidget *dialog);

private:
    void createActions();
    void applyStartRules();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void readStationAndDefaults();
    void askStationCallsign();
    void updateTitle();
    void placeMainWindow();
    void buildUserPrograms();
    void LanceProgramme();
    bool CloseTrafilog();
    void closeChild(quint16 bit);
    void forgetChild(quint16 bit);
    void setBit(quint16 bit, bool on);
    void enable(const char *name, bool on);
    void showSettingsError(bool write);
    void commandMissing();
    void connectCommand(const char *action, void (TMAIN::*slot)());
    void connectHook(const char *action, const QString &handler);
    void connectWindow(const char *action, ChildWindow kind);
    bool logbookModified() const;
    bool allowed(const QString &action) const;
    bool tableOpen() const;

    QMdiArea *m_mdi = nullptr;
    QObject *m_actionManager = nullptr;
    QList<QAction *> m_actions;
    QMenu *m_mruMenu = nullptr;
    QMenu *m_progMenu = nullptr;
    QMenu *m_winMenu = nullptr;
    QList<QAction *> m_windowItems;
    QAction *m_showSaisie = nullptr;
    QToolBar *m_toolBar = nullptr;
    QToolButton *m_gridButton = nullptr;
    TStatusPanel *m_panels[5] = {};
    QTimer *m_timer = nullptr;
    QTimer *m_autoSave = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QHash<quint16, QPointer<QWidget>> m_children;
    QPointer<QWidget> m_smallSaisie;
    QString m_helpFile;
    bool m_initDone = false;
    bool m_startupFailed = false;
    bool m_fileOpen = false;
    bool m_closing = false;
};

// The printer set-up dialog of "Configuration de l'impression" (not shown).
QPrintDialog *CreatePrinterSetupDialog(QWidget *parent);

} // namespace trafi
