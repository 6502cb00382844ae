#pragma once

namespace trafi {

// Registers the child windows and command handlers of every subsystem with
// ShellRegistry. Called once by main() before the main window is created.
void RegisterSubsystems();

} // namespace trafi
