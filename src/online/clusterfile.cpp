/*
 * Reads Cluster.dta into a server list: the whole file is read, decoded from Windows-1252 and cut
 * at CR, LF or CR LF, and each line that is not blank is split into name, host and port by
 * splitClusterLine.
 */
#include "online/clusterfile.h"

#include <QFile>

#include "support/win1252.h"

namespace trafi {

ClusterServer splitClusterLine(QStringView line)
{
    QStringView rest = line;
    // The rest of the line is only advanced past a found "|", so once none is left every later
    // call returns the same text.
    auto next = [&rest]() {
        const qsizetype bar = rest.indexOf(u'|');
        if (bar < 0)
            return rest.toString();
        const QString field = rest.left(bar).toString();
        rest = rest.mid(bar + 1);
        return field;
    };
    ClusterServer s;
    s.name = next();
    s.address = next();
    s.port = rest.toString(); // the rest of the line
    return s;
}

ClusterFileStatus readClusterFile(const QString &path, QList<ClusterServer> *servers)
{
    // Cleared before any check, so Missing and ReadError both leave the list empty, as no server
    // is added before those returns.
    servers->clear();
    QFile f(path);
    if (!f.exists())
        return ClusterFileStatus::Missing;
    if (!f.open(QIODevice::ReadOnly))
        return ClusterFileStatus::ReadError;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return ClusterFileStatus::ReadError;
    const QString text = fromWin1252(bytes);
    qsizetype start = 0;
    // i also takes the value text.size(), so a last line without a line break is still kept:
    // "a|b|23" alone gives one server when i reaches 6.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\r' && text[i] != u'\n')
            continue;
        const QStringView line = QStringView(text).mid(start, i - start);
        // Lines holding only spaces are skipped, but kept lines are not trimmed, so spaces around
        // the fields stay in name, host and port.
        if (!line.trimmed().isEmpty())
            servers->append(splitClusterLine(line));
        // A CR followed by LF ends one line, so the LF does not start a second, empty line.
        if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    return ClusterFileStatus::Ok;
}

} // namespace trafi
