// The minimal entry dialog: its list of earlier QSOs and its colours, the
// masked references, the clock and the message it sends for ContextBtn.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "entry/smallform.h"
#include "geo/locator.h"

#include "entrytestutil.h"
#include "ui/mainmessage.h"
#include "ui/defaults.h"

using namespace trafi;
using namespace trafi::entrytest;

// Each test runs against a fresh Env: init resets it before the test and cleanup calls done after
// it, so logged QSOs, sent codes and settings do not carry from one test to the next.
class TestSmallForm : public QObject {
  Q_OBJECT
  Env env;

  // The form is parented to env.shell and shown before it is returned. Most tests hold it in a
  // unique_ptr. closingWritesItsSettings keeps only the raw pointer and closes the form through
  // ExitBtn.
  TSmallForm* open() {
    auto* f = new TSmallForm(env.shell.get());
    f->show();
    return f;
  }
  // Item texts are collected in list order, so comparisons against a QStringList also check the
  // order of the earlier QSOs.
  static QStringList lines(QWidget* f) {
    QStringList out;
    auto* l = child<QListWidget>(f, "QSOListBox");
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
  }
  // The list's Base palette role is the colour the tests compare with workedColour and
  // groupColour.
  static QColor listColour(QWidget* f) { return child<QListWidget>(f, "QSOListBox")->palette().color(QPalette::Base); }

 private slots:
  void init() { env.reset(); }
  void cleanup() { env.done(); }

  void earlierQsosListedInGreen() {
    std::unique_ptr<TSmallForm> f(open());
    QCOMPARE(f->windowTitle(), QStringLiteral("Saisie des QSO"));
    QCOMPARE(f->palette().color(QPalette::Window), TSmallForm::windowColour());
    QVERIFY(f->width() >= 501 && f->height() >= 315);
    auto* edit = child<QLineEdit>(f.get(), "IndicEdit");
    edit->setFocus();
    for (QChar c : QStringLiteral("F5AB")) {
      QTest::keyClick(edit, c.toLatin1());
      // F5AB itself is in the log: green from its fourth key.
      QCOMPARE(listColour(f.get()), edit->text().size() == 4 ? TSmallForm::workedColour() : TSmallForm::groupColour());
    }
    QCOMPARE(lines(f.get()), (QStringList{"Contacté le 01/01/2019 sur 15m"}));
    // The band is set to 15m before the last letter, and neither earlier QSO of F5ABC is on 15m,
    // so its two lines carry no duplicate suffix.
    child<QComboBox>(f.get(), "FreqCombo")->setEditText("15m");
    QTest::keyClick(edit, 'C');
    QCOMPARE(lines(f.get()), (QStringList{"Contacté le 01/02/2020 sur 20m", "Contacté le 05/06/2021 sur 40m"}));
    QCOMPARE(listColour(f.get()), TSmallForm::workedColour());
    QVERIFY(child<QListWidget>(f.get(), "QSOListBox")->font().bold());
    // Nothing is copied from the earlier QSOs.
    QCOMPARE(child<QPlainTextEdit>(f.get(), "ManagerMemo")->toPlainText(), QString());
    QCOMPARE(child<QLineEdit>(f.get(), "LOCEdit")->text(), QString());
    // F5ABCD has no earlier QSO, so the list empties and falls back to groupColour, not
    // workedColour.
    QTest::keyClick(edit, 'D');
    QVERIFY(lines(f.get()).isEmpty());
    QCOMPARE(listColour(f.get()), TSmallForm::groupColour());
  }

  // An earlier QSO on the band and mode being logged is a duplicate: said on
  // its line and coloured apart from the others; the marks follow the band
  // and mode chosen after the callsign.
  void duplicateMarkedLikeTheFullDialog_data() {
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("expected");
    // duplicates holds one flag per row of expected, in the same order.
    QTest::addColumn<QList<bool>>("duplicates");
    const QString first = "Contacté le 01/02/2020 sur 20m", second = "Contacté le 05/06/2021 sur 40m";
    QTest::newRow("same band and mode as the first")
        << "20m" << "CW" << QStringList{first + " en CW : doublon !", second} << QList<bool>{true, false};
    // Band and mode match whatever their case: 40M and ssb mark the 40m SSB line, and the suffix
    // shows the mode in upper case.
    QTest::newRow("case of the words aside") << "40M" << "ssb" << QStringList{first, second + " en SSB : doublon !"}
                                             << QList<bool>{false, true};
    QTest::newRow("same band, other mode") << "20m" << "SSB" << QStringList{first, second} << QList<bool>{false, false};
    QTest::newRow("same mode, other band") << "15m" << "CW" << QStringList{first, second} << QList<bool>{false, false};
  }
  // The band and mode are set only after typing the callsign, so the marks must be worked out
  // again when either combo changes.
  void duplicateMarkedLikeTheFullDialog() {
    QFETCH(QString, band);
    QFETCH(QString, mode);
    QFETCH(QStringList, expected);
    QFETCH(QList<bool>, duplicates);
    std::unique_ptr<TSmallForm> f(open());
    typeCall(f.get(), "F5ABC");
    child<QComboBox>(f.get(), "FreqCombo")->setEditText(band);
    child<QComboBox>(f.get(), "ModeCombo")->setEditText(mode);
    QCOMPARE(lines(f.get()), expected);
    auto* list = child<QListWidget>(f.get(), "QSOListBox");
    // duplicates[i] is safe to index because lines() has already been compared with expected,
    // which has the same length.
    for (int i = 0; i < list->count(); ++i)
      QCOMPARE(list->item(i)->background().color() == TSmallForm::duplicateColour(), duplicates[i]);
    // Duplicate marks colour single items only. The list background stays workedColour.
    QCOMPARE(listColour(f.get()), TSmallForm::workedColour());
  }

  // Distance and bearing as the full dialog gives them: to the country, or to
  // the QSO's locator once typed (the same square is near).
  void distanceShown() {
    std::unique_ptr<TSmallForm> f(open());
    typeCall(f.get(), "F5ZZZ");
    // The expected texts come from CountryDistanceTexts. QVERIFY stops the test if it yields
    // nothing.
    const auto country = CountryDistanceTexts(44.73L, -1.04L, "46N", "2E");
    QVERIFY(country);
    QCOMPARE(child<QLabel>(f.get(), "DIST_LBL")->text(), country->distance);
    QCOMPARE(child<QLabel>(f.get(), "BEA_LBL")->text(), country->azimuth);
    child<QLineEdit>(f.get(), "LOCEdit")->setText("IN94");
    // chopped(2) drops the two-character unit after the number. toInt gives 0 on text that is not
    // a number, so the km > 0 check also fails on a malformed label.
    const int km = child<QLabel>(f.get(), "DIST_LBL")->text().chopped(2).toInt();
    QVERIFY2(km > 0 && km < 100, qPrintable(child<QLabel>(f.get(), "DIST_LBL")->text()));
    child<QLineEdit>(f.get(), "IndicEdit")->clear();
    QCOMPARE(child<QLabel>(f.get(), "DIST_LBL")->text(), QString());
    QCOMPARE(child<QLabel>(f.get(), "BEA_LBL")->text(), QString());
  }

  void callsignZeroAndCaseConversion() {
    std::unique_ptr<TSmallForm> f(open());
    // Letters are upper-cased and the digit zero is shown as Ø (U+00D8): "f50ab" becomes "F5ØAB".
    typeCall(f.get(), "f50ab");
    QCOMPARE(child<QLineEdit>(f.get(), "IndicEdit")->text(), QStringLiteral("F5\u00D8AB"));
    // Both masked edits get the same input. IOTAEdit's text() has no separator, while fieldText on
    // DIFMEdit returns the dash of its mask.
    for (const char* name : {"IOTAEdit", "DIFMEdit"}) setMasked(f.get(), name, "eu005");
    QCOMPARE(child<QLineEdit>(f.get(), "IOTAEdit")->text(), QStringLiteral("EU\u00D8\u00D85"));
    QCOMPARE(TEntryForm::fieldText(child<QLineEdit>(f.get(), "DIFMEdit")), QStringLiteral("EU-\u00D8\u00D85"));
  }

  void maskedReferencesAsStored_data() {
    QTest::addColumn<QString>("iota");
    QTest::addColumn<QString>("difm");
    QTest::addColumn<QString>("storedIota");
    QTest::addColumn<QString>("storedDifm");
    // In the untouched row setMasked is skipped, and the empty fields are stored as empty strings.
    QTest::newRow("untouched") << QString() << QString() << QString() << QString();
    // Traced values: "oc1" is stored as "OC-001", with the number padded to three digits. "mabcd"
    // is stored as "MA-BC", cut to the mask's length.
    QTest::newRow("whole mask") << "oc1" << "mabcd" << "OC-001" << "MA-BC";
    // "af 12" is stored as "AF-012". "ma1" is kept unpadded as "MA-1".
    QTest::newRow("part of it") << "af 12" << "ma1" << "AF-012" << "MA-1";
  }
  void maskedReferencesAsStored() {
    QFETCH(QString, iota);
    QFETCH(QString, difm);
    QFETCH(QString, storedIota);
    QFETCH(QString, storedDifm);
    std::unique_ptr<TSmallForm> f(open());
    typeCall(f.get(), "DL1AA");
    if (!iota.isEmpty()) setMasked(f.get(), "IOTAEdit", iota);
    if (!difm.isEmpty()) setMasked(f.get(), "DIFMEdit", difm);
    child<QPushButton>(f.get(), "SaveQsoBtn")->click();
    // The saved QSO is record 8 of the test log. messagesToTheMainWindow checks the same count in
    // the status bar.
    QCOMPARE(env.qso(8).Iota, storedIota);
    QCOMPARE(env.qso(8).Difm, storedDifm);
    // After saving, the reference fields are cleared for the next QSO.
    QCOMPARE(child<QLineEdit>(f.get(), "IOTAEdit")->text(), QString());
  }

  void unkeptTimeMustBeTypedAgain() {
    std::unique_ptr<TSmallForm> f(open());
    child<QCheckBox>(f.get(), "ConsHeureCheckBox")->setChecked(false);
    typeCall(f.get(), "DL1AA");
    child<QPushButton>(f.get(), "SaveQsoBtn")->click();
    // With ConsHeureCheckBox unchecked, saving leaves the time edit holding only its mask
    // literals.
    QCOMPARE(TEntryForm::fieldText(child<QLineEdit>(f.get(), "HeureEdit")), QStringLiteral("  :  "));
    typeCall(f.get(), "DL2BB");
    // Save stays disabled while the time is blank, even with a callsign typed, until setMasked
    // fills it.
    QVERIFY(!child<QPushButton>(f.get(), "SaveQsoBtn")->isEnabled());
    setMasked(f.get(), "HeureEdit", "0830");
    QVERIFY(child<QPushButton>(f.get(), "SaveQsoBtn")->isEnabled());
  }

  void deferredStopsTheClockUntilRealTime() {
    std::unique_ptr<TSmallForm> f(open());
    QVERIFY(f->clockRunning());
    // SAGroupItem1 stops the running clock. Item0 restarts it.
    child<QRadioButton>(f.get(), "SAGroupItem1")->click();
    QVERIFY(!f->clockRunning());
    // setUtcClock replaces the time source, so the values loaded on restart can be checked
    // exactly: 2024-03-16 and 09:01.
    TEntryForm::setUtcClock([] { return QDateTime(QDate(2024, 3, 16), QTime(9, 1), Qt::UTC); });
    child<QDateEdit>(f.get(), "DatePicker")->setDate(QDate(2024, 1, 2));
    QEvent activate(QEvent::WindowActivate);
    // While the clock is stopped, a window activation must not overwrite the date chosen by hand.
    QCoreApplication::sendEvent(f.get(), &activate);
    QCOMPARE(child<QDateEdit>(f.get(), "DatePicker")->date(), QDate(2024, 1, 2));
    child<QRadioButton>(f.get(), "SAGroupItem0")->click();
    QVERIFY(f->clockRunning());
    QCOMPARE(child<QDateEdit>(f.get(), "DatePicker")->date(), QDate(2024, 3, 16));
    QCOMPARE(child<QLineEdit>(f.get(), "HeureEdit")->text(), QStringLiteral("09:01"));
  }

  void messagesToTheMainWindow() {
    std::unique_ptr<TSmallForm> f(open());
    typeCall(f.get(), "DL1AA");
    // Typing a callsign alone sends no RecordCount.
    QVERIFY(!env.codes().contains(MainCode::RecordCount));
    child<QToolButton>(f.get(), "ContextBtn")->click();
    // ContextBtn sends exactly one code, Changed.
    QCOMPARE(env.codes(), (QList<int>{MainCode::Changed}));
    child<QPushButton>(f.get(), "SaveQsoBtn")->click();
    QVERIFY(env.codes().contains(MainCode::RecordCount));
    // Status field 2 shows the record count after a save.
    QCOMPARE(env.shell->statusText(2), QStringLiteral("8 Contacts"));
  }

  void onlyBandModeAndReportsAreTakenOver() {
    std::unique_ptr<TSmallForm> f(open());
    DefaultData().band = "2m";
    DefaultData().RSM = "55";
    // TPR and keepDate are set false, yet the clock keeps running and ConsDateCheckBox stays
    // checked. Only the band and the report are taken over.
    DefaultData().TPR = false;
    DefaultData().keepDate = false;
    emit MainMessenger::instance()->defaultsChanged();
    QCOMPARE(child<QComboBox>(f.get(), "FreqCombo")->currentText(), QStringLiteral("2m"));
    QCOMPARE(TEntryForm::fieldText(child<QLineEdit>(f.get(), "RSTMoiEdit")).trimmed(), QStringLiteral("55"));
    QVERIFY(f->clockRunning());
    QVERIFY(child<QCheckBox>(f.get(), "ConsDateCheckBox")->isChecked());
  }

  void closingWritesItsSettings() {
    auto* f = open();
    child<QComboBox>(f, "FreqCombo")->setEditText("10m");
    child<QPushButton>(f, "ExitBtn")->click();
    // ExitBtn tells the main window through CloseSaisie and writes the band to section Saisie, key
    // Bande. No SoundOn key is written.
    QVERIFY(env.codes().contains(MainCode::CloseSaisie));
    Settings s;
    QCOMPARE(s.readString("Saisie", "Bande", ""), QStringLiteral("10m"));
    QVERIFY(!s.contains("Saisie", "SoundOn"));
  }
};

// QTEST_MAIN provides main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestSmallForm)
#include "test_smallform.moc"
