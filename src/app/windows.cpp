#include "app/windows.h"

#include "adif/adifcommands.h"
#include "app/shell.h"
#include "views/logbookcommands.h"

namespace trafi {

// Each subsystem adds one line here calling its own registration function,
// which uses ShellRegistry::registerWindow() and ShellRegistry::registerCommand().
void RegisterSubsystems()
{
    RegisterLogbookCommands(); // logbook life, merge and sort, grid
    adif::RegisterAdifCommands(); // ADIF import and export
}

} // namespace trafi
