/*
 * Qt Test cases for the application's small windows: the tip of the day, the splash and author
 * windows, the map resource bundle, the help collection, the add-program form and the main
 * window's user-program menu. Settings live in a temporary folder set once. Each test starts
 * through startAppTest, which hands back the scripted interaction whose last message is checked.
 * Tests that build a main window first create a program folder with makeProgramDir and unload the
 * map library afterwards. Cleanup unloads it again, empties the DXCC list and removes the
 * interaction. Program entries written under "Divers" are removed by the test that wrote them.
 */
#include "common/apptestutil.h"

#include "app/authorform.h"
#include "app/helpform.h"
#include "app/mainform.h"
#include "ui/maplib.h"
#include "app/programforms.h"
#include "app/splashform.h"
#include "app/tipform.h"
#include "dxcc/dxcclist.h"
#include "ui/defaults.h"
#include "ui/shellstate.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>
#include <QListView>
#include <QTreeView>
#include <QtTest>

using namespace trafi;
using namespace trafi::testing;

class TestSmallForms : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    // The scripted interaction from startAppTest, replaced before each test; it records the
    // messages the forms show.
    ScriptedInteraction *ui = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        Settings::useFolder(m_tmp.filePath("settings"));
    }
    void init()
    {
        ui = startAppTest();
    }
    void cleanup()
    {
        UnloadMapLibrary();
        dxccList().clear();
        SetUI(nullptr);
    }

    // With no last tip saved, day d shows tip d - 1. Next and Prev wrap over the 31 tips. On the
    // 31st, for example: first 30, Next gives 0, and two Prev clicks go 0 then 29.
    void tipsFollowTheDay_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("previous");
        QTest::newRow("1st") << 1 << 0 << 1 << 30;
        QTest::newRow("15th") << 15 << 14 << 15 << 13;
        QTest::newRow("31st") << 31 << 30 << 0 << 29;
    }
    // Tracing the 1st: tip 0, Next gives 1, then Prev twice gives 0 and wraps to 30.
    void tipsFollowTheDay()
    {
        QFETCH(int, day);
        QFETCH(int, first);
        QFETCH(int, next);
        QFETCH(int, previous);
        QCOMPARE(TipTexts().size(), 31);
        Settings().remove("Divers", "LastTip");  // never shown: the day's tip
        TTipForm f(nullptr, QDate(2026, 1, day));
        QCOMPARE(f.currentTip(), first);
        QCOMPARE(f.findChild<QLabel *>("TipLabel")->text(), TipTexts().at(first));
        f.findChild<QPushButton *>("NextBtn")->click();
        QCOMPARE(f.currentTip(), next);
        f.findChild<QPushButton *>("PrevBtn")->click();
        f.findChild<QPushButton *>("PrevBtn")->click();
        QCOMPARE(f.currentTip(), previous);
    }

    // Every opening goes on after the last tip shown, not the day's again.
    void tipsGoOnFromTheLastShown()
    {
        // On 13 December the day's tip is 12, and Next makes 13 the last shown. The next opening
        // starts one after it, at 14. A saved 30 wraps to 0.
        Settings().remove("Divers", "LastTip");
        {
            TTipForm f(nullptr, QDate(2026, 12, 13));
            QCOMPARE(f.currentTip(), 12);
            f.findChild<QPushButton *>("NextBtn")->click();
        }
        TTipForm again(nullptr, QDate(2026, 12, 13));
        QCOMPARE(again.currentTip(), 14);
        Settings().writeInteger("Divers", "LastTip", 30);
        TTipForm wraps(nullptr, QDate(2026, 12, 13));
        QCOMPARE(wraps.currentTip(), 0);
    }

    void tipsWriteConseilsOnlyWhenClicked()
    {
        // Closing without touching the box writes nothing. Only a click writes the setting, here
        // false, which also reaches DefaultData().CNS.
        Settings().remove("Divers", "Conseils");
        {
            TTipForm f;
            QVERIFY(f.findChild<QCheckBox *>("ShowCheck")->isChecked());
            f.findChild<QPushButton *>("CloseBtn")->click();
        }
        QVERIFY(!Settings().contains("Divers", "Conseils"));
        TTipForm f;
        f.findChild<QCheckBox *>("ShowCheck")->click();
        f.findChild<QPushButton *>("CloseBtn")->click();
        QCOMPARE(Settings().readBool("Divers", "Conseils", true), false);
        QCOMPARE(DefaultData().CNS, false);
    }

    void splashAndAuthor()
    {
        QCOMPARE(SplashVersionLine(), QString("Version 9.6a - Build %1").arg(ProgramVersionNumbers()));
        QCOMPARE(ProgramVersionNumbers().count('.'), 3);
        // The second argument makes the about variant, which waits for a click instead of closing
        // on the splash's 2500 ms timer.
        TSplashForm about(nullptr, true);
        QVERIFY(!about.timer()->isActive());
        QCOMPARE(about.findChild<QLabel *>("Image")->toolTip(), QString("Cliquez sur l'image pour fermer..."));
        TSplashForm splash;
        QVERIFY(splash.timer()->isActive());
        QCOMPARE(splash.timer()->interval(), 2500);
        // Thousands are grouped with spaces: 16318432 gives "16 318 432 Ko", while 512 has no
        // separator.
        QCOMPARE(FormatMemoryKo(16318432), QString("16 318 432 Ko"));
        QCOMPARE(FormatMemoryKo(512), QString("512 Ko"));
        QVERIFY(TotalPhysicalMemoryKb() > 1000);
        TAuthorForm author;
        QVERIFY(author.findChild<QLabel *>("MemLabel")->text().endsWith(" Ko"));
    }

    void mapBundle()
    {
        QImage img;
        QVERIFY(!LoadMapJpeg("MAP_DAY", img)); // not loaded yet
        // An empty folder holds no bundle, so loading fails; the program's bin folder holds it.
        QVERIFY(!LoadMapLibrary(m_tmp.path()));
        QVERIFY(LoadMapLibrary(TRAFI_BIN_DIR));
        for (const char *n : {"MAP_DAY", "MAP_NIGHT", "LOC_EUROPE", "AMNORTH", "AMCENT", "AMSOUTH",
                              "EUROPE", "AFRICA", "MIDEAST", "ASIA", "PACIFIC"}) {
            QVERIFY2(LoadMapJpeg(n, img), n);
            QVERIFY(!img.isNull());
        }
        for (const char *n : {"SUN_BMP", "SUN_ALPHA", "USA", "FRANCE"})
            QVERIFY2(LoadMapBitmap(n, img), n);
        QImage day, night;
        QVERIFY(LoadMapJpeg("MAP_DAY", day) && LoadMapJpeg("MAP_NIGHT", night));
        QCOMPARE(day.size(), night.size());
        // Unknown names and names with a path part are refused, and once unloaded nothing can be
        // read.
        QVERIFY(!LoadMapJpeg("MAP_NOON", img));
        QVERIFY(!LoadMapJpeg("../MAP_DAY", img));
        UnloadMapLibrary();
        QVERIFY(!LoadMapJpeg("MAP_DAY", img));
    }

    void helpCollection()
    {
        // The help collection ships next to the binaries.
        const QString qhc = binFile(HelpCollectionFileName());
        QVERIFY(QFile::exists(qhc));
        THelpForm f(qhc);
        QVERIFY(f.isReady());
        f.showStartPage();
        QTRY_VERIFY(f.browser()->toPlainText().contains("Bienvenue dans TRAFILOG"));
        // One click on a contents entry opens it.
        auto *contents = f.findChild<QTreeView *>("HelpContents");
        QVERIFY(contents);
        QTRY_VERIFY(contents->model()->rowCount() > 0);
        contents->expandAll();
        QModelIndex cluster;
        const QModelIndex top = contents->model()->index(0, 0);
        // Finds the "Le cluster DX" entry among the children of the first top-level contents
        // entry, so it can be clicked.
        for (int r = 0; r < contents->model()->rowCount(top); ++r)
            if (contents->model()->index(r, 0, top).data().toString() == "Le cluster DX")
                cluster = contents->model()->index(r, 0, top);
        QVERIFY(cluster.isValid());
        QTest::mouseClick(contents->viewport(), Qt::LeftButton, {}, contents->visualRect(cluster).center());
        QTRY_VERIFY(f.browser()->toPlainText().contains("Cluster.dta"));
        // The search finds the pages holding every word.
        const QStringList found = f.search("flux géomagnétiques");
        QCOMPARE(found, QStringList{"Les codes de la propagation"});
        QVERIFY(f.search("mot-introuvable-xyz").isEmpty());
        // The index narrows to a keyword and opens its page.
        f.findChild<QLineEdit *>("HelpIndexFilter")->setText("Relais.dta");
        auto *index = f.findChild<QListView *>("HelpIndex");
        QTRY_COMPARE(index->model()->rowCount(), 1);
    }

    void addProgramForm()
    {
        const QString dir = m_tmp.filePath("progs");
        QDir().mkpath(dir);
        // Programs are the files that can be run and the desktop entries.
        for (const char *n : {"Decodeur.exe", "abc.exe", "notes.txt", "trafimig", "logger.desktop"}) {
            QFile f(dir + "/" + n);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (!QByteArray(n).contains('.') || QByteArray(n).endsWith(".exe"))
                QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
        }
        TAddPrgForm f;
        f.setFolder(dir);
        auto *ok = f.findChild<QPushButton *>("OkBtn");
        auto *files = f.findChild<QListWidget *>("FileList");
        QStringList listed;
        for (int i = 0; i < files->count(); ++i)
            listed << files->item(i)->text();
        QCOMPARE(listed, (QStringList{"abc.exe", "Decodeur.exe", "logger.desktop", "trafimig"}));
        QVERIFY(!ok->isEnabled());
        // Selecting a file fills the name with the file name less its .exe; a file with no
        // extension keeps its whole name.
        QVERIFY(f.selectFile("trafimig"));
        QCOMPARE(f.programName(), QString("trafimig")); // no extension: the whole name
        QVERIFY(f.selectFile("abc.exe")); // a name of 3 characters leaves OK off
        QCOMPARE(f.programName(), QString("abc"));
        QVERIFY(!ok->isEnabled());
        // OK turns on once the name has more than 3 characters, as "Abcd" has.
        f.findChild<QLineEdit *>("NameEdit")->setText("Abcd");
        QVERIFY(ok->isEnabled());
        QVERIFY(f.selectFile("Decodeur.exe"));
        QCOMPARE(f.programName(), QString("Decodeur"));
        QCOMPARE(f.programPath(), QDir(dir).absoluteFilePath("Decodeur.exe"));
        QVERIFY(f.findChild<QLabel *>("StatusLine")->text().endsWith("Decodeur.exe"));
    }

    void programCaption_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("caption");
        QTest::newRow("exe") << "Decodeur.exe" << "Decodeur";
        QTest::newRow("EXE upper case") << "WSJTX.EXE" << "WSJTX";
        QTest::newRow("no extension") << "trafimig" << "trafimig";
        QTest::newRow("desktop entry") << "fldigi.desktop" << "fldigi";
        QTest::newRow("other extension kept") << "script.sh" << "script.sh";
        QTest::newRow("short exe") << "a.exe" << "a";
    }
    // A trailing .exe in any case and .desktop are removed; any other extension stays. "a.exe"
    // gives "a".
    void programCaption()
    {
        QFETCH(QString, file);
        QFETCH(QString, caption);
        QCOMPARE(ProgramCaptionFor(file), caption);
    }

    void desktopEntryCommand_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("command");
        QTest::newRow("field codes go") << QByteArray("[Desktop Entry]\nName=Log\nExec=fldigi --config %f %U\n")
                                        << "fldigi --config";
        QTest::newRow("other group ignored")
            << QByteArray("[Desktop Action New]\nExec=other\n[Desktop Entry]\nExec=\"/opt/my prog/run\" -x\n")
            << "\"/opt/my prog/run\" -x";
        QTest::newRow("percent kept") << QByteArray("[Desktop Entry]\nExec=calc 50%%\n") << "calc 50%";
        QTest::newRow("no Exec") << QByteArray("[Desktop Entry]\nName=Rien\n") << "";
    }
    // Only the Exec line of the [Desktop Entry] group counts. Field codes such as %f and %U are
    // dropped with the space before them, %% becomes %, and quoting stays as written. No Exec
    // gives an empty command.
    void desktopEntryCommand()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, command);
        QCOMPARE(DesktopEntryCommand(entry), command);
    }

    // A program that starts runs; one that cannot start says so.
    void startingUserPrograms()
    {
        const QString dir = m_tmp.filePath("run");
        QDir().mkpath(dir);
        // A shell script that proves it ran by creating the file "ran"; QTRY waits because the
        // program runs on its own.
        const QString script = dir + "/hello";
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\necho ok > \"" + QFile::encodeName(dir) + "/ran\"\n");
            QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
        }
        QVERIFY(StartUserProgram(script));
        QTRY_VERIFY(QFile::exists(dir + "/ran"));
        {
            QFile f(dir + "/hello.desktop");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Desktop Entry]\nType=Application\nExec=/bin/sh -c \"echo ok > '" + QFile::encodeName(dir)
                    + "/ran2'\"\n");
        }
        // A desktop entry is started through its Exec command.
        QVERIFY(StartUserProgram(dir + "/hello.desktop"));
        QTRY_VERIFY(QFile::exists(dir + "/ran2"));
        // A path that does not exist cannot start, and the call returns false.
        QVERIFY(!StartUserProgram(dir + "/gone"));

        makeProgramDir(m_tmp.filePath("prog3"), true, true);
        Settings s;
        // A menu entry in slot 1 whose program is gone. Triggering it shows the "Attention !"
        // warning with the path in native separators.
        s.writeString("Divers", "ProgramName1", "Disparu");
        s.writeString("Divers", "ProgramPath1", dir + "/gone");
        TMAIN m;
        QVERIFY(m.InitApplication());
        QCOMPARE(m.userPrograms().size(), 1);
        m.userPrograms().first()->trigger();
        QCOMPARE(ui->last()->title, QString("Attention !"));
        QCOMPARE(ui->last()->text, QString("Le programme [" + QDir::toNativeSeparators(dir + "/gone")
                                           + "] ne peut pas être lancé.\r\nVérifiez qu'il existe toujours et "
                                             "qu'il peut être exécuté."));
        s.remove("Divers", "ProgramName1");
        s.remove("Divers", "ProgramPath1");
        UnloadMapLibrary();
    }

    void programMenu()
    {
        makeProgramDir(m_tmp.filePath("prog"), true, true);
        Settings s;
        // Only slot 2 is filled, yet the menu lists one program: entries are read by their
        // numbered keys, not by position.
        s.writeString("Divers", "ProgramName2", "Contest");
        s.writeString("Divers", "ProgramPath2", "/usr/bin/contest");
        {
            TMAIN m;
            QVERIFY(m.InitApplication());
            QCOMPARE(m.userPrograms().size(), 1);
            QCOMPARE(m.userPrograms().first()->text(), QString("Contest"));
            QCOMPARE(m.userPrograms().first()->toolTip(), QString("/usr/bin/contest"));
            UnloadMapLibrary();
        }
        s.remove("Divers", "ProgramName2");
        s.remove("Divers", "ProgramPath2");
        TMAIN m;
        QVERIFY(m.InitApplication());
        QVERIFY(m.userPrograms().isEmpty());
        // With no program, deleting shows the error and leaves the command disabled.
        m.action("ActionDelProg")->trigger();
        QCOMPARE(ui->last()->text, QString("Il n'y a pas de programme à supprimer!"));
        QCOMPARE(ui->last()->title, QString("Erreur"));
        QVERIFY(!m.action("ActionDelProg")->isEnabled());

        // Added to the five fixed items: number 1.
        const QString dir = m_tmp.filePath("progs2");
        QDir().mkpath(dir);
        {
            QFile exe(dir + "/Decodeur.exe");
            QVERIFY(exe.open(QIODevice::WriteOnly));
            QVERIFY(exe.setPermissions(exe.permissions() | QFile::ExeOwner));
        }
        // The add dialog is driven by its own methods: point it at the folder, select the
        // executable, confirm.
        ui->answerDialog([dir](QDialog *d) {
            auto *f = static_cast<TAddPrgForm *>(d);
            f->setFolder(dir);
            f->selectFile("Decodeur.exe");
            f->findChild<QPushButton *>("OkBtn")->click();
            return -1;
        });
        m.action("ActionAddProg")->trigger();
        QCOMPARE(s.readNumbered("Divers", "ProgramName", 1), QString("Decodeur"));
        QCOMPARE(s.readNumbered("Divers", "ProgramPath", 1), QDir(dir).absoluteFilePath("Decodeur.exe"));
        QCOMPARE(m.userPrograms().size(), 1);
        QVERIFY(m.action("ActionDelProg")->isEnabled());

        QString status;
        int left = -1;
        // The delete dialog shows the selected program's name in its status line. Deleting empties
        // the list, and the dialog is then rejected. The removal stands anyway: slot 1's name
        // reads "nil" and its path key is gone.
        ui->answerDialog([&](QDialog *d) {
            auto *list = d->findChild<QListWidget *>("ProgList");
            list->setCurrentRow(0);
            status = d->findChild<QLabel *>("StatusLine")->text();
            d->findChild<QPushButton *>("DeleteBtn")->click();
            left = int(list->count());
            d->reject();
            return -1;
        });
        m.action("ActionDelProg")->trigger();
        QCOMPARE(status, QString("Decodeur"));
        QCOMPARE(left, 0);
        QVERIFY(m.userPrograms().isEmpty());
        QCOMPARE(s.readNumbered("Divers", "ProgramName", 1), QString("nil"));
        QVERIFY(!s.contains("Divers", "ProgramPath1"));
    }
};

QTEST_MAIN(TestSmallForms)
#include "test_smallforms.moc"
