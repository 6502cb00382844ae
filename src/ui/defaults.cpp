/*
 * Keeps the single program-options record, created on first use. It fills the record from the
 * "Saisie", "Impression" and "Divers" sections, with fallbacks equal to the struct's initial
 * values. Reads go in a fixed order, and any unreadable value throws SettingsError out of the
 * reader.
 */
#include "ui/defaults.h"
#include "ui/settings.h"

#include <cmath>

namespace trafi {

TDefaultData &DefaultData()
{
    static TDefaultData d;
    return d;
}

void ReadLabelSizes(const Settings &s, TDefaultData &d)
{
    const QString imp = QStringLiteral("Impression");
    // With the personal model off, the label sizes keep whatever they held before.
    if (!d.PRS)
        return;
    // Reads the value as text so that decimals parse, trimming surrounding blanks. Text that is
    // not a number, or that parses to infinity or NaN, throws with the key's name.
    auto decimal = [&](const char *key, const char *def) {
        bool ok = false;
        const double v = s.readString(imp, QLatin1String(key), QLatin1String(def)).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            throw SettingsError(SettingsError::Read, QLatin1String(key));
        return v;
    };
    d.labelHeight = decimal("Hauteur", "37");
    d.PMGH = decimal("MargeHaute", "0");
    d.PMGG = decimal("MargeGauche", "0");
    d.PESP = decimal("Espace", "0");
    // The column count must fit the unsigned 16-bit field: 3 passes, while -1 or 70000 throw
    // instead of wrapping.
    const int cols = s.readInteger(imp, QStringLiteral("Colonnes"), 3);
    if (cols < 0 || cols > 65535)
        throw SettingsError(SettingsError::Read, QStringLiteral("Colonnes"));
    d.PCOL = quint16(cols);
}

void ReadDefaultData(const Settings &s, TDefaultData &d)
{
    const QString saisie = QStringLiteral("Saisie"), imp = QStringLiteral("Impression"),
                  divers = QStringLiteral("Divers");
    d.band = s.readString(saisie, QStringLiteral("Bande"), QStringLiteral("20m"));
    d.mode = s.readString(saisie, QStringLiteral("Mode"), QStringLiteral("CW"));
    d.RSL = s.readString(saisie, QStringLiteral("RstLui"), QStringLiteral("599"));
    d.RSM = s.readString(saisie, QStringLiteral("RstMoi"), QStringLiteral("599"));
    d.DIR = s.readString(saisie, QStringLiteral("SaveDir"), QStringLiteral("C:\\Windows\\Temp"));
    d.PHR1 = s.readString(imp, QStringLiteral("Phr1"), QStringLiteral("73's and good Dx"));
    d.PHR2 = s.readString(imp, QStringLiteral("Phr2"), QStringLiteral("Hope Cuagn soon"));
    d.PHR3 = s.readString(imp, QStringLiteral("Phr3"), QStringLiteral("Pse Qsl via bureau"));
    d.TPR = s.readBool(saisie, QStringLiteral("TempsReel"), true);
    d.keepDate = s.readBool(saisie, QStringLiteral("KeepDate"), true);
    d.KPH = s.readBool(saisie, QStringLiteral("KeepHour"), true);
    d.KPR = s.readBool(saisie, QStringLiteral("KeepRep"), true);
    d.SSV = s.readBool(saisie, QStringLiteral("SecSave"), true);
    d.CNS = s.readBool(divers, QStringLiteral("Conseils"), true);
    d.PRS = s.readBool(imp, QStringLiteral("Perso"), true);
    d.LCT = s.readBool(saisie, QStringLiteral("Locator"), false);
    d.SND = s.readBool(saisie, QStringLiteral("SoundOn"), false);
    d.AUT = s.readBool(divers, QStringLiteral("AutoSave"), false);
    d.LBLMOD = s.readInteger(imp, QStringLiteral("Modele"), 3422);
    // ReadLabelSizes consults d.PRS, so the "Perso" read must stay above this call.
    ReadLabelSizes(s, d);
    // Read last, so an error in the label sizes leaves SPA at its previous value.
    d.SPA = s.readSmallInt(divers, QStringLiteral("SaveInterval"), 10);
}

} // namespace trafi
