/*
 * Registers with the shell the DXCC setup page, the country-list child window built on the shared
 * dxccList(), and four named screenshot scenes. Each scene first opens the list window through
 * openList(), which also resizes the main widget. It then returns the widget to capture, or
 * nullptr when a needed window or field cannot be obtained.
 */
#include "dxcc/dxccwindows.h"

#include "dxcc/ctyform.h"
#include "dxcc/dxcclist.h"
#include "dxcc/dxccsetuppage.h"
#include "dxcc/moddxdlg.h"
#include "dxcc/paysform.h"
#include "ui/childwindows.h"
#include "ui/shellregistry.h"
#include "ui/setuppages.h"
#include "ui/shellstate.h"

#include <QFile>

#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QTableWidget>

namespace trafi {

namespace {

// When the widget sits in an MDI sub-window, its frame is returned instead of the bare form. A
// null widget passes through unchanged.
QWidget *frameOf(QWidget *w)
{
    if (w && qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        return w->parentWidget();
    return w;
}

TPaysForm *openList(IShell &shell)
{
    // The gallery's main window leaves room for the whole list window.
    shell.mainWidget()->resize(1100, 800);
    // qobject_cast yields nullptr when the shell opened nothing or a widget of another type, and
    // each scene checks for that.
    return qobject_cast<TPaysForm *>(shell.openChildWindow(ChildWindow::Contrees));
}

} // namespace

void RegisterDxccWindows()
{
    RegisterSetupPage(QStringLiteral("DXCC"), [] { return new DxccSetupPage; });
    ShellRegistry::registerWindow(ChildWindow::Contrees, [](const WindowRequest &r) -> QWidget * {
        return new TPaysForm(dxccList(), r.parent);
    });
    ShellRegistry::registerShot(QStringLiteral("dxcclist"), [](IShell &shell) -> QWidget * {
        TPaysForm *f = openList(shell);
        if (!f)
            return nullptr;
        // The scene fills the prefix field with "F", then clicks column 1 of the grid's current
        // row. With no current row (-1) the click is skipped.
        f->findChild<QLineEdit *>(QStringLiteral("PFXEdit"))->setText(QStringLiteral("F"));
        const int row = f->grid()->currentRow();
        if (row >= 0)
            f->DXGridClick(row, 1);
        return frameOf(f);
    });
    ShellRegistry::registerShot(QStringLiteral("dxccmap-europe"), [](IShell &shell) -> QWidget * {
        TPaysForm *f = openList(shell);
        // Either a null form or a null map result leaves map null, and the scene then returns
        // nullptr.
        QWidget *map = f ? f->ShowMap(4) : nullptr;
        if (map)
            map->move(10, 10); // whole on the gallery's screen
        return map;
    });
    ShellRegistry::registerShot(QStringLiteral("dxcccty"), [](IShell &shell) -> QWidget * {
        TPaysForm *f = openList(shell);
        auto *cty = f ? qobject_cast<TCtyForm *>(f->CtyFileClick()) : nullptr;
        if (!cty)
            return nullptr;
        // The shipped country file as a newer one would differ: a special-event call, a
        // prefix moved, a line cut short.
        QFile file(State().ProgramDir + QStringLiteral("cty.csv"));
        // An unreadable file gives empty bytes: the replacement then finds nothing, and only the
        // appended line is loaded.
        QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // Only this exact text is replaced, so a file without it is loaded unchanged apart from
        // the appended line.
        bytes.replace("FM,Martinique,84,NA,8,11,14.70,61.03,4.0,FM ",
                      "FM,Martinique,84,NA,8,12,14.70,61.03,4.0,FM FY TO5 =TO5X ");
        // The appended line stops after three comma-separated fields.
        bytes.append("ZZ,Broken line,1\n");
        cty->loadBytes(bytes, QStringLiteral("cty.csv"));
        cty->move(10, 10);
        return cty;
    });
    ShellRegistry::registerShot(QStringLiteral("dxcceditor"), [](IShell &shell) -> QWidget * {
        TPaysForm *f = openList(shell);
        if (!f)
            return nullptr;
        // The list form is only required to open. The dialog works on dxccList() directly, is
        // parented to the main widget and deletes itself when closed.
        auto *dlg = new TModDxDlg(dxccList(), shell.mainWidget());
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        dlg->show();
        dlg->findChild<QLineEdit *>(QStringLiteral("Prefixe"))->setText(QStringLiteral("FG"));
        return dlg;
    });
}

} // namespace trafi
