// The tools window on the real "locator.html", offscreen and without network:
// the page's four functions and its form, the remote locator, the locator
// panel, the world clock, closing.
#include "geo/divform.h"
#include "geo/geowindows.h"
#include "geo/locator.h"
#include "geo/worldclock.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/mainmessage.h"
#include "ui/webview.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace trafi;

namespace {
// The path to the map page is built by string-literal concatenation with the TRAFI_DATA_DIR macro.
const QString kPage = QStringLiteral(TRAFI_DATA_DIR "/locator.html");

// Looks for a QLabel with the given name first, then a QLineEdit. A missing widget gives a
// "<missing name>" text, so the comparison fails with a readable value instead of crashing.
QString text(QWidget *w, const char *name)
{
    if (auto *l = w->findChild<QLabel *>(QLatin1String(name)))
        return l->text();
    if (auto *e = w->findChild<QLineEdit *>(QLatin1String(name)))
        return e->text();
    return QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// Markers and lines on the page, as [kind, lat, lon, title, popup].
QVariantList overlays(TWebPageView *wb)
{
    // Layers that are not markers are read as lines. For a line, the last two slots hold its last
    // point instead of a title and pop-up.
    return EvaluateAndWait(wb, QStringLiteral(
        "TrafiMap.overlays.getLayers().map(function (l) {"
        "  if (l instanceof L.Marker) { var p = l.getLatLng();"
        "    return ['marker', p.lat, p.lng, l.options.title, l.getPopup().getContent()]; }"
        "  var q = l.getLatLngs(); return ['line', q[0].lat, q[0].lng, q[q.length-1].lat, q[q.length-1].lng]; })")).toList();
}
} // namespace

class TestGeoDivForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageFunctionsAndForm();
    void remoteLocatorDrawsMarkersLineAndTexts();
    void remoteLocatorRefusals_data();
    void remoteLocatorRefusals();
    void samePointTwice();
    void ownStationCentredAndEscaped();
    void locatorPanel();
    void pageNotLoadedGivesErreur();
    void clockFillsTheTimeRows();
    void closingReportsAndStopsTheClock();

private:
    // Replaces any previous form and shows the new one with no parent. m_form owns it, so cleanup
    // destroys it after each test.
    TDivForm *open(const QString &page = kPage);
    // Created fresh in each init. It holds the settings folder and gives the path used for an
    // absent page.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Records the messages the code shows instead of displaying them. A new one is installed with
    // SetUI in each init, and the tests read its last() and shown.
    ScriptedInteraction *m_ui = nullptr;
    std::unique_ptr<TDivForm> m_form;
    // Codes received from MainMessenger. The list is cleared in init, so each test sees only its
    // own codes.
    QList<int> m_codes;
};

void TestGeoDivForm::initTestCase()
{
    // The internet check always answers false, so every test runs as if offline.
    SetInternetCheck([] { return false; });
    // Connected once for the whole run, because initTestCase runs only once.
    connect(MainMessenger::instance(), &MainMessenger::message, this,
            [this](int code, qint64) { m_codes.append(code); });
}

void TestGeoDivForm::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Settings go to the temporary folder, so values written by one test never reach the next.
    // Write failures are switched off so that saves succeed.
    Settings::useFolder(m_dir->filePath("settings"));
    Settings::setWriteFailure(false);
    m_ui = new ScriptedInteraction;
    SetUI(m_ui);
    m_codes.clear();
}

void TestGeoDivForm::cleanup()
{
    // Destroys the form before the next init replaces the folder and the interaction object.
    m_form.reset();
}

TDivForm *TestGeoDivForm::open(const QString &page)
{
    m_form = std::make_unique<TDivForm>(nullptr, page);
    m_form->show();
    return m_form.get();
}

void TestGeoDivForm::pageFunctionsAndForm()
{
    TDivForm *f = open();
    TWebPageView *wb = f->browser();
    // Waits for the page so that its functions exist before any script calls them.
    QVERIFY(WaitForPage(wb));
    // JsCall builds the call text. Numbers go in as given, and JsString quotes text so that markup
    // stays inside one argument.
    wb->ExecJScript(JsCall("CreateMarker", {"45.5", "4.8", JsString("F1ZZZ"), JsString("<b>Lyon</b>")}));
    wb->ExecJScript(JsCall("CreateMarker", {"-33.9", "151.2", JsString("VK2"), JsString("Sydney")}));
    wb->ExecJScript(JsCall("TracePolyLine", {"45.5", "4.8", "-33.9", "151.2"}));
    QVariantList o = overlays(wb);
    QCOMPARE(o.size(), 3);
    QCOMPARE(o[0].toList(), (QVariantList{"marker", 45.5, 4.8, "F1ZZZ", "<b>Lyon</b>"}));
    // The third overlay is the line. mid(1) drops its kind and compares its end points with the
    // two marker positions.
    QCOMPARE(o[2].toList().mid(1), (QVariantList{45.5, 4.8, -33.9, 151.2}));

    // CenterMap takes latitude, longitude and zoom. The centre is compared within 0.02 degree and
    // the zoom exactly.
    wb->ExecJScript(JsCall("CenterMap", {"48.85", "2.35", "6"}));
    const QVariantList centre = EvaluateAndWait(wb, "[TrafiMap.map.getCenter().lat, TrafiMap.map.getCenter().lng, TrafiMap.map.getZoom()]").toList();
    QVERIFY(qAbs(centre[0].toDouble() - 48.85) < 0.02);
    QVERIFY(qAbs(centre[1].toDouble() - 2.35) < 0.02);
    QCOMPARE(centre[2].toInt(), 6);

    wb->ExecJScript("deleteOverlays();");
    QCOMPARE(overlays(wb).size(), 0);

    // A click on the map fills the form "localisation".
    wb->ExecJScript("TrafiMap.map.fire('click', {latlng: L.latLng(43.6047, 1.4442)});");
    bool done = false;
    QStringList values;
    // readForm answers through a callback, so QTRY_VERIFY runs the event loop until the callback
    // has run.
    wb->readForm("localisation", {"latitude", "longitude"}, [&](bool ok, const QStringList &v) {
        QVERIFY(ok);
        values = v;
        done = true;
    });
    QTRY_VERIFY(done);
    QCOMPARE(values, (QStringList{"43.6047", "1.4442"}));
    // Coordinates that are not numbers place nothing.
    wb->ExecJScript(JsCall("CreateMarker", {JsNumber("1);deleteOverlays("), "2", JsString("x"), JsString("y")}));
    // A coordinate carrying script text must not produce a marker, so the layer count stays at 0.
    QCOMPARE(overlays(wb).size(), 0);
}

void TestGeoDivForm::remoteLocatorDrawsMarkersLineAndTexts()
{
    Settings s;
    // The own station is stored before the form opens, so its panels show it at once.
    s.writeExtended("Station", "Latitude", 48.85L);
    s.writeExtended("Station", "Longitude", 2.35L);
    s.writeString("Station", "Locator", "JN18EU");
    s.writeString("Station", "CallSign", "F6KBF");
    TDivForm *f = open();
    // The group title puts one blank on each side of the callsign.
    QCOMPARE(f->findChild<QWidget *>("OwnGroup")->property("title").toString(), QStringLiteral(" F6KBF "));
    QCOMPARE(text(f, "LatPanel"), QStringLiteral("48.85"));
    auto *remote = f->findChild<QPushButton *>("RemoteBtn");
    // The centring button stays disabled until a valid remote locator has been typed.
    QVERIFY(!remote->isEnabled());
    // Lower case is accepted here, unlike LocateOnEuroMap. The panels show the coordinates with 15
    // significant digits.
    QTest::keyClicks(f->findChild<QLineEdit *>("LOCEdit"), "in94lr");
    QCOMPARE(text(f, "LTTPanel"), QStringLiteral("44.7083333333333"));
    QCOMPARE(text(f, "LNGPanel"), QStringLiteral("-1.08333333333333"));
    QVERIFY(remote->isEnabled());
    // The expected texts come from ToolsDistanceTexts on the same four values, which ties the
    // window to that function rather than to fixed numbers.
    const auto d = ToolsDistanceTexts(48.85L, 2.35L, 44.7083333333333L, -1.08333333333333L);
    QCOMPARE(text(f, "DISTEdit"), d->distance);
    QCOMPARE(text(f, "AZMEdit"), d->azimuth);
    // A valid locator brings no message.
    QVERIFY(m_ui->shown.isEmpty());

    QVERIFY(WaitForPage(f->browser()));
    const QVariantList o = overlays(f->browser());
    QCOMPARE(o.size(), 3);
    // The overlays arrive in order: the own marker, the remote marker, then the line between them.
    QCOMPARE(o[0].toList().mid(0, 4), (QVariantList{"marker", 48.85, 2.35, "F6KBF"}));
    QCOMPARE(o[1].toList().mid(0, 4), (QVariantList{"marker", 44.7083333333333, -1.08333333333333, "Station distante"}));
    // The pop-up shows the locator as typed.
    QCOMPARE(o[1].toList()[4].toString(),
             QStringLiteral("<b>Station distante</b></br>Locator <b>in94lr</b></br>Latitude <b>44.7083333333333</b></br>"
                            "Longitude <b>-1.08333333333333</b>"));
    // The line runs from the own station to the remote one.
    QCOMPARE(o[2].toList().mid(1), (QVariantList{48.85, 2.35, 44.7083333333333, -1.08333333333333}));

    // The centring button follows the remote station.
    QTest::mouseClick(remote, Qt::LeftButton);
    // The map centres on the remote station, checked within 0.001 degree.
    const QVariantList c = EvaluateAndWait(f->browser(), "[TrafiMap.map.getCenter().lat, TrafiMap.map.getCenter().lng]").toList();
    QVERIFY(qAbs(c[0].toDouble() - 44.7083) < 0.001 && qAbs(c[1].toDouble() + 1.0833) < 0.001);
    // Removing the markers keeps the texts.
    QTest::mouseClick(f->findChild<QPushButton *>("DeleteBtn"), Qt::LeftButton);
    // DeleteBtn clears the map layers only, and the panels keep the last computed values.
    QCOMPARE(overlays(f->browser()).size(), 0);
    QCOMPARE(text(f, "LTTPanel"), QStringLiteral("44.7083333333333"));
}

void TestGeoDivForm::remoteLocatorRefusals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // Five characters disable the button without a message. A wrong letter or digit brings a
    // warning that names its 1-based position: S is character 2 of IS94LR, and A is character 4 of
    // IN9ALR.
    QTest::newRow("five characters do nothing") << "JN18E" << QString();
    QTest::newRow("wrong field letter") << "IS94LR"
                                        << "Le caractère n°2 est erroné !\r\nLe format du QTH Locator est RR99XX";
    QTest::newRow("letter for a digit") << "IN9ALR"
                                        << "Le caractère n°4 est erroné !\r\nLe format du QTH Locator est RR99XX";
}

void TestGeoDivForm::remoteLocatorRefusals()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TDivForm *f = open();
    QVERIFY(WaitForPage(f->browser()));
    auto *edit = f->findChild<QLineEdit *>("LOCEdit");
    // A valid locator comes first, so the test can check that a refusal keeps its results.
    QTest::keyClicks(edit, "JN18EU");
    QVERIFY(f->findChild<QPushButton *>("RemoteBtn")->isEnabled());
    const QString dist = text(f, "DISTEdit");
    // Clears the recorded messages so that only the refusal's message is checked.
    m_ui->clear();
    // setText delivers the whole text in one change, where keyClicks would type it one prefix at a
    // time.
    edit->setText(typed);
    QVERIFY(!f->findChild<QPushButton *>("RemoteBtn")->isEnabled());
    // A refused text keeps the panels, the distance and the three overlays of the last valid
    // locator.
    QCOMPARE(text(f, "LTTPanel"), LocatorToLatLonText("JN18EU", LocatorCoord::Latitude));
    QCOMPARE(text(f, "DISTEdit"), dist);
    QCOMPARE(overlays(f->browser()).size(), 3);
    if (message.isEmpty()) {
        QVERIFY(m_ui->shown.isEmpty());
    } else {
        QCOMPARE(m_ui->last()->text, message);
        QCOMPARE(m_ui->last()->title, QStringLiteral("Attention"));
    }
}

void TestGeoDivForm::samePointTwice()
{
    Settings s;
    // The own station is stored at exactly the coordinates IN94LR gives, so the remote point
    // equals the own point.
    s.writeExtended("Station", "Latitude", *LocatorToLatLon("IN94LR", LocatorCoord::Latitude));
    s.writeExtended("Station", "Longitude", *LocatorToLatLon("IN94LR", LocatorCoord::Longitude));
    TDivForm *f = open();
    QTest::keyClicks(f->findChild<QLineEdit *>("LOCEdit"), "IN94LR");
    // Equal points bring an error message and leave the distance empty.
    QCOMPARE(m_ui->last()->text, QStringLiteral("Probablement le même QTH Locator..."));
    QCOMPARE(m_ui->last()->title, QStringLiteral("Erreur !"));
    QCOMPARE(text(f, "DISTEdit"), QString());
    // Markers and line are drawn all the same.
    QVERIFY(WaitForPage(f->browser()));
    QCOMPARE(overlays(f->browser()).size(), 3);
}

void TestGeoDivForm::ownStationCentredAndEscaped()
{
    // Nothing stored: the own station is at 0, 0; a callsign with quotes and
    // markup stays one argument and shows as text in the pop-up.
    Settings().writeString("Station", "CallSign", "F\"1<i>X</i>\n");
    TDivForm *f = open();
    QCOMPARE(text(f, "LatPanel"), QStringLiteral("0"));
    QVERIFY(WaitForPage(f->browser()));
    // VoirBtn draws the own station alone: one marker and no line.
    QTest::mouseClick(f->findChild<QPushButton *>("VoirBtn"), Qt::LeftButton);
    const QVariantList o = overlays(f->browser());
    QCOMPARE(o.size(), 1);
    // The title keeps the raw text, while the pop-up turns the quote and angle brackets into HTML
    // entities and keeps the newline as it is.
    QCOMPARE(o[0].toList().mid(0, 4), (QVariantList{"marker", 0, 0, "F\"1<i>X</i>\n"}));
    QVERIFY(o[0].toList()[4].toString().startsWith(QStringLiteral("<b>F&quot;1&lt;i&gt;X&lt;/i&gt;\n</b>")));
    // Offline the page does not zoom past its own outline.
    const QVariantList c = EvaluateAndWait(f->browser(), "[TrafiMap.map.getCenter().lat, TrafiMap.map.getZoom(), TrafiMap.map.getMaxZoom()]").toList();
    // The view is centred at latitude 0 and sits at the page's maximum zoom.
    QCOMPARE(c[0].toDouble(), 0.0);
    QCOMPARE(c[1].toInt(), c[2].toInt());
}

void TestGeoDivForm::locatorPanel()
{
    TDivForm *f = open();
    QWidget *panel = f->findChild<QWidget *>("LOCPanel");
    // The locator panel starts hidden. ComputeLocBtn shows it, and CloseBtn hides it again.
    QVERIFY(panel->isHidden());
    QTest::mouseClick(f->findChild<QPushButton *>("ComputeLocBtn"), Qt::LeftButton);
    QVERIFY(!panel->isHidden());

    auto *lat = f->findChild<QLineEdit *>("LATEdit");
    auto *lon = f->findChild<QLineEdit *>("LONEDit");
    lat->setText("44.73");
    lon->setText("-1.04");
    QTest::mouseClick(f->findChild<QPushButton *>("CalculBtn"), Qt::LeftButton);
    QCOMPARE(text(f, "MYLOCPanel"), QStringLiteral("IN94LR"));
    // A comma as decimal separator is refused with a message, and the last computed locator stays
    // shown.
    lat->setText("44,73");
    QTest::mouseClick(f->findChild<QPushButton *>("CalculBtn"), Qt::LeftButton);
    QCOMPARE(m_ui->last()->text, QStringLiteral("Erreur probable de coordonnées..."));
    QCOMPARE(m_ui->last()->title, QStringLiteral("Erreur !"));
    QCOMPARE(text(f, "MYLOCPanel"), QStringLiteral("IN94LR"));

    // A point clicked on the map comes into the fields.
    QVERIFY(WaitForPage(f->browser()));
    f->browser()->ExecJScript("TrafiMap.map.fire('click', {latlng: L.latLng(35.6895, 139.6917)});");
    // NewBtn reads the clicked point from the page's form. The reply is asynchronous, hence
    // QTRY_COMPARE.
    QTest::mouseClick(f->findChild<QPushButton *>("NewBtn"), Qt::LeftButton);
    QTRY_COMPARE(lat->text(), QStringLiteral("35.6895"));
    QCOMPARE(lon->text(), QStringLiteral("139.6917"));
    QTest::mouseClick(f->findChild<QPushButton *>("CalculBtn"), Qt::LeftButton);
    QCOMPARE(text(f, "MYLOCPanel"), QStringLiteral("PM95UQ"));

    QTest::mouseClick(f->findChild<QPushButton *>("CloseBtn"), Qt::LeftButton);
    QVERIFY(panel->isHidden());
}

void TestGeoDivForm::pageNotLoadedGivesErreur()
{
    // With an absent page, reading the map point fails and brings the bare message "Erreur".
    TDivForm *f = open(m_dir->filePath("absent.html"));
    QTest::mouseClick(f->findChild<QPushButton *>("NewBtn"), Qt::LeftButton);
    QTRY_VERIFY(!m_ui->shown.isEmpty());
    QCOMPARE(m_ui->last()->text, QStringLiteral("Erreur"));
    // The rest of the window still works.
    QTest::keyClicks(f->findChild<QLineEdit *>("LOCEdit"), "JN18EU");
    QVERIFY(f->findChild<QPushButton *>("RemoteBtn")->isEnabled());
}

void TestGeoDivForm::clockFillsTheTimeRows()
{
    TDivForm *f = open();
    QTableWidget *grid = f->timeGrid();
    // The 12 × 9 grid holds 6 rows of 9 city names (row 0 starts with Heure TU, row 10 ends with
    // Yakoutsk), which matches the 54 clock cells. Each name row is followed by a row for its
    // texts.
    QCOMPARE(grid->rowCount(), 12);
    QCOMPARE(grid->columnCount(), 9);
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("Heure TU"));
    QCOMPARE(grid->item(10, 8)->text(), QStringLiteral("Yakoutsk"));
    QVERIFY(grid->item(0, 0)->font().bold());
    QCOMPARE(grid->item(1, 0)->text(), QString());  // until the first tick
    QVERIFY(f->findChild<QTimer *>("Horloge")->isActive());
    // Fills the time rows at once instead of waiting for the timer.
    f->AfficheDateHeure();
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    for (int row = 1; row < 12; row += 2)
        for (int col = 0; col < 9; ++col)
            QVERIFY(grid->item(row, col)->text().contains(QStringLiteral("\r\n")));
    // The UTC cell (a minute boundary may pass meanwhile).
    const QString now = grid->item(1, 0)->text();
    // Each cell ends with the ClockTimeText of its time. Both the current minute and the next one
    // are accepted.
    QVERIFY(now.endsWith(ClockTimeText(utc.time())) || now.endsWith(ClockTimeText(utc.time().addSecs(60))));
}

void TestGeoDivForm::closingReportsAndStopsTheClock()
{
    TDivForm *f = open();
    f->close();
    // Closing sends exactly one code, CloseDivers, and stops the timer named Horloge.
    QCOMPARE(m_codes, QList<int>{MainCode::CloseDivers});
    QVERIFY(!f->findChild<QTimer *>("Horloge")->isActive());
}

int main(int argc, char **argv)
{
    // PrepareWebEngine is called before the QApplication is built. A QTEST_ macro main creates the
    // application itself and leaves no place for this call.
    PrepareWebEngine();
    QApplication app(argc, argv);
    TestGeoDivForm t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_geo_divform.moc"
