/*
 * Computes the DXCC summaries over the open logbook. Each run starts from the set of ADIF codes in
 * the DXCC list and walks the table's records in its current index order through RowAt. A country
 * leaves the set once it is settled, so it is listed at most once and codes outside the list never
 * count. The table is reordered before the scan, between DisableControls and EnableControls. The
 * collected rows are then sorted by callsign, and the label, header and message helpers let the
 * form present the result.
 */
#include "awards/dxccsummary.h"
#include "support/numtext.h"

#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "logbook/modeclass.h"
#include "logbook/qsoextra.h"

#include <QSet>

#include <algorithm>

namespace trafi {

namespace {

namespace Q = QsoField;

// Copies every FADI of the list into a set; duplicate codes collapse into one entry.
QSet<qint64> pendingCodes(const DxccList &list)
{
    QSet<qint64> codes;
    codes.reserve(list.count());
    for (int i = 0; i < list.count(); ++i)
        codes.insert(list.at(i).FADI);
    return codes;
}

// ADIF code of a record; -1 stands for a null field (never pending).
qint64 codeOf(const TableData &d, int row)
{
    return d.isNull(row, Q::AdifCode) ? -1 : d.asInteger(row, Q::AdifCode);
}

// stable_sort keeps QSOs with equal callsigns in the order the scan listed them.
void sortByCallsign(QList<DxccRow> &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const DxccRow &a, const DxccRow &b) {
        return a.qso.Indicatif < b.qso.Indicatif;
    });
}

} // namespace

const QStringList &DxccChoiceLabels()
{
    static const QStringList labels{
        QStringLiteral("Mixte"), QStringLiteral("Phone"), QStringLiteral("CW"),
        QStringLiteral("Satellite"), QStringLiteral("RTTY"), QStringLiteral("Digital"), QStringLiteral("160m"),
        QStringLiteral("80m"), QStringLiteral("60m"), QStringLiteral("40m"),
        QStringLiteral("20m"), QStringLiteral("17m"), QStringLiteral("15m"),
        QStringLiteral("12m"), QStringLiteral("10m"), QStringLiteral("6m")};
    return labels;
}

// Choices 0 to 5 test the mode. Every other index is a band, compared exactly with its label:
// choice 9 is "40m", so a band of "40m" matches while "40M" does not. An index outside the sixteen
// labels matches nothing.
bool DxccChoiceMatches(int choice, const QString &mode, const QString &band, const QString &submode)
{
    switch (choice) {
    case 0:
        return true;
    case 1: {
        // Image modes count as phone for the DXCC.
        const ModeFamily f = modeFamily(mode, submode);
        return f == ModeFamily::Phone || f == ModeFamily::Image;
    }
    case 2:
        return modeFamily(mode, submode) == ModeFamily::Cw;
    case 3: {
        const QString m = mode.trimmed();
        return m.compare(u"Satellite", Qt::CaseInsensitive) == 0 || m.compare(u"SAT", Qt::CaseInsensitive) == 0;
    }
    case 4:
        return baseMode(mode, submode) == u"RTTY";
    case 5:
        return isDataMode(mode, submode);
    default:
        break;
    }
    if (choice < 0 || choice >= DxccChoiceLabels().size())
        return false;
    return band == DxccChoiceLabels().at(choice);
}

bool LotwConfirms(QStringView status)
{
    const QStringView t = status.trimmed();
    return t.compare(u"Y", Qt::CaseInsensitive) == 0 || t.compare(u"V", Qt::CaseInsensitive) == 0;
}

DxccSummary RunDxccSummary(TraficTable &table, const DxccList &list, DxccSummaryKind kind,
                           int choice, const DxccProgress &progress)
{
    DxccSummary s;
    s.kind = kind;
    s.choice = choice;
    QSet<qint64> pending = pendingCodes(list);

    // Controls stay disabled while the index changes and the records are read; the single
    // EnableControls call at the end undoes this.
    table.DisableControls();
    // EQsl scans in callsign order. The other kinds need each country's records to be adjacent and
    // in date order, which the AdifCode;Date;Heure sort provides.
    if (kind == DxccSummaryKind::EQsl)
        table.SetIndexName(kByIndicatif);
    else
        table.SortOn(u"AdifCode;Date;Heure");

    const TableData &d = table.Data();
    const int n = table.RecordCount();
    auto listRow = [&](int row, const QString &column3, bool confirmed) {
        s.rows.append({TQSO::fromRow(d, row), column3});
        ++s.contacted;
        if (confirmed)
            ++s.confirmed;
    };

    if (kind == DxccSummaryKind::Contacted) {
        const QString confirmedText = QStringLiteral("Confirmé");
        for (int pos = 0; pos < n; ++pos) {
            const int row = table.RowAt(pos);
            const qint64 code = codeOf(d, row);
            // remove succeeds only for a code still in the set, so the later records of a country
            // that is already listed are passed over.
            if (pending.remove(code)) {
                // The country's first confirmed QSO, else its last one.
                int pick = pos;
                // Example: for a country at positions 3, 4 and 5 where only 4 is confirmed, pick
                // stops at 4 and the row shows "Confirmé". With none confirmed, the loop stops at
                // 5, the last record of that code, and the column stays empty.
                while (!d.asBoolean(table.RowAt(pick), Q::Qsl_Rec) && pick + 1 < n
                       && codeOf(d, table.RowAt(pick + 1)) == code)
                    ++pick;
                const int pickRow = table.RowAt(pick);
                const bool conf = d.asBoolean(pickRow, Q::Qsl_Rec);
                listRow(pickRow, conf ? confirmedText : QString(), conf);
                // Records up to the pick were visited by the scan.
                pos = pick;
            }
            if (progress)
                progress(pos + 1, n);
        }
    } else if (kind == DxccSummaryKind::Lotw) {
        // A 9.6a logbook has no LoTW column: its countries count by QSL only.
        const bool extended = hasExtendedFields(d);
        auto matches = [&](int row) {
            return choice == 0
                   || DxccChoiceMatches(choice, d.asString(row, Q::Mode), d.asString(row, Q::Bande),
                                        extended ? d.asString(row, Q::SousMode) : QString());
        };
        int pos = 0;
        // Each pass consumes one whole run of records that share an ADIF code. The first record
        // always matches the code, so pos advances on every pass.
        while (pos < n) {
            const qint64 code = codeOf(d, table.RowAt(pos));
            const bool counted = pending.remove(code);
            int lotwRow = -1, qslRow = -1;
            // The whole country: its first LoTW and its first QSL confirmation.
            for (; pos < n; ++pos) {
                const int row = table.RowAt(pos);
                if (codeOf(d, row) != code)
                    break;
                // Once both a LoTW row and a QSL row are found, the country's remaining records
                // are only walked for the progress count.
                if (counted && (lotwRow < 0 || qslRow < 0)) {
                    const bool byLotw = lotwRow < 0 && extended && LotwConfirms(d.asString(row, Q::LotwRec));
                    const bool byQsl = qslRow < 0 && d.asBoolean(row, Q::Qsl_Rec);
                    // A confirmation outside the chosen mode or band is ignored; a later record of
                    // the same country may still supply one.
                    if ((byLotw || byQsl) && matches(row)) {
                        if (byLotw)
                            lotwRow = row;
                        if (byQsl)
                            qslRow = row;
                    }
                }
                if (progress)
                    progress(pos + 1, n);
            }
            // The LoTW row is listed when both exist. Here s.confirmed is never raised, only
            // s.lotw, while s.contacted counts every country listed either way.
            if (lotwRow >= 0) {
                listRow(lotwRow, qslRow >= 0 ? QStringLiteral("LoTW + QSL") : QStringLiteral("LoTW"), false);
                ++s.lotw;
            } else if (qslRow >= 0) {
                listRow(qslRow, QStringLiteral("QSL"), false);
            }
        }
    } else {
        // ModeOrBand and EQsl share this scan. They differ only in the confirmation flag tested
        // (Qsl_Rec or eQSL) and in the table order set above.
        const int flag = kind == DxccSummaryKind::EQsl ? int(Q::eQSL) : int(Q::Qsl_Rec);
        const QString label = DxccChoiceLabels().value(choice);
        const bool extended = hasExtendedFields(d);
        for (int pos = 0; pos < n; ++pos) {
            const int row = table.RowAt(pos);
            if (d.asBoolean(row, flag)) {
                const qint64 code = codeOf(d, row);
                if (pending.contains(code)) {
                    // A confirmed record carrying IsDxcc settles its country without listing it. A
                    // confirmed record that misses the choice leaves the country pending for a
                    // later record.
                    if (d.asBoolean(row, Q::IsDxcc)) {
                        pending.remove(code);
                    } else if (DxccChoiceMatches(choice, d.asString(row, Q::Mode), d.asString(row, Q::Bande),
                                                 extended ? d.asString(row, Q::SousMode) : QString())) {
                        pending.remove(code);
                        listRow(row, label, false);
                    }
                }
            }
            if (progress)
                progress(pos + 1, n);
        }
    }

    if (kind != DxccSummaryKind::EQsl)
        table.SetIndexName(kByNumero);
    table.EnableControls();
    sortByCallsign(s.rows);
    return s;
}

// ModeOrBand and EQsl both get "BANDE", even when the chosen label is a mode such as "CW".
QString DxccColumn3Header(DxccSummaryKind kind)
{
    switch (kind) {
    case DxccSummaryKind::Contacted: return QStringLiteral("QSL");
    case DxccSummaryKind::Lotw: return QStringLiteral("CONFIRMATION");
    default: return QStringLiteral("BANDE");
    }
}

// Each count goes through countText with a singular and a plural wording. The Lotw message gives
// the LoTW count first, then the number of countries confirmed by either means.
QString DxccClosingMessage(const DxccSummary &s, const QString &fileName)
{
    const QString head = QStringLiteral("L'analyse du fichier ") + fileName
                         + QStringLiteral(" est terminée. ");
    const QString tail = QStringLiteral("Cliquez dans la liste ci-contre pour en savoir plus.");
    const QString label = DxccChoiceLabels().value(s.choice);
    switch (s.kind) {
    case DxccSummaryKind::Contacted:
        return head + countText(s.contacted, u"contrée DXCC a été contactée. ",
                                u"contrées DXCC ont été contactées. ")
               + countText(s.confirmed, u"contrée a été confirmée. ", u"contrées ont été confirmées. ") + tail;
    case DxccSummaryKind::ModeOrBand:
        return head
               + countText(s.contacted, u"contrée DXCC a été confirmée en ", u"contrées DXCC ont été confirmées en ")
               + label
               + QStringLiteral(". ") + tail;
    case DxccSummaryKind::EQsl:
        return head
               + countText(s.contacted, u"contrée DXCC a été confirmée par eQSL en ",
                           u"contrées DXCC ont été confirmées par eQSL en ")
               + label
               + QStringLiteral(". ") + tail;
    case DxccSummaryKind::Lotw:
        return head
               + countText(s.lotw, u"contrée DXCC a été confirmée par LoTW en ",
                           u"contrées DXCC ont été confirmées par LoTW en ")
               + label + QStringLiteral(", ")
               + countText(s.contacted, u"contrée par QSL ou LoTW. ", u"contrées par QSL ou LoTW. ") + tail;
    }
    return {};
}

} // namespace trafi
