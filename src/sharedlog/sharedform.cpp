/*
 * Keeps the shared-logbook connection choices in the settings section "Partage", turns them into
 * connection parameters, tests a login off the GUI thread, and builds the dialog that edits them.
 * The dialog is filled from readSharedLogChoice when built and then asks the keychain for the
 * remembered password, whose answer arrives later through a callback. accept checks the required
 * fields and saves the choices. storePassword is a separate call, made after the server took the
 * login, that keeps or forgets the password. The keychain key is built from the trimmed user,
 * host, port and base, so reading and writing it must start from the same values.
 */
#include "sharedlog/sharedform.h"

#include "online/secretstore.h"
#include "sharedlog/pgconn.h"
#include "ui/interaction.h"
#include "ui/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

namespace trafi {

namespace {

// readSharedLogChoice and writeSharedLogChoice use the same section and key names; renaming one
// side loses the saved values.
const QString kSection = QStringLiteral("Partage");
const QString kAttention = QStringLiteral("Attention !");
// The TLS choices, in the order of the list.
const char *const kSslModes[] = {"prefer", "require"};

} // namespace

// Starts from the struct's defaults, and each read falls back to the current value when its key is
// missing. A SettingsError stops the reading at that key: values read so far are kept, the rest
// stay at their defaults, and a warning is shown.
SharedLogChoice readSharedLogChoice()
{
    SharedLogChoice c;
    try {
        Settings s;
        c.host = s.readString(kSection, QStringLiteral("Serveur"), c.host);
        c.port = s.readInteger(kSection, QStringLiteral("Port"), c.port);
        c.database = s.readString(kSection, QStringLiteral("Base"), c.database);
        c.user = s.readString(kSection, QStringLiteral("Utilisateur"), c.user);
        c.sslMode = s.readString(kSection, QStringLiteral("TLS"), c.sslMode);
        c.rememberPassword = s.readBool(kSection, QStringLiteral("MemoriserMotDePasse"), c.rememberPassword);
    } catch (const SettingsError &e) {
        UI().warning(nullptr, SettingsErrorTitle, e.userText());
    }
    // A hand-edited port such as 0 or 70000 becomes 5432, the same range the port spin box
    // accepts.
    if (c.port < 1 || c.port > 65535)
        c.port = 5432;
    // Anything other than exactly "require" (for example "Require" or an empty value) becomes
    // "prefer".
    if (c.sslMode != QLatin1String("require"))
        c.sslMode = QStringLiteral("prefer");
    return c;
}

// A SettingsError skips the keys after the failing one; it is shown here and the caller is not
// told.
void writeSharedLogChoice(const SharedLogChoice &c)
{
    try {
        Settings s;
        s.writeString(kSection, QStringLiteral("Serveur"), c.host);
        s.writeInteger(kSection, QStringLiteral("Port"), c.port);
        s.writeString(kSection, QStringLiteral("Base"), c.database);
        s.writeString(kSection, QStringLiteral("Utilisateur"), c.user);
        s.writeString(kSection, QStringLiteral("TLS"), c.sslMode);
        s.writeBool(kSection, QStringLiteral("MemoriserMotDePasse"), c.rememberPassword);
    } catch (const SettingsError &e) {
        UI().warning(nullptr, SettingsErrorTitle, e.userText());
    }
}

// Trimming means " srv " and "srv" give the same connection and the same keychain key; the TLS
// mode is normalised again because the choice may not come from the dialog.
ConnectionParams sharedLogParams(const SharedLogChoice &c, const QString &password)
{
    ConnectionParams p;
    p.host = c.host.trimmed();
    p.port = c.port;
    p.database = c.database.trimmed();
    p.user = c.user.trimmed();
    // Spaces and quotes are part of a password: kept as typed.
    p.password = password;
    p.sslMode = c.sslMode == QLatin1String("require") ? QStringLiteral("require") : QStringLiteral("prefer");
    return p;
}

// Example: user "op", host "srv", port 5432, base "log" gives "CarnetPartage/op@srv:5432/log";
// changing any of the four leaves a remembered password under the old key.
QString sharedLogPasswordKey(const ConnectionParams &p)
{
    return QStringLiteral("CarnetPartage/%1@%2:%3/%4").arg(p.user, p.host).arg(p.port).arg(p.database);
}

// Empty result means success. Only SharedLogError is caught; the connection is opened and dropped
// inside the worker, and only its message comes back.
QString trySharedLogin(const ConnectionParams &params)
{
    QString failure;
    // params is copied into the lambda; failure is written only by the worker and read only after
    // wait(), so the two threads never touch it at the same time.
    QThread *worker = QThread::create([&failure, params] {
        try {
            PgConnection login(params);
        } catch (const SharedLogError &e) {
            failure = e.message();
        }
    });
    QEventLoop loop;
    // Connected before start() so the finished signal cannot be missed.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // Only painting and timers: no command can start meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // finished is emitted while the thread is still ending; wait() makes sure it has really
    // stopped before it is deleted.
    worker->wait();
    delete worker;
    return failure;
}

TSharedForm::TSharedForm(Purpose purpose, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SharedForm"));
    setWindowTitle(QStringLiteral("Carnet partagé"));
    setModal(true);

    auto *top = new QVBoxLayout(this);
    auto *title = new QLabel(purpose == Purpose::Open ? QStringLiteral("Ouvrir un carnet de trafic partagé")
                                                      : QStringLiteral("Publier ce carnet sur un serveur"),
                             this);
    title->setObjectName(QStringLiteral("TitleLabel"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *intro = new QLabel(purpose == Purpose::Open
                                 ? QStringLiteral("Plusieurs postes peuvent noter leurs QSO en même temps "
                                                  "dans ce carnet, tenu par un serveur PostgreSQL.")
                                 : QStringLiteral("Tous les QSO du carnet ouvert sont copiés dans la base, "
                                                  "qui doit être vide. Les autres postes pourront ensuite "
                                                  "l'ouvrir."),
                             this);
    intro->setObjectName(QStringLiteral("IntroLabel"));
    intro->setWordWrap(true);
    top->addWidget(title);
    top->addWidget(intro);

    auto *box = new QGroupBox(QStringLiteral("Serveur PostgreSQL"), this);
    auto *form = new QFormLayout(box);
    m_server = new QLineEdit(box);
    m_server->setObjectName(QStringLiteral("ServerEdit"));
    m_server->setPlaceholderText(QStringLiteral("nom ou adresse, ex. 192.168.1.10"));
    m_port = new QSpinBox(box);
    m_port->setObjectName(QStringLiteral("PortEdit"));
    // Same range that readSharedLogChoice enforces, so fill never hands the box a value it would
    // clamp.
    m_port->setRange(1, 65535);
    m_port->setValue(5432);
    m_database = new QLineEdit(box);
    m_database->setObjectName(QStringLiteral("DatabaseEdit"));
    m_user = new QLineEdit(box);
    m_user->setObjectName(QStringLiteral("UserEdit"));
    m_password = new QLineEdit(box);
    m_password->setObjectName(QStringLiteral("PasswordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    m_remember = new QCheckBox(QStringLiteral("Mémoriser le mot de passe"), box);
    m_remember->setObjectName(QStringLiteral("RememberBox"));
    m_remember->setToolTip(QStringLiteral("Le mot de passe est gardé dans le trousseau du système, "
                                          "jamais dans les réglages de TRAFILOG"));
    m_tls = new QComboBox(box);
    m_tls->setObjectName(QStringLiteral("TlsCombo"));
    // Item order must match kSslModes: index 0 is "prefer" and index 1 is "require"; fill and
    // choice both rely on it.
    m_tls->addItem(QStringLiteral("Si le serveur le propose"));
    m_tls->addItem(QStringLiteral("Obligatoire"));
    m_tls->setToolTip(QStringLiteral("Chiffrement TLS de la liaison avec le serveur"));
    form->addRow(QStringLiteral("&Serveur :"), m_server);
    form->addRow(QStringLiteral("&Port :"), m_port);
    form->addRow(QStringLiteral("&Base :"), m_database);
    form->addRow(QStringLiteral("&Utilisateur :"), m_user);
    form->addRow(QStringLiteral("&Mot de passe :"), m_password);
    form->addRow(QString(), m_remember);
    form->addRow(QStringLiteral("Chiffrement &TLS :"), m_tls);
    top->addWidget(box);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(purpose == Purpose::Open ? QStringLiteral("&Ouvrir") : QStringLiteral("&Publier"),
                           this);
    m_ok->setObjectName(QStringLiteral("OkBtn"));
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Annuler"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TSharedForm::accept);
    connect(cancel, &QPushButton::clicked, this, &TSharedForm::reject);
    // textEdited fires only for the operator's typing and not for setText, so the keychain answer
    // filling the field does not count as typed.
    connect(m_password, &QLineEdit::textEdited, this, [this] { m_passwordTyped = true; });
    setMinimumWidth(420);

    const SharedLogChoice c = readSharedLogChoice();
    fill(c);
    // The key needs a base and a user, so without them no lookup is made; the password argument is
    // empty because the key does not use it.
    if (c.rememberPassword && !c.database.isEmpty() && !c.user.isEmpty()) {
        Secrets().read(sharedLogPasswordKey(sharedLogParams(c, QString())), this,
                       [this](bool found, const QString &value, const QString &) {
                           // What the operator typed meanwhile wins.
                           if (found && !m_passwordTyped)
                               m_password->setText(value);
                       });
    }
}

// Called once, from the constructor, before the keychain answer can arrive.
void TSharedForm::fill(const SharedLogChoice &c)
{
    m_server->setText(c.host);
    m_port->setValue(c.port);
    m_database->setText(c.database);
    m_user->setText(c.user);
    m_remember->setChecked(c.rememberPassword);
    // TLS index 1 only for exactly "require"; every other value shows "Si le serveur le propose".
    m_tls->setCurrentIndex(c.sslMode == QLatin1String("require") ? 1 : 0);
    // The first empty field gets the cursor.
    for (QLineEdit *e : {m_server, m_database, m_user, m_password})
        if (e->text().isEmpty()) {
            e->setFocus();
            break;
        }
}

// Names are trimmed here, so a server made only of spaces counts as empty in accept.
SharedLogChoice TSharedForm::choice() const
{
    SharedLogChoice c;
    c.host = m_server->text().trimmed();
    c.port = m_port->value();
    c.database = m_database->text().trimmed();
    c.user = m_user->text().trimmed();
    // qBound keeps the index inside kSslModes; a combo with no current item (-1) gives "prefer".
    c.sslMode = QLatin1String(kSslModes[qBound(0, m_tls->currentIndex(), 1)]);
    c.rememberPassword = m_remember->isChecked();
    return c;
}

QString TSharedForm::password() const
{
    // Not trimmed, as sharedLogParams also keeps it.
    return m_password->text();
}

// Takes the key from the fields as they are now, so it matches the login only if it is called
// before anything is edited.
void TSharedForm::storePassword() const
{
    const ConnectionParams p = params();
    if (!m_remember->isChecked()) {
        // An empty entry is how the keychain forgets; without a keychain there is nothing to forget.
        Secrets().write(sharedLogPasswordKey(p), QString(), [](bool, const QString &) {});
        return;
    }
    // A keychain failure only warns, giving the keychain's own error text; the open that already
    // succeeded stands.
    Secrets().write(sharedLogPasswordKey(p), p.password,
                    [](bool ok, const QString &error) {
                        if (!ok)
                            UI().warning(nullptr, kAttention,
                                         QStringLiteral("Le mot de passe du carnet partagé n'a pas pu être "
                                                        "enregistré dans le trousseau du système : ")
                                             + error);
                    });
}

// The checks run in the order server, base, user. Only the first empty one is reported and gets
// the cursor, and the dialog stays open.
void TSharedForm::accept()
{
    const SharedLogChoice c = choice();
    // The entries refer to members of c, which lives until the end of the method.
    const struct {
        const QString &value;
        QLineEdit *edit;
        const char *text;
    } required[] = {
        {c.host, m_server, "Indiquez le nom ou l'adresse du serveur."},
        {c.database, m_database, "Indiquez le nom de la base du carnet partagé."},
        {c.user, m_user, "Indiquez le nom d'utilisateur."},
    };
    for (const auto &r : required)
        if (r.value.isEmpty()) {
            UI().warning(this, kAttention, QString::fromUtf8(r.text));
            r.edit->setFocus();
            return;
        }
    // The settings are written as soon as the fields pass, even if the open or publish that
    // follows fails.
    writeSharedLogChoice(c);
    QDialog::accept();
}

} // namespace trafi
