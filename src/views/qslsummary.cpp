#include "views/qslsummary.h"

#include "logbook/logbooktable.h"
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
    static const QStringList h{QStringLiteral("CW"),    QStringLiteral("SSB"),    QStringLiteral("TTY"),
                               QStringLiteral("PSK"),   QStringLiteral("PACKET"), QStringLiteral("AMTOR"),
                               QStringLiteral("SSTV"),  QStringLiteral("EME"),    QStringLiteral("SAT")};
    return h;
}

int qslBandIndex(QStringView band)
{
    const qsizetype i = qslBandHeaders().indexOf(band);
    return i < 0 ? 0 : int(i) + 1;
}

int qslModeIndex(QStringView mode)
{
    static const QStringList values{QStringLiteral("CW"),    QStringLiteral("SSB"),    QStringLiteral("RTTY"),
                                    QStringLiteral("PSK31"), QStringLiteral("PACKET"), QStringLiteral("AMTOR"),
                                    QStringLiteral("SSTV"),  QStringLiteral("EME"),    QStringLiteral("SATELLITE")};
    const qsizetype i = values.indexOf(mode);
    return i < 0 ? 0 : int(i) + 1;
}

QString qslCellText(bool qslRec, bool qslEnv)
{
    if (qslRec && qslEnv)
        return QStringLiteral("CRE");
    if (qslRec)
        return QStringLiteral("CR");
    if (qslEnv)
        return QStringLiteral("CE");
    return QStringLiteral(" CT");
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
                          "CRE= Station contactée, QSL reçue et envoyée");
}

StationQsos lookupStation(const TraficTable &table, const QString &callsign)
{
    StationQsos out;
    if (!table.Active() || callsign.isEmpty())
        return out;
    // The index ignores case; the callsign must match exactly.
    const std::vector<int> rows = table.LookupRows(kByIndicatif, {callsign});
    const TableData &d = table.Data();
    for (int row : rows) {
        if (d.asString(row, QsoField::Indicatif) != callsign)
            continue;
        out.rows.push_back(row);
        const int band = qslBandIndex(d.asString(row, QsoField::Bande));
        const int mode = qslModeIndex(d.asString(row, QsoField::Mode));
        if (band > 0 && mode > 0)
            out.cells[size_t(mode)][size_t(band)] =
                qslCellText(d.asBoolean(row, QsoField::Qsl_Rec), d.asBoolean(row, QsoField::Qsl_Env));
    }
    return out;
}

QString markQsl(TraficTable &table, qint64 nmrQso, int choice)
{
    const int row = table.LookupFirst(kByNumero, {nmrQso});
    if (row < 0 || !table.GoToRow(row))
        return QString();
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
        table.Post();
    } catch (...) {
        table.Cancel();
        throw;
    }
    return status;
}

} // namespace trafi
