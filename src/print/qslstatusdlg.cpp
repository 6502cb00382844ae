/*
 * Builds the modal dialog that asks whether the QSL labels about to be printed were received
 * and/or sent, and turns the answer into two booleans. Ask beeps, runs a dialog on the stack
 * through the interaction layer and reads both check boxes once it closes.
 */
#include "print/qslstatusdlg.h"

#include "ui/interaction.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace trafi::print {

TQslStatusDlg::TQslStatusDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TQslStatusDlg"));
    setWindowTitle(QStringLiteral("Statut de ces QSL ?"));
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto *text = new QLabel(QStringLiteral(
        "Choisissez ici quel est le statut exact de ces QSL. Le programme se chargera d'effectuer "
        "les modifications correspondantes dans votre fichier de trafic."), this);
    text->setWordWrap(true);
    text->setMinimumWidth(300);
    m_rec = new QCheckBox(QStringLiteral("Ces QSL ont été reçue(s)"), this);
    m_rec->setObjectName(QStringLiteral("RecCheck"));
    m_env = new QCheckBox(QStringLiteral("Ces QSL ont été envoyée(s)"), this);
    m_env->setObjectName(QStringLiteral("EnvCheck"));
    // There is only an OK button; any other way of closing the dialog is not an acceptance, and
    // Ask reads it as such.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(text, 1);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(m_rec);
    lay->addWidget(m_env);
    lay->addWidget(buttons);
}

void TQslStatusDlg::Ask(QWidget *parent, bool *received, bool *sent)
{
    UI().beep(Interaction::Beep::Question);
    TQslStatusDlg dlg(parent);
    // Both outputs are false unless the dialog was accepted, whatever boxes were ticked when it
    // closed.
    const bool ok = UI().execDialog(&dlg) == QDialog::Accepted;
    *received = ok && dlg.m_rec->isChecked();
    *sent = ok && dlg.m_env->isChecked();
}

} // namespace trafi::print
