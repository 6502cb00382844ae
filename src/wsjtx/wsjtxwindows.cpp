/*
 * Registers the WSJT-X link with the shell: its setup page, commands to start and stop the link
 * and to show the pending QSO form, and a gallery picture. The pending form is a single instance
 * kept in a guarded pointer, so every path that shows it either raises the open one or creates a
 * new one. Starting the link also puts one clickable indicator in the main window's status bar,
 * and a click on it opens that same form.
 */
#include "wsjtx/wsjtxwindows.h"

#include "ui/interaction.h"
#include "ui/setuppages.h"
#include "ui/childwindows.h"
#include "ui/shellregistry.h"
#include "wsjtx/linkservice.h"
#include "wsjtx/pendingform.h"
#include "wsjtx/wsjtxsetuppage.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>

namespace trafi::wsjtx {

namespace {

// A function-local static. QPointer turns null when the form is deleted, which is how a closed
// form gets recreated on the next call.
QPointer<TPendingForm> &openForm()
{
    static QPointer<TPendingForm> form;
    return form;
}

QWidget *showPendingForm(IShell &shell)
{
    if (TPendingForm *f = openForm()) {
        // The form sits in a sub window only if an MDI area existed when it was created; otherwise
        // it is simply returned.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(f->parentWidget()))
            shell.mdiArea()->setActiveSubWindow(sub);
        return f;
    }
    auto *f = new TPendingForm(LinkService::instance());
    openForm() = f;
    if (QMdiArea *area = shell.mdiArea()) {
        QMdiSubWindow *sub = area->addSubWindow(f);
        // Closing the sub window deletes it and the form inside, which clears openForm().
        sub->setAttribute(Qt::WA_DeleteOnClose);
    }
    f->show();
    return f;
}

void startLink(IShell &shell)
{
    LinkService *service = LinkService::instance();
    service->start();
    auto *main = qobject_cast<QMainWindow *>(shell.mainWidget());
    // If there is no QMainWindow, or an earlier start already added an indicator, the status bar
    // is left as it is, so repeated starts keep a single indicator.
    if (!main || main->findChild<LinkIndicator *>())
        return;
    auto *indicator = new LinkIndicator(main->statusBar());
    main->statusBar()->addPermanentWidget(indicator);
    QObject::connect(indicator, &LinkIndicator::clicked, main, [&shell] { showPendingForm(shell); });
}

// Two QSOs refused as they come: a callsign too short, and one received
// while no logbook was open; the gallery's list is its own file.
void fillGalleryList(LinkService *s)
{
    ReceivedQso a;
    a.instance = QStringLiteral("WSJT-X");
    a.callsign = QStringLiteral("K1");
    a.on = QDateTime(QDate(2024, 5, 1), QTime(18, 42, 15), Qt::UTC);
    a.off = a.on.addSecs(75);
    a.frequencyHz = 14074000;
    a.mode = QStringLiteral("FT8");
    a.rstSent = QStringLiteral("-08");
    a.rstReceived = QStringLiteral("-14");
    a.locator = QStringLiteral("FN42");
    // b copies a, so it keeps a's instance, reports and other fields; only the fields set below
    // differ.
    ReceivedQso b = a;
    b.callsign = QStringLiteral("JA1XYZ");
    b.on = b.on.addSecs(300);
    b.off = b.on.addSecs(60);
    b.frequencyHz = 21140000;
    b.mode = QStringLiteral("MFSK");
    b.submode = QStringLiteral("FT4");
    b.locator = QStringLiteral("PM95");
    b.name = QStringLiteral("Taro");
    const QDateTime at(QDate(2024, 5, 1), QTime(18, 45), Qt::UTC);
    // Each entry holds the QSO, the refusal text and the time it was refused: 18:45 here and 18:50
    // for b.
    s->pending().add({a, QStringLiteral("- L'indicatif est trop court"), at});
    s->pending().add({b, QStringLiteral("Aucun carnet de trafic n'est ouvert."), at.addSecs(300)});
    s->log().add(QStringLiteral("Écoute de WSJT-X sur 127.0.0.1:2237."));
    s->log().add(QStringLiteral("Message WSJT-X tronqué : ignoré (127.0.0.1:52044)"));
}

} // namespace

void RegisterWsjtxWindows()
{
    RegisterSetupPage(QStringLiteral("WSJT-X"), [] { return new WsjtxSetupPage; });
    ShellRegistry::registerCommand(QStringLiteral("StartWsjtxLink"), startLink);
    ShellRegistry::registerCommand(QStringLiteral("StopWsjtxLink"), [](IShell &) { LinkService::instance()->stop(); });
    ShellRegistry::registerCommand(QStringLiteral("WsjtxPendingClick"), [](IShell &s) { showPendingForm(s); });

    ShellRegistry::registerShot(QStringLiteral("wsjtx-pending"), [](IShell &s) -> QWidget * {
        fillGalleryList(LinkService::instance());
        QWidget *f = showPendingForm(s);
        // When the form has a sub window, the picture is taken of it, so it includes the frame and
        // title.
        return f->parentWidget() ? f->parentWidget() : f;
    });
}

} // namespace trafi::wsjtx
