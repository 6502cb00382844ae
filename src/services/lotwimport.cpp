#include "services/lotwimport.h"

#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "support/daynumbers.h"

#include <QLocale>

namespace trafi {

namespace {

QString count(int n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(QLocale(QLocale::French).toString(n), QString::fromUtf8(n > 1 ? many : one));
}

// "n° 12 : DL1ABC 14/03/2026 10:05 20m SSB"
QString describe(const RecordRef &r)
{
    return QStringLiteral("n° %1 : %2 %3 %4 %5 %6")
        .arg(r.AsInteger(QsoField::NmrQso))
        .arg(r.AsString(QsoField::Indicatif), r.AsString(QsoField::Date), r.AsString(QsoField::Heure),
             r.AsString(QsoField::Bande), r.AsString(QsoField::Mode))
        .simplified();
}

}  // namespace

LotwImportOutcome ImportLotwReport(TDM &dm, QByteArrayView bytes, const QString &keptLastQsl)
{
    LotwImportOutcome o;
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
    const LotwMatchResult result = LotwMatcher(table->Data()).match(report.confirmations);
    o.matched = result.matches.size();
    for (const LotwUnmatched &u : result.unmatched) {
        LotwUnmatchedRow row;
        row.confirmation = report.confirmations.at(u.confirmation);
        row.reason = u.text();
        if (u.closestRow >= 0) {
            const RecordRef r = table->Record(u.closestRow);
            row.closestNumber = int(r.AsInteger(QsoField::NmrQso));
            row.closest = describe(r);
        }
        o.unmatched << row;
    }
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
            const LotwConfirmation &c = report.confirmations.at(m.confirmation);
            const RecordRef r = table->Record(m.row);
            const QDate day = c.qslDate;
            const bool marked = r.AsString(QsoField::LotwRec) == u"Y";
            if (marked && (!day.isValid() || (!r.IsNull(QsoField::LotwDateRec)
                                              && table->Data().floatValue(m.row, QsoField::LotwDateRec) == dateToDays(day))))
                continue;
            if (!table->GoToRow(m.row))
                continue;
            table->Edit();
            table->Fields(QsoField::LotwRec).SetAsString(u"Y");
            if (day.isValid())
                table->Fields(QsoField::LotwDateRec).SetAsDate(day);
            table->Post();
            ++o.changed;
        }
    } catch (...) {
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
    if (o.confirmations == 0)
        return QStringLiteral("Aucune nouvelle confirmation LoTW.");
    QString text = QStringLiteral("%1 LoTW lue%2 : %3 rapprochée%4 d'un QSO")
                       .arg(count(o.confirmations, "confirmation", "confirmations"))
                       .arg(o.confirmations > 1 ? "s" : "")
                       .arg(QLocale(QLocale::French).toString(o.matched))
                       .arg(o.matched > 1 ? "s" : "");
    if (o.matched > 0)
        text += o.changed == o.matched ? QStringLiteral(", %1 marqué%2").arg(o.changed).arg(o.changed > 1 ? "s" : "")
                                       : QStringLiteral(", %1 nouvellement marqué%2 (les autres l'étaient déjà)")
                                             .arg(o.changed)
                                             .arg(o.changed > 1 ? "s" : "");
    text += QLatin1Char('.');
    if (!o.unmatched.isEmpty())
        text += QStringLiteral("\n%1 : voir la liste des confirmations non rapprochées.")
                    .arg(count(o.unmatched.size(), "confirmation sans QSO certain", "confirmations sans QSO certain"));
    if (!o.problems.isEmpty())
        text += QStringLiteral("\n%1 illisible%2 dans le rapport : %3")
                    .arg(count(o.problems.size(), "enregistrement", "enregistrements"))
                    .arg(o.problems.size() > 1 ? "s" : "")
                    .arg(o.problems.mid(0, 5).join(QStringLiteral(" ; ")));
    return text;
}

QList<LotwUnmatchedRow> &LotwUnmatchedList()
{
    static QList<LotwUnmatchedRow> list;
    return list;
}

bool ConfirmLotwAnyway(TDM &dm, const LotwUnmatchedRow &u, QDate today, QString *error)
{
    TraficTable *table = dm.Table();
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
    if (table->Filtered() && table->PositionOf(row) < 0)
        table->SetFiltered(false);
    if (!table->GoToRow(row)) {
        *error = QStringLiteral("Le QSO n° %1 ne peut pas être atteint : rien n'a été marqué.").arg(u.closestNumber);
        return false;
    }
    table->Edit();
    table->Fields(QsoField::LotwRec).SetAsString(u"Y");
    table->Fields(QsoField::LotwDateRec).SetAsDate(u.confirmation.qslDate.isValid() ? u.confirmation.qslDate : today);
    table->Post();
    return true;
}

QString LotwUnmatchedText(const QList<LotwUnmatchedRow> &rows)
{
    QString out = QStringLiteral("Indicatif\tDate\tHeure\tBande\tMode\tRaison\tQSO le plus proche\r\n");
    for (const LotwUnmatchedRow &r : rows) {
        const LotwConfirmation &c = r.confirmation;
        const QString mode = c.submode.isEmpty() ? c.mode : c.mode + QLatin1Char('/') + c.submode;
        QStringList cells{c.call,
                          c.qsoDate.toString(QStringLiteral("dd/MM/yyyy")),
                          c.timeOn.toString(QStringLiteral("HH:mm")),
                          c.satName.isEmpty() ? c.band : c.band + QStringLiteral(" (") + c.satName + QLatin1Char(')'),
                          mode,
                          r.reason,
                          r.closest};
        for (QString &cell : cells)
            cell.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
        out += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return out;
}

}  // namespace trafi
