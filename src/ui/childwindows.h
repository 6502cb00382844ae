#pragma once
// The child windows of the main window: their kinds (the OpenWindows bits)
// and, for each, its close code, the commands it disables and its placement.
#include "ui/placement.h"

#include <QList>
#include <QStringList>

namespace trafi {

// Child windows of the main window; the value is the OpenWindows bit.
enum class ChildWindow : quint16 {
    Grid = 0x0001,
    Saisie = 0x0002,      // entry dialog, full or minimal
    Find = 0x0004,        // search and print selection
    Browser = 0x0008,     // record browser
    DXCC = 0x0010,
    Diplomes = 0x0020,
    Bilan = 0x0040,
    Contrees = 0x0080,
    Divers = 0x0100,      // locators, bearings and clocks
    Relais = 0x0200,
    EuroLoc = 0x0400,
    Web = 0x0800,
    Propag = 0x1000,
    Manager = 0x2000,
    Cluster = 0x4000,
    Chart = 0x8000,
};

struct ChildWindowInfo {
    ChildWindow kind;
    int closeCode;
    QStringList actions;  // commands disabled while the window is open
    Placement placement;
};

const QList<ChildWindowInfo> &ChildWindows();
const ChildWindowInfo *ChildWindowByBit(quint16 bit);
const ChildWindowInfo *ChildWindowByCloseCode(int code);
// Entry dialogs: "SsfLeft"/"SsfTop" (full) or "SmlLeft"/"SmlTop" (minimal).
Placement SaisiePlacement(bool minimal);

} // namespace trafi
