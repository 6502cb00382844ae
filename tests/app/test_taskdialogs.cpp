// The task dialogs that carry long texts open at a size that shows all of
// them, folded and unfolded.
#include "common/apptestutil.h"
#include "common/taskdialogfit.h"

#include "adif/adifcommands.h"
#include "app/mainform.h"
#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "ui/maplib.h"
#include "views/gridsearch.h"
#include "app/logbookcommands.h"

#include <QtTest>

using namespace trafi;
using namespace trafi::testing;

class TestTaskDialogs : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    ScriptedInteraction *ui = nullptr;

    // Every dialog built here shares the same title, captions and an instruction long enough to
    // wrap in a narrow window, so anyLength varies only the content and the expanded text.
    static TaskDialogInfo plain(const QString &content, const QString &expanded)
    {
        TaskDialogInfo t;
        t.title = QStringLiteral("Titre");
        t.instruction = QStringLiteral("Une instruction assez longue pour passer sur deux lignes au moins si "
                                       "la fenêtre reste étroite");
        t.content = content;
        t.expandedText = expanded;
        t.expandCaption = QStringLiteral("Plus d'info");
        t.collapseCaption = QStringLiteral("Fermer");
        return t;
    }

private slots:
    // Settings are pointed at a folder inside the temporary directory once, before any test runs.
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        Settings::useFolder(m_tmp.filePath("settings"));
    }
    // Runs before each test: settings are cleared and a fresh scripted UI is taken, so tasks
    // recorded or choices saved by one test cannot reach the next.
    void init()
    {
        clearSettings();
        ui = scriptedUI();
    }
    // Undoes, after each test, the UI set up in init by passing nullptr to SetUI.
    void cleanup() { SetUI(nullptr); }

    void incompatibleFileWarning()
    {
        // With no parent widget, the warning must record exactly one task, and that task is the
        // one measured.
        NotTheGoodFile(nullptr);
        QCOMPARE(ui->tasks.size(), 1);
        const QStringList cuts = taskDialogCuts(ui->tasks.last());
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join('\n')));
    }

    void adifExportChoice()
    {
        // The export menu is driven against a fresh empty logbook, with paths inside the temporary
        // directory; only the first recorded task is measured, and it must carry links.
        TraficTable table;
        table.CreateLogbook(true);
        DxccList list;
        adif::AdifCommandContext ctx{*ui, table, list};
        ctx.currentPath = m_tmp.filePath("Carnet.tfb");
        ctx.currentName = QStringLiteral("Carnet.tfb");
        ctx.programDir = m_tmp.path();
        adif::ExportMenuClick(ctx);
        QVERIFY(!ui->tasks.isEmpty());
        QVERIFY(!ui->tasks.first().links.isEmpty());
        const QStringList cuts = taskDialogCuts(ui->tasks.first());
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join('\n')));
    }

    // One row per search direction, because gridSearchEndTask receives the whole search state,
    // direction included.
    void endOfSearch_data()
    {
        QTest::addColumn<bool>("down");
        QTest::newRow("down") << true;
        QTest::newRow("up") << false;
    }
    void endOfSearch()
    {
        QFETCH(bool, down);
        GridSearch s;
        s.text = QStringLiteral("VP8/G3ABCD");
        s.down = down;
        // The task is built straight from the search state, so no UI call is involved here.
        const QStringList cuts = taskDialogCuts(gridSearchEndTask(s));
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join('\n')));
    }

    void missingDxccList()
    {
        makeProgramDir(m_tmp.filePath("noDxcc"), true, false);
        {
            // The form lives in its own block so that it is destroyed before UnloadMapLibrary
            // runs; InitApplication must fail, and the last task it recorded is the one measured.
            TMAIN m;
            QVERIFY(!m.InitApplication());
        }
        UnloadMapLibrary();
        QVERIFY(!ui->tasks.isEmpty());
        const QStringList cuts = taskDialogCuts(ui->tasks.last());
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join('\n')));
    }

    // Short and very long texts alike.
    void anyLength_data()
    {
        // Rows cover one short content with no expanded text, long repeated texts (40 and 30
        // repetitions), and CR LF breaks in both texts.
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("short") << QStringLiteral("Court.") << QString();
        QTest::newRow("long") << QString(QStringLiteral("Un texte qui se répète. ")).repeated(40)
                              << QString(QStringLiteral("Une explication. ")).repeated(30);
        QTest::newRow("line breaks") << QStringLiteral("Ligne 1\r\nLigne 2\r\nLigne 3\r\nLigne 4")
                                     << QStringLiteral("A\r\nB\r\nC");
    }
    void anyLength()
    {
        QFETCH(QString, content);
        QFETCH(QString, expanded);
        // Every test passes when taskDialogCuts returns an empty list; otherwise its entries, one
        // per line, become the failure message.
        const QStringList cuts = taskDialogCuts(plain(content, expanded));
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join('\n')));
    }
};

QTEST_MAIN(TestTaskDialogs)
#include "test_taskdialogs.moc"
