// What the full and the minimal entry dialogs share: the contact, country
// and award fields with their masks and checks, the " Conserver " boxes,
// the entry mode and its 5-second UTC clock, the "Saisie" settings and the
// texts of the save and information buttons. Each dialog lays the fields out
// and handles the callsign and the saving its own way.
#pragma once

#include "dxcc/prefixes.h"
#include "entry/callbookhook.h"
#include "entry/fieldchecks.h"
#include "entry/qsoentry.h"
#include "entry/radiofeed.h"

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

class QGridLayout;

namespace trafi {

class IShell;
class TraficTable;
struct TPAYSDXCC;

class TEntryForm : public QWidget {
    Q_OBJECT
public:
    ~TEntryForm() override;

    // The clock's source of UTC now (tests set a fixed one; empty: the system's).
    static void setUtcClock(std::function<QDateTime()> clock);
    static QDateTime utcNow();

    // The text of a field as the operator sees it: a masked field's unfilled
    // positions read as blanks ("  :  " for an empty time).
    static QString fieldText(const QLineEdit *edit);

    const FieldFlags &flags() const { return m_flags; }
    bool realTime() const; // "Temps réel" selected
    bool clockRunning() const;

    // Handlers, public so that tests and the shell can drive them.
    void checkAll();             // every check, then the callsign field gets the focus
    void clockTick();            // date and time from UTC now
    void SAGroupClick(int item); // 0 "Temps réel", 1 "Temps différé"
    void RAZBtnClick();
    void InfoBtnClick();
    void PaysComboChange(const QString &country);
    // The callbook asked about the callsign typed, on leaving the field
    // (again: by the button, even when that call was asked already). The
    // answer fills the empty fields later; nothing here waits for it.
    void askCallbook(bool again);
    void takeCallbook(const CallbookInfo &info);
    // In "Temps réel": band, mode and the worked station from the radio or
    // WSJT-X, each only when the source changed it (what the operator typed
    // over stays until then).
    void followRadio(const RadioReading &r);
    // Band, mode, reports (and for the full dialog the entry mode and keep
    // options) from the program options, after the setup dialog stored them.
    virtual void takeOverDefaults();
    virtual void SaveQsoBtnClick() = 0;

protected:
    TEntryForm(IShell *shell, QWidget *parent, bool minimal);

    TraficTable *table() const;
    // Builds the fields shared by both dialogs (named, masked, filtered).
    void createFields();
    // Both dialogs place the contact fields (rows 0-4) and the country fields
    // (rows 0-3) the same way; only captions and sizes differ.
    void placeContactFields(QGridLayout *grid, QWidget *box, const QString &infoCaption);
    void placeCountryFields(QGridLayout *grid, QWidget *box, const QString &locatorCaption);
    // "Saisie" settings into the program options (stops at the first unreadable
    // value; returns false then), then the fields from the options.
    bool readSettings();
    void applyDefaults(bool entryMode);
    // Options from the fields, then written back; a failure is shown.
    void writeSettings();

    // The checks of one field, each followed by the button update.
    void callsignCheck(bool valid);
    void timeCheck();
    void reportChecks();
    void bandModeChecks();
    void updateButton();
    // The dialog's own part of the button update (status bar, pictures).
    virtual void showValidity(const SaveButtonState &state);
    // Typed-prefix matching of the callsign field into the four country fields.
    TypedPrefixResult matchCountry(const QString &text);
    void setCountryFields(const CountryFields &f);
    // What the fields say about the QSO being saved.
    QsoEntry collectEntry() const;
    // The record a saved QSO becomes; a logbook with the 9.7 fields also gets
    // the frequency of the radio followed, when its band is the QSO's.
    QVariantList savedValues(const QsoEntry &q) const;
    // After a save: the fields emptied, date, time and reports unless kept.
    void resetAfterSave();
    // Frequency and submode before a save: false (with the message shown) when
    // the frequency typed is not one; in a 9.6a logbook they need its
    // conversion, asked once (declined: the QSO is saved without them).
    bool radioFieldsReady(QsoEntry &q);
    // The save both dialogs share: the checks (a refusal shows its message
    // under warningTitle), then the append. A failed append beeps and leaves
    // every field as typed; the dialog says so in its own way.
    enum class SaveResult { Refused, Failed, Saved };
    SaveResult appendEntry(QsoEntry &q, const QString &warningTitle);
    // The frequency typed: its band chosen, its colour saying whether it reads.
    void FrequenceEditChange(const QString &text);
    // The submodes of the mode chosen.
    void fillSubmodes();
    // Sends the record count to the main window.
    void sendRecordCount() const;
    // Distance and bearing from the station to the QSO's locator when it
    // reads as one, otherwise to the country last matched; nothing when
    // neither. A failure beeps and shows "Erreur".
    void distanceToCountry(const TPAYSDXCC &country);
    void showDistance();
    virtual void setDistanceTexts(const QString &distance, const QString &bearing) = 0;
    // byNumero and the last record, as after an empty or short callsign.
    void backToLastRecord();

    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

    IShell *m_shell;
    const bool m_minimal;
    FieldFlags m_flags;
    bool m_shownOnce = false;
    bool m_readError = false;
    CountryFields m_country;

    QLineEdit *IndicEdit = nullptr;
    QDateEdit *DatePicker = nullptr;
    QLineEdit *HeureEdit = nullptr;
    QLineEdit *RSTLuiEdit = nullptr;
    QLineEdit *RSTMoiEdit = nullptr;
    QComboBox *FreqCombo = nullptr;
    QComboBox *ModeCombo = nullptr;
    QLineEdit *FrequenceEdit = nullptr;   // MHz or kHz, optional
    QComboBox *SousModeCombo = nullptr;   // ADIF submodes of the mode
    QPlainTextEdit *ManagerMemo = nullptr;
    QToolButton *RAZBtn = nullptr;
    QToolButton *InfoBtn = nullptr;
    QToolButton *ContextBtn = nullptr;
    QToolButton *CallbookBtn = nullptr;   // "Rechercher" beside the callsign
    QLabel *CallbookLbl = nullptr;        // user marks, photo link, callbook status
    QComboBox *PaysCombo = nullptr;
    QLineEdit *CQZoneEdit = nullptr;
    QLineEdit *ITUZoneEdit = nullptr;
    QLineEdit *WACZoneEdit = nullptr;
    QLineEdit *LOCEdit = nullptr;
    QLineEdit *IOTAEdit = nullptr;
    QLineEdit *DIFMEdit = nullptr;
    QLineEdit *WASDDFMEdit = nullptr;
    QGroupBox *ConsGroup = nullptr;
    QCheckBox *ConsDateCheckBox = nullptr;
    QCheckBox *ConsHeureCheckBox = nullptr;
    QCheckBox *ConsRepCheckBox = nullptr;
    QGroupBox *SAGroup = nullptr;
    QRadioButton *RealTimeRadio = nullptr;
    QRadioButton *DeferredRadio = nullptr;
    QPushButton *SaveQsoBtn = nullptr;
    QTimer *Horloge = nullptr;
    QIcon m_readyIcon, m_notReadyIcon;

    // The callsign check of both dialogs at each change of the callsign
    // field; the dialogs add their worked-before and country parts below.
    virtual void IndicEditChange(const QString &text);
    // The field emptied (before the country and reference fields are cleared).
    virtual void callsignEmptied() {}
    // What the dialog shows of earlier QSOs, cleared or searched (3 characters
    // or more).
    virtual void clearWorkedBefore() = 0;
    virtual void showWorkedBefore(const QString &text) = 0;
    // A valid callsign text after its checks (any length).
    virtual void callsignMatched(const QString &text) = 0;

private:
    void clearReferenceFields();
    void onManagerChanged();
    bool m_inSetRealTime = false;
    QString m_distFlat, m_distFlon; // the country last matched
    QHash<QString, RadioReading> m_followed; // per source
    QString m_callbookAsked; // the callsign whose answer is awaited or shown
};

// Texts of the entry dialogs that both show.
inline const QString kSaisieCaption = QStringLiteral("Saisie des QSO");
// The caption over the information field, the same in both dialogs.
inline const QString kInfoCaption = QStringLiteral("Informations (prénom, QTH, manager, etc.)");

} // namespace trafi
