/*
 * A dialog that collects the applicant details for a WAS or WAZ report. For WAZ it hides the QST
 * subscriber field and the QSL return group. The shared fields (call, name, address, other calls,
 * city and postal code) are held by m_fields. applicant() combines them with the country, the QST
 * number and the QSL choice.
 */
#include "awards/wasform.h"

#include "ui/buttonrow.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace trafi {

TWasForm::TWasForm(bool waz, QWidget *parent) : QDialog(parent), m_waz(waz), m_fields(this)
{
    setObjectName(QStringLiteral("TWasForm"));
    setWindowTitle(waz ? QStringLiteral("Informations pour le WAZ")
                       : QStringLiteral("Informations pour le WAS"));
    m_country = ApplicantEdit(this, "PaysEdit");
    m_qst = ApplicantEdit(this, "QSTEdit");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Indicatif (celui souhaité sur le diplôme)"), m_fields.call);
    form->addRow(QStringLiteral("Prénom, Nom"), m_fields.name);
    form->addRow(QStringLiteral("Adresse"), m_fields.address);
    form->addRow(QStringLiteral("Autres indicatifs*"), m_fields.other);
    form->addRow(QStringLiteral("Ville"), m_fields.city);
    form->addRow(QStringLiteral("Code postal"), m_fields.postal);
    form->addRow(QStringLiteral("Pays"), m_country);
    // Only WAS puts the QST field in the form. For WAZ the edit exists but is hidden and not in
    // the layout, and applicant() leaves qstNumber empty whatever it holds.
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
    // Registered mail is the default; both buttons share the group box, so checking one unchecks
    // the other.
    m_registered->setChecked(true);
    ql->addWidget(m_registered);
    ql->addWidget(first);
    // For WAZ the group is hidden but still in the layout, and its default choice is still read by
    // applicant().
    qsl->setVisible(!waz);

    auto *status = new QLabel(QStringLiteral("* Facultatif"), this);
    status->setObjectName(QStringLiteral("StatusBar"));

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(qsl);
    lay->addLayout(OkCancelRow(this, QStringLiteral("Imprimer le rapport"), QStringLiteral("Abandonner")));
    lay->addWidget(status);
}

void TWasForm::setApplicant(const QString &callsign, const QString &name)
{
    m_fields.set(callsign, name);
}

Applicant TWasForm::applicant() const
{
    Applicant a;
    m_fields.readInto(a);
    a.country = m_country->text();
    a.qstNumber = m_waz ? QString() : m_qst->text();
    // Only the registered button is kept as a member, so false means first class. For WAZ the
    // hidden group reports the default, true.
    a.registered = m_registered->isChecked();
    return a;
}

} // namespace trafi
