#pragma once

namespace trafi::wsjtx {

// The WSJT-X link's commands ("StartWsjtxLink", "StopWsjtxLink",
// "WsjtxPendingClick"), its setup page and its gallery pictures.
void RegisterWsjtxWindows();

} // namespace trafi::wsjtx
