/*
 * Translates between the mode names rigctld reports and the logbook's, picks a logbook mode and
 * then a radio mode for a spot from its comment or frequency, checks values before they are sent,
 * and formats the status line. logbookMode and rigModeFor trim and upper-case their input first,
 * and the lookup tables are built once as statics.
 */
#include "rig/rigmodes.h"

#include <QRegularExpression>
#include <QStringList>

namespace trafi::rig {

QString logbookMode(const QString &rigMode, const QString &dataMode)
{
    const QString m = rigMode.trimmed().toUpper();
    if (m.isEmpty())
        return QString();
    if (m == u"USB" || m == u"LSB")
        return QStringLiteral("SSB");
    // Every mode starting with PKT, plus DIGU and DIGL, counts as data; with no data mode
    // configured the answer is FT8.
    if (m.startsWith(u"PKT") || m == u"DIGU" || m == u"DIGL")
        return dataMode.isEmpty() ? QStringLiteral("FT8") : dataMode;
    if (m == u"CW" || m == u"CWR")
        return QStringLiteral("CW");
    if (m == u"FM" || m == u"WFM" || m == u"FMN")
        return QStringLiteral("FM");
    if (m == u"AM" || m == u"SAM" || m == u"AMS" || m == u"AMN")
        return QStringLiteral("AM");
    if (m == u"RTTY" || m == u"RTTYR")
        return QStringLiteral("RTTY");
    return m;
}

QString rigModeFor(const QString &logMode, quint64 hz)
{
    // Only the part before a slash counts, so "FT8/JT9" is handled as "FT8".
    const QString m = logMode.trimmed().toUpper().section(u'/', 0, 0);
    if (m.isEmpty())
        return QString();
    if (m == u"SSB" || m == u"USB" || m == u"LSB") {
        if (m != u"SSB")
            return m;
        // 60 m keeps USB although it lies below 10 MHz: 7.1 MHz gives LSB, while 5.3 MHz and 14.2
        // MHz give USB.
        const bool sixty = hz >= 5250000 && hz <= 5450000;
        return hz < 10000000 && !sixty ? QStringLiteral("LSB") : QStringLiteral("USB");
    }
    if (m == u"CW" || m == u"FM" || m == u"AM" || m == u"RTTY")
        return m;
    static const QStringList data{"FT8", "FT4", "JT65", "JT9", "JS8", "PSK31", "PSK63", "PSK", "MFSK", "OLIVIA",
                                  "FST4", "Q65", "MSK144", "WSPR", "DATA", "DIGI", "PACKET", "SSTV", "JT4"};
    // Matching is by prefix, so "PSK125" matches "PSK" and "JS8CALL" matches "JS8"; both give
    // PKTUSB.
    for (const QString &d : data)
        if (m.startsWith(d))
            return QStringLiteral("PKTUSB");
    return QString();
}

QString spotMode(const QString &comment, quint64 hz)
{
    static const QStringList words{"FT8", "FT4", "CW", "SSB", "USB", "LSB", "RTTY", "PSK31", "PSK63", "JT65",
                                   "JT9", "JS8", "Q65", "MSK144", "SSTV", "AM", "FM"};
    // Any run of characters other than A-Z and 0-9 splits the comment, so "ft8 -12dB" gives FT8
    // and 12DB; the first listed token wins.
    const QStringList tokens =
        comment.toUpper().split(QRegularExpression(QStringLiteral("[^A-Z0-9]+")), Qt::SkipEmptyParts);
    for (const QString &t : tokens)
        if (words.contains(t))
            return t == u"USB" || t == u"LSB" ? QStringLiteral("SSB") : t;
    // Truncated to whole kHz, and each range excludes its upper end: 14074999 Hz is 14074 kHz
    // (FT8), but 14077000 Hz falls to SSB.
    const quint64 khz = hz / 1000;
    struct Spot { quint64 low, high; const char *mode; };
    static const Spot plan[] = {
        // Digital calling frequencies (dial + the 3 kHz of the passband).
        {1840, 1843, "FT8"}, {3573, 3576, "FT8"}, {7074, 7077, "FT8"}, {10136, 10139, "FT8"},
        {14074, 14077, "FT8"}, {18100, 18103, "FT8"}, {21074, 21077, "FT8"}, {24915, 24918, "FT8"},
        {28074, 28077, "FT8"}, {50313, 50316, "FT8"}, {7047, 7050, "FT4"}, {14080, 14083, "FT4"},
        {21140, 21143, "FT4"}, {28180, 28183, "FT4"},
        // CW segments.
        {1800, 1838, "CW"}, {3500, 3570, "CW"}, {7000, 7040, "CW"}, {10100, 10130, "CW"}, {14000, 14070, "CW"},
        {18068, 18095, "CW"}, {21000, 21070, "CW"}, {24890, 24915, "CW"}, {28000, 28070, "CW"},
        {50000, 50100, "CW"}, {144000, 144150, "CW"}, {432000, 432150, "CW"},
        // Single sideband, then FM above the weak-signal parts of VHF/UHF.
        {1838, 30000, "SSB"}, {50100, 54000, "SSB"}, {144150, 144400, "SSB"}, {432150, 432500, "SSB"},
        {144400, 148000, "FM"}, {432500, 450000, "FM"},
    };
    // The first matching range wins, so the calling frequencies must stay ahead of the broad
    // 1838–30000 kHz SSB range; 14020 kHz is CW, 146500 kHz FM.
    for (const Spot &s : plan)
        if (khz >= s.low && khz < s.high)
            return QString::fromLatin1(s.mode);
    return QString();
}

bool plausibleFrequency(quint64 hz)
{
    return hz >= 1000 && hz <= 300000000000ull;
}

bool plausibleMode(const QString &mode)
{
    // Only upper-case ASCII letters and digits pass, so "usb" and "PKT-USB" are refused.
    if (mode.isEmpty() || mode.size() > 12)
        return false;
    for (QChar c : mode)
        if (!(c.isDigit() || (c >= u'A' && c <= u'Z')))
            return false;
    return true;
}

QString radioStatusText(bool connected, quint64 hz, const QString &mode)
{
    if (!connected || hz == 0)
        return kNotConnected;
    // Whole MHz, then the remainder padded to six digits: 7074000 becomes "7.074000".
    const QString mhz = QString::number(hz / 1000000) + u'.' + QString::number(hz % 1000000).rightJustified(6, u'0');
    return mode.isEmpty() ? mhz + QStringLiteral(" MHz") : mhz + QStringLiteral(" MHz ") + mode;
}

} // namespace trafi::rig
