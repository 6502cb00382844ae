#include "adif/adiftable.h"

#include "dxcc/dxcclist.h"
#include "dxcc/prefixes.h"
#include "entry/vocabulary.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "support/daynumbers.h"

#include <QFile>
#include <QSaveFile>
#include <QVariant>

namespace trafi::adif {

CountryResolver dxccResolver(const DxccList &list)
{
    return [&list](const QString &call, ImportedQso &q) {
        const TPAYSDXCC *c = resolvePrefix(list, call, kAdifPrefixLength);
        if (!c)
            return false;
        q.paysDxcc = c->FPYS;
        q.zoneCQ = c->FCQZ;
        q.zoneITU = c->FITU;
        q.zoneWAC = c->FWAC;
        q.adifCode = c->FADI;
        return true;
    };
}

QString bandFromFrequencyText(const QString &mhz)
{
    const std::optional<QString> band = bandFromFrequency(mhz);
    return band ? *band : QString();
}

QsoAppender tableAppender(TraficTable &table)
{
    return [&table](const ImportedQso &q) -> QString {
        try {
            table.AppendRecord(QVariantList{
                QVariant(), q.indicatif, q.date, q.heure, q.bande, q.mode, q.rstLui, q.rstMoi,
                q.paysDxcc, q.zoneCQ, q.zoneITU, q.zoneWAC, q.iota, QString(), q.wasDdfm,
                q.manager, q.qslRec, q.qslEnv, false, false, q.locator, false, false,
                q.adifCode});
        } catch (const TableError &e) {
            if (table.state() != TraficTable::State::Browse)
                table.Cancel();
            return e.message();
        }
        return QString();
    };
}

ImportOutcome importIntoTable(QByteArrayView data, TraficTable &table, const DxccList &list,
                              ImportDecisions &decisions)
{
    table.DisableControls();
    ImportOutcome o;
    try {
        o = importAdif(data, decisions, dxccResolver(list), bandFromFrequencyText,
                       tableAppender(table));
    } catch (...) {
        table.EnableControls();
        throw;
    }
    table.EnableControls();
    return o;
}

QByteArray exportTable(const TraficTable &table, const DxccList &list, Zeros zeros,
                       const QString &source, const QDate &today,
                       const std::function<void(int)> &progress)
{
    CountryCodes codes;
    for (int i = 0; i < list.count(); ++i)
        codes.add(list.at(i).FPYS, list.at(i).FADI);

    const TableData &d = table.Data();
    const std::vector<int> rows = table.SaveOrder();
    QByteArray out = adifHeader(source, today);
    out.reserve(out.size() + qsizetype(rows.size()) * 260 + 16);

    using namespace QsoField;
    auto text = [&d](int row, int f) {
        return d.isNull(row, f) ? QByteArrayView() : d.textBytes(row, f);
    };
    ExportBytes b;
    int done = 0;
    for (int row : rows) {
        b.indicatif = text(row, Indicatif);
        b.bande = text(row, Bande);
        b.mode = text(row, Mode);
        b.rstMoi = text(row, Rst_moi);
        b.rstLui = text(row, Rst_lui);
        b.iota = text(row, Iota);
        b.wasDdfm = text(row, Was_Ddfm);
        b.locator = text(row, Locator);
        b.manager = text(row, Manager);
        b.date = d.isNull(row, Date) ? QDate() : daysToDate(d.floatValue(row, Date));
        b.heure = d.isNull(row, Heure) ? QTime() : daysToTime(d.floatValue(row, Heure));
        b.qslRec = !d.isNull(row, Qsl_Rec) && d.boolValue(row, Qsl_Rec);
        b.qslEnv = !d.isNull(row, Qsl_Env) && d.boolValue(row, Qsl_Env);
        const QByteArrayView country = text(row, Pays_dxcc);
        appendQso(out, b, zeros, codes.code(country));
        ++done;
        if (progress && (done % 256 == 0 || done == int(rows.size())))
            progress(done);
    }
    out += adifFooter();
    return out;
}

bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("Impossible d'écrire le fichier %1 :\r\n%2")
                         .arg(path, f.errorString());
        f.cancelWriting();
        return false;
    }
    return true;
}

bool readWholeFile(const QString &path, QByteArray *bytes, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Impossible d'ouvrir le fichier %1 :\r\n%2")
                         .arg(path, f.errorString());
        return false;
    }
    *bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Erreur en lisant le fichier %1 :\r\n%2")
                         .arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace trafi::adif
