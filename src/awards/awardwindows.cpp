#include "awards/awardwindows.h"

#include "awards/bilanform.h"
#include "awards/chartform.h"
#include "awards/dpform.h"
#include "awards/dxform.h"
#include "dxcc/dxcclist.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "ui/shell.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>

namespace trafi {

namespace {

TraficTable &table()
{
    return *TDM::instance()->Table();
}

template <class T>
T *openWindow(IShell &s, ChildWindow kind)
{
    QWidget *w = s.openChildWindow(kind);
    if (!w)
        w = s.childWindow(kind);
    if (auto *t = qobject_cast<T *>(w))
        return t;
    return w ? w->findChild<T *>() : nullptr;
}

} // namespace

void RegisterAwardWindows()
{
    ShellRegistry::registerWindow(ChildWindow::DXCC, [](const WindowRequest &r) -> QWidget * {
        return new TDXForm(table(), dxccList(), r.parent);
    });
    ShellRegistry::registerWindow(ChildWindow::Diplomes, [](const WindowRequest &r) -> QWidget * {
        return new TDPForm(table(), r.parent);
    });
    ShellRegistry::registerWindow(ChildWindow::Bilan, [](const WindowRequest &r) -> QWidget * {
        QWidget *dialogParent = r.shell ? r.shell->mainWidget() : r.parent;
        return RunHfTrafficSummary(r.parent, dialogParent);
    });
    ShellRegistry::registerWindow(ChildWindow::Chart, [](const WindowRequest &r) -> QWidget * {
        table().DisableControls();
        const ChartCounts counts = CountTraffic(table());
        table().EnableControls();
        return new TChartForm(counts, r.parent);
    });

    ShellRegistry::registerShot(QStringLiteral("dxcc"), [](IShell &s) -> QWidget * {
        auto *f = openWindow<TDXForm>(s, ChildWindow::DXCC);
        if (f) {
            f->runSummary(DxccSummaryKind::Contacted);
            f->grid()->selectRow(3);
        }
        return f;
    });
    ShellRegistry::registerShot(QStringLiteral("bilan"), [](IShell &s) -> QWidget * {
        // The window as the "Oui" answer leaves it, without the question.
        auto *w = new TBilanForm(RunHfSummary(table(), dxccList()));
        QMdiSubWindow *sub = s.mdiArea()->addSubWindow(w);
        sub->resize(860, 700);
        sub->show();
        return w;
    });
    ShellRegistry::registerShot(QStringLiteral("chart"), [](IShell &s) -> QWidget * {
        return openWindow<TChartForm>(s, ChildWindow::Chart);
    });
    ShellRegistry::registerShot(QStringLiteral("chart-mode"), [](IShell &s) -> QWidget * {
        auto *f = openWindow<TChartForm>(s, ChildWindow::Chart);
        if (f)
            f->showBars(1);
        return f;
    });
}

} // namespace trafi
