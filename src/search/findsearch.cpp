/*
 * Implements the search page's twelve searches over the logbook table and the print selection.
 * RunSearch either moves the table's current record (prefix and single number) or builds a
 * per-record predicate, which it installs with the readable text from SearchFilterText before
 * switching the filter on. PrintSelection keeps snapshots in the order they were added. Its print
 * list is a callsign-sorted view rebuilt on demand, so every line-based call goes through
 * sortedOrder to find the entry behind a line.
 */
#include "search/findsearch.h"

#include "logbook/logbooktable.h"

#include <algorithm>
#include <limits>

namespace trafi::print {

namespace Q = QsoField;

namespace {
// One label and one prompt per SearchKind, read by index, so the array's order must follow the
// enum's.
struct KindText {
    const char *item;
    const char *prompt;
};
constexpr KindText kKinds[SearchKindCount] = {
    {"Préfixe", "Quel préfixe  ?"},
    {"Indicatif", "Quel indicatif ?"},
    {"Date", "Quelle date ?"},
    {"Bande", "Quelle bande ?"},
    {"Mode", "Quel mode ?"},
    {"Qsl reçues", "Qsl reçues"},
    {"Qsl envoyées", "Qsl envoyées"},
    {"Qsl non envoyées", "Qsl non envoyées"},
    {"Qso marqués", "Qso marqués"},
    {"Qsl imprimées", "Qsl imprimées"},
    {"Un numéro", "Quel numéro ?"},
    {"Entre numéros", "Numéro début"},
};

// Wraps a value in single quotes for the filter text; quotes inside the value are left as they
// are.
QString q(const QString &s)
{
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}
} // namespace

QString SearchItem(int kind)
{
    // Out-of-range kinds, including SearchKindCount itself, give an empty string rather than
    // reading past the array.
    return kind >= 0 && kind < SearchKindCount ? QString::fromUtf8(kKinds[kind].item) : QString();
}

QString SearchPrompt(int kind)
{
    return kind >= 0 && kind < SearchKindCount ? QString::fromUtf8(kKinds[kind].prompt) : QString();
}

bool SearchNeedsNoInput(int kind)
{
    // Relies on the enum order: QslRecues through QslImprimees are contiguous, and each of them
    // tests a stored flag with nothing typed.
    return kind >= QslRecues && kind <= QslImprimees;
}

const QStringList &FindBands()
{
    // Function-local static: it is built once on first call, and the returned reference stays
    // valid for the program's life.
    static const QStringList bands = {
        "160m", "80m", "40m", "30m", "20m", "17m", "15m", "12m", "11m", "10m", "6m", "2m", "1.25m",
        "70cm", "35cm", "23cm", "13cm", "9cm", "6cm", "3cm", "1.25cm", "6mm", "4mm", "2.5mm", "2mm", "1mm"};
    return bands;
}

const QStringList &FindModes()
{
    static const QStringList modes = {
        "AFSK", "ALE", "AM", "AMTOR", "ATV", "CTOR", "CW", "CW/MOBILE", "CW/QRP", "CW/QRP/P", "EME",
        "FM", "FM/MOBILE", "FM/QRP", "FM/RELAIS", "FSK441", "JT2", "JT4", "JT65", "JT6M",
        "MAR/MOBILE", "METEOR", "MOBILE", "MT63", "PACKET", "PACTOR", "PSK10", "PSK125", "PSK31",
        "PSK63", "QRP", "RELAIS", "RTTY", "SATELLITE", "SITOR-B", "SPREAD", "SSB", "SSB/MOBILE",
        "SSB/QRP", "SSB/QRP/P", "SSTV"};
    return modes;
}

// Prefixe and UnNumero never filter, so they fall to the default and give an empty string.
QString SearchFilterText(int kind, const SearchInput &in)
{
    switch (kind) {
    case Indicatif: return QStringLiteral("Indicatif=") + q(in.text.trimmed());
    case Date: return QStringLiteral("Date=") + q(in.date.toString(QStringLiteral("dd/MM/yyyy")));
    case Bande: return QStringLiteral("Bande=") + q(in.choice);
    case Mode: return QStringLiteral("Mode=") + q(in.choice);
    case QslRecues: return QStringLiteral("QSL_REC = 'TRUE'");
    case QslEnvoyees: return QStringLiteral("QSL_ENV = 'TRUE'");
    case QslNonEnvoyees: return QStringLiteral("QSL_ENV = 'FALSE'");
    case QsoMarques: return QStringLiteral("ISMARKED = 'TRUE'");
    case QslImprimees: return QStringLiteral("ISPRINTED = 'TRUE'");
    case EntreNumeros:
        // Spaces are stripped from both bounds, so "1 200" shows as '1200'; a blank bound shows as
        // '' here even though RunSearch leaves that side open.
        return QStringLiteral("NmrQSO >=") + q(in.from.simplified().remove(QLatin1Char(' ')))
               + QStringLiteral(" and NmrQSO <=") + q(in.to.simplified().remove(QLatin1Char(' ')));
    default: return QString();
    }
}

SearchResult RunSearch(TraficTable &table, int kind, const SearchInput &in)
{
    SearchResult res;
    // Prefix search does not filter: the table is sorted by callsign, date and time, and the
    // cursor goes to the record nearest the typed text in that order.
    if (kind == Prefixe) {
        table.SortOn(u"Indicatif;Date;Heure");
        table.FindNearest({QVariant(in.text.trimmed())});
        res.info = QStringLiteral("Préfixe le plus approchant...");
        res.moved = true;
        return res;
    }
    if (kind == UnNumero) {
        bool ok = false;
        // Spaces are removed before parsing, so "1 234" reads as 1234; text that is not an integer
        // leaves ok false and skips the lookup.
        const int n = QString(in.from).remove(QLatin1Char(' ')).toInt(&ok);
        const int row = ok ? table.LookupFirst(kByNumero, {QVariant(n)}) : -1;
        // A match counts only if the row also has a position in the table's current view and the
        // move to it succeeds; otherwise the cursor stays put and the number is reported as not
        // found.
        if (row >= 0 && table.PositionOf(row) >= 0 && table.GoToRow(row)) {
            res.info = QStringLiteral("Recherche terminée.");
            res.moved = true;
        } else {
            res.info = QStringLiteral("Numéro introuvable.");
        }
        return res;
    }

    TraficTable::FilterFunc f;
    switch (kind) {
    case Indicatif: {
        const QString t = in.text.trimmed();
        // Captures its own trimmed copy of the text; the comparison is exact and case-sensitive.
        f = [t](const RecordRef &r) { return r.AsString(Q::Indicatif) == t; };
        break;
    }
    case Date: {
        const QString t = in.date.toString(QStringLiteral("dd/MM/yyyy"));
        // Compares the record's date as text, so both sides must use the same dd/MM/yyyy format.
        f = [t](const RecordRef &r) { return r.AsString(Q::Date) == t; };
        break;
    }
    case Bande:
    case Mode: {
        const QString t = in.choice;
        const int field = kind == Bande ? Q::Bande : Q::Mode;
        f = [t, field](const RecordRef &r) { return r.AsString(field) == t; };
        break;
    }
    case QslRecues: f = [](const RecordRef &r) { return r.AsBoolean(Q::Qsl_Rec); }; break;
    case QslEnvoyees: f = [](const RecordRef &r) { return r.AsBoolean(Q::Qsl_Env); }; break;
    case QslNonEnvoyees: f = [](const RecordRef &r) { return !r.AsBoolean(Q::Qsl_Env); }; break;
    case QsoMarques: f = [](const RecordRef &r) { return r.AsBoolean(Q::IsMarked); }; break;
    case QslImprimees: f = [](const RecordRef &r) { return r.AsBoolean(Q::IsPrinted); }; break;
    case EntreNumeros: {
        // A bound left blank leaves that side open.
        bool okFrom = false, okTo = false;
        // Example: from "10" with to left blank gives a = 10 and b = the largest qint64, so every
        // QSO numbered 10 or more passes.
        const qint64 lo = QString(in.from).remove(QLatin1Char(' ')).toLongLong(&okFrom);
        const qint64 hi = QString(in.to).remove(QLatin1Char(' ')).toLongLong(&okTo);
        const qint64 a = okFrom ? lo : std::numeric_limits<qint64>::min();
        const qint64 b = okTo ? hi : std::numeric_limits<qint64>::max();
        f = [a, b](const RecordRef &r) {
            const qint64 n = r.AsInteger(Q::NmrQso);
            return n >= a && n <= b;
        };
        break;
    }
    // Any other kind returns an empty result without touching the table's filter.
    default: return res;
    }
    // The predicate and its text are installed before filtering is switched on, and First then
    // puts the cursor on the first matching record.
    table.SetFilter(std::move(f), SearchFilterText(kind, in));
    table.SetFiltered(true);
    table.First();
    res.filtered = true;
    const int n = table.RecordCount();
    // The range search always enables adding all, even when nothing matched; the other searches
    // enable it only when the count is above zero.
    if (kind == EntreNumeros) {
        res.info = QStringLiteral("Recherche terminée");
        res.addAll = true;
    } else {
        res.info = QString::number(n) + QStringLiteral(" enregistrement(s) trouvé(s).");
        res.addAll = n > 0;
    }
    return res;
}

void CancelSearch(TraficTable &table)
{
    // Filtering is switched off before the predicate is dropped; then both the predicate and its
    // text are cleared.
    table.SetFiltered(false);
    table.SetFilter(nullptr, QString());
}

// ---- the print selection -----------------------------------------------------------

TQSO PrintSelection::Snapshot(const TraficTable &table, int row)
{
    TQSO s = TQSO::fromRow(table.Data(), row);
    s.Locator.clear();
    s.IsDxcc = false;
    s.eQSL = false;
    return s;
}

void PrintSelection::add(const TQSO &q)
{
    m_entries.append(q);
    // Stays true once any entry has been added, even after clear or removals, so an emptied
    // selection can be told from one never made.
    m_everMade = true;
}

QList<int> PrintSelection::sortedOrder() const
{
    // Sorts indices rather than the entries, so the insertion order and each entry's index stay
    // untouched.
    QList<int> order(m_entries.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // A stable sort with a case-insensitive compare keeps equal callsigns in the order added.
    // Example: entries F1B, f1a, F1A give the order 1, 2, 0 and the lines f1a, F1A, F1B.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return QString::compare(m_entries[a].Indicatif, m_entries[b].Indicatif, Qt::CaseInsensitive) < 0;
    });
    return order;
}

QStringList PrintSelection::lines() const
{
    QStringList out;
    const QList<int> order = sortedOrder();
    out.reserve(order.size());
    for (int i : order)
        out.append(m_entries[i].Indicatif);
    return out;
}

int PrintSelection::entryOfLine(int line) const
{
    const QList<int> order = sortedOrder();
    return line >= 0 && line < order.size() ? order[line] : -1;
}

void PrintSelection::removeLine(int line)
{
    // After the removal, later lines move up by one, because the next lookup re-sorts the
    // remaining entries.
    const int e = entryOfLine(line);
    if (e >= 0)
        m_entries.removeAt(e);
}

} // namespace trafi::print
