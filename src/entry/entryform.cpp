/*
 * The QSO entry form: it builds its fields, checks each one as it is typed into m_flags, and those
 * flags decide whether the save button is enabled. Typing a callsign fills the country, zone and
 * worked-before information from the prefix, and may ask the callbook, whose later answer fills
 * only fields still empty. In real-time mode a 5-second timer keeps the date and time current, and
 * radio readings set band, mode and call. appendEntry validates and appends the record to the
 * logbook table. Defaults are shared through DefaultData and persisted under the "Saisie" settings
 * section, read by readSettings and written when the form closes.
 */
#include "entry/entryform.h"

#include "dxcc/dxcclist.h"
#include "dxcc/prefixes.h"
#include "geo/locator.h"
#include "geo/maplink.h"
#include "entry/radiofields.h"
#include "entry/references.h"
#include "entry/vocabulary.h"
#include "ui/zerokeyfilter.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsoextra.h"
#include "logbook/qsologged.h"
#include "logbook/qsorecord.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/mainmessage.h"
#include "ui/defaults.h"
#include "ui/shellregistry.h"
#include "ui/shellstate.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace trafi {

namespace {

// Settings section holding every key that readSettings reads and writeSettings writes; both must
// use the same names for a value to survive a restart.
const QString kSaisie = QStringLiteral("Saisie");
// Character limit of the manager memo. onManagerChanged enforces it on typing, and takeCallbook
// passes it as maxInfo so callbook text is cut to the same size.
constexpr int kManagerLength = 75;

// Clock shared by every form, set through setUtcClock. While it is empty, utcNow falls back to the
// system's UTC time.
std::function<QDateTime()> &clockSource()
{
    static std::function<QDateTime()> clock;
    return clock;
}

// Upper case as the operator types, without a second change signal.
class UpperValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Upper-cases in place and always answers Acceptable, so it never blocks a character. The
    // upper-cased text is what the single textChanged signal carries.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// Hints keep the program's line breaks; tool tips want plain ones.
QString tip(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

} // namespace

// createFields must run before the connections below, since it creates LOCEdit and the other
// widgets they use. The clock is created stopped; SAGroupClick(0) starts it in real-time mode.
TEntryForm::TEntryForm(IShell *shell, QWidget *parent, bool minimal)
    : QWidget(parent),
      m_shell(shell),
      m_minimal(minimal)
{
    // Closing the form deletes it, after closeEvent has written the settings.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kSaisieCaption);
    m_readyIcon = style()->standardIcon(QStyle::SP_DialogApplyButton);
    m_notReadyIcon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    createFields();
    Horloge = new QTimer(this);
    Horloge->setObjectName(QStringLiteral("Horloge"));
    // The time field shows only hours and minutes, so a 5-second tick keeps the displayed minute
    // at most 5 seconds late.
    Horloge->setInterval(5000);
    connect(Horloge, &QTimer::timeout, this, &TEntryForm::clockTick);
    connect(MainMessenger::instance(), &MainMessenger::defaultsChanged, this, &TEntryForm::takeOverDefaults);
    connect(RadioFeed::instance(), &RadioFeed::reading, this, &TEntryForm::followRadio);
    // The QSO's own locator places the station better than its country.
    connect(LOCEdit, &QLineEdit::textChanged, this, &TEntryForm::showDistance);
    // Where the radio is now, once the dialog has its settings.
    QTimer::singleShot(0, this, [this] { followRadio(RadioFeed::instance()->last()); });
}

TEntryForm::~TEntryForm() = default;

void TEntryForm::setUtcClock(std::function<QDateTime()> clock) { clockSource() = std::move(clock); }

// Whatever the injected clock returns is converted to UTC, so a clock giving local time still
// fills the form in UTC.
QDateTime TEntryForm::utcNow() { return clockSource() ? clockSource()().toUTC() : QDateTime::currentDateTimeUtc(); }

// With an input mask, reads displayText and turns the mask's blank character back into spaces,
// keeping every position. Example: HeureEdit with mask "09:99;_" showing "1_:__" gives "1 :  ",
// which the time and report checks can examine column by column. Without a mask, it returns text()
// unchanged.
QString TEntryForm::fieldText(const QLineEdit *edit)
{
    const QString mask = edit->inputMask();
    if (mask.isEmpty())
        return edit->text();
    const int semi = mask.lastIndexOf(u';');
    // The blank character is the one after the mask's last ';'; a mask without one uses a space.
    const QChar blank = semi >= 0 && semi + 1 < mask.size() ? mask[semi + 1] : QChar(u' ');
    QString t = edit->displayText();
    t.replace(blank, u' ');
    return t;
}

// Null when no data module exists; callers also check Active() before using the table.
TraficTable *TEntryForm::table() const
{
    TDM *dm = TDM::instance();
    return dm ? dm->Table() : nullptr;
}

void TEntryForm::createFields()
{
    // Creates a named line edit; maxLength 0 keeps Qt's default length, and an empty mask sets no
    // mask.
    auto line = [this](const char *name, int maxLength, const QString &mask = {}) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        if (!mask.isEmpty())
            e->setInputMask(mask);
        return e;
    };
    IndicEdit = line("IndicEdit", 12);
    IndicEdit->setValidator(new UpperValidator(IndicEdit));
    ZeroKeyFilter::install(IndicEdit);

    DatePicker = new QDateEdit(this);
    DatePicker->setObjectName(QStringLiteral("DatePicker"));
    DatePicker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DatePicker->setCalendarPopup(true);
    // Starts at kDeferredDate, the same date that deferred mode and resetAfterSave put back.
    DatePicker->setDate(kDeferredDate);

    // Hours, colon, minutes; blanks show as "_".
    HeureEdit = line("HeureEdit", 0, QStringLiteral("09:99;_"));
    // Three characters, as the column holds: "599", or a report in dB with
    // its sign ("-10", "+05") for the digital modes.
    RSTLuiEdit = line("RSTLuiEdit", 3);
    // Together with maxLength 3, the validator allows an optional sign and at most three
    // characters in all, such as "599", "-10" or "+05".
    RSTMoiEdit = line("RSTMoiEdit", 3);
    for (QLineEdit *e : {RSTLuiEdit, RSTMoiEdit})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+]?[0-9]{0,3}")), e));

    // Editable combos with NoInsert, so a typed value never adds itself to the list. Enter is
    // consumed by eventFilter anyway.
    auto combo = [this](const char *name, const QStringList &items) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->addItems(items);
        c->setMaxVisibleItems(20);
        return c;
    };
    FreqCombo = combo("FreqCombo", bandList());
    ModeCombo = combo("ModeCombo", modeList());
    PaysCombo = combo("PaysCombo", dxccList().countryNames());
    PaysCombo->setToolTip(QStringLiteral("Liste du Dxcc"));
    // Empty until applyDefaults sets band and mode, so no list entry shows as chosen before then.
    for (QComboBox *c : {FreqCombo, ModeCombo, PaysCombo})
        c->setEditText(QString());

    // Optional: the band follows a frequency typed in MHz or kHz.
    FrequenceEdit = line("FrequenceEdit", 16);
    FrequenceEdit->setToolTip(tip(QStringLiteral(
        "Fréquence du QSO (facultative), en MHz (14.074)\r\nou en kHz (14074) : la bande suit")));
    // Not editable: the operator can only pick a submode from the list that fillSubmodes builds
    // for the current mode.
    SousModeCombo = new QComboBox(this);
    SousModeCombo->setObjectName(QStringLiteral("SousModeCombo"));
    SousModeCombo->setToolTip(QStringLiteral("Sous-mode ADIF du mode choisi (facultatif)"));
    SousModeCombo->setMaxVisibleItems(20);

    ManagerMemo = new QPlainTextEdit(this);
    ManagerMemo->setObjectName(QStringLiteral("ManagerMemo"));
    ManagerMemo->setTabChangesFocus(true);
    ZeroKeyFilter::install(ManagerMemo);
    connect(ManagerMemo, &QPlainTextEdit::textChanged, this, &TEntryForm::onManagerChanged);

    auto button = [this](const char *name, QStyle::StandardPixmap icon, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip(hint));
        b->setAutoRaise(false);
        return b;
    };
    RAZBtn = button("RAZBtn", QStyle::SP_DialogResetButton, QStringLiteral("Effacer tous les champs de ce QSO"));
    // Disabled until IndicEditChange sees a callsign, since clearing an empty form has nothing to
    // do.
    RAZBtn->setEnabled(false);
    InfoBtn
        = button("InfoBtn", QStyle::SP_MessageBoxWarning, QStringLiteral("Informations sur \r\nla saisie en cours"));
    ContextBtn = button("ContextBtn", QStyle::SP_TitleBarContextHelpButton, QStringLiteral("Aide contextuelle"));
    CallbookBtn = button("CallbookBtn", QStyle::SP_FileDialogContentsView,
                         QStringLiteral("Rechercher l'indicatif dans l'annuaire en ligne\r\n(QRZ.com ou HamQTH, "
                                        "choisi dans Options, page Annuaire)"));
    CallbookBtn->setText(QStringLiteral("Rechercher"));
    // Uses the theme's find icon when one exists, otherwise the standard icon set by button().
    CallbookBtn->setIcon(QIcon::fromTheme(QStringLiteral("edit-find"), CallbookBtn->icon()));
    // The button never takes focus, so clicking it leaves the callsign field focused. Only
    // askCallbook(true) then runs, without a second look-up from editingFinished.
    CallbookBtn->setFocusPolicy(Qt::NoFocus);
    CallbookLbl = new QLabel(this);
    CallbookLbl->setObjectName(QStringLiteral("CallbookLbl"));
    CallbookLbl->setTextFormat(Qt::RichText);
    // Lets the Photo link built by CallbookMarks open in the system browser.
    CallbookLbl->setOpenExternalLinks(true);
    CallbookLbl->setTextInteractionFlags(Qt::TextBrowserInteraction);

    // Two optional digits with spaces as blanks; fieldText(...).trimmed() reads them as "5" or
    // "14".
    CQZoneEdit = line("CQZoneEdit", 0, QStringLiteral("99; "));
    ITUZoneEdit = line("ITUZoneEdit", 0, QStringLiteral("99; "));
    WACZoneEdit = line("WACZoneEdit", 2);
    WACZoneEdit->setValidator(new UpperValidator(WACZoneEdit));
    LOCEdit = line("LOCEdit", 6);
    // Free text: the reference is read on saving however it was typed.
    IOTAEdit = line("IOTAEdit", 8);
    IOTAEdit->setValidator(new UpperValidator(IOTAEdit));
    IOTAEdit->setToolTip(QStringLiteral("Référence IOTA : EU-005, EU005 ou EU 5"));
    ZeroKeyFilter::install(IOTAEdit);
    // Two letters, a fixed dash, three characters, in upper case.
    const QString reference = QStringLiteral(">AA-XXX; ");
    // The minimal form uses a masked reference that collectEntry reads back through
    // maskedReference. The full form takes five free characters.
    if (m_minimal) {
        DIFMEdit = line("DIFMEdit", 0, reference);
        ZeroKeyFilter::install(DIFMEdit);
    } else {
        DIFMEdit = line("DIFMEdit", 5);
    }
    WASDDFMEdit = line("WASDDFMEdit", 2);

    ConsGroup = new QGroupBox(QStringLiteral(" Conserver "), this);
    ConsGroup->setObjectName(QStringLiteral("ConsGroup"));
    ConsGroup->setToolTip(tip(QStringLiteral("Pour conserver la date, l'heure \r\nou les reports de QSO en QSO")));
    // A ticked box writes straight into the shared DefaultData member named by the pointer.
    // clicked fires only on user action, so setChecked in applyDefaults does not write back.
    auto box = [this](const char *name, const QString &caption, bool TDefaultData::*option) {
        auto *b = new QCheckBox(caption, ConsGroup);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QCheckBox::clicked, this, [option](bool on) { DefaultData().*option = on; });
        return b;
    };
    ConsDateCheckBox = box("ConsDateCheckBox", QStringLiteral("La date"), &TDefaultData::keepDate);
    ConsHeureCheckBox = box("ConsHeureCheckBox", QStringLiteral("L'heure"), &TDefaultData::KPH);
    ConsRepCheckBox = box("ConsRepCheckBox", QStringLiteral("Les reports"), &TDefaultData::KPR);
    auto *cl = new QVBoxLayout(ConsGroup);
    cl->setContentsMargins(6, 2, 6, 4);
    cl->setSpacing(1);
    cl->addWidget(ConsDateCheckBox);
    cl->addWidget(ConsHeureCheckBox);
    cl->addWidget(ConsRepCheckBox);

    SAGroup = new QGroupBox(QStringLiteral(" Saisie "), this);
    SAGroup->setObjectName(QStringLiteral("SAGroup"));
    RealTimeRadio = new QRadioButton(QStringLiteral("Temps réel"), SAGroup);
    RealTimeRadio->setObjectName(QStringLiteral("SAGroupItem0"));
    DeferredRadio = new QRadioButton(QStringLiteral("Temps différé"), SAGroup);
    DeferredRadio->setObjectName(QStringLiteral("SAGroupItem1"));
    auto *sl = new QVBoxLayout(SAGroup);
    sl->setContentsMargins(6, 2, 6, 4);
    sl->setSpacing(1);
    sl->addWidget(RealTimeRadio);
    sl->addWidget(DeferredRadio);
    // toggled also fires on setChecked inside SAGroupClick and applyDefaults; m_inSetRealTime
    // stops that from calling SAGroupClick again. Only the button turning on reacts, so one switch
    // runs SAGroupClick once.
    connect(RealTimeRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_inSetRealTime)
            SAGroupClick(0);
    });
    connect(DeferredRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_inSetRealTime)
            SAGroupClick(1);
    });

    // Stays disabled until updateButton finds every checked field valid.
    SaveQsoBtn = new QPushButton(saveButtonCaption(), this);
    SaveQsoBtn->setObjectName(QStringLiteral("SaveQsoBtn"));
    SaveQsoBtn->setEnabled(false);
    SaveQsoBtn->setAutoDefault(false);

    connect(IndicEdit, &QLineEdit::textChanged, this, [this](const QString &t) { IndicEditChange(t); });
    // Leaving the callsign field asks the callbook. askCallbook(false) skips the call already
    // asked about.
    connect(IndicEdit, &QLineEdit::editingFinished, this, [this] { askCallbook(false); });
    connect(CallbookBtn, &QToolButton::clicked, this, [this] { askCallbook(true); });
    connect(HeureEdit, &QLineEdit::textChanged, this, &TEntryForm::timeCheck);
    connect(RSTLuiEdit, &QLineEdit::textChanged, this, &TEntryForm::reportChecks);
    connect(RSTMoiEdit, &QLineEdit::textChanged, this, &TEntryForm::reportChecks);
    connect(FreqCombo, &QComboBox::editTextChanged, this, &TEntryForm::bandModeChecks);
    connect(ModeCombo, &QComboBox::editTextChanged, this, &TEntryForm::bandModeChecks);
    // A report in dB is right or wrong according to the mode.
    connect(ModeCombo, &QComboBox::editTextChanged, this, &TEntryForm::reportChecks);
    connect(ModeCombo, &QComboBox::editTextChanged, this, &TEntryForm::fillSubmodes);
    // textEdited fires only on the operator's typing, so band changes made here never feed back
    // into this slot.
    connect(FrequenceEdit, &QLineEdit::textEdited, this, &TEntryForm::FrequenceEditChange);
    // textActivated covers a choice from the list and textEdited covers typing. setEditText from
    // setCountryFields emits neither, so filling the country never loops into PaysComboChange.
    connect(PaysCombo, &QComboBox::textActivated, this, &TEntryForm::PaysComboChange);
    connect(PaysCombo->lineEdit(), &QLineEdit::textEdited, this, &TEntryForm::PaysComboChange);
    connect(RAZBtn, &QToolButton::clicked, this, &TEntryForm::RAZBtnClick);
    connect(InfoBtn, &QToolButton::clicked, this, &TEntryForm::InfoBtnClick);
    connect(SaveQsoBtn, &QPushButton::clicked, this, [this] { SaveQsoBtnClick(); });

    // Enter in any entry field saves, as the button does, while it is enabled.
    for (QWidget *w : std::initializer_list<QWidget *>{
             IndicEdit, DatePicker, HeureEdit, RSTLuiEdit, RSTMoiEdit, FreqCombo, FreqCombo->lineEdit(), ModeCombo,
             ModeCombo->lineEdit(), ManagerMemo, PaysCombo, PaysCombo->lineEdit(), CQZoneEdit, ITUZoneEdit, WACZoneEdit,
             LOCEdit, IOTAEdit, DIFMEdit, WASDDFMEdit, FrequenceEdit, SousModeCombo})
        w->installEventFilter(this);
    // Builds the submode list once for the initial, still empty, mode.
    fillSubmodes();
}

// Rebuilds the submode list for the current mode: an empty first item, then the mode's submodes.
// The previous choice is kept when the new list contains it; otherwise findText gives -1 and
// std::max selects the empty item. Signals are blocked so clearing the list does not report a
// change, and the combo is disabled for a mode without submodes.
void TEntryForm::fillSubmodes()
{
    const QString kept = SousModeCombo->currentText();
    const QStringList submodes = submodesOf(ModeCombo->currentText());
    const QSignalBlocker block(SousModeCombo);
    SousModeCombo->clear();
    SousModeCombo->addItem(QString());
    SousModeCombo->addItems(submodes);
    SousModeCombo->setCurrentIndex(std::max(0, int(SousModeCombo->findText(kept))));
    SousModeCombo->setEnabled(!submodes.isEmpty());
}

// Turns the text red only when it is non-empty and cannot be parsed; an empty field is allowed. A
// frequency falling in a known band selects that band. setEditText follows setCurrentIndex so the
// band text shows even when it is not in the list.
void TEntryForm::FrequenceEditChange(const QString &text)
{
    const std::optional<qint64> hz = parseTypedFrequency(text);
    QPalette p = FrequenceEdit->palette();
    p.setColor(QPalette::Text, text.trimmed().isEmpty() || hz ? palette().color(QPalette::Text) : QColor(Qt::red));
    FrequenceEdit->setPalette(p);
    if (!hz)
        return;
    if (const std::optional<QString> band = bandOfHz(*hz)) {
        const int i = FreqCombo->findText(*band);
        if (i >= 0)
            FreqCombo->setCurrentIndex(i);
        FreqCombo->setEditText(*band);
    }
}

// Checks run in order, and the first failure returns Refused: the code page, then the IOTA
// reference, then the radio fields. q.iota is replaced by its stored form before saving. Any
// std::exception while appending, including a missing or inactive table, gives Failed and disables
// the save button until the next check enables it again. Only Saved notifies the rest of the
// program.
TEntryForm::SaveResult TEntryForm::appendEntry(QsoEntry &q, const QString &warningTitle)
{
    const QString problem = codePageProblem(q);
    if (!problem.isEmpty()) {
        UI().warning(this, warningTitle, problem);
        return SaveResult::Refused;
    }
    // One stored form ("EU-005") whatever was typed, so that the award finds it.
    const std::optional<QString> iota = iotaReference(q.iota);
    if (!iota) {
        UI().warning(this, warningTitle, iotaRefusedText(q.iota));
        IOTAEdit->setFocus();
        return SaveResult::Refused;
    }
    q.iota = *iota;
    if (!radioFieldsReady(q))
        return SaveResult::Refused;
    TraficTable *t = table();
    try {
        if (!t || !t->Active())
            throw TableError(kSaveErrorText);
        t->AppendRecord(savedValues(q));
    } catch (const std::exception &) {
        // Nothing typed is lost: the fields keep their contents.
        UI().beep(Interaction::Beep::Warning);
        SaveQsoBtn->setEnabled(false);
        return SaveResult::Failed;
    }
    // The new record is taken to be the last row of the table's data.
    NotifyQsoLogged(t->Data(), t->Data().rowCount() - 1);
    return SaveResult::Saved;
}

// Returns false only for a frequency that was typed but not recognised. When the logbook has no
// column for frequency or submode and the operator declines the conversion, both values are
// dropped and the QSO is still saved without them.
bool TEntryForm::radioFieldsReady(QsoEntry &q)
{
    const QString typed = FrequenceEdit->text().trimmed();
    if (!typed.isEmpty() && !q.frequencyHz) {
        UI().warning(this, QStringLiteral("Attention !"),
                     QStringLiteral("La fréquence « %1 » n'est pas reconnue.\r\n"
                                    "Tapez-la en MHz (14.074) ou en kHz (14074), ou laissez le champ vide.")
                         .arg(typed));
        FrequenceEdit->setFocus();
        return false;
    }
    if (!q.frequencyHz && q.submode.isEmpty())
        return true;
    TraficTable *t = table();
    if (t && hasExtendedFields(t->Data()))
        return true;
    // A 9.6a logbook has no column for them: converted once, if the operator agrees.
    TDM *dm = TDM::instance();
    if (dm && dm->RequestExtended())
        return true;
    q.frequencyHz.reset();
    q.submode.clear();
    return true;
}

// Enter or Return in one of this form's own fields saves when the button is enabled. The key is
// swallowed even when saving is not possible.
bool TEntryForm::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && o->isWidgetType()
            && isAncestorOf(static_cast<QWidget *>(o))) {
            if (SaveQsoBtn->isEnabled())
                SaveQsoBtnClick();
            return true; // never a line break in the informations, never a combo insert
        }
    }
    return QWidget::eventFilter(o, e);
}

// Cuts whatever exceeds kManagerLength just before the cursor, which is what was just typed or
// pasted. Example: a paste at position 80 that brings the text to 80 characters gives an excess of
// 5, so positions 75 to 80 are removed. When the cursor sits before the excess, as after
// setPlainText, everything past position 75 is cut instead. The blocker keeps the removal from
// calling this slot again.
void TEntryForm::onManagerChanged()
{
    const QString text = ManagerMemo->toPlainText();
    if (text.size() <= kManagerLength)
        return;
    // As a length limit would: what was just typed or pasted past it goes.
    QTextCursor c = ManagerMemo->textCursor();
    const int excess = int(text.size()) - kManagerLength;
    const int pos = c.position();
    QSignalBlocker block(ManagerMemo);
    if (pos >= excess) {
        c.setPosition(pos - excess);
        c.setPosition(pos, QTextCursor::KeepAnchor);
    } else {
        c.setPosition(kManagerLength);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    c.removeSelectedText();
    ManagerMemo->setTextCursor(c);
}

// ---- settings ---------------------------------------------------------------

bool TEntryForm::readSettings()
{
    // Fills the shared DefaultData with stored values or the defaults given here. The full form
    // alone reads Locator, SoundOn and SecSave, so the minimal form leaves those as they were.
    // Returns false once a settings error has occurred.
    TDefaultData &d = DefaultData();
    try {
        Settings s;
        d.band = s.readString(kSaisie, QStringLiteral("Bande"), QStringLiteral("20m"));
        d.mode = s.readString(kSaisie, QStringLiteral("Mode"), QStringLiteral("CW"));
        d.RSL = s.readString(kSaisie, QStringLiteral("RstLui"), QStringLiteral("599"));
        d.RSM = s.readString(kSaisie, QStringLiteral("RstMoi"), QStringLiteral("599"));
        d.TPR = s.readBool(kSaisie, QStringLiteral("TempsReel"), true);
        d.keepDate = s.readBool(kSaisie, QStringLiteral("KeepDate"), true);
        d.KPH = s.readBool(kSaisie, QStringLiteral("KeepHour"), true);
        d.KPR = s.readBool(kSaisie, QStringLiteral("KeepRep"), true);
        if (!m_minimal) {
            d.LCT = s.readBool(kSaisie, QStringLiteral("Locator"), false);
            d.SND = s.readBool(kSaisie, QStringLiteral("SoundOn"), false);
        }
        d.DIR = s.readString(kSaisie, QStringLiteral("SaveDir"), QStringLiteral("C:\\Windows\\Temp"));
        if (!m_minimal)
            d.SSV = s.readBool(kSaisie, QStringLiteral("SecSave"), true);
    } catch (const SettingsError &) {
        UI().beep(Interaction::Beep::Warning);
        m_readError = true;
    }
    return !m_readError;
}

// With entryMode false, only band, mode and reports are refreshed, for defaults changed elsewhere,
// leaving the entry mode and the keep boxes as the operator set them. The radio is set under the
// guard, and SAGroupClick is then called directly so the clock starts even when the radio was
// already checked and toggled did not fire.
void TEntryForm::applyDefaults(bool entryMode)
{
    const TDefaultData &d = DefaultData();
    FreqCombo->setEditText(d.band.trimmed());
    ModeCombo->setEditText(d.mode.trimmed());
    RSTLuiEdit->setText(d.RSL.trimmed());
    RSTMoiEdit->setText(d.RSM.trimmed());
    if (!entryMode)
        return;
    {
        m_inSetRealTime = true;
        (d.TPR ? RealTimeRadio : DeferredRadio)->setChecked(true);
        m_inSetRealTime = false;
    }
    SAGroupClick(d.TPR ? 0 : 1);
    ConsDateCheckBox->setChecked(d.keepDate);
    ConsHeureCheckBox->setChecked(d.KPH);
    ConsRepCheckBox->setChecked(d.KPR);
}

void TEntryForm::takeOverDefaults() { applyDefaults(false); }

// Copies the widgets into DefaultData before writing, so the values stay in memory even when
// writing the settings fails.
void TEntryForm::writeSettings()
{
    TDefaultData &d = DefaultData();
    d.band = FreqCombo->currentText();
    d.mode = ModeCombo->currentText();
    d.RSL = fieldText(RSTLuiEdit).trimmed();
    d.RSM = fieldText(RSTMoiEdit).trimmed();
    d.TPR = realTime();
    d.keepDate = ConsDateCheckBox->isChecked();
    d.KPH = ConsHeureCheckBox->isChecked();
    d.KPR = ConsRepCheckBox->isChecked();
    try {
        Settings s;
        s.writeString(kSaisie, QStringLiteral("Bande"), d.band);
        s.writeString(kSaisie, QStringLiteral("Mode"), d.mode);
        s.writeString(kSaisie, QStringLiteral("RstLui"), d.RSL);
        s.writeString(kSaisie, QStringLiteral("RstMoi"), d.RSM);
        s.writeBool(kSaisie, QStringLiteral("TempsReel"), d.TPR);
        s.writeBool(kSaisie, QStringLiteral("KeepDate"), d.keepDate);
        s.writeBool(kSaisie, QStringLiteral("KeepHour"), d.KPH);
        s.writeBool(kSaisie, QStringLiteral("KeepRep"), d.KPR);
        if (!m_minimal) {
            s.writeBool(kSaisie, QStringLiteral("Locator"), d.LCT);
            s.writeBool(kSaisie, QStringLiteral("SoundOn"), d.SND);
        }
    } catch (const SettingsError &) {
        UI().message(this, MsgIcon::Warning, SettingsErrorTitle, SettingsWriteErrorText, QMessageBox::Ok,
                     QMessageBox::Ok);
    }
}

// ---- the callsign ------------------------------------------------------------

void TEntryForm::clearReferenceFields()
{
    for (QLineEdit *e : {IOTAEdit, DIFMEdit, WASDDFMEdit, LOCEdit})
        e->clear();
}

// An empty callsign resets the callsign-dependent state: distance, country, references,
// worked-before, and the table cursor back to the last record. A callsign with a character outside
// the allowed set only marks the callsign invalid. Two characters still look up the country but
// count as invalid. From three characters on, the worked-before list is shown and the callsign
// counts as valid.
void TEntryForm::IndicEditChange(const QString &text)
{
    RAZBtn->setEnabled(!text.isEmpty());
    // Another call: what the callbook said about the last one goes.
    if (!m_callbookAsked.isEmpty() && text != m_callbookAsked) {
        m_callbookAsked.clear();
        CallbookLbl->clear();
        CallbookLbl->setToolTip(QString());
    }
    if (text.isEmpty()) {
        callsignCheck(false);
        m_distFlat.clear();
        m_distFlon.clear();
        callsignEmptied();
        setCountryFields({});
        clearReferenceFields();
        clearWorkedBefore();
        backToLastRecord();
    } else {
        if (!hasOnlyCallsignCharacters(text)) {
            callsignCheck(false);
            return;
        }
        m_flags[CheckedField::Callsign] = true;
        bandModeChecks();
        matchCountry(text);
        if (text.size() < 3) {
            callsignCheck(false);
            clearReferenceFields();
            clearWorkedBefore();
            backToLastRecord();
        } else {
            showWorkedBefore(text);
            m_flags[CheckedField::Callsign] = true;
            bandModeChecks();
        }
        callsignMatched(text);
    }
    if (TDM::instance() && TDM::instance()->LogbookModified())
        sendRecordCount();
}

// ---- clock and entry mode ----------------------------------------------------

bool TEntryForm::realTime() const { return RealTimeRadio->isChecked(); }
bool TEntryForm::clockRunning() const { return Horloge->isActive(); }

// Puts the current UTC date and time into the fields. Only the full form also moves the world
// map's clock.
void TEntryForm::clockTick()
{
    const QDateTime utc = utcNow();
    DatePicker->setDate(utc.date());
    HeureEdit->setText(clockTimeText(utc.time()));
    if (!m_minimal)
        MapLink::instance()->clockTick(utc);
}

// Deferred mode (1) resets the date, clears the time and stops the clock. Real time (0) ticks at
// once, then starts the timer, so the fields are current without waiting 5 seconds.
void TEntryForm::SAGroupClick(int item)
{
    m_inSetRealTime = true;
    (item == 0 ? RealTimeRadio : DeferredRadio)->setChecked(true);
    m_inSetRealTime = false;
    if (item == 1) {
        DatePicker->setDate(kDeferredDate);
        HeureEdit->clear();
        Horloge->stop();
    } else {
        clockTick();
        Horloge->start();
    }
}

// Ignored in deferred mode or while the radio is disconnected. m_followed keeps the last reading
// per source, and only values that changed since then are applied, so an operator's own choice
// stands until the radio itself changes.
void TEntryForm::followRadio(const RadioReading &r)
{
    if (!realTime() || !r.connected)
        return;
    const RadioReading before = m_followed.value(r.source);
    m_followed.insert(r.source, r);
    if (!r.band.isEmpty() && r.band != before.band)
        FreqCombo->setCurrentText(r.band);
    if (!r.mode.isEmpty() && r.mode != before.mode)
        ModeCombo->setCurrentText(r.mode);
    // The worked station: into an empty field, or over the one followed before.
    auto typed = [](QString c) { return c.toUpper().replace(u'0', QChar(0xD8)); };
    // Both sides are upper-cased with '0' replaced by the character U+00D8, so the reading
    // compares equal to a call the form already holds in that form.
    const QString call = typed(r.dxCall);
    if (!call.isEmpty() && call != typed(before.dxCall)
        && (IndicEdit->text().isEmpty() || IndicEdit->text() == typed(before.dxCall))) {
        IndicEdit->setText(call);
        // Nobody leaves the field for a call that WSJT-X put there: ask now.
        askCallbook(false);
    }
}

// When the table is active, its data is passed along for the record layout. The radio's frequency
// goes in only when none was typed, the form is in real time and the logbook has the extended
// columns. The first connected reading with a nonzero frequency on the QSO's band is used, padding
// the list to Count97 so the Frequence slot exists.
QVariantList TEntryForm::savedValues(const QsoEntry &q) const
{
    const TraficTable *t = table();
    QVariantList v = t && t->Active() ? qsoRecordValues(q, dxccList(), t->Data()) : qsoRecordValues(q, dxccList());
    // A frequency typed by the operator wins over the radio's.
    if (q.frequencyHz || !realTime() || !t || !t->Active() || !hasExtendedFields(t->Data()))
        return v;
    for (const RadioReading &r : m_followed) {
        if (!r.connected || r.frequencyHz == 0 || r.band != q.band)
            continue;
        while (v.size() < QsoField::Count97)
            v.append(QVariant());
        v[QsoField::Frequence] = double(mhzOfHz(qint64(r.frequencyHz)));
        break;
    }
    return v;
}

// ---- checks -------------------------------------------------------------------

void TEntryForm::checkAll()
{
    // Recomputes every flag from the current texts, replacing the earlier ones, then refreshes the
    // button and focuses the callsign.
    QsoFieldTexts t;
    t.callsign = IndicEdit->text();
    t.rstGiven = fieldText(RSTLuiEdit);
    t.rstReceived = fieldText(RSTMoiEdit);
    t.date = DatePicker->date();
    t.time = fieldText(HeureEdit);
    t.band = FreqCombo->currentText();
    t.mode = ModeCombo->currentText();
    t.submode = SousModeCombo->currentText();
    m_flags = checkAllFields(t);
    updateButton();
    IndicEdit->setFocus();
}

void TEntryForm::callsignCheck(bool valid)
{
    m_flags[CheckedField::Callsign] = valid;
    updateButton();
}

// No answer from checkTime leaves the previous flag and the button as they are.
void TEntryForm::timeCheck()
{
    const std::optional<bool> ok = checkTime(fieldText(HeureEdit));
    if (!ok)
        return;
    m_flags[CheckedField::Time] = *ok;
    updateButton();
}

void TEntryForm::reportChecks()
{
    const QString mode = ModeCombo->currentText(), submode = SousModeCombo->currentText();
    m_flags[CheckedField::RstGiven] = checkReport(fieldText(RSTLuiEdit), mode, submode);
    m_flags[CheckedField::RstReceived] = checkReport(fieldText(RSTMoiEdit), mode, submode);
    updateButton();
}

void TEntryForm::bandModeChecks()
{
    m_flags[CheckedField::Band] = checkBand(FreqCombo->currentText());
    m_flags[CheckedField::Mode] = checkMode(ModeCombo->currentText());
    updateButton();
}

// The save button, both tool tips and the icon all come from one saveButtonState computed from
// m_flags.
void TEntryForm::updateButton()
{
    const SaveButtonState state = saveButtonState(m_flags);
    SaveQsoBtn->setEnabled(state.enabled);
    SaveQsoBtn->setToolTip(tip(state.saveHint));
    InfoBtn->setToolTip(tip(state.infoHint));
    // A new icon lays the dialog out again: only when it changes.
    const QIcon &icon = state.enabled ? m_readyIcon : m_notReadyIcon;
    if (InfoBtn->icon().cacheKey() != icon.cacheKey())
        InfoBtn->setIcon(icon);
    showValidity(state);
}

// Does nothing in this form.
void TEntryForm::showValidity(const SaveButtonState &) {}

void TEntryForm::InfoBtnClick()
{
    UI().message(this, MsgIcon::Information, informationTitle(), informationText(m_flags, ModeCombo->currentText()), QMessageBox::Ok,
                 QMessageBox::Ok);
}

// Clearing the callsign makes IndicEditChange reset the rest of the form.
void TEntryForm::RAZBtnClick() { IndicEdit->clear(); }

// ---- callbook ---------------------------------------------------------------------

void TEntryForm::askCallbook(bool again)
{
    // Nothing is asked without an enabled service or with a callsign shorter than three characters
    // or containing a disallowed character. Automatic asks skip the call already asked; the button
    // (again true) repeats it. m_callbookAsked is set before the answer comes, so a second
    // editingFinished does not ask twice.
    ICallbookLookup *service = CallbookLookup();
    const QString call = IndicEdit->text();
    if (!service || !service->enabled() || call.size() < 3 || !hasOnlyCallsignCharacters(call))
        return;
    if (!again && call == m_callbookAsked)
        return;
    m_callbookAsked = call;
    service->lookup(call, this, [this](const CallbookInfo &info) { takeCallbook(info); });
}

// A field is set only when its value changed, so an answer that fills nothing emits no
// textChanged, for example to showDistance through LOCEdit. The zones the country gave are passed
// so that a zone the operator has not retyped can take the station's own.
void TEntryForm::takeCallbook(const CallbookInfo &info)
{
    // The operator went on to another call meanwhile: this answer is not for it.
    if (info.call != IndicEdit->text())
        return;
    const CallbookTargets now{ManagerMemo->toPlainText(), LOCEdit->text(), IOTAEdit->text(),
                              fieldText(CQZoneEdit).trimmed(), fieldText(ITUZoneEdit).trimmed(), WASDDFMEdit->text()};
    const CallbookTargets t = FillFromCallbook(now, info, m_country.cqZone, m_country.ituZone, kManagerLength);
    if (t.info != now.info)
        ManagerMemo->setPlainText(t.info);
    if (t.locator != now.locator)
        LOCEdit->setText(t.locator);
    if (t.iota != now.iota)
        IOTAEdit->setText(t.iota);
    if (t.cqZone != now.cqZone)
        CQZoneEdit->setText(t.cqZone);
    if (t.ituZone != now.ituZone)
        ITUZoneEdit->setText(t.ituZone);
    if (t.state != now.state)
        WASDDFMEdit->setText(t.state);
    QString text = CallbookMarks(info);
    if (!info.status.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" - ")) + info.status.toHtmlEscaped();
    CallbookLbl->setText(text);
    CallbookLbl->setToolTip(info.found ? QStringLiteral("Annuaire %1%2").arg(
                                             info.service, info.fromCache ? QStringLiteral(" (cache)") : QString())
                                       : QString());
}

// ---- country ----------------------------------------------------------------------

TypedPrefixResult TEntryForm::matchCountry(const QString &text)
{
    // Only Matched or Cleared change the country fields; any other action leaves them as they are.
    const TypedPrefixResult r = matchTypedPrefix(dxccList(), m_country, text);
    if (r.action == TypedPrefixResult::Action::Matched || r.action == TypedPrefixResult::Action::Cleared)
        setCountryFields(r.fields);
    return r;
}

void TEntryForm::setCountryFields(const CountryFields &f)
{
    // Remembered so that takeCallbook can tell a zone from the country apart from a typed one.
    m_country = f;
    PaysCombo->setEditText(f.country);
    CQZoneEdit->setText(f.cqZone);
    ITUZoneEdit->setText(f.ituZone);
    WACZoneEdit->setText(f.continent);
}

void TEntryForm::PaysComboChange(const QString &country)
{
    // A name not found in the list, for example one still being typed, changes nothing.
    const TPAYSDXCC *r = dxccList().findCountry(country);
    if (!r)
        return;
    m_country = {country, r->FCQZ, r->FITU, r->FWAC};
    CQZoneEdit->setText(r->FCQZ);
    ITUZoneEdit->setText(r->FITU);
    WACZoneEdit->setText(r->FWAC);
}

// ---- saving ---------------------------------------------------------------------------

QsoEntry TEntryForm::collectEntry() const
{
    // Zones and reports are trimmed, the locator is put in standard form, and the frequency is
    // parsed, holding no value when it is empty or unreadable. The IOTA text stays raw until
    // appendEntry converts it.
    QsoEntry q;
    q.callsign = IndicEdit->text();
    q.date = DatePicker->date();
    q.time = fieldText(HeureEdit);
    q.band = FreqCombo->currentText();
    q.mode = ModeCombo->currentText();
    q.rstGiven = fieldText(RSTLuiEdit).trimmed();
    q.rstReceived = fieldText(RSTMoiEdit).trimmed();
    q.country = PaysCombo->currentText();
    q.cqZone = fieldText(CQZoneEdit).trimmed();
    q.ituZone = fieldText(ITUZoneEdit).trimmed();
    q.continent = WACZoneEdit->text();
    q.iota = IOTAEdit->text();
    q.difm = m_minimal ? maskedReference(fieldText(DIFMEdit)) : DIFMEdit->text();
    q.wasDdfm = WASDDFMEdit->text();
    q.manager = ManagerMemo->toPlainText();
    q.locator = standardLocator(LOCEdit->text());
    q.frequencyHz = parseTypedFrequency(FrequenceEdit->text());
    q.submode = SousModeCombo->currentText();
    return q;
}

namespace {
QLabel *fieldCaption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // Bottom alignment sets each caption directly above the field in the next row.
    l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return l;
}
} // namespace

// Rows 0 to 3 alternate captions and fields, and row 4 carries the caption of the information
// memo. The callsign and its Rechercher button share a row spanning two columns, and column 4
// holds frequency and submode.
void TEntryForm::placeContactFields(QGridLayout *cg, QWidget *box, const QString &infoCaption)
{
    cg->addWidget(fieldCaption(QStringLiteral("Indicatif"), box), 0, 0, 1, 2);
    cg->addWidget(fieldCaption(QStringLiteral("Date"), box), 0, 2);
    cg->addWidget(fieldCaption(QStringLiteral("Heure"), box), 0, 3);
    auto *callRow = new QHBoxLayout;
    callRow->setSpacing(2);
    callRow->addWidget(IndicEdit, 1);
    callRow->addWidget(CallbookBtn);
    cg->addLayout(callRow, 1, 0, 1, 2);
    cg->addWidget(DatePicker, 1, 2);
    cg->addWidget(HeureEdit, 1, 3);
    cg->addWidget(fieldCaption(QStringLiteral("RST Donné"), box), 2, 0);
    cg->addWidget(fieldCaption(QStringLiteral("RST Reçu"), box), 2, 1);
    cg->addWidget(fieldCaption(QStringLiteral("Bande"), box), 2, 2);
    cg->addWidget(fieldCaption(QStringLiteral("Mode de trafic"), box), 2, 3);
    cg->addWidget(RSTLuiEdit, 3, 0);
    cg->addWidget(RSTMoiEdit, 3, 1);
    cg->addWidget(FreqCombo, 3, 2);
    cg->addWidget(ModeCombo, 3, 3);
    cg->addWidget(fieldCaption(infoCaption, box), 4, 0, 1, 4);
    // The radio's side, beside the time and the mode.
    cg->addWidget(fieldCaption(QStringLiteral("Fréquence"), box), 0, 4);
    cg->addWidget(FrequenceEdit, 1, 4);
    cg->addWidget(fieldCaption(QStringLiteral("Sous-mode"), box), 2, 4);
    cg->addWidget(SousModeCombo, 3, 4);
}

void TEntryForm::placeCountryFields(QGridLayout *gg, QWidget *box, const QString &locatorCaption)
{
    gg->addWidget(fieldCaption(QStringLiteral("Contrée du Dxcc"), box), 0, 0, 1, 4);
    gg->addWidget(PaysCombo, 1, 0, 1, 4);
    gg->addWidget(fieldCaption(QStringLiteral("CQ"), box), 2, 0);
    gg->addWidget(fieldCaption(QStringLiteral("ITU"), box), 2, 1);
    gg->addWidget(fieldCaption(QStringLiteral("WAC"), box), 2, 2);
    gg->addWidget(fieldCaption(locatorCaption, box), 2, 3);
    gg->addWidget(CQZoneEdit, 3, 0);
    gg->addWidget(ITUZoneEdit, 3, 1);
    gg->addWidget(WACZoneEdit, 3, 2);
    gg->addWidget(LOCEdit, 3, 3);
}

// Clearing the callsign also runs IndicEditChange with empty text. Band and mode always stay;
// date, time and reports stay only when their Conserver box is ticked.
void TEntryForm::resetAfterSave()
{
    IndicEdit->clear();
    PaysCombo->setEditText(QString());
    m_country = {};
    for (QLineEdit *e : {CQZoneEdit, ITUZoneEdit, WACZoneEdit, LOCEdit, IOTAEdit, DIFMEdit, WASDDFMEdit})
        e->clear();
    ManagerMemo->clear();
    if (!ConsDateCheckBox->isChecked())
        DatePicker->setDate(kDeferredDate);
    if (!ConsHeureCheckBox->isChecked())
        HeureEdit->clear();
    if (!ConsRepCheckBox->isChecked()) {
        RSTLuiEdit->clear();
        RSTMoiEdit->clear();
    }
    IndicEdit->setFocus();
}

void TEntryForm::sendRecordCount() const
{
    if (TraficTable *t = table(); t && t->Active())
        SendToMain(MainCode::RecordCount, t->RecordCount());
}

// The country's coordinates stand in for the station's position when no locator is typed.
void TEntryForm::distanceToCountry(const TPAYSDXCC &country)
{
    m_distFlat = country.FLAT;
    m_distFlon = country.FLON;
    showDistance();
}

void TEntryForm::showDistance()
{
    const QString locator = LOCEdit->text();
    // Without country coordinates or a usable locator there is nothing to measure, so both texts
    // are emptied.
    if (m_distFlat.isEmpty() && m_distFlon.isEmpty() && !LocatorCentre(locator)) {
        setDistanceTexts({}, {});
        return;
    }
    const ShellState &st = State();
    // The full dialog's distance is also the world map's.
    TStation *station = m_minimal ? nullptr : &MapLink::instance()->station();
    const auto texts = QsoDistanceTexts(st.Latitude, st.Longitude, locator, m_distFlat, m_distFlon, station);
    // A failed computation beeps and shows the error text in both places.
    if (!texts) {
        UI().beep(Interaction::Beep::Warning);
        setDistanceTexts(kTextErreur, kTextErreur);
        return;
    }
    setDistanceTexts(texts->distance, texts->azimuth);
}

void TEntryForm::backToLastRecord()
{
    TraficTable *t = table();
    if (!t || !t->Active())
        return;
    // Switches to the numero index before moving to the last record.
    useIndex(*t, kByNumero);
    t->Last();
}

// ---- life ---------------------------------------------------------------------------------

void TEntryForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Runs once, on first show, because the fields only then hold their settings. It also ticks
    // the clock when this form's MDI sub-window becomes the active one.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    checkAll();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        if (QMdiArea *area = sub->mdiArea())
            connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow *w) {
                if (w == sub && realTime())
                    clockTick();
            });
}

bool TEntryForm::event(QEvent *e)
{
    // In "Temps différé" the operator's date and time stay as typed.
    if (e->type() == QEvent::WindowActivate && realTime())
        clockTick();
    return QWidget::event(e);
}

void TEntryForm::closeEvent(QCloseEvent *e)
{
    // The clock stops before the settings are written; accepting the close then deletes the form
    // through WA_DeleteOnClose.
    Horloge->stop();
    writeSettings();
    e->accept();
    SendToMain(MainCode::CloseSaisie, 0);
}

} // namespace trafi
