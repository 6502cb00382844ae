#include "awards/ddfmform.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace trafi {

TDdfmForm::TDdfmForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDdfmForm"));
    setWindowTitle(QStringLiteral("Informations DDFM"));
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(260);
        return e;
    };
    m_call = edit("CallEdit");
    m_name = edit("NameEdit");
    m_address = edit("AdresseEdit");
    m_other = edit("OtherCallsEdit");
    m_city = edit("VilleEdit");
    m_postal = edit("CPEdit");
    m_dpf = new QCheckBox(QStringLiteral("DPF"), this);
    m_dpf->setObjectName(QStringLiteral("DPFBox"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Indicatif (celui souhaité sur le diplôme)"), m_call);
    form->addRow(QStringLiteral("Nom, prénom"), m_name);
    form->addRow(QStringLiteral("Adresse"), m_address);
    form->addRow(QStringLiteral("Indicatif(s) précédents(s)"), m_other);
    form->addRow(QStringLiteral("Ville"), m_city);
    form->addRow(QStringLiteral("Code postal"), m_postal);
    form->addRow(QString(), m_dpf);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Annuler"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    lay->addLayout(row);
}

void TDdfmForm::setApplicant(const QString &callsign, const QString &name)
{
    m_call->setText(callsign);
    m_name->setText(name);
}

Applicant TDdfmForm::applicant() const
{
    Applicant a;
    a.callsign = m_call->text();
    a.name = m_name->text();
    a.address = m_address->text();
    a.otherCalls = m_other->text();
    a.city = m_city->text();
    a.postalCode = m_postal->text();
    a.dpf = m_dpf->isChecked();
    return a;
}

} // namespace trafi
