/*
 * Checks how a callsign is mapped to a country through a small DXCC list. resolvePrefix and
 * resolveClusterPrefix return the record of the longest listed prefix within a maximum length.
 * matchTypedPrefix updates a set of country fields as the callsign text changes, one edit at a
 * time. One shared list, parsed once, feeds every case. Each data row gives the inputs and the
 * expected country name, with "(none)" standing for no match.
 */
#include "dxcc/prefixes.h"

#include <QtTest>

using namespace trafi;

namespace {

// Several rows exist only to probe a rule. "E" and "F5" check that the longest prefix wins over a
// shorter one. The two KG4 rows check duplicate prefixes. "4X0" and the slashed-zero Fiji row
// check that a plain zero and a slashed zero are different characters.
const QByteArray kList = "E|Spain E|1|1|1N|1E|EU|1\n"
                         "EA|Spain|37|14|40N|4W|EU|281\n"
                         "EA8|Canary Islands|36|33|28N|15W|AF|29\n"
                         "F|France|27|14|48N|2E|EU|227\n"
                         "F5|France F5|27|14|48N|2E|EU|227\n"
                         "G|England|27|14|52N|1W|EU|223\n"
                         "3D\xD8|Fiji|56|32|18S|178E|OC|176\n"
                         "4X0|Zero prefix|39|20|32N|35E|AS|336\n"
                         "KG4|Guantanamo Bay|11|8|20N|75W|NA|105\n"
                         "KG4|Second KG4|1|1|1N|1E|NA|1\n";

const DxccList &list()
{
    // Function-local static built by a lambda, so the list is parsed on the first call and shared
    // by every test function. The return value of parse is not checked here: a bad list would show
    // only as mismatching rows.
    static DxccList l = [] {
        DxccList x;
        x.parse(kList, AdifCodeRule::Required);
        return x;
    }();
    return l;
}

// A null record becomes "(none)", so every row can compare one string column whether or not a
// prefix matched.
QString countryOf(const TPAYSDXCC *r) { return r ? r->FPYS : QStringLiteral("(none)"); }

} // namespace

class TestPrefixes : public QObject {
    Q_OBJECT
private slots:
    void resolution_data();
    void resolution();
    void typing_data();
    void typing();
    void typedPrefixActions();
};

void TestPrefixes::resolution_data()
{
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("cluster");
    QTest::addColumn<QString>("country");
    QTest::newRow("worked example EA8ABC") << "EA8ABC" << 5 << false << "Canary Islands";
    QTest::newRow("EA5ABC falls back to EA") << "EA5ABC" << 5 << false << "Spain";
    QTest::newRow("F6ABC: only F listed") << "F6ABC" << 5 << false << "France";
    QTest::newRow("F5ABC: longest wins") << "F5ABC" << 5 << false << "France F5";
    // The country comes from the characters before the slash: "F" matches, and the call is not
    // split to look at G3ABC.
    QTest::newRow("F/G3ABC from leading characters") << "F/G3ABC" << 5 << false << "France";
    QTest::newRow("G3ABC/P") << "G3ABC/P" << 5 << false << "England";
    QTest::newRow("G3ABC/MM") << "G3ABC/MM" << 5 << false << "England";
    QTest::newRow("slashed zero listed, typed slashed") << QStringLiteral("3D\u00D8A") << 5 << false << "Fiji";
    QTest::newRow("slashed zero listed, plain zero given") << "3D0A" << 5 << false << "(none)";
    QTest::newRow("plain zero listed, slashed given") << QStringLiteral("4X\u00D8A") << 5 << false << "(none)";
    QTest::newRow("plain zero listed, plain given") << "4X0A" << 5 << false << "Zero prefix";
    QTest::newRow("lower case never matches") << "ea8abc" << 5 << false << "(none)";
    // A call shorter than N still matches: "EA" is listed itself.
    QTest::newRow("shorter than N") << "EA" << 5 << false << "Spain";
    QTest::newRow("duplicate prefix: first wins") << "KG4AA" << 5 << false << "Guantanamo Bay";
    // With N = 2 only "K" and "KG" are tried, and neither is listed, so even a known KG4 call
    // gives no record.
    QTest::newRow("N limits the candidates") << "KG4AA" << 2 << false << "(none)";
    QTest::newRow("unknown") << "ZZ9ZZ" << 5 << false << "(none)";
    QTest::newRow("empty") << "" << 5 << false << "(none)";
    // The non-cluster resolver takes its candidates from the raw text, so the leading blank keeps
    // " F" from matching F.
    QTest::newRow("no trimming for ADIF") << " F6AB" << 5 << false << "(none)";
    // The cluster resolver trims first, so " F6AB" is read as "F6AB" and F is found within N = 4.
    QTest::newRow("cluster trims candidates") << " F6AB" << 4 << true << "France";
    QTest::newRow("cluster trims trailing blanks") << "EA8 " << 4 << true << "Canary Islands";
    QTest::newRow("cluster N=4") << "EA8ABC" << 4 << true << "Canary Islands";
}

void TestPrefixes::resolution()
{
    QFETCH(QString, callsign);
    QFETCH(int, maxLength);
    QFETCH(bool, cluster);
    QFETCH(QString, country);
    const TPAYSDXCC *r
        = cluster ? resolveClusterPrefix(list(), callsign, maxLength) : resolvePrefix(list(), callsign, maxLength);
    QCOMPARE(countryOf(r), country);
}

// Each row is a sequence of field texts, one per change, and the country after each.
void TestPrefixes::typing_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("countries");
    QTest::newRow("typing EA8ABC") << QStringList{"E", "EA", "EA8", "EA8A", "EA8AB", "EA8ABC"}
                                   << QStringList{"Spain E",        "Spain",          "Canary Islands",
                                                  "Canary Islands", "Canary Islands", "Canary Islands"};
    // Only the whole text is looked up, and "EA8ABC" is not listed. The fields therefore keep
    // their starting empty country.
    QTest::newRow("pasting EA8ABC in one piece") << QStringList{"EA8ABC"} << QStringList{""};
    QTest::newRow("deleting back") << QStringList{"EA8ABC", "EA8AB", "EA8A", "EA8", "EA", "E", ""}
                                   << QStringList{"", "", "", "Canary Islands", "Spain", "Spain E", ""};
    QTest::newRow("F5ABC keeps F5") << QStringList{"F", "F5", "F5A", "F5AB", "F5ABC"}
                                    << QStringList{"France", "France F5", "France F5", "France F5", "France F5"};
    // "F-" holds a character outside the callsign set, so it is refused and "France" stays.
    QTest::newRow("character outside the set leaves the fields")
        << QStringList{"F", "F-", "F-5"} << QStringList{"France", "France", "France"};
    QTest::newRow("lower case leaves the fields") << QStringList{"G", "Ga"} << QStringList{"England", "England"};
    // "GA8A" is not listed, so the Canary Islands result from "EA8" is kept until "G" alone
    // matches England.
    QTest::newRow("middle replaced keeps earlier match")
        << QStringList{"E", "EA", "EA8", "EA8A", "GA8A", "G"}
        << QStringList{"Spain E", "Spain", "Canary Islands", "Canary Islands", "Canary Islands", "England"};
    QTest::newRow("zero typed as slashed zero")
        << QStringList{"3", "3D", QStringLiteral("3D\u00D8")} << QStringList{"", "", "Fiji"};
    // The list holds the slashed-zero form, so "3D0" with a plain zero never reaches Fiji.
    QTest::newRow("plain zero does not match") << QStringList{"3", "3D", "3D0"} << QStringList{"", "", ""};
}

void TestPrefixes::typing()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, countries);
    // The fields start default-constructed, and each step feeds the previous result back in. Each
    // row therefore checks the state carried from one edit to the next.
    CountryFields fields;
    for (int i = 0; i < texts.size(); ++i) {
        fields = matchTypedPrefix(list(), fields, texts[i]).fields;
        QCOMPARE(fields.country, countries[i]);
    }
}

void TestPrefixes::typedPrefixActions()
{
    // Every starting value differs from any list value, so a field left untouched can be told from
    // one that was overwritten.
    const CountryFields before{"Old", "1", "2", "XX"};
    auto r = matchTypedPrefix(list(), before, u"EA8");
    QCOMPARE(r.action, TypedPrefixResult::Action::Matched);
    // The list's two zone columns come out in reverse order, "33" before "36", with the continent
    // last.
    QCOMPARE(r.fields, (CountryFields{"Canary Islands", "33", "36", "AF"}));
    QCOMPARE(r.record->FLAT, "28N");
    // "EA8X" is not listed: the fields come back unchanged and no record is returned.
    r = matchTypedPrefix(list(), before, u"EA8X");
    QCOMPARE(r.action, TypedPrefixResult::Action::NoMatch);
    QCOMPARE(r.fields, before);
    QVERIFY(!r.record);
    // The blank is outside the callsign set, so the text is refused rather than looked up.
    r = matchTypedPrefix(list(), before, u"F 5");
    QCOMPARE(r.action, TypedPrefixResult::Action::Refused);
    QCOMPARE(r.fields, before);
    // Empty text clears the fields to their defaults, unlike a miss, which keeps them.
    r = matchTypedPrefix(list(), before, u"");
    QCOMPARE(r.action, TypedPrefixResult::Action::Cleared);
    QCOMPARE(r.fields, CountryFields{});
    QVERIFY(hasOnlyCallsignCharacters(QStringLiteral("EA8/F5ABC3D\u00D8")));
    // A different code point, U+00F8, is rejected even though it looks like the accepted slashed
    // zero.
    QVERIFY(!hasOnlyCallsignCharacters(u"F5AB\u00F8"));
}

QTEST_GUILESS_MAIN(TestPrefixes)
#include "test_prefixes.moc"
