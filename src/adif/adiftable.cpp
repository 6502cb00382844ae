#include "adif/adiftable.h"

#include "dxcc/dxcclist.h"
#include "dxcc/prefixes.h"
#include "entry/vocabulary.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "support/daynumbers.h"

#include "support/savefile.h"
#include "support/win1252.h"

#include <QFile>
#include <QHash>
#include <QVariant>

#include <new>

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
        q.country = c;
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

namespace {

// Stores an imported QSO's bytes in a row of a logbook-shaped table (the
// number left as it is); country texts converted once per country record.
class RowFiller {
public:
    void fill(TableData &d, int row, const ImportedQso &q)
    {
        using namespace QsoField;
        const QsoBytes &b = *q.bytes;
        d.setTextBytes(row, Indicatif, b.indicatif);
        // No date or time: no value, as the field conversions give.
        if (q.date.isValid())
            d.setFloat(row, Date, dateToDays(q.date));
        else
            d.setNull(row, Date);
        if (q.heure.isValid())
            d.setFloat(row, Heure, timeToDays(q.heure));
        else
            d.setNull(row, Heure);
        d.setTextBytes(row, Bande, b.bande);
        d.setTextBytes(row, Mode, b.mode);
        d.setTextBytes(row, Rst_lui, b.rstLui);
        d.setTextBytes(row, Rst_moi, b.rstMoi);
        auto it = m_countries.constFind(q.country);
        if (it == m_countries.cend())
            it = m_countries.insert(q.country, {toWin1252(q.paysDxcc), toWin1252(q.zoneCQ),
                                                toWin1252(q.zoneITU), toWin1252(q.zoneWAC)});
        d.setTextBytes(row, Pays_dxcc, it->name);
        d.setTextBytes(row, Zone_CQ, it->cq);
        d.setTextBytes(row, Zone_ITU, it->itu);
        d.setTextBytes(row, Zone_WAC, it->wac);
        d.setTextBytes(row, Iota, b.iota);
        d.setTextBytes(row, Difm, {});
        d.setTextBytes(row, Was_Ddfm, b.wasDdfm);
        d.setTextBytes(row, Manager, b.manager);
        d.setBool(row, Qsl_Rec, q.qslRec);
        d.setBool(row, Qsl_Env, q.qslEnv);
        d.setBool(row, IsPrinted, false);
        d.setBool(row, IsMarked, false);
        d.setTextBytes(row, Locator, b.locator);
        d.setBool(row, IsDxcc, false);
        d.setBool(row, eQSL, false);
        d.setInt(row, AdifCode, q.adifCode);
    }

private:
    struct CountryBytes {
        QByteArray name, cq, itu, wac;
    };
    QHash<const TPAYSDXCC *, CountryBytes> m_countries; // nullptr: no country
};

ImportOutcome outOfMemory(int imported)
{
    ImportOutcome o;
    o.status = ImportOutcome::Status::OutOfMemory;
    o.imported = imported;
    o.message = outOfMemoryMessage(imported);
    return o;
}

// True when the table has the logbook's fields, stored the same way.
bool logbookShaped(const TraficTable &table)
{
    const QList<FieldDef> defs = logbookFieldDefs(LogbookMaker::Trafilog);
    const QList<FieldDef> &have = table.Data().fields;
    if (have.size() != defs.size())
        return false;
    for (qsizetype i = 0; i < defs.size(); ++i)
        if (have[i].storage() != defs[i].storage() || have[i].textLimit() != defs[i].textLimit())
            return false;
    return true;
}

} // namespace

ImportOutcome importIntoTable(QByteArrayView data, TraficTable &table, const DxccList &list,
                              ImportDecisions &decisions)
{
    const int before = table.RecordCount();
    // A logbook of the usual fields takes the bytes as read, one scratch row
    // at a time; any other layout goes through the field conversions.
    const bool bytes = logbookShaped(table);
    TableData scratch;
    RowFiller filler;
    QsoAppender append;
    if (bytes && table.AutoIncKeysFree()) {
        // No key to refuse: the records are gathered and appended in one go
        // at the end (also after a stop, so those before it stay).
        scratch.setFields(table.Data().fields);
        scratch.reserveRows(data.size() / 150 + 16);
        append = [&](const ImportedQso &q) -> QString {
            filler.fill(scratch, scratch.appendRow(), q);
            return QString();
        };
        ImportOutcome o;
        try {
            o = importAdif(data, decisions, dxccResolver(list), bandFromFrequencyText, append,
                           false);
        } catch (const std::bad_alloc &) {
            // Nothing of this file is added; the logbook stays as it was.
            scratch = TableData();
            return outOfMemory(0);
        } catch (...) {
            table.AppendRows(scratch);
            throw;
        }
        try {
            table.AppendRows(scratch);
        } catch (const std::bad_alloc &) {
            return outOfMemory(table.RecordCount() - before);
        }
        return o;
    }
    if (bytes) {
        scratch.setFields(table.Data().fields);
        scratch.appendRow();
        append = [&](const ImportedQso &q) -> QString {
            for (int f = 0; f < scratch.fieldCount(); ++f)
                scratch.setNull(0, f);
            filler.fill(scratch, 0, q);
            try {
                table.AppendRow(scratch, 0);
            } catch (const TableError &e) {
                if (table.state() != TraficTable::State::Browse)
                    table.Cancel();
                return e.message();
            }
            return QString();
        };
    } else {
        append = tableAppender(table);
    }

    // The orders take the imported records at once, at the end.
    table.BeginBulkAppend();
    ImportOutcome o;
    try {
        o = importAdif(data, decisions, dxccResolver(list), bandFromFrequencyText, append, !bytes);
    } catch (const std::bad_alloc &) {
        table.EndBulkAppend();
        return outOfMemory(table.RecordCount() - before);
    } catch (...) {
        table.EndBulkAppend();
        throw;
    }
    table.EndBulkAppend();
    return o;
}

ImportOutcome importIntoNewTable(QByteArrayView data, TraficTable &table, const DxccList &list,
                                 ImportDecisions &decisions, bool trafilogNames)
{
    using namespace QsoField;
    TableData d;
    d.setFields(logbookFieldDefs(trafilogNames ? LogbookMaker::Trafilog : LogbookMaker::Trafimig));
    d.indexes = logbookIndexDefs();
    d.reserveRows(data.size() / 150 + 16);
    RowFiller filler;
    qint64 number = 0;
    const QsoAppender append = [&](const ImportedQso &q) -> QString {
        const int row = d.appendRow();
        d.setInt(row, NmrQso, number++);
        filler.fill(d, row, q);
        return QString();
    };
    const ImportOutcome o = importAdif(data, decisions, dxccResolver(list), bandFromFrequencyText,
                                       append, false);
    table.LoadFromData(std::move(d));
    table.SetIndexName(kByNumero);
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
    QByteArray manager; // the memo is UTF-8, the export Windows-1252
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
        if (!isAscii(b.manager)) {
            manager.clear();
            utf8ToWin1252(b.manager, &manager);
            b.manager = manager;
        }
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
    QString why;
    if (!saveWholeFile(path, bytes, &why)) {
        if (error)
            *error = QStringLiteral("Impossible d'écrire le fichier %1 :\r\n%2").arg(path, why);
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
