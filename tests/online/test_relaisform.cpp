// The repeater window on the real "carte.html", offscreen and without
// network: bands, markers and list, selecting, the correction panel after a
// dragged marker, accepting, abandoning, the save question, the warnings.
#include "online/relaisfile.h"
#include "online/relaisform.h"
#include "online/webwindows.h"
#include "support/win1252.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/childwindows.h"
#include "ui/mainmessage.h"
#include "ui/shellregistry.h"
#include "ui/webview.h"
#include "ui/shellstate.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace trafi;

namespace {
// The page path is built from the data folder given at build time, so the window runs against the
// real map page. initTestCase makes the internet check return false.
const QString kPage = QStringLiteral(TRAFI_DATA_DIR "/carte.html");

// Unsorted, two bands, a lower-case callsign, blanks, a three-field line,
// the same callsign in two bands.
const char *kList =
    "144|F5ZCD|Nantes|Butte|90|44|47.2184|-1.5536|IN97QF|R4|145.100|145.700|F5AAA|\r\n"
    " 144 | F1ZAB | Lyon | Fourvi\xe8re |300|69|45.7623|4.8223|JN25DS|R3|145.075|145.675|F1BBB|CTCSS 123 \r\n"
    "430|F1ZAB|Lyon|Part-Dieu|200|69|45.76|4.86|JN25DS|RU3|430.075|431.675|F1BBB|\r\n"
    "144|f1zlo|Ici|La|1|01|46.0|5.0|JN26AA|R0|1|2|F1CCC|minuscules\r\n"
    "144|F1ZZZ|Lyon\r\n";

// Runs script in the page and waits for its result: the title option of each layer in the overlay
// group, in layer order. The tests expect these titles to be the callsigns.
QStringList markerTitles(TWebPageView *wb)
{
    return EvaluateAndWait(wb, QStringLiteral(
        "TrafiMap.overlays.getLayers().map(function (l) { return l.options.title; })")).toStringList();
}

// Reads a named child's text whether the window built it as an edit or a label. "<missing>" makes
// an absent child fail the comparison with a readable value.
QString field(QWidget *w, const char *name)
{
    if (auto *e = w->findChild<QLineEdit *>(QLatin1String(name)))
        return e->text();
    if (auto *l = w->findChild<QLabel *>(QLatin1String(name)))
        return l->text();
    return QStringLiteral("<missing>");
}

// The map's centre within a pixel of the asked point, at the asked zoom.
bool centredOn(TWebPageView *wb, double lat, double lon, int zoom)
{
    const QVariantList c = EvaluateAndWait(wb,
        "[TrafiMap.map.getCenter().lat, TrafiMap.map.getCenter().lng, TrafiMap.map.getZoom()]").toList();
    // A wrong zoom fails at once, because the tolerance depends on the zoom; the values read are
    // logged to show what the map held.
    if (c.size() != 3 || c[2].toInt() != zoom) {
        qWarning() << "centre" << c;
        return false;
    }
    // One pixel's width in degrees when the world is 256 pixels wide at zoom 0 and doubles at each
    // zoom step. At zoom 6 that is 360/16384 ≈ 0.022°, so the check allows about 0.044° on each
    // axis; at zoom 10 it allows about 0.0027°.
    const double tolerance = 360.0 / (256 << zoom);
    const bool ok = qAbs(c[0].toDouble() - lat) < 2 * tolerance && qAbs(c[1].toDouble() - lon) < 2 * tolerance;
    if (!ok)
        qWarning() << "centre" << c;
    return ok;
}

// What the user does with the mouse: the marker goes elsewhere and is dropped.
void dragMarker(TWebPageView *wb, const QString &title, double lat, double lon)
{
    // Sets the matching marker's position and fires dragend as a real drop would, so the page runs
    // its drop handling (the localisation form is checked in correctionTakesTheDraggedPosition).
    // JsString quotes the title for use inside the script.
    wb->ExecJScript(QStringLiteral(
        "TrafiMap.overlays.getLayers().forEach(function (m) {"
        "  if (m.options.title === %1) { m.setLatLng([%2, %3]); m.fire('dragend'); } });")
                        .arg(JsString(title)).arg(lat).arg(lon));
}
} // namespace

// Each test writes its own Relais.dta into a fresh temporary folder and shows the form on it.
// Dialogs go through ScriptedInteraction, whose records of shown texts, beeps and answers are what
// most checks read.
class TestRelaisForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bandShowsSortedMarkersAndList();
    void emptyBandStillCentres();
    void selectingCentresAndEnablesModify();
    void correctionTakesTheDraggedPosition();
    void acceptChangesTheRepeaterShown();
    void addRepeater();
    void menuOpensTheListBesideTheProgram();
    void abandonChangesNothing();
    void savedListRoundTrips();
    void closingWithoutChangesWritesNothing();
    void failedSaveKeepsTheWindowOpen();
    void popupTextsAreEscaped();
    void loadingWarnings_data();
    void loadingWarnings();
    void missingFileOpensNoWindow();
    void emptyListSaysHowToFillIt();

private:
    // Writes the list as Relais.dta, then builds and shows the form on that folder. The form has
    // its records right after construction, so the file must exist first. Returns nullptr if the
    // file cannot be written.
    TRelaisForm *open(const QByteArray &list = kList);
    QString listPath() const { return m_dir->filePath(QStringLiteral("Relais.dta")); }
    // Replaced in init, so each test gets a new folder for Relais.dta and the settings.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A new object for each test, installed with SetUI; the test reads what the form showed from
    // it and queues answers on it.
    ScriptedInteraction *m_ui = nullptr;
    std::unique_ptr<TRelaisForm> m_form;
    // Codes sent through MainMessenger, cleared in init, so a test can tell whether the form told
    // the main window it closed.
    QList<int> m_codes;
};

void TestRelaisForm::initTestCase()
{
    // The window sees no internet access for the whole run.
    SetInternetCheck([] { return false; });
    // Connected once for the whole run; because init clears the list, each test sees only its own
    // codes.
    connect(MainMessenger::instance(), &MainMessenger::message, this,
            [this](int code, qint64) { m_codes.append(code); });
}

void TestRelaisForm::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Settings are kept inside this test's folder, so saved values do not carry over to the next
    // test.
    Settings::useFolder(m_dir->filePath("settings"));
    m_ui = new ScriptedInteraction;
    SetUI(m_ui);
    m_codes.clear();
}

void TestRelaisForm::cleanup()
{
    // Destroys the form after each test, so no window is alive when the next init replaces the
    // folder and the interaction object.
    m_form.reset();
}

TRelaisForm *TestRelaisForm::open(const QByteArray &list)
{
    QFile f(listPath());
    if (!f.open(QIODevice::WriteOnly))
        return nullptr;
    f.write(list);
    f.close();
    m_form = std::make_unique<TRelaisForm>(nullptr, m_dir->path(), kPage);
    m_form->show();
    return m_form.get();
}

void TestRelaisForm::bandShowsSortedMarkersAndList()
{
    TRelaisForm *f = open();
    // A good file loads with no message, and Modify stays disabled while nothing is selected.
    QVERIFY(f->listLoaded());
    QVERIFY(!f->findChild<QPushButton *>("ModifBtn")->isEnabled());
    QVERIFY(m_ui->shown.isEmpty());
    // Band 144 shows its four records, including F1ZZZ's three-field line, sorted by character
    // code.
    f->BANDEBtnClick(144);
    auto *list = f->findChild<QListWidget *>("RELAISBox");
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    // Character codes: upper case before lower case.
    QCOMPARE(rows, (QStringList{"F1ZAB", "F1ZZZ", "F5ZCD", "f1zlo"}));
    QCOMPARE(f->infoText(), QStringLiteral("Carte des relais 144Mhz (2m)"));
    // The button of the band shown is disabled and the other band's button is enabled.
    QVERIFY(!f->findChild<QPushButton *>("VHFBtn")->isEnabled());
    QVERIFY(f->findChild<QPushButton *>("UHFBtn")->isEnabled());

    // Script can only read markers once the page has finished loading.
    QVERIFY(WaitForPage(f->browser()));
    // F1ZZZ's three-field line has "Lyon" as coordinates: no marker for it.
    QCOMPARE(markerTitles(f->browser()), (QStringList{"F1ZAB", "F5ZCD", "f1zlo"}));
    // Choosing a band puts the map at 47/2, zoom 6; emptyBandStillCentres checks this for a band
    // with no records.
    QVERIFY(centredOn(f->browser(), 47, 2, 6));

    // Another band replaces markers and list.
    f->BANDEBtnClick(430);
    QCOMPARE(list->count(), 1);
    QCOMPARE(markerTitles(f->browser()), QStringList{"F1ZAB"});
    QVERIFY(f->findChild<QPushButton *>("VHFBtn")->isEnabled());
    QVERIFY(!f->findChild<QPushButton *>("UHFBtn")->isEnabled());
    // Choosing a band changes only the list and the markers; repeaters() still holds all five
    // records of the file.
    QCOMPARE(f->repeaters().size(), 5);
}

void TestRelaisForm::emptyBandStillCentres()
{
    TRelaisForm *f = open();
    QVERIFY(WaitForPage(f->browser()));
    f->BANDEBtnClick(144);
    // Moves the view away first, so the check proves that choosing a band recentres the map rather
    // than finding it already there.
    f->browser()->ExecJScript("TrafiMap.map.setView([10, 10], 3, {animate: false});");
    // No record in kList is on 1296, so the list and the markers are empty, yet the map is centred
    // and the text names the band.
    f->BANDEBtnClick(1296);
    QCOMPARE(f->findChild<QListWidget *>("RELAISBox")->count(), 0);
    QCOMPARE(markerTitles(f->browser()), QStringList());
    QVERIFY(centredOn(f->browser(), 47, 2, 6));
    QCOMPARE(f->infoText(), QStringLiteral("Carte des relais 1296Mhz (23cm)"));
}

void TestRelaisForm::selectingCentresAndEnablesModify()
{
    TRelaisForm *f = open();
    f->BANDEBtnClick(144);
    auto *list = f->findChild<QListWidget *>("RELAISBox");
    // A real mouse click on the third row (F5ZCD, after F1ZAB and F1ZZZ). The text then shows
    // callsign, town, coordinates and locator, and the map centres on the repeater at zoom 10.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    QCOMPARE(f->infoText(), QStringLiteral("RELAIS F5ZCD (Nantes) - 47.2184 / -1.5536 (IN97QF)"));
    QVERIFY(f->findChild<QPushButton *>("ModifBtn")->isEnabled());
    QVERIFY(WaitForPage(f->browser()));
    QVERIFY(centredOn(f->browser(), 47.2184, -1.5536, 10));
}

void TestRelaisForm::correctionTakesTheDraggedPosition()
{
    TRelaisForm *f = open();
    QVERIFY(WaitForPage(f->browser()));
    f->BANDEBtnClick(144);
    auto *list = f->findChild<QListWidget *>("RELAISBox");
    // The panel is filled after ModifBtnClick returns, so each opening waits for this signal
    // before reading fields.
    QSignalSpy ready(f, &TRelaisForm::correctionPanelReady);
    QWidget *panel = f->findChild<QWidget *>("ModifPanel");

    // Nothing dragged: the record's own coordinates.
    list->setCurrentRow(0);
    f->RELAISBoxClick();
    f->ModifBtnClick();
    QTRY_COMPARE(ready.size(), 1);
    QVERIFY(!panel->isHidden());
    QCOMPARE(field(f, "QRZPanel"), QStringLiteral("F1ZAB"));
    // Nothing has been dragged, so the values are the record's own. The information shows "CTCSS
    // 123", trimmed from the file's " CTCSS 123 ".
    QCOMPARE(field(f, "LATEdit"), QStringLiteral("45.7623"));
    QCOMPARE(field(f, "LNGEdit"), QStringLiteral("4.8223"));
    QCOMPARE(field(f, "CTYEdit"), QStringLiteral("Lyon"));
    QCOMPARE(field(f, "NFOEdit"), QStringLiteral("CTCSS 123"));
    f->CancelBtnClick();

    // The marker dragged to a new place: the form has its position.
    dragMarker(f->browser(), "F1ZAB", 45.8, 4.9);
    // The page's own localisation form holds the dropped position as text before the correction
    // panel reads it.
    QCOMPARE(EvaluateAndWait(f->browser(),
        "[document.forms['localisation'].elements['latitude'].value, document.forms['localisation'].elements['longitude'].value]").toStringList(),
             (QStringList{"45.8", "4.9"}));
    f->ModifBtnClick();
    QTRY_COMPARE(ready.size(), 2);
    QCOMPARE(field(f, "LATEdit"), QStringLiteral("45.8"));
    QCOMPARE(field(f, "LNGEdit"), QStringLiteral("4.9"));
    f->CancelBtnClick();

    // Another repeater's dragged marker does not move this one.
    dragMarker(f->browser(), "F5ZCD", 40.0, 1.0);
    f->ModifBtnClick();
    QTRY_COMPARE(ready.size(), 3);
    QCOMPARE(field(f, "LATEdit"), QStringLiteral("45.7623"));
    f->CancelBtnClick();
    QVERIFY(panel->isHidden());
    // Three panels were cancelled, so the list is still unmodified.
    QVERIFY(!f->modified());
}

void TestRelaisForm::acceptChangesTheRepeaterShown()
{
    TRelaisForm *f = open();
    QVERIFY(WaitForPage(f->browser()));
    f->BANDEBtnClick(430);  // F1ZAB also exists on 144 MHz, first in the full list
    auto *list = f->findChild<QListWidget *>("RELAISBox");
    list->setCurrentRow(0);
    f->RELAISBoxClick();
    QSignalSpy ready(f, &TRelaisForm::correctionPanelReady);
    f->ModifBtnClick();
    QTRY_COMPARE(ready.size(), 1);
    f->findChild<QLineEdit *>("CTYEdit")->setText(QStringLiteral("Villeurbanne"));
    f->AcceptBtnClick();
    QVERIFY(f->modified());
    QVERIFY(f->findChild<QWidget *>("ModifPanel")->isHidden());
    // A successful change is confirmed with an information message and beep.
    QCOMPARE(m_ui->last()->title, QStringLiteral("Modification d'un relais"));
    QVERIFY(m_ui->last()->text.startsWith(QStringLiteral("Un relais a été modifié")));
    QCOMPARE(m_ui->beeps.last(), Interaction::Beep::Information);
    // The 430 MHz repeater changed; its 144 MHz namesake did not.
    const QList<TRelais> &all = f->repeaters();
    // In the full sorted list, index 0 is F1ZAB on 144 and index 1 is F1ZAB on 430, so each is
    // checked by index.
    QCOMPARE(all[0].RelaisIND, QStringLiteral("F1ZAB"));
    QCOMPARE(all[0].RelaisBDE, 144);
    QCOMPARE(all[0].RelaisCTY, QStringLiteral("Lyon"));
    QCOMPARE(all[0].RelaisLIE, QStringLiteral("Fourvière"));
    QCOMPARE(all[1].RelaisBDE, 430);
    QCOMPARE(all[1].RelaisCTY, QStringLiteral("Villeurbanne"));
    QCOMPARE(all[1].RelaisLIE, QStringLiteral("Part-Dieu"));
}

// A repeater the list lacks is added from the window, checked, kept in
// callsign order and written with the list.
void TestRelaisForm::addRepeater()
{
    TRelaisForm *f = open();
    QVERIFY(WaitForPage(f->browser()));
    f->BANDEBtnClick(144);
    // AddBtn opens the panel empty, with INDEdit visible and the accept button labelled "Ajouter".
    QTest::mouseClick(f->findChild<QPushButton *>("AddBtn"), Qt::LeftButton);
    QVERIFY(f->findChild<QWidget *>("ModifPanel")->isVisible());
    auto *ind = f->findChild<QLineEdit *>("INDEdit");
    QVERIFY(ind->isVisible());
    QVERIFY(ind->text().isEmpty());
    QCOMPARE(f->findChild<QPushButton *>("AcceptBtn")->text(), QStringLiteral("Ajouter"));
    auto set = [f](const char *name, const QString &text) { f->findChild<QLineEdit *>(name)->setText(text); };

    // Each refusal keeps the panel open, shows a message starting with the given text and leaves
    // the list unmodified. The cases are a missing callsign, a callsign already in the list, a
    // comma decimal, an empty longitude and a latitude of 95.
    struct Refusal {
        const char *call, *lat, *lon, *message;
    };
    const Refusal refusals[] = {
        {"", "45.19", "5.72", "Indiquez l'indicatif"},
        {"F5ZCD", "45.19", "5.72", "Le relais F5ZCD figure déjà"},
        {"F5ZGR", "45,19", "5.72", "Indiquez la latitude et la longitude"},
        {"F5ZGR", "45.19", "", "Indiquez la latitude et la longitude"},
        {"F5ZGR", "95", "5.72", "Indiquez la latitude et la longitude"},
    };
    for (const Refusal &r : refusals) {
        ind->setText(QString::fromUtf8(r.call));
        set("LATEdit", QString::fromUtf8(r.lat));
        set("LNGEdit", QString::fromUtf8(r.lon));
        f->AcceptBtnClick();
        QVERIFY2(m_ui->last() && m_ui->last()->text.startsWith(QString::fromUtf8(r.message)), r.message);
        QVERIFY(!f->modified());
        QVERIFY(f->findChild<QWidget *>("ModifPanel")->isVisible());
    }
    // The lower-case "f5zgr" is kept as "F5ZGR", and the bar typed in the town is written as "/",
    // as the file line below shows.
    ind->setText(QStringLiteral("f5zgr"));
    set("LATEdit", QStringLiteral("45.1885"));
    set("LNGEdit", QStringLiteral("5.7245"));
    set("CTYEdit", QStringLiteral("Grenoble|Isère"));  // the separator cannot reach the file
    set("FREEdit", QStringLiteral("145.0125"));
    f->AcceptBtnClick();
    QVERIFY(f->modified());
    QVERIFY(f->findChild<QWidget *>("ModifPanel")->isHidden());
    auto *list = f->findChild<QListWidget *>("RELAISBox");
    QCOMPARE(list->currentItem()->text(), QStringLiteral("F5ZGR"));
    QTRY_VERIFY(markerTitles(f->browser()).contains(QStringLiteral("F5ZGR")));
    QStringList calls;
    for (const TRelais &r : f->repeaters())
        calls << r.RelaisIND;
    // The new record is inserted in character-code order among all bands' records: after F5ZCD and
    // before the lower-case f1zlo.
    QCOMPARE(calls, (QStringList{"F1ZAB", "F1ZAB", "F1ZZZ", "F5ZCD", "F5ZGR", "f1zlo"}));

    // Queues "Yes" for the save question that close() asks, so the list is written.
    m_ui->answerTask(QMessageBox::Yes);
    QVERIFY(f->close());
    QFile file(listPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The written line has fourteen fields: band 144 (the band shown while adding), the callsign
    // in upper case, è as byte 0xE8, and empty fields for everything not filled in.
    QVERIFY(file.readAll().contains("\r\n144|F5ZGR|Grenoble/Is\xe8re||||45.1885|5.7245|||145.0125|||\r\n"));
}

// The menu opens the list beside the program, whatever the current folder;
// the shipped empty list opens an empty map.
void TestRelaisForm::menuOpensTheListBesideTheProgram()
{
    // ProgramDir and the current folder are changed only while the window is made, and are
    // restored before any check can return early.
    const QString saved = State().ProgramDir;
    State().ProgramDir = m_dir->path() + u'/';
    QFile(listPath()).open(QIODevice::WriteOnly);  // empty, as shipped
    QTemporaryDir elsewhere;
    const QString cwd = QDir::currentPath();
    // Opening from another current folder proves that the list is found through ProgramDir.
    QDir::setCurrent(elsewhere.path());
    // Clears and re-registers, so ChildWindow::Relais is built by the factory from
    // RegisterRelaisAndWebWindows.
    ShellRegistry::clear();
    RegisterRelaisAndWebWindows();
    WindowRequest r;
    // With "ActionRelais" the window opens the list in ProgramDir; missingFileOpensNoWindow passes
    // a folder path instead.
    r.argument = QStringLiteral("ActionRelais");
    std::unique_ptr<QWidget> w(ShellRegistry::window(ChildWindow::Relais)(r));
    QDir::setCurrent(cwd);
    State().ProgramDir = saved;
    QVERIFY(w);
    QVERIFY(m_ui->shown.isEmpty());
    auto *f = qobject_cast<TRelaisForm *>(w.get());
    QVERIFY(f->listLoaded());
    QVERIFY(f->repeaters().isEmpty());
    // An empty list loads with no warning, and the info text says to use "Ajouter".
    QVERIFY(f->infoText().contains(QStringLiteral("Ajouter")));
}

void TestRelaisForm::abandonChangesNothing()
{
    TRelaisForm *f = open();
    f->BANDEBtnClick(144);
    f->findChild<QListWidget *>("RELAISBox")->setCurrentRow(0);
    QSignalSpy ready(f, &TRelaisForm::correctionPanelReady);
    f->ModifBtnClick();
    QTRY_COMPARE(ready.size(), 1);
    // Copied before editing, so the comparison shows that Cancel threw the edit away.
    const QList<TRelais> before = f->repeaters();
    f->findChild<QLineEdit *>("CTYEdit")->setText(QStringLiteral("Ailleurs"));
    // A real click, so the button's connection is tested and not just the slot.
    QTest::mouseClick(f->findChild<QPushButton *>("CancelBtn"), Qt::LeftButton);
    QCOMPARE(f->repeaters(), before);
    QVERIFY(!f->modified());
}

void TestRelaisForm::savedListRoundTrips()
{
    TRelaisForm *f = open();
    f->BANDEBtnClick(144);
    f->findChild<QListWidget *>("RELAISBox")->setCurrentRow(2);  // F5ZCD, empty information
    QSignalSpy ready(f, &TRelaisForm::correctionPanelReady);
    f->ModifBtnClick();
    QTRY_COMPARE(ready.size(), 1);
    f->findChild<QLineEdit *>("ALTEdit")->setText(QStringLiteral("95"));
    f->AcceptBtnClick();
    // Clears earlier records, so last() is the text shown by close().
    m_ui->clear();
    m_ui->answerTask(QMessageBox::Yes);
    QVERIFY(f->close());
    // Answering Yes to the "Attention" question writes the list, and the form then sends
    // CloseRelais once.
    QCOMPARE(m_ui->last()->title, QStringLiteral("Attention"));
    QVERIFY(m_ui->last()->text.startsWith(QStringLiteral("Liste des relais modifiée")));
    QCOMPARE(m_codes, QList<int>{MainCode::CloseRelais});

    QFile file(listPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Splitting on '\n' leaves "\r" at the end of each line plus an empty last part, so five
    // records give six parts.
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Sorted order, trimmed texts, fourteen fields each, CR LF.
    QCOMPARE(lines.size(), 6);
    // Records are written in sorted order, trimmed, with fourteen fields, in toWin1252 encoding;
    // F1ZZZ's short line comes out expanded with the repeated town.
    QCOMPARE(lines[0], QByteArray("144|F1ZAB|Lyon|") + toWin1252(u"Fourvière")
                           + "|300|69|45.7623|4.8223|JN25DS|R3|145.075|145.675|F1BBB|CTCSS 123\r");
    QCOMPARE(lines[2], QByteArray("144|F1ZZZ|Lyon|Lyon|Lyon|Lyon|Lyon|Lyon|Lyon|Lyon|Lyon|Lyon|Lyon|Lyon\r"));
    QCOMPARE(lines[3], QByteArray("144|F5ZCD|Nantes|Butte|95|44|47.2184|-1.5536|IN97QF|R4|145.100|145.700|F5AAA|\r"));
    QCOMPARE(lines[5], QByteArray());

    // Reopening starts unmodified; the empty information reads back empty.
    m_form.reset();
    // The new form reads the saved file. Index 3 of the full sorted list is F5ZCD (after F1ZAB,
    // F1ZAB and F1ZZZ), with the ALT value changed to 95.
    m_form = std::make_unique<TRelaisForm>(nullptr, m_dir->path(), kPage);
    QVERIFY(!m_form->modified());
    QCOMPARE(m_form->repeaters()[3].RelaisNFO, QString());
    QCOMPARE(m_form->repeaters()[3].RelaisALT, QStringLiteral("95"));
}

void TestRelaisForm::closingWithoutChangesWritesNothing()
{
    TRelaisForm *f = open();
    // With no change, close asks nothing and the file keeps every byte as written.
    QVERIFY(f->close());
    QVERIFY(m_ui->shown.isEmpty());
    QFile file(listPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(kList));

    // Changed, then "No": the file stays as it was.
    f = open();
    f->BANDEBtnClick(144);
    f->findChild<QListWidget *>("RELAISBox")->setCurrentRow(0);
    QSignalSpy ready(f, &TRelaisForm::correctionPanelReady);
    f->ModifBtnClick();
    QTRY_COMPARE(ready.size(), 1);
    // Accepting without editing still counts as a change, so close asks; "No" leaves the file
    // unchanged.
    f->AcceptBtnClick();
    m_ui->answerTask(QMessageBox::No);
    QVERIFY(f->close());
    // The file handle is still open from the first check, so seeking back rereads the current
    // contents.
    QVERIFY(file.seek(0));
    QCOMPARE(file.readAll(), QByteArray(kList));
}

void TestRelaisForm::failedSaveKeepsTheWindowOpen()
{
    TRelaisForm *f = open();
    f->BANDEBtnClick(144);
    f->findChild<QListWidget *>("RELAISBox")->setCurrentRow(0);
    QSignalSpy ready(f, &TRelaisForm::correctionPanelReady);
    f->ModifBtnClick();
    QTRY_COMPARE(ready.size(), 1);
    f->AcceptBtnClick();
    // The list's place cannot take a file any more.
    QVERIFY(QFile::remove(listPath()));
    QVERIFY(QDir().mkdir(listPath()));
    m_ui->answerTask(QMessageBox::Yes);
    // A failed save keeps the window open: close() returns false, the warning names Relais.dta, no
    // close code is sent and the list stays modified.
    QVERIFY(!f->close());
    QCOMPARE(m_ui->last()->title, QStringLiteral("Attention !"));
    QVERIFY(m_ui->last()->text.contains(QStringLiteral("Relais.dta")));
    QVERIFY(m_codes.isEmpty());
    QVERIFY(f->modified());
    // The user gives up the changes: the window closes.
    m_ui->answerTask(QMessageBox::No);
    // After "No" the changes are dropped and the window closes, sending CloseRelais once.
    QVERIFY(f->close());
    QCOMPARE(m_codes, QList<int>{MainCode::CloseRelais});
}

void TestRelaisForm::popupTextsAreEscaped()
{
    // Quotes, angle brackets and an ampersand in the texts, with numeric coordinates 45/5, so the
    // record gets a marker.
    TRelaisForm *f = open("144|F1\"Z<|Saint-\"Jean\"|<script>x()</script>|1|2|45|5|JN25|R|1|2|F1A|a & b\r\n");
    QVERIFY(WaitForPage(f->browser()));
    f->BANDEBtnClick(144);
    const QVariantList m = EvaluateAndWait(f->browser(),
        "TrafiMap.overlays.getLayers().map(function (l) { return [l.options.title, l.getPopup().getContent()]; })").toList();
    QCOMPARE(m.size(), 1);
    // The marker title keeps the raw callsign; only the popup HTML is escaped.
    QCOMPARE(m[0].toList()[0].toString(), QStringLiteral("F1\"Z<"));
    const QString popup = m[0].toList()[1].toString();
    // The page shows exactly what RepeaterPopupHtml builds, so the escaping checks below cover
    // both.
    QCOMPARE(popup, RepeaterPopupHtml(f->repeaters()[0]));
    QVERIFY(popup.startsWith(QStringLiteral("<b>F1&quot;Z&lt; </b>Saint-&quot;Jean&quot;/&lt;script&gt;")));
    QVERIFY(popup.endsWith(QStringLiteral("</br>a &amp; b</b>")));
    // An empty information field adds nothing.
    TRelais r = f->repeaters()[0];
    // Information made only of blanks counts as empty, so the popup ends at the responsible line.
    r.RelaisNFO = QStringLiteral("  ");
    QVERIFY(RepeaterPopupHtml(r).endsWith(QStringLiteral("Responsable <b>F1A</b>")));
}

// "kept" counts the records read before the problem line: reading stops at the empty line or at
// "VHF", so only F1B remains.
void TestRelaisForm::loadingWarnings_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("kept");
    QTest::newRow("empty line") << QByteArray("144|F1B|x\r\n\r\n144|F1A|y\r\n")
                                << "Il y a des lignes vides dans ce fichier" << 1;
    QTest::newRow("band code not a number")
        << QByteArray("144|F1B|x\r\nVHF|F1A|y\r\n")
        << "Une erreur grave a été rencontrée dans le fichier que vous essayez de charger (*.dta). Les valeurs "
           "contenues dans ce fichier ne correspondent pas aux valeurs attendues. Merci de vérifier"
        << 1;
}

void TestRelaisForm::loadingWarnings()
{
    QFETCH(QByteArray, list);
    TRelaisForm *f = open(list);
    // Even with a warning the list counts as loaded, and the window opens with the records read so
    // far.
    QVERIFY(f->listLoaded());
    QTEST(m_ui->last()->text, "message");
    QCOMPARE(m_ui->last()->title, QStringLiteral("Attention !"));
    QTEST(int(f->repeaters().size()), "kept");
}

void TestRelaisForm::missingFileOpensNoWindow()
{
    // A folder without Relais.dta: the factory returns no window, shows the not-found warning and
    // sends no close code.
    ShellRegistry::clear();
    RegisterRelaisAndWebWindows();
    WindowRequest r;
    r.argument = m_dir->path();
    QWidget *w = ShellRegistry::window(ChildWindow::Relais)(r);
    QCOMPARE(w, nullptr);
    QCOMPARE(m_ui->last()->title, QStringLiteral("Attention !"));
    QCOMPARE(m_ui->last()->text,
             QStringLiteral("Ce fichier de données est introuvable...\r\nVérifiez qu'il se trouve bien dans le "
                            "répertoire \r\nracine du programme."));
    QVERIFY(m_codes.isEmpty());
}

void TestRelaisForm::emptyListSaysHowToFillIt()
{
    // An empty file opens with no warning; the one-line info text names Relais.dta, and
    // InfoBtnClick shows the help message.
    TRelaisForm *f = open(QByteArray());
    QVERIFY(m_ui->shown.isEmpty());
    QVERIFY(f->infoText().contains(QStringLiteral("Relais.dta")));
    QVERIFY(!f->infoText().contains(QLatin1Char('\n')));
    f->InfoBtnClick();
    QCOMPARE(m_ui->last()->title, QStringLiteral("Informations utiles"));
}

int main(int argc, char **argv)
{
    // Called before QApplication is built; the own main replaces QTEST_MAIN so that this call
    // comes first.
    PrepareWebEngine();
    QApplication app(argc, argv);
    TestRelaisForm t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_relaisform.moc"
