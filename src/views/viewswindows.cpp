/*
 * Registers the record browser and the QSL manager with the shell registry as child windows built
 * on the data module's open table. It also registers gallery shots that enlarge the main window,
 * open one of those windows and return its frame. The two manager shots prefill the callsign field
 * with the summary's busiest callsign, and one of them also switches to the second tab.
 */
#include "views/viewswindows.h"

#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "ui/childwindows.h"
#include "ui/shellregistry.h"
#include "views/mngrform.h"
#include "views/qslsummary.h"
#include "views/rmform.h"

#include <QHash>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTabWidget>

namespace trafi {

namespace {

// Returns the MDI frame around a child window when there is one, so a shot also captures the
// frame. A null widget, or one without a QMdiSubWindow parent, is returned unchanged.
QWidget *frameOf(QWidget *w)
{
    if (w && qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        return w->parentWidget();
    return w;
}

// The callsign with the most QSOs in the summary, to fill the QSL
// manager's picture.
QString busiestCallsign(const TraficTable &t)
{
    QHash<QString, int> counts;
    QString best;
    // Walks the rows in table order through RowAt and skips any row whose band or mode is rejected
    // by qslBandIndex or qslModeIndex. The best callsign changes only when another count strictly
    // exceeds it, so on a tie the first to reach the top count wins. A table with no counted rows
    // gives an empty string.
    for (int pos = 0; pos < t.RecordCount(); ++pos) {
        const RecordRef r = t.Record(t.RowAt(pos));
        if (!qslBandIndex(r.AsString(QsoField::Bande)) || !qslModeIndex(r.AsString(QsoField::Mode)))
            continue;
        const QString c = r.AsString(QsoField::Indicatif);
        const int n = ++counts[c];
        if (best.isEmpty() || n > counts.value(best))
            best = c;
    }
    return best;
}

// The gallery's main window leaves room for the whole child window.
void roomy(IShell &shell)
{
    shell.mainWidget()->resize(1100, 800);
}

QWidget *openManager(IShell &shell, bool summary)
{
    roomy(shell);
    auto *w = qobject_cast<TMNGRForm *>(shell.openChildWindow(ChildWindow::Manager));
    if (!w)
        return nullptr;
    // The callsign is prefilled only when the data module exists and its table is active;
    // otherwise the field is left as the form built it.
    if (TDM *dm = TDM::instance(); dm && dm->Table()->Active())
        w->findChild<QLineEdit *>(QStringLiteral("IndicEdit"))->setText(busiestCallsign(*dm->Table()));
    // The summary shot shows the "PageControl" tab at index 1; the other shot keeps the form's
    // initial tab.
    if (summary)
        w->findChild<QTabWidget *>(QStringLiteral("PageControl"))->setCurrentIndex(1);
    return frameOf(w);
}

} // namespace

void RegisterViewWindows()
{
    // Both window factories return null when there is no data module or its table is inactive, so
    // neither window opens without an open logbook.
    ShellRegistry::registerWindow(ChildWindow::Browser, [](const WindowRequest &r) -> QWidget * {
        TDM *dm = TDM::instance();
        if (!dm || !dm->Table()->Active())
            return nullptr;
        return new TRMForm(*dm->Table(), dm->Source(), r.parent);
    });
    ShellRegistry::registerWindow(ChildWindow::Manager, [](const WindowRequest &r) -> QWidget * {
        TDM *dm = TDM::instance();
        if (!dm || !dm->Table()->Active())
            return nullptr;
        return new TMNGRForm(*dm->Table(), r.parent);
    });
    ShellRegistry::registerShot(QStringLiteral("browser"), [](IShell &shell) -> QWidget * {
        roomy(shell);
        return frameOf(shell.openChildWindow(ChildWindow::Browser));
    });
    ShellRegistry::registerShot(QStringLiteral("qslmanager"),
                                [](IShell &shell) { return openManager(shell, false); });
    ShellRegistry::registerShot(QStringLiteral("qslmanager-bilan"),
                                [](IShell &shell) { return openManager(shell, true); });
}

} // namespace trafi
