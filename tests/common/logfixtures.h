#pragma once
// Small logbooks written by the program's own table, for the tests.
#include <QDate>
#include <QString>
#include <QTime>
#include <QVariantList>

#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"

namespace trafi::fixtures {

// One QSO of a test logbook: what a test sets, the rest a French contact.
struct Qso {
    QString call;
    QString date = QStringLiteral("01/02/2024");
    QString time = QStringLiteral("10:00");
    QString band = QStringLiteral("20m");
    QString mode = QStringLiteral("CW");
    QString info; // "Informations" (the QSL manager)
    bool qslRec = false, qslEnv = false, printed = false, marked = false, dxcc = false, eqsl = false;
    int adif = 227;
    QString country = QStringLiteral("France");
    QString zone = QStringLiteral("14"); // CQ zone
    QString iota, difm, wasDdfm;
};

inline QVariantList values(const Qso &q)
{
    const QDate d = QDate::fromString(q.date, QStringLiteral("dd/MM/yyyy"));
    const QTime t = QTime::fromString(q.time, QStringLiteral("hh:mm"));
    return {QVariant(), q.call, d.isValid() ? QVariant(d) : QVariant(), t.isValid() ? QVariant(t) : QVariant(),
            q.band, q.mode, QStringLiteral("599"), QStringLiteral("579"), q.country, q.zone, QStringLiteral("27"),
            QStringLiteral("EU"), q.iota, q.difm, q.wasDdfm, q.info, q.qslRec, q.qslEnv, q.printed,
            q.marked, QStringLiteral("JN18du"), q.dxcc, q.eqsl, q.adif};
}

inline void fill(TraficTable &t, const QList<Qso> &qsos)
{
    t.CreateLogbook(true);
    for (const Qso &q : qsos)
        t.AppendRecord(values(q));
    t.SetIndexName(kByNumero);
}

inline void writeLogbook(const QString &path, const QList<Qso> &qsos)
{
    TraficTable t;
    fill(t, qsos);
    t.SaveToFile(path);
}

// Callsigns in the table's current order.
inline QStringList calls(TraficTable &t)
{
    QStringList out;
    for (int pos = 0; pos < t.RecordCount(); ++pos)
        out << t.Record(t.RowAt(pos)).AsString(QsoField::Indicatif);
    return out;
}

inline QList<qint64> numbers(TraficTable &t)
{
    QList<qint64> out;
    for (int pos = 0; pos < t.RecordCount(); ++pos)
        out << t.Record(t.RowAt(pos)).AsInteger(QsoField::NmrQso);
    return out;
}

} // namespace trafi::fixtures
