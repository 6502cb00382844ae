/*
 * Builds the HF summary: one block per distinct DXCC country name, and per block and mode family a
 * 16-bit mask with one bit per band column. RunHfSummary walks the logbook in its current row
 * order. It maps each record's band, mode/submode and country to a column, a family row and a
 * block, then ORs in one bit. A record whose band, family or country has no index is skipped. The
 * totals only count bits: rowTotal within one mask, recap one bit across blocks, and the band,
 * family and grand totals by summing recap.
 */
#include "awards/hfsummary.h"

#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "logbook/modeclass.h"
#include "logbook/qsoextra.h"
#include "logbook/qsorecord.h"

#include <QSet>

#include <bit>

namespace trafi {

// Built once. The position of a label is its column index and bit number: "6m" is 0, "20m" is 5
// and "160m" is 10. That makes eleven entries, matching kHfBandCount.
const QStringList &HfBandLabels()
{
    static const QStringList labels{
        QStringLiteral("6m"),  QStringLiteral("10m"), QStringLiteral("12m"), QStringLiteral("15m"),
        QStringLiteral("17m"), QStringLiteral("20m"), QStringLiteral("30m"), QStringLiteral("40m"),
        QStringLiteral("60m"), QStringLiteral("80m"), QStringLiteral("160m")};
    return labels;
}

// The order must match the HfFamily enum, SSB = 0 to DIGIT = 4, because rows are labelled by
// index.
const QStringList &HfFamilyLabels()
{
    static const QStringList labels{QStringLiteral("SSB"), QStringLiteral("CW"), QStringLiteral("RTTY"),
                                    QStringLiteral("PSK31"), QStringLiteral("DIGIT")};
    return labels;
}

// Exact, case-sensitive match: "20m" gives 5, while "20M" or " 20m" gives -1 and the record is not
// counted.
int HfBandIndex(const QString &band)
{
    return int(HfBandLabels().indexOf(band));
}

// The tests run in order: CW family first, then the base modes SSB, RTTY and PSK. A PSK mode that
// is not PSK31 falls through to the last line, which gives DIGIT only when the family is Data.
int HfFamilyOf(const QString &mode, const QString &submode)
{
    const ModeFamily family = modeFamily(mode, submode);
    if (family == ModeFamily::Cw)
        return HfCw;
    const QString base = baseMode(mode, submode);
    if (base == u"SSB")
        return HfSsb;
    if (base == u"RTTY")
        return HfRtty;
    if (base == u"PSK") {
        const QString m = mode.trimmed().toUpper();
        // PSK31 is accepted either as the mode itself, or as the submode of a mode written "PSK"
        // or left empty. Mode "PSK" with submode "PSK63" is therefore not PSK31.
        if (m == u"PSK31" || ((m == u"PSK" || m.isEmpty()) && submode.trimmed().toUpper() == u"PSK31"))
            return HfPsk31;
    }
    return family == ModeFamily::Data ? HfDigit : -1;
}

int HfSummary::rowTotal(int block, int family) const
{
    // Counts the set band bits. For example, a mask with bits 0 and 5 (6m and 20m) gives 2.
    return std::popcount(unsigned(cells[size_t(block)][size_t(family)]));
}

// Each block adds 0 or 1 for the given bit, so the result counts countries, not QSOs.
int HfSummary::recap(int family, int band) const
{
    int n = 0;
    for (size_t b = 0; b < cells.size(); ++b)
        n += (cells[b][size_t(family)] >> band) & 1u;
    return n;
}

int HfSummary::recapBandTotal(int band) const
{
    int n = 0;
    for (int f = 0; f < HfFamilyCount; ++f)
        n += recap(f, band);
    return n;
}

int HfSummary::recapFamilyTotal(int family) const
{
    int n = 0;
    for (int b = 0; b < kHfBandCount; ++b)
        n += recap(family, b);
    return n;
}

// Adds up every set band bit of every block and family exactly once.
int HfSummary::recapGrandTotal() const
{
    int n = 0;
    for (int f = 0; f < HfFamilyCount; ++f)
        n += recapFamilyTotal(f);
    return n;
}

// Names are compared case-folded: "France" and "FRANCE" make one block, keeping the spelling and
// position of the first one met.
HfSummary HfBlocks(const DxccList &list)
{
    HfSummary s;
    QSet<QString> seen;
    for (int i = 0; i < list.count(); ++i) {
        const QString &name = list.at(i).FPYS;
        const QString key = name.toCaseFolded();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        s.countries.append(name);
    }
    // Sized after deduplication so that cells has exactly one zeroed entry per country.
    s.cells.assign(size_t(s.countries.size()), {});
    return s;
}

HfSummary RunHfSummary(const TraficTable &table, const DxccList &list, const HfProgress &progress)
{
    HfSummary s = HfBlocks(list);
    // Keys are unique because the names were deduplicated with the same case folding.
    QHash<QString, int> blockOf;
    for (int i = 0; i < s.countries.size(); ++i)
        blockOf.insert(s.countries[i].toCaseFolded(), i);
    // Band and mode texts repeat: resolve each distinct text once.
    QHash<QString, int> bandCache, familyCache, blockCache;

    const TableData &d = table.Data();
    // The submode is read only from tables that have the extended fields; otherwise it stays empty
    // and the mode alone decides the family.
    const bool extended = hasExtendedFields(d);
    const int n = table.RecordCount();
    int lastPercent = -1;
    for (int pos = 0; pos < n; ++pos) {
        // RowAt follows the table's current order, so a sorted or filtered view changes which rows
        // are walked.
        const int row = table.RowAt(pos);
        const QString band = d.asString(row, QsoField::Bande);
        auto bi = bandCache.constFind(band);
        // -1 is cached too, so a band text outside the columns is looked up only once.
        if (bi == bandCache.cend())
            bi = bandCache.insert(band, HfBandIndex(band));
        if (*bi >= 0) {
            const QString mode = d.asString(row, QsoField::Mode);
            const QString submode = extended ? d.asString(row, QsoField::SousMode) : QString();
            // The newline separator keeps pairs distinct: mode "PSK" alone and "PSK" with submode
            // "PSK31" get different keys and can fall in different families.
            const QString key = submode.isEmpty() ? mode : mode + u'\n' + submode;
            auto fi = familyCache.constFind(key);
            if (fi == familyCache.cend())
                fi = familyCache.insert(key, HfFamilyOf(mode, submode));
            if (*fi >= 0) {
                const QString country = d.asString(row, QsoField::Pays_dxcc);
                auto ci = blockCache.constFind(country);
                if (ci == blockCache.cend())
                    ci = blockCache.insert(country, blockOf.value(country.toCaseFolded(), -1));
                // OR only sets the band bit. A second QSO for the same country, family and band
                // changes nothing, so cells record worked or not, never counts.
                if (*ci >= 0)
                    s.cells[size_t(*ci)][size_t(*fi)] |= quint16(1u << *bi);
            }
        }
        if (progress) {
            // Inside the loop n is at least 1, so there is no division by zero. The 64-bit product
            // avoids overflow on large logbooks. With n = 3, pos 0 gives 33 and the last record
            // gives 100.
            const int percent = int(qint64(pos + 1) * 100 / n);
            // The callback fires only when the whole percentage changes, so at most 101 times (0
            // to 100) however large the log.
            if (percent != lastPercent) {
                lastPercent = percent;
                progress(percent);
            }
        }
    }
    return s;
}

} // namespace trafi
