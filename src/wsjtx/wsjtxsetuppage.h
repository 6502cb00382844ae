#pragma once
// The "WSJT-X" page of the setup dialog: where the link listens (an address
// and port, or a multicast group), where it resends, whether the entry
// dialogs follow WSJT-X and the worked-before colours.
#include "ui/setuppages.h"
#include "wsjtx/receiver.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace trafi::wsjtx {

class WsjtxSetupPage : public SetupPage {
    Q_OBJECT
public:
    explicit WsjtxSetupPage(QWidget *parent = nullptr);
    void load() override;
    QString check() const override;
    void store() override;

    // The values the controls hold; nullopt and the French message when
    // one cannot be used.
    std::optional<LinkSettings> values(QString *problem) const;
    void showValues(const LinkSettings &l);

private:
    void pickColour(QPushButton *button);
    void enableControls();
    static void paint(QPushButton *button, const QColor &c);

    QCheckBox *m_enabled;
    QLineEdit *m_address;
    QSpinBox *m_port;
    QPlainTextEdit *m_forward;
    QCheckBox *m_follow, *m_highlight;
    QPushButton *m_newDxcc, *m_newBand, *m_worked;
    QStringList m_interfaces; // kept as stored
};

} // namespace trafi::wsjtx
