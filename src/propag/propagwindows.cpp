/*
 * Registers the propagation window with the shell in two ways: a factory that opens a TPROPForm
 * under the requested parent, and a gallery shot that first writes a fixed station, target and
 * options into the settings and then opens the window.
 */
#include "propag/propagwindows.h"

#include "propag/propform.h"
#include "ui/settings.h"
#include "ui/childwindows.h"
#include "ui/shellregistry.h"

namespace trafi {

void RegisterPropagWindows()
{
    ShellRegistry::registerWindow(ChildWindow::Propag, [](const WindowRequest &r) -> QWidget * {
        return new TPROPForm(r.parent);
    });
    // A station in south-west France and a target in North America: a full table.
    ShellRegistry::registerShot(QStringLiteral("propag"), [](IShell &s) -> QWidget * {
        {
            // The Settings object lives only inside this block, so it is gone before the window is
            // opened and reads the same keys.
            Settings st;
            st.writeExtended(QStringLiteral("Station"), QStringLiteral("Latitude"), 44.73L);
            st.writeExtended(QStringLiteral("Station"), QStringLiteral("Longitude"), -1.04L);
            st.writeString(QStringLiteral("Station"), QStringLiteral("CallSign"), QStringLiteral("F5XYZ"));
            // DistLon and DistLat give the target in whole degrees, with longitude west-positive
            // as SetTarget takes it; GainTable 1 is the dipole.
            st.writeInteger(QStringLiteral("Station"), QStringLiteral("DistLon"), 74);
            st.writeInteger(QStringLiteral("Station"), QStringLiteral("DistLat"), 40);
            st.writeInteger(QStringLiteral("Station"), QStringLiteral("GainTable"), 1);
            st.writeInteger(QStringLiteral("Station"), QStringLiteral("MinAngle"), 5);
            // No network in the gallery: the bulletin fails at once.
            st.writeString(QStringLiteral("Divers"), QStringLiteral("SolarServer"),
                           QStringLiteral("http://127.0.0.1:9/"));
        }
        s.mainWidget()->resize(1100, 880);
        return s.openChildWindow(ChildWindow::Propag);
    }, 1500);
}

}  // namespace trafi
