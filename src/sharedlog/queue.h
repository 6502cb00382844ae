#pragma once
// The offline queue: the changes a position made while the server was away,
// kept in a file (each one written and synced to disk before the table moves
// on) and sent in order when the server is back. An insert carries the uid
// made by the position, so sending it twice keeps one QSO.
#include "sharedlog/pgconn.h"

#include <QLockFile>
#include <QString>
#include <QUuid>

#include <deque>
#include <vector>

namespace trafi {

struct Change {
    enum Kind : quint8 { Insert = 1, Update = 2, Delete = 3 };
    Kind kind = Insert;
    QUuid uid;                    // Insert
    qint64 number = 0;            // the QSO's number (provisional, below 0, for an insert not yet sent)
    qint64 version = 0;           // row version the change was made on; 0 = the latest known
    std::vector<PgParam> values;  // record status, then the 43 fields (binary)
};

class OfflineQueue {
public:
    // Reads the file if there is one. A record cut short by a crash is
    // dropped. Holds the file for this process: a second copy of the program
    // on the same queue gets a SharedLogError (they would overwrite each
    // other's changes). A file unreadable past some point is copied aside
    // (".bad") and rewritten with what could be read; problem() says so.
    explicit OfflineQueue(QString path);
    const QString &problem() const { return m_problem; }
    const QString &path() const { return m_path; }
    bool isEmpty() const { return m_items.empty(); }
    int size() const { return int(m_items.size()); }
    Change &front() { return m_items.front(); }
    const std::deque<Change> &items() const { return m_items; }
    // Appends and syncs to disk; throws SharedLogError when it cannot.
    void append(const Change &c);
    void popFront();
    // Later changes that name `from` now name `to` (the server's number).
    void renumber(qint64 from, qint64 to);
    // A number for a QSO logged while the server is away: below every other.
    qint64 nextProvisional() const;

private:
    void rewrite();
    QString m_path;
    QLockFile m_lock;
    QString m_problem;
    std::deque<Change> m_items;
};

} // namespace trafi
