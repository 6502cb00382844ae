// The upload commands as the menu runs them, on the open logbook: a stand-in
// tqsl, small eQSL and Club Log servers on 127.0.0.1, passwords in a memory
// keychain, every message through the scripted interaction layer. Also Club
// Log's real-time upload of each QSO logged.
#include "services/qslcommands.h"

#include "common/adiffield.h"
#include "common/apptestutil.h"
#include "common/httpserver.h"
#include "common/logfixtures.h"
#include "common/testshell.h"
#include "logbook/qsologged.h"
#include "logbook/qsorecord.h"
#include "online/secretstore.h"
#include "services/clublog.h"
#include "services/serviceprogressform.h"
#include "services/servicesettings.h"

#include <QApplication>
#include <QPushButton>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace trafi;
using trafi::testing::adifField;
using trafi::testing::HttpServer;

namespace {

// Wraps a body in a minimal HTML document served as text/html. The eQSL handlers use it for the
// inbox link page and for the error page, and the command under test tells these apart by their
// text.
QByteArray page(const QByteArray &body)
{
    return HttpServer::ok("<HTML><BODY>\r\n" + body + "\r\n</BODY></HTML>", "text/html");
}

// Writes an executable shell script named tqsl in dir. It prints "Signing", runs the optional wait
// lines, writes "Final Status: Code(n)" on stderr and exits with n. For example, code 11 gives
// "Final Status: Code(11)" and exit status 11. The wait bytes are pasted in as whole script lines,
// so they must end with a newline; "exec sleep 30\n" replaces the shell, and the script then stays
// running for 30 s without printing a final status.
QString standIn(const QString &dir, int code, const QByteArray &wait = {})
{
    const QString path = dir + QStringLiteral("/tqsl");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\necho 'Signing'\n" + wait + "echo 'Final Status: Code(" + QByteArray::number(code)
            + ")' >&2\nexit " + QByteArray::number(code) + "\n");
    f.close();
    // Without the owner execute bit the script could not be started as a program.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

} // namespace

class TestQslCommands : public QObject {
    Q_OBJECT
private slots:
    // The queue file lives in m_dir, which lasts as long as the test object, so every test shares
    // this one path. Qt Test runs private slots in declaration order, which makes
    // clublogQueueLeftByTheLastRun the first test to reach the queue.
    void initTestCase()
    {
        SetClubLogQueueFile(m_dir.filePath(QStringLiteral("clublog-attente.txt")));
        RegisterQslUploadCommands();
    }
    void init();
    void cleanup();
    // First: the real-time queue is made once a run, at its first use.
    void clublogQueueLeftByTheLastRun();
    // Each _data slot supplies the rows for the slot of the same name that follows it.
    void lotwUpload_data();
    void lotwUpload();
    void eqslDownload();
    void eqslMissingPassword();
    void clublogWholeLog();
    void clublogRealtime();
    void oldLogbookNotConverted();
    void cancelSaysSoAndChangesNothing_data();
    void cancelSaysSoAndChangesNothing();

private:
    void configure(const std::function<void(ServiceSettings &)> &change);
    bool waitForMessage(int count = 1);
    // Returns an empty string when nothing has been shown yet, so a contains() check fails cleanly
    // instead of reading past an empty list.
    QString lastText() const { return m_ui->shown.isEmpty() ? QString() : m_ui->shown.last().text; }

    // Collects every message the commands show, with its text and icon; tests read shown and call
    // clear() between commands so that counts start again from zero.
    ScriptedInteraction *m_ui = nullptr;
    // Installed with SetSecrets in init and withdrawn in cleanup; tests take, insert or remove
    // keys on it to act as the configuration page.
    MemorySecretStore *m_secrets = nullptr;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TestShell> m_shell;
    // Created in init and deleted in cleanup; requests lists what it received, and handler decides
    // each answer.
    HttpServer *m_server = nullptr;
    QTemporaryDir m_dir;
};

// Gives each test a fresh scripted UI and a keychain holding the eQSL password, the Club Log
// password and the API key. It also opens a new logbook with F6ABC 20m SSB at 10:00 and G4AAA 15m
// FT8 at 12:00 on 01/11/2026, creates a shell and a server, and writes the base settings.
void TestQslCommands::init()
{
    m_ui = testing::startAppTest();
    m_secrets = new MemorySecretStore;
    SetSecrets(m_secrets);
    m_secrets->values.insert(ServiceSecretKey(ServiceSecret::EqslPassword), QStringLiteral("eqsl-pw"));
    m_secrets->values.insert(ServiceSecretKey(ServiceSecret::ClublogPassword), QStringLiteral("cl-pw"));
    m_secrets->values.insert(ServiceSecretKey(ServiceSecret::ClublogApiKey), QStringLiteral("KEY"));
    m_dm = std::make_unique<TDM>();
    m_dm->NewLogbook();
    m_dm->Table()->AppendRecord(fixtures::values({QStringLiteral("F6ABC"), QStringLiteral("01/11/2026"),
                                                 QStringLiteral("10:00"), QStringLiteral("20m"), QStringLiteral("SSB")}));
    m_dm->Table()->AppendRecord(fixtures::values({QStringLiteral("G4AAA"), QStringLiteral("01/11/2026"),
                                                 QStringLiteral("12:00"), QStringLiteral("15m"), QStringLiteral("FT8")}));
    m_shell = std::make_unique<TestShell>();
    m_server = new HttpServer;
    // Must come after m_server is created, because the service URLs in the settings are built from
    // it.
    configure([](ServiceSettings &) {});
}

// Clears the secret store and UI globals so that no pointer to this test's objects outlives it.
void TestQslCommands::cleanup()
{
    m_shell.reset();
    m_dm.reset();
    delete m_server;
    SetSecrets(nullptr);
    SetUI(nullptr);
}

// Builds settings from scratch on every call, so an earlier change never carries over. The eQSL
// and Club Log URLs point at m_server and the timeout is 2000 ms; change may override any field
// before WriteServiceSettings stores the result.
void TestQslCommands::configure(const std::function<void(ServiceSettings &)> &change)
{
    ServiceSettings s;
    s.eqslUrl = m_server->url(QStringLiteral("/qslcard/"));
    s.clublogUrl = m_server->url(QStringLiteral("/"));
    s.eqslUser = QStringLiteral("F5XYZ");
    s.clublogEmail = QStringLiteral("f5xyz@example.org");
    s.clublogCall = QStringLiteral("F5XYZ");
    s.timeoutMs = 2000;
    change(s);
    WriteServiceSettings(s);
}

// Spins the event loop for up to 8 s until at least count messages have been shown since the last
// clear(); returns false on timeout.
bool TestQslCommands::waitForMessage(int count)
{
    return QTest::qWaitFor([&] { return m_ui->shown.size() >= count; }, 8000);
}

// QSOs left waiting by the last run go at start once the account is
// complete, in order, and the queue file goes with them.
void TestQslCommands::clublogQueueLeftByTheLastRun()
{
    // The file path set in initTestCase.
    const QString file = ClubLogQueueFile();
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Two entries as a previous run would leave them on disk, each an ADIF record paired with
        // its label.
        f.write(ClubLogQueueBytes({{QByteArray("<CALL:5>F6ABC <EOR>"), QStringLiteral("F6ABC 20m SSB")},
                                   {QByteArray("<CALL:5>G4AAA <EOR>"), QStringLiteral("G4AAA 15m FT8")}}));
    }
    m_server->handler = [](const HttpServer::Request &) { return HttpServer::ok("OK"); };
    // Taking the API key leaves the Club Log account incomplete. Resuming must then hold both
    // QSOs, report them in the status bar and send no request.
    const QString key = m_secrets->values.take(ServiceSecretKey(ServiceSecret::ClublogApiKey));
    m_shell->runCommand(QStringLiteral("ResumeClubLogQueue"));
    QTRY_COMPARE(m_shell->statusText(0), QStringLiteral("2 QSO attendent l'envoi à Club Log : complétez le compte "
                                                        "Club Log dans la configuration, page « Services en ligne »."));
    QCOMPARE(m_server->requests.size(), 0);

    // The configuration page stores the API key.
    m_secrets->values.insert(ServiceSecretKey(ServiceSecret::ClublogApiKey), key);
    // The settings notification is what makes the held queue try again. Both go in file order, and
    // the file is removed once the queue is empty.
    NotifyServiceSettingsChanged();
    QTRY_COMPARE(m_server->requests.size(), 2);
    QVERIFY(m_server->requests.at(0).body.contains("F6ABC"));
    QVERIFY(m_server->requests.at(1).body.contains("G4AAA"));
    QTRY_VERIFY(!QFile::exists(file));
    // The whole exchange reports through the status bar only; no message box is shown.
    QCOMPARE(m_ui->shown.size(), 0);
}

void TestQslCommands::lotwUpload_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QString>("says");
    QTest::newRow("success") << 0 << true << QStringLiteral("Les 2 QSO ont été signés et envoyés à LoTW.");
    QTest::newRow("no connection") << 11 << false << QStringLiteral("pas de connexion Internet");
    QTest::newRow("tqsl missing") << -1 << false << QStringLiteral("Installez TrustedQSL");
}

void TestQslCommands::lotwUpload()
{
    QFETCH(int, code);
    QFETCH(bool, marked);
    QFETCH(QString, says);
    // For the negative code the path points into absent/, a directory that is never created.
    const QString tqsl = code < 0 ? m_dir.filePath(QStringLiteral("absent/tqsl")) : standIn(m_dir.path(), code);
    configure([&](ServiceSettings &s) { s.tqslPath = tqsl; });
    m_shell->runCommand(QStringLiteral("LotwUploadClick"));
    // The question, then the outcome.
    QVERIFY(waitForMessage(2));
    QVERIFY(m_ui->shown.first().text.contains(QStringLiteral("envoyer à LoTW 2 QSO")));
    QVERIFY2(lastText().contains(says), qPrintable(lastText()));
    // Success shows an Information icon and each failing row a Warning.
    QCOMPARE(m_ui->shown.last().icon, marked ? MsgIcon::Information : MsgIcon::Warning);
    const QString sent = marked ? QStringLiteral("Y") : QString();
    // LotwEnv reads "Y" once sent and stays empty when the upload fails.
    QCOMPARE(m_dm->Table()->Record(0).AsString(QsoField::LotwEnv), sent);
    QCOMPARE(m_dm->Table()->Record(1).AsString(QsoField::LotwEnv), sent);
    QCOMPARE(m_dm->LogbookModified(), true); // the two QSOs added
    // Sent QSOs are not offered again.
    if (marked) {
        // After clearing, a second run finds nothing left to send and shows a single message, with
        // no question first.
        m_ui->clear();
        m_shell->runCommand(QStringLiteral("LotwUploadClick"));
        QVERIFY(waitForMessage(1));
        QCOMPARE(lastText(), QStringLiteral("Tous les QSO du carnet ont déjà été envoyés à LoTW."));
    }
}

void TestQslCommands::eqslDownload()
{
    // The inbox holds one card, for F6ABC at 10:05, five minutes from the logged 10:00, which the
    // test expects to match record 0; G4AAA gets no card.
    const QByteArray file = "eQSL.cc\r\n<EOH>\r\n" + adifField("CALL", "F6ABC") + adifField("QSO_DATE", "20261101")
        + adifField("TIME_ON", "1005") + adifField("BAND", "20M") + adifField("MODE", "SSB") + "<EOR>\r\n";
    // The .cfm page links to the file only when the password is eqsl-pw and otherwise answers with
    // eQSL's error page; any other path gets the ADIF file.
    m_server->handler = [&](const HttpServer::Request &r) {
        if (r.path.endsWith(u".cfm"))
            return r.query.queryItemValue(QStringLiteral("Password")) == u"eqsl-pw"
                ? page("<A HREF=\"../downloadedfiles/in.adi\">.ADI file</A>")
                : page("Error: No such Username/Password found");
        return HttpServer::ok(file);
    };
    State().CurrentPath = m_dir.filePath(QStringLiteral("carnet.tfb"));
    // Taken a minute early because RcvdSince is written as yyyyMMddHHmm and drops the seconds, so
    // a value rounded down to the minute still passes.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
    m_shell->runCommand(QStringLiteral("EqslDownloadClick"));
    QVERIFY(waitForMessage());
    QVERIFY2(lastText().contains(QStringLiteral("1 eQSL reçue(s), 1 rapprochée(s)")), qPrintable(lastText()));
    // The first download sends no RcvdSince, so the whole inbox is requested.
    QVERIFY(!m_server->requests.first().query.hasQueryItem(QStringLiteral("RcvdSince")));
    QVERIFY(m_dm->Table()->Record(0).AsBoolean(QsoField::eQSL));
    QVERIFY(!m_dm->Table()->Record(1).AsBoolean(QsoField::eQSL));

    // A wrong password: said, nothing else changes.
    m_secrets->values.insert(ServiceSecretKey(ServiceSecret::EqslPassword), QStringLiteral("wrong"));
    m_ui->clear();
    m_shell->runCommand(QStringLiteral("EqslDownloadClick"));
    QVERIFY(waitForMessage());
    QVERIFY(lastText().contains(QStringLiteral("eQSL a refusé l'identification")));
    // Every card found its QSO: the next download asks only for what came since.
    const QDateTime since = QDateTime::fromString(
        m_server->requests.last().query.queryItemValue(QStringLiteral("RcvdSince")), QStringLiteral("yyyyMMddHHmm"));
    // The last request, made after the first download matched every card, carries RcvdSince.
    // Parsed back, it must be valid and no earlier than before.
    QVERIFY(since.isValid());
    // The parsed value carries no time zone, so it is rebuilt as UTC before being compared with
    // the UTC value before.
    QVERIFY(QDateTime(since.date(), since.time(), Qt::UTC) >= before);
    // A refused login is a Warning, and record 1 still carries no eQSL mark.
    QCOMPARE(m_ui->shown.last().icon, MsgIcon::Warning);
    QVERIFY(!m_dm->Table()->Record(1).AsBoolean(QsoField::eQSL));
}

void TestQslCommands::eqslMissingPassword()
{
    // With no eQSL password the upload stops before any request is made, and the message points to
    // the configuration page.
    m_secrets->values.remove(ServiceSecretKey(ServiceSecret::EqslPassword));
    m_shell->runCommand(QStringLiteral("EqslUploadClick"));
    QVERIFY(waitForMessage());
    QVERIFY(lastText().contains(QStringLiteral("le mot de passe eQSL manque")));
    QVERIFY(lastText().contains(QStringLiteral("« Services en ligne »")));
    QCOMPARE(m_server->requests.size(), 0);
}

void TestQslCommands::clublogWholeLog()
{
    // The confirmation question names the QSO count and the Club Log callsign from the settings; a
    // single request then carries the whole logbook as ADIF.
    m_server->handler = [](const HttpServer::Request &) { return HttpServer::ok("Upload successful"); };
    m_shell->runCommand(QStringLiteral("ClubLogUploadClick"));
    QVERIFY(waitForMessage(2));
    QVERIFY(m_ui->shown.first().text.contains(QStringLiteral("Envoyer les 2 QSO du carnet à Club Log (indicatif F5XYZ)")));
    QCOMPARE(lastText(), QStringLiteral("Le carnet (2 QSO) a été envoyé à Club Log, qui le traitera dans quelques minutes."));
    QCOMPARE(m_server->requests.size(), 1);
    QVERIFY(m_server->requests.first().body.contains("<CALL:5>F6ABC"));
}

void TestQslCommands::clublogRealtime()
{
    // Captured by reference, so the test can switch the server from 403 to 200 partway through.
    int status = 403;
    m_server->handler = [&](const HttpServer::Request &) {
        return status == 200 ? HttpServer::ok("OK") : HttpServer::status(status, "Forbidden");
    };
    const TableData &d = m_dm->Table()->Data();
    // Switched off: nothing goes.
    NotifyQsoLogged(d, 0);
    // Gives any request time to arrive before the count is checked.
    QTest::qWait(100);
    QCOMPARE(m_server->requests.size(), 0);

    // Switched on with no API key: said once, nothing goes, both wait.
    configure([](ServiceSettings &s) { s.clublogRealtime = true; });
    const QString key = m_secrets->values.take(ServiceSecretKey(ServiceSecret::ClublogApiKey));
    NotifyQsoLogged(d, 0);
    NotifyQsoLogged(d, 1);
    QVERIFY(waitForMessage());
    QTest::qWait(100);
    // One more wait, and still a single message: the incomplete-account notice is shown once for
    // the two QSOs.
    QCOMPARE(m_ui->shown.size(), 1);
    QVERIFY(lastText().contains(QStringLiteral("le compte est incomplet")));
    QCOMPARE(m_server->requests.size(), 0);
    {
        // Held on disk, so a quit now loses neither.
        QFile f(ClubLogQueueFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QList<ClubLogQueued> held;
        // ReadClubLogQueue parses the file's bytes into entries and returns false if they cannot
        // be read.
        QVERIFY(ReadClubLogQueue(f.readAll(), &held));
        QCOMPARE(held.size(), 2);
    }
    // With the key back, the next QSO reaches the server, which answers 403; the command reports
    // this as suspended until the settings change.
    m_ui->clear();
    m_secrets->values.insert(ServiceSecretKey(ServiceSecret::ClublogApiKey), key);

    // Logging record 0 again puts a third entry behind the two held ones, and its request is the
    // one refused.
    NotifyQsoLogged(d, 0);
    QVERIFY(waitForMessage());
    QVERIFY(lastText().contains(QStringLiteral("suspendus jusqu'à ce que ces réglages changent")));
    // The next QSO waits; once the password is corrected everything goes:
    // the two held ones first, then the three logged since.
    NotifyQsoLogged(d, 1);
    QTest::qWait(100);
    // Still one request: while suspended, the newly logged QSO only waits.
    QCOMPARE(m_server->requests.size(), 1);
    status = 200;
    // No settings notification is sent here; the sending follows the next NotifyQsoLogged.
    m_secrets->values.insert(ServiceSecretKey(ServiceSecret::ClublogPassword), QStringLiteral("corrected"));
    NotifyQsoLogged(d, 1);
    // Six requests: the refused one, then five QSOs, which are the two held, the refused third and
    // the two later copies of record 1.
    QTRY_COMPARE(m_server->requests.size(), 6);
    // Successful sends show no message, so the refusal notice remains the only one.
    QCOMPARE(m_ui->shown.size(), 1);
}

// A 9.6a logbook the operator does not convert: nothing is sent (there is
// nowhere to keep the mark), but eQSL cards still set the 9.6a eQSL flag.
void TestQslCommands::oldLogbookNotConverted()
{
    // An asker that answers false stands for the operator declining conversion; it is reset to
    // nullptr at the end of the test.
    TDM::setUpgradeAsker([] { return false; });
    // Builds a logbook in the 9.6a layout, then appends the F6ABC QSO.
    m_dm->Table()->CreateLogbook(true, LogbookLayout::V96a);
    m_dm->Table()->AppendRecord(fixtures::values({QStringLiteral("F6ABC"), QStringLiteral("01/11/2026"),
                                                 QStringLiteral("10:00"), QStringLiteral("20m"), QStringLiteral("SSB")}));
    const QString tqsl = standIn(m_dir.path(), 0);
    configure([&](ServiceSettings &s) { s.tqslPath = tqsl; });
    // Both upload commands must refuse with the 9.7-format message; the request count after the
    // loop also shows that eQSL received nothing.
    for (const char *command : {"LotwUploadClick", "EqslUploadClick"}) {
        m_ui->clear();
        m_shell->runCommand(QLatin1String(command));
        QVERIFY(waitForMessage());
        QVERIFY2(lastText().startsWith(QStringLiteral("Sans le format 9.7")), qPrintable(lastText()));
    }
    QCOMPARE(m_server->requests.size(), 0);

    // Any .cfm page answers with a relative link, and every other path with a card for F6ABC at
    // exactly the logged 10:00.
    m_server->handler = [](const HttpServer::Request &r) {
        return r.path.endsWith(u".cfm") ? page("<A HREF=\"in.adi\">x</A>")
                                        : HttpServer::ok("<EOH>" + adifField("CALL", "F6ABC")
                                                         + adifField("QSO_DATE", "20261101")
                                                         + adifField("TIME_ON", "1000") + adifField("BAND", "20M")
                                                         + adifField("MODE", "SSB") + "<EOR>");
    };
    m_ui->clear();
    m_shell->runCommand(QStringLiteral("EqslDownloadClick"));
    QVERIFY(waitForMessage());
    QVERIFY2(lastText().contains(QStringLiteral("1 QSO marqué(s)")), qPrintable(lastText()));
    QVERIFY(m_dm->Table()->Record(0).AsBoolean(QsoField::eQSL));
    QCOMPARE(m_dm->Table()->FieldCount(), int(QsoField::Count));
    TDM::setUpgradeAsker(nullptr);
}

// Each row names a command and a text its cancel message must contain. LoTW waits on a tqsl that
// sleeps; the others wait on a server that never answers.
void TestQslCommands::cancelSaysSoAndChangesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("says");
    QTest::newRow("LoTW, tqsl waiting") << QStringLiteral("LotwUploadClick") << QStringLiteral("Envoi à LoTW annulé");
    QTest::newRow("eQSL inbox, server silent") << QStringLiteral("EqslDownloadClick") << QStringLiteral("annulé");
    QTest::newRow("eQSL upload, server silent") << QStringLiteral("EqslUploadClick") << QStringLiteral("annulé");
    QTest::newRow("Club Log, server silent") << QStringLiteral("ClubLogUploadClick") << QStringLiteral("annulé");
}

void TestQslCommands::cancelSaysSoAndChangesNothing()
{
    QFETCH(QString, command);
    QFETCH(QString, says);
    m_server->handler = [](const HttpServer::Request &) { return QByteArray(); }; // never answers
    const QString tqsl = standIn(m_dir.path(), 0, "exec sleep 30\n");
    configure([&](ServiceSettings &s) {
        s.tqslPath = tqsl;
        s.timeoutMs = 30000;
    });
    m_shell->runCommand(command);
    TServiceProgressForm *form = nullptr;
    // Polls the top-level widgets for up to 5 s until a visible progress form appears.
    QVERIFY(QTest::qWaitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TServiceProgressForm *>(w); f && f->isVisible())
                form = f;
        return form != nullptr;
    }, 5000));
    QTest::qWait(200); // the exchange or tqsl under way
    // Counts the messages shown so far, such as the opening question, so the wait below looks for
    // the one the cancel adds.
    const int before = int(m_ui->shown.size());
    form->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
    QVERIFY(QTest::qWaitFor([&] { return m_ui->shown.size() > before; }, 5000));
    QVERIFY2(lastText().contains(says), qPrintable(lastText()));
    QCOMPARE(m_ui->shown.last().icon, MsgIcon::Warning);
    // Neither QSO may carry any LoTW or eQSL sent mark, or an eQSL received flag.
    for (int row = 0; row < 2; ++row) {
        const RecordRef r = m_dm->Table()->Record(row);
        QVERIFY(r.AsString(QsoField::LotwEnv).isEmpty());
        QVERIFY(r.AsString(QsoField::eQslEnv).isEmpty());
        QVERIFY(!r.AsBoolean(QsoField::eQSL));
    }
}

QTEST_MAIN(TestQslCommands)
#include "test_qslcommands.moc"
