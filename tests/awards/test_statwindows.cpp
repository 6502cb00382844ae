// The DXCC summary window, its rule texts, the HF summary window and the
// traffic chart, driven with the scripted interaction layer.
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "common/apptestutil.h"
#include "awardfixtures.h"
#include "awards/bilanform.h"
#include "awards/chartform.h"
#include "awards/dxccchoix.h"
#include "awards/dxform.h"
#include "awards/rulesform.h"
#include "ui/settings.h"
#include "ui/mainmessage.h"
#include "ui/shellstate.h"

using namespace trafi;
using awardtest::Q;

namespace {

// Builds one logbook record for these tests from a callsign, a DXCC number, a date, whether the
// paper QSL came back, and a mode (CW by default). Every record gets "via bureau" as its info,
// which dxContactedSummary later reads back from label P9.
Q qso(const QString &call, int adif, const QString &date, bool qsl = false,
      const QString &mode = QStringLiteral("CW"))
{
    Q q;
    q.call = call;
    q.adif = adif;
    q.date = date;
    q.qslRec = qsl;
    q.mode = mode;
    q.info = QStringLiteral("via bureau");
    return q;
}

// A cell with no item gives an empty string, so blank cells can be compared to QString() without
// dereferencing null.
QString cell(QTableWidget *g, int r, int c)
{
    QTableWidgetItem *it = g->item(r, c);
    return it ? it->text() : QString();
}

// A button that cannot be found counts as disabled, so a renamed button shows up as a '0' rather
// than a crash.
bool enabled(QWidget *w, const char *name)
{
    auto *b = w->findChild<QPushButton *>(QLatin1String(name));
    return b && b->isEnabled();
}

// Packs six enabled flags into a '0'/'1' string in the fixed order BilanBtn, BandBtn, eQSLBtn,
// BilanLotwBtn, PrintBtn, PDFBtn. For example, "111100" means the first four are enabled and
// PrintBtn and PDFBtn are not.
QString buttonStates(QWidget *w)
{
    QString s;
    for (const char *n : {"BilanBtn", "BandBtn", "eQSLBtn", "BilanLotwBtn", "PrintBtn", "PDFBtn"})
        s += enabled(w, n) ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

} // namespace

class TestStatWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dxOpeningStates();
    void dxContactedSummary();
    void dxAnswerNoChangesNothing();
    void dxBandSummaryAndCancel();
    void dxLotwSummary();
    void dxStateTable_data();
    void dxStateTable();
    void dxRules_data();
    void dxRules();
    void dxCloseNotifies();
    void bilanGrid();
    void bilanQuestionNo();
    void chartBarsAndHints();

private:
    // Lives as long as the test object, so the settings folder and program folder set in
    // initTestCase stay valid for every test.
    QTemporaryDir m_dir;
    // A fresh scripted layer is made in each init, so queued answers and the recorded shown texts
    // and beeps never carry over from one test to the next; cleanup detaches it.
    ScriptedInteraction *m_ui = nullptr;
    // Filled once in initTestCase and shared by every test, while m_table is refilled by init
    // before each test.
    DxccList m_list;
    TraficTable m_table;
};

// Runs once: settings go to a folder under the temporary dir, and the shell state gets a program
// folder and the current file name "Essai.tfb", which the summary label quotes.
void TestStatWindows::initTestCase()
{
    Settings::useFolder(m_dir.filePath("settings"));
    awardtest::standardDxcc(m_list);
    State().ProgramDir = m_dir.path() + "/";
    State().CurrentName = "Essai.tfb";
}

// Before each test: empty settings, a new scripted layer, and four QSOs. These are W1AW (291),
// DL1A (230, with QSL), and two for 227: F6A in USB with QSL and F6B without. That makes 3
// countries contacted and 2 confirmed.
void TestStatWindows::init()
{
    testing::clearSettings();
    m_ui = testing::scriptedUI();
    awardtest::fill(m_table, {qso("W1AW", 291, "01/01/2022"), qso("DL1A", 230, "01/01/2021", true),
                              qso("F6A", 227, "03/01/2021", true, "USB"),
                              qso("F6B", 227, "02/01/2021", false)});
}

void TestStatWindows::cleanup()
{
    SetUI(nullptr);
}

// Before any summary, BilanBtn through BilanLotwBtn are on, PrintBtn and PDFBtn are off, the label
// is empty, and row 0 of the 25-row grid is the header. An empty DXCC list turns all six buttons
// off.
void TestStatWindows::dxOpeningStates()
{
    TDXForm f(m_table, m_list);
    QCOMPARE(buttonStates(&f), QStringLiteral("111100"));
    QCOMPARE(f.findChild<QLabel *>("Label79")->text(), QString());
    QCOMPARE(f.grid()->rowCount(), 25);
    QCOMPARE(cell(f.grid(), 0, 1), QStringLiteral("INDICATIF"));
    DxccList empty;
    TDXForm g(m_table, empty);
    QCOMPARE(buttonStates(&g), QStringLiteral("000000"));
}

void TestStatWindows::dxContactedSummary()
{
    TDXForm f(m_table, m_list);
    // The answer is queued before the click, since the question comes up while the click is
    // handled.
    m_ui->answerTask(QMessageBox::Yes);
    f.findChild<QPushButton *>("BilanBtn")->click();
    // Keeps the last text of kind "task", which is the question asked before the summary.
    const ShownText *task = nullptr;
    for (const ShownText &s : m_ui->shown)
        if (s.kind == "task")
            task = &s;
    QVERIFY(task);
    QCOMPARE(task->title, QStringLiteral("Faire le bilan"));
    QVERIFY(task->text.contains("Faire le bilan du DXCC"));
    QTableWidget *g = f.grid();
    // One header row plus one row per contacted country gives 1 + 3 = 4; France appears once
    // although it was worked twice.
    QCOMPARE(g->rowCount(), 4);
    QCOMPARE(cell(g, 0, 3), QStringLiteral("QSL"));
    // Sorted by callsign; France shows its confirmed USB QSO.
    QCOMPARE(cell(g, 1, 1), QStringLiteral("DL1A"));
    QCOMPARE(cell(g, 2, 1), QStringLiteral("F6A"));
    QCOMPARE(cell(g, 2, 2), QStringLiteral("France"));
    QCOMPARE(cell(g, 2, 3), QStringLiteral("Confirmé"));
    // W1AW has no paper QSL, so its status cell stays blank.
    QCOMPARE(cell(g, 3, 3), QString());
    // Column 0 holds the QSO number; W1AW sorts last (row 3) and was the first record filled, so
    // it must match Record(0).
    QCOMPARE(cell(g, 3, 0), QString::number(m_table.Record(0).AsInteger(QsoField::NmrQso)));
    // Each column has its own colour: the callsign is red, the country dark blue, and the status
    // dark green.
    QCOMPARE(g->item(2, 1)->foreground().color(), QColor(Qt::red));
    QCOMPARE(g->item(2, 2)->foreground().color(), QColor(0, 0, 128));
    QCOMPARE(g->item(2, 3)->foreground().color(), QColor(0, 128, 0));
    // The counts come straight from init's logbook: 3 countries contacted, and 2 confirmed (DL1A
    // and F6A).
    QCOMPARE(f.findChild<QLabel *>("Label79")->text(),
             QStringLiteral("L'analyse du fichier Essai.tfb est terminée. 3 contrées DXCC ont été "
                            "contactées. 2 contrées ont été confirmées. Cliquez dans la liste "
                            "ci-contre pour en savoir plus."));
    // After the contacted summary, BilanBtn is off and PrintBtn and PDFBtn are on, the same as the
    // "contacted" row of dxStateTable.
    QCOMPARE(buttonStates(&f), QStringLiteral("011111"));
    // The summary must leave the table on the kByNumero index.
    QCOMPARE(m_table.IndexName(), QString::fromUtf16(kByNumero));
    // Row 1 is selected and shown; choosing row 2 shows France's QSO.
    QCOMPARE(f.findChild<QLabel *>("L1")->text(), QStringLiteral("DL1A"));
    // No event loop runs between this call and the checks, so the detail labels must be updated at
    // once.
    g->setCurrentCell(2, 1);
    QCOMPARE(f.findChild<QLabel *>("L1")->text(), QStringLiteral("F6A"));
    QCOMPARE(f.findChild<QLabel *>("P1")->text(), QStringLiteral("03/01/2021"));
    // Time, report and band are not set by qso(), so "10:00", "599" and "14" come from the
    // fixture's defaults for Q records.
    QCOMPARE(f.findChild<QLabel *>("P2")->text(), QStringLiteral("10:00"));
    QCOMPARE(f.findChild<QLabel *>("P4")->text(), QStringLiteral("USB"));
    QCOMPARE(f.findChild<QLabel *>("P5")->text(), QStringLiteral("599"));
    QCOMPARE(f.findChild<QLabel *>("P6")->text(), QStringLiteral("14"));
    QCOMPARE(f.findChild<QLabel *>("P9")->text(), QStringLiteral("via bureau"));
}

void TestStatWindows::dxAnswerNoChangesNothing()
{
    TDXForm f(m_table, m_list);
    // Answering No must leave the grid blank and the buttons as they were on opening.
    m_ui->answerTask(QMessageBox::No);
    f.findChild<QPushButton *>("BilanBtn")->click();
    QCOMPARE(cell(f.grid(), 1, 1), QString());
    QCOMPARE(buttonStates(&f), QStringLiteral("111100"));
    // Exactly one beep is expected: the information sound played before the question.
    QCOMPARE(m_ui->beeps.size(), 1);   // the information sound before the question
}

void TestStatWindows::dxBandSummaryAndCancel()
{
    TDXForm f(m_table, m_list);
    m_ui->answerTask(QMessageBox::Yes);
    // Scripted answer to the TDxccChoix dialog: it sets choice 1, then clicks OKBtn from inside
    // the handler.
    m_ui->answerDialog([](QDialog *d) {
        auto *c = qobject_cast<TDxccChoix *>(d);
        c->setChoice(1);
        d->findChild<QPushButton *>("OKBtn")->click();
        return -1;
    });
    f.findChild<QPushButton *>("BandBtn")->click();
    QTableWidget *g = f.grid();
    QCOMPARE(cell(g, 0, 3), QStringLiteral("BANDE"));
    // With choice 1, only F6A's country is listed, giving a header plus one row; its USB QSO shows
    // as "Phone".
    QCOMPARE(g->rowCount(), 2);
    QCOMPARE(cell(g, 1, 1), QStringLiteral("F6A"));
    QCOMPARE(cell(g, 1, 3), QStringLiteral("Phone"));
    // "Abandonner" leaves the grid as it was.
    m_ui->answerTask(QMessageBox::Yes);
    m_ui->answerDialog([](QDialog *d) {
        d->findChild<QPushButton *>("CancelBtn")->click();
        return -1;
    });
    f.findChild<QPushButton *>("eQSLBtn")->click();
    QCOMPARE(cell(g, 1, 3), QStringLiteral("Phone"));
    // The buttons stay as the band summary left them, matching the "mode or band" row of
    // dxStateTable.
    QCOMPARE(buttonStates(&f), QStringLiteral("101100"));
}

void TestStatWindows::dxLotwSummary()
{
    // A 9.6a logbook: the paper QSLs count, LoTW none; the file is not upgraded.
    TDXForm f(m_table, m_list);
    m_ui->answerTask(QMessageBox::Yes);
    // Choice 0 is picked this time before OKBtn is clicked.
    m_ui->answerDialog([](QDialog *d) {
        qobject_cast<TDxccChoix *>(d)->setChoice(0);
        d->findChild<QPushButton *>("OKBtn")->click();
        return -1;
    });
    f.findChild<QPushButton *>("BilanLotwBtn")->click();
    bool asked = false;
    for (const ShownText &s : m_ui->shown)
        asked = asked || (s.kind == "task" && s.text.contains("Faire le bilan LoTW"));
    QVERIFY(asked);
    QTableWidget *g = f.grid();
    QCOMPARE(cell(g, 0, 3), QStringLiteral("CONFIRMATION"));
    // DL1A and F6A carry paper QSLs and W1AW does not, so there are two data rows after the
    // header.
    QCOMPARE(g->rowCount(), 3);
    QCOMPARE(cell(g, 1, 1), QStringLiteral("DL1A"));
    QCOMPARE(cell(g, 2, 1), QStringLiteral("F6A"));
    QCOMPARE(cell(g, 2, 3), QStringLiteral("QSL"));
    QCOMPARE(f.findChild<QLabel *>("Label79")->text(),
             QStringLiteral("L'analyse du fichier Essai.tfb est terminée. 0 contrée DXCC a été confirmée par "
                            "LoTW en Mixte, 2 contrées par QSL ou LoTW. Cliquez dans la liste ci-contre pour "
                            "en savoir plus."));
    // Running the summary must not add the extended fields to the table's data.
    QVERIFY(!hasExtendedFields(m_table.Data()));

    // A 9.7 logbook: France by LoTW and QSL, Germany by LoTW alone.
    Q f1 = qso("F6A", 227, "03/01/2021", true, "USB");
    // Both "Y" and "V" count as LoTW confirmation: F6A also has a paper QSL, while DL1A has LoTW
    // alone.
    f1.lotw = "Y";
    Q dl = qso("DL1A", 230, "01/01/2021");
    dl.lotw = "V";
    awardtest::fill97(m_table, {f1, dl, qso("W1AW", 291, "01/01/2022")});
    // runSummary is called directly, so no question or dialog answer needs scripting.
    f.runSummary(DxccSummaryKind::Lotw, 0);
    QCOMPARE(cell(g, 1, 3), QStringLiteral("LoTW"));
    QCOMPARE(cell(g, 2, 3), QStringLiteral("LoTW + QSL"));
    QVERIFY(f.findChild<QLabel *>("Label79")->text().contains("2 contrées DXCC ont été confirmées par LoTW en Mixte, 2 contrées par QSL ou LoTW."));
}

// The expected buttonStates string after each kind. The button of the summary just run goes off,
// and PrintBtn and PDFBtn come on only after Contacted and Lotw.
void TestStatWindows::dxStateTable_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("states");
    QTest::newRow("contacted") << int(DxccSummaryKind::Contacted) << "011111";
    QTest::newRow("mode or band") << int(DxccSummaryKind::ModeOrBand) << "101100";
    QTest::newRow("eqsl") << int(DxccSummaryKind::EQsl) << "110100";
    QTest::newRow("lotw") << int(DxccSummaryKind::Lotw) << "111011";
}

void TestStatWindows::dxStateTable()
{
    QFETCH(int, kind);
    QFETCH(QString, states);
    TDXForm f(m_table, m_list);
    // Bypasses the question and dialogs by calling runSummary with the kind alone.
    f.runSummary(DxccSummaryKind(kind));
    QCOMPARE(buttonStates(&f), states);
}

// Rules file present or absent, for DXCC and for LoTW. When present, its Windows-1252 bytes must
// decode to "Règles DXCC é". When absent, an error title and message are expected, quoting the
// file name.
void TestStatWindows::dxRules_data()
{
    QTest::addColumn<bool>("lotw");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("dxcc") << false << true << "Règlement du programme DXCC (2011)" << "Règles DXCC é";
    QTest::newRow("lotw") << true << true << "Règlement du programme LOTW" << "Règles DXCC é";
    QTest::newRow("dxcc missing") << false << false << "Fichier [DXCC.NFO] introuvable..."
                                  << "Le fichier \"Dxcc.nfo\" est introuvable. Il devrait normalement "
                                     "se trouver \ndans le répertoire de TRAFILOG.";
    QTest::newRow("lotw missing") << true << false << "Fichier [LOTW.NFO] introuvable..."
                                  << "Le fichier \"Lotw.nfo\" est introuvable. Il devrait normalement "
                                     "se trouver \ndans le répertoire de TRAFILOG.";
}

void TestStatWindows::dxRules()
{
    QFETCH(bool, lotw);
    QFETCH(bool, present);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QTemporaryDir dir;
    if (present) {
        QFile f(dir.filePath(lotw ? "Lotw.nfo" : "Dxcc.nfo"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file holds single bytes, not UTF-8, so the expected accented text only matches if
        // the loader decodes Windows-1252.
        f.write("R\xE8gles DXCC \xE9");   // Windows-1252
    }
    TRulesForm form;
    LoadDxccRules(form, dir.path(), lotw);
    QCOMPARE(form.windowTitle(), title);
    QCOMPARE(form.text(), text);
    // A beep is expected only when the file is missing.
    QCOMPARE(m_ui->beeps.size(), present ? 0 : 1);
    // Closing keeps its place.
    form.show();
    form.move(120, 80);
    form.findChild<QPushButton *>("CloseBtn")->click();
    Settings s;
    // CloseBtn writes the window's place under "Divers"/"RufLeft".
    QVERIFY(s.contains("Divers", "RufLeft"));
}

void TestStatWindows::dxCloseNotifies()
{
    QList<int> codes;
    // The connection is kept in c and removed at the end, so the lambda capturing codes by
    // reference never outlives this function.
    auto c = connect(MainMessenger::instance(), &MainMessenger::message, this,
                     [&](int code, qint64) { codes << code; });
    auto *f = new TDXForm(m_table, m_list);
    f->show();
    // A filter that hides every record, so the test can see the close turn filtering off again.
    m_table.SetFilter([](const RecordRef &) { return false; }, "Bande='2m'");
    m_table.SetFiltered(true);
    f->findChild<QPushButton *>("CloseBtn")->click();
    // Exactly one message, CloseDXCC, is expected from closing the form.
    QCOMPARE(codes, QList<int>{MainCode::CloseDXCC});
    QVERIFY(!m_table.Filtered());
    disconnect(c);
}

void TestStatWindows::bilanGrid()
{
    // All four QSOs fall in column col20. USB and LSB give France one SSB tick; Germany gets a CW
    // and an SSB tick.
    Q a = qso("F6A", 227, "01/01/2021", false, "USB");
    Q b = qso("F6B", 227, "01/01/2021", false, "LSB");
    Q c = qso("DL1A", 230, "01/01/2021", false, "CW");
    c.country = "Germany";
    Q d = qso("DL1B", 230, "01/01/2021", false, "SSB");
    d.country = "Germany";
    awardtest::fill(m_table, {a, b, c, d});
    TBilanForm f(RunHfSummary(m_table, m_list));
    QTableWidget *g = f.detailGrid();
    QCOMPARE(cell(g, 0, 0), QStringLiteral("BILAN HF"));
    QCOMPARE(cell(g, 1, 0), QStringLiteral("CONTREE DU DXCC"));
    QCOMPARE(cell(g, 1, 1), QStringLiteral("NIL"));
    QCOMPARE(cell(g, 1, 3), QStringLiteral("6m"));
    QCOMPARE(cell(g, 1, 15), QStringLiteral("TOTAL"));
    // Two title rows, then six rows (five families and a blank) for each of the five countries of
    // standardDxcc, plus three more: 2 + 30 + 3 = 35.
    QCOMPARE(g->rowCount(), 2 + 6 * 5 + 3);
    // France is the first block (rows 2-7: five families, a blank row), Germany the second (8-13).
    const int col20 = 3 + HfBandIndex("20m");
    QCOMPARE(cell(g, 2, 0), QStringLiteral("France"));
    QCOMPARE(cell(g, 2, 2), QStringLiteral("SSB"));
    QCOMPARE(cell(g, 2, col20), QStringLiteral("OUI"));
    // France's SSB total is 1 because a single band is ticked.
    QCOMPARE(cell(g, 2, 15), QStringLiteral("1"));
    QCOMPARE(cell(g, 3, col20), QString());
    // A family with nothing worked leaves its total cell empty rather than writing "0".
    QCOMPARE(cell(g, 3, 15), QString());
    QCOMPARE(cell(g, 6, 2), QStringLiteral("DIGIT"));
    QCOMPARE(cell(g, 8, 0), QStringLiteral("Germany"));
    QCOMPARE(cell(g, 9, col20), QStringLiteral("OUI"));
    QTableWidget *r = f.recapGrid();
    QCOMPARE(cell(r, 0, 0), QStringLiteral("RECAPITULATIF"));
    // The recap counts countries per family and band: SSB on 20m has France and Germany (2), and
    // CW has Germany (1).
    QCOMPARE(cell(r, 1, col20), QStringLiteral("2"));
    QCOMPARE(cell(r, 2, col20), QStringLiteral("1"));
    QCOMPARE(cell(r, 5, 2), QStringLiteral("DIGIT"));
    QCOMPARE(cell(r, 6, 0), QStringLiteral("TOTAL"));
    // The TOTAL row adds the families: 2 + 1 = 3 on 20m, and 3 overall.
    QCOMPARE(cell(r, 6, col20), QStringLiteral("3"));
    QCOMPARE(cell(r, 6, 15), QStringLiteral("3"));
    QCOMPARE(cell(r, 1, 15), QStringLiteral("2"));
    // The recap's total cell on 20m is painted red.
    QCOMPARE(r->item(6, col20)->background().color(), QColor(Qt::red));
}

void TestStatWindows::bilanQuestionNo()
{
    m_ui->answerTask(QMessageBox::No);
    // Answering No to the "Bilan HF" question returns null before the null arguments are ever
    // used.
    QWidget *w = RunHfTrafficSummary(nullptr, nullptr);
    QVERIFY(!w);
    QVERIFY(m_ui->wasShown(QStringLiteral("Bilan HF")));
}

void TestStatWindows::chartBarsAndHints()
{
    // One CW/QRP QSO lands on the fixture's default band (counted at bar 5, 20m), and one USB QSO
    // on 2m, which counts under Autres.
    Q a = qso("F6A", 227, "01/01/2021", false, "CW/QRP");
    Q b = qso("F6B", 227, "01/01/2021", false, "USB");
    b.band = "2m";
    awardtest::fill(m_table, {a, b});
    TChartForm f(CountTraffic(m_table));
    QCOMPARE(f.chart()->title(), QStringLiteral("BILAN DU TRAFIC PAR BANDE"));
    QList<QBarSet *> sets = f.series()->barSets();
    QCOMPARE(sets.size(), 12);
    QCOMPARE(sets[5]->at(0), 1.0);            // 20m
    QCOMPARE(sets[11]->at(0), 1.0);           // Autres
    QCOMPARE(sets[0]->color(), QColor(0x00, 0xC2, 0x06));
    QVERIFY(sets[5]->label().startsWith("20m"));
    // One of two QSOs is 50 %, written with a French decimal comma.
    QVERIFY(sets[5]->label().endsWith("50,0 %"));
    emit sets[5]->hovered(true, 0);
    QCOMPARE(f.currentHint(), QStringLiteral("1 QSO sur 20 mètres"));
    // Un-hovering the bar clears the hint.
    emit sets[5]->hovered(false, 0);
    QCOMPARE(f.currentHint(), QString());
    // BilanGroup1 switches the chart to the eight mode bars.
    f.findChild<QRadioButton *>("BilanGroup1")->click();
    QCOMPARE(f.chart()->title(), QStringLiteral("BILAN DU TRAFIC PAR MODE"));
    sets = f.series()->barSets();
    QCOMPARE(sets.size(), 8);
    // A single CW/QRP QSO counts in both the CW bar and the QRP bar.
    QCOMPARE(sets[0]->at(0), 1.0);   // CW
    QCOMPARE(sets[5]->at(0), 1.0);   // QRP
    QCOMPARE(sets[1]->at(0), 1.0);   // SSB
    emit sets[5]->hovered(true, 0);
    QCOMPARE(f.currentHint(), QStringLiteral("1 QSO a été effectué en QRP, CW/QRP,\r\nCW/QRP/P, "
                                             "SSB/QRP, SSB/QRP/P ou FM/QRP"));
}

QTEST_MAIN(TestStatWindows)
#include "test_statwindows.moc"
