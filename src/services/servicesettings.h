#pragma once
// The settings of the confirmation services (LoTW, eQSL, Club Log), read
// and written in one place. Addresses are settings so that tests and
// mirrors can point elsewhere. Passwords and the Club Log API key live in
// the system keychain only (SecretStore), never in the settings file: they
// are fetched asynchronously by LoadServiceSecrets.
//
//   ServiceSettings s = ReadServiceSettings();
//   LoadServiceSecrets(s, this, [this](const ServiceSettings &full, const QString &keychainError) {
//       download(full);     // full.lotwPassword is set when the keychain had it
//   });
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace trafi {

struct ServiceSettings {
    // Folders the services' pages live in.
    QUrl lotwUrl = QUrl(QStringLiteral("https://lotw.arrl.org/lotwuser/"));
    QUrl eqslUrl = QUrl(QStringLiteral("https://www.eqsl.cc/qslcard/"));
    QUrl clublogUrl = QUrl(QStringLiteral("https://clublog.org/"));

    QString lotwUser;
    QString lotwOwnCall;       // asks only for this callsign's confirmations (empty: every call of the account)
    QString tqslPath = QStringLiteral("tqsl");
    QString tqslLocation;      // station location in TrustedQSL (empty: tqsl's own choice)

    QString eqslUser;
    QString eqslNickname;      // QTH nickname of the eQSL account (empty: the main one)

    QString clublogEmail;
    QString clublogCall;
    bool clublogRealtime = false;

    int timeoutMs = 30000;     // stall time of one exchange

    // From the keychain only (LoadServiceSecrets); never written to the settings.
    QString lotwPassword;
    QString eqslPassword;
    QString clublogPassword;
    QString clublogApiKey;
};

// Settings section and keychain entries.
extern const QString ServiceSettingsSection;  // "Services"
enum class ServiceSecret { LotwPassword, EqslPassword, ClublogPassword, ClublogApiKey };
QString ServiceSecretKey(ServiceSecret which);

// Missing or unreadable values read as the defaults (the secrets stay empty).
ServiceSettings ReadServiceSettings();
// Everything but the secrets (SettingsError propagates).
void WriteServiceSettings(const ServiceSettings &s);

// Said once the configuration page has stored new settings, secrets
// included (after the keychain answered): QSOs waiting for an account go.
void AddServiceSettingsListener(std::function<void()> listener);
void NotifyServiceSettingsChanged();

// Reads the four secrets from the keychain and answers once with them set
// (those the keychain does not hold stay empty). keychainError: the
// keychain's reason when it could not be read, else empty. Dropped if
// context is destroyed first.
using ServiceSecretsDone = std::function<void(const ServiceSettings &settings, const QString &keychainError)>;
void LoadServiceSecrets(const ServiceSettings &settings, QObject *context, ServiceSecretsDone done);

}  // namespace trafi
