/*
 * Registers the cluster spot window with the shell and five gallery shots of it. Each shot
 * installs an in-memory secret store, sizes the main widget, opens the cluster child window, feeds
 * it sampleSpotBurst and selects a page of its "SpotPage" tab widget. One shot maximises the
 * window's parent and returns the whole main widget, so the picture shows the window inside the
 * shell.
 */
#include "online/onlinewindows.h"

#include "online/secretstore.h"
#include "online/spotform.h"
#include "ui/childwindows.h"
#include "ui/shellregistry.h"

#include <QTabWidget>

namespace trafi {

QByteArray sampleSpotBurst()
{
    // Fourteen spot lines across the bands, then one prompt line that is not a spot.
    static const char *const lines[] = {
        "DX de F5XYZ:     14025.0  3B8CF        CW 599                         1234Z",
        "DX de DL1ABC:     7012.5  JA1XYZ       CW up 1                        1235Z",
        "DX de G4ABC:     21295.0  VK9NS        SSB 59                         1236Z",
        "DX de EA3XYZ:    28490.0  PY2AAA       SSB                            1237Z",
        "DX de ON4XX:      3525.0  W1AW         CW                             1238Z",
        "DX de I2ABC:     18080.0  ZS6XYZ       FT8                            1239Z",
        "DX de OH2BH:     50110.0  EA8ZZ        Es opening                     1240Z",
        "DX de K1ABC:    144300.0  VE1ABC       MS                             1241Z",
        "DX de F6ABC:      1840.0  4X4AB        CW                             1242Z",
        "DX de HB9XX:     10105.0  5R8AB        RTTY                           1243Z",
        "DX de PA0XYZ:    24940.0  VP8ABC       SSB                            1244Z",
        "DX de SM5ABC:   432100.0  OZ1ABC       EME                            1245Z",
        "DX de OK1ABC:     5357.0  TF3AB        FT8                            1246Z",
        "DX de F5XYZ:     14205.0  FO5AB        SSB 57                         1247Z",
        "F5XYZ de GB7DJK 13-Dec-2026 1248Z dxspider >",
    };
    QByteArray out;
    for (const char *l : lines)
        out += QByteArray(l) + "\r\n";
    return out;
}

void RegisterOnlineWindows()
{
    // The shell calls this factory to open the window, parenting the form to the request's parent.
    ShellRegistry::registerWindow(ChildWindow::Cluster, [](const WindowRequest &r) -> QWidget * {
        return new TSpotForm(r.parent);
    });
    // The spot list after a burst, then its terminal, statistics and configuration pages,
    // and the list in a maximised window.
    struct Shot {
        const char *name;
        int page;
        bool maximised;
    };
    // page is the index of the tab shown in the "SpotPage" tab widget; maximised also changes the
    // window size and what the shot returns.
    static const Shot shots[] = {{"cluster", 0, false},        {"cluster_terminal", 1, false},
                                 {"cluster_stats", 2, false},  {"cluster_config", 3, false},
                                 {"cluster_maximised", 0, true}};
    for (const Shot &shot : shots) {
        // The shot is copied into the lambda, which runs only when the gallery asks for that
        // picture.
        ShellRegistry::registerShot(QString::fromLatin1(shot.name), [shot](IShell &s) -> QWidget * {
            // The gallery runs on throwaway settings: no system keychain either.
            SetSecrets(new MemorySecretStore);
            // 1000 by 880 for the normal shots, 1200 by 820 for the maximised one.
            s.mainWidget()->resize(shot.maximised ? 1200 : 1000, shot.maximised ? 820 : 880);
            // The cast gives null when no window opened or it is not a TSpotForm; the shot then
            // has nothing to return.
            auto *w = qobject_cast<TSpotForm *>(s.openChildWindow(ChildWindow::Cluster));
            if (!w)
                return nullptr;
            // The burst is fed before the page is chosen, so every page shows the spots.
            w->receiveData(sampleSpotBurst());
            // Found by object name; when no such child exists the form keeps its current page.
            if (auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("SpotPage")))
                tabs->setCurrentIndex(shot.page);
            // The form's parent is the frame that gets maximised, and the main widget is returned
            // so the picture holds that frame in the shell.
            if (shot.maximised && w->parentWidget()) {
                w->parentWidget()->showMaximized();
                return s.mainWidget();
            }
            return w;
        });
    }
}

}  // namespace trafi
