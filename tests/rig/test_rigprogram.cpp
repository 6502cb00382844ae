// The radio inside the real program: the entry dialogs follow it in
// "Temps réel" (and not in "Temps différé"), the operator's typing stays
// until the radio moves, the status bar shows it or "Radio non connectée",
// a double-click on a cluster spot tunes it, and "Tester" says in French
// what it found.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "app/mainform.h"
#include "app/openlogbook.h"
#include "app/windows.h"
#include "dxcc/dxcclist.h"
#include "entry/entryform.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "online/spotform.h"
#include "online/spotgrid.h"
#include "rig/rigservice.h"
#include "rig/rigsetuppage.h"
#include "ui/defaults.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "app/logbookcommands.h"

#include "common/logfixtures.h"
#include "rigctld.h"

using namespace trafi;
using namespace trafi::rig;
using namespace rigtest;

class TestRigProgram : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    ScriptedInteraction *m_ui = nullptr;

    void linkTo(quint16 port)
    {
        RigSettings s;
        s.enabled = true;
        s.port = port;
        s.pollMs = 500;
        RigService::instance()->apply(s);
    }
    TEntryForm *openEntry(TMAIN &m, bool minimal)
    {
        m_ui->answerDialog([minimal](QDialog *d) {
            if (minimal)
                d->findChild<QRadioButton *>(QStringLiteral("SmallRadio"))->setChecked(true);
            d->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
            return -1;
        });
        m.action("ActionSaisie")->trigger();
        return m.findChild<TEntryForm *>();
    }

private slots:
    void initTestCase()
    {
        Settings::useFolder(m_tmp.filePath(QStringLiteral("settings")));
        qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
        TdmCreate();
        QVERIFY(dxccList().load(QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta"), AdifCodeRule::Required));
    }
    void init()
    {
        m_ui = new ScriptedInteraction;
        SetUI(m_ui);
        ShellRegistry::clear();
        RegisterSubsystems();
        State() = ShellState{};
        State().ProgramDir = m_tmp.path() + QLatin1Char('/');
        DefaultData() = TDefaultData{};
        QDir(m_tmp.path()).mkpath(QStringLiteral("logs"));
        fixtures::writeLogbook(m_tmp.filePath(QStringLiteral("logs/W.tfb")), {{"F5ABC"}});
    }
    void cleanup()
    {
        RigService::instance()->stop();
        TdmCloseLogbook();
        SetUI(nullptr);
    }

    void entryDialogsFollowTheRadio_data()
    {
        QTest::addColumn<bool>("minimal");
        QTest::newRow("full") << false;
        QTest::newRow("minimal") << true;
    }
    void entryDialogsFollowTheRadio()
    {
        REQUIRE_RIGCTLD();
        QFETCH(bool, minimal);
        Rigctld rigctld;
        QVERIFY(rigctld.start());
        TMAIN m;
        m.FichierOuvert(false);
        m.runCommand(QStringLiteral("StartRigLink"));
        linkTo(rigctld.port());
        QVERIFY(LoadLogbook(m, m_tmp.filePath(QStringLiteral("logs/W.tfb"))));
        TDM::instance()->UpgradeLogbook(); // the 9.7 fields keep the frequency
        TEntryForm *f = openEntry(m, minimal);
        QVERIFY(f);
        QVERIFY(f->realTime());
        auto *band = f->findChild<QComboBox *>(QStringLiteral("FreqCombo"));
        auto *mode = f->findChild<QComboBox *>(QStringLiteral("ModeCombo"));
        QCOMPARE(rigctld.ask("F 7074000"), QByteArray("RPRT 0"));
        QCOMPARE(rigctld.ask("M PKTUSB 3000"), QByteArray("RPRT 0"));
        QTRY_COMPARE_WITH_TIMEOUT(band->currentText(), QStringLiteral("40m"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(mode->currentText(), QStringLiteral("FT8"), 10000);
        auto *indicator = m.findChild<QLabel *>(QStringLiteral("RigIndicator"));
        QVERIFY(indicator);
        QTRY_COMPARE(indicator->text(), QStringLiteral("Radio : 7.074000 MHz PKTUSB"));
        QCOMPARE(rigctld.ask("M USB 2400"), QByteArray("RPRT 0"));
        QTRY_COMPARE_WITH_TIMEOUT(mode->currentText(), QStringLiteral("SSB"), 10000);
        // Typed over: kept while the radio stays...
        mode->setCurrentText(QStringLiteral("CW"));
        QTest::qWait(1200);
        QCOMPARE(mode->currentText(), QStringLiteral("CW"));
        QCOMPARE(band->currentText(), QStringLiteral("40m"));
        // ...the band follows when the radio moves.
        QCOMPARE(rigctld.ask("F 14200000"), QByteArray("RPRT 0"));
        QTRY_COMPARE_WITH_TIMEOUT(band->currentText(), QStringLiteral("20m"), 10000);
        QCOMPARE(mode->currentText(), QStringLiteral("CW"));
        // Saved with the radio's frequency.
        f->findChild<QLineEdit *>(QStringLiteral("IndicEdit"))->setText(QStringLiteral("K1ABC"));
        auto *save = f->findChild<QPushButton *>(QStringLiteral("SaveQsoBtn"));
        QVERIFY(save->isEnabled());
        save->click();
        TraficTable &t = *TDM::instance()->Table();
        QCOMPARE(t.RecordCount(), 2);
        const int row = t.Data().rowCount() - 1;
        QCOMPARE(t.Record(row).AsString(QsoField::Indicatif), QStringLiteral("K1ABC"));
        QVERIFY(qAbs(double(t.Data().asFloat(row, QsoField::Frequence)) - 14.2) < 1e-9);
        // "Temps différé": the radio is not followed.
        f->SAGroupClick(1);
        QCOMPARE(rigctld.ask("F 21200000"), QByteArray("RPRT 0"));
        QTRY_COMPARE_WITH_TIMEOUT(indicator->text(), QStringLiteral("Radio : 21.200000 MHz USB"), 10000);
        QCOMPARE(band->currentText(), QStringLiteral("20m"));
        // The radio switched off: the status bar says so, no question pops up.
        const qsizetype shown = m_ui->shown.size();
        rigctld.stop();
        QTRY_COMPARE_WITH_TIMEOUT(indicator->text(), QStringLiteral("Radio non connectée"), 10000);
        QTest::qWait(1500);
        QCOMPARE(m_ui->shown.size(), shown);
    }

    void doubleClickOnASpotTunesTheRadio()
    {
        REQUIRE_RIGCTLD();
        Rigctld rigctld;
        QVERIFY(rigctld.start());
        TMAIN m;
        m.FichierOuvert(false);
        m.runCommand(QStringLiteral("StartRigLink"));
        linkTo(rigctld.port());
        QTRY_VERIFY_WITH_TIMEOUT(RigService::instance()->client().state().connected, 10000);
        TSpotForm spots;
        spots.show();
        SpotRow row;
        row.cells = QStringList{"1200Z", "K1ABC", "14025.0", "F5XYZ", "Etats-Unis", "up 1"};
        spots.gridModel()->appendRows({row});
        auto *grid = spots.findChild<QTableView *>(QStringLiteral("SpotGrid"));
        QVERIFY(QTest::qWaitForWindowExposed(&spots));
        const QModelIndex i = grid->model()->index(0, 1);
        grid->scrollTo(i);
        const QPoint at = grid->visualRect(i).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTRY_COMPARE_WITH_TIMEOUT(rigctld.ask("f"), QByteArray("14025000"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(rigctld.ask("m").split('\n').value(0), QByteArray("CW"), 10000);
    }

    void testButtonSaysWhatItFound()
    {
        REQUIRE_RIGCTLD();
        Rigctld rigctld;
        QVERIFY(rigctld.start());
        RigSetupPage page;
        page.load();
        page.findChild<QCheckBox *>(QStringLiteral("RigEnabledCheck"))->setChecked(true);
        page.findChild<QSpinBox *>(QStringLiteral("RigPortSpin"))->setValue(rigctld.port());
        page.TestBtnClick();
        QTRY_VERIFY_WITH_TIMEOUT(!page.testResult().startsWith(QStringLiteral("Test en cours")), 8000);
        QCOMPARE(page.testResult(), QStringLiteral("Radio trouvée : 145.000000 MHz FM (VFOA)."));
        // Nothing listening there.
        page.findChild<QSpinBox *>(QStringLiteral("RigPortSpin"))->setValue(freePort());
        page.TestBtnClick();
        QTRY_VERIFY_WITH_TIMEOUT(page.testResult().startsWith(QStringLiteral("Échec : rigctld absent")), 8000);
        // rigctld started by the program, the dummy radio.
        page.findChild<QRadioButton *>(QStringLiteral("RigManagedRadio"))->setChecked(true);
        page.TestBtnClick();
        QTRY_VERIFY2_WITH_TIMEOUT(page.testResult().startsWith(QStringLiteral("Radio trouvée")),
                                  qPrintable(page.testResult()), 10000);
        // Stored and applied.
        page.store();
        QVERIFY(Settings().readBool(QStringLiteral("Radio"), QStringLiteral("Managed"), false));
        QVERIFY(RigService::instance()->process().running());
        RigService::instance()->stop();
        QVERIFY(!RigService::instance()->process().running());
    }
};

QTEST_MAIN(TestRigProgram)
#include "test_rigprogram.moc"
