// The world map and the European locator map windows: drawing, pointer,
// stations, questions, grid and summary, placement and close codes, and the
// grid's locator reaching the European map.
#include "geo/daynight.h"
#include "geo/eurolocator.h"
#include "geo/geowindows.h"
#include "geo/locform.h"
#include "geo/mapform.h"
#include "geo/mapgeometry.h"
#include "geo/maplink.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/childwindows.h"
#include "ui/mainmessage.h"
#include "ui/shellstate.h"
#include "ui/shellregistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace trafi;

namespace {

// Loads the four images that the day/night drawing takes, from the data folder fixed at build
// time. A missing file gives a null QImage here rather than an error.
DayNightPictures sourcePictures()
{
    const QString dir = QStringLiteral(TRAFI_DATA_DIR "/maps/");
    return {QImage(dir + "MAP_DAY.jpg"), QImage(dir + "MAP_NIGHT.jpg"), QImage(dir + "SUN_BMP.bmp"),
            QImage(dir + "SUN_ALPHA.bmp")};
}

// A stand-in for the logbook grid: the one signal the map listens to.
class FakeGrid : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Emits the signal directly, as a click on a grid row would, so a test can feed in a locator
    // and a callsign without a logbook.
    void click(const QString &loc, const QString &call) { emit locatorSelected(loc, call); }
signals:
    void locatorSelected(const QString &locator, const QString &callsign);
};

// The smallest shell: an area, the child windows it opened, the codes it got.
class MiniShell : public IShell {
public:
    // The area is sized and shown so child windows get real geometry. Every code sent through
    // MainMessenger is appended to codes, with the area as the connection's context object.
    MiniShell()
    {
        area.resize(1000, 800);
        area.show();
        QObject::connect(MainMessenger::instance(), &MainMessenger::message, &area,
                         [this](int code, qint64) { codes.append(code); });
    }
    // The windows still in the area report as they go: not into a list that is gone.
    ~MiniShell() override { QObject::disconnect(MainMessenger::instance(), nullptr, &area, nullptr); }
    QWidget *mainWidget() override { return &area; }
    QMdiArea *mdiArea() override { return &area; }
    QAction *action(const QString &) const override { return nullptr; }
    QMenu *recentFilesMenu() const override { return nullptr; }
    QMenu *programsMenu() const override { return nullptr; }
    void FichierOuvert(bool) override {}
    // Reads the shared ShellState, so the bits set in openChildWindow and any the windows change
    // themselves are both seen.
    quint16 openWindows() const override { return State().OpenWindows; }
    QWidget *childWindow(ChildWindow kind) const override { return children.value(quint16(kind)); }
    // Returns the window already held for this kind while its pointer is live. Otherwise it builds
    // one from the factory registered for the kind, with this shell and the area as parent, adds
    // it as a sub-window, and records both the pointer and the kind's bit.
    QWidget *openChildWindow(ChildWindow kind, const WindowRequest &request = {}) override
    {
        if (QWidget *w = childWindow(kind))
            return w;
        WindowRequest r = request;
        r.shell = this;
        r.parent = &area;
        QWidget *w = ShellRegistry::window(kind)(r);
        area.addSubWindow(w)->show();
        children.insert(quint16(kind), w);
        // Each ChildWindow value is used as a bit, so several open windows combine in one mask.
        State().OpenWindows |= quint16(kind);
        return w;
    }
    void runCommand(const QString &) override {}
    void setStatusText(int, const QString &) override {}
    QString statusText(int) const override { return {}; }

    QMdiArea area;
    // QPointer entries turn null when a window is destroyed, so a deleted window is rebuilt on the
    // next open.
    QHash<quint16, QPointer<QWidget>> children;
    QList<int> codes;
};

// Scans every pixel of r, edges included since QRect's right and bottom are inclusive. It compares
// only the RGB part, so alpha never blocks a match, and returns at the first hit.
bool hasColour(const QImage &img, const QRect &r, QRgb colour)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((img.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                return true;
    return false;
}

} // namespace

class TestGeoWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void worldMapDrawsTheTimeAndStations();
    void worldMapPointerAndGrid();
    void worldMapClosesOnlyAfterItsQuestion();
    void worldMapWithoutPicturesSaysSoOnce();
    void openWorldMapIsSingle();

    void euroMapLocatesTypedLocator();
    void euroMapTypingChecks_data();
    void euroMapTypingChecks();
    void euroMapGridAndSummary();
    void euroMapFollowsTheGrid();
    void euroMapReportsItsClosing();
    void entryDialogDrivesTheMaps();

private:
    // Made fresh for each test, so settings written by one test never reach the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedInteraction *m_ui = nullptr;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<MiniShell> m_shell;
};

void TestGeoWindows::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Points Settings at a folder under the temporary dir and clears any write-failure flag that a
    // test may have set.
    Settings::useFolder(m_dir->filePath("settings"));
    Settings::setWriteFailure(false);
    m_ui = new ScriptedInteraction;
    // Message boxes and beeps go to the scripted interaction, which records them and answers with
    // whatever a test queued.
    SetUI(m_ui);
    // Resets the shared open-window mask and the factories. Registering the geo windows again
    // drops any factory a test replaced, such as the fake grid.
    State() = ShellState{};
    ShellRegistry::clear();
    RegisterGeoWindows();
    m_dm = std::make_unique<TDM>();
    m_shell = std::make_unique<MiniShell>();
}

void TestGeoWindows::cleanup()
{
    // The shell goes first and takes its sub-windows with the area, so they are gone before the
    // data module they were opened against.
    m_shell.reset();
    m_dm.reset();
}

void TestGeoWindows::worldMapDrawsTheTimeAndStations()
{
    TMAPForm map;
    // With its own clock off, the map redraws only on the UpdateMap calls below, so the canvas can
    // be compared with one computed picture.
    map.setOwnClock(false);
    const DayNightPictures pictures = sourcePictures();
    map.setPictures(pictures);
    const QDateTime noon(QDate(2026, 3, 21), QTime(12, 0), Qt::UTC);
    map.UpdateMap(noon);
    const DayNightResult expected = ComputeDayNight(pictures, noon);
    // The canvas must equal ComputeDayNight's image for the same pictures and time, pixel for
    // pixel.
    QCOMPARE(map.canvas(), expected.image);

    TStation st;
    st.RadioCall = QStringLiteral("JA1ABC");
    st.RadioBearing = QStringLiteral("33°");
    st.RadioDistance = QStringLiteral("9923km");
    // TStation longitudes are west-positive: CountryDistanceTexts stores minus the east longitude.
    // So 1.04 is 1.04° west and -138 is 138° east.
    st.Malat = 44.7L;
    st.Malong = 1.04L;
    st.Salat = 36;
    st.Salong = -138;
    map.ShowStation(st);
    QCOMPARE(map.windowTitle(), QStringLiteral("Station JA1ABC (Azimut 33° - Distance 9923km)"));
    QCOMPARE(map.stationLabels().size(), 1);
    QLabel *label = map.stationLabels().first();
    QCOMPARE(label->text(), QStringLiteral("JA1ABC"));
    // The label is 36 by 10 pixels, with its top-left at the station's map point.
    QCOMPARE(label->geometry(), QRect(MapPoint(36, -138), QSize(36, 10)));
    // The white line from the own station to the country.
    const QPoint a = MapPoint(44.7L, 1.04L), b = MapPoint(36, -138);
    // A 3 by 3 box around the midpoint allows for how the line is rasterised.
    const QPoint mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
    QVERIFY(hasColour(map.canvas(), QRect(mid - QPoint(1, 1), QSize(3, 3)), qRgb(255, 255, 255)));

    // The next redraw erases the line but keeps the label.
    map.UpdateMap(noon);
    QCOMPARE(map.canvas(), expected.image);
    QCOMPARE(map.stationLabels().size(), 1);
}

void TestGeoWindows::worldMapPointerAndGrid()
{
    TMAPForm map;
    map.setOwnClock(false);
    map.setPictures(sourcePictures());
    map.UpdateMap(QDateTime(QDate(2026, 1, 7), QTime(0, 0), Qt::UTC));
    // Sends a plain move with no button held, so only the pointer readouts change.
    auto moveTo = [&map](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, map.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&map, &move);
    };
    // By the expected texts, x 256 and y 128 are 0° on both axes. 128 pixels make 90° of longitude
    // and 64 make 45° of latitude, so x 384 is 90° east and y 64 is 45° north.
    moveTo(QPoint(256, 128));
    QCOMPARE(map.pointerCoordinates(), QStringLiteral("0° Sud / 0° Ouest"));
    QCOMPARE(map.pointerLocator(), QStringLiteral("JJ00AA"));
    // The locator follows the Maidenhead layout. Field N is index 13, so 13 × 20 − 180 = 80, plus
    // square 5 × 2, gives 90° east. Likewise 13 × 10 − 90 = 40, plus 5, gives 45° north.
    moveTo(QPoint(384, 64));
    QCOMPARE(map.pointerCoordinates(), QStringLiteral("45° Nord / 90° Est"));
    QCOMPARE(map.pointerLocator(), QStringLiteral("NN55AA"));

    QTest::mouseClick(&map, Qt::RightButton, {}, QPoint(100, 100));
    // For a vertical line the pixel is read at its x and y 200, for a horizontal one at its y and
    // x 200. Each must be grey.
    for (const QLine &l : MapGridLines())
        QCOMPARE(map.canvas().pixel(l.p1().x() == l.p2().x() ? l.p1().x() : 200,
                                    l.p1().y() == l.p2().y() ? l.p1().y() : 200) & 0xffffff,
                 0x808080u);
    QVERIFY(m_ui->shown.isEmpty());  // the right button asks nothing
}

void TestGeoWindows::worldMapClosesOnlyAfterItsQuestion()
{
    TMAPForm *map = OpenWorldMap(*m_shell);
    map->setPictures(sourcePictures());
    // The sub-window is moved so its position can be read back from settings after it closes.
    map->parentWidget()->move(40, 70);
    // The queued answer is used by the question that the click raises.
    m_ui->answer(QMessageBox::No);
    QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(m_ui->last()->text, QStringLiteral("Fermer la mappemonde ?"));
    QCOMPARE(m_ui->last()->title, QStringLiteral("Confirmation"));
    QVERIFY(WorldMap());
    // Refusing keeps the map open and sends no close code.
    QVERIFY(!m_shell->codes.contains(MainCode::CloseWorldMap));

    m_ui->answer(QMessageBox::Yes);
    QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(10, 10));
    // Closing and destruction are deferred, so QTRY runs the event loop until the map is gone.
    QTRY_VERIFY(!WorldMap());
    QCOMPARE(m_shell->codes.count(MainCode::CloseWorldMap), 1);
    Settings s;
    // The default of -1 tells a missing key apart from a stored position.
    QCOMPARE(s.readInteger("Divers", "MpmLeft", -1), 40);
    QCOMPARE(s.readInteger("Divers", "MpmTop", -1), 70);
    QTRY_VERIFY(m_shell->area.subWindowList().isEmpty());
}

void TestGeoWindows::worldMapWithoutPicturesSaysSoOnce()
{
    TMAPForm map;  // no map library loaded, no pictures given
    map.setOwnClock(false);
    const QImage before = map.canvas();
    map.UpdateMap(QDateTime::currentDateTimeUtc());
    map.UpdateMap(QDateTime::currentDateTimeUtc());
    // Two redraws without pictures give exactly one message, and the canvas stays as it was.
    QCOMPARE(m_ui->texts(), QStringList{QStringLiteral("Images introuvables")});
    QCOMPARE(map.canvas(), before);
}

void TestGeoWindows::openWorldMapIsSingle()
{
    // Only the left position is stored. The expected top of 10 is what the map gets when MpmTop is
    // absent.
    Settings().writeInteger("Divers", "MpmLeft", 123);
    TMAPForm *a = OpenWorldMap(*m_shell);
    // The second call returns the open map instead of adding another sub-window.
    TMAPForm *b = OpenWorldMap(*m_shell);
    QCOMPARE(a, b);
    QCOMPARE(m_shell->area.subWindowList().size(), 1);
    QCOMPARE(a->parentWidget()->pos(), QPoint(123, 10));
    // Opened through OpenWorldMap, the map runs its own clock.
    QVERIFY(a->ownClock());
    a->close();
    QTRY_VERIFY(!WorldMap());
}

void TestGeoWindows::euroMapLocatesTypedLocator()
{
    auto *loc = OpenEuroLocMap(*m_shell);
    QVERIFY(loc);
    // A sub-window smaller than the picture gives the scroll bars a range, so centring can be
    // checked.
    loc->parentWidget()->resize(500, 450);
    auto *edit = loc->findChild<QLineEdit *>(QStringLiteral("LocEdit"));
    // Each keystroke is checked as typed. The sixth completes the locator and places the marker.
    QTest::keyClicks(edit, QStringLiteral("IN94LR"));
    QCOMPARE(loc->panelText(0), QStringLiteral("Latitude: 44°42 Nord"));
    QCOMPARE(loc->panelText(1), QStringLiteral("Longitude: 1°5 Ouest"));
    QVERIFY(loc->markerVisible());
    QCOMPARE(loc->markerPosition(), QPoint(277, 359));
    QCOMPARE(loc->labelText(), QStringLiteral(" - Locator IN94LR\nLatitude : 44°42 Nord\nLongitude : -1°5 Ouest"));
    // Centred on the marker as far as the scroll range allows.
    QScrollArea *box = loc->scrollBox();
    // The marker's x minus half the viewport, clamped to the bar's range. Near an edge the marker
    // cannot sit in the middle.
    const int wantX = qBound(0, 277 - box->viewport()->width() / 2, box->horizontalScrollBar()->maximum());
    QCOMPARE(box->horizontalScrollBar()->value(), wantX);

    // A five-character text empties both panels.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(loc->panelText(0), QString());
    QCOMPARE(loc->panelText(1), QString());
    QVERIFY(m_ui->shown.isEmpty());

    // The callsign given here heads the label. The typed locator above had none, which is why that
    // label began with a blank.
    loc->ShowLocator(QStringLiteral("JN18EU"), QStringLiteral("F6ABC"));
    QCOMPARE(edit->text(), QStringLiteral("JN18EU"));
    QVERIFY(loc->labelText().startsWith(QStringLiteral("F6ABC - Locator JN18EU\n")));
}

void TestGeoWindows::euroMapTypingChecks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("lower-case first letter") << "i" << "Les deux premiers caractères doivent être entre A et R";
    QTest::newRow("letter past R") << "IS" << "Les deux premiers caractères doivent être entre A et R";
    QTest::newRow("letter for a digit") << "IN9A" << "Les troisième et quatrième caractères sont des chiffres";
    QTest::newRow("subsquare past X") << "IN94Y" << "Les deux derniers caractères doivent être entre A et X";
}

void TestGeoWindows::euroMapTypingChecks()
{
    QFETCH(QString, typed);
    auto *loc = OpenEuroLocMap(*m_shell);
    auto *edit = loc->findChild<QLineEdit *>(QStringLiteral("LocEdit"));
    QTest::keyClicks(edit, typed);
    // QTEST compares against the row's message column.
    QTEST(m_ui->last()->text, "message");
    QCOMPARE(m_ui->last()->title, QStringLiteral("Erreur !"));
    // Exactly one warning beep per rejected keystroke.
    QCOMPARE(m_ui->beeps, QList<Interaction::Beep>{Interaction::Beep::Warning});
    // A rejected character clears the whole text, and the marker stays hidden.
    QCOMPARE(edit->text(), QString());
    QVERIFY(!loc->markerVisible());
}

void TestGeoWindows::euroMapGridAndSummary()
{
    // Summary on an empty logbook: every name black.
    m_dm->NewLogbook();
    auto *loc = OpenEuroLocMap(*m_shell);
    loc->BILANBtnClick();
    // Columns are sampled along y 300 and rows along x 700. Every grid line must be black.
    const QImage picture = loc->picture();
    for (const int x : EuroGridColumns())
        QCOMPARE(picture.pixel(x, 300) & 0xffffff, 0u);
    for (const int y : EuroGridRows())
        QCOMPARE(picture.pixel(700, y) & 0xffffff, 0u);
    const QRect jn18Name(372, 238, 50, 20);
    // With nothing worked, no pixel anywhere in the picture has the summary's green.
    QVERIFY(!hasColour(picture, QRect(0, 0, kEuroMapWidth, kEuroMapHeight), qRgb(0, 0x80, 0)));
    QVERIFY(hasColour(picture, jn18Name, qRgb(0, 0, 0)));
    QCOMPARE(m_ui->last()->text,
             QStringLiteral("Les QTH Locators contactés sont en vert, les non contactés sont en noir"));
    // Closed through the shell's record of the window.
    m_shell->children.value(quint16(ChildWindow::EuroLoc))->close();

    // A logbook with JN18 worked (lower case in the QSO): that name turns green.
    QVariantList v(m_dm->Table()->FieldCount());
    v[QsoField::Indicatif] = QStringLiteral("F5AAA");
    v[QsoField::Locator] = QStringLiteral("jn18du");
    m_dm->Table()->AppendRecord(v);
    // Clearing forces a fresh window. The QPointer keeps pointing at the closed one until it is
    // destroyed, and openChildWindow would return it.
    m_shell->children.clear();
    loc = OpenEuroLocMap(*m_shell);
    loc->BILANBtnClick();
    // The lower-case QSO locator still matches JN18, so the matching ignores case.
    QVERIFY(hasColour(loc->picture(), jn18Name, qRgb(0, 0x80, 0)));
    // Another square's name does not turn green, so only worked squares change.
    QVERIFY(!hasColour(loc->picture(), QRect(58 * 5 - 34, 29 * 11 + 6, 50, 20), qRgb(0, 0x80, 0)));
}

void TestGeoWindows::euroMapFollowsTheGrid()
{
    // Replaces the grid factory with one that builds the fake, so the signal can be fired by hand.
    ShellRegistry::registerWindow(ChildWindow::Grid, [](const WindowRequest &r) -> QWidget * {
        return new FakeGrid(r.parent);
    });
    auto *grid = qobject_cast<FakeGrid *>(m_shell->openChildWindow(ChildWindow::Grid));
    // The European map, opened after the grid, follows the grid's locatorSelected signal.
    auto *loc = OpenEuroLocMap(*m_shell);
    grid->click(QStringLiteral("JN18EU"), QStringLiteral("F6KBF"));
    QCOMPARE(loc->findChild<QLineEdit *>(QStringLiteral("LocEdit"))->text(), QStringLiteral("JN18EU"));
    QVERIFY(loc->labelText().startsWith(QStringLiteral("F6KBF - Locator JN18EU")));
    // The same locator again still centres (and relabels) the station.
    grid->click(QStringLiteral("JN18EU"), QStringLiteral("F5XYZ"));
    QVERIFY(loc->labelText().startsWith(QStringLiteral("F5XYZ - Locator JN18EU")));
}

void TestGeoWindows::euroMapReportsItsClosing()
{
    auto *loc = OpenEuroLocMap(*m_shell);
    // Closing the sub-window rather than the form still reports, with exactly one code and no
    // other.
    loc->parentWidget()->close();
    QCOMPARE(m_shell->codes, QList<int>{MainCode::CloseEuroLoc});
}

// The entry dialog's link opens the world map, hands it the station and its
// clock, and sends typed locators to the European map.
void TestGeoWindows::entryDialogDrivesTheMaps()
{
    MapLink *link = MapLink::instance();
    QVERIFY(MapLink::hasWorldMap());
    // Resets the shared station so values left by another test cannot leak in.
    link->station() = TStation{};
    link->station().RadioCall = QStringLiteral("JA1ABC");
    link->station().Malat = 44.7;
    link->station().Malong = 1.04;
    link->station().Salat = 36;
    link->station().Salong = -138;
    // The link opens the map through the shell and shows the station on it, giving one label.
    auto *map = qobject_cast<TMAPForm *>(link->showWorldMap(*m_shell));
    QVERIFY(map);
    QCOMPARE(map, WorldMap());
    QCOMPARE(map->stationLabels().size(), 1);
    // Opened again: the same map, connected once, so one more label, not two.
    QCOMPARE(link->showWorldMap(*m_shell), map);
    // A second show adds one label to the same map; two connections would add two.
    QCOMPARE(map->stationLabels().size(), 2);

    // Own clock off, so the only redraw comes from the link's tick.
    map->setOwnClock(false);
    const DayNightPictures pictures = sourcePictures();
    map->setPictures(pictures);
    const QDateTime tick(QDate(2026, 12, 21), QTime(0, 0, 5), Qt::UTC);
    // The tick must redraw the map for exactly its time.
    link->clockTick(tick);
    QCOMPARE(map->canvas(), ComputeDayNight(pictures, tick).image);

    auto *loc = OpenEuroLocMap(*m_shell);
    // The link's signal reaches the European map that was opened through the shell.
    emit link->locatorFollowed(QStringLiteral("JN18EU"), QStringLiteral("F6ABC"));
    QCOMPARE(loc->findChild<QLineEdit *>(QStringLiteral("LocEdit"))->text(), QStringLiteral("JN18EU"));
    map->close();
    QTRY_VERIFY(!WorldMap());
}

QTEST_MAIN(TestGeoWindows)
#include "test_geo_windows.moc"
