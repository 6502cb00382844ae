// The seven checks that decide whether an entry dialog may save its QSO, and the
// texts that tell the operator what is still wrong.
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace trafi {

// In the order the texts list them.
enum class CheckedField { Callsign, Date, Time, RstGiven, RstReceived, Band, Mode };
inline constexpr int kQsoFieldCount = 7;

// One flag per checked field; one set serves whichever entry dialog is open.
struct FieldFlags {
    bool flag[kQsoFieldCount] = {};
    bool &operator[](CheckedField f) { return flag[int(f)]; }
    bool operator[](CheckedField f) const { return flag[int(f)]; }
    bool allValid() const
    {
        for (bool b : flag)
            if (!b)
                return false;
        return true;
    }
};

// Callsign: at least 3 characters, only "/", "0"-"9", "A"-"Z" and "Ø".
bool checkCallsign(QStringView callsign);
// Date as the dialog formats it, "dd/MM/yyyy": day 1-31, month 1-12, two year digits
// in positions 7 and 8 (the separators and the last two digits are not examined).
bool checkDateText(QStringView text);
bool checkDate(const QDate &date);
// Time "HH:MM" (position 3 not examined): nullopt for the empty text, which leaves the
// flag as it was; otherwise whether hours < 24 and minutes < 60.
std::optional<bool> checkTime(QStringView text);
// Report given or received, blanks around it removed: readability 1-5 then strength 1-9.
bool checkReport(QStringView text);
// A report in dB as the digital modes give it: "-10", "+05", "-3", from -50 to +50.
bool checkDbReport(QStringView text);
// The report for the QSO's mode: the RST form always, a report in dB too for
// a data mode (FT8, PSK31, RTTY...).
bool checkReport(QStringView text, QStringView mode, QStringView submode = {});
// Band and mode: any text but the empty one.
bool checkBand(QStringView text);
bool checkMode(QStringView text);

// What an entry dialog shows when it opens: every field checked afresh.
struct QsoFieldTexts {
    QString callsign;
    QString rstGiven;
    QString rstReceived;
    QDate date;
    QString time;
    QString band;
    QString mode;
    QString submode;
};
// Unlike a change of the time field, an empty time here clears its flag, so nothing
// left from an earlier dialog decides the state of a new one.
FieldFlags checkAllFields(const QsoFieldTexts &texts);

// Everything the button update refreshes.
struct SaveButtonState {
    bool enabled = false;
    QString saveHint;
    QString status;
    int statusIcon = 0;
    QString infoHint;
};
SaveButtonState saveButtonState(const FieldFlags &flags);

// Hint of the save button "Saisir ce QSO".
QString saveButtonHint(const FieldFlags &flags);
// Status bar message and its icon (1 when all is well, 0 otherwise).
QString statusMessage(const FieldFlags &flags);
int statusIcon(const FieldFlags &flags);
// Hint of the information button.
QString infoButtonHint(const FieldFlags &flags);
// Message box shown by the information button: title and text.
QString informationTitle();
// With the mode of the QSO, a refused report says what this mode expects.
QString informationText(const FieldFlags &flags, QStringView mode = {});
// The save button's caption.
QString saveButtonCaption();

} // namespace trafi
