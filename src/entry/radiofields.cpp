/*
 * Turns what the operator types into radio data. parseTypedFrequency reads a frequency, with or
 * without a unit, into hertz through scaled, and bandOfHz names its band from a table of inclusive
 * edges. adifModeOf reduces a logbook mode word to an ADIF mode by looking it up as a mode, then
 * as a submode, then in the vocabulary table, and submodesOf lists the submodes of whatever mode
 * that gives. Every mode lookup ignores case.
 */
#include "entry/radiofields.h"

namespace trafi {

namespace {

struct Edge {
    qint64 lowHz, highHz;
    const char *band;
};

// ADIF band table (Hz), with the CB band the vocabulary keeps as "11m".
constexpr Edge kBands[] = {
    {135700, 137800, "2190m"},
    {472000, 479000, "630m"},
    {501000, 504000, "560m"},
    {1800000, 2000000, "160m"},
    {3500000, 4000000, "80m"},
    {5060000, 5450000, "60m"},
    {7000000, 7300000, "40m"},
    {10100000, 10150000, "30m"},
    {14000000, 14350000, "20m"},
    {18068000, 18168000, "17m"},
    {21000000, 21450000, "15m"},
    {24890000, 24990000, "12m"},
    {26965000, 27405000, "11m"},
    {28000000, 29700000, "10m"},
    {40000000, 45000000, "8m"},
    {50000000, 54000000, "6m"},
    {54000001, 69900000, "5m"},
    {70000000, 71000000, "4m"},
    {144000000, 148000000, "2m"},
    {222000000, 225000000, "1.25m"},
    {420000000, 450000000, "70cm"},
    {902000000, 928000000, "35cm"},
    {1240000000, 1300000000, "23cm"},
    {2300000000, 2450000000, "13cm"},
    {3300000000, 3500000000, "9cm"},
    {5650000000, 5925000000, "6cm"},
    {10000000000, 10500000000, "3cm"},
    {24000000000, 24250000000, "1.25cm"},
    {47000000000, 47200000000, "6mm"},
    {75500000000, 81000000000, "4mm"},
    {119980000000, 123000000000, "2.5mm"},
    {134000000000, 149000000000, "2mm"},
    {241000000000, 250000000000, "1mm"},
};

// Hz of a decimal text in a unit of 10^scale Hz; nullopt when finer than 1 Hz.
std::optional<qint64> scaled(QStringView number, int scale)
{
    // A comma is taken as the decimal point, so "14,074" reads like "14.074"; a sign, a second dot
    // or any other non-digit gives nullopt.
    QString t = number.toString();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const int dot = int(t.indexOf(QLatin1Char('.')));
    QString whole = dot < 0 ? t : t.left(dot);
    QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    if (whole.isEmpty() && frac.isEmpty())
        return std::nullopt;
    for (const QString &part : {whole, frac})
        for (QChar c : part)
            if (!c.isDigit())
                return std::nullopt;
    // Trailing zeros of the fraction are dropped before the length test, so "14.0740000" MHz is
    // accepted: it still means whole hertz.
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // More fractional digits than the scale would be a fraction of a hertz, e.g. "14.0745" in kHz.
    if (frac.size() > scale)
        return std::nullopt;
    // At most 12 whole digits plus at most 6 fractional ones keep the digit string to 18 digits,
    // inside the range of qint64.
    if (whole.size() > 12)
        return std::nullopt;
    // The fraction, padded on the right to scale digits, is appended to the whole part: "14.074"
    // at scale 6 gives "14" + "074000" = 14074000 Hz; a missing whole part counts as 0.
    const QString digits = (whole.isEmpty() ? QStringLiteral("0") : whole) + frac.leftJustified(scale, u'0');
    bool ok = false;
    const qint64 hz = digits.toLongLong(&ok);
    // A zero frequency is refused like a malformed one.
    if (!ok || hz <= 0)
        return std::nullopt;
    return hz;
}

struct ModeDef {
    const char *mode;
    std::initializer_list<const char *> submodes;
};

// ADIF 3.1 mode enumeration: the modes with their submodes.
const ModeDef kModes[] = {
    {"AM", {}},
    {"ARDOP", {}},
    {"ATV", {}},
    {"CHIP", {"CHIP64", "CHIP128"}},
    {"CLO", {}},
    {"CONTESTI", {}},
    {"CW", {"PCW"}},
    {"DIGITALVOICE", {"C4FM", "DMR", "DSTAR", "FREEDV", "M17"}},
    {"DOMINO", {"DOM-M", "DOM4", "DOM5", "DOM8", "DOM11", "DOM16", "DOM22", "DOM44", "DOM88", "DOMINOEX", "DOMINOF"}},
    {"DYNAMIC", {"VARA HF", "VARA SATELLITE", "VARA FM 1200", "VARA FM 9600"}},
    {"FAX", {}},
    {"FM", {}},
    {"FSK441", {}},
    {"FT8", {}},
    {"HELL", {"FMHELL", "FSKHELL", "HELL80", "HELLX5", "HELLX9", "HFSK", "PSKHELL", "SLOWHELL"}},
    {"ISCAT", {"ISCAT-A", "ISCAT-B"}},
    {"JT4", {"JT4A", "JT4B", "JT4C", "JT4D", "JT4E", "JT4F", "JT4G"}},
    {"JT6M", {}},
    {"JT9",
     {"JT9-1", "JT9-2", "JT9-5", "JT9-10", "JT9-30", "JT9A", "JT9B", "JT9C", "JT9D", "JT9E", "JT9E FAST", "JT9F",
      "JT9F FAST", "JT9G", "JT9G FAST", "JT9H", "JT9H FAST"}},
    {"JT44", {}},
    {"JT65", {"JT65A", "JT65B", "JT65B2", "JT65C", "JT65C2"}},
    {"MFSK",
     {"FSQCALL", "FST4", "FST4W", "FT4", "JS8", "JTMS", "MFSK4", "MFSK8", "MFSK11", "MFSK16", "MFSK22", "MFSK31",
      "MFSK32", "MFSK64", "MFSK64L", "MFSK128", "MFSK128L", "Q65"}},
    {"MSK144", {}},
    {"MT63", {}},
    {"OLIVIA",
     {"OLIVIA 4/125", "OLIVIA 4/250", "OLIVIA 8/250", "OLIVIA 8/500", "OLIVIA 16/500", "OLIVIA 16/1000",
      "OLIVIA 32/1000"}},
    {"OPERA", {"OPERA-BEACON", "OPERA-QSO"}},
    {"PAC", {"PAC2", "PAC3", "PAC4"}},
    {"PAX", {"PAX2"}},
    {"PKT", {}},
    {"PSK", {"8PSK125",    "8PSK125F",   "8PSK125FL",  "8PSK250",   "8PSK250F",  "8PSK250FL", "8PSK500",   "8PSK500F",
             "8PSK1000",   "8PSK1000F",  "8PSK1200F",  "FSK31",     "PSK10",     "PSK31",     "PSK63",     "PSK63F",
             "PSK63RC4",   "PSK63RC5",   "PSK63RC10",  "PSK63RC20", "PSK63RC32", "PSK125",    "PSK125C12", "PSK125R",
             "PSK125RC10", "PSK125RC12", "PSK125RC16", "PSK125RC4", "PSK125RC5", "PSK250",    "PSK250C6",  "PSK250R",
             "PSK250RC2",  "PSK250RC3",  "PSK250RC5",  "PSK250RC6", "PSK250RC7", "PSK500",    "PSK500C2",  "PSK500C4",
             "PSK500R",    "PSK500RC2",  "PSK500RC3",  "PSK500RC4", "PSK800C2",  "PSK800RC2", "PSK1000",   "PSK1000C2",
             "PSK1000R",   "PSK1000RC2", "PSKAM10",    "PSKAM31",   "PSKAM50",   "PSKFEC31",  "QPSK31",    "QPSK63",
             "QPSK125",    "QPSK250",    "QPSK500",    "SIM31"}},
    {"PSK2K", {}},
    {"Q15", {}},
    {"QRA64", {"QRA64A", "QRA64B", "QRA64C", "QRA64D", "QRA64E"}},
    {"ROS", {"ROS-EME", "ROS-HF", "ROS-MF"}},
    {"RTTY", {"ASCI"}},
    {"RTTYM", {}},
    {"SSB", {"LSB", "USB"}},
    {"SSTV", {}},
    {"T10", {}},
    {"THOR",
     {"THOR-M", "THOR4", "THOR5", "THOR8", "THOR11", "THOR16", "THOR22", "THOR25X4", "THOR50X1", "THOR50X2",
      "THOR100"}},
    {"THRB", {"THRBX", "THRBX1", "THRBX2", "THRBX4", "THROB1", "THROB2", "THROB4"}},
    {"TOR", {"AMTORFEC", "GTOR", "NAVTEX", "SITORB"}},
    {"V4", {}},
    {"VOI", {}},
    {"WINMOR", {}},
    {"WSPR", {}},
};

// Words of the vocabulary that are neither an ADIF mode nor a submode.
const std::pair<const char *, const char *> kVocabulary[] = {
    {"AMTOR", "TOR"}, {"SITOR-B", "TOR"}, {"PACTOR", "PAC"}, {"PACKET", "PKT"}, {"AFSK", "RTTY"},
    {"JT2", ""},      {"EME", ""},        {"METEOR", ""},    {"SATELLITE", ""}, {"RELAIS", "FM"},
    {"MOBILE", ""},   {"QRP", ""},        {"SPREAD", ""},    {"ALE", ""},       {"CTOR", "TOR"},
};

const ModeDef *modeDef(QStringView name)
{
    // The first entry whose name matches without case, or null.
    for (const ModeDef &m : kModes)
        if (name.compare(QLatin1String(m.mode), Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

} // namespace

std::optional<qint64> parseTypedFrequency(QStringView text)
{
    QString t = text.trimmed().toString();
    int unit = 0; // 3: kHz, 6: MHz, 0: not said
    // A unit suffix in any case fixes the scale; blanks between number and unit are removed by the
    // trim below.
    if (t.endsWith(QLatin1String("mhz"), Qt::CaseInsensitive)) {
        unit = 6;
        t.chop(3);
    } else if (t.endsWith(QLatin1String("khz"), Qt::CaseInsensitive)) {
        unit = 3;
        t.chop(3);
    }
    t = t.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (unit)
        return scaled(t, unit);
    // Without a unit the text is read both as kHz and as MHz, and the reading that falls in a band
    // is kept: "14074" gives 14074000 Hz as kHz (20m) and 14074000000 Hz as MHz (no band), so kHz
    // wins.
    const std::optional<qint64> asKhz = scaled(t, 3);
    const std::optional<qint64> asMhz = scaled(t, 6);
    const bool khzInBand = asKhz && bandOfHz(*asKhz);
    const bool mhzInBand = asMhz && bandOfHz(*asMhz);
    bool ok = false;
    const double value = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // The size of the number breaks ties. From 1000 up, kHz is preferred unless only the MHz
    // reading is in a band; below 1000, or when the text is not a number, MHz is preferred the
    // same way. "14.074" gives 14074 Hz as kHz (no band) and 14074000 Hz as MHz (20m), so MHz.
    // When neither is in a band, the preferred reading is returned, or the other if the preferred
    // one failed.
    const bool big = ok && value >= 1000;
    if (big)
        return khzInBand || !mhzInBand ? (asKhz ? asKhz : asMhz) : asMhz;
    return mhzInBand || !khzInBand ? (asMhz ? asMhz : asKhz) : asKhz;
}

std::optional<QString> bandOfHz(qint64 hz)
{
    // Edges are inclusive and the first match wins; nullopt outside every band.
    for (const Edge &e : kBands)
        if (hz >= e.lowHz && hz <= e.highHz)
            return QString::fromLatin1(e.band);
    return std::nullopt;
}

QString adifModeOf(QStringView mode)
{
    QStringView base = mode.trimmed();
    // "SSB/QRP", "CW/MOBILE": the operating condition after the slash.
    if (const qsizetype slash = base.indexOf(u'/'); slash > 0)
        base = base.left(slash);
    // A mode name returns its spelling from the table, e.g. "ssb" gives "SSB".
    if (const ModeDef *m = modeDef(base))
        return QString::fromLatin1(m->mode);
    // A submode returns its parent mode: "USB" gives "SSB", "FT4" gives "MFSK".
    for (const ModeDef &m : kModes)
        for (const char *s : m.submodes)
            if (base.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
                return QString::fromLatin1(m.mode);
    // A vocabulary word returns its mapped mode, which is empty for words like "EME" or "QRP", the
    // same result as an unknown word.
    for (const auto &[word, adif] : kVocabulary)
        if (base.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(adif);
    return QString();
}

QStringList submodesOf(QStringView mode)
{
    QStringList out;
    // The mode goes through adifModeOf first, so a submode or a vocabulary word yields its
    // parent's list: "USB" gives LSB and USB, "PACTOR" gives PAC2, PAC3 and PAC4. A text without
    // an ADIF mode gives an empty list.
    if (const ModeDef *m = modeDef(adifModeOf(mode)))
        for (const char *s : m->submodes)
            out << QString::fromLatin1(s);
    return out;
}

} // namespace trafi
