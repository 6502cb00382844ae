// The report layer: tables and label sheets written to PDF and read back
// with pdftotext, the printer and preview outputs, and the failures.
#include "print/report.h"
#include "ui/interaction.h"

#include "common/pdftext.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

using namespace trafi;
using namespace trafi::print;
using namespace trafi::testing;

namespace {
// Builds the three cells of row i. The first cell holds i padded to three digits, so row 7 gives
// "F007AB" and row 149 gives "F149AB". That makes each row's first cell unique in the extracted
// text. The date is the same in every row, and the third cell carries an accented word and the row
// number.
QStringList rowOf(int i)
{
    return {QStringLiteral("F%1AB").arg(i, 3, 10, QLatin1Char('0')),
            QStringLiteral("15/03/2014"), QStringLiteral("Télégraphie n°%1").arg(i)};
}

// Gives the report its title, three column headings and the row generator. tablePages and
// firstPageBlock count the title and the INDICATIF and INFORMATIONS headings once per page.
void fillTable(TableReport &r, int rows)
{
    r.setTitle(QStringLiteral("Station FØXYZ"));
    r.setColumns({{QStringLiteral("INDICATIF"), 2},
                  {QStringLiteral("DATE"), 2, Qt::AlignHCenter},
                  {QStringLiteral("INFORMATIONS"), 5}});
    // Rows are handed over as a count and the rowOf generator, so the report asks for each row by
    // index.
    r.setRows(rows, rowOf);
}

// A label that writes its number at its top left corner, 1 mm inside.
void numberLabel(QPainter &p, const PageMetrics &m, const QRectF &box, int i)
{
    p.setFont(reportFont(QStringLiteral("Arial"), 8));
    // The metrics are taken for the painter's device, so the ascent is in the same units as the
    // box. Adding the ascent to top + 1 mm puts the top of the glyphs about 1 mm below the box
    // edge, which is the position labelPitch expects.
    const QFontMetricsF fm(p.font(), p.device());
    p.drawText(QPointF(box.left() + m.px(1), box.top() + m.py(1) + fm.ascent()),
               QStringLiteral("L%1").arg(i));
}
} // namespace

// Qt runs these private slots in the order they are declared. Each slot named X_data supplies rows
// to the slot X, which runs once per row.
class TestReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Most checks read the PDF back as text, so the whole suite is skipped without the tool.
        // Otherwise a scripted interaction is installed so that no dialog waits for a user.
        if (!havePdfTools())
            QSKIP("pdftotext (poppler-utils) is not installed");
        SetUI(new ScriptedInteraction);
    }

    void tablePages_data()
    {
        QTest::addColumn<int>("rows");
        // Orientation is carried as an int and cast back to QPageLayout::Orientation when the row
        // is used. The 0-row case checks that an empty table still writes consistently; the
        // 250-row cases force page breaks.
        QTest::addColumn<int>("orientation");
        QTest::newRow("empty portrait") << 0 << int(QPageLayout::Portrait);
        QTest::newRow("one page") << 20 << int(QPageLayout::Portrait);
        QTest::newRow("several portrait") << 250 << int(QPageLayout::Portrait);
        QTest::newRow("several landscape") << 250 << int(QPageLayout::Landscape);
    }
    // Every row once, headings and title on every page, "Page n" footers.
    void tablePages()
    {
        QFETCH(int, rows);
        QFETCH(int, orientation);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.pdf"));
        TableReport r;
        r.setOrientation(QPageLayout::Orientation(orientation));
        fillTable(r, rows);
        // The callback records how often it runs and its last arguments. The checks below expect
        // one call per page, the last one reporting (pages, pages).
        int progressCalls = 0, lastDone = 0, lastTotal = 0;
        r.setProgress([&](int done, int total) {
            ++progressCalls;
            lastDone = done;
            lastTotal = total;
        });
        QString err;
        QVERIFY2(r.writePdf(path, &err), qPrintable(err));
        const int pages = pdfPages(path);
        // The page count the report computes for argument 600 must match the page count of the
        // written file.
        QCOMPARE(pages, r.pageCountAt(600));
        QCOMPARE(progressCalls, pages);
        QCOMPARE(lastDone, pages);
        QCOMPARE(lastTotal, pages);
        if (rows > 100)
            QVERIFY(pages > 1);
        const QString text = pdfText(path);
        QCOMPARE(text.count(QStringLiteral("INDICATIF")), pages);
        QCOMPARE(text.count(QStringLiteral("INFORMATIONS")), pages);
        QCOMPARE(text.count(QStringLiteral("Station FØXYZ")), pages);
        // A footer is accepted followed by either a newline or a space, since pdftotext can place
        // other text after it on the same line. The next check makes sure no footer numbers a page
        // past the last one.
        for (int p = 1; p <= pages; ++p)
            QVERIFY2(text.contains(QStringLiteral("Page %1\n").arg(p))
                         || text.contains(QStringLiteral("Page %1 ").arg(p)),
                     qPrintable(QString::number(p)));
        QVERIFY(!text.contains(QStringLiteral("Page %1").arg(pages + 1)));
        for (int i = 0; i < rows; ++i) {
            const QStringList cells = rowOf(i);
            // The first cell must appear exactly once, so no row is dropped or repeated across
            // page breaks. The third cell is only checked for presence: "Télégraphie n°1" is
            // contained in "Télégraphie n°10", so counting it would find more than one match.
            QCOMPARE(text.count(cells[0]), 1);
            QVERIFY2(text.contains(cells[2]), qPrintable(cells[2]));
        }
        // Page size follows the orientation.
        QProcess info;
        // pdfinfo reports the page size in points. A4 is 595 x 842 pts in portrait, and the two
        // numbers swap in landscape.
        info.start(QStringLiteral("pdfinfo"), {path});
        QVERIFY(info.waitForFinished());
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(out.contains(orientation == QPageLayout::Landscape ? QStringLiteral("842 x 595 pts")
                                                                     : QStringLiteral("595 x 842 pts")),
                 qPrintable(out));
    }

    // Rows on the pages add up, the first page giving room to its block.
    void firstPageBlock()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("b.pdf"));
        TableReport r;
        fillTable(r, 60);
        bool painted = false;
        // Reserves a block of 120 at the top of the first page and draws a line of text into it.
        // The flag proves the report actually called the callback.
        r.setFirstPageBlock(120, [&](QPainter &p, const PageMetrics &, const QRectF &box) {
            painted = true;
            p.drawText(box, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Applicant's callsign FØXYZ"));
        });
        QVERIFY(r.writePdf(path));
        QVERIFY(painted);
        const QString text = pdfText(path);
        // The block text appears once while the headings appear on every page, so the block is
        // drawn on the first page only.
        QCOMPARE(text.count(QStringLiteral("Applicant's callsign")), 1);
        QCOMPARE(text.count(QStringLiteral("INDICATIF")), pdfPages(path));
        // 23622 dots per metre is 600 dots per inch, matching the pageCountAt(600) loop. Built
        // from this image, PageMetrics should then split the rows the same way the PDF does.
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(23622);
        img.setDotsPerMeterY(23622);
        QPainter p(&img);
        const PageMetrics m(img, r.paperMm());
        int sum = 0;
        for (int page = 0; page < r.pageCountAt(600); ++page)
            sum += r.rowsOnPage(p, m, page);
        QCOMPARE(sum, 60);
        // The sum proves every row lands on some page. The comparison needs at least two pages and
        // shows the block takes room from page 0 only.
        QVERIFY(r.rowsOnPage(p, m, 0) < r.rowsOnPage(p, m, 1));
    }

    // Margins, gap and height are in millimetres; the expected width and rows per page are whole
    // numbers. Take row 3422 with the column pitch used in labelPitch: (210 - 2*0.1 + 0)/3 =
    // 69.93, listed as 69. Its 297 - 2*8.5 = 280 mm of height holds 280/35 = 8 rows.
    void labelGeometry_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("side");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("gap");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        QTest::newRow("Zweckform 3422") << 8.5 << 0.1 << 3 << 0.0 << 35.0 << 69 << 8;
        QTest::newRow("Avery J8160") << 15.1 << 7.0 << 3 << 2.0 << 38.1 << 64 << 7;
        QTest::newRow("Zweckform 3652") << 0.4 << 0.1 << 3 << 0.0 << 42.3 << 69 << 7;
        QTest::newRow("Avery J8161") << 8.6 << 7.0 << 3 << 2.0 << 46.5 << 64 << 6;
        QTest::newRow("Zweckform 3424") << 4.5 << 0.1 << 2 << 0.0 << 48.0 << 104 << 6;
        // No columns gives a width of 0 and no height gives 0 rows; both rows must then report
        // unusable.
        QTest::newRow("no column") << 0.0 << 0.0 << 0 << 0.0 << 37.0 << 0 << 8;
        QTest::newRow("no height") << 0.0 << 0.0 << 3 << 0.0 << 0.0 << 70 << 0;
        // These margins still leave a usable grid: 210 - 100 = 110 mm wide, and (110 + 15)/4 - 15
        // = 16.25, listed as 16. The "too wide" row has side margins that exceed the page, so its
        // width is 0.
        QTest::newRow("margins past the page") << 10.0 << 50.0 << 4 << 15.0 << 37.0 << 16 << 7;
        QTest::newRow("too wide") << 0.0 << 110.0 << 1 << 0.0 << 37.0 << 0 << 8;
    }
    void labelGeometry()
    {
        QFETCH(double, top);
        QFETCH(double, side);
        QFETCH(int, columns);
        QFETCH(double, gap);
        QFETCH(double, height);
        QFETCH(int, width);
        QFETCH(int, rows);
        const LabelGeometry g{top, side, columns, gap, height};
        QCOMPARE(g.labelWidth(), width);
        QCOMPARE(g.rowsPerPage(), rows);
        // A geometry is usable exactly when width, rows and columns are all positive.
        QCOMPARE(g.usable(), width > 0 && rows > 0 && columns > 0);
        if (g.usable()) {
            // The last label of a page stays on the paper.
            const QRectF last = g.labelBox(g.labelsPerPage() - 1);
            // The 1e-6 allows for floating-point rounding. The bottom limit leaves a margin at the
            // foot equal to the top margin.
            QVERIFY(last.right() <= A4Width + 1e-6);
            QVERIFY(last.bottom() <= A4Height - top + 1e-6);
        }
    }

    void labelPitch_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("side");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("gap");
        QTest::addColumn<double>("height");
        QTest::newRow("70x35x3 (3422)") << 8.5 << 0.1 << 3 << 0.0 << 35.0;
        QTest::newRow("63,5x38,1x3 (J8160)") << 15.1 << 7.0 << 3 << 2.0 << 38.1;
        QTest::newRow("105x48x2 (3424)") << 4.5 << 0.1 << 2 << 0.0 << 48.0;
    }
    // The labels in the PDF sit on the model's grid: first label at the
    // margins, columns one pitch apart, rows one label height apart.
    void labelPitch()
    {
        QFETCH(double, top);
        QFETCH(double, side);
        QFETCH(int, columns);
        QFETCH(double, gap);
        QFETCH(double, height);
        const LabelGeometry g{top, side, columns, gap, height};
        const int per = g.labelsPerPage();
        // One full page plus one more row of labels and one extra label. This forces a second page
        // and checks that its slots restart at the margins.
        const int count = per + columns + 1;   // a second page, partly used
        LabelSheet sheet(g);
        sheet.setLabels(count, numberLabel);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("l.pdf"));
        QString err;
        QVERIFY2(sheet.writePdf(path, &err), qPrintable(err));
        QCOMPARE(pdfPages(path), 2);
        // Words are indexed by their text. Each "L<n>" is unique, so the map's size equal to count
        // shows that no label is missing or merged.
        QHash<QString, PdfWord> byText;
        for (const PdfWord &w : pdfWords(path))
            byText.insert(w.text, w);
        QCOMPARE(byText.size(), count);
        // x is checked to 0.6 pt; y uses the looser 1.5 pt bound below.
        const double tol = 0.6;   // points: glyph side bearing
        for (int i = 0; i < count; ++i) {
            const PdfWord w = byText.value(QStringLiteral("L%1").arg(i));
            // Page, column and row come from the index. With 3422 (24 labels per page), label 25
            // is slot 1 on page 1: column 1, row 0.
            const int slot = i % per;
            QCOMPARE(w.page, i / per);
            // The column pitch is (page width - 2 side + gap) / columns. For J8160 that is (210 -
            // 14 + 2)/3 = 66 mm. The final +1 mm is numberLabel's inset.
            const double x = mmToPt(side + (slot % columns) * (A4Width - 2 * side + gap) / columns + 1);
            const double y = mmToPt(top + (slot / columns) * height + 1);
            QVERIFY2(qAbs(w.xMin - x) < tol, qPrintable(QStringLiteral("x %1 %2 %3").arg(i).arg(w.xMin).arg(x)));
            QVERIFY2(qAbs(w.yMin - y) < 1.5, qPrintable(QStringLiteral("y %1 %2 %3").arg(i).arg(w.yMin).arg(y)));
        }
        // Pitch measured between neighbours equals the model's values.
        const PdfWord a = byText.value(QStringLiteral("L0"));
        const PdfWord b = byText.value(QStringLiteral("L1"));
        const PdfWord below = byText.value(QStringLiteral("L%1").arg(columns));
        // Differences between neighbours use a much tighter tolerance, because the same glyph
        // offset appears on both sides and cancels.
        QVERIFY(qAbs((b.xMin - a.xMin) - mmToPt(g.columnPitch())) < 0.05);
        QVERIFY(qAbs((below.yMin - a.yMin) - mmToPt(height)) < 0.05);
    }

    void failures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // Each kind picks a failure: 0 is a table written into a folder that does not exist, 1 a
        // label sheet with no labels, 2 a geometry with no columns, and 3 a table with no columns.
        // Errors are matched by prefix, so extra detail may follow the message.
        QTest::newRow("folder missing") << 0 << PdfWriteErrorText;
        QTest::newRow("no label") << 1 << NothingToPrintText;
        QTest::newRow("no room for a label") << 2 << LabelLayoutErrorText;
        QTest::newRow("table without columns") << 3 << NothingToPrintText;
    }
    // A failed write says why and leaves an existing file whole.
    void failures()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // A file is put at the target first, so the test can show that a failed write does not
        // replace it.
        QString path = dir.filePath(QStringLiteral("old.pdf"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old contents");
        }
        // Kind 0 aims at a path inside a folder that does not exist, so old.pdf stays untouched.
        if (kind == 0)
            path = dir.filePath(QStringLiteral("missing/x.pdf"));
        QString err;
        bool ok = true;
        if (kind == 1 || kind == 2) {
            // Kind 2 uses the same geometry as the "no column" row of labelGeometry, which is
            // unusable even with 5 labels.
            LabelSheet s(kind == 1 ? LabelGeometry{8.5, 0.1, 3, 0, 35} : LabelGeometry{0, 0, 0, 0, 37});
            s.setLabels(kind == 1 ? 0 : 5, numberLabel);
            ok = s.writePdf(path, &err);
        } else {
            TableReport r;
            // Only kind 0 gets rows and columns. Its failure therefore comes from the path, while
            // kind 3 fails only for having nothing to print.
            if (kind == 0)
                fillTable(r, 3);
            ok = r.writePdf(path, &err);
        }
        QVERIFY(!ok);
        QVERIFY2(err.startsWith(message), qPrintable(err));
        // Kind 0 wrote to another path, so only kinds 1 to 3 recheck the old contents.
        if (kind != 0) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("old contents"));
        }
        // After the failure the folder must hold no file other than old.pdf.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.pdf")});
    }

    // The printer output: pages come out; a printer that cannot start is reported.
    void printer()
    {
        QTemporaryDir dir;
        TableReport r;
        fillTable(r, 150);
        // A high-resolution printer set to PDF output stands in for a real printer. Its page count
        // is compared at argument 1200.
        QPrinter good(QPrinter::HighResolution);
        good.setOutputFormat(QPrinter::PdfFormat);
        good.setOutputFileName(dir.filePath(QStringLiteral("p.pdf")));
        QString err;
        QVERIFY2(r.print(good, &err), qPrintable(err));
        QCOMPARE(pdfPages(good.outputFileName()), r.pageCountAt(1200));
        // F149AB is the last of the 150 rows, so the output reaches the end of the table.
        QVERIFY(pdfText(good.outputFileName()).contains(QStringLiteral("F149AB")));

        QPrinter bad(QPrinter::HighResolution);
        bad.setOutputFormat(QPrinter::PdfFormat);
        // The output file is placed in a folder that does not exist, so the printer cannot start.
        // The error here must match PrintErrorText in full, not only as a prefix.
        bad.setOutputFileName(dir.filePath(QStringLiteral("none/p.pdf")));
        QVERIFY(!r.print(bad, &err));
        QCOMPARE(err, PrintErrorText);
    }

    // The preview shows the pages of the report and returns without a modal loop.
    void preview()
    {
        // A fresh interaction replaces the one from initTestCase, so its list of shown dialogs
        // holds only this preview.
        auto *ui = new ScriptedInteraction;
        SetUI(ui);
        TableReport r;
        fillTable(r, 150);
        int shownPages = -1;
        // Acts for the user: it renders the preview, reads its page count and rejects the dialog,
        // so preview returns without blocking.
        ui->answerDialog([&](QDialog *d) {
            auto *w = d->findChild<QPrintPreviewWidget *>();
            if (w) {
                w->updatePreview();
                shownPages = w->pageCount();
            }
            return int(QDialog::Rejected);
        });
        r.preview(nullptr, QStringLiteral("Liste de Qso"));
        // Exactly one dialog must appear, carrying the title passed to preview.
        QCOMPARE(ui->shown.size(), 1);
        QCOMPARE(ui->shown.first().title, QStringLiteral("Liste de Qso"));
        QCOMPARE(shownPages, r.pageCountAt(1200));
    }

    // A page picture has the paper's proportions and something drawn on it.
    void pageImage()
    {
        TableReport r;
        r.setOrientation(QPageLayout::Landscape);
        fillTable(r, 10);
        const QImage img = r.pageImage(0, 50);
        // At 50 units per 25.4 mm, landscape A4 gives 297 * 50 / 25.4 = 584.6, so 585 pixels wide,
        // and 210 * 50 / 25.4 = 413.4, so 413 pixels high.
        QCOMPARE(img.width(), qRound(297 * 50 / 25.4));
        QCOMPARE(img.height(), qRound(210 * 50 / 25.4));
        int dark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                dark += qGray(img.pixel(x, y)) < 128;
        // More than 100 pixels darker than mid-grey shows that text or rules were drawn, not just
        // a blank page.
        QVERIFY(dark > 100);
    }
};

QTEST_MAIN(TestReport)
#include "test_report.moc"
