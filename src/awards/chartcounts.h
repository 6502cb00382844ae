#pragma once
// Counts of the traffic chart: twelve band bars (a QSO in exactly one) and
// eight mode bars. A mode counts in its class (CW, SSB, TTY, PSK, FM, or
// DIGIT. for every other data mode and the image modes) and, for the words
// that say so, in QRP or MOBILE too; AM, "EME" and "SATELLITE" in none.
// Band texts compare exactly.
#include <QColor>
#include <QString>

#include <array>

namespace trafi {

class TraficTable;

inline constexpr int kChartBandBars = 12;
inline constexpr int kChartModeBars = 8;

struct ChartBar {
    QString label;
    QColor colour;
    QString hint(int n) const;   // the bar's hint for count n
    QString hintText;            // with %1 for the count (and %2 for the verb)
    bool madeVerb = false;       // %2: "a été effectué" or "ont été effectués", agreeing with the count
};

const std::array<ChartBar, kChartBandBars> &ChartBandBars();
const std::array<ChartBar, kChartModeBars> &ChartModeBars();

// Bar of a band text: 0..10 for "6m" ... "160m", 11 ("Autres") otherwise.
int ChartBandIndex(const QString &band);
// Bits of the mode bars that hold this mode (a 9.7 record's submode counts
// when its mode is no mode).
unsigned ChartModeMask(const QString &mode, const QString &submode = {});

struct ChartCounts {
    std::array<int, kChartBandBars> bands{};
    std::array<int, kChartModeBars> modes{};
};

// Every record of the table (its filter applies).
ChartCounts CountTraffic(const TraficTable &table);

} // namespace trafi
