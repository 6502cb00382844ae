#pragma once

namespace trafi::rig {

// The radio's commands ("StartRigLink", "StopRigLink"), its setup page and
// the status bar's indicator.
void RegisterRigWindows();

} // namespace trafi::rig
