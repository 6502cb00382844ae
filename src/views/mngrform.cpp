/*
 * Builds and drives the manual QSL manager window. Each change of the callsign box looks the
 * station up in the logbook table and fills the Station page with the first QSO plus one tab per
 * QSO. The same lookup fills the "Bilan QSL" grid with one cell per mode and band. A tab's text
 * carries its QSO number, and that number is the only link from a tab back to its record:
 * TabSetChange and MarkQSLBtnClick both parse it and look it up again. "Marquer" opens the marking
 * panel, "Marquer ce QSO" writes the chosen QSL flags and hides the panel again. Every table
 * lookup runs between DisableControls and EnableControls.
 */
#include "views/mngrform.h"

#include "ui/zerokeyfilter.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "ui/framefit.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/childwindows.h"
#include "ui/mainmessage.h"
#include "ui/placement.h"
#include "views/qslsummary.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QValidator>
#include <QVBoxLayout>

namespace trafi {

namespace {

const QString kEnterCall = QStringLiteral("Entrez un indicatif...");
// Summary cells without data alternate between these two backgrounds by row: odd rows take
// kOddRow.
const QColor kOddRow(0xD7, 0xE4, 0xF2);   // gradient inactive caption
const QColor kEvenRow(0xFF, 0xFF, 0xE1);  // tooltip background
// Background of a filled summary cell whose confirmation is not electronic.
const QColor kFilled(0xFF, 0x00, 0x00);
const QColor kElectronic(0x00, 0x80, 0x00);   // confirmed by LoTW or eQSL

// Rewrites the typed text in upper case and never rejects it, so the line edit shows and reports
// callsigns in capitals.
class UpperValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// Sunken, framed label at least 18 pixels high, used for the single-value fields of the Station
// page.
QLabel *valuePanel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumHeight(18);
    return l;
}

} // namespace

TMNGRForm::TMNGRForm(TraficTable &table, QWidget *parent) : QWidget(parent), m_table(table)
{
    setObjectName(QStringLiteral("TMNGRForm"));
    setWindowTitle(QStringLiteral("Gestion manuelle des QSL"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_indic = new QLineEdit(this);
    m_indic->setObjectName(QStringLiteral("IndicEdit"));
    // At most 12 characters for a callsign.
    m_indic->setMaxLength(12);
    m_indic->setValidator(new UpperValidator(m_indic));
    m_indic->setToolTip(QStringLiteral("Entrez l'indicatif ici"));
    ZeroKeyFilter::install(m_indic);
    m_erase = new QPushButton(QStringLiteral("RAZ"), this);
    m_erase->setObjectName(QStringLiteral("EraseBtn"));
    m_erase->setToolTip(QStringLiteral("Effacer tout"));
    m_mark = new QPushButton(QStringLiteral("Marquer"), this);
    m_mark->setObjectName(QStringLiteral("MarkBtn"));
    m_mark->setToolTip(QStringLiteral("Marquer ce QSO (QSL reçue, QSL envoyée)"));
    m_exit = new QPushButton(QStringLiteral("&Quitter"), this);
    m_exit->setObjectName(QStringLiteral("ExitBtn"));
    m_exit->setToolTip(QStringLiteral("Quitter le QSL manager"));
    // Both buttons stay off until IndicEditChange finds text, and then a station.
    m_erase->setEnabled(false);
    m_mark->setEnabled(false);

    // Page "Station".
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    auto *station = new QWidget;
    station->setObjectName(QStringLiteral("StationPage"));
    m_stn = new QLabel(station);
    m_stn->setObjectName(QStringLiteral("STNLabel"));
    QFont big = m_stn->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    m_stn->setFont(big);
    m_stn->setStyleSheet(QStringLiteral("color: #000080"));
    m_dja = new QLabel(station);
    m_dja->setObjectName(QStringLiteral("DJALabel"));
    m_dja->setStyleSheet(QStringLiteral("color: #CC0000; font-weight: bold"));
    m_qsl = new QLabel(station);
    m_qsl->setObjectName(QStringLiteral("QSLLbl"));
    m_qsl->setStyleSheet(QStringLiteral("color: #008000"));
    // LoTW and eQSL under the paper QSL, so that both show at once.
    m_elec = new QLabel(station);
    m_elec->setObjectName(QStringLiteral("ELECLbl"));
    m_elec->setStyleSheet(QStringLiteral("color: #004080"));
    m_elec->setWordWrap(true);
    m_elec->setMinimumWidth(10);
    m_dte = valuePanel("DTEPnl", station);
    m_hre = valuePanel("HREPnl", station);
    m_bde = valuePanel("BDEPnl", station);
    m_mde = valuePanel("MDEPnl", station);
    m_rpt = valuePanel("RPTPnl", station);
    m_nfo = new QLabel(station);
    m_nfo->setObjectName(QStringLiteral("NFOLbl"));
    m_nfo->setWordWrap(true);
    m_nfo->setMinimumWidth(10);
    m_qsl->setMinimumWidth(10);
    m_tabs = new QTabBar(station);
    m_tabs->setObjectName(QStringLiteral("TabSet"));
    m_tabs->setToolTip(QStringLiteral("Visualisation des contacts"));
    // Tabs sit under the QSO details. Each tab is one QSO of the station, named by its number.
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);

    auto *sl = new QGridLayout(station);
    sl->setContentsMargins(6, 4, 6, 2);
    sl->setHorizontalSpacing(6);
    sl->setVerticalSpacing(3);
    auto *head = new QHBoxLayout;
    head->addWidget(m_stn);
    head->addStretch(1);
    head->addWidget(m_dja);
    sl->addLayout(head, 0, 0, 1, 4);
    auto label = [station](const QString &t) { return new QLabel(t, station); };
    sl->addWidget(label(QStringLiteral("Contactée le...")), 1, 0);
    sl->addWidget(m_dte, 1, 1);
    sl->addWidget(label(QStringLiteral("Heure")), 1, 2);
    sl->addWidget(m_hre, 1, 3);
    sl->addWidget(label(QStringLiteral("Bande")), 2, 0);
    sl->addWidget(m_bde, 2, 1);
    sl->addWidget(label(QStringLiteral("Mode")), 2, 2);
    sl->addWidget(m_mde, 2, 3);
    sl->addWidget(label(QStringLiteral("Report")), 3, 0);
    sl->addWidget(m_rpt, 3, 1);
    sl->addWidget(m_qsl, 4, 0, 1, 4);
    sl->addWidget(m_elec, 5, 0, 1, 4);
    sl->addWidget(label(QStringLiteral("Informations")), 6, 0, Qt::AlignTop);
    sl->addWidget(m_nfo, 6, 1, 1, 3, Qt::AlignTop);
    // The Informations row takes the spare height, so the tab bar stays at the bottom of the page.
    sl->setRowStretch(6, 1);
    sl->addWidget(m_tabs, 7, 0, 1, 4);
    sl->setColumnStretch(1, 1);
    sl->setColumnStretch(3, 1);
    m_pages->addTab(station, QStringLiteral("Station"));

    // Page "Bilan QSL".
    auto *bilan = new QWidget;
    bilan->setObjectName(QStringLiteral("BilanPage"));
    // Row 0 and column 0 hold the mode and band headers. Data cells start at row 1, column 1.
    m_grid = new QTableWidget(kQslRowCount, kQslColumnCount, bilan);
    m_grid->setObjectName(QStringLiteral("MGrid"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);
    // Scroll bars are off because setFixedSize below makes the grid exactly as large as its cells.
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont gf = m_grid->font();
    gf.setPointSize(8);
    m_grid->setFont(gf);
    m_grid->setTextElideMode(Qt::ElideNone);
    m_grid->setShowGrid(true);
    m_grid->verticalHeader()->setMinimumSectionSize(10);
    m_grid->horizontalHeader()->setMinimumSectionSize(10);
    for (int r = 0; r < kQslRowCount; ++r)
        m_grid->setRowHeight(r, 16);
    // Headers and filled cells are bold: the columns take the widest of them
    // ("160m", "PACKET", a cell confirmed every way "CRELe").
    QFont headerFont = gf;
    headerFont.setBold(true);
    const QFontMetrics hm(headerFont);
    // The first column fits the widest mode header measured in bold, with at least 58 pixels.
    // Every band column takes the largest of 32, "160m" and "CRELe".
    const int firstWidth = qMax(58, hm.horizontalAdvance(QStringLiteral("PACKET")) + 8);
    const int bandWidth = std::max({32, hm.horizontalAdvance(QStringLiteral("160m")) + 6,
                                hm.horizontalAdvance(QStringLiteral("CRELe")) + 6});
    m_grid->setColumnWidth(0, firstWidth);
    for (int c = 1; c < kQslColumnCount; ++c)
        m_grid->setColumnWidth(c, bandWidth);
    // Width is the first column plus every band column plus both frame borders. Height is 16
    // pixels per row plus the borders, matching the row heights set above.
    m_grid->setFixedSize(firstWidth + (kQslColumnCount - 1) * bandWidth + 2 * m_grid->frameWidth(),
                         kQslRowCount * 16 + 2 * m_grid->frameWidth());
    for (int r = 0; r < kQslRowCount; ++r)
        for (int c = 0; c < kQslColumnCount; ++c) {
            // Every cell gets an item now, so later code calls item(r, c) without checking for
            // null.
            auto *it = new QTableWidgetItem;
            it->setTextAlignment(Qt::AlignCenter);
            m_grid->setItem(r, c, it);
        }
    auto *bl = new QVBoxLayout(bilan);
    bl->setContentsMargins(0, 4, 0, 2);
    bl->addWidget(m_grid, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_pages->addTab(bilan, QStringLiteral("Bilan QSL"));

    // Marking panel, shown below the pages by "Marquer": over them it hid
    // the station's line and the QSO tabs.
    m_markPanel = new QGroupBox(this);
    m_markPanel->setObjectName(QStringLiteral("MarkPanel"));
    auto *ml = new QHBoxLayout(m_markPanel);
    ml->setContentsMargins(4, 2, 4, 2);
    auto *qslBox = new QGroupBox(QStringLiteral(" Marquer ce contact "), m_markPanel);
    qslBox->setObjectName(QStringLiteral("QSLGroup"));
    auto *ql = new QGridLayout(qslBox);
    ql->setVerticalSpacing(2);
    m_qslGroup = new QButtonGroup(qslBox);
    const QStringList items{QStringLiteral("Marquer QSL Reçue"), QStringLiteral("Marquer QSL Envoyée"),
                            QStringLiteral("Reçue ET Envoyée"), QStringLiteral("Ne rien marquer")};
    // Button ids 0 to 3 follow the order of items and are what checkedId hands to markQsl. The i /
    // 2 and i % 2 positions lay them out two by two.
    for (int i = 0; i < items.size(); ++i) {
        auto *rb = new QRadioButton(items[i], qslBox);
        rb->setObjectName(QStringLiteral("QSLGroup%1").arg(i));
        m_qslGroup->addButton(rb, i);
        ql->addWidget(rb, i / 2, i % 2);
    }
    // "Ne rien marquer" is the default choice.
    m_qslGroup->button(3)->setChecked(true);
    ml->addWidget(qslBox, 1);
    m_markQsl = new QPushButton(QStringLiteral("Marquer ce QSO"), m_markPanel);
    m_markQsl->setObjectName(QStringLiteral("MarkQSLBtn"));
    ml->addWidget(m_markQsl, 0, Qt::AlignBottom);
    m_markPanel->hide();

    m_info = new QStatusBar(this);
    m_info->setObjectName(QStringLiteral("InfoBar"));
    m_info->setSizeGripEnabled(false);
    m_infoText = new QLabel(kEnterCall, m_info);
    m_infoText->setObjectName(QStringLiteral("InfoBarText"));
    m_info->addWidget(m_infoText, 1);

    for (QPushButton *b : {m_erase, m_mark, m_exit})
        b->setMinimumWidth(10), b->setMaximumWidth(70);
    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(m_indic, 1);
    top->addWidget(m_erase);
    top->addWidget(m_mark);
    top->addWidget(m_exit);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 0);
    lay->setSpacing(4);
    lay->addLayout(top);
    lay->addWidget(m_pages, 1);
    lay->addWidget(m_markPanel);
    lay->addWidget(m_info);
    // Minimum and starting size of the window in pixels.
    setMinimumSize(365, 279);
    resize(365, 279);

    // Headers are written once here and again on each show. clearSummary prepares the data cells,
    // which setHeaders does not touch.
    setHeaders();
    clearSummary();

    connect(m_indic, &QLineEdit::textChanged, this, &TMNGRForm::IndicEditChange);
    connect(m_erase, &QPushButton::clicked, this, &TMNGRForm::EraseBtnClick);
    connect(m_mark, &QPushButton::clicked, this, &TMNGRForm::MarkBtnClick);
    connect(m_markQsl, &QPushButton::clicked, this, &TMNGRForm::MarkQSLBtnClick);
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_tabs, &QTabBar::currentChanged, this, &TMNGRForm::TabSetChange);
}

TMNGRForm::~TMNGRForm() = default;

void TMNGRForm::setHeaders()
{
    QFont bold = m_grid->font();
    bold.setBold(true);
    QFont small = bold;
    small.setPointSize(8);
    // Header cells take the palette's button colour, so they look like a title band.
    const QColor face = palette().color(QPalette::Button);
    m_grid->item(0, 0)->setText(QString());
    m_grid->item(0, 0)->setBackground(face);
    for (int i = 1; i < kQslColumnCount; ++i) {
        QTableWidgetItem *c = m_grid->item(0, i);
        // Column i shows band header i - 1, so qslBandHeaders must hold at least kQslColumnCount -
        // 1 entries. qslModeHeaders must hold kQslRowCount - 1 entries for the rows below.
        c->setText(qslBandHeaders()[i - 1]);
        c->setFont(small);
        c->setBackground(face);
    }
    for (int i = 1; i < kQslRowCount; ++i) {
        QTableWidgetItem *r = m_grid->item(i, 0);
        r->setText(qslModeHeaders()[i - 1]);
        r->setFont(bold);
        r->setBackground(face);
    }
    m_grid->setToolTip(qslSummaryHint());
}

void TMNGRForm::clearSummary()
{
    for (int r = 1; r < kQslRowCount; ++r)
        for (int c = 1; c < kQslColumnCount; ++c) {
            QTableWidgetItem *it = m_grid->item(r, c);
            it->setText(QString());
            // Row 1 gets kOddRow and row 2 kEvenRow. Colour, text colour and font are all reset,
            // which undoes the bold white look IndicEditChange gives to filled cells.
            it->setBackground(r % 2 ? kOddRow : kEvenRow);
            it->setForeground(palette().color(QPalette::Text));
            it->setFont(m_grid->font());
        }
}

void TMNGRForm::clearStation()
{
    for (QLabel *l : {m_stn, m_dte, m_hre, m_bde, m_mde, m_rpt, m_nfo, m_qsl, m_elec})
        l->clear();
    // Blocking signals keeps each removeTab from calling TabSetChange on a tab that is about to
    // go.
    const QSignalBlocker block(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
}

void TMNGRForm::IndicEditChange()
{
    const QString text = m_indic->text();
    m_erase->setEnabled(!text.isEmpty());
    // Fewer than 3 characters, or a closed table, clears the window without any lookup: "F4"
    // clears it, "F4A" searches.
    if (text.size() < 3 || !m_table.Active()) {
        m_dja->clear();
        // Nothing to mark without a station.
        m_mark->setEnabled(false);
        clearStation();
        clearSummary();
        return;
    }
    m_table.DisableControls();
    // The table is switched to its callsign index before lookupStation runs.
    m_table.SetIndexName(kByIndicatif);
    const StationQsos st = lookupStation(m_table, text);
    if (st.rows.empty()) {
        m_dja->clear();
        m_mark->setEnabled(false);
        clearStation();
        clearSummary();
        // This early return must re-enable the controls itself, because the EnableControls at the
        // end is not reached.
        m_table.EnableControls();
        return;
    }
    // A warning beep tells the user the station has been worked before.
    UI().beep(Interaction::Beep::Warning);
    m_dja->setText(QStringLiteral("Cette station est dans le logbook !"));
    m_mark->setEnabled(true);
    clearStation();
    clearSummary();
    // The station's name comes from its first QSO, which is also the one shown first.
    const RecordRef first = m_table.Record(st.rows.front());
    m_stn->setText(first.AsString(QsoField::Indicatif));
    showQso(st.rows.front());
    {
        const QSignalBlocker block(m_tabs);
        // Tab text is the QSO number followed by a space. TabSetChange and MarkQSLBtnClick trim it
        // before parsing.
        for (int row : st.rows)
            m_tabs->addTab(QString::number(m_table.Record(row).AsInteger(QsoField::NmrQso)) + QLatin1Char(' '));
    }
    QFont bold = m_grid->font();
    bold.setBold(true);
    for (int r = 1; r < kQslRowCount; ++r)
        for (int c = 1; c < kQslColumnCount; ++c) {
            const QString &t = st.cells[size_t(r)][size_t(c)];
            // Empty cells are skipped, so they keep the alternating look clearSummary gave them.
            if (t.isEmpty())
                continue;
            QTableWidgetItem *it = m_grid->item(r, c);
            it->setText(t);
            // Cells with an electronic confirmation are green, the other filled cells red. All
            // filled cells use white bold text.
            it->setBackground(st.electronic[size_t(r)][size_t(c)] ? kElectronic : kFilled);
            it->setForeground(Qt::white);
            it->setFont(bold);
        }
    // Adding the first tab already makes index 0 current, so setCurrentIndex(0) emits nothing. The
    // explicit TabSetChange(0) fills the QSL lines for the first tab.
    m_tabs->setCurrentIndex(0);
    TabSetChange(0);
    m_table.EnableControls();
}

void TMNGRForm::showQso(int row)
{
    const RecordRef r = m_table.Record(row);
    m_dte->setText(r.AsString(QsoField::Date));
    // Only the first five characters of the time are kept, so "14:32:10" shows as "14:32".
    m_hre->setText(r.AsString(QsoField::Heure).left(5));
    m_bde->setText(r.AsString(QsoField::Bande));
    m_mde->setText(r.AsString(QsoField::Mode));
    m_rpt->setText(r.AsString(QsoField::Rst_lui));
    // The Informations label shows the Manager field.
    m_nfo->setText(r.AsString(QsoField::Manager));
}

void TMNGRForm::TabSetChange(int index)
{
    // A tab bar that is being emptied can report index -1. Nothing is shown for it.
    if (index < 0 || index >= m_tabs->count())
        return;
    const QString number = m_tabs->tabText(index).trimmed();
    bool ok = false;
    const qint64 n = number.toLongLong(&ok);
    if (ok && m_table.Active()) {
        m_table.DisableControls();
        // The QSO is found again by its number through the numero index. If that fails, or GoToRow
        // fails, the panels keep what they showed.
        const int row = m_table.LookupFirst(kByNumero, {n});
        if (row >= 0 && m_table.GoToRow(row)) {
            showQso(row);
            const RecordRef r = m_table.Record(row);
            m_qsl->setText(qslStateText(r.AsBoolean(QsoField::Qsl_Rec), r.AsBoolean(QsoField::Qsl_Env)));
            m_elec->setText(qslElectronicText(m_table, row));
        }
        m_table.EnableControls();
    }
    // Marking is offered even when the lookup above found no row.
    m_mark->setEnabled(true);
    m_infoText->setText(QStringLiteral("Ceci est le QSO n° ") + number);
}

void TMNGRForm::EraseBtnClick()
{
    // Clearing the text fires textChanged, so IndicEditChange then empties the station, the
    // summary and the tabs and disables both buttons.
    m_indic->clear();
    m_infoText->setText(kEnterCall);
    m_indic->setFocus();
}

void TMNGRForm::MarkBtnClick()
{
    m_markPanel->show();
    // The window grows by what the panel needs; the pages keep their room.
    layout()->activate();
    const QSize need = minimumSizeHint().expandedTo(minimumSize());
    // Only the missing size is added, per axis: if 365x340 is needed and the window is 365x279, it
    // grows by 0x61.
    const QSize grow(std::max(0, need.width() - width()), std::max(0, need.height() - height()));
    if (!grow.isNull()) {
        // Inside an MDI subwindow the frame is resized, so the window and its title bar grow
        // together.
        QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
        frame->resize(frame->size() + grow);
    }
}

void TMNGRForm::MarkQSLBtnClick()
{
    // With no tab the number is empty, ok stays false and markQsl is not called, but the panel is
    // still hidden below.
    const QString number = m_tabs->currentIndex() >= 0 ? m_tabs->tabText(m_tabs->currentIndex()).trimmed()
                                                       : QString();
    bool ok = false;
    const qint64 n = number.toLongLong(&ok);
    QString status;
    try {
        if (ok)
            status = markQsl(m_table, n, m_qslGroup->checkedId());
    } catch (const TableError &e) {
        UI().error(this, QStringLiteral("Attention !"), e.message());
    }
    // The status line changes only when markQsl returned a message. After an error the previous
    // text stays.
    if (!status.isEmpty())
        m_infoText->setText(status);
    // The main window hears of the change only when the data module reports the logbook modified.
    if (auto *dm = TDM::instance(); dm && dm->LogbookModified())
        SendToMain(MainCode::Changed);
    // The button and panel are reset whatever the outcome. The user picks a tab again before
    // marking again.
    m_mark->setEnabled(false);
    m_markPanel->hide();
}

void TMNGRForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FitFrameOnce(this);
    setHeaders();
    m_indic->setFocus();
}

void TMNGRForm::closeEvent(QCloseEvent *event)
{
    // m_closed makes sure the placement is stored and CloseManager sent only once, even if
    // closeEvent runs again.
    if (!m_closed) {
        m_closed = true;
        try {
            Settings s;
            // Inside an MDI subwindow its frame's placement is stored, not the inner widget's.
            QWidget *placed = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
            if (const ChildWindowInfo *info = ChildWindowByBit(quint16(ChildWindow::Manager)))
                StorePlacement(placed, info->placement, s);
        } catch (const SettingsError &) {
            // A settings failure only warns. The window still closes.
            UI().warning(this, SettingsErrorTitle, SettingsWriteErrorText);
        }
        // The window's address, passed as a number, tells the main window which manager closed.
        // WA_DeleteOnClose then deletes this widget once the close is accepted.
        SendToMain(MainCode::CloseManager, qint64(quintptr(this)));
    }
    event->accept();
}

} // namespace trafi
