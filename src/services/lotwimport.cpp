/*
 * Brings LoTW confirmations into the open logbook and reports on them. ImportLotwReport reads the
 * report bytes and merges them with the confirmations kept from earlier downloads. It runs
 * LotwMatcher over the table's data and marks each certain match through the table's Edit/Post.
 * Unmatched confirmations become LotwUnmatchedRow entries with a French reason and the nearest
 * QSO. LotwImportText turns the outcome into the summary, LotwUnmatchedList holds the rows for
 * their window, and ConfirmLotwAnyway and LotwUnmatchedText serve that window's actions.
 */
#include "services/lotwimport.h"

#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "services/lotwkeep.h"
#include "support/daynumbers.h"

#include <QLocale>

namespace trafi {

namespace {

// Formats a number with French digit grouping; only n above 1 takes the plural word, so 0 and 1
// stay singular, and count(3, "confirmation", "confirmations") gives "3 confirmations".
QString count(int n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(QLocale(QLocale::French).toString(n), QString::fromUtf8(n > 1 ? many : one));
}

// "n° 12 : DL1ABC 14/03/2026 10:05 20m SSB"
QString describe(const RecordRef &r)
{
    // simplified() collapses the double spaces left by empty fields, so a QSO without a mode still
    // reads as one line with single spaces.
    return QStringLiteral("n° %1 : %2 %3 %4 %5 %6")
        .arg(r.AsInteger(QsoField::NmrQso))
        .arg(r.AsString(QsoField::Indicatif), r.AsString(QsoField::Date), r.AsString(QsoField::Heure),
             r.AsString(QsoField::Bande), r.AsString(QsoField::Mode))
        .simplified();
}

LotwUnmatchedRow unmatchedRow(const TraficTable &table, const LotwConfirmation &c, const QString &reason, int closestRow)
{
    LotwUnmatchedRow row;
    row.confirmation = c;
    row.reason = reason;
    // closestRow is a data row index from the matcher, or -1 when the logbook has no QSO with that
    // call; then closestNumber stays -1 and closest stays empty.
    if (closestRow >= 0) {
        const RecordRef r = table.Record(closestRow);
        row.closestNumber = int(r.AsInteger(QsoField::NmrQso));
        row.closest = describe(r);
    }
    return row;
}

}  // namespace

QList<LotwUnmatchedRow> LotwPendingRows(const TDM &dm, const QList<LotwConfirmation> &pending)
{
    QList<LotwUnmatchedRow> rows;
    const TraficTable *table = dm.Table();
    // Without an open table the kept confirmations are listed bare, with no reason and no closest
    // QSO.
    if (!table || !table->Active()) {
        for (const LotwConfirmation &c : pending) {
            LotwUnmatchedRow row;
            row.confirmation = c;
            rows << row;
        }
        return rows;
    }
    const LotwMatchResult result = LotwMatcher(table->Data()).match(pending);
    QList<int> closest(pending.size(), -1);
    QStringList reasons(pending.size());
    // Reasons and closest rows are indexed by position in `pending`, because the matcher refers to
    // each confirmation by its index in the list it was given.
    for (const LotwUnmatched &u : result.unmatched) {
        closest[u.confirmation] = u.closestRow;
        reasons[u.confirmation] = u.text();
    }
    // A kept confirmation that now fits exactly one QSO is not marked here; that QSO is shown as
    // its closest, so the operator can confirm it from the window.
    for (const LotwMatch &m : result.matches) {
        closest[m.confirmation] = m.row;
        reasons[m.confirmation] = QStringLiteral("un seul QSO correspond désormais");
    }
    for (int i = 0; i < pending.size(); ++i)
        rows << unmatchedRow(*table, pending.at(i), reasons.at(i), closest.at(i));
    return rows;
}

LotwImportOutcome ImportLotwReport(TDM &dm, QByteArrayView bytes, const QString &keptLastQsl,
                                   const QList<LotwConfirmation> &pending)
{
    LotwImportOutcome o;
    // Starting from the kept value means every early return leaves the stamp where it was, so the
    // next download asks for the same confirmations again.
    o.lastQsl = keptLastQsl;
    const LotwReport report = readLotwReport(bytes);
    if (!report.error.isEmpty()) {
        o.error = report.error;
        return o;
    }
    TraficTable *table = dm.Table();
    if (!table || !table->Active()) {
        o.error = QStringLiteral("Aucun fichier de trafic ouvert : les confirmations LoTW n'ont pas été lues.");
        return o;
    }
    o.confirmations = report.confirmations.size();
    o.problems = report.problems;
    // The report's first, then the kept ones it did not bring again.
    const QList<LotwConfirmation> all = MergeLotwConfirmations(report.confirmations, pending);
    const LotwMatchResult result = LotwMatcher(table->Data()).match(all);
    // MergeLotwConfirmations puts the report's confirmations first, so indices below
    // o.confirmations belong to the report and the rest are kept ones. With 10 in the report and 3
    // kept, index 11 counts in pendingMatched.
    for (const LotwMatch &m : result.matches)
        ++(m.confirmation < o.confirmations ? o.matched : o.pendingMatched);
    for (const LotwUnmatched &u : result.unmatched)
        o.unmatched << unmatchedRow(*table, all.at(u.confirmation), u.text(), u.closestRow);
    // With nothing to mark, no format conversion is requested, and the stamp can still move on.
    if (result.matches.isEmpty()) {
        o.applied = true;
        o.lastQsl = nextLotwLastQsl(keptLastQsl, report);
        return o;
    }
    if (!dm.RequestExtended()) {
        o.error = QStringLiteral("Le fichier reste au format 9.6a, qui n'a pas de place pour les confirmations "
                                 "LoTW : aucun QSO n'a été marqué.");
        return o;
    }
    // Rows of the matcher are data rows: hidden ones are marked too.
    const bool filtered = table->Filtered();
    // The filter state and the current row are saved first, so restore() can put them back whether
    // the loop ends normally or by an exception.
    const int keep = table->CurrentRow();
    table->DisableControls();
    auto restore = [&] {
        if (filtered)
            table->SetFiltered(true);
        if (keep >= 0)
            table->GoToRow(keep);
        table->EnableControls();
    };
    try {
        if (filtered)
            table->SetFiltered(false);
        for (const LotwMatch &m : result.matches) {
            const LotwConfirmation &c = all.at(m.confirmation);
            const RecordRef r = table->Record(m.row);
            const QDate day = c.qslDate;
            const bool marked = r.AsString(QsoField::LotwRec) == u"Y";
            // A QSO already marked Y is skipped when LoTW gave no date or when the stored date
            // already equals it. Repeated imports therefore count it in matched but not in
            // changed.
            if (marked && (!day.isValid() || (!r.IsNull(QsoField::LotwDateRec)
                                              && table->Data().floatValue(m.row, QsoField::LotwDateRec) == dateToDays(day))))
                continue;
            // A row that cannot be reached is passed over without an error and is not counted.
            if (!table->GoToRow(m.row))
                continue;
            table->Edit();
            table->Fields(QsoField::LotwRec).SetAsString(u"Y");
            if (day.isValid())
                table->Fields(QsoField::LotwDateRec).SetAsDate(day);
            table->Post();
            // Only the report's own confirmations count in changed, so the summary compares
            // changed and matched over the same set.
            if (m.confirmation < o.confirmations)
                ++o.changed;
        }
    } catch (...) {
        // An edit left open by the exception is cancelled before the table is restored, and the
        // exception then goes on to the caller. Marks already posted stay in place, and the stamp
        // is not advanced.
        if (table->state() == TraficTable::State::Edit || table->state() == TraficTable::State::Insert)
            table->Cancel();
        restore();
        throw;
    }
    restore();
    o.applied = true;
    o.lastQsl = nextLotwLastQsl(keptLastQsl, report);
    return o;
}

QString LotwImportText(const LotwImportOutcome &o)
{
    if (!o.error.isEmpty())
        return o.error;
    // The sentence about kept confirmations is built first because it ends both the "no new
    // confirmation" text and the full one.
    const QString pending = o.pendingMatched == 0
        ? QString()
        : QStringLiteral("\n%1 d'un téléchargement précédent rapprochée%2 d'un QSO.")
              .arg(count(o.pendingMatched, "confirmation gardée", "confirmations gardées"))
              .arg(o.pendingMatched > 1 ? "s" : "");
    if (o.confirmations == 0)
        return QStringLiteral("Aucune nouvelle confirmation LoTW.") + pending;
    QString text = QStringLiteral("%1 LoTW lue%2 : %3 rapprochée%4 d'un QSO")
                       .arg(count(o.confirmations, "confirmation", "confirmations"))
                       .arg(o.confirmations > 1 ? "s" : "")
                       .arg(QLocale(QLocale::French).toString(o.matched))
                       .arg(o.matched > 1 ? "s" : "");
    // When some matched QSOs were already marked, changed is below matched. For example, matched 5
    // and changed 3 gives ", 3 nouvellement marqués (les autres l'étaient déjà)".
    if (o.matched > 0)
        text += o.changed == o.matched ? QStringLiteral(", %1 marqué%2").arg(o.changed).arg(o.changed > 1 ? "s" : "")
                                       : QStringLiteral(", %1 nouvellement marqué%2 (les autres l'étaient déjà)")
                                             .arg(o.changed)
                                             .arg(o.changed > 1 ? "s" : "");
    text += QLatin1Char('.') + pending;
    if (!o.unmatched.isEmpty())
        text += QStringLiteral("\n%1 : voir la liste des confirmations non rapprochées.")
                    .arg(count(o.unmatched.size(), "confirmation sans QSO certain", "confirmations sans QSO certain"));
    // The count covers every unreadable record, but at most the first five messages are quoted,
    // joined by " ; ".
    if (!o.problems.isEmpty())
        text += QStringLiteral("\n%1 illisible%2 dans le rapport : %3")
                    .arg(count(o.problems.size(), "enregistrement", "enregistrements"))
                    .arg(o.problems.size() > 1 ? "s" : "")
                    .arg(o.problems.mid(0, 5).join(QStringLiteral(" ; ")));
    return text;
}

// One list for the whole process: callers replace its contents after each import, and the window
// reads it by reference.
QList<LotwUnmatchedRow> &LotwUnmatchedList()
{
    static QList<LotwUnmatchedRow> list;
    return list;
}

bool ConfirmLotwAnyway(TDM &dm, const LotwUnmatchedRow &u, QDate today, QString *error)
{
    TraficTable *table = dm.Table();
    // The QSO is sought again by its number (NmrQso), not by a stored row, because the logbook may
    // have changed since the list was built. Any failed check gives -1 and the "no longer in the
    // file" message.
    const int row = u.closestNumber < 0 || !table || !table->Active()
                        ? -1
                        : table->LookupFirst(kByNumero, {QVariant(u.closestNumber)});
    if (row < 0) {
        *error = QStringLiteral("Le QSO n° %1 n'est plus dans le fichier : rien n'a été marqué.").arg(u.closestNumber);
        return false;
    }
    if (!dm.RequestExtended()) {
        *error = QStringLiteral("Le fichier reste au format 9.6a, qui n'a pas de place pour les confirmations LoTW : "
                                "rien n'a été marqué.");
        return false;
    }
    // A QSO hidden by the filter is reached by switching the filter off, and the filter stays off
    // afterwards.
    if (table->Filtered() && table->PositionOf(row) < 0)
        table->SetFiltered(false);
    if (!table->GoToRow(row)) {
        *error = QStringLiteral("Le QSO n° %1 ne peut pas être atteint : rien n'a été marqué.").arg(u.closestNumber);
        return false;
    }
    table->Edit();
    table->Fields(QsoField::LotwRec).SetAsString(u"Y");
    // today is used only when LoTW sent no QSL date for the confirmation.
    table->Fields(QsoField::LotwDateRec).SetAsDate(u.confirmation.qslDate.isValid() ? u.confirmation.qslDate : today);
    table->Post();
    return true;
}

QStringList LotwUnmatchedCells(const LotwUnmatchedRow &r)
{
    const LotwConfirmation &c = r.confirmation;
    // The cell order matches the header line written by LotwUnmatchedText.
    return {c.call,
            c.qsoDate.toString(QStringLiteral("dd/MM/yyyy")),
            c.timeOn.toString(QStringLiteral("HH:mm")),
            c.satName.isEmpty() ? c.band : c.band + QStringLiteral(" (") + c.satName + QLatin1Char(')'),
            c.submode.isEmpty() ? c.mode : c.mode + QLatin1Char('/') + c.submode,
            r.reason,
            r.closest};
}

QString LotwUnmatchedText(const QList<LotwUnmatchedRow> &rows)
{
    QString out = QStringLiteral("Indicatif\tDate\tHeure\tBande\tMode\tRaison\tQSO le plus proche\r\n");
    for (const LotwUnmatchedRow &r : rows) {
        QStringList cells = LotwUnmatchedCells(r);
        // Tabs, newlines and carriage returns inside a cell are flattened, so each confirmation
        // stays one tab-separated line ending in CRLF.
        for (QString &cell : cells)
            cell.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
        out += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return out;
}

}  // namespace trafi
