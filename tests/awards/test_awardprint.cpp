// Printouts of the award windows rendered to PDF and read back: the DXCC
// summary list, the award views, the five applications, the HF grid, and
// the preview window.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "common/apptestutil.h"
#include "common/pdftext.h"
#include "awardfixtures.h"
#include "awards/awardprint.h"
#include "awards/bilanform.h"
#include "awards/ddfmform.h"
#include "awards/dxform.h"
#include "awards/previewform.h"
#include "awards/wasform.h"
#include "ui/settings.h"
#include "ui/shellstate.h"

using namespace trafi;
using awardtest::Q;

namespace {

// Returns a test-output folder beside the build's binary directory, creating it on every call.
// Unlike m_dir, it is not temporary, so the PDFs and page pictures written here are kept after the
// run.
QString outDir()
{
    const QString d = QStringLiteral(TRAFI_BIN_DIR "/../test-output");
    QDir().mkpath(d);
    return d;
}

// Writes every document to PDF (and page pictures to look at); all text.
QString render(std::vector<std::unique_ptr<print::Document>> &docs, const QString &name)
{
    // Each document gets its own file, named after name and its index (for example app-was-0.pdf
    // and app-was-1.pdf), and their extracted text is joined in document order.
    QString text;
    for (size_t i = 0; i < docs.size(); ++i) {
        const QString path = outDir() + QStringLiteral("/%1-%2.pdf").arg(name).arg(i);
        QString error;
        // On the first write failure the error text is returned instead of the page text, so the
        // caller's contains checks fail and the QVERIFY2 message shows the error.
        if (!docs[i]->writePdf(path, &error))
            return QStringLiteral("PDF error: ") + error;
        docs[i]->pageImage(0, 60).save(outDir() + QStringLiteral("/%1-%2.png").arg(name).arg(i));
        text += testing::pdfText(path);
    }
    return text;
}

// Builds one QSO with a fixed date, time, band and RST so that tests can match whole printed rows
// such as "EU-005 Great Britain G4AAA 12/05/2023 14:35 20m CW 59". The tests pass confirmed as
// false to check that unconfirmed entries stay off the applications.
TQSO entry(AwardKind kind, const QString &code, const QString &name, const QString &call,
           const QString &mode, bool confirmed = true)
{
    TQSO q;
    SetAwardRefCode(kind, q, code);
    q.Pays_dxcc = name;
    q.Indicatif = call;
    q.Mode = mode;
    q.Date = QStringLiteral("12/05/2023");
    q.Heure = QStringLiteral("14:35");
    q.Bande = QStringLiteral("20m");
    q.Rst_lui = QStringLiteral("59");
    q.Qsl_Rec = confirmed;
    return q;
}

// Words of a line of text, blanks collapsed.
QString squeeze(QString s)
{
    // simplified() trims the ends and turns every run of blanks and line breaks into one space.
    // Table columns that the PDF text spreads over wide gaps or several lines then compare as
    // words joined by single spaces.
    return s.simplified();
}

} // namespace

// QtTest runs initTestCase once, then init, one slot and cleanup for each test. This lets each
// test start from cleared settings and a fresh scripted interaction.
class TestAwardPrint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dxccSummaryPdf();
    void dxccLotwSummaryPdf();
    void dxccPdfButton();
    void iotaAndDifmApplications();
    void wasApplication();
    void ddfmApplication_data();
    void ddfmApplication();
    void wazApplication();
    void awardViewReport();
    void hfGridReport();
    void previewForm();
    void applicantFormsPrefilled();

private:
    // Holds the settings folder and the program directory used by every test. It is removed when
    // the test object is destroyed.
    QTemporaryDir m_dir;
    // Replaced in init for each test. Tests queue answers on it (files, message box replies,
    // dialog callbacks) and read back what was shown.
    ScriptedInteraction *m_ui = nullptr;
};

void TestAwardPrint::initTestCase()
{
    Settings::useFolder(m_dir.filePath("settings"));
    // The program directory is the temporary path with a trailing slash.
    State().ProgramDir = m_dir.path() + "/";
    // A QSKIP in initTestCase skips every test in this class, because each check reads text back
    // from a PDF.
    if (!testing::havePdfTools())
        QSKIP("pdftotext is not installed (scripts/deps.sh installs poppler-utils)");
}

void TestAwardPrint::init()
{
    // Clears the settings so that values written by one test cannot reach the next. Examples are
    // the Station fields in applicantFormsPrefilled and the GrdTest key in hfGridReport.
    testing::clearSettings();
    m_ui = testing::scriptedUI();
}

void TestAwardPrint::cleanup()
{
    // Detaches the scripted interaction once each test is done.
    SetUI(nullptr);
}

void TestAwardPrint::dxccSummaryPdf()
{
    DxccList list;
    awardtest::standardDxcc(list);
    TraficTable t;
    Q a;
    a.call = "DL1ABC";
    a.adif = 230;
    a.country = "Germany";
    a.qslRec = true;
    Q b;
    b.call = "F6XYZ";
    b.time = "08:07";
    // b is added before a, yet the report must list DL1ABC first, so rows follow callsign order
    // rather than insertion order. Columns not set here, such as date 01/02/2024, RST 599/579 and
    // France for b, come from the fixture's defaults, as the expected rows show.
    awardtest::fill(t, {b, a});
    const DxccSummary s = RunDxccSummary(t, list, DxccSummaryKind::Contacted);
    auto r = MakeDxccSummaryReport(s, "F5OK");
    const QString path = outDir() + "/dxcc-summary.pdf";
    QString error;
    QVERIFY2(r->writePdf(path, &error), qPrintable(error));
    r->pageImage(0, 60).save(outDir() + "/dxcc-summary.png");
    const QString text = testing::pdfText(path);
    QVERIFY2(text.contains("Station F5OK, bilan du DXCC"), qPrintable(text));
    QVERIFY(squeeze(text).contains("INDICATIF DATE HEURE BANDE MODE LUI MOI QSLR QSLE CONTREE DXCC"));
    // Callsign order, then each column.
    QVERIFY(text.indexOf("DL1ABC") < text.indexOf("F6XYZ"));
    // Only a has qslRec set, so its QSLR column reads OUI and F6XYZ's reads NON. QSLE is NON for
    // both.
    QVERIFY(squeeze(text).contains("DL1ABC 01/02/2024 10:00 20m CW 599 579 OUI NON Germany"));
    QVERIFY(squeeze(text).contains("F6XYZ 01/02/2024 08:07 20m CW 599 579 NON NON France"));
    QVERIFY(text.contains("Page 1"));
    QCOMPARE(r->documentTitle(), QStringLiteral("Bilan du DXCC"));
}

void TestAwardPrint::dxccLotwSummaryPdf()
{
    DxccList list;
    awardtest::standardDxcc(list);
    TraficTable t;
    Q a;
    a.call = "DL1ABC";
    a.adif = 230;
    a.country = "Germany";
    a.lotw = "Y";
    Q b;
    b.call = "F6XYZ";
    b.qslRec = true;
    // In the LoTW summary a LoTW column replaces QSLE. a has lotw "Y" but no received QSL, giving
    // "NON OUI". b has a received QSL and no LoTW flag, giving "OUI NON".
    awardtest::fill97(t, {b, a});
    const DxccSummary s = RunDxccSummary(t, list, DxccSummaryKind::Lotw);
    auto r = MakeDxccSummaryReport(s, "F5OK");
    const QString path = outDir() + "/dxcc-lotw.pdf";
    QString error;
    QVERIFY2(r->writePdf(path, &error), qPrintable(error));
    const QString text = squeeze(testing::pdfText(path));
    QVERIFY2(text.contains("Station F5OK, bilan LoTW du DXCC"), qPrintable(text));
    QVERIFY(text.contains("INDICATIF DATE HEURE BANDE MODE LUI MOI QSLR LoTW CONTREE DXCC"));
    QVERIFY(text.contains("DL1ABC 01/02/2024 10:00 20m CW 599 579 NON OUI Germany"));
    QVERIFY(text.contains("F6XYZ 01/02/2024 10:00 20m CW 599 579 OUI NON France"));
    QCOMPARE(r->documentTitle(), QStringLiteral("Bilan LoTW du DXCC"));
}

void TestAwardPrint::dxccPdfButton()
{
    DxccList list;
    awardtest::standardDxcc(list);
    TraficTable t;
    // A single default fixture QSO; the PDF check below expects its callsign to be F6AAA.
    awardtest::fill(t, {Q{}});
    TDXForm f(t, list);
    f.runSummary(DxccSummaryKind::Contacted);
    const QString path = m_dir.filePath("bilan.pdf");
    // Queues the path as the answer to the next save-file request, so clicking PDFBtn writes there
    // without a real dialog.
    m_ui->answerFile(path);
    f.findChild<QPushButton *>("PDFBtn")->click();
    const ShownText *save = nullptr;
    // Keeps the last "save" record shown, whatever else was shown before it.
    for (const ShownText &st : m_ui->shown)
        if (st.kind == "save")
            save = &st;
    QVERIFY(save);
    QCOMPARE(save->title, QStringLiteral("Sauvegarder au format PDF..."));
    QVERIFY(testing::pdfText(path).contains("F6AAA"));
    // Cancelling writes nothing.
    QFile::remove(path);
    // No file answer is queued for this second click, so the save request gets no path and the
    // file removed just before must stay absent.
    f.findChild<QPushButton *>("PDFBtn")->click();
    QVERIFY(!QFile::exists(path));
}

void TestAwardPrint::iotaAndDifmApplications()
{
    AwardResult iota;
    iota.kind = AwardKind::Iota;
    // Four entries: two confirmed, one unconfirmed (OC-001) and one with code XX-001. Only EU-005
    // and AS-007 may appear on the sheet.
    iota.list = {entry(AwardKind::Iota, "EU-005", "Great Britain", "G4AAA", "CW"),
                 entry(AwardKind::Iota, "XX-001", "Nowhere", "XX1A", "CW"),
                 entry(AwardKind::Iota, "OC-001", "Australia", "VK2A", "SSB", false),
                 entry(AwardKind::Iota, "AS-007", "Honshu", "JA1A", "SSB")};
    Applicant a;
    a.callsign = "F5OK";
    auto docs = MakeApplication(iota, a);
    QCOMPARE(docs.size(), size_t(1));
    QCOMPARE(docs[0]->documentTitle(), QStringLiteral("DIPLOME DU IOTA"));
    QString text = render(docs, "app-iota");
    QVERIFY2(text.contains("IOTA RECORD SHEET"), qPrintable(text));
    // The extracted text keeps the underscores of the form line directly against the filled-in
    // callsign.
    QVERIFY(text.contains("Applicant's callsign___________F5OK"));
    QVERIFY(squeeze(text).contains("IOTA ISLAND OR GROUP OF ISLANDS CALLSIGN DATE HOUR BAND MODE RST"));
    QVERIFY(squeeze(text).contains("EU-005 Great Britain G4AAA 12/05/2023 14:35 20m CW 59"));
    QVERIFY(text.contains("AS-007"));
    QVERIFY(!text.contains("XX-001"));
    QVERIFY(!text.contains("OC-001"));

    AwardResult difm;
    difm.kind = AwardKind::Difm;
    // DIFM produces the same kind of sheet with French headings; the ZZ001 entry must not appear.
    difm.list = {entry(AwardKind::Difm, "AT001", "Ile d'Yeu", "F5AA", "CW"),
                 entry(AwardKind::Difm, "ZZ001", "Autre", "F5BB", "CW")};
    docs = MakeApplication(difm, a);
    text = render(docs, "app-difm");
    QVERIFY(text.contains("DIPLOME DU DIFM"));
    QVERIFY(text.contains("Indicatif de la station___________F5OK"));
    QVERIFY(squeeze(text).contains("DIFM ÎLE OU GROUPE D'ÎLES INDICATIF DATE HEURE BANDE MODE RST"));
    QVERIFY(text.contains("Ile d'Yeu"));
    QVERIFY(!text.contains("ZZ001"));
}

void TestAwardPrint::wasApplication()
{
    AwardResult r;
    r.kind = AwardKind::Was;
    // The modes show how the list prints them: USB as PHONE, Satellite as SAT. and RTTY unchanged.
    // New York is unconfirmed and must not appear.
    r.list = {entry(AwardKind::Was, "AL", "Alabama", "W4A", "USB"),
              entry(AwardKind::Was, "CA", "California", "W6B", "Satellite"),
              entry(AwardKind::Was, "TX", "Texas", "W5C", "RTTY"),
              entry(AwardKind::Was, "NY", "New York", "W2D", "CW", false)};
    Applicant a;
    a.callsign = "F5OK";
    a.name = "Jean Dupont";
    a.otherCalls = "F1XYZ";
    a.address = "3 rue des Ondes";
    a.city = "Brest";
    a.country = "France";
    a.postalCode = "29200";
    a.qstNumber = "12345";
    a.registered = false;
    auto docs = MakeApplication(r, a);
    // WAS is printed as two documents: a header sheet carrying the applicant's details, and the
    // record list.
    QCOMPARE(docs.size(), size_t(2));
    QCOMPARE(docs[0]->documentTitle(), QStringLiteral("DIPLOME DU WAS (EN-TETE)"));
    QCOMPARE(docs[1]->documentTitle(), QStringLiteral("DIPLOME DU WAS (LISTE)"));
    const QString text = render(docs, "app-was");
    QVERIFY2(squeeze(text).contains("Jean Dupont, F5OK"), qPrintable(text));
    QVERIFY(text.contains("F1XYZ"));
    QVERIFY(text.contains("12345"));
    QVERIFY(text.contains("WAS RECORD SHEET"));
    QVERIFY(text.contains("List any ex-calls used on any card submitted:________________________F1XYZ"));
    QVERIFY(squeeze(text).contains("STATE CALL DATE BAND MODE INFORMATION/COMMENTS"));
    QVERIFY(squeeze(text).contains("Alabama W4A 12/05/2023 20m PHONE"));
    QVERIFY(squeeze(text).contains("California W6B 12/05/2023 20m SAT."));
    QVERIFY(squeeze(text).contains("Texas W5C 12/05/2023 20m RTTY"));
    QVERIFY(!text.contains("New York"));
}

void TestAwardPrint::ddfmApplication_data()
{
    // Each row sets the first QSO's mode, the applicant's dpf flag and the mode line expected on
    // the form. FM ticks neither box and is written as "Autre mode", USB ticks Téléphonie, and CW
    // ticks Télégraphie.
    QTest::addColumn<QString>("firstMode");
    QTest::addColumn<bool>("dpf");
    QTest::addColumn<QString>("modeLine");
    QTest::newRow("FM: no box, other mode") << "FM" << true
                                             << "Mode : [ ] Téléphonie [ ] Télégraphie Autre mode : FM";
    QTest::newRow("USB: phone") << "USB" << false
                                << "Mode : [X] Téléphonie [ ] Télégraphie Autre mode :";
    QTest::newRow("CW") << "CW" << false << "Mode : [ ] Téléphonie [X] Télégraphie Autre mode :";
}

void TestAwardPrint::ddfmApplication()
{
    QFETCH(QString, firstMode);
    QFETCH(bool, dpf);
    QFETCH(QString, modeLine);
    AwardResult r;
    r.kind = AwardKind::Ddfm;
    // Only the first entry's mode varies. The later SSB QSO does not change the ticked box, and
    // Paris is unconfirmed and must not be printed.
    r.list = {entry(AwardKind::Ddfm, "2A", "Corse-du-Sud", "TK5A", firstMode),
              entry(AwardKind::Ddfm, "29", "Finistère", "F5B", "SSB"),
              entry(AwardKind::Ddfm, "75", "Paris", "F5C", "SSB", false)};
    Applicant a;
    a.callsign = "F5OK";
    a.name = "Dupont, Jean";
    a.postalCode = "29200";
    a.city = "Brest";
    a.dpf = dpf;
    auto docs = MakeApplication(r, a);
    QCOMPARE(docs[0]->documentTitle(), QStringLiteral("DIPLOME DU DDFM"));
    const QString text = render(docs, "app-ddfm-" + firstMode);
    const QString flat = squeeze(text);
    QVERIFY2(flat.contains(modeLine), qPrintable(flat));
    // The expected department, 29, matches the first two digits of the applicant's postal code
    // 29200.
    QVERIFY(flat.contains("Département : 29"));
    // The applicant's name "Dupont, Jean" is not what this line carries; both fields show the
    // callsign F5OK.
    QVERIFY(flat.contains("Indicatif : F5OK Diplôme au nom de : F5OK"));
    if (dpf) {
        QVERIFY(flat.contains("DEPARTEMENT REGION INDICATIF DATE BANDE HEURE RST MODE"));
        // With dpf set, a region column sits between the department name and the callsign. The
        // columns follow the header order: date, band, hour, RST, then mode.
        QVERIFY(flat.contains("Corse-du-Sud 09 TK5A 12/05/2023 20m 14:35 59 FM"));
        QVERIFY(flat.contains("Finistère 06 F5B"));
    } else {
        QVERIFY(flat.contains("DEPARTEMENT INDICATIF DATE BANDE HEURE RST MODE"));
        QVERIFY(!flat.contains("REGION"));
    }
    QVERIFY(!flat.contains("Paris"));
}

void TestAwardPrint::wazApplication()
{
    AwardResult r;
    r.kind = AwardKind::Waz;
    // With wazType 2 the form ticks Single Mode, as the checkbox line below expects.
    r.wazType = 2;
    r.list = {entry(AwardKind::Waz, "05", "United States", "K1A", "CW"),
              entry(AwardKind::Waz, "14", "France", "F5B", "CW", false)};
    Applicant a;
    a.callsign = "F5OK";
    a.name = "Jean Dupont";
    a.postalCode = "29200";
    a.city = "Brest";
    a.country = "France";
    auto docs = MakeApplication(r, a);
    const QString text = render(docs, "app-waz");
    const QString flat = squeeze(text);
    QVERIFY2(flat.contains("Application For: WAZ"), qPrintable(flat));
    QVERIFY(flat.contains("29200 Brest France"));
    QVERIFY(flat.contains("[ ] Mixed Mode [x] Single Mode [ ] Single Band (single mode)"));
    QVERIFY(flat.contains("Zone No. CALL DATE TIME (UTC) MODE"));
    QVERIFY(flat.contains("05 K1A 12/05/2023 14:35 CW"));
    // F5B's QSO is unconfirmed, so zone 14 is left off the list.
    QVERIFY(!flat.contains("F5B"));
    // Printed even when no entry qualifies; nothing at all without a type.
    r.list.clear();
    // An empty list still yields one document, while type 0 yields none.
    QCOMPARE(MakeApplication(r, a).size(), size_t(1));
    r.wazType = 0;
    QVERIFY(MakeApplication(r, a).empty());
}

void TestAwardPrint::awardViewReport()
{
    // Two rows of nine columns. Row 0 holds a plain WAS entry, and row 1 repeats it with X
    // appended to the code, so its first cell reads CAX.
    QTableWidget grid(2, 9);
    grid.setHorizontalHeaderLabels(AwardHeaders(AwardKind::Was, AwardView::Contactes));
    const QStringList row{"CA", "W6B", "12/05/2023", "14:35", "20m", "SSB", "59", "California", ""};
    for (int c = 0; c < 9; ++c) {
        grid.setItem(0, c, new QTableWidgetItem(row[c]));
        grid.setItem(1, c, new QTableWidgetItem(row[c] + (c == 0 ? "X" : "")));
    }
    // The hidden ninth column is left out of the report, which is why exactly 8 columns are
    // expected below.
    grid.setColumnHidden(8, true);
    auto r = MakeAwardViewReport(&grid, AwardKind::Was, AwardView::Contactes);
    const QString path = outDir() + "/view-was.pdf";
    QVERIFY(r->writePdf(path));
    r->pageImage(0, 60).save(outDir() + "/view-was.png");
    const QString flat = squeeze(testing::pdfText(path));
    QVERIFY2(flat.contains("STATIONS CONTACTEES (WAS)"), qPrintable(flat));
    QVERIFY(flat.contains("Impression de la liste WAS"));
    QVERIFY(flat.contains("WAS INDICATIF DATE TU BANDE MODE RST ETAT"));
    QVERIFY(flat.contains("CA W6B 12/05/2023 14:35 20m SSB 59 California"));
    QCOMPARE(r->columns().size(), 8);
    // The code column is centred, while callsign and state name are left-aligned.
    QCOMPARE(r->columns()[0].align, Qt::Alignment(Qt::AlignHCenter));
    QCOMPARE(r->columns()[1].align, Qt::Alignment(Qt::AlignLeft));
    QCOMPARE(r->columns()[7].align, Qt::Alignment(Qt::AlignLeft));
}

void TestAwardPrint::hfGridReport()
{
    DxccList list;
    awardtest::standardDxcc(list);
    TraficTable t;
    Q a;
    // The QSO's mode is USB, and the grid row below expects it counted under SSB for France.
    a.mode = "USB";
    awardtest::fill(t, {a});
    TBilanForm f(RunHfSummary(t, list));
    GridPrintSettings s;
    s.title = "BILAN DU TRAFIC HF PAR BANDE";
    s.orientation = QPageLayout::Landscape;
    auto r = MakeGridReport(f.detailGrid(), 2, s, QString());
    const QString path = outDir() + "/bilan-hf.pdf";
    QVERIFY(r->writePdf(path));
    r->pageImage(0, 60).save(outDir() + "/bilan-hf.png");
    const QString flat = squeeze(testing::pdfText(path));
    QVERIFY2(flat.contains("CONTREE DU DXCC MODE 6m 10m 12m 15m 17m 20m 30m 40m 60m 80m 160m TOTAL"),
             qPrintable(flat));
    QVERIFY(flat.contains("France SSB OUI 1"));
    QVERIFY(!flat.contains("NIL"));
    // The dialog's choices are kept for the next time.
    s.left = 17;
    s.write("GrdTest");
    GridPrintSettings back;
    back.read("GrdTest");
    QCOMPARE(back.left, 17.0);
    QCOMPARE(back.orientation, QPageLayout::Landscape);
}

void TestAwardPrint::previewForm()
{
    print::TableReport r;
    r.setTitle("Essai");
    r.setColumns({{"A", 1}, {"B", 1}});
    // 150 rows are enough to need at least two pages, which the page count and page label checks
    // rely on.
    for (int i = 0; i < 150; ++i)
        r.addRow({QString::number(i), "x"});
    TPreviewForm f(r, "STATIONS CONTACTEES (IOTA)");
    QCOMPARE(f.windowTitle(), QStringLiteral("STATIONS CONTACTEES (IOTA)"));
    QVERIFY(f.pageCount() >= 2);
    // One thumbnail per page.
    QCOMPARE(f.findChild<QListWidget *>("ThumbList")->count(), f.pageCount());
    // Page indexes start at 0, so showPage(1) must label the view "Page 2 / N".
    f.showPage(1);
    QCOMPARE(f.findChild<QLabel *>("PageLabel")->text(), QStringLiteral("Page 2 / %1").arg(f.pageCount()));
    // Width of the page picture at the starting zoom.
    const int w75 = f.findChild<QLabel *>("PageView")->pixmap().width();
    f.setZoom(150);
    QCOMPARE(f.zoom(), 150);
    // At zoom 150 the picture must be more than one and a half times that width; for example, a
    // 400 px start must become wider than 600 px.
    QVERIFY(f.findChild<QLabel *>("PageView")->pixmap().width() > w75 * 3 / 2);
}

void TestAwardPrint::applicantFormsPrefilled()
{
    {
        // The inner scope ends this Settings object before PrintAwardApplication reads the station
        // values.
        Settings s;
        s.writeString("Station", "CallSign", "F5OK");
        s.writeString("Station", "Prenom", "Jean");
        s.writeString("Station", "Nom", "Dupont");
    }
    AwardResult r;
    r.kind = AwardKind::Ddfm;
    QString call, name;
    bool dpfBox = false, qstHidden = false;
    // The callback reads the prefilled fields and then rejects the dialog, so the test inspects
    // only what the dialog was given.
    m_ui->answerDialog([&](QDialog *d) {
        call = d->findChild<QLineEdit *>("CallEdit")->text();
        name = d->findChild<QLineEdit *>("NameEdit")->text();
        // Assigning the found pointer to a bool records only whether the DPF checkbox exists.
        dpfBox = d->findChild<QCheckBox *>("DPFBox");
        return int(QDialog::Rejected);
    });
    PrintAwardApplication(nullptr, r, true);
    QCOMPARE(call, QStringLiteral("F5OK"));
    // For DDFM the name is built as "Nom, Prenom". For WAZ it is "Prenom Nom", as the check at the
    // end expects.
    QCOMPARE(name, QStringLiteral("Dupont, Jean"));
    QVERIFY(dpfBox);
    r.kind = AwardKind::Waz;
    QString caption;
    m_ui->answerDialog([&](QDialog *d) {
        caption = d->windowTitle();
        name = d->findChild<QLineEdit *>("NameEdit")->text();
        // The WAZ dialog keeps its QST field hidden.
        qstHidden = d->findChild<QLineEdit *>("QSTEdit")->isHidden();
        return int(QDialog::Rejected);
    });
    PrintAwardApplication(nullptr, r, true);
    QCOMPARE(caption, QStringLiteral("Informations pour le WAZ"));
    QCOMPARE(name, QStringLiteral("Jean Dupont"));
    QVERIFY(qstHidden);
}

QTEST_MAIN(TestAwardPrint)
#include "test_awardprint.moc"
