/*
 * Builds the QSO entry dialog on top of TEntryForm, with three tab pages and a status bar. The
 * pages hold the entry fields with a worked-before panel, a contacts-by-band grid for one DXCC
 * entity, and band-plan texts. When the callsign matches, the country is stored in m_lastCountry,
 * which BilanBtnClick reads later to fill the grid. The worked-before panel lists earlier QSOs of
 * the station as tabs labelled with QSO numbers. TabSetChange reads a number back from the chosen
 * tab, looks up that QSO and copies its fields into the entry. Two tab bars share one grid cell
 * and trade places, so a long list can be kept aside instead of rebuilt.
 */
#include "entry/saisiform.h"

#include "dxcc/dxcclist.h"
#include "geo/maplink.h"
#include "entry/references.h"
#include "entry/vocabulary.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/childwindows.h"
#include "ui/defaults.h"
#include "ui/shellstate.h"
#include "ui/shellregistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace trafi {

namespace {

// Captions are aligned to the bottom left so they sit right above the field placed in the grid row
// below.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return l;
}

// Values can be selected with the mouse so they can be copied. The object name lets these labels
// be found by name.
QLabel *valueLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Tooltip texts are written with "\r\n" breaks, and this turns them into the "\n" that Qt tooltips
// use.
QString tip(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// A tab widget lays itself out and repaints the whole page at any layout
// request from inside it: a label given a new text, at each keystroke in the
// callsign field. The request goes through only when something its own
// layout rests on has changed (its size, its tab bar's, its pages' hints).
class TabLayoutGuard : public QObject {
public:
    // The guard is a child of the tab widget, so it is deleted with it, and it filters only that
    // widget's events.
    explicit TabLayoutGuard(QTabWidget *tabs) : QObject(tabs), m_tabs(tabs) { tabs->installEventFilter(this); }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o != m_tabs || e->type() != QEvent::LayoutRequest)
            return false;
        // The key collects everything the tab widget's own layout depends on, including visibility
        // and the current page.
        const Key k{m_tabs->size(),
                    m_tabs->sizeHint(),
                    m_tabs->minimumSizeHint(),
                    m_tabs->tabBar()->sizeHint(),
                    m_tabs->count(),
                    m_tabs->currentIndex(),
                    m_tabs->isVisible()};
        // Returning true swallows a request that changes none of these. The first request always
        // passes, so the widget gets laid out at least once.
        if (m_laidOut && k == m_last)
            return true;
        m_last = k;
        m_laidOut = true;
        return false;
    }

private:
    // The defaulted == compares all seven members one by one.
    struct Key {
        QSize size, hint, minimum, bar;
        int count = 0, current = -1;
        bool visible = false;
        bool operator==(const Key &) const = default;
    };
    QTabWidget *m_tabs;
    Key m_last;
    bool m_laidOut = false;
};

} // namespace

// These are the backgrounds of the contacts grid: green for a confirmed contact, red for an
// unconfirmed one.
QColor TSaisiForm::confirmedColour() { return QColor(0x00, 0xA0, 0x00); }
QColor TSaisiForm::unconfirmedColour() { return QColor(0xE0, 0x20, 0x20); }

TSaisiForm::TSaisiForm(IShell *shell, QWidget *parent) : TEntryForm(shell, parent, false)
{
    setObjectName(QStringLiteral("TSaisiForm"));

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    PageOne = new QWidget;
    PageOne->setObjectName(QStringLiteral("PageOne"));
    PageTwo = new QWidget;
    PageTwo->setObjectName(QStringLiteral("PageTwo"));
    PageThree = new QWidget;
    PageThree->setObjectName(QStringLiteral("PageThree"));
    Pages->addTab(PageOne, QStringLiteral("Saisie des QSO"));
    Pages->addTab(PageTwo, QStringLiteral("Contacts effectués"));
    Pages->addTab(PageThree, QStringLiteral("Plan de bande HF"));
    // The guard is installed before the pages are filled, so the layout requests caused by
    // building them already go through it.
    new TabLayoutGuard(Pages);
    buildPageOne(PageOne);
    buildPageTwo(PageTwo);
    buildPageThree(PageThree);

    InfoBar = new QStatusBar(this);
    InfoBar->setObjectName(QStringLiteral("InfoBar"));
    InfoBar->setSizeGripEnabled(false);
    m_statusIconLabel = new QLabel(InfoBar);
    m_statusIconLabel->setObjectName(QStringLiteral("InfoBarIcon"));
    m_statusLabel = new QLabel(InfoBar);
    m_statusLabel->setObjectName(QStringLiteral("InfoBarText"));
    InfoBar->addWidget(m_statusIconLabel);
    InfoBar->addWidget(m_statusLabel, 1);
    // CallbookLbl moves into the status bar as a permanent widget, on the right, where status
    // messages do not cover it.
    CallbookLbl->setParent(InfoBar);
    InfoBar->addPermanentWidget(CallbookLbl);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 0);
    root->setSpacing(2);
    root->addWidget(Pages);
    root->addWidget(InfoBar);

    // Opening: context help only with a help file, an empty contacts table,
    // the settings, the fields from the options.
    ContextBtn->setEnabled(QFileInfo::exists(State().ProgramDir + QStringLiteral("TRAFILOG.qhc")));
    connect(ContextBtn, &QToolButton::clicked, this, [] { QWhatsThis::enterWhatsThisMode(); });
    // This needs BDGrid, so it must run after buildPageTwo.
    resetContactsTable();
    readSettings();
    applyDefaults(true);
    // The check boxes take their state from DefaultData after the settings and defaults are
    // loaded. setChecked does not emit clicked, so DefaultData is not written back here.
    LocCheckBox->setChecked(DefaultData().LCT);
    SndCheckBox->setChecked(DefaultData().SND);
    // Checked again when shown; a dialog not yet on screen is already right.
    checkAll();
}

TSaisiForm::~TSaisiForm() = default;

void TSaisiForm::buildPageOne(QWidget *page)
{
    // " Contact "
    auto *contact = new QGroupBox(QStringLiteral(" Contact "), page);
    contact->setObjectName(QStringLiteral("ContactGroup"));
    // The callsign font is bold and 1.25 times larger, so 10 pt becomes 12.5 pt. STN_LBL reuses
    // the same font.
    QFont big = IndicEdit->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.25);
    IndicEdit->setFont(big);
    auto *cg = new QGridLayout(contact);
    cg->setVerticalSpacing(1);
    placeContactFields(cg, contact, kInfoCaption);
    // Room for three lines of text plus 10 pixels of frame and margin.
    ManagerMemo->setFixedHeight(ManagerMemo->fontMetrics().lineSpacing() * 3 + 10);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(RAZBtn);
    buttons->addWidget(InfoBtn);
    buttons->addWidget(ContextBtn);
    auto *memoRow = new QHBoxLayout;
    memoRow->addWidget(ManagerMemo, 1);
    memoRow->addLayout(buttons);
    cg->addLayout(memoRow, 5, 0, 1, 4);
    for (QWidget *w : std::initializer_list<QWidget *>{RSTLuiEdit, RSTMoiEdit})
        w->setFixedWidth(48);
    HeureEdit->setFixedWidth(56);

    // " Données géographiques "
    auto *geo = new QGroupBox(QStringLiteral(" Données géographiques "), page);
    geo->setObjectName(QStringLiteral("GeoGroup"));
    auto *gg = new QGridLayout(geo);
    gg->setVerticalSpacing(1);
    placeCountryFields(gg, geo, QStringLiteral("LOC"));
    for (QWidget *w : std::initializer_list<QWidget *>{CQZoneEdit, ITUZoneEdit, WACZoneEdit})
        w->setFixedWidth(36);
    LOCEdit->setFixedWidth(72);
    PaysCombo->setMinimumWidth(200);

    // " Diplômes "
    auto *awards = new QGroupBox(QStringLiteral(" Diplômes "), page);
    awards->setObjectName(QStringLiteral("DiplomesGroup"));
    auto *ag = new QGridLayout(awards);
    ag->setVerticalSpacing(1);
    ag->addWidget(caption(QStringLiteral("IOTA"), awards), 0, 0);
    ag->addWidget(caption(QStringLiteral("DIFM"), awards), 0, 1);
    ag->addWidget(caption(QStringLiteral("WAS/DDFM"), awards), 0, 2);
    ag->addWidget(IOTAEdit, 1, 0);
    ag->addWidget(DIFMEdit, 1, 1);
    ag->addWidget(WASDDFMEdit, 1, 2);
    IOTAEdit->setFixedWidth(72);
    DIFMEdit->setFixedWidth(64);
    WASDDFMEdit->setFixedWidth(40);
    ag->setColumnStretch(3, 1);

    // " Station ": the worked-before panel.
    CTT_BOX = new QGroupBox(kStationCaption, page);
    CTT_BOX->setObjectName(QStringLiteral("CTT_BOX"));
    // Both bars get the same setup and the same slot, so whichever bar is shown drives
    // TabSetChange.
    auto tabBar = [this](const char *name) {
        auto *bar = new QTabBar(CTT_BOX);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setToolTip(QStringLiteral("Visualisation des contacts"));
        bar->setShape(QTabBar::TriangularSouth);
        bar->setExpanding(false);
        bar->setUsesScrollButtons(true);
        bar->setDrawBase(true);
        connect(bar, &QTabBar::currentChanged, this, &TSaisiForm::TabSetChange);
        return bar;
    };
    TabSet = tabBar("TabSet");
    // The spare bar shares TabSet's grid cell and stays hidden. swapTabBars exchanges which of the
    // two is visible.
    m_spareTabs = tabBar("SpareTabSet");
    m_spareTabs->hide();
    STN_LBL = valueLabel("STN_LBL", CTT_BOX);
    STN_LBL->setFont(big);
    CALL_LBL = valueLabel("CALL_LBL", CTT_BOX);
    HOUR_LBL = valueLabel("HOUR_LBL", CTT_BOX);
    BAND_LBL = valueLabel("BAND_LBL", CTT_BOX);
    MODE_LBL = valueLabel("MODE_LBL", CTT_BOX);
    INFO_LBL = valueLabel("INFO_LBL", CTT_BOX);
    INFO_LBL->setWordWrap(true);
    INFO_LBL->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    BEA_LBL = valueLabel("BEA_LBL", CTT_BOX);
    DIST_LBL = valueLabel("DIST_LBL", CTT_BOX);
    QFont bold = CALL_LBL->font();
    bold.setBold(true);
    for (QLabel *l : {CALL_LBL, HOUR_LBL, BAND_LBL, MODE_LBL, INFO_LBL, BEA_LBL, DIST_LBL})
        l->setFont(bold);
    auto *sg = new QGridLayout(CTT_BOX);
    sg->setVerticalSpacing(2);
    sg->addWidget(TabSet, 0, 0, 1, 2);
    sg->addWidget(m_spareTabs, 0, 0, 1, 2);
    sg->addWidget(STN_LBL, 1, 0, 1, 2);
    sg->addWidget(new QLabel(QStringLiteral("Contacté le"), CTT_BOX), 2, 0);
    sg->addWidget(CALL_LBL, 2, 1);
    sg->addWidget(new QLabel(QStringLiteral("Heure"), CTT_BOX), 3, 0);
    sg->addWidget(HOUR_LBL, 3, 1);
    sg->addWidget(new QLabel(QStringLiteral("Bande"), CTT_BOX), 4, 0);
    sg->addWidget(BAND_LBL, 4, 1);
    sg->addWidget(new QLabel(QStringLiteral("Mode"), CTT_BOX), 5, 0);
    sg->addWidget(MODE_LBL, 5, 1);
    sg->addWidget(new QLabel(QStringLiteral("Informations"), CTT_BOX), 6, 0, Qt::AlignTop);
    sg->addWidget(INFO_LBL, 6, 1);
    sg->addWidget(new QLabel(QStringLiteral("Azimut"), CTT_BOX), 7, 0);
    sg->addWidget(BEA_LBL, 7, 1);
    sg->addWidget(new QLabel(QStringLiteral("Distance"), CTT_BOX), 8, 0);
    sg->addWidget(DIST_LBL, 8, 1);
    // Row 6 takes the spare height, so a long wrapped INFO_LBL text grows downward.
    sg->setRowStretch(6, 1);
    sg->setColumnStretch(1, 1);
    CTT_BOX->setMinimumWidth(220);

    // " Mémo ", " Conserver ", " Saisie " and the buttons.
    auto *memo = new QGroupBox(QStringLiteral(" Mémo "), page);
    memo->setObjectName(QStringLiteral("MemoGroup"));
    MarkCheckBox = new QCheckBox(QStringLiteral("Marquer le QSO"), memo);
    MarkCheckBox->setObjectName(QStringLiteral("MarkCheckBox"));
    LocCheckBox = new QCheckBox(QStringLiteral("Suivre les Locators"), memo);
    LocCheckBox->setObjectName(QStringLiteral("LocCheckBox"));
    SndCheckBox = new QCheckBox(QStringLiteral("Annonces sonores"), memo);
    SndCheckBox->setObjectName(QStringLiteral("SndCheckBox"));
    // These lambdas react only to clicks by the operator. They write the choice straight into
    // DefaultData.
    connect(LocCheckBox, &QCheckBox::clicked, this, [](bool on) { DefaultData().LCT = on; });
    connect(SndCheckBox, &QCheckBox::clicked, this, [](bool on) { DefaultData().SND = on; });
    auto *ml = new QVBoxLayout(memo);
    ml->setContentsMargins(6, 2, 6, 4);
    ml->setSpacing(1);
    ml->addWidget(MarkCheckBox);
    ml->addWidget(LocCheckBox);
    ml->addWidget(SndCheckBox);

    VisuBtn = new QPushButton(QStringLiteral("&Carte"), page);
    VisuBtn->setObjectName(QStringLiteral("VisuBtn"));
    VisuBtn->setToolTip(tip(QStringLiteral("Localisation rapide du DX\r\nsur une mappemonde")));
    // Both buttons stay disabled until callsignMatched finds a DXCC entity.
    VisuBtn->setEnabled(false);
    BilanBtn = new QPushButton(QStringLiteral("&Bilan"), page);
    BilanBtn->setObjectName(QStringLiteral("BilanBtn"));
    BilanBtn->setToolTip(tip(QStringLiteral("Bilan par bande HF de \r\ncette contrée du DXCC")));
    BilanBtn->setEnabled(false);
    // Without auto-default, pressing Enter in a field does not trigger these buttons.
    for (QPushButton *b : {VisuBtn, BilanBtn})
        b->setAutoDefault(false);
    connect(VisuBtn, &QPushButton::clicked, this, &TSaisiForm::VisuBtnClick);
    connect(BilanBtn, &QPushButton::clicked, this, &TSaisiForm::BilanBtnClick);
    connect(LOCEdit, &QLineEdit::textChanged, this, &TSaisiForm::LOCEditChange);
    // A change of band or mode text colours the worked tabs again as duplicates or not.
    for (QComboBox *c : {FreqCombo, ModeCombo})
        connect(c, &QComboBox::editTextChanged, this, &TSaisiForm::markDuplicateTabs);
    QFont saveFont = SaveQsoBtn->font();
    saveFont.setBold(true);
    SaveQsoBtn->setFont(saveFont);
    SaveQsoBtn->setMinimumHeight(34);
    auto *actions = new QGridLayout;
    actions->setSpacing(4);
    actions->addWidget(SaveQsoBtn, 0, 0, 1, 2);
    actions->addWidget(VisuBtn, 1, 0);
    actions->addWidget(BilanBtn, 1, 1);

    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(6);
    grid->addWidget(contact, 0, 0, 2, 3);
    grid->addWidget(geo, 0, 3);
    grid->addWidget(awards, 1, 3);
    // The station panel spans all three rows in column 4, the only column that stretches.
    grid->addWidget(CTT_BOX, 0, 4, 3, 1);
    grid->addWidget(memo, 2, 0);
    grid->addWidget(ConsGroup, 2, 1);
    grid->addWidget(SAGroup, 2, 2);
    grid->addLayout(actions, 2, 3, Qt::AlignBottom);
    grid->setColumnStretch(4, 1);
}

void TSaisiForm::buildPageTwo(QWidget *page)
{
    Header = new QLabel(QStringLiteral("PAYS DU DXCC"), page);
    Header->setObjectName(QStringLiteral("Header"));
    Header->setFrameShape(QFrame::StyledPanel);
    Header->setFrameShadow(QFrame::Raised);
    Header->setMargin(3);
    QFont bold = Header->font();
    bold.setBold(true);
    Header->setFont(bold);

    BDGrid = new QTableWidget(kContactsRowCount, kContactsColumnCount, page);
    BDGrid->setObjectName(QStringLiteral("BDGrid"));
    BDGrid->setToolTip(tip(QStringLiteral("Vert = Contact confirmé (QSL reçue)\r\nRouge = Contact non confirmé")));
    BDGrid->horizontalHeader()->hide();
    BDGrid->verticalHeader()->hide();
    BDGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BDGrid->setSelectionMode(QAbstractItemView::NoSelection);
    BDGrid->setFocusPolicy(Qt::NoFocus);
    BDGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    BDGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    BDGrid->verticalHeader()->setMinimumSectionSize(18);

    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(6, 6, 6, 6);
    l->addWidget(Header);
    l->addWidget(BDGrid, 1);
}

void TSaisiForm::buildPageThree(QWidget *page)
{
    BPMemo = new QPlainTextEdit(page);
    BPMemo->setObjectName(QStringLiteral("BPMemo"));
    BPMemo->setReadOnly(true);
    BPMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab stops are set 14 digit widths apart, so the band-plan columns line up.
    BPMemo->setTabStopDistance(BPMemo->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 14);
    auto *remark = new QLabel(bandPlanRemark(), page);
    remark->setObjectName(QStringLiteral("BPRemark"));
    remark->setWordWrap(true);
    remark->setFrameShape(QFrame::StyledPanel);
    remark->setMargin(4);
    auto *buttons = new QGridLayout;
    buttons->setSpacing(3);
    // Buttons are placed two per row in tag order: tag 1 at (0,0), tag 2 at (0,1), tag 3 at (1,0).
    for (int tag = 1; tag <= kBandPlanCount; ++tag) {
        auto *b = new QPushButton(bandPlanCaption(tag), page);
        b->setObjectName(QStringLiteral("BitBtn%1").arg(tag));
        b->setProperty("tag", tag);
        b->setAutoDefault(false);
        // The tag is captured by value, so each button shows its own plan.
        connect(b, &QPushButton::clicked, this, [this, tag] { BitBtnClick(tag); });
        buttons->addWidget(b, (tag - 1) / 2, (tag - 1) % 2);
    }
    auto *side = new QVBoxLayout;
    side->addWidget(remark);
    side->addLayout(buttons);
    side->addStretch(1);
    auto *l = new QHBoxLayout(page);
    l->setContentsMargins(6, 6, 6, 6);
    l->addWidget(BPMemo, 1);
    l->addLayout(side);
}

// ---- status ---------------------------------------------------------------------

void TSaisiForm::setStatus(const QString &text, int icon)
{
    // Each keystroke says it again: the bar is laid out and drawn only on a change.
    if (text == m_status && icon == m_statusIcon && !m_statusIconLabel->pixmap().isNull())
        return;
    // The null-pixmap test forces the first drawing even when text and icon equal the initial
    // member values.
    m_status = text;
    m_statusIcon = icon;
    m_statusLabel->setText(text);
    // The icon is sized to the text height. Icon 1 picks the ready icon and any other value the
    // not-ready one.
    const int size = m_statusLabel->fontMetrics().height();
    m_statusIconLabel->setPixmap((icon == 1 ? m_readyIcon : m_notReadyIcon).pixmap(size, size));
}

void TSaisiForm::showValidity(const SaveButtonState &state) { setStatus(state.status, state.statusIcon); }

void TSaisiForm::showEvent(QShowEvent *e)
{
    // Whether this is the first showing is read before the base handler runs. The settings read
    // error is then shown with the not-ready icon.
    const bool first = !m_shownOnce;
    TEntryForm::showEvent(e);
    if (first && m_readError)
        setStatus(SettingsReadErrorText, 0);
}

// ---- the callsign ---------------------------------------------------------------

void TSaisiForm::clearWorked()
{
    // Bearing and distance are left untouched here. callsignEmptied clears them.
    ManagerMemo->clear();
    for (QLabel *l : {STN_LBL, CALL_LBL, HOUR_LBL, BAND_LBL, MODE_LBL, INFO_LBL})
        l->clear();
    setWorkedTabs({});
    CTT_BOX->setTitle(kStationCaption);
}

void TSaisiForm::swapTabBars()
{
    // The bars and their label lists swap together, so m_shownLabels always describes TabSet. The
    // object names follow the role, not the widget.
    std::swap(TabSet, m_spareTabs);
    std::swap(m_shownLabels, m_spareLabels);
    TabSet->setObjectName(QStringLiteral("TabSet"));
    m_spareTabs->setObjectName(QStringLiteral("SpareTabSet"));
    m_spareTabs->hide();
    TabSet->show();
}

void TSaisiForm::setWorkedTabs(const QStringList &labels)
{
    // For an unchanged list, nothing is rebuilt. The first tab is selected again without emitting
    // currentChanged.
    if (labels == m_shownLabels) {
        const QSignalBlocker block(TabSet);
        if (!labels.isEmpty())
            TabSet->setCurrentIndex(0);
        return;
    }
    // A long list goes aside rather than away; the one aside comes back when
    // it is asked for again.
    if (!labels.isEmpty() && labels == m_spareLabels) {
        // The hidden bar already holds these exact tabs, so showing it is enough.
        swapTabBars();
        const QSignalBlocker block(TabSet);
        TabSet->setCurrentIndex(0);
        return;
    }
    // A shown list of more than 32 tabs is moved aside instead of being rebuilt over. For example,
    // with 40 tabs shown and 3 asked for, the 40 stay in the spare bar and the other bar is
    // refilled with 3.
    if (m_shownLabels.size() > 32)
        swapTabBars();
    m_shownLabels = labels;
    // Signals are blocked so that removing and adding tabs does not call TabSetChange for each
    // tab.
    const QSignalBlocker block(TabSet);
    // A visible tab bar lays itself out again at each tab: with many tabs it
    // is hidden meanwhile and laid out once at the end.
    const bool shown = TabSet->isVisible() && qMax(TabSet->count(), int(labels.size())) > 32;
    if (shown)
        TabSet->hide();
    // Tabs are removed from the end, so the remaining indexes never shift.
    while (TabSet->count() > 0)
        TabSet->removeTab(TabSet->count() - 1);
    for (const QString &label : labels)
        TabSet->addTab(label);
    if (!labels.isEmpty())
        TabSet->setCurrentIndex(0);
    if (shown)
        TabSet->show();
}

void TSaisiForm::callsignEmptied()
{
    // With no callsign there is no country, so map and summary are disabled and the distance texts
    // cleared.
    VisuBtn->setEnabled(false);
    BilanBtn->setEnabled(false);
    BEA_LBL->clear();
    DIST_LBL->clear();
}

void TSaisiForm::callsignMatched(const QString &text)
{
    // The record matched again for its other uses: "&Bilan", "&Carte", distance.
    if (const TPAYSDXCC *rec = dxccList().findCallsignOrPrefix(text)) {
        // Only a match changes state. The call and country are kept for BilanBtnClick, and with no
        // match the buttons and fields stay as they were.
        m_lastCall = text;
        m_lastCountry = rec->FPYS;
        BilanBtn->setEnabled(true);
        VisuBtn->setEnabled(true);
        setCountryFields({rec->FPYS, rec->FCQZ, rec->FITU, rec->FWAC});
        distanceToCountry(*rec);
    }
}

void TSaisiForm::showWorkedBefore(const QString &text)
{
    TraficTable *t = table();
    // With no open logbook table, the panel is emptied.
    if (!t || !t->Active()) {
        clearWorked();
        return;
    }
    // The table is switched to the callsign index and placed near the text. findWorkedBefore also
    // gets the frequency text to decide whether the station was worked on this band.
    useIndex(*t, kByIndicatif);
    t->FindNearest({text});
    const WorkedBefore wb = findWorkedBefore(*t, text, FreqCombo->currentText());
    if (wb.rows.empty()) {
        clearWorked();
        return;
    }
    CTT_BOX->setTitle(kWorkedCaption);
    const TableData &d = t->Data();
    // The panel heading comes from the first QSO found. The other QSOs are only reached through
    // the tabs.
    const int first = wb.rows.front();
    STN_LBL->setText(d.asString(first, QsoField::Indicatif));
    CALL_LBL->setText(d.asString(first, QsoField::Date));
    HOUR_LBL->setText(d.asString(first, QsoField::Heure).left(5));
    BAND_LBL->setText(d.asString(first, QsoField::Bande));
    MODE_LBL->setText(d.asString(first, QsoField::Mode));
    QStringList labels;
    labels.reserve(int(wb.rows.size()));
    for (int row : wb.rows)
        labels << workedTabLabel(d.asInteger(row, QsoField::NmrQso));
    setWorkedTabs(labels);
    // setWorkedTabs blocks signals, so the duplicate marks and the details of tab 0 are filled
    // here explicitly.
    markDuplicateTabs();
    TabSetChange(0);
    if (SndCheckBox->isChecked()) {
        // "Bande.wav" plays when the station was worked on this band, and "Station.wav" plays
        // otherwise.
        const QString path
            = State().ProgramDir + (wb.onBand ? QStringLiteral("Sons/Bande.wav") : QStringLiteral("Sons/Station.wav"));
        // A missing announcement plays nothing and says nothing.
        if (QFileInfo::exists(path))
            UI().playSound(path);
    }
}

void TSaisiForm::TabSetChange(int index)
{
    TraficTable *t = table();
    // Index -1 comes from a bar whose last tab was removed.
    if (index < 0 || !t || !t->Active())
        return;
    bool ok = false;
    // A tab text that does not parse as a number does nothing.
    const qint64 number = TabSet->tabText(index).trimmed().toLongLong(&ok);
    if (!ok)
        return;
    // A QSO number missing from the table gives -1, and the fields are left as they were.
    const int row = t->LookupFirst(kByNumero, {number});
    if (row < 0)
        return;
    const TableData &d = t->Data();
    CALL_LBL->setText(d.asString(row, QsoField::Date));
    HOUR_LBL->setText(d.asString(row, QsoField::Heure).left(5));
    BAND_LBL->setText(d.asString(row, QsoField::Bande));
    MODE_LBL->setText(d.asString(row, QsoField::Mode));
    // The manager text goes both to the panel and to the memo of the new entry.
    INFO_LBL->setText(d.asString(row, QsoField::Manager));
    // Ready for the new QSO with the same station.
    ManagerMemo->setPlainText(d.asString(row, QsoField::Manager));
    LOCEdit->setText(d.asString(row, QsoField::Locator));
    // An older release stored some references mangled ("EU--ØØ"): those that
    // still read as one come in the stored form, the others stay out rather
    // than block the save.
    IOTAEdit->setText(iotaReference(d.asString(row, QsoField::Iota)).value_or(QString()));
    DIFMEdit->setText(d.asString(row, QsoField::Difm));
    WASDDFMEdit->setText(d.asString(row, QsoField::Was_Ddfm));
}

void TSaisiForm::setDistanceTexts(const QString &distance, const QString &bearing)
{
    DIST_LBL->setText(distance);
    BEA_LBL->setText(bearing);
}

void TSaisiForm::markDuplicateTabs()
{
    // Each tab's QSO is looked up by number. It is flagged when isDuplicate finds the current band
    // and mode text. Other tabs get the default colour and no tooltip.
    TraficTable *t = table();
    if (!t || !t->Active())
        return;
    const QString band = FreqCombo->currentText(), mode = ModeCombo->currentText();
    for (int i = 0; i < TabSet->count(); ++i) {
        const int row = t->LookupFirst(kByNumero, {TabSet->tabText(i).trimmed().toLongLong()});
        const bool dup = row >= 0 && isDuplicate(t->Data(), row, band, mode);
        TabSet->setTabTextColor(i, dup ? QColor(0xB0, 0, 0) : QColor());
        TabSet->setTabToolTip(i, dup ? QStringLiteral("Doublon : même bande et même mode") : QString());
    }
}

// ---- saving ----------------------------------------------------------------------------

void TSaisiForm::SaveQsoBtnClick()
{
    // Does nothing while the save button is disabled.
    if (!SaveQsoBtn->isEnabled())
        return;
    MapLink *link = MapLink::instance();
    // The map link gets the operator's callsign before the entry is collected.
    link->station().RadioCall = IndicEdit->text();
    QsoEntry q = collectEntry();
    q.marked = MarkCheckBox->isChecked();
    const SaveResult saved = appendEntry(q, SettingsErrorTitle);
    // A refused entry changes nothing: no status, no reset, no move in the table.
    if (saved == SaveResult::Refused)
        return;
    TraficTable *t = table();
    // On a failed save, the error shows in the status bar and the table moves to its last record.
    // The entry fields are kept.
    if (saved == SaveResult::Failed) {
        setStatus(kSaveErrorText, 0);
        if (t && t->Active())
            t->Last();
        return;
    }
    // After a successful save, the record count is sent, the entry is reset and the station panel
    // is cleared. The map shows the station only while it is following.
    sendRecordCount();
    resetAfterSave();
    STN_LBL->clear();
    CTT_BOX->setTitle(kStationCaption);
    if (link->following())
        link->showStation();
    if (t->Active())
        t->Last();
}

void TSaisiForm::takeOverDefaults() { applyDefaults(true); }

// ---- maps -------------------------------------------------------------------------------------

void TSaisiForm::VisuBtnClick()
{
    MapLink *link = MapLink::instance();
    // The question is asked only when the map is not already following. A no still goes on to show
    // the map.
    if (!link->following()
        && UI().question(this, QStringLiteral("Question"),
                         QStringLiteral("Voulez-vous suivre votre trafic sur la mappemonde ?"), true))
        link->setFollowing(true);
    link->station().RadioCall = IndicEdit->text();
    // With no shell, or when showWorldMap fails, the function is reported as unavailable.
    if (!m_shell || !link->showWorldMap(*m_shell))
        UI().information(this, QStringLiteral("Information"),
                         QStringLiteral("Cette fonction n'est pas disponible dans cette version."));
}

void TSaisiForm::LOCEditChange(const QString &text)
{
    // Only acts while "Suivre les Locators" is checked.
    if (!LocCheckBox->isChecked())
        return;
    // If the European locator window is closed, the operator is asked to open it. A no, or a
    // window that cannot be opened, unchecks following both in the box and in DefaultData.
    if (!(State().OpenWindows & quint16(ChildWindow::EuroLoc))) {
        UI().beep(Interaction::Beep::Question);
        const bool yes = UI().question(
            this, QStringLiteral("Confirmation"),
            QStringLiteral("La fenêtre des locators européens n'est pas ouverte.\r\nVoulez-vous l'ouvrir maintenant ?"),
            true);
        QWidget *map = yes && m_shell ? m_shell->openChildWindow(ChildWindow::EuroLoc) : nullptr;
        if (!map) {
            LocCheckBox->setChecked(false);
            DefaultData().LCT = false;
            return;
        }
        // The window is remembered so closeEvent can close it together with this form.
        m_euroMap = map;
    }
    // Only six-character texts are sent, with the callsign cut to 12 characters.
    if (text.size() == 6)
        emit MapLink::instance()->locatorFollowed(text, IndicEdit->text().left(12));
}

// ---- contacts table and band plan ----------------------------------------------------------

void TSaisiForm::resetContactsTable()
{
    // Signals are blocked while every item is replaced.
    const QSignalBlocker block(BDGrid);
    const QColor normal = palette().color(QPalette::Base);
    const QColor hf = palette().color(QPalette::Light);
    const QColor fixed = palette().color(QPalette::Button);
    QFont bold = BDGrid->font();
    bold.setBold(true);
    for (int r = 0; r < kContactsRowCount; ++r) {
        for (int c = 0; c < kContactsColumnCount; ++c) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            // Row 0 and column 0 are the header row and column: bold text on the button colour.
            if (r == 0 || c == 0) {
                item->setText(r == 0 ? contactsColumnHeader(c) : contactsRowHeader(r));
                item->setBackground(fixed);
                item->setFont(bold);
            } else {
                // Rows 4 to 12 get the Light palette colour, and the other cells get Base.
                item->setBackground(r >= 4 && r <= 12 ? hf : normal);
            }
            BDGrid->setItem(r, c, item);
        }
    }
    // The table names its last band although the vocabulary gives it no header.
    BDGrid->item(13, 0)->setText(QStringLiteral("160m"));
}

void TSaisiForm::BilanBtnClick()
{
    // The button stays disabled until the next callsign match. The grid is reset first, so earlier
    // results never remain.
    BilanBtn->setEnabled(false);
    resetContactsTable();
    TraficTable *t = table();
    if (t) {
        // The counts are computed for m_lastCountry, the entity of the last matched callsign.
        const ContactsTable ct = computeContacts(*t, dxccList(), m_lastCountry);
        Header->setText(ct.header);
        QFont bold = BDGrid->font();
        bold.setBold(true);
        for (int r = 1; r < kContactsRowCount; ++r)
            for (int c = 1; c < kContactsColumnCount; ++c) {
                // Empty cells keep their reset look. Filled ones read "OUI", green when confirmed
                // and red otherwise.
                if (ct.cells[r][c] == ContactsTable::Empty)
                    continue;
                QTableWidgetItem *item = BDGrid->item(r, c);
                item->setText(QStringLiteral("OUI"));
                item->setFont(bold);
                item->setForeground(Qt::white);
                item->setBackground(ct.cells[r][c] == ContactsTable::Confirmed ? confirmedColour()
                                                                               : unconfirmedColour());
            }
    }
    // The grid page is shown even when there is no table to count from.
    Pages->setCurrentWidget(PageTwo);
}

// The tag selects the plan text, from 1 to kBandPlanCount.
void TSaisiForm::BitBtnClick(int tag) { BPMemo->setPlainText(bandPlanText(tag)); }

// ---- closing ---------------------------------------------------------------------------------

void TSaisiForm::closeEvent(QCloseEvent *e)
{
    // The European locator map closes with this form. It closes through its MDI sub-window when it
    // has one, otherwise directly.
    if (QWidget *map = m_euroMap) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(map->parentWidget()))
            sub->close();
        else
            map->close();
    }
    TEntryForm::closeEvent(e);
}

} // namespace trafi
