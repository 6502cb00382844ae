#pragma once
// Files of the older releases written from scratch: a release-9.5c logbook
// (the 23 fields, no ADIF code) and a Paradox table of release 8.3 (19 fields
// read by position). The tests and the window gallery use them.

#include <QList>
#include <QString>

namespace trafi::migrate {

struct OldQso {
    QString call;
    QString country;
    QString iota;
    QString info;
    QString date = QStringLiteral("12/03/2004");
    QString time = QStringLiteral("14:05");
    QString band = QStringLiteral("20m");
    QString mode = QStringLiteral("SSB");
    bool qslRec = false;
    bool qslEnv = false;
    bool printed = false;
    bool marked = false; // not in the Paradox table
};

// A logbook file of release 9.5c: the fields NmrQso to eQSL, numbered from 1.
// Throws TableError when it cannot be written.
void writeOldLogbook(const QString &path, const QList<OldQso> &qsos);
// A Paradox table with the 19 fields of release 8.3. False when pxlib fails.
bool writeParadoxTable(const QString &path, const QList<OldQso> &qsos);
// A handful of QSOs that show every step: names to normalise, a missing and
// an unknown country, IOTA references to clean, a comma in the informations.
QList<OldQso> sampleQsos();

} // namespace trafi::migrate
