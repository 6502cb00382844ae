// The cluster window against a small telnet cluster on 127.0.0.1: login with
// the buttons, a burst of spots, the closed session, bad input, settings and
// the keychain, saving and reloading lists.
#include <QCheckBox>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QPointer>
#include <cstring>

#include <numeric>

#include "dxcc/dxcclist.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "ui/netcheck.h"
#include "online/secretstore.h"
#include "online/spotfile.h"
#include "online/spotform.h"
#include "online/spots.h"
#include "online/telnet.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/shellstate.h"
#include "common/widgets.h"

using namespace trafi;
using trafi::testing::child;

namespace {

// A cluster node: asks for the callsign and the password, greets, proposes
// telnet options, then sends what the test queues.
class FakeCluster : public QObject {
public:
    FakeCluster()
    {
        server.listen(QHostAddress::LocalHost, 0);
        // On each connection the node sends the greeting, the two option offers and "login: " at
        // once, then advances through step() as data arrives.
        connect(&server, &QTcpServer::newConnection, this, [this] {
            client = server.nextPendingConnection();
            connect(client, &QTcpSocket::readyRead, this, [this] {
                // Every received byte is kept, telnet replies included; text() strips these
                // replies before step() counts lines.
                received += client->readAll();
                step();
            });
            client->write("Welcome to the test cluster\r\n");
            client->write("\xff\xfb\x01\xff\xfd\x1f");  // WILL ECHO, DO NAWS
            client->write("login: ");
        });
    }
    quint16 port() const { return server.serverPort(); }
    // The received text without the telnet refusals.
    QByteArray text() const { return TelnetParser().feed(received).data; }

    // Goes from stage 0 to 1 after the first CR LF (the callsign), sending the password prompt.
    // Goes from 1 to 2 after the second CR LF, sending the prompt line. Later data changes
    // nothing.
    void step()
    {
        const QByteArray t = text();
        if (stage == 0 && t.contains("\r\n")) {
            stage = 1;
            client->write("Hello, please enter your password: ");
        } else if (stage == 1 && t.count("\r\n") >= 2) {
            stage = 2;
            client->write("\r\nF5ABC de TEST 13-Dec-2026 1200Z >\r\n");
        }
    }
    // flush writes the bytes now instead of at the next event loop turn, so the two halves of a
    // split burst leave as separate writes.
    void send(const QByteArray &bytes)
    {
        client->write(bytes);
        client->flush();
    }

    QTcpServer server;
    // The QPointer turns null if the socket is deleted; tests wait on it to know that a client
    // connected.
    QPointer<QTcpSocket> client;
    QByteArray received;
    int stage = 0;
};

// Builds a spot line with fixed columns: "DX de <by>:" padded so the frequency ends at column 25,
// call from 26, comment from 39, time from 70. For "14025.0" (7 characters) the text is padded to
// 18 before the frequency is added. leftJustified does not truncate, so a long spotter shifts
// every later column.
QString spotLine(const char *by, const char *freq, const char *call, const char *comment,
                 const char *time)
{
    QString l = QStringLiteral("DX de ") + QString::fromLatin1(by) + u':';
    l = l.leftJustified(25 - int(strlen(freq)), u' ') + QString::fromLatin1(freq);
    l = l.leftJustified(26, u' ') + QString::fromLatin1(call);
    l = l.leftJustified(39, u' ') + QString::fromLatin1(comment);
    l = l.leftJustified(70, u' ') + QString::fromLatin1(time);
    return l;
}


}  // namespace

// Each test gets a fresh ScriptedInteraction and MemorySecretStore, a rewritten Cluster.dta with
// two nodes, and zeroed band counters. Windows have no parent and are closed by the test.
class TestSpotForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void endToEnd();
    void badInput();
    void refusedConnection();
    void openingStates();
    void missingServerList();
    void dependentControls();
    void announcement();
    void settingsAndKeychain();
    void closeSavesAndReloads();
    void workedBefore();
    void markupStaysText();
    void spelling();

private:
    TSpotForm *open();
    void connectTo(TSpotForm *w, quint16 port);
    // Lives for the whole run and holds the settings, the program folder with Cluster.dta, and a
    // scratch current folder.
    QTemporaryDir m_dir;
    ScriptedInteraction *m_ui = nullptr;
    MemorySecretStore *m_secrets = nullptr;
    QString m_savedCwd;
};

void TestSpotForm::initTestCase()
{
    // The settings folder, the program folder and the DXCC list are set up once for all tests.
    Settings::useFolder(m_dir.filePath("settings"));
    QDir().mkpath(m_dir.filePath("prog"));
    State().ProgramDir = m_dir.filePath("prog") + u'/';
    // "VK9N" sits beside "VK" and "3" beside "3B8", and the expected rows need the longer prefix
    // to win. VK9NS gives Norfolk Island, VK2ABC gives Australia, 3B8CF gives Mauritius, and W1AW
    // matches nothing.
    const QByteArray list = "3B8|Mauritius|53|39|20S|57E|AF|165\r\n"
                            "3|Troisland|1|1|1N|1E|OC|999\r\n"
                            "JA|Japan|45|25|36N|140E|AS|339\r\n"
                            "VK9N|Norfolk Island|60|32|29S|168E|OC|189\r\n"
                            "VK|Australia|59|30|35S|149E|OC|150\r\n";
    QVERIFY(dxccList().parse(list, AdifCodeRule::Required));
    // Switches to an empty folder of its own, so closeSavesAndReloads can check that nothing was
    // written there.
    m_savedCwd = QDir::currentPath();
    QDir().mkpath(m_dir.filePath("cwd"));
    QDir::setCurrent(m_dir.filePath("cwd"));
}

void TestSpotForm::init()
{
    // Clears a write failure a test may have forced, then empties the application's QSettings
    // store.
    Settings::setWriteFailure(false);
    QSettings("Norvane Software", "TRAFILOG").clear();
    QFile f(State().ProgramDir + "Cluster.dta");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Local test|127.0.0.1|23\r\nOther node|other.example|7300\r\n");
    f.close();
    m_ui = new ScriptedInteraction;
    SetUI(m_ui);
    m_secrets = new MemorySecretStore;
    SetSecrets(m_secrets);
    SetInternetCheck([] { return true; });
    // bandCounters() is global and keeps its counts between windows, so it is zeroed to make the
    // counts exact.
    bandCounters().fill(0);
}

void TestSpotForm::cleanup()
{
    // Unsets the hooks, so nothing left over from this test reaches objects that are gone.
    SetInternetCheck({});
    SetSecrets(nullptr);
    SetUI(nullptr);
    // Removes files written to the scratch current folder, so they cannot satisfy a later check.
    for (const QString &n : QDir(m_dir.filePath("cwd")).entryList(QDir::Files))
        QFile::remove(m_dir.filePath("cwd/" + n));
}

TSpotForm *TestSpotForm::open()
{
    // Has no parent and is shown at once; each test closes it.
    auto *w = new TSpotForm;
    w->show();
    return w;
}

// Types host and port and clicks Connect as a user would, so the edits' own handlers run.
void TestSpotForm::connectTo(TSpotForm *w, quint16 port)
{
    child<QLineEdit>(w, "URLEdit")->setText(QStringLiteral("127.0.0.1"));
    child<QLineEdit>(w, "PORTEdit")->setText(QString::number(port));
    QTest::mouseClick(child<QPushButton>(w, "ConnectBtn"), Qt::LeftButton);
}

void TestSpotForm::endToEnd()
{
    FakeCluster cluster;
    TSpotForm *w = open();
    // The blanks are trimmed: the node receives "F5ABC".
    child<QLineEdit>(w, "INDEdit")->setText(QStringLiteral(" F5ABC "));
    child<QLineEdit>(w, "PASSEdit")->setText(QStringLiteral("secret"));
    child<QLineEdit>(w, "AlertEdit")->setText(QStringLiteral("VK9NS"));
    child<QLineEdit>(w, "AlertWavEdit")->setText(QStringLiteral("/sounds/alert.wav"));
    child<QCheckBox>(w, "AlertSound")->setChecked(true);
    connectTo(w, cluster.port());
    // While connecting, Connect and the list reload are disabled and Disconnect is enabled.
    QVERIFY(!child<QPushButton>(w, "ConnectBtn")->isEnabled());
    QVERIFY(child<QPushButton>(w, "DisconnectBtn")->isEnabled());
    QVERIFY(!child<QPushButton>(w, "SpotListBtn")->isEnabled());

    auto *envoi1 = child<QPushButton>(w, "BitBtn1");
    // The callsign button becomes enabled only once the session is open.
    QTRY_VERIFY(envoi1->isEnabled());
    QCOMPARE(w->statusText(1), u"Connecté au serveur 127.0.0.1"_qs);
    QVERIFY(w->statusOk(1));
    QVERIFY(m_ui->sounds.last().endsWith("Sons/succes.wav"));
    auto *terminal = child<QPlainTextEdit>(w, "Terminal");
    QTRY_VERIFY(terminal->toPlainText().contains("login: "));
    // The options were refused, so the node treats us as a dumb terminal.
    QTRY_VERIFY(cluster.received.contains("\xff\xfe\x01"));
    QVERIFY(cluster.received.contains("\xff\xfc\x1f"));
    QVERIFY(!terminal->toPlainText().contains(QChar(0xFF)));

    // Each login button sends its value once and disables itself; the node reaching stage 2 shows
    // that both lines arrived in order.
    QTest::mouseClick(envoi1, Qt::LeftButton);
    QVERIFY(!envoi1->isEnabled());
    QTRY_VERIFY(terminal->toPlainText().contains("password"));
    QTest::mouseClick(child<QPushButton>(w, "BitBtn3"), Qt::LeftButton);
    QTRY_COMPARE(cluster.stage, 2);
    // text() drops the telnet replies, so exactly the two typed lines remain.
    QCOMPARE(cluster.text(), QByteArray("F5ABC\r\nsecret\r\n"));
    // The password is never shown.
    QVERIFY(!terminal->toPlainText().contains("secret"));

    // Several spots per packet, one split across two packets, one line that
    // is not a spot.
    const QString l1 = spotLine("F5XYZ", "14025.0", "3B8CF", "CW 599", "1234Z");
    const QString l2 = spotLine("DL1ABC", "7012.5", "JA1XYZ", "up 1", "1235Z");
    const QString l3 = spotLine("G4ABC", "21295.0", "VK9NS", "SSB 59", "1236Z");
    const QString l4 = spotLine("ON4XX", "3500", "W1AW", "", "1237Z");
    const QString l5 = spotLine("K1ABC", "144300.0", "VK2ABC", "MS", "1238Z");
    // The burst holds two spots, a prompt line, then l3 and l4 with no end. Cutting 30 bytes from
    // the end splits l4, so after the first part only three spots are complete; the second part
    // completes l4 and adds l5.
    const QByteArray burst = (l1 + "\r\n" + l2 + "\r\nF5ABC de TEST 1235Z >\r\n" + l3 + "\r\n" + l4)
                                 .toLatin1();
    const qsizetype cut = burst.size() - 30;
    cluster.send(burst.left(cut));
    QTRY_COMPARE(w->spots().size(), 3);
    cluster.send(burst.mid(cut) + "\r\n" + l5.toLatin1() + "\r\n");
    QTRY_COMPARE(w->spots().size(), 5);

    struct Expect {
        const char *time, *call, *freq, *by, *country, *comment;
        QRgb colour;
    };
    // Each expected row has the time as "hh:mmZ", the country found from the call's prefix and a
    // background. W1AW matches no prefix and has an empty country; its comment is empty too.
    const Expect rows[] = {
        {"12:34Z", "3B8CF", "14025.0", "F5XYZ", "Mauritius", "CW 599", 0xFFC079},
        {"12:35Z", "JA1XYZ", "7012.5", "DL1ABC", "Japan", "up 1", 0x8BFFB2},
        {"12:36Z", "VK9NS", "21295.0", "G4ABC", "Norfolk Island", "SSB 59", 0xC690FF},
        {"12:37Z", "W1AW", "3500", "ON4XX", "", "", 0xFFFFFF},
        {"12:38Z", "VK2ABC", "144300.0", "K1ABC", "Australia", "MS", 0xB8FFBA},
    };
    SpotGridModel *m = w->gridModel();
    QCOMPARE(m->rowCount(), 5);
    // Every cell of a row carries the row's background.
    for (int r = 0; r < 5; ++r) {
        const Expect &e = rows[r];
        const QStringList want = {QString::fromLatin1(e.time), QString::fromLatin1(e.call),
                                  QString::fromLatin1(e.freq), QString::fromLatin1(e.by),
                                  QString::fromLatin1(e.country), QString::fromLatin1(e.comment)};
        for (int c = 0; c < 6; ++c) {
            QCOMPARE(m->index(r, c).data().toString(), want[c]);
            QCOMPARE(m->index(r, c).data(Qt::BackgroundRole).value<QColor>(), QColor(e.colour));
        }
    }
    QCOMPARE(m->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), u"CONTREE DXCC"_qs);
    auto *grid = child<QTableView>(w, "SpotGrid");
    QVERIFY(!grid->horizontalHeader()->isHidden());
    // The newest spot becomes current and fills the detail panels. CQPanel shows 30 and LNGPanel
    // 149E from VK2ABC's line in the DXCC list, and the country panel takes the row's background.
    QCOMPARE(grid->currentIndex().row(), 4);
    // Details of the current (last) spot.
    QCOMPARE(child<QLabel>(w, "INDPanel")->text(), u"VK2ABC"_qs);
    QCOMPARE(child<QLabel>(w, "PAYSPanel")->text(), u"Australia"_qs);
    QCOMPARE(child<QLabel>(w, "CQPanel")->text(), u"30"_qs);
    QCOMPARE(child<QLabel>(w, "LNGPanel")->text(), u"149E"_qs);
    QCOMPARE(child<QLabel>(w, "PAYSPanel")->palette().color(QPalette::Window), QColor(0xB8FFBA));

    auto *chart = child<QChartView>(w, "Chart");
    QCOMPARE(chart->chart()->title(), u"Total : 5 Annonces DX"_qs);

    // Each spot adds one to its band's slot; the five frequencies fall in five different slots,
    // for a total of 5.
    const BandCounters &c = bandCounters();
    QCOMPARE(c[bandSlot(20)], 1);
    QCOMPARE(c[bandSlot(40)], 1);
    QCOMPARE(c[bandSlot(15)], 1);
    QCOMPARE(c[bandSlot(2)], 1);
    QCOMPARE(c[bandSlot(888)], 1);
    QCOMPARE(std::accumulate(c.begin(), c.end(), 0), 5);

    // The alert: its sound and its line.
    QVERIFY(m_ui->sounds.contains(u"/sounds/alert.wav"_qs));
    // The alert edit holds VK9NS, and only l3 carries that call, so the alert sound plays once and
    // one info line names it.
    QCOMPARE(m_ui->sounds.count(u"/sounds/alert.wav"_qs), 1);
    auto *info = child<QListWidget>(w, "InfoList");
    QVERIFY(info->findItems(u"VK9NS signalé à "_qs, Qt::MatchStartsWith).size() == 1);

    // The node drops the line: closed path, spots kept.
    cluster.client->disconnectFromHost();
    QTRY_VERIFY(child<QPushButton>(w, "ConnectBtn")->isEnabled());
    // When the node closes the connection, the status gives the reason and the failure sound
    // plays. Connect and the list reload come back, and the grid keeps its five rows.
    QCOMPARE(w->statusText(1), u"Déconnecté du serveur 127.0.0.1 (connexion fermée par le serveur)"_qs);
    QVERIFY(!w->statusOk(1));
    QVERIFY(!child<QPushButton>(w, "DisconnectBtn")->isEnabled());
    QVERIFY(!envoi1->isEnabled());
    QVERIFY(child<QPushButton>(w, "SpotListBtn")->isEnabled());
    QVERIFY(m_ui->sounds.last().endsWith("Sons/echec.wav"));
    QCOMPARE(info->findItems(u"Déconnecté du serveur 127.0.0.1 (connexion fermée par le serveur)"_qs,
                             Qt::MatchExactly).size(), 1);
    QCOMPARE(m->rowCount(), 5);

    // Logging in again: the node repeats its last spots, the list does not.
    FakeCluster again;
    connectTo(w, again.port());
    QTRY_VERIFY(again.client);
    QTRY_VERIFY(w->session()->isOpen());
    QCOMPARE(m->rowCount(), 5);  // nothing emptied by connecting
    // l4 and l5 are already in the list and are not added again; only JA2AA is new, giving six
    // rows and six counted.
    again.send((l4 + "\r\n" + l5 + "\r\n" + spotLine("K1ABC", "7001.0", "JA2AA", "new", "1240Z") + "\r\n")
                   .toLatin1());
    QTRY_COMPARE(w->spots().size(), 6);
    QCOMPARE(m->rowCount(), 6);
    QCOMPARE(std::accumulate(c.begin(), c.end(), 0), 6);
    again.client->disconnectFromHost();
    QTRY_VERIFY(child<QPushButton>(w, "ConnectBtn")->isEnabled());
    // Spots were received, so close() asks whether to save; "No" is queued for that question.
    m_ui->answer(QMessageBox::No);
    w->close();
}

void TestSpotForm::badInput()
{
    FakeCluster cluster;
    TSpotForm *w = open();
    connectTo(w, cluster.port());
    QTRY_VERIFY(cluster.client);
    QTRY_VERIFY(w->session()->isOpen());
    QByteArray garbage;
    // 4096 bytes from (i·7919) mod 256, with 255 replaced by 0, so the block holds no byte that
    // starts a telnet command. Together with the bad UTF-8 line, the noise must not stop the
    // session.
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 7919) % 256 == 255 ? 0 : (i * 7919) % 256);
    cluster.send(garbage + "\r\n");
    cluster.send("DX de \xc3\x28\xff\xfe invalid utf-8\r\n");
    // A megabyte without a line end must not grow the terminal beyond kMaxLines lines of
    // kMaxColumns characters.
    cluster.send(QByteArray(1024 * 1024, 'Z'));  // a megabyte without a line end
    cluster.send("\r\n" + spotLine("F5XYZ", "14025.0", "3B8CF", "after", "1234Z").toLatin1()
                 + "\r\n");
    // The last line has no end when the node drops the connection.
    cluster.send(spotLine("F5XYZ", "7025.0", "JA1AA", "last", "1235Z").toLatin1());
    QTRY_VERIFY(w->spots().size() >= 2);
    cluster.client->disconnectFromHost();
    QTRY_VERIFY(child<QPushButton>(w, "ConnectBtn")->isEnabled());
    // The unended last line is read when the connection closes, which makes the third spot.
    QTRY_COMPARE(w->spots().size(), 3);
    QCOMPARE(w->spots()[1].SpotComment, u"after"_qs);
    QCOMPARE(w->spots()[2].SpotCall, u"JA1AA"_qs);
    auto *terminal = child<QPlainTextEdit>(w, "Terminal");
    QVERIFY(terminal->document()->blockCount() <= SpotTerminal::kMaxLines);
    QVERIFY(terminal->document()->characterCount()
            <= SpotTerminal::kMaxLines * (SpotTerminal::kMaxColumns + 1));
    m_ui->answer(QMessageBox::No);
    w->close();
}

void TestSpotForm::refusedConnection()
{
    // Listens once to get a free port, then closes it so that connecting there is refused.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();  // nothing listens there now
    TSpotForm *w = open();
    // Spots received earlier survive a connection that fails.
    w->receiveData((spotLine("F5XYZ", "14025.0", "3B8CF", "CW", "1234Z") + "\r\n").toLatin1());
    connectTo(w, port);
    QTRY_VERIFY(child<QPushButton>(w, "ConnectBtn")->isEnabled());
    // The reason is said.
    QCOMPARE(w->statusText(1),
             u"Déconnecté du serveur 127.0.0.1 (connexion refusée par 127.0.0.1:%1)"_qs.arg(port));
    QCOMPARE(w->gridModel()->rowCount(), 1);
    QCOMPARE(w->spots().size(), 1);
    auto *info = child<QListWidget>(w, "InfoList");
    // The socket's own error, with the error beep, then the closed path.
    QVERIFY(info->count() >= 2);
    QVERIFY(m_ui->beeps.contains(Interaction::Beep::Error));
    QVERIFY(m_ui->sounds.last().endsWith("Sons/echec.wav"));
    m_ui->answer(QMessageBox::No);
    w->close();
}

void TestSpotForm::openingStates()
{
    // With no internet, Connect starts disabled and the terminal tab is shown.
    SetInternetCheck([] { return false; });
    TSpotForm *w = open();
    QVERIFY(!child<QPushButton>(w, "ConnectBtn")->isEnabled());
    QCOMPARE(w->statusText(0), u"Pas d'accès à Internet"_qs);
    QCOMPARE(child<QListWidget>(w, "InfoList")->item(0)->text(), u"Pas de connexion à Internet"_qs);
    QCOMPARE(child<QTabWidget>(w, "SpotPage")->currentIndex(), 1);  // the terminal
    auto *combo = child<QComboBox>(w, "SERVCombo");
    QCOMPARE(combo->count(), 2);
    // Layout: at least the classic size, a third for the messages, the grid's column shares;
    // a larger (maximised) window uses its whole width.
    QVERIFY(w->width() >= 750);
    QVERIFY(w->minimumHeight() >= 600);
    w->resize(1400, 700);
    QCOMPARE(w->width(), 1400);
    // At 1400 pixels wide the info list is 1400/3 = 466. Columns 0, 1 and 4 take 1/15, 1/8 and 1/4
    // of the page. Column 5 takes what remains after those, another 1/8, 1/10 and 26 pixels.
    QCOMPARE(child<QListWidget>(w, "InfoList")->width(), 1400 / 3);
    auto *grid = child<QTableView>(w, "SpotGrid");
    const int page = grid->parentWidget()->width();
    QCOMPARE(grid->columnWidth(0), page / 15);
    QCOMPARE(grid->columnWidth(1), page / 8);
    QCOMPARE(grid->columnWidth(4), page / 4);
    QCOMPARE(grid->columnWidth(5), page - page / 15 - 2 * (page / 8) - page / 10 - page / 4 - 26);
    // Choosing a server fills host and port and allows connecting.
    combo->setCurrentIndex(1);
    QCOMPARE(child<QLineEdit>(w, "URLEdit")->text(), u"other.example"_qs);
    QCOMPARE(child<QLineEdit>(w, "PORTEdit")->text(), u"7300"_qs);
    QVERIFY(child<QPushButton>(w, "ConnectBtn")->isEnabled());
    // The 5-second check follows the system.
    auto *clock = child<QTimer>(w, "Clock");
    QVERIFY(clock->isActive());
    QCOMPARE(clock->interval(), 5000);
    SetInternetCheck([] { return true; });
    // Established only once the node's name resolves.
    child<QLineEdit>(w, "URLEdit")->setText(QStringLiteral("127.0.0.1"));
    // Emits timeout directly, so the check runs now instead of after 5 seconds.
    QMetaObject::invokeMethod(clock, "timeout");
    QTRY_COMPARE(w->statusText(0), u"Accès à Internet établi"_qs);
    QVERIFY(w->statusOk(0));
    w->close();
}

void TestSpotForm::missingServerList()
{
    // Without Cluster.dta the window still opens, warns with the file name as title, and leaves
    // the server list empty.
    QFile::remove(State().ProgramDir + "Cluster.dta");
    TSpotForm *w = open();
    QVERIFY(m_ui->wasShown(u"Ce fichier de données est introuvable...\nVérifiez qu'il se trouve "
                           u"bien dans le répertoire \nracine du programme."_qs));
    QCOMPARE(m_ui->last()->title, u"Cluster.dta"_qs);
    QCOMPARE(child<QComboBox>(w, "SERVCombo")->count(), 0);
    w->close();
}

void TestSpotForm::dependentControls()
{
    TSpotForm *w = open();
    auto *alert = child<QCheckBox>(w, "AlertSound");
    auto *edit = child<QLineEdit>(w, "AlertEdit");
    // With one character of alert text the sound box stays disabled; with three it is enabled.
    edit->setText(QStringLiteral("F"));
    QVERIFY(!alert->isEnabled());
    edit->setText(QStringLiteral("F5A"));
    QVERIFY(alert->isEnabled());
    auto *wav = child<QLineEdit>(w, "SpotWavEdit");
    auto *play = child<QPushButton>(w, "PlayBtn");
    wav->setText(QStringLiteral("/a/b/c.wav"));  // 10 characters
    // PlayBtn stays disabled at 10 characters and is enabled at 11; clicking it plays the path
    // exactly as typed.
    QVERIFY(!play->isEnabled());
    wav->setText(QStringLiteral("/a/b/cd.wav"));
    QVERIFY(play->isEnabled());
    QTest::mouseClick(play, Qt::LeftButton);
    QCOMPARE(m_ui->sounds.last(), u"/a/b/cd.wav"_qs);
    // Closing with no spots asks nothing.
    w->close();
    QVERIFY(m_ui->shown.isEmpty());
}

void TestSpotForm::announcement()
{
    FakeCluster cluster;
    TSpotForm *w = open();
    connectTo(w, cluster.port());
    QTRY_VERIFY(w->session()->isOpen());
    QTRY_VERIFY(cluster.client);
    auto *spot = child<QLineEdit>(w, "SPOTEdit");
    // keyClicks types 14 characters, and the edit keeps the first 12.
    QTest::keyClicks(spot, QStringLiteral("3B8CF-AND-MORE"));
    QCOMPARE(spot->text(), u"3B8CF-AND-MO"_qs);  // 12 characters at most
    spot->setText(QStringLiteral("3B8CF"));
    child<QLineEdit>(w, "FRQEdit")->setText(QStringLiteral("14025.0"));
    child<QLineEdit>(w, "COMEdit")->setText(QStringLiteral("CW"));
    auto *send = child<QPushButton>(w, "DXBtn");
    // DXBtn stays disabled until CONFBtn builds the "DX call frequency comment" command, and is
    // disabled again after sending.
    QVERIFY(!send->isEnabled());
    QTest::mouseClick(child<QPushButton>(w, "CONFBtn"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(w, "DXSpotEdit")->text(), u"DX 3B8CF 14025.0 CW"_qs);
    QTest::mouseClick(send, Qt::LeftButton);
    QVERIFY(!send->isEnabled());
    QTRY_VERIFY(cluster.text().endsWith("DX 3B8CF 14025.0 CW\r\n"));
    // Keys typed in the terminal go to the node, and show in the terminal
    // (the node does not echo them); so does the announcement sent.
    auto *terminal = child<QPlainTextEdit>(w, "Terminal");
    QVERIFY(terminal->toPlainText().contains("DX 3B8CF 14025.0 CW\n"));
    // Typed keys, including Backspace as "\b", go to the node; the terminal shows the line as
    // edited.
    QTest::keyClicks(terminal, QStringLiteral("sh/dxx"));
    QTest::keyClick(terminal, Qt::Key_Backspace);
    QTest::keyClick(terminal, Qt::Key_Return);
    QTRY_VERIFY(cluster.text().endsWith("sh/dxx\b\r\n"));
    QVERIFY(terminal->toPlainText().contains("sh/dx\n"));
    QVERIFY(!terminal->toPlainText().contains("sh/dxx"));
    w->close();
}

void TestSpotForm::settingsAndKeychain()
{
    {
        // These settings are written before the window opens, including a password kept in the
        // settings file.
        Settings s;
        s.writeString("Station", "CallSign", "F6ABC");
        s.writeString("Spots", "Serveur", "Other node");
        s.writeString("Spots", "Adresse", "other.example");
        s.writeString("Spots", "Port", "7300");
        s.writeInteger("Spots", "SoundType", 2);
        s.writeBool("Spots", "AlertSound", true);
        // An older version kept the password here.
        s.writeString("Spots", "Password", "oldpass");
    }
    TSpotForm *w = open();
    QCOMPARE(child<QLineEdit>(w, "INDEdit")->text(), u"F6ABC"_qs);
    QCOMPARE(child<QLineEdit>(w, "NOMEdit")->text(), u"Dominique"_qs);
    // The keychain is empty, so the password comes from the settings file.
    QCOMPARE(child<QLineEdit>(w, "PASSEdit")->text(), u"oldpass"_qs);
    QCOMPARE(child<QComboBox>(w, "SERVCombo")->currentText(), u"Other node"_qs);
    QVERIFY(child<QRadioButton>(w, "SoundGroup2")->isChecked());
    QVERIFY(child<QCheckBox>(w, "AlertSound")->isChecked());
    // The blanks around the password and the address are trimmed when saved.
    child<QLineEdit>(w, "PASSEdit")->setText(QStringLiteral("  newpass "));
    child<QLineEdit>(w, "URLEdit")->setText(QStringLiteral(" host.example "));
    w->close();
    // The password went to the keychain, trimmed, and left the settings file.
    QCOMPARE(m_secrets->values.value("Spots/Password"), u"newpass"_qs);
    {
        Settings s;
        QVERIFY(!s.contains("Spots", "Password"));
        QCOMPARE(s.readString("Spots", "Adresse", ""), u"host.example"_qs);
    }
    // If the settings file exists, its raw bytes must not hold the new password either.
    QFile file(QSettings("Norvane Software", "TRAFILOG").fileName());
    if (file.open(QIODevice::ReadOnly))
        QVERIFY(!file.readAll().contains("newpass"));

    // Next opening reads it back from the keychain; unchanged, it is not rewritten.
    m_secrets->values.insert("Spots/Password", "fromkeychain");
    w = open();
    QCOMPARE(child<QLineEdit>(w, "PASSEdit")->text(), u"fromkeychain"_qs);
    // failWith makes keychain access fail, so the absence of any message shows that no write was
    // tried for the unchanged password.
    m_secrets->failWith = QStringLiteral("no service");
    w->close();
    QVERIFY(m_ui->shown.isEmpty());

    // A keychain that fails on a change says so.
    w = open();
    // failWith is still set: its error text shows in the info list on opening, and changing the
    // password then closing shows a message about the keychain.
    QVERIFY(child<QListWidget>(w, "InfoList")->findItems("no service", Qt::MatchContains).size() == 1);
    child<QLineEdit>(w, "PASSEdit")->setText(QStringLiteral("other"));
    w->close();
    QVERIFY(m_ui->last() && m_ui->last()->text.contains("trousseau"));
}

void TestSpotForm::closeSavesAndReloads()
{
    TSpotForm *w = open();
    // The comma and quotes in the comment test CSV quoting on save and on reload.
    const QString l1 = spotLine("F5XYZ", "14025.0", "3B8CF", "CW, \"599\"", "1234Z");
    const QString l2 = spotLine("DL1ABC", "7012.5", "JA1XYZ", "up 1", "1235Z");
    w->receiveData((l1 + "\r\n" + l2 + "\r\n").toLatin1());
    QCOMPARE(w->spots().size(), 2);
    // Selecting a row shows its spot.
    child<QTableView>(w, "SpotGrid")->setCurrentIndex(w->gridModel()->index(0, 0));
    QCOMPARE(child<QLabel>(w, "HOURPanel")->text(), u"12:34Z"_qs);
    QCOMPARE(child<QLabel>(w, "COMPanel")->text(), u"CW, \"599\""_qs);
    QCOMPARE(child<QLabel>(w, "INDPanel")->palette().color(QPalette::Window), QColor(0xFFC079));

    // The day's file already holds a spot from an earlier session: it is kept.
    const QString folder = State().ProgramDir + u"Spots/"_qs;
    // The save goes to ProgramDir/Spots/ under a per-day name. An existing file is added to, not
    // replaced: header, earlier row, then the two new spots, four rows in all.
    const QString saved = folder + spotSaveFileName(QDate::currentDate());
    QDir().mkpath(folder);
    const QStringList earlier = {u"08:00Z"_qs, u"JA1AA"_qs, u"7001.0"_qs, u"K1ABC"_qs, u"Japan"_qs, u"am"_qs};
    {
        QFile f(saved);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(spotRowsToCsv({SpotGridModel::headerTitles(), earlier}));
    }
    m_ui->answer(QMessageBox::Yes);
    w->close();
    const ShownText *q = m_ui->last();
    QVERIFY(q);
    QCOMPARE(q->title, u"Question"_qs);
    // The question says where the list goes.
    QVERIFY(q->text.startsWith(u"Sauvegarder la liste de ces DX Spots ?"_qs));
    QVERIFY(q->text.contains(QDir::toNativeSeparators(folder)));
    QVERIFY(q->text.contains(spotSaveFileName(QDate::currentDate())));
    // Nothing was written to the current folder.
    QVERIFY(QDir(m_dir.filePath("cwd")).isEmpty());
    QFile f(saved);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = spotRowsFromCsv(f.readAll());
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[1], earlier);
    QCOMPARE(rows[3].value(1), u"JA1XYZ"_qs);

    // Opening a saved list fills the grid (header row included in the file), not the list.
    w = open();
    // The saved file is loaded into the grid without its header row. Row 2 (JA1XYZ) has the same
    // background as the live JA1XYZ row in endToEnd, and spots() stays empty.
    m_ui->answerFile(saved);
    QTest::mouseClick(child<QPushButton>(w, "OpenListBtn"), Qt::LeftButton);
    QCOMPARE(m_ui->last()->title, u"Ouvrir un fichier de Spots DX..."_qs);
    SpotGridModel *m = w->gridModel();
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->index(1, 5).data().toString(), u"CW, \"599\""_qs);
    QCOMPARE(m->index(2, 1).data().toString(), u"JA1XYZ"_qs);
    QCOMPARE(m->index(2, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0x8BFFB2));
    QVERIFY(w->spots().isEmpty());

    // "Recharger" reads the node list again.
    {
        QFile list(State().ProgramDir + "Cluster.dta");
        QVERIFY(list.open(QIODevice::Append));
        list.write("Third node|127.0.0.1|7373\r\n");
    }
    auto *combo = child<QComboBox>(w, "SERVCombo");
    QCOMPARE(combo->count(), 2);
    // The server combo changes only when SpotListBtn is clicked, and then it shows the third node.
    QTest::mouseClick(child<QPushButton>(w, "SpotListBtn"), Qt::LeftButton);
    QCOMPARE(combo->count(), 3);
    combo->setCurrentIndex(2);
    QCOMPARE(child<QLineEdit>(w, "PORTEdit")->text(), u"7373"_qs);
    w->close();  // no spots received: nothing asked
    // No queued answer was used, so nothing was asked.
    QCOMPARE(m_ui->pendingAnswers(), 0);
}

// Text from the node is shown as text, whatever markup it holds.
void TestSpotForm::markupStaysText()
{
    TSpotForm *w = open();
    const QString markup = u"<img src=x onerror=alert(1)><h1>big</h1>"_qs;
    // HTML in the spotter and comment; the second line is written by hand with "<table>" as the
    // spotter.
    w->receiveData((spotLine("<i>F5XYZ</i>", "14025.0", "3B8CF", "<font size=7>CW</font>", "1234Z") + "\r\n"
                    + u"DX de <table>:  7001.0  JA1AA  "_qs + markup + u" 1235Z\r\n"_qs)
                       .toUtf8());
    QCOMPARE(w->spots().size(), 2);
    auto *grid = child<QTableView>(w, "SpotGrid");
    grid->setCurrentIndex(w->gridModel()->index(0, 0));
    auto *com = child<QLabel>(w, "COMPanel");
    auto *by = child<QLabel>(w, "DXDPanel");
    QCOMPARE(com->text(), u"<font size=7>CW</font>"_qs);
    QCOMPARE(by->text(), u"<i>F5XYZ</i>"_qs);
    grid->setCurrentIndex(w->gridModel()->index(1, 0));
    QCOMPARE(com->text(), markup);
    QCOMPARE(by->text(), u"<table>"_qs);
    // Every detail label uses plain text, so markup is shown as characters.
    for (const char *name : {"HOURPanel", "INDPanel", "FRQPanel", "DXDPanel", "COMPanel", "PAYSPanel",
                             "CQPanel", "ITUPanel", "WACPanel", "LATPanel", "LNGPanel"})
        QCOMPARE(child<QLabel>(w, name)->textFormat(), Qt::PlainText);
    // As plain text the label is as wide as the markup's characters, not a rendered heading.
    QVERIFY(com->sizeHint().height() < 3 * com->fontMetrics().height());
    m_ui->answer(QMessageBox::No);
    w->close();
}

void TestSpotForm::workedBefore()
{
    // A fresh logbook with JA1XYZ and a callsign written with Ø (U+00D8).
    TDM dm;
    TraficTable *t = dm.Table();
    t->CreateLogbook();
    t->AppendRecord({QVariant(), QStringLiteral("JA1XYZ"), QDate(2020, 1, 1), QTime(10, 0),
                     QStringLiteral("20m"), QStringLiteral("CW")});
    t->AppendRecord({QVariant(), QStringLiteral("F\u00D8ABC"), QDate(2020, 1, 1), QTime(10, 0),
                     QStringLiteral("20m"), QStringLiteral("CW")});
    TSpotForm *w = open();
    // F0ABC matches the logged FØABC, so Ø and 0 count as equal; JA1XY, a prefix of a logged call,
    // does not match.
    w->receiveData((spotLine("A", "7012.5", "JA1XYZ", "", "1235Z") + "\r\n"
                    + spotLine("A", "7012.5", "F0ABC", "", "1235Z") + "\r\n"
                    + spotLine("A", "7012.5", "JA1XY", "", "1235Z") + "\r\n")
                       .toLatin1());
    SpotGridModel *m = w->gridModel();
    QCOMPARE(m->rowCount(), 3);
    QVERIFY(m->rows()[0].worked);
    QVERIFY(m->rows()[1].worked);
    QVERIFY(!m->rows()[2].worked);
    // A worked spot's call is shown in bold.
    QVERIFY(m->index(0, 1).data(Qt::FontRole).value<QFont>().bold());
    m_ui->answer(QMessageBox::No);
    w->close();
    t->Close();
}

void TestSpotForm::spelling()
{
    TSpotForm *w = open();
    // SoundGroup3 plays letter sounds from Sons/: for JA1XYZ, J.wav then A.wav.
    child<QRadioButton>(w, "SoundGroup3")->setChecked(true);
    w->receiveData((spotLine("A", "7012.5", "JA1XYZ", "", "1235Z") + "\r\n").toLatin1());
    const QString dir = State().ProgramDir + "Sons/";
    QCOMPARE(m_ui->sounds, (QStringList{dir + "J.wav", dir + "A.wav"}));
    QVERIFY(child<QListWidget>(w, "InfoList")->findItems("JA1XYZ signalé à ", Qt::MatchStartsWith).size()
            == 1);
    child<QRadioButton>(w, "SoundGroup1")->setChecked(true);
    child<QLineEdit>(w, "SpotWavEdit")->setText(QStringLiteral("/s/spot.wav"));
    m_ui->sounds.clear();
    // A block of several spots gives one sound.
    w->receiveData((spotLine("A", "7012.5", "JA1XYZ", "", "1235Z") + "\r\n"
                    + spotLine("A", "7012.5", "JA2XYZ", "", "1235Z") + "\r\n")
                       .toLatin1());
    QCOMPARE(m_ui->sounds, QStringList{u"/s/spot.wav"_qs});
    m_ui->answer(QMessageBox::No);
    w->close();
}

// QTEST_MAIN builds a QApplication, which the widgets need.
QTEST_MAIN(TestSpotForm)
#include "test_spotform.moc"
