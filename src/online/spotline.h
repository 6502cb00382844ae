#pragma once
// One "DX de" line read by its fields. Nodes disagree on columns: a long
// skimmer spotter ("KM3T-2-#") pushes the frequency to the right, some omit
// the colon, CC-Cluster adds a locator after the time, RBN comments run past
// column 65. Reading the words keeps every field whole; a line whose words do
// not fit the usual shape falls back to the classic column positions.
#include <QString>
#include <QStringView>

#include <optional>

namespace trafi {

struct SpotFields {
    QString by;       // spotter as sent, SSID included
    QString freq;     // kHz text as sent ("7010.0" stays "7010.0")
    QString call;
    QString comment;  // the whole comment, inner spacing kept
    QString time;     // "hh:mmZ", empty when the line has none
};

// The line without control characters (bell, escape...), tabs as spaces.
QString cleanClusterLine(QStringView line);

// nullopt when the line holds no "DX de".
std::optional<SpotFields> parseSpotFields(QStringView line);

// The classic column positions, used when the words do not fit.
SpotFields spotFieldsByColumns(QStringView line);

}  // namespace trafi
