#pragma once
// The QSL manager's look-up of one callsign, without the window: its QSOs in
// callsign order and the band-by-mode summary of their QSL state.
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace trafi {

class TraficTable;

// The summary is 11 rows of 10 cells; row 0 and column 0 hold the headers.
inline constexpr int kQslRowCount = 11;
inline constexpr int kQslColumnCount = 10;

// Column headers 1..9 ("10m" ... "160m") and row headers 1..10 ("CW" ...
// "SAT", "DIGIT").
const QStringList &qslBandHeaders();
const QStringList &qslModeHeaders();
// Column of a band (1..9), 0 when it has no cell.
int qslBandIndex(QStringView band);
// Row of a mode in its class (1..10), 0 when it has none: CW/QRP is CW, USB
// is SSB, PSK63 is PSK, FT8 and the other data modes without a row of their
// own are DIGIT. A 9.7 record's submode counts when its mode is no mode.
int qslModeIndex(QStringView mode, QStringView submode = {});
// " CT", "CR", "CE" or "CRE".
QString qslCellText(bool qslRec, bool qslEnv);
// The electronic confirmations of a cell after its paper state: "L" (LoTW),
// "e" (eQSL received) or "Le"; the paper code loses its leading blank then
// ("CTL", "CRLe"). Unchanged without any.
QString qslCellText(bool qslRec, bool qslEnv, bool lotw, bool eqsl);
// The electronic state of one QSO, below the paper one: "LoTW confirmée le
// 12/07/2024 - eQSL reçue le 03/07/2024" and the like; a 9.6a logbook has no
// LoTW and no eQSL dates, so only "eQSL reçue" or "pas d'eQSL".
QString qslElectronicText(const TraficTable &table, int row);
// "QSL déjà reçue - QSL envoyée" and the three others.
QString qslStateText(bool qslRec, bool qslEnv);
// The summary grid's hint.
QString qslSummaryHint();

struct StationQsos {
    // Data rows of the QSOs whose callsign is exactly the text, in
    // callsign order ("byIndicatif"); empty when not in the logbook.
    std::vector<int> rows;
    // cells[mode][band], 1..10 and 1..9; empty text where no QSO falls. A
    // later QSO overwrites an earlier one's paper state in the same cell;
    // an electronic confirmation of any of its QSOs stays.
    std::array<std::array<QString, kQslColumnCount>, kQslRowCount> cells;
    // The cells confirmed by LoTW or eQSL.
    std::array<std::array<bool, kQslColumnCount>, kQslRowCount> electronic{};
};

// The look-up (a binary search on "byIndicatif", which the caller may have
// made current or not).
StationQsos lookupStation(const TraficTable &table, const QString &callsign);

// What "Marquer ce QSO" does with the choice of the radio group (0 received,
// 1 sent, 2 both, 3 nothing) on the QSO numbered nmrQso: an edit and a post
// of that record, flags only ever set. Returns the status-bar text, or an
// empty text when the QSO is no longer in the logbook. Throws TableError.
QString markQsl(TraficTable &table, qint64 nmrQso, int choice);

} // namespace trafi
