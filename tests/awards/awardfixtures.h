#pragma once
// Small logbooks and DXCC lists for the award tests, written through the
// program's own table.
#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"

#include <QDate>
#include <QStringList>
#include <QTime>
#include <QVariantList>

namespace trafi::awardtest {

struct Q {
    QString call = QStringLiteral("F6AAA");
    QString date = QStringLiteral("01/02/2024");
    QString time = QStringLiteral("10:00");
    QString band = QStringLiteral("20m");
    QString mode = QStringLiteral("CW");
    QString country = QStringLiteral("France");
    int adif = 227;
    bool qsl = false;
    bool eqsl = false;
    bool isDxcc = false;
    QString zone = QStringLiteral("14");
    QString iota, difm, wasDdfm, manager;
};

inline QVariantList values(const Q &q)
{
    const QDate d = QDate::fromString(q.date, QStringLiteral("dd/MM/yyyy"));
    const QTime t = QTime::fromString(q.time, QStringLiteral("hh:mm"));
    return {QVariant(), q.call, d.isValid() ? QVariant(d) : QVariant(),
            t.isValid() ? QVariant(t) : QVariant(), q.band, q.mode, QStringLiteral("599"),
            QStringLiteral("579"), q.country, q.zone, QStringLiteral("27"), QStringLiteral("EU"),
            q.iota, q.difm, q.wasDdfm, q.manager, q.qsl, false, false, false,
            QStringLiteral("JN18du"), q.isDxcc, q.eqsl, q.adif};
}

inline void fill(TraficTable &t, const QList<Q> &qsos)
{
    t.CreateLogbook(true);
    for (const Q &q : qsos)
        t.AppendRecord(values(q));
    t.SetIndexName(kByNumero);
    t.First();
}

// A DXCC list from "prefix|country|ADIF" triples.
inline void dxcc(DxccList &list, const QList<std::tuple<QString, QString, int>> &rows)
{
    QByteArray bytes;
    for (const auto &[pfx, name, adif] : rows)
        bytes += (pfx + "|" + name + "|27|14|48N|2E|EU|" + QString::number(adif) + "\r\n").toLatin1();
    list.parse(bytes, AdifCodeRule::Required);
}

inline void standardDxcc(DxccList &list)
{
    dxcc(list, {{"F", "France", 227}, {"DL", "Germany", 230}, {"G", "England", 223},
                {"JA", "Japan", 339}, {"W", "United States", 291}});
}

} // namespace trafi::awardtest
