#pragma once

namespace trafi::print {

// The gallery's picture of the QSL status dialog.
void RegisterPrintWindows();

} // namespace trafi::print
