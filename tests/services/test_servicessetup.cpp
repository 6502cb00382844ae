// The "Services en ligne" setup page, the settings behind it and the
// progress window: secrets reach the keychain and never the settings file;
// "Annuler" stops a running exchange.
#include "common/httpserver.h"
#include "common/settingsbytes.h"
#include "online/secretstore.h"
#include "services/httpfetch.h"
#include "services/serviceprogressform.h"
#include "services/servicessetuppage.h"
#include "services/servicesettings.h"
#include "ui/settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace trafi;
using trafi::testing::HttpServer;
using trafi::testing::settingsBytes;

namespace {

// Looks the line edit up by object name among all descendants of the widget and aborts the whole
// run with qFatal when it is missing, so a renamed field stops the tests at once instead of
// returning null to the caller.
QLineEdit *field(QWidget &w, const char *name)
{
    auto *e = w.findChild<QLineEdit *>(QLatin1String(name));
    if (!e)
        qFatal("no %s", name);
    return e;
}

}  // namespace

// Each test starts from an emptied service settings section and a fresh in-memory secret store,
// with every settings file kept in one temporary folder for the whole run.
class TestServicesSetup : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Installed with SetSecrets in init(); the tests read and clear its values map directly to see
    // exactly which secrets the page wrote to the keychain.
    MemorySecretStore *m_secrets = nullptr;
    int m_told = 0;           // settings-changed notices
    QString m_keyWhenTold;    // the Club Log API key in the keychain then

private slots:
    // Settings is pointed at the temporary folder before any Settings object is built, so the
    // tests read and write their settings there; HttpResult is registered so QSignalSpy can hold
    // it and value<HttpResult>() can get it back.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::useFolder(m_dir.path());
        qRegisterMetaType<HttpResult>();
    }
    // Removing the section makes ReadServiceSettings fall back to its defaults, and a new store
    // keeps secrets from one test out of the next.
    void init()
    {
        Settings().removeSection(ServiceSettingsSection);
        m_secrets = new MemorySecretStore;
        SetSecrets(m_secrets);
    }

    // With nothing stored, the settings carry the built-in service addresses and the bare tqsl
    // name, and an untouched page must pass check() with an empty message.
    void defaults()
    {
        const ServiceSettings s = ReadServiceSettings();
        QCOMPARE(s.lotwUrl, QUrl(QStringLiteral("https://lotw.arrl.org/lotwuser/")));
        QCOMPARE(s.eqslUrl, QUrl(QStringLiteral("https://www.eqsl.cc/qslcard/")));
        QCOMPARE(s.clublogUrl, QUrl(QStringLiteral("https://clublog.org/")));
        QCOMPARE(s.tqslPath, QStringLiteral("tqsl"));
        QVERIFY(!s.clublogRealtime);
        ServicesSetupPage page;
        page.load();
        QCOMPARE(page.check(), QString());
    }

    void storedAndReadBack()
    {
        {
            ServicesSetupPage page;
            page.load();
            // The blanks around the user name and the lowercase calls are there so the read-back
            // below can show that store() trims the user and uppercases both calls.
            field(page, "LotwUserEdit")->setText(QStringLiteral(" f4xyz "));
            field(page, "LotwPasswordEdit")->setText(QStringLiteral("lotw-pass"));
            field(page, "LotwOwnCallEdit")->setText(QStringLiteral("f5xyz/p"));
            field(page, "TqslPathEdit")->setText(QStringLiteral("/opt/tqsl/bin/tqsl"));
            field(page, "TqslLocationEdit")->setText(QStringLiteral("Maison JN18"));
            field(page, "EqslUserEdit")->setText(QStringLiteral("F4XYZ"));
            field(page, "EqslPasswordEdit")->setText(QStringLiteral("eqsl-pass"));
            field(page, "EqslNicknameEdit")->setText(QStringLiteral("Portable"));
            field(page, "ClublogEmailEdit")->setText(QStringLiteral("f4xyz@example.org"));
            field(page, "ClublogPasswordEdit")->setText(QStringLiteral("clublog-pass"));
            field(page, "ClublogCallEdit")->setText(QStringLiteral("f4xyz"));
            field(page, "ClublogApiKeyEdit")->setText(QStringLiteral("api-key-0123"));
            // Only the LoTW address is changed, so the eQSL address must still equal the default
            // after storing.
            field(page, "LotwUrlEdit")->setText(QStringLiteral("http://127.0.0.1:8080/lotwuser/"));
            page.findChild<QCheckBox *>(QStringLiteral("ClublogRealtimeCheck"))->setChecked(true);
            QCOMPARE(page.check(), QString());
            // The listener copies the API key out of the store when it is called, which proves the
            // secrets were written before listeners were told.
            AddServiceSettingsListener([this] {
                ++m_told;
                m_keyWhenTold = m_secrets->values.value(ServiceSecretKey(ServiceSecret::ClublogApiKey));
            });
            // The page is destroyed at the end of this block; QTRY_COMPARE below then runs the
            // event loop until the notice has arrived.
            page.store();
        }
        // Told once, with the secrets already in the keychain.
        QTRY_COMPARE(m_told, 1);
        QCOMPARE(m_keyWhenTold, QStringLiteral("api-key-0123"));
        const ServiceSettings s = ReadServiceSettings();
        QCOMPARE(s.lotwUser, QStringLiteral("f4xyz"));
        QCOMPARE(s.lotwOwnCall, QStringLiteral("F5XYZ/P"));
        QCOMPARE(s.tqslPath, QStringLiteral("/opt/tqsl/bin/tqsl"));
        QCOMPARE(s.tqslLocation, QStringLiteral("Maison JN18"));
        QCOMPARE(s.eqslUser, QStringLiteral("F4XYZ"));
        QCOMPARE(s.eqslNickname, QStringLiteral("Portable"));
        QCOMPARE(s.clublogEmail, QStringLiteral("f4xyz@example.org"));
        QCOMPARE(s.clublogCall, QStringLiteral("F4XYZ"));
        QVERIFY(s.clublogRealtime);
        QCOMPARE(s.lotwUrl, QUrl(QStringLiteral("http://127.0.0.1:8080/lotwuser/")));
        QCOMPARE(s.eqslUrl, ServiceSettings().eqslUrl);
        QVERIFY(s.lotwPassword.isEmpty());  // not from the settings

        QCOMPARE(m_secrets->values.value(ServiceSecretKey(ServiceSecret::LotwPassword)), QStringLiteral("lotw-pass"));
        QCOMPARE(m_secrets->values.value(ServiceSecretKey(ServiceSecret::EqslPassword)), QStringLiteral("eqsl-pass"));
        QCOMPARE(m_secrets->values.value(ServiceSecretKey(ServiceSecret::ClublogPassword)),
                 QStringLiteral("clublog-pass"));
        QCOMPARE(m_secrets->values.value(ServiceSecretKey(ServiceSecret::ClublogApiKey)), QStringLiteral("api-key-0123"));
        // The raw settings file must hold the plain location text, which shows it was written, and
        // none of the four secrets.
        const QByteArray file = settingsBytes(m_dir.path());
        QVERIFY(file.contains("Maison JN18"));
        for (const char *secret : {"lotw-pass", "eqsl-pass", "clublog-pass", "api-key-0123"})
            QVERIFY2(!file.contains(secret), secret);

        // Read back: the secrets come from the keychain into the page and the settings.
        ServicesSetupPage again;
        // load() fills the password and API key fields from the keychain, not from the settings
        // file.
        again.load();
        QCOMPARE(field(again, "LotwPasswordEdit")->text(), QStringLiteral("lotw-pass"));
        QCOMPARE(field(again, "ClublogApiKeyEdit")->text(), QStringLiteral("api-key-0123"));
        QCOMPARE(field(again, "LotwPasswordEdit")->echoMode(), QLineEdit::Password);
        bool answered = false;
        // LoadServiceSecrets answers through the callback, so QTRY_VERIFY is needed to run the
        // event loop until it has been called.
        LoadServiceSecrets(s, this, [&](const ServiceSettings &full, const QString &error) {
            answered = true;
            QCOMPARE(full.lotwPassword, QStringLiteral("lotw-pass"));
            QCOMPARE(full.eqslPassword, QStringLiteral("eqsl-pass"));
            QCOMPARE(full.clublogPassword, QStringLiteral("clublog-pass"));
            QCOMPARE(full.clublogApiKey, QStringLiteral("api-key-0123"));
            QCOMPARE(full.lotwUser, QStringLiteral("f4xyz"));
            QVERIFY(error.isEmpty());
        });
        QTRY_VERIFY(answered);

        // Secrets left as read are not written again; a cleared one is.
        m_secrets->values.clear();
        field(again, "EqslPasswordEdit")->clear();
        again.store();
        // Only the cleared eQSL password is written; asking with a "?" fallback and getting an
        // empty string proves the key is present with an empty value rather than absent.
        QCOMPARE(m_secrets->values.keys(), QList<QString>{ServiceSecretKey(ServiceSecret::EqslPassword)});
        QCOMPARE(m_secrets->values.value(ServiceSecretKey(ServiceSecret::EqslPassword), QStringLiteral("?")), QString());
    }

    void keychainUnavailable()
    {
        // failWith makes the memory store fail; the callback must still run, with empty secrets
        // and the store's own message as the error.
        m_secrets->failWith = QStringLiteral("pas de trousseau");
        QString reason;
        bool answered = false;
        LoadServiceSecrets(ReadServiceSettings(), this, [&](const ServiceSettings &full, const QString &error) {
            answered = true;
            reason = error;
            QVERIFY(full.lotwPassword.isEmpty());
        });
        QTRY_VERIFY(answered);
        QCOMPARE(reason, QStringLiteral("pas de trousseau"));
    }

    // Each row sets one field and the real-time box; the expected check() message is empty when
    // the page must be accepted.
    void checks_data()
    {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("realtime");
        QTest::addColumn<QString>("message");
        QTest::newRow("no scheme") << "LotwUrlEdit" << "lotw.arrl.org/lotwuser/" << false
                                   << "L'adresse du service LoTW doit commencer par https:// (ou http://) et nommer un serveur.";
        QTest::newRow("empty") << "EqslUrlEdit" << "" << false
                               << "L'adresse du service eQSL doit commencer par https:// (ou http://) et nommer un serveur.";
        QTest::newRow("other scheme") << "ClublogUrlEdit" << "ftp://clublog.org/" << false
                                      << "L'adresse du service Club Log doit commencer par https:// (ou http://) et nommer un serveur.";
        // Clearing the email with real time on must be refused even though checks() always fills
        // the call.
        QTest::newRow("real time without account") << "ClublogEmailEdit" << "" << true
                                                   << "L'envoi en temps réel vers Club Log demande le courriel et "
                                                      "l'indicatif du compte.";
        QTest::newRow("real time with account") << "ClublogEmailEdit" << "a@b.org" << true << "";
    }
    void checks()
    {
        QFETCH(QString, fieldName);
        QFETCH(QString, value);
        QFETCH(bool, realtime);
        QFETCH(QString, message);
        ServicesSetupPage page;
        page.load();
        // The call is filled for every row so the real-time rows depend on the email alone.
        field(page, "ClublogCallEdit")->setText(QStringLiteral("F4XYZ"));
        // field() takes a char pointer, hence the Latin-1 conversion of the row's field name.
        field(page, fieldName.toLatin1().constData())->setText(value);
        page.findChild<QCheckBox *>(QStringLiteral("ClublogRealtimeCheck"))->setChecked(realtime);
        QCOMPARE(page.check(), message);
    }

    void progressFormCancels()
    {
        HttpServer server;
        // Returning an empty array leaves the request open, so the exchange is still running when
        // Annuler is clicked.
        server.handler = [](const HttpServer::Request &) { return QByteArray(); };  // never answers
        THttpFetch fetch;
        TServiceProgressForm form(QStringLiteral("LoTW"));
        form.setStep(QStringLiteral("Téléchargement des confirmations LoTW…"));
        // follow() ties the form to the fetch, which is how the cancel button reaches the running
        // exchange.
        form.follow(&fetch);
        form.show();
        // The sizes are shown in units of 1024 × 1024 bytes: 12900000 / 1048576 ≈ 12.3 and
        // 52428800 / 1048576 = 50.0, with a decimal comma.
        form.setBytes(12900000, 52428800);
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("BytesLabel"))->text(), QStringLiteral("12,3 Mo reçus sur 50,0 Mo"));
        // A total of -1 means the size is not known, so only the received amount is shown; 2048
        // bytes is 2 ko with 1024-byte units.
        form.setBytes(2048, -1);
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("BytesLabel"))->text(), QStringLiteral("2 ko reçus"));

        // The spy is attached before start() so the finished signal cannot be missed.
        QSignalSpy done(&fetch, &THttpFetch::finished);
        HttpRequest req;
        req.service = QStringLiteral("LoTW");
        req.url = server.url();
        fetch.start(req);
        // Waiting until the server has seen the request makes the click cancel an exchange that is
        // really under way.
        QTRY_COMPARE(server.requests.size(), 1);
        auto *cancel = form.findChild<QPushButton *>(QStringLiteral("CancelBtn"));
        QCOMPARE(cancel->text(), QStringLiteral("Annuler"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_COMPARE(done.size(), 1);
        // A cancelled exchange finishes once with the Cancelled status, and the form hides itself.
        QCOMPARE(done.first().at(0).value<HttpResult>().status, HttpResult::Status::Cancelled);
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(TestServicesSetup)
#include "test_servicessetup.moc"
