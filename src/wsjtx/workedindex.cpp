/*
 * Tells, for a callsign seen in a decode, whether its DXCC entity, its entity on a band, or the
 * call itself is already in the open logbook. refresh() keeps two sets of country keys and
 * country-band keys, adding only the rows appended since its last pass. setTable() connects the
 * table's reset, open, close, delete, row-removed and row-changed signals to invalidate(), so
 * other edits lead to a rebuild on the next status() call. The call itself is looked up through
 * the table's index on every query.
 */
#include "wsjtx/workedindex.h"

#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "support/win1252.h"
#include "wsjtx/wsjtxqso.h"

namespace trafi::wsjtx {

namespace {

bool looksLikeCallsign(QStringView w)
{
    // Only uppercase A-Z, digits and '/' are accepted; decodedCallsign uppercases the words before
    // testing them.
    if (w.size() < 3 || w.size() > 13)
        return false;
    bool digit = false, letter = false;
    for (QChar c : w) {
        if (c.isDigit())
            digit = true;
        else if (c >= u'A' && c <= u'Z')
            letter = true;
        else if (c != u'/')
            return false;
    }
    // A locator (JN05) or a report is not a callsign.
    const bool locator = w.size() == 4 && w[0].isLetter() && w[1].isLetter() && w[2].isDigit() && w[3].isDigit();
    // "F4ABC" passes, "JN05" fails as a locator, "-12" fails on '-', and "73" fails for lack of a
    // letter. "RR73" is excluded by name.
    return digit && letter && !locator && w != u"RR73";
}

QByteArray countryBandKey(const QByteArray &country, const QByteArray &band)
{
    // The \x01 separator keeps a country and band pair from being mistaken for another split of
    // the same bytes.
    return country + '\x01' + band;
}

} // namespace

QString decodedCallsign(const QString &message)
{
    QStringList words = message.simplified().toUpper().split(u' ', Qt::SkipEmptyParts);
    // Hashed calls such as "<F4ABC>" lose their brackets before testing.
    for (QString &w : words)
        if (w.startsWith(u'<') && w.endsWith(u'>'))
            w = w.mid(1, w.size() - 2);
    if (words.isEmpty())
        return QString();
    qsizetype i = 1; // "TO FROM ...": the sender is the second word
    // "CQ DX F4ABC JN05" gives "DX", which is not a call, so i becomes 2 and returns F4ABC. "K1XYZ
    // F4ABC -12" keeps i at 1 and returns F4ABC.
    if (words[0] == u"CQ" || words[0] == u"QRZ" || words[0] == u"DE") {
        i = 1;
        // "CQ DX", "CQ NA", "CQ POTA", "CQ 123": a word without digits (or only digits) before the call.
        if (words.size() > 2 && !looksLikeCallsign(words[1]))
            i = 2;
    }
    if (i < words.size() && looksLikeCallsign(words[i]))
        return words[i];
    return QString();
}

WorkedIndex::WorkedIndex(const DxccList &list, QObject *parent) : QObject(parent), m_list(list) {}

void WorkedIndex::setTable(TraficTable *table)
{
    if (m_table)
        m_table->disconnect(this);
    m_table = table;
    invalidate();
    if (!table)
        return;
    // Appends are picked up by refresh(); anything else gathers again.
    for (auto sig : {&TraficTable::resetDone, &TraficTable::afterOpen, &TraficTable::afterClose,
                     &TraficTable::afterDelete})
        connect(table, sig, this, [this] { invalidate(); });
    connect(table, &TraficTable::rowRemoved, this, [this](int) { invalidate(); });
    connect(table, &TraficTable::rowChanged, this, [this](int) { invalidate(); });
}

void WorkedIndex::refresh()
{
    // No open logbook: m_rows -1 forces a full rebuild next time.
    if (!m_table || !m_table->Active()) {
        m_rows = -1;
        m_countries.clear();
        m_countryBands.clear();
        return;
    }
    const TableData &d = m_table->Data();
    int from = m_rows;
    // A negative mark or more rows counted than exist, after removals, means starting over from
    // row 0.
    if (from < 0 || from > d.rowCount()) {
        m_countries.clear();
        m_countryBands.clear();
        from = 0;
    }
    // Rows without a country are skipped but still counted in m_rows, so they are not read again.
    for (int row = from; row < d.rowCount(); ++row) {
        // Keys are the stored bytes, which is why status() converts the country and band with
        // toWin1252 before looking them up.
        const QByteArray country = d.textBytes(row, QsoField::Pays_dxcc).toByteArray();
        if (country.isEmpty())
            continue;
        m_countries.insert(country);
        m_countryBands.insert(countryBandKey(country, d.textBytes(row, QsoField::Bande).toByteArray()));
    }
    m_rows = d.rowCount();
}

bool WorkedIndex::worked(const QString &callsign) const
{
    // m_table is dereferenced without a check; status() is the only caller shown and checks it
    // first.
    const TableData &d = m_table->Data();
    // The logbook holds typed calls with "Ø" and imported ones with "0".
    const QString slashed = typedCallsign(callsign);
    // Tries the call as given, then its typedCallsign form; when both are the same, the break
    // avoids a second lookup. The equality test keeps only exact matches among the rows LookupRows
    // returns.
    for (const QString &form : {callsign, slashed}) {
        for (int row : m_table->LookupRows(kByIndicatif, {form}))
            if (d.asString(row, QsoField::Indicatif) == form)
                return true;
        if (form == slashed)
            break;
    }
    return false;
}

WorkedStatus WorkedIndex::status(const QString &callsign, const QString &band)
{
    if (!m_table || !m_table->Active() || callsign.isEmpty())
        return WorkedStatus::Nothing;
    refresh();
    const CountryFields c = resolveCountry(m_list, typedCallsign(callsign));
    // When no country resolves, the DXCC and band tests are skipped and only the call lookup
    // decides.
    if (!c.country.isEmpty()) {
        const QByteArray country = toWin1252(c.country);
        if (!m_countries.contains(country))
            return WorkedStatus::NewDxcc;
        // An empty band skips the band test, so the answer is at most WorkedBefore.
        if (!band.isEmpty() && !m_countryBands.contains(countryBandKey(country, toWin1252(band))))
            return WorkedStatus::NewBand;
    }
    return worked(callsign) ? WorkedStatus::WorkedBefore : WorkedStatus::Nothing;
}

} // namespace trafi::wsjtx
