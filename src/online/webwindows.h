#pragma once
// The repeater map and the web cluster window in the shell, and the update
// check's commands ("UpdateCheck", "GetUpdateInfo", "ArmUpdateCheck").
namespace trafi {

void RegisterRelaisAndWebWindows();

} // namespace trafi
