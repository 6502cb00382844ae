// The life of the open logbook, driven through the commands of the main
// window with scripted answers.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/interaction.h"
#include "ui/settings.h"
#include "logbook/filelife.h"
#include "logbook/mergesort.h"
#include "ui/duplicateminutes.h"
#include "views/gridform.h"
#include "app/logbookcommands.h"

#include "common/logfixtures.h"
#include "common/testshell.h"
#include "common/resourcelimits.h"
#include "ui/childwindows.h"
#include "ui/mainmessage.h"
#include "ui/defaults.h"
#include "ui/shellstate.h"
#include "ui/shellregistry.h"

using namespace trafi;
using namespace trafi::fixtures;

// Tests the life of the open logbook end to end. Each slot calls the command functions the main
// window would run, with a TestShell in place of the window and a ScriptedInteraction giving the
// answers to dialogs. It then checks the table, the shared shell state, the settings and the files
// on disk. init rebuilds all of this before each slot, so nothing carries over between tests.
class TestFileLife : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Owns the data module whose Table() every helper reads; it is made in init and released in
    // cleanup, after the shell.
    std::unique_ptr<TDM> m_dm;
    // Stands in for the main window: recent-files menu, actions, child windows, status text and
    // the commands it was asked to run.
    std::unique_ptr<TestShell> m_shell;
    // Raw pointer to the object handed to SetUI in init; cleanup clears SetUI and this pointer
    // together, so it is only valid inside a test slot.
    ScriptedInteraction *m_ui = nullptr;

    // Every fixture lives in the per-test temporary folder, so the paths compared with State, the
    // settings and the recent list all come from here.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Dereferences without a check: valid only between init and cleanup, while m_dm exists.
    TraficTable &table() { return *m_dm->Table(); }
    // Reads from the "Divers" section with "nil" as the default, so a key never written, or one
    // that was cleared, compares equal to "nil".
    QString readSetting(const QString &key)
    {
        Settings s;
        return s.readString(QStringLiteral("Divers"), key, QStringLiteral("nil"));
    }
    // QVERIFY in a void helper returns only from the helper; the calling test goes on, although
    // QTest has already recorded the failure.
    void open(const QString &p) { QVERIFY(LoadLogbook(*m_shell, p)); }
    // Edits the Manager field of the first record through Edit and Post, then checks that the
    // logbook is marked modified, giving a later save or close something to write. The default
    // text is what secSaveOnlyHonouredByTheCloseSequence reads back after reopening.
    void modify(const QString &text = QStringLiteral("changed"))
    {
        table().First();
        table().Edit();
        table().Fields(QsoField::Manager).SetAsString(text);
        table().Post();
        QVERIFY(m_dm->LogbookModified());
    }
    // Gives an empty array when the file cannot be opened, so a missing file compares equal to an
    // empty one.
    QByteArray bytes(const QString &p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Matches on the path stored in each menu action's data, not on its text; gives nullptr when
    // no item holds the path.
    QAction *recentItem(const QString &p)
    {
        for (QAction *a : m_shell->recentFilesMenu()->actions())
            if (a->data().toString() == p)
                return a;
        return nullptr;
    }

private slots:
    // Runs before each slot and points every place the program writes into the temporary folder,
    // so no test touches the user's real settings, temporary files or backups. It then builds a
    // fresh data module and shell and writes two logbooks: A with three QSOs (the second with a
    // lower-case call and a date, the third with date, time, band and mode) and B with one.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QDir(m_dir->path()).mkpath(QStringLiteral("tmp"));
        QDir(m_dir->path()).mkpath(QStringLiteral("settings"));
        // Set before any save runs, so the backup test can check afterwards that the tmp folder is
        // still empty.
        qputenv("TMPDIR", path(QStringLiteral("tmp")).toLocal8Bit());
        // The lasting backup folder lives in the user's data folder.
        qputenv("XDG_DATA_HOME", path(QStringLiteral("data")).toLocal8Bit());
        // Settings read and written by the tests and by the commands all go to this folder, which
        // starts empty in each test.
        Settings::useFolder(path(QStringLiteral("settings")));
        m_ui = new ScriptedInteraction;
        SetUI(m_ui);
        // DefaultData, State and PendingSort are process-wide; resetting them keeps one test's
        // backup folder, auto-save flags or pending sort out of the next.
        DefaultData() = TDefaultData{};
        State() = ShellState{};
        State().ProgramDir = m_dir->path() + QLatin1Char('/');
        PendingSort() = 0;
        // Clearing the registry and registering the logbook commands again is what lets runCommand
        // find EnregistreCeFichier in the auto-save test.
        ShellRegistry::clear();
        RegisterLogbookCommands();
        m_dm = std::make_unique<TDM>();
        m_shell = std::make_unique<TestShell>();
        writeLogbook(path(QStringLiteral("A.tfb")),
                     {{"F5ABC"}, {"dl1xy", "02/02/2024"}, {"EA8AA", "03/02/2024", "09:30", "40m", "SSB"}});
        writeLogbook(path(QStringLiteral("B.tfb")), {{"G4ABC"}});
    }
    // The shell is destroyed before the data module it works on, and the UI is detached last. The
    // temporary folder is kept until the next init replaces the pointer, which deletes the old
    // folder.
    void cleanup()
    {
        m_shell.reset();
        m_dm.reset();
        SetUI(nullptr);
        m_ui = nullptr;
    }

    // Newest first in the menu, once per path, there as soon as the file is
    // open; stored oldest first as earlier releases read them.
    void recentListOncePerPathNewestFirst()
    {
        open(path("A.tfb"));
        QCOMPARE(m_shell->recentPaths(), QStringList{path("A.tfb")});
        QVERIFY(CloseTheFile(*m_shell));
        // B then A: each is first in the list as soon as it is open, and reopening A moves it to
        // the front instead of adding a second entry, so the list ends as A, B.
        for (const char *name : {"B.tfb", "A.tfb"}) {
            open(path(QString::fromLatin1(name)));
            QCOMPARE(m_shell->recentPaths().first(), path(QString::fromLatin1(name)));
            QVERIFY(CloseTheFile(*m_shell));
        }
        const QStringList expected{path("A.tfb"), path("B.tfb")};
        QCOMPARE(m_shell->recentPaths(), expected);
        // The menu ends with the entry that empties the list.
        QCOMPARE(m_shell->recentFilesMenu()->actions().last()->text(), QStringLiteral("&Vider la liste"));
        // Stored oldest first: MRUFile0 holds B, MRUFile1 holds A, and MRUFile2 stays at the "nil"
        // default because there are only two paths.
        QCOMPARE(readSetting("MRUFile0"), expected[1]);
        QCOMPARE(readSetting("MRUFile1"), expected[0]);
        QCOMPARE(readSetting("MRUFile2"), QStringLiteral("nil"));
        // OldPath names the last logbook closed, the one OpenPreviousFile offers at the next
        // start.
        QCOMPARE(readSetting("OldPath"), expected[0]);
        QVERIFY(m_shell->action("ActionEmptyMRU")->isEnabled());

        // The list comes back at the next start, then "Vider la liste" empties it.
        TestShell other;
        // A second shell builds its menu from the settings alone, standing in for the next start
        // of the program.
        BuildMRU(other);
        QCOMPARE(other.recentPaths(), expected);
        // Emptying also clears the stored keys, as MRUFile0 going back to "nil" shows, and
        // disables the action.
        EmptyMRUList(other);
        QVERIFY(other.recentPaths().isEmpty());
        QVERIFY(!other.action("ActionEmptyMRU")->isEnabled());
        QCOMPARE(readSetting("MRUFile0"), QStringLiteral("nil"));
    }

    void recentFileMissingKeepsItsItem()
    {
        open(path("B.tfb"));
        QVERIFY(CloseTheFile(*m_shell));
        // Removed after closing, so the menu item exists but its file does not; the click shows a
        // message, opens nothing and keeps the item.
        QFile::remove(path("B.tfb"));
        QAction *item = recentItem(path("B.tfb"));
        MRUListClick(*m_shell, item);
        QVERIFY(m_ui->wasShown(QStringLiteral("Ce fichier [") + path("B.tfb")
                               + QStringLiteral("] n'existe pas !\r\nIl a peut-être été supprimé ou déplacé.")));
        QCOMPARE(m_shell->recentPaths(), QStringList{path("B.tfb")});
        QVERIFY(!table().Active());
    }

    void recentFileAsksToCloseTheOpenOne()
    {
        open(path("B.tfb"));
        QVERIFY(CloseTheFile(*m_shell));
        open(path("A.tfb"));
        QAction *item = recentItem(path("B.tfb"));
        // With A open, clicking B first asks to close A: No leaves A current and opens nothing.
        m_ui->answer(QMessageBox::No);
        MRUListClick(*m_shell, item);
        QCOMPARE(State().CurrentPath, path("A.tfb"));
        // Yes closes A and opens B, whose single QSO gives the record count of one.
        m_ui->answer(QMessageBox::Yes);
        MRUListClick(*m_shell, item);
        QVERIFY(m_ui->wasShown(QStringLiteral("Fermer le fichier de trafic\r\n") + path("A.tfb") + " ?"));
        QCOMPARE(State().CurrentPath, path("B.tfb"));
        QCOMPARE(table().RecordCount(), 1);
    }

    void incompatibleFileWarning()
    {
        QFile f(path("bad.tfb"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Any bytes that are not a logbook make the loader refuse the file: nothing is opened, the
        // path stays empty and the warning is a task dialog with an error beep and an error icon.
        f.write("not a logbook");
        f.close();
        m_ui->answerFile(path("bad.tfb"));
        OpenFileClick(*m_shell);
        QVERIFY(!table().Active());
        QVERIFY(State().CurrentPath.isEmpty());
        QCOMPARE(m_ui->beeps.last(), Interaction::Beep::Error);
        const ShownText *t = m_ui->last();
        QCOMPARE(t->kind, QStringLiteral("task"));
        QCOMPARE(t->title, QStringLiteral("Attention"));
        QVERIFY(t->text.startsWith(QStringLiteral("Fichier incompatible avec cette version de TRAFILOG\n")));
        QVERIFY(t->text.contains(QStringLiteral("Ce code numérique baptisé \"ADIF Country Code\" permet")));
        QVERIFY(t->text.contains(QStringLiteral("TRAFIMIG")));
        QCOMPARE(t->icon, MsgIcon::Error);
        // Cancelling the dialog only beeps.
        m_ui->clear();
        // No file answer is queued after clear, so the file dialog cancels and the only effect is
        // a warning beep.
        OpenFileClick(*m_shell);
        QCOMPARE(m_ui->beeps, QList<Interaction::Beep>{Interaction::Beep::Warning});
    }

    void openOffersTheLastLogbook()
    {
        {
            // The block ends the Settings object before OpenPreviousFile reads OldPath, which here
            // stands for the logbook of the previous run.
            Settings s;
            s.writeString("Divers", "OldPath", path("B.tfb"));
        }
        m_ui->answer(QMessageBox::Yes);
        OpenPreviousFile(*m_shell);
        QVERIFY(m_ui->wasShown(QStringLiteral("Ouvrir le dernier carnet de trafic ?\r\n") + path("B.tfb")));
        // Yes opens B, and the grid child window is opened with it, as its bit in OpenWindows
        // shows.
        QVERIFY(table().Active());
        QCOMPARE(State().CurrentName, QStringLiteral("B.tfb"));
        QVERIFY(State().OpenWindows & quint16(ChildWindow::Grid));
        QVERIFY(m_shell->fileOpen);
    }

    void saveAsLeavesCurrentPath()
    {
        open(path("A.tfb"));
        modify();
        m_ui->answerFile(path("Copy.tfb"));
        // Save as writes the copy but leaves the open logbook at its own path and still modified.
        // Closing with No then records only A, not the copy, in OldPath and in the recent list.
        SaveFileAsClick(*m_shell);
        QVERIFY(QFile::exists(path("Copy.tfb")));
        QCOMPARE(State().CurrentPath, path("A.tfb"));
        QVERIFY(m_dm->LogbookModified());
        m_ui->answer(QMessageBox::No);
        QVERIFY(CloseTheFile(*m_shell));
        QCOMPARE(readSetting("OldPath"), path("A.tfb"));
        QCOMPARE(m_shell->recentPaths(), QStringList{path("A.tfb")});
    }

    // With the default folder both copies are one file in the lasting
    // per-user folder, never the temporary folder; named after the logbook and
    // its folder; each save keeps the earlier copies, up to five.
    void saveWritesBothBackupsToOneFileWithTheDefaultFolder()
    {
        open(path("A.tfb"));
        modify();
        QVERIFY(EnregistreCeFichier(*m_shell));
        // DIR is left at its default, so backups go to defaultBackupDir, which lies under the data
        // folder that init set through XDG_DATA_HOME.
        const QString dir = defaultBackupDir();
        QVERIFY(dir.startsWith(path("data")));
        // Generation 1 is the newest copy; its file name starts with the logbook's base name and a
        // dash.
        const QString copy = backupGenerationPath(dir, path("A.tfb"), 1);
        QVERIFY(QFileInfo(copy).fileName().startsWith("A-"));
        QVERIFY(QFile::exists(copy));
        QCOMPARE(bytes(copy), bytes(path("A.tfb")));
        // Exactly one file in the backup folder after the first save: both backups land in this
        // one folder and share one file, and the tmp folder stays empty.
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{QFileInfo(copy).fileName()});
        QVERIFY(QDir(path("tmp")).entryList(QDir::Files).isEmpty());
        QVERIFY(!m_dm->LogbookModified());
        QVERIFY(!m_shell->action("ActionSave")->isEnabled());
        QVERIFY(m_ui->wasShown(QStringLiteral("Sauvegarde automatique du fichier")) == false); // a window, not a message
        // SaveTime is stored as a 16-character string, which parseSaveTime reads back in the
        // auto-save test.
        QCOMPARE(readSetting("SaveTime").size(), 16);

        // Seven saves: five generations, the newest first.
        QList<QByteArray> saved{bytes(path("A.tfb"))};
        // Six more saves after the first make seven. saved is prepended after each one, so
        // saved[0] is the latest. Only kBackupGenerations files remain, and generation g holds
        // saved[g - 1]: generation 1 is the last save, generation 2 the one before it, and so on.
        for (int i = 0; i < 6; ++i) {
            modify(QStringLiteral("change %1").arg(i));
            QVERIFY(EnregistreCeFichier(*m_shell));
            saved.prepend(bytes(path("A.tfb")));
        }
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), kBackupGenerations);
        for (int g = 1; g <= kBackupGenerations; ++g)
            QCOMPARE(bytes(backupGenerationPath(dir, path("A.tfb"), g)), saved[g - 1]);

        // A logbook of the same name in another folder keeps its own copies.
        QDir().mkpath(path("other"));
        // Same file name in another folder: the backup name also depends on the folder, so its
        // generation 1 is another path, and A's copy still holds A's last save.
        QVERIFY(QFile::copy(path("B.tfb"), path("other/A.tfb")));
        open(path("other/A.tfb"));
        modify();
        QVERIFY(EnregistreCeFichier(*m_shell));
        QVERIFY(backupGenerationPath(dir, path("other/A.tfb"), 1) != copy);
        QCOMPARE(bytes(backupGenerationPath(dir, path("other/A.tfb"), 1)), bytes(path("other/A.tfb")));
        QCOMPARE(bytes(copy), saved[0]);
    }

    void missingBackupFolderIsMade()
    {
        // A nested folder that does not exist yet: the save creates it, and the default folder
        // gets a copy as well.
        DefaultData().DIR = path("copies/deep");
        open(path("A.tfb"));
        QVERIFY(EnregistreCeFichier(*m_shell));
        QVERIFY(QFile::exists(backupGenerationPath(path("copies/deep"), path("A.tfb"), 1)));
        QVERIFY(QFile::exists(backupGenerationPath(defaultBackupDir(), path("A.tfb"), 1)));

        // A folder that cannot be made is reported and the logbook stays modified.
        QFile block(path("blocker"));
        // A plain file named blocker makes blocker/sub impossible to create. The save fails, the
        // message names the backup folder, and the logbook stays modified.
        QVERIFY(block.open(QIODevice::WriteOnly));
        block.close();
        DefaultData().DIR = path("blocker/sub");
        modify();
        QVERIFY(!EnregistreCeFichier(*m_shell));
        QVERIFY(m_ui->last()->text.startsWith(QStringLiteral("Le dossier de sauvegarde [")));
        QVERIFY(m_dm->LogbookModified());
    }

    void secSaveOnlyHonouredByTheCloseSequence()
    {
        DefaultData().DIR = path("copies");
        // With SSV off, the save made by the close sequence (Yes to the question) writes the
        // logbook but no backup in either folder. Reopening shows the edit was written, and an
        // explicit save afterwards does back up to DIR.
        DefaultData().SSV = false;
        open(path("A.tfb"));
        modify();
        m_ui->answer(QMessageBox::Yes);
        QVERIFY(CloseTheFile(*m_shell));
        QVERIFY(m_ui->wasShown(QStringLiteral("Le fichier A.tfb a été modifié.\r\nFaut-il sauvegarder les changements ?")));
        QVERIFY(!QFile::exists(backupGenerationPath(path("copies"), path("A.tfb"), 1)));
        QVERIFY(!QDir(defaultBackupDir()).exists());

        open(path("A.tfb"));
        QCOMPARE(table().Record(table().RowAt(0)).AsString(QsoField::Manager), QStringLiteral("changed"));
        QVERIFY(EnregistreCeFichier(*m_shell));
        QVERIFY(QFile::exists(backupGenerationPath(path("copies"), path("A.tfb"), 1)));
    }

    // "Annuler" on the question about unsaved changes keeps the logbook open,
    // modified and unwritten; whatever asked for the close stops.
    void cancelOnUnsavedChangesKeepsEverything()
    {
        open(path("A.tfb"));
        const QByteArray before = bytes(path("A.tfb"));
        modify();
        // Cancel makes CloseTheFile return false; the table, the modified flag, the current path
        // and the file's bytes all stay as they were.
        m_ui->answer(QMessageBox::Cancel);
        QVERIFY(!CloseTheFile(*m_shell));
        QCOMPARE(m_ui->last()->text, QStringLiteral("Le fichier A.tfb a été modifié.\r\nFaut-il sauvegarder les changements ?"));
        QVERIFY(table().Active());
        QVERIFY(m_dm->LogbookModified());
        QCOMPARE(State().CurrentPath, path("A.tfb"));
        QCOMPARE(bytes(path("A.tfb")), before);
        // No: closed without writing.
        m_ui->answer(QMessageBox::No);
        QVERIFY(CloseTheFile(*m_shell));
        QVERIFY(!table().Active());
        QCOMPARE(bytes(path("A.tfb")), before);
    }

    void saveAsStartsBesideTheLogbook()
    {
        QDir(m_dir->path()).mkpath("logs");
        writeLogbook(path("logs/C.tfb"), {{"F6XYZ"}});
        open(path("logs/C.tfb"));
        // The scripted dialog has no file answer queued, so it cancels; the test only checks which
        // folder the save dialog was given.
        SaveFileAsClick(*m_shell); // the scripted file dialog cancels
        QCOMPARE(m_ui->last()->kind, QStringLiteral("save"));
        QCOMPARE(QDir(m_ui->fileDirs.last()).absolutePath(), QDir(path("logs")).absolutePath());
    }

    void emptyLogbookGetsNoBackup()
    {
        writeLogbook(path("Empty.tfb"), {});
        open(path("Empty.tfb"));
        // The save of a logbook without records still succeeds, but it warns that an empty file is
        // abnormal and makes no backup.
        QVERIFY(EnregistreCeFichier(*m_shell));
        QVERIFY(m_ui->last()->text.startsWith(QStringLiteral("Ce fichier ne comporte aucun enregistrement.  C'est anormal !\r\n")));
        QVERIFY(!QFile::exists(backupGenerationPath(defaultBackupDir(), path("Empty.tfb"), 1)));
    }

    void autoSaveOnlyWhenModifiedAndPastTheInterval()
    {
        // AUT turns auto-save on and SPA gives the interval used by AutoSaveDue; both are reset by
        // the next init.
        DefaultData().AUT = true;
        DefaultData().SPA = 10;
        open(path("A.tfb"));
        const QByteArray before = bytes(path("A.tfb"));
        {
            Settings s;
            // SaveTime is set to "0" first, so the recent stamp read after modify shows that it
            // was written again after this line.
            s.writeString("Divers", "SaveTime", "0");
        }
        // Nothing changed since the last save: nothing happens.
        QVERIFY(!AutoSaveDue(QDateTime::currentDateTime()));
        modify();
        const QDateTime first = parseSaveTime(readSetting("SaveTime"));
        QVERIFY(first.secsTo(QDateTime::currentDateTime()) < 120);
        // With SPA at 10, 659 seconds after the stamp is not due and 660 seconds is.
        QVERIFY(!AutoSaveDue(first.addSecs(10 * 60 + 59)));
        QVERIFY(!m_dm->LogbookModified() == false);
        QVERIFY(AutoSaveDue(first.addSecs(11 * 60)));
        // What the main window's clock runs when the save is due.
        m_shell->runCommand(QStringLiteral("EnregistreCeFichier"));
        QVERIFY(!m_dm->LogbookModified());
        QVERIFY(bytes(path("A.tfb")) != before);
        DefaultData().AUT = false;
        modify();
        // With AUT off, nothing is due even an hour later with unsaved changes.
        QVERIFY(!AutoSaveDue(first.addSecs(3600)));
    }

    void newLogbookClosedWithoutQsosWritesNoFile()
    {
        m_ui->answerFile(path("New.tfb"));
        m_ui->answer(QMessageBox::Yes);
        // The file answer names the new logbook and Yes to the question queues SaisiClick on the
        // shell. Closing it without QSOs then shows nothing, writes no file and leaves the recent
        // list and OldPath empty.
        NewFileClick(*m_shell);
        QVERIFY(m_ui->wasShown(QStringLiteral("Commencer la saisie avec ce carnet de trafic ?")));
        QVERIFY(table().Active());
        QCOMPARE(State().CurrentPath, path("New.tfb"));
        QVERIFY(m_shell->commands.contains(QStringLiteral("SaisiClick")));
        m_ui->clear();
        QVERIFY(CloseTheFile(*m_shell));
        QVERIFY(m_ui->shown.isEmpty());
        QVERIFY(!QFile::exists(path("New.tfb")));
        // No file, nothing to reopen: neither the recent list nor the last logbook names it.
        QVERIFY(m_shell->recentPaths().isEmpty());
        QCOMPARE(readSetting("OldPath"), QStringLiteral("nil"));
    }

    // A full disk under a small logbook: the old file stays whole, the
    // operator is told and the logbook stays marked modified.
    void saveOnAFullDiskKeepsTheOldFile()
    {
        open(path("A.tfb"));
        modify();
        const QByteArray old = bytes(path("A.tfb"));
        {
            // The limit is half the current file size, so the new file cannot be written in full.
            // A.tfb still holds its old bytes afterwards, and the retry after the block succeeds.
            test::FileSizeLimit full{rlim_t(old.size() / 2)};
            QVERIFY(full.active());
            QVERIFY(!EnregistreCeFichier(*m_shell));
        }
        QCOMPARE(m_ui->last()->title, QStringLiteral("Attention !"));
        QVERIFY(m_ui->last()->text.startsWith(QStringLiteral("Impossible d'écrire le fichier ")));
        QVERIFY(m_dm->LogbookModified());
        QCOMPARE(bytes(path("A.tfb")), old);
        QVERIFY(EnregistreCeFichier(*m_shell));
        QVERIFY(!m_dm->LogbookModified());
    }

    // A file too big for the memory left: a message, and the logbook that
    // was open stays open, modified, under its own name.
    void loadOutOfMemoryKeepsTheOpenLogbook()
    {
        open(path("A.tfb"));
        modify();
        {
            QFile f(path("Huge.tfb"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("TPF0");
            // A four-byte header followed by 96 blocks of 1 MiB, about 96 MiB, loaded under a 32
            // MiB address-space limit; the test is skipped where no limit can be set.
            const QByteArray block(1 << 20, '\0');
            for (int i = 0; i < 96; ++i)
                f.write(block);
        }
        bool loaded = true;
        {
            test::MemoryLimit memory(32 * 1024 * 1024);
            if (!memory.active())
                QSKIP("no address-space limit in this build");
            loaded = LoadLogbook(*m_shell, path("Huge.tfb"));
        }
        QFile::remove(path("Huge.tfb"));
        QVERIFY(!loaded);
        QCOMPARE(m_ui->last()->title, QStringLiteral("Attention !"));
        QCOMPARE(m_ui->last()->text, QStringLiteral("Mémoire insuffisante pour ouvrir le fichier ")
                                         + path("Huge.tfb") + QStringLiteral(".\r\nLe fichier n'a pas été ouvert."));
        // After the failed load, A is still open with its three records, still modified and still
        // current.
        QVERIFY(table().Active());
        QCOMPARE(table().RecordCount(), 3);
        QVERIFY(m_dm->LogbookModified());
        QCOMPARE(State().CurrentPath, path("A.tfb"));
    }

    void writeFailureKeepsEverything()
    {
        QDir(m_dir->path()).mkpath("logs");
        writeLogbook(path("logs/C.tfb"), {{"F6XYZ"}});
        open(path("logs/C.tfb"));
        modify();
        // The folder goes away under the program: the save cannot be written.
        QVERIFY(QDir(m_dir->path()).rename("logs", "moved"));
        const QByteArray old = bytes(path("moved/C.tfb"));
        QVERIFY(!EnregistreCeFichier(*m_shell));
        QCOMPARE(m_ui->last()->title, QStringLiteral("Attention !"));
        QVERIFY(m_dm->LogbookModified());
        m_ui->answer(QMessageBox::Yes);
        // Yes to saving on close tries the same write, fails, and makes the close return false, so
        // the logbook stays open and modified.
        QVERIFY(!CloseTheFile(*m_shell));
        QVERIFY(table().Active());
        QVERIFY(m_dm->LogbookModified());
        QCOMPARE(State().CurrentPath, path("logs/C.tfb"));
        QCOMPARE(bytes(path("moved/C.tfb")), old);
        // In the recent files since it was opened; the failure changes nothing there.
        QCOMPARE(m_shell->recentPaths(), QStringList{path("logs/C.tfb")});
    }

    void mergeIntoItselfDoublesWithNewNumbers()
    {
        writeLogbook(path("M.tfb"), {{"F5ABC", "01/02/2024", "10:00", "20m", "CW", "Jean", true, true, true, true, true, true, 227},
                                     {"FØXYZ", "", "", "40m", "SSB", "", false, false, false, false, false, false, 1}});
        open(path("M.tfb"));
        // Every QSO is already there: skipped, nothing is added.
        m_ui->answerFile(path("M.tfb"));
        m_ui->answer(QMessageBox::Yes);
        // Merging a logbook into itself: every QSO matches one already there, so skipping adds
        // none, and the task's instruction counts two.
        m_ui->answerTask(kSkipDuplicatesId);
        FusionMenuClick(*m_shell);
        QCOMPARE(m_ui->tasks.last().instruction, QStringLiteral("2 QSO sont déjà dans le carnet"));
        QCOMPARE(m_ui->last()->text, QStringLiteral("Le fusionnement est terminé. 0 enregistrement a été ajouté\r\n"
                                                    "2 QSO déjà dans le carnet ont été ignorés."));
        QCOMPARE(table().RecordCount(), 2);
        // Cancelled: nothing either, and no closing message.
        m_ui->answerFile(path("M.tfb"));
        m_ui->answer(QMessageBox::Yes);
        // Cancel on the duplicates task adds nothing and shows no closing message; shown is
        // cleared first so wasShown cannot see the earlier one.
        m_ui->answerTask(QMessageBox::Cancel);
        m_ui->shown.clear();
        FusionMenuClick(*m_shell);
        QCOMPARE(table().RecordCount(), 2);
        QVERIFY(!m_ui->wasShown(QStringLiteral("Le fusionnement est terminé. 0 enregistrement a été ajouté")));
        // Kept: every QSO twice.
        m_ui->answerFile(path("M.tfb"));
        m_ui->answer(QMessageBox::Yes);
        // Keeping duplicates doubles both QSOs; in number order the copies get numbers 2 and 3
        // after 0 and 1.
        m_ui->answerTask(kKeepDuplicatesId);
        FusionMenuClick(*m_shell);
        QVERIFY(m_ui->wasShown(QStringLiteral("Les QSO du fichier : \"M.tfb\"\r\nvont être ajoutés à votre fichier principal. \r\nSouhaitez-vous continuer ?")));
        QCOMPARE(m_ui->last()->text, QStringLiteral("Le fusionnement est terminé. 2 enregistrements ont été ajoutés"));
        QCOMPARE(table().RecordCount(), 4);
        QVERIFY(m_dm->LogbookModified());
        table().SetIndexName(kByNumero);
        QCOMPARE(numbers(table()), (QList<qint64>{0, 1, 2, 3}));
        QCOMPARE(calls(table()), (QStringList{"F5ABC", "FØXYZ", "F5ABC", "FØXYZ"}));
        const RecordRef copy = table().Record(table().RowAt(2));
        // The copy keeps the QSL, eQSL, ADIF code, manager and time, but comes in with the
        // printed, marked and DXCC flags cleared.
        QVERIFY(copy.AsBoolean(QsoField::Qsl_Rec));
        QVERIFY(copy.AsBoolean(QsoField::Qsl_Env));
        QVERIFY(copy.AsBoolean(QsoField::eQSL));
        QVERIFY(!copy.AsBoolean(QsoField::IsPrinted));
        QVERIFY(!copy.AsBoolean(QsoField::IsMarked));
        QVERIFY(!copy.AsBoolean(QsoField::IsDxcc));
        QCOMPARE(copy.AsInteger(QsoField::AdifCode), 227);
        QCOMPARE(copy.AsString(QsoField::Manager), QStringLiteral("Jean"));
        QCOMPARE(copy.AsString(QsoField::Heure), QStringLiteral("10:00"));
        // The QSO written without a date and time keeps both fields null in its copy.
        const RecordRef nulls = table().Record(table().RowAt(3));
        QVERIFY(nulls.IsNull(QsoField::Date));
        QVERIFY(nulls.IsNull(QsoField::Heure));
        QCOMPARE(m_shell->statusText(2), QStringLiteral("4 Contacts"));
    }

    void mergeOfAnEmptyLogbookAddsNothing()
    {
        writeLogbook(path("Empty.tfb"), {});
        open(path("A.tfb"));
        m_ui->answerFile(path("Empty.tfb"));
        m_ui->answer(QMessageBox::Yes);
        FusionMenuClick(*m_shell);
        // An empty logbook merges with a closing message counting zero records.
        QCOMPARE(m_ui->last()->text, QStringLiteral("Le fusionnement est terminé. 0 enregistrement a été ajouté"));
        QCOMPARE(table().RecordCount(), 3);
        // A logbook of an older release (no ADIF code field): nothing of it is added.
        {
            QList<FieldDef> defs = logbookFieldDefs();
            // Dropping the last field definition and the last value writes a logbook in the older
            // layout without the ADIF code; merging it gives a warning and adds nothing.
            defs.removeLast();
            TraficTable old;
            old.SetFieldDefs(defs);
            old.Open();
            QVariantList v = values(Qso{"K1ABC"});
            v.removeLast();
            old.AppendRecord(v);
            old.SaveToFile(path("Old.tfb"));
        }
        m_ui->answerFile(path("Old.tfb"));
        m_ui->answer(QMessageBox::Yes);
        FusionMenuClick(*m_shell);
        QCOMPARE(m_ui->last()->title, QStringLiteral("Attention !"));
        QCOMPARE(table().RecordCount(), 3);
        QVERIFY(!calls(table()).contains(QStringLiteral("K1ABC")));
        // Declined: nothing is added.
        m_ui->answerFile(path("B.tfb"));
        // No to the confirmation stops the merge before anything is added.
        m_ui->answer(QMessageBox::No);
        FusionMenuClick(*m_shell);
        QCOMPARE(table().RecordCount(), 3);
    }

    // A 9.7 logbook merged into a 9.6a one: asked first; the frequency goes
    // only when the operator says so, stays when the logbook is converted.
    void mergeOfA97LogbookAsksBeforeDropping()
    {
        {
            TraficTable src;
            src.CreateLogbook(true, LogbookLayout::V97);
            QVariantList v = values(Qso{"K1ABC"});
            // Pads the values with nulls up to Count97 so that the Frequence slot exists before it
            // is set.
            while (v.size() < QsoField::Count97)
                v.append(QVariant());
            v[QsoField::Frequence] = 14.074;
            src.AppendRecord(v);
            src.SaveToFile(path("New.tfb"));
        }
        open(path("A.tfb"));
        m_ui->answerFile(path("New.tfb"));
        m_ui->answer(QMessageBox::Yes);
        // With this answer the merge adds nothing, and the task's content names the Frequence
        // field.
        m_ui->answerTask(102);
        FusionMenuClick(*m_shell);
        QCOMPARE(table().RecordCount(), 3);
        QVERIFY(m_ui->tasks.last().content.contains(QStringLiteral("Frequence")));

        m_ui->answerFile(path("New.tfb"));
        m_ui->answer(QMessageBox::Yes);
        // With this answer the QSO is added and the logbook keeps its layout without the extended
        // fields.
        m_ui->answerTask(101);
        FusionMenuClick(*m_shell);
        QCOMPARE(table().RecordCount(), 4);
        QVERIFY(!hasExtendedFields(table().Data()));

        // The upgrade asker accepts the conversion; it is reset to empty just after, because the
        // data module keeps it for later merges.
        TDM::setUpgradeAsker([] { return true; });
        m_ui->answerFile(path("New.tfb"));
        m_ui->answer(QMessageBox::Yes);
        m_ui->answerTask(100);
        // A second task answer is needed here: K1ABC is already in the logbook from the previous
        // merge.
        m_ui->answerTask(kKeepDuplicatesId); // K1ABC came in the merge before
        FusionMenuClick(*m_shell);
        TDM::setUpgradeAsker({});
        QCOMPARE(table().RecordCount(), 5);
        QVERIFY(hasExtendedFields(table().Data()));
        table().SetIndexName(kByNumero);
        table().Last();
        // The last record in number order is the K1ABC just merged, with its frequency kept by the
        // conversion.
        QCOMPARE(double(table().Current().AsFloat(QsoField::Frequence)), 14.074);
    }

    void sortByCallsignThenRenumber()
    {
        open(path("A.tfb"));
        auto *grid = qobject_cast<TGridForm *>(m_shell->childWindow(ChildWindow::Grid));
        QVERIFY(grid);
        // A click on the title of column 1 sorts by callsign and leaves a pending sort. Yes when
        // the browser closes renumbers 1 to 3 in that order and writes the file, as reading it
        // back shows.
        grid->TitleClick(1);
        QCOMPARE(PendingSort(), 1);
        // Closing the grid leaves the sort pending; the browser's close code runs it.
        m_ui->answer(QMessageBox::Yes);
        SendToMain(MainCode::CloseBrowser);
        QVERIFY(m_ui->wasShown(QStringLiteral("Vous avez reclassé ce fichier selon l'indicatif.\r\nSouhaitez-vous sauvegarder ce fichier selon ce classement ?")));
        QCOMPARE(m_ui->last()->text, QStringLiteral("Reclassement effectué avec succès."));
        QCOMPARE(PendingSort(), 0);
        QCOMPARE(calls(table()), (QStringList{"dl1xy", "EA8AA", "F5ABC"}));
        QCOMPARE(numbers(table()), (QList<qint64>{1, 2, 3}));
        QVERIFY(m_dm->LogbookModified());

        TraficTable reread;
        reread.LoadFromFile(path("A.tfb"));
        QCOMPARE(calls(reread), (QStringList{"dl1xy", "EA8AA", "F5ABC"}));
        QCOMPARE(numbers(reread), (QList<qint64>{1, 2, 3}));
    }

    void sortDeclinedOrCancelled()
    {
        open(path("A.tfb"));
        const QByteArray before = bytes(path("A.tfb"));
        auto *grid = qobject_cast<TGridForm *>(m_shell->childWindow(ChildWindow::Grid));
        // No to the question gives up the sort: numbers stay 0 to 2, the file is unchanged and
        // nothing is pending.
        grid->TitleClick(2);
        m_ui->answer(QMessageBox::No);
        SendToMain(MainCode::CloseBrowser);
        QCOMPARE(m_ui->last()->text, QStringLiteral("Reclassement abandonné"));
        QCOMPARE(numbers(table()), (QList<qint64>{0, 1, 2}));
        QCOMPARE(bytes(path("A.tfb")), before);
        QCOMPARE(PendingSort(), 0);

        // Back to number order before the browser closes: nothing is asked.
        grid->TitleClick(4);
        QCOMPARE(PendingSort(), 3);
        // The title of column 0 puts the pending sort back to 0, so closing the browser asks
        // nothing.
        grid->TitleClick(0);
        QCOMPARE(PendingSort(), 0);
        m_ui->clear();
        SendToMain(MainCode::CloseBrowser);
        QVERIFY(m_ui->shown.isEmpty());
    }

    // Callsign order refused: the logbook goes back to number order, and a
    // later save writes it in that order, not the refused one.
    void refusedSortIsNotSaved()
    {
        open(path("A.tfb"));
        auto *grid = qobject_cast<TGridForm *>(m_shell->childWindow(ChildWindow::Grid));
        grid->TitleClick(1);
        QCOMPARE(calls(table()), (QStringList{"dl1xy", "EA8AA", "F5ABC"}));
        m_ui->answer(QMessageBox::No);
        SendToMain(MainCode::CloseBrowser);
        QCOMPARE(m_ui->last()->text, QStringLiteral("Reclassement abandonné"));
        // After the refusal the table is back in number order, and SaveToFile writes that order
        // with the numbers 0 to 2.
        QCOMPARE(calls(table()), (QStringList{"F5ABC", "dl1xy", "EA8AA"}));
        table().SaveToFile(path("C.tfb"));
        TraficTable reread;
        reread.LoadFromFile(path("C.tfb"));
        QCOMPARE(calls(reread), (QStringList{"F5ABC", "dl1xy", "EA8AA"}));
        QCOMPARE(numbers(reread), (QList<qint64>{0, 1, 2}));
    }

    void renumberSurvivesTwinRecords()
    {
        // Same callsign, date, band and mode: only the numbers tell them apart.
        writeLogbook(path("T.tfb"), {{"ZZ1A"}, {"AA1A"}, {"ZZ1A"}});
        open(path("T.tfb"));
        table().SortOn(u"Indicatif;Date;Heure", true);
        // Put the twins in the order 2, 0 so that renumbering swaps their numbers.
        table().SetIndexName(kByNumero);
        table().SortOn(u"Indicatif", true);
        // The order of the twins is not fixed, so the test sorts the numbers and checks only that
        // 1, 2 and 3 each appear once.
        renumberLogbook(table());
        QCOMPARE(numbers(table()).size(), 3);
        QList<qint64> sorted = numbers(table());
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, (QList<qint64>{1, 2, 3}));
    }
};

// QTEST_MAIN rather than the GUI-less form, as the shell's menus, actions and grid window need a
// GUI application object.
QTEST_MAIN(TestFileLife)
#include "test_filelife.moc"
