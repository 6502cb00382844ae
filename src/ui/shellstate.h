#pragma once
// What the whole program shares about itself: the open logbook's path, the
// program folder, the open windows, the station position and its titles.
#include <QString>
#include <QStringList>

namespace trafi {

struct ShellState {
    QString CurrentPath, CurrentDir, CurrentName;
    QString ProgramDir;      // with trailing separator
    quint16 OpenWindows = 0;
    long double Longitude = 0, Latitude = 0; // station, east and north positive
    QStringList Arguments;   // command-line arguments after the program name
};

ShellState &State();

// Title and version texts of the program.
QString ProgramTitle();         // "TRAFILOG v9.6a"
QString ProgramVersionNumbers(); // "1.0.0.0" from the build version

} // namespace trafi
