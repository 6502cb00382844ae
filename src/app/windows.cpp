#include "app/windows.h"
#include "logbook/duplicates.h"
#include "ui/duplicateminutes.h"

#include "adif/adifcommands.h"
#include "awards/dxform.h"
#include "app/authorform.h"
#include "app/mainform.h"
#include "app/programforms.h"
#include "dxcc/dxccwindows.h"
#include "awards/awardwindows.h"
#include "app/setupform.h"
#include "app/splashform.h"
#include "app/tipform.h"
#include "entry/entrywindows.h"
#include "geo/geowindows.h"
#include "online/onlinewindows.h"
#include "online/webwindows.h"
#include "propag/propagwindows.h"
#include "ui/interaction.h"
#include "print/printwindows.h"
#include "search/searchwindows.h"
#include "services/callbookwindows.h"
#include "services/lotwcommands.h"
#include "services/qslcommands.h"
#include "services/serviceswindows.h"
#include "ui/childwindows.h"
#include "ui/shellregistry.h"
#include "ui/taskdialog.h"
#include "views/gridsearch.h"
#include "app/logbookcommands.h"
#include "app/sharedlogcommands.h"
#include "views/viewswindows.h"
#include "views/gridform.h"
#include "views/mngrform.h"
#include "views/qslsummary.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "ui/shellstate.h"
#include "rig/rigwindows.h"
#include "wsjtx/wsjtxwindows.h"

#include <QAction>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTableView>
#include <QTabWidget>
#include <QApplication>
#include <QDialog>
#include <QPrintDialog>
#include <QTabWidget>

#include <functional>

namespace trafi {

namespace {
// The LoTW views in the gallery: the 9.7 demo logbook (the same QSOs with
// their LoTW and eQSL confirmations) in place of the 9.6a one.
bool openDemo97(IShell &s)
{
    s.mainWidget()->setGeometry(0, 0, 1270, 890);
    return CloseTheFile(s) && LoadLogbook(s, State().ProgramDir + QStringLiteral("Demo97.tfb"));
}

QWidget *frameOf(QWidget *w)
{
    if (w && qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        return w->parentWidget();
    return w;
}

// The callsign whose QSOs show the most of the QSL manager: many QSOs,
// confirmed by LoTW and by eQSL.
QString confirmedCallsign(const TraficTable &t)
{
    QHash<QString, int> score;
    QString best;
    for (int row = 0; row < t.RecordCount(); ++row) {
        const RecordRef r = t.Record(row);
        if (!qslBandIndex(r.AsString(QsoField::Bande)) || !qslModeIndex(r.AsString(QsoField::Mode)))
            continue;
        const QString c = r.AsString(QsoField::Indicatif);
        int &n = score[c];
        // QSOs confirmed electronically first, then QSOs.
        n += 1 + (r.AsString(QsoField::LotwRec) == u"Y" || r.AsBoolean(QsoField::eQSL) ? 100 : 0);
        if (best.isEmpty() || n > score.value(best))
            best = c;
    }
    return best;
}

QWidget *lotwManager(IShell &s, bool summary)
{
    if (!openDemo97(s))
        return nullptr;
    auto *w = qobject_cast<TMNGRForm *>(s.openChildWindow(ChildWindow::Manager));
    TDM *dm = TDM::instance();
    if (!w || !dm)
        return nullptr;
    w->findChild<QLineEdit *>(QStringLiteral("IndicEdit"))->setText(confirmedCallsign(*dm->Table()));
    if (summary)
        w->findChild<QTabWidget *>(QStringLiteral("PageControl"))->setCurrentIndex(1);
    return frameOf(w);
}

void RegisterLotwShots()
{
    ShellRegistry::registerShot(QStringLiteral("dxcc-lotw"), [](IShell &s) -> QWidget * {
        if (!openDemo97(s))
            return nullptr;
        auto *f = qobject_cast<TDXForm *>(s.openChildWindow(ChildWindow::DXCC));
        if (!f)
            return nullptr;
        f->runSummary(DxccSummaryKind::Lotw, 0);
        QWidget *frame = frameOf(f);
        frame->move(0, 0);
        frame->resize(900, 600);
        return frame;
    });
    // The grid on the paper, eQSL and LoTW marks.
    ShellRegistry::registerShot(QStringLiteral("grid-lotw"), [](IShell &s) -> QWidget * {
        if (!openDemo97(s))
            return nullptr;
        TGridForm *g = GridOf(s);
        if (!g)
            return nullptr;
        QWidget *frame = frameOf(g);
        frame->move(0, 0);
        frame->resize(1200, 560);
        // Older QSOs (the last days are not confirmed yet), the marks at the right.
        if (TDM *dm = TDM::instance())
            dm->Table()->SetRecNo(dm->Table()->RecordCount() / 2);
        QScrollBar *hs = g->grid()->horizontalScrollBar();
        hs->setValue(hs->maximum());
        return frame;
    });
    ShellRegistry::registerShot(QStringLiteral("qslmanager-lotw"),
                                [](IShell &s) { return lotwManager(s, false); });
    ShellRegistry::registerShot(QStringLiteral("qslmanager-lotw-bilan"),
                                [](IShell &s) { return lotwManager(s, true); });
}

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
    // The station page, with the update address.
    ShellRegistry::registerShot(QStringLiteral("setup_station"), [](IShell &s) -> QWidget * {
        auto *f = new TSetupForm(s.mainWidget());
        f->CreateForm();
        if (auto *pages = f->findChild<QTabWidget *>(QStringLiteral("PageControl")))
            pages->setCurrentIndex(1);
        f->show();
        return f;
    });
    // The setup dialog open on a subsystem's page.
    auto setupPage = [](const char *name, const char *title) {
        ShellRegistry::registerShot(QLatin1String(name), [title](IShell &s) -> QWidget * {
            auto *f = new TSetupForm(s.mainWidget());
            f->CreateForm();
            if (auto *pages = f->findChild<QTabWidget *>(QStringLiteral("PageControl")))
                for (int i = 0; i < pages->count(); ++i)
                    if (pages->tabText(i) == QLatin1String(title))
                        pages->setCurrentIndex(i);
            f->show();
            return f;
        });
    };
    setupPage("wsjtx-setup", "WSJT-X");
    setupPage("rig-setup", "Radio");
    setupPage("dxcc-setup", "DXCC");
    setupPage("annuaire-setup", "Annuaire");
    setupPage("services-setup", "Services en ligne");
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
    ShellRegistry::registerShot(QStringLiteral("author"), [](IShell &s) -> QWidget * {
        auto *f = new TAuthorForm(s.mainWidget());
        f->show();
        return f;
    });
    ShellRegistry::registerShot(QStringLiteral("program-add"), [](IShell &s) -> QWidget * {
        auto *f = new TAddPrgForm(s.mainWidget());
        f->show();
        return f;
    });
    ShellRegistry::registerShot(QStringLiteral("program-del"), [](IShell &s) -> QWidget * {
        auto *f = new TDelPrgForm(s.mainWidget());
        f->show();
        return f;
    });
    ShellRegistry::registerShot(QStringLiteral("printsetup"), [](IShell &s) -> QWidget * {
        QDialog *f = CreatePrinterSetupDialog(s.mainWidget());
        f->show();
        return f;
    });
    ShellRegistry::registerShot(QStringLiteral("help"), [](IShell &s) -> QWidget * {
        if (QAction *a = s.action(QStringLiteral("ActionHelp")))
            a->trigger();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("HelpForm") && w->isVisible())
                return w;
        return nullptr;
    });
    // Two windows cascaded: they keep a size that shows the logbook.
    ShellRegistry::registerShot(QStringLiteral("cascade"), [](IShell &s) -> QWidget * {
        s.openChildWindow(ChildWindow::Grid);
        if (QAction *a = s.action(QStringLiteral("ActionCascade")))
            a->trigger();
        return nullptr;
    });
    // Eight windows tiled: all inside the area, the main window keeps its size.
    ShellRegistry::registerShot(QStringLiteral("tiling"), [](IShell &s) -> QWidget * {
        s.mainWidget()->resize(1200, 820);
        for (ChildWindow w : {ChildWindow::Grid, ChildWindow::Contrees, ChildWindow::Chart, ChildWindow::Divers,
                              ChildWindow::Propag, ChildWindow::Cluster, ChildWindow::Bilan, ChildWindow::Relais})
            s.openChildWindow(w);
        if (QAction *a = s.action(QStringLiteral("ActionTuile")))
            a->trigger();
        return nullptr;
    }, 2500);
    // Task dialogs with long texts, as the program shows them (unfolded).
    auto task = [](const char *name, std::function<TaskDialogInfo(IShell &)> info) {
        ShellRegistry::registerShot(QLatin1String(name), [info](IShell &s) -> QWidget * {
            auto *d = new TTaskDialog(info(s), s.mainWidget());
            d->setExpanded(true);
            d->show();
            return d;
        });
    };
    // The program's own call records the dialog in the gallery's scripted layer.
    auto recorded = [](IShell &s, const std::function<void(IShell &)> &run) {
        auto *scripted = dynamic_cast<ScriptedInteraction *>(&UI());
        run(s);
        return scripted && !scripted->tasks.isEmpty() ? scripted->tasks.last() : TaskDialogInfo{};
    };
    task("task-incompatible", [recorded](IShell &s) {
        return recorded(s, [](IShell &sh) { NotTheGoodFile(sh.mainWidget()); });
    });
    task("task-adifexport", [recorded](IShell &s) {
        auto *scripted = dynamic_cast<ScriptedInteraction *>(&UI());
        if (scripted)
            scripted->answerTask(QMessageBox::Cancel);
        TaskDialogInfo info = recorded(s, [](IShell &sh) { sh.runCommand(QStringLiteral("ExportMenuClick")); });
        return info;
    });
    task("task-doublons", [recorded](IShell &s) {
        return recorded(s, [](IShell &sh) {
            AskDuplicates(UI(), sh.mainWidget(), QStringLiteral("Importation ADIF"), 12,
                          duplicateRuleText(DuplicateMinutes()));
        });
    });
    task("task-search", [](IShell &) {
        GridSearch g;
        g.text = QStringLiteral("VP8/G3ABC");
        return gridSearchEndTask(g);
    });
}
} // namespace

// Each subsystem adds one line here calling its own registration function,
// which uses ShellRegistry::registerWindow(), registerCommand() and
// registerShot().
void RegisterSubsystems()
{
    RegisterAppShots();
    RegisterLotwShots(); // the LoTW views on the 9.7 demo logbook
    RegisterLogbookCommands(); // logbook life, merge and sort, grid
    adif::RegisterAdifCommands(); // ADIF import and export
    RegisterEntryWindows(); // the full and the minimal entry dialogs
    RegisterViewWindows(); // record browser, QSL manager
    RegisterDxccWindows(); // DXCC list, its editor and maps
    RegisterAwardWindows(); // DXCC and other awards, HF summary, chart
    RegisterOnlineWindows(); // DX cluster
    RegisterPropagWindows(); // propagation window
    RegisterGeoWindows(); // world map, European locator map, tools window
    RegisterRelaisAndWebWindows(); // repeater map, web clusters, update check
    print::RegisterPrintWindows(); // QSL status dialog
    print::RegisterSearchWindows(); // search, print selection, labels, lists, logbook
    wsjtx::RegisterWsjtxWindows(); // WSJT-X / JTDX link, QSOs to check
    rig::RegisterRigWindows(); // the radio through rigctld
    RegisterCallbook(); // callbook look-ups for the entry dialogs, their setup page
    RegisterServiceWindows(); // LoTW, eQSL, Club Log: setup page, progress window
    RegisterQslUploadCommands(); // LoTW (TrustedQSL), eQSL and Club Log uploads, Club Log in real time
    RegisterLotwCommands(); // LoTW confirmations: download, report import, unmatched list
    RegisterSharedLogCommands(); // shared logbook on a PostgreSQL server
}

} // namespace trafi
