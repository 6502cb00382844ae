/*
 * Keeps callbook answers in a hash keyed by base call, mirrored to one JSON object whose
 * "stations" array holds one object per record. load replaces the hash with what the file holds,
 * skipping entries that lack a call or a readable timestamp. find answers from memory only, with
 * an age limit. store inserts a record, drops entries older than the set days, and rewrites the
 * whole file through QSaveFile. store never reads the file, so without an earlier load the rewrite
 * holds only the records stored in this run.
 */
#include "services/callbookcache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace trafi {

namespace {
// A cache of a few thousand stations is far below this; a bigger file is not ours.
constexpr qint64 kMaxCacheBytes = 64ll << 20;

// Keys here must match the ones fromJson reads. The timestamp is written as UTC ISO text with
// milliseconds, so it reads back as the same instant.
QJsonObject toJson(const CallbookRecord &r)
{
    return QJsonObject{{QStringLiteral("call"), r.call},
                       {QStringLiteral("name"), r.name},
                       {QStringLiteral("qth"), r.qth},
                       {QStringLiteral("locator"), r.locator},
                       {QStringLiteral("iota"), r.iota},
                       {QStringLiteral("qslVia"), r.qslVia},
                       {QStringLiteral("state"), r.state},
                       {QStringLiteral("cq"), r.cqZone},
                       {QStringLiteral("itu"), r.ituZone},
                       {QStringLiteral("dxcc"), r.dxcc},
                       {QStringLiteral("photo"), r.photoUrl},
                       {QStringLiteral("lotw"), r.lotw},
                       {QStringLiteral("eqsl"), r.eqsl},
                       {QStringLiteral("service"), r.service},
                       {QStringLiteral("fetched"), r.fetched.toUTC().toString(Qt::ISODateWithMs)}};
}

// Returns nullopt when the call is empty or the timestamp is missing or unparseable, so load skips
// that one entry instead of failing the whole file. Other missing keys become empty text, zero or
// false.
std::optional<CallbookRecord> fromJson(const QJsonObject &o)
{
    CallbookRecord r;
    r.call = o.value(QStringLiteral("call")).toString();
    r.fetched = QDateTime::fromString(o.value(QStringLiteral("fetched")).toString(), Qt::ISODateWithMs);
    if (r.call.isEmpty() || !r.fetched.isValid())
        return std::nullopt;
    // Kept in UTC, as the header requires of fetched.
    r.fetched = r.fetched.toUTC();
    r.name = o.value(QStringLiteral("name")).toString();
    r.qth = o.value(QStringLiteral("qth")).toString();
    r.locator = o.value(QStringLiteral("locator")).toString();
    r.iota = o.value(QStringLiteral("iota")).toString();
    r.qslVia = o.value(QStringLiteral("qslVia")).toString();
    r.state = o.value(QStringLiteral("state")).toString();
    r.cqZone = o.value(QStringLiteral("cq")).toInt();
    r.ituZone = o.value(QStringLiteral("itu")).toInt();
    r.dxcc = o.value(QStringLiteral("dxcc")).toInt();
    r.photoUrl = o.value(QStringLiteral("photo")).toString();
    r.lotw = o.value(QStringLiteral("lotw")).toBool();
    r.eqsl = o.value(QStringLiteral("eqsl")).toBool();
    r.service = o.value(QStringLiteral("service")).toString();
    return r;
}
}  // namespace

// Used by the constructor whenever it is given an empty path.
QString DefaultCallbookCacheFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Norvane Software/TRAFILOG/annuaire.json"));
}

CallbookCache::CallbookCache(const QString &path, int days)
    : m_path(path.isEmpty() ? DefaultCallbookCacheFile() : path), m_days(days)
{
}

bool CallbookCache::load(QString *error)
{
    // Cleared first, so a missing or damaged file leaves an empty cache and never records from an
    // earlier load.
    m_records.clear();
    QFile f(m_path);
    // A missing file is not an error: the first successful store creates it.
    if (!f.exists())
        return true;
    // Shared exit for an unreadable, oversized or non-object file: it sets the status, empties the
    // cache and returns false.
    const auto damaged = [&] {
        if (error)
            *error = QStringLiteral("Cache de l'annuaire illisible (%1) : ignoré.")
                         .arg(QDir::toNativeSeparators(m_path));
        m_records.clear();
        return false;
    };
    // The size is checked before readAll, so an oversized file is never read into memory.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxCacheBytes)
        return damaged();
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject())
        return damaged();
    // A missing or non-array "stations" gives an empty list, so load returns true with an empty
    // cache. Non-object items become empty objects, which fromJson rejects.
    const QJsonArray list = doc.object().value(QStringLiteral("stations")).toArray();
    for (const QJsonValue &v : list)
        if (auto r = fromJson(v.toObject()))
            m_records.insert(r->call, *r);
    return true;
}

std::optional<CallbookRecord> CallbookCache::find(const QString &baseCall, const QDateTime &nowUtc,
                                                  int maxAgeDays) const
{
    const auto it = m_records.constFind(baseCall);
    if (it == m_records.constEnd())
        return std::nullopt;
    // Example: fetched on 1 March at 12:00 with maxAgeDays 30 is refused from 31 March at 12:00
    // on, because the instant of expiry already counts as too old. With 0, every record fetched at
    // or before nowUtc is refused. A negative value skips the test.
    if (maxAgeDays >= 0 && it->fetched.addDays(maxAgeDays) <= nowUtc)
        return std::nullopt;
    return *it;
}

bool CallbookCache::store(const CallbookRecord &record, QString *error)
{
    m_records.insert(record.call, record);
    // A negative day count is clamped to 0, making oldest the current time. With m_days 30,
    // entries fetched more than 30 days ago are erased from memory as well as from the file.
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addDays(-qMax(m_days, 0));
    QJsonArray list;
    for (auto it = m_records.begin(); it != m_records.end();) {
        // The record just stored is kept whatever its fetched time, so the file always contains
        // it.
        if (it->fetched < oldest && it->call != record.call) {
            it = m_records.erase(it);
            continue;
        }
        list.append(toJson(*it));
        ++it;
    }
    // QSaveFile writes to a temporary file and replaces the old one only on commit, so a failed
    // write leaves the previous file in place. The memory still holds the new record and the
    // pruning.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)
        || f.write(QJsonDocument(QJsonObject{{QStringLiteral("stations"), list}}).toJson(QJsonDocument::Compact)) < 0
        || !f.commit()) {
        if (error)
            *error = QStringLiteral("Cache de l'annuaire non enregistré (%1) : %2")
                         .arg(QDir::toNativeSeparators(m_path), f.errorString());
        return false;
    }
    return true;
}

}  // namespace trafi
