/*
 * Shows the LoTW confirmations that found no certain QSO, one grid row per entry of
 * LotwUnmatchedList(). From there the operator can open the closest QSO in the record browser,
 * mark it confirmed anyway, or export the list as Windows-1252 text. The open window, the logbook
 * path the list belongs to and a status line each live in a function-local static, so other code
 * can reach them without holding the form. Actions on a QSO first check through sameLogbook that
 * the open logbook is the list's own, because the closest QSO is found by its number. A successful
 * confirmation removes the entry from the in-memory list, saves the kept list again, and redraws
 * the grid through refresh.
 */
#include "services/lotwunmatchedform.h"

#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "services/lotwdownload.h"
#include "services/lotwkeep.h"
#include "support/savefile.h"
#include "support/win1252.h"
#include "ui/logbookidentity.h"
#include "ui/interaction.h"
#include "ui/shellregistry.h"
#include "ui/shellstate.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace trafi {

namespace {

// A QPointer turns null when the form is destroyed, so LotwUnmatchedForm() returns null after the
// window is gone rather than a dangling pointer.
QPointer<TLotwUnmatchedForm> &openForm()
{
    static QPointer<TLotwUnmatchedForm> form;
    return form;
}

const QString kTitle = QStringLiteral("Confirmations LoTW non rapprochées");

}  // namespace

TLotwUnmatchedForm *LotwUnmatchedForm() { return openForm(); }

// Built on first call and shared by every caller; it is returned by reference so callers assign it
// directly.
QString &LotwUnmatchedLogbook()
{
    static QString path;
    return path;
}

QString &LotwUnmatchedStatus()
{
    static QString status;
    return status;
}

namespace {

// The list's QSOs are those of the open logbook; otherwise says which file they belong to.
bool sameLogbook(QWidget *parent)
{
    // Compares the stored path with the open logbook's identity as whole strings; on a mismatch
    // the warning names only the file part of the stored path.
    if (LotwUnmatchedLogbook() == OpenLogbookIdentity())
        return true;
    UI().warning(parent, kTitle,
                 QStringLiteral("Cette liste concerne le fichier « %1 », qui n'est plus ouvert : ses QSO ne peuvent "
                                "être ni montrés ni marqués.")
                     .arg(QFileInfo(LotwUnmatchedLogbook()).fileName()));
    return false;
}

}  // namespace

TLotwUnmatchedForm::TLotwUnmatchedForm(IShell *shell, QWidget *parent) : QWidget(parent), m_shell(shell)
{
    setObjectName(QStringLiteral("LotwUnmatchedForm"));
    setWindowTitle(kTitle);
    // Registers this form as the open window; a later construction replaces it in the pointer.
    openForm() = this;
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("CountLabel"));
    m_count->setWordWrap(true);
    m_grid = new QTableWidget(0, 7, this);
    m_grid->setObjectName(QStringLiteral("UnmatchedGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Indicatif"), QStringLiteral("Date"), QStringLiteral("Heure"),
                                       QStringLiteral("Bande"), QStringLiteral("Mode"), QStringLiteral("Raison"),
                                       QStringLiteral("QSO le plus proche")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setWordWrap(false);
    m_open = new QPushButton(QStringLiteral("&Ouvrir le QSO"), this);
    m_open->setObjectName(QStringLiteral("OpenQsoBtn"));
    m_open->setToolTip(QStringLiteral("Montrer le QSO le plus proche dans la fenêtre de modification"));
    m_confirm = new QPushButton(QStringLiteral("&Confirmer quand même"), this);
    m_confirm->setObjectName(QStringLiteral("ConfirmBtn"));
    m_confirm->setToolTip(QStringLiteral("Marquer le QSO le plus proche comme confirmé par LoTW"));
    m_export = new QPushButton(QStringLiteral("&Exporter la liste..."), this);
    m_export->setObjectName(QStringLiteral("ExportBtn"));
    m_close = new QPushButton(QStringLiteral("&Fermer"), this);
    m_close->setObjectName(QStringLiteral("CloseBtn"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_open);
    buttons->addWidget(m_confirm);
    buttons->addStretch(1);
    buttons->addWidget(m_export);
    buttons->addWidget(m_close);
    auto *l = new QVBoxLayout(this);
    l->addWidget(m_count);
    l->addWidget(m_grid, 1);
    l->addLayout(buttons);
    connect(m_open, &QPushButton::clicked, this, &TLotwUnmatchedForm::OpenQsoClick);
    connect(m_confirm, &QPushButton::clicked, this, &TLotwUnmatchedForm::ConfirmClick);
    connect(m_export, &QPushButton::clicked, this, &TLotwUnmatchedForm::ExportClick);
    // Closes the parent when the form sits inside one, else the form itself.
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (parentWidget())
            parentWidget()->close();
        else
            close();
    });
    connect(m_grid, &QTableWidget::itemSelectionChanged, this, &TLotwUnmatchedForm::enableButtons);
    // OpenQsoClick ignores the clicked cell's coordinates and acts on whichever row is selected.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &TLotwUnmatchedForm::OpenQsoClick);
    m_grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    resize(900, 360);
    // Fills the grid and sets the button states before the window is first shown.
    refresh();
}

TLotwUnmatchedForm::~TLotwUnmatchedForm() = default;

void TLotwUnmatchedForm::refresh()
{
    const QList<LotwUnmatchedRow> &rows = LotwUnmatchedList();
    // Read before the rows are rebuilt so the selection can be restored. With row 5 selected and a
    // list now 3 long, qBound below gives row 2.
    const int keep = currentIndex();
    // setItem replaces any item already in a cell, so stale rows beyond the new count go with
    // setRowCount and the rest are overwritten.
    m_grid->setRowCount(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        QStringList cells = LotwUnmatchedCells(rows.at(i));
        // The last cell, under "QSO le plus proche", reads "aucun" when no QSO came near.
        if (cells.last().isEmpty())
            cells.last() = QStringLiteral("aucun");
        for (int col = 0; col < cells.size(); ++col) {
            auto *item = new QTableWidgetItem(cells.at(col));
            m_grid->setItem(i, col, item);
        }
    }
    m_grid->resizeColumnsToContents();
    QString count = rows.isEmpty()
        ? QStringLiteral("Toutes les confirmations LoTW reçues ont trouvé leur QSO.")
        : rows.size() == 1 ? QStringLiteral("1 confirmation LoTW n'a pas trouvé de QSO certain dans le fichier.")
                           : QStringLiteral("%1 confirmations LoTW n'ont pas trouvé de QSO certain dans le fichier.")
                                 .arg(rows.size());
    // The status, such as a kept list that could not be read back, goes on its own line under the
    // count.
    if (!LotwUnmatchedStatus().isEmpty())
        count += QLatin1Char('\n') + LotwUnmatchedStatus();
    m_count->setText(count);
    // With an empty list nothing is selected, currentIndex gives -1 and the QSO buttons stay
    // disabled.
    if (!rows.isEmpty())
        m_grid->selectRow(qBound(0, keep, int(rows.size()) - 1));
    enableButtons();
}

int TLotwUnmatchedForm::currentIndex() const
{
    const QList<QTableWidgetItem *> selected = m_grid->selectedItems();
    // Rows are selected whole and one at a time, so the first selected item's row is the index.
    return selected.isEmpty() ? -1 : selected.first()->row();
}

void TLotwUnmatchedForm::enableButtons()
{
    const int i = currentIndex();
    // Open and Confirm need a closest QSO number of 0 or more. The bound check covers a selection
    // left over after the list shrank.
    const bool closest = i >= 0 && i < LotwUnmatchedList().size() && LotwUnmatchedList().at(i).closestNumber >= 0;
    m_open->setEnabled(closest);
    m_confirm->setEnabled(closest);
    m_export->setEnabled(!LotwUnmatchedList().isEmpty());
}

void TLotwUnmatchedForm::OpenQsoClick()
{
    const int i = currentIndex();
    TDM *dm = TDM::instance();
    // sameLogbook comes last, so its warning appears only when a row is selected and the table is
    // active.
    if (i < 0 || i >= LotwUnmatchedList().size() || !dm || !dm->Table()->Active() || !sameLogbook(this))
        return;
    const LotwUnmatchedRow &r = LotwUnmatchedList().at(i);
    TraficTable *table = dm->Table();
    // Looks the QSO up by its number rather than by a stored row. A QSO deleted since the list was
    // made gives -1 and the warning.
    const int row = r.closestNumber < 0 ? -1 : table->LookupFirst(kByNumero, {QVariant(r.closestNumber)});
    if (row < 0) {
        UI().warning(this, kTitle, QStringLiteral("Le QSO n° %1 n'est plus dans le fichier.").arg(r.closestNumber));
        return;
    }
    // A QSO hidden by the filter is shown all the same: the filter is lifted.
    if (table->Filtered() && table->PositionOf(row) < 0)
        table->SetFiltered(false);
    table->GoToRow(row);
    if (m_shell)
        m_shell->openChildWindow(ChildWindow::Browser);
}

void TLotwUnmatchedForm::ConfirmClick()
{
    const int i = currentIndex();
    TDM *dm = TDM::instance();
    if (i < 0 || i >= LotwUnmatchedList().size() || !dm || !sameLogbook(this))
        return;
    // A copy, so the values used below do not depend on the list's later state.
    const LotwUnmatchedRow r = LotwUnmatchedList().at(i);
    if (r.closestNumber < 0)
        return;
    if (!UI().question(this, kTitle,
                       QStringLiteral("LoTW a confirmé %1 le %2 à %3 (%4), mais le QSO le plus proche diffère : %5.\n\n"
                                      "Marquer le QSO %6 comme confirmé par LoTW ?")
                           .arg(r.confirmation.call, r.confirmation.qsoDate.toString(QStringLiteral("dd/MM/yyyy")),
                                r.confirmation.timeOn.toString(QStringLiteral("HH:mm")), r.confirmation.band,
                                r.reason, r.closest)))
        return;
    QString error;
    bool done = false;
    // An exception becomes the error text, so a failed confirmation ends in the same warning as a
    // refused one.
    try {
        done = ConfirmLotwAnyway(*dm, r, QDate::currentDate(), &error);
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    if (!done) {
        UI().warning(this, kTitle, error);
        return;
    }
    // Index i still names the row confirmed above, because the list is only changed after success.
    LotwUnmatchedList().removeAt(i);
    // Off the kept list too, or it would come back after a restart.
    QList<LotwConfirmation> kept;
    for (const LotwUnmatchedRow &row : LotwUnmatchedList())
        kept << row.confirmation;
    // Saves the remaining confirmations under the list's own logbook path, not the open one's,
    // though the two are equal after sameLogbook.
    if (!SaveLotwKept(LotwUnmatchedLogbook(), kept, &error))
        UI().warning(this, kTitle, QStringLiteral("Le QSO est marqué, mais la liste gardée n'a pas pu être mise à "
                                                  "jour (%1) : cette confirmation y reviendra.")
                                       .arg(error));
    refresh();
}

void TLotwUnmatchedForm::ExportClick()
{
    if (LotwUnmatchedList().isEmpty())
        return;
    const QString path = UI().saveFileName(this, QStringLiteral("Exporter la liste des confirmations non rapprochées"),
                                           State().CurrentDir, QStringLiteral("Texte (*.txt)|*.txt"),
                                           QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    QString error;
    // The text is encoded to Windows-1252 before the whole file is written in one call; a failure
    // only warns.
    if (!saveWholeFile(path, toWin1252(LotwUnmatchedText(LotwUnmatchedList())), &error))
        UI().warning(this, kTitle, QStringLiteral("La liste n'a pas pu être enregistrée : %1").arg(error));
}

}  // namespace trafi
