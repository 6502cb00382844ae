#pragma once
// TSharedForm, the "Carnet partagé" dialog: where the shared logbook lives
// (server, port, base, user, password, TLS). The last values are kept in the
// settings, section "Partage"; the password only in the system keychain.
//
//   TSharedForm f(TSharedForm::Purpose::Open, parent);
//   if (UI().execDialog(&f) == QDialog::Accepted) {
//       shared.open(f.params(), table);        // throws SharedLogError
//       f.storePassword();                     // once the server took it
//   }
#include "sharedlog/sharedlog.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace trafi {

// What the dialog keeps between two runs (never the password).
struct SharedLogChoice {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString sslMode = QStringLiteral("prefer"); // "prefer" or "require"
    bool rememberPassword = true;
};

// Settings section "Partage"; a settings error is shown and the defaults used.
SharedLogChoice readSharedLogChoice();
void writeSharedLogChoice(const SharedLogChoice &choice);
// The values as the core takes them: names trimmed, the password untouched.
ConnectionParams sharedLogParams(const SharedLogChoice &choice, const QString &password);
// Keychain entry of the password of one user on one base.
QString sharedLogPasswordKey(const ConnectionParams &params);
// Logs in once on a worker thread while this thread keeps painting and
// running its timers (an unreachable server takes its whole time-out);
// keyboard and mouse wait. Returns the French reason of a failure, or
// nothing when the server took the login.
QString trySharedLogin(const ConnectionParams &params);

class TSharedForm : public QDialog {
    Q_OBJECT
public:
    enum class Purpose { Open, Publish };

    // Filled from the settings; the remembered password arrives from the
    // keychain a moment later.
    explicit TSharedForm(Purpose purpose, QWidget *parent = nullptr);

    SharedLogChoice choice() const;
    QString password() const;
    ConnectionParams params() const { return sharedLogParams(choice(), password()); }

    // After the server accepted the password: kept in the keychain when
    // "Mémoriser le mot de passe" is ticked, forgotten there otherwise.
    void storePassword() const;

    // Refuses an empty server, base or user (French message); stores the
    // values (not the password) in the settings.
    void accept() override;

private:
    void fill(const SharedLogChoice &c);

    QLineEdit *m_server;
    QSpinBox *m_port;
    QLineEdit *m_database;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QCheckBox *m_remember;
    QComboBox *m_tls;
    QPushButton *m_ok;
    bool m_passwordTyped = false;
};

} // namespace trafi
