#pragma once
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QAction;
class QMdiArea;
class QMenu;
class QWidget;

namespace trafi {

class Settings;

// ---- child windows ---------------------------------------------------------

// Child windows of the main window; the value is the OpenWindows bit.
enum class ChildWindow : quint16 {
    Grid = 0x0001,
    Saisie = 0x0002,      // entry dialog, full or minimal
    Find = 0x0004,        // search and print selection
    Browser = 0x0008,     // record browser
    DXCC = 0x0010,
    Diplomes = 0x0020,
    Bilan = 0x0040,
    Contrees = 0x0080,
    Divers = 0x0100,      // locators, bearings and clocks
    Relais = 0x0200,
    EuroLoc = 0x0400,
    Web = 0x0800,
    Propag = 0x1000,
    Manager = 0x2000,
    Cluster = 0x4000,
    Chart = 0x8000,
};

// Codes of the message child windows send to the main window.
namespace MainCode {
enum : int {
    CloseGrid = 1000,
    CloseSaisie = 1010,
    CloseFind = 1020,
    CloseBrowser = 1030,
    CloseDXCC = 1040,
    CloseDiplomes = 1050,
    CloseBilan = 1060,
    CloseContrees = 1070,
    CloseDivers = 1080,
    CloseChart = 1090,
    CloseManager = 1100,
    CloseRelais = 1110,
    CloseEuroLoc = 1120,
    EuroLocOpened = 1130,  // the European map opened from elsewhere
    CloseWorldMap = 1140,
    CloseWeb = 1150,
    ClosePropag = 1160,
    CloseCluster = 1170,
    RecordCount = 2000,    // value: the record count
    BrowserFromGrid = 2010,
    Changed = 2020,
    SaveNow = 2030,
};
}

// Placement of a child window in section "Divers" (empty key: not stored).
struct Placement {
    QString left, top, width, height, state;
    int defLeft = 0, defTop = 0, defWidth = 0, defHeight = 0, defState = 1;
};

struct ChildWindowInfo {
    ChildWindow kind;
    int closeCode;
    QStringList actions;  // commands disabled while the window is open
    Placement placement;
};

const QList<ChildWindowInfo> &ChildWindows();
const ChildWindowInfo *ChildWindowByBit(quint16 bit);
const ChildWindowInfo *ChildWindowByCloseCode(int code);
// Entry dialogs: "SsfLeft"/"SsfTop" (full) or "SmlLeft"/"SmlTop" (minimal).
Placement SaisiePlacement(bool minimal);

// Places w from settings (missing keys: defaults). A state of 0 minimises,
// 1 is normal, anything else maximises. Settings errors propagate.
void RestorePlacement(QWidget *w, const Placement &p, const Settings &s);
// Stores position (and size/state where keys are given) of w.
void StorePlacement(const QWidget *w, const Placement &p, Settings &s);
// A top-level window as stored: the top-left corner of its frame and the
// size of its inside, in the normal state (also while maximised or
// minimised). RestoreWindowRect() puts it back exactly there, so storing,
// restoring and storing again gives the same numbers.
QRect StoredWindowRect(const QWidget *w);
void RestoreWindowRect(QWidget *w, const QRect &stored);
// The stored rectangle moved (and shrunk if needed) so that its title bar
// lies on one of the screens; unchanged when it already does.
QRect KeepOnScreens(const QRect &stored, const QList<QRect> &screens);
// The available areas of the screens, the primary one first.
QList<QRect> AvailableScreenAreas();

// 0 minimised, 1 normal, 2 maximised.
int WindowStateCode(const QWidget *w);
void ApplyWindowStateCode(QWidget *w, int code);

// ---- the message to the main window ----------------------------------------

// Child windows report here; the main window listens. Everything runs on the
// user-interface thread, so the main window has handled the code when
// SendToMain returns.
class MainMessenger : public QObject {
    Q_OBJECT
public:
    static MainMessenger *instance();
signals:
    void message(int code, qint64 value);
    // The setup dialog stored new defaults (DefaultData()): open entry
    // dialogs take over band, mode, reports, entry mode and keep options.
    void defaultsChanged();
};

void SendToMain(int code, qint64 value = 0);

// ---- program options and shell state -------------------------------------

struct TDefaultData {
    QString BDE = QStringLiteral("20m");
    QString MDE = QStringLiteral("CW");
    QString RSL = QStringLiteral("599");
    QString RSM = QStringLiteral("599");
    QString DIR = QStringLiteral("C:\\Windows\\Temp");
    QString PHR1 = QStringLiteral("73's and good Dx");
    QString PHR2 = QStringLiteral("Hope Cuagn soon");
    QString PHR3 = QStringLiteral("Pse Qsl via bureau");
    bool TPR = true;
    bool KPD = true;
    bool KPH = true;
    bool KPR = true;
    bool SSV = true;
    bool CNS = true;
    bool PRS = true;
    bool LCT = false;
    bool SND = false;
    bool AUT = false;
    int LBLMOD = 3422;
    double PHLB = 37, PMGH = 0, PMGG = 0, PESP = 0;
    quint16 PCOL = 3;
    qint16 SPA = 10;
};

// The one record of program options.
TDefaultData &DefaultData();
// Reads every field from the settings; stops at the first unreadable value
// (SettingsError) leaving the fields read before it.
void ReadDefaultData(const Settings &s, TDefaultData &d);

struct ShellState {
    QString CurrentPath, CurrentDir, CurrentName;
    QString ProgramDir;      // with trailing separator
    quint16 OpenWindows = 0;
    long double Longitude = 0, Latitude = 0; // station, east and north positive
    QStringList Arguments;   // command-line arguments after the program name
};

ShellState &State();

// Title and version texts of the program.
QString ProgramTitle();         // "TRAFILOG v9.6a"
QString ProgramVersionNumbers(); // "1.0.0.0" from the build version

// ---- what the main window offers to the rest of the program ----------------

class TMsgForm;

struct WindowRequest {
    class IShell *shell = nullptr;
    QWidget *parent = nullptr;   // the multiple-document area
    bool fromOpenCommand = false; // grid opened by the open commands (width 300)
    QVariant argument;           // free for the window (e.g. a file path)
};

// Creates a child window (not yet shown); nullptr when it cannot be made.
using WindowFactory = std::function<QWidget *(const WindowRequest &)>;
using CommandHandler = std::function<void(class IShell &)>;
// A picture of the window gallery (trafilog --shot): opens and fills what is
// to be shown, as a user would see it, and returns the widget to photograph
// (nullptr: the whole main window).
using ShotFunction = std::function<QWidget *(class IShell &)>;

class IShell {
public:
    virtual ~IShell();
    virtual QWidget *mainWidget() = 0;
    virtual QMdiArea *mdiArea() = 0;
    virtual QAction *action(const QString &name) const = 0;
    virtual QMenu *recentFilesMenu() const = 0;
    virtual QMenu *programsMenu() const = 0;
    // File open state: updates status bar, shell state and commands.
    virtual void FichierOuvert(bool open) = 0;
    virtual quint16 openWindows() const = 0;
    virtual QWidget *childWindow(ChildWindow kind) const = 0;
    // Creates the window with its factory, places it, shows it, sets its bit
    // and disables its commands; returns the open window if already open.
    virtual QWidget *openChildWindow(ChildWindow kind, const WindowRequest &request = {}) = 0;
    // Runs a command by handler name ("EnregistreCeFichier", "SaisiClick", ...).
    virtual void runCommand(const QString &handler) = 0;
    virtual void setStatusText(int panel, const QString &text) = 0;
    virtual QString statusText(int panel) const = 0;
};

// Hooks of the main window. Subsystems register their windows and the
// handlers of their commands (see RegisterSubsystems in windows.cpp).
class ShellRegistry {
public:
    static void registerWindow(ChildWindow kind, WindowFactory f);
    // Minimal entry dialog (shares the Saisie bit).
    static void registerSmallSaisie(WindowFactory f);
    // Handler names are those of the command table (NewFileClick, ...) and
    // the start-up and exit steps: "BuildMRU", "OpenPreviousFile",
    // "OpenLaunchFile", "CloseTheFile", "PendingSort", "UpdateCheck".
    static void registerCommand(const QString &handler, CommandHandler f);
    // Gallery pictures, in registration order; delayMs lets the window settle
    // (pages loading, timers) before the picture is taken.
    static void registerShot(const QString &name, ShotFunction f, int delayMs = 800);
    static WindowFactory window(ChildWindow kind);
    static WindowFactory smallSaisie();
    static CommandHandler command(const QString &handler);
    static QStringList shotNames();
    static ShotFunction shot(const QString &name, int *delayMs = nullptr);
    static void clear();
};

} // namespace trafi
