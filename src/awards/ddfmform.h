#pragma once
// TDdfmForm, "Informations DDFM": the applicant's details of the DDFM
// application and whether DPF region codes are printed.
#include "awards/applicantfields.h"
#include "awards/awardprint.h"

#include <QDialog>

class QCheckBox;

namespace trafi {

class TDdfmForm : public QDialog {
    Q_OBJECT
public:
    explicit TDdfmForm(QWidget *parent = nullptr);
    void setApplicant(const QString &callsign, const QString &name);
    Applicant applicant() const;

private:
    ApplicantFields m_fields;
    QCheckBox *m_dpf;
};

} // namespace trafi
