/*
 * Holds the validity rules of the QSO entry fields and the texts built from their results.
 * checkAllFields runs one check per field into a FieldFlags. From those flags, saveButtonState
 * gathers the save button's enabled state, its hint, the status message, the icon index and the
 * information button's hint. Failure texts come from listFailures, which walks two tables indexed
 * by field: short names for the button hint and full reasons for the information text. For data
 * modes, the reasons' report line is swapped for the dB rule. Date and time checks read digits at
 * fixed positions and do not look at the separators.
 */
#include "entry/fieldchecks.h"

#include "dxcc/prefixes.h"
#include "logbook/modeclass.h"

namespace trafi {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool inRange(QChar c, char16_t lo, char16_t hi) { return c.unicode() >= lo && c.unicode() <= hi; }
int twoDigits(QChar a, QChar b) { return (a.unicode() - u'0') * 10 + (b.unicode() - u'0'); }

// Both tables are indexed by CheckedField number, so their entry order must follow that enum;
// otherwise a failure would show another field's text.
const char16_t *const kShortNames[kQsoFieldCount]
    = {u"- l'indicatif", u"- la date du QSO",           u"- l'heure du QSO",   u"- le RST donné",
       u"- le RST reçu", u"- la bande ou la fréquence", u"- le mode de trafic"};

const char16_t *const kReasons[kQsoFieldCount]
    = {u"- L'indicatif est trop court ou le champ est vide.\r\n"
       u"- Il contient peut-être des caractères non autorisés.",
       u"- La date n'est pas correcte ou le champ est vide.\r\n"
       u"- Le format accepté est JJ/MM/AAAA.",
       u"- L'heure n'est pas correcte ou le champ est vide.\r\n"
       u"- Le format accepté est HH:MM.",
       u"- Le RST donné n'est pas correct ou le champ est vide.\r\n"
       u"- Vérifiez qu'il est du format 59 ou 599.\r\n"
       u"- Assurez vous qu'il n'y ait pas d'espaces.",
       u"- Le RST reçu n'est pas correct ou le champ est vide.\r\n"
       u"- Vérifiez qu'il est du format 59 ou 599.\r\n"
       u"- Assurez vous qu'il n'y ait pas d'espaces.",
       u"- La bande ou la fréquence ne sont pas corrects ou le champ est vide.",
       u"- Le mode de trafic n'est pas correct ou le champ est vide."};

// What a report of a data mode may be, named after the mode typed.
QString dataReportLine(QStringView mode)
{
    return QStringLiteral("- En %1, il est en dB, de -50 à +50 (par exemple -10 ou +05), ou du format 599.")
        .arg(mode.trimmed().toString().toUpper());
}

// For each failed flag, in field order, appends a CRLF and that field's part. If every flag is
// valid, text comes back unchanged.
QString listFailures(const FieldFlags &flags, QString text, const char16_t *const *parts, QStringView mode = {})
{
    for (int i = 0; i < kQsoFieldCount; ++i) {
        if (flags.flag[i])
            continue;
        text += QStringLiteral("\r\n");
        QString part = QString::fromUtf16(parts[i]);
        // The replacement only matches the exact sentence found in kReasons. The short names do
        // not contain it, so they never change.
        if ((i == int(CheckedField::RstGiven) || i == int(CheckedField::RstReceived)) && isDataMode(mode))
            part.replace(QStringLiteral("- Vérifiez qu'il est du format 59 ou 599."), dataReportLine(mode));
        text += part;
    }
    return text;
}

} // namespace

// "F5" fails on length; a three-character callsign passes if hasOnlyCallsignCharacters accepts
// every character.
bool checkCallsign(QStringView callsign)
{
    if (callsign.isEmpty() || !hasOnlyCallsignCharacters(callsign))
        return false;
    return callsign.size() >= 3;
}

bool checkDateText(QStringView t)
{
    // Only positions 0-1 (day), 3-4 (month) and 6-7 (the first two year digits) are read. Example:
    // "05/13/2024" fails because month 13 is above 12.
    if (t.size() < 8)
        return false;
    if (!inRange(t[0], u'0', u'3') || !isDigit(t[1]))
        return false;
    const int day = twoDigits(t[0], t[1]);
    if (day < 1 || day > 31)
        return false;
    if (!inRange(t[3], u'0', u'1') || !isDigit(t[4]))
        return false;
    const int month = twoDigits(t[3], t[4]);
    if (month < 1 || month > 12)
        return false;
    return isDigit(t[6]) && isDigit(t[7]);
}

// An invalid QDate formats as an empty string, which then fails the length test.
bool checkDate(const QDate &date) { return checkDateText(date.toString(QStringLiteral("dd/MM/yyyy"))); }

std::optional<bool> checkTime(QStringView t)
{
    // Empty gives nullopt, which is different from a wrong time. A blank masked field reads "  :
    // " and returns false, not nullopt.
    if (t.isEmpty())
        return std::nullopt;
    if (t.size() < 5)
        return false;
    if (!inRange(t[0], u'0', u'2') || !isDigit(t[1]) || !inRange(t[3], u'0', u'5') || !isDigit(t[4]))
        return false;
    // "23:59" passes. "24:00" passes the first-digit range but fails the test that the hour is
    // below 24.
    return twoDigits(t[0], t[1]) < 24 && twoDigits(t[3], t[4]) < 60;
}

bool checkReport(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.size() < 2)
        return false;
    // Only the first two characters are checked after trimming, so "59" and "599" pass while "-10"
    // fails here.
    return inRange(t[0], u'1', u'5') && inRange(t[1], u'1', u'9');
}

bool checkDbReport(QStringView text)
{
    const QStringView t = text.trimmed();
    // One leading sign is allowed, followed by one or two digits. "+03" gives 2 digits and the
    // value 3, so it passes; "-100" has 3 digits and fails.
    const qsizetype digits = t.size() - ((t.startsWith(u'-') || t.startsWith(u'+')) ? 1 : 0);
    if (digits < 1 || digits > 2)
        return false;
    for (qsizetype i = t.size() - digits; i < t.size(); ++i)
        if (!isDigit(t[i]))
            return false;
    const int value = t.toInt();
    return value >= -50 && value <= 50;
}

bool checkReport(QStringView text, QStringView mode, QStringView submode)
{
    return checkReport(text) || (isDataMode(mode, submode) && checkDbReport(text));
}

bool checkBand(QStringView text) { return !text.isEmpty(); }
bool checkMode(QStringView text) { return !text.isEmpty(); }

FieldFlags checkAllFields(const QsoFieldTexts &t)
{
    FieldFlags f;
    f[CheckedField::Callsign] = checkCallsign(t.callsign);
    f[CheckedField::RstGiven] = checkReport(t.rstGiven, t.mode, t.submode);
    f[CheckedField::RstReceived] = checkReport(t.rstReceived, t.mode, t.submode);
    f[CheckedField::Date] = checkDate(t.date);
    // An empty time counts as invalid for saving.
    f[CheckedField::Time] = checkTime(t.time).value_or(false);
    f[CheckedField::Band] = checkBand(t.band);
    f[CheckedField::Mode] = checkMode(t.mode);
    return f;
}

SaveButtonState saveButtonState(const FieldFlags &flags)
{
    // The order of the brace list must follow the member order of SaveButtonState.
    return {flags.allValid(), saveButtonHint(flags), statusMessage(flags), statusIcon(flags), infoButtonHint(flags)};
}

QString saveButtonHint(const FieldFlags &flags)
{
    if (flags.allValid())
        return QStringLiteral("Enregistrement de ce QSO\r\ndans le carnet de trafic.");
    return listFailures(flags,
                        QStringLiteral("Enregistrement impossible pour l'instant!\r\nVérifiez les champs suivants :"),
                        kShortNames);
}

QString statusMessage(const FieldFlags &flags)
{
    return flags.allValid() ? QStringLiteral("D'accord pour saisir ce QSO !")
                            : QStringLiteral("Certains champs ne sont pas correctement renseignés !");
}

// Icon index 1 means every field is valid; 0 means at least one field is not.
int statusIcon(const FieldFlags &flags) { return flags.allValid() ? 1 : 0; }

QString infoButtonHint(const FieldFlags &flags)
{
    return flags.allValid() ? QStringLiteral("Pas de problème pour saisir ce QSO")
                            : QStringLiteral("Cliquez pour plus d'information");
}

QString informationTitle() { return QStringLiteral("Information sur la saisie"); }

QString informationText(const FieldFlags &flags, QStringView mode)
{
    if (flags.allValid())
        return QStringLiteral("Vous pouvez saisir ce QSO...\r\nToutes les données semblent correctes.");
    return listFailures(flags, QStringLiteral("L'enregistrement est impossible pour les raisons suivantes :"),
                        kReasons, mode);
}

QString saveButtonCaption() { return QStringLiteral("Saisir ce QSO"); }

} // namespace trafi
