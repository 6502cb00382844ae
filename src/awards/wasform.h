#pragma once
// TWasForm, "Informations pour le WAS" (or "... le WAZ"): the applicant's
// details printed on the application.
#include "awards/applicantfields.h"
#include "awards/awardprint.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace trafi {

class TWasForm : public QDialog {
    Q_OBJECT
public:
    explicit TWasForm(bool waz, QWidget *parent = nullptr);
    void setApplicant(const QString &callsign, const QString &name);
    Applicant applicant() const;

private:
    bool m_waz;
    ApplicantFields m_fields;
    QLineEdit *m_country, *m_qst;
    QRadioButton *m_registered;
};

} // namespace trafi
