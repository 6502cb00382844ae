// The grid window over a small logbook, driven like an operator would.
#include <QHeaderView>
#include <QScrollBar>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/interaction.h"
#include "ui/settings.h"
#include "logbook/mergesort.h"
#include "logbook/traficsource.h"
#include "views/colform.h"
#include "views/colrec.h"
#include "views/gridform.h"
#include "views/gridsearch.h"
#include "app/logbookcommands.h"

#include "common/logfixtures.h"
#include "common/testshell.h"
#include "common/windowtest.h"
#include "ui/childwindows.h"
#include "ui/mainmessage.h"
#include "ui/shellstate.h"

using namespace trafi;
using namespace trafi::fixtures;

// Drives the grid child window of a TestShell over a five-QSO logbook written into a fresh
// temporary directory before each slot. Questions and dialogs go through ScriptedInteraction: the
// slots queue answers with answer or answerDialog and read back what was shown, and the beeps.
class TestGridForm : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // table() and current() read the logbook through this module's table; cleanup releases it
    // after the shell.
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TestShell> m_shell;
    ScriptedInteraction *m_ui = nullptr;
    // Fetched again after every reload, and cleared before a close, so no slot keeps a pointer to
    // a window that was closed.
    TGridForm *m_grid = nullptr;

    TraficTable &table() { return *m_dm->Table(); }
    QString current() { return table().Current().AsString(QsoField::Indicatif); }
    // The "nil" default tells a key that was never written apart from one stored empty.
    QString setting(const QString &key)
    {
        Settings s;
        return s.readString(QStringLiteral("Divers"), key, QStringLiteral("nil"));
    }
    // Positions are grid rows, not record numbers. Each one selects its whole row through column
    // 1, after any earlier selection is cleared.
    void select(const QList<int> &positions)
    {
        auto *sm = m_grid->grid()->selectionModel();
        sm->clearSelection();
        for (int p : positions)
            sm->select(m_grid->styleModel()->index(p, 1),
                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Builds a bitmask of one boolean field by grid position: bit pos is set when the record shown
    // at pos (mapped through RowAt) has the flag. For example, only position 4 set gives 1 << 4 =
    // 16.
    int flags(int field)
    {
        int n = 0;
        for (int pos = 0; pos < table().RecordCount(); ++pos)
            n += table().Record(table().RowAt(pos)).AsBoolean(field) ? 1 << pos : 0;
        return n;
    }

private slots:
    // Each slot starts from a new directory, settings file and logbook, so a setting or edit made
    // by one slot never reaches the next.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_ui = testing::startWindowTest(m_dir->filePath("settings"));
        m_dm = std::make_unique<TDM>();
        m_shell = std::make_unique<TestShell>();
        // byNumero order: 0 F5ABC, 1 dl1xy, 2 EA8AA, 3 G4ABC, 4 F5ABD
        writeLogbook(m_dir->filePath("G.tfb"),
                     {{"F5ABC", "05/02/2024", "10:00", "20m", "CW", "via f5abc"},
                      {"dl1xy", "01/02/2024", "12:00", "40m", "SSB", "QSL F5ABC"},
                      {"EA8AA", "03/02/2024", "09:30", "15m", "FT8", "", true},
                      {"G4ABC", "03/02/2024", "08:00", "10m", "CW"},
                      {"F5ABD", "02/02/2024", "23:00", "80m", "RTTY", "", true}});
        // Loading through the shell must succeed and open the grid child window that the slots
        // drive.
        QVERIFY(LoadLogbook(*m_shell, m_dir->filePath("G.tfb")));
        m_grid = qobject_cast<TGridForm *>(m_shell->childWindow(ChildWindow::Grid));
        QVERIFY(m_grid);
        m_shell->resize(900, 600);
        m_shell->show();
        m_shell->activateWindow();
        // The shell must be the active window before the slots send shortcuts such as Ctrl+F,
        // Ctrl+A and F9 to the grid.
        QVERIFY(QTest::qWaitForWindowActive(m_shell.get()));
        m_grid->grid()->setFocus();
    }
    // Shell first, then the data module, then the interaction, the reverse of the order init
    // creates them.
    void cleanup()
    {
        m_grid = nullptr;
        m_shell.reset();
        m_dm.reset();
        SetUI(nullptr);
    }

    void showsTheLogbookInItsColumns()
    {
        QTableView *v = m_grid->grid();
        QCOMPARE(v->objectName(), QStringLiteral("MAINGrid"));
        QHeaderView *h = v->horizontalHeader();
        QCOMPARE(m_grid->windowTitle(), m_dir->filePath("G.tfb"));
        int shown = 0;
        for (int s = 0; s < h->count(); ++s)
            shown += v->isColumnHidden(s) ? 0 : 1;
        // GridColumnCount96a is the number of visible columns for this older layout; the columns
        // of the newer layout stay hidden.
        QCOMPARE(shown, GridColumnCount96a);   // a 9.6a logbook: no 9.7 column
        // Visual order: eQSL before Locator; titles from the defaults.
        QCOMPARE(h->logicalIndex(18), int(QsoField::eQSL));
        QCOMPARE(h->logicalIndex(19), int(QsoField::Locator));
        auto *m = m_grid->styleModel();
        QCOMPARE(m->headerData(QsoField::AdifCode, Qt::Horizontal).toString(), QStringLiteral("ADIF CODE"));
        // Row 2 (EA8AA, written with its flag set) shows the boolean as "Oui".
        QCOMPARE(m->data(m->index(2, QsoField::Qsl_Rec)).toString(), QStringLiteral("Oui"));
        QCOMPARE(m->data(m->index(0, QsoField::Date)).toString(), QStringLiteral("05/02/2024"));
        QCOMPARE(m->data(m->index(0, QsoField::Indicatif), Qt::ForegroundRole).value<QColor>(), QColor(0xCC, 0, 0));
        // The QSL flag can't be edited or ticked in a cell; it changes only through the selection
        // actions tested below.
        QVERIFY(!(m->flags(m->index(0, QsoField::Qsl_Rec)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)));
        // 175 is the default Manager width that draggedWidthReturnsUnlessClosed expects to come
        // back.
        QCOMPARE(h->sectionSize(QsoField::Manager), 175);
        // The grid follows the table's current record (the last one after opening).
        QCOMPARE(v->currentIndex().row(), 4);
        QCOMPARE(v->horizontalScrollBar()->value(), 0); // the number column stays in sight
    }

    // For each row: the field whose title is clicked, the callsign order expected afterwards, and
    // the PendingSort value expected.
    void titleClicks_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("pending");
        // Callsigns sort without regard to case: "dl1xy" comes before "EA8AA".
        QTest::newRow("callsign") << 1 << QStringList{"dl1xy", "EA8AA", "F5ABC", "F5ABD", "G4ABC"} << 1;
        // By date, then time: the two QSOs of 03/02/2024 come out as 08:00 (G4ABC) before 09:30
        // (EA8AA).
        QTest::newRow("date") << 2 << QStringList{"dl1xy", "F5ABD", "G4ABC", "EA8AA", "F5ABC"} << 2;
        // Bands sort by band, not by text: 80m, 40m, 20m, 15m, 10m.
        QTest::newRow("band") << 4 << QStringList{"F5ABD", "dl1xy", "F5ABC", "EA8AA", "G4ABC"} << 3;
        // The two CW QSOs keep their entry order, F5ABC before G4ABC, ahead of FT8, RTTY and SSB.
        QTest::newRow("mode") << 5 << QStringList{"F5ABC", "G4ABC", "EA8AA", "F5ABD", "dl1xy"} << 4;
        // Titles that sort nothing leave entry order and a pending value of 0.
        QTest::newRow("time: nothing") << 3 << QStringList{"F5ABC", "dl1xy", "EA8AA", "G4ABC", "F5ABD"} << 0;
        QTest::newRow("country: nothing") << 8 << QStringList{"F5ABC", "dl1xy", "EA8AA", "G4ABC", "F5ABD"} << 0;
        QTest::newRow("locator: nothing") << 19 << QStringList{"F5ABC", "dl1xy", "EA8AA", "G4ABC", "F5ABD"} << 0;
    }
    void titleClicks()
    {
        QFETCH(int, column);
        QFETCH(QStringList, order);
        QFETCH(int, pending);
        QHeaderView *h = m_grid->grid()->horizontalHeader();
        // sectionOf maps a field to its header section. The click lands 5 pixels inside the
        // section's left edge, at half the header height.
        const int section = TGridForm::sectionOf(column);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
        QCOMPARE(calls(table()), order);
        QCOMPARE(PendingSort(), pending);
        // The number column goes back to entry order and cancels the pending sort.
        m_grid->TitleClick(0);
        QCOMPARE(calls(table()), (QStringList{"F5ABC", "dl1xy", "EA8AA", "G4ABC", "F5ABD"}));
        QCOMPARE(PendingSort(), 0);
    }

    // A second click on a title sorts the other way; the arrow shows the
    // order, and a title that sorts nothing leaves it where it was.
    void titleClicksBothWaysWithArrow()
    {
        QHeaderView *h = m_grid->grid()->horizontalHeader();
        // Clicks a title the way an operator would, so the header's own click handling is
        // exercised rather than TitleClick.
        auto click = [h](int column) {
            const int section = TGridForm::sectionOf(column);
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
        };
        // After opening, the arrow is on the number column, matching entry order.
        QVERIFY(h->isSortIndicatorShown());
        QCOMPARE(h->sortIndicatorSection(), TGridForm::sectionOf(0));
        click(4);
        QCOMPARE(calls(table()), (QStringList{"F5ABD", "dl1xy", "F5ABC", "EA8AA", "G4ABC"}));
        QCOMPARE(h->sortIndicatorSection(), TGridForm::sectionOf(4));
        QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);
        // The second click on the band title reverses the order: 10m first, 80m last.
        click(4);
        QCOMPARE(calls(table()), (QStringList{"G4ABC", "EA8AA", "F5ABC", "dl1xy", "F5ABD"}));
        QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
        // Descending keeps the same pending value as ascending on the same title.
        QCOMPARE(PendingSort(), 3);
        click(8);   // country: no order of its own
        QCOMPARE(calls(table()), (QStringList{"G4ABC", "EA8AA", "F5ABC", "dl1xy", "F5ABD"}));
        QCOMPARE(h->sortIndicatorSection(), TGridForm::sectionOf(4));
        QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
        // A different title starts ascending again, whatever direction the previous one had.
        click(1);
        QCOMPARE(calls(table()).first(), QStringLiteral("dl1xy"));
        QCOMPARE(h->sortIndicatorSection(), TGridForm::sectionOf(1));
        QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);
        // An order set elsewhere (the browser, printing) moves the arrow too.
        table().SortOn(u"Date;Heure");
        QCOMPARE(h->sortIndicatorSection(), TGridForm::sectionOf(2));
        // Entry order is restored, so the arrow is back on the number column.
        m_grid->TitleClick(0);
    }

    void searchForwardsAndBackwards()
    {
        // Ctrl+F on the grid opens the find panel.
        QTest::keyClick(m_grid->grid(), Qt::Key_F, Qt::ControlModifier);
        auto *panel = m_grid->findChild<QGroupBox *>("FindPanel");
        auto *edit = m_grid->findChild<QLineEdit *>("CALLEdit");
        auto *find = m_grid->findChild<QPushButton *>("FindBtn");
        QVERIFY(panel->isVisible());
        QCOMPARE(current(), QStringLiteral("F5ABC")); // the panel starts at the first record
        QTest::keyClicks(edit, "5");
        // One character leaves the Find button disabled; three characters enable it.
        QVERIFY(!find->isEnabled());
        QTest::keyClicks(edit, "AB");
        QVERIFY(find->isEnabled());

        find->click();
        // The match is a substring ("5AB" inside "F5ABC"), and the first record itself is tested
        // before moving on.
        QCOMPARE(current(), QStringLiteral("F5ABC"));
        QCOMPARE(panel->title(), QStringLiteral("Trouvé : F5ABC"));
        QCOMPARE(find->text(), QStringLiteral("Suivant"));
        QCOMPARE(m_ui->beeps.last(), Interaction::Beep::Default);
        // Each further click starts past the current hit; the next click passes the end of the
        // file.
        find->click();
        QCOMPARE(current(), QStringLiteral("F5ABD"));
        find->click();
        // End of file: the dialog, then the panel starts afresh.
        const ShownText *t = m_ui->last();
        QCOMPARE(t->kind, QStringLiteral("task"));
        QCOMPARE(t->title, QStringLiteral("Recherche dans le fichier"));
        QCOMPARE(t->text, QStringLiteral("Recherche infructueuse\nLa fin du fichier a été atteinte et aucune autre "
                                         "occurence de \"5AB\" n' a été trouvée.\nS'il ne s'agit pas d'un indicatif "
                                         "il vaut peut-être mieux chercher dans la colonne Informations et ne pas "
                                         "tenir compte de la casse (majuscules/minuscules). "));
        QCOMPARE(m_ui->beeps.last(), Interaction::Beep::Information);
        QCOMPARE(find->text(), QStringLiteral("Chercher"));
        QCOMPARE(panel->title(), QStringLiteral("Chercher dans le carnet de trafic"));

        // After the end a new search starts afresh: going up, from the bottom,
        // so the last record (the old hit) is found again first.
        QCOMPARE(current(), QStringLiteral("F5ABD"));
        // DirGroup1 turns the search upward.
        m_grid->findChild<QRadioButton *>("DirGroup1")->click();
        // Clearing the shown log makes last() refer only to what this upward search shows.
        m_ui->clear();
        find->click();
        QCOMPARE(current(), QStringLiteral("F5ABD"));
        find->click();
        QCOMPARE(current(), QStringLiteral("F5ABC"));
        find->click();
        QVERIFY(m_ui->last()->text.contains(QStringLiteral("Le début du fichier a été atteint et aucune autre")));
    }

    // "Rechercher les doublons": the later QSO of each pair selected, the
    // first kept out of the selection; none in the fixture logbook.
    void duplicateSearchSelectsTheRepeats()
    {
        // The fixture logbook has no pair within the rule, so only the message is shown.
        DoublonsMenuClick(*m_shell);
        QCOMPARE(m_ui->last()->text, QStringLiteral("Aucun doublon dans ce carnet (même indicatif, même bande et "
                                                    "même mode à 10 minutes près)."));
        // Record 1 repeats record 0 seven minutes later in the same band, with the mode in lower
        // case. Record 2 differs only in band. Record 4 is 11 minutes after record 3. Records 5
        // and 6 are exactly 10 minutes apart, so that pair counts.
        writeLogbook(m_dir->filePath("D.tfb"),
                     {{"F5ABC", "05/02/2024", "10:00", "20m", "CW"},
                      {"F5ABC", "05/02/2024", "10:07", "20m", "cw"},
                      {"F5ABC", "05/02/2024", "10:07", "40m", "CW"},
                      {"G4ABC", "03/02/2024", "08:00", "10m", "CW"},
                      {"G4ABC", "03/02/2024", "08:11", "10m", "CW"},
                      {"EA8AA", "03/02/2024", "09:30", "15m", "FT8"},
                      {"EA8AA", "03/02/2024", "09:20", "15m", "FT8"}});
        // The old file is closed before the new one loads, and the grid window is fetched again
        // afterwards.
        QVERIFY(CloseTheFile(*m_shell));
        QVERIFY(LoadLogbook(*m_shell, m_dir->filePath("D.tfb")));
        m_grid = qobject_cast<TGridForm *>(m_shell->childWindow(ChildWindow::Grid));
        QVERIFY(m_grid);
        DoublonsMenuClick(*m_shell);
        QList<int> rows = m_grid->selectedRecords();
        // Sorted because the selection order isn't part of what is checked.
        std::sort(rows.begin(), rows.end());
        // The later QSO in time is selected even when it was entered first: record 5 at 09:30
        // rather than record 6 at 09:20.
        QCOMPARE(rows, (QList<int>{1, 5}));
        QCOMPARE(m_ui->last()->text, QStringLiteral("2 doublons trouvés (même indicatif, même bande et même mode "
                                                    "à 10 minutes près) : ils sont sélectionnés dans la liste des QSO."));
        // The current record is moved onto one of the selected repeats.
        QVERIFY(rows.contains(table().CurrentRow()));
    }

    // A hit is the current, selected and visible row, also far down a long logbook.
    void searchHitIsSelectedAndScrolledIntoView()
    {
        QList<Qso> qsos;
        // 400 QSOs named F0AA to F399AA; the two VK9 calls at 350 and 390 sit far below the first
        // screen.
        for (int i = 0; i < 400; ++i)
            qsos << Qso{QStringLiteral("F%1AA").arg(i)};
        qsos[350].call = QStringLiteral("VK9XX");
        qsos[390].call = QStringLiteral("VK9XY");
        writeLogbook(m_dir->filePath("Long.tfb"), qsos);
        QVERIFY(CloseTheFile(*m_shell));
        QVERIFY(LoadLogbook(*m_shell, m_dir->filePath("Long.tfb")));
        m_grid = qobject_cast<TGridForm *>(m_shell->childWindow(ChildWindow::Grid));
        QVERIFY(m_grid);
        // The window must be visible before its geometry can show whether a hit was scrolled into
        // view.
        QTRY_VERIFY(m_grid->isVisible());
        m_grid->showFindPanel();
        m_grid->findChild<QLineEdit *>("CALLEdit")->setText("VK9");
        auto *find = m_grid->findChild<QPushButton *>("FindBtn");
        QTableView *view = m_grid->grid();
        for (const QString call : {QStringLiteral("VK9XX"), QStringLiteral("VK9XY")}) {
            find->click();
            QCOMPARE(current(), call);
            // RecNo counts from 1, so subtracting 1 gives the grid row of the hit.
            const int pos = table().RecNo() - 1;
            QCOMPARE(view->currentIndex().row(), pos);
            QVERIFY(view->selectionModel()->isRowSelected(pos, QModelIndex()));
            // The hit replaces any earlier selection: exactly one row is selected.
            QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
            const QRect cell = view->visualRect(view->model()->index(pos, TGridForm::sectionOf(1)));
            // The callsign cell must lie wholly inside the viewport, which proves the view
            // scrolled to it.
            QVERIFY(view->viewport()->rect().contains(cell));
        }
    }

    // At the first-start widths every default title and the widest value of
    // each field show whole with the default fonts (the header's border and
    // padding, the cell's margins and grid line included).
    // A 9.7 logbook: frequency beside the band and submode beside the mode
    // from the start, the other new columns once chosen.
    void extendedColumns()
    {
        const QString path = m_dir->filePath("G97.tfb");
        {
            TraficTable t;
            // A logbook in the 9.7 layout, with its extended fields.
            t.CreateLogbook(true, LogbookLayout::V97);
            QVariantList v = values({"F5ABC", "05/02/2024", "10:00", "20m", "SSB"});
            // Null values pad the row out to Count97, so every extended field has a slot before
            // some are filled in.
            while (v.size() < QsoField::Count97)
                v.append(QVariant());
            v[QsoField::Frequence] = 14.2705;
            v[QsoField::SousMode] = QStringLiteral("USB");
            v[QsoField::QslVia] = QStringLiteral("EA5XX");
            v[QsoField::LotwEnv] = QStringLiteral("Y");
            v[QsoField::LotwRec] = QStringLiteral("V");
            t.AppendRecord(v);
            // The second record differs only in its LoTW receipt value, "N" instead of "V".
            v[QsoField::LotwRec] = QStringLiteral("N");
            t.AppendRecord(v);
            t.SaveToFile(path);
        }
        // Closing the file closes the grid window, so the pointer is cleared first.
        m_grid = nullptr;
        QVERIFY(CloseTheFile(*m_shell));
        QVERIFY(LoadLogbook(*m_shell, path));
        m_grid = qobject_cast<TGridForm *>(m_shell->childWindow(ChildWindow::Grid));
        QVERIFY(m_grid);
        QTableView *v = m_grid->grid();
        QHeaderView *h = v->horizontalHeader();
        auto visual = [h](int field) { return h->visualIndex(field); };
        QCOMPARE(visual(QsoField::Frequence), visual(QsoField::Bande) + 1);
        QCOMPARE(visual(QsoField::SousMode), visual(QsoField::Mode) + 1);
        QVERIFY(!v->isColumnHidden(QsoField::Frequence));
        QVERIFY(!v->isColumnHidden(QsoField::SousMode));
        QVERIFY(v->isColumnHidden(QsoField::QslVia));
        QVERIFY(v->isColumnHidden(QsoField::AdifExtra));
        auto *m = m_grid->styleModel();
        // The frequency shows with four decimals as stored.
        QCOMPARE(m->data(m->index(0, QsoField::Frequence)).toString(), QStringLiteral("14.2705"));
        QCOMPARE(m->data(m->index(0, QsoField::SousMode)).toString(), QStringLiteral("USB"));
        QCOMPARE(m->headerData(QsoField::Frequence, Qt::Horizontal).toString(), QStringLiteral("FREQ MHz"));
        // LoTW received from the start, beside eQSL: credited or confirmed shows "Oui".
        QVERIFY(!v->isColumnHidden(QsoField::LotwRec));
        QCOMPARE(visual(QsoField::LotwRec), visual(QsoField::eQSL) + 1);
        QCOMPARE(m->headerData(QsoField::LotwRec, Qt::Horizontal).toString(), QStringLiteral("LoTW"));
        QCOMPARE(m->data(m->index(0, QsoField::LotwRec)).toString(), QStringLiteral("Oui"));
        // Row 0, stored "V", reads "Oui"; row 1, stored "N", reads empty.
        QCOMPARE(m->data(m->index(1, QsoField::LotwRec)).toString(), QString());
        QVERIFY(v->isColumnHidden(QsoField::LotwEnv));
        // The LoTW send column is hidden, yet the model still renders its "Y" as "Oui".
        QCOMPARE(m->data(m->index(0, QsoField::LotwEnv)).toString(), QStringLiteral("Oui"));
        // Chosen in the configuration dialog: the QSL route shows.
        m_ui->answerDialog([](QDialog *d) {
            auto *box = d->findChild<QListWidget *>("ColBox");
            // The row is found by its label, so the script doesn't depend on where "QSL via" sits
            // in the list.
            const int row = columnBoxLabels().indexOf(QStringLiteral("QSL via"));
            box->setCurrentRow(row);
            d->findChild<QRadioButton *>("COLVisiGroup0")->click();
            d->findChild<QPushButton *>("OKBtn")->click();
            return -1;
        });
        // Opens the configuration dialog that the queued script answers.
        m_grid->Configuration1Click();
        QVERIFY(!v->isColumnHidden(QsoField::QslVia));
        QCOMPARE(m->data(m->index(0, QsoField::QslVia)).toString(), QStringLiteral("EA5XX"));
    }

    // For each older-layout column: the width must equal the first-start width, the title needs
    // its text width plus 6, and the longest value its text width plus 5. For example, a title 60
    // pixels wide needs 66. Each column that falls short is reported as "title: width < needed".
    void defaultWidthsShowTitlesAndValues()
    {
        QTableView *view = m_grid->grid();
        QHeaderView *hh = view->horizontalHeader();
        const TColRecs def = firstStartColumns();
        QStringList cut;
        for (int n = 0; n < GridColumnCount96a; ++n) {
            const int section = TGridForm::sectionOf(n);
            const int width = hh->sectionSize(section);
            QCOMPARE(width, def[n].width);
            const QFont titleFont = view->model()->headerData(section, Qt::Horizontal, Qt::FontRole).value<QFont>();
            const int title = QFontMetrics(titleFont).horizontalAdvance(def[n].title) + 6;
            const QFont cellFont = view->model()->index(0, section).data(Qt::FontRole).value<QFont>();
            const QString longest = columnLongestValue(n);
            // A column with no longest value skips the value check.
            const int value = longest.isEmpty() ? 0 : QFontMetrics(cellFont).horizontalAdvance(longest) + 5;
            if (title > width || value > width)
                cut << QStringLiteral("%1: %2 < %3").arg(def[n].title).arg(width).arg(qMax(title, value));
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    }

    void searchInInformationsWithCase()
    {
        m_grid->showFindPanel();
        auto *edit = m_grid->findChild<QLineEdit *>("CALLEdit");
        auto *find = m_grid->findChild<QPushButton *>("FindBtn");
        // InfoCheck extends the search to the Informations column.
        m_grid->findChild<QCheckBox *>("InfoCheck")->setChecked(true);
        edit->setText("f5");
        find->click();
        // With MajMinCheck unchecked, case counts: lower-case "f5" matches "via f5abc" but not
        // "QSL F5ABC".
        QCOMPARE(current(), QStringLiteral("F5ABC")); // "via f5abc"
        find->click();
        QCOMPARE(m_ui->last()->kind, QStringLiteral("task")); // "QSL F5ABC" does not match
        // Checked, MajMinCheck ignores case, so "QSL F5ABC" on dl1xy now matches too.
        m_grid->findChild<QCheckBox *>("MajMinCheck")->setChecked(true);
        m_grid->showFindPanel();
        find->click(); // after the end a new search starts from the top
        QCOMPARE(current(), QStringLiteral("F5ABC"));
        find->click(); // past the hit, upper case everywhere
        QCOMPARE(current(), QStringLiteral("dl1xy"));
        // A typed zero is the slashed zero.
        edit->clear();
        QTest::keyClicks(edit, "F0");
        QCOMPARE(edit->text(), QStringLiteral("FØ"));
        // RAZBtn clears both the text and the Informations option.
        m_grid->findChild<QPushButton *>("RAZBtn")->click();
        QVERIFY(edit->text().isEmpty());
        QVERIFY(!m_grid->findChild<QCheckBox *>("InfoCheck")->isChecked());
    }

    // For each row: the action's object name, the field it sets, the question asked, and the
    // message shown once it is done.
    void selectionActionsOnlySetFlags_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("done");
        QTest::newRow("mark") << "Marquer" << int(QsoField::IsMarked) << "Marquer cet (ces) enregistrement(s) ?"
                              << "Enregistrement(s) marqué(s)!";
        QTest::newRow("qsl rec") << "QSLRec" << int(QsoField::Qsl_Rec) << "Indiquer QSL reçue(s) ?"
                                 << "Modifications effectuées!";
        QTest::newRow("qsl env") << "QSLEnv" << int(QsoField::Qsl_Env) << "Indiquer QSL envoyée(s) ?"
                                 << "Modifications effectuées!";
        QTest::newRow("eqsl") << "eQSLRec" << int(QsoField::eQSL) << "Indiquer eQSL reçues ?"
                              << "Modifications effectuées!";
    }
    void selectionActionsOnlySetFlags()
    {
        QFETCH(QString, action);
        QFETCH(int, field);
        QFETCH(QString, question);
        QFETCH(QString, done);
        auto *a = m_grid->findChild<QAction *>(action);
        QVERIFY(a);
        // The current record after opening is the last one, at position 4, so its flag is set
        // before the action runs.
        table().Edit();
        table().Fields(field).SetAsBoolean(true); // record 4 already set
        table().Post();
        const int before = flags(field);
        // Position 3 is selected first to show that the action follows the selection, not its
        // order.
        select({3, 2});
        // SetRecNo counts from 1: record 2 is position 1, dl1xy.
        table().SetRecNo(2);
        // Answering No shows the question but changes no flag.
        m_ui->answer(QMessageBox::No);
        a->trigger();
        QCOMPARE(m_ui->shown.last().text, question);
        QCOMPARE(flags(field), before);

        select({3, 2, 4});
        m_ui->answer(QMessageBox::Yes);
        a->trigger();
        QCOMPARE(m_ui->last()->text, done);
        // The action only sets flags: position 4, already set, stays set. The mask is 16 | 4 | 8 |
        // 16 = 28.
        QCOMPARE(flags(field), before | (1 << 2) | (1 << 3) | (1 << 4));
        QCOMPARE(current(), QStringLiteral("dl1xy")); // the current record stays
        QVERIFY(m_dm->LogbookModified());
        // The selection survives the action.
        QCOMPARE(m_grid->selectedRecords().size(), 3);
    }

    void selectionOrderAndDelete()
    {
        select({3, 0, 2});
        // selectedRecords keeps selection order and returns record numbers through RowAt, not grid
        // positions.
        QCOMPARE(m_grid->selectedRecords(), (QList<int>{table().RowAt(3), table().RowAt(0), table().RowAt(2)}));
        // "Voir la sélection": the count in the caption, callsign and date per line.
        m_ui->answerDialog([](QDialog *d) {
            auto *memo = d->findChild<QPlainTextEdit *>("SelectMemo");
            // Lines follow selection order, each callsign and date separated by a tab; the script
            // returns 1 only when the memo matches.
            return memo && memo->toPlainText() == "G4ABC\t03/02/2024\nF5ABC\t05/02/2024\nEA8AA\t03/02/2024" ? 1 : 0;
        });
        m_grid->findChild<QAction *>("Voirlaselection")->trigger();
        QCOMPARE(m_ui->last()->title, QStringLiteral("3 QSO sélectionnés"));

        table().SetRecNo(2); // dl1xy
        m_ui->answer(QMessageBox::Yes);
        // Cleared so that last() is the message sent by this delete.
        m_shell->messages.clear();
        m_grid->findChild<QAction *>("Supprimer")->trigger();
        QCOMPARE(m_ui->last()->text, QStringLiteral("Enregistrement(s) supprimé(s)!"));
        // The three selected QSOs (G4ABC, F5ABC, EA8AA) go; dl1xy, the current record, and F5ABD
        // stay.
        QCOMPARE(calls(table()), (QStringList{"dl1xy", "F5ABD"}));
        QCOMPARE(current(), QStringLiteral("dl1xy"));
        // The shell is told the new record count, 2.
        QCOMPARE(m_shell->messages.last(), (QPair<int, qint64>(MainCode::RecordCount, 2)));
    }

    void filterIsRemovedByAnnulerLeTri()
    {
        // The filter keeps only CW QSOs: F5ABC and G4ABC.
        table().SetFilter([](const RecordRef &r) { return r.AsString(QsoField::Mode) == u"CW"; }, "Mode=CW");
        table().SetFiltered(true);
        QCOMPARE(m_grid->grid()->model()->rowCount(), 2);
        // The callsign sort is applied while the filter is active.
        m_grid->TitleClick(1);
        // Ctrl+A ("Annuler le tri") removes the filter and its text.
        QTest::keyClick(m_grid->grid(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(!table().Filtered());
        QVERIFY(table().FilterText().isEmpty());
        QCOMPARE(m_grid->grid()->model()->rowCount(), 5);
        // All five records come back, still sorted by callsign.
        QCOMPARE(calls(table()).first(), QStringLiteral("dl1xy")); // the sort stays
    }

    void configurationAcceptedAndCancelled()
    {
        // "Annuler": the grid keeps its title.
        m_ui->answerDialog([](QDialog *d) {
            d->findChild<QListWidget *>("ColBox")->setCurrentRow(1);
            // The title is edited, then the dialog is cancelled.
            d->findChild<QLineEdit *>("NOMEdit")->setText("CALL");
            d->findChild<QPushButton *>("CancelBtn")->click();
            return -1;
        });
        // F9 on the grid opens the configuration dialog.
        QTest::keyClick(m_grid->grid(), Qt::Key_F9);
        QCOMPARE(m_ui->last()->title, QStringLiteral("Configuration du tableau"));
        QCOMPARE(m_grid->columns()[1].title, QStringLiteral("INDICATIF"));
        // Cancelling writes no setting, so the key is still absent.
        QCOMPARE(setting("ColTitle1"), QStringLiteral("nil"));

        // Hide the locator column and accept.
        m_ui->answerDialog([](QDialog *d) {
            // Row 19 is the Locator column; COLVisiGroup1 hides it.
            d->findChild<QListWidget *>("ColBox")->setCurrentRow(19);
            d->findChild<QRadioButton *>("COLVisiGroup1")->click();
            d->findChild<QPushButton *>("OKBtn")->click();
            return -1;
        });
        m_grid->Configuration1Click();
        QVERIFY(m_grid->grid()->isColumnHidden(QsoField::Locator));
        QCOMPARE(setting("ColVisi19"), QStringLiteral("false"));
        // Accepting stores the visibility and the current title of the column.
        QCOMPARE(setting("ColTitle19"), QStringLiteral("LOCATOR"));

        // Reset then accept: every column left-aligned, not bold, ADIF code 25 wide.
        m_ui->answerDialog([](QDialog *d) {
            d->findChild<QPushButton *>("DefaultBtn")->click();
            d->findChild<QPushButton *>("OKBtn")->click();
            return -1;
        });
        m_grid->Configuration1Click();
        for (int n = 0; n < GridColumnCount; ++n) {
            QCOMPARE(setting(QStringLiteral("ColAlign%1").arg(n)), QStringLiteral("0"));
            QCOMPARE(setting(QStringLiteral("ColFBold%1").arg(n)), QStringLiteral("false"));
        }
        QCOMPARE(setting("ColWidth20"), QStringLiteral("25"));
        QCOMPARE(m_grid->grid()->columnWidth(QsoField::AdifCode), 25);
        auto *m = m_grid->styleModel();
        QVERIFY(!m->data(m->index(0, QsoField::Indicatif), Qt::FontRole).value<QFont>().bold());
        // Settings reread on the next activation keep what was stored.
        m_grid->applySettings();
        // The reset made Locator visible again, and rereading the settings keeps it so.
        QVERIFY(!m_grid->grid()->isColumnHidden(QsoField::Locator));
        QCOMPARE(m_grid->columns()[0].align, 0);
    }

    void draggedWidthReturnsUnlessClosed()
    {
        QHeaderView *h = m_grid->grid()->horizontalHeader();
        // Dragging changes the shared column list at once; index 15 is the Manager column.
        h->resizeSection(QsoField::Manager, 300);
        QCOMPARE(sharedColumns()[15].width, 300);
        // Reapplying settings brings back the stored 175, because the dragged width was never
        // saved.
        m_grid->applySettings(); // next activation
        QCOMPARE(h->sectionSize(QsoField::Manager), 175);
        h->resizeSection(QsoField::Manager, 260);
        // Closing the grid stores the width (and closes the logbook after asking).
        m_ui->answer(QMessageBox::No);
        m_grid->parentWidget()->close();
        // Closing the grid saves the dragged width and the window position.
        QCOMPARE(setting("ColWidth15"), QStringLiteral("260"));
        QVERIFY(!setting("GrfLeft").isEmpty());
        QVERIFY(m_ui->wasShown(QStringLiteral("Fermer ce fichier de trafic ?\r\n") + m_dir->filePath("G.tfb")));
        QVERIFY(table().Active()); // "No": the logbook stays open
    }

    void hintsAndLocator()
    {
        QTableView *v = m_grid->grid();
        QTest::mouseMove(v->viewport(), QPoint(30, 40));
        // The hint depends on the pointer's height in the view, so the viewport point is first
        // mapped into view coordinates.
        QCOMPARE(v->toolTip(), gridHintAt(v->viewport()->mapTo(v, QPoint(30, 40)).y()));
        QSignalSpy spy(m_grid, &TGridForm::locatorSelected);
        const QRect r = v->visualRect(m_grid->styleModel()->index(1, QsoField::Indicatif));
        // Row 1 is dl1xy; a press there emits locatorSelected only when the EuroLoc bit is set in
        // State().OpenWindows.
        QTest::mousePress(v->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(spy.count(), 0); // the European map is not open
        State().OpenWindows |= quint16(ChildWindow::EuroLoc);
        QTest::mousePress(v->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(spy.count(), 1);
        // The signal carries that row's locator first, then its callsign.
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("JN18du"));
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("dl1xy"));
    }
};

QTEST_MAIN(TestGridForm)
#include "test_gridform.moc"
