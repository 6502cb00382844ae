// The record browser over a small logbook, driven like an operator would.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "dxcc/dxcclist.h"
#include "logbook/mergesort.h"
#include "logbook/traficsource.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "views/gridform.h"
#include "app/logbookcommands.h"
#include "views/recordsearch.h"
#include "views/rmform.h"
#include "logbook/qsoextra.h"
#include "views/viewswindows.h"

#include "common/logfixtures.h"
#include "common/testshell.h"
#include "common/widgets.h"
#include "common/windowtest.h"
#include "ui/childwindows.h"
#include "ui/mainmessage.h"

using namespace trafi;
using trafi::testing::child;
using namespace trafi::fixtures;

// Registered so that QTest data columns and QFETCH in duplicates_data and duplicates can carry a
// QList of fixture QSOs.
Q_DECLARE_METATYPE(QList<trafi::fixtures::Qso>)

class TestRMForm : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Created afresh in init before open() runs and reset in cleanup only after the shell, so the
    // browser and grid windows go before the data they show.
    std::unique_ptr<TDM> m_dm;
    // Rebuilt by every call to open(), so a test that reopens a logbook gets a new shell, browser
    // and grid.
    std::unique_ptr<TestShell> m_shell;
    // Set by startWindowTest in init. It records each message shown (shown, last()) and each beep,
    // and replays the answers queued with answer() when a question comes up. cleanup unhooks it
    // with SetUI(nullptr).
    ScriptedInteraction *m_ui = nullptr;
    // Points into a child window that the current shell owns. It is nulled before the shell is
    // reset in both open() and cleanup, so it never outlives its window.
    TRMForm *m_form = nullptr;

    // Valid only between init and cleanup, while m_dm exists; every test reads and moves records
    // through it.
    TraficTable &table() { return *m_dm->Table(); }
    // Callsign of the table's current record. Navigation and search tests use it to follow where
    // the one current record has gone.
    QString current() { return table().Current().AsString(QsoField::Indicatif); }
    // Writes the QSOs to R.tfb in the temporary directory, loads that file into a new shell, and
    // opens the browser on it. Calling it again, as the compaction test does, overwrites the file
    // that init wrote.
    void open(const QList<Qso> &qsos)
    {
        // The form belongs to the old shell and is deleted with it, so the pointer is cleared
        // first.
        m_form = nullptr;
        m_shell.reset();
        m_shell = std::make_unique<TestShell>();
        writeLogbook(m_dir->filePath("R.tfb"), qsos);
        QVERIFY(LoadLogbook(*m_shell, m_dir->filePath("R.tfb")));
        // The shell returns a generic window; qobject_cast gives null for anything other than the
        // browser, and the QVERIFY below catches that.
        m_form = qobject_cast<TRMForm *>(m_shell->openChildWindow(ChildWindow::Browser));
        QVERIFY(m_form);
        // The shell is sized and shown, so the controls the tests give focus to and type into are
        // on a visible window.
        m_shell->resize(1000, 700);
        m_shell->show();
    }
    // Returns true if any message the shell has recorded carries this code. Messages pile up
    // across the test until something clears them, as typingEditsAndPostStoresTheRecord does
    // before its Post.
    bool messageSent(int code)
    {
        for (const auto &m : m_shell->messages)
            if (m.first == code)
                return true;
        return false;
    }

private slots:
    // Runs once for the whole class. The country combo, the zones and the France in every record
    // all come from this DXCC list.
    void initTestCase()
    {
        QVERIFY(dxccList().load(QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta"), AdifCodeRule::Required));
    }
    // Runs before every test function and every data row, so each one starts from a fresh
    // directory, fresh settings and the same five QSOs.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The settings file lives inside the per-test directory, so values written by one test,
        // such as the browser position, do not reach the next.
        m_ui = testing::startWindowTest(m_dir->filePath("settings"));
        // Registered before the shell is asked for the browser or the grid window.
        RegisterViewWindows();
        m_dm = std::make_unique<TDM>();
        // byNumero order: 0 F5ABC, 1 DL1XY, 2 EA8AA, 3 G4ABC, 4 F5ABD
        open({{"F5ABC", "05/02/2024", "10:00", "20m", "CW", "via f5abc"},
              {"DL1XY", "01/02/2024", "12:00", "40m", "SSB", "QSL F5ABC direct"},
              {"EA8AA", "03/02/2024", "09:30", "15m", "RTTY", ""},
              {"G4ABC", "03/02/2024", "08:00", "10m", "CW", "5abc"},
              {"F5ABD", "02/02/2024", "23:00", "80m", "SSB", ""}});
    }
    // Tears down in the reverse order of init: form pointer, shell, then data module.
    void cleanup()
    {
        m_form = nullptr;
        m_shell.reset();
        m_dm.reset();
        // closingWithAStoreThatFails switches the failing settings write on; turning it off here
        // keeps the next test's closes from failing.
        Settings::setWriteFailure(false);
        // Unhooks the scripted interaction that init installed.
        SetUI(nullptr);
    }

    // Record 0 in number order is F5ABC, so First() must put its values into the bound controls.
    void showsTheCurrentRecordInItsControls()
    {
        // The French window title is compared exactly.
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Navigateur (Recherches et modifications)"));
        table().First();
        // The controls are found by object name: DBEdit1 is the callsign, DBEdit2 the date and
        // DBEdit3 the time.
        QCOMPARE(child<QLineEdit>(m_form, "DBEdit1")->text(), QStringLiteral("F5ABC"));
        QCOMPARE(child<QLineEdit>(m_form, "DBEdit2")->text(), QStringLiteral("05/02/2024"));
        QCOMPARE(child<QLineEdit>(m_form, "DBEdit3")->text(), QStringLiteral("10:00"));
        QCOMPARE(child<QComboBox>(m_form, "DBComboBox1")->currentText(), QStringLiteral("20m"));
        // The country is checked as well, although the fixture line has no country column.
        QCOMPARE(child<QComboBox>(m_form, "PaysCombo")->currentText(), QStringLiteral("France"));
        // InfoMemo shows the Manager field: typingEditsAndPostStoresTheRecord later finds "via
        // f5abc" there after a Post.
        QCOMPARE(child<QPlainTextEdit>(m_form, "InfoMemo")->toPlainText(), QStringLiteral("via f5abc"));
        // The callsign is drawn in red, RGB CC0000.
        QCOMPARE(child<QLineEdit>(m_form, "DBEdit1")->palette().color(QPalette::Text), QColor(0xCC, 0, 0));
        // The navigator moves the one current record: the grid follows.
        m_form->navButton(TRMForm::nbNext)->click();
        // nbNext moves from number 0 to number 1, DL1XY, in the byNumero order that init notes.
        QCOMPARE(current(), QStringLiteral("DL1XY"));
        QCOMPARE(child<QLineEdit>(m_form, "DBEdit1")->text(), QStringLiteral("DL1XY"));
        // The grid window shares the table, so its selected row follows the browser to row 1.
        auto *grid = qobject_cast<TGridForm *>(m_shell->childWindow(ChildWindow::Grid));
        QCOMPARE(grid->grid()->currentIndex().row(), 1);
        // nbLast reaches number 4, F5ABD.
        m_form->navButton(TRMForm::nbLast)->click();
        QCOMPARE(child<QLineEdit>(m_form, "DBEdit1")->text(), QStringLiteral("F5ABD"));
        // On the last record Next is disabled while First stays enabled. Post is disabled because
        // nothing has been edited and the table is still browsing.
        QVERIFY(!m_form->navButton(TRMForm::nbNext)->isEnabled());
        QVERIFY(m_form->navButton(TRMForm::nbFirst)->isEnabled());
        QVERIFY(!m_form->navButton(TRMForm::nbPost)->isEnabled());
        // Assumes the NavButton values from nbFirst to nbRefresh are consecutive, so the loop
        // visits all ten buttons in display order.
        QStringList hints;
        for (int b = TRMForm::nbFirst; b <= TRMForm::nbRefresh; ++b)
            hints << m_form->navButton(TRMForm::NavButton(b))->toolTip();
        QCOMPARE(hints, (QStringList{"Aller au premier Qso", "Aller au Qso précédent", "Aller au Qso suivant",
                                     "Aller au dernier Qso", "Insérer un Qso", "Supprimer ce Qso", "Modifier ce Qso",
                                     "Accepter les modifications", "Annuler les modifications",
                                     "Rafraîchir les données"}));
    }

    // Typing into a bound control must open the edit by itself, and Post must write every changed
    // control back.
    void typingEditsAndPostStoresTheRecord()
    {
        table().First();
        // Cleared first, so the check at the end proves that the Post is what marked the logbook
        // modified.
        m_dm->SetLogbookModified(false);
        auto *call = child<QLineEdit>(m_form, "DBEdit1");
        call->setFocus();
        call->selectAll();
        // The typed zero comes back stored as Ø ("F6A0" becomes "F6AØ").
        QTest::keyClicks(call, "F6A0");
        // Typing alone moves the table from Browse to Edit, which enables Post.
        QCOMPARE(table().state(), TraficTable::State::Edit);
        QVERIFY(m_form->navButton(TRMForm::nbPost)->isEnabled());
        // DBCheckBox1 is bound to Qsl_Rec, as the check after the Post shows.
        child<QCheckBox>(m_form, "DBCheckBox1")->click();
        // Cleared so that RecordCount can only have been sent by the Post.
        m_shell->messages.clear();
        m_form->navButton(TRMForm::nbPost)->click();
        QCOMPARE(table().state(), TraficTable::State::Browse);
        const RecordRef r = table().Record(table().CurrentRow());
        QCOMPARE(r.AsString(QsoField::Indicatif), QStringLiteral("F6AØ"));
        QVERIFY(r.AsBoolean(QsoField::Qsl_Rec));
        // A field the operator did not touch keeps its value through the Post.
        QCOMPARE(r.AsString(QsoField::Manager), QStringLiteral("via f5abc"));
        QVERIFY(m_dm->LogbookModified());
        QVERIFY(messageSent(MainCode::RecordCount));
    }

    // A digital-mode QSO corrected by hand: the reports in dB keep their sign.
    void reportsInDbAreTypedAndStored()
    {
        // The mode combo takes free text through its line edit.
        table().First();
        auto *mode = child<QComboBox>(m_form, "DBComboBox2");
        mode->lineEdit()->selectAll();
        QTest::keyClicks(mode->lineEdit(), "FT8");
        // DBEdit4 is bound to Rst_lui and DBEdit5 to Rst_moi; each receives a signed dB report.
        for (const auto &[name, text] : {std::pair{"DBEdit4", "-10"}, std::pair{"DBEdit5", "+05"}}) {
            auto *e = child<QLineEdit>(m_form, name);
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, text);
            // The control keeps exactly what was typed: the plus sign and the leading zero of
            // "+05" stay, and it does not become "5".
            QCOMPARE(e->text(), QString::fromLatin1(text));
        }
        m_form->navButton(TRMForm::nbPost)->click();
        QCOMPARE(table().state(), TraficTable::State::Browse);
        const RecordRef r = table().Record(table().CurrentRow());
        QCOMPARE(r.AsString(QsoField::Mode), QStringLiteral("FT8"));
        QCOMPARE(r.AsString(QsoField::Rst_lui), QStringLiteral("-10"));
        QCOMPARE(r.AsString(QsoField::Rst_moi), QStringLiteral("+05"));
    }

    // The whole text the import kept of a long callsign goes with the
    // callsign corrected by hand; the memo's other fields stay.
    void aCorrectedCallDropsItsKeptWholeText()
    {
        // The logbook is upgraded before the record is given an AdifExtra value.
        m_dm->UpgradeLogbook();
        table().First();
        // Set through the table, not the form: the callsign is "VP2V/DL1ABC/" and the memo holds
        // the longer whole text "VP2V/DL1ABC/P" under CALL, next to an unrelated APP_X_Y entry.
        table().Edit();
        table().Fields(QsoField::Indicatif).SetAsString(u"VP2V/DL1ABC/");
        table().Fields(QsoField::AdifExtra)
            .SetAsString(withAdifExtraValue(withAdifExtraValue({}, u"CALL", u"VP2V/DL1ABC/P"), u"APP_X_Y", u"Z"));
        // The Post returns the table to Browse, so the typing below opens a new edit through the
        // form.
        table().Post();
        auto *call = child<QLineEdit>(m_form, "DBEdit1");
        call->setFocus();
        call->selectAll();
        // The operator's correction replaces the callsign, so the kept CALL text no longer
        // describes the record.
        QTest::keyClicks(call, "F6AA");
        m_form->navButton(TRMForm::nbPost)->click();
        QCOMPARE(table().state(), TraficTable::State::Browse);
        const QString memo = table().Record(table().CurrentRow()).AsString(QsoField::AdifExtra);
        // Only CALL goes; APP_X_Y keeps its value Z.
        QVERIFY(adifExtraValue(memo, u"CALL").isNull());
        QCOMPARE(adifExtraValue(memo, u"APP_X_Y"), QStringLiteral("Z"));
    }

    // Both the day (32) and the month (13) are out of range. The callsign is changed too, so the
    // Cancel must restore two fields.
    void aBadDateIsRefusedAndTheRecordStaysWhole()
    {
        table().First();
        auto *date = child<QLineEdit>(m_form, "DBEdit2");
        date->selectAll();
        QTest::keyClicks(date, "32/13/2024");
        child<QLineEdit>(m_form, "DBEdit1")->selectAll();
        QTest::keyClicks(child<QLineEdit>(m_form, "DBEdit1"), "F1XYZ");
        m_form->navButton(TRMForm::nbPost)->click();
        // Post shows a message that quotes the refused text.
        QVERIFY(m_ui->last());
        QVERIFY(m_ui->last()->text.contains(QStringLiteral("32/13/2024")));
        // The refusal keeps the table in Edit, so the typed values are not lost before the
        // operator cancels.
        QCOMPARE(table().state(), TraficTable::State::Edit);
        // Cancel restores both the stored record and the date control.
        m_form->navButton(TRMForm::nbCancel)->click();
        QCOMPARE(table().Record(table().CurrentRow()).AsString(QsoField::Indicatif), QStringLiteral("F5ABC"));
        QCOMPARE(table().Record(table().CurrentRow()).AsString(QsoField::Date), QStringLiteral("05/02/2024"));
        QCOMPARE(date->text(), QStringLiteral("05/02/2024"));
    }

    // The browser stores a typed IOTA reference as the entry dialogs do and
    // refuses one that is none, the record staying in edit with nothing lost.
    void iotaTypedInTheBrowser_data()
    {
        // The test branches on a stored value of "!", which marks the refused row; an empty stored
        // value means the field was cleared.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        // "eu005" is stored as "EU-005": the letters are made upper case and the dash is added.
        QTest::newRow("no dash, typed zeros") << "eu005" << "EU-005";
        // "af 4" is stored as "AF-004": the space gives way to a dash and the number is padded to
        // three digits.
        QTest::newRow("short number") << "af 4" << "AF-004";
        QTest::newRow("cleared") << "" << "";
        // "EU--00" is not a reference, so it is refused.
        QTest::newRow("not a reference") << "EU--00" << "!";
    }
    void iotaTypedInTheBrowser()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        table().First();
        auto *iota = child<QLineEdit>(m_form, "DBEdit10");
        iota->setFocus();
        iota->selectAll();
        // Delete after selectAll empties the field, so the "cleared" row types nothing and leaves
        // it empty.
        QTest::keyClick(iota, Qt::Key_Delete);
        QTest::keyClicks(iota, typed);
        child<QLineEdit>(m_form, "DBEdit1")->selectAll();
        // The callsign is changed as well, so a stored row must keep F1XYZ and a refused row's
        // Cancel must bring back F5ABC.
        QTest::keyClicks(child<QLineEdit>(m_form, "DBEdit1"), "F1XYZ");
        m_form->navButton(TRMForm::nbPost)->click();
        if (stored == "!") {
            QVERIFY(m_ui->last());
            // The message quotes the field as shown, with its zeros displayed as Ø.
            QVERIFY2(m_ui->last()->text.startsWith(QStringLiteral("La référence IOTA « EU--ØØ »")),
                     qPrintable(m_ui->last()->text));
            QCOMPARE(table().state(), TraficTable::State::Edit);
            // The refused text stays in the control for the operator to correct.
            QCOMPARE(iota->text(), QStringLiteral("EU--ØØ"));
            m_form->navButton(TRMForm::nbCancel)->click();
            QCOMPARE(table().Record(table().CurrentRow()).AsString(QsoField::Indicatif), QStringLiteral("F5ABC"));
            return;
        }
        QCOMPARE(table().state(), TraficTable::State::Browse);
        const RecordRef r = table().Record(table().CurrentRow());
        QCOMPARE(r.AsString(QsoField::Iota), stored);
        QCOMPARE(r.AsString(QsoField::Indicatif), QStringLiteral("F1XYZ"));
        // After the Post the control shows the stored, normalised form and not what was typed.
        QCOMPARE(iota->text(), stored);
    }

    // A locator typed in the browser is stored the standard way, as the entry
    // dialogs and the import store it.
    void locatorTypedInTheBrowser()
    {
        // "jn18DU" is stored as "JN18du": the first four characters in upper case and the
        // subsquare in lower case.
        table().First();
        auto *loc = child<QLineEdit>(m_form, "DBEdit6");
        loc->setFocus();
        loc->selectAll();
        QTest::keyClicks(loc, "jn18DU");
        m_form->navButton(TRMForm::nbPost)->click();
        QCOMPARE(table().state(), TraficTable::State::Browse);
        // The normalised locator goes both to the record and back to the control.
        QCOMPARE(table().Record(table().CurrentRow()).AsString(QsoField::Locator), QStringLiteral("JN18du"));
        QCOMPARE(loc->text(), QStringLiteral("JN18du"));
    }

    void insertAndDelete()
    {
        // Insert empties the controls and puts the table in Insert.
        m_form->navButton(TRMForm::nbInsert)->click();
        QCOMPARE(table().state(), TraficTable::State::Insert);
        QCOMPARE(child<QLineEdit>(m_form, "DBEdit1")->text(), QString());
        QTest::keyClicks(child<QLineEdit>(m_form, "DBEdit1"), "K1ABC");
        QTest::keyClicks(child<QLineEdit>(m_form, "DBEdit2"), "07/02/2024");
        m_form->navButton(TRMForm::nbPost)->click();
        // Five records plus the new one.
        QCOMPARE(table().RecordCount(), 6);
        QCOMPARE(current(), QStringLiteral("K1ABC"));
        // Numbers 0 to 4 are taken, so the new record gets 5 and becomes current.
        QCOMPARE(table().Current().AsInteger(QsoField::NmrQso), 5);
        // The Yes is queued before the click, because Delete asks for confirmation.
        m_ui->answer(QMessageBox::Yes);
        m_form->navButton(TRMForm::nbDelete)->click();
        QCOMPARE(table().RecordCount(), 5);
        QVERIFY(!calls(table()).contains(QStringLiteral("K1ABC")));
        // Status bar pane 2 shows the updated count.
        QCOMPARE(m_shell->statusText(2), QStringLiteral("5 Contacts"));
    }

    void countryBoxFillsTheZones()
    {
        table().First();
        // The DL prefix's entry gives the expected name and zones, so the test does not depend on
        // the list's wording.
        const TPAYSDXCC *dl = dxccList().findPrefix(u"DL");
        QVERIFY(dl);
        auto *pays = child<QComboBox>(m_form, "PaysCombo");
        const int i = pays->findText(dl->FPYS);
        QVERIFY(i >= 0);
        pays->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt reserves for user choices, so the
        // signal is emitted by hand as a user pick would.
        emit pays->activated(i);
        // Picking a country copies its CQ and WAC zones into the controls straight away.
        QCOMPARE(child<QLineEdit>(m_form, "CQEdit")->text(), dl->FCQZ);
        QCOMPARE(child<QLineEdit>(m_form, "WACEdit")->text(), dl->FWAC);
        m_form->navButton(TRMForm::nbPost)->click();
        const RecordRef r = table().Record(table().CurrentRow());
        QCOMPARE(r.AsString(QsoField::Pays_dxcc), dl->FPYS);
        QCOMPARE(r.AsString(QsoField::Zone_CQ), dl->FCQZ);
        // The ITU zone is stored too, though the form has no control for it that the test checks.
        QCOMPARE(r.AsString(QsoField::Zone_ITU), dl->FITU);
        QCOMPARE(r.AsString(QsoField::Zone_WAC), dl->FWAC);

        // A name that is not in the list keeps the zones.
        pays->lineEdit()->selectAll();
        // A free text that matches no entry is stored as the country name.
        QTest::keyClicks(pays->lineEdit(), "Atlantis");
        m_form->navButton(TRMForm::nbPost)->click();
        const RecordRef r2 = table().Record(table().CurrentRow());
        QCOMPARE(r2.AsString(QsoField::Pays_dxcc), QStringLiteral("Atlantis"));
        // The zones stored by the previous Post for DL stay as they were.
        QCOMPARE(r2.AsString(QsoField::Zone_CQ), dl->FCQZ);
        QCOMPARE(r2.AsString(QsoField::Zone_WAC), dl->FWAC);
    }

    void search_data()
    {
        // The search joins a record's fields in order and ignores case, so a text can run from the
        // end of one field into the start of the next.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QStringList>("hits");
        // "5abc" hits F5ABC (callsign), DL1XY (memo "QSL F5ABC direct") and G4ABC (memo "5abc"),
        // in number order.
        QTest::newRow("any field, any case") << "5abc" << true << QStringList{"F5ABC", "DL1XY", "G4ABC"};
        // Started from the last record and going backward, the same hits come in reverse order.
        QTest::newRow("backwards") << "5ABC" << false << QStringList{"G4ABC", "DL1XY", "F5ABC"};
        // "ABC05/" is the end of the callsign F5ABC followed by the start of its date 05/02/2024.
        QTest::newRow("callsign into date") << "ABC05/" << true << QStringList{"F5ABC"};
        // "0010M" is the end of G4ABC's time 08:00 followed by its band 10m; F5ABC gives "0020m"
        // and does not match.
        QTest::newRow("time into band") << "0010M" << true << QStringList{"G4ABC"};
        // "cw599" is the mode CW followed by the report, so only the two CW records are hits.
        QTest::newRow("mode into report") << "cw599" << true << QStringList{"F5ABC", "G4ABC"};
        // Every record carries France and zone 14 whatever its callsign, so all five are hits.
        QTest::newRow("country into zone") << "France14" << true
                                           << QStringList{"F5ABC", "DL1XY", "EA8AA", "G4ABC", "F5ABD"};
        QTest::newRow("nowhere") << "ZZ9" << true << QStringList{};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(bool, forward);
        QFETCH(QStringList, hits);
        // The search starts from the current record, so it is placed at the end where the chosen
        // direction begins.
        if (forward)
            table().First();
        else
            table().Last();
        auto *find = child<QLineEdit>(m_form, "TrouveEdit");
        auto *btn = child<QPushButton>(m_form, "SearchBtn");
        find->setText(text);
        // DirGroup1 searches forward and DirGroup0 backward.
        child<QRadioButton>(m_form, forward ? "DirGroup1" : "DirGroup0")->click();
        QStringList found;
        // Clicks until a message appears, at most ten times. Each click with no message has moved
        // to the next hit and relabelled the button "Suivant".
        for (int i = 0; i < 10 && m_ui->shown.isEmpty(); ++i) {
            btn->click();
            if (m_ui->shown.isEmpty()) {
                found << current();
                QCOMPARE(btn->text(), QStringLiteral("Suivant"));
            }
        }
        QCOMPARE(found, hits);
        // Reaching the end of the file gives exactly one message, the offer to wrap around.
        QCOMPARE(m_ui->shown.size(), 1);
        QCOMPARE(m_ui->last()->text,
                 forward ? QStringLiteral("Fin de fichier atteinte !\r\nReprendre la recherche au début du fichier ?")
                         : QStringLiteral("Début de fichier atteint !\r\nReprendre la recherche à la fin du fichier ?"));
        // After the end-of-file question the button reads "Chercher" again and a default beep has
        // sounded.
        QCOMPARE(btn->text(), QStringLiteral("Chercher"));
        QCOMPARE(m_ui->beeps.last(), Interaction::Beep::Default);
    }

    // At the end the search offers to go on from the other end: the first
    // hit comes back; a text found nowhere is said so.
    void searchWraps()
    {
        auto *find = child<QLineEdit>(m_form, "TrouveEdit");
        auto *btn = child<QPushButton>(m_form, "SearchBtn");
        // Only F5ABC and G4ABC contain "cw599" (see search_data).
        find->setText(QStringLiteral("cw599"));
        child<QRadioButton>(m_form, "DirGroup1")->click();
        table().First();
        QStringList found;
        // The Yes accepts the wrap question, so the third click goes on from the other end and
        // lands on F5ABC again.
        m_ui->answer(QMessageBox::Yes);
        for (int i = 0; i < 3; ++i) {
            btn->click();
            found << current();
        }
        QCOMPARE(found, (QStringList{"F5ABC", "G4ABC", "F5ABC"}));
        // Only the wrap question was shown; the hits themselves show nothing.
        QCOMPARE(m_ui->shown.size(), 1);
        QCOMPARE(btn->text(), QStringLiteral("Suivant"));

        m_ui->clear();
        // A text found nowhere, even after wrapping, gets its own message and resets the button.
        find->setText(QStringLiteral("ZZ9"));
        m_ui->answer(QMessageBox::Yes);
        btn->click();
        QCOMPARE(m_ui->last()->text, QStringLiteral("Aucun QSO ne contient ce texte."));
        QCOMPARE(btn->text(), QStringLiteral("Chercher"));
    }

    void searchNeedsTwoCharacters()
    {
        auto *find = child<QLineEdit>(m_form, "TrouveEdit");
        // The search button starts disabled while the search text is empty.
        QVERIFY(!child<QPushButton>(m_form, "SearchBtn")->isEnabled());
        QTest::keyClicks(find, "5");
        // One character is not enough: the button and the direction group both stay disabled.
        QVERIFY(!child<QPushButton>(m_form, "SearchBtn")->isEnabled());
        QVERIFY(!child<QGroupBox>(m_form, "DirGroup")->isEnabled());
        QTest::keyClicks(find, "A");
        QVERIFY(child<QPushButton>(m_form, "SearchBtn")->isEnabled());
        QVERIFY(child<QGroupBox>(m_form, "DirGroup")->isEnabled());
        // Forward is the direction already chosen when the group is enabled.
        QVERIFY(child<QRadioButton>(m_form, "DirGroup1")->isChecked());
    }

    void sortChoiceIsPendingUntilClose_data()
    {
        // item is the ClassGroup radio button index; label is the wording the save question uses
        // for that order.
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("label");
        QTest::newRow("dates") << 2 << "la date";
        QTest::newRow("callsigns") << 1 << "l'indicatif";
        // Going back to number order leaves no sort pending, so no question is asked.
        QTest::newRow("back to numbers") << 0 << "";
    }
    void sortChoiceIsPendingUntilClose()
    {
        QFETCH(int, item);
        QFETCH(QString, label);
        // The browser opens in number order.
        QVERIFY(child<QRadioButton>(m_form, "ClassGroup0")->isChecked());
        // The date sort is applied at once: date then time gives DL1XY (01/02), F5ABD (02/02),
        // G4ABC (03/02 08:00), EA8AA (03/02 09:30), F5ABC (05/02).
        child<QRadioButton>(m_form, "ClassGroup2")->click();
        QCOMPARE(PendingSort(), 2);
        QCOMPARE(calls(table()), (QStringList{"DL1XY", "F5ABD", "G4ABC", "EA8AA", "F5ABC"}));
        // The row's own choice replaces the date sort as the pending one.
        child<QRadioButton>(m_form, QStringLiteral("ClassGroup%1").arg(item).toLatin1().constData())->click();
        QCOMPARE(PendingSort(), item);
        // The No declines the save the closing asks about.
        m_ui->answer(QMessageBox::No);
        // The browser sits in an MDI subwindow; closing that subwindow closes the form.
        m_form->parentWidget()->close();
        QVERIFY(messageSent(MainCode::CloseBrowser));
        if (label.isEmpty()) {
            QVERIFY(m_ui->shown.isEmpty());
        } else {
            QVERIFY(m_ui->shown.size() >= 1);
            QCOMPARE(m_ui->shown.first().text, QStringLiteral("Vous avez reclassé ce fichier selon ") + label
                                                   + QStringLiteral(".\r\nSouhaitez-vous sauvegarder ce fichier "
                                                                    "selon ce classement ?"));
        }
        // Closing clears the pending sort in both branches.
        QCOMPARE(PendingSort(), 0);
    }

    void closingStoresThePosition()
    {
        // The position stored is that of the subwindow, not of the form inside it.
        m_form->parentWidget()->move(120, 70);
        m_form->parentWidget()->close();
        Settings s;
        // The position goes under section Divers as RmfLeft and RmfTop.
        QCOMPARE(s.readInteger("Divers", "RmfLeft", 0), 120);
        QCOMPARE(s.readInteger("Divers", "RmfTop", 0), 70);
        QVERIFY(messageSent(MainCode::CloseBrowser));
        // The browser's bit is cleared from the shell's mask of open windows.
        QVERIFY(!(m_shell->openWindows() & quint16(ChildWindow::Browser)));
    }

    void closingWithAStoreThatFails()
    {
        // Every settings write now fails, so storing the position on close fails.
        Settings::setWriteFailure(true);
        m_form->parentWidget()->close();
        QCOMPARE(m_ui->beeps.last(), Interaction::Beep::Error);
        // The failure is reported with an error beep and a warning message.
        QCOMPARE(m_ui->last()->text, SettingsWriteErrorText);
        QCOMPARE(m_ui->last()->icon, MsgIcon::Warning);
        // The browser still closes and tells the shell, despite the failed write.
        QVERIFY(messageSent(MainCode::CloseBrowser));
    }

    // A duplicate: same callsign, band and mode within minutes of another.
    void duplicates_data()
    {
        // Fixture QSOs not given a band or mode get 20m and CW, which the expected lines show.
        QTest::addColumn<QList<Qso>>("qsos");
        QTest::addColumn<QStringList>("reported");
        Qso a{"F5AAA", "01/01/2024", "10:00"};
        Qso b{"F5AAA", "02/01/2024", "11:00"};
        Qso other{"DL1AA", "01/01/2024", "10:00"};
        // One entry is reported for a pair of identical QSOs; the DL1AA between them does not
        // separate them.
        QTest::newRow("first of the run involved")
            << QList<Qso>{a, other, a} << QStringList{"F5AAA 01/01/2024 10:00 20m CW"};
        // Only the repeated b is reported; a is a day earlier.
        QTest::newRow("both after an earlier QSO")
            << QList<Qso>{a, b, b} << QStringList{"F5AAA 02/01/2024 11:00 20m CW"};
        // Three identical QSOs give two reports.
        QTest::newRow("three alike") << QList<Qso>{a, a, a}
                                     << QStringList{"F5AAA 01/01/2024 10:00 20m CW", "F5AAA 01/01/2024 10:00 20m CW"};
        // Callsigns are compared with case, so "f5aaa" is not a duplicate of "F5AAA".
        QTest::newRow("case differs") << QList<Qso>{a, Qso{"f5aaa", "01/01/2024", "10:00"}} << QStringList{};
        // The trailing blank is trimmed before comparing, and the report shows the trimmed call.
        QTest::newRow("blanks trimmed") << QList<Qso>{a, Qso{"F5AAA ", "01/01/2024", "10:00"}}
                                        << QStringList{"F5AAA 01/01/2024 10:00 20m CW"};
        QTest::newRow("other date") << QList<Qso>{a, Qso{"F5AAA", "01/01/2025", "10:00"}} << QStringList{};
        QTest::newRow("other band") << QList<Qso>{a, Qso{"F5AAA", "01/01/2024", "10:00", "40m"}} << QStringList{};
        QTest::newRow("other mode") << QList<Qso>{a, Qso{"F5AAA", "01/01/2024", "10:00", "20m", "SSB"}}
                                    << QStringList{};
        // Six minutes apart is close enough to count; an hour apart is not.
        QTest::newRow("six minutes later")
            << QList<Qso>{a, Qso{"F5AAA", "01/01/2024", "10:06"}} << QStringList{"F5AAA 01/01/2024 10:06 20m CW"};
        QTest::newRow("an hour later") << QList<Qso>{a, Qso{"F5AAA", "01/01/2024", "11:00"}} << QStringList{};
        // 23:58 and 00:03 on the next day are five minutes apart, so the time comparison runs
        // across the date change.
        QTest::newRow("across midnight") << QList<Qso>{Qso{"F5AAA", "01/01/2024", "23:58"},
                                                       Qso{"F5AAA", "02/01/2024", "00:03"}}
                                         << QStringList{"F5AAA 02/01/2024 00:03 20m CW"};
        // A QSO on another band between two alike ones does not stop 10:00 and 10:04 being paired.
        QTest::newRow("band between two")
            << QList<Qso>{a, Qso{"F5AAA", "01/01/2024", "10:02", "40m"}, Qso{"F5AAA", "01/01/2024", "10:04"}}
            << QStringList{"F5AAA 01/01/2024 10:04 20m CW"};
    }
    // Uses a bare table with no window, so only findDuplicates decides what is reported.
    void duplicates()
    {
        QFETCH(QList<Qso>, qsos);
        QFETCH(QStringList, reported);
        TraficTable t;
        // Each report is formatted as "call date time band mode" for comparison.
        fill(t, qsos);
        QStringList got;
        for (const DuplicateQso &d : findDuplicates(t))
            got << d.call + ' ' + d.date + ' ' + d.time + ' ' + d.band + ' ' + d.mode;
        QCOMPARE(got, reported);
    }

    void compactionReportsAndDisablesItsButton()
    {
        // Two identical F5AAA QSOs, numbered 0 to 3 with DL1AA and G4XX.
        open({{"F5AAA", "01/01/2024", "10:00"}, {"DL1AA"}, {"F5AAA", "01/01/2024", "10:00"}, {"G4XX"}});
        // The highest number goes before the compaction: it is not given again.
        table().Last();
        // G4XX, number 3, is deleted before the compaction.
        table().Delete();
        // Yes is queued for the confirmation the pack asks for.
        m_ui->answer(QMessageBox::Yes);
        child<QPushButton>(m_form, "PackBtn")->click();
        // Three messages: the confirmation, a warning for the duplicate, and the success notice.
        QCOMPARE(m_ui->shown.size(), 3);
        QCOMPARE(m_ui->shown[0].title, QStringLiteral("Confirmation"));
        QCOMPARE(m_ui->shown[1].title, QStringLiteral("Attention"));
        QCOMPARE(m_ui->shown[1].text,
                 QStringLiteral("Cet enregistrement est probablement dupliqué. \r\n"
                                "Prenez note de l'indicatif et de la date pour \r\n"
                                "éventuellement procéder à sa suppression:\r\n"
                                "F5AAA le 01/01/2024 à 10:00h sur 20m en CW"));
        QCOMPARE(m_ui->shown[2].text, QStringLiteral("Fichier compacté et réindexé avec succès !"));
        QCOMPARE(m_ui->shown[2].icon, MsgIcon::Information);
        // The duplicate warning's beep is the last one.
        QCOMPARE(m_ui->beeps.last(), Interaction::Beep::Warning);
        // Once the logbook has been compacted, the button stays disabled while this browser is
        // open.
        QVERIFY(!child<QPushButton>(m_form, "PackBtn")->isEnabled());
        QCOMPARE(table().IndexName(), QStringLiteral("byNumero"));
        // The three records left, in number order.
        QCOMPARE(calls(table()), (QStringList{"F5AAA", "DL1AA", "F5AAA"}));
        table().AppendRecord(values({"K1ZZ"}));
        // The next number is 4 even though only three records remain.
        QCOMPARE(table().Current().AsInteger(QsoField::NmrQso), 4);

        // Reopened, the browser offers the compaction again.
        m_form->parentWidget()->close();
        // A new browser enables the button again.
        m_form = qobject_cast<TRMForm *>(m_shell->openChildWindow(ChildWindow::Browser));
        QVERIFY(child<QPushButton>(m_form, "PackBtn")->isEnabled());
    }

    void compactionNeedsYes()
    {
        // Declining the confirmation is the only message; nothing is compacted.
        m_ui->answer(QMessageBox::No);
        child<QPushButton>(m_form, "PackBtn")->click();
        QCOMPARE(m_ui->shown.size(), 1);
        QVERIFY(child<QPushButton>(m_form, "PackBtn")->isEnabled());
    }

    void aFailedCompactionLeavesTheLogbookAsItWas()
    {
        TraficTable t;
        fill(t, {{"F5AAA", "02/01/2024"}, {"DL1AA", "01/01/2024"}});
        // Dropping the last index definition leaves four indexes, so the check after the failure
        // can tell a rebuilt set from the old one.
        QList<IndexDef> defs = logbookIndexDefs();
        defs.removeLast();
        t.SetIndexDefs(defs);
        // A date sort and the last record as current are further state that the failed pack must
        // leave as it found.
        t.SortOn(u"Date;Heure");
        t.Last();
        t.Edit(); // a pack needs the browse state: this one fails
        // Throws TableError because the table is in Edit.
        QVERIFY_THROWS_EXCEPTION(TableError, compactLogbook(t, {}));
        t.Cancel();
        // After Cancel, the index count, the sort, the order and the current record are all as
        // they were before the attempt.
        QCOMPARE(t.Data().indexes.size(), 4);
        QCOMPARE(t.SortFields(), QStringLiteral("Date;Heure"));
        QCOMPARE(calls(t), (QStringList{"DL1AA", "F5AAA"}));
        QCOMPARE(t.Current().AsString(QsoField::Indicatif), QStringLiteral("F5AAA"));
        // In Browse the same call succeeds: five indexes, the byNumero index, and number order
        // with F5AAA first.
        compactLogbook(t, {});
        QCOMPARE(t.Data().indexes.size(), 5);
        QCOMPARE(t.IndexName(), QStringLiteral("byNumero"));
        QCOMPARE(calls(t), (QStringList{"F5AAA", "DL1AA"}));
    }
};

// Builds a widgets application, which the MDI shell and its windows need.
QTEST_MAIN(TestRMForm)
#include "test_rmform.moc"
