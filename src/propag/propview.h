#pragma once
// What the propagation window shows, as plain functions: the map pointer
// text, the marker positions, the coordinate texts, and the explanation of a
// result cell.
#include "propag/engine.h"

#include <QPoint>
#include <QString>

namespace trafi {

inline constexpr int kPropMapWidth = 360;
inline constexpr int kPropMapHeight = 180;

// "Longitude 10° Est - Latitude 20° Nord" for map pixel (x, y).
QString mapPointerText(int x, int y);
// A click at (x, y): target longitude (west-positive) and latitude, degrees.
inline int clickDistLon(int x) { return 180 - x; }
inline int clickDistLat(int y) { return 90 - y; }
// Top-left corner of the 10 x 10 target marker, its centre on the target.
inline QPoint targetMarkerPos(int distLon, int distLat) { return {176 - distLon, 86 - distLat}; }
// Map pixel of the own station (east-positive longitude), rounded.
QPoint stationMarkerPos(long double latDeg, long double lonEastDeg);
// "2° 21' Est", "48° 51' Nord", "0°".
QString coordinateText(long double degrees, bool longitude);

struct CellExplanation {
    enum Kind { Nothing, Empty, Info };
    Kind kind = Nothing;
    QString text;
};
// The dialog text for a click on cell (col, row) holding text, in display
// mode 1 to 4.
CellExplanation explainCell(int display, int col, int row, const QString &text);

}  // namespace trafi
