/*
 * Dialog for the applicant's details of a DDFM application: the shared applicant edit fields in a
 * form layout, plus a DPF check box. setApplicant fills call sign and name in advance, and
 * applicant() reads every field into an Applicant and adds the DPF choice.
 */
#include "awards/ddfmform.h"

#include "ui/buttonrow.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace trafi {

TDdfmForm::TDdfmForm(QWidget *parent) : QDialog(parent), m_fields(this)
{
    setObjectName(QStringLiteral("TDdfmForm"));
    setWindowTitle(QStringLiteral("Informations DDFM"));
    m_dpf = new QCheckBox(QStringLiteral("DPF"), this);
    m_dpf->setObjectName(QStringLiteral("DPFBox"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Indicatif (celui souhaité sur le diplôme)"), m_fields.call);
    form->addRow(QStringLiteral("Nom, prénom"), m_fields.name);
    form->addRow(QStringLiteral("Adresse"), m_fields.address);
    form->addRow(QStringLiteral("Indicatif(s) précédents(s)"), m_fields.other);
    form->addRow(QStringLiteral("Ville"), m_fields.city);
    form->addRow(QStringLiteral("Code postal"), m_fields.postal);
    // The check box sits in the form with an empty label so it lines up under the edit fields.
    form->addRow(QString(), m_dpf);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(OkCancelRow(this, QStringLiteral("OK"), QStringLiteral("Annuler")));
}

void TDdfmForm::setApplicant(const QString &callsign, const QString &name)
{
    m_fields.set(callsign, name);
}

Applicant TDdfmForm::applicant() const
{
    Applicant a;
    m_fields.readInto(a);
    // The DPF choice comes only from the check box, set after the fields have been read.
    a.dpf = m_dpf->isChecked();
    return a;
}

} // namespace trafi
