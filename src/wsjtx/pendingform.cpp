/*
 * Window listing the QSOs waiting to be checked, with an editor for the selected one. Selecting a
 * row fills the editor. The log button builds a corrected QSO from the editor and gives it to the
 * logger, and the discard button removes the item after a confirmation. The grid's row indices are
 * the pending list's indices, and the list is redrawn whenever the pending list emits changed.
 */
#include "wsjtx/pendingform.h"

#include "ui/framefit.h"
#include "ui/interaction.h"
#include "wsjtx/linkservice.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace trafi::wsjtx {

namespace {
// Each edit gets an object name for findChild lookups and a maximum length, which defaults to 32.
QLineEdit *field(QWidget *parent, const char *name, int maxLength = 32)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}
} // namespace

TPendingForm::TPendingForm(LinkService *service, QWidget *parent) : QWidget(parent), m_service(service)
{
    setObjectName(QStringLiteral("PendingForm"));
    setWindowTitle(QStringLiteral("QSO reçus à vérifier"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *intro = new QLabel(QStringLiteral(
        "Ces QSO envoyés par WSJT-X ou JTDX n'ont pas été enregistrés dans le carnet. "
        "Corrigez-les puis enregistrez-les, ou supprimez-les de la liste."), this);
    intro->setWordWrap(true);

    // The reason column, index 6, shows only the first line of the reason; the full text goes in
    // its tooltip.
    m_list = new QTableWidget(0, 7, this);
    m_list->setObjectName(QStringLiteral("PendingGrid"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("Reçu le"), QStringLiteral("Indicatif"), QStringLiteral("Date"),
                                       QStringLiteral("Heure"), QStringLiteral("Fréquence"), QStringLiteral("Mode"),
                                       QStringLiteral("Motif")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setMinimumHeight(150);

    auto *box = new QGroupBox(QStringLiteral(" QSO sélectionné "), this);
    m_call = field(box, "PendingCallEdit", 20);
    m_date = new QDateEdit(box);
    m_date->setObjectName(QStringLiteral("PendingDateEdit"));
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_date->setMinimumDate(QDate(1900, 1, 1));
    m_time = new QTimeEdit(box);
    m_time->setObjectName(QStringLiteral("PendingTimeEdit"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_freq = field(box, "PendingFreqEdit", 14);
    m_mode = field(box, "PendingModeEdit", 12);
    m_submode = field(box, "PendingSubmodeEdit", 12);
    m_rstSent = field(box, "PendingRstSentEdit", 6);
    m_rstRcvd = field(box, "PendingRstRcvdEdit", 6);
    m_grid = field(box, "PendingGridEdit", 8);
    m_name = field(box, "PendingNameEdit", 60);
    auto *g = new QGridLayout(box);
    auto put = [&](int row, int col, const QString &label, QWidget *w) {
        g->addWidget(new QLabel(label, box), row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
    };
    put(0, 0, QStringLiteral("Indicatif"), m_call);
    put(0, 1, QStringLiteral("Date"), m_date);
    put(0, 2, QStringLiteral("Heure (UTC)"), m_time);
    put(1, 0, QStringLiteral("Fréquence (MHz)"), m_freq);
    put(1, 1, QStringLiteral("Mode"), m_mode);
    put(1, 2, QStringLiteral("Sous-mode"), m_submode);
    put(2, 0, QStringLiteral("Report donné"), m_rstSent);
    put(2, 1, QStringLiteral("Report reçu"), m_rstRcvd);
    put(2, 2, QStringLiteral("Locator"), m_grid);
    put(3, 0, QStringLiteral("Nom"), m_name);
    // The name edit is added a second time, spanning columns 1 to 5, so it fills the rest of row
    // 3.
    g->addWidget(m_name, 3, 1, 1, 5);
    m_reason = new QLabel(box);
    m_reason->setObjectName(QStringLiteral("PendingReasonLabel"));
    m_reason->setWordWrap(true);
    m_reason->setStyleSheet(QStringLiteral("color: #b00000;"));
    g->addWidget(m_reason, 4, 0, 1, 6);

    m_logBtn = new QPushButton(QStringLiteral("Enregistrer dans le carnet"), this);
    m_logBtn->setObjectName(QStringLiteral("PendingLogBtn"));
    m_discardBtn = new QPushButton(QStringLiteral("Supprimer de la liste"), this);
    m_discardBtn->setObjectName(QStringLiteral("PendingDiscardBtn"));
    auto *closeBtn = new QPushButton(QStringLiteral("Fermer"), this);
    closeBtn->setObjectName(QStringLiteral("PendingCloseBtn"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_logBtn);
    buttons->addWidget(m_discardBtn);
    buttons->addStretch(1);
    buttons->addWidget(closeBtn);

    auto *msgBox = new QGroupBox(QStringLiteral(" Messages de la liaison WSJT-X "), this);
    m_messages = new QPlainTextEdit(msgBox);
    m_messages->setObjectName(QStringLiteral("PendingMessages"));
    m_messages->setReadOnly(true);
    // Capped at MessageLog::kMaxLines blocks, so the box holds no more lines than the log keeps.
    m_messages->setMaximumBlockCount(MessageLog::kMaxLines);
    m_messages->setFixedHeight(m_messages->fontMetrics().lineSpacing() * 5 + 12);
    auto *ml = new QVBoxLayout(msgBox);
    ml->addWidget(m_messages);

    auto *root = new QVBoxLayout(this);
    root->addWidget(intro);
    root->addWidget(m_list, 1);
    root->addWidget(box);
    root->addLayout(buttons);
    root->addWidget(msgBox);

    connect(m_list, &QTableWidget::itemSelectionChanged, this, &TPendingForm::fillEditor);
    connect(m_logBtn, &QPushButton::clicked, this, &TPendingForm::LogBtnClick);
    connect(m_discardBtn, &QPushButton::clicked, this, &TPendingForm::DiscardBtnClick);
    // Inside an MDI sub-window, the frame is closed rather than the form itself.
    connect(closeBtn, &QPushButton::clicked, this, [this] {
        if (parentWidget() && parentWidget()->inherits("QMdiSubWindow"))
            parentWidget()->close();
        else
            close();
    });
    // The full log is loaded once by fillLog; after that, each new line is appended as it is
    // added.
    connect(&service->pending(), &PendingQsos::changed, this, &TPendingForm::fillList);
    connect(&service->log(), &MessageLog::lineAdded, this, [this](const LogLine &l) {
        m_messages->appendPlainText(l.when.time().toString(QStringLiteral("hh:mm:ss ")) + l.text);
    });
    fillList();
    fillLog();
    FitFrameOnce(this, QSize(760, 560));
}

int TPendingForm::currentIndex() const
{
    // With single selection there is at most one selected row; -1 means none is selected.
    const auto rows = m_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TPendingForm::select(int index)
{
    if (index >= 0 && index < m_list->rowCount())
        m_list->selectRow(index);
}

void TPendingForm::fillList()
{
    // The selected index is kept across the redraw and clamped to the new size. For example, row 4
    // in a list that shrank to 3 items becomes row 2, and no selection (-1) becomes row 0.
    const int keep = currentIndex();
    const auto &items = m_service->pending().items();
    m_list->setRowCount(int(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        const PendingQso &p = items[i];
        const QStringList cells{p.received.toString(QStringLiteral("dd/MM/yyyy hh:mm")), p.qso.callsign,
                                p.qso.on.date().toString(QStringLiteral("dd/MM/yyyy")),
                                p.qso.on.time().toString(QStringLiteral("hh:mm")),
                                p.qso.frequencyHz ? megahertzText(p.qso.frequencyHz) : QString(), recordMode(p.qso),
                                p.reason.section(u'\n', 0, 0).trimmed()};
        for (int c = 0; c < cells.size(); ++c)
            m_list->setItem(i, c, new QTableWidgetItem(cells[c]));
        m_list->item(i, 6)->setToolTip(p.reason);
    }
    m_list->resizeColumnsToContents();
    if (!items.isEmpty())
        m_list->selectRow(qBound(0, keep, int(items.size()) - 1));
    // Called explicitly because selecting the same row, or an empty list, may not emit
    // itemSelectionChanged.
    fillEditor();
}

void TPendingForm::fillEditor()
{
    const int i = currentIndex();
    // The index is also checked against the pending count, so a grid out of step with the list
    // shows an empty editor.
    const bool any = i >= 0 && i < m_service->pending().count();
    m_logBtn->setEnabled(any);
    m_discardBtn->setEnabled(any);
    if (!any) {
        for (QLineEdit *e : {m_call, m_freq, m_mode, m_submode, m_rstSent, m_rstRcvd, m_grid, m_name})
            e->clear();
        m_reason->setText(m_service->pending().count() == 0 ? QStringLiteral("Aucun QSO à vérifier.") : QString());
        return;
    }
    const PendingQso &p = m_service->pending().items()[i];
    m_call->setText(p.qso.callsign);
    // An invalid QSO date is shown as today's date.
    m_date->setDate(p.qso.on.date().isValid() ? p.qso.on.date() : QDate::currentDate());
    m_time->setTime(p.qso.on.time());
    m_freq->setText(p.qso.frequencyHz ? megahertzText(p.qso.frequencyHz) : QString());
    m_mode->setText(p.qso.mode);
    m_submode->setText(p.qso.submode);
    m_rstSent->setText(p.qso.rstSent);
    m_rstRcvd->setText(p.qso.rstReceived);
    m_grid->setText(p.qso.locator);
    m_name->setText(p.qso.name);
    m_reason->setText(QStringLiteral("Motif : ") + p.reason.trimmed());
}

void TPendingForm::fillLog()
{
    QStringList lines;
    for (const LogLine &l : m_service->log().lines())
        lines << l.when.time().toString(QStringLiteral("hh:mm:ss ")) + l.text;
    m_messages->setPlainText(lines.join(u'\n'));
}

ReceivedQso TPendingForm::edited() const
{
    // Requires a valid current index. It starts from the stored QSO so that fields without an
    // editor are kept.
    ReceivedQso q = m_service->pending().items()[currentIndex()].qso;
    q.callsign = m_call->text().trimmed();
    // The QSO's duration is kept, along with the seconds the HH:mm editor cannot show. For
    // example, on 12:00:30 and off 12:01:45 is 75 s; editing the time to 12:05 gives on 12:05:30
    // and off 12:06:45. A negative duration becomes 0.
    const qint64 length = q.on.isValid() && q.off.isValid() ? q.on.secsTo(q.off) : 0;
    q.on = QDateTime(m_date->date(), QTime(m_time->time().hour(), m_time->time().minute(), q.on.time().second()),
                     Qt::UTC);
    q.off = q.on.addSecs(qMax<qint64>(0, length));
    bool ok = false;
    // A comma is accepted as the decimal point: "14,074" becomes 14.074 MHz, then 14074000 Hz.
    // Text that is not a number, or a value that is zero, negative or 1e6 MHz and above, gives 0.
    const double mhz = m_freq->text().trimmed().replace(u',', u'.').toDouble(&ok);
    q.frequencyHz = ok && mhz > 0 && mhz < 1e6 ? quint64(std::llround(mhz * 1e6)) : 0;
    // Mode, submode and locator are uppercased; the other fields are only trimmed.
    q.mode = m_mode->text().trimmed().toUpper();
    q.submode = m_submode->text().trimmed().toUpper();
    q.rstSent = m_rstSent->text().trimmed();
    q.rstReceived = m_rstRcvd->text().trimmed();
    q.locator = m_grid->text().trimmed().toUpper();
    q.name = m_name->text().trimmed();
    return q;
}

void TPendingForm::LogBtnClick()
{
    const int i = currentIndex();
    if (i < 0)
        return;
    PendingQsos &pending = m_service->pending();
    const ReceivedQso q = edited();
    // An empty problem text means the QSO was logged, so it is removed from the list.
    const QString problem = m_service->logger().tryLog(q);
    if (problem.isEmpty()) {
        const QString error = pending.removeAt(i);
        if (!error.isEmpty())
            UI().warning(this, QStringLiteral("Attention !"), error);
        return;
    }
    // Still refused: the corrections are kept with the new reason.
    UI().beep(Interaction::Beep::Warning);
    // The item is copied, given the edited QSO and the new reason, and written back with replace.
    // select(i) then restores the selection on that row.
    PendingQso p = pending.items()[i];
    p.qso = q;
    p.reason = problem;
    pending.replace(i, p);
    select(i);
}

void TPendingForm::DiscardBtnClick()
{
    const int i = currentIndex();
    if (i < 0)
        return;
    // The item is read before the question is asked, and removed at the same index if the answer
    // is yes.
    const PendingQso &p = m_service->pending().items()[i];
    if (!UI().question(this, QStringLiteral("Confirmation"),
                       QStringLiteral("Supprimer le QSO avec %1 de la liste ?\r\nIl ne sera pas enregistré dans le carnet.")
                           .arg(p.qso.callsign.isEmpty() ? QStringLiteral("(sans indicatif)") : p.qso.callsign)))
        return;
    const QString error = m_service->pending().removeAt(i);
    if (!error.isEmpty())
        UI().warning(this, QStringLiteral("Attention !"), error);
}

} // namespace trafi::wsjtx
