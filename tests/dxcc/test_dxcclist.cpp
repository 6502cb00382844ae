/*
 * Checks DxccList from raw bytes to lookups: how parse splits lines, decodes them and pads or
 * refuses short records. It checks the status, line and message of each load error, and that a
 * failed parse or load leaves the earlier records in place. It checks that save writes sorted CR
 * LF lines, refuses any text it could not read back, and keeps the old file when it fails. It
 * checks that prefix and country lookups return the first match in list order, even after random
 * edits and a move. The helpers `parsed` and `writeAndRead` turn each case into strings or bytes,
 * so data rows can compare them directly.
 */
#include "dxcc/dxcclist.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace trafi;

namespace {

// Records as "prefix|country|ITU|CQ|lat|lon|continent|ADIF", list order.
QStringList parsed(const QByteArray &bytes, AdifCodeRule rule)
{
    DxccList list;
    DxccLoadError error;
    // A failed parse becomes a single "ERROR " line, so rows that expect a failure use the same
    // column as rows that expect records.
    if (!list.parse(bytes, rule, &error))
        return {QStringLiteral("ERROR ") + error.message()};
    return list.lines();
}

// Reads the whole file; an unopenable file gives an empty array.
QByteArray writeAndRead(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDxccList : public QObject {
    Q_OBJECT
private slots:
    void reader_data();
    void reader();
    void fieldsGoToTheirPlaces();
    void failures_data();
    void failures();
    void failedLoadKeepsTheList();
    void saveKeepsZonesAndSortsLines();
    void saveRefusesWhatCannotBeReadBack_data();
    void saveRefusesWhatCannotBeReadBack();
    void saveFailureIsReported();
    void lookupsReturnFirstInListOrder();
    void indexesFollowEveryChange();
    void enumerations();
};

void TestDxccList::reader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Selects AdifCodeRule::MinusOneWhenInvalid when true and Required otherwise.
    QTest::addColumn<bool>("trafimig");
    QTest::addColumn<QStringList>("expected");

    const QString france = QStringLiteral("F|France|27|14|48N|2E|EU|227");
    QTest::newRow("plain line") << QByteArray("F|France|27|14|48N|2E|EU|227") << false << QStringList{france};
    // CR LF, lone LF and lone CR each end a line, so "C" and "D" are split at the bare CR.
    QTest::newRow("CR LF, LF and CR line ends")
        << QByteArray("A|a|1|1|1N|1E|EU|1\r\nB|b|2|2|2N|2E|EU|2\nC|c|3|3|3N|3E|EU|3\rD|d|4|4|4N|4E|EU|4\r\n") << false
        << QStringList{"A|a|1|1|1N|1E|EU|1", "B|b|2|2|2N|2E|EU|2", "C|c|3|3|3N|3E|EU|3", "D|d|4|4|4N|4E|EU|4"};
    // Without a byte-order mark the bytes are Windows-1252: 0xD8 is Ø, 0xE7 is ç and 0x80 is €.
    QTest::newRow("Windows-1252 without mark") << QByteArray("3D\xD8|Fiji|56|32|18S|178E|OC|176\r\nZS|Cura\xE7"
                                                             "ao \x80|1|1|1N|1E|SA|1")
                                               << false
                                               << QStringList{QStringLiteral("3D\u00D8|Fiji|56|32|18S|178E|OC|176"),
                                                              QStringLiteral("ZS|Cura\u00E7ao \u20AC|1|1|1N|1E|SA|1")};
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF"
                                              "3D\xC3\x98|Fiji|56|32|18S|178E|OC|176")
                                << false << QStringList{QStringLiteral("3D\u00D8|Fiji|56|32|18S|178E|OC|176")};
    // Without a mark, UTF-8 bytes C3 98 are read as the two Windows-1252 characters Ã and ˜.
    QTest::newRow("same UTF-8 bytes without mark read as Windows-1252")
        << QByteArray("3D\xC3\x98|Fiji|56|32|18S|178E|OC|176") << false
        << QStringList{QStringLiteral("3D\u00C3\u02DC|Fiji|56|32|18S|178E|OC|176")};
    // Builds the same line in UTF-16 little and big endian by splitting each code unit into its
    // two bytes after the matching mark.
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (QChar c : QStringLiteral("\u00D8|X|1|2|3N|4E|EU|5\r\n")) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    QTest::newRow("UTF-16LE mark") << le << false << QStringList{QStringLiteral("\u00D8|X|1|2|3N|4E|EU|5")};
    QTest::newRow("UTF-16BE mark") << be << false << QStringList{QStringLiteral("\u00D8|X|1|2|3N|4E|EU|5")};
    QTest::newRow("ninth field and beyond dropped")
        << QByteArray("F|France|27|14|48N|2E|EU|227|extra|more") << false << QStringList{france};
    // "F|France|12" has three fields; the third, "12", fills every missing place up to the ADIF
    // code.
    QTest::newRow("short line repeats its last field")
        << QByteArray("F|France|12") << false << QStringList{"F|France|12|12|12|12|12|12"};
    QTest::newRow("blanks are kept") << QByteArray(" F|France |27|14|48N|2E|EU|227") << false
                                     << QStringList{" F|France |27|14|48N|2E|EU|227"};
    QTest::newRow("empty lines skipped") << QByteArray("\r\n\r\nF|France|27|14|48N|2E|EU|227\r\n\r\n\n") << false
                                         << QStringList{france};
    QTest::newRow("negative ADIF code kept")
        << QByteArray("X|Nowhere|1|1|1N|1E|EU|-1") << false << QStringList{"X|Nowhere|1|1|1N|1E|EU|-1"};
    QTest::newRow("trafimig: unreadable ADIF code is -1")
        << QByteArray("F|France|27|14|48N|2E|EU|2x7") << true << QStringList{"F|France|27|14|48N|2E|EU|-1"};
    // Each line's last field is empty, so the padding is empty. Under the trafimig rule the empty
    // ADIF code becomes -1 instead of an error.
    QTest::newRow("trafimig: line ending early keeps fields in place")
        << QByteArray("F|France|27|14|48N|\r\nG|England|27|14|52N|1W|EU|") << true
        << QStringList{"F|France|27|14|48N|||-1", "G|England|27|14|52N|1W|EU|-1"};
    QTest::newRow("trafilog: line ending early is refused")
        << QByteArray("G|England|27|14|52N|1W|EU|223\r\nF|France|27|14|48N|") << false
        << QStringList{QStringLiteral("ERROR Le fichier DXCC.DTA est corrompu : à la ligne 2, le code ADIF \u00AB  "
                                      "\u00BB n'est pas un nombre entier.")};
}

void TestDxccList::reader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, trafimig);
    QFETCH(QStringList, expected);
    QCOMPARE(parsed(bytes, trafimig ? AdifCodeRule::MinusOneWhenInvalid : AdifCodeRule::Required), expected);
}

// Field order in a record: prefix, country, ITU zone, CQ zone, latitude, longitude, continent,
// ADIF code; only the ADIF code becomes a number.
void TestDxccList::fieldsGoToTheirPlaces()
{
    DxccList list;
    QVERIFY(list.parse("F|France|27|14|48N|2E|EU|227", AdifCodeRule::Required));
    const TPAYSDXCC &r = list.at(0);
    QCOMPARE(r.FPFX, "F");
    QCOMPARE(r.FPYS, "France");
    QCOMPARE(r.FITU, "27");
    QCOMPARE(r.FCQZ, "14");
    QCOMPARE(r.FLAT, "48N");
    QCOMPARE(r.FLON, "2E");
    QCOMPARE(r.FWAC, "EU");
    QCOMPARE(r.FADI, 227);
}

void TestDxccList::failures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty file") << QByteArray() << int(DxccLoadError::Status::Empty) << 0
                                << QStringLiteral("Le fichier DXCC.DTA ne contient aucune contrée.");
    QTest::newRow("only line ends") << QByteArray("\r\n\n\r") << int(DxccLoadError::Status::Empty) << 0
                                    << QStringLiteral("Le fichier DXCC.DTA ne contient aucune contrée.");
    // Blank lines still count toward the reported line, so the third line is named even though
    // only two records precede it.
    QTest::newRow("ADIF code not a number")
        << QByteArray("G|England|27|14|52N|1W|EU|223\n\nF|France|27|14|48N|2E|EU|22a7")
        << int(DxccLoadError::Status::BadAdifCode) << 3
        << QStringLiteral("Le fichier DXCC.DTA est corrompu : à la ligne 3, le code ADIF \u00AB 22a7 \u00BB n'est pas "
                          "un nombre entier.");
    // A number too large for the ADIF field is reported as not an integer, with the same status.
    QTest::newRow("ADIF code out of range")
        << QByteArray("F|France|27|14|48N|2E|EU|99999999999") << int(DxccLoadError::Status::BadAdifCode) << 1
        << QStringLiteral("Le fichier DXCC.DTA est corrompu : à la ligne 1, le code ADIF \u00AB 99999999999 \u00BB "
                          "n'est pas un nombre entier.");
}

void TestDxccList::failures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(int, line);
    QFETCH(QString, message);
    DxccList list;
    DxccLoadError error;
    QVERIFY(!list.parse(bytes, AdifCodeRule::Required, &error));
    QCOMPARE(int(error.status), status);
    QCOMPARE(error.line, line);
    QCOMPARE(error.message(), message);
}

// Neither an unreadable file nor an unparsable text replaces the record loaded before.
void TestDxccList::failedLoadKeepsTheList()
{
    QTemporaryDir dir;
    DxccList list;
    QVERIFY(list.parse("F|France|27|14|48N|2E|EU|227", AdifCodeRule::Required));
    DxccLoadError error;
    QVERIFY(!list.load(dir.filePath("missing.dta"), AdifCodeRule::Required, &error));
    QCOMPARE(error.status, DxccLoadError::Status::Unreadable);
    QVERIFY(error.message().startsWith("Le fichier DXCC.DTA ne peut pas être lu : "));
    QVERIFY(!list.parse("F|France|27|14|48N|2E|EU|x", AdifCodeRule::Required));
    QCOMPARE(list.count(), 1);
    QVERIFY(list.findPrefix(u"F"));
}

// The file is written with LF ends and in a random order; saving gives CR LF ends and fa between F
// and FG, so capitals and small letters sort together. 3DØ goes back as the single byte 0xD8.
void TestDxccList::saveKeepsZonesAndSortsLines()
{
    QTemporaryDir dir;
    const QString path = dxccFilePath(dir.path());
    QVERIFY(path.endsWith("/Dxcc.dta"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("FG|Guadeloupe|11|08|16N|62W|NA|79\nF|France|27|14|48N|2E|EU|227\nfa|lower|1|2|3N|4E|EU|5\n"
                "3D\xD8|Fiji|56|32|18S|178E|OC|176\nEA|Spain|37|14|40N|4W|EU|281\n");
    }
    const QByteArray expected
        = "3D\xD8|Fiji|56|32|18S|178E|OC|176\r\nEA|Spain|37|14|40N|4W|EU|281\r\nF|France|27|14|48N|2E|EU|227\r\n"
          "fa|lower|1|2|3N|4E|EU|5\r\nFG|Guadeloupe|11|08|16N|62W|NA|79\r\n";
    // Three load and save rounds: a saved file must load and save again to the very same bytes.
    for (int round = 0; round < 3; ++round) {
        DxccList list;
        QVERIFY(list.load(path, AdifCodeRule::Required));
        QString error;
        QVERIFY2(list.save(path, &error), qPrintable(error));
        QCOMPARE(writeAndRead(path), expected);
        // The in-memory order is the order read, not the sorted one.
        if (round == 0)
            QCOMPARE(list.prefixes(), (QStringList{"FG", "F", "fa", "3D\u00D8", "EA"}));
    }
    DxccList list;
    QVERIFY(list.load(path, AdifCodeRule::Required));
    // Zone fields keep their text exactly as written.
    QCOMPARE(list.findPrefix(u"F")->FITU, "27");
    QCOMPARE(list.findPrefix(u"F")->FCQZ, "14");
}

void TestDxccList::saveRefusesWhatCannotBeReadBack_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("message");
    // Each row gives a country that save must refuse, with the exact message that names the bad
    // line or character.
    QTest::newRow("bar") << "Fr|ance"
                         << QStringLiteral("La contrée \u00AB Fr|ance \u00BB (préfixe F) contient un caractère "
                                           "interdit dans DXCC.DTA (barre verticale ou saut de ligne).");
    QTest::newRow("line break") << "Fr\nance"
                                << QStringLiteral("La contrée \u00AB Fr\nance \u00BB (préfixe F) contient un caractère "
                                                  "interdit dans DXCC.DTA (barre verticale ou saut de ligne).");
    QTest::newRow("outside Windows-1252")
        << QStringLiteral("Fr\u0105nce")
        << QStringLiteral("La ligne \u00AB F|Fr\u0105nce|27|14|48N|2E|EU|227 \u00BB contient le caractère \u00AB "
                          "\u0105 \u00BB que le fichier DXCC.DTA ne peut pas enregistrer.");
    // A prefix starting with ÿþ would be written as FF FE, the UTF-16LE mark, so the first line
    // would be misread on the next load.
    QTest::newRow("first bytes read as a byte-order mark")
        << QStringLiteral("France")
        << QStringLiteral("La ligne \u00AB \u00FF\u00FEF|France|27|14|48N|2E|EU|227 \u00BB ne peut pas être la "
                          "première du fichier DXCC.DTA : ses premiers caractères y seraient mal relus.");
}

void TestDxccList::saveRefusesWhatCannotBeReadBack()
{
    QFETCH(QString, country);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dxccFilePath(dir.path());
    DxccList list;
    QVERIFY(list.parse("F|France|27|14|48N|2E|EU|227", AdifCodeRule::Required));
    // A first, valid save provides the bytes that the refused save must leave untouched.
    QVERIFY(list.save(path));
    const QByteArray before = writeAndRead(path);
    TPAYSDXCC r = list.at(0);
    r.FPYS = country;
    if (QTest::currentDataTag() == QByteArray("first bytes read as a byte-order mark"))
        r.FPFX = QStringLiteral("\u00FF\u00FEF");
    list.replace(0, r);
    QString error;
    QVERIFY(!list.save(path, &error));
    QCOMPARE(error, message);
    QCOMPARE(writeAndRead(path), before);
}

void TestDxccList::saveFailureIsReported()
{
    QTemporaryDir dir;
    DxccList list;
    QVERIFY(list.parse("F|France|27|14|48N|2E|EU|227", AdifCodeRule::Required));
    QString error;
    // The directory does not exist, so the file cannot be opened; the message ends by saying the
    // old file is kept.
    QVERIFY(!list.save(dir.filePath("no/such/dir/Dxcc.dta"), &error));
    QVERIFY2(error.startsWith("Le fichier DXCC.DTA n'a pas pu être enregistré : "), qPrintable(error));
    QVERIFY(error.endsWith(". L'ancien fichier est conservé."));
}

void TestDxccList::lookupsReturnFirstInListOrder()
{
    DxccList list;
    // K appears twice; only the first one, at index 0, should be found until it is removed.
    QVERIFY(list.parse("K|United States|6|5|40N|100W|NA|291\nKG4|Guantanamo Bay|11|8|20N|75W|NA|105\n"
                       "W|United States|7|4|38N|90W|NA|291\nK|Duplicate|1|1|1N|1E|NA|1\n",
                       AdifCodeRule::Required));
    QCOMPARE(list.indexOfPrefix(u"K"), 0);
    QCOMPARE(list.indexOfCountry(u"United States"), 0);
    QCOMPARE(list.findCountry(u"United States")->FPFX, "K");
    // Matching is exact: a different case or a trailing blank finds nothing.
    QCOMPARE(list.indexOfPrefix(u"k"), -1);
    QCOMPARE(list.indexOfPrefix(u"K "), -1);
    QCOMPARE(list.indexOfCountry(u"United States "), -1);
    QCOMPARE(list.adifCodeOfCountry(u"Guantanamo Bay"), 105);
    QCOMPARE(list.adifCodeOfCountry(u"Atlantis"), -1);
    // After removing index 0, the second K and W become the first matches.
    list.removeAt(0);
    QCOMPARE(list.findPrefix(u"K")->FPYS, "Duplicate");
    QCOMPARE(list.findCountry(u"United States")->FPFX, "W");
}

// Random edits, and after each one every lookup equals a scan of the list.
void TestDxccList::indexesFollowEveryChange()
{
    // A fixed seed makes the 2000 random steps repeat the same way on every run.
    QRandomGenerator rng(1234);
    const QStringList keys{"F", "FG", "EA", "EA8", "K", "W", "3D\u00D8", "3D0", "G", ""};
    const QStringList names{"France", "Spain", "Canary Is.", "USA", "Fiji", "England"};
    auto randomRecord = [&] {
        TPAYSDXCC r;
        r.FPFX = keys[rng.bounded(int(keys.size()))];
        r.FPYS = names[rng.bounded(int(names.size()))];
        r.FADI = rng.bounded(1000);
        return r;
    };
    DxccList list;
    for (int step = 0; step < 2000; ++step) {
        const int op = rng.bounded(10);
        // Appending whenever fewer than two records remain leaves replace and removeAt a row to
        // pick, and removal never empties the list.
        if (op < 4 || list.count() < 2)
            list.append(randomRecord());
        else if (op < 6)
            list.insert(rng.bounded(list.count() + 1), randomRecord());
        else if (op < 8)
            list.replace(rng.bounded(list.count()), randomRecord());
        else
            list.removeAt(rng.bounded(list.count()));
        // A linear scan for the first record with each key, or -1, is the reference every indexed
        // lookup must equal.
        for (const QString &k : keys) {
            int scan = -1;
            for (int i = 0; i < list.count() && scan < 0; ++i)
                if (list.at(i).FPFX == k)
                    scan = i;
            QCOMPARE(list.indexOfPrefix(k), scan);
        }
        for (const QString &k : names) {
            int scan = -1;
            for (int i = 0; i < list.count() && scan < 0; ++i)
                if (list.at(i).FPYS == k)
                    scan = i;
            QCOMPARE(list.indexOfCountry(k), scan);
        }
    }
}

// countryNames and prefixes keep list order and duplicates.
void TestDxccList::enumerations()
{
    DxccList list;
    QVERIFY(list.parse(
        "K|United States|6|5|40N|100W|NA|291\nW|United States|7|4|38N|90W|NA|291\nF|France|27|14|48N|2E|EU|227",
        AdifCodeRule::Required));
    QCOMPARE(list.countryNames(), (QStringList{"United States", "United States", "France"}));
    QCOMPARE(list.prefixes(), (QStringList{"K", "W", "F"}));
    QCOMPARE(list.count(), 3);
    // After the move, the source reports no records and no matches, and it can still be appended
    // to.
    DxccList moved(std::move(list));
    QCOMPARE(moved.findCountry(u"France")->FPFX, "F");
    QCOMPARE(list.count(), 0);
    QVERIFY(!list.findPrefix(u"F"));
    list.append(moved.at(0));
    QCOMPARE(list.findPrefix(u"K")->FPYS, "United States");
}

// Runs without a GUI application, since no widgets are involved.
QTEST_GUILESS_MAIN(TestDxccList)
#include "test_dxcclist.moc"
