// The shared logbook's dialog and commands inside the real main window:
// what the dialog hands to the core, what it keeps (never the password in
// the settings), the commands' enabled state, and publish / open / append /
// local copy through the commands against a real PostgreSQL server.
#include "app/mainform.h"
#include "common/apptestutil.h"
#include "app/openlogbook.h"
#include "app/sharedlogcommands.h"
#include "app/windows.h"
#include "common/logfixtures.h"
#include "common/pgserver.h"
#include "common/settingsbytes.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "online/secretstore.h"
#include "sharedlog/schema.h"
#include "sharedlog/sharedform.h"
#include "ui/logbookidentity.h"
#include "ui/defaults.h"
#include "ui/interaction.h"
#include "ui/mainmessage.h"
#include "ui/settings.h"
#include "ui/shellregistry.h"
#include "ui/shellstate.h"
#include "views/gridform.h"
#include "app/logbookcommands.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace trafi;
using trafi::testing::settingsBytes;

namespace {

// The values a test types into the shared logbook dialog. The defaults are port 5432, TLS index 0
// and remember ticked, which are what a fresh dialog shows.
struct Typed {
    QString host, database, user, password;
    int port = 5432;
    int tls = 0;
    bool remember = true;
};

// The dialog must hold widgets with these object names, because each lookup is dereferenced at
// once. The password is cleared and then typed with key clicks rather than set with setText, so it
// goes in through the same path as an operator's keystrokes.
void type(QDialog *d, const Typed &t)
{
    d->findChild<QLineEdit *>("ServerEdit")->setText(t.host);
    d->findChild<QSpinBox *>("PortEdit")->setValue(t.port);
    d->findChild<QLineEdit *>("DatabaseEdit")->setText(t.database);
    d->findChild<QLineEdit *>("UserEdit")->setText(t.user);
    auto *pw = d->findChild<QLineEdit *>("PasswordEdit");
    pw->clear();
    QTest::keyClicks(pw, t.password);
    d->findChild<QCheckBox *>("RememberBox")->setChecked(t.remember);
    d->findChild<QComboBox *>("TlsCombo")->setCurrentIndex(t.tls);
}

// The brace order of host, database, user, password and port follows Typed's field order. tls and
// remember keep their defaults (index 0 and ticked).
Typed typedFor(const ConnectionParams &p)
{
    return Typed{p.host, p.database, p.user, p.password, p.port};
}

} // namespace

// Each test gets a fresh scripted interaction and in-memory secret store in init(). The PostgreSQL
// server is started once for the whole run. Every test rewrites W.tfb with three QSOs, which is
// why counts start at 3.
class TestSharedLogCommands : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Answers (dialog callbacks, message box buttons, file names) are queued on it before a
    // command runs. It records each message shown, read back through last(), shown and texts().
    ScriptedInteraction *m_ui = nullptr;
    MemorySecretStore *m_secrets = nullptr;
    test::PgServer m_pg;
    // Set once in initTestCase; it tells init() whether to restart the server and needServer()
    // whether to skip.
    bool m_server = false;
    // Counter behind freshBase(), so each test that needs a base gets a database of its own.
    int m_bases = 0;

    QString settingsDir() const { return m_tmp.filePath("settings"); }
    // The data module's single table, which holds the QSOs whether a file or a shared logbook is
    // open.
    TraficTable &table() { return *TDM::instance()->Table(); }

    // The dialog the next command shows gets these values and "Ouvrir"/"Publier".
    void answerForm(const Typed &t)
    {
        // The callback fills the dialog and clicks OkBtn itself. So the command that shows it goes
        // on with the typed values as if the operator had confirmed.
        m_ui->answerDialog([t](QDialog *d) {
            type(d, t);
            d->findChild<QPushButton *>("OkBtn")->click();
            return -1;
        });
    }

    // initTestCase already failed the run when the server binaries exist but the server would not
    // start. So reaching the skip here means the binaries are absent.
    void needServer()
    {
        if (!m_server)
            QSKIP(qPrintable(m_pg.skipReason()));
    }

    // The increment comes before the format, so the first call creates "club1", the second
    // "club2".
    QString freshBase() { return m_pg.createDatabase(QStringLiteral("club%1").arg(++m_bases)); }

    // The main window with W.tfb open.
    void openFile(TMAIN &m)
    {
        // The window is put into its no-file state before loading. QVERIFY only returns from this
        // helper, so a caller goes on after a failed load.
        m.FichierOuvert(false);
        QVERIFY(LoadLogbook(m, m_tmp.filePath("W.tfb")));
    }

private slots:
    // The settings folder and XDG_DATA_HOME are set before TdmCreate and before any setting is
    // read. This keeps both the settings and the offline queue inside the temporary folder.
    void initTestCase()
    {
        Settings::useFolder(settingsDir());
        // The offline queue goes to the data folder: this test's own.
        qputenv("XDG_DATA_HOME", m_tmp.filePath("data").toLocal8Bit());
        TdmCreate();
        // Missing server binaries only make the server tests skip. A server that exists but cannot
        // start fails the whole run.
        m_server = m_pg.start();
        if (!m_server && !m_pg.binariesMissing())
            QFAIL(qPrintable(m_pg.skipReason()));
    }
    void init()
    {
        // A test that stopped the server and failed leaves it running for the next.
        if (m_server)
            QVERIFY(m_pg.start());
        Settings::setWriteFailure(false);
        testing::clearSettings();
        // The call sign set here appears in the window title checked later ("TRAFILOG v9.6a -
        // QX0AA").
        Settings().writeString("Station", "CallSign", "QX0AA");
        m_ui = new ScriptedInteraction;
        SetUI(m_ui);
        m_secrets = new MemorySecretStore;
        SetSecrets(m_secrets);
        ShellRegistry::clear();
        RegisterSubsystems();
        State() = ShellState{};
        State().ProgramDir = m_tmp.path() + QLatin1Char('/');
        DefaultData() = TDefaultData{};
        // Three QSOs in a fresh file, so every test starts from the same 3 records.
        fixtures::writeLogbook(m_tmp.filePath("W.tfb"), {{"F5ABC"}, {"DL1XY"}, {"EA8AA"}});
    }
    void cleanup()
    {
        // A test that failed half-way leaves no logbook attached to the next one.
        if (SharedLogbookOpen()) {
            // A throwaway main window is enough to detach, since the shared logbook state is held
            // outside the window.
            TMAIN m;
            DetachSharedLogbook(m);
        }
        TdmCloseLogbook();
        SetUI(nullptr);
        SetSecrets(nullptr);
    }

    // The TLS combo index maps to the SSL mode the core gets: index 0 gives "prefer", index 1
    // gives "require".
    void dialogValuesBecomeConnectionParams_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("tls");
        QTest::addColumn<QString>("sslMode");
        QTest::newRow("plain") << "192.168.1.10" << 5432 << "secret" << 0 << "prefer";
        QTest::newRow("TLS required, other port") << "club.example.org" << 6543 << "x" << 1 << "require";
        // A connection string would break on each of these: the password goes as it is.
        QTest::newRow("spaces and quotes") << "  radio-club  " << 5432 << " a b'c\"d\\ e=f host=evil "
                                           << 0 << "prefer";
        QTest::newRow("no password") << "srv" << 1 << "" << 1 << "require";
    }
    // Host and database are trimmed ("  carnet F6KOP " becomes "carnet F6KOP"). The password is
    // compared unchanged, so leading and trailing spaces and quotes must survive.
    void dialogValuesBecomeConnectionParams()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, password);
        QFETCH(int, tls);
        QFETCH(QString, sslMode);
        TSharedForm f(TSharedForm::Purpose::Open);
        type(&f, Typed{host, "  carnet F6KOP ", "f6abc", password, port, tls});
        const ConnectionParams p = f.params();
        QCOMPARE(p.host, host.trimmed());
        QCOMPARE(p.port, port);
        QCOMPARE(p.database, QString("carnet F6KOP"));
        QCOMPARE(p.user, QString("f6abc"));
        QCOMPARE(p.password, password);
        QCOMPARE(p.sslMode, sslMode);
    }

    // The password carries quotes, so the test looks for both the whole string and its plain
    // prefix "Tr3s" in the raw settings bytes. The keychain key is built as
    // CarnetPartage/user@host:port/database.
    void passwordInTheKeychainNeverInTheSettings()
    {
        const QString pw = "Tr3s secret'\"";
        {
            TSharedForm f(TSharedForm::Purpose::Open);
            // A fresh dialog: port 5432, TLS when offered, password remembered.
            QCOMPARE(f.findChild<QSpinBox *>("PortEdit")->value(), 5432);
            QCOMPARE(f.findChild<QComboBox *>("TlsCombo")->currentIndex(), 0);
            QVERIFY(f.findChild<QCheckBox *>("RememberBox")->isChecked());
            type(&f, Typed{"10.0.0.2", "club", "f6abc", pw, 5433, 1});
            f.accept();
            QCOMPARE(f.result(), int(QDialog::Accepted));
            // Accepting alone does not store the password; storePassword is called as a separate
            // step after accept.
            f.storePassword();
        }
        const QByteArray stored = settingsBytes(settingsDir());
        QVERIFY(stored.contains("10.0.0.2"));
        QVERIFY(!stored.contains(pw.toUtf8()));
        QVERIFY(!stored.contains("Tr3s"));
        QCOMPARE(m_secrets->values.value("CarnetPartage/f6abc@10.0.0.2:5433/club"), pw);

        // The next time: every value back, the password from the keychain.
        {
            // A new dialog restores every field from the settings. TLS index 1 comes back as
            // sslMode "require", and the password comes from the keychain.
            TSharedForm f(TSharedForm::Purpose::Open);
            const ConnectionParams p = f.params();
            QCOMPARE(p.host, QString("10.0.0.2"));
            QCOMPARE(p.port, 5433);
            QCOMPARE(p.database, QString("club"));
            QCOMPARE(p.user, QString("f6abc"));
            QCOMPARE(p.sslMode, QString("require"));
            QCOMPARE(p.password, pw);
            // Unticked: the keychain forgets it.
            f.findChild<QCheckBox *>("RememberBox")->setChecked(false);
            f.accept();
            f.storePassword();
        }
        QCOMPARE(m_secrets->values.value("CarnetPartage/f6abc@10.0.0.2:5433/club"), QString());
        // The unticked box is itself remembered, and with it no password is filled in.
        TSharedForm f(TSharedForm::Purpose::Open);
        QVERIFY(!f.findChild<QCheckBox *>("RememberBox")->isChecked());
        QCOMPARE(f.password(), QString());
    }

    // Without a keychain: told when asked to remember, silent when only forgetting.
    void keychainMissing_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::newRow("remember") << true;
        QTest::newRow("forget") << false;
    }
    // failWith makes every keychain call fail with that text. When remembering, the message shown
    // ends with the failure text after " : ". When forgetting, nothing is shown.
    void keychainMissing()
    {
        QFETCH(bool, remember);
        m_secrets->failWith = "pas de trousseau";
        TSharedForm f(TSharedForm::Purpose::Open);
        Typed t{"srv", "club", "f6abc", "pw"};
        t.remember = remember;
        type(&f, t);
        f.accept();
        f.storePassword();
        if (remember) {
            QVERIFY(m_ui->last());
            QCOMPARE(m_ui->last()->text, QString("Le mot de passe du carnet partagé n'a pas pu être enregistré "
                                                 "dans le trousseau du système : pas de trousseau"));
        } else {
            QVERIFY(m_ui->shown.isEmpty());
        }
    }

    void missingValuesAreRefused_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("message");
        QTest::newRow("server") << " " << "club" << "f6abc" << "Indiquez le nom ou l'adresse du serveur.";
        QTest::newRow("base") << "srv" << "" << "f6abc" << "Indiquez le nom de la base du carnet partagé.";
        QTest::newRow("user") << "srv" << "club" << "" << "Indiquez le nom d'utilisateur.";
    }
    // A host of one space counts as missing because values are trimmed. The refused accept leaves
    // the dialog open and writes nothing containing "Partage" to the settings.
    void missingValuesAreRefused()
    {
        QFETCH(QString, host);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, message);
        TSharedForm f(TSharedForm::Purpose::Publish);
        type(&f, Typed{host, database, user, "pw"});
        f.accept();
        QVERIFY(f.result() != QDialog::Accepted);
        QCOMPARE(m_ui->last()->text, message);
        QVERIFY(!settingsBytes(settingsDir()).contains("Partage"));
    }

    // A server that takes the connection and never answers: the login waits
    // its time-out on a worker thread, the window's timers keep running.
    void loginWaitsWithTheWindowAlive()
    {
        // It accepts TCP connections but never speaks the PostgreSQL protocol, so the login can
        // only end by its time-out.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        ConnectionParams p;
        p.host = "127.0.0.1";
        p.port = silent.serverPort();
        p.database = "club";
        p.user = "f6abc";
        p.password = "x";
        p.connectTimeoutSeconds = 2;
        // At 50 ms a tick, the 2 s time-out gives about 40 ticks. Requiring at least 10 shows the
        // event loop kept running while trySharedLogin waited.
        int ticks = 0;
        QTimer clock;
        clock.setInterval(50);
        connect(&clock, &QTimer::timeout, this, [&] { ++ticks; });
        clock.start();
        const QString why = trySharedLogin(p);
        QVERIFY2(why.contains("Impossible de se connecter"), qPrintable(why));
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    }

    void publishOpenAppendAndCopyThroughTheCommands()
    {
        needServer();
        const ConnectionParams p = m_pg.params(freshBase());
        TMAIN m;
        openFile(m);
        // With a file open, only Publish is on; opening a shared logbook or making a local copy
        // needs no file, or a shared logbook, respectively.
        QVERIFY(m.action("ActionPublish")->isEnabled());
        QVERIFY(!m.action("ActionOpenShared")->isEnabled());
        QVERIFY(!m.action("ActionLocalCopy")->isEnabled());

        // Publish, then work in it at once.
        answerForm(typedFor(p));
        // Queued after the dialog answer, this Yes answers the question the publish command asks
        // once the form is confirmed.
        m_ui->answer(QMessageBox::Yes);
        m.action("ActionPublish")->trigger();
        QVERIFY2(SharedLogbookOpen(), qPrintable(m_ui->texts().join(" | ")));
        QCOMPARE(m_pg.sql("SELECT count(*) FROM qso", p.database), QString("3"));
        QVERIFY(m.fileOpen());
        // A shared logbook has no file path, so CurrentPath is empty though a logbook is open.
        QVERIFY(State().CurrentPath.isEmpty());
        // What is kept per logbook (LoTW, eQSL) is keyed by the server and base, never the password.
        QCOMPARE(OpenLogbookIdentity(), SharedLogbookIdentity(p.user, p.host, p.port, p.database));
        QVERIFY(!OpenLogbookIdentity().contains(QStringLiteral(":") + p.password + QStringLiteral("@")));
        const QString caption = "Carnet partagé " + p.database + " sur " + p.host;
        QCOMPARE(m.windowTitle(), "TRAFILOG v9.6a - QX0AA - " + caption);
        QCOMPARE(m.statusText(1), caption);
        QCOMPARE(m.statusText(2), QString("3 Contacts"));
        QCOMPARE(GridOf(m)->windowTitle(), caption);
        QCOMPARE(m_secrets->values.value(sharedLogPasswordKey(p)), p.password);

        // The commands of a shared logbook.
        for (const char *on : {"ActionLocalCopy", "ActionClose", "ActionSaisie", "ActionImporte"})
            QVERIFY2(m.action(on)->isEnabled(), on);
        for (const char *off : {"ActionPublish", "ActionOpenShared", "ActionOpen", "ActionSaveAs", "ActionSave"})
            QVERIFY2(!m.action(off)->isEnabled(), off);

        // A QSO logged here is on the server; nothing is left to save.
        fixtures::Qso q{QStringLiteral("VK9XX")};
        // The fixture's values are padded with null entries from QsoField::Count up to Count97, so
        // the appended record has every field the table expects.
        table().AppendRecord(fixtures::values(q) + QVariantList(QsoField::Count97 - QsoField::Count));
        // The status bar's QSO count is updated through this message, as the command path would.
        SendToMain(MainCode::RecordCount, table().RecordCount());
        // The column name comes from qsoColumns() so the SQL follows the schema's naming for the
        // call sign field.
        const QString call = qsoColumns()[QsoField::Indicatif];
        QCOMPARE(m_pg.sql("SELECT count(*) FROM qso WHERE " + call + " = 'VK9XX'", p.database), QString("1"));
        QVERIFY(!TDM::instance()->LogbookModified());
        QVERIFY(!m.action("ActionSave")->isEnabled());

        // Re-sorting would renumber every QSO behind the other positions' backs.
        const QString numbersBefore = m_pg.sql("SELECT string_agg(nmrqso::text, ',' ORDER BY nmrqso) FROM qso",
                                               p.database);
        // Clicking a column title asks for a re-sort that takes effect when the browser closes.
        // That re-sort is refused, the index stays by number, and the server's numbers are
        // unchanged.
        GridOf(m)->TitleClick(1);
        SendToMain(MainCode::CloseBrowser);
        QCOMPARE(m_ui->last()->text, QString("Les numéros des QSO d'un carnet partagé sont donnés par le serveur : "
                                             "ce carnet ne peut pas être reclassé.\r\nReclassement abandonné"));
        QCOMPARE(table().IndexName(), QString::fromUtf16(kByNumero));
        QCOMPARE(m_pg.sql("SELECT string_agg(nmrqso::text, ',' ORDER BY nmrqso) FROM qso", p.database),
                 numbersBefore);

        // Back to a file.
        const QString copy = m_tmp.filePath("copie club.tfb");
        m_ui->answerFile(copy);
        m.action("ActionLocalCopy")->trigger();
        TraficTable local;
        local.LoadFromFile(copy);
        // The copy holds the 3 published QSOs plus VK9XX.
        QCOMPARE(local.RecordCount(), 4);

        // Closing lets go of the server: every QSO stays there.
        m_ui->answer(QMessageBox::Yes);
        m.action("ActionClose")->trigger();
        QVERIFY(!SharedLogbookOpen());
        QVERIFY(!m.fileOpen());
        QVERIFY(m.action("ActionOpenShared")->isEnabled());
        QCOMPARE(OpenLogbookIdentity(), QString());
        QCOMPARE(m.windowTitle(), QString("TRAFILOG v9.6a - QX0AA"));
        QCOMPARE(m_pg.sql("SELECT count(*) FROM qso", p.database), QString("4"));
        QVERIFY(!settingsBytes(settingsDir()).contains(p.password.toUtf8()));
        // Nothing of the shared logbook went to the recent files.
        QVERIFY(!settingsBytes(settingsDir()).contains(p.database.toUtf8() + ".tfb"));
    }

    // Each refusal through the command: its French message, nothing open,
    // no password kept.
    void openRefusals_data()
    {
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "password" << "mot de passe";
        QTest::newRow("no shared logbook in the base") << "empty" << "ne contient pas de carnet partagé";
        QTest::newRow("newer schema") << "newer" << "version plus récente de TRAFILOG";
        QTest::newRow("server unreachable") << "unreachable" << "Impossible de se connecter";
    }
    // Every case but "empty" publishes W.tfb first. "newer" raises schema_version to 99, and the
    // empty result means the UPDATE returned no rows. "unreachable" points at port 1 on localhost.
    // In every case the window must stay with nothing open and no password stored.
    void openRefusals()
    {
        QFETCH(QString, why);
        QFETCH(QString, message);
        needServer();
        ConnectionParams p = m_pg.params(freshBase());
        if (why != "empty") {
            TraficTable t;
            t.LoadFromFile(m_tmp.filePath("W.tfb"));
            SharedLogbook::publish(p, t);
        }
        if (why == "password")
            p.password = "faux";
        else if (why == "newer")
            QCOMPARE(m_pg.sql("UPDATE schema_version SET version = 99", p.database), QString());
        else if (why == "unreachable") {
            p.host = "127.0.0.1";
            p.port = 1;
        }
        TMAIN m;
        m.FichierOuvert(false);
        answerForm(typedFor(p));
        m.action("ActionOpenShared")->trigger();
        QVERIFY(!SharedLogbookOpen());
        QVERIFY(!m.fileOpen());
        QVERIFY(!table().Active());
        QVERIFY(m.action("ActionOpenShared")->isEnabled());
        QCOMPARE(m_ui->last()->title, QString("Attention !"));
        QVERIFY2(m_ui->last()->text.contains(message), qPrintable(m_ui->last()->text));
        QVERIFY(m_secrets->values.isEmpty());
    }

    void openWithAPasswordOfSpacesAndQuotes()
    {
        needServer();
        const ConnectionParams p = m_pg.params(freshBase());
        {
            TraficTable t;
            t.LoadFromFile(m_tmp.filePath("W.tfb"));
            SharedLogbook::publish(p, t);
        }
        // A second position whose password would break a connection string.
        const QString pw = " a b'c\"d\\ e=f host=x ";
        QString literal = pw;
        // Single quotes are doubled for the SQL literal; the role name is double-quoted because it
        // contains a space.
        literal.replace("'", "''");
        QCOMPARE(m_pg.sql("CREATE ROLE \"poste deux\" LOGIN SUPERUSER PASSWORD '" + literal + "'"), QString());

        TMAIN m;
        m.FichierOuvert(false);
        Typed t = typedFor(p);
        t.user = "poste deux";
        t.password = pw;
        answerForm(t);
        m.action("ActionOpenShared")->trigger();
        QVERIFY2(SharedLogbookOpen(), qPrintable(m_ui->texts().join(" | ")));
        QCOMPARE(table().RecordCount(), 3);
        // The password reaches the core exactly as typed and is stored under the key built from
        // the opened logbook's params.
        QCOMPARE(CurrentSharedLogbook()->params().password, pw);
        QCOMPARE(m_secrets->values.value(sharedLogPasswordKey(CurrentSharedLogbook()->params())), pw);

        // Publishing is for a file; the exit closes the shared logbook.
        QVERIFY(!m.action("ActionPublish")->isEnabled());
        // Answers the quit question; closing the window must return true and detach the shared
        // logbook.
        m_ui->answer(QMessageBox::Yes); // quit
        QVERIFY(m.close());
        QVERIFY(!SharedLogbookOpen());
    }

    // What the sync tells reaches the operator: another position's change
    // to the same QSO, the server lost with a QSO waiting, then sent once.
    void conflictAndOfflineQueueInTheWindow()
    {
        needServer();
        const ConnectionParams p = m_pg.params(freshBase());
        {
            TraficTable t;
            t.LoadFromFile(m_tmp.filePath("W.tfb"));
            SharedLogbook::publish(p, t);
        }
        TMAIN m;
        m.FichierOuvert(false);
        answerForm(typedFor(p));
        m.action("ActionOpenShared")->trigger();
        QVERIFY(SharedLogbookOpen());
        // The first QSO's server-given number, used by both positions to find the same record.
        const qint64 number = table().Data().intValue(table().RowAt(0), QsoField::NmrQso);

        // Another position changes the first QSO just before this one does.
        TraficTable other;
        // A second position with its own queue file, so its offline queue never mixes with the
        // window's in the data folder.
        SharedLogbook second;
        second.setQueuePath(m_tmp.filePath("second.queue"));
        second.open(p, other);
        QVERIFY(other.GoToRow(other.LookupFirst(kByNumero, {number})));
        other.Edit();
        other.Fields(QsoField::Manager).SetAsString(u"F5OTH");
        other.Post();
        // This position edits the same QSO after the other one posted. The sync reports a
        // conflict, and the other position's value, F5OTH, is what stays here.
        QVERIFY(table().GoToRow(table().LookupFirst(kByNumero, {number})));
        table().Edit();
        table().Fields(QsoField::Manager).SetAsString(u"F5ICI");
        table().Post();
        QTRY_VERIFY(m_ui->last() && m_ui->last()->text.contains("modifié sur un autre poste"));
        QCOMPARE(m_ui->last()->title, QString("Attention !"));
        QCOMPARE(table().Data().asString(table().LookupFirst(kByNumero, {number}), QsoField::Manager),
                 QString("F5OTH"));
        // Its new QSO shows here, and in the count of the status bar.
        other.AppendRecord(fixtures::values({QStringLiteral("JA1ZZZ")})
                           + QVariantList(QsoField::Count97 - QsoField::Count));
        QTRY_COMPARE(table().RecordCount(), 4);
        QTRY_COMPARE(m.statusText(2), QString("4 Contacts"));
        second.close();

        // The server goes away: the QSO waits, the status bar says so.
        m_pg.stop();
        fixtures::Qso q{QStringLiteral("ZL1AAA")};
        table().AppendRecord(fixtures::values(q) + QVariantList(QsoField::Count97 - QsoField::Count));
        QCOMPARE(m.statusText(1), "Carnet partagé " + p.displayName() + " : hors ligne, 1 QSO en attente");
        QVERIFY(!TDM::instance()->LogbookModified());
        m_ui->answer(QMessageBox::Yes);
        m.action("ActionClose")->trigger();
        QVERIFY(!SharedLogbookOpen());
        QVERIFY(m_ui->last()->text.startsWith("1 QSO du carnet partagé " + p.displayName()
                                              + " n'a pas encore été envoyé au serveur."));

        // Back with the server: the QSO arrives, once.
        QVERIFY(m_pg.start());
        answerForm(typedFor(p));
        m.action("ActionOpenShared")->trigger();
        QVERIFY(SharedLogbookOpen());
        QTRY_COMPARE(CurrentSharedLogbook()->pendingCount(), 0);
        QCOMPARE(m.statusText(1), "Carnet partagé " + p.displayName());
        const QString call = qsoColumns()[QsoField::Indicatif];
        QCOMPARE(m_pg.sql("SELECT count(*) FROM qso WHERE " + call + " = 'ZL1AAA'", p.database), QString("1"));
        QCOMPARE(table().RecordCount(), 5);
    }

    // The base already holds a shared logbook, so publishing W.tfb into it is refused. The file
    // stays open with its path and 3 records, and no password is kept.
    void publishRefusedKeepsTheFileOpen()
    {
        needServer();
        const ConnectionParams p = m_pg.params(freshBase());
        {
            TraficTable t;
            t.LoadFromFile(m_tmp.filePath("W.tfb"));
            SharedLogbook::publish(p, t);
        }
        TMAIN m;
        openFile(m);
        answerForm(typedFor(p));
        m.action("ActionPublish")->trigger();
        QVERIFY(!SharedLogbookOpen());
        QVERIFY2(m_ui->last()->text.contains("contient déjà un carnet partagé"), qPrintable(m_ui->last()->text));
        QCOMPARE(State().CurrentPath, m_tmp.filePath("W.tfb"));
        QCOMPARE(table().RecordCount(), 3);
        QVERIFY(m_secrets->values.isEmpty());
    }
};

QTEST_MAIN(TestSharedLogCommands)
#include "test_sharedlogcommands.moc"
