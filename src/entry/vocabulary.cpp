/*
 * Holds the fixed band and mode word lists and the rules that map other texts onto them. Each list
 * is a function-local static, built once on first use and returned by reference;
 * bandListWithout60m is derived from bandList. bandFromFrequency and bandClass look only at the
 * first few characters of their text. The contacts-table helpers turn band and mode texts into the
 * row and column indexes of the full dialog's table, using modeFamily and baseMode for the modes.
 */
#include "entry/vocabulary.h"

#include "logbook/modeclass.h"

namespace trafi {

const QStringList &bandList()
{
    static const QStringList list{"160m", "80m", "60m", "40m",    "30m",   "20m",  "17m",   "15m",  "12m",
                                  "11m",  "10m", "6m",  "2m",     "1.25m", "70cm", "35cm",  "23cm", "13cm",
                                  "9cm",  "6cm", "3cm", "1.25cm", "6mm",   "4mm",  "2.5mm", "2mm",  "1mm"};
    return list;
}

const QStringList &bandListWithout60m()
{
    // Built once from a copy of bandList. removeOne drops the single "60m" entry, and the
    // remaining words keep their order.
    static const QStringList list = [] {
        QStringList l = bandList();
        l.removeOne(QStringLiteral("60m"));
        return l;
    }();
    return list;
}

const QStringList &modeList()
{
    static const QStringList list{
        "AFSK",     "ALE",        "AM",         "AMTOR",     "ATV",    "CTOR",      "CW",        "CW/MOBILE", "CW/QRP",
        "CW/QRP/P", "EME",        "FM",         "FM/MOBILE", "FM/QRP", "FM/RELAIS", "FSK441",    "JT2",       "JT4",
        "JT65",     "JT6M",       "MAR/MOBILE", "METEOR",    "MOBILE", "MT63",      "PACKET",    "PACTOR",    "PSK10",
        "PSK125",   "PSK31",      "PSK63",      "QRP",       "RELAIS", "RTTY",      "SATELLITE", "SITOR-B",   "SPREAD",
        "SSB",      "SSB/MOBILE", "SSB/QRP",    "SSB/QRP/P", "SSTV"};
    return list;
}

const QStringList &setupModeList()
{
    static const QStringList list{
        "CW",    "CW/MOBILE", "CW/QRP", "CW/QRP/P",  "SSB",        "SSB/MOBILE", "SSB/QRP", "SSB/QRP/P", "AM",
        "FM",    "FM/MOBILE", "FM/QRP", "FM/RELAIS", "RTTY",       "PACKET",     "AMTOR",   "PACTOR",    "CTOR",
        "PSK10", "PSK31",     "PSK63",  "PSK125",    "MT63",       "SATELLITE",  "METEOR",  "EME",       "ATV",
        "SSTV",  "RELAIS",    "MOBILE", "QRP",       "MAR/MOBILE", "SPREAD"};
    return list;
}

// The tests go from the first one to three characters, and their order matters: "1." is caught
// before "10", "14" and "18", and a bare "1" after them. Examples: "1.84" gives 160m, "10.1" gives
// 30m, "14.074" gives 20m, "144.3" gives 2m, "141.0" gives "141" and "1296" gives nullopt. "5.35"
// has its dot at index 1 and gives 60m; "50.1" has it at index 2 and gives 6m. Any other leading
// digit returns the digit itself, for example "9".
std::optional<QString> bandFromFrequency(QStringView f)
{
    const QStringView c1 = f.left(1), c2 = f.left(2), c3 = f.left(3);
    auto band = [](const char *s) { return std::optional<QString>(QString::fromLatin1(s)); };
    if (c1 == u"3")
        return band("80m");
    if (c1 == u"4") {
        if (c2 == u"43" || c2 == u"44")
            return band("70cm");
        return std::nullopt;
    }
    if (c2 == u"1.") {
        if (c3 == u"1.8" || c3 == u"1.9")
            return band("160m");
        return std::nullopt;
    }
    if (c2 == u"10")
        return band("30m");
    if (c2 == u"14") {
        if (c3 == u"14." || c3 == u"14 ")
            return band("20m");
        if (c3 == u"144" || c3 == u"145" || c3 == u"146" || c3 == u"147" || c3 == u"148")
            return band("2m");
        return c3.toString();
    }
    if (c2 == u"18")
        return band("17m");
    if (c1 == u"1")
        return std::nullopt;
    if (c2 == u"21")
        return band("15m");
    if (c2 == u"24")
        return band("12m");
    if (c2 == u"28" || c2 == u"29")
        return band("10m");
    // Any other text starting with "2" returns its first two characters, so "220.1" gives "22".
    if (c1 == u"2")
        return c2.toString();
    if (c1 == u"5") {
        const qsizetype dot = f.indexOf(u'.');
        if (dot == 1)
            return band("60m");
        if (dot == 2)
            return band("6m");
        return std::nullopt;
    }
    if (c1 == u"7")
        return band("40m");
    return c1.toString();
}

// Only the first two characters count. For example, "17m" gives HF, "13cm" and "2m" give THF,
// "30m" gives HF and "3cm" gives THF. "7" followed by anything other than "." or "," gives
// nullopt, and any other first character gives HF.
std::optional<QString> bandClass(QStringView b)
{
    const QStringView c1 = b.left(1), c2 = b.left(2);
    const auto hf = std::optional<QString>(QStringLiteral("HF"));
    const auto thf = std::optional<QString>(QStringLiteral("THF"));
    if (c1 == u"1")
        return (c2 == u"10" || c2 == u"12" || c2 == u"15" || c2 == u"17") ? hf : thf;
    if (c1 == u"2")
        return (c2 == u"20" || c2 == u"21" || c2 == u"24" || c2 == u"28") ? hf : thf;
    if (c2 == u"30")
        return hf;
    if (c1 == u"3")
        return thf;
    if (c2 == u"40")
        return hf;
    if (c1 == u"4")
        return thf;
    if (c1 == u"5" || c1 == u"6")
        return thf;
    if (c1 == u"7") {
        if (c2 == u"7." || c2 == u"7,")
            return hf;
        return std::nullopt;
    }
    return hf;
}

namespace {
// Row 0 is the header row and has no band. contactsRow starts at 1, so the null entry is never
// compared.
const char *const kRowBands[kContactsRowCount]
    = {nullptr, "70cm", "2m", "6m", "10m", "12m", "15m", "17m", "20m", "30m", "40m", "60m", "80m", "160m"};
const char *const kColumnHeaders[kContactsColumnCount] = {"BANDES", "CW",  "SSB", "AM",  "FM",   "RTTY", "PACKET",
                                                           "AMTOR",  "PACTOR", "PSK", "SAT", "ATV", "SSTV", "DIGIT"};
} // namespace

// The match is exact and case-sensitive: "20m" gives 8, while "20M" or " 20m" give -1.
int contactsRow(QStringView band)
{
    for (int row = 1; row < kContactsRowCount; ++row)
        if (band == QLatin1String(kRowBands[row]))
            return row;
    return -1;
}

// The order of the tests matters. The word SATELLITE in any case gives 10 before anything else.
// The CW family then gives 1. Next the base mode is looked up in the table, so a base of "PSK"
// gives 9. A data mode left over gives 13, and anything else gives -1.
int contactsColumn(QStringView mode, QStringView submode)
{
    // Satellite is how, not which mode: only the word itself.
    if (mode.trimmed().compare(u"SATELLITE", Qt::CaseInsensitive) == 0)
        return 10;
    const ModeFamily family = modeFamily(mode, submode);
    if (family == ModeFamily::Cw)
        return 1;
    static const struct {
        const char *base;
        int column;
    } kBases[] = {{"SSB", 2}, {"AM", 3},  {"FM", 4},  {"RTTY", 5}, {"PKT", 6},
                  {"TOR", 7}, {"PAC", 8}, {"PSK", 9}, {"ATV", 11}, {"SSTV", 12}};
    const QString base = baseMode(mode, submode);
    for (const auto &b : kBases)
        if (base == QLatin1String(b.base))
            return b.column;
    // FT8, JT65, MFSK, OLIVIA...: every other data mode.
    return family == ModeFamily::Data ? 13 : -1;
}

// Row 0 gives "BANDES". Rows 1 to 12 give their band. Row 13 (160m), negative rows and rows past
// the end give an empty text.
QString contactsRowHeader(int row)
{
    if (row == 0)
        return QStringLiteral("BANDES");
    if (row <= 0 || row >= kContactsRowCount - 1)
        return {}; // 160m has no header
    return QString::fromLatin1(kRowBands[row]);
}

// Any column outside 0–13 gives an empty text instead of reading past the table.
QString contactsColumnHeader(int column)
{
    if (column < 0 || column >= kContactsColumnCount)
        return {};
    return QString::fromLatin1(kColumnHeaders[column]);
}

} // namespace trafi
