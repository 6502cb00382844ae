/*
 * Turns a loaded logbook table into bytes or text. tableToText writes optional field and index
 * definition blocks, then a line of field names, then one line per record. dumpTable builds one
 * pipe-separated line per record for display. Both walk rows in the table's SaveOrder and leave a
 * null cell as an empty slot between separators. The helpers decide which values count as text for
 * quoting, double any quote character inside a quoted value, and build an index's option words.
 */
#include "migrate/textexport.h"

#include "support/daynumbers.h"

#include "logbook/logbooktable.h"
#include "support/win1252.h"

namespace trafi::migrate {

namespace {

// True for text storage and for the date, time and datetime type codes. Only these are quoted in
// tableToText, so numbers and booleans stay bare even in CSV mode.
bool isTextLike(const FieldDef &f)
{
    switch (f.storage()) {
    case Storage::Text:
    case Storage::WideText:
        return true;
    default:
        // Dates and times are written as texts too.
        return f.typeCode == ftDate || f.typeCode == ftTime || f.typeCode == ftDateTime;
    }
}

// With quoting on, each quote character is doubled after the Windows-1252 conversion. With quote
// '"', the value a"b becomes "a""b".
void appendValue(QByteArray &out, const QString &value, bool quoted, char quote)
{
    if (!quoted) {
        out += toWin1252(value);
        return;
    }
    out += quote;
    QByteArray bytes = toWin1252(value);
    bytes.replace(QByteArray(1, quote), QByteArray(2, quote));
    out += bytes;
    out += quote;
}

// The flags come out space-separated in a fixed order, so a primary unique index gives "primary
// unique". An index with no flag gives an empty string, and its definition line then ends in a
// comma.
QString indexOptions(const IndexDef &ix)
{
    QStringList o;
    if (ix.primary)
        o << QStringLiteral("primary");
    if (ix.unique)
        o << QStringLiteral("unique");
    if (ix.caseInsensitive)
        o << QStringLiteral("caseinsensitive");
    if (ix.descending)
        o << QStringLiteral("descending");
    if (ix.nonMaintained)
        o << QStringLiteral("nonmaintained");
    return o.join(QLatin1Char(' '));
}

} // namespace

QByteArray tableToText(const TraficTable &table, const TextExportSettings &s)
{
    const TableData &d = table.Data();
    QByteArray out;
    // Every names or values line ends with the record delimiter then CR LF, which is ";\r\n" with
    // default settings. Definition lines use plain CR LF.
    const QByteArray eol = QByteArray(1, s.recordDelimiter) + "\r\n";
    if (s.withDefinitions) {
        out += "@@TABLEDEF START@@\r\n";
        for (const FieldDef &f : d.fields)
            out += toWin1252(f.name) + '=' + toWin1252(f.typeName) + ','
                 + QByteArray::number(f.size) + "\r\n";
        out += "@@TABLEDEF END@@\r\n";
        out += "@@INDEXDEF START@@\r\n";
        for (const IndexDef &ix : d.indexes)
            out += toWin1252(ix.name) + '=' + toWin1252(ix.fields) + ','
                 + toWin1252(indexOptions(ix)) + "\r\n";
        out += "@@INDEXDEF END@@\r\n";
    }
    // A zero quote character turns quoting off for names and values alike; this is all that
    // separates the text preset from the CSV one.
    const bool quoting = s.quote != 0;
    for (int f = 0; f < d.fieldCount(); ++f) {
        if (f)
            out += s.fieldSeparator;
        // When quoting is on, field names are quoted whatever their field type.
        appendValue(out, d.fields[f].name, quoting, s.quote);
    }
    out += eol;
    for (int row : table.SaveOrder()) {
        for (int f = 0; f < d.fieldCount(); ++f) {
            if (f)
                out += s.fieldSeparator;
            // The separator was already added before this check, so a null cell leaves an empty
            // slot and the later columns stay aligned.
            if (d.isNull(row, f))
                continue;
            appendValue(out, d.asString(row, f), quoting && isTextLike(d.fields[f]), s.quote);
        }
        out += eol;
    }
    return out;
}

QString dumpTable(const TraficTable &table)
{
    const TableData &d = table.Data();
    QString out;
    for (int row : table.SaveOrder()) {
        for (int f = 0; f < d.fieldCount(); ++f) {
            if (f)
                out += QLatin1Char('|');
            if (d.isNull(row, f))
                continue;
            QString v = d.asString(row, f);
            // Every field whole: a time keeps its seconds (WSJT-X, TIME_OFF).
            if (d.fields[f].typeCode == ftTime) {
                // The stored float is turned into a QTime. Seconds replace the asString form only
                // when they are nonzero, so 14:05:00 keeps the default text.
                const QTime t = daysToTime(d.floatValue(row, f));
                if (t.isValid() && t.second())
                    v = t.toString(QStringLiteral("HH:mm:ss"));
            }
            // CR LF is replaced first so it becomes one blank rather than two; lone CR and LF
            // follow. This keeps each record on a single output line.
            v.replace(QLatin1String("\r\n"), QLatin1String(" "));
            v.replace(QLatin1Char('\r'), QLatin1Char(' '));
            v.replace(QLatin1Char('\n'), QLatin1Char(' '));
            out += v;
        }
        out += QLatin1Char('\n');
    }
    return out;
}

} // namespace trafi::migrate
