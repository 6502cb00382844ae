#pragma once
// What the main window offers the subsystems: the shell interface their
// windows talk to, and the registry of window factories, command handlers
// and gallery pictures filled once at start-up.
#include "ui/childwindows.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QAction;
class QMdiArea;
class QMenu;
class QWidget;

namespace trafi {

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
