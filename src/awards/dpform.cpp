/*
 * Builds award summaries (IOTA, WAS, DDFM, DIFM, WAZ) from the logbook table and shows them in a
 * grid. An award button asks for confirmation and calls runSummary, which loads the reference file
 * where needed, asks for the DDFM or WAZ variant in a shared TDiploForm, runs the matching search
 * with progress shown while the table's controls are disabled, keeps the result in m_result, and
 * lets finishSummary fill the grid. The Liste radio group then rebuilds the grid from m_result as
 * contacted, confirmed, unconfirmed or not contacted, and sets which of print, preview and map may
 * be used. The rules dialog, variant dialog and map window are each kept in a member; the first
 * close closes the map and tells the main window.
 */
#include "awards/dpform.h"

#include "awards/awardmaps.h"
#include "awards/awardprint.h"
#include "awards/diploform.h"
#include "awards/rulesform.h"
#include "logbook/logbooktable.h"
#include "ui/interaction.h"
#include "ui/mainmessage.h"
#include "ui/shellstate.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace trafi {

namespace {

const QString kSearching = QStringLiteral("La recherche est en cours, un peu de patience svp...");
const QString kNothing = QStringLiteral("Aucun enregistrement trouvé...");

QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

void styleRow(QTableWidget *g, int r, const QFont &bold)
{
    // Colours by column; column 0 holds an empty QColor and is never read, because only columns 1
    // to 6 are styled.
    static const QColor colours[] = {QColor(), QColor(Qt::red), QColor(0, 128, 0),
                                     QColor(0, 128, 0), QColor(0, 0, 128), QColor(0, 0, 128),
                                     QColor(Qt::black)};
    // Stops at the grid's column count, so a shorter row set is styled only as far as it goes.
    for (int c = 1; c <= 6 && c < g->columnCount(); ++c) {
        if (QTableWidgetItem *it = g->item(r, c)) {
            it->setForeground(colours[c]);
            it->setFont(bold);
        }
    }
}

} // namespace

TDPForm::TDPForm(TraficTable &table, QWidget *parent) : QWidget(parent), m_table(table)
{
    setObjectName(QStringLiteral("TDPForm"));
    setWindowTitle(QStringLiteral("Bilan des diplômes courants"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *bilans = new QGroupBox(QStringLiteral(" Bilans "), this);
    bilans->setObjectName(QStringLiteral("BilansGroup"));
    auto *bl = new QGridLayout(bilans);
    struct Def {
        AwardKind kind;
        const char *name, *info, *text;
    };
    const Def defs[] = {{AwardKind::Iota, "IOTABtn", "IOTAInfoBtn", "IOTA"},
                        {AwardKind::Was, "WASBtn", "WASInfoBtn", "WAS"},
                        {AwardKind::Ddfm, "DDFMBtn", "DDFMInfoBtn", "DDFM"},
                        {AwardKind::Difm, "DIFMBtn", "DIFMBtnInfoBtn", "DIFM"},
                        {AwardKind::Waz, "WAZBtn", "WAZInfoBtn", "WAZ"}};
    int row = 0;
    for (const Def &d : defs) {
        QPushButton *b = button(bilans, QLatin1String(d.name), QLatin1String(d.text));
        QPushButton *i = button(bilans, QLatin1String(d.info), QStringLiteral("Infos"));
        b->setMinimumWidth(80);
        const AwardKind kind = d.kind;
        // kind is captured by value, so each button pair runs and explains its own award.
        connect(b, &QPushButton::clicked, this, [this, kind] { runSummary(kind); });
        connect(i, &QPushButton::clicked, this, [this, kind] { InfoClick(kind); });
        bl->addWidget(b, row, 0);
        bl->addWidget(i, row, 1);
        ++row;
    }

    m_diploBox = new QGroupBox(QStringLiteral(" Liste "), this);
    m_diploBox->setObjectName(QStringLiteral("DiploGroup"));
    m_diploBox->setToolTip(QStringLiteral("Pour changer le \ncontenu de la liste"));
    auto *dl = new QVBoxLayout(m_diploBox);
    m_diploGroup = new QButtonGroup(this);
    const char *views[] = {"Contactés", "Confirmés", "Non confirmés", "Non contactés"};
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(views[i]), m_diploBox);
        r->setObjectName(QStringLiteral("DiploGroup%1").arg(i));
        m_diploGroup->addButton(r, i);
        dl->addWidget(r);
    }
    m_diploGroup->button(0)->setChecked(true);
    connect(m_diploGroup, &QButtonGroup::idClicked, this, &TDPForm::DiploGroupClick);

    m_printBtn = button(this, QStringLiteral("PrintBtn"), QStringLiteral("&Impression"));
    m_previewBtn = button(this, QStringLiteral("PreviewBtn"), QStringLiteral("&Prévisualisation"));
    m_mapBtn = button(this, QStringLiteral("MAPBtn"), QStringLiteral("&Voir la carte"));
    auto *close = button(this, QStringLiteral("CloseBtn"), QStringLiteral("&Fermer"));
    connect(m_printBtn, &QPushButton::clicked, this, [this] { PrintBtnClick(false); });
    connect(m_previewBtn, &QPushButton::clicked, this, [this] { PrintBtnClick(true); });
    connect(m_mapBtn, &QPushButton::clicked, this, &TDPForm::MAPBtnClick);
    // Embedded in a parent that is not this window, the parent is closed; otherwise the form
    // itself.
    connect(close, &QPushButton::clicked, this, [this] {
        if (parentWidget() && !isWindow())
            parentWidget()->close();
        else
            this->close();
    });

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("DiploGrid"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(19);
    m_grid->horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
        "stop:0 #F4F8FF, stop:1 #B8C8E8); font-weight: bold; border: 1px solid #8090B0; }"));
    m_grid->setAlternatingRowColors(true);
    // The grid stays hidden until a result has rows; the label takes its place.
    m_grid->hide();
    m_noLabel = new QLabel(kNothing, this);
    m_noLabel->setObjectName(QStringLiteral("NOLabel"));
    m_noLabel->setAlignment(Qt::AlignCenter);
    QFont nf = m_noLabel->font();
    nf.setPointSize(nf.pointSize() + 4);
    nf.setBold(true);
    m_noLabel->setFont(nf);

    m_infoBar = new QLabel(this);
    m_infoBar->setObjectName(QStringLiteral("InfoBar"));
    m_infoBar->setFrameShape(QFrame::StyledPanel);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("DiploBar"));
    m_bar->setTextVisible(false);
    m_bar->setMaximumHeight(12);

    auto *left = new QVBoxLayout;
    left->addWidget(bilans);
    left->addWidget(m_diploBox);
    left->addWidget(m_printBtn);
    left->addWidget(m_previewBtn);
    left->addWidget(m_mapBtn);
    left->addStretch();
    left->addWidget(close);
    auto *body = new QHBoxLayout;
    body->addLayout(left);
    auto *gridArea = new QVBoxLayout;
    gridArea->addWidget(m_grid, 1);
    gridArea->addWidget(m_noLabel, 1);
    body->addLayout(gridArea, 1);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(body, 1);
    lay->addWidget(m_bar);
    lay->addWidget(m_infoBar);

    // The list, printing and map wait for a summary with records.
    m_diploBox->setEnabled(false);
    setPrinting(false, false);
    m_mapBtn->setEnabled(false);
    resize(900, 560);
}

TDPForm::~TDPForm() = default;

AwardView TDPForm::view() const
{
    // With no button checked, checkedId is -1 and the view falls back to 0, the contacted list.
    return AwardView(std::max(0, m_diploGroup->checkedId()));
}

void TDPForm::setPrinting(bool print, bool preview)
{
    m_printBtn->setEnabled(print);
    m_previewBtn->setEnabled(preview);
}

TDiploForm *TDPForm::diploForm()
{
    if (!m_diplo)
        m_diplo = new TDiploForm(this);
    return m_diplo;
}

void TDPForm::progress(int done, int total)
{
    // Ignores calls without a total; the range is reset only when the total changes.
    if (total <= 0)
        return;
    if (m_bar->maximum() != total)
        m_bar->setRange(0, total);
    // The bar moves every 256 records and at the end, e.g. for 1000 records at 0, 256, 512, 768
    // and 1000, which keeps repainting rare during a long search.
    if (done == total || done % 256 == 0)
        m_bar->setValue(done);
}

void TDPForm::InfoClick(AwardKind kind)
{
    // The rules dialog is made on first use and reloaded with the chosen award's file each time.
    if (!m_rules)
        m_rules = new TRulesForm(this);
    if (!m_rules->loadFile(QDir(State().ProgramDir).filePath(awardRulesFileName(kind)))) {
        UI().warning(this, QStringLiteral("Erreur !"), awardRulesMissingMessage(kind));
        return;
    }
    m_rules->setWindowTitle(awardRulesTitle(kind));
    UI().execDialog(m_rules);
}

bool TDPForm::loadReferences(AwardKind kind, QStringList *lines)
{
    if (readAwardFile(QDir(State().ProgramDir).filePath(awardFileName(kind)), lines))
        return true;
    UI().warning(this, QStringLiteral("Erreur !"), awardFileMissingMessage(kind));
    // Callers set the wait cursor before loading, so on failure it is taken back here and the
    // caller can simply return.
    QApplication::restoreOverrideCursor();
    return false;
}

void TDPForm::startSearch()
{
    m_noLabel->setText(QStringLiteral("Recherche..."));
    m_infoBar->setText(kSearching);
}

void TDPForm::cancelled()
{
    m_noLabel->setText(QStringLiteral("Recherche annulée..."));
    m_infoBar->setText(QStringLiteral("Recherche annulée."));
    m_bar->setValue(0);
}

void TDPForm::runSummary(AwardKind kind)
{
    if (!UI().question(this, QStringLiteral("Confirmation"), AwardQuestion(kind)))
        return;
    // Any award other than the DDFM and the WAZ runs at once, with no variant dialog.
    const bool plain = kind != AwardKind::Ddfm && kind != AwardKind::Waz;
    m_bar->setValue(0);
    // The list view is reset to contacted because finishSummary fills the grid with that view.
    m_diploGroup->button(0)->setChecked(true);
    setPrinting(false, false);
    // The previous result is dropped before anything can fail, so an early return leaves an empty
    // result with only the kind set.
    m_result = AwardResult{};
    m_result.kind = kind;
    m_grid->hide();
    m_noLabel->show();
    auto progressFn = [this](int done, int total) { progress(done, total); };

    if (plain) {
        startSearch();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QStringList lines;
        if (!loadReferences(kind, &lines))
            return;
        // The table's controls are disabled only for the search itself and enabled again right
        // after it.
        m_table.DisableControls();
        m_result = RunPlainAward(kind, lines, m_table, progressFn);
        m_table.EnableControls();
    } else {
        QStringList lines;
        // Only the DDFM needs a reference file before its dialog; the wait cursor is dropped again
        // so the dialog is used with the normal pointer.
        if (kind == AwardKind::Ddfm) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            if (!loadReferences(kind, &lines))
                return;
            QApplication::restoreOverrideCursor();
        }
        UI().beep(Interaction::Beep::Question);
        TDiploForm *dlg = diploForm();
        if (kind == AwardKind::Ddfm)
            dlg->setupDdfm();
        else
            dlg->setupWaz();
        // Cancelling the variant dialog ends the summary with m_result still empty.
        if (UI().execDialog(dlg) != QDialog::Accepted) {
            cancelled();
            return;
        }
        WazChoice waz;
        // Read before the search starts, since wazChoice may itself show a band warning.
        if (kind == AwardKind::Waz)
            waz = dlg->wazChoice();
        startSearch();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_table.DisableControls();
        if (kind == AwardKind::Ddfm)
            m_result = RunDdfmAward(lines, m_table, dlg->ddfmVariant(), dlg->specText(), progressFn);
        else
            m_result = RunWazAward(m_table, waz, progressFn);
        m_table.EnableControls();
    }
    // After the search the table is put back on its first record when it has one.
    if (m_table.Active() && !m_table.IsEmpty())
        m_table.First();
    finishSummary(kind);
    QApplication::restoreOverrideCursor();
}

void TDPForm::finishSummary(AwardKind kind)
{
    const bool any = !m_result.list.isEmpty();
    if (!any) {
        m_diploBox->setEnabled(false);
        setPrinting(false, false);
        // The WAZ message has no trailing dots; every other award uses kNothing.
        m_noLabel->setText(kind == AwardKind::Waz ? QStringLiteral("Aucun enregistrement trouvé")
                                                  : kNothing);
    } else {
        QList<QStringList> rows;
        for (const TQSO &q : m_result.list)
            rows.append(AwardListRow(kind, q, true));
        showRows(AwardHeaders(kind, AwardView::Contactes), rows);
        // The confirmation mark served the sort; the views leave it empty.
        m_grid->setColumnHidden(8, true);
        m_diploBox->setEnabled(true);
        setPrinting(true, true);
    }
    m_infoBar->setText(QStringLiteral("Recherche terminée.  ") + QString::number(m_result.list.size())
                       + QStringLiteral(" enregistrements trouvés."));
    setWindowTitle(AwardCaption(kind));
    if (parentWidget() && !isWindow())
        parentWidget()->setWindowTitle(windowTitle());
    // Only WAS and DDFM results with records have a map.
    m_mapBtn->setEnabled(any && (kind == AwardKind::Was || kind == AwardKind::Ddfm));
    m_bar->setValue(0);
}

void TDPForm::showRows(const QStringList &headers, const QList<QStringList> &rows)
{
    m_grid->clear();
    m_grid->setColumnCount(int(headers.size()));
    m_grid->setHorizontalHeaderLabels(headers);
    m_grid->setRowCount(int(rows.size()));
    QFont bold = m_grid->font();
    bold.setBold(true);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size() && c < headers.size(); ++c) {
            auto *it = new QTableWidgetItem(rows[r][c]);
            // Columns 1 and 7 are left-aligned and all others centred.
            it->setTextAlignment((c == 1 || c == 7 || (headers.size() == 2 && c == 1))
                                     ? Qt::AlignLeft | Qt::AlignVCenter
                                     : Qt::AlignCenter);
            m_grid->setItem(r, c, it);
        }
        if (headers.size() > 2)
            styleRow(m_grid, r, bold);
    }
    // Every column is shown again, undoing the column 8 that finishSummary hides.
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnHidden(c, false);
    // Two-column views give the first column 90 pixels and stretch the second; wider views get
    // nine fixed widths.
    if (headers.size() == 2) {
        m_grid->setColumnWidth(0, 90);
        m_grid->horizontalHeader()->setStretchLastSection(true);
    } else {
        m_grid->horizontalHeader()->setStretchLastSection(false);
        const int widths[] = {70, 90, 80, 50, 55, 60, 45, 230, 20};
        for (int c = 0; c < 9; ++c)
            m_grid->setColumnWidth(c, widths[c]);
    }
    if (!rows.isEmpty())
        m_grid->selectRow(0);
    // The grid shows only when there are rows; the label otherwise.
    m_grid->setVisible(!rows.isEmpty());
    m_noLabel->setVisible(rows.isEmpty());
}

void TDPForm::DiploGroupClick(int v)
{
    // Checks the button when the view is chosen from code, since setChecked emits no idClicked.
    if (m_diploGroup->checkedId() != v)
        m_diploGroup->button(v)->setChecked(true);
    // Without a result there is nothing to list or print.
    if (m_result.list.isEmpty()) {
        setPrinting(false, false);
        return;
    }
    m_noLabel->setText(QStringLiteral("Recherche..."));
    m_infoBar->setText(QStringLiteral("La recherche est en cours..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const AwardView view = AwardView(v);
    const QList<QStringList> rows = AwardRows(m_result, view);
    showRows(AwardHeaders(m_result.kind, view), rows);
    const int n = int(rows.size());
    const bool mapped = m_result.kind == AwardKind::Was || m_result.kind == AwardKind::Ddfm;
    // Contacted allows both printing and preview, plus the map for WAS and DDFM; confirmed allows
    // printing only when it has rows and no preview; the other two allow both but no map.
    switch (view) {
    case AwardView::Contactes:
        setPrinting(true, true);
        if (mapped)
            m_mapBtn->setEnabled(true);
        break;
    case AwardView::Confirmes:
        setPrinting(n > 0, false);
        m_mapBtn->setEnabled(false);
        break;
    case AwardView::NonConfirmes:
    case AwardView::NonContactes:
        setPrinting(true, true);
        m_mapBtn->setEnabled(false);
        break;
    }
    m_infoBar->setText(QString::number(n) + QStringLiteral(" enregistrements."));
    if (n == 0)
        m_noLabel->setText(kNothing);
    QApplication::restoreOverrideCursor();
}

void TDPForm::PrintBtnClick(bool preview)
{
    const bool yes = preview
        ? UI().question(this, QStringLiteral("Prévisualiser ?"),
                        QStringLiteral("Voir le tableau (ou le rapport) avant de l'imprimer ?"))
        : UI().question(this, QStringLiteral("Imprimer ?"),
                        QStringLiteral("Ce tableau (ou rapport) va être imprimé. \r\nN'oubliez pas "
                                       "d'allumer votre imprimante....\r\nVoulez vous continuer ?"));
    if (!yes)
        return;
    // The confirmed view prints the award application from m_result; every other view prints the
    // grid as shown.
    if (view() == AwardView::Confirmes)
        PrintAwardApplication(this, m_result, preview);
    else
        PrintAwardView(this, m_grid, m_result.kind, view(), preview);
}

void TDPForm::MAPBtnClick()
{
    if (m_result.kind != AwardKind::Was && m_result.kind != AwardKind::Ddfm)
        return;
    // An open map is closed before the new one is made, so only one map is kept in m_map.
    if (m_map)
        m_map->close();
    m_map = ShowAwardMap(this, m_result);
}

void TDPForm::closeEvent(QCloseEvent *e)
{
    // The map is closed and the main window told only on the first close.
    if (!m_closed) {
        m_closed = true;
        if (m_map)
            m_map->close();
        SendToMain(MainCode::CloseDiplomes);
    }
    e->accept();
}

} // namespace trafi
