// The propagation window with a bulletin served from 127.0.0.1: the flux and
// issue shown, the failure path, a server that never answers, the map, the
// grid, the settings.
#include "propag/propform.h"
#include "propag/propview.h"
#include "ui/interaction.h"
#include "ui/maplib.h"
#include "ui/settings.h"
#include "ui/shellstate.h"
#include "common/widgets.h"
#include "ui/mainmessage.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace trafi;
using trafi::testing::child;

namespace {

// Bulletin with flux 172, A index 5 and K index 1, served by several tests; the French status
// texts they expect are built from these figures.
const QByteArray kBulletin =
    ":Product: Geophysical Alert Message wwv.txt\n"
    ":Issued: 2026 Dec 13 0905 UTC\n"
    "# Prepared by the US Dept. of Commerce, NOAA, Space Weather Prediction Center\n"
    "#\n"
    "Solar-terrestrial indices for 12 December follow.\n"
    "Solar flux 172 and estimated planetary A-index 5.\n"
    "The estimated planetary K-index at 0900 UTC on 13 December was 1.\n";

// Answers every GET with the body, or never when silent.
class BulletinServer : public QObject
{
public:
    // Listens on a loopback port that the system picks (port 0), so no fixed port is needed;
    // status lets a test send an error code with an otherwise valid body.
    explicit BulletinServer(QByteArray body, bool silent = false, int status = 200)
        : m_body(std::move(body)), m_silent(silent), m_status(status)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *s = m_server.nextPendingConnection();
            // A request may arrive in several reads, so bytes pile up in m_request until the blank
            // line that ends the headers; m_request is shared by every connection and is never
            // cleared.
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                m_request += s->readAll();
                // A silent server keeps the connection open and never replies, which leaves the
                // form's download pending until its own timeout.
                if (!m_request.contains("\r\n\r\n") || m_silent)
                    return;
                // Content-Length and Connection: close tell the client where the body ends; the
                // reason phrase is not checked by any test.
                s->write("HTTP/1.1 " + QByteArray::number(m_status) + " X\r\nContent-Type: text/plain\r\n"
                         "Content-Length: " + QByteArray::number(m_body.size())
                         + "\r\nConnection: close\r\n\r\n" + m_body);
                // Closes once the queued reply is written, so the client sees the whole body
                // followed by end of stream.
                s->disconnectFromHost();
            });
        });
    }
    // Base address with a trailing slash, as stored in the SolarServer setting; the form adds the
    // bulletin path to it.
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
    // Everything received so far, headers included, so a test can check the request line and the
    // User-Agent.
    QByteArray request() const { return m_request; }

private:
    QTcpServer m_server;
    QByteArray m_body;
    QByteArray m_request;
    bool m_silent;
    int m_status;
};


}  // namespace

// Each slot runs with fresh settings and a new scripted interaction from init(); every form reads
// and writes the settings folder chosen once in initTestCase().
class TestPropForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void bulletinShown();
    void bulletinFailures_data();
    void bulletinFailures();
    void usableWhilePending();
    void mapAndMarkers();
    void gridAndCells();
    void fluxMemoryAndBulletinAge();
    void inputsRecompute();
    void coordinatesWarning();
    void settingsWritten();
    void informationWindow();

private:
    // Stores the server in settings and shows a new form; timeoutMs bounds how long its bulletin
    // download may stay pending.
    TPROPForm *open(const QString &server, int timeoutMs = 5000);
    void setStation(double lat, double lon);
    // Holds the settings folder and the program folder for the whole run.
    QTemporaryDir m_dir;
    // Records dialogs, task messages and beeps instead of showing them, so tests can inspect them.
    ScriptedInteraction *m_ui = nullptr;
};

void TestPropForm::initTestCase()
{
    // Settings go to the temporary folder for the whole run.
    Settings::useFolder(m_dir.filePath("settings"));
    QDir().mkpath(m_dir.filePath("prog"));
    // The trailing slash matters: later paths are built by appending a file name directly, as in
    // informationWindow.
    State().ProgramDir = m_dir.filePath("prog") + u'/';
    // LoadMapLibrary looks in the program folder, so the map resource must be copied there before
    // it is loaded.
    QVERIFY(QFile::copy(QStringLiteral(TRAFI_BIN_DIR "/TRAFIMAP.rcc"), m_dir.filePath("prog/TRAFIMAP.rcc")));
    QVERIFY(LoadMapLibrary(State().ProgramDir));
    QFile nfo(m_dir.filePath("prog/Propag.nfo"));
    QVERIFY(nfo.open(QIODevice::WriteOnly));
    // Written as a Latin-1 byte with a CRLF ending; informationWindow expects it read back as
    // "prévoit".
    nfo.write("Ce module pr\xe9voit la propagation.\r\n");
}

void TestPropForm::init()
{
    // A previous slot may have left writes failing.
    Settings::setWriteFailure(false);
    // Also clears the application's own QSettings store, so values from one slot do not leak into
    // the next.
    QSettings("Norvane Software", "TRAFILOG").clear();
    m_ui = new ScriptedInteraction;
    SetUI(m_ui);
    // A station away from 0, 0, so the coordinates warning of coordinatesWarning does not appear.
    setStation(44.73, -1.04);
}

void TestPropForm::cleanup()
{
    // Detaches the scripted interaction before the next init installs a new one.
    SetUI(nullptr);
}

void TestPropForm::setStation(double lat, double lon)
{
    Settings s;
    s.writeExtended("Station", "Latitude", lat);
    s.writeExtended("Station", "Longitude", lon);
    // The call sign shows up as the station marker's tooltip and in the coordinates box title.
    s.writeString("Station", "CallSign", "F5XYZ");
}

TPROPForm *TestPropForm::open(const QString &server, int timeoutMs)
{
    // Written before construction so the new form's download targets this server.
    Settings().writeString("Divers", "SolarServer", server);
    auto *w = new TPROPForm(nullptr, timeoutMs);
    w->show();
    return w;
}

void TestPropForm::bulletinShown()
{
    // Padding makes the body much longer than the bulletin while the flux line stays near the
    // start.
    BulletinServer server(kBulletin + QByteArray(2000, '#'));
    TPROPForm *w = open(server.address());
    auto *flx = child<QDoubleSpinBox>(w, "FLXSpin");
    // The download is asynchronous, so the value is polled until it arrives.
    QTRY_COMPARE(flx->value(), 172.0);
    QCOMPARE(child<QGroupBox>(w, "SolarBox")->title(), u" Flux du bulletin "_qs);
    QCOMPARE(child<QLabel>(w, "FLXPanel")->text(), u"Flux solaire : 172.0 (bulletin)"_qs);
    // The bulletin's own date and its A and K indexes, never "today" by default.
    QVERIFY(child<QLabel>(w, "SolarStatus")->text().startsWith(u"Bulletin du 13 décembre 2026, indice A 5, indice K 1."_qs));
    // Sunspot number expected for flux 172.
    QCOMPARE(child<QLabel>(w, "TCHPanel")->text(), u"Taches solaires : 126.2"_qs);
    QCOMPARE(double(w->state().Flux), 172.0);
    // The form adds the path from solarBulletinUrl to the server address.
    QVERIFY(server.request().startsWith("GET /ftpdir/latest/wwv.txt HTTP/1.1"));
    QVERIFY(server.request().contains("User-Agent: RUVEDI"));
    QVERIFY(!m_ui->wasShown(u"Error"_qs));
    w->close();
}

void TestPropForm::bulletinFailures_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // A valid reply with no flux line, and a 404 carrying a full bulletin: both must end on the
    // fallback path.
    QTest::newRow("no flux") << QByteArray(":Issued: 2026 Dec 13 0905 UTC\nnothing here\n") << 200;
    QTest::newRow("not found") << kBulletin << 404;
}

void TestPropForm::bulletinFailures()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    BulletinServer server(body, false, status);
    TPROPForm *w = open(server.address());
    // Waits for the failure to be handled rather than for a fixed time.
    QTRY_VERIFY(!w->bulletinPending());
    // One quiet line, no dialog; the fallback flux says what it is.
    QVERIFY(m_ui->shown.isEmpty());
    const QString line = child<QLabel>(w, "SolarStatus")->text();
    // The failure line names the server tried; the actual text is printed if the check fails.
    QVERIFY2(line.startsWith(u"Bulletin solaire non reçu de "_qs + server.address()), qPrintable(line));
    QVERIFY(line.contains(u"Flux 100 par défaut"_qs));
    QCOMPARE(child<QDoubleSpinBox>(w, "FLXSpin")->value(), 100.0);
    QCOMPARE(child<QGroupBox>(w, "SolarBox")->title(), u" Flux par défaut "_qs);
    QCOMPARE(child<QLabel>(w, "FLXPanel")->text(), u"Flux solaire : 100.0 (défaut)"_qs);
    w->close();
}

void TestPropForm::usableWhilePending()
{
    BulletinServer server(kBulletin, true);
    // An 800 ms timeout with a silent server: the form must give up by itself well within the 5000
    // ms wait below.
    TPROPForm *w = open(server.address(), 800);
    // The window is there at once, with flux 100 and a full table.
    QVERIFY(w->bulletinPending());
    QCOMPARE(double(w->state().Flux), 100.0);
    // At least one of two cells is filled before any bulletin arrives.
    QVERIFY(!w->state().Table.text(5, 5).isEmpty() || !w->state().Table.text(12, 5).isEmpty());
    const QString before = w->state().Header.h20[2];
    // Map point for 140° E, 35° N: x = 180 + longitude, y = 90 − latitude.
    w->clickMap(180 + 140, 90 - 35);  // Japan
    QVERIFY(w->state().Header.h20[2] != before);
    // The header label shows the recomputed text, not the one from before the click.
    QCOMPARE(child<QWidget>(w, "H20")->findChild<QLabel *>("H20_2")->text(), w->state().Header.h20[2]);
    // The flux typed while waiting is kept when the answer finally fails.
    child<QDoubleSpinBox>(w, "FLXSpin")->setValue(150.0);
    // The spin box updates the state at once, without waiting for the download.
    QCOMPARE(double(w->state().Flux), 150.0);
    QTRY_VERIFY_WITH_TIMEOUT(!w->bulletinPending(), 5000);
    QVERIFY(child<QLabel>(w, "SolarStatus")->text().startsWith(u"Bulletin solaire non reçu"_qs));
    QCOMPARE(child<QDoubleSpinBox>(w, "FLXSpin")->value(), 150.0);
    // "(saisi)" marks a typed flux, where a failure without one reads "(défaut)".
    QCOMPARE(child<QLabel>(w, "FLXPanel")->text(), u"Flux solaire : 150.0 (saisi)"_qs);
    // Closing while a download is pending is safe.
    BulletinServer silent(kBulletin, true);
    TPROPForm *w2 = open(silent.address());
    QVERIFY(w2->bulletinPending());
    w2->close();
    // Lets the event loop process the closed form whose download is still open.
    QTest::qWait(50);
    w->close();
}

void TestPropForm::mapAndMarkers()
{
    setStation(35.6, 140.0);
    // The tests expect no server to answer on this loopback port, so the download fails and the
    // fallback flux is used.
    TPROPForm *w = open(u"http://127.0.0.1:9/"_qs);
    auto *map = child<QWidget>(w, "MAP");
    QCOMPARE(map->size(), QSize(360, 180));
    // x = 180 + 140 = 320, y = 90 − 35.6 = 54.4, shown at 54.
    QCOMPARE(child<QWidget>(w, "STA")->pos(), QPoint(320, 54));
    QCOMPARE(child<QWidget>(w, "STA")->toolTip(), u"F5XYZ"_qs);
    QCOMPARE(child<QGroupBox>(w, "LocalGroupBox")->title(), u" Coordonnées de F5XYZ "_qs);
    QCOMPARE(child<QLabel>(w, "ORIGLon")->text(), u"140° Est"_qs);
    // 0.6° is 36 minutes.
    QCOMPARE(child<QLabel>(w, "ORIGLat")->text(), u"35° 36' Nord"_qs);
    // Default target 0, 0.
    QCOMPARE(child<QWidget>(w, "CC")->pos(), QPoint(176, 86));
    QTest::mouseMove(map, QPoint(180, 90));
    // At exactly 0 the pointer text still names West and South.
    QCOMPARE(child<QLabel>(w, "LBL")->text(), u"Longitude 0° Ouest - Latitude 0° Sud"_qs);
    // x 106 gives 180 − 106 = 74° West, y 50 gives 90 − 50 = 40° North; the marker moves to (102,
    // 46).
    QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(106, 50));
    QCOMPARE(child<QWidget>(w, "CC")->pos(), QPoint(102, 46));
    w->close();
    Settings s;
    // The target is saved on close as whole degrees, with West and North positive.
    QCOMPARE(s.readInteger("Station", "DistLon", 0), 74);
    QCOMPARE(s.readInteger("Station", "DistLat", 0), 40);
    // Reopened, the marker is where the target was left.
    w = open(u"http://127.0.0.1:9/"_qs);
    QCOMPARE(child<QWidget>(w, "CC")->pos(), QPoint(102, 46));
    QTest::mouseClick(child<QWidget>(w, "MAP"), Qt::LeftButton, {}, QPoint(180, 90));
    QCOMPARE(child<QWidget>(w, "CC")->pos(), QPoint(176, 86));
    w->close();
    // The default of 5 proves that 0 was actually written rather than missing.
    QCOMPARE(Settings().readInteger("Station", "DistLon", 5), 0);
}

void TestPropForm::gridAndCells()
{
    // Same target as mapAndMarkers (74° W, 40° N), so the table is computed for a fixed path.
    Settings().writeInteger("Station", "DistLon", 74);
    Settings().writeInteger("Station", "DistLat", 40);
    TPROPForm *w = open(u"http://127.0.0.1:9/"_qs);
    // Waits for the download to fail so the table is not recomputed during the checks.
    QTRY_VERIFY(!w->bulletinPending());
    // Drops anything shown while opening, so last() below is the cell message.
    m_ui->clear();
    auto *grid = child<QTableView>(w, "MUFGrid");
    QAbstractItemModel *m = grid->model();
    // The view shows the state's table transposed: model (row, column) maps to table (column,
    // row).
    QCOMPARE(m->rowCount(), 16);
    QCOMPARE(m->columnCount(), 26);
    const PropagationTable &t = w->state().Table;
    for (int c = 0; c < 26; ++c)
        for (int r = 0; r < 16; ++r) {
            QCOMPARE(m->index(r, c).data().toString(), t.text(c, r));
            QCOMPARE(m->index(r, c).data(Qt::BackgroundRole).value<QColor>(), t.at(c, r).background);
        }
    const int hour = QDateTime::currentDateTimeUtc().time().hour();
    // Column 0 holds frequency labels, so the current UTC hour is highlighted at column hour + 1
    // of hour row 15.
    QCOMPARE(m->index(15, hour + 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    QCOMPARE(child<QWidget>(w, "H10")->findChild<QLabel *>("H10_1")->text(), w->state().Header.h10[1]);
    QCOMPARE(child<QWidget>(w, "H20")->findChild<QLabel *>("H20_2")->text(), w->state().Header.h20[2]);

    // A filled cell explains itself, an empty one says so.
    int filledRow = -1, filledCol = -1, emptyRow = -1, emptyCol = -1;
    // Skips column 0 and the hour row, keeping the last filled and the last empty cell met.
    for (int c = 1; c < 26; ++c)
        for (int r = 0; r < 15; ++r)
            if (t.text(c, r).isEmpty()) {
                emptyRow = r;
                emptyCol = c;
            } else {
                filledRow = r;
                filledCol = c;
            }
    QVERIFY(filledRow >= 0 && emptyRow >= 0);
    // The click goes to the viewport at the centre of the cell's rectangle, where the view
    // receives it.
    auto clickCell = [grid](int r, int c) {
        const QRect rect = grid->visualRect(grid->model()->index(r, c));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    };
    clickCell(filledRow, filledCol);
    QCOMPARE(m_ui->last()->title, u"Ce que cela signifie..."_qs);
    QCOMPARE(m_ui->last()->text,
             explainCell(1, filledCol, filledRow, t.text(filledCol, filledRow)).text);
    clickCell(emptyRow, emptyCol);
    QCOMPARE(m_ui->last()->title, u"Information"_qs);
    // An empty cell gets a warning-style message titled Information.
    QCOMPARE(m_ui->last()->icon, MsgIcon::Warning);
    const int before = int(m_ui->shown.size());
    clickCell(15, 3);  // the hour row
    clickCell(4, 0);   // a frequency label
    // The hour row and the label column open nothing, so the count of shown items is unchanged.
    QCOMPARE(int(m_ui->shown.size()), before);
    w->close();
}

// A typed flux outlives the window; an old bulletin says its age; a
// disturbed field is said; the station moved in the options moves here.
void TestPropForm::fluxMemoryAndBulletinAge()
{
    TPROPForm *w = open(u"http://127.0.0.1:9/"_qs);
    QTRY_VERIFY(!w->bulletinPending());
    child<QDoubleSpinBox>(w, "FLXSpin")->setValue(133.0);
    w->close();
    // Flushes deferred deletions so the closed form is gone before the next one reads the saved
    // flux.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = open(u"http://127.0.0.1:9/"_qs);
    QCOMPARE(double(w->state().Flux), 133.0);
    QCOMPARE(child<QLabel>(w, "FLXPanel")->text(), u"Flux solaire : 133.0 (saisi)"_qs);
    QTRY_VERIFY(!w->bulletinPending());
    // The failed download does not replace a typed flux.
    QCOMPARE(double(w->state().Flux), 133.0);
    w->close();

    // Same bulletin with an older issue time and high A and K indexes.
    QByteArray old = kBulletin;
    old.replace("2026 Dec 13 0905 UTC", "2022 Jan 05 2105 UTC");
    old.replace("A-index 5", "A-index 48");
    old.replace("was 1.", "was 6.");
    BulletinServer server(old);
    w = open(server.address());
    QTRY_VERIFY(!w->bulletinPending());
    QCOMPARE(double(w->state().Flux), 133.0);  // typed today: fresher than a 2022 bulletin
    const QString status = child<QLabel>(w, "SolarStatus")->text();
    QVERIFY2(status.startsWith(u"Bulletin du 5 janvier 2022, indice A 48, indice K 6."_qs), qPrintable(status));
    QVERIFY(status.contains(u"n'est pas celui du jour"_qs));
    // With A 48 and K 6 the status reports a disturbed field.
    QVERIFY(status.contains(u"Champ magnétique perturbé"_qs));

    setStation(-33.9, 151.2);
    const QString before = w->state().Header.h20[2];
    // The form answers this signal by reloading the station and recomputing.
    emit MainMessenger::instance()->defaultsChanged();
    // −33.9 is shown as 33° … Sud, so the text starts with 33.
    QCOMPARE(child<QLabel>(w, "ORIGLat")->text().left(2), u"33"_qs);
    QVERIFY(w->state().Header.h20[2] != before);
    w->close();
}

void TestPropForm::inputsRecompute()
{
    Settings().writeInteger("Station", "DistLon", 74);
    Settings().writeInteger("Station", "DistLat", 40);
    TPROPForm *w = open(u"http://127.0.0.1:9/"_qs);
    // The third display button sets Display 4, in which table cell (0, 13) reads "FRQ".
    child<QRadioButton>(w, "DisplayGroup3")->click();
    QCOMPARE(w->state().Display, 4);
    QCOMPARE(w->state().Table.text(0, 13), u"FRQ"_qs);
    child<QRadioButton>(w, "AGTGroup2")->click();
    QCOMPARE(w->state().GainTable, Antenna::Yagi);
    child<QSpinBox>(w, "ANGSpin")->setValue(12);
    QCOMPARE(w->state().MinAngle, 12);
    child<QSpinBox>(w, "PWRSpin")->setValue(1);
    // 1 W is 10·log10(1) = 0 dBW.
    QCOMPARE(w->state().Header.h10[3], u"Puissance : 0 dBW"_qs);
    QCOMPARE(child<QSpinBox>(w, "PWRSpin")->maximum(), 1500);
    QCOMPARE(child<QSpinBox>(w, "ANGSpin")->maximum(), 90);
    // The settings panel comes and goes.
    auto *panel = child<QWidget>(w, "SetupPanel");
    QVERIFY(!panel->isVisible());
    QTest::mouseClick(child<QPushButton>(w, "ModifBtn"), Qt::LeftButton);
    QVERIFY(panel->isVisible());
    QTest::mouseClick(child<QPushButton>(w, "CloseBtn"), Qt::LeftButton);
    QVERIFY(!panel->isVisible());
    w->close();
    Settings s;
    // Every input is saved on close; Yagi is stored as 2.
    QCOMPARE(s.readInteger("Station", "Display", 0), 4);
    QCOMPARE(s.readInteger("Station", "GainTable", 0), 2);
    QCOMPARE(s.readInteger("Station", "MinAngle", 0), 12);
    QCOMPARE(s.readInteger("Station", "Power", 0), 1);
}

void TestPropForm::coordinatesWarning()
{
    setStation(0, 0);
    TPROPForm *w = open(u"http://127.0.0.1:9/"_qs);
    // The warning comes after the form opens, so it is polled.
    QTRY_VERIFY(m_ui->wasShown(u"Attention"_qs));
    const ShownText *task = nullptr;
    // Keeps the last task message recorded.
    for (const ShownText &s : m_ui->shown)
        if (s.kind == u"task")
            task = &s;
    QVERIFY(task);
    QVERIFY(task->text.contains(u"Problème de coordonnées"));
    QVERIFY(task->text.contains(u"Lancez le dialogue de configuration et entrez vos coordonnées."));
    QVERIFY(m_ui->beeps.contains(Interaction::Beep::Warning));
    // Longitude 0 has no hemisphere name.
    QCOMPARE(child<QLabel>(w, "ORIGLon")->text(), u"0°"_qs);
    w->close();
    // With coordinates nothing is asked.
    setStation(44.73, -1.04);
    m_ui->clear();
    w = open(u"http://127.0.0.1:9/"_qs);
    // A short wait so that a late warning, if any, would be recorded.
    QTest::qWait(20);
    QVERIFY(!m_ui->wasShown(u"Attention"_qs));
    w->close();
}

void TestPropForm::settingsWritten()
{
    Settings().writeBool("Station", "Path", true);
    TPROPForm *w = open(u"http://127.0.0.1:9/"_qs);
    QVERIFY(w->state().LongPath);
    // Makes the writes done on close fail.
    Settings::setWriteFailure(true);
    w->close();
    // A failed write is reported through the interaction.
    QVERIFY(m_ui->wasShown(SettingsWriteErrorText));
    Settings::setWriteFailure(false);
    // The stored value is still the one written before the form opened.
    QVERIFY(Settings().readBool("Station", "Path", false));
}

void TestPropForm::informationWindow()
{
    TPROPForm *w = open(u"http://127.0.0.1:9/"_qs);
    QTest::mouseClick(child<QPushButton>(w, "InfoBtn"), Qt::LeftButton);
    auto *nfo = child<QWidget>(w, "PropInfoForm");
    // A first opening uses the default size and position.
    QCOMPARE(nfo->size(), QSize(480, 380));
    QCOMPARE(nfo->windowTitle(), u"A quoi sert ce module de propagation ?..."_qs);
    QCOMPARE(nfo->pos(), QPoint(100, 100));
    QVERIFY(child<QPlainTextEdit>(nfo, "NfoMemo")->toPlainText().startsWith(u"Ce module prévoit"));
    nfo->move(150, 160);
    QTest::mouseClick(child<QPushButton>(nfo, "FermerBtn"), Qt::LeftButton);
    // Closing with Fermer stores the window position.
    QCOMPARE(Settings().readInteger("Divers", "NfoLeft", 0), 150);
    QCOMPARE(Settings().readInteger("Divers", "NfoTop", 0), 160);
    // Deletes the closed information window so the search below finds the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A missing file says so.
    QFile::rename(State().ProgramDir + "Propag.nfo", State().ProgramDir + "Propag.bak");
    w->showInformation();
    nfo = child<QWidget>(w, "PropInfoForm");
    QCOMPARE(child<QPlainTextEdit>(nfo, "NfoMemo")->toPlainText(),
             u"Le fichier \"Propag.nfo\" est introuvable"_qs);
    // Puts the file back for later tests.
    QFile::rename(State().ProgramDir + "Propag.bak", State().ProgramDir + "Propag.nfo");
    w->close();
}

QTEST_MAIN(TestPropForm)
#include "test_propform.moc"
