#pragma once
// Whether the system reports a working internet connection.
#include <functional>

namespace trafi {

// True unless the system says it is offline or only on a local network.
// When the system cannot tell, the answer is true: a machine without a
// network monitor must still be able to connect.
bool InternetAvailable();
// Tests replace the system's answer; an empty function restores it.
void SetInternetCheck(std::function<bool()> check);

}  // namespace trafi
