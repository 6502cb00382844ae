#pragma once
// The geography windows in the shell: the tools window (ChildWindow::Divers),
// the European locator map (ChildWindow::EuroLoc) and the world map, which
// has no command of its own and is opened by the entry dialog.
//
//   if (TMAPForm *map = OpenWorldMap(shell)) map->ShowStation(station);
//   if (TLOCForm *loc = OpenEuroLocMap(shell)) loc->ShowLocator(locator, call);
#include <QString>

namespace trafi {

class IShell;
class TLOCForm;
class TMAPForm;

// The world map, created (placed from "MpmLeft"/"MpmTop", default 10) and
// drawn for the current time if it is not open yet.
TMAPForm *OpenWorldMap(IShell &shell);
// The world map if it is open, otherwise nullptr.
TMAPForm *WorldMap();
// The European map through the shell (opened if needed).
TLOCForm *OpenEuroLocMap(IShell &shell);
// The European map if it is open, otherwise nullptr.
TLOCForm *EuroLocMap(IShell &shell);

void RegisterGeoWindows();

} // namespace trafi
