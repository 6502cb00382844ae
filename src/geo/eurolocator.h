// The European locator map "LOC_EUROPE": 29 pixels per degree both ways, the
// meridian 0 at x = 308, the parallel 57 N at y = 2 (latitude phi at
// y = 1655 - 29 phi, east longitude lambda at x = 308 + 29 lambda).
#pragma once

#include <QList>
#include <optional>
#include <QPoint>
#include <QSet>
#include <QString>

namespace trafi {

class TableData;

inline constexpr int kEuroMapWidth = 1013;
inline constexpr int kEuroMapHeight = 645;

// Where a six-character locator lies on the map and the texts that say it:
// degrees and whole minutes of the south-west corner of its subsquare.
struct EuroLocation {
    int x = 0, y = 0;          // marker position
    int latDegrees = 0, latMinutes = 0;
    int lonDegrees = 0, lonMinutes = 0;
    QString latWord;           // "Nord" / "Sud"
    QString lonWord;           // "Est" / "Ouest"
    bool west = false;
    QString latitudePanel() const;   // "Latitude: 44°42 Nord"
    QString longitudePanel() const;  // "Longitude: 1°5 Ouest"
    // Text of the label beside the marker, three lines; a west longitude's
    // degrees carry a minus sign.
    QString label(const QString &callsign, const QString &locator) const;
};

// A locator that passed the typing check (upper case, six characters);
// nothing for any other text.
std::optional<EuroLocation> LocateOnEuroMap(const QString &locator);

// The grid drawn over the picture (the lines at x = 308 and y = 60, 205,
// 350, 495 belong to the picture).
const QList<int> &EuroGridColumns();  // x of the vertical lines, y 1..646
const QList<int> &EuroGridRows();     // y of the horizontal lines, x 1..1014

struct EuroSquareName {
    QPoint at;     // where the name is written
    QString name;  // "JN18"
};
// The 22 x 19 square names, row by row.
const QList<EuroSquareName> &EuroSquareNames();

// First four characters, upper case, of every non-empty locator of the
// logbook (field `field` of data).
QSet<QString> WorkedSquares(const TableData &data, int field);

}  // namespace trafi
