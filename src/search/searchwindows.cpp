/*
 * Registers the search-and-print child window with the shell, along with the gallery's screenshot
 * builders for it. The window factory builds a TFindForm on the data module's table, but only when
 * that table is active. Each shot drives the form through the clicks a user would make and returns
 * the widget to picture. Report shots write the first page to PDF and rasterise it with the
 * external pdftoppm, falling back to the document's own page image.
 */
#include "search/searchwindows.h"

#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/traficsource.h"
#include "search/findform.h"
#include "ui/childwindows.h"
#include "ui/shellregistry.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

namespace trafi::print {

namespace {
TFindForm *openFind(IShell &s)
{
    // Gives null both when the shell opens nothing and when the window it opens is not a
    // TFindForm.
    return qobject_cast<TFindForm *>(s.openChildWindow(ChildWindow::Find));
}

// A search, a few QSOs in the selection and the first one chosen.
TFindForm *findWithSelection(IShell &s)
{
    TFindForm *f = openFind(s);
    if (!f)
        return nullptr;
    if (QWidget *sub = f->parentWidget())
        sub->resize(sub->size().expandedTo(QSize(980, 600)));
    f->FindRadioGroupClick(Bande);
    if (auto *band = f->findChild<QComboBox *>(QStringLiteral("FindBand")))
        band->setCurrentText(QStringLiteral("20m"));
    f->FindBtnClick();
    QTableView *g = f->grid();
    g->selectRow(0);
    // Adds rows 1 to 5 to the row-0 selection when the result has them, so at most six QSOs go
    // into the selection.
    for (int r = 1; r < 6 && r < g->model()->rowCount(); ++r)
        g->selectionModel()->select(g->model()->index(r, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f->AddBtnClick();
    if (auto *list = f->findChild<QListWidget *>(QStringLiteral("PrintList")))
        list->setCurrentRow(0);
    return f;
}

// The first page of a report, written to PDF and turned into a picture the
// way a user would look at it; the layer's own picture without pdftoppm.
QWidget *reportPage(IShell &s, int type, bool selection)
{
    TFindForm *f = selection ? findWithSelection(s) : openFind(s);
    if (!f)
        return nullptr;
    f->ReportTypeClick(type);
    // The labels report (type 2) needs a label model, so the first one is picked.
    if (type == 2)
        f->LabelModelsClick(0);
    // Without a selection, the report runs on the data set of the first data option.
    if (!selection)
        f->DonneesGroupClick(0);
    std::unique_ptr<Document> doc = f->BuildReport();
    // The whole page on the gallery's screen.
    const int dpi = doc->orientation() == QPageLayout::Landscape ? 90 : 70;
    QImage img;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    if (doc->writePdf(pdf)) {
        QProcess p;
        // Asks pdftoppm for page 1 only, as one PNG; -singlefile keeps the output name page.png
        // with no page number added.
        p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                              QString::number(dpi), QStringLiteral("-f"),
                                              QStringLiteral("1"), QStringLiteral("-l"),
                                              QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                              dir.filePath(QStringLiteral("page"))});
        // Waits up to 30 seconds; a missing program, a timeout or a non-zero exit leaves img null.
        // The PNG is loaded before the QTemporaryDir deletes its files when the function returns.
        if (p.waitForFinished(30000) && p.exitCode() == 0)
            img.load(dir.filePath(QStringLiteral("page.png")));
    }
    if (img.isNull())
        img = doc->pageImage(0, dpi);
    auto *label = new QLabel;
    label->setPixmap(QPixmap::fromImage(img));
    label->resize(img.size());
    label->show();
    return label;
}
} // namespace

void RegisterSearchWindows()
{
    ShellRegistry::registerWindow(ChildWindow::Find, [](const WindowRequest &r) -> QWidget * {
        TDM *dm = TDM::instance();
        // The factory returns null when the data module is missing or its table is not open.
        if (!dm || !dm->Table()->Active())
            return nullptr;
        return new TFindForm(*dm->Table(), dm->Source(), r.shell, r.parent);
    });
    ShellRegistry::registerShot(QStringLiteral("findform"), [](IShell &s) -> QWidget * {
        return findWithSelection(s);
    });
    ShellRegistry::registerShot(QStringLiteral("findform-print"), [](IShell &s) -> QWidget * {
        TFindForm *f = findWithSelection(s);
        if (!f)
            return nullptr;
        // The print shot opens printing, picks the labels report and runs the adjust step before
        // the picture is taken.
        f->PrintBtnClick();
        f->ReportTypeClick(2);
        f->AdjustBtnClick();
        return f;
    });
    ShellRegistry::registerShot(QStringLiteral("report-logbook"),
                                [](IShell &s) { return reportPage(s, 0, false); });
    ShellRegistry::registerShot(QStringLiteral("report-list"),
                                [](IShell &s) { return reportPage(s, 1, true); });
    ShellRegistry::registerShot(QStringLiteral("report-labels"),
                                [](IShell &s) { return reportPage(s, 2, true); });
}

} // namespace trafi::print
