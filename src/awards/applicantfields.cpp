/*
 * Creates the six named line edits that award applicant forms share and moves text between them
 * and an Applicant: set fills only callsign and name, readInto copies all six.
 */
#include "awards/applicantfields.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace trafi {

QLineEdit *ApplicantEdit(QWidget *form, const char *name)
{
    // The edit is parented to the form, so Qt deletes it together with the form.
    auto *e = new QLineEdit(form);
    e->setObjectName(QLatin1String(name));
    e->setMinimumWidth(260);
    return e;
}

ApplicantFields::ApplicantFields(QWidget *form)
    : call(ApplicantEdit(form, "CallEdit")), name(ApplicantEdit(form, "NameEdit")),
      address(ApplicantEdit(form, "AdresseEdit")), other(ApplicantEdit(form, "OtherCallsEdit")),
      city(ApplicantEdit(form, "VilleEdit")), postal(ApplicantEdit(form, "CPEdit"))
{
}

void ApplicantFields::set(const QString &callsign, const QString &applicantName)
{
    call->setText(callsign);
    name->setText(applicantName);
}

void ApplicantFields::readInto(Applicant &a) const
{
    a.callsign = call->text();
    a.name = name->text();
    a.address = address->text();
    a.otherCalls = other->text();
    a.city = city->text();
    a.postalCode = postal->text();
}

} // namespace trafi
