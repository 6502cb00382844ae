/*
 * Registers the QSL status dialog as a gallery shot, created on the main widget, moved to (40,
 * 40), shown and returned for capture.
 */
#include "print/printwindows.h"

#include "print/qslstatusdlg.h"
#include "ui/shellregistry.h"

namespace trafi::print {

void RegisterPrintWindows()
{
    ShellRegistry::registerShot(QStringLiteral("qslstatus"), [](IShell &s) -> QWidget * {
        auto *d = new TQslStatusDlg(s.mainWidget());
        d->move(40, 40);
        d->show();
        return d;
    });
}

} // namespace trafi::print
