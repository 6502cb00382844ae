/*
 * Hands out one messenger, created on first use and never deleted; SendToMain emits its signal.
 */
#include "ui/mainmessage.h"

namespace trafi {

MainMessenger *MainMessenger::instance()
{
    static MainMessenger *m = new MainMessenger;
    return m;
}

void SendToMain(int code, qint64 value)
{
    emit MainMessenger::instance()->message(code, value);
}

} // namespace trafi
