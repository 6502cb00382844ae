#pragma once
// What the applicant forms of the awards share: the six named line edits of
// the applicant (each form lays them out under its own captions) and the
// closing row of buttons.
#include "awards/awardprint.h"

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QWidget;

namespace trafi {

// A named line edit of an applicant form.
QLineEdit *ApplicantEdit(QWidget *form, const char *name);

struct ApplicantFields {
    explicit ApplicantFields(QWidget *form);
    void set(const QString &callsign, const QString &name);
    // Callsign, name, address, other calls, city and postal code.
    void readInto(Applicant &a) const;

    QLineEdit *call, *name, *address, *other, *city, *postal;
};


} // namespace trafi
