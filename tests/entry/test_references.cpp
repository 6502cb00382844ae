// IOTA references and locators as the logbook keeps them, from the
// spellings operators type and other programs write.
#include "entry/references.h"

#include <QtTest>

using namespace trafi;

namespace {
// Stands for a refused result, so refused and accepted rows share the one "stored" column of the
// data table.
const QString kRefused = QStringLiteral("(refused)");
}

class TestReferences : public QObject {
    Q_OBJECT
private slots:
    // A reference is stored in upper case with its blanks trimmed, Ø or ø read as zero, the dash
    // put back and the number padded to three digits ("OC-42" becomes "OC-042"). Empty text and a
    // mask with nothing typed are accepted as empty. A missing or zero number, a double dash,
    // letters, four digits or an unknown continent are refused.
    void iota_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("standard") << "EU-005"
                                  << "EU-005";
        QTest::newRow("without dash") << "EU005"
                                      << "EU-005";
        QTest::newRow("slashed zeros") << QStringLiteral("EU-\u00D8\u00D85") << "EU-005";
        QTest::newRow("small slashed zeros") << QStringLiteral("eu\u00F8\u00F85") << "EU-005";
        QTest::newRow("lower case, blanks") << " af 4 "
                                            << "AF-004";
        QTest::newRow("short number") << "OC-42"
                                      << "OC-042";
        QTest::newRow("entry mask, part") << "NA-5  "
                                          << "NA-005";
        QTest::newRow("every continent") << "AN-016"
                                         << "AN-016";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("empty mask") << "  -   "
                                    << "";
        QTest::newRow("continent only") << "AF-" << kRefused;
        QTest::newRow("old double dash") << QStringLiteral("EU--\u00D8\u00D8") << kRefused;
        QTest::newRow("unknown continent") << "XX-001" << kRefused;
        QTest::newRow("letters") << "OC-ABC" << kRefused;
        QTest::newRow("four digits") << "EU-0051" << kRefused;
        QTest::newRow("number zero") << "EU-000" << kRefused;
    }
    void iota()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        const std::optional<QString> r = iotaReference(text);
        // A refused result is compared through kRefused, so one comparison covers both outcomes.
        QCOMPARE(r ? *r : kRefused, stored);
    }

    // The award's key of a stored field: the reference whenever it reads as
    // one, so that every spelling of one island counts once.
    void iotaKey_data()
    {
        // Unlike iotaReference, nothing is refused here. Text that does not read as a reference is
        // kept as it is, except that slashed zeros still become zeros, as "EU--ØØ" becoming
        // "EU--00" shows.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("key");
        QTest::newRow("standard") << "EU-005"
                                  << "EU-005";
        QTest::newRow("slashed") << QStringLiteral("EU-\u00D8\u00D85") << "EU-005";
        QTest::newRow("lower case") << "eu-005"
                                    << "EU-005";
        QTest::newRow("no dash") << "AF004"
                                 << "AF-004";
        QTest::newRow("odd text kept") << "ZZ-X1"
                                       << "ZZ-X1";
        QTest::newRow("odd text, slashed zero") << QStringLiteral("EU--\u00D8\u00D8") << "EU--00";
    }
    void iotaKey()
    {
        QFETCH(QString, stored);
        QFETCH(QString, key);
        QCOMPARE(trafi::iotaKey(stored), key);
    }

    // The standard form puts the field letters in upper case, keeps the digits and puts the
    // subsquare letters in lower case. Field letters stop at R and subsquare letters at X.
    // Anything that is not a locator, including one with a letter past those limits, comes back
    // unchanged, with its case kept.
    void locator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("lower case") << "jn18du"
                                    << "JN18du";
        QTest::newRow("upper case") << "JN18DU"
                                    << "JN18du";
        QTest::newRow("already standard") << "JN18du"
                                          << "JN18du";
        QTest::newRow("four characters") << "io91"
                                         << "IO91";
        QTest::newRow("eight characters") << "jn18du45"
                                          << "JN18du45";
        QTest::newRow("blanks") << " jn18du "
                                << "JN18du";
        QTest::newRow("not a locator: kept") << "Paris"
                                             << "Paris";
        QTest::newRow("field past R: kept") << "ZZ18du"
                                            << "ZZ18du";
        QTest::newRow("subsquare past X: kept") << "jn18zz"
                                                << "jn18zz";
        QTest::newRow("empty") << ""
                               << "";
    }
    void locator()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        // The result is always a string, never refused: a text that cannot be standardised is
        // returned as it stands.
        QCOMPARE(standardLocator(text), stored);
    }
};

QTEST_GUILESS_MAIN(TestReferences)
#include "test_references.moc"
