/*
 * Builds a small dialog with a wrapped step label, a progress bar, a byte label and an Annuler
 * button. The bar starts busy (range 0..0) and becomes a measured bar only when setBytes gets a
 * known total. follow attaches one fetch's progress signal at a time, dropping the previous
 * fetch's connections. Annuler or closing the window goes through reject, which emits
 * cancelRequested, cancels a fetch that is still busy, then rejects as a normal dialog.
 */
#include "services/serviceprogressform.h"

#include "services/httpfetch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace trafi {

TServiceProgressForm::TServiceProgressForm(const QString &title, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ServiceProgressForm"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    m_step = new QLabel(this);
    m_step->setObjectName(QStringLiteral("StepLabel"));
    m_step->setWordWrap(true);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    m_bytes = new QLabel(QStringLiteral("En attente de la réponse…"), this);
    m_bytes->setObjectName(QStringLiteral("BytesLabel"));
    m_cancel = new QPushButton(QStringLiteral("Annuler"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(m_cancel, &QPushButton::clicked, this, &TServiceProgressForm::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    auto *l = new QVBoxLayout(this);
    l->addWidget(m_step);
    l->addWidget(m_bar);
    l->addWidget(m_bytes);
    l->addLayout(buttons);
    setMinimumWidth(420);
}

void TServiceProgressForm::setStep(const QString &text) { m_step->setText(text); }

void TServiceProgressForm::setBytes(qint64 received, qint64 total)
{
    if (total > 0) {
        // Kilobytes keep the range inside an int for any answer.
        m_bar->setRange(0, int(total / 1024) + 1);
        m_bar->setValue(int(received / 1024));
        m_bytes->setText(QStringLiteral("%1 reçus sur %2").arg(FrenchByteCount(received), FrenchByteCount(total)));
    } else {
        m_bar->setRange(0, 0);
        m_bytes->setText(QStringLiteral("%1 reçus").arg(FrenchByteCount(received)));
    }
}

void TServiceProgressForm::follow(THttpFetch *fetch)
{
    // disconnect(this) removes only the old fetch's connections to this window, so the old fetch
    // no longer moves the bar.
    if (m_fetch)
        m_fetch->disconnect(this);
    m_fetch = fetch;
    m_bar->setRange(0, 0);
    m_bytes->setText(QStringLiteral("En attente de la réponse…"));
    connect(fetch, &THttpFetch::progress, this, &TServiceProgressForm::setBytes);
}

void TServiceProgressForm::reject()
{
    emit cancelRequested();
    // Only a fetch still running is cancelled; a finished or destroyed fetch is left alone.
    if (m_fetch && m_fetch->busy())
        m_fetch->cancel();
    QDialog::reject();
}

}  // namespace trafi
