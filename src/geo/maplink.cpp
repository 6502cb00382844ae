#include "geo/maplink.h"
#include "ui/shellregistry.h"

namespace trafi {

namespace {
MapLink::WorldMapOpener &opener()
{
    static MapLink::WorldMapOpener f;
    return f;
}
} // namespace

MapLink *MapLink::instance()
{
    static MapLink *link = new MapLink;
    return link;
}

void MapLink::setWorldMapOpener(WorldMapOpener f) { opener() = std::move(f); }

bool MapLink::hasWorldMap() { return bool(opener()); }

QWidget *MapLink::showWorldMap(IShell &shell)
{
    if (!opener())
        return nullptr;
    m_map = opener()(shell);
    if (m_map)
        showStation();
    return m_map;
}

void MapLink::clockTick(const QDateTime &utc)
{
    // A 5-second clock started at any moment seldom falls on second 0 or 30:
    // the map is redrawn at the first tick of each half minute instead.
    const qint64 slot = utc.toSecsSinceEpoch() / 30;
    const bool due = slot != m_lastSlot;
    m_lastSlot = slot;
    if (due && m_map)
        emit worldMapTick(utc);
}

} // namespace trafi
