#pragma once
// The DX cluster server list "Cluster.dta" beside the program: one server per
// line, "name|host|port" (Windows-1252 text). The name is the text before the
// first "|", the host the text up to the next "|", the port the rest of the
// line. When no "|" is left, the remaining text fills every remaining field, so
// a line without any "|" gives the whole line as name, host and port.
#include <QList>
#include <QString>
#include <QStringView>

namespace trafi {

struct ClusterServer {
    QString name;    // shown in the server list
    QString address; // host name or address
    QString port;    // text: a service name such as "telnet" is accepted
    friend bool operator==(const ClusterServer &, const ClusterServer &) = default;
};

inline constexpr char16_t kClusterFileName[] = u"Cluster.dta";

ClusterServer splitClusterLine(QStringView line);

enum class ClusterFileStatus { Ok, Missing, ReadError };

// Reads the list in file order (blank lines hold no server). On a read error
// the servers read so far are kept.
ClusterFileStatus readClusterFile(const QString &path, QList<ClusterServer> *servers);

} // namespace trafi
