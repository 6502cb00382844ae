/*
 * Registers the radio's pieces with the shell: the "Radio" setup page, a StartRigLink command that
 * starts the shared RigService and puts one RigIndicator in the main window's status bar, a
 * StopRigLink command, and the "rig-saisie" shot. The shot starts the link, points a managed
 * rigctld at a free local port when a rigctld program exists, tunes the radio to 14074000 Hz in
 * PKTUSB once connected, and opens the full entry window.
 */
#include "rig/rigwindows.h"

#include "rig/rigservice.h"
#include "rig/rigsetuppage.h"
#include "ui/setuppages.h"
#include "ui/childwindows.h"
#include "ui/shellregistry.h"

#include <QHostAddress>
#include <QMainWindow>
#include <QTcpServer>
#include <QStatusBar>

namespace trafi::rig {

void RegisterRigWindows()
{
    RegisterSetupPage(QStringLiteral("Radio"), [] { return new RigSetupPage; });
    ShellRegistry::registerCommand(QStringLiteral("StartRigLink"), [](IShell &shell) {
        RigService::instance()->start();
        auto *main = qobject_cast<QMainWindow *>(shell.mainWidget());
        // findChild keeps repeated StartRigLink calls from adding a second indicator.
        if (main && !main->findChild<RigIndicator *>())
            main->statusBar()->addPermanentWidget(new RigIndicator(main->statusBar()));
    });
    ShellRegistry::registerCommand(QStringLiteral("StopRigLink"), [](IShell &) { RigService::instance()->stop(); });

    // The full entry dialog following Hamlib's dummy radio, on 20 m in FT8.
    ShellRegistry::registerShot(
        QStringLiteral("rig-saisie"),
        [](IShell &s) -> QWidget * {
            s.runCommand(QStringLiteral("StartRigLink"));
            RigService *service = RigService::instance();
            // Without a rigctld program the entry window opens with no radio settings applied.
            if (!RigProcess::program().isEmpty()) {
                QTcpServer probe;
                // Port 0 lets the system pick a free local port; it is read and the socket closed
                // so rigctld can bind it.
                probe.listen(QHostAddress::LocalHost, 0);
                RigSettings r;
                r.enabled = true;
                r.managed = true;
                r.port = probe.serverPort();
                probe.close();
                service->apply(r);
                QObject::connect(&service->client(), &RigClient::connectedChanged, service, [service](bool on) {
                    // Nothing is sent on a disconnect or when already on the frequency, so a
                    // reconnect there changes nothing.
                    if (!on || service->client().state().frequencyHz == 14074000)
                        return;
                    service->client().setFrequency(14074000);
                    service->client().setMode(QStringLiteral("PKTUSB"), 3000);
                });
            }
            WindowRequest w;
            w.argument = QStringLiteral("full");
            QWidget *f = s.openChildWindow(ChildWindow::Saisie, w);
            // When the window has a parent frame, that frame is returned so it is captured too.
            return f && f->parentWidget() ? f->parentWidget() : f;
        },
        4000);
}

} // namespace trafi::rig
