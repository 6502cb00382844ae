// What the entry dialogs do with the logbook, without the windows: the
// worked-before search, the saved record, the code page check, the contacts
// table and the band plan texts.
#include <QtTest>

#include "dxcc/dxcclist.h"
#include "entry/qsoentry.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"

using namespace trafi;

namespace {

// One logbook row for fill: callsign, band, mode and whether a QSL was received. Every other field
// is fixed by fill.
struct Q {
  const char* call;
  const char* band;
  const char* mode;
  bool qsl = false;
};

// Starts a new logbook and appends one record per Q. Every record gets the date 01/01/2020 at
// 10:00, RST 599/599 and code 227, so tests can tell rows apart only by callsign, band, mode and
// QSL. The table is then put back in kByNumero order, so rows number 0, 1, 2… in the order given.
void fill(TraficTable& t, std::initializer_list<Q> qsos) {
  t.CreateLogbook(true);
  for (const Q& q : qsos)
    t.AppendRecord({QVariant(), QString::fromUtf8(q.call), QDate(2020, 1, 1), QTime(10, 0), QString::fromUtf8(q.band),
                    QString::fromUtf8(q.mode), "599", "599", QString(), QString(), QString(), QString(), QString(),
                    QString(), QString(), QString(), q.qsl, false, false, false, QString(), false, false, 227});
  // Later tests check that the code under test leaves this order in place, or switches it to
  // byIndicatif.
  t.SetIndexName(kByNumero);
}

// Builds a small country list from pipe-separated lines whose last field is the ADIF code.
// Guadeloupe's 79 is what savedRecordValues expects. France is listed under both F and TM, which
// gives the contacts table its two prefixes.
DxccList list() {
  DxccList l;
  l.parse("F|France|27|14|46N|2E|EU|227\r\nFG|Guadeloupe|11|08|16N|62W|NA|79\r\n"
          "TM|France|27|14|46N|2E|EU|227\r\nEA|Spain|37|14|40N|3W|EU|281\r\n",
          AdifCodeRule::Required);
  return l;
}

}  // namespace

class TestQsoEntry : public QObject {
  Q_OBJECT
 private slots:
  // The search matches the callsign exactly and with case: "f5abc" (row 1) and "F5ABCD" (row 2)
  // are left out, so only rows 0 and 3 come back. onBand is set because row 3 is on 40m. The band
  // is compared with case too, so "40M" finds nothing. "F5AB" gets no rows because no record holds
  // that exact callsign, even though three start with it.
  void workedBeforeIsExactAndByCallsign() {
    TraficTable t;
    fill(t, {{"F5ABC", "20m", "CW"}, {"f5abc", "40m", "CW"}, {"F5ABCD", "20m", "CW"}, {"F5ABC", "40m", "SSB"}});
    WorkedBefore wb = findWorkedBefore(t, "F5ABC", u"40m");
    QCOMPARE(wb.rows.size(), size_t(2));
    QCOMPARE(wb.rows[0], 0);
    QCOMPARE(wb.rows[1], 3);
    QVERIFY(wb.onBand);
    QVERIFY(!findWorkedBefore(t, "F5ABC", u"15m").onBand);
    QVERIFY(!findWorkedBefore(t, "F5ABC", u"40M").onBand);
    QVERIFY(findWorkedBefore(t, "F5AB", u"20m").rows.empty());
    // The search leaves the table's order and current record alone.
    QCOMPARE(t.IndexName(), QStringLiteral("byNumero"));
    // The label is the number followed by a space, the same form as the dialog's tab texts such as
    // "0 ".
    QCOMPARE(workedTabLabel(12), QStringLiteral("12 "));
    // Row 3 is F5ABC on 40m, and its date comes from fill.
    QCOMPARE(contactedLine(t, wb.rows[1]), QStringLiteral("Contacté le 01/01/2020 sur 40m"));
  }

  // qsoRecordValues gives one QVariant per QsoField. NmrQso is left null. Both RSTs are trimmed,
  // so " 59 " becomes "59" and "5  " becomes "5". The ADIF code is looked up by the exact country
  // name.
  void savedRecordValues() {
    const DxccList l = list();
    QsoEntry q;
    q.callsign = "FG5XX";
    q.date = QDate(2024, 2, 29);
    q.time = "23:59";
    q.rstGiven = " 59 ";
    q.rstReceived = "5  ";
    q.country = "Guadeloupe";
    q.marked = true;
    QVariantList v = qsoRecordValues(q, l);
    QCOMPARE(v.size(), int(QsoField::Count));
    // A null number is left for the table to assign.
    QVERIFY(v[QsoField::NmrQso].isNull());
    QCOMPARE(v[QsoField::Heure].toTime(), QTime(23, 59));
    QCOMPARE(v[QsoField::Rst_lui].toString(), QStringLiteral("59"));
    QCOMPARE(v[QsoField::Rst_moi].toString(), QStringLiteral("5"));
    QCOMPARE(v[QsoField::IsMarked].toBool(), true);
    QCOMPARE(v[QsoField::AdifCode].toInt(), 79);
    // Because the name has a trailing blank it matches no entry, so the ADIF code is null rather
    // than a guess.
    q.country = "Guadeloupe ";  // not a listed name
    // The time mask with nothing typed gives a null time instead of a refused record.
    q.time = "  :  ";
    v = qsoRecordValues(q, l);
    QVERIFY(v[QsoField::AdifCode].isNull());
    QVERIFY(v[QsoField::Heure].isNull());
  }

  // Only the mask's blanks are dropped. "EU-5  " is kept as "EU-5", without the zero padding that
  // iotaReference adds, and a mask holding only its dash gives an empty string.
  void maskedReferences_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty mask") << "  -   " << "";
    QTest::newRow("whole") << "EU-005" << "EU-005";
    QTest::newRow("part") << "EU-5  " << "EU-5";
    QTest::newRow("no mask") << "" << "";
  }
  void maskedReferences() {
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(maskedReference(text), stored);
  }

  // The first row's characters, including Ø in the callsign, all pass. Each refused row has a
  // single character the logbook cannot hold, and the message names both the field and that
  // character.
  void codePage_data() {
    QTest::addColumn<QString>("manager");
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<QString>("message");
    QTest::newRow("code page only") << "Zoë, Noël € ½ «»" << "F5\u00D8AB" << "";
    QTest::newRow("polish") << "Łódź" << "SP5AB" << "Le champ \"Informations\" contient le caractère \"Ł\"";
    QTest::newRow("emoji") << "hi \U0001F600" << "SP5AB" << "Le champ \"Informations\" contient le caractère \"\U0001F600\"";
    QTest::newRow("cyrillic callsign") << "" << "UA3\u0410" << "Le champ \"Indicatif\" contient le caractère \"\u0410\"";
  }
  void codePage() {
    QFETCH(QString, manager);
    QFETCH(QString, callsign);
    QFETCH(QString, message);
    QsoEntry q;
    q.callsign = callsign;
    q.manager = manager;
    const QString problem = codePageProblem(q);
    // Only the start of the message is compared, so the wording after "ne peut pas enregistrer."
    // can change without breaking the test.
    if (message.isEmpty())
      QCOMPARE(problem, QString());
    else
      QVERIFY2(problem.startsWith(message + " que le carnet de trafic ne peut pas enregistrer."), qPrintable(problem));
  }

  // Each prefix of the country is walked in callsign order. FG5XX and FK8BB count under France
  // because they start with F. TM1X is on 11m, which has no row, so the count of 6 leaves it out
  // along with fk8aa and the non-French calls.
  void contactsTableWalksPrefixes() {
    TraficTable t;
    fill(t, {{"F5AA", "160m", "CW", true},
             {"F5AB", "160m", "CW"},  // after a confirmed one the cell stays green
             {"FG5XX", "20m", "PSK63"},
             {"fk8aa", "20m", "RTTY"},  // lower case sits inside the walk, counts for no prefix
             {"FK8BB", "20m", "SSTV"},
             {"TM1X", "11m", "CW"},
             {"TM2X", "20m", "CW/QRP"},
             {"F4FT", "17m", "FT8"},
             {"EA1AA", "20m", "CW"},
             {"G3AA", "20m", "SSB"}});
    const DxccList l = list();
    const ContactsTable ct = computeContacts(t, l, "France");
    // France takes its prefixes F and TM from both of its lines in the list.
    QCOMPARE(ct.prefixes, (QStringList{"F", "TM"}));
    QCOMPARE(ct.header, QStringLiteral("France  ( F TM )."));
    // Row 13 is 160m and column 1 holds CW there: F5AA's QSL wins over F5AB's unconfirmed QSO on
    // the same cell.
    QCOMPARE(ct.cells[13][1], ContactsTable::Confirmed);
    QCOMPARE(ct.cells[8][9], ContactsTable::Unconfirmed);   // FG: PSK63 in the PSK column
    QCOMPARE(ct.cells[8][12], ContactsTable::Unconfirmed);  // FK8BB found past fk8aa
    QCOMPARE(ct.cells[8][5], ContactsTable::Empty);
    QCOMPARE(ct.cells[8][1], ContactsTable::Unconfirmed);   // TM2X's CW/QRP is CW
    QCOMPARE(ct.cells[8][2], ContactsTable::Empty);         // EA1AA and G3AA are not France
    QCOMPARE(ct.cells[7][13], ContactsTable::Unconfirmed);  // FT8 under DIGIT
    QCOMPARE(ct.qsoCount, 6);                               // 11m has no row
    // The walk leaves the table in callsign order.
    QCOMPARE(t.IndexName(), QStringLiteral("byIndicatif"));

    // A country that is not in the list gives no prefixes and a count of zero instead of an error.
    const ContactsTable none = computeContacts(t, l, "Atlantide");
    QVERIFY(none.prefixes.isEmpty());
    QCOMPARE(none.qsoCount, 0);
  }

  // There are ten tags, 1 to 10. Tags 1–9 are the bands from 160m to 10m, and tag 10 is the rules
  // page, whose first line is not a frequency range.
  void bandPlanFirstLines_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("first");
    const char* rows[][2] = {{"160 mètres", "De 1.810 à 2.000 MHz\t(160 mètres)"},
                             {"80 mètres", "De 3.500 à 3.800 MHz\t(80 mètres)"},
                             {"40 mètres", "De 7.000 à 7.100 MHz\t(40 mètres)"},
                             {"30 mètres", "De 10.000 à 10.150 MHz\t(30 mètres)"},
                             {"20 mètres", "De 14.000 à 14.350 MHz\t(20 mètres)"},
                             {"17 mètres", "De 18.068 à 18.168 MHz\t(17 mètres)"},
                             {"15 mètres", "De 21.000 à 21.450 MHz\t(15 mètres)"},
                             {"12 mètres", "De 24.890 à 24.990 MHz\t(12 mètres)"},
                             {"10 mètres", "De 28.000 à 29.700 MHz\t(10 mètres)"},
                             {"Règles", "Informations diverses"}};
    // The tag is the row index plus one, so the 20m plan is tag 5.
    for (int i = 0; i < 10; ++i)
      QTest::newRow(rows[i][0]) << i + 1 << QString::fromUtf8(rows[i][0]) << QString::fromUtf8(rows[i][1]);
  }
  void bandPlanFirstLines() {
    QFETCH(int, tag);
    QFETCH(QString, caption);
    QFETCH(QString, first);
    QCOMPARE(bandPlanCaption(tag), caption);
    const QStringList lines = bandPlanText(tag).split(u'\n');
    QCOMPARE(lines.first(), first);
    // Title, rule, the sub-bands, rule, notes.
    QVERIFY(lines.size() >= 5);
    QVERIFY(lines[1].startsWith(QStringLiteral("-----")));
    QCOMPARE(lines.count(lines[1]), 2);
    QVERIFY(lines[2].contains(u'\t'));
  }
};

QTEST_MAIN(TestQsoEntry)
#include "test_qsoentry.moc"
