/*
 * Registers the award child windows with the shell registry and a set of named shots, each of
 * which opens or builds one of those windows or dialogs, puts it into a state worth picturing and
 * returns the widget to picture. The window factories receive a WindowRequest and build the DXCC,
 * other-awards, HF summary and chart windows from the logbook table. The shots receive the shell
 * instead: openWindow finds the opened form, answered runs a summary with its questions answered
 * in advance, and fitted places and sizes the frame that is pictured. The HF summary factory may
 * return nullptr, since the user can decline the summary.
 */
#include "awards/awardwindows.h"

#include "awards/bilanform.h"
#include "awards/chartform.h"
#include "awards/ddfmform.h"
#include "awards/dpform.h"
#include "awards/diploform.h"
#include "awards/awardmaps.h"
#include "awards/dxccchoix.h"
#include "awards/dxform.h"
#include "awards/gridprintform.h"
#include "awards/previewform.h"
#include "awards/rulesform.h"
#include "awards/wasform.h"
#include "dxcc/dxcclist.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "ui/interaction.h"
#include "print/report.h"
#include "ui/childwindows.h"
#include "ui/shellstate.h"
#include "ui/shellregistry.h"

#include <QDialog>
#include <QMdiArea>
#include <functional>
#include <QMdiSubWindow>
#include <QTableWidget>

namespace trafi {

namespace {

// The logbook table that every factory and shot here counts from, reached through the TDM
// instance.
TraficTable &table()
{
    return *TDM::instance()->Table();
}

// Asks the shell to open the window and, when that gives nothing, takes the shell's existing
// window of that kind. The widget itself is returned when it is a T; otherwise its first T
// descendant is returned, and nullptr when there is neither.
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

// Frames the window in a large main window for its gallery picture.
QWidget *fitted(IShell &s, QWidget *w, QSize size)
{
    // A null window gives null, so a shot can pass openWindow's result straight in, as the chart
    // shot does.
    if (!w)
        return nullptr;
    s.mainWidget()->setGeometry(0, 0, 1270, 890);
    // Inside an MDI area the sub-window frame is what gets moved and sized, so the picture
    // includes its title bar; a top-level widget is moved and sized itself.
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    QWidget *frame = sub ? static_cast<QWidget *>(sub) : w;
    frame->move(0, 0);
    frame->resize(size);
    return frame;
}

// Runs a summary with its question (and the award-type dialog) answered.
void answered(const std::function<void()> &run, bool withDialog = false)
{
    // Every question is answered Yes and, with withDialog, every dialog is accepted. This scripted
    // interaction is installed only around run(), and SetUI(nullptr) follows straight after.
    auto *ui = new ScriptedInteraction;
    ui->answer(QMessageBox::Yes);
    if (withDialog)
        ui->answerDialog([](QDialog *) { return int(QDialog::Accepted); });
    SetUI(ui);
    run();
    SetUI(nullptr);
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
        // The question and the progress window go to the shell's main widget when the request has
        // a shell, otherwise to the request's parent. A nullptr result means the user answered no.
        QWidget *dialogParent = r.shell ? r.shell->mainWidget() : r.parent;
        return RunHfTrafficSummary(r.parent, dialogParent);
    });
    ShellRegistry::registerWindow(ChildWindow::Chart, [](const WindowRequest &r) -> QWidget * {
        // The table's controls are disabled only while CountTraffic walks every record, and
        // re-enabled before the form is built.
        table().DisableControls();
        const ChartCounts counts = CountTraffic(table());
        table().EnableControls();
        return new TChartForm(counts, r.parent);
    });

    ShellRegistry::registerShot(QStringLiteral("dxcc"), [](IShell &s) -> QWidget * {
        auto *f = openWindow<TDXForm>(s, ChildWindow::DXCC);
        if (!f)
            return nullptr;
        // The summary is run before selecting cell (3, 1), because the grid must hold its rows
        // first for the selection to land on one.
        f->runSummary(DxccSummaryKind::Contacted);
        f->grid()->setCurrentCell(3, 1);
        return fitted(s, f, QSize(900, 600));
    });
    ShellRegistry::registerShot(QStringLiteral("bilan"), [](IShell &s) -> QWidget * {
        // The window as the "Oui" answer leaves it, without the question.
        auto *w = new TBilanForm(RunHfSummary(table(), dxccList()));
        s.mdiArea()->addSubWindow(w)->show();
        return fitted(s, w, QSize(860, 760));
    });
    ShellRegistry::registerShot(QStringLiteral("chart"), [](IShell &s) -> QWidget * {
        return fitted(s, openWindow<TChartForm>(s, ChildWindow::Chart), QSize(900, 620));
    });
    ShellRegistry::registerShot(QStringLiteral("chart-mode"), [](IShell &s) -> QWidget * {
        auto *f = openWindow<TChartForm>(s, ChildWindow::Chart);
        if (f)
            f->showBars(1);
        return fitted(s, f, QSize(900, 620));
    });
    ShellRegistry::registerShot(QStringLiteral("diplomes"), [](IShell &s) -> QWidget * {
        auto *f = openWindow<TDPForm>(s, ChildWindow::Diplomes);
        if (!f)
            return nullptr;
        answered([f] { f->WASBtnClick(); });
        return fitted(s, f, QSize(980, 620));
    });
    ShellRegistry::registerShot(QStringLiteral("diplomes-waz"), [](IShell &s) -> QWidget * {
        auto *f = openWindow<TDPForm>(s, ChildWindow::Diplomes);
        if (!f)
            return nullptr;
        // WAZ also raises the award-type dialog, so it is run with the dialog accepted; the
        // non-contacted view is then chosen on the filled form.
        answered([f] { f->WAZBtnClick(); }, true);
        f->DiploGroupClick(int(AwardView::NonContactes));
        return fitted(s, f, QSize(980, 620));
    });
    ShellRegistry::registerShot(QStringLiteral("diploform"), [](IShell &s) -> QWidget * {
        auto *d = new TDiploForm(s.mainWidget());
        d->setupWaz();
        d->setTypeIndex(2);
        d->setBandIndex(4);
        d->move(40, 40);
        d->show();
        return d;
    });
    // The printing dialogs of the award window.
    auto dialog = [](QDialog *d) -> QWidget * {
        d->move(40, 40);
        d->show();
        return d;
    };
    ShellRegistry::registerShot(QStringLiteral("applicant-was"), [dialog](IShell &s) {
        auto *d = new TWasForm(false, s.mainWidget());
        d->setApplicant(QStringLiteral("QX0AA"), QStringLiteral("Jean Dupont"));
        return dialog(d);
    });
    ShellRegistry::registerShot(QStringLiteral("applicant-ddfm"), [dialog](IShell &s) {
        auto *d = new TDdfmForm(s.mainWidget());
        d->setApplicant(QStringLiteral("QX0AA"), QStringLiteral("Dupont, Jean"));
        return dialog(d);
    });
    ShellRegistry::registerShot(QStringLiteral("dxccchoix"), [dialog](IShell &s) {
        return dialog(new TDxccChoix(s.mainWidget()));
    });
    ShellRegistry::registerShot(QStringLiteral("dxcc-rules"), [](IShell &s) -> QWidget * {
        auto *f = new TRulesForm(s.mainWidget());
        f->setWindowFlag(Qt::Window);
        LoadDxccRules(*f, State().ProgramDir, false);
        f->move(40, 40);
        f->show();
        return f;
    });
    ShellRegistry::registerShot(QStringLiteral("gridprint"), [dialog](IShell &s) {
        GridPrintSettings g;
        g.title = QStringLiteral("BILAN DU TRAFIC HF PAR BANDE");
        return dialog(new TGridPrintForm(g, s.mainWidget()));
    });
    ShellRegistry::registerShot(QStringLiteral("preview"), [dialog](IShell &s) {
        // TPreviewForm takes the report by reference, so the report is heap-allocated and deleted
        // only when the preview is destroyed. The 120 rows give several pages; the first row, for
        // example, is "EU-001", "F0AA", "12/05/2023".
        auto *r = new print::TableReport;
        r->setTitle(QStringLiteral("STATIONS CONTACTEES (IOTA)"));
        r->setColumns({{QStringLiteral("IOTA"), 2}, {QStringLiteral("INDICATIF"), 3}, {QStringLiteral("DATE"), 2}});
        for (int i = 0; i < 120; ++i)
            r->addRow({QStringLiteral("EU-%1").arg(i + 1, 3, 10, QLatin1Char('0')), QStringLiteral("F%1AA").arg(i % 10),
                       QStringLiteral("12/05/2023")});
        auto *d = new TPreviewForm(*r, QStringLiteral("STATIONS CONTACTEES (IOTA)"), s.mainWidget());
        QObject::connect(d, &QObject::destroyed, [r] { delete r; });
        return dialog(d);
    });
    for (const char *name : {"map-was", "map-ddfm"}) {
        // Registers one shot per map. WAS runs with only its question answered, while DDFM also
        // gets its dialog accepted. The shot returns the map form found under the awards form,
        // moved to the origin, or nullptr when there is none.
        const bool was = QLatin1String(name) == QLatin1String("map-was");
        ShellRegistry::registerShot(QLatin1String(name), [was](IShell &s) -> QWidget * {
            auto *f = openWindow<TDPForm>(s, ChildWindow::Diplomes);
            if (!f)
                return nullptr;
            answered([f, was] { was ? f->WASBtnClick() : f->DDFMBtnClick(); }, !was);
            f->MAPBtnClick();
            auto *map = f->findChild<TDWForm *>();
            if (map)
                map->move(0, 0);
            return map;
        });
    }
}

} // namespace trafi
