/*
 * Converts between the 512 x 256 map pixels and geographic positions. It also builds the station
 * line, label and caption, and the grid lines.
 */
#include "geo/mapgeometry.h"

#include <algorithm>
#include <cmath>

namespace trafi {

QPoint MapPoint(long double latitude, long double longitudeWest)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitudeWest))
        return {kMapWidth / 2, kMapHeight / 2};
    // Paris, 48.85 N, 2.35 E (longitude west -2.35): x = trunc(256 + 3.34) = 259, y = trunc(128 -
    // 69.48) = 58.
    const long double x = std::trunc(256 - longitudeWest * 256 / 180);
    const long double y = std::trunc(128 - latitude * 128 / 90);
    // Keep the drawing coordinates sane for absurd records.
    return {int(std::clamp<long double>(x, -4 * kMapWidth, 4 * kMapWidth)),
            int(std::clamp<long double>(y, -4 * kMapHeight, 4 * kMapHeight))};
}

MapPointerReadout MapPointerTexts(int x, int y)
{
    x = std::clamp(x, 0, kMapWidth - 1);
    y = std::clamp(y, 0, kMapHeight - 1);
    MapPointerReadout r;
    // Pixel (300, 60) gives lonIndex trunc(210.94) = 210 and latIndex 180 - trunc(42.19) = 138,
    // shown as "48° Nord / 30° Est".
    r.lonIndex = int(std::trunc(x / 256.0L * 180));
    r.latIndex = 180 - int(std::trunc(y / 128.0L * 90));
    const QString lat = r.latIndex > 90
                            ? QString::number(r.latIndex - 90) + QStringLiteral("° Nord")
                            : QString::number(90 - r.latIndex) + QStringLiteral("° Sud");
    const QString lon = r.lonIndex > 180
                            ? QString::number(r.lonIndex - 180) + QStringLiteral("° Est")
                            : QString::number(180 - r.lonIndex) + QStringLiteral("° Ouest");
    r.coo = lat + QStringLiteral(" / ") + lon;
    r.loc = LatLonToLocator(r.latIndex - 90, r.lonIndex - 180);
    return r;
}

StationDrawing ShowStationGeometry(const TStation &station)
{
    StationDrawing d;
    d.own = MapPoint(station.Malat, station.Malong);
    d.station = MapPoint(station.Salat, station.Salong);
    d.label = QRect(d.station, QSize(6 * int(station.RadioCall.size()), 10));
    d.caption = QStringLiteral("Station ") + station.RadioCall + QStringLiteral(" (Azimut ")
                + station.RadioBearing + QStringLiteral(" - Distance ") + station.RadioDistance
                + QStringLiteral(")");
    return d;
}

QVector<QLine> MapGridLines()
{
    QVector<QLine> lines;
    for (int i = 1; i <= 17; ++i) {
        // Integer steps of 2560/90 ≈ 28.4 px are 20 degrees on both axes. Verticals run from x =
        // 28 to x = 483; horizontals are shifted 13 px up.
        const int x = i * 2560 / 90;
        lines.append(QLine(x, 0, x, 256));
    }
    for (int i = 1; i <= 9; ++i) {
        const int y = i * 2560 / 90 - 13;
        lines.append(QLine(0, y, 512, y));
    }
    return lines;
}

}  // namespace trafi
