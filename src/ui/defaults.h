#pragma once
// The program options of the setup dialog (bands, modes, reports, entry
// and save choices, label sizes), read once from the settings.
#include <QString>
#include <QtGlobal>

namespace trafi {

class Settings;

struct TDefaultData {
    QString band = QStringLiteral("20m"); // "Saisie"/"Bande": the entry dialogs' first band
    QString mode = QStringLiteral("CW");  // "Saisie"/"Mode": and their first mode
    QString RSL = QStringLiteral("599");
    QString RSM = QStringLiteral("599");
    QString DIR = QStringLiteral("C:\\Windows\\Temp");
    QString PHR1 = QStringLiteral("73's and good Dx");
    QString PHR2 = QStringLiteral("Hope Cuagn soon");
    QString PHR3 = QStringLiteral("Pse Qsl via bureau");
    bool TPR = true;
    bool keepDate = true; // "Saisie"/"KeepDate": the date kept after a save
    bool KPH = true;
    bool KPR = true;
    bool SSV = true;
    bool CNS = true;
    bool PRS = true;
    bool LCT = false;
    bool SND = false;
    bool AUT = false;
    int LBLMOD = 3422;
    double labelHeight = 37; // "Impression"/"Hauteur": the personal label model's height
    double PMGH = 0, PMGG = 0, PESP = 0;
    quint16 PCOL = 3;
    qint16 SPA = 10;
};

// The one record of program options.
TDefaultData &DefaultData();
// Reads every field from the settings; stops at the first unreadable value
// (SettingsError) leaving the fields read before it.
void ReadDefaultData(const Settings &s, TDefaultData &d);
// The label sizes of the personal model (height, margins, spacing, columns),
// read only when "Perso" (d.PRS) is on; a value that is no finite number is
// unreadable (SettingsError).
void ReadLabelSizes(const Settings &s, TDefaultData &d);

} // namespace trafi
