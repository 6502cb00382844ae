/*
 * Shows the DXCC summaries of the open logbook in one window. The window holds a grid whose row 0
 * carries the column titles, a panel with the details of the selected QSO, an information text,
 * the summary, print, PDF and rules buttons, and a progress bar. Each summary button asks for
 * confirmation, and three of them also ask for a mode or band through TDxccChoix. runSummary then
 * calls RunDxccSummary, keeps the result in m_summary, fills the grid from it and sets which
 * buttons are enabled. Row selection, printing and PDF output all read m_summary. Closing the
 * window unfilters the table and informs the main window.
 */
#include "awards/dxform.h"

#include "awards/awardprint.h"
#include "awards/dxccchoix.h"
#include "awards/rulesform.h"
#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/mainmessage.h"
#include "ui/shellstate.h"
#include "ui/taskdialog.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace trafi {

namespace {

const QString kDivers = QStringLiteral("Divers");

// Colours are stored as 0x00BBGGRR, or 0xFF0000nn for system colour nn.
constexpr int kSysWindowText = int(0xFF000008u);
constexpr int kSysInactiveCaption = int(0xFF000013u);
constexpr int kSysGradientInactiveCaption = int(0xFF00001Cu);

// Turns a stored colour into a QColor. A value whose top byte is 0xFF is a system colour: 8 takes
// the palette's window text, 19 and 28 give fixed colours, and any other number gives the button
// colour. Otherwise the bytes read from low to high as red, green and blue, so 0x00336699 gives
// red 0x99, green 0x66 and blue 0x33.
QColor storedColour(int v, const QPalette &pal)
{
    if ((quint32(v) & 0xFF000000u) == 0xFF000000u) {
        switch (quint32(v) & 0xFFu) {
        case 8: return pal.color(QPalette::WindowText);
        case 19: return QColor(0xBF, 0xCD, 0xDB);   // inactive caption
        case 28: return QColor(0xD7, 0xE4, 0xF2);   // its gradient
        default: return pal.color(QPalette::Button);
        }
    }
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// Makes a named push button; the tooltip is set only when the hint is not empty.
QPushButton *button(QWidget *parent, const char *name, const QString &text, const QString &hint = {})
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

// A null name leaves the label without an object name; the plain caption labels use this.
QLabel *label(QWidget *parent, const char *name, const QString &text = {})
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

// Task dialogs use "\r\n"; a label shows "\n".
QString lf(QString s)
{
    return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

TDXForm::TDXForm(TraficTable &table, const DxccList &list, QWidget *parent)
    : QWidget(parent), m_table(table), m_list(list)
{
    setObjectName(QStringLiteral("TDXForm"));
    setWindowTitle(QStringLiteral("Bilan du DXCC"));
    // The form is deleted after an accepted close, so its state ends with closeEvent.
    setAttribute(Qt::WA_DeleteOnClose);

    // The grid starts with twenty-five rows. Both headers stay hidden because row 0 of the grid
    // shows the titles itself, styled by applyColours.
    m_grid = new QTableWidget(25, 4, this);
    m_grid->setObjectName(QStringLiteral("BilanGrid"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setColumnWidth(0, 60);
    m_grid->setColumnWidth(1, 100);
    m_grid->setColumnWidth(2, 200);
    m_grid->setColumnWidth(3, 90);
    // The last column takes the rest: no blank strip beside the list.
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->setMinimumWidth(470);
    // Moving the current cell shows the details of that row's QSO; the previous cell's coordinates
    // are not needed.
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { BilanGridSelectCell(row); });

    // Details of the QSO under the cursor.
    auto *qsl = new QGroupBox(this);
    qsl->setObjectName(QStringLiteral("QSLPanel"));
    auto *ql = new QGridLayout(qsl);
    auto *top = new QHBoxLayout;
    const char *topNames[] = {"CQ", "ITU", "WAC"};
    // m_fields holds nine labels named P1 to P9. Fields 0 to 4 show date, UTC, band, mode and RST;
    // 5 to 7 show the CQ, ITU and WAC zones; 8 shows the manager, as BilanGridSelectCell fills
    // them.
    for (int i = 0; i < 9; ++i)
        m_fields[i] = label(qsl, QStringLiteral("P%1").arg(i + 1).toLatin1().constData());
    for (int i = 0; i < 3; ++i) {
        top->addWidget(label(qsl, nullptr, QLatin1String(topNames[i])));
        QLabel *v = m_fields[5 + i];
        v->setMinimumWidth(30);
        v->setStyleSheet(QStringLiteral("font-weight: bold; color: navy;"));
        top->addWidget(v);
    }
    top->addStretch();
    ql->addLayout(top, 0, 0, 1, 2);
    m_call = label(qsl, "L1");
    QFont big = m_call->font();
    // The callsign is shown in bold at twice the label's default point size.
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    m_call->setFont(big);
    m_call->setStyleSheet(QStringLiteral("color: #B00000;"));
    m_call->setMinimumHeight(40);
    ql->addWidget(m_call, 1, 0, 1, 2);
    const char *captions[] = {"DATE", "UTC", "BANDE", "MODE", "RST"};
    for (int i = 0; i < 5; ++i) {
        ql->addWidget(label(qsl, nullptr, QLatin1String(captions[i])), 2 + i, 0);
        m_fields[i]->setStyleSheet(QStringLiteral("font-weight: bold;"));
        ql->addWidget(m_fields[i], 2 + i, 1);
    }
    m_fields[8]->setWordWrap(true);
    m_fields[8]->setMinimumHeight(36);
    m_fields[8]->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    ql->addWidget(m_fields[8], 7, 0, 1, 2);
    ql->setColumnStretch(1, 1);

    auto *infoPanel = new QGroupBox(this);
    infoPanel->setObjectName(QStringLiteral("INFOPanel"));
    auto *il = new QVBoxLayout(infoPanel);
    m_info = label(infoPanel, "Label79");
    m_info->setWordWrap(true);
    m_info->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_info->setMinimumHeight(90);
    il->addWidget(m_info);

    m_bilanBtn = button(this, "BilanBtn", QStringLiteral("&Bilan du DXCC\nContactés/Confirmés"));
    m_bandBtn = button(this, "BandBtn", QStringLiteral("&Bilan du DXCC\neffectué par bande"));
    m_eqslBtn = button(this, "eQSLBtn", QStringLiteral("Bilan eQSL\nContactés/Confirmés"));
    m_lotwBtn = button(this, "BilanLotwBtn", QStringLiteral("Bilan LoTW\nConfirmés LoTW ou QSL"),
                       QStringLiteral("Contrées confirmées par LoTW,\net par QSL ou LoTW ensemble"));
    m_printBtn = button(this, "PrintBtn", QStringLiteral("&Imprimer"));
    m_pdfBtn = button(this, "PDFBtn", QStringLiteral("Format &PDF"));
    auto *rules = button(this, "DXCCRulesBtn", QStringLiteral("Règlement\n du DXCC"),
                         QStringLiteral("Règles du DXCC établies\npar l'ARRL (mise à jour 2004)"));
    auto *lotw = button(this, "LOTWBtn", QStringLiteral("Règlement\n du LOTW"),
                        QStringLiteral("Règlement LOTW établi\npar l'ARRL (mise à jour 2010)"));
    auto *close = button(this, "CloseBtn", QStringLiteral("Fermer et Quitter"));
    for (QPushButton *b : {m_bilanBtn, m_bandBtn, m_eqslBtn, m_lotwBtn, rules, lotw})
        b->setMinimumHeight(44);
    connect(m_bilanBtn, &QPushButton::clicked, this, &TDXForm::BilanBtnClick);
    connect(m_bandBtn, &QPushButton::clicked, this, &TDXForm::BandBtnClick);
    connect(m_eqslBtn, &QPushButton::clicked, this, &TDXForm::eQSLBtnClick);
    connect(m_lotwBtn, &QPushButton::clicked, this, &TDXForm::BilanLotwBtnClick);
    connect(m_printBtn, &QPushButton::clicked, this, &TDXForm::PrintBtnClick);
    connect(m_pdfBtn, &QPushButton::clicked, this, &TDXForm::PDFBtnClick);
    connect(rules, &QPushButton::clicked, this, &TDXForm::DXCCRulesBtnClick);
    connect(lotw, &QPushButton::clicked, this, &TDXForm::LOTWBtnClick);
    connect(close, &QPushButton::clicked, this, [this] {
        // Closing the frame closes the window inside it.
        if (parentWidget() && !isWindow())
            parentWidget()->close();
        else
            this->close();
    });

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("DXCCBarre"));
    m_bar->setTextVisible(false);
    m_bar->setMaximumHeight(12);

    auto *right = new QVBoxLayout;
    right->addWidget(qsl);
    right->addWidget(infoPanel);
    auto *btns = new QGridLayout;
    btns->addWidget(m_bilanBtn, 0, 0);
    btns->addWidget(m_bandBtn, 0, 1);
    btns->addWidget(m_eqslBtn, 1, 0);
    btns->addWidget(m_lotwBtn, 1, 1);
    btns->addWidget(rules, 2, 0);
    btns->addWidget(lotw, 2, 1);
    btns->addWidget(m_printBtn, 3, 0);
    btns->addWidget(m_pdfBtn, 3, 1);
    btns->addWidget(close, 4, 0, 1, 2);
    right->addLayout(btns);
    right->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addLayout(right);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(body, 1);
    lay->addWidget(m_bar);

    // The look of the grid.
    const QPalette pal = palette();
    // Each colour is read from the Divers section, with a system-colour code as default. A read
    // failure warns once and falls back to the palette's button, button-text and alternate-base
    // colours for all three.
    try {
        Settings s;
        m_titleBand = storedColour(s.readInteger(kDivers, QStringLiteral("TitleBandColor"),
                                                 kSysGradientInactiveCaption), pal);
        m_titleFont = storedColour(s.readInteger(kDivers, QStringLiteral("TitleFontColor"),
                                                 kSysWindowText), pal);
        m_alternate = storedColour(s.readInteger(kDivers, QStringLiteral("AlternateColor"),
                                                 kSysInactiveCaption), pal);
    } catch (const SettingsError &) {
        UI().warning(this, SettingsErrorTitle, SettingsReadErrorText);
        m_titleBand = palette().color(QPalette::Button);
        m_titleFont = palette().color(QPalette::ButtonText);
        m_alternate = palette().color(QPalette::AlternateBase);
    }
    // The fourth title starts as "QSL", the Contacted header, before any summary has run.
    resetGrid(QStringLiteral("QSL"));
    // With an empty DXCC list no summary can run, so all four summary buttons start disabled.
    // Printing and PDF wait for a summary in any case.
    const bool any = !m_list.isEmpty();
    setButtons(any, any, any, any);
    m_printBtn->setEnabled(false);
    m_pdfBtn->setEnabled(false);
    resize(900, 560);
}

TDXForm::~TDXForm() = default;

void TDXForm::setButtons(bool bilan, bool band, bool eqsl, bool lotw)
{
    m_bilanBtn->setEnabled(bilan);
    m_bandBtn->setEnabled(band);
    m_eqslBtn->setEnabled(eqsl);
    m_lotwBtn->setEnabled(lotw);
}

QString TDXForm::fileName() const
{
    // CurrentName takes precedence over CurrentPath. Either way, only the file name without its
    // folder goes into the closing message.
    if (!State().CurrentName.isEmpty())
        return QFileInfo(State().CurrentName).fileName();
    return QFileInfo(State().CurrentPath).fileName();
}

void TDXForm::resetGrid(const QString &column3)
{
    // clearContents drops the items but keeps the row count, so the rows are reset to 25.
    // applyColours then creates an empty styled item in every blank cell.
    m_grid->clearContents();
    m_grid->setRowCount(25);
    const QStringList heads{QStringLiteral("N°QSO"), QStringLiteral("INDICATIF"),
                            QStringLiteral("CONTREE DXCC"), column3};
    for (int c = 0; c < 4; ++c)
        m_grid->setItem(0, c, new QTableWidgetItem(heads[c]));
    applyColours();
}

void TDXForm::applyColours()
{
    QFont bold = m_grid->font();
    bold.setBold(true);
    // Foreground colour by column: 1 red, 2 navy, 3 green. Entry 0 is never used, because column 0
    // takes the title colours.
    static const QColor dataColours[] = {QColor(), QColor(Qt::red), QColor(0, 0, 128),
                                         QColor(0, 128, 0)};
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        for (int c = 0; c < 4; ++c) {
            QTableWidgetItem *it = m_grid->item(r, c);
            // Every cell gets an item, so the colours also show on blank rows.
            if (!it) {
                it = new QTableWidgetItem;
                m_grid->setItem(r, c, it);
            }
            if (r == 0) {
                it->setBackground(m_titleBand);
                it->setForeground(m_titleFont);
                it->setFont(bold);
                it->setTextAlignment(Qt::AlignCenter);
                // Title cells are enabled but neither selectable nor editable.
                it->setFlags(Qt::ItemIsEnabled);
                continue;
            }
            if (c == 0) {
                it->setBackground(m_titleBand);
                it->setForeground(m_titleFont);
            } else {
                // Even data rows get the alternate background; odd ones keep the default.
                if (r % 2 == 0)
                    it->setBackground(m_alternate);
                it->setForeground(dataColours[c]);
                it->setFont(bold);
            }
        }
    }
}

void TDXForm::fillGrid()
{
    const int n = int(m_summary.rows.size());
    // The grid gets one title row plus one row per country, but at least two rows, so three
    // countries give 4 rows. With no countries, the single blank data row gets empty items below
    // so it is styled like the others.
    m_grid->setRowCount(std::max(n + 1, 2));
    for (int i = 0; i < n; ++i) {
        const DxccRow &row = m_summary.rows[i];
        const QStringList cells{QString::number(row.qso.NmrQso), row.qso.Indicatif,
                                row.qso.Pays_dxcc, row.column3};
        for (int c = 0; c < 4; ++c)
            m_grid->setItem(i + 1, c, new QTableWidgetItem(cells[c]));
    }
    if (n == 0)
        for (int c = 0; c < 4; ++c)
            m_grid->setItem(1, c, new QTableWidgetItem);
    applyColours();
    // The columns before the last one grow to their widest text (the last one stretches).
    const int widths[] = {60, 100, 200};
    // sizeHintForColumn is called through QAbstractItemView, where it is public, and still
    // dispatches to the table's own override. Each width stays at least its starting value.
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnWidth(c, std::max(widths[c], static_cast<QAbstractItemView *>(m_grid)->sizeHintForColumn(c)));
}

// Rings, then asks Yes or No with Yes as the default button; only an answer of Yes returns true.
bool TDXForm::ask(const QString &instruction, const QString &content)
{
    UI().beep(Interaction::Beep::Information);
    TaskDialogInfo info = taskInfo(QStringLiteral("Faire le bilan"), instruction, content, MsgIcon::Information,
                                   QMessageBox::Yes | QMessageBox::No);
    info.defaultId = QMessageBox::Yes;
    return UI().taskDialog(this, info).id == QMessageBox::Yes;
}

void TDXForm::runSummary(DxccSummaryKind kind, int choice)
{
    // The grid is cleared and titled for the new kind before the scan, so the previous result does
    // not stay on screen during it.
    resetGrid(DxccColumn3Header(kind));
    m_info->setText(QStringLiteral("Analyse en cours..."));
    // The range is at least 1, so an empty table still gives the bar a non-empty range.
    m_bar->setRange(0, std::max(1, m_table.RecordCount()));
    m_bar->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int shown = 0;
    // The bar moves only after step more records, about a hundred times per run. For example, 2500
    // records give a step of 25, and fewer than 200 records give a step of 1.
    const int step = std::max(1, m_table.RecordCount() / 100);
    // The callback runs during RunDxccSummary and updates shown by reference. Its total argument
    // is ignored, because the range was set above.
    m_summary = RunDxccSummary(m_table, m_list, kind, choice, [&](int done, int) {
        if (done - shown >= step) {
            shown = done;
            m_bar->setValue(done);
        }
    });
    fillGrid();
    // setCurrentCell signals only when the current cell changes, so the details of row 1 are also
    // filled directly.
    m_grid->setCurrentCell(1, 0);
    BilanGridSelectCell(1);
    QApplication::restoreOverrideCursor();
    m_info->setText(DxccClosingMessage(m_summary, fileName()));
    UI().beep(Interaction::Beep::Warning);
    m_bar->setValue(0);
    const bool listed = !m_summary.rows.isEmpty();
    // The button of the summary just shown is disabled and the other three are enabled. Print and
    // PDF are offered only after a Contacted or Lotw summary with at least one row.
    switch (kind) {
    case DxccSummaryKind::Contacted:
        setButtons(false, true, true, true);
        m_printBtn->setEnabled(listed);
        m_pdfBtn->setEnabled(listed);
        break;
    case DxccSummaryKind::ModeOrBand:
        setButtons(true, false, true, true);
        m_printBtn->setEnabled(false);
        m_pdfBtn->setEnabled(false);
        break;
    case DxccSummaryKind::EQsl:
        setButtons(true, true, false, true);
        m_printBtn->setEnabled(false);
        m_pdfBtn->setEnabled(false);
        break;
    case DxccSummaryKind::Lotw:
        // The LoTW credits are printed as the contacted list is.
        setButtons(true, true, true, false);
        m_printBtn->setEnabled(listed);
        m_pdfBtn->setEnabled(listed);
        break;
    }
}

void TDXForm::BilanBtnClick()
{
    if (!ask(QStringLiteral("Faire le bilan du DXCC"),
             QStringLiteral("Le bilan permet de savoir combien de contrées du DXCC ont été "
                            "contactées et combien ont été confirmées par QSL (Celles dont vous "
                            "avez reçu la QSL)\r\n\r\nSouhaitez-vous continuer ?")))
        return;
    runSummary(DxccSummaryKind::Contacted);
}

void TDXForm::BandBtnClick()
{
    if (!ask(QStringLiteral("Faire le bilan par bande"),
             QStringLiteral("Cette option vous permet de connaître le nombre de contrées du DXCC "
                            "qui ont été confirmées par bande.\r\n\r\nSouhaitez-vous continuer ?")))
        return;
    // The dialog lives on the stack for this call only. Rejecting it abandons the summary;
    // otherwise its choice index goes to runSummary.
    TDxccChoix choix(this);
    if (UI().execDialog(&choix) != QDialog::Accepted)
        return;
    runSummary(DxccSummaryKind::ModeOrBand, choix.choice());
}

void TDXForm::eQSLBtnClick()
{
    if (!ask(QStringLiteral("Faire le bilan des eQSL"),
             QStringLiteral("Cette option vous permet de connaître le nombre de contrées du DXCC "
                            "qui ont été confirmées par eQSL (QSL électroniques échangées via "
                            "Internet).\r\n\r\nSouhaitez-vous continuer ?")))
        return;
    TDxccChoix choix(this);
    if (UI().execDialog(&choix) != QDialog::Accepted)
        return;
    runSummary(DxccSummaryKind::EQsl, choix.choice());
}

void TDXForm::BilanLotwBtnClick()
{
    if (!ask(QStringLiteral("Faire le bilan LoTW"),
             QStringLiteral("Cette option vous permet de connaître le nombre de contrées du DXCC "
                            "qui ont été confirmées par LoTW (Logbook of The World de l'ARRL), et "
                            "celles qui l'ont été par QSL ou par LoTW.\r\n\r\nSouhaitez-vous continuer ?")))
        return;
    TDxccChoix choix(this);
    if (UI().execDialog(&choix) != QDialog::Accepted)
        return;
    runSummary(DxccSummaryKind::Lotw, choix.choice());
}

void TDXForm::BilanGridSelectCell(int row)
{
    // Row 0 is the title row, and rows past the summary, such as the blank row of an empty result,
    // show nothing. Row r shows rows[r - 1].
    if (row < 1 || row > m_summary.rows.size())
        return;
    const TQSO &q = m_summary.rows[row - 1].qso;
    m_call->setText(q.Indicatif);
    m_fields[0]->setText(q.Date);
    // Only the first five characters of the time are shown.
    m_fields[1]->setText(q.Heure.left(5));
    m_fields[2]->setText(q.Bande);
    m_fields[3]->setText(q.Mode);
    m_fields[4]->setText(q.Rst_lui);
    m_fields[5]->setText(q.Zone_CQ);
    m_fields[6]->setText(q.Zone_ITU);
    m_fields[7]->setText(q.Zone_WAC);
    m_fields[8]->setText(q.Manager);
}

void TDXForm::PrintBtnClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = PrintDxccSummary(m_summary, &error);
    QApplication::restoreOverrideCursor();
    // A failed print with an empty error text shows no warning, while PDFBtnClick below warns on
    // any failure.
    if (!ok && !error.isEmpty())
        UI().warning(this, QStringLiteral("Attention !"), error);
}

void TDXForm::PDFBtnClick()
{
    // An empty path from the save dialog aborts before anything is written.
    const QString path = UI().saveFileName(this, QStringLiteral("Sauvegarder au format PDF..."),
                                           State().ProgramDir, QStringLiteral("Fichiers PDF |*.pdf"),
                                           QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = WriteDxccSummaryPdf(m_summary, path, &error);
    QApplication::restoreOverrideCursor();
    if (!ok)
        UI().warning(this, QStringLiteral("Attention !"), error);
}

void TDXForm::DXCCRulesBtnClick()
{
    // One rules form, made on first use with this form as its parent, serves both rule texts.
    // LoadDxccRules gets false here and true from LOTWBtnClick, and the form is shown and raised
    // each time.
    if (!m_rules)
        m_rules = new TRulesForm(this);
    m_rules->setWindowFlag(Qt::Window);
    LoadDxccRules(*m_rules, State().ProgramDir, false);
    m_rules->show();
    m_rules->raise();
}

void TDXForm::LOTWBtnClick()
{
    if (!m_rules)
        m_rules = new TRulesForm(this);
    LoadDxccRules(*m_rules, State().ProgramDir, true);
    m_rules->show();
    m_rules->raise();
}

void TDXForm::closeEvent(QCloseEvent *e)
{
    // m_closed makes the filter reset and the CloseDXCC message happen only once, however often
    // the close event arrives. The event itself is always accepted.
    if (!m_closed) {
        m_closed = true;
        m_table.SetFiltered(false);
        SendToMain(MainCode::CloseDXCC);
    }
    e->accept();
}

} // namespace trafi
