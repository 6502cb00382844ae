/*
 * Sorts, renumbers and merges logbook tables. Sort codes 1 to 4 map to field lists and French
 * labels; applySortCode orders the table through SortOn and records the code in one process-wide
 * value. renumberLogbook writes consecutive numbers in the current filtered order. mergeLogbook
 * appends the source's visible records to the destination as new QSOs through AppendRecord,
 * optionally skipping those a DuplicateIndex already holds. countExisting counts those same
 * matches beforehand, and mergeDroppedFields lists the source's extra fields that the destination
 * lacks and that hold data.
 */
#include "logbook/mergesort.h"

#include "logbook/duplicates.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "support/daynumbers.h"
#include "support/win1252.h"

namespace trafi {

// A function-local static: one value shared by every caller, created on first use. Callers assign
// through the returned reference.
int &PendingSort()
{
    static int code = 0;
    return code;
}

QString sortCodeFields(int code)
{
    switch (code) {
    case 1: return QStringLiteral("Indicatif;Date;Heure");
    case 2: return QStringLiteral("Date;Heure");
    case 3: return QStringLiteral("Bande;Mode");
    case 4: return QStringLiteral("Mode;Bande");
    default: return QString();
    }
}

QString sortCodeLabel(int code)
{
    switch (code) {
    case 1: return QStringLiteral("l'indicatif");
    case 2: return QStringLiteral("la date");
    case 3: return QStringLiteral("la bande");
    case 4: return QStringLiteral("le mode");
    default: return QString();
    }
}

// An unknown code, say 0 or 5, sorts on "NmrQso" and stores 0. Code 2 sorts on "Date;Heure" and
// stores 2.
void applySortCode(TraficTable &table, int code, bool descending)
{
    const QString fields = sortCodeFields(code);
    table.SortOn(fields.isEmpty() ? QStringLiteral("NmrQso") : fields, true, descending);
    PendingSort() = fields.isEmpty() ? 0 : code;
}

// Gives the visible records the numbers 1 to n in view order. The Restore guard re-enables
// controls and puts back the read-only flag even when an exception escapes.
void renumberLogbook(TraficTable &table)
{
    const int nmr = QsoField::NmrQso;
    const bool wasReadOnly = table.Data().fields.value(nmr).readOnly;
    table.SetFieldReadOnly(nmr, false);
    table.DisableControls();
    struct Restore {
        TraficTable &t;
        bool ro;
        ~Restore()
        {
            t.EnableControls();
            t.SetFieldReadOnly(QsoField::NmrQso, ro);
        }
    } restore{table, wasReadOnly};

    // Data rows in the sorted order, taken before the numbers move.
    const int n = table.RecordCount();
    std::vector<int> rows;
    rows.reserve(size_t(n));
    for (int pos = 0; pos < n; ++pos)
        rows.push_back(table.RowAt(pos));

    // Each record gets base + position + 1. With base 0 and three rows, the numbers are 1, 2 and
    // 3.
    auto number = [&](qint64 base) {
        for (int i = 0; i < n; ++i) {
            table.GoToRow(rows[size_t(i)]);
            table.Edit();
            table.Fields(nmr).SetAsInteger(base + i + 1);
            table.Post();
        }
    };
    try {
        number(0);
    } catch (const TableError &) {
        // Two QSOs alike but for their numbers swap places: go through numbers
        // nobody holds, then give the final ones.
        if (table.state() != TraficTable::State::Browse)
            table.Cancel();
        // top is the largest number any taken row holds, so the pass from top + n writes numbers
        // above all of them. For rows holding 2 and 1 (n = 2), they get 5 and 6 first, then 1 and
        // 2.
        qint64 top = 0;
        for (int r : rows)
            top = std::max(top, table.Record(r).AsInteger(nmr));
        number(top + n);
        number(0);
    }
    // Leaves the cursor on the first record of the view.
    table.First();
}

namespace {

// Is the source's record at `row` in the index? Its texts as the merge
// copies them (the time to the minute).
bool inIndex(const DuplicateIndex &index, const TraficTable &source, int row, const int (&texts)[15])
{
    // Slots 0 to 4 are Indicatif, Date, Heure, Bande and Mode. An absent field gives empty text.
    // The index takes call, band, mode, then the parsed date and time.
    const RecordRef rec = source.Record(row);
    auto text = [&](int i) { return texts[i] >= 0 ? rec.AsString(texts[i]) : QString(); };
    return index.contains(toWin1252(text(0)), toWin1252(text(3)), toWin1252(text(4)), parseDateText(text(1)),
                          parseTimeText(text(2)));
}

// Stores each named field's index in the source, or the negative index FieldIndex gives when the
// field is absent. mergeLogbook copies the slots in this order.
void sourceTextFields(const TraficTable &source, int (&texts)[15])
{
    static const char16_t *const names[15] = {u"Indicatif", u"Date", u"Heure", u"Bande", u"Mode",
                                              u"Rst_lui", u"Rst_moi", u"Pays_dxcc", u"Zone_CQ",
                                              u"Zone_ITU", u"Zone_WAC", u"Iota", u"Difm",
                                              u"Was_Ddfm", u"Manager"};
    for (int i = 0; i < 15; ++i)
        texts[i] = source.FieldIndex(QStringView(names[i]));
}

} // namespace

// Uses the same match mergeLogbook applies when skipping, so the result predicts its skipped count
// for the visible source records.
int countExisting(const TraficTable &source, const DuplicateIndex &existing)
{
    int texts[15];
    sourceTextFields(source, texts);
    int count = 0;
    const int n = source.RecordCount();
    for (int pos = 0; pos < n; ++pos)
        count += inIndex(existing, source, source.RowAt(pos), texts) ? 1 : 0;
    return count;
}

// Returns how many records were appended; *skipped gets how many were left out. progress receives
// the running count of rows handled, skipped ones included.
int mergeLogbook(TraficTable &dest, TraficTable &source, const std::function<void(int)> &progress,
                 const DuplicateIndex *skipExisting, int *skipped)
{
    const int adif = source.FieldIndex(u"AdifCode");
    if (adif < 0)
        throw TableError(QStringLiteral("Field 'AdifCode' not found"));
    const int eqsl = source.FieldIndex(u"eQSL");
    const int qslRec = source.FieldIndex(u"Qsl_Rec");
    const int qslEnv = source.FieldIndex(u"Qsl_Env");
    const int locator = source.FieldIndex(u"Locator");
    int texts[15];
    sourceTextFields(source, texts);
    // Fields after the 24 that both have: taken by value.
    std::vector<std::pair<int, int>> more; // dest field, source field
    // Extra destination fields are paired with a source field of the same name only when neither
    // is raw and both use the same storage.
    for (int f = QsoField::Count; f < dest.FieldCount(); ++f) {
        const FieldDef &d = dest.Data().fields[f];
        const int s = source.FieldIndex(d.name);
        if (s >= QsoField::Count && !d.isRaw() && !source.Data().fields[s].isRaw()
            && source.Data().fields[s].storage() == d.storage())
            more.push_back({f, s});
    }

    // Rows taken first: merging a logbook into itself must not chase its own copies.
    const int n = source.RecordCount();
    std::vector<int> rows;
    rows.reserve(size_t(n));
    for (int pos = 0; pos < n; ++pos)
        rows.push_back(source.RowAt(pos));

    dest.DisableControls();
    struct Enable {
        TraficTable &t;
        ~Enable() { t.EnableControls(); }
    } enable{dest};
    int added = 0, done = 0;
    if (skipped)
        *skipped = 0;
    for (int row : rows) {
        ++done;
        if (skipExisting && inIndex(*skipExisting, source, row, texts)) {
            if (skipped)
                ++*skipped;
            if (progress)
                progress(done);
            continue;
        }
        const RecordRef rec = source.Record(row);
        // The values are a null number (so the next auto-increment is used), the 15 texts,
        // Qsl_Rec, Qsl_Env, IsPrinted, IsMarked, Locator, IsDxcc, eQSL and AdifCode: 24 values in
        // field order.
        QVariantList values;
        values.reserve(QsoField::Count);
        values.append(QVariant()); // new number
        for (int i = 0; i < 15; ++i) {
            const QString t = texts[i] >= 0 ? rec.AsString(texts[i]) : QString();
            values.append(t);
        }
        values.append(qslRec >= 0 && rec.AsBoolean(qslRec));
        values.append(qslEnv >= 0 && rec.AsBoolean(qslEnv));
        values.append(false); // IsPrinted
        values.append(false); // IsMarked
        values.append(locator >= 0 ? rec.AsString(locator) : QString());
        values.append(false); // IsDxcc
        values.append(eqsl >= 0 && rec.AsBoolean(eqsl));
        // A null AdifCode stays null instead of becoming 0.
        values.append(rec.IsNull(adif) ? QVariant() : QVariant(int(rec.AsInteger(adif))));
        if (!more.empty()) {
            // Resizing pads with null QVariants, so extra fields without a match stay null.
            values.resize(dest.FieldCount());
            for (const auto &[f, s] : more)
                values[f] = rec.Value(s);
        }
        dest.AppendRecord(values);
        ++added;
        if (progress)
            progress(done);
    }
    return added;
}

} // namespace trafi

namespace trafi {

// Names of source fields past the first QsoField::Count that the destination lacks by name and
// that are non-null in at least one record not marked deleted. The break lists each name once.
QStringList mergeDroppedFields(const TraficTable &dest, const TraficTable &source)
{
    QStringList dropped;
    const TableData &s = source.Data();
    for (int f = QsoField::Count; f < s.fieldCount(); ++f) {
        if (dest.FieldIndex(s.fields[f].name) >= 0)
            continue;
        for (int row = 0; row < s.rowCount(); ++row) {
            if (s.status(row) != rsDeleted && !s.isNull(row, f)) {
                dropped << s.fields[f].name;
                break;
            }
        }
    }
    return dropped;
}

} // namespace trafi
