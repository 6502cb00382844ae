/*
 * Shows the HF traffic summary that RunHfSummary computes, in two grids. The detail grid has two
 * heading rows and then one block of rows per country: a row per mode family, with "OUI" under
 * each band worked and the family's total at the right. The recap grid has the counts per family
 * and band, with red totals per family, per band and overall. RunHfTrafficSummary asks first, then
 * shows a progress window and keeps the table's controls disabled while counting, and only then
 * builds the form. A right click on the detail grid leads to askAndPrint, and closing the form
 * tells the main window once.
 */
#include "awards/bilanform.h"

#include "awards/awardprint.h"
#include "dxcc/dxcclist.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "ui/interaction.h"
#include "ui/msgform.h"
#include "ui/mainmessage.h"
#include "ui/taskdialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace trafi {

namespace {

// Column layout shared by both grids: 0 is the caption or country, 1 a 2-pixel spacer, 2 the mode
// family, bands from kFirstBand on, 14 a narrow spacer and kTotal the totals.
constexpr int kColumns = 16;
constexpr int kFirstBand = 3;
constexpr int kTotal = 15;
// With four families, for example, a block is 5 rows and country block 2 starts at row 2 + 5 × 2 =
// 12.
constexpr int kBlockRows = HfFamilyCount + 1; // the families, then a blank row
constexpr int kRecapRows = HfFamilyCount + 2;  // headers, families, totals
// Only the first 350 country blocks get background colours and family labels in column 2. Later
// blocks show the country name and the OUI and total cells, but leave the mode column empty.
constexpr int kStyledBlocks = 350;

const QColor kLightYellow(0xFF, 0xFF, 0xC0);
const QColor kLightBlue(0xC8, 0xE6, 0xFF);
const QColor kLightGreen(0xC0, 0xFF, 0xC0);
const QColor kCream(0xFF, 0xFB, 0xF0);
const QColor kNavy(0, 0, 128);

// Creates the item and puts it in the grid, replacing any item already there. Column 0 is aligned
// left and vertically centred, every other column centred. The item is returned so the caller can
// style it.
QTableWidgetItem *cell(QTableWidget *g, int r, int c, const QString &text)
{
    auto *it = new QTableWidgetItem(text);
    it->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    g->setItem(r, c, it);
    return it;
}

void setWidths(QTableWidget *g)
{
    g->setColumnWidth(0, 170);
    g->setColumnWidth(1, 2);
    g->setColumnWidth(2, 56);
    for (int c = kFirstBand; c < kFirstBand + kHfBandCount; ++c)
        g->setColumnWidth(c, 46);
    g->setColumnWidth(14, 6);
    g->setColumnWidth(kTotal, 52);
}

QTableWidget *makeGrid(QWidget *parent, const char *name, int rows)
{
    // Both grids are read-only and headerless, with 18-pixel rows; headings are ordinary items in
    // the first rows.
    auto *g = new QTableWidget(rows, kColumns, parent);
    g->setObjectName(QLatin1String(name));
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(18);
    // The two spacer columns are narrower than a header section allows.
    g->horizontalHeader()->setMinimumSectionSize(2);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    setWidths(g);
    return g;
}

} // namespace

TBilanForm::TBilanForm(const HfSummary &summary, QWidget *parent)
    : QWidget(parent), m_summary(summary)
{
    setObjectName(QStringLiteral("TBilanForm"));
    setWindowTitle(QStringLiteral("Bilan du trafic HF par bande"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Row count: 2 heading rows, one block per country, then 3 spare rows. With four families and
    // 10 countries this gives 2 + 50 + 3 = 55.
    m_detail = makeGrid(this, "BDXGrid", 2 + kBlockRows * int(m_summary.countries.size()) + 3);
    m_recap = makeGrid(this, "RCPGrid", kRecapRows);
    // Tall enough for every recap row (18 pixels each) plus 4 pixels, so that the recap never
    // scrolls.
    m_recap->setFixedHeight(kRecapRows * 18 + 4);
    m_recap->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_detail->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_detail, &QWidget::customContextMenuRequested, this, [this] { askAndPrint(); });
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_detail, 1);
    lay->addWidget(m_recap);
    buildDetail();
    buildRecap();
    // The grids' columns fill exactly this width.
    setFixedWidth(834);
    resize(834, 700);
}

void TBilanForm::buildDetail()
{
    QTableWidget *g = m_detail;
    QFont bold = g->font();
    bold.setBold(true);
    cell(g, 0, 0, QStringLiteral("BILAN HF"))->setFont(bold);
    cell(g, 1, 0, QStringLiteral("CONTREE DU DXCC"))->setFont(bold);
    cell(g, 1, 1, QStringLiteral("NIL"));
    cell(g, 1, 2, QStringLiteral("MODE"))->setFont(bold);
    for (int b = 0; b < kHfBandCount; ++b)
        cell(g, 1, kFirstBand + b, HfBandLabels()[b])->setFont(bold);
    cell(g, 1, kTotal, QStringLiteral("TOTAL"))->setFont(bold);
    for (int c = 0; c < kColumns; ++c)
        if (QTableWidgetItem *it = g->item(1, c))
            it->setBackground(QColor(0xE0, 0xE0, 0xE0));

    // Cells with no data get no item at all: a band the country has no QSO on for that family, or
    // a family total of 0.
    for (int block = 0; block < m_summary.countries.size(); ++block) {
        const int top = 2 + kBlockRows * block;
        const bool styled = block < kStyledBlocks;
        QTableWidgetItem *name = cell(g, top, 0, m_summary.countries[block]);
        if (styled)
            name->setBackground(kLightYellow);
        for (int f = 0; f < HfFamilyCount; ++f) {
            const int r = top + f;
            if (styled)
                cell(g, r, 2, HfFamilyLabels()[f])->setBackground(kLightBlue);
            for (int b = 0; b < kHfBandCount; ++b) {
                if (!m_summary.has(block, f, b))
                    continue;
                QTableWidgetItem *it = cell(g, r, kFirstBand + b, QStringLiteral("OUI"));
                it->setFont(bold);
                it->setBackground(kLightGreen);
            }
            const int total = m_summary.rowTotal(block, f);
            if (total > 0) {
                QTableWidgetItem *it = cell(g, r, kTotal, QString::number(total));
                it->setFont(bold);
                it->setBackground(kNavy);
                // The text takes the palette's Base colour so that it stands out against the navy
                // background.
                it->setForeground(palette().color(QPalette::Base));
            }
        }
    }
}

void TBilanForm::buildRecap()
{
    QTableWidget *g = m_recap;
    QFont bold = g->font();
    bold.setBold(true);
    cell(g, 0, 0, QStringLiteral("RECAPITULATIF"))->setFont(bold);
    for (int b = 0; b < kHfBandCount; ++b)
        cell(g, 0, kFirstBand + b, HfBandLabels()[b])->setFont(bold);
    // The totals column and the totals row share this bold white-on-red style.
    auto redCell = [&](int r, int c, const QString &t) {
        QTableWidgetItem *it = cell(g, r, c, t);
        it->setFont(bold);
        it->setBackground(Qt::red);
        it->setForeground(Qt::white);
    };
    for (int f = 0; f < HfFamilyCount; ++f) {
        cell(g, 1 + f, 2, HfFamilyLabels()[f])->setBackground(kLightBlue);
        for (int b = 0; b < kHfBandCount; ++b)
            cell(g, 1 + f, kFirstBand + b, QString::number(m_summary.recap(f, b)))
                ->setBackground(kCream);
        redCell(1 + f, kTotal, QString::number(m_summary.recapFamilyTotal(f)));
    }
    // The totals row is the last one, after row 0 for headings and one row per family.
    const int totals = kRecapRows - 1;
    cell(g, totals, 0, QStringLiteral("TOTAL"))->setFont(bold);
    for (int b = 0; b < kHfBandCount; ++b)
        redCell(totals, kFirstBand + b, QString::number(m_summary.recapBandTotal(b)));
    redCell(totals, kTotal, QString::number(m_summary.recapGrandTotal()));
}

void TBilanForm::askAndPrint()
{
    // Only a Yes answer leads on to the grid print settings dialog. The detail grid is what gets
    // printed; the recap is not.
    if (!UI().question(this, QStringLiteral("Information"),
                       QStringLiteral("Imprimer ce bilan ?\r\n(N'oubliez pas d'allumer votre "
                                      "imprimante et \r\nde l'alimenter en papier avant de lancer "
                                      "l'impression)")))
        return;
    PrintGridWithSettings(this, m_detail, QStringLiteral("Impression du bilan"),
                          QStringLiteral("BILAN DU TRAFIC HF PAR BANDE"));
}

void TBilanForm::closeEvent(QCloseEvent *e)
{
    // m_closed makes CloseBilan go to the main window at most once, even if closeEvent runs more
    // than once. The close itself is always accepted.
    if (!m_closed) {
        m_closed = true;
        SendToMain(MainCode::CloseBilan);
    }
    e->accept();
}

QWidget *RunHfTrafficSummary(QWidget *parent, QWidget *dialogParent)
{
    UI().beep(Interaction::Beep::Information);
    TaskDialogInfo info = taskInfo(
        QStringLiteral("Bilan HF"), QStringLiteral("Faire le bilan du trafic HF ?"),
        QStringLiteral("Vous avez décidé de faire le bilan du trafic HF. Cette opération peut prendre du temps "
                       "si votre fichier est important. Une barre de progression vous permettra de suivre le "
                       "déroulement de l'opération.\r\n\r\nSouhaitez vous continuer?"),
        MsgIcon::Information, QMessageBox::Yes | QMessageBox::No);
    info.defaultId = QMessageBox::Yes;
    // Any answer but Yes, including closing the dialog, returns nullptr before the progress window
    // is created.
    if (UI().taskDialog(dialogParent, info).id != QMessageBox::Yes)
        return nullptr;

    auto *msg = new TMsgForm(dialogParent);
    // The progress window deletes itself when closed. It stays open after counting ends and then
    // shows the finished message.
    msg->setAttribute(Qt::WA_DeleteOnClose);
    msg->setWindowTitle(QStringLiteral("Bilan du trafic"));
    msg->setInstruction(QStringLiteral("Bilan en cours"));
    msg->setContent(QStringLiteral("Le bilan de votre trafic HF est en cours\r\nCeci peut prendre "
                                   "du temps..."));
    msg->setRange(0, 100);
    msg->setPosition(0);
    msg->showNow();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TraficTable &table = *TDM::instance()->Table();
    table.DisableControls();
    // The callback updates the bar and the percentage text on every call, but calls refresh() only
    // on multiples of 5. For example, 35 causes a refresh and 36 does not.
    HfSummary s = RunHfSummary(table, dxccList(), [msg](int percent) {
        msg->setPosition(percent);
        msg->setInstruction(QStringLiteral("Bilan en cours...") + QString::number(percent)
                            + QStringLiteral("% effectué."));
        if (percent % 5 == 0)
            msg->refresh();
    });
    table.EnableControls();
    // The controls are re-enabled and the table is moved back to its first record once every
    // record has been counted.
    table.First();
    UI().beep(Interaction::Beep::Information);
    msg->setInstruction(QStringLiteral("Bilan terminé"));
    msg->setContent(QStringLiteral("Le bilan est terminé."));
    auto *w = new TBilanForm(s, parent);
    // The wait cursor stays until the form has been built, since filling the detail grid also
    // takes time.
    QApplication::restoreOverrideCursor();
    return w;
}

} // namespace trafi
