/*
 * Drives the main window TMAIN through its action and menu layout, which actions are enabled with
 * and without an open logbook, and the open-window bit mask. That mask is kept in step with the
 * codes child windows send back through SendToMain. Further tests cover placement stored in
 * Settings, tiling and cascading, and the startup and exit paths. Before each test, init() gets a
 * scripted interaction that records every message and answers dialogs, sets a callsign, clears the
 * shell registry and builds a fresh program directory. cleanup() unloads the map library, empties
 * the DXCC list and closes the logbook. Child windows are FakeChild widgets registered per kind,
 * so only the main window's bookkeeping is exercised.
 */
#include "common/apptestutil.h"

#include "app/mainform.h"
#include "ui/maplib.h"
#include "app/openlogbook.h"
#include "dxcc/dxcclist.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "ui/childwindows.h"
#include "ui/mainmessage.h"
#include "ui/placement.h"
#include "ui/shellstate.h"
#include "ui/shellregistry.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QPushButton>
#include <QRadioButton>
#include <QPrintDialog>
#include <QMdiSubWindow>
#include <memory>
#include <QHash>
#include <QtTest>

using namespace trafi;
using namespace trafi::testing;

namespace {
// Actions that stay enabled whether or not a logbook is open.
const QStringList kAlways{"ActionConfig", "ActionExit", "ActionCfgPrint", "ActionTransfer",
                          "ActionAddProg", "ActionDelProg", "ActionContrees", "ActionHours",
                          "ActionWeb", "ActionCascade", "ActionTuile", "ActionAbout",
                          "ActionAuthor", "ActionUpdates", "ActionLocators", "ActionRelais",
                          "ActionPropag", "ActionConseils", "ActionCluster"};
// Actions that are enabled only while a logbook is open; enablingWithAndWithoutLogbook checks them
// both ways.
const QStringList kFile{"ActionClose", "ActionSaveAs", "ActionSaisie", "ActionModif", "ActionGrid",
                        "ActionCherche", "ActionImporte", "ActionExporte", "ActionMerge",
                        "ActionPrint", "ActionDXCC", "ActionDiplomes", "ActionBilan", "ActionMngr",
                        "ActionEuroLoc", "ActionChart", "ActionPublish"};

// Reference windows: their actions stay enabled while the window is open, and triggering one again
// brings the existing window forward instead of opening a second one.
const QStringList kBringForward{"ActionContrees", "ActionHours", "ActionLocators", "ActionRelais",
                                "ActionPropag"};

// A child window that reports its close code as the real ones do.
class FakeChild : public QWidget {
public:
    // code is the close code sent to the main window. With reports false the window closes
    // silently, so the main window must notice the close by itself.
    FakeChild(int code, bool reports) : m_code(code), m_reports(reports)
    {
        // Deleted on close, so childWindow() stops finding it once it has closed.
        setAttribute(Qt::WA_DeleteOnClose);
    }
    void closeEvent(QCloseEvent *e) override
    {
        // The code is sent before the base handling, while the widget still exists.
        if (m_reports)
            SendToMain(m_code);
        QWidget::closeEvent(e);
    }
    int m_code;
    bool m_reports;
};
} // namespace

class TestMainForm : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    ScriptedInteraction *ui = nullptr;
    int m_dirCount = 0;

    // Each call makes a new numbered directory under the temporary folder, so tests never share
    // program files. bundle and dxcc are turned off one at a time by the startup-failure tests.
    QString freshProgramDir(bool bundle = true, bool dxcc = true)
    {
        const QString dir = m_tmp.filePath(QString("prog%1").arg(++m_dirCount));
        makeProgramDir(dir, bundle, dxcc);
        return dir;
    }

    // Every child window kind gets a FakeChild named Child<closeCode> so tests can find it. The
    // small entry dialog is registered as "SmallSaisie" and reports the Saisie close code.
    void registerFakes(bool reports = true)
    {
        for (const ChildWindowInfo &i : ChildWindows()) {
            ShellRegistry::registerWindow(i.kind, [code = i.closeCode, reports](const WindowRequest &) {
                auto *w = new FakeChild(code, reports);
                w->setObjectName(QString("Child%1").arg(code));
                return w;
            });
        }
        ShellRegistry::registerSmallSaisie([](const WindowRequest &) {
            auto *w = new FakeChild(MainCode::CloseSaisie, true);
            w->setObjectName("SmallSaisie");
            return w;
        });
    }

    // The action name goes into each failure message, so a failing check says which action it was;
    // a missing action fails before its state is read.
    static void checkEnabled(TMAIN &m, const QStringList &names, bool on)
    {
        for (const QString &n : names) {
            QVERIFY2(m.action(n), qPrintable(n));
            QVERIFY2(m.action(n)->isEnabled() == on, qPrintable(n));
        }
    }

private slots:
    void initTestCase()
    {
        // Settings are pointed at the temporary folder before anything reads them, and TdmCreate
        // runs once for the whole run.
        QVERIFY(m_tmp.isValid());
        Settings::useFolder(m_tmp.filePath("settings"));
        TdmCreate();
    }
    void init()
    {
        // The interaction returned here is what every test reads back (last(), shown, tasks) and
        // answers through.
        ui = startAppTest();
        // The window title ends with this callsign (QX0AA); firstStartAsksForTheCallsign clears
        // settings to get the question instead.
        Settings().writeString("Station", "CallSign", "QX0AA");
        // Commands registered by earlier tests capture their local variables by reference, so the
        // registry must be emptied before those captures can be used again.
        ShellRegistry::clear();
        freshProgramDir();
    }
    void cleanup()
    {
        // Each of these is undone so the next test's InitApplication starts from scratch.
        UnloadMapLibrary();
        dxccList().clear();
        TdmCloseLogbook();
        SetUI(nullptr);
    }

    void commandLineLogbookIsOpened()
    {
        const QString path = m_tmp.filePath("Essai.TFB");
        TDM::instance()->NewLogbook();
        // Appends one record of 24 empty values, which is enough for the count of one contact
        // shown below.
        TDM::instance()->Table()->AppendRecord(QVariantList(24));
        TDM::instance()->Table()->SaveToFile(path);
        TdmCloseLogbook();
        // With the file as the only argument, startup opens it after the launch timer fires, hence
        // QTRY_VERIFY below.
        State().Arguments = {path};
        int closes = 0;
        // The close command is replaced by a counter, so closing the grid can be checked without
        // really closing the logbook.
        ShellRegistry::registerCommand("CloseFileClick", [&](IShell &) { ++closes; });
        registerFakes();
        TMAIN m;
        QVERIFY(m.InitApplication());
        QTRY_VERIFY(m.fileOpen());
        // The status bar shows the file name lower-cased, so "Essai.TFB" shows as "essai.tfb". The
        // count uses the singular "Contact" for 1.
        QCOMPARE(m.statusText(1), QString("essai.tfb"));
        QCOMPARE(m.statusText(2), QString("1 Contact"));
        QCOMPARE(State().CurrentPath, QFileInfo(path).absoluteFilePath());
        // A logbook that has just been opened is unchanged, so Save stays off until the table
        // changes.
        QVERIFY(!m.action("ActionSave")->isEnabled());
        TDM::instance()->Table()->AppendRecord(QVariantList(24)); // a change enables saving
        QVERIFY(m.action("ActionSave")->isEnabled());
        // Closing the grid closes the logbook (through the close command).
        m.action("ActionGrid")->trigger();
        // Closing the fake grid sends its close code, which the main window turns into the counted
        // close command.
        m.childWindow(ChildWindow::Grid)->close();
        QCOMPARE(closes, 1);
    }

    void actionsMenusAndToolBar()
    {
        TMAIN m;
        // 45 actions in all; the shortcuts and tooltips below are the ones tests and users depend
        // on.
        QCOMPARE(m.allActions().size(), 45);
        QCOMPARE(m.action("ActionSaisie")->shortcut(), QKeySequence("Ctrl+I"));
        QCOMPARE(m.action("ActionGrid")->shortcut(), QKeySequence("Ctrl+L"));
        QCOMPARE(m.action("ActionHelp")->shortcut(), QKeySequence("F1"));
        QCOMPARE(m.action("ActionExit")->toolTip(), QString("Quitter TRAFILOG v9.6a"));
        QCOMPARE(m.action("ActionMngr")->toolTip(), QString("Gestion des QSL\n(QSL Manager)"));
        QStringList menus;
        for (QAction *a : m.menuBar()->actions())
            menus << a->text();
        QCOMPARE(menus, QStringList({"&Fichier", "&Edition", "&Impression", "&Diplômes", "&Programmes",
                                     "D&ocumentation", "&Connexions", "Fe&nêtres", "&Aide"}));
        QStringList prog;
        for (QAction *a : m.programsMenu()->actions())
            prog << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(prog, QStringList({"&Transférer les données", "-", "&Ajouter un programme",
                                    "&Supprimer un programme", "-"}));
        // With no recent files the menu holds two entries, the last being the item that clears the
        // list.
        QCOMPARE(m.recentFilesMenu()->actions().size(), 2);
        QCOMPARE(m.recentFilesMenu()->actions().last()->text(), QString("&Vider la liste"));
        auto *tb = m.findChild<QToolBar *>("ToolBar");
        QVERIFY(tb);
        int buttons = 0;
        for (QAction *a : tb->actions())
            if (!a->isSeparator()) {
                ++buttons;
                QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
            }
        // 30 toolbar buttons once separators are left out, and every one must carry an icon.
        QCOMPARE(buttons, 30);
        // Before InitApplication, and with no logbook, both status fields read "Néant".
        QCOMPARE(m.statusText(1), QString("Néant"));
        QCOMPARE(m.statusText(2), QString("Néant"));
    }

    void enablingWithAndWithoutLogbook()
    {
        TMAIN m;
        QVERIFY(m.InitApplication());
        checkEnabled(m, kAlways, true);
        checkEnabled(m, kFile, false);
        checkEnabled(m, {"ActionNew", "ActionOpen", "ActionOpenShared"}, true);
        checkEnabled(m, {"ActionSave", "ActionEmptyMRU", "ActionFastSearch", "ActionLocalCopy"}, false);
        QCOMPARE(m.windowTitle(), QString("TRAFILOG v9.6a - QX0AA"));

        // FichierOuvert(true) takes the name shown in the status bar from State().CurrentName, so
        // it is set first.
        State().CurrentName = "Mon Carnet.TFB";
        m.FichierOuvert(true);
        checkEnabled(m, kAlways, true);
        checkEnabled(m, kFile, true);
        // While a logbook is open, New, Open, OpenShared and LocalCopy are off. Save waits for a
        // change and FastSearch waits for the grid.
        checkEnabled(m, {"ActionNew", "ActionOpen", "ActionSave", "ActionFastSearch", "ActionOpenShared",
                         "ActionLocalCopy"},
                     false);
        QCOMPARE(m.statusText(1), QString("mon carnet.tfb"));
        QCOMPARE(m.statusText(2), QString("0 Contact"));

        // A RecordCount code updates the count, in the plural for 12, and also counts as a change,
        // so Save and SaveAs come on.
        SendToMain(MainCode::RecordCount, 12);
        QCOMPARE(m.statusText(2), QString("12 Contacts"));
        checkEnabled(m, {"ActionSave", "ActionSaveAs"}, true);

        // Closing the logbook clears CurrentName and empties the file-name field.
        m.FichierOuvert(false);
        checkEnabled(m, kFile, false);
        QVERIFY(State().CurrentName.isEmpty());
        QCOMPARE(m.statusText(1), QString());
    }

    // Help is enabled only when the help collection file exists in the program directory. The
    // first TMAIN is scoped so it is gone, and the map library unloaded, before the file is made
    // and a second one starts.
    void helpEnabledOnlyWithCollection()
    {
        {
            TMAIN m;
            QVERIFY(m.InitApplication());
            QVERIFY(!m.action("ActionHelp")->isEnabled());
        }
        UnloadMapLibrary();
        QFile f(State().ProgramDir + "TRAFILOG.qhc");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        TMAIN m;
        QVERIFY(m.InitApplication());
        QVERIFY(m.action("ActionHelp")->isEnabled());
    }

    // Saisie first opens a chooser dialog. Left unanswered, nothing opens and the action stays on.
    void chooserWithoutAccordOpensNothing()
    {
        registerFakes();
        TMAIN m;
        QVERIFY(m.InitApplication());
        m.FichierOuvert(true);
        m.action("ActionSaisie")->trigger();
        QCOMPARE(ui->last()->kind, QString("dialog"));
        QCOMPARE(ui->last()->title, QString(" Choisir le dialogue de saisie..."));
        QCOMPARE(m.openWindows(), quint16(0));
        QVERIFY(m.action("ActionSaisie")->isEnabled());

        ui->answerDialog([](QDialog *d) {
            // The answer picks the small dialog and confirms, so the next trigger opens the
            // SmallSaisie fake.
            d->findChild<QRadioButton *>("SmallRadio")->setChecked(true);
            d->findChild<QPushButton *>("OkBtn")->click();
            return -1;
        });
        m.action("ActionSaisie")->trigger();
        // After the small dialog opens, only the entry window's bit is set in the mask, and it
        // clears again when that window closes.
        QCOMPARE(m.openWindows(), quint16(0x0002));
        QVERIFY(m.findChild<QWidget *>("SmallSaisie"));
        QVERIFY(!m.action("ActionSaisie")->isEnabled());
        m.childWindow(ChildWindow::Saisie)->close();
        QCOMPARE(m.openWindows(), quint16(0));
        QVERIFY(m.action("ActionSaisie")->isEnabled());
        // The minimal dialog keeps its own placement keys.
        QVERIFY(Settings().contains("Divers", "SmlLeft"));
        QVERIFY(!Settings().contains("Divers", "SsfLeft"));
    }

    void windowStatePlacesMainWindow_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("minimized");
        // Stored state 0 minimises, 1 gives a normal window, and 2 maximises; an out-of-range
        // value such as 5 also maximises.
        QTest::newRow("0 minimised") << 0 << false << true;
        QTest::newRow("1 normal") << 1 << false << false;
        QTest::newRow("2 maximised") << 2 << true << false;
        QTest::newRow("5 maximises") << 5 << true << false;
    }
    void windowStatePlacesMainWindow()
    {
        QFETCH(int, state);
        QFETCH(bool, maximized);
        QFETCH(bool, minimized);
        Settings().writeInteger("Divers", "WindowState", state);
        Settings().writeInteger("Divers", "MainWidth", 640);
        TMAIN m;
        QVERIFY(m.InitApplication());
        QCOMPARE(m.isMaximized(), maximized);
        QCOMPARE(m.isMinimized(), minimized);
        // Only the normal state keeps the stored width of 640.
        if (state == 1)
            QCOMPARE(m.width(), 640);
    }

    void openWindowsBitsAndCloseCodes_data()
    {
        QTest::addColumn<bool>("reports");
        QTest::newRow("window sends its code") << true;
        QTest::newRow("window forgets its code") << false;
    }
    // For every kind except Saisie, opening a window sets its bit and disables its actions.
    // Reference windows are the exception: their actions stay on and bring the window forward.
    // Closing clears the bit and re-enables the actions, even when the fake never reports its
    // code. The grid is left open and closed by its code at the end.
    void openWindowsBitsAndCloseCodes()
    {
        QFETCH(bool, reports);
        registerFakes(reports);
        TMAIN m;
        QVERIFY(m.InitApplication());
        m.FichierOuvert(true);
        for (const ChildWindowInfo &info : ChildWindows()) {
            if (info.kind == ChildWindow::Saisie)
                continue; // through the chooser, above
            // The window kind is itself the bit in the openWindows() mask.
            const quint16 bit = quint16(info.kind);
            m.action(info.actions.first())->trigger();
            QVERIFY2(m.openWindows() & bit, qPrintable(info.actions.first()));
            QWidget *opened = m.childWindow(info.kind);
            QVERIFY(opened);
            for (const QString &a : info.actions) {
                // Reference windows stay in the menu and come forward again.
                if (kBringForward.contains(a)) {
                    QVERIFY2(m.action(a)->isEnabled(), qPrintable(a));
                    // Counting MDI frames before and after shows that triggering again reuses the
                    // window instead of adding a frame.
                    const qsizetype frames = m.mdiArea()->subWindowList().size();
                    m.action(a)->trigger();
                    QCOMPARE(m.childWindow(info.kind), opened);
                    QCOMPARE(m.mdiArea()->subWindowList().size(), frames);
                } else {
                    QVERIFY2(!m.action(a)->isEnabled(), qPrintable(a));
                }
            }
            // FastSearch follows the grid: it is on only while the grid is open.
            if (info.kind == ChildWindow::Grid)
                QVERIFY(m.action("ActionFastSearch")->isEnabled());
            if (info.kind == ChildWindow::Grid)
                continue; // closing the grid closes the logbook: below
            m.childWindow(info.kind)->close();
            // QTRY because, when the fake does not report, the bit clears only once the window is
            // really gone.
            QTRY_VERIFY2(!(m.openWindows() & bit), qPrintable(info.actions.first()));
            for (const QString &a : info.actions)
                QVERIFY2(m.action(a)->isEnabled(), qPrintable(a));
        }
        // After the loop only the grid is still open.
        QCOMPARE(m.openWindows(), quint16(ChildWindow::Grid));
        // The grid's close code alone clears its bit and turns FastSearch off.
        SendToMain(MainCode::CloseGrid);
        QCOMPARE(m.openWindows(), quint16(0));
        QVERIFY(!m.action("ActionFastSearch")->isEnabled());
    }

    // These codes do more than close a window. EuroLocOpened sets its bit and BrowserFromGrid
    // disables Modif. CloseBrowser re-enables Modif and runs PendingSort once. Changed enables
    // Save and SaveNow runs the save command. CloseWorldMap with no map open leaves the mask at
    // zero.
    void otherCodes()
    {
        registerFakes();
        int saves = 0, sorts = 0;
        ShellRegistry::registerCommand("EnregistreCeFichier", [&](IShell &) { ++saves; });
        ShellRegistry::registerCommand("PendingSort", [&](IShell &) { ++sorts; });
        TMAIN m;
        QVERIFY(m.InitApplication());
        m.FichierOuvert(true);
        SendToMain(MainCode::EuroLocOpened);
        QCOMPARE(m.openWindows(), quint16(ChildWindow::EuroLoc));
        QVERIFY(!m.action("ActionEuroLoc")->isEnabled());
        SendToMain(MainCode::CloseEuroLoc);
        QVERIFY(m.action("ActionEuroLoc")->isEnabled());
        SendToMain(MainCode::BrowserFromGrid);
        QVERIFY(!m.action("ActionModif")->isEnabled());
        SendToMain(MainCode::CloseBrowser);
        QVERIFY(m.action("ActionModif")->isEnabled());
        QCOMPARE(sorts, 1);
        SendToMain(MainCode::Changed);
        QVERIFY(m.action("ActionSave")->isEnabled());
        SendToMain(MainCode::SaveNow);
        QCOMPARE(saves, 1);
        SendToMain(MainCode::CloseWorldMap);
        QCOMPARE(m.openWindows(), quint16(0));
    }

    void closingLogbookClosesItsWindows()
    {
        registerFakes();
        TMAIN m;
        QVERIFY(m.InitApplication());
        m.FichierOuvert(true);
        for (const char *a : {"ActionModif", "ActionDXCC", "ActionMngr", "ActionRelais", "ActionChart"})
            m.action(a)->trigger();
        // Closing the logbook closes the windows that need it, but Manager and Relais stay open,
        // so the Mngr action stays off.
        m.FichierOuvert(false);
        QCOMPARE(m.openWindows(), quint16(quint16(ChildWindow::Manager) | quint16(ChildWindow::Relais)));
        QVERIFY(!m.action("ActionMngr")->isEnabled()); // still open
    }

    void childPlacementFromSettings()
    {
        registerFakes();
        // Only the left edge is stored beforehand. The top of 50 and the 834x700 size are what the
        // Bilan window gets with nothing else stored.
        Settings().writeInteger("Divers", "BlfLeft", 33);
        TMAIN m;
        QVERIFY(m.InitApplication());
        m.FichierOuvert(true);
        m.action("ActionBilan")->trigger();
        QWidget *frame = m.childWindow(ChildWindow::Bilan);
        QCOMPARE(frame->pos(), QPoint(33, 50));
        QCOMPARE(frame->size(), QSize(834, 700));
        frame->move(70, 80);
        frame->close();
        // On close the moved position is written back to BlfLeft and BlfTop.
        QCOMPARE(Settings().readInteger("Divers", "BlfLeft", 0), 70);
        QCOMPARE(Settings().readInteger("Divers", "BlfTop", 0), 80);
    }

    void exitQuestion()
    {
        Settings().writeInteger("Divers", "MainWidth", 700);
        TMAIN m;
        QVERIFY(m.InitApplication());
        m.show();
        // The exit question's default answer is No, which cancels the close and leaves everything
        // loaded.
        QVERIFY(!m.close()); // default answer: No
        QCOMPARE(ui->last()->text, QString("Passer en QRT et quitter TRAFILOG v9.6a ?"));
        QCOMPARE(ui->last()->title, QString("Confirmation"));
        QCOMPARE(ui->last()->icon, MsgIcon::Question);
        QVERIFY(MapLibraryLoaded());
        ui->answer(QMessageBox::Yes);
        m.move(15, 25);
        // With Yes the close goes through. It stores position, size and state (1, normal), unloads
        // the map library and empties the DXCC list.
        QVERIFY(m.close());
        QCOMPARE(Settings().readInteger("Divers", "MainLeft", 0), 15);
        QCOMPARE(Settings().readInteger("Divers", "MainWidth", 0), 700);
        QCOMPARE(Settings().readInteger("Divers", "WindowState", -1), 1);
        QVERIFY(!MapLibraryLoaded());
        QCOMPARE(dxccList().count(), 0);
    }

    // Each start stores where the window is and the next start puts it back
    // there: three starts in a row leave the same numbers.
    void mainWindowDoesNotDrift()
    {
        // The values are read back after every close, so any gap between what start reads and what
        // exit writes would add up over the three starts.
        Settings s;
        s.writeInteger("Divers", "MainLeft", 40);
        s.writeInteger("Divers", "MainTop", 30);
        s.writeInteger("Divers", "MainWidth", 700);
        s.writeInteger("Divers", "MainHeight", 500);
        for (int start = 0; start < 3; ++start) {
            TMAIN m;
            QVERIFY(m.InitApplication());
            m.show();
            QVERIFY(QTest::qWaitForWindowExposed(&m));
            ui->answer(QMessageBox::Yes);
            QVERIFY(m.close());
            QCOMPARE(s.readInteger("Divers", "MainLeft", 0), 40);
            QCOMPARE(s.readInteger("Divers", "MainTop", 0), 30);
            QCOMPARE(s.readInteger("Divers", "MainWidth", 0), 700);
            QCOMPARE(s.readInteger("Divers", "MainHeight", 0), 500);
        }
        // A position no screen shows comes back onto the screen.
        s.writeInteger("Divers", "MainLeft", 9000);
        s.writeInteger("Divers", "MainTop", -2000);
        TMAIN m;
        QVERIFY(m.InitApplication());
        const QRect screen = AvailableScreenAreas().first();
        QVERIFY(screen.contains(m.frameGeometry().topLeft()));
        // Not just the corner: a 100x20 strip from it must also be on the screen, so the title bar
        // can be reached.
        QVERIFY(screen.contains(QRect(m.frameGeometry().topLeft(), QSize(100, 20))));
    }

    // With nothing stored, the window fits the first screen. Each way it is either at least 80% of
    // the screen or at least 1200x860.
    void firstStartFitsTheScreen()
    {
        TMAIN m;
        QVERIFY(m.InitApplication());
        const QRect screen = AvailableScreenAreas().first();
        QVERIFY(screen.contains(m.frameGeometry()));
        QVERIFY(m.width() >= screen.width() * 8 / 10 || m.width() >= 1200);
        QVERIFY(m.height() >= screen.height() * 8 / 10 || m.height() >= 860);
    }

    // Cascading one window keeps it as large as the area, not its size hint.
    void cascadeKeepsWindowSizes_data()
    {
        QTest::addColumn<int>("windows");
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
    }
    // Cascade moves the windows one title bar apart and keeps their sizes:
    // neither shrunk to a size hint nor a small dialog stretched to the area.
    void cascadeKeepsWindowSizes()
    {
        QFETCH(int, windows);
        registerFakes();
        TMAIN m;
        QVERIFY(m.InitApplication());
        // Resized and exposed so the MDI area has a real size before any child opens.
        m.resize(1000, 760);
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        m.FichierOuvert(true);
        const char *actions[] = {"ActionDXCC", "ActionBilan", "ActionContrees"};
        const QSize sizes[] = {QSize(700, 500), QSize(320, 240), QSize(600, 420)};
        for (int i = 0; i < windows; ++i) {
            m.action(actions[i])->trigger();
            // Each window gets a different size before cascading, so the comparisons below catch
            // any resize.
            m.mdiArea()->subWindowList().last()->resize(sizes[i]);
        }
        QHash<QMdiSubWindow *, QSize> before;
        for (QMdiSubWindow *w : m.mdiArea()->subWindowList())
            before.insert(w, w->size());
        m.action("ActionCascade")->trigger();
        const QRect area = m.mdiArea()->viewport()->rect();
        // Stacking order runs from bottom to top, so each later window must sit right of and below
        // the one before, and the first at the origin.
        const QList<QMdiSubWindow *> subs = m.mdiArea()->subWindowList(QMdiArea::StackingOrder);
        QCOMPARE(subs.size(), windows);
        for (int i = 0; i < subs.size(); ++i) {
            QMdiSubWindow *w = subs[i];
            QVERIFY(area.contains(w->geometry()));
            QCOMPARE(w->size(), before.value(w));
            if (i > 0)
                QVERIFY(w->pos().x() > subs[i - 1]->pos().x() && w->pos().y() > subs[i - 1]->pos().y());
        }
        QCOMPARE(subs.first()->pos(), QPoint(0, 0));
        m.FichierOuvert(false);
    }

    // "Fe&nêtres" lists the open windows, the active one ticked; an item
    // brings its window back, even from the minimised state.
    void windowsMenuListsOpenWindows()
    {
        registerFakes();
        TMAIN m;
        QVERIFY(m.InitApplication());
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        m.FichierOuvert(true);
        m.action("ActionDXCC")->trigger();
        // Titles are set so the menu text can be checked. Items are numbered &1, &2 in opening
        // order, and an "&" in a title is doubled so it is not read as a mnemonic.
        m.childWindow(ChildWindow::DXCC)->setWindowTitle("Bilan du DXCC");
        m.action("ActionBilan")->trigger();
        m.childWindow(ChildWindow::Bilan)->setWindowTitle("Bilan HF & VHF");
        // The list is rebuilt by this call, so it must be called again before the items are read
        // after any change.
        m.ListOpenWindows();
        QList<QAction *> items = m.windowListItems();
        QCOMPARE(items.size(), 3);   // separator, then one per window
        QVERIFY(items[0]->isSeparator());
        QCOMPARE(items[1]->text(), QString("&1 Bilan du DXCC"));
        QCOMPARE(items[2]->text(), QString("&2 Bilan HF && VHF"));
        QVERIFY(!items[1]->isChecked());
        // The last window opened is the active one, so only its item is ticked.
        QVERIFY(items[2]->isChecked());

        auto *dxcc = qobject_cast<QMdiSubWindow *>(m.childWindow(ChildWindow::DXCC));
        dxcc->showMinimized();
        // Triggering an item restores a minimised window and makes it the active one.
        items[1]->trigger();
        QVERIFY(!dxcc->isMinimized());
        QCOMPARE(m.mdiArea()->activeSubWindow(), dxcc);
        // Made afresh each time: a closed window leaves the list.
        m.childWindow(ChildWindow::Bilan)->close();
        QTRY_VERIFY(!m.childWindow(ChildWindow::Bilan));
        m.ListOpenWindows();
        QCOMPARE(m.windowListItems().size(), 2);
        m.FichierOuvert(false);
    }

    // Ctrl+S saves; Ctrl+I opens the entry dialog, or brings the open one back.
    void keyboardShortcuts()
    {
        registerFakes();
        TMAIN m;
        QVERIFY(m.InitApplication());
        QCOMPARE(m.action("ActionSave")->shortcut(), QKeySequence("Ctrl+S"));
        QCOMPARE(m.action("ActionSaisie")->shortcut(), QKeySequence("Ctrl+I"));
        // A second action shares Ctrl+I. It is enabled only while the entry window is open, and
        // ActionSaisie only while it is closed.
        auto *again = m.findChild<QAction *>("ActionShowSaisie");
        QVERIFY(again);
        QCOMPARE(again->shortcut(), QKeySequence("Ctrl+I"));
        QVERIFY(!again->isEnabled());
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        m.FichierOuvert(true);
        WindowRequest full;
        full.argument = QStringLiteral("full");
        // The entry window is opened directly with the argument "full", without going through the
        // chooser.
        m.openChildWindow(ChildWindow::Saisie, full);
        // One of the two is on at a time: the key is never ambiguous.
        QVERIFY(again->isEnabled());
        QVERIFY(!m.action("ActionSaisie")->isEnabled());
        // Another window is opened so the entry window is no longer active when it is brought
        // back.
        m.action("ActionDXCC")->trigger();
        auto *entry = qobject_cast<QMdiSubWindow *>(m.childWindow(ChildWindow::Saisie));
        entry->showMinimized();
        again->trigger();
        QVERIFY(!entry->isMinimized());
        QCOMPARE(m.mdiArea()->activeSubWindow(), entry);
        entry->close();
        // QTRY because the action goes off only once the window has really gone.
        QTRY_VERIFY(!again->isEnabled());
        QVERIFY(m.action("ActionSaisie")->isEnabled());
        m.FichierOuvert(false);
    }

    // Tiling eight windows whose minimum sizes do not fit: every window stays
    // inside the area, the main window keeps its size, and what is stored at
    // exit is on a screen.
    void tilingStaysInsideTheArea()
    {
        registerFakes();
        TMAIN m;
        QVERIFY(m.InitApplication());
        m.show();
        m.resize(1400, 950);
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        m.FichierOuvert(true);
        const char *actions[] = {"ActionDXCC", "ActionBilan", "ActionContrees", "ActionHours",
                                 "ActionDiplomes", "ActionPropag", "ActionMngr", "ActionChart"};
        for (const char *a : actions) {
            m.action(a)->trigger();
            // Eight minimum sizes of 750x600 cannot fit side by side, so tiling has to overlap the
            // windows rather than grow the main window.
            m.mdiArea()->subWindowList().last()->setMinimumSize(750, 600);
        }
        QCOMPARE(m.mdiArea()->subWindowList().size(), 8);
        const QSize before = m.size();
        m.action("ActionTuile")->trigger();
        QCOMPARE(m.size(), before);
        const QRect area = m.mdiArea()->viewport()->rect();
        for (QMdiSubWindow *w : m.mdiArea()->subWindowList())
            QVERIFY2(area.contains(w->geometry()),
                     qPrintable(w->objectName() + QString(" %1,%2 %3x%4 in %5x%6").arg(w->x()).arg(w->y())
                                .arg(w->width()).arg(w->height()).arg(area.width()).arg(area.height())));

        // Far off every screen at exit: stored where it can be seen.
        m.FichierOuvert(false);
        // The window is placed off every screen; the rectangle stored at exit must still meet an
        // available screen.
        m.move(20000, 20000);
        ui->answer(QMessageBox::Yes);
        QVERIFY(m.close());
        Settings s;
        const QRect stored(s.readInteger("Divers", "MainLeft", -1), s.readInteger("Divers", "MainTop", -1),
                           s.readInteger("Divers", "MainWidth", -1), s.readInteger("Divers", "MainHeight", -1));
        bool seen = false;
        for (const QRect &screen : AvailableScreenAreas())
            seen = seen || screen.intersects(stored);
        QVERIFY(seen);
    }

    // The tiles: a square-ish grid, the last row sharing the width, each tile
    // at least its window's minimum and inside the area.
    void tileRects()
    {
        const QRect area(0, 0, 1200, 800);
        const QList<QRect> three = TileRects(area, {QSize(), QSize(), QSize()});
        // Three tiles in 1200x800 give two rows: the first row holds two 600x400 tiles, and the
        // last row's single tile takes the full width.
        QCOMPARE(three, (QList<QRect>{QRect(0, 0, 600, 400), QRect(600, 0, 600, 400), QRect(0, 400, 1200, 400)}));
        // Tiles never go below the given minimum, even if they must overlap, and each still lies
        // inside the area.
        const QList<QRect> big = TileRects(area, QList<QSize>(8, QSize(750, 600)));
        QCOMPARE(big.size(), 8);
        for (const QRect &r : big) {
            QVERIFY(area.contains(r));
            QCOMPARE(r.size(), QSize(750, 600));
        }
        // A minimum larger than the area gives the whole area, and an empty area gives no tiles.
        QCOMPARE(TileRects(area, {QSize(5000, 5000)}), QList<QRect>{area});
        QVERIFY(TileRects(QRect(), {QSize()}).isEmpty());
    }

    void tipsAreCentredOnTheMainWindow()
    {
        TMAIN m;
        QVERIFY(m.InitApplication());
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        // The offset starts far off, so a tips dialog that never opens fails the check below.
        QPoint offset(1000, 1000);
        ui->answerDialog([&](QDialog *d) {
            offset = d->frameGeometry().center() - m.frameGeometry().center();
            return -1;
        });
        m.action("ActionConseils")->trigger();
        // The tips dialog must be centred on the main window to within 2 pixels each way.
        QVERIFY2(qAbs(offset.x()) <= 2 && qAbs(offset.y()) <= 2,
                 qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));
    }

    void printerSetupSaysOk()
    {
        std::unique_ptr<QPrintDialog> d(CreatePrinterSetupDialog(nullptr));
        QCOMPARE(d->windowTitle(), QString("Configuration de l'impression"));
        // Ampersands are removed before comparing, so a mnemonic cannot hide a Print button in
        // either language.
        for (QPushButton *b : d->findChildren<QPushButton *>())
            QVERIFY2(!b->text().remove('&').contains("Imprimer") && !b->text().remove('&').contains("Print"),
                     qPrintable(b->text()));
    }

    void exitWriteFailureIsReported()
    {
        TMAIN m;
        QVERIFY(m.InitApplication());
        ui->answer(QMessageBox::Yes);
        // The settings write fails at exit: the failure is reported as a warning, but the close
        // still goes through.
        Settings::setWriteFailure(true);
        QVERIFY(m.close());
        QCOMPARE(ui->last()->text, QString("Erreur en écrivant les données dans la base de registre !"));
        QCOMPARE(ui->last()->title, QString("Attention !"));
    }

    void startupEndsWithoutBundle()
    {
        // Without the bundle, startup fails with exactly one warning.
        freshProgramDir(false, true);
        TMAIN m;
        QVERIFY(!m.InitApplication());
        QVERIFY(m.startupFailed());
        QCOMPARE(ui->shown.size(), 1);
        QCOMPARE(ui->last()->title, QString("Attention !"));
        QCOMPARE(ui->last()->icon, MsgIcon::Warning);
        QCOMPARE(ui->last()->text,
                 QString("La librairie de liens dynamiques [TRAFIMAP.DLL] est introuvable...\r\n"
                         "TRAFILOG ne peut pas fonctionner sans cette librairie\r\n"
                         "et va donc être interrompu. Assurez-vous que cette DLL\r\n"
                         "se trouve bien dans le répertoire racine du programme."));
        // After a failed start, closing asks no exit question.
        QVERIFY(m.close()); // no question on the way out
    }

    void startupEndsWithoutDxcc_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << QByteArray();
        // A missing DXCC file and an ADIF code that is not a number both end startup.
        QTest::newRow("bad ADIF code") << QByteArray("F|France|27|14|48N|2E|EU|abc\r\n");
    }
    void startupEndsWithoutDxcc()
    {
        QFETCH(QByteArray, content);
        freshProgramDir(true, false);
        // An empty row means no DXCC file is written at all.
        if (!content.isEmpty()) {
            QFile f(State().ProgramDir + "Dxcc.dta");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Tips are turned on, so the single shown item proves they are skipped after the failure.
        Settings().writeBool("Divers", "Conseils", true);
        TMAIN m;
        QVERIFY(!m.InitApplication());
        QCOMPARE(ui->shown.size(), 1); // no tips after the failure
        QCOMPARE(ui->last()->kind, QString("task"));
        QCOMPARE(ui->last()->title, QString("Fichier introuvable"));
        QVERIFY(ui->last()->text.startsWith("Le fichier DXCC.DTA est introuvable\n"
                                            "Le fichier DXCC.DTA est introuvable ou est corrompu."));
        QVERIFY(ui->last()->text.endsWith("N'oubliez pas au préalable de sauvegarder vos fichiers."));
        QCOMPARE(ui->last()->icon, MsgIcon::Warning);
    }

    // A fresh installation asks for the station's callsign once: typed in the
    // setup dialog it shows in the title; declined, the fresh value stays and
    // the question is not asked again.
    void firstStartAsksForTheCallsign_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("typed") << true;
        QTest::newRow("declined") << false;
    }
    void firstStartAsksForTheCallsign()
    {
        QFETCH(bool, yes);
        // Settings are cleared so this counts as a fresh installation. Tips are turned off so the
        // only dialogs are the question and the setup.
        clearSettings();
        Settings().writeBool("Divers", "Conseils", false);
        ui->answerTask(yes ? QMessageBox::Yes : QMessageBox::No);
        ui->answerDialog([](QDialog *d) {
            // Opened on the Station page.
            auto *call = d->findChild<QLineEdit *>("CallSignEdit");
            auto *pages = d->findChild<QTabWidget *>("PageControl");
            // The setup dialog must open on its second tab (index 1). Otherwise it is rejected and
            // the title check below fails.
            if (!call || !pages || pages->currentIndex() != 1)
                return int(QDialog::Rejected);
            call->clear();
            // Typed in lower case with a plain zero, "f50xyz" shows in the title upper-cased and
            // with a slashed zero.
            QTest::keyClicks(call, "f50xyz");
            d->findChild<QLineEdit *>("PrenomEdit")->setText("Jean");
            d->findChild<QPushButton *>("OkBtn2")->click();
            return -1;
        });
        {
            TMAIN m;
            QVERIFY(m.InitApplication());
            QCOMPARE(ui->tasks.size(), 1);
            QCOMPARE(ui->tasks[0].instruction, QString("Quel est l'indicatif de votre station ?"));
            QCOMPARE(ui->beeps.count(Interaction::Beep::Question), 1);
            QCOMPARE(m.windowTitle(), yes ? QStringLiteral("TRAFILOG v9.6a - F5\u00D8XYZ")
                                          : QStringLiteral("TRAFILOG v9.6a - QX0AA"));
            // The first name is stored only when the setup dialog was accepted.
            QCOMPARE(Settings().readString("Station", "Prenom", ""), yes ? QString("Jean") : QString());
        }
        // This is the same cleanup as between tests, so the second start is a real restart that
        // must not ask again, whatever the answer was.
        UnloadMapLibrary();
        dxccList().clear();
        ui->clear();
        TMAIN again;
        QVERIFY(again.InitApplication());
        QVERIFY(ui->tasks.isEmpty());
    }

    void startupReadErrorGoesOn()
    {
        QSettings raw("Norvane Software", "TRAFILOG");
        raw.setValue("Saisie/KeepDate", "peut-être");
        raw.sync();
        TMAIN m;
        // A stored KeepDate value that cannot be read is reported, but startup carries on.
        QVERIFY(m.InitApplication());
        QVERIFY(ui->wasShown("Erreur en lisant les données de la base de registre !"));
        // More than 300 entries shows the full DXCC list was still loaded after the read error.
        QVERIFY(dxccList().count() > 300);
    }

    void startupShowsTipsAndArmsTimer_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("handler");
        QTest::newRow("no argument") << QStringList() << "OpenPreviousFile";
        QTest::newRow("file argument") << QStringList{"/tmp/x.tfb"} << "OpenLaunchFile";
    }
    void startupShowsTipsAndArmsTimer()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, handler);
        Settings().writeBool("Divers", "Conseils", true);
        State().Arguments = args;
        QStringList ran;
        for (const char *h : {"OpenPreviousFile", "OpenLaunchFile", "BuildMRU"})
            ShellRegistry::registerCommand(h, [&ran, h](IShell &) { ran << h; });
        TMAIN m;
        QVERIFY(m.InitApplication());
        QCOMPARE(ui->last()->kind, QString("dialog"));
        QCOMPARE(ui->last()->title, QString("Conseils"));
        // At startup BuildMRU runs at once and the tips dialog shows. The file-opening command
        // waits for the one-second launch timer.
        QCOMPARE(ran, QStringList{"BuildMRU"});
        QVERIFY(m.launchTimer()->isActive());
        QCOMPARE(m.launchTimer()->interval(), 1000);
        // The command is OpenLaunchFile when an argument was given and OpenPreviousFile otherwise.
        QTRY_COMPARE(ran, QStringList({"BuildMRU", handler}));
    }

    void transferStartsTheMigrationProgram()
    {
        TMAIN m;
        QVERIFY(m.InitApplication());
        m.action("ActionTransfer")->trigger();
        // With no migration program in the program directory, a message says so.
        QCOMPARE(ui->last()->text,
                 QString("Le programme de migration [trafimig] est introuvable...\r\n"
                         "Vérifiez qu'il se trouve bien dans le dossier du programme."));
        const QString marker = State().ProgramDir + "ran";
        QFile script(State().ProgramDir + "trafimig");
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QString("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
        script.close();
        // Owner execute permission is needed for the script to be started.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ui->clear();
        m.action("ActionTransfer")->trigger();
        QVERIFY(ui->shown.isEmpty());
        // Once the program exists it starts with no message, and the file it creates shows that it
        // ran.
        QTRY_VERIFY(QFile::exists(marker));
    }
};

// QTEST_MAIN, not the GUI-less form, because these tests create widgets.
QTEST_MAIN(TestMainForm)
#include "test_mainform.moc"
