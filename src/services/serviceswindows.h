#pragma once
// The online confirmation services in the program: their setup page and
// their windows, registered at start-up.
namespace trafi {

void RegisterServiceWindows();

}  // namespace trafi
