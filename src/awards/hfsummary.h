#pragma once
// The HF traffic summary: for every DXCC country name (one block each, in
// DXCC list order, names compared without regard to case), on which of the
// eleven band columns and in which of the five mode families the logbook
// holds a QSO, with per-row and overall totals. Worked QSOs, not confirmed.
//
//   HfSummary s = RunHfSummary(table, dxccList());
//   s.has(block, HfSsb, 5)      // "OUI" in the SSB row, "20m" column
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace trafi {

class DxccList;
class TraficTable;

enum HfFamily { HfSsb = 0, HfCw, HfRtty, HfPsk31, HfDigit, HfFamilyCount };
inline constexpr int kHfBandCount = 11;

// "6m", "10m", ... "160m": the band columns 3 to 13 of both grids.
const QStringList &HfBandLabels();
// "SSB", "CW", "RTTY", "PSK31", "DIGIT".
const QStringList &HfFamilyLabels();
// Column index 0..10 of an exact band text, -1 otherwise.
int HfBandIndex(const QString &band);
// Family row of a mode in its class, -1 for a mode that is not counted (AM,
// FM, SSTV, "QRP"): SSB/QRP is SSB, CW/MOBILE is CW, TTY is RTTY, every data
// mode but RTTY and PSK31 is DIGIT. A 9.7 record's submode counts when its
// mode is no mode; PSK with the submode PSK31 is PSK31.
int HfFamilyOf(const QString &mode, const QString &submode = {});

struct HfSummary {
    QStringList countries;                       // one block per distinct name
    // Per block and family, one bit per band column.
    std::vector<std::array<quint16, HfFamilyCount>> cells;

    bool has(int block, int family, int band) const
    {
        return cells[size_t(block)][size_t(family)] & (1u << band);
    }
    // Number of "OUI" cells in a family row of a block.
    int rowTotal(int block, int family) const;
    // Number of countries with "OUI" at (family, band).
    int recap(int family, int band) const;
    int recapBandTotal(int band) const;      // last row: sum of the families
    int recapFamilyTotal(int family) const;  // column 15 of the family rows
    int recapGrandTotal() const;             // column 15 of the last row
};

// The blocks of the detail grid, before counting.
HfSummary HfBlocks(const DxccList &list);
// Progress: percentage done (whole part of done x 100 / total).
using HfProgress = std::function<void(int percent)>;
// Counts the table's records from the first, in its current order.
HfSummary RunHfSummary(const TraficTable &table, const DxccList &list,
                       const HfProgress &progress = {});

} // namespace trafi
