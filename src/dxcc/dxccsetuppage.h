#pragma once
// The "DXCC" page of the setup dialog: the address the country file is downloaded from.
#include "ui/setuppages.h"

#include <QUrl>

class QLineEdit;

namespace trafi {

// The address typed, when it is an http or https one; an empty QUrl otherwise.
QUrl ctyAddressUrl(const QString &text);
// Settings "Divers" key of the address.
QString ctyAddressKey();

class DxccSetupPage : public SetupPage {
    Q_OBJECT
public:
    explicit DxccSetupPage(QWidget *parent = nullptr);
    void load() override;
    QString check() const override;
    void store() override;

private:
    QLineEdit *m_address;
};

} // namespace trafi
