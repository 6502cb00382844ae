#pragma once
#include "views/colrec.h"

#include <functional>

namespace trafi {

class Settings;

// Reads every "Divers" key of the grid; missing keys give the first-start
// defaults. Throws SettingsError on a value that cannot be read.
void readGridSettings(const Settings &s, TColRecs &cols, TGridStyle &style);
// Writes the keys the configuration dialog changes. A failure on one column
// is reported through `failed` and the loop goes on; the style keys follow.
void writeGridSettings(Settings &s, const TColRecs &cols, const TGridStyle &style,
                       const std::function<void()> &failed);
// Only the widths (when the window closes).
void writeGridWidths(Settings &s, const TColRecs &cols);

} // namespace trafi
