#pragma once
// TDiploForm: which variant of the DDFM or of the WAZ the operator pursues.
// The same dialog is re-labelled for each award.
#include "awards/awardlist.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;

namespace trafi {

class TDiploForm : public QDialog {
    Q_OBJECT
public:
    explicit TDiploForm(QWidget *parent = nullptr);

    void setupDdfm();
    void setupWaz();
    bool isWaz() const { return m_waz; }

    int typeIndex() const;          // item of TypeGroup
    void setTypeIndex(int i);       // as if the operator chose it
    int bandIndex() const;          // item of BDGroup
    void setBandIndex(int i);       // as if the operator chose it
    QString specText() const;       // SpecEdit's text
    void setSpecText(const QString &t);

    // What the answer means for each award.
    DdfmVariant ddfmVariant() const { return DdfmVariant(typeIndex()); }
    // Shows "Erreur de bande !" for a band the five-band award refuses.
    WazChoice wazChoice();

private:
    void typeChosen(int i);
    void bandChosen(int i);
    void setBand(int i);

    bool m_waz = false;
    bool m_busy = false;
    QLabel *m_typLabel;
    QGroupBox *m_typeBox;
    QButtonGroup *m_type;
    QLabel *m_spLabel;
    QComboBox *m_spec;
    QGroupBox *m_bdBox;
    QButtonGroup *m_band;
    QList<QWidget *> m_typeButtons;
};

} // namespace trafi
