/*
 * Gives the key of the open logbook: the file path held in the shell state comes first, else the
 * shared identity set here. Shared identities are built as postgresql URLs.
 */
#include "ui/logbookidentity.h"

#include "ui/shellstate.h"

#include <QUrl>

namespace trafi {

namespace {

QString &sharedIdentity()
{
    static QString id;
    return id;
}

} // namespace

QString OpenLogbookIdentity()
{
    const QString &path = State().CurrentPath;
    return path.isEmpty() ? sharedIdentity() : path;
}

void SetSharedLogbookIdentity(const QString &identity) { sharedIdentity() = identity; }

QString SharedLogbookIdentity(const QString &user, const QString &host, int port, const QString &database)
{
    QUrl u;
    u.setScheme(QStringLiteral("postgresql"));
    u.setUserName(user, QUrl::DecodedMode);
    // The host is trimmed and lowercased, so " DB.Local " and "db.local" give one key. User and
    // database are taken literally and percent-encoded on output.
    u.setHost(host.trimmed().toLower());
    u.setPort(port);
    u.setPath(QLatin1Char('/') + database, QUrl::DecodedMode);
    return u.toString(QUrl::FullyEncoded);
}

} // namespace trafi
