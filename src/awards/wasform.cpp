#include "awards/wasform.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace trafi {

TWasForm::TWasForm(bool waz, QWidget *parent) : QDialog(parent), m_waz(waz)
{
    setObjectName(QStringLiteral("TWasForm"));
    setWindowTitle(waz ? QStringLiteral("Informations pour le WAZ")
                       : QStringLiteral("Informations pour le WAS"));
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
    m_country = edit("PaysEdit");
    m_qst = edit("QSTEdit");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Indicatif (celui souhaité sur le diplôme)"), m_call);
    form->addRow(QStringLiteral("Prénom, Nom"), m_name);
    form->addRow(QStringLiteral("Adresse"), m_address);
    form->addRow(QStringLiteral("Autres indicatifs*"), m_other);
    form->addRow(QStringLiteral("Ville"), m_city);
    form->addRow(QStringLiteral("Code postal"), m_postal);
    form->addRow(QStringLiteral("Pays"), m_country);
    if (!waz)
        form->addRow(QStringLiteral("N° d'abonné à QST*"), m_qst);
    else
        m_qst->hide();

    auto *qsl = new QGroupBox(QStringLiteral(" Retour des QSL "), this);
    qsl->setObjectName(QStringLiteral("QSLGroup"));
    auto *ql = new QHBoxLayout(qsl);
    m_registered = new QRadioButton(QStringLiteral("Recommandé"), qsl);
    m_registered->setObjectName(QStringLiteral("RecommandeBtn"));
    auto *first = new QRadioButton(QStringLiteral("Première classe"), qsl);
    first->setObjectName(QStringLiteral("PremiereBtn"));
    m_registered->setChecked(true);
    ql->addWidget(m_registered);
    ql->addWidget(first);
    qsl->setVisible(!waz);

    auto *ok = new QPushButton(QStringLiteral("Imprimer le rapport"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Abandonner"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *status = new QLabel(QStringLiteral("* Facultatif"), this);
    status->setObjectName(QStringLiteral("StatusBar"));

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(qsl);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    lay->addLayout(row);
    lay->addWidget(status);
}

void TWasForm::setApplicant(const QString &callsign, const QString &name)
{
    m_call->setText(callsign);
    m_name->setText(name);
}

Applicant TWasForm::applicant() const
{
    Applicant a;
    a.callsign = m_call->text();
    a.name = m_name->text();
    a.address = m_address->text();
    a.otherCalls = m_other->text();
    a.city = m_city->text();
    a.postalCode = m_postal->text();
    a.country = m_country->text();
    a.qstNumber = m_waz ? QString() : m_qst->text();
    a.registered = m_registered->isChecked();
    return a;
}

} // namespace trafi
