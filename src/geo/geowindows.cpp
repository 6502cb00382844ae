/*
 * Opens and registers the geography windows of the shell: the single world map, the European
 * locator map and the divers form. OpenWorldMap keeps at most one world map in a guarded pointer
 * and reuses it while it exists. RegisterGeoWindows must run before the shell or the entry
 * dialog's link asks for these windows; it installs the world map opener, the child window
 * factories and the gallery shots, which open the windows with fixed sample data.
 */
#include "geo/geowindows.h"

#include "geo/divform.h"
#include "geo/locform.h"
#include "geo/mapform.h"
#include "geo/maplink.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/childwindows.h"
#include "ui/shellregistry.h"
#include "ui/webview.h"

#include <QDateTime>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabWidget>

namespace trafi {

namespace {
// One static QPointer for the process; it turns null when the map is deleted, which makes the next
// OpenWorldMap create a new one.
QPointer<TMAPForm> &worldMap()
{
    static QPointer<TMAPForm> m;
    return m;
}

// The grid sends the locator of a clicked row while the map is open.
void connectGrid(IShell *shell, TLOCForm *loc)
{
    if (!shell)
        return;
    // The grid's type is not known here, so the signal is looked up by name and connected with the
    // string form; if the grid is not open, or has no such signal, nothing is connected.
    if (QWidget *grid = shell->childWindow(ChildWindow::Grid))
        if (grid->metaObject()->indexOfSignal("locatorSelected(QString,QString)") >= 0)
            QObject::connect(grid, SIGNAL(locatorSelected(QString,QString)), loc,
                             SLOT(ShowLocator(QString,QString)), Qt::UniqueConnection);
}
} // namespace

TMAPForm *WorldMap()
{
    return worldMap();
}

TMAPForm *OpenWorldMap(IShell &shell)
{
    // An existing map is returned as it is: its position is not read again and UpdateMap is not
    // called.
    if (TMAPForm *open = worldMap())
        return open;
    int left = 10, top = 10;
    try {
        Settings s;
        // Position falls back to 10, 10 when the keys are missing or reading throws.
        left = s.readInteger(QStringLiteral("Divers"), QStringLiteral("MpmLeft"), 10);
        top = s.readInteger(QStringLiteral("Divers"), QStringLiteral("MpmTop"), 10);
    } catch (const SettingsError &e) {
        UI().warning(shell.mainWidget(), SettingsErrorTitle, e.userText());
    }
    auto *map = new TMAPForm;
    // The form deletes itself on close, which empties worldMap through the QPointer.
    map->setAttribute(Qt::WA_DeleteOnClose);
    worldMap() = map;
    if (QMdiArea *area = shell.mdiArea()) {
        // A frame like every other window: it can be moved, closed and cascaded.
        QMdiSubWindow *sub = area->addSubWindow(map);
        sub->setObjectName(QStringLiteral("TMAPFormFrame"));
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // Deleting the map closes its frame, and the frame's own WA_DeleteOnClose then deletes it,
        // so no empty frame is left in the MDI area.
        QObject::connect(map, &QObject::destroyed, sub, [sub] { sub->close(); });
        sub->move(left, top);
        sub->show();
    } else {
        // Without an MDI area the form becomes a top-level window of its own.
        map->setWindowFlags(Qt::Window);
        map->move(left, top);
    }
    map->show();
    // Drawn at once with the current UTC time rather than waiting for the next link tick.
    map->UpdateMap(QDateTime::currentDateTimeUtc());
    return map;
}

TLOCForm *EuroLocMap(IShell &shell)
{
    return qobject_cast<TLOCForm *>(shell.childWindow(ChildWindow::EuroLoc));
}

TLOCForm *OpenEuroLocMap(IShell &shell)
{
    return qobject_cast<TLOCForm *>(shell.openChildWindow(ChildWindow::EuroLoc));
}

void RegisterGeoWindows()
{
    // The entry dialog drives the maps through its link without knowing them.
    MapLink::setWorldMapOpener([](IShell &shell) -> QWidget * {
        TMAPForm *map = OpenWorldMap(shell);
        MapLink *link = MapLink::instance();
        QObject::connect(link, &MapLink::stationShown, map, &TMAPForm::ShowStation, Qt::UniqueConnection);
        QObject::connect(link, &MapLink::worldMapTick, map, &TMAPForm::UpdateMap, Qt::UniqueConnection);
        return map;
    });
    ShellRegistry::registerWindow(ChildWindow::Divers, [](const WindowRequest &r) -> QWidget * {
        return new TDivForm(r.parent);
    });
    ShellRegistry::registerWindow(ChildWindow::EuroLoc, [](const WindowRequest &r) -> QWidget * {
        auto *loc = new TLOCForm(r.parent);
        // Connects to the grid only if the grid is open at the moment the window is created.
        connectGrid(r.shell, loc);
        QObject::connect(MapLink::instance(), &MapLink::locatorFollowed, loc, &TLOCForm::ShowLocator);
        return loc;
    });

    // The gallery works without network: the pages show their own map.
    ShellRegistry::registerShot(QStringLiteral("worldmap"), [](IShell &s) -> QWidget * {
        s.mainWidget()->resize(1100, 760);
        TMAPForm *map = OpenWorldMap(s);
        // The shot stops the map's own clock and draws a fixed UTC moment, so every capture shows
        // the same day and night.
        map->setOwnClock(false);
        map->UpdateMap(QDateTime(QDate(2026, 6, 21), QTime(15, 30), Qt::UTC));
        TStation st;
        st.RadioCall = QStringLiteral("JA1ABC");
        st.RadioBearing = QStringLiteral("33°");
        st.RadioDistance = QStringLiteral("9923km");
        st.Malat = 44.7;
        st.Malong = 1.04;
        st.Salat = 36;
        st.Salong = -138;
        map->ShowStation(st);
        st.RadioCall = QStringLiteral("PY2XYZ");
        st.RadioBearing = QStringLiteral("229°");
        st.RadioDistance = QStringLiteral("9412km");
        st.Salat = -23;
        st.Salong = 46;
        map->ShowStation(st);
        // Shots return the MDI frame when there is one, so the capture includes the window frame.
        return map->parentWidget() ? map->parentWidget() : map;
    });
    ShellRegistry::registerShot(QStringLiteral("euroloc"), [](IShell &s) -> QWidget * {
        s.mainWidget()->resize(1100, 760);
        TLOCForm *loc = OpenEuroLocMap(s);
        if (!loc)
            return nullptr;
        if (loc->parentWidget())
            loc->parentWidget()->setGeometry(10, 10, 760, 560);
        loc->BILANBtnClick();
        loc->ShowLocator(QStringLiteral("JN18EU"), QStringLiteral("F6KBF"));
        return loc->parentWidget() ? loc->parentWidget() : loc;
    });
    ShellRegistry::registerShot(
        QStringLiteral("divers"),
        [](IShell &s) -> QWidget * {
            // The internet check is made to report no connection for this shot.
            SetInternetCheck([] { return false; });
            s.mainWidget()->resize(1100, 760);
            try {
                Settings st;
                // Writes the station settings before opening the form, because FormCreate reads
                // them at construction; a settings error is ignored and the form uses its
                // defaults.
                st.writeString(QStringLiteral("Station"), QStringLiteral("CallSign"), QStringLiteral("F6KBF"));
                st.writeExtended(QStringLiteral("Station"), QStringLiteral("Latitude"), 44.73L);
                st.writeExtended(QStringLiteral("Station"), QStringLiteral("Longitude"), -1.04L);
                st.writeString(QStringLiteral("Station"), QStringLiteral("Locator"), QStringLiteral("IN94LR"));
            } catch (const SettingsError &) {
            }
            auto *f = qobject_cast<TDivForm *>(s.openChildWindow(ChildWindow::Divers));
            if (!f)
                return nullptr;
            if (auto *e = f->findChild<QLineEdit *>(QStringLiteral("LOCEdit")))
                e->setText(QStringLiteral("PM95UQ"));
            return f->parentWidget() ? f->parentWidget() : f;
        },
        4000);
    ShellRegistry::registerShot(
        QStringLiteral("divers_horaires"),
        [](IShell &s) -> QWidget * {
            SetInternetCheck([] { return false; });
            s.mainWidget()->resize(1100, 760);
            auto *f = qobject_cast<TDivForm *>(s.openChildWindow(ChildWindow::Divers));
            if (!f)
                return nullptr;
            if (auto *pager = f->findChild<QTabWidget *>(QStringLiteral("PageControl")))
                pager->setCurrentIndex(1);
            // Fills the times at once instead of waiting a second for the first timer tick.
            f->AfficheDateHeure();
            return f->parentWidget() ? f->parentWidget() : f;
        },
        1500);
}

} // namespace trafi
