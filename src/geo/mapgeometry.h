// Geometry of the 512 x 256 world map: equirectangular, Greenwich in the
// middle, north up. Longitudes here are west-positive like the station record.
#pragma once

#include "geo/locator.h"

#include <QLine>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

namespace trafi {

inline constexpr int kMapWidth = 512;
inline constexpr int kMapHeight = 256;

// Pixel of a point (degrees, west-positive longitude).
QPoint MapPoint(long double latitude, long double longitudeWest);

struct MapPointerReadout {
    int lonIndex = 0;  // longitude + 180, whole degrees
    int latIndex = 0;  // latitude + 90, whole degrees
    QString coo;       // "12° Nord / 3° Ouest"
    QString loc;       // locator of the whole-degree position
};

// Texts of the COO and LOC labels for the pointer at pixel (x, y); positions
// outside the map are brought to its edge.
MapPointerReadout MapPointerTexts(int x, int y);

struct StationDrawing {
    QPoint own;      // P1
    QPoint station;  // P2, also the label's top-left corner
    QRect label;     // TRadio label: 6 px per character, 10 px high
    QString caption; // window caption
};

StationDrawing ShowStationGeometry(const TStation &station);

// Grey grid drawn on a right click: 17 vertical then 9 horizontal lines.
QVector<QLine> MapGridLines();

}  // namespace trafi
