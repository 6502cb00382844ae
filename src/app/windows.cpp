#include "app/windows.h"

#include "adif/adifcommands.h"
#include "app/shell.h"

namespace trafi {

// Each subsystem adds one line here calling its own registration function,
// e.g. RegisterViewsWindows(), which uses ShellRegistry::registerWindow()
// and ShellRegistry::registerCommand().
void RegisterSubsystems()
{
    adif::RegisterAdifCommands();
}

} // namespace trafi
