#pragma once
// The "Radio" page of the setup dialog: whether the logbook follows the
// radio, the rigctld to talk to (or the one the program starts, with the rig
// model, serial port, speed and extra options), the poll interval, what a
// data mode is logged as, and "Tester".
#include "rig/rigservice.h"
#include "ui/setuppages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace trafi::rig {

class RigSetupPage : public SetupPage {
    Q_OBJECT
public:
    explicit RigSetupPage(QWidget *parent = nullptr);
    void load() override;
    QString check() const override;
    void store() override;

    std::optional<RigSettings> values(QString *problem) const;
    void showValues(const RigSettings &r);
    void TestBtnClick();
    QString testResult() const;

private:
    void enableControls();
    void fillModels(const QList<RigModel> &models, int current);

    QCheckBox *m_enabled;
    QRadioButton *m_external, *m_managed;
    QLineEdit *m_host;
    QSpinBox *m_port, *m_poll, *m_speed;
    QComboBox *m_model, *m_dataMode;
    QLineEdit *m_device, *m_extra;
    QPushButton *m_test;
    QLabel *m_result;
    QPointer<RigProbe> m_probe;
};

} // namespace trafi::rig
