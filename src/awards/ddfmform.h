#pragma once
// TDdfmForm, "Informations DDFM": the applicant's details of the DDFM
// application and whether DPF region codes are printed.
#include "awards/awardprint.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace trafi {

class TDdfmForm : public QDialog {
    Q_OBJECT
public:
    explicit TDdfmForm(QWidget *parent = nullptr);
    void setApplicant(const QString &callsign, const QString &name);
    Applicant applicant() const;

private:
    QLineEdit *m_call, *m_name, *m_address, *m_other, *m_city, *m_postal;
    QCheckBox *m_dpf;
};

} // namespace trafi
