/*
 * Connects the ADIF reader and writer to logbook tables. It supplies the country resolver and band
 * function that importAdif calls for each record, and the appenders that receive each ImportedQso.
 * importIntoTable takes one of three routes. A logbook-shaped table whose keys cannot clash gets
 * its rows gathered in a scratch TableData, with a second thread reading the later part of a large
 * file. Other logbook-shaped tables get one reused scratch row appended per QSO, and any other
 * layout goes through tableAppender's field conversions. importIntoNewTable builds a whole table
 * image and loads it at once, exportTable writes the rows in save order either as ADIF 3.1 with
 * every field or as the classic record set, and the file helpers add French messages to read and
 * write failures.
 */
#include "adif/adiftable.h"

#include "dxcc/dxcclist.h"
#include "dxcc/prefixes.h"
#include "entry/vocabulary.h"
#include "logbook/adifvalues.h"
#include "logbook/duplicates.h"
#include "logbook/logbooktable.h"
#include "logbook/qsoextra.h"
#include "logbook/qsorecord.h"
#include "support/daynumbers.h"

#include "support/filebytes.h"
#include "support/savefile.h"
#include "support/win1252.h"

#include <QFile>
#include <QScopeGuard>
#include <QHash>
#include <QTimeZone>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <thread>

namespace trafi::adif {

CountryResolver dxccResolver(const DxccList &list)
{
    // The lambda keeps a reference to list, so the resolver must not outlive the DxccList; it
    // returns false and leaves q untouched when no prefix of the call matches.
    return [&list](const QString &call, ImportedQso &q) {
        const TPAYSDXCC *c = resolvePrefix(list, call, kAdifPrefixLength);
        if (!c)
            return false;
        // The country pointer is kept alongside the copied texts; RowFiller uses it as the key of
        // its conversion cache.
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
    return adifBandOfMhzText(mhz);
}

namespace {

// An invalid date gives a null QVariant, so the field is left empty rather than given an invalid
// date.
QVariant optionalDate(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); }

QVariant optionalText(const QByteArray &bytes)
{
    // Empty bytes give no value; anything else is decoded by fromCp1252.
    return bytes.isEmpty() ? QVariant() : QVariant(fromCp1252(bytes));
}

// The 9.7 columns of an imported QSO, in field order.
QVariantList extendedValues(const ExtendedValues &x)
{
    // Frequencies arrive in hertz and are stored in megahertz as doubles; an absent frequency
    // gives no value.
    auto mhz = [](const std::optional<qint64> &hz) {
        return hz ? QVariant(double(mhzOfHz(*hz))) : QVariant();
    };
    // Values are positional: this order must match the extended columns that follow the 24 base
    // fields, and only the memo is decoded as UTF-8.
    return QVariantList{
        mhz(x.freqHz), mhz(x.freqRxHz), optionalText(x.submode),
        x.timeOff.isValid() ? QVariant(x.timeOff) : QVariant(), optionalText(x.stationCall),
        optionalText(x.operatorCall), optionalText(x.myGrid),
        x.txPower ? QVariant(*x.txPower) : QVariant(), optionalText(x.lotwSentFlag),
        optionalText(x.lotwRcvdFlag), optionalDate(x.lotwSent), optionalDate(x.lotwRcvd),
        optionalText(x.eqslSentFlag), optionalDate(x.eqslSent), optionalDate(x.eqslRcvd),
        optionalDate(x.qslSent), optionalDate(x.qslRcvd), optionalText(x.qslVia),
        x.memo.isEmpty() ? QVariant() : QVariant(QString::fromUtf8(x.memo))};
}

} // namespace

QsoAppender tableAppender(TraficTable &table)
{
    return [&table](const ImportedQso &q) -> QString {
        try {
            // 24 values in field order: the first is left null for the table to number; the empty
            // QString is Difm, and the false pairs are IsPrinted, IsMarked, then IsDxcc, eQSL.
            QVariantList values{
                QVariant(), q.indicatif, q.date, q.heure, q.bande, q.mode, q.rstLui, q.rstMoi,
                q.paysDxcc, q.zoneCQ, q.zoneITU, q.zoneWAC, q.iota, QString(), q.wasDdfm,
                q.manager, q.qslRec, q.qslEnv, false, false, q.locator, false, false,
                q.adifCode};
            // Extended values are added only when the QSO has them and the table has the 9.7
            // columns, so the list length always matches the table.
            if (q.extended && hasExtendedFields(table.Data()))
                values += extendedValues(*q.extended);
            table.AppendRecord(values);
        } catch (const TableError &e) {
            // A failed append may leave an edit open; cancelling returns the table to browse state
            // before the next record, and the message goes back to the importer (an empty string
            // means success).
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
    // q.bytes is dereferenced without a check, so every QSO passed here must carry its bytes; the
    // record number field is never touched.
    void fill(TableData &d, int row, const ImportedQso &q)
    {
        using namespace QsoField;
        const QsoBytes &b = *q.bytes;
        // Days, times and megahertz are computed as doubles: stored without a check.
        d.setTextBytes(row, Indicatif, b.indicatif);
        // No date or time: no value, as the field conversions give.
        if (q.date.isValid())
            d.setDouble(row, Date, double(dateToDays(q.date)));
        else
            d.setNull(row, Date);
        if (q.heure.isValid())
            d.setDouble(row, Heure, double(timeToDays(q.heure)));
        else
            d.setNull(row, Heure);
        d.setTextBytes(row, Bande, b.bande);
        d.setTextBytes(row, Mode, b.mode);
        d.setTextBytes(row, Rst_lui, b.rstLui);
        d.setTextBytes(row, Rst_moi, b.rstMoi);
        // The first QSO of each country pointer (nullptr included) converts its four texts; later
        // QSOs of that pointer reuse the stored bytes.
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
        if (q.extended && d.fieldCount() >= Count97) {
            const ExtendedValues &x = *q.extended;
            // An eQSL confirmation overrides the false written to eQSL above.
            if (q.extended->eqslConfirmed)
                d.setBool(row, eQSL, true);
            auto hz = [&](int f, const std::optional<qint64> &v) {
                if (v)
                    d.setDouble(row, f, double(mhzOfHz(*v)));
                else
                    d.setNull(row, f);
            };
            auto date = [&](int f, const QDate &v) {
                if (v.isValid())
                    d.setDouble(row, f, double(dateToDays(v)));
                else
                    d.setNull(row, f);
            };
            auto text = [&](int f, const QByteArray &v) {
                if (v.isEmpty())
                    d.setNull(row, f);
                else
                    d.setTextBytes(row, f, v);
            };
            hz(Frequence, x.freqHz);
            hz(FreqRx, x.freqRxHz);
            text(SousMode, x.submode);
            if (x.timeOff.isValid())
                d.setDouble(row, HeureFin, double(timeToDays(x.timeOff)));
            else
                d.setNull(row, HeureFin);
            text(IndicStation, x.stationCall);
            text(Operateur, x.operatorCall);
            text(MonLocator, x.myGrid);
            if (x.txPower)
                d.setFloat(row, Puissance, *x.txPower);
            else
                d.setNull(row, Puissance);
            text(LotwEnv, x.lotwSentFlag);
            text(LotwRec, x.lotwRcvdFlag);
            date(LotwDateEnv, x.lotwSent);
            date(LotwDateRec, x.lotwRcvd);
            text(eQslEnv, x.eqslSentFlag);
            date(eQslDateEnv, x.eqslSent);
            date(eQslDateRec, x.eqslRcvd);
            date(QslDateEnv, x.qslSent);
            date(QslDateRec, x.qslRcvd);
            text(QslVia, x.qslVia);
            text(AdifExtra, x.memo);
            // Fields beyond the 9.7 set, in a wider table, are given no value.
            for (int f = Count97; f < d.fieldCount(); ++f)
                d.setNull(row, f);
        }
    }

private:
    struct CountryBytes {
        QByteArray name, cq, itu, wac;
    };
    // Per-filler cache; each thread in importIntoTable has its own filler, so this hash is never
    // shared.
    QHash<const TPAYSDXCC *, CountryBytes> m_countries; // nullptr: no country
};

// imported is reported both in the outcome and in its message, so the user learns how many records
// did get in.
ImportOutcome outOfMemory(int imported)
{
    ImportOutcome o;
    o.status = ImportOutcome::Status::OutOfMemory;
    o.imported = imported;
    o.message = outOfMemoryMessage(imported);
    return o;
}

// Records to make room for: never more than a real record's share of the
// file, so that a file of bare <EOR> marks reserves nothing unreasonable.
qsizetype expectedRecords(QByteArrayView data)
{
    // A large file is sampled, four stretches spread over it (a pass over
    // hundreds of MB would cost as much as a tenth of the import); a little
    // more room than the sample says, a shortfall only costs a regrowth.
    constexpr qsizetype kStretch = qsizetype(1) << 20;
    // Example of a sampled 64 MiB file: stretches at 0, 21, 42 and 63 MiB; 8000 records counted in
    // those 4 MiB give 8000 × 16 × 1.05 = 134400.
    qsizetype records = 0;
    if (data.size() <= 16 * kStretch) {
        records = estimateRecordCount(data);
    } else {
        qsizetype counted = 0;
        for (int i = 0; i < 4; ++i)
            counted += estimateRecordCount(data.sliced((data.size() - kStretch) / 3 * i, kStretch));
        records = qsizetype(double(counted) * double(data.size()) / double(4 * kStretch) * 1.05);
    }
    // Bare <EOR> marks take at least five bytes each, so the size/48 cap bounds the reservation;
    // the +16 leaves room even for an empty file.
    return std::min(records, data.size() / 48) + 16;
}

// Where a second reader of a large file can start: just after an <EOR> a
// little before the middle (the first part also joins the two). -1 for a
// small file, a single processor, or no <EOR> near there.
qsizetype partStart(QByteArrayView data)
{
    // Files under 16 MiB, or machines with one hardware thread, are read by one thread only.
    constexpr qsizetype kLarge = qsizetype(16) << 20;
    constexpr qsizetype kLookFor = qsizetype(1) << 20;
    if (data.size() < kLarge || std::thread::hardware_concurrency() < 2)
        return -1;
    const char *d = data.data();
    // The search starts at 15/32 of the file (15 MiB of a 32 MiB file) and looks at most 1 MiB
    // further.
    const qsizetype from = data.size() / 32 * 15;
    // Stopping five bytes short of the end keeps d[i + 4] inside the data.
    const qsizetype to = std::min(data.size() - 5, from + kLookFor);
    for (qsizetype i = from; i < to; ++i) {
        // memchr jumps to the next '<'; the letters are compared case-insensitively by setting bit
        // 0x20, while '>' must match exactly.
        const void *lt = std::memchr(d + i, '<', size_t(to - i));
        if (!lt)
            break;
        i = static_cast<const char *>(lt) - d;
        if ((d[i + 1] | 0x20) == 'e' && (d[i + 2] | 0x20) == 'o' && (d[i + 3] | 0x20) == 'r' && d[i + 4] == '>')
            return i + 5;
    }
    return -1;
}

// True when the table has the logbook's fields, stored the same way.
bool logbookShaped(const TraficTable &table)
{
    // Only storage and text limits are compared, field by field, against the Trafilog definitions
    // for this table's layout; field names play no part.
    const QList<FieldDef> defs =
        logbookFieldDefs(LogbookMaker::Trafilog, logbookLayoutOf(table.Data()));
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
                              ImportDecisions &decisions, int duplicateMinutes)
{
    // The count before the import lets an out-of-memory outcome report how many records were
    // added.
    const int before = table.RecordCount();
    std::optional<DuplicateIndex> existing;
    // The duplicate index is built only when asked for and when the table already has records to
    // compare against.
    if (duplicateMinutes >= 0 && before > 0)
        existing.emplace(table.Data(), duplicateMinutes);
    const DuplicateIndex *dupes = existing ? &*existing : nullptr;
    // A logbook of the usual fields takes the bytes as read, one scratch row
    // at a time; any other layout goes through the field conversions.
    const bool bytes = logbookShaped(table);
    // A 9.7 logbook keeps every field of every record.
    const bool extended = hasExtendedFields(table.Data());
    TableData scratch;
    RowFiller filler;
    QsoAppender append;
    // Batch route: the whole import lands in scratch and is appended in one AppendRows call.
    if (bytes && table.AutoIncKeysFree()) {
        // No key to refuse: the records are gathered and appended in one go
        // at the end (also after a stop, so those before it stay).
        scratch.setFields(table.Data().fields);
        const qsizetype expected = expectedRecords(data);
        scratch.reserveRows(expected);
        append = [&](const ImportedQso &q) -> QString {
            const int row = scratch.appendRow();
            filler.fill(scratch, row, q);
            // After the 64th row, reserveRowsLike sizes the remaining reservation on the rows read
            // so far.
            if (row == 63)
                scratch.reserveRowsLike(expected);
            return QString();
        };
        // A large file: its second part read at the same time on another
        // thread, into rows of its own that join these when the reading
        // here reaches them.
        TableData partRows;
        RowFiller partFiller;
        std::atomic<bool> stopPart{false};
        std::atomic<qsizetype> partRead{0};
        PartOutcome partOutcome;
        std::thread partThread;
        // Declared after the state the thread uses, so on any exit, exceptions included, the
        // thread is stopped and joined before that state is destroyed; a joinable std::thread
        // being destroyed would terminate the program.
        const auto joinPart = qScopeGuard([&] {
            if (partThread.joinable()) {
                stopPart = true;
                partThread.join();
            }
        });
        ImportPart part;
        // While duplicates are being checked, the file is read by one thread only.
        const qsizetype split = dupes ? -1 : partStart(data);
        if (split > 0) {
            partRows.setFields(table.Data().fields);
            // The reservation is shared in proportion to the bytes: expected 100000 with a split
            // at 30 MiB of 64 MiB gives 100000 × 34/64 + 16 = 53141 rows.
            const qsizetype partExpected = qsizetype(double(expected) * double(data.size() - split) / double(data.size())) + 16;
            partRows.reserveRows(partExpected);
            partThread = std::thread([&, split, partExpected] {
                const QsoAppender partAppend = [&](const ImportedQso &q) -> QString {
                    const int row = partRows.appendRow();
                    partFiller.fill(partRows, row, q);
                    if (row == 63)
                        partRows.reserveRowsLike(partExpected);
                    return QString();
                };
                // The second reader has its own rows, filler and appender; only stopPart and
                // partRead are shared with this thread, both atomic.
                partOutcome = importAdifPart(data, split, dxccResolver(list), bandFromFrequencyText, partAppend,
                                             extended, stopPart, partRead);
            });
            part.start = split;
            part.progress = [&] { return partRead.load(std::memory_order_relaxed); };
            // partOutcome is read only after the join; usable part rows are appended after the
            // rows read here, which keeps file order, and partRows is then released.
            part.finish = [&](bool take) {
                if (!take)
                    stopPart = true;
                partThread.join();
                const PartOutcome p = take ? partOutcome : PartOutcome();
                if (p.usable)
                    scratch.appendRows(partRows);
                partRows = TableData();
                return p;
            };
        }
        ImportOutcome o;
        try {
            o = importAdif(data, decisions, dxccResolver(list), bandFromFrequencyText, append,
                           false, extended, dupes, split > 0 ? &part : nullptr);
        } catch (const std::bad_alloc &) {
            // Nothing of this file is added; the logbook stays as it was.
            scratch = TableData();
            return outOfMemory(0);
        } catch (...) {
            // Any other exception still appends the rows gathered so far before propagating.
            table.AppendRows(scratch);
            throw;
        }
        try {
            // AppendRows can itself run out of memory; the count of records that did arrive is
            // taken from the table.
            table.AppendRows(std::move(scratch));
        } catch (const std::bad_alloc &) {
            return outOfMemory(table.RecordCount() - before);
        }
        return o;
    }
    if (bytes) {
        scratch.setFields(table.Data().fields);
        // Key-clash route: one scratch row is reused for every QSO.
        scratch.appendRow();
        append = [&](const ImportedQso &q) -> QString {
            // Every field is nulled before each fill, so a QSO without extended values cannot
            // inherit those of the previous one.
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
        o = importAdif(data, decisions, dxccResolver(list), bandFromFrequencyText, append, !bytes,
                       extended, dupes);
    } catch (const std::bad_alloc &) {
        // EndBulkAppend is paired with BeginBulkAppend on every exit, exceptions included.
        table.EndBulkAppend();
        return outOfMemory(table.RecordCount() - before);
    } catch (...) {
        table.EndBulkAppend();
        throw;
    }
    table.EndBulkAppend();
    return o;
}

// The image d is local until LoadFromData, so an exception from importAdif leaves the table as it
// was; records are numbered 0, 1, 2 in the order read.
ImportOutcome importIntoNewTable(QByteArrayView data, TraficTable &table, const DxccList &list,
                                 ImportDecisions &decisions, bool trafilogNames)
{
    using namespace QsoField;
    TableData d;
    d.setFields(logbookFieldDefs(trafilogNames ? LogbookMaker::Trafilog : LogbookMaker::Trafimig));
    d.indexes = logbookIndexDefs();
    const qsizetype expected = expectedRecords(data);
    d.reserveRows(expected);
    RowFiller filler;
    qint64 number = 0;
    const QsoAppender append = [&](const ImportedQso &q) -> QString {
        const int row = d.appendRow();
        d.setInt(row, NmrQso, number++);
        filler.fill(d, row, q);
        if (row == 63) // the texts sized after the first records
            d.reserveRowsLike(expected);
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
    // Maps each DXCC country name to its ADIF code, for the classic export's country field.
    CountryCodes codes;
    for (int i = 0; i < list.count(); ++i)
        codes.add(list.at(i).FPYS, list.at(i).FADI);

    const TableData &d = table.Data();
    const std::vector<int> rows = table.SaveOrder();
    if (hasExtendedFields(d)) {
        // ADIF 3.1, every field back.
        const QDateTime created = today == QDate::currentDate()
            ? QDateTime::currentDateTimeUtc()
            : QDateTime(today, QTime(0, 0), Qt::UTC);
        QByteArray out = adif31Header(source, created);
        // The per-record reservations (400 bytes for 3.1, 260 for classic) are estimates; a longer
        // output only causes regrowth.
        out.reserve(out.size() + qsizetype(rows.size()) * 400 + 16);
        int done = 0;
        for (int row : rows) {
            appendExtendedQso(out, d, row, zeros);
            ++done;
            // Progress comes every 256 records and once at the last; an empty table never calls
            // it.
            if (progress && (done % 256 == 0 || done == int(rows.size())))
                progress(done);
        }
        return out;
    }
    QByteArray out = adifHeader(source, today);
    out.reserve(out.size() + qsizetype(rows.size()) * 260 + 16);

    using namespace QsoField;
    // A null text field is written as an empty view.
    auto text = [&d](int row, int f) {
        return d.isNull(row, f) ? QByteArrayView() : d.textBytes(row, f);
    };
    ExportBytes b;
    // Reused buffer: b.manager points into it only until the next non-ASCII manager is converted.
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
        // ASCII bytes are the same in UTF-8 and Windows-1252, so only a manager with other bytes
        // is converted.
        if (!isAscii(b.manager)) {
            manager.clear();
            utf8ToWin1252(b.manager, &manager);
            b.manager = manager;
        }
        b.date = d.isNull(row, Date) ? QDate() : daysToDate(d.floatValue(row, Date));
        b.heure = d.isNull(row, Heure) ? QTime() : daysToTime(d.floatValue(row, Heure));
        // A null flag counts as false.
        b.qslRec = !d.isNull(row, Qsl_Rec) && d.boolValue(row, Qsl_Rec);
        b.qslEnv = !d.isNull(row, Qsl_Env) && d.boolValue(row, Qsl_Env);
        const QByteArrayView country = text(row, Pays_dxcc);
        // The country code is looked up by the stored country name.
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

bool openWholeFile(const QString &path, FileBytes *file, QString *error)
{
    QString why;
    if (file->open(path, &why))
        return true;
    if (error)
        *error = QStringLiteral("Impossible d'ouvrir le fichier %1 :\r\n%2").arg(path, why);
    return false;
}

// On failure, error (when given) receives a French message naming the path.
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
