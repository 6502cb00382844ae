/*
 * Builds the setup page for the online confirmation services and moves its values between the
 * widgets, the settings and the keychain. The constructor lays out four group boxes and records
 * the four secret edits in m_secrets, each with the keychain entry it maps to. load() fills the
 * plain fields from ReadServiceSettings and asks Secrets() for each secret, which answers later.
 * check() validates the three addresses and the real-time Club Log rule. store() writes the
 * settings, writes only the secrets that differ from what the keychain gave, and calls
 * NotifyServiceSettingsChanged once all of those writes have answered.
 */
#include "services/servicessetuppage.h"

#include "online/secretstore.h"
#include "ui/interaction.h"
#include "ui/settings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace trafi {

namespace {

// Creates a line edit owned by parent, with an object name so it can be found by name. Secret
// edits use password echo, so typed characters are masked.
QLineEdit *edit(QWidget *parent, const char *name, bool secret = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (secret)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QString urlProblem(const QString &service, const QString &text)
{
    const QUrl url(text.trimmed());
    if (text.trimmed().isEmpty() || !url.isValid()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) || url.host().isEmpty())
        return QStringLiteral("L'adresse du service %1 doit commencer par https:// (ou http://) et nommer un serveur.")
            .arg(service);
    return QString();
}

}  // namespace

ServicesSetupPage::ServicesSetupPage(QWidget *parent) : SetupPage(parent)
{
    setObjectName(QStringLiteral("ServicesPage"));

    auto *lotw = new QGroupBox(QStringLiteral(" LoTW (ARRL) "), this);
    lotw->setObjectName(QStringLiteral("LotwGroup"));
    m_lotwUser = edit(lotw, "LotwUserEdit");
    // The secret edits are locals rather than members: afterwards they are reached only through
    // m_secrets, which is filled at the end of the constructor.
    auto *lotwPassword = edit(lotw, "LotwPasswordEdit", true);
    m_lotwOwnCall = edit(lotw, "LotwOwnCallEdit");
    m_lotwOwnCall->setPlaceholderText(QStringLiteral("facultatif"));
    m_tqslPath = edit(lotw, "TqslPathEdit");
    m_tqslPath->setPlaceholderText(QStringLiteral("tqsl"));
    m_tqslLocation = edit(lotw, "TqslLocationEdit");
    m_tqslLocation->setPlaceholderText(QStringLiteral("celui de TrustedQSL"));
    auto *lf = new QFormLayout(lotw);
    lf->addRow(QStringLiteral("Utilisateur :"), m_lotwUser);
    lf->addRow(QStringLiteral("Mot de passe :"), lotwPassword);
    lf->addRow(QStringLiteral("Indicatif :"), m_lotwOwnCall);
    lf->addRow(QStringLiteral("Programme TQSL :"), m_tqslPath);
    lf->addRow(QStringLiteral("Lieu de station :"), m_tqslLocation);

    auto *eqsl = new QGroupBox(QStringLiteral(" eQSL "), this);
    eqsl->setObjectName(QStringLiteral("EqslGroup"));
    m_eqslUser = edit(eqsl, "EqslUserEdit");
    auto *eqslPassword = edit(eqsl, "EqslPasswordEdit", true);
    m_eqslNickname = edit(eqsl, "EqslNicknameEdit");
    m_eqslNickname->setPlaceholderText(QStringLiteral("le principal"));
    auto *ef = new QFormLayout(eqsl);
    ef->addRow(QStringLiteral("Utilisateur :"), m_eqslUser);
    ef->addRow(QStringLiteral("Mot de passe :"), eqslPassword);
    ef->addRow(QStringLiteral("Surnom du QTH :"), m_eqslNickname);

    auto *clublog = new QGroupBox(QStringLiteral(" Club Log "), this);
    clublog->setObjectName(QStringLiteral("ClublogGroup"));
    m_clublogEmail = edit(clublog, "ClublogEmailEdit");
    auto *clublogPassword = edit(clublog, "ClublogPasswordEdit", true);
    m_clublogCall = edit(clublog, "ClublogCallEdit");
    auto *clublogKey = edit(clublog, "ClublogApiKeyEdit", true);
    m_clublogRealtime = new QCheckBox(QStringLiteral("Envoyer chaque QSO dès qu'il est enregistré"), clublog);
    m_clublogRealtime->setObjectName(QStringLiteral("ClublogRealtimeCheck"));
    auto *cf = new QFormLayout(clublog);
    cf->addRow(QStringLiteral("Courriel :"), m_clublogEmail);
    cf->addRow(QStringLiteral("Mot de passe :"), clublogPassword);
    cf->addRow(QStringLiteral("Indicatif :"), m_clublogCall);
    cf->addRow(QStringLiteral("Clé d'API :"), clublogKey);
    cf->addRow(m_clublogRealtime);

    // Addresses change only for a mirror or a test server.
    auto *addresses = new QGroupBox(QStringLiteral(" Adresses des services "), this);
    addresses->setObjectName(QStringLiteral("AddressGroup"));
    m_lotwUrl = edit(addresses, "LotwUrlEdit");
    m_eqslUrl = edit(addresses, "EqslUrlEdit");
    m_clublogUrl = edit(addresses, "ClublogUrlEdit");
    auto *af = new QFormLayout(addresses);
    af->addRow(QStringLiteral("LoTW :"), m_lotwUrl);
    af->addRow(QStringLiteral("eQSL :"), m_eqslUrl);
    af->addRow(QStringLiteral("Club Log :"), m_clublogUrl);

    auto *note = new QLabel(QStringLiteral("Les mots de passe et la clé d'API sont gardés dans le trousseau du "
                                           "système, jamais dans les options. L'envoi vers LoTW passe par "
                                           "TrustedQSL, qui signe les QSO avec votre certificat."),
                            this);
    note->setObjectName(QStringLiteral("ServicesNote"));
    note->setWordWrap(true);

    // Two columns of equal stretch: LoTW above eQSL on the left, Club Log above the note on the
    // right, and the addresses spanning both columns in row 2. The stretch on the empty row 3
    // keeps the groups packed at the top.
    auto *grid = new QGridLayout(this);
    grid->addWidget(lotw, 0, 0);
    grid->addWidget(eqsl, 1, 0);
    grid->addWidget(clublog, 0, 1);
    grid->addWidget(note, 1, 1, Qt::AlignTop);
    grid->addWidget(addresses, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // read starts empty, so a secret that load() never hears about compares equal to an empty edit
    // and is not written by store().
    m_secrets = {{ServiceSecret::LotwPassword, lotwPassword, {}},
                 {ServiceSecret::EqslPassword, eqslPassword, {}},
                 {ServiceSecret::ClublogPassword, clublogPassword, {}},
                 {ServiceSecret::ClublogApiKey, clublogKey, {}}};
}

void ServicesSetupPage::load()
{
    const ServiceSettings s = ReadServiceSettings();
    m_lotwUser->setText(s.lotwUser);
    m_lotwOwnCall->setText(s.lotwOwnCall);
    m_tqslPath->setText(s.tqslPath);
    m_tqslLocation->setText(s.tqslLocation);
    m_lotwUrl->setText(s.lotwUrl.toString());
    m_eqslUser->setText(s.eqslUser);
    m_eqslNickname->setText(s.eqslNickname);
    m_eqslUrl->setText(s.eqslUrl.toString());
    m_clublogEmail->setText(s.clublogEmail);
    m_clublogCall->setText(s.clublogCall);
    m_clublogUrl->setText(s.clublogUrl.toString());
    m_clublogRealtime->setChecked(s.clublogRealtime);
    // Edits and remembered values are cleared first, so a secret the keychain does not hold shows
    // empty. If it is left empty, it is not written on store().
    for (int i = 0; i < m_secrets.size(); ++i) {
        m_secrets[i].edit->clear();
        m_secrets[i].read.clear();
        // The answer arrives later and is matched to its entry by index. i stays valid because the
        // constructor fills m_secrets once and nothing here resizes it. When found is false, both
        // the edit and read stay empty; the error text is ignored.
        Secrets().read(ServiceSecretKey(m_secrets[i].which), this,
                       [this, i](bool found, const QString &value, const QString &) {
                           if (!found)
                               return;
                           // read is set even when a typed value wins below, so store() sees the
                           // typed value as different and writes it.
                           m_secrets[i].read = value;
                           // A value typed meanwhile wins over the keychain's.
                           if (m_secrets[i].edit->text().isEmpty())
                               m_secrets[i].edit->setText(value);
                       });
    }
}

// Returns the first problem found, checking the addresses in LoTW, eQSL, Club Log order and then
// the real-time rule. An empty string means the page may be stored.
QString ServicesSetupPage::check() const
{
    for (const auto &[service, e] : {std::pair{QStringLiteral("LoTW"), m_lotwUrl},
                                     std::pair{QStringLiteral("eQSL"), m_eqslUrl},
                                     std::pair{QStringLiteral("Club Log"), m_clublogUrl}}) {
        const QString problem = urlProblem(service, e->text());
        if (!problem.isEmpty())
            return problem;
    }
    // Real-time sending needs both the account e-mail and the callsign; whitespace alone counts as
    // empty.
    if (m_clublogRealtime->isChecked()
        && (m_clublogEmail->text().trimmed().isEmpty() || m_clublogCall->text().trimmed().isEmpty()))
        return QStringLiteral("L'envoi en temps réel vers Club Log demande le courriel et l'indicatif du compte.");
    return QString();
}

void ServicesSetupPage::store()
{
    ServiceSettings s;
    s.lotwUser = m_lotwUser->text().trimmed();
    // Callsigns are stored trimmed and upper-cased; for example, " ab1cd " becomes "AB1CD".
    s.lotwOwnCall = m_lotwOwnCall->text().trimmed().toUpper();
    // An empty program field stores the struct's default program name rather than an empty path.
    s.tqslPath = m_tqslPath->text().trimmed().isEmpty() ? ServiceSettings().tqslPath : m_tqslPath->text().trimmed();
    s.tqslLocation = m_tqslLocation->text().trimmed();
    s.lotwUrl = QUrl(m_lotwUrl->text().trimmed());
    s.eqslUser = m_eqslUser->text().trimmed();
    s.eqslNickname = m_eqslNickname->text().trimmed();
    s.eqslUrl = QUrl(m_eqslUrl->text().trimmed());
    s.clublogEmail = m_clublogEmail->text().trimmed();
    s.clublogCall = m_clublogCall->text().trimmed().toUpper();
    s.clublogUrl = QUrl(m_clublogUrl->text().trimmed());
    s.clublogRealtime = m_clublogRealtime->isChecked();
    // The plain settings are written before any keychain write starts. If WriteServiceSettings
    // throws, no secret is written and no notification is sent.
    WriteServiceSettings(s);
    // Told once every changed secret is in the keychain.
    auto pending = std::make_shared<int>(1);
    const auto oneDone = [pending] {
        if (--*pending == 0)
            NotifyServiceSettingsChanged();
    };
    for (Secret &secret : m_secrets) {
        const QString value = secret.edit->text();
        // Unchanged values are skipped. read is updated before the write answers, so a second
        // store() does not send the same value again.
        if (value == secret.read)
            continue;
        secret.read = value;
        ++*pending;
        Secrets().write(ServiceSecretKey(secret.which), value, [oneDone](bool ok, const QString &error) {
            // The count is released before any warning is shown, so the notification is not held
            // back by the dialog.
            oneDone();
            if (!ok)
                UI().warning(nullptr, SettingsErrorTitle,
                             QStringLiteral("Un mot de passe des services en ligne n'a pas pu être enregistré "
                                            "dans le trousseau du système : ")
                                 + error);
        });
    }
    oneDone();
}

}  // namespace trafi
