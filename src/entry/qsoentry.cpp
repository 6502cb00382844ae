/*
 * Works between the entry dialogs, the logbook table and the DXCC list. It finds a callsign's
 * earlier QSOs through the callsign index and builds the lines the dialogs show for them. It turns
 * a typed QSO into the ordered values of a logbook record and checks that its texts fit the
 * logbook's code page. It fills one country's contacts table by walking the callsign order, after
 * switching the table to that order through useIndex.
 */
#include "entry/qsoentry.h"

#include "dxcc/dxcclist.h"
#include "entry/vocabulary.h"
#include "logbook/logbooktable.h"
#include "logbook/qsoextra.h"
#include "logbook/qsorecord.h"
#include "support/win1252.h"

namespace trafi {

WorkedBefore findWorkedBefore(const TraficTable &table, const QString &callsign, QStringView band)
{
    WorkedBefore out;
    // An inactive table or an empty callsign gives no rows and onBand false.
    if (!table.Active() || callsign.isEmpty())
        return out;
    // The index ignores case; the dialogs want the callsign exactly as typed.
    const std::vector<int> rows = table.LookupRows(kByIndicatif, {callsign});
    out.rows.reserve(rows.size());
    const TableData &data = table.Data();
    // The index lookup matches without case, so each row is checked again against the exact text;
    // onBand needs an exact band match too, so "20M" does not count as "20m".
    for (int row : rows) {
        if (data.asString(row, QsoField::Indicatif) != callsign)
            continue;
        out.rows.push_back(row);
        if (!out.onBand && data.asString(row, QsoField::Bande) == band)
            out.onBand = true;
    }
    return out;
}

QString workedTabLabel(qint64 nmrQso) { return QString::number(nmrQso) + u' '; }

QString contactedLine(const TraficTable &table, int row)
{
    const TableData &data = table.Data();
    return QStringLiteral("Contacté le ") + data.asString(row, QsoField::Date) + QStringLiteral(" sur ")
        + data.asString(row, QsoField::Bande);
}

bool isDuplicate(const TableData &data, int row, QStringView band, QStringView mode)
{
    // A blank band or mode never makes a duplicate, so a half-typed QSO is not flagged; both sides
    // are trimmed and compared without case, so " cw" matches "CW".
    return !band.trimmed().isEmpty() && !mode.trimmed().isEmpty()
        && data.asString(row, QsoField::Bande).trimmed().compare(band.trimmed(), Qt::CaseInsensitive) == 0
        && data.asString(row, QsoField::Mode).trimmed().compare(mode.trimmed(), Qt::CaseInsensitive) == 0;
}

QString duplicateLine(const TraficTable &table, int row)
{
    return contactedLine(table, row) + QStringLiteral(" en ") + table.Data().asString(row, QsoField::Mode)
        + QStringLiteral(" : doublon !");
}

void useIndex(TraficTable &table, QStringView index)
{
    // The name is compared without case so that an order already in place is not set again.
    if (table.IndexName().compare(index, Qt::CaseInsensitive) != 0)
        table.SetIndexName(index);
}

QString maskedReference(const QString &text)
{
    const QString t = text.trimmed();
    return t == QLatin1String("-") ? QString() : t;
}

QVariantList qsoRecordValues(const QsoEntry &q, const DxccList &list)
{
    const TPAYSDXCC *country = list.findCountry(q.country);
    const QTime time = QTime::fromString(q.time, QStringLiteral("hh:mm"));
    QVariantList v;
    v.reserve(QsoField::Count);
    // The values follow the record's field order one by one, so inserting or moving one shifts
    // every field after it. A date that is not valid, or a time that does not parse as "hh:mm"
    // (such as the empty mask "  :  "), becomes null rather than an invalid value.
    v << QVariant() // NmrQso: the next automatic number
      << q.callsign << (q.date.isValid() ? QVariant(q.date) : QVariant())
      << (time.isValid() ? QVariant(time) : QVariant()) << q.band << q.mode << q.rstGiven.trimmed()
      << q.rstReceived.trimmed() << q.country << q.cqZone << q.ituZone << q.continent << q.iota << q.difm << q.wasDdfm
      << q.manager << false << false << false << q.marked << q.locator << false << false
      << (country ? QVariant(country->FADI) : QVariant());
    return v;
}

QVariantList qsoRecordValues(const QsoEntry &q, const DxccList &list, const TableData &table)
{
    QVariantList v = qsoRecordValues(q, list);
    // Tables without the extended fields get the 24 values unchanged.
    if (!hasExtendedFields(table))
        return v;
    // Padding with nulls up to fieldCount comes first, so the two writes by index below land
    // inside the list.
    while (v.size() < table.fieldCount())
        v.append(QVariant());
    // This tests the optional's presence, not its value: a frequency held as 0 is still written.
    if (q.frequencyHz)
        v[QsoField::Frequence] = QVariant(double(mhzOfHz(*q.frequencyHz)));
    if (!q.submode.isEmpty())
        v[QsoField::SousMode] = q.submode;
    return v;
}

QString codePageProblem(const QsoEntry &q)
{
    const struct {
        const QString &text;
        const char16_t *name;
    } fields[] = {
        {q.callsign, u"Indicatif"},
        {q.band, u"Bande"},
        {q.mode, u"Mode de trafic"},
        {q.country, u"Contrée du Dxcc"},
        {q.continent, u"WAC"},
        {q.iota, u"IOTA"},
        {q.difm, u"DIFM"},
        {q.wasDdfm, u"WAS/DDFM"},
        {q.manager, u"Informations"},
        {q.locator, u"Locator"},
        {q.rstGiven, u"RST Donné"},
        {q.rstReceived, u"RST Reçu"},
        {q.cqZone, u"CQ"},
        {q.ituZone, u"ITU"},
    };
    // Fields are checked in the order listed and characters from the left, so the message names
    // only the first unstorable character of the first field that has one.
    for (const auto &f : fields) {
        for (qsizetype i = 0; i < f.text.size(); ++i) {
            char byte;
            // Each UTF-16 unit is tested alone, so a character outside the basic plane is caught
            // on its high surrogate.
            if (win1252Byte(f.text[i].unicode(), &byte))
                continue;
            // A character outside the basic plane is shown whole, not half.
            const QString shown = f.text.mid(i, f.text[i].isHighSurrogate() ? 2 : 1);
            return QStringLiteral("Le champ \"%1\" contient le caractère \"%2\" que le carnet de trafic ne peut "
                                  "pas enregistrer.\r\nRemplacez-le puis saisissez à nouveau ce QSO.")
                .arg(QString::fromUtf16(f.name), shown);
        }
    }
    return {};
}

QString clockTimeText(const QTime &time) { return time.toString(QStringLiteral("hh:mm")); }

ContactsTable computeContacts(TraficTable &table, const DxccList &list, const QString &country)
{
    ContactsTable out;
    // Every list record whose FPYS equals the country exactly adds its FPFX, in list order; the
    // header then reads the country, two blanks, "(", each prefix after a blank, and " ).": with
    // prefixes F and TM, "France  ( F TM )."
    for (int i = 0; i < list.count(); ++i)
        if (list.at(i).FPYS == country)
            out.prefixes << list.at(i).FPFX;
    out.header = country + QStringLiteral("  (");
    for (const QString &p : out.prefixes)
        out.header += u' ' + p;
    out.header += QStringLiteral(" ).");
    // An inactive table still gets its header and prefixes, with every cell Empty and qsoCount 0.
    if (!table.Active())
        return out;

    // RowAt below is walked in the current order, so the callsign order must be set before
    // FindNearest.
    useIndex(table, kByIndicatif);
    const TableData &data = table.Data();
    const bool extended = hasExtendedFields(data);
    for (const QString &prefix : out.prefixes) {
        if (prefix.isEmpty() || table.IsEmpty())
            continue;
        table.FindNearest({prefix});
        // The order ignores case: a lower-case callsign may sit among the others,
        // so the walk ends on the first callsign that does not start with the
        // prefix in any case, and only exact beginnings count.
        for (int pos = table.RecNo() - 1; pos < table.RecordCount(); ++pos) {
            const int row = table.RowAt(pos);
            const QString call = data.asString(row, QsoField::Indicatif);
            if (!call.startsWith(prefix, Qt::CaseInsensitive))
                break;
            if (!call.startsWith(prefix))
                continue;
            const int r = contactsRow(data.asString(row, QsoField::Bande));
            const int c = contactsColumn(data.asString(row, QsoField::Mode),
                                         extended ? data.asString(row, QsoField::SousMode) : QString());
            // A band or mode that has no row or column in the table leaves the QSO out of qsoCount
            // as well.
            if (r < 0 || c < 0)
                continue;
            ++out.qsoCount;
            ContactsTable::Cell &cell = out.cells[r][c];
            // Confirmed never goes back: one QSO with its QSL makes the cell Confirmed, whatever
            // the other QSOs of that cell hold.
            if (data.asBoolean(row, QsoField::Qsl_Rec) || cell == ContactsTable::Confirmed)
                cell = ContactsTable::Confirmed;
            else
                cell = ContactsTable::Unconfirmed;
        }
    }
    return out;
}

} // namespace trafi
