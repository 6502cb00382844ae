// The update check against small HTTP servers on 127.0.0.1: first note, same
// note, changed note, missing note, a server that never answers; the files
// beside the program, the status texts, the command and the start-up timer.
#include "online/updatecheck.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/childwindows.h"
#include "ui/shellstate.h"
#include "ui/shellregistry.h"
#include "ui/webview.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace trafi;

namespace {

// Answers every request with the given status and body, or never answers.
class NoteServer : public QTcpServer {
public:
    // Raw bytes sent after the headers of each reply; Content-Length is taken from its size, so a
    // change between requests is picked up on the next answer.
    QByteArray body;
    int status = 200;
    bool silent = false;
    // Request targets in arrival order, recorded even when silent, so tests can count requests or
    // prove that none was made.
    QStringList paths;

    NoteServer()
    {
        // Port 0 lets the system choose a free port, which site() reads back through serverPort(),
        // so parallel runs do not collide.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray request = s->readAll();
                    // The request line reads "GET /fichiers/update.txt HTTP/1.1", so the second
                    // space-separated field is the path; value(1) gives an empty string if there
                    // is none.
                    paths << QString::fromLatin1(request.split(' ').value(1));
                    if (silent)
                        return;
                    // Only two reason phrases exist: any status other than 200, such as 404, is
                    // labelled "Not Found".
                    const QByteArray reason = status == 200 ? "OK" : "Not Found";
                    s->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
                             + "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // Connection: close together with the disconnect marks the end of the reply
                    // for the client, on top of Content-Length.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString site() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()); }
};

// Minimal shell for the update check: only the main widget, the timer, commands and panel-0 status
// texts do anything; every other member returns null or zero.
class NoteShell : public IShell {
public:
    NoteShell()
    {
        // Parented to the main widget and single-shot, so once it fires it is no longer active.
        timer = new QTimer(&main);
        timer->setObjectName(QStringLiteral("Timer"));
        timer->setSingleShot(true);
    }
    QWidget *mainWidget() override { return &main; }
    QMdiArea *mdiArea() override { return nullptr; }
    QAction *action(const QString &) const override { return nullptr; }
    QMenu *recentFilesMenu() const override { return nullptr; }
    QMenu *programsMenu() const override { return nullptr; }
    void FichierOuvert(bool) override {}
    quint16 openWindows() const override { return 0; }
    QWidget *childWindow(ChildWindow) const override { return nullptr; }
    QWidget *openChildWindow(ChildWindow, const WindowRequest &) override { return nullptr; }
    // Records the handler instead of running it, so the start-up timer test can see which command
    // the timer fired.
    void runCommand(const QString &handler) override { commands << handler; }
    void setStatusText(int panel, const QString &text) override
    {
        // Only panel 0 is kept, so statuses holds the main status texts in order, such as the
        // search message followed by "" when idle.
        if (panel == 0)
            statuses << text;
    }
    // Returns the last recorded text, or an empty string when none was recorded, because value(-1)
    // yields a default QString.
    QString statusText(int) const override { return statuses.value(statuses.size() - 1); }

    QWidget main;
    QTimer *timer;
    QStringList commands;
    QStringList statuses;
};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void splitNote_data();
    void splitNote();
    void md5();
    void noteAddress_data();
    void noteAddress();
    void firstSameAndChangedNotes();
    void missingNoteKeepsThePreviousOne();
    void noAddressSaysWhatToSet();
    void silentServerDoesNotHoldTheProgram();
    void commandWhenOffline();
    void startupTimerArmsTheCheck();

private:
    TUpdateCheck::Outcome run(NoteShell &shell, const QString &site, int timeoutMs = 5000);
    QString dir() const { return m_dir->path() + QLatin1Char('/'); }
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedInteraction *m_ui = nullptr;
};

// Runs before every test: a fresh temporary folder holds the settings and acts as the program
// folder, so update.txt and update.old start absent and each test sees only its own files.
void TestUpdateCheck::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    Settings::useFolder(m_dir->filePath("settings"));
    m_ui = new ScriptedInteraction;
    SetUI(m_ui);
    State().ProgramDir = dir();
    // Every test starts on line; the offline tests replace this check themselves.
    SetInternetCheck([] { return true; });
}

TUpdateCheck::Outcome TestUpdateCheck::run(NoteShell &shell, const QString &site, int timeoutMs)
{
    // The program folder is passed here too, so the check writes its notes into the temporary
    // folder.
    TUpdateCheck check(&shell, dir(), site);
    check.setTimeout(timeoutMs);
    QSignalSpy done(&check, &TUpdateCheck::finished);
    check.start();
    // Waits five seconds beyond the check's own timeout; if finished never comes, Outcome(-1)
    // makes the comparison fail with a readable value instead of reading an empty spy.
    if (!done.wait(timeoutMs + 5000))
        return TUpdateCheck::Outcome(-1);
    return done.first().first().value<TUpdateCheck::Outcome>();
}

void TestUpdateCheck::splitNote_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<QString>("content");
    // The first line break splits the note: the heading loses its "\r" and the content keeps its
    // own CR LF pairs.
    QTest::newRow("CR LF") << "Version 9.7\r\nLigne 1\r\nLigne 2" << "Version 9.7" << "Ligne 1\r\nLigne 2";
    // With no line break, the instruction is empty and the whole note is the content.
    QTest::newRow("no line feed") << "Tout sur une ligne" << "" << "Tout sur une ligne";
    QTest::newRow("line feed first") << "\nSuite" << "" << "Suite";
    // A trailing line break leaves a heading with empty content.
    QTest::newRow("heading only") << "Titre\n" << "Titre" << "";
    QTest::newRow("empty") << "" << "" << "";
}

void TestUpdateCheck::splitNote()
{
    QFETCH(QString, note);
    const UpdateNoteTexts t = SplitUpdateNote(note);
    QTEST(t.instruction, "instruction");
    QTEST(t.content, "content");
}

void TestUpdateCheck::md5()
{
    const QString empty = m_dir->filePath("empty"), abc = m_dir->filePath("abc");
    QFile(empty).open(QIODevice::WriteOnly);
    QFile f(abc);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    // Known digests of the empty file and of "abc"; the file is read as raw bytes.
    QCOMPARE(FileMd5Hex(empty), QByteArray("d41d8cd98f00b204e9800998ecf8427e"));
    QCOMPARE(FileMd5Hex(abc), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
    // A missing file gives an empty array, not the digest of an empty file.
    QCOMPARE(FileMd5Hex(m_dir->filePath("absent")), QByteArray());
}

void TestUpdateCheck::noteAddress_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("url");
    QTest::newRow("site root") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080/fichiers/update.txt";
    QTest::newRow("folder") << "https://example.org/trafilog/" << "https://example.org/trafilog/fichiers/update.txt";
    QTest::newRow("none configured") << "" << "";
    // Only http and https count; any other scheme, like an empty site, gives an empty QUrl whose
    // string is "".
    QTest::newRow("not http") << "file:///etc/" << "";
}

void TestUpdateCheck::noteAddress()
{
    QFETCH(QString, site);
    QTEST(UpdateNoteUrl(site).toString(), "url");
}

void TestUpdateCheck::firstSameAndChangedNotes()
{
    NoteServer server;
    QVERIFY(server.isListening());
    // The byte 0xE0 has to show up as "à" in the dialog, so the note is decoded as an 8-bit text,
    // while the file on disk keeps the exact bytes.
    server.body = "Mise \xe0 jour 9.7\r\nNouvelle version disponible.\r\nVoir le site.";
    NoteShell shell;
    // Started so that the test can check that running an update check leaves the start-up timer
    // stopped.
    shell.timer->start(1000);

    // First check ever: shown.
    QCOMPARE(run(shell, server.site()), TUpdateCheck::Outcome::Shown);
    QCOMPARE(server.paths, QStringList{"/fichiers/update.txt"});
    QCOMPARE(m_ui->last()->kind, QStringLiteral("task"));
    QCOMPARE(m_ui->last()->title, QStringLiteral("Informations sur TRAFILOG"));
    QVERIFY(m_ui->last()->text.startsWith(QStringLiteral("Mise à jour 9.7")));
    QVERIFY(m_ui->last()->text.contains(QStringLiteral("Nouvelle version disponible.\r\nVoir le site.")));
    QCOMPARE(m_ui->beeps, QList<Interaction::Beep>{Interaction::Beep::Information});
    QCOMPARE(readFile(dir() + "update.txt"), server.body);
    QVERIFY(!QFile::exists(dir() + "update.old"));
    // Two texts: the search message while the request runs, then "" to bring the bar back to idle.
    QCOMPARE(shell.statuses, (QStringList{"Recherche d'informations sur internet", ""}));
    QVERIFY(!shell.timer->isActive());

    // The same note again: nothing shown, the status still returns to idle.
    m_ui->clear();
    shell.statuses.clear();
    QCOMPARE(run(shell, server.site()), TUpdateCheck::Outcome::Unchanged);
    QVERIFY(m_ui->shown.isEmpty());
    // The second run moves the first note to update.old, and it is equal to the new note, so
    // nothing is shown.
    QCOMPARE(readFile(dir() + "update.old"), server.body);
    QCOMPARE(shell.statuses, (QStringList{"Recherche d'informations sur internet", ""}));

    // A new note without a line feed: empty instruction, the whole note as content.
    server.body = "Rien de neuf";
    // m_ui is not cleared, so this relies on the new dialog becoming last().
    QCOMPARE(run(shell, server.site()), TUpdateCheck::Outcome::Shown);
    // Trimmed because the empty instruction can leave line breaks ahead of the content.
    QCOMPARE(m_ui->last()->text.trimmed(), QStringLiteral("Rien de neuf"));
}

void TestUpdateCheck::missingNoteKeepsThePreviousOne()
{
    NoteServer server;
    server.body = "Ancienne note";
    NoteShell shell;
    QCOMPARE(run(shell, server.site()), TUpdateCheck::Outcome::Shown);
    // From now on the server answers 404 with a body that must not be saved.
    server.status = 404;
    server.body = "absent";
    m_ui->clear();
    QCOMPARE(run(shell, server.site()), TUpdateCheck::Outcome::NotFound);
    QCOMPARE(m_ui->last()->text, QStringLiteral("Fichier introuvable."));
    QCOMPARE(m_ui->last()->title, QStringLiteral("Attention !"));
    // The note from the previous run has moved to update.old, and the 404 body was not written as
    // a new update.txt.
    QVERIFY(!QFile::exists(dir() + "update.txt"));
    QCOMPARE(readFile(dir() + "update.old"), QByteArray("Ancienne note"));
}

// No address, or one that is not a web address: the user is told what to set
// and where; nothing is asked and the notes on disk stay as they are.
void TestUpdateCheck::noAddressSaysWhatToSet()
{
    NoteServer server;
    server.body = "Ancienne note";
    NoteShell shell;
    QCOMPARE(run(shell, server.site()), TUpdateCheck::Outcome::Shown);
    // Taken after the first run, so the comparison at the end proves that neither address
    // triggered a request.
    const qsizetype requests = server.paths.size();
    m_ui->clear();
    QCOMPARE(run(shell, QString()), TUpdateCheck::Outcome::NoAddress);
    QVERIFY(m_ui->last()->text.startsWith(u"Aucune adresse de mise à jour n'est définie."_qs));
    QVERIFY(m_ui->last()->text.contains(u"Options"_qs));
    QCOMPARE(run(shell, u"ftp://example.org"_qs), TUpdateCheck::Outcome::NoAddress);
    QVERIFY(m_ui->last()->text.contains(u"http://"_qs));
    QCOMPARE(server.paths.size(), requests);
    QCOMPARE(readFile(dir() + "update.txt"), QByteArray("Ancienne note"));
}

void TestUpdateCheck::silentServerDoesNotHoldTheProgram()
{
    NoteServer server;
    server.silent = true;
    NoteShell shell;
    TUpdateCheck check(&shell, dir(), server.site());
    // The 400 ms timeout is short, so the test ends quickly while the 50 ms tick below still comes
    // first.
    check.setTimeout(400);
    QSignalSpy done(&check, &TUpdateCheck::finished);
    bool ticked = false;
    // This can only fire if control returns to the event loop, which proves that start() does not
    // block until the reply.
    QTimer::singleShot(50, [&] { ticked = true; });
    check.start();
    // start() came back at once; the event loop runs while the server is silent.
    QVERIFY(check.running());
    QTRY_VERIFY(ticked);
    // No result at the 50 ms mark: the timeout has not elapsed yet.
    QVERIFY(done.isEmpty());
    QVERIFY(done.wait(5000));
    // A timeout is reported like a missing file, with the same message.
    QCOMPARE(done.first().first().value<TUpdateCheck::Outcome>(), TUpdateCheck::Outcome::NotFound);
    QCOMPARE(m_ui->last()->text, QStringLiteral("Fichier introuvable."));
    // Exactly one request: the check does not retry after the timeout.
    QCOMPARE(server.paths.size(), 1);
}

void TestUpdateCheck::commandWhenOffline()
{
    NoteShell shell;
    // While offline, GetUpdateInfo only shows the message and starts no check.
    SetInternetCheck([] { return false; });
    GetUpdateInfo(shell);
    QCOMPARE(m_ui->last()->text,
             QStringLiteral("Vous n'êtes pas connecté à internet. Connectez-vous si vous\r\nvoulez obtenir des "
                            "informations sur les mises à jour de TRAFILOG."));
    QVERIFY(!RunningUpdateCheck());

    // On line: the check runs, once at a time.
    NoteServer server;
    server.body = "Note\nTexte";
    // GetUpdateInfo reads the site from the "UpdateSite" key of section "Divers", not from an
    // argument.
    Settings().writeString("Divers", "UpdateSite", server.site());
    SetInternetCheck([] { return true; });
    m_ui->clear();
    GetUpdateInfo(shell);
    GetUpdateInfo(shell);
    QVERIFY(RunningUpdateCheck());
    // Waits for the asynchronous check to finish before the request count and dialog are checked.
    QTRY_VERIFY(!RunningUpdateCheck());
    QCOMPARE(server.paths.size(), 1);
    QCOMPARE(m_ui->last()->title, QStringLiteral("Informations sur TRAFILOG"));
}

void TestUpdateCheck::startupTimerArmsTheCheck()
{
    NoteShell shell;
    // Off line: the timer is stopped and not armed.
    SetInternetCheck([] { return false; });
    // Port 9 is never contacted: runCommand only records the command here.
    Settings().writeString("Divers", "UpdateSite", "http://127.0.0.1:9/");
    shell.timer->start(1000);
    // Stops a timer that is already running when the machine is offline.
    ArmUpdateCheck(shell);
    QVERIFY(!shell.timer->isActive());

    // On line: 30 seconds, then the check.
    SetInternetCheck([] { return true; });
    ArmUpdateCheck(shell);
    QVERIFY(shell.timer->isActive());
    QCOMPARE(shell.timer->interval(), 30000);
    // Restarting with 1 ms fires the same connection as the 30-second arm, so the command is seen
    // without waiting.
    shell.timer->start(1);  // no need to wait the 30 seconds
    QTRY_COMPARE(shell.commands, QStringList{"UpdateCheck"});

    // No site known: nothing is armed.
    Settings().writeString("Divers", "UpdateSite", "");
    ArmUpdateCheck(shell);
    QVERIFY(!shell.timer->isActive());
}

int main(int argc, char **argv)
{
    // A QApplication, not a core one, because the shell's main widget is a QWidget.
    QApplication app(argc, argv);
    TestUpdateCheck t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_updatecheck.moc"
