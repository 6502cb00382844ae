/*
 * Builds the minimal QSO entry dialog from the fields TEntryForm already owns. The constructor
 * sorts the inherited edits into contact, geographic and awards groups, then adds a list of
 * earlier QSOs, distance and bearing labels and an exit button. It reads the settings and applies
 * the defaults before fixing the window size. Typing a callsign first empties the list in
 * IndicEditChange and then hands the text to the base class; the overridden hooks fill the list,
 * match the country again and set the distance labels. Each edit of the band or mode text lists
 * the QSOs again, so the duplicate colouring follows the choice.
 */
#include "entry/smallform.h"

#include "dxcc/dxcclist.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "ui/interaction.h"
#include "ui/mainmessage.h"
#include "ui/shellregistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace trafi {

namespace {

// Aligned to the bottom left, so the caption sits right against the field placed in the grid row
// below it.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return l;
}

// Turns each CR LF pair into a single LF, the line break Qt's text uses, so the tooltip text can
// be written with Windows line ends.
QString tip(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// A plain widget or group box does not paint its Window role unless autoFillBackground is on, so
// setting the palette alone would not show the colour.
void paint(QWidget *w, QPalette::ColorRole role, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

// The system's gradient caption colours as the program has always shown them.
QColor TSmallForm::windowColour() { return QColor(0xB9, 0xD1, 0xEA); }
QColor TSmallForm::groupColour() { return QColor(0xD7, 0xE4, 0xF2); }
QColor TSmallForm::workedColour() { return QColor(0xB8, 0xF1, 0xCB); }
QColor TSmallForm::duplicateColour() { return QColor(QRgb(kDuplicateRgb)); }

TSmallForm::TSmallForm(IShell *shell, QWidget *parent) : TEntryForm(shell, parent, true)
{
    setObjectName(QStringLiteral("TSmallForm"));
    paint(this, QPalette::Window, windowColour());

    CQZoneEdit->setToolTip(QStringLiteral("Entrez ici le numéro de zone CQ"));
    ITUZoneEdit->setToolTip(QStringLiteral("Entrez ici le numéro de zone ITU"));
    WACZoneEdit->setToolTip(QStringLiteral("Entrez ici le continent"));
    LOCEdit->setToolTip(QStringLiteral("Entrez ici le QTH locator"));
    WASDDFMEdit->setToolTip(tip(QStringLiteral("Entrez ici le numéro du département \r\npour la France (DDFM) ou le "
                                               "bigramme\r\nd'état pour les Etats-Unis (WAS)")));

    // Every group box is named and painted the same way, so that the three groups and the two
    // base-class groups share one background.
    auto group = [this](const char *name, const QString &title) {
        auto *g = new QGroupBox(title, this);
        g->setObjectName(QString::fromLatin1(name));
        paint(g, QPalette::Window, groupColour());
        return g;
    };

    // " Contact "
    QGroupBox *contact = group("ContactGroup", QStringLiteral(" Contact "));
    // This bold font is reused for the callsign edit, the QSO list and the two value labels.
    QFont bold = IndicEdit->font();
    bold.setBold(true);
    IndicEdit->setFont(bold);
    auto *cg = new QGridLayout(contact);
    cg->setContentsMargins(6, 2, 6, 4);
    cg->setHorizontalSpacing(4);
    cg->setVerticalSpacing(0);
    placeContactFields(cg, contact, kInfoCaption);
    // The memo is two text lines high plus 10 pixels of frame: with a line spacing of 15 that is
    // 40 pixels.
    ManagerMemo->setFixedHeight(ManagerMemo->fontMetrics().lineSpacing() * 2 + 10);
    auto *memoRow = new QHBoxLayout;
    memoRow->setSpacing(2);
    memoRow->addWidget(ManagerMemo, 1);
    memoRow->addWidget(RAZBtn, 0, Qt::AlignTop);
    memoRow->addWidget(InfoBtn, 0, Qt::AlignTop);
    memoRow->addWidget(ContextBtn, 0, Qt::AlignTop);
    // The memo row, with its three buttons held at the top, fills row 5 of the contact grid across
    // four columns.
    cg->addLayout(memoRow, 5, 0, 1, 4);
    RSTLuiEdit->setFixedWidth(44);
    RSTMoiEdit->setFixedWidth(44);
    HeureEdit->setFixedWidth(50);

    // " Données géographiques "
    QGroupBox *geo = group("GeoGroup", QStringLiteral(" Données géographiques "));
    auto *gg = new QGridLayout(geo);
    gg->setContentsMargins(6, 2, 6, 4);
    gg->setHorizontalSpacing(4);
    gg->setVerticalSpacing(0);
    placeCountryFields(gg, geo, QStringLiteral("LOCATOR"));
    for (QWidget *w : std::initializer_list<QWidget *>{CQZoneEdit, ITUZoneEdit, WACZoneEdit})
        w->setFixedWidth(30);
    LOCEdit->setFixedWidth(64);
    PaysCombo->setMinimumWidth(150);

    // " Diplômes "
    QGroupBox *awards = group("DiplomesGroup", QStringLiteral(" Diplômes "));
    auto *ag = new QGridLayout(awards);
    ag->setContentsMargins(6, 2, 6, 4);
    ag->setHorizontalSpacing(4);
    ag->setVerticalSpacing(0);
    ag->addWidget(caption(QStringLiteral("IOTA"), awards), 0, 0);
    ag->addWidget(caption(QStringLiteral("DIFM"), awards), 0, 1);
    ag->addWidget(caption(QStringLiteral("WAS/DDFM"), awards), 0, 2);
    ag->addWidget(IOTAEdit, 1, 0);
    ag->addWidget(DIFMEdit, 1, 1);
    ag->addWidget(WASDDFMEdit, 1, 2);
    IOTAEdit->setFixedWidth(64);
    DIFMEdit->setFixedWidth(64);
    WASDDFMEdit->setFixedWidth(36);

    // ConsGroup and SAGroup come from the base class and are only recoloured here, so they match
    // the groups built above.
    paint(ConsGroup, QPalette::Window, groupColour());
    paint(SAGroup, QPalette::Window, groupColour());

    // The list takes no focus and allows no selection. It only displays lines, and tabbing stays
    // on the edits.
    QSOListBox = new QListWidget(this);
    QSOListBox->setObjectName(QStringLiteral("QSOListBox"));
    QSOListBox->setFont(bold);
    QSOListBox->setFocusPolicy(Qt::NoFocus);
    QSOListBox->setSelectionMode(QAbstractItemView::NoSelection);
    resetList();

    ExitBtn = new QPushButton(QStringLiteral("Abandonner"), this);
    ExitBtn->setObjectName(QStringLiteral("ExitBtn"));
    ExitBtn->setAutoDefault(false);
    QFont saveFont = SaveQsoBtn->font();
    saveFont.setBold(true);
    SaveQsoBtn->setFont(saveFont);
    connect(ExitBtn, &QPushButton::clicked, this, &TSmallForm::ExitBtnClick);
    connect(ContextBtn, &QToolButton::clicked, this, &TSmallForm::ContextBtnClick);
    // Typing in either combo lists the QSOs again, so the duplicate lines follow the band and mode
    // being entered.
    for (QComboBox *c : {FreqCombo, ModeCombo})
        connect(c, &QComboBox::editTextChanged, this, &TSmallForm::relistWorked);

    // Distance and bearing, as the full dialog shows them.
    auto value = [this, &bold](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(bold);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    BEA_LBL = value("BEA_LBL");
    DIST_LBL = value("DIST_LBL");
    auto *where = new QGridLayout;
    where->setContentsMargins(4, 0, 4, 0);
    where->setVerticalSpacing(2);
    where->addWidget(new QLabel(QStringLiteral("Azimut"), this), 0, 0);
    where->addWidget(BEA_LBL, 0, 1);
    where->addWidget(new QLabel(QStringLiteral("Distance"), this), 1, 0);
    where->addWidget(DIST_LBL, 1, 1);
    where->setColumnStretch(1, 1);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    buttons->addLayout(where);
    CallbookLbl->setWordWrap(true);
    buttons->addWidget(CallbookLbl);
    buttons->addStretch(1);
    buttons->addWidget(SaveQsoBtn);
    buttons->addWidget(ExitBtn);

    // Contact spans rows 0–1 over columns 0–2, and the geographic and awards groups stack in
    // columns 3–4. Row 2 holds the list, the two base-class groups and the button column. Column 0
    // and row 2 take any extra space.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(5);
    grid->addWidget(contact, 0, 0, 2, 3);
    grid->addWidget(geo, 0, 3, 1, 2);
    grid->addWidget(awards, 1, 3, 1, 2);
    grid->addWidget(QSOListBox, 2, 0);
    grid->addWidget(ConsGroup, 2, 1);
    grid->addWidget(SAGroup, 2, 2);
    grid->addLayout(buttons, 2, 3, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(2, 1);

    // Opening: the settings, then the fields from the options.
    readSettings();
    applyDefaults(true);
    checkAll();
    // expandedTo keeps the larger value of each dimension: a hint of 480×340 gives 501×340.
    // setFixedSize then stops the user from resizing the dialog.
    const QSize client = layout()->sizeHint().expandedTo(QSize(501, 315));
    setFixedSize(client);
}

TSmallForm::~TSmallForm() = default;

// An emptied list goes back to the group colour. showWorkedBefore switches it to the worked colour
// only when it adds lines.
void TSmallForm::resetList()
{
    QSOListBox->clear();
    QPalette p = QSOListBox->palette();
    p.setColor(QPalette::Base, groupColour());
    QSOListBox->setPalette(p);
}

// The list is cleared before the base class handles the text, so lines of the previous callsign
// never remain beside the new one.
void TSmallForm::IndicEditChange(const QString &text)
{
    resetList();
    TEntryForm::IndicEditChange(text);
}

// The distance is computed only when a DXCC record matches the callsign or prefix. Otherwise the
// labels keep their last texts.
void TSmallForm::callsignMatched(const QString &text)
{
    matchCountry(text);
    if (const TPAYSDXCC *rec = dxccList().findCallsignOrPrefix(text))
        distanceToCountry(*rec);
}

void TSmallForm::setDistanceTexts(const QString &distance, const QString &bearing)
{
    DIST_LBL->setText(distance);
    BEA_LBL->setText(bearing);
}

// Fewer than 3 characters, or a character not allowed in a callsign, leaves the list untouched.
// For example, "F5" returns here.
void TSmallForm::relistWorked()
{
    const QString text = IndicEdit->text();
    if (text.size() < 3 || !hasOnlyCallsignCharacters(text))
        return;
    resetList();
    showWorkedBefore(text);
}

// Only the manager memo is cleared here. The QSO list is emptied by resetList.
void TSmallForm::clearWorkedBefore()
{
    ManagerMemo->clear();
}

// The table is switched to the callsign index and set near the text before the earlier QSOs for
// the current band are gathered. Each row with the same band and mode gets a duplicate line in its
// own colour; every other row gets a plain contacted line.
void TSmallForm::showWorkedBefore(const QString &text)
{
    TraficTable *t = table();
    // Without an open, active table nothing is listed, and the list keeps the group colour.
    if (!t || !t->Active())
        return;
    useIndex(*t, kByIndicatif);
    t->FindNearest({text});
    const WorkedBefore wb = findWorkedBefore(*t, text, FreqCombo->currentText());
    if (wb.rows.empty())
        return;
    // The same band and mode again: said on the line and in its own colour.
    const QString band = FreqCombo->currentText(), mode = ModeCombo->currentText();
    for (int row : wb.rows) {
        if (isDuplicate(t->Data(), row, band, mode)) {
            auto *item = new QListWidgetItem(duplicateLine(*t, row), QSOListBox);
            item->setBackground(duplicateColour());
        } else {
            QSOListBox->addItem(contactedLine(*t, row));
        }
    }
    QPalette p = QSOListBox->palette();
    p.setColor(QPalette::Base, workedColour());
    QSOListBox->setPalette(p);
}

void TSmallForm::SaveQsoBtnClick()
{
    // The disabled check also stops a save that reaches this slot by another path than a click.
    if (!SaveQsoBtn->isEnabled())
        return;
    QsoEntry q = collectEntry();
    const SaveResult saved = appendEntry(q, QStringLiteral("Attention !"));
    // On Refused the entry is dropped without a message here. Only Failed shows the save error
    // warning.
    if (saved == SaveResult::Refused)
        return;
    if (saved == SaveResult::Failed) {
        UI().warning(this, QStringLiteral("Attention !"), kSaveErrorText);
        return;
    }
    // After a successful append, the table moves to its last record, the record count is sent and
    // then the fields are reset, in that order.
    table()->Last();
    sendRecordCount();
    resetAfterSave();
}

// Only tells the main window, with MainCode::Changed and 0, that the context was asked for.
void TSmallForm::ContextBtnClick() { SendToMain(MainCode::Changed, 0); }

// When the dialog sits in an MDI frame, the frame is closed rather than the dialog itself.
void TSmallForm::ExitBtnClick()
{
    // Through the frame, so that the main window stores the position.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

} // namespace trafi
