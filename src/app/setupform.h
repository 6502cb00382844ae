#pragma once
// TSetupForm, "Configuration": the program options (entry defaults, keep
// options, station, saving, label phrases) read from and written to the
// settings.
#include <QDialog>
#include <QString>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QPushButton;

namespace trafi {

class SetupPage;

// A coordinate typed in decimal degrees with a point; blanks are removed.
// Not a number: nullopt.
std::optional<long double> ParseCoordinate(const QString &text);
// The text shown for a stored coordinate.
QString CoordinateText(long double v);

// The station callsign of a fresh installation, until the operator sets one.
inline const QString kFreshCallsign = QStringLiteral("QX0AA");

const QStringList &SetupBands();
const QStringList &SetupModes();

// "Configuration": the program's defaults and the station.
class TSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetupForm(QWidget *parent = nullptr);
    // Fills every control from the options and the settings store.
    void CreateForm();
    // True when at least one value was stored (the options changed).
    bool stored() const { return m_stored; }
    QString saveFolder() const { return m_folder; }
    // Shows the "Station" page with the callsign field ready to type in.
    void showStationPage();
    void setSaveFolder(const QString &folder);

public slots:
    void OkBtnClick();
    void CancelBtnClick();
    void LOCBtnClick();
    void CheckBox4Click();
    void CheckBox5Click();

private:
    void store();
    void fillFolders();

    QTabWidget *m_pages;
    QComboBox *m_band, *m_mode;
    QLineEdit *m_rstLui, *m_rstMoi;
    QCheckBox *m_keepDate, *m_keepHour, *m_keepRep, *m_secSave, *m_autoSave;
    QComboBox *m_drive;
    QListWidget *m_dirs;
    QLabel *m_dirLabel, *m_whereLabel;
    QLabel *m_everyLabel, *m_minutesLabel;
    QSpinBox *m_minutes;
    QSpinBox *m_dupMinutes;
    QRadioButton *m_tempsReel, *m_tempsDiffere;
    QLineEdit *m_phr[3];
    QLineEdit *m_call, *m_operator, *m_firstName, *m_lastName;
    QLineEdit *m_lng, *m_lat, *m_loc;
    QSpinBox *m_power, *m_angle;
    QLineEdit *m_updateSite;
    QList<SetupPage *> m_extra; // the subsystems' pages
    QString m_folder;
    bool m_stored = false;
};

} // namespace trafi
