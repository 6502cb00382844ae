// The country file window: from the disk or a local HTTP server, its preview, and the
// list written and refilled.
#include "dxcc/ctyform.h"
#include "dxcc/dxcclist.h"
#include "dxcc/dxccsetuppage.h"
#include "dxcc/paysform.h"
#include "dxcc/prefixes.h"
#include "ui/interaction.h"
#include "ui/maplib.h"
#include "ui/settings.h"
#include "ui/shellstate.h"
#include "common/widgets.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace trafi;
using trafi::testing::child;

namespace {

// Four Dxcc.dta records in the "|" form; TX5 is listed under France here, so loading kCsv over it
// moves one prefix, adds one and removes one.
const QByteArray kList = "F|France|27|14|46N|2E|EU|227\r\n"
                         "TX5|France|27|14|46N|2E|EU|227\r\n"
                         "FM|Martinique|11|08|15N|61W|NA|84\r\n"
                         "FO/a|Austral Isl.|63|32|23S|149W|OC|508\r\n";

// cty.csv rows: the tenth field holds the country's prefixes and, after "=", whole calls. The last
// line has no commas and is the one unreadable line the status counts.
const QByteArray kCsv = "F,France,227,EU,14,27,46.00,-2.00,-1.0,F TM =TM5FI;\n"
                        "FM,Martinique,84,NA,8,11,14.70,61.03,4.0,FM =TO5X;\n"
                        "FO/a,Austral Islands,508,OC,32,63,-23.37,149.48,10.0,TX5 =FO/F6BCW;\n"
                        "broken line\n";

// Answers every request on 127.0.0.1 the same way: a status and a body, or nothing at all.
class HttpServer : public QTcpServer {
public:
    // Status code written into the reply's status line; 404 makes the download fail.
    int status = 200;
    QByteArray body;
    // When set, the request is read but never answered, so the client keeps waiting until it is
    // interrupted.
    bool silent = false;

    // With no port given, listen takes any free port on the loopback address, so tests never clash
    // over a fixed port.
    HttpServer() { QVERIFY(listen(QHostAddress::LocalHost)); }
    QString url(const QString &path = QStringLiteral("/cty.csv")) const
    {
        // Built from serverPort, which is only meaningful while the server is listening; callers
        // that close the server take the URL first.
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

protected:
    // Each accepted socket is a child of the server, so it is destroyed with the server at the end
    // of the test.
    void incomingConnection(qintptr handle) override
    {
        auto *s = new QTcpSocket(this);
        s->setSocketDescriptor(handle);
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
            // The reply is sent only once the data read in one go contains the blank line that
            // ends the request headers. In silent mode the connection just stays open.
            if (!s->readAll().contains("\r\n\r\n") || silent)
                return;
            // Content-Length and "Connection: close" tell the client where the body ends, and the
            // disconnect then finishes the exchange.
            s->write(QByteArray("HTTP/1.1 ") + QByteArray::number(status) + " X\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            s->disconnectFromHost();
        });
    }
};

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // The "(absent)" marker lets a comparison show that a file was never created, as distinct from
    // an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(absent)");
}

} // namespace

class TestCtyForm : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedInteraction *m_ui = nullptr;
    DxccList m_list;
    TCtyForm *m_form = nullptr;

    // Puts kList where the form and DxccList look for Dxcc.dta, so backups and untouched files can
    // be compared with known bytes.
    void writeList()
    {
        QFile f(dxccFilePath(m_dir->path()));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(kList) == kList.size());
    }
    // Waits for the running download to end, however it ends.
    bool waitDownload(int ms = 10000)
    {
        // qWaitFor keeps the event loop running, which the asynchronous download needs in order to
        // progress. It returns false if the download is still running after `ms`.
        return QTest::qWaitFor([this] { return !m_form->downloading(); }, ms);
    }

private slots:
    void initTestCase() { QVERIFY(LoadMapLibrary(QStringLiteral(TRAFI_BIN_DIR))); }
    // Each test gets a new temporary directory for settings and list files, so nothing written by
    // one test reaches the next. m_list is parsed from the same bytes that were written to disk.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        Settings::useFolder(m_dir->filePath("settings"));
        m_ui = new ScriptedInteraction;
        SetUI(m_ui);
        State() = ShellState{};
        State().ProgramDir = m_dir->path() + QLatin1Char('/');
        writeList();
        QVERIFY(m_list.parse(kList, AdifCodeRule::Required));
        m_list.setExceptions({});
        m_form = new TCtyForm(m_list, m_dir->path());
        // Keeps the form from deleting itself when closed, so cleanup's delete is the only one.
        m_form->setAttribute(Qt::WA_DeleteOnClose, false);
        m_form->show();
    }
    void cleanup()
    {
        delete m_form;
        m_form = nullptr;
        SetUI(nullptr);
    }

    void downloadsPreviewsAndApplies()
    {
        HttpServer server;
        server.body = kCsv;
        child<QLineEdit>(m_form, "AddressEdit")->setText(server.url());
        child<QPushButton>(m_form, "DownloadBtn")->click();
        // The download is still running right after the click, which shows that it proceeds in the
        // background; the button meanwhile offers to interrupt.
        QVERIFY(m_form->downloading());
        QCOMPARE(child<QPushButton>(m_form, "DownloadBtn")->text(), QStringLiteral("Interrompre"));
        QVERIFY(waitDownload());
        // Three countries come from kCsv; "broken line" is skipped and counted as unreadable.
        QCOMPARE(m_form->statusText(), QStringLiteral("cty.csv : 3 contrées, 1 ligne illisible ignorée."));
        // The preview sections: TM is added to France, TX5 moves from France to Austral, FO/a is
        // removed, and the three "=" calls become exceptions.
        QCOMPARE(m_form->sectionTitles(),
                 (QStringList{"Lignes illisibles, ignorées (1)", "Préfixes déplacés (1)", "Préfixes ajoutés (1)",
                              "Préfixes retirés (1)", "Indicatifs particuliers : 3 ajoutés"}));
        QVERIFY(child<QPushButton>(m_form, "ApplyBtn")->isEnabled());
        // The address is kept for the next time.
        QCOMPARE(Settings().readString("Divers", "CtyAddress", {}), server.url());

        QSignalSpy changed(m_form, &TCtyForm::listChanged);
        // Queues the Yes answer for the confirmation that Apply asks before writing Dxcc.dta.
        m_ui->answer(QMessageBox::Yes);
        child<QPushButton>(m_form, "ApplyBtn")->click();
        QCOMPARE(changed.count(), 1);
        QVERIFY(m_ui->wasShown("Modifier le fichier Dxcc.dta ?"));
        QCOMPARE(m_ui->last()->text,
                 QStringLiteral("La liste du DXCC a été mise à jour : 4 préfixes, 3 indicatifs particuliers. "
                                "L'ancienne liste est gardée dans Dxcc.bak."));
        // The backup holds the previous list byte for byte.
        QCOMPARE(fileBytes(m_dir->filePath("Dxcc.bak")), kList);
        // TO5X is found through its "=" exception. TX5A matches prefix TX5, whose country keeps
        // the list's name "Austral Isl." rather than the CSV's "Austral Islands".
        QCOMPARE(resolvePrefix(m_list, u"TO5X")->FPYS, QStringLiteral("Martinique"));
        QCOMPARE(resolvePrefix(m_list, u"TX5A")->FPYS, QStringLiteral("Austral Isl."));
        // Read again from the disk, as at the next start.
        DxccList again;
        // Reloading the written files must give back the same records and all three exceptions, so
        // the change survives a restart.
        QVERIFY(again.load(dxccFilePath(m_dir->path()), AdifCodeRule::Required));
        QCOMPARE(again.lines(), m_list.lines());
        QCOMPARE(again.exceptionCount(), 3);
        // After applying, the preview is compared against the new list, finds nothing to change,
        // and Apply turns off.
        QVERIFY(m_form->statusText().endsWith("La liste est déjà à jour."));
        QVERIFY(!child<QPushButton>(m_form, "ApplyBtn")->isEnabled());
    }

    void damagedExceptionsFileIsSaid()
    {
        // The second exception line has an empty ADIF field, which makes it the one unreadable
        // line; the first one is kept.
        QFile calls(dxccCallFilePath(m_dir->path()));
        QVERIFY(calls.open(QIODevice::WriteOnly));
        calls.write("TO5X|Martinique|11|08|15N|61W|NA|84\r\nTO5Y|Martinique|11|08|15N|61W|NA|\r\n");
        calls.close();
        QVERIFY(m_list.load(dxccFilePath(m_dir->path()), AdifCodeRule::Required));
        TCtyForm form(m_list, m_dir->path());
        QCOMPARE(form.statusText(), QStringLiteral("Le fichier DxccCall.dta contient 1 ligne illisible, ignorée."));
        QCOMPARE(m_list.exceptionCount(), 1);
    }

    void answeringNoWritesNothing()
    {
        // loadBytes feeds the preview directly, without the network.
        QVERIFY(m_form->loadBytes(kCsv, "cty.csv"));
        m_ui->answer(QMessageBox::No);
        child<QPushButton>(m_form, "ApplyBtn")->click();
        QCOMPARE(fileBytes(dxccFilePath(m_dir->path())), kList);
        QCOMPARE(fileBytes(m_dir->filePath("Dxcc.bak")), QByteArray("(absent)"));
        QCOMPARE(m_list.count(), 4);
    }

    // kind: 0 is an HTTP 404, 1 is a closed port, 2 is a server that never answers and is
    // interrupted, 3 is a page that is not a country file.
    void downloadFailures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const QString check = QStringLiteral(" Vérifiez la connexion à Internet et l'adresse.");
        QTest::newRow("not found") << 0 << "Téléchargement impossible : le serveur répond par l'erreur 404." + check;
        QTest::newRow("refused") << 1 << "Téléchargement impossible : le serveur refuse la connexion." + check;
        QTest::newRow("no answer, cancelled") << 2 << "Téléchargement interrompu.";
        QTest::newRow("not a country file")
            << 3 << "Ce fichier n'est ni un fichier cty.dat ni un fichier cty.csv : sa première ligne n'a pas la "
                    "forme d'une contrée.";
    }

    void downloadFailures()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        HttpServer server;
        // The URL is taken before a possible close, because a server that no longer listens
        // reports port 0.
        QString url = server.url();
        if (kind == 0)
            server.status = 404;
        if (kind == 1) {
            server.close(); // the port no longer listens
        }
        server.silent = kind == 2;
        if (kind == 3)
            server.body = "<html><body>Bonjour</body></html>";
        child<QLineEdit>(m_form, "AddressEdit")->setText(url);
        // Times the click itself, to show that it returns well before any network answer or
        // timeout.
        QElapsedTimer clock;
        clock.start();
        child<QPushButton>(m_form, "DownloadBtn")->click();
        // The window never waits on the network.
        QVERIFY(clock.elapsed() < 500);
        // The silent server leaves the download hanging; a second click on the same button, now
        // "Interrompre", cancels it.
        if (kind == 2) {
            QTest::qWait(200);
            QVERIFY(m_form->downloading());
            child<QPushButton>(m_form, "DownloadBtn")->click();
        }
        QVERIFY(waitDownload());
        QCOMPARE(m_form->statusText(), message);
        QVERIFY(!child<QPushButton>(m_form, "ApplyBtn")->isEnabled());
        QCOMPARE(child<QPushButton>(m_form, "DownloadBtn")->text(), QStringLiteral("Télécharger"));
        // In every failure case the list file on disk stays as it was.
        QCOMPARE(fileBytes(dxccFilePath(m_dir->path())), kList);
    }

    void addressMustBeHttp_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << "";
        QTest::newRow("ftp") << "ftp://127.0.0.1/cty.csv";
        // Only http and https are accepted, so an empty address or any other scheme is refused
        // before anything is started.
        QTest::newRow("file") << "file:///etc/passwd";
    }

    void addressMustBeHttp()
    {
        QFETCH(QString, address);
        child<QLineEdit>(m_form, "AddressEdit")->setText(address);
        child<QPushButton>(m_form, "DownloadBtn")->click();
        QVERIFY(!m_form->downloading());
        QCOMPARE(m_form->statusText(), QStringLiteral("Entrez l'adresse http ou https du fichier de contrées."));
    }

    // An empty address passes the setup check; a non-http address is refused with its own message,
    // and an address with blanks around it passes and reaches the form without them.
    void addressSetInSetup()
    {
        DxccSetupPage page;
        page.load();
        auto *edit = child<QLineEdit>(&page, "CtyAddressEdit");
        QCOMPARE(edit->text(), QString());
        QCOMPARE(page.check(), QString()); // no address is allowed
        edit->setText("ftp://127.0.0.1/cty.csv");
        QCOMPARE(page.check(),
                 QStringLiteral("L'adresse du fichier de contrées doit être une adresse http:// ou https:// complète."));
        edit->setText(" https://127.0.0.1/cty.csv ");
        QCOMPARE(page.check(), QString());
        page.store();
        TCtyForm form(m_list, m_dir->path());
        QCOMPARE(child<QLineEdit>(&form, "AddressEdit")->text(), QStringLiteral("https://127.0.0.1/cty.csv"));
    }

    void fromTheDiskThroughTheListWindow()
    {
        const QString path = m_dir->filePath("cty.csv");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(kCsv) == kCsv.size());
        f.close();
        // The list window starts with the four kList records and opens the country file window
        // through its CtyBtn button.
        TPaysForm pays(m_list);
        pays.show();
        QCOMPARE(pays.grid()->rowCount(), 4);
        child<QPushButton>(&pays, "CtyBtn")->click();
        auto *form = qobject_cast<TCtyForm *>(pays.CtyFileClick()); // the same one, raised
        QVERIFY(form);
        // Scripts the file dialog that FileBtn opens, so the CSV is read from disk instead of
        // being downloaded.
        m_ui->answerFile(path);
        child<QPushButton>(form, "FileBtn")->click();
        QCOMPARE(child<QLineEdit>(form, "FileEdit")->text(), path);
        m_ui->answer(QMessageBox::Yes);
        child<QPushButton>(form, "ApplyBtn")->click();
        // F, TM, TX5, FM in the file's order after sorting; FO/a gone (TX5 reaches Austral now).
        QCOMPARE(pays.grid()->rowCount(), 4);
        QStringList prefixes;
        for (int r = 0; r < pays.grid()->rowCount(); ++r)
            prefixes << pays.grid()->item(r, 0)->text();
        // Same four rows as before the change, now holding F, FM, TM and TX5 in that order.
        QCOMPARE(prefixes, (QStringList{"F", "FM", "TM", "TX5"}));
        delete form;
    }
};

// QTEST_MAIN creates a full application object, which the shown windows need.
QTEST_MAIN(TestCtyForm)
#include "test_ctyform.moc"
