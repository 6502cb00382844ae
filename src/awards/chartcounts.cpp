#include "awards/chartcounts.h"

#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"

#include <QHash>
#include <QStringList>

namespace trafi {

namespace {

const std::array<QStringList, kChartModeBars> &modeLists()
{
    static const std::array<QStringList, kChartModeBars> lists{
        QStringList{"CW", "CW/MOBILE", "CW/QRP", "CW/QRP/P"},
        QStringList{"USB", "LSB", "SSB", "SSB/MOBILE", "SSB/QRP", "SSB/QRP/P"},
        QStringList{"RTTY", "TTY"},
        QStringList{"PSK10", "PSK31", "PSK63", "PSK125"},
        QStringList{"FM", "FM/MOBILE", "FM/QRP", "FM/RELAIS"},
        QStringList{"QRP", "CW/QRP", "CW/QRP/P", "SSB/QRP", "SSB/QRP/P", "FM/QRP"},
        QStringList{"MOBILE", "CW/MOBILE", "SSB/MOBILE", "FM/MOBILE"},
        QStringList{"JT2", "JT4", "JT65", "PACKET", "PACTOR", "AMTOR", "MFSK", "THROB", "HELL",
                    "MT63", "SSTV", "DRM"},
    };
    return lists;
}

} // namespace

QString ChartBar::hint(int n) const
{
    return hintText.arg(n);
}

const std::array<ChartBar, kChartBandBars> &ChartBandBars()
{
    auto bar = [](const char *label, QRgb rgb, const char *metres) {
        return ChartBar{QString::fromUtf8(label), QColor(rgb),
                        QStringLiteral("%1 QSO sur ") + QString::fromUtf8(metres)};
    };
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
                        QStringLiteral("%1") + QString::fromUtf8(hint)};
    };
    static const std::array<ChartBar, kChartModeBars> bars{
        bar("CW", 0x00C206, " QSO ont été effectués en CW, CW/MOBILE ou CW/QRP/P"),
        bar("SSB", 0x84CCFF,
            " QSO ont été effectués en USB, LSB, SSB,\r\nSSB/MOBILE, SSB/QRP ou SSB/QRP/P"),
        bar("TTY", 0x9995FF, " QSO ont été effectués en RTTY"),
        bar("PSK", 0xC690FF, " QSO ont été effectués en PSK,\r\nPSK10, PSK31, PSK63, PSK125"),
        bar("FM", 0xFFA492, " QSO ont été effectués en FM, FM/MOBILE,\r\nFM/QRP, FM/RELAIS"),
        bar("QRP", 0xFFC079,
            " QSO ont été effectués en QRP, CW/QRP,\r\nCW/QRP/P, SSB/QRP, SSB/QRP/P ou FM/QRP"),
        bar("MOBILE", 0xF9FF81, " QSO ont été effectués en MOBILE"),
        bar("DIGIT.", 0x8BFFB2,
            " QSO ont été effectués en Mode Digital\r\nJT2, JT4, JT65, PACKET, PACTOR, AMTOR,"
            "\r\nMFSK, THROB, HELL, MT63, SSTV ou DRM"),
    };
    return bars;
}

int ChartBandIndex(const QString &band)
{
    for (int i = 0; i < kChartBandBars - 1; ++i)
        if (ChartBandBars()[size_t(i)].label == band)
            return i;
    return kChartBandBars - 1;
}

unsigned ChartModeMask(const QString &mode)
{
    unsigned mask = 0;
    for (int i = 0; i < kChartModeBars; ++i)
        if (modeLists()[size_t(i)].contains(mode))
            mask |= 1u << i;
    return mask;
}

ChartCounts CountTraffic(const TraficTable &table)
{
    ChartCounts c;
    QHash<QString, int> bandCache;
    QHash<QString, unsigned> modeCache;
    const TableData &d = table.Data();
    const int n = table.RecordCount();
    for (int pos = 0; pos < n; ++pos) {
        const int row = table.RowAt(pos);
        const QString band = d.asString(row, QsoField::Bande);
        auto b = bandCache.constFind(band);
        if (b == bandCache.cend())
            b = bandCache.insert(band, ChartBandIndex(band));
        ++c.bands[size_t(*b)];
        const QString mode = d.asString(row, QsoField::Mode);
        auto m = modeCache.constFind(mode);
        if (m == modeCache.cend())
            m = modeCache.insert(mode, ChartModeMask(mode));
        for (unsigned bits = *m, i = 0; bits; bits >>= 1, ++i)
            if (bits & 1u)
                ++c.modes[i];
    }
    return c;
}

} // namespace trafi
