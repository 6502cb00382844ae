// The class of every mode the program offers or reads: the vocabulary's
// words, the ADIF modes and submodes, and the record's submode rule.
#include "entry/vocabulary.h"
#include "logbook/adifvalues.h"
#include "logbook/modeclass.h"

#include <QtTest>

using namespace trafi;

// Each slot ending in _data fills a table of rows, and the slot of the same name without that
// suffix runs once per row, reading its columns with QFETCH.
class TestModeClass : public QObject {
    Q_OBJECT
private slots:
    void vocabulary_data();
    void vocabulary();
    void everyAdifModeAndSubmodeHasAClass();
    void recordWithSubmode_data();
    void recordWithSubmode();
    void words();
};

void TestModeClass::vocabulary_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("base");
    // The 41 words of the entry dialogs, each once.
    const struct {
        const char *mode, *family, *base;
    } rows[] = {
        {"AFSK", "DATA", "AFSK"},        {"ALE", "DATA", "ALE"},          {"AM", "PHONE", "AM"},
        {"AMTOR", "DATA", "TOR"},        {"ATV", "IMAGE", "ATV"},         {"CTOR", "DATA", "CTOR"},
        {"CW", "CW", "CW"},              {"CW/MOBILE", "CW", "CW"},       {"CW/QRP", "CW", "CW"},
        {"CW/QRP/P", "CW", "CW"},        {"EME", "", ""},                 {"FM", "PHONE", "FM"},
        {"FM/MOBILE", "PHONE", "FM"},    {"FM/QRP", "PHONE", "FM"},       {"FM/RELAIS", "PHONE", "FM"},
        {"FSK441", "DATA", "FSK441"},    {"JT2", "DATA", "JT2"},          {"JT4", "DATA", "JT4"},
        {"JT65", "DATA", "JT65"},        {"JT6M", "DATA", "JT6M"},        {"MAR/MOBILE", "", ""},
        {"METEOR", "", ""},              {"MOBILE", "", ""},              {"MT63", "DATA", "MT63"},
        {"PACKET", "DATA", "PKT"},       {"PACTOR", "DATA", "PAC"},       {"PSK10", "DATA", "PSK"},
        {"PSK125", "DATA", "PSK"},       {"PSK31", "DATA", "PSK"},        {"PSK63", "DATA", "PSK"},
        {"QRP", "", ""},                 {"RELAIS", "", ""},              {"RTTY", "DATA", "RTTY"},
        {"SATELLITE", "", ""},           {"SITOR-B", "DATA", "TOR"},      {"SPREAD", "", ""},
        {"SSB", "PHONE", "SSB"},         {"SSB/MOBILE", "PHONE", "SSB"},  {"SSB/QRP", "PHONE", "SSB"},
        {"SSB/QRP/P", "PHONE", "SSB"},   {"SSTV", "IMAGE", "SSTV"},
    };
    // Equal counts plus the contains check on each row mean that a word added to or dropped from
    // modeList() fails here until this table follows it. This holds only while the rows above stay
    // distinct.
    QCOMPARE(int(std::size(rows)), int(modeList().size()));
    for (const auto &r : rows) {
        QVERIFY2(modeList().contains(QLatin1String(r.mode)), r.mode);
        QTest::newRow(r.mode) << r.mode << r.family << r.base;
    }
    // What WSJT-X, fldigi and older programs write, in any case.
    const struct {
        const char *mode, *family, *base;
    } others[] = {
        {"FT8", "DATA", "FT8"},  {"FT4", "DATA", "MFSK"},   {"ft8", "DATA", "FT8"},     {"JT9", "DATA", "JT9"},
        {"MSK144", "DATA", "MSK144"}, {"Q65", "DATA", "MFSK"}, {"JS8", "DATA", "MFSK"}, {"OLIVIA", "DATA", "OLIVIA"},
        {"CONTESTI", "DATA", "CONTESTI"}, {"DOMINO", "DATA", "DOMINO"}, {"HELL", "DATA", "HELL"},
        {"PSK250", "DATA", "PSK"}, {"WSPR", "DATA", "WSPR"}, {"TTY", "DATA", "RTTY"}, {"THROB", "DATA", "THRB"},
        {"USB", "PHONE", "SSB"}, {"lsb", "PHONE", "SSB"},  {"DIGITALVOICE", "PHONE", "DIGITALVOICE"},
        {"DSTAR", "PHONE", "DIGITALVOICE"}, {"FAX", "IMAGE", "FAX"}, {" cw ", "CW", "CW"},
        {"", "", ""},            {"20m", "", ""},
    };
    // These rows get an "other " prefix, so even the empty mode has a non-empty row name.
    // Lower-case spellings and padded ones such as " cw " must reach the same class as their
    // upper-case form.
    for (const auto &r : others)
        QTest::newRow(qPrintable(QStringLiteral("other %1").arg(QLatin1String(r.mode)))) << r.mode << r.family << r.base;
}

void TestModeClass::vocabulary()
{
    QFETCH(QString, mode);
    QFETCH(QString, family);
    QFETCH(QString, base);
    // The family is compared through its word, so an empty expected family means ModeFamily::None,
    // the one value that words() maps to an empty word. For example, "EME" and "20m" must give
    // None and an empty base mode.
    QCOMPARE(modeFamilyWord(modeFamily(mode)), family);
    QCOMPARE(baseMode(mode), base);
    // isDataMode must agree with the family on every row: "FT8" and "PACKET" are data, while
    // "USB", "CW" and the empty mode are not.
    QCOMPARE(isDataMode(mode), family == QLatin1String("DATA"));
}

void TestModeClass::everyAdifModeAndSubmodeHasAClass()
{
    // Each mode returned by adifModes() must fall in some family, so a mode added to that list
    // without a class fails here.
    for (const QString &mode : adifModes()) {
        QVERIFY2(modeFamily(mode) != ModeFamily::None, qPrintable(mode));
        for (const QString &sub : adifSubmodes(mode)) {
            // Alone, a submode takes its mode's class.
            QCOMPARE(modeFamily(sub), modeFamily(mode));
            // A lone submode's base is the ADIF mode that lists it, as "FT4" gives "MFSK" in the
            // vocabulary rows.
            QCOMPARE(baseMode(sub), mode);
        }
    }
}

void TestModeClass::recordWithSubmode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("submode");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("base");
    QTest::newRow("MFSK + FT4") << "MFSK" << "FT4" << "DATA" << "MFSK";
    QTest::newRow("SSB + USB") << "SSB" << "USB" << "PHONE" << "SSB";
    QTest::newRow("PSK + PSK31") << "PSK" << "PSK31" << "DATA" << "PSK";
    // A known mode wins over its submode even where the two disagree: "SSB" with "FT4" stays PHONE
    // and SSB.
    QTest::newRow("mode decides") << "SSB" << "FT4" << "PHONE" << "SSB";
    // With no mode, the submode alone decides, the same way it does when passed alone in
    // everyAdifModeAndSubmodeHasAClass.
    QTest::newRow("no mode: submode") << "" << "FT4" << "DATA" << "MFSK";
    // "QRP" has no class in the vocabulary rows, so the submode "PCW" decides here and gives CW.
    QTest::newRow("not a mode: submode") << "QRP" << "PCW" << "CW" << "CW";
    // A mode without a class and an empty submode give None and an empty base.
    QTest::newRow("neither") << "EME" << "" << "" << "";
}

void TestModeClass::recordWithSubmode()
{
    QFETCH(QString, mode);
    QFETCH(QString, submode);
    QFETCH(QString, family);
    QFETCH(QString, base);
    // These are the two-argument overloads, used for a record that holds both a mode and a
    // submode.
    QCOMPARE(modeFamilyWord(modeFamily(mode, submode)), family);
    QCOMPARE(baseMode(mode, submode), base);
}

void TestModeClass::words()
{
    QCOMPARE(modeFamilyWord(ModeFamily::Cw), QStringLiteral("CW"));
    QCOMPARE(modeFamilyWord(ModeFamily::Phone), QStringLiteral("PHONE"));
    QCOMPARE(modeFamilyWord(ModeFamily::Data), QStringLiteral("DATA"));
    QCOMPARE(modeFamilyWord(ModeFamily::Image), QStringLiteral("IMAGE"));
    QVERIFY(modeFamilyWord(ModeFamily::None).isEmpty());
}

QTEST_MAIN(TestModeClass)
#include "test_modeclass.moc"
