/*
 * Builds the QSL manager's data without any widget: it maps a QSO's band and mode to a cell of the
 * 11-by-10 summary, turns paper and electronic flags into cell codes and status texts, and sets a
 * QSO's paper flags. lookupStation drives the look-up: it walks the index rows for a callsign and
 * keeps the exact matches. It folds each match into a per-cell flag set through qslBandIndex and
 * qslModeIndex, then renders the seen cells with qslCellText. markQsl finds one record by number,
 * edits it and posts it, and cancels the edit if anything throws.
 */
#include "views/qslsummary.h"

#include "logbook/logbooktable.h"
#include "logbook/modeclass.h"
#include "logbook/qsoextra.h"
#include "logbook/qsorecord.h"

namespace trafi {

const QStringList &qslBandHeaders()
{
    static const QStringList h{QStringLiteral("10m"), QStringLiteral("12m"), QStringLiteral("15m"),
                               QStringLiteral("17m"), QStringLiteral("20m"), QStringLiteral("30m"),
                               QStringLiteral("40m"), QStringLiteral("80m"), QStringLiteral("160m")};
    return h;
}

const QStringList &qslModeHeaders()
{
    static const QStringList h{QStringLiteral("CW"),     QStringLiteral("SSB"),   QStringLiteral("TTY"),
                               QStringLiteral("PSK"),    QStringLiteral("PACKET"), QStringLiteral("AMTOR"),
                               QStringLiteral("SSTV"),   QStringLiteral("EME"),   QStringLiteral("SAT"),
                               QStringLiteral("DIGIT")};
    return h;
}

int qslBandIndex(QStringView band)
{
    const qsizetype i = qslBandHeaders().indexOf(band);
    // indexOf gives -1 for an unlisted band, so it yields 0 (no column), while "10m" at list index
    // 0 yields column 1, since column 0 holds the headers.
    return i < 0 ? 0 : int(i) + 1;
}

// The order of tests decides the row. EME and SATELLITE come first, whatever family they would
// have. The CW family comes next, then the base-name table, and any other Data-family mode falls
// to DIGIT. For example, base "RTTY" gives row 3, under the header "TTY".
int qslModeIndex(QStringView mode, QStringView submode)
{
    // EME and satellite are how, not which mode: only the words themselves.
    const QStringView m = mode.trimmed();
    if (m.compare(u"EME", Qt::CaseInsensitive) == 0)
        return 8;
    if (m.compare(u"SATELLITE", Qt::CaseInsensitive) == 0)
        return 9;
    const ModeFamily family = modeFamily(mode, submode);
    if (family == ModeFamily::Cw)
        return 1;
    // Each row is the header's list position plus one: "PKT" lands on row 5 ("PACKET") and "TOR"
    // on row 6 ("AMTOR").
    static const struct {
        const char *base;
        int row;
    } kBases[] = {{"SSB", 2}, {"RTTY", 3}, {"PSK", 4}, {"PKT", 5}, {"TOR", 6}, {"SSTV", 7}};
    const QString base = baseMode(mode, submode);
    for (const auto &b : kBases)
        if (base == QLatin1String(b.base))
            return b.row;
    // A non-data mode with no matching base gets 0, and lookupStation then keeps its QSO in rows
    // but in no cell.
    return family == ModeFamily::Data ? 10 : 0;
}

QString qslCellText(bool qslRec, bool qslEnv)
{
    if (qslRec && qslEnv)
        return QStringLiteral("CRE");
    if (qslRec)
        return QStringLiteral("CR");
    if (qslEnv)
        return QStringLiteral("CE");
    // The leading blank belongs to the code; the four-argument overload trims it off before
    // appending L or e.
    return QStringLiteral(" CT");
}

QString qslCellText(bool qslRec, bool qslEnv, bool lotw, bool eqsl)
{
    const QString paper = qslCellText(qslRec, qslEnv);
    if (!lotw && !eqsl)
        return paper;
    // Example: no paper flags and LoTW only gives " CT" trimmed to "CT", plus "L", so "CTL";
    // received with both confirmations gives "CRLe".
    return paper.trimmed() + (lotw ? QStringLiteral("L") : QString()) + (eqsl ? QStringLiteral("e") : QString());
}

namespace {
bool isYes(QStringView letter)
{
    // The letter is trimmed first, so a padded " y" still counts as yes.
    return letter.trimmed().compare(u"Y", Qt::CaseInsensitive) == 0;
}
// A LoTW received status that confirms: Y, or V (credited).
bool lotwConfirms(QStringView letter)
{
    return isYes(letter) || letter.trimmed().compare(u"V", Qt::CaseInsensitive) == 0;
}
QString onDate(const TableData &d, int row, int field)
{
    // A null date field adds nothing, so the phrase just ends without " le ".
    return d.isNull(row, field) ? QString() : QStringLiteral(" le ") + d.asString(row, field);
}
} // namespace

QString qslElectronicText(const TraficTable &table, int row)
{
    const TableData &d = table.Data();
    const QString eqsl = QStringLiteral("eQSL reçue");
    // Without the extended fields only the eQSL flag exists, so the text has no LoTW part and no
    // date.
    if (!hasExtendedFields(d))
        return d.asBoolean(row, QsoField::eQSL) ? eqsl : QStringLiteral("pas d'eQSL");
    QString lotw;
    if (lotwConfirms(d.asString(row, QsoField::LotwRec)))
        lotw = QStringLiteral("LoTW confirmée") + onDate(d, row, QsoField::LotwDateRec);
    else if (isYes(d.asString(row, QsoField::LotwEnv)))
        lotw = QStringLiteral("LoTW envoyée, non confirmée");
    else
        lotw = QStringLiteral("LoTW non envoyée");
    QString e;
    if (d.asBoolean(row, QsoField::eQSL))
        e = eqsl + onDate(d, row, QsoField::eQslDateRec);
    else if (isYes(d.asString(row, QsoField::eQslEnv)))
        e = QStringLiteral("eQSL envoyée");
    else
        e = QStringLiteral("pas d'eQSL");
    // Example: LotwRec "V" with a date, the eQSL flag false and eQslEnv "Y" give "LoTW confirmée
    // le <date> - eQSL envoyée".
    return lotw + QStringLiteral(" - ") + e;
}

QString qslStateText(bool qslRec, bool qslEnv)
{
    return (qslRec ? QStringLiteral("QSL déjà reçue") : QStringLiteral("QSL jamais reçue"))
        + (qslEnv ? QStringLiteral(" - QSL envoyée") : QStringLiteral(" - QSL pas encore envoyée"));
}

QString qslSummaryHint()
{
    return QStringLiteral("CT= Station contactée sur cette bande et ce mode\r\n"
                          "CR= Station contactée et QSL reçue\r\n"
                          "CE= Station contactée et QSL envoyée\r\n"
                          "CRE= Station contactée, QSL reçue et envoyée\r\n"
                          "L= confirmée par LoTW, e= eQSL reçue (fond vert)");
}

StationQsos lookupStation(const TraficTable &table, const QString &callsign)
{
    StationQsos out;
    // An inactive table or an empty callsign gives no rows, all cells empty and no cell marked
    // electronic.
    if (!table.Active() || callsign.isEmpty())
        return out;
    // The index ignores case; the callsign must match exactly.
    const std::vector<int> rows = table.LookupRows(kByIndicatif, {callsign});
    const TableData &d = table.Data();
    const bool extended = hasExtendedFields(d);
    // Per cell: the last QSO's paper flags, any QSO's electronic ones.
    struct Flags {
        bool seen = false, rec = false, env = false, lotw = false, eqsl = false;
    };
    // The array is indexed [mode][band]; row 0 and column 0 stay unused because index 0 means "no
    // cell".
    std::array<std::array<Flags, kQslColumnCount>, kQslRowCount> flags{};
    for (int row : rows) {
        // The index matches regardless of case, so rows whose stored callsign differs only in case
        // are dropped here.
        if (d.asString(row, QsoField::Indicatif) != callsign)
            continue;
        out.rows.push_back(row);
        const int band = qslBandIndex(d.asString(row, QsoField::Bande));
        const int mode = qslModeIndex(d.asString(row, QsoField::Mode),
                                      extended ? d.asString(row, QsoField::SousMode) : QString());
        if (band > 0 && mode > 0) {
            Flags &f = flags[size_t(mode)][size_t(band)];
            f.seen = true;
            // Paper flags are assigned, not combined, so within a cell the last QSO in index order
            // decides them, while LoTW and eQSL accumulate.
            f.rec = d.asBoolean(row, QsoField::Qsl_Rec);
            f.env = d.asBoolean(row, QsoField::Qsl_Env);
            f.lotw = f.lotw || (extended && lotwConfirms(d.asString(row, QsoField::LotwRec)));
            f.eqsl = f.eqsl || d.asBoolean(row, QsoField::eQSL);
        }
    }
    // The loops start at 1, skipping the header row and column; unseen cells keep empty text and
    // electronic false.
    for (size_t m = 1; m < kQslRowCount; ++m)
        for (size_t b = 1; b < kQslColumnCount; ++b) {
            const Flags &f = flags[m][b];
            if (!f.seen)
                continue;
            out.cells[m][b] = qslCellText(f.rec, f.env, f.lotw, f.eqsl);
            out.electronic[m][b] = f.lotw || f.eqsl;
        }
    return out;
}

QString markQsl(TraficTable &table, qint64 nmrQso, int choice)
{
    const int row = table.LookupFirst(kByNumero, {nmrQso});
    // If there is no QSO with that number, or the move to it fails, the function returns an empty
    // text and starts no edit.
    if (row < 0 || !table.GoToRow(row))
        return QString();
    // Choice 3, or any value outside 0 to 2, still goes through Edit and Post with no field
    // changed.
    table.Edit();
    QString status;
    try {
        switch (choice) {
        case 0:
            table.Fields(QsoField::Qsl_Rec).SetAsBoolean(true);
            status = QStringLiteral("QSO modifié (QSL reçue)");
            break;
        case 1:
            table.Fields(QsoField::Qsl_Env).SetAsBoolean(true);
            status = QStringLiteral("QSO modifié (QSL envoyée)");
            break;
        case 2:
            table.Fields(QsoField::Qsl_Rec).SetAsBoolean(true);
            table.Fields(QsoField::Qsl_Env).SetAsBoolean(true);
            status = QStringLiteral("QSO modifié (QSL envoyée et reçue)");
            break;
        default:
            status = QStringLiteral("QSO non modifié");
            break;
        }
        // Post sits inside the try, so a failing post is also cancelled.
        table.Post();
    } catch (...) {
        table.Cancel();
        // The record is no longer in edit when the caller receives the error.
        throw;
    }
    return status;
}

} // namespace trafi
