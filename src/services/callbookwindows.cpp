/*
 * Connects the callbook to the rest of the program. It reads the "Annuaire" settings into a
 * CallbookConfig, provides a setup page that edits them and keeps the password in the system
 * keychain, and installs one look-up object used by the entry dialogs. A process-wide counter,
 * bumped by CallbookSettingsChanged, tells that look-up object when its cached enabled flag and
 * its client are stale. The look-up reads the password asynchronously, builds a TCallbookClient
 * with it, and hands each answer, converted to CallbookInfo, to the callback of the latest
 * request. RegisterCallbook installs both the page and the look-up.
 */
#include "services/callbookwindows.h"

#include "entry/callbookhook.h"
#include "online/secretstore.h"
#include "ui/interaction.h"
#include "ui/settings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

namespace trafi {

namespace {
// Section name shared by ReadCallbookConfig, the setup page's load and its store.
const QString kSection = QStringLiteral("Annuaire");

// Bumped when the page stores new values: the next look-up logs in again.
int &settingsGeneration()
{
    // Starts at 0, while ProgramCallbook's generations start at -1, so the first enabled() and the
    // first lookup() always read the settings.
    static int g = 0;
    return g;
}

// found is true only for Kind::Found. Every other field is copied from whatever record and status
// the result carries.
CallbookInfo toInfo(const CallbookResult &r)
{
    CallbookInfo i;
    i.call = r.call;
    i.found = r.kind == CallbookResult::Kind::Found;
    i.name = r.record.name;
    i.qth = r.record.qth;
    i.locator = r.record.locator;
    i.iota = r.record.iota;
    i.qslVia = r.record.qslVia;
    i.state = r.record.state;
    i.cqZone = r.record.cqZone;
    i.ituZone = r.record.ituZone;
    i.dxcc = r.record.dxcc;
    i.photoUrl = r.record.photoUrl;
    i.lotw = r.record.lotw;
    i.eqsl = r.record.eqsl;
    i.service = r.record.service;
    i.fromCache = r.fromCache;
    i.status = r.status;
    return i;
}

// One client for the whole program, rebuilt when the options change; the
// password comes from the keychain (asynchronously) before the first log-in.
class ProgramCallbook : public QObject, public ICallbookLookup {
public:
    // Read again only after the options changed: leaving the callsign field
    // must not cost a settings read.
    bool enabled() const override
    {
        // Example: the first call sees -1 against 0, reads the settings and stores 0. After a
        // store bumps the counter to 1, the next call reads them again.
        if (m_enabledGeneration != settingsGeneration()) {
            m_enabled = ReadCallbookConfig().service != CallbookService::None;
            m_enabledGeneration = settingsGeneration();
        }
        return m_enabled;
    }

    // Only one request is pending at a time. Each call replaces the call, the context and the
    // callback, and deliver drops answers for any other call, so an earlier caller gets no answer
    // once a newer one asks.
    void lookup(const QString &call, QObject *context, Done done) override
    {
        m_call = call;
        m_context = context;
        m_done = std::move(done);
        // The client is reused only if it was built under the current settings generation.
        // Otherwise the password is read again and a new client (and log-in) follows.
        if (m_client && m_generation == settingsGeneration()) {
            m_client->lookup(call);
            return;
        }
        if (m_readingPassword)
            return;  // the look-up starts with the password, for the last call asked
        const CallbookConfig c = ReadCallbookConfig();
        // With no service configured the callback is never called.
        if (c.service == CallbookService::None)
            return;
        m_readingPassword = true;
        // The generation is captured before the read. If the settings change while the keychain
        // answers, the new client is already stale and the next look-up rebuilds it.
        const int generation = settingsGeneration();
        // The found flag is ignored: whatever value comes back becomes the password, and the error
        // text is saved for deliver. Replacing m_client destroys the previous client along with
        // its connection.
        Secrets().read(CallbookPasswordKey(c.service), this,
                       [this, c, generation](bool, const QString &value, const QString &error) {
                           m_readingPassword = false;
                           CallbookConfig full = c;
                           full.password = value;
                           m_client = std::make_unique<TCallbookClient>(full);
                           m_generation = generation;
                           m_keychainError = error;
                           connect(m_client.get(), &TCallbookClient::finished, this,
                                   [this](const CallbookResult &r) { deliver(r); });
                           // Uses m_call as it is when the keychain answers, which is the last
                           // call asked during the read.
                           m_client->lookup(m_call);
                       });
    }

private:
    void deliver(const CallbookResult &r)
    {
        // Drops answers for a call no longer asked, answers arriving after the context object was
        // destroyed (the QPointer is then null), and answers when no callback is set.
        if (r.call != m_call || !m_context || !m_done)
            return;
        CallbookInfo info = toInfo(r);
        // The keychain's reason first: it explains a refused log-in.
        if (!m_keychainError.isEmpty()) {
            const QString keychain = QStringLiteral("Trousseau du système indisponible (%1) : mot de passe de "
                                                    "l'annuaire inconnu.")
                                         .arg(m_keychainError);
            info.status = info.status.isEmpty() ? keychain : keychain + QLatin1Char(' ') + info.status;
            // Cleared so that the keychain message is prefixed to only one answer, the first one
            // after the read.
            m_keychainError.clear();
        }
        // The callback is copied before it is called, so if it calls lookup again and replaces
        // m_done, the function object that is running is not destroyed under it.
        const Done done = m_done;
        done(info);
    }

    std::unique_ptr<TCallbookClient> m_client;
    mutable bool m_enabled = false;
    mutable int m_enabledGeneration = -1;
    int m_generation = -1;
    bool m_readingPassword = false;
    QString m_keychainError;
    QString m_call;
    QPointer<QObject> m_context;
    Done m_done;
};

}  // namespace

// Any SettingsError turns the service off, so enabled() reports false and look-ups are skipped.
// Fields read before the throw keep their values.
CallbookConfig ReadCallbookConfig()
{
    CallbookConfig c;
    try {
        Settings s;
        const int service = s.readInteger(kSection, QStringLiteral("Service"), 0);
        // Any stored number other than 1 or 2, including out-of-range values, means no service.
        c.service = service == 1 ? CallbookService::Qrz : service == 2 ? CallbookService::HamQth : CallbookService::None;
        c.user = s.readString(kSection, QStringLiteral("Utilisateur"), QString()).trimmed();
        // Example: 5000 is stored as 3650 and -3 as 0. When the key is missing, CallbookConfig's
        // own default is used.
        c.cacheDays = qBound(0, s.readInteger(kSection, QStringLiteral("JoursCache"), c.cacheDays), 3650);
        const QString qrz = s.readString(kSection, QStringLiteral("AdresseQRZ"), QString()).trimmed();
        // Empty text keeps the default address already held in the config.
        if (!qrz.isEmpty())
            c.qrzUrl = QUrl(qrz);
        const QString hamqth = s.readString(kSection, QStringLiteral("AdresseHamQTH"), QString()).trimmed();
        if (!hamqth.isEmpty())
            c.hamQthUrl = QUrl(hamqth);
        c.cacheFile = s.readString(kSection, QStringLiteral("FichierCache"), QString()).trimmed();
        // The timeout is held between 100 ms and 120000 ms, whatever the file says.
        c.timeoutMs = qBound(100, s.readInteger(kSection, QStringLiteral("DelaiMs"), c.timeoutMs), 120000);
    } catch (const SettingsError &) {
        c.service = CallbookService::None;
    }
    return c;
}

void CallbookSettingsChanged() { ++settingsGeneration(); }

QString CallbookPasswordKey(CallbookService service)
{
    // Every value other than Qrz gives the HamQTH entry. The callers in this file pass only a
    // chosen service.
    return service == CallbookService::Qrz ? QStringLiteral("Annuaire/QRZ.com") : QStringLiteral("Annuaire/HamQTH");
}

// The combo's item order must match the stored Service number and the CallbookService values,
// because readPassword and store cast the index directly.
CallbookSetupPage::CallbookSetupPage(QWidget *parent) : SetupPage(parent)
{
    setObjectName(QStringLiteral("CallbookPage"));
    auto *group = new QGroupBox(QStringLiteral(" Annuaire en ligne "), this);
    group->setObjectName(QStringLiteral("CallbookGroup"));
    m_service = new QComboBox(group);
    m_service->setObjectName(QStringLiteral("CallbookServiceCombo"));
    m_service->addItems({QStringLiteral("Aucun"), QStringLiteral("QRZ.com"), QStringLiteral("HamQTH (gratuit)")});
    m_user = new QLineEdit(group);
    m_user->setObjectName(QStringLiteral("CallbookUserEdit"));
    m_password = new QLineEdit(group);
    m_password->setObjectName(QStringLiteral("CallbookPasswordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    m_days = new QSpinBox(group);
    m_days->setObjectName(QStringLiteral("CallbookDaysSpin"));
    // Starts at 1, while ReadCallbookConfig accepts 0; load clamps a stored 0 up to 1.
    m_days->setRange(1, 3650);
    m_days->setSuffix(QStringLiteral(" jours"));
    m_note = new QLabel(QStringLiteral("En quittant l'indicatif (ou par le bouton \"Rechercher\"), les fenêtres de "
                                       "saisie demandent à l'annuaire le prénom, le QTH, le locator, l'IOTA, le "
                                       "manager, l'état et les zones, et ne remplissent que les champs vides. "
                                       "Un compte QRZ.com gratuit donne moins de renseignements. Le mot de passe "
                                       "est gardé dans le trousseau du système."),
                        group);
    m_note->setWordWrap(true);
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("Service :"), m_service);
    form->addRow(QStringLiteral("Utilisateur :"), m_user);
    form->addRow(QStringLiteral("Mot de passe :"), m_password);
    form->addRow(QStringLiteral("Garder les réponses :"), m_days);
    form->addRow(m_note);
    auto *l = new QVBoxLayout(this);
    l->addWidget(group);
    l->addStretch(1);
    // Switching service shows that service's own saved password, not the text typed for the
    // previous one.
    connect(m_service, &QComboBox::currentIndexChanged, this, [this] {
        enableControls();
        readPassword();
    });
}

void CallbookSetupPage::enableControls()
{
    // Index 0 is "none". Only the user and password fields are disabled; the day count stays
    // editable.
    const bool on = m_service->currentIndex() > 0;
    m_user->setEnabled(on);
    m_password->setEnabled(on);
}

void CallbookSetupPage::readPassword()
{
    const int service = m_service->currentIndex();
    // Cleared before the asynchronous read, so the previous service's password never stays on
    // screen. m_passwordService records which service the field now belongs to.
    m_password->clear();
    m_passwordRead.clear();
    m_passwordService = service;
    if (service <= 0)
        return;
    Secrets().read(CallbookPasswordKey(CallbookService(service)), this,
                   [this, service](bool found, const QString &value, const QString &) {
                       // An answer arriving after the user picked another service is dropped.
                       if (found && service == m_service->currentIndex()) {
                           m_password->setText(value);
                           m_passwordRead = value;
                       }
                   });
}

void CallbookSetupPage::load()
{
    Settings s;
    // A stored value outside the combo's range is clamped to the nearest item.
    m_service->setCurrentIndex(qBound(0, s.readInteger(kSection, QStringLiteral("Service"), 0), 2));
    m_user->setText(s.readString(kSection, QStringLiteral("Utilisateur"), QString()));
    m_days->setValue(qBound(1, s.readInteger(kSection, QStringLiteral("JoursCache"), 30), 3650));
    enableControls();
    readPassword();
}

// The settings are written first and the generation is bumped afterwards, so the next look-up
// re-reads them and logs in again.
void CallbookSetupPage::store()
{
    Settings s;
    const int service = m_service->currentIndex();
    s.writeInteger(kSection, QStringLiteral("Service"), service);
    s.writeString(kSection, QStringLiteral("Utilisateur"), m_user->text().trimmed());
    s.writeInteger(kSection, QStringLiteral("JoursCache"), m_days->value());
    CallbookSettingsChanged();
    const QString password = m_password->text();
    // The keychain is written only when the text differs from what was read, or belongs to another
    // service. An untouched field costs no write. Choosing no service leaves the stored passwords
    // alone.
    if (service > 0 && (password != m_passwordRead || service != m_passwordService)) {
        // The write is asynchronous. A failure is shown as a warning with no parent window, after
        // store has already returned.
        Secrets().write(CallbookPasswordKey(CallbookService(service)), password, [](bool ok, const QString &error) {
            if (!ok)
                UI().warning(nullptr, SettingsErrorTitle,
                             QStringLiteral("Le mot de passe de l'annuaire n'a pas pu être enregistré dans le "
                                            "trousseau du système : ")
                                 + error);
        });
        // Updated at once, before the write's result arrives, so a second store with the same text
        // does not write again.
        m_passwordRead = password;
        m_passwordService = service;
    }
}

void RegisterCallbook()
{
    // SetCallbookLookup takes ownership of the single ProgramCallbook used by every entry dialog.
    RegisterSetupPage(QStringLiteral("Annuaire"), [] { return new CallbookSetupPage; });
    SetCallbookLookup(std::make_unique<ProgramCallbook>());
}

}  // namespace trafi
