#pragma once
// Which logbook is open, as the key of what is kept for each logbook (LoTW's
// last confirmation, eQSL's last download, the unmatched confirmations) and
// to tell whether another logbook was opened during a long exchange.
//
//   const QString id = OpenLogbookIdentity();   // "/home/f5xyz/trafic.tfb"
//   // a shared one: "postgresql://f5xyz@192.168.1.10:5432/club", never the password
#include <QString>

namespace trafi {

// The open file's path as recorded (file keys stay as they always were),
// else the shared logbook's identity; empty when no logbook is open.
QString OpenLogbookIdentity();

// Set when a shared logbook opens, cleared (empty) when it closes.
void SetSharedLogbookIdentity(const QString &identity);

// "postgresql://user@host:port/database", each part percent-encoded.
QString SharedLogbookIdentity(const QString &user, const QString &host, int port, const QString &database);
// Inline: the LoTW library, built without the windows, asks it too.
inline bool IsSharedLogbookIdentity(const QString &identity)
{
    return identity.startsWith(QLatin1String("postgresql://"));
}

} // namespace trafi
