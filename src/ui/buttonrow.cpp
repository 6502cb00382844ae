/*
 * Builds a dialog's closing row: both buttons are owned by the dialog and wired to accept and
 * reject. The returned layout has no parent until the caller installs it.
 */
#include "ui/buttonrow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace trafi {

QHBoxLayout *OkCancelRow(QDialog *dialog, const QString &okText, const QString &cancelText)
{
    auto *ok = new QPushButton(okText, dialog);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(cancelText, dialog);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    // The stretch pushes both buttons to the right.
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace trafi
