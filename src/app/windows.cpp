#include "app/windows.h"

#include "adif/adifcommands.h"
#include "dxcc/dxccwindows.h"
#include "awards/awardwindows.h"
#include "app/setupform.h"
#include "app/splashform.h"
#include "app/tipform.h"
#include "online/onlinewindows.h"
#include "propag/propagwindows.h"
#include "ui/shell.h"
#include "views/logbookcommands.h"
#include "views/viewswindows.h"

namespace trafi {

namespace {
// The main window's own pictures in the window gallery. Dialogs are shown
// without their modal loop so the picture can be taken.
void RegisterAppShots()
{
    ShellRegistry::registerShot(QStringLiteral("main"), [](IShell &) { return nullptr; });
    ShellRegistry::registerShot(QStringLiteral("setup"), [](IShell &s) -> QWidget * {
        auto *f = new TSetupForm(s.mainWidget());
        f->CreateForm();
        f->show();
        return f;
    });
    ShellRegistry::registerShot(QStringLiteral("tips"), [](IShell &s) -> QWidget * {
        auto *f = new TTipForm(s.mainWidget());
        f->show();
        return f;
    });
    ShellRegistry::registerShot(QStringLiteral("about"), [](IShell &s) -> QWidget * {
        auto *f = new TSplashForm(s.mainWidget(), true);
        f->show();
        return f;
    });
}
} // namespace

// Each subsystem adds one line here calling its own registration function,
// which uses ShellRegistry::registerWindow(), registerCommand() and
// registerShot().
void RegisterSubsystems()
{
    RegisterAppShots();
    RegisterLogbookCommands(); // logbook life, merge and sort, grid
    adif::RegisterAdifCommands(); // ADIF import and export
    RegisterViewWindows(); // record browser, QSL manager
    RegisterDxccWindows(); // DXCC list, its editor and maps
    RegisterAwardWindows(); // DXCC and other awards, HF summary, chart
    RegisterOnlineWindows(); // DX cluster
    RegisterPropagWindows(); // propagation window
}

} // namespace trafi
