/*
 * Turns a free mode text into an upper-case ADIF base mode, and that base into one of five
 * families. baseOf trims and upper-cases the text, then tries it as an ADIF mode, then its ADIF
 * parent, then the table of local words, in that order. baseMode asks the submode only when the
 * mode gives nothing. modeFamily and isDataMode both rest on baseMode.
 */
#include "logbook/modeclass.h"

#include "logbook/adifvalues.h"

namespace trafi {

namespace {

// Words ADIF does not list that logbooks hold: the vocabulary's variants of a
// mode, and names other programs wrote. Those with no ADIF mode are data modes.
struct OwnWord {
    // Compared with the trimmed, upper-cased text, so every entry is written in upper case; base
    // is the mode the word stands for.
    const char *text;
    const char *base;
};
constexpr OwnWord kOwnWords[] = {
    {"CW/MOBILE", "CW"},  {"CW/QRP", "CW"},      {"CW/QRP/P", "CW"},    {"SSB/MOBILE", "SSB"},
    {"SSB/QRP", "SSB"},   {"SSB/QRP/P", "SSB"},  {"FM/MOBILE", "FM"},   {"FM/QRP", "FM"},
    {"FM/RELAIS", "FM"},  {"PACKET", "PKT"},     {"PACTOR", "PAC"},     {"AMTOR", "TOR"},
    {"SITOR-B", "TOR"},   {"TTY", "RTTY"},       {"THROB", "THRB"},     {"AFSK", "AFSK"},
    {"ALE", "ALE"},       {"CTOR", "CTOR"},      {"JT2", "JT2"},        {"DRM", "DRM"},
    {"DIGI", "DIGI"},     {"DATA", "DATA"},
};

QString baseOf(QStringView text)
{
    const QString m = text.trimmed().toString().toUpper();
    if (m.isEmpty())
        return {};
    if (isAdifMode(m))
        return m;
    const QString parent = adifParentMode(m);
    if (!parent.isEmpty())
        return parent;
    // The table is reached only when both ADIF checks fail. For example, " ssb/mobile " becomes
    // "SSB/MOBILE" and, when no ADIF look-up knows it, the table gives "SSB".
    for (const OwnWord &w : kOwnWords)
        if (m == QLatin1StringView(w.text))
            return QString::fromLatin1(w.base);
    // "QRP", "EME", "SATELLITE", "MOBILE"...: how, not which mode.
    return {};
}

} // namespace

QString baseMode(QStringView mode, QStringView submode)
{
    QString base = baseOf(mode);
    if (base.isEmpty())
        base = baseOf(submode);
    return base;
}

ModeFamily modeFamily(QStringView mode, QStringView submode)
{
    const QString base = baseMode(mode, submode);
    if (base.isEmpty())
        return ModeFamily::None;
    if (base == u"CW")
        return ModeFamily::Cw;
    if (base == u"SSB" || base == u"AM" || base == u"FM" || base == u"DIGITALVOICE" || base == u"VOI")
        return ModeFamily::Phone;
    if (base == u"SSTV" || base == u"ATV" || base == u"FAX")
        return ModeFamily::Image;
    // Every base not named above falls here, including the table's own data words such as "PKT",
    // "ALE" or "DIGI".
    return ModeFamily::Data;
}

QString modeFamilyWord(ModeFamily family)
{
    switch (family) {
    case ModeFamily::Cw: return QStringLiteral("CW");
    case ModeFamily::Phone: return QStringLiteral("PHONE");
    case ModeFamily::Data: return QStringLiteral("DATA");
    case ModeFamily::Image: return QStringLiteral("IMAGE");
    case ModeFamily::None: break;
    }
    return {};
}

bool isDataMode(QStringView mode, QStringView submode) { return modeFamily(mode, submode) == ModeFamily::Data; }

} // namespace trafi
