// What both entry dialogs do alike, each case run on the full and on the
// minimal dialog: Enter, the country typed by hand, the fields a failed or
// refused save keeps.
#include <QPushButton>
#include <QToolButton>

#include "entry/saisiform.h"
#include "entry/smallform.h"

#include "entrytestutil.h"

using namespace trafi;
using namespace trafi::entrytest;

class TestEntryDialogs : public QObject {
  Q_OBJECT
  Env env;

  TEntryForm* open() {
    QFETCH_GLOBAL(bool, minimal);
    TEntryForm* f = minimal ? static_cast<TEntryForm*>(new TSmallForm(env.shell.get()))
                            : static_cast<TEntryForm*>(new TSaisiForm(env.shell.get()));
    f->show();
    return f;
  }
  static void save(QWidget* f) { child<QPushButton>(f, "SaveQsoBtn")->click(); }

 private slots:
  void initTestCase_data() {
    QTest::addColumn<bool>("minimal");
    QTest::newRow("full") << false;
    QTest::newRow("minimal") << true;
  }
  void init() { env.reset(); }
  void cleanup() { env.done(); }

  void enterSavesOnlyWhenValid() {
    std::unique_ptr<TEntryForm> f(open());
    typeCall(f.get(), "F5");
    QTest::keyClick(child<QLineEdit>(f.get(), "IndicEdit"), Qt::Key_Return);
    QCOMPARE(env.table().RecordCount(), 7);
    typeCall(f.get(), "XYZ");
    auto* memo = child<QPlainTextEdit>(f.get(), "ManagerMemo");
    memo->setFocus();
    QTest::keyClicks(memo, "Bob");
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(env.table().RecordCount(), 8);
    QCOMPARE(env.qso(8).Indicatif, QStringLiteral("F5XYZ"));
    QCOMPARE(env.qso(8).Manager, QStringLiteral("Bob"));  // no line break in it
    // Enter in a combo box saves too, and adds nothing to its list.
    typeCall(f.get(), "DL1AA");
    auto* band = child<QComboBox>(f.get(), "FreqCombo");
    const int bands = band->count();
    band->setEditText("20 m");
    QTest::keyClick(band->lineEdit(), Qt::Key_Enter);
    QCOMPARE(env.table().RecordCount(), 9);
    QCOMPARE(env.qso(9).Bande, QStringLiteral("20 m"));
    QCOMPARE(band->count(), bands);
  }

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
    child<QComboBox>(f.get(), "PaysCombo")->setEditText(country);
    save(f.get());
    const int row = 7;
    QCOMPARE(env.table().Data().asString(row, QsoField::Pays_dxcc), country);
    QCOMPARE(env.table().Data().isNull(row, QsoField::AdifCode), adifCode < 0);
    if (adifCode >= 0) QCOMPARE(env.qso(8).AdifCode, adifCode);
  }

  void aQsoThatCannotBeAppendedKeepsItsFields() {
    QFETCH_GLOBAL(bool, minimal);
    std::unique_ptr<TEntryForm> f(open());
    typeCall(f.get(), "DL1AA");
    child<QPlainTextEdit>(f.get(), "ManagerMemo")->setPlainText("Hans");
    env.table().Close();
    save(f.get());
    QVERIFY(env.ui->beeps.contains(Interaction::Beep::Warning));
    if (minimal)
      QCOMPARE(env.ui->last()->text, QStringLiteral("Erreur lors de l'enregistrement !!!"));
    else
      QCOMPARE(static_cast<TSaisiForm*>(f.get())->statusText(), QStringLiteral("Erreur lors de l'enregistrement !!!"));
    QVERIFY(!child<QPushButton>(f.get(), "SaveQsoBtn")->isEnabled());
    QCOMPARE(child<QLineEdit>(f.get(), "IndicEdit")->text(), QStringLiteral("DL1AA"));
    QCOMPARE(child<QPlainTextEdit>(f.get(), "ManagerMemo")->toPlainText(), QStringLiteral("Hans"));
    QCOMPARE(child<QComboBox>(f.get(), "PaysCombo")->currentText(), QStringLiteral("Germany"));
    // The next validity change gives the button back.
    typeCall(f.get(), "X");
    QVERIFY(child<QPushButton>(f.get(), "SaveQsoBtn")->isEnabled());
  }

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
    QWidget* w = f->findChild<QWidget*>(field);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) memo->setPlainText(text);
    if (auto* combo = qobject_cast<QComboBox*>(w)) combo->setEditText(text);
    save(f.get());
    QCOMPARE(env.table().RecordCount(), 7);
    QCOMPARE(env.ui->last()->title, QStringLiteral("Attention !"));
    QVERIFY2(env.ui->last()->text.startsWith(message), qPrintable(env.ui->last()->text));
    QCOMPARE(child<QLineEdit>(f.get(), "IndicEdit")->text(), QStringLiteral("SP5ABC"));
    // Characters of the code page ("Ø", accents, "€") go through as typed.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) memo->setPlainText("Zoë €");
    if (auto* combo = qobject_cast<QComboBox*>(w)) combo->setEditText("Côte-d'Ivoire Ø");
    save(f.get());
    QCOMPARE(env.table().RecordCount(), 8);
    const QString stored = env.table().Data().asString(7,
                                                       field == "ManagerMemo" ? QsoField::Manager
                                                       : field == "PaysCombo" ? QsoField::Pays_dxcc
                                                                              : QsoField::Bande);
    QVERIFY(!stored.contains(u'?'));
  }

  void informationsHoldAtMost75Characters() {
    std::unique_ptr<TEntryForm> f(open());
    auto* memo = child<QPlainTextEdit>(f.get(), "ManagerMemo");
    memo->setFocus();
    QTest::keyClicks(memo, QString(74, u'a'));
    QTest::keyClicks(memo, "bcd");
    QCOMPARE(memo->toPlainText(), QString(74, u'a') + u'b');
  }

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
};

QTEST_MAIN(TestEntryDialogs)
#include "test_entrydialogs.moc"
