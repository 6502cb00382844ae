// "QSO reçus à vérifier": the QSOs the logbook did not take (a check failed,
// or no logbook was open), kept on disk so that closing the program loses
// none, until the operator logs or discards each one.
#pragma once

#include "wsjtx/wsjtxqso.h"

#include <QList>
#include <QObject>
#include <QString>

namespace trafi::wsjtx {

struct PendingQso {
    ReceivedQso qso;
    QString reason;       // French, why it waits
    QDateTime received;   // UTC
};

class PendingQsos : public QObject {
    Q_OBJECT
public:
    explicit PendingQsos(const QString &path = QString(), QObject *parent = nullptr);
    QString path() const { return m_path; }
    // Reads the file (a missing file is an empty list). A file that cannot be
    // read is renamed aside with ".illisible" so nothing is overwritten, and
    // the French message is returned; empty when all went well.
    QString load();
    // Each change is written at once through an atomic replace. When writing
    // fails the list is kept in memory and the French message returned.
    QString add(const PendingQso &p);
    QString replace(int index, const PendingQso &p);
    QString removeAt(int index);
    const QList<PendingQso> &items() const { return m_items; }
    int count() const { return int(m_items.size()); }

signals:
    void changed();

private:
    QString save();
    QString m_path;
    QList<PendingQso> m_items;
};

} // namespace trafi::wsjtx
