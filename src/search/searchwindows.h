#pragma once

namespace trafi::print {

// The search and print window for the main window's two commands, and the
// gallery's pictures of it and of a page of each report.
void RegisterSearchWindows();

} // namespace trafi::print
