#pragma once
// Small logbooks and DXCC lists for the award tests, written through the
// program's own table.
#include "common/logfixtures.h"
#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"

#include <QDate>
#include <QStringList>
#include <QTime>
#include <QVariantList>

namespace trafi::awardtest {

// The award tests' QSO: a French contact by F6AAA unless they say otherwise.
struct Q : fixtures::Qso {
    Q() { call = QStringLiteral("F6AAA"); }
    QString lotw;   // LoTW received status ("Y", "V", "N"...), 9.7 logbooks only
};

inline void fill(TraficTable &t, const QList<Q> &qsos)
{
    t.CreateLogbook(true);
    for (const Q &q : qsos)
        t.AppendRecord(fixtures::values(q));
    t.SetIndexName(kByNumero);
    t.First();
}

// The same in a 9.7 logbook, with the LoTW received status.
inline void fill97(TraficTable &t, const QList<Q> &qsos)
{
    t.CreateLogbook(true, LogbookLayout::V97);
    for (const Q &q : qsos) {
        QVariantList v = fixtures::values(q);
        while (v.size() < QsoField::LotwRec)
            v << QVariant();
        v << (q.lotw.isEmpty() ? QVariant() : QVariant(q.lotw));
        t.AppendRecord(v);
    }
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
