// The logbook commands inside the real main window: its actions, its close
// codes and its exit.
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/interaction.h"
#include "app/mainform.h"
#include "ui/settings.h"
#include "app/openlogbook.h"
#include "app/windows.h"
#include "logbook/datamodule.h"
#include "logbook/mergesort.h"
#include "views/gridform.h"
#include "app/logbookcommands.h"

#include "common/logfixtures.h"
#include "ui/childwindows.h"
#include "ui/mainmessage.h"
#include "ui/defaults.h"
#include "ui/shellstate.h"
#include "ui/shellregistry.h"

using namespace trafi;
using namespace trafi::fixtures;

// Runs whole scenarios through a real TMAIN with scripted dialog answers. The logbooks come from
// one temporary folder that all tests share.
class TestMainWiring : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    // It is replaced in each init and handed to SetUI. It takes the scripted answers for message
    // boxes and file dialogs and records what was shown.
    ScriptedInteraction *m_ui = nullptr;

    TraficTable &table() { return *TDM::instance()->Table(); }

private slots:
    void initTestCase()
    {
        Settings::useFolder(m_tmp.filePath("settings"));
        // TMPDIR and the settings folder both point inside the temporary folder, so the settings
        // and temporary files the window writes land there.
        qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
        TdmCreate();
    }
    // Every test starts from a reset shell state, registry, defaults and pending sort, and from a
    // freshly written three-QSO logbook, so a sort or edit made by an earlier test does not carry
    // over.
    void init()
    {
        m_ui = new ScriptedInteraction;
        SetUI(m_ui);
        ShellRegistry::clear();
        RegisterSubsystems();
        State() = ShellState{};
        State().ProgramDir = m_tmp.path() + QLatin1Char('/');
        DefaultData() = TDefaultData{};
        PendingSort() = 0;
        QDir(m_tmp.path()).mkpath("logs");
        writeLogbook(m_tmp.filePath("logs/W.tfb"), {{"F5ABC"}, {"DL1XY"}, {"EA8AA"}});
    }
    void cleanup()
    {
        TdmCloseLogbook();
        SetUI(nullptr);
    }

    void openSortAndRenumberThroughTheBrowserCloseCode()
    {
        TMAIN m;
        m.FichierOuvert(false);
        m_ui->answerFile(m_tmp.filePath("logs/W.tfb"));
        m.action("ActionOpen")->trigger();
        QVERIFY(m.fileOpen());
        QVERIFY(!m.action("ActionGrid")->isEnabled());
        QVERIFY(m.action("ActionFastSearch")->isEnabled());
        TGridForm *grid = GridOf(m);
        QVERIFY(grid);
        QCOMPARE(grid->windowTitle(), m_tmp.filePath("logs/W.tfb"));
        QCOMPARE(m.statusText(2), QStringLiteral("3 Contacts"));

        // The sort is expected only once CloseBrowser is sent and answered Yes. The order F5ABC,
        // DL1XY, EA8AA becomes DL1XY, EA8AA, F5ABC, numbered 1 to 3, and Save becomes enabled.
        grid->TitleClick(1);
        m_ui->answer(QMessageBox::Yes);
        SendToMain(MainCode::CloseBrowser);
        QCOMPARE(m_ui->last()->text, QStringLiteral("Reclassement effectué avec succès."));
        QCOMPARE(calls(table()), (QStringList{"DL1XY", "EA8AA", "F5ABC"}));
        QCOMPARE(numbers(table()), (QList<qint64>{1, 2, 3}));
        QVERIFY(m.action("ActionSave")->isEnabled());

        // The quick search command shows the grid's panel.
        m.action("ActionFastSearch")->trigger();
        QVERIFY(grid->findChild<QWidget *>("FindPanel")->isVisibleTo(grid));
    }

    void exitWithAFailedSaveStaysOpen()
    {
        TMAIN m;
        m.FichierOuvert(false);
        QVERIFY(LoadLogbook(m, m_tmp.filePath("logs/W.tfb")));
        table().First();
        table().Edit();
        table().Fields(QsoField::Manager).SetAsString(u"x");
        table().Post();
        // Renaming the logs folder away makes the save fail. The two Yes answers cover the quit
        // question and then the save question.
        QVERIFY(QDir(m_tmp.path()).rename("logs", "gone"));
        m_ui->answer(QMessageBox::Yes); // quit
        m_ui->answer(QMessageBox::Yes); // save the changes
        // A failed save cancels the exit: the window stays open with the logbook still open and
        // marked modified.
        QVERIFY(!m.close());
        QVERIFY(m.fileOpen());
        QVERIFY(TDM::instance()->LogbookModified());
        QVERIFY(m_ui->wasShown(QStringLiteral("Le fichier W.tfb a été modifié.\r\nFaut-il sauvegarder les changements ?")));
        QVERIFY(QDir(m_tmp.path()).rename("gone", "logs"));
        // Now it can be written: the exit goes through.
        m_ui->answer(QMessageBox::Yes);
        m_ui->answer(QMessageBox::Yes);
        QVERIFY(m.close());
        QVERIFY(!m.fileOpen());
        TraficTable reread;
        reread.LoadFromFile(m_tmp.filePath("logs/W.tfb"));
        QCOMPARE(reread.Record(reread.RowAt(0)).AsString(QsoField::Manager), QStringLiteral("x"));
    }

    void closingTheGridAsksToCloseTheLogbook()
    {
        TMAIN m;
        m.FichierOuvert(false);
        QVERIFY(LoadLogbook(m, m_tmp.filePath("logs/W.tfb")));
        // This Yes answers the close prompt raised by closing the grid window. The logbook closes
        // with it, and the recent-files menu is expected to hold three actions.
        m_ui->answer(QMessageBox::Yes);
        m.childWindow(ChildWindow::Grid)->close();
        QVERIFY(m_ui->wasShown(QStringLiteral("Fermer ce ficher de trafic ?\r\n") + m_tmp.filePath("logs/W.tfb")));
        QVERIFY(!m.fileOpen());
        QVERIFY(!table().Active());
        QVERIFY(m.action("ActionOpen")->isEnabled());
        QCOMPARE(m.recentFilesMenu()->actions().size(), 3);
        QVERIFY(m.action("ActionEmptyMRU")->isEnabled());
    }
};

QTEST_MAIN(TestMainWiring)
#include "test_mainwiring.moc"
