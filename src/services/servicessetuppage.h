#pragma once
// The "Services en ligne" page of the setup dialog: LoTW (user, password,
// the callsign whose confirmations are asked, TrustedQSL program and
// station location), eQSL (user, password, QTH
// nickname), Club Log (e-mail, password, callsign, API key, real-time
// sending) and the three addresses. Passwords and the API key go to the
// system keychain, the rest to the settings.
#include "services/servicesettings.h"
#include "ui/setuppages.h"

class QCheckBox;
class QLineEdit;

namespace trafi {

class ServicesSetupPage : public SetupPage {
    Q_OBJECT
public:
    explicit ServicesSetupPage(QWidget *parent = nullptr);
    void load() override;
    QString check() const override;
    void store() override;

private:
    struct Secret {
        ServiceSecret which;
        QLineEdit *edit;
        QString read;  // as the keychain gave it: unchanged values are not written again
    };
    QLineEdit *m_lotwUser, *m_lotwOwnCall, *m_tqslPath, *m_tqslLocation, *m_lotwUrl;
    QLineEdit *m_eqslUser, *m_eqslNickname, *m_eqslUrl;
    QLineEdit *m_clublogEmail, *m_clublogCall, *m_clublogUrl;
    QCheckBox *m_clublogRealtime;
    QList<Secret> m_secrets;
};

}  // namespace trafi
