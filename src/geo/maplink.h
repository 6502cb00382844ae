// How the full entry dialog drives the world map and the European locator
// map without knowing their windows: it fills the station record and emits
// these signals; the geography windows register how the world map is
// opened and connect their slots.
//
//   MapLink::setWorldMapOpener([](IShell &s) -> QWidget * { return OpenWorldMap(s); });
//   connect(MapLink::instance(), &MapLink::stationShown, map, &TMAPForm::ShowStation);
//   connect(MapLink::instance(), &MapLink::worldMapTick, map, &TMAPForm::UpdateMap);
//   connect(MapLink::instance(), &MapLink::locatorFollowed, loc, &TLOCForm::ShowLocator);
#pragma once

#include "geo/locator.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace trafi {

class IShell;

class MapLink : public QObject {
    Q_OBJECT
public:
    static MapLink *instance();

    // The world map's station record, one per process; the entry dialog fills it.
    TStation &station() { return m_station; }
    // Follow the traffic on the world map: asked by "&Carte", false at start.
    bool following() const { return m_following; }
    void setFollowing(bool on) { m_following = on; }

    // Opens the world map (creating it, placed from "MpmLeft"/"MpmTop", when it
    // does not exist) and returns it.
    using WorldMapOpener = std::function<QWidget *(IShell &shell)>;
    static void setWorldMapOpener(WorldMapOpener f);
    static bool hasWorldMap();
    // Opens the world map through the registered opener and hands it the
    // station record; nullptr when no opener is registered.
    QWidget *showWorldMap(IShell &shell);
    // The world map while it exists, or nullptr.
    QWidget *worldMap() const { return m_map; }

    // Hands the station record to the world map (ShowStation).
    void showStation() { emit stationShown(m_station); }
    // The entry dialog's clock: UpdateMap once every 30 seconds (at the tick
    // that reaches UTC second 0 or 30) while the world map exists.
    void clockTick(const QDateTime &utc);

signals:
    void stationShown(const trafi::TStation &station);
    void worldMapTick(const QDateTime &utc);
    // A six-character locator of the entry dialog and its callsign (at most
    // 12 characters), for the European locator map to mark.
    void locatorFollowed(const QString &locator, const QString &callsign);

private:
    TStation m_station;
    bool m_following = false;
    QPointer<QWidget> m_map;
    qint64 m_lastSlot = -1;
};

} // namespace trafi
