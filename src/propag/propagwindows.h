#pragma once
// The propagation window in the shell and the gallery.

namespace trafi {

void RegisterPropagWindows();

}  // namespace trafi
