/*
 * Provides the ADIF band and mode vocabulary for the logbook. Frequencies map to band names
 * through a fixed table of inclusive ranges. Modes and submodes come from a table expanded once
 * into lookup hashes. adifModeOf turns the program's free mode text, plus a submode column, into
 * an ADIF mode and submode. It tries, in order: exact ADIF mode, ADIF submode, the program's own
 * mode names, a unique completion of a 10-character cut text, and finally the submode column
 * alone.
 */
#include "logbook/adifvalues.h"

#include "logbook/qsoextra.h"

#include <QHash>

namespace trafi {

namespace {

struct BandRange {
    const char *name;
    qint64 low, high; // hertz, both included
};

constexpr qint64 kHz = 1000, MHz = 1000000, GHz = 1000000000;

// Limits are in hertz and both ends count. The table is in ascending order, and the first range
// containing a frequency wins. "5m" starts 1 Hz above 54 MHz, so exactly 54 MHz is "6m".
constexpr BandRange kBands[] = {
    {"2190m", 135700, 137800},
    {"630m", 472 * kHz, 479 * kHz},
    {"560m", 501 * kHz, 504 * kHz},
    {"160m", 1800 * kHz, 2 * MHz},
    {"80m", 3500 * kHz, 4 * MHz},
    {"60m", 5060 * kHz, 5450 * kHz},
    {"40m", 7 * MHz, 7300 * kHz},
    {"30m", 10100 * kHz, 10150 * kHz},
    {"20m", 14 * MHz, 14350 * kHz},
    {"17m", 18068 * kHz, 18168 * kHz},
    {"15m", 21 * MHz, 21450 * kHz},
    {"12m", 24890 * kHz, 24990 * kHz},
    {"10m", 28 * MHz, 29700 * kHz},
    {"8m", 40 * MHz, 45 * MHz},
    {"6m", 50 * MHz, 54 * MHz},
    {"5m", 54 * MHz + 1, 69900 * kHz},
    {"4m", 70 * MHz, 71 * MHz},
    {"2m", 144 * MHz, 148 * MHz},
    {"1.25m", 222 * MHz, 225 * MHz},
    {"70cm", 420 * MHz, 450 * MHz},
    {"33cm", 902 * MHz, 928 * MHz},
    {"23cm", 1240 * MHz, 1300 * MHz},
    {"13cm", 2300 * MHz, 2450 * MHz},
    {"9cm", 3300 * MHz, 3500 * MHz},
    {"6cm", 5650 * MHz, 5925 * MHz},
    {"3cm", 10 * GHz, 10500 * MHz},
    {"1.25cm", 24 * GHz, 24250 * MHz},
    {"6mm", 47 * GHz, 47200 * MHz},
    {"4mm", 75500 * MHz, 81 * GHz},
    {"2.5mm", 119980 * MHz, 123 * GHz},
    {"2mm", 134 * GHz, 149 * GHz},
    {"1mm", 241 * GHz, 250 * GHz},
    {"submm", 300 * GHz, 7500 * GHz},
};

struct ModeEntry {
    const char *mode;
    const char *submodes; // '|'-separated
};

constexpr ModeEntry kModes[] = {
    {"AM", ""},
    {"ARDOP", ""},
    {"ATV", ""},
    {"CHIP", "CHIP64|CHIP128"},
    {"CLO", ""},
    {"CONTESTI", ""},
    {"CW", "PCW"},
    {"DIGITALVOICE", "C4FM|DMR|DSTAR|FREEDV|M17"},
    {"DOMINO", "DOM-M|DOM4|DOM5|DOM8|DOM11|DOM16|DOM22|DOM44|DOM88|DOMINOEX|DOMINOF"},
    {"DYNAMIC", "VARA HF|VARA SATELLITE|VARA FM 1200|VARA FM 9600"},
    {"FAX", ""},
    {"FM", ""},
    {"FSK441", ""},
    {"FT8", ""},
    {"HELL", "FMHELL|FSKHELL|HELL80|HELLX5|HELLX9|HFSK|PSKHELL|SLOWHELL"},
    {"ISCAT", "ISCAT-A|ISCAT-B"},
    {"JT4", "JT4A|JT4B|JT4C|JT4D|JT4E|JT4F|JT4G"},
    {"JT6M", ""},
    {"JT9", "JT9-1|JT9-2|JT9-5|JT9-10|JT9-30|JT9A|JT9B|JT9C|JT9D|JT9E|JT9E FAST|JT9F|"
            "JT9F FAST|JT9G|JT9G FAST|JT9H|JT9H FAST"},
    {"JT44", ""},
    {"JT65", "JT65A|JT65B|JT65B2|JT65C|JT65C2"},
    {"MFSK", "FSQCALL|FST4|FST4W|FT4|JS8|JTMS|MFSK4|MFSK8|MFSK11|MFSK16|MFSK22|MFSK31|MFSK32|"
             "MFSK64|MFSK64L|MFSK128|MFSK128L|Q65"},
    {"MSK144", ""},
    {"MT63", ""},
    {"OLIVIA", "OLIVIA 4/125|OLIVIA 4/250|OLIVIA 8/250|OLIVIA 8/500|OLIVIA 16/500|"
               "OLIVIA 16/1000|OLIVIA 32/1000"},
    {"OPERA", "OPERA-BEACON|OPERA-QSO"},
    {"PAC", "PAC2|PAC3|PAC4"},
    {"PAX", "PAX2"},
    {"PKT", ""},
    {"PSK", "8PSK125|8PSK125F|8PSK125FL|8PSK250|8PSK250F|8PSK250FL|8PSK500|8PSK500F|8PSK1000|"
            "8PSK1000F|8PSK1200F|FSK31|PSK10|PSK31|PSK63|PSK63F|PSK63RC4|PSK63RC5|PSK63RC10|"
            "PSK63RC20|PSK63RC32|PSK125|PSK125C12|PSK125R|PSK125RC10|PSK125RC12|PSK125RC16|"
            "PSK125RC4|PSK125RC5|PSK250|PSK250C6|PSK250R|PSK250RC2|PSK250RC3|PSK250RC5|"
            "PSK250RC6|PSK250RC7|PSK500|PSK500C2|PSK500C4|PSK500R|PSK500RC2|PSK500RC3|PSK500RC4|"
            "PSK800C2|PSK800RC2|PSK1000|PSK1000C2|PSK1000R|PSK1000RC2|PSKAM10|PSKAM31|PSKAM50|"
            "PSKFEC31|QPSK31|QPSK63|QPSK125|QPSK250|QPSK500|SIM31"},
    {"PSK2K", ""},
    {"Q15", ""},
    {"QRA64", "QRA64A|QRA64B|QRA64C|QRA64D|QRA64E"},
    {"ROS", "ROS-EME|ROS-HF|ROS-MF"},
    {"RTTY", "ASCI"},
    {"RTTYM", ""},
    {"SSB", "LSB|USB"},
    {"SSTV", ""},
    {"T10", ""},
    {"THOR", "THOR-M|THOR4|THOR5|THOR8|THOR11|THOR16|THOR22|THOR25X4|THOR50X1|THOR50X2|THOR100"},
    {"THRB", "THRBX|THRBX1|THRBX2|THRBX4|THROB1|THROB2|THROB4"},
    {"TOR", "AMTORFEC|GTOR|NAVTEX|SITORB"},
    {"V4", ""},
    {"VOI", ""},
    {"WINMOR", ""},
    {"WSPR", ""},
};

// Modes of the program's vocabulary ADIF does not list, with the ADIF mode
// (and submode) closest to them.
struct OwnMode {
    const char *text;
    const char *mode;
    const char *submode;
};
constexpr OwnMode kOwnModes[] = {
    {"CW/MOBILE", "CW", ""},   {"CW/QRP", "CW", ""},      {"CW/QRP/P", "CW", ""},
    {"SSB/MOBILE", "SSB", ""}, {"SSB/QRP", "SSB", ""},    {"SSB/QRP/P", "SSB", ""},
    {"FM/MOBILE", "FM", ""},   {"FM/QRP", "FM", ""},      {"FM/RELAIS", "FM", ""},
    {"PACKET", "PKT", ""},     {"PACTOR", "PAC", ""},     {"AMTOR", "TOR", ""},
    {"SITOR-B", "TOR", "SITORB"}, {"AFSK", "", ""},       {"ALE", "", ""},
    {"CTOR", "", ""},          {"JT2", "", ""},           {"EME", "", ""},
    {"MAR/MOBILE", "", ""},    {"METEOR", "", ""},        {"MOBILE", "", ""},
    {"QRP", "", ""},           {"RELAIS", "", ""},        {"SATELLITE", "", ""},
    {"SPREAD", "", ""},
};

struct ModeTables {
    QHash<QString, QString> parentOf; // submode -> mode
    QHash<QString, QStringList> submodesOf;
    QStringList modes;
};

const ModeTables &modeTables()
{
    // Every mode gets a submodesOf entry, even with an empty list, so isAdifMode can test by key.
    // Keys are upper case, which is why lookups upper-case their input.
    static const ModeTables t = [] {
        ModeTables m;
        for (const ModeEntry &e : kModes) {
            const QString mode = QString::fromLatin1(e.mode);
            m.modes.append(mode);
            QStringList subs;
            if (*e.submodes)
                subs = QString::fromLatin1(e.submodes).split(u'|');
            for (const QString &s : subs)
                m.parentOf.insert(s, mode);
            m.submodesOf.insert(mode, subs);
        }
        return m;
    }();
    return t;
}

const BandRange *bandOfName(QStringView band)
{
    for (const BandRange &b : kBands)
        if (band.compare(QLatin1StringView(b.name), Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

} // namespace

QString adifBandOfHz(qint64 hz)
{
    for (const BandRange &b : kBands)
        if (hz >= b.low && hz <= b.high)
            return QString::fromLatin1(b.name);
    // Outside every range, including zero and negative values, the result is a null string.
    return QString();
}

QString adifBandOfMhzText(QStringView mhz)
{
    const std::optional<qint64> hz = hzOfMhzText(mhz);
    if (!hz)
        return QString();
    QString band = adifBandOfHz(*hz);
    // A frequency inside a band, or with a fractional megahertz, is settled by the direct lookup,
    // even when that result is null.
    if (!band.isNull() || *hz % MHz != 0)
        return band;
    // "5" for 60m: a band starting less than 100 kHz above the whole megahertz.
    for (const BandRange &b : kBands)
        if (b.low > *hz && b.low - *hz < 100 * kHz)
            return QString::fromLatin1(b.name);
    return QString();
}

bool isAdifBand(QStringView band) { return bandOfName(band) != nullptr; }

std::optional<qint64> adifBandLowHz(QStringView band)
{
    const BandRange *b = bandOfName(band);
    return b ? std::optional<qint64>(b->low) : std::nullopt;
}

bool isAdifMode(QStringView mode)
{
    return modeTables().submodesOf.contains(mode.toString().toUpper());
}

bool isAdifSubmode(QStringView submode)
{
    return modeTables().parentOf.contains(submode.toString().toUpper());
}

QString adifParentMode(QStringView submode)
{
    return modeTables().parentOf.value(submode.toString().toUpper());
}

QStringList adifSubmodes(QStringView mode)
{
    return modeTables().submodesOf.value(mode.toString().toUpper());
}

QStringList adifModes() { return modeTables().modes; }

AdifModePair adifModeOf(QStringView text, QStringView submode)
{
    const ModeTables &t = modeTables();
    const QString m = text.trimmed().toString().toUpper();
    const QString s = submode.trimmed().toString().toUpper();
    AdifModePair out;
    // Sets the mode. The submode column is kept only when its parent is that same mode; otherwise
    // fallback is used. "USB" with column "LSB" gives SSB/LSB, while with column "FM" it gives
    // SSB/USB.
    auto withSubmode = [&](const QString &mode, const QString &fallback) {
        out.mode = mode;
        // The submode column wins when it belongs to the mode.
        if (!s.isEmpty() && t.parentOf.value(s) == mode)
            out.submode = s;
        else
            out.submode = fallback;
    };
    // With no mode text, only a known submode column can supply both values; otherwise both stay
    // empty.
    if (m.isEmpty()) {
        if (!s.isEmpty() && t.parentOf.contains(s)) {
            out.mode = t.parentOf.value(s);
            out.submode = s;
        }
        return out;
    }
    if (t.submodesOf.contains(m)) {
        withSubmode(m, QString());
        return out;
    }
    // The text is itself an ADIF submode: its parent becomes the mode, and the text is the submode
    // unless the column names another submode of that parent.
    if (t.parentOf.contains(m)) {
        withSubmode(t.parentOf.value(m), m);
        return out;
    }
    for (const OwnMode &o : kOwnModes) {
        if (m != QLatin1StringView(o.text))
            continue;
        // These names mark ownText. Those with an ADIF mapping use it, so "SITOR-B" gives
        // TOR/SITORB. Those without one ("QRP", "EME", ...) take their mode from the submode
        // column when it is known.
        out.ownText = true;
        if (*o.mode)
            withSubmode(QString::fromLatin1(o.mode), QString::fromLatin1(o.submode));
        else if (!s.isEmpty() && t.parentOf.contains(s))
            withSubmode(t.parentOf.value(s), s);
        return out;
    }
    // A text cut to the column's 10 characters.
    if (m.size() == 10) {
        QString found;
        int matches = 0;
        for (const QString &mode : t.modes)
            if (mode.startsWith(m)) {
                found = mode;
                ++matches;
            }
        for (auto it = t.parentOf.cbegin(); it != t.parentOf.cend(); ++it)
            if (it.key().startsWith(m)) {
                found = it.key();
                ++matches;
            }
        // Two or more completions, such as "OLIVIA 16/", are ambiguous and fall through to the
        // generic case.
        if (matches == 1)
            return adifModeOf(found, submode);
    }
    // Unrecognised text is flagged ownText, and the mode is derived from the submode column when
    // that column is a known submode.
    out.ownText = true;
    if (!s.isEmpty() && t.parentOf.contains(s))
        withSubmode(t.parentOf.value(s), s);
    return out;
}

} // namespace trafi
