#pragma once

namespace trafi {

// The record browser and the QSL manager: their windows and gallery shots.
void RegisterViewWindows();

} // namespace trafi
