// The WSJT-X link inside the real main window: QSOs reach the open logbook
// as a saved entry would (count, grid row, save command), an edited record
// is left alone, the list to check survives with no logbook open and is
// worked from its window, the worked-before colours go back to the sender
// only when asked, the entry dialog follows WSJT-X on request, and the setup
// page refuses what it cannot use.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QNetworkDatagram>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QCheckBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/mainform.h"
#include "app/setupform.h"
#include "app/openlogbook.h"
#include "app/windows.h"
#include "dxcc/dxcclist.h"
#include "entry/saisiform.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "ui/defaults.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "views/gridform.h"
#include "app/logbookcommands.h"
#include "wsjtx/linkservice.h"
#include "wsjtx/pendingform.h"

#include "common/logfixtures.h"
#include "wsjtxsender.h"

using namespace trafi;
using namespace trafi::wsjtx;
using namespace wsjtxtest;

namespace {
// Fixed UTC base time for every test QSO, so logged times never depend on the machine's zone;
// ft8() offsets it by whole minutes.
const QDateTime kOn(QDate(2024, 5, 1), QTime(18, 42, 15), Qt::UTC);

// Builds the payload that the sender helpers wrap in a QSO-logged datagram, varying only the call
// and start minute. For example, ft8("K1ABC", 10) runs from 18:52:15 to 18:53:15 UTC, and its
// 14075500 Hz transmit frequency is what the first test expects to see stored as the 20m band.
Logged ft8(const QString &call, int minute = 0)
{
    Logged q;
    q.dxCall = call;
    q.dxGrid = QStringLiteral("FN42");
    q.on = kOn.addSecs(60 * minute); // the link logs one QSO once: each test its own minutes
    q.off = q.on.addSecs(60);
    q.txFrequency = 14075500;
    q.mode = QStringLiteral("FT8");
    q.reportSent = QStringLiteral("-08");
    q.reportReceived = QStringLiteral("-14");
    q.myCall = QStringLiteral("F5XYZ");
    return q;
}
} // namespace

// Each slot builds its own main window, but the link service and data module are process-wide
// singletons, so init() and cleanup() reset the shared state that one slot would otherwise leak
// into the next.
class TestWsjtxProgram : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Stands in for message boxes and dialogs. Tests queue answers on it and read back the texts
    // that were shown. It is replaced in init() and unset in cleanup().
    ScriptedInteraction *m_ui = nullptr;

    TraficTable &table() { return *TDM::instance()->Table(); }
    LinkService *service() { return LinkService::instance(); }
    // Read from the receiver after binding, because listen() asks for port 0 and the system picks
    // the real port.
    quint16 port() { return service()->receiver().boundPort(); }
    // A new Sender is made on each call, so it always targets the port the receiver currently
    // holds, even after apply() rebinds.
    void send(const QByteArray &datagram) { Sender(port()).send(datagram); }
    // The link on a free port, with these options.
    void listen(bool highlight = false, bool follow = false)
    {
        // Port 0 lets the system choose a free port, so the test never depends on 2237 being
        // available.
        LinkSettings s;
        s.port = 0;
        s.highlight = highlight;
        s.followStatus = follow;
        service()->apply(s);
        QVERIFY(service()->receiver().listening());
    }
    QString logbook() { return m_tmp.filePath(QStringLiteral("logs/W.tfb")); }

private slots:
    // Runs once per process. Settings and TMPDIR both point into the temporary directory, and the
    // check below confirms that the pending-QSO file is derived from that settings folder. The
    // DXCC list is loaded because the highlight test must tell a new country from a worked one.
    void initTestCase()
    {
        Settings::useFolder(m_tmp.filePath(QStringLiteral("settings")));
        qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
        TdmCreate();
        QVERIFY(dxccList().load(QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta"), AdifCodeRule::Required));
        // The list to check lives beside the settings.
        QVERIFY(LinkService::defaultPendingPath().startsWith(m_tmp.path()));
    }
    // Runs before each test. A fresh scripted UI, shell registry and state give every slot a clean
    // main window. The logbook is rewritten with three calls, so each test starts from a record
    // count of 3 and adding one QSO gives 4. F5ABC is also the worked-before call in the highlight
    // test, and DL1XY and EA8AA are reused in the entry test.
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
        fixtures::writeLogbook(logbook(), {{"F5ABC"}, {"DL1XY"}, {"EA8AA"}});
    }
    // The pending list belongs to the singleton and is stored on disk, so it is emptied entry by
    // entry. Otherwise a QSO left waiting would appear in the next test's counts.
    void cleanup()
    {
        while (service()->pending().count() > 0)
            service()->pending().removeAt(0);
        TdmCloseLogbook();
        SetUI(nullptr);
    }

    void qsoReachesTheOpenLogbookAsASavedEntry()
    {
        TMAIN m;
        m.FichierOuvert(false);
        // The link is started through the same command path a menu would use; listen() then
        // re-applies settings on a free port.
        m.runCommand(QStringLiteral("StartWsjtxLink"));
        listen();
        QVERIFY(m.findChild<LinkIndicator *>(QStringLiteral("WsjtxIndicator")));
        QVERIFY(LoadLogbook(m, logbook()));
        TGridForm *grid = GridOf(m);
        QVERIFY(grid);
        // Moves the cursor to the first record, so the current-row check below proves the incoming
        // QSO moved the cursor to the new record.
        table().First();
        send(heartbeat(3));
        send(qsoLogged(3, ft8(QStringLiteral("K1ABC"), 0)));
        // QTRY is needed because datagrams are only read while the event loop runs. Here 3 records
        // from init() plus K1ABC make 4.
        QTRY_COMPARE(table().RecordCount(), 4);
        QCOMPARE(m.statusText(2), QStringLiteral("4 Contacts"));
        QVERIFY(TDM::instance()->LogbookModified());
        QVERIFY(m.action("ActionSave")->isEnabled());
        // The grid shows the new record.
        const int row = table().CurrentRow();
        QCOMPARE(table().Record(row).AsString(QsoField::Indicatif), QStringLiteral("K1ABC"));
        // The grid row is compared through PositionOf because the view's row order can differ from
        // the table's row index.
        QCOMPARE(grid->grid()->currentIndex().row(), table().PositionOf(row));
        QCOMPARE(table().Record(row).AsString(QsoField::Bande), QStringLiteral("20m"));
        // The indicator says when the last message came.
        QTRY_VERIFY(QRegularExpression(QStringLiteral("^WSJT-X \\d\\d:\\d\\d:\\d\\d$"))
                        .match(m.findChild<LinkIndicator *>()->text())
                        .hasMatch());
    }

    // A record is being edited when the QSO arrives. The link must defer the QSO instead of
    // posting it into the open edit.
    void editedRecordIsLeftAlone()
    {
        TMAIN m;
        m.FichierOuvert(false);
        m.runCommand(QStringLiteral("StartWsjtxLink"));
        listen();
        QVERIFY(LoadLogbook(m, logbook()));
        table().First();
        table().Edit();
        table().Fields(QsoField::Manager).SetAsString(u"en cours");
        send(qsoLogged(2, ft8(QStringLiteral("K1ABC"), 10)));
        // The deferred counter reaches 1 while the count stays 3 and the table stays in Edit
        // state. This shows the QSO neither posted nor cancelled the operator's change.
        QTRY_COMPARE(service()->deferred(), 1);
        QCOMPARE(table().RecordCount(), 3);
        QCOMPARE(table().state(), TraficTable::State::Edit);
        // Posting ends the edit, and only then is the deferred QSO appended. The first record
        // keeps its edited Manager field, and nothing was moved to the pending list.
        table().Post();
        QTRY_COMPARE(table().RecordCount(), 4);
        QCOMPARE(table().Record(table().RowAt(0)).AsString(QsoField::Manager), QStringLiteral("en cours"));
        QCOMPARE(service()->pending().count(), 0);
    }

    void withoutLogbookTheQsoWaitsOnDiskAndIsLoggedFromTheList()
    {
        TMAIN m;
        m.FichierOuvert(false);
        m.runCommand(QStringLiteral("StartWsjtxLink"));
        listen();
        send(qsoLogged(3, ft8(QStringLiteral("K1ABC"), 20)));
        QTRY_COMPARE(service()->pending().count(), 1);
        QFile file(LinkService::defaultPendingPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("K1ABC"));
        // Read back as the next start reads it.
        PendingQsos again(LinkService::defaultPendingPath());
        QCOMPARE(again.load(), QString());
        QCOMPARE(again.count(), 1);

        // The list window is opened while no logbook is loaded. The logbook is loaded afterwards,
        // so the Log button writes into whichever logbook is open at click time.
        m.action("ActionWsjtxPending")->trigger();
        auto *form = m.findChild<TPendingForm *>();
        QVERIFY(form);
        QCOMPARE(form->findChild<QTableWidget *>(QStringLiteral("PendingGrid"))->rowCount(), 1);
        QVERIFY(LoadLogbook(m, logbook()));
        form->select(0);
        form->findChild<QPushButton *>(QStringLiteral("PendingLogBtn"))->click();
        QCOMPARE(table().RecordCount(), 4);
        QCOMPARE(service()->pending().count(), 0);
        QCOMPARE(form->findChild<QTableWidget *>(QStringLiteral("PendingGrid"))->rowCount(), 0);
        QCOMPARE(m.statusText(2), QStringLiteral("4 Contacts"));
    }

    // The two QSOs take different routes. JA1XYZ is valid and goes straight into the logbook (4
    // records), while K1 is refused and waits in the list with its reason.
    void listCorrectsOrDiscards()
    {
        TMAIN m;
        m.FichierOuvert(false);
        m.runCommand(QStringLiteral("StartWsjtxLink"));
        listen();
        QVERIFY(LoadLogbook(m, logbook()));
        send(qsoLogged(2, ft8(QStringLiteral("K1"), 30)));      // callsign too short
        send(qsoLogged(2, ft8(QStringLiteral("JA1XYZ"), 35)));
        QTRY_COMPARE(table().RecordCount(), 4);
        QTRY_COMPARE(service()->pending().count(), 1);
        m.action("ActionWsjtxPending")->trigger();
        auto *form = m.findChild<TPendingForm *>();
        QVERIFY(form);
        form->select(0);
        auto *reason = form->findChild<QLabel *>(QStringLiteral("PendingReasonLabel"));
        QVERIFY2(reason->text().contains(QStringLiteral("L'indicatif est trop court")), qPrintable(reason->text()));
        // Logged as it is: still refused, still in the list.
        form->LogBtnClick();
        QCOMPARE(service()->pending().count(), 1);
        QCOMPARE(table().RecordCount(), 4);
        // Corrected: logged with the correction and the rest as received.
        form->findChild<QLineEdit *>(QStringLiteral("PendingCallEdit"))->setText(QStringLiteral("K1ABC"));
        // Only the callsign was changed. The reports and other fields come from the received QSO,
        // so the sent report "-08" lands in Rst_lui.
        form->LogBtnClick();
        QCOMPARE(service()->pending().count(), 0);
        QCOMPARE(table().RecordCount(), 5);
        const int row = table().CurrentRow();
        QCOMPARE(table().Record(row).AsString(QsoField::Indicatif), QStringLiteral("K1ABC"));
        QCOMPARE(table().Record(row).AsString(QsoField::Rst_lui), QStringLiteral("-08"));

        // Discarded after the question; "No" keeps it.
        send(qsoLogged(2, ft8(QStringLiteral("K2"), 39)));
        QTRY_COMPARE(service()->pending().count(), 1);
        form->select(0);
        // The queued answer is consumed by the confirmation question that the discard asks.
        m_ui->answer(QMessageBox::No);
        form->DiscardBtnClick();
        QCOMPARE(service()->pending().count(), 1);
        m_ui->answer(QMessageBox::Yes);
        form->DiscardBtnClick();
        QCOMPARE(service()->pending().count(), 0);
        QCOMPARE(table().RecordCount(), 5);
    }

    // The "off" row uses untouched defaults, so it also checks that highlighting starts disabled.
    void highlightGoesBackToTheSenderWhenAsked_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("off by default") << false;
        QTest::newRow("on") << true;
    }
    void highlightGoesBackToTheSenderWhenAsked()
    {
        QFETCH(bool, on);
        TMAIN m;
        m.FichierOuvert(false);
        m.runCommand(QStringLiteral("StartWsjtxLink"));
        if (on)
            listen(true);
        else {
            // Default settings with only the port changed. Nothing else may differ if the test is
            // to show that the defaults send nothing back.
            LinkSettings defaults;
            QVERIFY(!defaults.highlight);
            defaults.port = 0;
            service()->apply(defaults);
        }
        QVERIFY(LoadLogbook(m, logbook()));
        // This socket plays WSJT-X. The replies arrive at the address the datagrams came from, so
        // it sends and reads from the same bound socket.
        QUdpSocket wsjtx;
        QVERIFY(wsjtx.bind(QHostAddress::LocalHost, 0));
        auto fromWsjtx = [&](const QByteArray &d) { wsjtx.writeDatagram(d, QHostAddress::LocalHost, port()); };
        // A Status message comes first, carrying the id "WSJT-X" that the replies must echo.
        fromWsjtx(status(2, QStringLiteral("WSJT-X"), 14074000, QStringLiteral("FT8"), QString(), false));
        fromWsjtx(decode(2, QStringLiteral("WSJT-X"), QStringLiteral("CQ JA1XYZ PM95")));   // new country
        fromWsjtx(decode(2, QStringLiteral("WSJT-X"), QStringLiteral("CQ F5ABC JN18")));    // worked before
        fromWsjtx(decode(2, QStringLiteral("WSJT-X"), QStringLiteral("TNX 73 GL")));        // no callsign
        // No QTRY can prove that nothing arrives, so the test waits a fixed 400 ms and then
        // expects an empty socket.
        if (!on) {
            QTest::qWait(400);
            QVERIFY(!wsjtx.hasPendingDatagrams());
            return;
        }
        QList<QPair<QString, QColor>> got;
        // Waits up to 5 s for the first reply, then another 200 ms so both replies are queued
        // before the loop drains them.
        QTRY_VERIFY_WITH_TIMEOUT(wsjtx.hasPendingDatagrams(), 5000);
        QTest::qWait(200);
        while (wsjtx.hasPendingDatagrams()) {
            QDataStream in(wsjtx.receiveDatagram().data());
            // The reply is read field by field in Qt 5.2 stream format. The stream status must
            // stay Ok, which shows no field was missing.
            in.setVersion(QDataStream::Qt_5_2);
            quint32 magic, schema, type;
            QByteArray id, call;
            QColor bg, fg;
            bool last;
            in >> magic >> schema >> type >> id >> call >> bg >> fg >> last;
            QCOMPARE(in.status(), QDataStream::Ok);
            QCOMPARE(type, 13u);
            QCOMPARE(id, QByteArray("WSJT-X"));
            got.append({QString::fromUtf8(call), bg});
        }
        const LinkSettings s;
        // Exactly two replies, in decode order. The decode without a callsign produces none, and
        // the colours are those of default LinkSettings.
        QCOMPARE(got, (QList<QPair<QString, QColor>>{{"JA1XYZ", s.newDxcc}, {"F5ABC", s.workedBefore}}));
    }

    void entryDialogFollowsWsjtxWhenAsked()
    {
        TMAIN m;
        m.FichierOuvert(false);
        m.runCommand(QStringLiteral("StartWsjtxLink"));
        listen(false, true);
        QVERIFY(LoadLogbook(m, logbook()));
        // Any dialog shown while the entry window opens is accepted through its OkBtn.
        m_ui->answerDialog([](QDialog *d) {
            d->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
            return -1;
        });
        m.action("ActionSaisie")->trigger();
        auto *f = m.findChild<TSaisiForm *>();
        QVERIFY(f);
        auto *call = f->findChild<QLineEdit *>(QStringLiteral("IndicEdit"));
        auto *band = f->findChild<QComboBox *>(QStringLiteral("FreqCombo"));
        auto *mode = f->findChild<QComboBox *>(QStringLiteral("ModeCombo"));
        // 7074000 Hz must map to 40m, and the DX call fills the empty call field.
        send(status(2, QStringLiteral("WSJT-X"), 7074000, QStringLiteral("FT8"), QStringLiteral("K1ABC"), false));
        QTRY_COMPARE(call->text(), QStringLiteral("K1ABC"));
        QCOMPARE(band->currentText(), QStringLiteral("40m"));
        QCOMPARE(mode->currentText(), QStringLiteral("FT8"));
        // Typed over: the same Status again leaves the typing alone...
        band->setCurrentText(QStringLiteral("30m"));
        // Only the mode changed, at the same frequency. The mode follows, but the band the
        // operator typed stays.
        send(status(2, QStringLiteral("WSJT-X"), 7074000, QStringLiteral("FT4"), QStringLiteral("K1ABC"), false));
        QTRY_COMPARE(mode->currentText(), QStringLiteral("FT4"));
        QCOMPARE(band->currentText(), QStringLiteral("30m"));
        // ...until WSJT-X moves.
        send(status(2, QStringLiteral("WSJT-X"), 14074000, QStringLiteral("FT4"), QStringLiteral("JA1XYZ"), false));
        QTRY_COMPARE(band->currentText(), QStringLiteral("20m"));
        QCOMPARE(call->text(), QStringLiteral("JA1XYZ"));
        // The call the operator typed stays.
        call->setText(QStringLiteral("DL1XY"));
        send(status(2, QStringLiteral("WSJT-X"), 14074000, QStringLiteral("FT4"), QStringLiteral("EA8AA"), false));
        // Nothing should change, so the test uses a fixed wait instead of QTRY.
        QTest::qWait(300);
        QCOMPARE(call->text(), QStringLiteral("DL1XY"));
    }

    void setupPageRefusesBadLinesAndApplies()
    {
        TMAIN m;
        m.FichierOuvert(false);
        m.runCommand(QStringLiteral("StartWsjtxLink"));
        listen();
        // Binds port 0 only to learn a free port, then closes the socket so the link can take that
        // port.
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
        const quint16 free = probe.localPort();
        probe.close();
        TSetupForm f(&m);
        f.CreateForm();
        f.show();
        auto *page = f.findChild<QWidget *>(QStringLiteral("WsjtxPage"));
        QVERIFY(page);
        QVERIFY(f.findChild<QCheckBox *>(QStringLiteral("WsjtxEnabledCheck"))->isChecked());
        QVERIFY(!f.findChild<QCheckBox *>(QStringLiteral("WsjtxHighlightCheck"))->isChecked());
        QCOMPARE(f.findChild<QLineEdit *>(QStringLiteral("WsjtxAddressEdit"))->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(f.findChild<QSpinBox *>(QStringLiteral("WsjtxPortSpin"))->value(), 2237);
        f.findChild<QSpinBox *>(QStringLiteral("WsjtxPortSpin"))->setValue(free);
        auto *forward = f.findChild<QPlainTextEdit *>(QStringLiteral("WsjtxForwardEdit"));
        forward->setPlainText(QStringLiteral("127.0.0.1:2238\nGridTracker"));
        f.findChild<QCheckBox *>(QStringLiteral("WsjtxHighlightCheck"))->setChecked(true);
        // The save button is found as the only unnamed direct child of the page's parent, since it
        // has no object name.
        auto *save = page->parentWidget()->findChild<QPushButton *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(save);
        save->click();
        QVERIFY(f.isVisible());
        QVERIFY2(m_ui->last() && m_ui->last()->text.contains(QStringLiteral("la ligne 2 des renvois")),
                 qPrintable(m_ui->texts().join(u'|')));
        QVERIFY(!Settings().contains(QStringLiteral("WSJTX"), QStringLiteral("Port")));
        // The blank line is skipped, giving two forwards, and the bracketed IPv6 address is stored
        // without its brackets.
        forward->setPlainText(QStringLiteral("127.0.0.1:2238\n\n[::1]:2239"));
        save->click();
        QVERIFY(!f.isVisible());
        QCOMPARE(Settings().readInteger(QStringLiteral("WSJTX"), QStringLiteral("Port"), 0), int(free));
        const LinkSettings stored = readLinkSettings(Settings());
        QCOMPARE(stored.forward.size(), 2);
        QCOMPARE(stored.forward[1], (Endpoint{QStringLiteral("::1"), 2239}));
        QVERIFY(stored.highlight);
        // Applied at once: the link listens on the new port.
        QCOMPARE(port(), free);
        QVERIFY(service()->settings().highlight);
    }
};

// Creates the application and runs every private slot in order, with init() and cleanup() around
// each one.
QTEST_MAIN(TestWsjtxProgram)
#include "test_wsjtxprogram.moc"
