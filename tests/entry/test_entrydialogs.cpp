// What both entry dialogs do alike, each case run on the full and on the
// minimal dialog: Enter, the country typed by hand, the fields a failed or
// refused save keeps.
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "entry/saisiform.h"
#include "logbook/qsoextra.h"
#include "logbook/qsologged.h"
#include "entry/smallform.h"

#include "entrytestutil.h"

using namespace trafi;
using namespace trafi::entrytest;

// Runs every test twice, once on the full TSaisiForm and once on TSmallForm, through the global
// "minimal" column; env holds the logbook table and the scripted interaction that records messages
// and beeps.
class TestEntryDialogs : public QObject {
  Q_OBJECT
  Env env;

  // Builds the dialog chosen by the current global row and shows it; the caller owns it, and each
  // test keeps it in a unique_ptr, so it is deleted before cleanup runs.
  TEntryForm* open() {
    QFETCH_GLOBAL(bool, minimal);
    // Both branches are cast to the base type so that the conditional has one result type.
    TEntryForm* f = minimal ? static_cast<TEntryForm*>(new TSmallForm(env.shell.get()))
                            : static_cast<TEntryForm*>(new TSaisiForm(env.shell.get()));
    f->show();
    return f;
  }
  // Clicks the save button as the user would; QAbstractButton::click does nothing while the button
  // is disabled.
  static void save(QWidget* f) { child<QPushButton>(f, "SaveQsoBtn")->click(); }

 private slots:
  // Each row here makes every test function run once more, and open() reads the flag with
  // QFETCH_GLOBAL; the row names "full" and "minimal" show in the output.
  void initTestCase_data() {
    QTest::addColumn<bool>("minimal");
    QTest::newRow("full") << false;
    QTest::newRow("minimal") << true;
  }
  // Each test starts from a fresh table; the counts below show it holds seven QSOs, so the first
  // save makes eight.
  void init() { env.reset(); }
  void cleanup() { env.done(); }

  // Enter saves from the callsign line, from the memo and from a combo's edit line alike, and only
  // when every field checks out.
  void enterSavesOnlyWhenValid() {
    std::unique_ptr<TEntryForm> f(open());
    typeCall(f.get(), "F5");
    // F5 has two characters, too short for a callsign, so this Enter leaves the count at seven.
    QTest::keyClick(child<QLineEdit>(f.get(), "IndicEdit"), Qt::Key_Return);
    QCOMPARE(env.table().RecordCount(), 7);
    // typeCall adds to the text that the refused Enter left in place, so the callsign becomes
    // F5XYZ, as checked below.
    typeCall(f.get(), "XYZ");
    auto* memo = child<QPlainTextEdit>(f.get(), "ManagerMemo");
    memo->setFocus();
    QTest::keyClicks(memo, "Bob");
    // Enter in the memo saves instead of inserting a line break, so the stored manager text is
    // exactly what was typed.
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(env.table().RecordCount(), 8);
    QCOMPARE(env.qso(8).Indicatif, QStringLiteral("F5XYZ"));
    QCOMPARE(env.qso(8).Manager, QStringLiteral("Bob"));  // no line break in it
    // Enter in a combo box saves too, and adds nothing to its list.
    typeCall(f.get(), "DL1AA");
    auto* band = child<QComboBox>(f.get(), "FreqCombo");
    // Counting the items first shows that the Enter below does not insert "20 m" into the list.
    const int bands = band->count();
    band->setEditText("20 m");
    // The keypad Enter is used here where the lines above use Return; both save.
    QTest::keyClick(band->lineEdit(), Qt::Key_Enter);
    QCOMPARE(env.table().RecordCount(), 9);
    QCOMPARE(env.qso(9).Bande, QStringLiteral("20 m"));
    QCOMPARE(band->count(), bands);
  }

  // Rows give the text typed into the country combo and the ADIF code expected, or -1 for a null
  // code; only an exact match with the list gets a code, and "germany" shows that case counts.
  void countryTypedOutsideTheList_data() {
    QTest::addColumn<QString>("country");
    QTest::addColumn<int>("adifCode");  // -1: none
    QTest::newRow("listed") << "Germany" << 230;
    QTest::newRow("not listed") << "Atlantide" << -1;
    QTest::newRow("case differs") << "germany" << -1;
  }
  void countryTypedOutsideTheList() {
    QFETCH(QString, country);
    QFETCH(int, adifCode);
    std::unique_ptr<TEntryForm> f(open());
    typeCall(f.get(), "F5ZZZ");
    // The country is typed over whatever the callsign filled in; the text is stored as typed even
    // when no list entry matches it.
    child<QComboBox>(f.get(), "PaysCombo")->setEditText(country);
    save(f.get());
    // Data() rows count from zero, so row 7 is the QSO just saved, which env.qso() reaches as
    // number 8.
    const int row = 7;
    QCOMPARE(env.table().Data().asString(row, QsoField::Pays_dxcc), country);
    // The code column stays null, not zero, when the typed country is not found.
    QCOMPARE(env.table().Data().isNull(row, QsoField::AdifCode), adifCode < 0);
    if (adifCode >= 0) QCOMPARE(env.qso(8).AdifCode, adifCode);
  }

  // An append that the table refuses must warn, disable saving and keep every field for another
  // try; the table is closed here to make it fail.
  void aQsoThatCannotBeAppendedKeepsItsFields() {
    QFETCH_GLOBAL(bool, minimal);
    std::unique_ptr<TEntryForm> f(open());
    typeCall(f.get(), "DL1AA");
    child<QPlainTextEdit>(f.get(), "ManagerMemo")->setPlainText("Hans");
    // Closing the table makes the append fail while every field is still valid.
    env.table().Close();
    save(f.get());
    QVERIFY(env.ui->beeps.contains(Interaction::Beep::Warning));
    // The minimal dialog reports the failure through a message, the full one in its own status
    // line.
    if (minimal)
      QCOMPARE(env.ui->last()->text, QStringLiteral("Erreur lors de l'enregistrement !!!"));
    else
      QCOMPARE(static_cast<TSaisiForm*>(f.get())->statusText(), QStringLiteral("Erreur lors de l'enregistrement !!!"));
    // After the failure the save button is disabled even though every field still checks out.
    QVERIFY(!child<QPushButton>(f.get(), "SaveQsoBtn")->isEnabled());
    QCOMPARE(child<QLineEdit>(f.get(), "IndicEdit")->text(), QStringLiteral("DL1AA"));
    QCOMPARE(child<QPlainTextEdit>(f.get(), "ManagerMemo")->toPlainText(), QStringLiteral("Hans"));
    // Germany was never typed: it came from the DL1AA callsign and survives the failure as well.
    QCOMPARE(child<QComboBox>(f.get(), "PaysCombo")->currentText(), QStringLiteral("Germany"));
    // The next validity change gives the button back.
    typeCall(f.get(), "X");
    QVERIFY(child<QPushButton>(f.get(), "SaveQsoBtn")->isEnabled());
  }

  // Each row puts text with a character outside the logbook's code page into one field; the
  // message quotes the field's caption and the first such character, for example "Ł" at the start
  // of "Łukasz, Kraków".
  void textsTheCodePageCannotHoldAreRefused_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("informations") << "ManagerMemo" << "Łukasz, Kraków"
                                  << "Le champ \"Informations\" contient le caractère \"Ł\"";
    QTest::newRow("country") << "PaysCombo" << "Ελλάδα" << "Le champ \"Contrée du Dxcc\" contient le caractère \"Ε\"";
    QTest::newRow("band") << "FreqCombo" << "20m ☺" << "Le champ \"Bande\" contient le caractère \"☺\"";
  }
  void textsTheCodePageCannotHoldAreRefused() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    std::unique_ptr<TEntryForm> f(open());
    typeCall(f.get(), "SP5ABC");
    // The widget is found by the row's object name; only one of the two casts below succeeds, so
    // the text goes into either a memo or a combo's edit line.
    QWidget* w = f->findChild<QWidget*>(field);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) memo->setPlainText(text);
    if (auto* combo = qobject_cast<QComboBox*>(w)) combo->setEditText(text);
    save(f.get());
    // Nothing is appended, a warning titled "Attention !" is shown, and the callsign stays in
    // place for correction.
    QCOMPARE(env.table().RecordCount(), 7);
    QCOMPARE(env.ui->last()->title, QStringLiteral("Attention !"));
    // startsWith is used because the message goes on after the quoted character; on failure the
    // whole text is printed.
    QVERIFY2(env.ui->last()->text.startsWith(message), qPrintable(env.ui->last()->text));
    QCOMPARE(child<QLineEdit>(f.get(), "IndicEdit")->text(), QStringLiteral("SP5ABC"));
    // Characters of the code page ("Ø", accents, "€") go through as typed.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) memo->setPlainText("Zoë €");
    if (auto* combo = qobject_cast<QComboBox*>(w)) combo->setEditText("Côte-d'Ivoire Ø");
    save(f.get());
    QCOMPARE(env.table().RecordCount(), 8);
    // The column is picked from the row's field name; a character lost in conversion would come
    // back as '?', which the check rules out.
    const QString stored = env.table().Data().asString(7,
                                                       field == "ManagerMemo" ? QsoField::Manager
                                                       : field == "PaysCombo" ? QsoField::Pays_dxcc
                                                                              : QsoField::Bande);
    QVERIFY(!stored.contains(u'?'));
  }

  // The memo stops at 75 characters: after 74 "a", only the "b" of "bcd" fits, and "c" and "d" are
  // dropped.
  void informationsHoldAtMost75Characters() {
    std::unique_ptr<TEntryForm> f(open());
    auto* memo = child<QPlainTextEdit>(f.get(), "ManagerMemo");
    memo->setFocus();
    QTest::keyClicks(memo, QString(74, u'a'));
    QTest::keyClicks(memo, "bcd");
    QCOMPARE(memo->toPlainText(), QString(74, u'a') + u'b');
  }

  // EA8 alone fills the CQ zone from the prefix, 33 here, and enables the clear button; the button
  // then empties callsign, country and zone, and disables itself once there is nothing left to
  // clear.
  void theCallsignFieldClearsTheCountry() {
    std::unique_ptr<TEntryForm> f(open());
    typeCall(f.get(), "EA8");
    QCOMPARE(child<QLineEdit>(f.get(), "CQZoneEdit")->text(), QStringLiteral("33"));
    QVERIFY(child<QToolButton>(f.get(), "RAZBtn")->isEnabled());
    child<QToolButton>(f.get(), "RAZBtn")->click();
    QCOMPARE(child<QLineEdit>(f.get(), "IndicEdit")->text(), QString());
    QCOMPARE(child<QComboBox>(f.get(), "PaysCombo")->currentText(), QString());
    QCOMPARE(child<QLineEdit>(f.get(), "CQZoneEdit")->text(), QString());
    QVERIFY(!child<QToolButton>(f.get(), "RAZBtn")->isEnabled());
  }

  // A frequency typed in MHz or kHz chooses the band and is kept to the
  // hertz with the submode chosen among those of the mode.
  void frequencyAndSubmode_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("band");
    QTest::addColumn<qint64>("hz");
    // 14.0745 is read as MHz and 7074 as kHz; both are stored to the hertz, as 14074500 and
    // 7074000.
    QTest::newRow("MHz") << "14.0745" << "20m" << qint64(14074500);
    QTest::newRow("kHz") << "7074" << "40m" << qint64(7074000);
    // 9.5 MHz lies in no band, so the band chosen before, 20m, is kept while the frequency is
    // still stored.
    QTest::newRow("out of the bands") << "9.5" << "20m" << qint64(9500000);
  }
  void frequencyAndSubmode() {
    QFETCH(QString, typed);
    QFETCH(QString, band);
    QFETCH(qint64, hz);
    std::unique_ptr<TEntryForm> f(open());
    typeCall(f.get(), "DL1AA");
    // Band and mode are set first: the 20m preset is what an out-of-band frequency leaves in
    // place, and SSB supplies the submode list.
    child<QComboBox>(f.get(), "FreqCombo")->setEditText("20m");
    child<QComboBox>(f.get(), "ModeCombo")->setEditText("SSB");
    auto* freq = child<QLineEdit>(f.get(), "FrequenceEdit");
    freq->setFocus();
    QTest::keyClicks(freq, typed);
    QCOMPARE(child<QComboBox>(f.get(), "FreqCombo")->currentText(), band);
    auto* sub = child<QComboBox>(f.get(), "SousModeCombo");
    QVERIFY(sub->isEnabled());
    // SSB offers both USB and LSB; USB is chosen so that the stored submode can be checked.
    QCOMPARE(sub->findText("USB") >= 0 && sub->findText("LSB") >= 0, true);
    sub->setCurrentIndex(sub->findText("USB"));
    save(f.get());
    QCOMPARE(env.table().RecordCount(), 8);
    // frequencyHz gives no value when the column is empty, and value_or(0) turns that into a
    // failed comparison.
    QCOMPARE(frequencyHz(env.table().Data(), 7).value_or(0), hz);
    QCOMPARE(env.table().Data().asString(7, QsoField::SousMode), QStringLiteral("USB"));
    QCOMPARE(env.table().Data().asString(7, QsoField::Bande), band);
    // The radio stays where it was for the next QSO; a mode without
    // submodes offers none.
    QCOMPARE(freq->text(), typed);
    child<QComboBox>(f.get(), "ModeCombo")->setEditText("FT8");
    QVERIFY(!sub->isEnabled());
    QCOMPARE(sub->currentText(), QString());
  }

  // A frequency that does not read is said, and nothing is saved or lost.
  void badFrequencyIsRefused() {
    std::unique_ptr<TEntryForm> f(open());
    typeCall(f.get(), "DL1AA");
    auto* freq = child<QLineEdit>(f.get(), "FrequenceEdit");
    freq->setFocus();
    QTest::keyClicks(freq, "14.07.4");
    // The field shows red text as soon as its content fails to read, before any save.
    QCOMPARE(freq->palette().color(QPalette::Text), QColor(Qt::red));
    save(f.get());
    // The QSO is refused with the message below, and the callsign is kept.
    QCOMPARE(env.table().RecordCount(), 7);
    QCOMPARE(env.ui->last()->text,
             QStringLiteral("La fréquence « 14.07.4 » n'est pas reconnue.\r\n"
                            "Tapez-la en MHz (14.074) ou en kHz (14074), ou laissez le champ vide."));
    QCOMPARE(child<QLineEdit>(f.get(), "IndicEdit")->text(), QStringLiteral("DL1AA"));
    // An empty frequency is allowed: the QSO goes in with a null Frequence column.
    freq->clear();
    save(f.get());
    QCOMPARE(env.table().RecordCount(), 8);
    QVERIFY(env.table().Data().isNull(7, QsoField::Frequence));
  }

  // A 9.6a logbook has no column for them: converted if the operator agrees,
  // else the QSO goes in without them.
  void frequencyInA96aLogbook_data() {
    QTest::addColumn<bool>("convert");
    QTest::newRow("converted") << true;
    QTest::newRow("declined") << false;
  }
  void frequencyInA96aLogbook() {
    QFETCH(bool, convert);
    TraficTable& t = env.table();
    // The table is rebuilt in the 9.6a layout, then filled with the standard log and set to the
    // numbering index, before the dialog opens on it.
    t.CreateLogbook(true, LogbookLayout::V96a);
    for (const Qso& q : standardLog()) append(t, q);
    t.SetIndexName(kByNumero);
    int asked = 0;
    // The asker counts its calls and answers with the row's choice; it captures locals by
    // reference, so it is removed right after the save, before they go out of scope.
    TDM::setUpgradeAsker([&] {
      ++asked;
      return convert;
    });
    std::unique_ptr<TEntryForm> f(open());
    typeCall(f.get(), "DL1AA");
    auto* freq = child<QLineEdit>(f.get(), "FrequenceEdit");
    freq->setFocus();
    QTest::keyClicks(freq, "14074");
    save(f.get());
    TDM::setUpgradeAsker(nullptr);
    // The operator is asked exactly once, and the QSO is saved either way; the band 20m taken from
    // 14074 kHz is stored in both rows.
    QCOMPARE(asked, 1);
    QCOMPARE(t.RecordCount(), 8);
    QCOMPARE(hasExtendedFields(t.Data()), convert);
    if (convert) QCOMPARE(frequencyHz(t.Data(), 7).value_or(0), qint64(14074000));
    QCOMPARE(t.Data().asString(7, QsoField::Bande), QStringLiteral("20m"));
  }

  // An IOTA reference typed any usual way is stored "EU-005" (the form the
  // award counts); anything else is refused with every field kept.
  void iotaAsTyped_data() {
    // stored holds the expected reference, or "!" for the rows that must be refused.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");  // empty: refused (nothing saved)
    QTest::newRow("with dash") << "EU-005" << "EU-005";
    QTest::newRow("no dash") << "AF004" << "AF-004";
    // The text is upper-cased, the blank dropped and the number padded to three digits, so "eu 5"
    // becomes EU-005.
    QTest::newRow("lower case, blank, short number") << "eu 5" << "EU-005";
    QTest::newRow("blank and dash") << "oc - 12" << "OC-012";
    // An empty field is no error; the QSO is saved with no reference.
    QTest::newRow("untouched") << "" << "";
    QTest::newRow("no continent") << "XX-005" << "!";
    QTest::newRow("no number") << "EU-" << "!";
    // By these rows the number must have one to three digits and must not be zero.
    QTest::newRow("number zero") << "EU-000" << "!";
    QTest::newRow("four digits") << "EU-1234" << "!";
    QTest::newRow("letters") << "EU-ABC" << "!";
  }
  void iotaAsTyped() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    std::unique_ptr<TEntryForm> f(open());
    typeCall(f.get(), "EA8ZZ");
    // Typed keys: every "0" arrives as "Ø" and must still read as a digit.
    setMasked(f.get(), "IOTAEdit", typed);
    save(f.get());
    // When refused, nothing is appended and the message quotes the reference as the field shows
    // it: upper case, with each 0 as Ø.
    if (stored == "!") {
      QCOMPARE(env.table().RecordCount(), 7);
      QCOMPARE(env.ui->last()->title, QStringLiteral("Attention !"));
      QVERIFY2(env.ui->last()->text.startsWith(
                   QStringLiteral("La référence IOTA « %1 » n'est pas correcte.").arg(typed.toUpper().replace(u'0', u'Ø'))),
               qPrintable(env.ui->last()->text));
      QCOMPARE(child<QLineEdit>(f.get(), "IndicEdit")->text(), QStringLiteral("EA8ZZ"));
      return;
    }
    QCOMPARE(env.table().RecordCount(), 8);
    QCOMPARE(env.qso(8).Iota, stored);
  }

  // Locators typed in any case are stored the standard way.
  void locatorStoredTheStandardWay_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // The first four characters go to upper case and the subsquare to lower case; text that is no
    // locator, like "paris", is stored untouched, not even upper-cased.
    QTest::newRow("lower case") << "jn18du" << "JN18du";
    QTest::newRow("upper case") << "JN18DU" << "JN18du";
    QTest::newRow("square only") << "jn18" << "JN18";
    QTest::newRow("not a locator") << "paris" << "paris";
  }
  void locatorStoredTheStandardWay() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    std::unique_ptr<TEntryForm> f(open());
    typeCall(f.get(), "F5ZZZ");
    child<QLineEdit>(f.get(), "LOCEdit")->setText(typed);
    save(f.get());
    QCOMPARE(env.qso(8).Locator, stored);
  }

  // Reports typed key by key: the sign reaches the field, and the mode
  // decides whether a report in dB may be saved.
  void reportsTypedByMode_data() {
    // saved tells whether the save button must end enabled: JT65 -51 is past the -50 limit, and
    // SSB accepts only the 59 or 599 form.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("received");
    QTest::addColumn<bool>("saved");
    QTest::newRow("FT8 -10/+03") << "FT8" << "-10" << "+03" << true;
    QTest::newRow("FT4 -3/-21") << "FT4" << "-3" << "-21" << true;
    QTest::newRow("PSK31 599/-05") << "PSK31" << "599" << "-05" << true;
    QTest::newRow("JT65 -51") << "JT65" << "-51" << "-10" << false;
    QTest::newRow("SSB -10") << "SSB" << "-10" << "59" << false;
    QTest::newRow("CW 599") << "CW" << "599" << "579" << true;
  }
  void reportsTypedByMode() {
    QFETCH(QString, mode);
    QFETCH(QString, given);
    QFETCH(QString, received);
    QFETCH(bool, saved);
    std::unique_ptr<TEntryForm> f(open());
    // The mode is set before the reports, so they are checked under it from the first key.
    child<QComboBox>(f.get(), "ModeCombo")->setEditText(mode);
    typeCall(f.get(), "F4XYZ");
    // setMasked types key by key; the comparisons below show that the sign reaches the field
    // unchanged.
    setMasked(f.get(), "RSTLuiEdit", given);
    setMasked(f.get(), "RSTMoiEdit", received);
    QCOMPARE(child<QLineEdit>(f.get(), "RSTLuiEdit")->text(), given);
    QCOMPARE(child<QLineEdit>(f.get(), "RSTMoiEdit")->text(), received);
    QCOMPARE(child<QPushButton>(f.get(), "SaveQsoBtn")->isEnabled(), saved);
    // Club Log's real-time upload hears of each saved QSO, and only of those.
    QStringList heard;
    // The listener captures heard by reference, so it is cleared right after this one save, before
    // that local goes out of scope.
    AddQsoLoggedListener([&heard](const TableData& d, int row) { heard << d.asString(row, QsoField::Indicatif); });
    save(f.get());
    ClearQsoLoggedListeners();
    // A refused report leaves the listener silent and the count at seven.
    QCOMPARE(heard, saved ? QStringList{"F4XYZ"} : QStringList{});
    QCOMPARE(env.table().RecordCount(), saved ? 8 : 7);
    if (saved) {
      QCOMPARE(env.qso(8).Rst_lui, given);
      QCOMPARE(env.qso(8).Rst_moi, received);
      QCOMPARE(env.qso(8).Mode, mode);
      return;
    }
    // The information button says what the mode expects.
    child<QToolButton>(f.get(), "InfoBtn")->click();
    QVERIFY(!env.ui->shown.isEmpty());
    const QString expected = mode == "SSB" ? QStringLiteral("- Vérifiez qu'il est du format 59 ou 599.")
                                           : QStringLiteral("- En %1, il est en dB, de -50 à +50").arg(mode);
    QVERIFY2(env.ui->shown.last().text.contains(expected), qPrintable(env.ui->shown.last().text));
    // Changing the mode re-checks the reports already typed.
    if (mode == "SSB") {
      child<QComboBox>(f.get(), "ModeCombo")->setEditText("FT8");
      QVERIFY(child<QPushButton>(f.get(), "SaveQsoBtn")->isEnabled());
    }
  }

  // Both dialogs name the information field alike.
  void informationsCaption() {
    // No label may carry a caption starting "Informations diverses", and at least one must carry
    // the exact caption below.
    std::unique_ptr<TEntryForm> f(open());
    bool found = false;
    for (QLabel* l : f->findChildren<QLabel*>()) {
      QVERIFY2(!l->text().startsWith("Informations diverses"), qPrintable(l->text()));
      found = found || l->text() == "Informations (prénom, QTH, manager, etc.)";
    }
    QVERIFY(found);
  }
};

// QTEST_MAIN creates the application object that the widgets need and runs every slot once for
// each global row.
QTEST_MAIN(TestEntryDialogs)
#include "test_entrydialogs.moc"
