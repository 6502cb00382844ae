// The award window, the award-type dialog and the WAS / DDFM maps, driven
// with the scripted interaction layer over small reference files.
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "common/apptestutil.h"
#include "awardfixtures.h"
#include "awards/awardmaps.h"
#include "awards/diploform.h"
#include "awards/dpform.h"
#include "awards/rulesform.h"
#include "ui/maplib.h"
#include "ui/settings.h"
#include "ui/shellstate.h"

using namespace trafi;
using awardtest::Q;

namespace {

// Builds a QSO whose wasDdfm field holds a state or department code, with mode USB and QSL
// optional. The DDFM tests reuse it with department codes and their own modes.
Q was(const QString &call, const QString &state, bool qsl = false)
{
    Q q;
    q.call = call;
    q.wasDdfm = state;
    q.qslRec = qsl;
    q.mode = QStringLiteral("USB");
    return q;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // On failure QVERIFY records the error and returns from this helper only, so the calling setup
    // continues.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString cell(QTableWidget *g, int r, int c)
{
    QTableWidgetItem *it = g->item(r, c);
    // An empty cell with no item reads as an empty string rather than a null dereference.
    return it ? it->text() : QString();
}

QString text(QWidget *w, const char *name)
{
    return w->findChild<QLabel *>(QLatin1String(name))->text();
}

bool enabled(QWidget *w, const char *name)
{
    return w->findChild<QWidget *>(QLatin1String(name))->isEnabled();
}

// The colour found near an anchor, beside the code written on it.
bool colourNear(const QImage &img, QPoint p, const QColor &c)
{
    // Checks four points around the anchor but not the anchor itself: 9 px above and below, and 14
    // px left and right. For an anchor at (100, 50) these are (100, 59), (100, 41), (114, 50) and
    // (86, 50). One match is enough.
    for (QPoint d : {QPoint(0, 9), QPoint(0, -9), QPoint(14, 0), QPoint(-14, 0)})
        if (img.pixelColor(p + d) == c)
            return true;
    return false;
}

} // namespace

class TestAwardWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opening();
    void wasSummaryAndViews();
    void missingReferenceFile();
    void answerNoChangesNothing();
    void ddfmCancelled();
    void ddfmSummaryByName();
    void wazNothingFoundAfterAnotherAward();
    void infoButtons();
    void diploWazRules();
    void diploDdfmRules();
    void wazChoiceBadBand();
    void floodFill();
    void wasMap();
    void ddfmMap();
    void mapButtonOpensMap();

private:
    QTemporaryDir m_dir;
    ScriptedInteraction *m_ui = nullptr;
    // Shared log, refilled in init before each test. Some tests refill it with their own QSOs.
    TraficTable m_table;
};

void TestAwardWindows::initTestCase()
{
    Settings::useFolder(m_dir.filePath("settings"));
    State().ProgramDir = m_dir.path() + "/";
    // Reference lines read "CODE Name" and end in CRLF. The accented names are written as raw
    // single bytes. IOTA.DTA and WAZ.NFO are deliberately not written, so missingReferenceFile and
    // infoButtons can check the "file not found" message.
    writeFile(m_dir.filePath("Was.dta"), "AL Alabama\r\nAK Alaska\r\nCA California\r\nTX Texas\r\n"
                                         "MT Montana\r\n");
    writeFile(m_dir.filePath("Ddfm.dta"), "29 Finist\xE8re\r\n2A Corse-du-Sud\r\n01 Ain\r\n"
                                          "33 Gironde\r\n");
    writeFile(m_dir.filePath("Was.nfo"), "R\xE8glement WAS");
    // The map tests and the map button need the map library loaded from the binary directory.
    QVERIFY(LoadMapLibrary(QStringLiteral(TRAFI_BIN_DIR)));
}

void TestAwardWindows::init()
{
    testing::clearSettings();
    m_ui = testing::scriptedUI();
    // CA is logged three times: W1A unconfirmed, W1C confirmed but with lowercase "ca", and W1D
    // confirmed. The grid is expected to show W1D, so W1C's lowercase code is not taken as CA. TX
    // is confirmed and AK is unconfirmed.
    awardtest::fill(m_table, {was("W1A", "CA"), was("W1B", "TX", true), was("KL7A", "AK"),
                              was("W1C", "ca", true), was("W1D", "CA", true)});
}

void TestAwardWindows::cleanup()
{
    SetUI(nullptr);
}

void TestAwardWindows::opening()
{
    TDPForm f(m_table);
    QCOMPARE(f.windowTitle(), QStringLiteral("Bilan des diplômes courants"));
    // Before any summary has run, the view choices and the print, preview and map buttons are
    // disabled.
    QVERIFY(!enabled(&f, "DiploGroup"));
    QVERIFY(!enabled(&f, "PrintBtn"));
    QVERIFY(!enabled(&f, "PreviewBtn"));
    QVERIFY(!enabled(&f, "MAPBtn"));
    QCOMPARE(text(&f, "NOLabel"), QStringLiteral("Aucun enregistrement trouvé..."));
    for (const char *n : {"IOTAInfoBtn", "WASInfoBtn", "DDFMInfoBtn", "DIFMBtnInfoBtn", "WAZInfoBtn"})
        QVERIFY(f.findChild<QPushButton *>(QLatin1String(n)));
}

void TestAwardWindows::wasSummaryAndViews()
{
    TDPForm f(m_table);
    // Queues Yes as the reply to the confirmation question asked by the WAS button.
    m_ui->answer(QMessageBox::Yes);
    f.WASBtnClick();
    QCOMPARE(m_ui->shown[0].title, QStringLiteral("Confirmation"));
    QCOMPARE(m_ui->shown[0].text, QStringLiteral("Faire le bilan du programme WAS ?"));
    QTableWidget *g = f.grid();
    // Three contacted states, AK, CA and TX. AL and MT are in Was.dta but were never worked.
    QCOMPARE(g->rowCount(), 3);
    QCOMPARE(cell(g, 0, 0), QStringLiteral("AK"));
    QCOMPARE(cell(g, 1, 0), QStringLiteral("CA"));
    QCOMPARE(cell(g, 1, 1), QStringLiteral("W1D"));   // the first confirmed QSO replaced W1A
    QCOMPARE(cell(g, 1, 7), QStringLiteral("California"));
    // The hidden column 8 holds X on the CA row in the contacted view and is empty in the
    // confirmed view.
    QCOMPARE(cell(g, 1, 8), QStringLiteral("X"));
    QVERIFY(g->isColumnHidden(8));
    QCOMPARE(g->horizontalHeaderItem(7)->text(), QStringLiteral("ETAT"));
    QCOMPARE(g->item(1, 1)->foreground().color(), QColor(Qt::red));
    QCOMPARE(text(&f, "InfoBar"), QStringLiteral("Recherche terminée.  3 enregistrements trouvés."));
    QCOMPARE(f.windowTitle(), QStringLiteral("Bilan du programme WAS"));
    QVERIFY(enabled(&f, "MAPBtn"));
    QVERIFY(enabled(&f, "DiploGroup"));
    QVERIFY(enabled(&f, "PreviewBtn"));

    f.findChild<QRadioButton *>("DiploGroup1")->click();   // Confirmés
    // The confirmed view keeps CA and TX. Printing stays possible there, but preview and the map
    // are disabled.
    QCOMPARE(g->rowCount(), 2);
    QCOMPARE(text(&f, "InfoBar"), QStringLiteral("2 enregistrements."));
    QVERIFY(enabled(&f, "PrintBtn"));
    QVERIFY(!enabled(&f, "PreviewBtn"));
    QVERIFY(!enabled(&f, "MAPBtn"));
    QCOMPARE(cell(g, 0, 8), QString());

    f.findChild<QRadioButton *>("DiploGroup3")->click();   // Non contactés
    // The not-contacted view has only code and name columns and lists the two unworked states, AL
    // and Montana.
    QCOMPARE(g->columnCount(), 2);
    QCOMPARE(g->rowCount(), 2);
    QCOMPARE(cell(g, 0, 0), QStringLiteral("AL"));
    QCOMPARE(cell(g, 1, 1), QStringLiteral("Montana"));

    f.findChild<QRadioButton *>("DiploGroup0")->click();   // Contactés
    QVERIFY(enabled(&f, "MAPBtn"));
    // Returning to the contacted view restores its three rows and re-enables the map.
    QCOMPARE(g->rowCount(), 3);
}

void TestAwardWindows::missingReferenceFile()
{
    TDPForm f(m_table);
    m_ui->answer(QMessageBox::Yes);
    f.IOTABtnClick();
    const ShownText *last = m_ui->last();
    QCOMPARE(last->title, QStringLiteral("Erreur !"));
    QCOMPARE(last->text, QStringLiteral("Fichier [IOTA.DTA] non trouvé. Abandon..."));
    QCOMPARE(last->icon, MsgIcon::Warning);
    // After the failure the grid stays hidden and the result list is empty.
    QVERIFY(f.grid()->isHidden());
    QVERIFY(f.result().list.isEmpty());
}

void TestAwardWindows::answerNoChangesNothing()
{
    TDPForm f(m_table);
    m_ui->answer(QMessageBox::No);
    f.WASBtnClick();
    // Answering No shows nothing beyond the confirmation and leaves the empty-result label as it
    // was.
    QCOMPARE(m_ui->shown.size(), 1);
    QCOMPARE(text(&f, "NOLabel"), QStringLiteral("Aucun enregistrement trouvé..."));
}

void TestAwardWindows::ddfmCancelled()
{
    TDPForm f(m_table);
    m_ui->answer(QMessageBox::Yes);
    m_ui->answerDialog([](QDialog *d) {
        // The callback presses Cancel itself, so the cancellation path runs through the dialog's
        // own button.
        d->findChild<QPushButton *>("CancelBtn")->click();
        return -1;
    });
    f.DDFMBtnClick();
    QCOMPARE(text(&f, "NOLabel"), QStringLiteral("Recherche annulée..."));
    QCOMPARE(text(&f, "InfoBar"), QStringLiteral("Recherche annulée."));
    QCOMPARE(m_ui->beeps.last(), Interaction::Beep::Question);
}

void TestAwardWindows::ddfmSummaryByName()
{
    Q a = was("F6A", "29");
    a.mode = "SSB";
    Q b = was("F6B", "01");
    b.mode = "SSB";
    Q c = was("F6C", "2A");
    c.mode = "SSB";
    c.band = "2m";
    // Replaces the shared log with three SSB QSOs, one of them, 2A, on 2m.
    awardtest::fill(m_table, {a, b, c});
    TDPForm f(m_table);
    m_ui->answer(QMessageBox::Yes);
    m_ui->answerDialog([](QDialog *d) {
        auto *dlg = qobject_cast<TDiploForm *>(d);
        // If the dialog is not the DDFM one at type 0, it is rejected and the row checks below
        // fail.
        if (dlg->windowTitle() != "DDFM choisi" || dlg->typeIndex() != 0)
            return int(QDialog::Rejected);
        d->findChild<QPushButton *>("OKBtn")->click();
        return -1;
    });
    f.DDFMBtnClick();
    QTableWidget *g = f.grid();
    // Two departments count: 01 Ain, then 29 Finistère. The 2m QSO for 2A does not.
    QCOMPARE(g->rowCount(), 2);
    QCOMPARE(cell(g, 0, 7), QStringLiteral("Ain"));
    QCOMPARE(cell(g, 1, 7), QStringLiteral("Finistère"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Bilan du programme DDFM"));
    QVERIFY(enabled(&f, "MAPBtn"));
    f.findChild<QRadioButton *>("DiploGroup3")->click();
    // Corsica's 2m QSO left it pending.
    QCOMPARE(g->rowCount(), 2);
    QCOMPARE(cell(g, 0, 0), QStringLiteral("2A"));
    // The pending departments are 2A and 33 Gironde.
    QCOMPARE(cell(g, 1, 1), QStringLiteral("Gironde"));
}

void TestAwardWindows::wazNothingFoundAfterAnotherAward()
{
    TDPForm f(m_table);
    m_ui->answer(QMessageBox::Yes);
    f.WASBtnClick();
    QVERIFY(enabled(&f, "DiploGroup"));
    m_ui->answer(QMessageBox::Yes);
    m_ui->answerDialog([](QDialog *d) {
        auto *dlg = qobject_cast<TDiploForm *>(d);
        // Type index 4 (160 m) matches none of the fixture's QSOs.
        dlg->setTypeIndex(4);   // 160 m: the fixture has none
        d->findChild<QPushButton *>("OKBtn")->click();
        return -1;
    });
    f.WAZBtnClick();
    QCOMPARE(text(&f, "InfoBar"), QStringLiteral("Recherche terminée.  0 enregistrements trouvés."));
    QCOMPARE(text(&f, "NOLabel"), QStringLiteral("Aucun enregistrement trouvé"));
    // A search with no result disables and hides what the earlier WAS summary had enabled.
    QVERIFY(!enabled(&f, "DiploGroup"));
    QVERIFY(!enabled(&f, "PrintBtn"));
    QVERIFY(!enabled(&f, "MAPBtn"));
    QVERIFY(f.grid()->isHidden());
    // The stored type is the index plus one: index 4 gives 5, and index 2 gives 3 in
    // diploWazRules.
    QCOMPARE(f.result().wazType, 5);
}

void TestAwardWindows::infoButtons()
{
    TDPForm f(m_table);
    QString shownTitle, shownText;
    m_ui->answerDialog([&](QDialog *d) {
        shownTitle = d->windowTitle();
        // Captures the rules window's title and the text it loaded from Was.nfo.
        shownText = qobject_cast<TRulesForm *>(d)->text();
        return int(QDialog::Accepted);
    });
    f.findChild<QPushButton *>("WASInfoBtn")->click();
    QCOMPARE(shownTitle, QStringLiteral("Règlement du WAS"));
    QCOMPARE(shownText, QStringLiteral("Règlement WAS"));
    f.findChild<QPushButton *>("WAZInfoBtn")->click();
    // WAZ.NFO was never written, so the WAZ button reports the missing file instead of opening a
    // rules window.
    QCOMPARE(m_ui->last()->text, QStringLiteral("Fichier [WAZ.NFO] non trouvé. Abandon..."));
    QCOMPARE(m_ui->last()->title, QStringLiteral("Erreur !"));
}

void TestAwardWindows::diploWazRules()
{
    TDiploForm d;
    d.setupWaz();
    auto *combo = d.findChild<QComboBox *>("SpecEdit");
    auto *bands = d.findChild<QGroupBox *>("BDGroup");
    QCOMPARE(d.windowTitle(), QStringLiteral("WAZ choisi"));
    QCOMPARE(d.findChild<QLabel *>("SPLabel")->text(), QStringLiteral("Mode de trafic ?"));
    // At type index 0 the mode combo is hidden and the band group is disabled.
    QVERIFY(combo->isHidden());
    QVERIFY(!bands->isEnabled());
    d.setTypeIndex(1);
    QVERIFY(!combo->isHidden());
    QCOMPARE(d.specText(), QStringLiteral("SSB"));
    QVERIFY(!bands->isEnabled());
    d.setTypeIndex(2);
    QVERIFY(bands->isEnabled());
    // Type index 2 enables the bands, with band index 1 selected.
    QCOMPARE(d.bandIndex(), 1);
    // Clears the recorded messages and beeps so that the checks below see only those from here on.
    m_ui->clear();
    d.setTypeIndex(3);
    QVERIFY(combo->isHidden());
    QVERIFY(m_ui->wasShown(QStringLiteral("Pour le 5BDWAZ, vous devrez faire un tri pour chacune "
                                          "des\r\ncinq bandes WAZ (80m, 40m, 20m, 15m et 10m).")));
    d.setBandIndex(4);   // 20m is a five-band band
    QCOMPARE(d.bandIndex(), 4);
    d.setBandIndex(3);   // 30m is not
    // Band index 3 (30m) is refused for the five-band award: the selection goes back to 1, a
    // message is shown and exactly one beep sounds.
    QCOMPARE(d.bandIndex(), 1);
    QVERIFY(m_ui->wasShown(QStringLiteral("Cette bande ne fait pas partie du 5BDWAZ")));
    QCOMPARE(m_ui->beeps.size(), 1);
    d.setBandIndex(0);   // 160m chooses the 160 m award
    // Choosing band 0 switches the award type to index 4. Band 6 is then ignored and band 0 kept,
    // while band 9 switches to type index 5.
    QCOMPARE(d.typeIndex(), 4);
    d.setBandIndex(6);   // which keeps its band
    QCOMPARE(d.bandIndex(), 0);
    d.setBandIndex(9);
    QCOMPARE(d.typeIndex(), 5);
    QCOMPARE(d.bandIndex(), 9);
    d.setTypeIndex(2);
    d.setSpecText("CW");
    d.setBandIndex(8);
    const WazChoice c = d.wazChoice();
    QCOMPARE(c.type, 3);
    // Type index 2 with mode CW and band index 8 gives type 3 and a filter on mode and band 10m.
    QCOMPARE(WazFilterText(c), QStringLiteral("Mode='CW' and Bande='10m'"));
}

void TestAwardWindows::diploDdfmRules()
{
    TDiploForm d;
    d.setupWaz();
    // setupDdfm after setupWaz replaces the WAZ title and hides the band group and the fifth type
    // button.
    d.setupDdfm();
    QCOMPARE(d.windowTitle(), QStringLiteral("DDFM choisi"));
    QCOMPARE(d.findChild<QLabel *>("TypLabel")->text(), QStringLiteral("Quel type de DDFM ?"));
    QVERIFY(d.findChild<QGroupBox *>("BDGroup")->isHidden());
    QVERIFY(d.findChild<QRadioButton *>("TypeGroup4")->isHidden());
    auto *combo = d.findChild<QComboBox *>("SpecEdit");
    QVERIFY(combo->isHidden());
    d.setTypeIndex(3);
    QVERIFY(!combo->isHidden());
    QCOMPARE(d.specText(), QStringLiteral("CW/MOBILE"));
    // Type index 3 shows a combo of 26 entries, from CW/MOBILE first to MAR/MOBILE last.
    QCOMPARE(combo->count(), 26);
    QCOMPARE(combo->itemText(25), QStringLiteral("MAR/MOBILE"));
    d.setTypeIndex(2);
    QVERIFY(combo->isHidden());
    // Type index 2 hides the combo and selects the Mobile variant.
    QCOMPARE(d.ddfmVariant(), DdfmVariant::Mobile);
}

void TestAwardWindows::wazChoiceBadBand()
{
    TDiploForm d;
    d.setupWaz();
    d.setTypeIndex(3);
    // setChecked bypasses setBandIndex's rule, so the error is only caught when wazChoice builds
    // the result.
    d.findChild<QRadioButton *>("BDGroup5")->setChecked(true);   // 17m, bypassing the rule
    const WazChoice c = d.wazChoice();
    // The invalid band yields an empty band and the message "Erreur de bande !".
    QCOMPARE(c.band, QString());
    QVERIFY(m_ui->wasShown(QStringLiteral("Erreur de bande !")));
}

void TestAwardWindows::floodFill()
{
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < 10; ++y)
        img.setPixelColor(10, y, Qt::black);   // a wall
    img.setPixelColor(3, 3, Qt::black);
    // The fill from (2, 2) must reach the left corners (0, 0) and (9, 9), leave the single black
    // pixel (3, 3) alone and never cross the wall.
    FloodFill(img, QPoint(2, 2), Qt::green);
    QCOMPARE(img.pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(img.pixelColor(9, 9), QColor(Qt::green));
    QCOMPARE(img.pixelColor(3, 3), QColor(Qt::black));
    QCOMPARE(img.pixelColor(11, 0), QColor(Qt::white));
    // A point outside the image and a fill with the colour already present must both leave the
    // image unchanged.
    FloodFill(img, QPoint(50, 50), Qt::red);   // outside: nothing
    FloodFill(img, QPoint(0, 0), Qt::green);   // same colour: nothing
    QCOMPARE(img.pixelColor(0, 0), QColor(Qt::green));
}

void TestAwardWindows::wasMap()
{
    // Builds the WAS result from the same five lines as Was.dta, over the shared log.
    AwardResult r = RunPlainAward(AwardKind::Was,
                                  {"AL Alabama", "AK Alaska", "CA California", "TX Texas",
                                   "MT Montana"},
                                  m_table);
    QImage pic;
    AnchorTable anchors;
    QVERIFY(LoadAwardMap(AwardKind::Was, &pic, &anchors));
    // The WAS map carries 50 anchors, including NY, which is absent from the reference lines.
    QCOMPARE(anchors.size(), 50);
    const QImage map = DrawAwardMap(pic, anchors, r);
    // This file has no outDir helper, so it creates the output folder itself before saving.
    QDir().mkpath(QStringLiteral(TRAFI_BIN_DIR "/../test-output"));
    QVERIFY(map.save(QStringLiteral(TRAFI_BIN_DIR "/../test-output/was_map.png")));
    QVERIFY(colourNear(map, anchors["CA"], kMapConfirmed));
    QVERIFY(colourNear(map, anchors["TX"], kMapConfirmed));
    // A contacted, unconfirmed Alaska is green like any other contacted state.
    QVERIFY(colourNear(map, anchors["AK"], kMapContacted));
    QVERIFY(colourNear(map, anchors["MT"], Qt::white));
    // A state outside the file stays as the picture has it.
    QVERIFY(colourNear(map, anchors["NY"], Qt::white));
    // The pixel at (5, 5) is expected to be the map background colour.
    QCOMPARE(map.pixelColor(5, 5), kMapBackground);
}

void TestAwardWindows::ddfmMap()
{
    Q a = was("F6A", "29", true);
    a.mode = "CW";
    Q b = was("F6B", "2A");
    b.mode = "CW";
    // 29 is confirmed in CW and 2A is contacted in CW without confirmation.
    awardtest::fill(m_table, {a, b});
    const AwardResult r = RunDdfmAward({"29 Finistère", "2A Corse-du-Sud", "33 Gironde"}, m_table,
                                       DdfmVariant::HfCw, {});
    QImage pic;
    AnchorTable anchors;
    QVERIFY(LoadAwardMap(AwardKind::Ddfm, &pic, &anchors));
    // The DDFM map carries 96 anchors.
    QCOMPARE(anchors.size(), 96);
    const QImage map = DrawAwardMap(pic, anchors, r);
    QVERIFY(map.save(QStringLiteral(TRAFI_BIN_DIR "/../test-output/ddfm_map.png")));
    QVERIFY(colourNear(map, anchors["29"], kMapConfirmed));
    QVERIFY(colourNear(map, anchors["2A"], kMapContacted));
    // 33 is in the reference list but was never worked, so it stays white.
    QVERIFY(colourNear(map, anchors["33"], Qt::white));
}

void TestAwardWindows::mapButtonOpensMap()
{
    TDPForm f(m_table);
    m_ui->answer(QMessageBox::Yes);
    f.WASBtnClick();
    f.findChild<QPushButton *>("MAPBtn")->click();
    // The map window is created as a child of the award window, so findChild can reach it.
    auto *map = f.findChild<TDWForm *>();
    QVERIFY(map);
    QCOMPARE(map->windowTitle(), QStringLiteral("Worked All States"));
    QVERIFY(map->findChild<QLabel *>("MapImage")->toolTip().contains("des états contactés"));
    map->findChild<QPushButton *>("CloseBtn")->click();
    // Closing the map stores its position, DwfLeft under the Divers section.
    Settings s;
    QVERIFY(s.contains("Divers", "DwfLeft"));
}

QTEST_MAIN(TestAwardWindows)
#include "test_awardwindows.moc"
