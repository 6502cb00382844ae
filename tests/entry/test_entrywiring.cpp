// The entry dialogs inside the real main window: the chooser opens them, a
// saved QSO reaches the grid and the file, the setup dialog's defaults reach
// an open dialog, closing gives the command back.
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/mainform.h"
#include "app/openlogbook.h"
#include "app/windows.h"
#include "dxcc/dxcclist.h"
#include "entry/saisiform.h"
#include "entry/smallform.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "ui/interaction.h"
#include "ui/settings.h"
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

// Drives the entry dialogs through TMAIN and its real command actions; the logbook and settings
// live in a temporary folder, and the logbook is rewritten before each test.
class TestEntryWiring : public QObject {
  Q_OBJECT
  QTemporaryDir m_tmp;
  // The scripted answerer for the current test, created in init and handed to SetUI.
  ScriptedInteraction* m_ui = nullptr;

  TraficTable& table() { return *TDM::instance()->Table(); }

  // Answers the chooser: the full or the minimal dialog, then "D'accord".
  void choose(bool minimal) {
    // The handler answers the next dialog shown, so it must be queued before the action that opens
    // the chooser is triggered.
    m_ui->answerDialog([minimal](QDialog* d) {
      if (minimal) d->findChild<QRadioButton*>("SmallRadio")->setChecked(true);
      d->findChild<QPushButton*>("OkBtn")->click();
      return -1;
    });
  }

 private slots:
  void initTestCase() {
    // Settings and temporary files go under the test's own folder, so the tests never read or
    // write a real configuration.
    Settings::useFolder(m_tmp.filePath("settings"));
    qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
    TdmCreate();
    // Country lookups, such as France for F5ABC below, need the list; a failed load stops the run
    // here.
    QVERIFY(dxccList().load(QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta"), AdifCodeRule::Required));
  }
  void init() {
    m_ui = new ScriptedInteraction;
    SetUI(m_ui);
    // The registry is rebuilt for each test, so a window factory that one test registers, like the
    // map in the logbook-closing test, does not reach the next.
    ShellRegistry::clear();
    RegisterSubsystems();
    State() = ShellState{};
    State().ProgramDir = m_tmp.path() + QLatin1Char('/');
    DefaultData() = TDefaultData{};
    QDir(m_tmp.path()).mkpath("logs");
    // Each test starts from three QSOs, so one save gives the count of 4 checked below.
    writeLogbook(m_tmp.filePath("logs/W.tfb"), {{"F5ABC"}, {"DL1XY"}, {"EA8AA"}});
  }
  void cleanup() {
    TdmCloseLogbook();
    SetUI(nullptr);
  }

  void savedQsoReachesTheGridAndTheFile() {
    TMAIN m;
    m.FichierOuvert(false);
    QVERIFY(LoadLogbook(m, m_tmp.filePath("logs/W.tfb")));
    TGridForm* grid = GridOf(m);
    QVERIFY(grid);
    choose(false);
    // With the chooser answered for the full dialog, triggering the command opens it as the Saisie
    // child window and disables the command.
    m.action("ActionSaisie")->trigger();
    auto* f = qobject_cast<TSaisiForm*>(m.childWindow(ChildWindow::Saisie)->findChild<TSaisiForm*>());
    QVERIFY(f);
    QVERIFY(!m.action("ActionSaisie")->isEnabled());
    QVERIFY(State().OpenWindows & quint16(ChildWindow::Saisie));

    auto* edit = f->findChild<QLineEdit*>("IndicEdit");
    edit->setFocus();
    QTest::keyClicks(edit, "F5ABC");
    // F5ABC is already in the logbook, and the group title says so.
    QCOMPARE(f->findChild<QGroupBox*>("CTT_BOX")->title(), QStringLiteral(" Station déjà contactée "));
    // While searching, the grid shows the callsign order.
    QCOMPARE(table().IndexName(), QStringLiteral("byIndicatif"));
    // On failure the flags' information text is printed on one line, with its \r\n breaks turned
    // into " | ".
    QVERIFY2(f->findChild<QPushButton*>("SaveQsoBtn")->isEnabled(), qPrintable(informationText(f->flags()).replace("\r\n", " | ")));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(table().RecordCount(), 4);
    QCOMPARE(grid->grid()->model()->rowCount(), 4);
    // The grid and the status bar follow the table at once, and the save command becomes
    // available.
    QCOMPARE(m.statusText(2), QStringLiteral("4 Contacts"));
    QVERIFY(m.action("ActionSave")->isEnabled());

    m.action("ActionSave")->trigger();
    QVERIFY(!TDM::instance()->LogbookModified());
    TraficTable reread;
    // A second table, read back from disk, shows that the QSO reached the file with the country
    // found from its callsign.
    reread.LoadFromFile(m_tmp.filePath("logs/W.tfb"));
    QCOMPARE(reread.RecordCount(), 4);
    QCOMPARE(reread.Record(reread.RowAt(3)).AsString(QsoField::Indicatif), QStringLiteral("F5ABC"));
    QCOMPARE(reread.Record(reread.RowAt(3)).AsString(QsoField::Pays_dxcc), QStringLiteral("France"));

    // Closing gives the command back and stores the position.
    m.childWindow(ChildWindow::Saisie)->close();
    QVERIFY(!(State().OpenWindows & quint16(ChildWindow::Saisie)));
    QVERIFY(m.action("ActionSaisie")->isEnabled());
    // The full dialog keeps its position under SsfLeft; the minimal one uses SmlLeft, as the next
    // test checks.
    QVERIFY(Settings().contains("Divers", "SsfLeft"));
  }

  void chooserOpensTheMinimalDialog() {
    TMAIN m;
    m.FichierOuvert(false);
    QVERIFY(LoadLogbook(m, m_tmp.filePath("logs/W.tfb")));
    choose(true);
    m.action("ActionSaisie")->trigger();
    QWidget* w = m.childWindow(ChildWindow::Saisie);
    QVERIFY(w);
    auto* f = w->findChild<TSmallForm*>();
    QVERIFY(f);
    // The setup dialog's new defaults reach the open dialog.
    DefaultData().band = "17m";
    emit MainMessenger::instance()->defaultsChanged();
    QCOMPARE(f->findChild<QComboBox*>("FreqCombo")->currentText(), QStringLiteral("17m"));
    f->findChild<QPushButton*>("ExitBtn")->click();
    QVERIFY(!(State().OpenWindows & quint16(ChildWindow::Saisie)));
    QVERIFY(Settings().contains("Divers", "SmlLeft"));
    // The band shown when the dialog closes is written to the settings.
    QCOMPARE(Settings().readString("Saisie", "Bande", ""), QStringLiteral("17m"));
  }

  void closingTheLogbookClosesTheDialogAndItsEuropeanMap() {
    TMAIN m;
    m.FichierOuvert(false);
    QVERIFY(LoadLogbook(m, m_tmp.filePath("logs/W.tfb")));
    QPointer<QWidget> map;
    // The EuroLoc window is made a plain widget deleted on close; the QPointer turns null once it
    // is destroyed.
    ShellRegistry::registerWindow(ChildWindow::EuroLoc, [&map](const WindowRequest& r) {
      map = new QWidget(r.parent);
      map->setAttribute(Qt::WA_DeleteOnClose);
      return map.data();
    });
    choose(false);
    m.action("ActionSaisie")->trigger();
    auto* f = m.childWindow(ChildWindow::Saisie)->findChild<TSaisiForm*>();
    f->findChild<QCheckBox*>("LocCheckBox")->setChecked(true);
    // This Yes answers the question raised when the locator is set with the locator box checked;
    // the map window is open afterwards.
    m_ui->answer(QMessageBox::Yes);
    f->findChild<QLineEdit*>("LOCEdit")->setText("JN18DU");
    QVERIFY(map);
    QVERIFY(State().OpenWindows & quint16(ChildWindow::EuroLoc));
    m_ui->answer(QMessageBox::Yes);  // close the logbook
    m.action("ActionClose")->trigger();
    QVERIFY(!m.fileOpen());
    QVERIFY(!(State().OpenWindows & quint16(ChildWindow::Saisie)));
    // QTRY_VERIFY waits because a widget closed with WA_DeleteOnClose is deleted later, from the
    // event loop.
    QTRY_VERIFY(!map);
    QVERIFY(!(State().OpenWindows & quint16(ChildWindow::EuroLoc)));
  }
  // The main window saves on its own clock, only while an entry dialog's
  // clock runs and once the interval has passed since the first change.
  void automaticSaveFollowsTheEntryClock() {
    // Automatic save is on with SPA at 10: counting from a last save at 13:00, 13:10 is not yet
    // due and 13:11 is.
    DefaultData().AUT = true;
    DefaultData().SPA = 10;
    TMAIN m;
    m.FichierOuvert(false);
    QVERIFY(LoadLogbook(m, m_tmp.filePath("logs/W.tfb")));
    QVERIFY(m.findChild<QTimer*>("AutoSaveClock")->isActive());
    TDM::instance()->SetLogbookModified(true);
    Settings().writeString("Divers", "SaveTime", "15/03/2024 13:00");
    const QDateTime early(QDate(2024, 3, 15), QTime(13, 10));
    const QDateTime due(QDate(2024, 3, 15), QTime(13, 11));
    // autoSaveTick takes the time as an argument, so the test sets the clock; with no entry dialog
    // open nothing is saved, even when due.
    QVERIFY(!m.autoSaveTick(due));  // no entry dialog open

    choose(false);
    m.action("ActionSaisie")->trigger();
    auto* f = m.childWindow(ChildWindow::Saisie)->findChild<TSaisiForm*>();
    QVERIFY(f && f->clockRunning());
    QVERIFY(!m.autoSaveTick(early));
    f->SAGroupClick(1);  // deferred entry stops the clock
    QVERIFY(!m.autoSaveTick(due));
    // Back to live entry, the clock runs again; the logbook is still modified because no save
    // happened in between.
    f->SAGroupClick(0);
    QVERIFY(TDM::instance()->LogbookModified());
    QVERIFY(m.autoSaveTick(due));
    QVERIFY(!TDM::instance()->LogbookModified());
    QVERIFY(!m.autoSaveTick(due));  // nothing left to save
  }
};

QTEST_MAIN(TestEntryWiring)
#include "test_entrywiring.moc"
