#pragma once
// The callbook in the program: the "Annuaire" page of the setup dialog
// (service, user, password in the system keychain, days kept in the cache)
// and the look-up the entry dialogs call, both registered at start-up.
#include "services/callbook.h"
#include "ui/setuppages.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace trafi {

// Settings section "Annuaire": Service (0 none, 1 QRZ.com, 2 HamQTH),
// Utilisateur, JoursCache; AdresseQRZ, AdresseHamQTH, FichierCache and
// DelaiMs are not shown (empty: the services' own addresses, the per-user
// cache file, 10 s). The password is not in the settings.
CallbookConfig ReadCallbookConfig();
// After the "Annuaire" settings changed: the next look-up reads them again
// (and logs in again).
void CallbookSettingsChanged();
// The keychain entry of a service's password.
QString CallbookPasswordKey(CallbookService service);

class CallbookSetupPage : public SetupPage {
    Q_OBJECT
public:
    explicit CallbookSetupPage(QWidget *parent = nullptr);
    void load() override;
    void store() override;

private:
    void enableControls();
    void readPassword();

    QComboBox *m_service;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QSpinBox *m_days;
    QLabel *m_note;
    QString m_passwordRead;
    int m_passwordService = 0;
};

// The setup page and the entry dialogs' look-up.
void RegisterCallbook();

}  // namespace trafi
