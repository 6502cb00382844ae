// The full entry dialog driven as the operator drives it: keys into the
// callsign field, the save button, Enter, the pages and the maps.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include "entry/entrywindows.h"
#include "geo/maplink.h"
#include "entry/saisiform.h"
#include "entry/vocabulary.h"
#include "geo/locator.h"

#include "entrytestutil.h"
#include "ui/childwindows.h"
#include "ui/mainmessage.h"
#include "ui/defaults.h"
#include "ui/shellstate.h"
#include "ui/shellregistry.h"

using namespace trafi;
using namespace trafi::entrytest;

// Drives a real TSaisiForm against the shared test environment and checks its widgets by object
// name, together with what the recorded UI, the table and MapLink saw.
class TestSaisiForm : public QObject {
  Q_OBJECT
  Env env;

  // The form is shown with no parent, so the caller must delete it: most tests hold it in a
  // unique_ptr, and the rest close it.
  TSaisiForm* open() {
    auto* f = new TSaisiForm(env.shell.get(), nullptr);
    f->show();
    return f;
  }
  static QString text(QWidget* f, const char* name) { return child<QLineEdit>(f, name)->text(); }
  static QString label(QWidget* f, const char* name) { return child<QLabel>(f, name)->text(); }
  // Returns the tab texts, which are the row numbers of the earlier QSOs, such as "0 " and "2 "
  // for F5ABC.
  static QStringList tabs(QWidget* f) {
    QStringList out;
    auto* t = child<QTabBar>(f, "TabSet");
    for (int i = 0; i < t->count(); ++i) out << t->tabText(i);
    return out;
  }

 private slots:
  void init() { env.reset(); }
  // MapLink is a single shared instance, so its opener and following state are cleared here, or
  // the next test would inherit them.
  void cleanup() {
    MapLink::setWorldMapOpener({});
    MapLink::instance()->setFollowing(false);
    env.done();
  }

  // Country and zones are filled from the first key onward. The search only starts from the fourth
  // character: i < 3 covers "F", "F5" and "F5A", so the title changes once "F5AB" is typed.
  void workedBeforeFollowsEveryKeystroke() {
    std::unique_ptr<TSaisiForm> f(open());
    child<QComboBox>(f.get(), "FreqCombo")->setEditText("20m");
    auto* edit = child<QLineEdit>(f.get(), "IndicEdit");
    auto* box = child<QGroupBox>(f.get(), "CTT_BOX");
    edit->setFocus();
    const QString call = "F5ABC";
    for (int i = 0; i < call.size(); ++i) {
      QTest::keyClick(edit, call[i].toLatin1());
      // The country from the first key; the worked-before panel for F5AB and F5ABC.
      QCOMPARE(child<QComboBox>(f.get(), "PaysCombo")->currentText(), QStringLiteral("France"));
      QCOMPARE(text(f.get(), "CQZoneEdit"), QStringLiteral("14"));
      QCOMPARE(text(f.get(), "ITUZoneEdit"), QStringLiteral("27"));
      QCOMPARE(text(f.get(), "WACZoneEdit"), QStringLiteral("EU"));
      QCOMPARE(box->title(), i < 3 ? QStringLiteral(" Station ") : QStringLiteral(" Station déjà contactée "));
    }
    // F5ABC's QSOs are rows 0 and 2, and the first tab is the one selected.
    QCOMPARE(tabs(f.get()), (QStringList{"0 ", "2 "}));
    QCOMPARE(label(f.get(), "STN_LBL"), QStringLiteral("F5ABC"));
    QCOMPARE(label(f.get(), "CALL_LBL"), QStringLiteral("01/02/2020"));
    QCOMPARE(label(f.get(), "HOUR_LBL"), QStringLiteral("10:00"));
    QCOMPARE(label(f.get(), "BAND_LBL"), QStringLiteral("20m"));
    QCOMPARE(label(f.get(), "MODE_LBL"), QStringLiteral("CW"));
    QCOMPARE(label(f.get(), "INFO_LBL"), QStringLiteral("Jean, Paris"));
    // The first QSO's details are ready for the new one.
    QCOMPARE(child<QPlainTextEdit>(f.get(), "ManagerMemo")->toPlainText(), QStringLiteral("Jean, Paris"));
    QCOMPARE(text(f.get(), "LOCEdit"), QStringLiteral("JN18DU"));
    QCOMPARE(TEntryForm::fieldText(child<QLineEdit>(f.get(), "IOTAEdit")), QStringLiteral("EU-005"));
    QCOMPARE(text(f.get(), "DIFMEdit"), QStringLiteral("PA-07"));
    QCOMPARE(text(f.get(), "WASDDFMEdit"), QStringLiteral("75"));
    // While a callsign is searched the table is in callsign order.
    QCOMPARE(env.table().IndexName(), QStringLiteral("byIndicatif"));

    // The second tab shows and copies its own QSO.
    child<QTabBar>(f.get(), "TabSet")->setCurrentIndex(1);
    QCOMPARE(label(f.get(), "CALL_LBL"), QStringLiteral("05/06/2021"));
    QCOMPARE(label(f.get(), "MODE_LBL"), QStringLiteral("SSB"));
    QCOMPARE(text(f.get(), "LOCEdit"), QStringLiteral("JN18EU"));
    QCOMPARE(child<QPlainTextEdit>(f.get(), "ManagerMemo")->toPlainText(), QStringLiteral("Jean QSL via bureau"));
    QCOMPARE(text(f.get(), "IOTAEdit"), QString());

    // Distance and bearing to the QSO's locator (copied from the earlier
    // QSO), also in the world map's record; without one, to the country.
    const auto expected = QsoDistanceTexts(44.73L, -1.04L, "JN18EU", "46N", "2E");
    QVERIFY(expected);
    QCOMPARE(label(f.get(), "DIST_LBL"), expected->distance);
    QCOMPARE(label(f.get(), "BEA_LBL"), expected->azimuth);
    QCOMPARE(MapLink::instance()->station().RadioDistance, expected->distance);
    // Once the locator is cleared, the distance falls back to the country's position, and the map
    // record follows: Salat becomes 46.0 from "46N".
    child<QLineEdit>(f.get(), "LOCEdit")->clear();
    const auto country = CountryDistanceTexts(44.73L, -1.04L, "46N", "2E");
    QCOMPARE(label(f.get(), "DIST_LBL"), country->distance);
    QCOMPARE(MapLink::instance()->station().RadioDistance, country->distance);
    QCOMPARE(MapLink::instance()->station().Salat, 46.0L);
    QVERIFY(child<QPushButton>(f.get(), "BilanBtn")->isEnabled());
    QVERIFY(child<QPushButton>(f.get(), "VisuBtn")->isEnabled());
  }

  // Tabs of earlier QSOs on the band and mode being logged are marked as
  // duplicates, and follow a change of band or mode.
  void duplicateTabsMarked() {
    // Tab 0 is the 20m CW QSO, so it is a duplicate of 20m CW. Switching to SSB clears that mark.
    // Moving to 40m then marks tab 1, the 40m SSB QSO. Tooltips are updated on each combo change,
    // without typing the call again.
    std::unique_ptr<TSaisiForm> f(open());
    child<QComboBox>(f.get(), "FreqCombo")->setEditText("20m");
    child<QComboBox>(f.get(), "ModeCombo")->setEditText("CW");
    typeCall(f.get(), "F5ABC");
    auto* tabs = child<QTabBar>(f.get(), "TabSet");
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabToolTip(0), QStringLiteral("Doublon : même bande et même mode"));
    QCOMPARE(tabs->tabToolTip(1), QString());
    child<QComboBox>(f.get(), "ModeCombo")->setEditText("SSB");
    QCOMPARE(tabs->tabToolTip(0), QString());
    child<QComboBox>(f.get(), "FreqCombo")->setEditText("40m");
    QCOMPARE(tabs->tabToolTip(1), QStringLiteral("Doublon : même bande et même mode"));
  }

  // Bande.wav plays when the call was already worked on this band, and Station.wav when it was
  // worked only on others. No sound plays when announcements are off, or when the program folder
  // has no Sons files.
  void announcementChosenByBand_data() {
    QTest::addColumn<QString>("band");
    QTest::addColumn<bool>("soundOn");
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<QString>("sound");
    const QString data = QStringLiteral(TRAFI_DATA_DIR "/");
    QTest::newRow("worked on this band") << "40m" << true << data << data + "Sons/Bande.wav";
    QTest::newRow("worked on other bands") << "10m" << true << data << data + "Sons/Station.wav";
    QTest::newRow("announcements off") << "40m" << false << data << QString();
    QTest::newRow("no sound files") << "40m" << true << env.m_tmp.path() + "/" << QString();
  }
  void announcementChosenByBand() {
    QFETCH(QString, band);
    QFETCH(bool, soundOn);
    QFETCH(QString, programDir);
    QFETCH(QString, sound);
    QList<Qso> log = standardLog();
    log.removeAt(3);  // F5AB: the only announcement is F5ABC's
    env.reset(log);
    // Set before the form is opened and the call is typed, so the sound path is built from this
    // folder.
    State().ProgramDir = programDir;
    std::unique_ptr<TSaisiForm> f(open());
    child<QCheckBox>(f.get(), "SndCheckBox")->setChecked(soundOn);
    child<QComboBox>(f.get(), "FreqCombo")->setEditText(band);
    typeCall(f.get(), "F5ABC");
    QCOMPARE(env.ui->sounds, sound.isEmpty() ? QStringList() : QStringList{sound});
    // A missing file is not an error the operator hears about.
    QVERIFY(env.ui->shown.isEmpty());
    QVERIFY(env.ui->beeps.isEmpty());
  }

  // Each change to the callsign runs a new search. A longer call replaces the tabs, Backspace
  // brings the shorter call's tabs back, and a callsign with no QSO empties the tabs, the title,
  // the labels and the memo.
  void aLongerCallsignReplacesTheTabs() {
    std::unique_ptr<TSaisiForm> f(open());
    typeCall(f.get(), "F5AB");
    QCOMPARE(tabs(f.get()), (QStringList{"3 "}));
    QCOMPARE(label(f.get(), "INFO_LBL"), QStringLiteral("Paul"));
    typeCall(f.get(), "C");
    QCOMPARE(tabs(f.get()), (QStringList{"0 ", "2 "}));
    // Back to F5AB: its QSO again; then an unknown callsign clears the panel.
    QTest::keyClick(child<QLineEdit>(f.get(), "IndicEdit"), Qt::Key_Backspace);
    QCOMPARE(tabs(f.get()), (QStringList{"3 "}));
    typeCall(f.get(), "Z");
    QVERIFY(tabs(f.get()).isEmpty());
    QCOMPARE(child<QGroupBox>(f.get(), "CTT_BOX")->title(), QStringLiteral(" Station "));
    QCOMPARE(label(f.get(), "STN_LBL"), QString());
    QCOMPARE(child<QPlainTextEdit>(f.get(), "ManagerMemo")->toPlainText(), QString());
  }

  void twoCharactersNeverSearch() {
    // F5 is the first callsign of the table in callsign order, but is never looked for.
    env.reset({{"F5"}, {"F5ABC"}});
    std::unique_ptr<TSaisiForm> f(open());
    typeCall(f.get(), "F5");
    QVERIFY(tabs(f.get()).isEmpty());
    // No search ran, so the table keeps its entry order.
    QCOMPARE(env.table().IndexName(), QStringLiteral("byNumero"));
    QVERIFY(!child<QPushButton>(f.get(), "SaveQsoBtn")->isEnabled());
    // Two characters are too short for a valid callsign, so saving stays disabled until a third is
    // typed.
    QVERIFY(!f->flags()[CheckedField::Callsign]);
    typeCall(f.get(), "A");
    QVERIFY(f->flags()[CheckedField::Callsign]);
    QVERIFY(child<QPushButton>(f.get(), "SaveQsoBtn")->isEnabled());
  }

  // While typing, letters are upper-cased and the digit zero becomes Ø, both in the callsign and
  // in the memo. "3d0a" becomes "3DØA", and "op 10" becomes "op 1Ø".
  void lowerCaseAndZeroAreConverted() {
    std::unique_ptr<TSaisiForm> f(open());
    typeCall(f.get(), "3d0a");
    QCOMPARE(text(f.get(), "IndicEdit"), QStringLiteral("3D\u00D8A"));
    auto* memo = child<QPlainTextEdit>(f.get(), "ManagerMemo");
    memo->setFocus();
    QTest::keyClicks(memo, "op 10");
    QCOMPARE(memo->toPlainText(), QStringLiteral("op 1\u00D8"));
  }

  // A character outside the callsign alphabet makes the callsign invalid, but does not start a new
  // search or change the country: F5ABC's tabs and France stay.
  void charactersOutsideTheAlphabetChangeNothingElse() {
    std::unique_ptr<TSaisiForm> f(open());
    typeCall(f.get(), "F5ABC");
    const QString before = child<QComboBox>(f.get(), "PaysCombo")->currentText();
    typeCall(f.get(), "-");
    QVERIFY(!f->flags()[CheckedField::Callsign]);
    QCOMPARE(tabs(f.get()), (QStringList{"0 ", "2 "}));
    QCOMPARE(child<QComboBox>(f.get(), "PaysCombo")->currentText(), before);
  }

  // Seven records are there before saving, so the new QSO is record 8. Country, zones and ADIF
  // code 29 come from the EA8 prefix. The IOTA reference is standardised and the locator's
  // subsquare is lowered. Fields left untouched, such as Difm, are stored empty, and every flag is
  // false.
  void savingAppendsEveryField() {
    std::unique_ptr<TSaisiForm> f(open());
    typeCall(f.get(), "EA8ZZ");
    setMasked(f.get(), "RSTLuiEdit", "57");
    setMasked(f.get(), "RSTMoiEdit", "559");
    child<QComboBox>(f.get(), "FreqCombo")->setEditText("15m");
    child<QComboBox>(f.get(), "ModeCombo")->setEditText("SSB");
    setMasked(f.get(), "IOTAEdit", "af004");
    child<QLineEdit>(f.get(), "WASDDFMEdit")->setText("35");
    child<QLineEdit>(f.get(), "LOCEdit")->setText("il18qi");
    child<QPlainTextEdit>(f.get(), "ManagerMemo")->setPlainText("Pepe");
    QVERIFY(child<QPushButton>(f.get(), "SaveQsoBtn")->isEnabled());
    child<QPushButton>(f.get(), "SaveQsoBtn")->click();

    QCOMPARE(env.table().RecordCount(), 8);
    const TQSO q = env.qso(8);
    QCOMPARE(q.Indicatif, QStringLiteral("EA8ZZ"));
    QCOMPARE(q.Date, QStringLiteral("15/03/2024"));  // the clock's UTC date and time
    QCOMPARE(q.Heure, QStringLiteral("14:05"));
    QCOMPARE(q.Bande, QStringLiteral("15m"));
    QCOMPARE(q.Mode, QStringLiteral("SSB"));
    QCOMPARE(q.Rst_lui, QStringLiteral("57"));
    QCOMPARE(q.Rst_moi, QStringLiteral("559"));
    QCOMPARE(q.Pays_dxcc, QStringLiteral("Canary Isl."));
    QCOMPARE(q.Zone_CQ, QStringLiteral("33"));
    QCOMPARE(q.Zone_ITU, QStringLiteral("36"));
    QCOMPARE(q.Zone_WAC, QStringLiteral("AF"));
    QCOMPARE(q.Iota, QStringLiteral("AF-004"));  // typed "AFØØ4", stored as the award reads it
    QCOMPARE(q.Difm, QString());
    QCOMPARE(q.Was_Ddfm, QStringLiteral("35"));
    QCOMPARE(q.Manager, QStringLiteral("Pepe"));
    QCOMPARE(q.Locator, QStringLiteral("IL18qi"));
    QCOMPARE(q.AdifCode, 29);
    QVERIFY(!q.Qsl_Rec && !q.Qsl_Env && !q.IsPrinted && !q.IsMarked && !q.IsDxcc && !q.eQSL);
    // The main window heard of the new count; the fields are ready for the next QSO.
    QVERIFY(env.codes().contains(MainCode::RecordCount));
    QCOMPARE(env.shell->statusText(2), QStringLiteral("8 Contacts"));
    // After saving, the callsign, country and locator are cleared, the table goes back to entry
    // order with the new record current, and the logbook is marked as modified.
    QCOMPARE(text(f.get(), "IndicEdit"), QString());
    QCOMPARE(child<QComboBox>(f.get(), "PaysCombo")->currentText(), QString());
    QCOMPARE(text(f.get(), "LOCEdit"), QString());
    QCOMPARE(env.table().IndexName(), QStringLiteral("byNumero"));
    QCOMPARE(env.table().RecNo(), 8);
    QVERIFY(TDM::instance()->LogbookModified());
  }

  void keptFieldsAfterSaving_data() {
    QTest::addColumn<bool>("keep");
    QTest::newRow("kept") << true;
    QTest::newRow("not kept") << false;
  }
  // Choosing manual time stops the clock, resets the date to 01/01/2000, empties the time mask and
  // makes the time invalid. After a save, each Cons… box decides whether its field keeps its
  // value, with its validity flag, or is reset.
  void keptFieldsAfterSaving() {
    QFETCH(bool, keep);
    std::unique_ptr<TSaisiForm> f(open());
    child<QRadioButton>(f.get(), "SAGroupItem1")->click();
    QCOMPARE(child<QDateEdit>(f.get(), "DatePicker")->date(), QDate(2000, 1, 1));
    QCOMPARE(TEntryForm::fieldText(child<QLineEdit>(f.get(), "HeureEdit")), QStringLiteral("  :  "));
    QVERIFY(!f->clockRunning());
    QVERIFY(!f->flags()[CheckedField::Time]);
    child<QDateEdit>(f.get(), "DatePicker")->setDate(QDate(2023, 12, 24));
    setMasked(f.get(), "HeureEdit", "2215");
    for (const char* box : {"ConsDateCheckBox", "ConsHeureCheckBox", "ConsRepCheckBox"})
      child<QCheckBox>(f.get(), box)->setChecked(keep);
    typeCall(f.get(), "DL1AA");
    child<QPushButton>(f.get(), "SaveQsoBtn")->click();
    QCOMPARE(env.qso(8).Date, QStringLiteral("24/12/2023"));
    QCOMPARE(env.qso(8).Heure, QStringLiteral("22:15"));
    QCOMPARE(child<QDateEdit>(f.get(), "DatePicker")->date(), keep ? QDate(2023, 12, 24) : QDate(2000, 1, 1));
    QCOMPARE(TEntryForm::fieldText(child<QLineEdit>(f.get(), "HeureEdit")),
             keep ? QStringLiteral("22:15") : QStringLiteral("  :  "));
    QCOMPARE(TEntryForm::fieldText(child<QLineEdit>(f.get(), "RSTLuiEdit")).trimmed(),
             keep ? QStringLiteral("599") : QString());
    QCOMPARE(f->flags()[CheckedField::Time], keep);
    QCOMPARE(f->flags()[CheckedField::RstGiven], keep);
  }

  // The mark box is not cleared by a save, so each QSO saved while it is ticked is marked.
  void markedQsoAndTheBoxStays() {
    std::unique_ptr<TSaisiForm> f(open());
    child<QCheckBox>(f.get(), "MarkCheckBox")->setChecked(true);
    typeCall(f.get(), "DL1AA");
    child<QPushButton>(f.get(), "SaveQsoBtn")->click();
    typeCall(f.get(), "DL2BB");
    child<QPushButton>(f.get(), "SaveQsoBtn")->click();
    QVERIFY(env.qso(8).IsMarked);
    QVERIFY(env.qso(9).IsMarked);
    QVERIFY(child<QCheckBox>(f.get(), "MarkCheckBox")->isChecked());
    child<QCheckBox>(f.get(), "MarkCheckBox")->setChecked(false);
    typeCall(f.get(), "DL3CC");
    child<QPushButton>(f.get(), "SaveQsoBtn")->click();
    QVERIFY(!env.qso(10).IsMarked);
  }

  // IOTA references an older release stored mangled: copied by a tab in the
  // stored form when they still read as one, left out when not.
  void mangledIotaOfAnEarlierQso() {
    // Two QSOs hold IOTA texts in the older Ø form: one still reads as AF-004, and the other
    // cannot be read as a reference.
    env.reset({{"F5ABC", "01/02/2020", "10:00", "20m", "CW", "", "", "AF-\u00D8\u00D84"},
               {"F5ABC", "02/02/2020", "10:00", "40m", "CW", "", "", "EU--\u00D8\u00D8"}});
    std::unique_ptr<TSaisiForm> f(open());
    typeCall(f.get(), "F5ABC");
    auto* tabs = child<QTabBar>(f.get(), "TabSet");
    QStringList copied;
    for (int i = 0; i < 2; ++i) {
      tabs->setCurrentIndex(i);
      copied << text(f.get(), "IOTAEdit");
    }
    // Sorted because only the set of copied values is checked, not which tab gave which.
    copied.sort();
    QCOMPARE(copied, QStringList({QString(), QStringLiteral("AF-004")}));
  }

  // A whole-callsign exception of the country file decides the country and
  // the distance, not the prefix it starts with.
  void callsignExceptionGivesCountryAndDistance() {
    // Adds an exception for one full callsign. Its prefix, TM, would otherwise give France.
    dxccList().parseExceptions("TM5FG|Guadeloupe|11|08|16N|62W|NA|79\r\n");
    std::unique_ptr<TSaisiForm> f(open());
    typeCall(f.get(), "TM5FG");
    const QString pays = child<QComboBox>(f.get(), "PaysCombo")->currentText();
    const QString distance = label(f.get(), "DIST_LBL");
    // The exception is removed before the comparisons, because a failed QCOMPARE leaves the
    // function at once and would keep it for later tests.
    dxccList().setExceptions({});
    QCOMPARE(pays, QStringLiteral("Guadeloupe"));
    QCOMPARE(text(f.get(), "WACZoneEdit"), QStringLiteral("NA"));
    QCOMPARE(distance, CountryDistanceTexts(44.73L, -1.04L, "16N", "62W")->distance);
  }

  void countryBoxLookup() {
    std::unique_ptr<TSaisiForm> f(open());
    auto* pays = child<QComboBox>(f.get(), "PaysCombo");
    pays->setCurrentIndex(pays->findText("Spain"));
    // setCurrentIndex does not emit textActivated, so the signal is sent by hand to run the lookup
    // the operator's choice triggers.
    emit pays->textActivated("Spain");
    QCOMPARE(text(f.get(), "CQZoneEdit"), QStringLiteral("14"));
    QCOMPARE(text(f.get(), "ITUZoneEdit"), QStringLiteral("37"));
    QCOMPARE(text(f.get(), "WACZoneEdit"), QStringLiteral("EU"));
    // A name outside the list changes nothing.
    pays->lineEdit()->selectAll();
    // Typing a name that is not in the list leaves the zones from the last valid country in place.
    QTest::keyClicks(pays->lineEdit(), "Atlantide");
    QCOMPARE(text(f.get(), "CQZoneEdit"), QStringLiteral("14"));
  }

  // A single "F" is enough to know the country. The button fills the grid, shows page two and
  // disables itself. Row 0 and column 0 hold the headers, so the loops check only rows 1–13 and
  // columns 1 onward against the expected cells.
  void bilanFillsTheCountrysCells() {
    std::unique_ptr<TSaisiForm> f(open());
    typeCall(f.get(), "F");
    child<QPushButton>(f.get(), "BilanBtn")->click();
    auto* grid = child<QTableWidget>(f.get(), "BDGrid");
    QCOMPARE(child<QTabWidget>(f.get(), "Pages")->currentWidget()->objectName(), QStringLiteral("PageTwo"));
    QCOMPARE(child<QLabel>(f.get(), "Header")->text(), QStringLiteral("France  ( F TM )."));
    QVERIFY(!child<QPushButton>(f.get(), "BilanBtn")->isEnabled());
    // Row 13 is 160m; F also collects FG (SSB), F5AB's 15m CW and F5ABC's 20m CW / 40m SSB.
    const QList<QPair<int, int>> oui = {{13, 1}, {13, 2}, {6, 1}, {8, 1}, {10, 2}};
    for (int r = 1; r < 14; ++r)
      for (int c = 1; c < kContactsColumnCount; ++c)
        QCOMPARE(grid->item(r, c)->text(), oui.contains({r, c}) ? QStringLiteral("OUI") : QString());
    QCOMPARE(grid->item(13, 0)->text(), QStringLiteral("160m"));
    QCOMPARE(grid->item(0, 9)->text(), QStringLiteral("PSK"));
    QCOMPARE(grid->item(13, 1)->background().color(), TSaisiForm::unconfirmedColour());

    // Another country starts from an empty table; a QSL turns its cell green.
    child<QLineEdit>(f.get(), "IndicEdit")->clear();
    // Clearing the callsign and typing another country's prefix enables the button again, and the
    // grid is rebuilt rather than added to.
    typeCall(f.get(), "EA8");
    child<QPushButton>(f.get(), "BilanBtn")->click();
    QCOMPARE(child<QLabel>(f.get(), "Header")->text(), QStringLiteral("Canary Isl.  ( EA8 )."));
    for (int r = 1; r < 14; ++r)
      for (int c = 1; c < kContactsColumnCount; ++c)
        QCOMPARE(grid->item(r, c)->text(), r == 13 && c == 1 ? QStringLiteral("OUI") : QString());
    QCOMPARE(grid->item(13, 1)->background().color(), TSaisiForm::confirmedColour());
  }

  void bandPlanTexts() {
    std::unique_ptr<TSaisiForm> f(open());
    // Button 5 is the 20m plan, the fifth tag of the band plan texts.
    child<QPushButton>(f.get(), "BitBtn5")->click();
    const QString shown = child<QPlainTextEdit>(f.get(), "BPMemo")->toPlainText();
    QCOMPARE(shown.section('\n', 0, 0), QStringLiteral("De 14.000 à 14.350 MHz\t(20 mètres)"));
    QCOMPARE(child<QPushButton>(f.get(), "BitBtn10")->text(), QStringLiteral("Règles"));
  }

  // With the initial empty callsign the form reports incomplete fields with icon 0, and the
  // information dialog lists each invalid field through informationText. A valid callsign gives
  // the OK text and icon 1.
  void statusBarAndInformation() {
    std::unique_ptr<TSaisiForm> f(open());
    QCOMPARE(f->statusText(), QStringLiteral("Certains champs ne sont pas correctement renseignés !"));
    QCOMPARE(f->statusIcon(), 0);
    child<QToolButton>(f.get(), "InfoBtn")->click();
    QCOMPARE(env.ui->last()->title, QStringLiteral("Information sur la saisie"));
    QCOMPARE(env.ui->last()->text, informationText(f->flags()));
    QVERIFY(env.ui->last()->text.contains("- L'indicatif est trop court ou le champ est vide."));
    typeCall(f.get(), "DL1AA");
    QCOMPARE(f->statusText(), QStringLiteral("D'accord pour saisir ce QSO !"));
    QCOMPARE(f->statusIcon(), 1);
    QCOMPARE(child<QToolButton>(f.get(), "InfoBtn")->toolTip(), QStringLiteral("Pas de problème pour saisir ce QSO"));
  }

  // A callsign of no known country gives "Erreur" in both labels and a warning beep, and leaves
  // the map record with the distance from the earlier "F".
  void distanceFailureShowsErreur() {
    std::unique_ptr<TSaisiForm> f(open());
    typeCall(f.get(), "F");
    const TStation before = MapLink::instance()->station();
    child<QLineEdit>(f.get(), "IndicEdit")->clear();
    typeCall(f.get(), "XX");
    QCOMPARE(label(f.get(), "DIST_LBL"), QStringLiteral("Erreur"));
    QCOMPARE(label(f.get(), "BEA_LBL"), QStringLiteral("Erreur"));
    QVERIFY(env.ui->beeps.contains(Interaction::Beep::Warning));
    QCOMPARE(MapLink::instance()->station().RadioDistance, before.RadioDistance);
  }

  void worldMapFollowsTheTraffic() {
    // The opener counts how many maps it makes and reuses the one it has, so the test can check
    // that the form asks for it once.
    int made = 0;
    QPointer<QWidget> map;
    MapLink::setWorldMapOpener([&made, &map](IShell&) {
      if (!map) {
        ++made;
        map = new QWidget;
      }
      return map.data();
    });
    QSignalSpy shown(MapLink::instance(), &MapLink::stationShown);
    std::unique_ptr<TSaisiForm> f(open());
    typeCall(f.get(), "DL1AA");
    // The answer is queued before the click, so the question the click asks gets Yes.
    env.ui->answer(QMessageBox::Yes);
    child<QPushButton>(f.get(), "VisuBtn")->click();
    QCOMPARE(env.ui->last()->text, QStringLiteral("Voulez-vous suivre votre trafic sur la mappemonde ?"));
    QVERIFY(MapLink::instance()->following());
    QCOMPARE(made, 1);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.last().at(0).value<TStation>().RadioCall, QStringLiteral("DL1AA"));
    // Once following, no more question; the map is made once; each saved QSO is shown.
    const int asked = int(env.ui->shown.size());
    // While following, a second click asks nothing and makes no new map, but it still shows the
    // station. That shown, plus the one from the save, brings the count to 3.
    child<QPushButton>(f.get(), "VisuBtn")->click();
    QCOMPARE(int(env.ui->shown.size()), asked);
    QCOMPARE(made, 1);
    child<QPushButton>(f.get(), "SaveQsoBtn")->click();
    QCOMPARE(shown.count(), 3);
    // The dialog's clock redraws the map once each half minute, whatever its phase.
    QSignalSpy ticks(MapLink::instance(), &MapLink::worldMapTick);
    // Eight ticks five seconds apart run from 14:05:32 to 14:06:07. Seconds below 30 come after
    // the minute changes, hence minute 6. Over that span the map is redrawn twice, the later time
    // at 14:06:02.
    for (int sec : {32, 37, 42, 47, 52, 57, 2, 7}) {
      TEntryForm::setUtcClock([sec] { return QDateTime(QDate(2024, 3, 15), QTime(14, sec < 30 ? 6 : 5, sec), Qt::UTC); });
      f->clockTick();
    }
    QCOMPARE(ticks.count(), 2);
    QCOMPARE(ticks.last().at(0).toDateTime().time(), QTime(14, 6, 2));
    // The opener made the map without a parent, so the test deletes it.
    delete map;
  }

  void europeanMapFollowsLocators() {
    QPointer<QWidget> map;
    // The factory marks the map delete-on-close, so the QPointer turns null once the form closes
    // it.
    ShellRegistry::registerWindow(ChildWindow::EuroLoc, [&map](const WindowRequest&) {
      map = new QWidget;
      map->setAttribute(Qt::WA_DeleteOnClose);
      return map.data();
    });
    QSignalSpy followed(MapLink::instance(), &MapLink::locatorFollowed);
    auto* f = open();
    child<QCheckBox>(f, "LocCheckBox")->setChecked(true);
    typeCall(f, "DL1AA");
    env.ui->answer(QMessageBox::Yes);
    // The first letter typed in the locator asks to open the map, because the follow box is ticked
    // and the map is not open yet. The Yes queued above answers it.
    child<QLineEdit>(f, "LOCEdit")->setText("J");
    QCOMPARE(env.ui->last()->text,
             QStringLiteral("La fenêtre des locators européens n'est pas ouverte.\r\nVoulez-vous l'ouvrir maintenant ?"));
    QCOMPARE(env.ui->beeps, (QList<Interaction::Beep>{Interaction::Beep::Question}));
    QVERIFY(map);
    // The opened map is recorded in the shell's open-window bits.
    QVERIFY(State().OpenWindows & quint16(ChildWindow::EuroLoc));
    // A full locator is sent to the map together with the current callsign.
    child<QLineEdit>(f, "LOCEdit")->setText("JO31MK");
    QCOMPARE(followed.count(), 1);
    QCOMPARE(followed.last().at(0).toString(), QStringLiteral("JO31MK"));
    QCOMPARE(followed.last().at(1).toString(), QStringLiteral("DL1AA"));
    // Closing the dialog closes the map it opened.
    f->close();
    // QTRY_VERIFY waits, because a widget closed with delete-on-close is deleted later by the
    // event loop.
    QTRY_VERIFY(!map);
  }

  // Answering No unticks the follow box, so the next locator asks nothing: there is still only one
  // question.
  void refusingTheEuropeanMapStopsFollowing() {
    std::unique_ptr<TSaisiForm> f(open());
    child<QCheckBox>(f.get(), "LocCheckBox")->setChecked(true);
    env.ui->answer(QMessageBox::No);
    child<QLineEdit>(f.get(), "LOCEdit")->setText("J");
    QVERIFY(!child<QCheckBox>(f.get(), "LocCheckBox")->isChecked());
    child<QLineEdit>(f.get(), "LOCEdit")->setText("JO31MK");
    QCOMPARE(env.ui->shown.size(), 1);
  }

  void settingsReadAtOpeningAndWrittenOnClose() {
    {
      Settings s;
      s.writeString("Saisie", "Bande", " 40m ");
      s.writeString("Saisie", "Mode", "SSB");
      s.writeString("Saisie", "RstLui", "57 ");
      s.writeBool("Saisie", "TempsReel", false);
      s.writeBool("Saisie", "KeepDate", false);
      s.writeBool("Saisie", "SoundOn", true);
    }
    auto* f = open();
    // Band and RST are trimmed as they are read: " 40m " becomes "40m" and "57 " becomes "57".
    // With TempsReel false the form opens in manual time, with its clock stopped.
    QCOMPARE(child<QComboBox>(f, "FreqCombo")->currentText(), QStringLiteral("40m"));
    QCOMPARE(child<QComboBox>(f, "ModeCombo")->currentText(), QStringLiteral("SSB"));
    QCOMPARE(TEntryForm::fieldText(child<QLineEdit>(f, "RSTLuiEdit")).trimmed(), QStringLiteral("57"));
    QVERIFY(child<QRadioButton>(f, "SAGroupItem1")->isChecked());
    QVERIFY(!f->clockRunning());
    QVERIFY(!child<QCheckBox>(f, "ConsDateCheckBox")->isChecked());
    QVERIFY(child<QCheckBox>(f, "SndCheckBox")->isChecked());
    QVERIFY(!child<QCheckBox>(f, "LocCheckBox")->isChecked());

    child<QComboBox>(f, "ModeCombo")->setEditText("RTTY");
    child<QRadioButton>(f, "SAGroupItem0")->click();
    QVERIFY(f->clockRunning());
    child<QCheckBox>(f, "ConsRepCheckBox")->click();
    // The keep box writes its default as soon as it is clicked, not only when the form closes.
    QVERIFY(!DefaultData().KPR);  // at once
    f->close();
    // On closing, the form tells the main window and saves its current choices, including the mode
    // changed after opening.
    QVERIFY(env.codes().contains(MainCode::CloseSaisie));
    Settings s;
    QCOMPARE(s.readString("Saisie", "Mode", ""), QStringLiteral("RTTY"));
    QCOMPARE(s.readString("Saisie", "RstLui", ""), QStringLiteral("57"));
    QCOMPARE(s.readBool("Saisie", "TempsReel", false), true);
    QCOMPARE(s.readBool("Saisie", "KeepRep", true), false);
    QCOMPARE(s.readBool("Saisie", "SoundOn", false), true);
  }

  // A failed write shows a warning, but the form still closes and tells the main window. Failure
  // is turned off right after the close so later tests can write.
  void settingsWriteFailureIsShownAndTheWindowCloses() {
    QPointer<TSaisiForm> f = open();
    Settings::setWriteFailure(true);
    f->close();
    Settings::setWriteFailure(false);
    QCOMPARE(env.ui->last()->title, QStringLiteral("Attention !"));
    QCOMPARE(env.ui->last()->text, QStringLiteral("Erreur en écrivant les données dans la base de registre !"));
    QVERIFY(env.codes().contains(MainCode::CloseSaisie));
    // The form deletes itself after closing, later, through the event loop, so the QPointer is
    // waited on.
    QTRY_VERIFY(!f);
  }

  // The clock only shows the time; the main window runs the automatic save.
  void clock() {
    // The environment's clock gives 15/03/2024 14:05 at opening, and the timer ticks every 5 s.
    std::unique_ptr<TSaisiForm> f(open());
    QCOMPARE(child<QDateEdit>(f.get(), "DatePicker")->date(), QDate(2024, 3, 15));
    QCOMPARE(text(f.get(), "HeureEdit"), QStringLiteral("14:05"));
    QCOMPARE(child<QTimer>(f.get(), "Horloge")->interval(), 5000);
    // The clock returns a local-time QDateTime for 14:10 UTC. The form still shows 14:10, so it
    // reads the UTC time whatever time spec it is given.
    TEntryForm::setUtcClock([] { return QDateTime(QDate(2024, 3, 15), QTime(14, 10), Qt::UTC).toLocalTime(); });
    f->clockTick();
    QCOMPARE(text(f.get(), "HeureEdit"), QStringLiteral("14:10"));
    // A tick only updates the time shown. The automatic save is not triggered from here.
    QVERIFY(!env.codes().contains(MainCode::SaveNow));
  }

  // A keystroke sends the record count to the main window only when the logbook has unsaved
  // changes.
  void recordCountOnlyWithPendingChanges() {
    std::unique_ptr<TSaisiForm> f(open());
    typeCall(f.get(), "DL1");
    QVERIFY(!env.codes().contains(MainCode::RecordCount));
    TDM::instance()->SetLogbookModified(true);
    typeCall(f.get(), "X");
    QVERIFY(env.codes().contains(MainCode::RecordCount));
  }

  // On defaultsChanged the open form takes the new band, mode and RST. With TPR false it switches
  // to manual time and resets the date to 01/01/2000, and with KPH false it unticks the keep-time
  // box.
  void setupDefaultsAreTakenOver() {
    std::unique_ptr<TSaisiForm> f(open());
    DefaultData().band = "6m";
    DefaultData().mode = "FM";
    DefaultData().RSL = "59";
    DefaultData().TPR = false;
    DefaultData().KPH = false;
    emit MainMessenger::instance()->defaultsChanged();
    QCOMPARE(child<QComboBox>(f.get(), "FreqCombo")->currentText(), QStringLiteral("6m"));
    QCOMPARE(child<QComboBox>(f.get(), "ModeCombo")->currentText(), QStringLiteral("FM"));
    QCOMPARE(TEntryForm::fieldText(child<QLineEdit>(f.get(), "RSTLuiEdit")).trimmed(), QStringLiteral("59"));
    QVERIFY(child<QRadioButton>(f.get(), "SAGroupItem1")->isChecked());
    QVERIFY(!f->clockRunning());
    QCOMPARE(child<QDateEdit>(f.get(), "DatePicker")->date(), QDate(2000, 1, 1));
    QVERIFY(!child<QCheckBox>(f.get(), "ConsHeureCheckBox")->isChecked());
  }

  // A long worked-before list put aside by a correction comes back whole
  // when the callsign is typed again, its first QSO shown; another
  // callsign's list replaces it.
  void longWorkedListAfterACorrection() {
    // Forty QSOs with the same callsign, appended after the seven existing records, so they are
    // rows 7 to 46. Days cycle through 1–28, bands alternate, and the info text "Op i" tells them
    // apart.
    for (int i = 0; i < 40; ++i)
      append(env.table(), {"TX5BBB", QStringLiteral("%1/03/2021").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                           "12:00", i % 2 ? "20m" : "40m", "CW", QStringLiteral("Op %1").arg(i)});
    std::unique_ptr<TSaisiForm> f(open());
    typeCall(f.get(), "TX5BBB");
    QStringList expected;
    for (int i = 0; i < 40; ++i) expected << QStringLiteral("%1 ").arg(7 + i);
    QCOMPARE(tabs(f.get()), expected);
    auto* edit = child<QLineEdit>(f.get(), "IndicEdit");
    // Two rounds check that the list comes back whole each time it was put aside, not only the
    // first time.
    for (int round = 0; round < 2; ++round) {
      QTest::keyClick(edit, Qt::Key_Backspace);
      QVERIFY(tabs(f.get()).isEmpty());
      QCOMPARE(label(f.get(), "STN_LBL"), QString());
      QTest::keyClick(edit, 'B');
      QCOMPARE(tabs(f.get()), expected);
      QCOMPARE(child<QTabBar>(f.get(), "TabSet")->currentIndex(), 0);
      QVERIFY(child<QTabBar>(f.get(), "TabSet")->isVisible());
      QCOMPARE(label(f.get(), "INFO_LBL"), QStringLiteral("Op 0"));
    }
    // Choosing tab 3 shows row 10's "Op 3". A new callsign then replaces the whole list, and its
    // first QSO is shown.
    child<QTabBar>(f.get(), "TabSet")->setCurrentIndex(3);
    QCOMPARE(label(f.get(), "INFO_LBL"), QStringLiteral("Op 3"));
    edit->clear();
    typeCall(f.get(), "F5ABC");
    QCOMPARE(tabs(f.get()), (QStringList{"0 ", "2 "}));
    QCOMPARE(label(f.get(), "INFO_LBL"), QStringLiteral("Jean, Paris"));
  }

  // A keystroke draws again what it changed, not the whole page: the
  // worked-before panel fills and empties while the mode and entry groups,
  // which nothing typed touches, are left alone.
  void keystrokeDrawsOnlyWhatChanged() {
    std::unique_ptr<TSaisiForm> f(open());
    // Waiting for exposure, then flushing events, lets the first paints happen before the filter
    // starts recording.
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    auto* edit = child<QLineEdit>(f.get(), "IndicEdit");
    edit->setFocus();
    QCoreApplication::processEvents();
    struct Painted : QObject {
      QStringList names;
      bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) names << o->objectName();
        // Returns false so each paint still reaches its widget: the filter only records names.
        return false;
      }
    } painted;
    qApp->installEventFilter(&painted);
    auto* box = child<QGroupBox>(f.get(), "CTT_BOX");
    for (const char* key : {"F", "5", "A", "B", "C"}) {
      QTest::keyClick(edit, key[0]);
      QCoreApplication::processEvents();
    }
    QCOMPARE(box->title(), QStringLiteral(" Station déjà contactée "));
    // Three Backspaces take F5ABC back to F5, which is too short to search, so the panel empties
    // and the title goes back.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&painted);
    QCOMPARE(box->title(), QStringLiteral(" Station "));
    QVERIFY2(painted.names.contains("IndicEdit"), qPrintable(painted.names.join(' ')));
    QVERIFY2(painted.names.contains("STN_LBL"), qPrintable(painted.names.join(' ')));
    // None of these widgets depends on the callsign, so none of them should be repainted by
    // typing.
    for (const char* untouched : {"SAGroup", "ConsGroup", "ConsDateCheckBox", "SAGroupItem0", "qt_tabwidget_tabbar"})
      QVERIFY2(!painted.names.contains(untouched), untouched);
  }
};

QTEST_MAIN(TestSaisiForm)
#include "test_saisiform.moc"
