#pragma once

class QPrinter;

namespace trafi {

// The printer every print of the program goes to, set up by the
// "Configuration de l'impression" command.
QPrinter &DefaultPrinter();

} // namespace trafi
