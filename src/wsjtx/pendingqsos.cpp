/*
 * Keeps the list of QSOs waiting for a check in memory and mirrors it as a JSON array on disk.
 * load() rebuilds the list from the file. Each of add, replace and removeAt changes the list,
 * emits changed() and then rewrites the whole file through save(), returning its message, which is
 * empty on success. With an empty path nothing is read or written, so the list lives only in
 * memory.
 */
#include "wsjtx/pendingqsos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace trafi::wsjtx {

PendingQsos::PendingQsos(const QString &path, QObject *parent) : QObject(parent), m_path(path) {}

QString PendingQsos::load()
{
    // Clearing first means a missing or unreadable file leaves an empty list, and changed() is
    // emitted on every path so views redraw.
    m_items.clear();
    if (m_path.isEmpty() || !QFileInfo::exists(m_path)) {
        emit changed();
        return QString();
    }
    QFile f(m_path);
    QJsonParseError err{};
    QJsonDocument doc;
    if (f.open(QIODevice::ReadOnly))
        doc = QJsonDocument::fromJson(f.readAll(), &err);
    f.close();
    // A file that cannot be opened leaves doc null, so it is moved aside too. The old aside file
    // is removed first because QFile::rename does not overwrite an existing name.
    if (!doc.isArray()) {
        const QString aside = m_path + QStringLiteral(".illisible");
        QFile::remove(aside);
        QFile::rename(m_path, aside);
        emit changed();
        return QStringLiteral("La liste des QSO reçus à vérifier est illisible ; elle a été mise de côté sous "
                              "\"%1\".")
            .arg(QDir::toNativeSeparators(aside));
    }
    // An element that is not an object yields an empty QSO rather than being skipped, and a bad
    // "received" text gives an invalid date.
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject o = v.toObject();
        PendingQso p;
        p.qso = ReceivedQso::fromJson(o[u"qso"].toObject());
        p.reason = o[u"reason"].toString();
        p.received = QDateTime::fromString(o[u"received"].toString(), Qt::ISODate).toUTC();
        m_items.append(p);
    }
    emit changed();
    return QString();
}

QString PendingQsos::add(const PendingQso &p)
{
    m_items.append(p);
    emit changed();
    return save();
}

QString PendingQsos::replace(int index, const PendingQso &p)
{
    // An out-of-range index is ignored and reports success, with no signal and no write.
    if (index < 0 || index >= m_items.size())
        return QString();
    m_items[index] = p;
    emit changed();
    return save();
}

QString PendingQsos::removeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return QString();
    m_items.removeAt(index);
    emit changed();
    return save();
}

QString PendingQsos::save()
{
    if (m_path.isEmpty())
        return QString();
    QJsonArray arr;
    for (const PendingQso &p : std::as_const(m_items)) {
        QJsonObject o;
        o[u"qso"] = p.qso.toJson();
        o[u"reason"] = p.reason;
        // Written as ISO text in UTC, so load()'s fromString and toUTC give back the same instant.
        o[u"received"] = p.received.toUTC().toString(Qt::ISODate);
        arr.append(o);
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile f(m_path);
    // QSaveFile replaces the file only on commit, so a failed write keeps the previous file while
    // m_items already holds the change.
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(arr).toJson()) < 0 || !f.commit())
        return QStringLiteral("Impossible d'enregistrer la liste des QSO reçus à vérifier dans \"%1\" : %2")
            .arg(QDir::toNativeSeparators(m_path), f.errorString());
    return QString();
}

} // namespace trafi::wsjtx
