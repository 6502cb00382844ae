/*
 * Implements the main window: construction, start-up, child window bookkeeping, logbook open/close
 * state, exit and the commands handled directly here. Child windows live in m_children keyed by
 * their ChildWindow bit, and the same bit is kept in State().OpenWindows through setBit. Windows
 * report their closing through MainMessenger with a close code; MainMessage then drops the entry
 * and re-enables commands with allowed(). runCommand resolves named handlers in ShellRegistry
 * first and falls back to a few built-in cases. InitApplication runs once from the first showEvent
 * and must succeed before closing asks for confirmation; CloseTrafilog saves the window placement
 * and releases the map library and the DXCC list.
 */
#include "app/mainform.h"
#include "support/numtext.h"
#include "app/mainform_p.h"

#include "app/authorform.h"
#include "app/helpform.h"
#include "ui/interaction.h"
#include "ui/maplib.h"
#include "app/programforms.h"
#include "ui/settings.h"
#include "app/setupform.h"
#include "app/splashform.h"
#include "app/tipform.h"
#include "app/logbookcommands.h"
#include "app/openlogbook.h"
#include "app/sharedlogcommands.h"
#include "entry/entryform.h"
#include "ui/printer.h"
#include "dxcc/dxcclist.h"
#include "geo/locator.h"
#include "logbook/datamodule.h"
#include "ui/taskdialog.h"
#include "ui/childwindows.h"
#include "ui/mainmessage.h"
#include "ui/placement.h"
#include "ui/defaults.h"
#include "ui/shellstate.h"
#include "ui/shellregistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>


namespace trafi {

namespace {
// Settings section names and a warning title used throughout this file.
const QString kDivers = QStringLiteral("Divers");
const QString kStation = QStringLiteral("Station");
const QString kAttention = QStringLiteral("Attention !");
} // namespace

// The creation order matters: the actions must exist before the menus, tool bar and start rules
// look them up by name.
TMAIN::TMAIN(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MAIN"));
    setWindowTitle(ProgramTitle());
    setWindowIcon(glyphIcon(QColor(0, 90, 170), QStringLiteral("T")));
    // The MDI area is the central widget; every child window that is not a dialog becomes a
    // sub-window of it.
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIArea"));
    m_mdi->setBackground(QColor(96, 118, 140));
    setCentralWidget(m_mdi);

    createActions();
    createMenus();
    createToolBar();
    createStatusBar();

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer"));
    // m_timer is a one-shot that InitApplication reconnects to open a logbook one second after
    // start-up.
    m_timer->setSingleShot(true);
    m_autoSave = new QTimer(this);
    m_autoSave->setObjectName(QStringLiteral("AutoSaveClock"));
    // Every five seconds autoSaveTick decides whether an automatic save is due.
    m_autoSave->setInterval(5000);
    connect(m_autoSave, &QTimer::timeout, this, [this] { autoSaveTick(QDateTime::currentDateTime()); });
    m_autoSave->start();

    // All child window reports, including the close codes, arrive through this one connection.
    connect(MainMessenger::instance(), &MainMessenger::message, this, &TMAIN::MainMessage);
    if (TDM *dm = TDM::instance())
        connect(dm, &TDM::logbookModifiedChanged, this, [this](bool on) {
            // Only turning the flag on enables Save here, and only with a logbook open; turning it
            // off leaves the action as it is.
            if (on && m_fileOpen)
                enable("ActionSave", true);
        });

    // Runs last so the initial state overrides anything the steps above enabled.
    applyStartRules();
}

// Clearing OpenWindows makes the destroyed handlers set up in openChildWindow skip MainMessage,
// since they only report while their bit is still set.
TMAIN::~TMAIN()
{
    // Child windows go with the area; they must not report to a dying window.
    disconnect(MainMessenger::instance(), nullptr, this, nullptr);
    // Entries are QPointers, so windows already deleted are skipped.
    for (const QPointer<QWidget> &w : std::as_const(m_children))
        if (w)
            w->disconnect(this);
    m_children.clear();
    State().OpenWindows = 0;
}

// Watches the grid tool button and every child frame; all events still go on to the base class.
bool TMAIN::eventFilter(QObject *o, QEvent *e)
{
    // The update is deferred until the current event has been handled, so panel 0 ends up with the
    // grid text.
    if (o == m_gridButton && (e->type() == QEvent::Enter || e->type() == QEvent::HoverEnter))
        QTimer::singleShot(0, this, [this] { setStatusText(0, kGridStatusText); });
    // Close events of the child frames store the frame's placement before the window goes.
    if (e->type() == QEvent::Close) {
        // A child window closing stores its placement.
        for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
            if (it.value() != o)
                continue;
            const ChildWindowInfo *info = ChildWindowByBit(it.key());
            Placement p = info ? info->placement : Placement{};
            // The minimal entry window shares the Saisie bit with the full one; its separate
            // placement is chosen by comparing the frame with m_smallSaisie.
            if (it.key() == quint16(ChildWindow::Saisie) && m_smallSaisie == o)
                p = SaisiePlacement(true);
            // A settings failure while storing is shown as a write error and does not stop the
            // close.
            try {
                Settings s;
                StorePlacement(static_cast<QWidget *>(o), p, s);
            } catch (const SettingsError &) {
                showSettingsError(true);
            }
            // A frame is registered under one bit only, so the search ends at the first match.
            break;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

void TMAIN::showSettingsError(bool write)
{
    UI().warning(this, SettingsErrorTitle, write ? SettingsWriteErrorText : SettingsReadErrorText);
}

// Shared answer for a command that neither a registered handler nor the fallbacks below handle.
void TMAIN::commandMissing()
{
    UI().information(this, QStringLiteral("Information"),
                     QStringLiteral("Cette fonction n'est pas disponible dans cette version."));
}

// A handler registered under the name always wins. Otherwise only the names below have a built-in
// behaviour; any other name shows the "not available" message.
void TMAIN::runCommand(const QString &handler)
{
    // The handler receives this window, so it can call back into it.
    if (CommandHandler f = ShellRegistry::command(handler)) {
        f(*this);
        return;
    }
    // What the shell does itself when no subsystem took the command over.
    if (handler == QLatin1String("SaisiClick"))
        SaisiClick();
    else if (handler == QLatin1String("CloseTheFile") || handler == QLatin1String("CloseFileClick"))
        TdmCloseLogbook(), FichierOuvert(false);
    else if (handler == QLatin1String("OpenLaunchFile")) {
        // Opens the first command-line argument, and marks the logbook open only if the open
        // succeeded.
        if (!State().Arguments.isEmpty() && TdmOpenLogbook(State().Arguments.first()))
            FichierOuvert(true);
    } else if (handler == QLatin1String("OpenPreviousFile") || handler == QLatin1String("BuildMRU")
               || handler == QLatin1String("PendingSort") || handler == QLatin1String("UpdateCheck"))
        ; // nothing to do without the logbook life
    else
        commandMissing();
}

// ---- child windows ---------------------------------------------------------

QWidget *TMAIN::childWindow(ChildWindow kind) const
{
    // Returns the registered frame (the sub-window for area windows) or null when the kind is not
    // open.
    return m_children.value(quint16(kind));
}

// Sets or clears one bit of the shared open-window mask and keeps m_showSaisie in step with the
// entry window's bit.
void TMAIN::setBit(quint16 bit, bool on)
{
    quint16 &w = State().OpenWindows;
    // For example a mask of 5 (bits 1 and 4) with bit 4 cleared becomes 1; setting bit 2 makes it
    // 7.
    w = on ? quint16(w | bit) : quint16(w & ~bit);
    if (m_showSaisie)
        m_showSaisie->setEnabled(w & quint16(ChildWindow::Saisie));
}

// Opens a child window of the given kind, or brings forward the one already open. It returns the
// inner widget made by the factory, or null when there is no factory or it made nothing.
QWidget *TMAIN::openChildWindow(ChildWindow kind, const WindowRequest &request)
{
    const quint16 bit = quint16(kind);
    // One window per kind: an existing one is restored if minimized, activated and returned
    // without using the request.
    if (QWidget *open = m_children.value(bit)) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(open)) {
            if (sub->isMinimized())
                sub->showNormal();
            m_mdi->setActiveSubWindow(sub);
        }
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    // Only the entry window with the argument "minimal" uses the small factory; every other
    // argument opens the full one.
    const bool minimal = kind == ChildWindow::Saisie && request.argument.toString() == QLatin1String("minimal");
    WindowFactory factory = minimal ? ShellRegistry::smallSaisie() : ShellRegistry::window(kind);
    // No factory registered for the kind: report and give up before any bookkeeping, so no bit is
    // set.
    if (!factory) {
        commandMissing();
        return nullptr;
    }
    // The request is copied so the shell and the MDI area can be filled in without changing the
    // caller's request.
    WindowRequest r = request;
    r.shell = this;
    r.parent = m_mdi;
    QWidget *w = factory(r);
    if (!w)
        return nullptr;
    const ChildWindowInfo *info = ChildWindowByBit(bit);
    // The two entry windows have placements of their own; every other kind uses the default from
    // its window information.
    Placement p = minimal ? SaisiePlacement(true)
                  : kind == ChildWindow::Saisie ? SaisiePlacement(false)
                                                : info->placement;
    // For example with a 1000x600 viewport and a default of 800x400, the grid's default becomes
    // 1000x600 at 0,0; a larger default is kept.
    if (kind == ChildWindow::Grid) {
        // Nothing stored yet: the grid fills the area so the logbook shows.
        const QSize area = m_mdi->viewport()->size();
        p.defLeft = p.defTop = 0;
        p.defWidth = qMax(p.defWidth, area.width());
        p.defHeight = qMax(p.defHeight, area.height());
    }

    QWidget *frame = w;
    // Dialogs and windows made as such stay top-level; the others live in the area.
    const bool topLevel = qobject_cast<QDialog *>(w) || (w->parentWidget() && w->isWindow());
    // Area windows get a sub-window that deletes itself on close, so closing the frame destroys
    // the window too.
    if (!topLevel) {
        QMdiSubWindow *sub = m_mdi->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setObjectName(w->objectName() + QStringLiteral("Frame"));
        // A window that closes itself takes its frame along.
        connect(w, &QObject::destroyed, sub, [sub] { sub->close(); });
        // From here on the frame, not the inner widget, is what gets placed, stored and watched.
        frame = sub;
    }
    // A settings read failure leaves the frame where the factory put it and shows the error.
    try {
        Settings s;
        RestorePlacement(frame, p, s);
    } catch (const SettingsError &) {
        showSettingsError(false);
    }
    // A place stored on a larger screen or after a bad tiling comes back into view.
    if (!topLevel && m_mdi->isVisible() && !m_mdi->viewport()->rect().isEmpty()) {
        // For example with an area of 1000x600 and a stored rect at (900,500) sized 400x300, the
        // size fits, the left is held to 600 and the top to 300.
        const QRect area = m_mdi->viewport()->rect();
        QRect g = frame->geometry();
        g.setSize(g.size().boundedTo(area.size()));
        g.moveLeft(qBound(area.left(), g.left(), area.right() - g.width() + 1));
        g.moveTop(qBound(area.top(), g.top(), area.bottom() - g.height() + 1));
        frame->setGeometry(g);
    }
    // The frame is what m_children holds, so childWindow returns the sub-window for area windows.
    m_children.insert(bit, frame);
    if (minimal)
        m_smallSaisie = frame;
    // The filter lets eventFilter store the placement when this frame gets its close event.
    frame->installEventFilter(this);
    // Whatever way the window goes, its bit goes with it.
    connect(frame, &QObject::destroyed, this, [this, bit, code = info->closeCode] {
        // The bit test skips the report when the window already sent its close code, so
        // MainMessage handles each close once.
        if (State().OpenWindows & bit)
            MainMessage(code, 0);
    });
    // The bit is set only after the window is registered, which also enables m_showSaisie for the
    // entry window.
    setBit(bit, true);
    // The reference windows stay in the menu: choosing one again brings it forward.
    static const QStringList bringForward = {QStringLiteral("ActionContrees"), QStringLiteral("ActionHours"),
                                             QStringLiteral("ActionLocators"), QStringLiteral("ActionRelais"),
                                             QStringLiteral("ActionPropag")};
    // Every command listed for the window except the five reference commands is turned off;
    // choosing a reference command again takes the early return above and brings its window
    // forward.
    if (info)
        for (const QString &a : info->actions)
            if (!bringForward.contains(a))
                enable(a.toLatin1().constData(), false);
    // The quick search needs both a logbook and the grid.
    if (kind == ChildWindow::Grid)
        enable("ActionFastSearch", m_fileOpen);
    frame->show();
    w->show();
    return w;
}

// Undoes the registration made by openChildWindow without closing anything; MainMessage calls it
// on a close code.
void TMAIN::forgetChild(quint16 bit)
{
    if (QWidget *w = m_children.take(bit))
        w->removeEventFilter(this);
    // Both entry forms use the Saisie bit, so forgetting it always clears the minimal form's
    // pointer too.
    if (bit == quint16(ChildWindow::Saisie))
        m_smallSaisie = nullptr;
    setBit(bit, false);
}

// Closes the window of a bit and makes sure its bookkeeping goes even if the window does not
// report.
void TMAIN::closeChild(quint16 bit)
{
    // A QPointer, because close() may delete the window at once.
    QPointer<QWidget> w = m_children.value(bit);
    if (w)
        w->close();
    // A window that refused to close or forgot its code is forgotten anyway.
    if (State().OpenWindows & bit)
        MainMessage(ChildWindowByBit(bit)->closeCode, 0);
}

// Codes 1000 to 1170 are window messages, mostly close codes; the others carry logbook events with
// value as their number.
void TMAIN::MainMessage(int code, qint64 value)
{
    if (code >= 1000 && code <= 1170) {
        // The European locator window sets its bit itself and has no m_children entry; only its
        // command is turned off.
        if (code == MainCode::EuroLocOpened) {
            setBit(quint16(ChildWindow::EuroLoc), true);
            enable("ActionEuroLoc", false);
            return;
        }
        if (code == MainCode::CloseWorldMap)
            return; // the world map has no bit; nothing here holds it
        const ChildWindowInfo *info = ChildWindowByCloseCode(code);
        if (!info)
            return;
        const quint16 bit = quint16(info->kind);
        // Forget the window, then let the rules decide which of its commands come back, so a File
        // command stays off with no logbook.
        forgetChild(bit);
        for (const QString &a : info->actions)
            enable(a.toLatin1().constData(), allowed(a));
        // Closing the grid also closes the logbook while a table is open, except during
        // FichierOuvert's own sweep, where m_closing is set and this would recurse.
        if (code == MainCode::CloseGrid) {
            enable("ActionFastSearch", false);
            if (tableOpen() && !m_closing)
                runCommand(QStringLiteral("CloseFileClick"));
        } else if (code == MainCode::CloseBrowser) {
            // The command is run only when registered; runCommand's fallback would otherwise just
            // do nothing.
            if (ShellRegistry::command(QStringLiteral("PendingSort")))
                runCommand(QStringLiteral("PendingSort"));
        }
        return;
    }
    switch (code) {
    case MainCode::RecordCount:
        // value is the record count; panel 2 gets its text form.
        setStatusText(2, countText(value, u"Contact", u"Contacts"));
        // A shared logbook has nothing to save: its changes are on the server.
        enable("ActionSave", !SharedLogbookOpen());
        enable("ActionSaveAs", !SharedLogbookOpen());
        break;
    // The browser was opened from the grid, so the menu command that opens it goes off.
    case MainCode::BrowserFromGrid:
        enable("ActionModif", false);
        break;
    case MainCode::Changed:
        enable("ActionSave", !SharedLogbookOpen());
        enable("ActionSaveAs", !SharedLogbookOpen());
        break;
    case MainCode::SaveNow:
        runCommand(QStringLiteral("EnregistreCeFichier"));
        break;
    default:
        break;
    }
}

// Returns true only when it ran a save: an entry window must be open with its clock running, and
// AutoSaveDue must say the time has come.
bool TMAIN::autoSaveTick(const QDateTime &now)
{
    // No entry dialog whose clock runs, no automatic save.
    QWidget *w = childWindow(ChildWindow::Saisie);
    // The registered Saisie entry may be the form itself or the sub-window that holds it, hence
    // the search among its children.
    auto *entry = w ? qobject_cast<TEntryForm *>(w) : nullptr;
    if (w && !entry)
        entry = w->findChild<TEntryForm *>();
    if (!entry || !entry->clockRunning() || !AutoSaveDue(now))
        return false;
    runCommand(QStringLiteral("EnregistreCeFichier"));
    return true;
}

// Switches the shell between logbook open and no logbook: status panels, child windows, the
// current file names and the enabled state of every logbook command.
void TMAIN::FichierOuvert(bool open)
{
    ShellState &st = State();
    // Panel 1 shows the current name in lower case; a shared logbook replaces it below with its
    // own status text.
    if (open) {
        setStatusText(1, st.CurrentName.toLower());
        setStatusText(2, countText(TdmRecordCount(), u"Contact", u"Contacts"));
    } else {
        // Set while the logbook's windows close, so the grid's close code does not start another
        // CloseFileClick.
        m_closing = true;
        // Only the windows that depend on the logbook are closed; reference and connection windows
        // stay open.
        for (ChildWindow k : {ChildWindow::Grid, ChildWindow::Browser, ChildWindow::Saisie,
                              ChildWindow::Find, ChildWindow::DXCC, ChildWindow::Diplomes,
                              ChildWindow::Bilan, ChildWindow::Chart})
            if (st.OpenWindows & quint16(k))
                closeChild(quint16(k));
        m_closing = false;
        setStatusText(1, QString());
        setStatusText(2, QString());
        // Both handlers are optional; missing ones are skipped without the "not available"
        // message.
        if (CommandHandler f = ShellRegistry::command(QStringLiteral("ClearPrintLists")))
            f(*this);
        if (CommandHandler f = ShellRegistry::command(QStringLiteral("CloseWorldMap")))
            f(*this);
        st.CurrentPath.clear();
        st.CurrentDir.clear();
        st.CurrentName.clear();
        TdmSetModified(false);
    }
    // m_fileOpen is set before SharedLogbookOpen is consulted and before the enable calls, which
    // mirror the kActions rules for the new state.
    m_fileOpen = open;
    const bool shared = open && SharedLogbookOpen();
    if (shared)
        setStatusText(1, SharedLogbookStatusText());
    enable("ActionNew", !open);
    enable("ActionOpen", !open);
    enable("ActionOpenShared", !open);
    enable("ActionPublish", open && !shared);
    enable("ActionLocalCopy", shared);
    enable("ActionSaveAs", open && !shared);
    // The grid command is on only with a logbook and no grid already open, the same as its
    // GridClosed rule.
    enable("ActionGrid", open && !(st.OpenWindows & quint16(ChildWindow::Grid)));
    enable("ActionSave", logbookModified());
    for (const char *n : {"ActionClose", "ActionSaisie", "ActionModif",
                          "ActionImporte", "ActionExporte", "ActionMerge", "ActionCherche",
                          "ActionPrint", "ActionDXCC", "ActionDiplomes", "ActionBilan",
                          "ActionMngr", "ActionEuroLoc", "ActionChart"})
        enable(n, open);
    enable("ActionFastSearch", open && (st.OpenWindows & quint16(ChildWindow::Grid)));
    // Windows still open keep their commands off.
    for (const ChildWindowInfo &i : ChildWindows())
        if (st.OpenWindows & quint16(i.kind))
            for (const QString &a : i.actions)
                enable(a.toLatin1().constData(), false);
    // The title includes the shared logbook's caption, which changes with this switch.
    updateTitle();
}

// Both wrappers read the data module's state; they hold nothing themselves.
bool TMAIN::logbookModified() const
{
    return TdmModified();
}

bool TMAIN::tableOpen() const
{
    return TdmTableOpen();
}

// ---- start-up and exit ------------------------------------------------------

void TMAIN::showEvent(QShowEvent *e)
{
    // The start-up sequence runs once, on the first show, so its dialogs have a visible main
    // window behind them.
    QMainWindow::showEvent(e);
    if (m_initDone)
        return;
    m_initDone = true;
    // On failure the event loop is asked to end with code 1, and closeEvent then accepts without
    // the exit question.
    if (!InitApplication()) {
        m_startupFailed = true;
        QCoreApplication::exit(1);
    }
}

// Settings errors thrown here are caught by InitApplication.
void TMAIN::readStationAndDefaults()
{
    Settings s;
    ShellState &st = State();
    // Coordinates left empty come from the locator.
    const StationPosition p = ResolveStationPosition(s.readExtended(kStation, QStringLiteral("Latitude")),
                                                     s.readExtended(kStation, QStringLiteral("Longitude")),
                                                     s.readString(kStation, QStringLiteral("Locator"), QString()));
    // The position is stored with longitude east as the stored value, latitude as given.
    st.Longitude = p.longitudeEast;
    st.Latitude = p.latitude;
    ReadDefaultData(s, DefaultData());
}

// Restores the main window's rectangle and state from the settings, with a default computed from
// the first screen.
void TMAIN::placeMainWindow()
{
    Settings s;
    const QList<QRect> screens = AvailableScreenAreas();
    // First start: a window that shows the logbook on today's screens,
    // centred; afterwards what the operator left.
    QRect r(10, 10, 400, 600);
    if (!screens.isEmpty()) {
        const QRect area = screens.first();
        // 90% of the first screen, at most 1280x900: a 1920x1080 screen gives 1280x900, a 1366x768
        // screen gives 1229x691.
        const QSize size(qMin(1280, area.width() * 9 / 10), qMin(900, area.height() * 9 / 10));
        r = QRect(QPoint(), size);
        r.moveCenter(area.center());
    }
    // Stored values override the default one by one, so a missing key keeps its computed value.
    r = QRect(s.readInteger(kDivers, QStringLiteral("MainLeft"), r.left()),
              s.readInteger(kDivers, QStringLiteral("MainTop"), r.top()),
              s.readInteger(kDivers, QStringLiteral("MainWidth"), r.width()),
              s.readInteger(kDivers, QStringLiteral("MainHeight"), r.height()));
    const int state = s.readInteger(kDivers, QStringLiteral("WindowState"), 1);
    // KeepOnScreens brings back a rectangle stored for a screen that is no longer there.
    RestoreWindowRect(this, KeepOnScreens(r, screens));
    ApplyWindowStateCode(this, state);
}

// Runs the start-up steps in order. It returns false, with m_startupFailed set, only when the map
// library or the DXCC list cannot be loaded; settings errors are shown and start-up goes on.
bool TMAIN::InitApplication()
{
    ShellState &st = State();
    // 1. Program folder and help file.
    if (st.ProgramDir.isEmpty())
        st.ProgramDir = QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/');
    // ProgramDir always ends with '/', so the help file name is appended directly.
    m_helpFile = QFileInfo(st.ProgramDir + HelpCollectionFileName()).absoluteFilePath();
    // Overrides applyStartRules, which had turned help off.
    enable("ActionHelp", QFileInfo::exists(m_helpFile));

    // 3. The map bundle; nothing works without it.
    if (!LoadMapLibrary(st.ProgramDir)) {
        UI().warning(this, kAttention,
                     QStringLiteral("La librairie de liens dynamiques [TRAFIMAP.DLL] est introuvable...\r\n"
                                    "TRAFILOG ne peut pas fonctionner sans cette librairie\r\n"
                                    "et va donc être interrompu. Assurez-vous que cette DLL\r\n"
                                    "se trouve bien dans le répertoire racine du programme."));
        m_startupFailed = true;
        return false;
    }

    // 4 to 6. Settings: sections, station position, program options.
    try {
        // Each settings step has its own try so one failure does not skip the next.
        Settings s;
        s.createSections();
    } catch (const SettingsError &e) {
        showSettingsError(e.kind() == SettingsError::Write);
    }
    try {
        readStationAndDefaults();
    } catch (const SettingsError &) {
        showSettingsError(false);
    }

    // 7. No change yet; hints go to panel 0 (see event()).
    TdmSetModified(false);

    // 9. Main window placement.
    try {
        placeMainWindow();
    } catch (const SettingsError &) {
        showSettingsError(false);
    }

    // 10, 11. User programs and recent files.
    buildUserPrograms();
    // During start-up the recent-files list is built through its registered handler, or not at
    // all.
    runCommand(QStringLiteral("BuildMRU"));

    // 12. The DXCC list; nothing works without it either.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DxccLoadError err;
    // The wait cursor set above stays on through the load and is restored on both paths.
    const bool dxccOk = dxccList().load(dxccFilePath(st.ProgramDir), AdifCodeRule::Required, &err);
    if (!dxccOk) {
        // The cursor is restored before the dialog, so the user does not see a wait cursor over
        // the warning.
        QApplication::restoreOverrideCursor();
        TaskDialogInfo info = taskInfo(
            QStringLiteral("Fichier introuvable"), QStringLiteral("Le fichier DXCC.DTA est introuvable"),
            QStringLiteral("Le fichier DXCC.DTA est introuvable ou est corrompu. Ce fichier doit se trouver dans "
                           "le répertoire racine du programme. Il est indispensable au fonctionnement. TRAFILOG "
                           "va s'arrêter."),
            MsgIcon::Warning);
        addDetails(
            info,
            QStringLiteral("Le fichier DXCC.DTA contient la liste du DXCC. Il est indispensable au fonctionnement "
                           "de TRAFILOG (pour la saisie et les diplômes notamment). S'il a été déplacé, replacez le "
                           "dans le répertoire racine. Sinon, désinstallez et réinstallez TRAFILOG. N'oubliez pas au "
                           "préalable de sauvegarder vos fichiers."));
        UI().taskDialog(this, info);
        // The map library loaded earlier is released, since start-up stops here.
        UnloadMapLibrary();
        m_startupFailed = true;
        return false;
    }

    // 13, 14. No logbook yet.
    FichierOuvert(false);
    // The wait cursor covered the DXCC load and the closed-logbook setup.
    QApplication::restoreOverrideCursor();

    // 14b. A fresh installation asks who the station is.
    askStationCallsign();

    // The links to the other programs and the radio listen from now on; QSOs
    // left waiting for Club Log at the last quit go.
    for (const char *h : {"StartWsjtxLink", "StartRigLink", "ResumeClubLogQueue"})
        if (ShellRegistry::command(QLatin1String(h)))
            runCommand(QLatin1String(h));

    // 15. Tip of the day.
    if (DefaultData().CNS)
        ShowDayTip();

    // 16. The one-shot timer opens the command-line logbook or offers the last one.
    m_timer->disconnect(this);
    // The handler is chosen now: a logbook named on the command line, or the previous one.
    const QString handler = st.Arguments.isEmpty() ? QStringLiteral("OpenPreviousFile")
                                                   : QStringLiteral("OpenLaunchFile");
    connect(m_timer, &QTimer::timeout, this, [this, handler] {
        // The lambda disconnects itself first, so it runs once even if the timer is started again.
        m_timer->disconnect(this);
        runCommand(handler);
    });
    // One second after start-up, once the event loop runs.
    m_timer->start(1000);

    // 18 (early): numbers are shown with a decimal point.
    QLocale::setDefault(QLocale::c());

    // 17. Caption and tray icon.
    updateTitle();
    // The tray icon exists only where the platform has a tray; m_tray stays null otherwise and
    // later users check it.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(windowIcon(), this);
        m_tray->setObjectName(QStringLiteral("TrayIcon"));
        m_tray->setToolTip(windowTitle() + QStringLiteral("\nNorvane Software\nCarnet de trafic radioamateur"));
        m_tray->show();
    }
    return true;
}

void TMAIN::closeEvent(QCloseEvent *e)
{
    // After a failed start-up the window closes without a question.
    if (m_startupFailed) {
        e->accept();
        return;
    }
    // Ignoring the event keeps the window open when the user says no or the logbook cannot be
    // closed.
    if (CloseTrafilog())
        e->accept();
    else
        e->ignore();
}

bool TMAIN::CloseTrafilog()
{
    // A no answer stops the exit before anything is changed.
    if (!UI().question(this, QStringLiteral("Confirmation"),
                       QStringLiteral("Passer en QRT et quitter TRAFILOG v9.6a ?")))
        return false;
    // The logbook closes through CloseTheFile; if m_fileOpen is still true afterwards, the exit
    // stops.
    if (m_fileOpen) {
        runCommand(QStringLiteral("CloseTheFile"));
        // A save that failed keeps the logbook open: stay, nothing is lost.
        if (m_fileOpen)
            return false;
    }
    try {
        Settings s;
        // Never a place off every screen: the next start would show nothing.
        const QRect g = KeepOnScreens(StoredWindowRect(this), AvailableScreenAreas());
        // The stored rect always lies on a current screen, and the state code is stored with it.
        s.writeInteger(kDivers, QStringLiteral("MainLeft"), g.left());
        s.writeInteger(kDivers, QStringLiteral("MainTop"), g.top());
        s.writeInteger(kDivers, QStringLiteral("MainHeight"), g.height());
        s.writeInteger(kDivers, QStringLiteral("MainWidth"), g.width());
        s.writeInteger(kDivers, QStringLiteral("WindowState"), WindowStateCode(this));
    } catch (const SettingsError &) {
        showSettingsError(true);
    }
    // Releases the print lists and stops the program and radio links when their handlers are
    // registered, then frees the DXCC list and the map library.
    if (CommandHandler f = ShellRegistry::command(QStringLiteral("ClearPrintLists")))
        f(*this);
    for (const char *h : {"StopWsjtxLink", "StopRigLink"})
        if (ShellRegistry::command(QLatin1String(h)))
            runCommand(QLatin1String(h));
    dxccList().clear();
    UnloadMapLibrary();
    if (m_tray)
        m_tray->hide();
    return true;
}

void TMAIN::QuitClick()
{
    // Goes through closeEvent, so the exit question and clean-up run as for the window's close
    // button.
    close();
}

// ---- commands handled here -------------------------------------------------

void TMAIN::SaisiClick()
{
    // A modal choice between the full and the minimal entry window; the full one is preselected.
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("ChoixSaisieDlg"));
    dlg.setWindowTitle(QStringLiteral(" Choisir le dialogue de saisie..."));
    auto *icon = new QLabel(&dlg);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    auto *text = new QLabel(QStringLiteral(
        "Deux dialogues de saisie sont maintenant disponibles. Le dialogue traditionnel qui "
        "regroupe la totalité des fonctions et un dialogue réduit qui se limite à l'essentiel "
        "strictement utile à la saisie."), &dlg);
    text->setWordWrap(true);
    auto *group = new QGroupBox(QStringLiteral(" Dialogue de saisie "), &dlg);
    group->setObjectName(QStringLiteral("SaisieGroup"));
    auto *full = new QRadioButton(QStringLiteral("Dialogue de saisie complet"), group);
    full->setObjectName(QStringLiteral("FullRadio"));
    auto *small = new QRadioButton(QStringLiteral("Dialogue de saisie minimal"), group);
    small->setObjectName(QStringLiteral("SmallRadio"));
    full->setChecked(true);
    auto *gl = new QVBoxLayout(group);
    gl->addWidget(full);
    gl->addWidget(small);
    auto *ok = new QPushButton(QStringLiteral("D'accord"), &dlg);
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(text, 1);
    auto *root = new QVBoxLayout(&dlg);
    root->addLayout(top);
    root->addWidget(group);
    root->addWidget(ok, 0, Qt::AlignRight);
    dlg.setFixedWidth(420);
    // Closing the dialog without OK opens nothing.
    if (UI().execDialog(&dlg) != QDialog::Accepted)
        return;
    WindowRequest r;
    // Only "minimal" means something to openChildWindow; "full" takes the default path.
    r.argument = small->isChecked() ? QStringLiteral("minimal") : QStringLiteral("full");
    openChildWindow(ChildWindow::Saisie, r);
}

void TMAIN::ChercherQSO()
{
    // The quick search works only while the grid is open.
    if (!(State().OpenWindows & quint16(ChildWindow::Grid)))
        return;
    // Has no fallback in runCommand, so without a registered handler the user gets the "not
    // available" message.
    runCommand(QStringLiteral("ChercherQSO"));
}

void TMAIN::TransfereDatas()
{
    const QString dir = State().ProgramDir;
    QString program;
    // Looks in the program folder for the migration program, first without and then with the
    // ".exe" ending, and takes the first one that is executable and not a folder.
    for (const QString &name : {QStringLiteral("trafimig"), QStringLiteral("trafimig.exe")})
        if (QFileInfo(dir + name).isExecutable() && !QFileInfo(dir + name).isDir()) {
            program = dir + name;
            break;
        }
    // Started detached with the program folder as working folder; both a missing file and a failed
    // start give the same warning.
    if (program.isEmpty() || !QProcess::startDetached(program, {}, dir))
        UI().warning(this, kAttention,
                     QStringLiteral("Le programme de migration [trafimig] est introuvable...\r\n"
                                    "Vérifiez qu'il se trouve bien dans le dossier du programme."));
}

void TMAIN::HelpButtonClick()
{
    // Checked again because the file can disappear after start-up.
    if (!QFileInfo::exists(m_helpFile))
        return;
    ShowHelp(this, m_helpFile);
}

void TMAIN::WinCascadeClick()
{
    // Each window keeps its own size: Qt's own cascade would shrink a grid
    // to its size hint, and stretching every window to the area would pull
    // the dialogs apart. Only a window too big for its place is made smaller.
    QList<QMdiSubWindow *> subs;
    // Stacking order lists the bottom window first, so raising each in turn keeps the original
    // order and the last one ends on top with the focus.
    for (QMdiSubWindow *w : m_mdi->subWindowList(QMdiArea::StackingOrder))
        if (w->isVisible() && !w->isMinimized())
            subs << w;
    if (subs.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    // Each window is offset one title bar plus 4 pixels from the previous one; with a 20-pixel
    // title bar the fourth window (index 3) starts at (72,72).
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
    for (int i = 0; i < subs.size(); ++i) {
        QMdiSubWindow *w = subs[i];
        if (w->isMaximized())
            w->showNormal();
        QPoint at(step * i, step * i);
        // For example in an 800-wide area a 500-wide window at x 360 stays (360+400 is 800), while
        // at x 408 the cascade restarts at 0,0.
        QSize size = w->size();
        // Past the bottom right the cascade starts again at the top left.
        if (at.x() + qMin(size.width(), area.width() / 2) > area.width()
            || at.y() + qMin(size.height(), area.height() / 2) > area.height())
            at = QPoint(0, 0);
        // The size is cut to the room left from its corner but never below the window's minimum
        // size hint.
        size = size.boundedTo(QSize(area.width() - at.x(), area.height() - at.y()))
                   .expandedTo(w->minimumSizeHint());
        w->setGeometry(QRect(at, size));
        w->raise();
    }
    subs.last()->setFocus();
}

// Splits the area into a near-square grid, one rectangle per minimum size in order; an empty list
// or area gives an empty result.
QList<QRect> TileRects(const QRect &area, const QList<QSize> &minimum)
{
    QList<QRect> out;
    const int n = int(minimum.size());
    if (n == 0 || area.isEmpty())
        return out;
    // The columns are the smallest count whose square holds every window: 5 windows give 3
    // columns, 4 give 2.
    int cols = 1;
    while (cols * cols < n)
        ++cols;
    // Rows round up: 5 windows in 3 columns give 2 rows.
    const int rows = (n + cols - 1) / cols;
    for (int i = 0; i < n; ++i) {
        const int row = i / cols;
        // The last row shares the whole width among the windows it holds.
        const int inRow = row == rows - 1 ? n - row * cols : cols;
        const int col = i - row * cols;
        // Edges come from integer division of the whole width, so neighbouring tiles share edges
        // with no gaps; 5 windows in 900x600 give three 300x300 tiles, then two 450x300.
        const int x0 = area.left() + area.width() * col / inRow;
        const int x1 = area.left() + area.width() * (col + 1) / inRow;
        const int y0 = area.top() + area.height() * row / rows;
        const int y1 = area.top() + area.height() * (row + 1) / rows;
        // A window cannot be smaller than its minimum: it overlaps its
        // neighbour rather than leave the area.
        const QSize size = QSize(x1 - x0, y1 - y0).expandedTo(minimum[i]).boundedTo(area.size());
        // A tile enlarged to its minimum is moved left and up as needed to stay inside the area.
        QRect r(QPoint(x0, y0), size);
        r.moveLeft(qMin(r.left(), area.right() - r.width() + 1));
        r.moveTop(qMin(r.top(), area.bottom() - r.height() + 1));
        out.append(r);
    }
    return out;
}

void TMAIN::WinTuileClick()
{
    // Qt's own tiling grows the main window until every tile holds its
    // window's minimum size; here the tiles stay inside the visible area.
    QList<QMdiSubWindow *> subs;
    // Creation order fills the tiles in the order the windows were opened; hidden and minimized
    // windows are left out.
    for (QMdiSubWindow *w : m_mdi->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible() && !w->isMinimized())
            subs << w;
    QList<QSize> minimum;
    for (QMdiSubWindow *w : subs) {
        if (w->isMaximized())
            w->showNormal();
        // The larger of the set minimum size and the minimum size hint, so a tile is never too
        // small for its window's layout.
        minimum << w->minimumSize().expandedTo(w->minimumSizeHint());
    }
    const QList<QRect> rects = TileRects(m_mdi->viewport()->rect(), minimum);
    for (int i = 0; i < rects.size(); ++i) {
        // A fixed-size window (the world map) keeps its size at its tile's corner.
        const QRect r(rects[i].topLeft(), rects[i].size().boundedTo(subs[i]->maximumSize()));
        // The window gets its tile's corner and the tile size, unless its maximum size is smaller.
        subs[i]->setGeometry(r);
    }
}

void TMAIN::OptionsClick()
{
    TSetupForm form(this);
    form.CreateForm();
    UI().execDialog(&form);
    // The title and the defaults signal change only when the setup dialog stored its settings.
    if (form.stored()) {
        updateTitle();
        emit MainMessenger::instance()->defaultsChanged();
    }
}

// An empty stored callsign or a settings failure both give kFreshCallsign.
static QString StationCallsignSetting()
{
    try {
        const QString call = Settings().readString(kStation, QStringLiteral("CallSign"), kFreshCallsign);
        return call.isEmpty() ? kFreshCallsign : call;
    } catch (const SettingsError &) {
        return kFreshCallsign;
    }
}

// The title is the program title and the station callsign, plus the shared logbook's caption when
// one is open; the tray tip repeats it.
void TMAIN::updateTitle()
{
    QString title = ProgramTitle() + QStringLiteral(" - ") + StationCallsignSetting();
    if (SharedLogbookOpen())
        title += QStringLiteral(" - ") + SharedLogbookCaption();
    setWindowTitle(title);
    if (m_tray)
        m_tray->setToolTip(windowTitle() + QStringLiteral("\nNorvane Software\nCarnet de trafic radioamateur"));
}

// Asks only when the Station section has no CallSign key at all; a settings failure skips the
// question quietly.
void TMAIN::askStationCallsign()
{
    try {
        if (Settings().contains(kStation, QStringLiteral("CallSign")))
            return;
    } catch (const SettingsError &) {
        return;
    }
    UI().beep(Interaction::Beep::Question);
    TaskDialogInfo info;
    info.title = QStringLiteral("Bienvenue");
    info.instruction = QStringLiteral("Quel est l'indicatif de votre station ?");
    info.content = QStringLiteral(
        "TRAFILOG ne connaît pas encore votre indicatif. Il figure dans le titre du programme, sur "
        "vos étiquettes de QSL, vos impressions et vos demandes de diplômes.\r\n\r\nVoulez-vous "
        "l'indiquer maintenant ? Vous pourrez le modifier à tout moment dans la configuration, "
        "page \"Station\".");
    info.icon = MsgIcon::Question;
    info.buttons = QMessageBox::Yes | QMessageBox::No;
    info.defaultId = QMessageBox::Yes;
    // Yes opens the setup form on its station page; whatever is done there, the question ends.
    if (UI().taskDialog(this, info).id == QMessageBox::Yes) {
        TSetupForm form(this);
        form.CreateForm();
        form.showStationPage();
        UI().execDialog(&form);
        if (form.stored())
            emit MainMessenger::instance()->defaultsChanged();
        return;
    }
    // Declined: the fresh value stays, and the question is not asked again.
    try {
        // Writing the fresh value creates the key, so the contains() test above stops the question
        // from coming back; a write failure is ignored.
        Settings().writeString(kStation, QStringLiteral("CallSign"), kFreshCallsign);
    } catch (const SettingsError &) {
    }
}

// The returned dialog is the caller's to delete; it works on the shared default printer, so the
// choices made in it stay with that printer.
QPrintDialog *CreatePrinterSetupDialog(QWidget *parent)
{
    // The system's print dialog used to choose and set up the printer: it
    // prints nothing, so its button does not say "Imprimer".
    auto *dlg = new QPrintDialog(&DefaultPrinter(), parent);
    dlg->setObjectName(QStringLiteral("PrinterSetupDlg"));
    dlg->setWindowTitle(QStringLiteral("Configuration de l'impression"));
    // Only the page size option is offered.
    dlg->setOptions(QAbstractPrintDialog::PrintShowPageSize);
    // The OK buttons of the dialog's button boxes are relabelled.
    for (QDialogButtonBox *box : dlg->findChildren<QDialogButtonBox *>())
        if (QPushButton *ok = box->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    return dlg;
}

void TMAIN::PrinterSetup()
{
    // The unique_ptr deletes the dialog when this method returns.
    std::unique_ptr<QPrintDialog> dlg(CreatePrinterSetupDialog(this));
    UI().execDialog(dlg.get());
}

void TMAIN::ShowDayTip()
{
    TTipForm form(this);
    centreOnMain(&form);
    UI().execDialog(&form);
}

// Centres a dialog on the main window, or on the first screen while the main window is not shown,
// and keeps it on a screen.
void TMAIN::centreOnMain(QWidget *dialog)
{
    // At start-up the window manager has not placed the main window yet, so a
    // dialog cannot rely on its own centring: place it on the main window's
    // rectangle (or the screen), kept on the screen.
    dialog->adjustSize();
    // An invisible main window gives an invalid rect, which falls back to the first screen.
    QRect over = isVisible() ? frameGeometry() : QRect();
    const QList<QRect> screens = AvailableScreenAreas();
    if (!over.isValid() && !screens.isEmpty())
        over = screens.first();
    // The larger of the frame size and the widget size, since a dialog not yet shown may not know
    // its frame.
    QRect r(QPoint(), dialog->frameGeometry().size().expandedTo(dialog->size()));
    r.moveCenter(over.center());
    dialog->move(KeepOnScreens(r, screens).topLeft());
}

void TMAIN::AboutProgMenuClick()
{
    TSplashForm form(this, true);
    UI().execDialog(&form);
}

void TMAIN::AboutMeMenuClick()
{
    TAuthorForm form(this);
    centreOnMain(&form);
    UI().execDialog(&form);
}

// ---- user programs ---------------------------------------------------------

QList<QAction *> TMAIN::userPrograms() const
{
    // The first five items of the programs menu are fixed (migration command, separator, add,
    // delete, separator); everything after them is a user program.
    return m_progMenu->actions().mid(5);
}

// The path is kept in the tool tip, which LanceProgramme reads back; the action belongs to
// m_actionManager like the table actions.
void TMAIN::addUserProgram(const QString &caption, const QString &path)
{
    auto *a = new QAction(caption, m_actionManager);
    a->setToolTip(path);
    a->setStatusTip(path);
    a->setProperty("category", QStringLiteral("&Programmes"));
    // LanceProgramme finds the chosen action through sender(), so it must be called from this
    // signal.
    connect(a, &QAction::triggered, this, [this] { LanceProgramme(); });
    m_progMenu->addAction(a);
}

// Reads up to nine numbered slots; a slot whose name is the settings nil value is empty and
// skipped, so the menu can have fewer items than slots.
void TMAIN::buildUserPrograms()
{
    try {
        Settings s;
        for (int i = 1; i <= 9; ++i) {
            const QString name = s.readNumbered(kDivers, QStringLiteral("ProgramName"), i);
            if (name == Settings::nil())
                continue;
            addUserProgram(name, s.readNumbered(kDivers, QStringLiteral("ProgramPath"), i));
        }
    } catch (const SettingsError &) {
        showSettingsError(false);
    }
}

void TMAIN::LanceProgramme()
{
    // Only works as the slot of a program action; a direct call has no sender and returns.
    auto *a = qobject_cast<QAction *>(sender());
    if (!a)
        return;
    const QString path = a->toolTip();
    if (!StartUserProgram(path))
        UI().warning(this, kAttention,
                     QStringLiteral("Le programme [") + QDir::toNativeSeparators(path)
                         + QStringLiteral("] ne peut pas être lancé.\r\nVérifiez qu'il existe toujours "
                                          "et qu'il peut être exécuté."));
}

void TMAIN::AjouterPrgClick()
{
    TAddPrgForm form(this);
    if (UI().execDialog(&form) != QDialog::Accepted)
        return;
    // Counted before adding: the five fixed items give slot 1 for the first program, and with two
    // programs already listed (seven items) the new one is slot 3.
    const int n = int(m_progMenu->actions().size()) - 4;
    addUserProgram(form.programName(), form.programPath());
    try {
        Settings s;
        s.writeNumbered(kDivers, QStringLiteral("ProgramPath"), n, form.programPath());
        s.writeNumbered(kDivers, QStringLiteral("ProgramName"), n, form.programName());
    } catch (const SettingsError &) {
        showSettingsError(true);
    }
    // With at least one program there is something to delete again.
    enable("ActionDelProg", true);
}

void TMAIN::SuppPrgClick()
{
    // Fewer than six items means only the five fixed ones, so there is no program to delete.
    if (m_progMenu->actions().size() < 6) {
        UI().warning(this, QStringLiteral("Erreur"), QStringLiteral("Il n'y a pas de programme à supprimer!"));
        enable("ActionDelProg", false);
        return;
    }
    TDelPrgForm form(this);
    QStringList captions;
    for (QAction *a : userPrograms())
        captions << a->text();
    form.setPrograms(captions);
    // The lambda holds the local form by reference; the form is the sender, so the connection ends
    // when the form goes at the end of this method.
    connect(&form, &TDelPrgForm::deleteRequested, this, [this, &form](int i) {
        const QList<QAction *> items = m_progMenu->actions();
        // List index i is menu item i+5; an index past the end of the menu is ignored.
        if (i + 5 >= items.size())
            return;
        QAction *a = items.at(i + 5);
        m_progMenu->removeAction(a);
        a->deleteLater();
        try {
            Settings s;
            // The settings slot for list entry i is numbered i+1.
            s.remove(kDivers, QStringLiteral("ProgramName") + QString::number(i + 1));
            s.remove(kDivers, QStringLiteral("ProgramPath") + QString::number(i + 1));
        } catch (const SettingsError &) {
            showSettingsError(true);
        }
        // The form drops the entry too, so its list stays in step with the menu.
        form.removeEntry(i);
    });
    UI().execDialog(&form);
}

} // namespace trafi
