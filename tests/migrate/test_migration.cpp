// The conversions of trafimig's first two pages, on small old logbooks and
// Paradox tables written by the samples' writers.
#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "migrate/migration.h"
#include "migrate/samples.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace trafi;
using namespace trafi::migrate;

namespace {

const QByteArray kDxcc = "F|France|27|14|48N|2E|EU|227\r\n"
                         "G|England|27|14|53N|1W|EU|223\r\n"
                         "EA|Spain|37|14|40N|4W|EU|281\r\n"
                         "EA8|Canary Isl.|36|33|28N|15W|AF|29\r\n"
                         "ZF|Cayman Isl.|11|8|19N|81W|NA|69\r\n"
                         "3D2|Fiji Isl.|56|32|18S|178E|OC|176\r\n"
                         "DL|Germany|28|14|51N|10E|EU|230\r\n";

// Reads one field of a table as text: RowAt turns the position pos into a row of the table, and
// AsString gives that record's field as a string, so callers see rows in the order of the index
// set last, e.g. kByNumero.
QString text(const TraficTable &t, int pos, int field)
{
    return t.Record(t.RowAt(pos)).AsString(field);
}

} // namespace

// Each slot is one test case, run in declaration order after initTestCase; they share one
// temporary directory and one DXCC list parsed from kDxcc, whose last column is the ADIF code the
// tests expect back, e.g. 69 for "Cayman Isl.".
class TestMigration : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Parsed once in initTestCase and only read afterwards by every rebuild, import and
    // correction.
    DxccList m_list;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // MinusOneWhenInvalid is what makes a QSO whose country is missing or unknown get the ADIF
        // code "-1" in rebuildAndCorrect.
        QVERIFY(m_list.parse(kDxcc, AdifCodeRule::MinusOneWhenInvalid));
    }

    void countryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("normalised");
        // Only a final "Islands" or "Island" is shortened to "Isl.", so the name matches the list
        // entry "Cayman Isl.".
        QTest::newRow("Islands") << "Cayman Islands" << "Cayman Isl.";
        QTest::newRow("Island") << "Fiji Island" << "Fiji Isl.";
        // Only the trailing word is replaced; the leading "Island" stays as it is.
        QTest::newRow("both: Islands only") << "Island of Islands" << "Island of Isl.";
        // The match is case sensitive: "islands" is left alone.
        QTest::newRow("lower case not seen") << "Virgin islands" << "Virgin islands";
        QTest::newRow("nothing to do") << "France" << "France";
        QTest::newRow("empty") << "" << "";
    }
    void countryNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, normalised);
        QCOMPARE(normaliseCountryName(name), normalised);
    }

    void iotaReferences_data()
    {
        QTest::addColumn<QString>("iota");
        QTest::addColumn<QString>("clean");
        QTest::addColumn<bool>("suspect");
        // Stored the one way the logbook keeps IOTA: "EU-005", plain zeros.
        QTest::newRow("no hyphen") << "EU005"
                                   << "EU-005" << false;
        // An existing hyphen is kept, so both spellings end up as "EU-005".
        QTest::newRow("with hyphen") << "EU-005"
                                     << "EU-005" << false;
        // Slashed zeros in the number become plain zeros.
        QTest::newRow("slashed zeros") << "EU-ØØ5"
                                       << "EU-005" << false;
        // A hyphen in the wrong place is not moved: the text is returned as given and the flag
        // says the reference is suspect.
        QTest::newRow("hyphen elsewhere: kept, listed") << "EU0-05"
                                                        << "EU0-05" << true;
        QTest::newRow("unknown continent: kept, listed") << "XY-001"
                                                         << "XY-001" << true;
        QTest::newRow("blanks around") << " AF-004 "
                                       << "AF-004" << false;
        // A hyphen with nothing around it cleans to the empty string and is not suspect.
        QTest::newRow("a hyphen alone") << "-" << "" << false;
        QTest::newRow("empty") << "" << "" << false;
    }
    void iotaReferences()
    {
        QFETCH(QString, iota);
        QFETCH(QString, clean);
        QFETCH(bool, suspect);
        // The flag starts at the opposite of the expected value, so the comparison passes only if
        // cleanIota writes it in every case, including the non-suspect ones.
        bool s = !suspect;
        QCOMPARE(cleanIota(iota, &s), clean);
        QCOMPARE(s, suspect);
    }

    // The rebuild keeps the printed and marked flags of every QSO.
    void rebuildKeepsPrintedAndMarked()
    {
        // Only the callsign and the country are given; the other fields keep their defaults, which
        // the first expected value "False/False" shows to be false for both flags.
        OldQso plain{QStringLiteral("F5ABC"), QStringLiteral("France")};
        OldQso printed = plain;
        printed.printed = true;
        OldQso marked = plain;
        marked.marked = true;
        OldQso both = plain;
        both.printed = both.marked = true;
        // Written in the order plain, printed, marked, both, so with the kByNumero index the
        // positions 0 to 3 line up with the expected strings below.
        writeOldLogbook(path("FLAGS.tfb"), {plain, printed, marked, both});
        TraficTable old;
        old.LoadFromFile(path("FLAGS.tfb"));
        old.SetIndexName(kByNumero);
        ErrorReport report;
        TraficTable rebuilt;
        rebuildWithAdifCodes(old, m_list, rebuilt, report);
        QCOMPARE(rebuilt.RecordCount(), 4);
        const QStringList expected{"False/False", "True/False", "False/True", "True/True"};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(text(rebuilt, i, QsoField::IsPrinted) + '/' + text(rebuilt, i, QsoField::IsMarked), expected[i]);
    }

    void callsignsAndInformations()
    {
        QCOMPARE(slashedZeros(QStringLiteral(" F0ABC ")), QStringLiteral("FØABC"));
        // With no zero to replace, the text comes back unchanged, trailing blank included, while "
        // F0ABC " is trimmed as well as converted.
        QCOMPARE(slashedZeros(QStringLiteral("G3ABC ")), QStringLiteral("G3ABC ")); // untouched
        // Each comma becomes one blank and the blank after it is kept, giving two blanks.
        QCOMPARE(informationsWithoutCommas(QStringLiteral("Jean, Paris")), QStringLiteral("Jean  Paris"));
        QCOMPARE(informationsWithoutCommas(QStringLiteral(" via bureau ")), QStringLiteral(" via bureau "));
    }

    // Page 1: names, codes from the list, the error lines, then the correction
    // by prefix (longest listed part wins) and what is left.
    void rebuildAndCorrect()
    {
        writeOldLogbook(path("CARNET.tfb"), sampleQsos());
        // A snapshot of the file's bytes, compared at the end to show that loading, normalising
        // and rebuilding leave the file as written.
        const QByteArray before = [&] {
            QFile f(path("CARNET.tfb"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        TraficTable old;
        old.LoadFromFile(path("CARNET.tfb"));
        // The old layout has 23 fields and no AdifCode field; the rebuild adds AdifCode as the
        // last field.
        QCOMPARE(old.FieldCount(), 23);
        QVERIFY(!hasAdifCodeField(old.Data()));
        old.SetIndexName(kByNumero);
        TableData d = old.Data();
        // Two names change: "Cayman Islands" and "Fiji Island" in the first two QSOs, which can
        // then be found in the list.
        QCOMPARE(normaliseCountries(d), 2);
        // Data() gave a copy, so the normalised table is loaded back, and the index is set again
        // so that positions follow kByNumero.
        old.LoadFromData(std::move(d));
        old.SetIndexName(kByNumero);

        ErrorReport report;
        TraficTable rebuilt;
        rebuildWithAdifCodes(old, m_list, rebuilt, report);
        QVERIFY(isLogbookLayout(rebuilt.Data()));
        QCOMPARE(rebuilt.Data().fields.last().name, QStringLiteral("AdifCode"));
        QCOMPARE(rebuilt.RecordCount(), 8);
        QCOMPARE(text(rebuilt, 0, QsoField::Pays_dxcc), QStringLiteral("Cayman Isl."));
        QCOMPARE(text(rebuilt, 0, QsoField::AdifCode), QStringLiteral("69"));
        QCOMPARE(text(rebuilt, 1, QsoField::Pays_dxcc), QStringLiteral("Fiji Isl."));
        QCOMPARE(text(rebuilt, 1, QsoField::AdifCode), QStringLiteral("176"));
        // Commas in the informations survive this page; they are removed only by fixZerosAndIota
        // on page 2.
        QCOMPARE(text(rebuilt, 2, QsoField::Manager), QStringLiteral("Jean, Paris"));
        QCOMPARE(text(rebuilt, 2, QsoField::Date), QStringLiteral("12/03/2004"));
        QCOMPARE(text(rebuilt, 2, QsoField::Heure), QStringLiteral("14:05"));
        // QSO 4 has no country, so it gets -1 and the first error line.
        QCOMPARE(text(rebuilt, 3, QsoField::AdifCode), QStringLiteral("-1"));
        QCOMPARE(text(rebuilt, 7, QsoField::NmrQso), QStringLiteral("8"));
        QVERIFY(report.errors);
        // Lines name the QSO number, which is the position plus one: positions 3, 4 and 6.
        QCOMPARE(report.lines, (QStringList{"QSO no 4 - Pays manquant",
                                            "QSO no 5 - Pays introuvable dans la liste DXCC",
                                            "QSO no 7 - Pays manquant"}));

        ErrorReport fixes;
        // Correction looks up the callsign prefix: for EA8ZZ both EA and EA8 are listed and the
        // longer EA8 wins, giving Canary Isl. with code 29; 4W6A and QQ9ZZ match no listed prefix,
        // so 1 is corrected and 2 remain.
        const CorrectionOutcome c = correctCountries(rebuilt, m_list, fixes);
        QCOMPARE(c.corrected, 1);
        QCOMPARE(c.remaining, 2);
        QCOMPARE(text(rebuilt, 3, QsoField::Pays_dxcc), QStringLiteral("Canary Isl."));
        QCOMPARE(text(rebuilt, 3, QsoField::AdifCode), QStringLiteral("29"));
        // Only the country and its ADIF code are replaced; the zones stay as they were.
        QCOMPARE(text(rebuilt, 3, QsoField::Zone_CQ), QStringLiteral("14")); // zones unchanged
        QVERIFY(fixes.errors);
        QCOMPARE(fixes.lines, (QStringList{"Correction effectuée",
                                           "Ligne 4 - EA8ZZ - Contrée : Canary Isl. - ADIF : 29",
                                           "ATTENTION : Préfixe inexistant ou indicatif inconnu",
                                           "Ligne 5 - 4W6A",
                                           "ATTENTION : Préfixe inexistant ou indicatif inconnu",
                                           "Ligne 7 - QQ9ZZ"}));
        // The loaded file is never written.
        QFile f(path("CARNET.tfb"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void rebuildRefusesAnotherLayout()
    {
        TraficTable other;
        // The first five fields of the logbook layout, too few for isLogbookLayout, so the rebuild
        // must refuse the table.
        QList<FieldDef> defs = logbookFieldDefs(LogbookMaker::Trafimig).mid(0, 5);
        TableData d;
        d.setFields(defs);
        other.LoadFromData(std::move(d));
        ErrorReport report;
        TraficTable out;
        QVERIFY_THROWS_EXCEPTION(MigrationError, rebuildWithAdifCodes(other, m_list, out, report));
        // After the refusal the output table is left inactive.
        QVERIFY(!out.Active());
    }

    // Page 2: a Paradox table read by position, then zeros, IOTA, informations.
    void paradoxImportAndZeros()
    {
        QList<OldQso> qsos = sampleQsos();
        // One QSO gets both flags set, to check that booleans from the Paradox table land in
        // Qsl_Rec and IsPrinted while eQSL stays false.
        qsos[5].qslRec = true;
        qsos[5].printed = true;
        QVERIFY(writeParadoxTable(path("TRAFIC.db"), qsos));
        QCOMPARE(paradoxRowCount(path("TRAFIC.db")), 8);
        ErrorReport report;
        TraficTable t;
        importParadox(path("TRAFIC.db"), m_list, t, report);
        QVERIFY(isLogbookLayout(t.Data()));
        QCOMPARE(t.RecordCount(), 8);
        QCOMPARE(text(t, 5, QsoField::Indicatif), QStringLiteral("G0ABC"));
        QCOMPARE(text(t, 5, QsoField::Date), QStringLiteral("12/03/2004"));
        QCOMPARE(text(t, 5, QsoField::Heure), QStringLiteral("14:05"));
        QCOMPARE(text(t, 5, QsoField::Bande), QStringLiteral("20m"));
        QCOMPARE(text(t, 5, QsoField::Pays_dxcc), QStringLiteral("England"));
        QCOMPARE(text(t, 5, QsoField::AdifCode), QStringLiteral("223"));
        QCOMPARE(text(t, 5, QsoField::Qsl_Rec), QStringLiteral("True"));
        QCOMPARE(text(t, 5, QsoField::IsPrinted), QStringLiteral("True"));
        QCOMPARE(text(t, 5, QsoField::eQSL), QStringLiteral("False"));
        // A QSO with no locator reads back as an empty string.
        QCOMPARE(text(t, 5, QsoField::Locator), QString());
        // No name normalisation on this page: "Cayman Islands" is not listed.
        QCOMPARE(report.lines.first(), QStringLiteral("QSO no 1 - Pays introuvable dans la liste DXCC"));

        ErrorReport zeros;
        // Replaces zeros in callsigns, cleans each IOTA reference and removes commas from the
        // informations, reporting only the suspect references.
        fixZerosAndIota(t, zeros);
        QCOMPARE(text(t, 5, QsoField::Indicatif), QStringLiteral("GØABC"));
        QCOMPARE(text(t, 0, QsoField::Iota), QStringLiteral("NA-016"));
        QCOMPARE(text(t, 1, QsoField::Iota), QStringLiteral("OC-016"));
        QCOMPARE(text(t, 3, QsoField::Iota), QStringLiteral("AF-004"));
        // The misplaced hyphen is kept as it stands and listed in the report together with the
        // callsign.
        QCOMPARE(text(t, 6, QsoField::Iota), QStringLiteral("EU0-05"));
        QCOMPARE(text(t, 7, QsoField::Iota), QString());
        QCOMPARE(text(t, 2, QsoField::Manager), QStringLiteral("Jean  Paris"));
        // Each report entry holds the reference, then a CR LF and the callsign on a second line.
        QCOMPARE(zeros.lines, QStringList{"Référence IOTA incorrecte : EU0-05\r\n- Indicatif : QQ9ZZ"});
    }

    void damagedParadoxTableWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a table") << QByteArray("this is not a paradox table at all");
        QTest::newRow("empty file") << QByteArray();
        // 40 bytes, too short for a whole header.
        QTest::newRow("cut header") << QByteArray(40, '\x02');
        // pxlib alone would loop on this header: its numbers are checked first.
        QTest::newRow("impossible header") << QByteArray(2048, '\x05');
    }
    // Each damaged file must make importParadox throw MigrationError with the load message, set
    // the report's error flag and leave the table inactive; an import that returns normally fails
    // the test through QFAIL.
    void damagedParadoxTableWritesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFile f(path("bad.db"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        ErrorReport report;
        TraficTable t;
        try {
            importParadox(path("bad.db"), m_list, t, report);
            QFAIL("no error");
        } catch (const MigrationError &e) {
            QCOMPARE(e.message(), QStringLiteral("Erreur rencontrée lors du chargement du fichier!"));
        }
        QVERIFY(report.errors);
        QVERIFY(!t.Active());
    }

    void paths()
    {
        // The temporary file sits in the same directory, with "Tmp_" put in front of the file
        // name.
        QCOMPARE(temporaryPathFor(QStringLiteral("/a/b/CARNET.tfb")), QStringLiteral("/a/b/Tmp_CARNET.tfb"));
        QCOMPARE(withExtension(QStringLiteral("/a/b/CARNET.tfb"), QStringLiteral(".adi")),
                 QStringLiteral("/a/b/CARNET.adi"));
        // The extension is replaced whatever its case: ".DB" gives way to ".tfb".
        QCOMPARE(withExtension(QStringLiteral("/a/TRAFIC.DB"), QStringLiteral(".tfb")), QStringLiteral("/a/TRAFIC.tfb"));
    }
};

// Builds main() to run every private slot; the moc include below is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestMigration)
#include "test_migration.moc"
