/*
 * Converts older logbooks into the current logbook layout and tidies their records.
 * rebuildWithAdifCodes copies an older logbook by field name. importParadox reads a Paradox table
 * by field position through pxlib, after a header sanity check. Both build a fresh TableData from
 * newLogbookImage, number records from 1, look up each country's ADIF code (writing -1 and an
 * error line when none is found) and load the result into the output table sorted by number.
 * correctCountries and fixZerosAndIota then edit an open table through rewriteRecords, which
 * changes a copy in the table's current order and reloads it once.
 */
#include "migrate/migration.h"
#include "entry/references.h"

#include "dxcc/dxcclist.h"
#include "dxcc/prefixes.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "support/win1252.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

extern "C" {
#include <paradox.h>
}

namespace trafi::migrate {

namespace {

// These are appended to the "QSO no" line by codeOrError: the first when a non-empty country is
// not in the list, the second when the country is empty.
const QString kNoCountryInList = QStringLiteral(" - Pays introuvable dans la liste DXCC");
const QString kNoCountry = QStringLiteral(" - Pays manquant");

// Copies one value between two tables whose fields may differ in type: the
// same storage is copied as it is, anything else through its text form.
void copyValue(TableData &dst, int dstRow, int dstField, const TableData &src, int srcRow,
               int srcField)
{
    // A null source leaves the destination untouched, so any default set before the call survives;
    // rebuildWithAdifCodes relies on this for the flags.
    if (src.isNull(srcRow, srcField))
        return;
    const Storage s = src.fields[srcField].storage();
    // A direct copy needs both the storage and the type code to match; otherwise the destination
    // field parses the source's text form, e.g. an integer source into a text field.
    if (s != dst.fields[dstField].storage() || src.fields[srcField].typeCode != dst.fields[dstField].typeCode) {
        dst.setAsString(dstRow, dstField, src.asString(srcRow, srcField));
        return;
    }
    switch (s) {
    case Storage::Integer: dst.setInt(dstRow, dstField, src.intValue(srcRow, srcField)); break;
    case Storage::Boolean: dst.setBool(dstRow, dstField, src.boolValue(srcRow, srcField)); break;
    case Storage::Float: dst.setFloat(dstRow, dstField, src.floatValue(srcRow, srcField)); break;
    case Storage::Text:
    case Storage::WideText: dst.setTextBytes(dstRow, dstField, src.textBytes(srcRow, srcField)); break;
    }
}

// An empty table with the full current field list, AdifCode included, and the logbook indexes;
// callers append the rows.
TableData newLogbookImage()
{
    TableData d;
    d.setFields(logbookFieldDefs(LogbookMaker::Trafimig));
    d.indexes = logbookIndexDefs();
    return d;
}

// Hands the built data to the output table, sorts it on the record number and moves to the first
// record, so callers see it in numbering order.
void openOnNumbers(TraficTable &out, TableData &&d)
{
    out.LoadFromData(std::move(d));
    out.SetIndexName(kByNumero);
    out.First();
}

// The ADIF code of the record's country; an error line when there is none.
qint32 codeOrError(const DxccList &list, const QString &country, const QString &number,
                   ErrorReport &report)
{
    // -1 is stored in the record even when the lookup fails, and correctCountries later picks out
    // rows by that value.
    const qint32 code = list.adifCodeOfCountry(country);
    if (code == -1) {
        report.errors = true;
        // e.g. an empty country on record 12 gives "QSO no 12 - Pays manquant"; a name the list
        // lacks gives the other suffix.
        report.add(QStringLiteral("QSO no ") + number
                   + (country.isEmpty() ? kNoCountry : kNoCountryInList));
    }
    return code;
}

// Works on a copy of the table's records and puts it back (one reset of the views).
template <class F>
void rewriteRecords(TraficTable &table, F &&f)
{
    // Index name and row order are taken before the copy so the table reopens on the same sort; an
    // empty index name falls back to the number index.
    const QString index = table.IndexName();
    const std::vector<int> order = table.SaveOrder();
    TableData d = table.Data();
    for (size_t i = 0; i < order.size(); ++i)
        f(d, order[i], int(i));
    table.LoadFromData(std::move(d));
    table.SetIndexName(index.isEmpty() ? QString::fromUtf16(kByNumero) : index);
    table.First();
}

} // namespace

QString normaliseCountryName(const QString &name)
{
    QString s = name;
    // The test is case-sensitive but the replacement is not: "Cayman Islands" becomes "Cayman
    // Isl." and "Fiji Island" becomes "Fiji Isl."; "Islands" is tried first because replacing
    // "Island" inside it would leave "Isl.s".
    if (s.contains(QLatin1String("Islands")))
        s.replace(QLatin1String("Islands"), QLatin1String("Isl."), Qt::CaseInsensitive);
    else if (s.contains(QLatin1String("Island")))
        s.replace(QLatin1String("Island"), QLatin1String("Isl."), Qt::CaseInsensitive);
    return s;
}

bool hasAdifCodeField(const TableData &data)
{
    return data.fieldIndex(u"AdifCode") >= 0;
}

int normaliseCountries(TableData &data)
{
    // A table without Pays_dxcc is left alone and reports zero changes.
    const int f = data.fieldIndex(u"Pays_dxcc");
    if (f < 0)
        return 0;
    int changed = 0;
    for (int row = 0; row < data.rowCount(); ++row) {
        // Null countries are skipped so they stay null instead of becoming empty text.
        if (data.isNull(row, f))
            continue;
        const QString old = data.asString(row, f);
        const QString now = normaliseCountryName(old);
        // Only names that actually change are written back and counted.
        if (now != old) {
            data.setAsString(row, f, now);
            ++changed;
        }
    }
    return changed;
}

void rebuildWithAdifCodes(const TraficTable &old, const DxccList &list, TraficTable &out,
                          ErrorReport &report, const Progress &progress)
{
    const TableData &o = old.Data();
    TableData d = newLogbookImage();
    // The older fields by name: everything but AdifCode.
    int from[QsoField::Count];
    // Every field before AdifCode must exist by name in the old table, at any position; the first
    // missing one throws before any row is built.
    for (int f = 0; f < QsoField::AdifCode; ++f) {
        from[f] = o.fieldIndex(d.fields[f].name);
        if (from[f] < 0)
            throw MigrationError(QStringLiteral("Ce fichier n'est pas un carnet de trafic TRAFILOG : "
                                                "le champ %1 est absent.").arg(d.fields[f].name));
    }
    const std::vector<int> order = old.SaveOrder();
    d.reserveRows(qsizetype(order.size()));
    int done = 0;
    for (int row : order) {
        const int r = d.appendRow();
        // Numbers are consecutive from 1 in the old table's order, so gaps or duplicates in the
        // old NmrQso values disappear; the old number is still used in error lines.
        d.setInt(r, QsoField::NmrQso, done + 1);
        // Indicatif to Manager form a contiguous range of QsoField, so one loop copies them; the
        // fields after Manager are copied one by one.
        for (int f = QsoField::Indicatif; f <= QsoField::Manager; ++f)
            copyValue(d, r, f, o, row, from[f]);
        copyValue(d, r, QsoField::Qsl_Rec, o, row, from[QsoField::Qsl_Rec]);
        copyValue(d, r, QsoField::Qsl_Env, o, row, from[QsoField::Qsl_Env]);
        // Printed and marked QSOs stay so; only the DXCC flag, which the
        // award summary sets again, starts afresh.
        d.setBool(r, QsoField::IsPrinted, false);
        // Set to false first because copyValue skips null sources, so a null old flag ends up
        // false rather than null.
        d.setBool(r, QsoField::IsMarked, false);
        copyValue(d, r, QsoField::IsPrinted, o, row, from[QsoField::IsPrinted]);
        copyValue(d, r, QsoField::IsMarked, o, row, from[QsoField::IsMarked]);
        copyValue(d, r, QsoField::Locator, o, row, from[QsoField::Locator]);
        d.setBool(r, QsoField::IsDxcc, false);
        copyValue(d, r, QsoField::eQSL, o, row, from[QsoField::eQSL]);
        // A null country is read as empty text, so codeOrError reports it as missing rather than
        // as not in the list.
        const QString country = o.isNull(row, from[QsoField::Pays_dxcc])
                                    ? QString()
                                    : o.asString(row, from[QsoField::Pays_dxcc]);
        d.setInt(r, QsoField::AdifCode,
                 codeOrError(list, country, o.asString(row, from[QsoField::NmrQso]), report));
        ++done;
        // Progress is reported every 256 records and once at the end: 600 records give calls with
        // 256, 512 and 600.
        if (progress && (done % 256 == 0 || done == int(order.size())))
            progress(done);
    }
    openOnNumbers(out, std::move(d));
}

CorrectionOutcome correctCountries(TraficTable &table, const DxccList &list, ErrorReport &report,
                                   const Progress &progress)
{
    CorrectionOutcome outcome;
    const int total = table.RecordCount();
    QStringList remaining;
    rewriteRecords(table, [&](TableData &d, int row, int i) {
        // Only rows still carrying -1 from the rebuild or import are touched.
        if (d.asInteger(row, QsoField::AdifCode) == -1) {
            const QString call = d.asString(row, QsoField::Indicatif);
            const QString number = d.asString(row, QsoField::NmrQso);
            // The callsign is resolved by prefix; a match replaces both the country name and the
            // code and writes two report lines.
            if (const TPAYSDXCC *p = resolvePrefix(list, call, kAdifPrefixLength)) {
                d.setAsString(row, QsoField::Pays_dxcc, p->FPYS);
                d.setInt(row, QsoField::AdifCode, p->FADI);
                report.add(QStringLiteral("Correction effectuée"));
                report.add(QStringLiteral("Ligne ") + number + QStringLiteral(" - ") + call
                           + QStringLiteral(" - Contrée : ") + p->FPYS + QStringLiteral(" - ADIF : ")
                           + QString::number(p->FADI));
                ++outcome.corrected;
            }
            // Checked again after the attempt, so a row counts as remaining when no prefix matched
            // or the match itself carried -1.
            if (d.asInteger(row, QsoField::AdifCode) == -1) {
                remaining << QStringLiteral("ATTENTION : Préfixe inexistant ou indicatif inconnu")
                          << QStringLiteral("Ligne ") + number + QStringLiteral(" - ") + call;
                ++outcome.remaining;
            }
        }
        if (progress && ((i + 1) % 256 == 0 || i + 1 == total))
            progress(i + 1);
    });
    // The second pass lists what is left, after every correction.
    if (outcome.remaining > 0) {
        // The leftover warnings come after every correction line, and only they set the error
        // flag; corrections alone leave it as it was.
        report.errors = true;
        report.lines << remaining;
    }
    return outcome;
}

// ------------------------------------------------------------------ Paradox

namespace {

// Holds pxlib's last error message; pxError writes into it through the user-data pointer given to
// PX_new3.
struct PxErrors {
    QString last;
};

void pxError(pxdoc_t *, int, const char *msg, void *data)
{
    if (data)
        static_cast<PxErrors *>(data)->last = QString::fromLocal8Bit(msg);
}

// pxlib trusts the header it reads (a damaged one can keep it looping), so
// the header's own numbers are checked against each other and the file size
// first.
bool plausibleParadoxHeader(const QString &path)
{
    // A file that cannot be opened, or is shorter than 0x58 bytes, is rejected outright.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    const QByteArray h = f.read(0x58);
    if (h.size() < 0x58)
        return false;
    // Header numbers are little-endian and built byte by byte, so the check does not depend on the
    // host's byte order.
    auto u8 = [&](int at) { return quint32(quint8(h[at])); };
    auto u16 = [&](int at) { return u8(at) | (u8(at + 1) << 8); };
    auto u32 = [&](int at) { return u16(at) | (u16(at + 2) << 16); };
    const quint32 recordSize = u16(0x00), headerSize = u16(0x02), fileType = u8(0x04), blockKb = u8(0x05);
    const quint32 records = u32(0x06), fileBlocks = u16(0x0C), firstBlock = u16(0x0E), lastBlock = u16(0x10);
    const quint32 fields = u16(0x21);
    const bool blockSizeOk = blockKb == 1 || blockKb == 2 || blockKb == 3 || blockKb == 4 || blockKb == 8
                             || blockKb == 16 || blockKb == 32;
    // Ties the header to the real file. For example, with blockKb 2, headerSize 2048 and
    // fileBlocks 10, the file must hold at least 2048 + 20480 - 2048 = 20480 bytes. The product of
    // records and recordSize is computed in 64 bits, so a large record count cannot wrap.
    return (fileType == 0 || fileType == 2) && blockSizeOk && recordSize > 0 && headerSize >= 0x58
           && qint64(headerSize) <= size && fields > 0 && fields <= 1024
           && quint64(records) * recordSize <= quint64(size)
           && qint64(headerSize) + qint64(fileBlocks) * blockKb * 1024 <= size + qint64(blockKb) * 1024
           && firstBlock <= fileBlocks && lastBlock <= fileBlocks;
}

class ParadoxFile {
public:
    // Each failure returns early with m_open false, so isOpen, rows and fieldCount report an
    // unusable file instead of throwing; pxlib is not started at all when the header check fails.
    explicit ParadoxFile(const QString &path)
    {
        if (!plausibleParadoxHeader(path))
            return;
        PX_boot();
        m_doc = PX_new3(pxError, nullptr, nullptr, nullptr, &m_errors);
        if (!m_doc)
            return;
        // QFile::encodeName gives the path in the local file-system encoding, as pxlib's C API
        // takes it.
        const QByteArray name = QFile::encodeName(path);
        m_open = PX_open_file(m_doc, name.constData()) >= 0;
        if (!m_open)
            return;
        // Memos live in a file beside the table.
        const QFileInfo fi(path);
        // Both spellings of the extension are tried, lower case first, and only the first one that
        // exists is attached.
        for (const QString &ext : {QStringLiteral(".mb"), QStringLiteral(".MB")}) {
            const QString mb = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + ext;
            if (QFileInfo::exists(mb)) {
                PX_set_blob_file(m_doc, QFile::encodeName(mb).constData());
                break;
            }
        }
    }
    // PX_close runs only after a successful open; the document is deleted whenever PX_new3
    // returned one.
    ~ParadoxFile()
    {
        if (m_doc) {
            if (m_open)
                PX_close(m_doc);
            PX_delete(m_doc);
        }
    }
    bool isOpen() const { return m_open; }
    int rows() const { return m_open ? PX_get_num_records(m_doc) : -1; }
    int fieldCount() const { return m_open ? PX_get_num_fields(m_doc) : 0; }
    int type(int f) const { return PX_get_field(m_doc, f)->px_ftype; }

    // The texts and flags of one row; false when the row cannot be read.
    bool row(int i, QStringList &texts, QList<bool> &flags)
    {
        // Any of the returned values may be null. texts and flags always come back with exactly
        // fieldCount entries, so callers can index them by field position.
        pxval_t **vals = PX_retrieve_record(m_doc, i);
        if (!vals)
            return false;
        const int n = fieldCount();
        texts.clear();
        flags.clear();
        for (int f = 0; f < n; ++f) {
            pxval_t *v = vals[f];
            QString text;
            bool flag = false;
            if (v && !v->isnull) {
                switch (type(f)) {
                case pxfAlpha:
                case pxfMemoBLOb:
                case pxfFmtMemoBLOb:
                    // The text stops at the first NUL within the stored length and is decoded as
                    // Windows-1252.
                    if (v->value.str.val)
                        text = fromWin1252(QByteArrayView(
                            v->value.str.val, qsizetype(qstrnlen(v->value.str.val, size_t(v->value.str.len)))));
                    break;
                case pxfDate: {
                    int y = 0, m = 0, d = 0;
                    // The stored day count is shifted by a fixed constant before
                    // PX_SdnToGregorian; writeParadoxTable applies the same shift in reverse, so
                    // dates written there read back unchanged.
                    PX_SdnToGregorian(v->value.lval + 1721425L, &y, &m, &d);
                    text = QDate(y, m, d).toString(QStringLiteral("dd/MM/yyyy"));
                    break;
                }
                case pxfTime:
                    // Times are milliseconds since midnight, and the hh:mm format drops any
                    // seconds.
                    text = QTime::fromMSecsSinceStartOfDay(int(v->value.lval)).toString(QStringLiteral("hh:mm"));
                    break;
                case pxfLogical:
                    flag = v->value.lval != 0;
                    // Logical fields fill both the flag and a "True"/"False" text, so either can
                    // be read.
                    text = flag ? QStringLiteral("True") : QStringLiteral("False");
                    break;
                case pxfShort:
                case pxfLong:
                case pxfAutoInc:
                    text = QString::number(v->value.lval);
                    break;
                case pxfNumber:
                case pxfCurrency:
                    text = QString::number(v->value.dval, 'g', 15);
                    break;
                // Other field types give empty text and a false flag, the same as a null value.
                default:
                    break;
                }
            }
            texts << text;
            flags << flag;
        }
        // The record is freed with the document's own allocator: first each string-valued field's
        // buffer, then each value, then the array.
        for (int f = 0; f < n; ++f) {
            if (vals[f]) {
                if ((type(f) == pxfAlpha || type(f) == pxfMemoBLOb || type(f) == pxfFmtMemoBLOb
                     || type(f) == pxfBCD)
                    && vals[f]->value.str.val)
                    m_doc->free(m_doc, vals[f]->value.str.val);
                m_doc->free(m_doc, vals[f]);
            }
        }
        m_doc->free(m_doc, vals);
        return true;
    }

private:
    pxdoc_t *m_doc = nullptr;
    bool m_open = false;
    PxErrors m_errors;
};

// Paradox field position -> logbook field (texts).
const int kParadoxTexts[][2] = {
    {1, QsoField::Indicatif}, {2, QsoField::Date},     {3, QsoField::Bande},
    {4, QsoField::Mode},      {5, QsoField::Heure},    {6, QsoField::Rst_lui},
    {7, QsoField::Rst_moi},   {8, QsoField::Pays_dxcc}, {9, QsoField::Zone_CQ},
    {10, QsoField::Zone_ITU}, {11, QsoField::Zone_WAC}, {12, QsoField::Iota},
    {13, QsoField::Difm},     {14, QsoField::Was_Ddfm}, {15, QsoField::Manager},
};
// Fields 0 to 18 are read by position (number 0, texts 1 to 15, flags 16 to 18), so a table with
// fewer fields is refused before any row is read.
constexpr int kParadoxFields = 19;

} // namespace

int paradoxRowCount(const QString &dbPath)
{
    // A file that fails the header check or cannot be opened gives -1 through rows().
    ParadoxFile px(dbPath);
    return px.rows();
}

void importParadox(const QString &dbPath, const DxccList &list, TraficTable &out,
                   ErrorReport &report, const Progress &progress)
{
    ParadoxFile px(dbPath);
    // A missing or too-narrow table throws before anything is built, leaving out as it was.
    if (!px.isOpen() || px.fieldCount() < kParadoxFields) {
        report.errors = true;
        throw MigrationError(QStringLiteral("Erreur rencontrée lors du chargement du fichier!"));
    }
    TableData d = newLogbookImage();
    const int rows = px.rows();
    d.reserveRows(rows);
    QStringList texts;
    QList<bool> flags;
    // A bad row throws and drops the whole image, so out only changes once every row has been
    // read.
    for (int i = 0; i < rows; ++i) {
        const bool ok = px.row(i, texts, flags);
        bool stored = ok;
        const int r = d.appendRow();
        if (ok) {
            // The number is the row position plus one, not the Paradox value in field 0.
            d.setInt(r, QsoField::NmrQso, i + 1);
            for (const auto &m : kParadoxTexts) {
                const QString t = texts.at(m[0]);
                // setAsString parses the text for the field's type; for Date and Heure, a
                // non-empty text that leaves the field null marks the row as bad.
                d.setAsString(r, m[1], t);
                // A date or time that does not read is a bad row.
                if ((m[1] == QsoField::Date || m[1] == QsoField::Heure) && !t.isEmpty()
                    && d.isNull(r, m[1]))
                    stored = false;
            }
            // Fields 16 to 18 are the logical fields; the other logbook fields have no Paradox
            // source and get fixed values.
            d.setBool(r, QsoField::Qsl_Rec, flags.at(16));
            d.setBool(r, QsoField::Qsl_Env, flags.at(17));
            d.setBool(r, QsoField::IsPrinted, flags.at(18));
            d.setBool(r, QsoField::IsMarked, false);
            d.setAsString(r, QsoField::Locator, QString());
            d.setBool(r, QsoField::IsDxcc, false);
            d.setBool(r, QsoField::eQSL, false);
        }
        // An unreadable row or a bad date or time aborts the whole import; the callsign appears
        // only when the row was read.
        if (!stored) {
            report.errors = true;
            throw MigrationError(QStringLiteral("Erreur au niveau de l'enregistrement :\r\n- Ligne ")
                                 + QString::number(i + 1) + QStringLiteral("\r\n- Indicatif ")
                                 + (ok ? texts.value(1) : QString())
                                 + QStringLiteral("\r\nVérifiez votre base de données"));
        }
        // The country is text 8, and the error line uses the Paradox number in text 0.
        d.setInt(r, QsoField::AdifCode,
                 codeOrError(list, texts.at(8), texts.at(0), report));
        if (progress && ((i + 1) % 256 == 0 || i + 1 == rows))
            progress(i + 1);
    }
    openOnNumbers(out, std::move(d));
}

// ------------------------------------------------------------------ zeros and IOTA

QString slashedZeros(const QString &callsign)
{
    // With no zero the input comes back as it was, untrimmed; otherwise it is trimmed and each 0
    // becomes U+00D8, e.g. "G0ABC" gives "GØABC".
    const QString t = callsign.trimmed();
    if (!t.contains(QLatin1Char('0')))
        return callsign;
    return QString(t).replace(QLatin1Char('0'), QChar(0x00D8));
}

QString informationsWithoutCommas(const QString &text)
{
    // With no comma the input comes back as it was; otherwise it is trimmed and each comma becomes
    // a space, e.g. "Jean, Paris" gives "Jean  Paris" with two spaces.
    const QString t = text.trimmed();
    if (!t.contains(QLatin1Char(',')))
        return text;
    return QString(t).replace(QLatin1Char(','), QLatin1Char(' '));
}

QString cleanIota(const QString &iota, bool *suspect)
{
    // The logbook keeps IOTA as "EU-005", plain zeros, like the entry
    // dialogs and the award file; a text that reads as no reference is kept
    // as it is and listed.
    const std::optional<QString> ref = iotaReference(iota);
    // suspect may be null when the caller only wants the value.
    if (suspect)
        *suspect = !ref;
    return ref ? *ref : iota.trimmed();
}

void fixZerosAndIota(TraficTable &table, ErrorReport &report, const Progress &progress)
{
    const int total = table.RecordCount();
    rewriteRecords(table, [&](TableData &d, int row, int i) {
        // Each field is written back only when its rule changed it, so untouched rows keep their
        // stored text exactly.
        const QString call = d.asString(row, QsoField::Indicatif);
        const QString newCall = slashedZeros(call);
        if (newCall != call)
            d.setAsString(row, QsoField::Indicatif, newCall);
        const QString info = d.asString(row, QsoField::Manager);
        const QString newInfo = informationsWithoutCommas(info);
        if (newInfo != info)
            d.setAsString(row, QsoField::Manager, newInfo);
        const QString iota = d.asString(row, QsoField::Iota);
        // Blank IOTA values are left alone and never reported.
        if (!iota.trimmed().isEmpty()) {
            bool suspect = false;
            const QString clean = cleanIota(iota, &suspect);
            // A suspect reference is reported but still written back, trimmed.
            if (suspect)
                report.add(QStringLiteral("Référence IOTA incorrecte : ") + clean
                           + QStringLiteral("\r\n- Indicatif : ") + newCall.trimmed());
            d.setAsString(row, QsoField::Iota, clean);
        }
        if (progress && ((i + 1) % 256 == 0 || i + 1 == total))
            progress(i + 1);
    });
}

QString temporaryPathFor(const QString &path)
{
    // e.g. "/logs/carnet.tfb" gives "/logs/Tmp_carnet.tfb".
    const QFileInfo fi(path);
    return QDir(fi.absolutePath()).filePath(QStringLiteral("Tmp_") + fi.fileName());
}

QString withExtension(const QString &path, const QString &ext)
{
    const QFileInfo fi(path);
    // completeBaseName drops only the last suffix: "/logs/old.2004.db" with ".tfb" gives
    // "/logs/old.2004.tfb".
    return QDir(fi.absolutePath()).filePath(fi.completeBaseName() + ext);
}

} // namespace trafi::migrate
