#pragma once

namespace trafi {

// The DXCC list window (and through it the list editor and the regional
// maps): its window and gallery shots.
void RegisterDxccWindows();

} // namespace trafi
