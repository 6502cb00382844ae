#pragma once
// What the callbooks answered, kept on disk (one JSON file in the per-user
// data folder) so that a station looked up once is known again without the
// network. Entries older than the set number of days are not used while the
// network answers; with no network they still are.
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace trafi {

// One station as a callbook describes it. Empty texts and zero zones: the
// service did not say (free QRZ.com accounts give only name and town).
struct CallbookRecord {
    QString call;  // the base call that was looked up
    QString name, qth, locator, iota, qslVia, state;
    int cqZone = 0;
    int ituZone = 0;
    int dxcc = 0;        // ADIF entity number, 0: not given
    QString photoUrl;
    bool lotw = false;
    bool eqsl = false;
    QString service;     // "QRZ.com" or "HamQTH"
    QDateTime fetched;   // UTC

    bool operator==(const CallbookRecord &) const = default;
};

// The per-user file: <data folder>/Norvane Software/TRAFILOG/annuaire.json.
QString DefaultCallbookCacheFile();

class CallbookCache {
public:
    explicit CallbookCache(const QString &path = QString(), int days = 30);

    // Reads the file; a missing file is an empty cache. A damaged file (cut
    // in half, not ours) is ignored: false, with the French status in error.
    bool load(QString *error = nullptr);
    // maxAgeDays < 0: any age (no network).
    std::optional<CallbookRecord> find(const QString &baseCall, const QDateTime &nowUtc, int maxAgeDays) const;
    std::optional<CallbookRecord> find(const QString &baseCall, const QDateTime &nowUtc) const
    {
        return find(baseCall, nowUtc, m_days);
    }
    // Keeps the record and rewrites the file whole (old entries dropped);
    // false with the French reason when the file cannot be written.
    bool store(const CallbookRecord &record, QString *error = nullptr);

    int days() const { return m_days; }
    void setDays(int days) { m_days = days; }
    qsizetype size() const { return m_records.size(); }

private:
    QString m_path;
    int m_days;
    QHash<QString, CallbookRecord> m_records;
};

}  // namespace trafi
