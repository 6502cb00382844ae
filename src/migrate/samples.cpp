/*
 * Writes files in the older formats from a list of OldQso values, plus the sample rows that fill
 * them. writeOldLogbook builds a TableData from the current field list minus its last field and
 * saves it through TraficTable. writeParadoxTable creates a 19-field Paradox table through pxlib,
 * with PxRecord holding each record's values and encoded strings until the insert. Both number
 * records from 1 and give the fields OldQso lacks the same fixed values.
 */
#include "migrate/samples.h"

#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "support/win1252.h"

#include <QDate>
#include <QFile>
#include <QTime>

extern "C" {
#include <paradox.h>
}

#include <cstdlib>
#include <cstring>
#include <vector>

namespace trafi::migrate {

void writeOldLogbook(const QString &path, const QList<OldQso> &qsos)
{
    // Without its last field, the written file has the older layout that rebuildWithAdifCodes
    // reads by name; the indexes are kept as they are.
    QList<FieldDef> defs = logbookFieldDefs(LogbookMaker::Trafimig);
    defs.removeLast(); // no AdifCode before 9.6a
    QList<IndexDef> indexes = logbookIndexDefs();
    TableData d;
    d.setFields(defs);
    d.indexes = indexes;
    d.reserveRows(qsos.size());
    for (int i = 0; i < qsos.size(); ++i) {
        const OldQso &q = qsos[i];
        const int r = d.appendRow();
        d.setInt(r, QsoField::NmrQso, i + 1);
        d.setAsString(r, QsoField::Indicatif, q.call);
        d.setAsString(r, QsoField::Date, q.date);
        d.setAsString(r, QsoField::Heure, q.time);
        d.setAsString(r, QsoField::Bande, q.band);
        d.setAsString(r, QsoField::Mode, q.mode);
        // Fields OldQso does not carry get fixed values, the same in every record.
        d.setAsString(r, QsoField::Rst_lui, QStringLiteral("59"));
        d.setAsString(r, QsoField::Rst_moi, QStringLiteral("57"));
        d.setAsString(r, QsoField::Pays_dxcc, q.country);
        d.setAsString(r, QsoField::Zone_CQ, QStringLiteral("14"));
        d.setAsString(r, QsoField::Zone_ITU, QStringLiteral("27"));
        d.setAsString(r, QsoField::Zone_WAC, QStringLiteral("EU"));
        d.setAsString(r, QsoField::Iota, q.iota);
        d.setAsString(r, QsoField::Difm, QString());
        d.setAsString(r, QsoField::Was_Ddfm, QString());
        d.setAsString(r, QsoField::Manager, q.info);
        d.setBool(r, QsoField::Qsl_Rec, q.qslRec);
        d.setBool(r, QsoField::Qsl_Env, q.qslEnv);
        d.setBool(r, QsoField::IsPrinted, q.printed);
        d.setBool(r, QsoField::IsMarked, q.marked);
        d.setAsString(r, QsoField::Locator, QStringLiteral("JN18du"));
        d.setBool(r, QsoField::IsDxcc, false);
        d.setBool(r, QsoField::eQSL, false);
    }
    // The data goes into a table only to use its file writer.
    TraficTable t;
    t.LoadFromData(std::move(d));
    t.SaveToFile(path);
}

namespace {

// pxlib keeps the strings it is given until the record is written.
struct PxRecord {
    // One pointer per field, allocated by calloc in make and released with free; a field never set
    // stays null.
    std::vector<pxval_t *> vals;
    // Holds the Windows-1252 bytes that vals points into; reserving n entries means a record of up
    // to n texts never makes the vector reallocate.
    std::vector<QByteArray> texts;
    explicit PxRecord(int n) : vals(size_t(n), nullptr) { texts.reserve(size_t(n)); }
    ~PxRecord()
    {
        for (pxval_t *v : vals)
            std::free(v);
    }
    pxval_t *make(int f, int type)
    {
        auto *v = static_cast<pxval_t *>(std::calloc(1, sizeof(pxval_t)));
        v->type = type;
        vals[size_t(f)] = v;
        return v;
    }
    void text(int f, const QString &s)
    {
        pxval_t *v = make(f, pxfAlpha);
        texts.push_back(toWin1252(s));
        QByteArray &b = texts.back();
        // Empty text is written as null, which the importer reads back as empty text.
        if (b.isEmpty()) {
            v->isnull = 1;
            return;
        }
        v->value.str.val = b.data();
        v->value.str.len = int(b.size());
    }
    // Used for the auto-increment, date, time and logical fields, all of which are stored in lval.
    void number(int f, int type, long n) { make(f, type)->value.lval = n; }
};

} // namespace

bool writeParadoxTable(const QString &path, const QList<OldQso> &qsos)
{
    struct Field {
        const char *name;
        char type;
        int len;
    };
    // The field order is the position order importParadox reads: number 0, texts 1 to 15, flags 16
    // to 18.
    static const Field fields[] = {
        {"Numero", pxfAutoInc, 4}, {"Indicatif", pxfAlpha, 12}, {"Date", pxfDate, 4},
        {"Bande", pxfAlpha, 10},   {"Mode", pxfAlpha, 10},      {"Heure", pxfTime, 4},
        {"Rst_lui", pxfAlpha, 3},  {"Rst_moi", pxfAlpha, 3},    {"Pays_dxcc", pxfAlpha, 30},
        {"Zone_CQ", pxfAlpha, 2},  {"Zone_ITU", pxfAlpha, 2},   {"Zone_WAC", pxfAlpha, 2},
        {"Iota", pxfAlpha, 6},     {"Difm", pxfAlpha, 5},       {"Was_Ddfm", pxfAlpha, 2},
        {"Manager", pxfAlpha, 75}, {"Qsl_Rec", pxfLogical, 1},  {"Qsl_Env", pxfLogical, 1},
        {"IsPrinted", pxfLogical, 1},
    };
    constexpr int n = int(sizeof(fields) / sizeof(fields[0]));
    PX_boot();
    pxdoc_t *doc = PX_new();
    if (!doc)
        return false;
    // The definitions are allocated with the document's own allocator and passed to
    // PX_create_file.
    auto *defs = static_cast<pxfield_t *>(doc->malloc(doc, n * sizeof(pxfield_t), "fields"));
    for (int i = 0; i < n; ++i) {
        defs[i].px_fname = PX_strdup(doc, fields[i].name);
        defs[i].px_ftype = fields[i].type;
        defs[i].px_flen = fields[i].len;
        defs[i].px_fdc = 0;
    }
    const QByteArray name = QFile::encodeName(path);
    // If the file cannot be created, the document is deleted and false is returned before any
    // record is written.
    if (PX_create_file(doc, defs, n, name.constData(), pxfFileTypNonIndexDB) < 0) {
        PX_delete(doc);
        return false;
    }
    bool ok = true;
    // The loop stops at the first insert that fails; the file is still closed and false is
    // returned.
    for (int i = 0; i < qsos.size() && ok; ++i) {
        const OldQso &q = qsos[i];
        PxRecord r(n);
        r.number(0, pxfAutoInc, i + 1);
        r.text(1, q.call);
        const QDate d = QDate::fromString(q.date, QStringLiteral("dd/MM/yyyy"));
        // The date is parsed as dd/MM/yyyy and shifted by the same constant that importParadox
        // adds back when it reads the field.
        r.number(2, pxfDate, PX_GregorianToSdn(d.year(), d.month(), d.day()) - 1721425L);
        r.text(3, q.band);
        r.text(4, q.mode);
        // The time is stored as milliseconds since midnight, the form the importer reads.
        r.number(5, pxfTime, QTime::fromString(q.time, QStringLiteral("hh:mm")).msecsSinceStartOfDay());
        r.text(6, QStringLiteral("59"));
        r.text(7, QStringLiteral("57"));
        r.text(8, q.country);
        r.text(9, QStringLiteral("14"));
        r.text(10, QStringLiteral("27"));
        r.text(11, QStringLiteral("EU"));
        r.text(12, q.iota);
        r.text(13, QString());
        r.text(14, QString());
        r.text(15, q.info);
        r.number(16, pxfLogical, q.qslRec ? 1 : 0);
        r.number(17, pxfLogical, q.qslEnv ? 1 : 0);
        r.number(18, pxfLogical, q.printed ? 1 : 0);
        ok = PX_insert_record(doc, r.vals.data()) >= 0;
    }
    PX_close(doc);
    PX_delete(doc);
    return ok;
}

QList<OldQso> sampleQsos()
{
    // "Cayman Islands" and "Fiji Island" get renamed, the empty countries give missing-country
    // lines, "G0ABC" gets a slashed zero and "Jean, Paris" loses its comma.
    return {
        {QStringLiteral("ZF2AB"), QStringLiteral("Cayman Islands"), QStringLiteral("NA016"), QString()},
        {QStringLiteral("3D2XY"), QStringLiteral("Fiji Island"), QStringLiteral("OC-016"), QString()},
        {QStringLiteral("F5ABC"), QStringLiteral("France"), QString(), QStringLiteral("Jean, Paris")},
        {QStringLiteral("EA8ZZ"), QString(), QStringLiteral("AF004"), QString()},
        {QStringLiteral("4W6A"), QStringLiteral("Timor East"), QString(), QString()},
        {QStringLiteral("G0ABC"), QStringLiteral("England"), QString(), QStringLiteral("via bureau")},
        {QStringLiteral("QQ9ZZ"), QString(), QStringLiteral("EU0-05"), QString()},
        {QStringLiteral("DL1XY"), QStringLiteral("Germany"), QStringLiteral("-"), QString()},
    };
}

} // namespace trafi::migrate
