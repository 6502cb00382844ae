#pragma once

namespace trafi {

// The award windows (DXCC summary, other awards, HF summary, chart) with the
// shell, and their gallery pictures.
void RegisterAwardWindows();

} // namespace trafi
