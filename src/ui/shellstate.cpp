#include "ui/shellstate.h"

#include <QStringList>

namespace trafi {

ShellState &State()
{
    static ShellState s;
    return s;
}

QString ProgramTitle()
{
    return QStringLiteral("TRAFILOG v9.6a");
}

QString ProgramVersionNumbers()
{
#ifdef TRAFI_VERSION
    QStringList parts = QStringLiteral(TRAFI_VERSION).split(QLatin1Char('.'));
#else
    QStringList parts;
#endif
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

} // namespace trafi
