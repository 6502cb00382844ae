/*
 * Sorts logbook QSOs into the chart's bars: one bar per band plus a last "Autres" bar, and eight
 * mode bars. CountTraffic walks every record of the table in order. It maps the band to one bar
 * index and the mode and submode to a bitmask of mode bars, computing each distinct value once
 * through a cache. Each QSO adds one to exactly one band bar but to zero or more mode bars,
 * because QRP and MOBILE can be set on top of a mode.
 */
#include "awards/chartcounts.h"

#include "logbook/logbooktable.h"
#include "logbook/modeclass.h"
#include "logbook/qsoextra.h"
#include "logbook/qsorecord.h"
#include "support/numtext.h"

#include <QHash>
#include <QStringList>

namespace trafi {

namespace {

// Bit positions in ChartModeMask's result, and also indexes into ChartCounts::modes. The order
// matches ChartModeBars.
enum ModeBar { BarCw, BarSsb, BarTty, BarPsk, BarFm, BarQrp, BarMobile, BarDigit };

// QRP and MOBILE are how, not which mode: their bars take these words only.
const QStringList &qrpWords()
{
    // Matched exactly against the trimmed, upper-cased mode field; the submode is never looked at
    // here.
    static const QStringList w{"QRP", "CW/QRP", "CW/QRP/P", "SSB/QRP", "SSB/QRP/P", "FM/QRP"};
    return w;
}

const QStringList &mobileWords()
{
    static const QStringList w{"MOBILE", "CW/MOBILE", "SSB/MOBILE", "FM/MOBILE"};
    return w;
}

} // namespace

QString ChartBar::hint(int n) const
{
    // Mode bars have madeVerb set and fill %2 with the verb phrase plural() picks for n. Band bars
    // have only %1, so only the count goes in.
    return madeVerb ? hintText.arg(n).arg(plural(n, u"a été effectué", u"ont été effectués"))
                    : hintText.arg(n);
}

const std::array<ChartBar, kChartBandBars> &ChartBandBars()
{
    auto bar = [](const char *label, QRgb rgb, const char *metres) {
        return ChartBar{QString::fromUtf8(label), QColor(rgb),
                        QStringLiteral("%1 QSO sur ") + QString::fromUtf8(metres)};
    };
    // Built once on first use and kept for the program's life. The hint of the "6m" bar is, for
    // example, "%1 QSO sur 6 mètres".
    static const std::array<ChartBar, kChartBandBars> bars{
        bar("6m", 0x00C206, "6 mètres"),     bar("10m", 0x84CCFF, "10 mètres"),
        bar("12m", 0x9995FF, "12 mètres"),   bar("15m", 0xC690FF, "15 mètres"),
        bar("17m", 0xFFA492, "17 mètres"),   bar("20m", 0xFFC079, "20 mètres"),
        bar("30m", 0xF9FF81, "30 mètres"),   bar("40m", 0x8BFFB2, "40 mètres"),
        bar("60m", 0xB8FFBA, "60 mètres"),   bar("80m", 0x87FFE5, "80 mètres"),
        bar("160m", 0xFF9AC1, "160 mètres"), bar("Autres", 0xB4B4B4, "d'autres bandes"),
    };
    return bars;
}

const std::array<ChartBar, kChartModeBars> &ChartModeBars()
{
    auto bar = [](const char *label, QRgb rgb, const char *hint) {
        return ChartBar{QString::fromUtf8(label), QColor(rgb),
                        QStringLiteral("%1 QSO %2") + QString::fromUtf8(hint), true};
    };
    static const std::array<ChartBar, kChartModeBars> bars{
        bar("CW", 0x00C206, " en CW, CW/MOBILE ou CW/QRP/P"),
        bar("SSB", 0x84CCFF,
            " en USB, LSB, SSB,\r\nSSB/MOBILE, SSB/QRP ou SSB/QRP/P"),
        bar("TTY", 0x9995FF, " en RTTY"),
        bar("PSK", 0xC690FF, " en PSK,\r\nPSK10, PSK31, PSK63, PSK125"),
        bar("FM", 0xFFA492, " en FM, FM/MOBILE,\r\nFM/QRP, FM/RELAIS"),
        bar("QRP", 0xFFC079,
            " en QRP, CW/QRP,\r\nCW/QRP/P, SSB/QRP, SSB/QRP/P ou FM/QRP"),
        bar("MOBILE", 0xF9FF81, " en MOBILE"),
        bar("DIGIT.", 0x8BFFB2,
            " en mode digital\r\n(FT8, FT4, JT65, JT9, MSK144, Q65, MFSK, OLIVIA,"
            "\r\nPACKET, PACTOR, AMTOR, HELL, MT63...) ou en SSTV"),
    };
    return bars;
}

int ChartBandIndex(const QString &band)
{
    // The label match is exact and case-sensitive and skips the last bar. So "20m" gives 5, while
    // "2m" or an empty band falls through to 11, the "Autres" bar.
    for (int i = 0; i < kChartBandBars - 1; ++i)
        if (ChartBandBars()[size_t(i)].label == band)
            return i;
    return kChartBandBars - 1;
}

unsigned ChartModeMask(const QString &mode, const QString &submode)
{
    unsigned mask = 0;
    const ModeFamily family = modeFamily(mode, submode);
    const QString base = baseMode(mode, submode);
    // The else-if chain sets at most one of CW, SSB, TTY, PSK, FM or DIGIT. The CW family is
    // tested first, so it wins over any base mode.
    if (family == ModeFamily::Cw)
        mask |= 1u << BarCw;
    else if (base == u"SSB")
        mask |= 1u << BarSsb;
    else if (base == u"RTTY")
        mask |= 1u << BarTty;
    else if (base == u"PSK")
        mask |= 1u << BarPsk;
    else if (base == u"FM")
        mask |= 1u << BarFm;
    else if (family == ModeFamily::Data || family == ModeFamily::Image)
        mask |= 1u << BarDigit;
    // QRP and MOBILE are added on top of whatever the chain chose. For example, a mode of
    // "SSB/QRP" gets the QRP bit plus whatever the chain picked for it.
    const QString word = mode.trimmed().toUpper();
    if (qrpWords().contains(word))
        mask |= 1u << BarQrp;
    if (mobileWords().contains(word))
        mask |= 1u << BarMobile;
    return mask;
}

ChartCounts CountTraffic(const TraficTable &table)
{
    ChartCounts c;
    // The caches avoid calling ChartBandIndex and ChartModeMask again for band and mode values
    // already seen, which repeat heavily across a logbook.
    QHash<QString, int> bandCache;
    QHash<QString, unsigned> modeCache;
    const TableData &d = table.Data();
    // The submode is read only when the table has the extended fields; otherwise it stays empty
    // and the key is the mode alone.
    const bool extended = hasExtendedFields(d);
    const int n = table.RecordCount();
    for (int pos = 0; pos < n; ++pos) {
        const int row = table.RowAt(pos);
        const QString band = d.asString(row, QsoField::Bande);
        auto b = bandCache.constFind(band);
        if (b == bandCache.cend())
            b = bandCache.insert(band, ChartBandIndex(band));
        ++c.bands[size_t(*b)];
        const QString mode = d.asString(row, QsoField::Mode);
        const QString submode = extended ? d.asString(row, QsoField::SousMode) : QString();
        // The newline keeps a mode and its submode from running together into a key that another
        // pair could also produce.
        const QString key = submode.isEmpty() ? mode : mode + u'\n' + submode;
        auto m = modeCache.constFind(key);
        if (m == modeCache.cend())
            m = modeCache.insert(key, ChartModeMask(mode, submode));
        // Walks the mask bit by bit, with i as the bar index, and stops as soon as no bits remain.
        // A mask of 0b100001, for example, adds one to modes[0] (CW) and modes[5] (QRP).
        for (unsigned bits = *m, i = 0; bits; bits >>= 1, ++i)
            if (bits & 1u)
                ++c.modes[i];
    }
    return c;
}

} // namespace trafi
