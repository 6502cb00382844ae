/*
 * Reads and writes the Services section of the settings and fetches the four service secrets from
 * the keychain. ReadServiceSettings trims each stored text and upper-cases call signs. It falls
 * back to the ServiceSettings defaults for a missing address or an empty TrustedQSL path, and to
 * all defaults when the store fails. WriteServiceSettings mirrors it without the secrets.
 * LoadServiceSecrets starts four asynchronous keychain reads that share one state and calls back
 * once, after the last one answers. Settings listeners are a plain list that
 * NotifyServiceSettingsChanged runs in the order they were added.
 */
#include "services/servicesettings.h"

#include "online/secretstore.h"
#include "ui/settings.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace trafi {

const QString ServiceSettingsSection = QStringLiteral("Services");

// Gives the keychain entry name for each secret; the empty text after the switch is reached only
// for a value outside the enum.
QString ServiceSecretKey(ServiceSecret which)
{
    switch (which) {
    case ServiceSecret::LotwPassword:
        return QStringLiteral("Services/LoTW");
    case ServiceSecret::EqslPassword:
        return QStringLiteral("Services/eQSL");
    case ServiceSecret::ClublogPassword:
        return QStringLiteral("Services/ClubLog");
    case ServiceSecret::ClublogApiKey:
        return QStringLiteral("Services/ClubLogCleAPI");
    }
    return QString();
}

namespace {

const QString &S() { return ServiceSettingsSection; }

// An empty or invalid stored address gives the default address.
QUrl readUrl(const Settings &s, const QString &key, const QUrl &def)
{
    const QString text = s.readString(S(), key, QString()).trimmed();
    const QUrl url(text);
    return text.isEmpty() || !url.isValid() ? def : url;
}

}  // namespace

ServiceSettings ReadServiceSettings()
{
    ServiceSettings c;
    const ServiceSettings def;
    try {
        Settings s;
        c.lotwUrl = readUrl(s, QStringLiteral("AdresseLoTW"), def.lotwUrl);
        c.eqslUrl = readUrl(s, QStringLiteral("AdresseEQSL"), def.eqslUrl);
        c.clublogUrl = readUrl(s, QStringLiteral("AdresseClubLog"), def.clublogUrl);
        c.lotwUser = s.readString(S(), QStringLiteral("UtilisateurLoTW"), QString()).trimmed();
        c.lotwOwnCall = s.readString(S(), QStringLiteral("IndicatifLoTW"), QString()).trimmed().toUpper();
        c.tqslPath = s.readString(S(), QStringLiteral("ProgrammeTQSL"), QString()).trimmed();
        if (c.tqslPath.isEmpty())
            c.tqslPath = def.tqslPath;
        c.tqslLocation = s.readString(S(), QStringLiteral("LieuTQSL"), QString()).trimmed();
        c.eqslUser = s.readString(S(), QStringLiteral("UtilisateurEQSL"), QString()).trimmed();
        c.eqslNickname = s.readString(S(), QStringLiteral("SurnomQTHEQSL"), QString()).trimmed();
        c.clublogEmail = s.readString(S(), QStringLiteral("CourrielClubLog"), QString()).trimmed();
        c.clublogCall = s.readString(S(), QStringLiteral("IndicatifClubLog"), QString()).trimmed().toUpper();
        c.clublogRealtime = s.readBool(S(), QStringLiteral("ClubLogTempsReel"), false);
        // The timeout is clamped to between 100 ms and 10 minutes; for example, a stored 50 reads
        // as 100.
        c.timeoutMs = qBound(100, s.readInteger(S(), QStringLiteral("DelaiMs"), def.timeoutMs), 600000);
    } catch (const SettingsError &) {
        // Any settings error gives all defaults rather than a mix of read and default values.
        c = def;
    }
    return c;
}

namespace {

std::vector<std::function<void()>> &settingsListeners()
{
    static std::vector<std::function<void()>> listeners;
    return listeners;
}

} // namespace

void AddServiceSettingsListener(std::function<void()> listener)
{
    settingsListeners().push_back(std::move(listener));
}

void NotifyServiceSettingsChanged()
{
    for (const auto &f : settingsListeners())
        f();
}

// Unlike the read, this function lets errors from Settings reach the caller.
void WriteServiceSettings(const ServiceSettings &c)
{
    Settings s;
    const ServiceSettings def;
    // Default addresses are not written: a later release may move them.
    auto url = [&](const QString &key, const QUrl &value, const QUrl &d) {
        // Writing nothing for a default address means a changed default in the code is picked up
        // on the next read.
        if (value == d)
            s.remove(S(), key);
        else
            s.writeString(S(), key, value.toString());
    };
    url(QStringLiteral("AdresseLoTW"), c.lotwUrl, def.lotwUrl);
    url(QStringLiteral("AdresseEQSL"), c.eqslUrl, def.eqslUrl);
    url(QStringLiteral("AdresseClubLog"), c.clublogUrl, def.clublogUrl);
    s.writeString(S(), QStringLiteral("UtilisateurLoTW"), c.lotwUser.trimmed());
    s.writeString(S(), QStringLiteral("IndicatifLoTW"), c.lotwOwnCall.trimmed().toUpper());
    s.writeString(S(), QStringLiteral("ProgrammeTQSL"), c.tqslPath.trimmed());
    s.writeString(S(), QStringLiteral("LieuTQSL"), c.tqslLocation.trimmed());
    s.writeString(S(), QStringLiteral("UtilisateurEQSL"), c.eqslUser.trimmed());
    s.writeString(S(), QStringLiteral("SurnomQTHEQSL"), c.eqslNickname.trimmed());
    s.writeString(S(), QStringLiteral("CourrielClubLog"), c.clublogEmail.trimmed());
    s.writeString(S(), QStringLiteral("IndicatifClubLog"), c.clublogCall.trimmed().toUpper());
    s.writeBool(S(), QStringLiteral("ClubLogTempsReel"), c.clublogRealtime);
}

void LoadServiceSecrets(const ServiceSettings &settings, QObject *context, ServiceSecretsDone done)
{
    struct State {
        ServiceSettings s;
        QString error;
        // Counts the reads still outstanding; the shared pointer keeps this state alive until the
        // last callback has run.
        int left = 4;
        ServiceSecretsDone done;
    };
    auto state = std::make_shared<State>();
    state->s = settings;
    state->done = std::move(done);
    // Pointers to members let a single loop store each secret into its own field.
    const std::pair<ServiceSecret, QString ServiceSettings::*> items[] = {
        {ServiceSecret::LotwPassword, &ServiceSettings::lotwPassword},
        {ServiceSecret::EqslPassword, &ServiceSettings::eqslPassword},
        {ServiceSecret::ClublogPassword, &ServiceSettings::clublogPassword},
        {ServiceSecret::ClublogApiKey, &ServiceSettings::clublogApiKey},
    };
    for (const auto &[which, member] : items) {
        Secrets().read(ServiceSecretKey(which), context,
                       [state, member = member](bool found, const QString &value, const QString &error) {
                           // Only the first error is kept. A secret that is not found leaves the
                           // field as it was passed in.
                           if (found)
                               state->s.*member = value;
                           else if (!error.isEmpty() && state->error.isEmpty())
                               state->error = error;
                           // done runs when the count reaches zero, that is after four answers,
                           // whatever order they arrive in.
                           if (--state->left == 0)
                               state->done(state->s, state->error);
                       });
    }
}

}  // namespace trafi
