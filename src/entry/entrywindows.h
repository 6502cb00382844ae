// Registers the two entry dialogs with the main window (the "Saisie" child
// window, full or minimal) and their pictures in the window gallery.
#pragma once

namespace trafi {

void RegisterEntryWindows();

}  // namespace trafi
