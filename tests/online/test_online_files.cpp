// Cluster.dta and Relais.dta: splitting rules, reading, writing back.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "online/clusterfile.h"
#include "online/relaisfile.h"

using namespace trafi;

namespace {
// Writes the bytes verbatim into a file in the temporary folder and returns its path. A failed
// open is not reported: the path still comes back and the later read shows the failure.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return f.fileName();
}
} // namespace

// Each slot calls one of the online file functions directly. Files go into a fresh temporary
// folder, so no test sees another test's data.
class TestOnlineFiles : public QObject {
    Q_OBJECT

private slots:
    void clusterLine_data();
    void clusterLine();
    void clusterFile();
    void relaisLine_data();
    void relaisLine();
    void relaisSortedByCallsign();
    void relaisStops_data();
    void relaisStops();
    void relaisRoundTrip();
};

// The rows fix how splitClusterLine splits on bars. The name is before the first bar, the address
// runs up to the second, and the port is the whole rest. With fewer bars, the last field present
// fills the missing ones, so "Node|host" gives "host" as both address and port.
void TestOnlineFiles::clusterLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::newRow("three fields") << u"VE7CC-1|dxc.ve7cc.net|23"_qs << u"VE7CC-1"_qs << u"dxc.ve7cc.net"_qs << u"23"_qs;
    QTest::newRow("port is the rest") << u"A|b|7300|x"_qs << u"A"_qs << u"b"_qs << u"7300|x"_qs;
    QTest::newRow("no bar") << u"host.example"_qs << u"host.example"_qs << u"host.example"_qs << u"host.example"_qs;
    QTest::newRow("two fields") << u"Node|host"_qs << u"Node"_qs << u"host"_qs << u"host"_qs;
    QTest::newRow("service name") << u"Local|127.0.0.1|telnet"_qs << u"Local"_qs << u"127.0.0.1"_qs << u"telnet"_qs;
}

void TestOnlineFiles::clusterLine()
{
    QFETCH(QString, line);
    const ClusterServer s = splitClusterLine(line);
    QTEST(s.name, "name");
    QTEST(s.address, "address");
    QTEST(s.port, "port");
}

void TestOnlineFiles::clusterFile()
{
    QTemporaryDir dir;
    // The list starts with one entry, so the Missing check also proves that a failed read clears
    // the output rather than leaving stale servers.
    QList<ClusterServer> servers{{u"stale"_qs, {}, {}}};
    QCOMPARE(readClusterFile(dir.filePath(u"Cluster.dta"_qs), &servers), ClusterFileStatus::Missing);
    QVERIFY(servers.isEmpty());
    // Byte 0xE9 must read back as é. The blank line between the two CR LF pairs is skipped, and
    // the last line needs no line end, so two servers remain.
    const QString path = writeFile(dir, u"Cluster.dta"_qs, "R\xE9seau|a.example|7000\r\n\r\nB|b.example|23");
    QCOMPARE(readClusterFile(path, &servers), ClusterFileStatus::Ok);
    QCOMPARE(servers.size(), 2);
    QCOMPARE(servers[0].name, u"Réseau"_qs);
    QCOMPARE(servers[1], (ClusterServer{u"B"_qs, u"b.example"_qs, u"23"_qs}));
}

// "expected" is what formatRelaisLine writes back, which shows how parsing works. Every record has
// fourteen fields, and missing ones repeat the last field given. Blanks around fields are trimmed,
// and a trailing bar makes the remaining fields empty. Extra bars stay in the fourteenth field, so
// the fifteen-field row keeps "14|15". A non-numeric first field makes splitRelaisLine return
// false.
void TestOnlineFiles::relaisLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected"); // formatted back
    QTest::newRow("full") << u"144|F1ZZZ|Lyon|Fourvière|300|69|45.76|4.82|JN25DS|R3|145.075|145.675|F1AAA|CTCSS"_qs
                          << true
                          << u"144|F1ZZZ|Lyon|Fourvière|300|69|45.76|4.82|JN25DS|R3|145.075|145.675|F1AAA|CTCSS"_qs;
    QTest::newRow("three fields repeat the last")
        << u"144|F1ZZZ|Lyon"_qs << true << u"144|F1ZZZ|Lyon|Lyon|Lyon|Lyon|Lyon|Lyon|Lyon|Lyon|Lyon|Lyon|Lyon|Lyon"_qs;
    QTest::newRow("blanks trimmed") << u" 430 | F5ZCD |  Nantes |a|b|c|d|e|f|g|h|i|j| k "_qs << true
                                    << u"430|F5ZCD|Nantes|a|b|c|d|e|f|g|h|i|j|k"_qs;
    QTest::newRow("ending bar gives empty fields") << u"29|F1ABC|Brest|"_qs << true << u"29|F1ABC|Brest|||||||||||"_qs;
    QTest::newRow("last field keeps its bars")
        << u"1|2|3|4|5|6|7|8|9|10|11|12|13|14|15"_qs << true << u"1|2|3|4|5|6|7|8|9|10|11|12|13|14|15"_qs;
    QTest::newRow("band not a number") << u"VHF|F1ZZZ|Lyon"_qs << false << QString();
}

// The formatted text is compared only when parsing succeeded; r is not examined after a refusal.
void TestOnlineFiles::relaisLine()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);
    TRelais r;
    QCOMPARE(splitRelaisLine(line, &r), ok);
    if (ok)
        QTEST(formatRelaisLine(r), "expected");
}

// Sorting compares character codes, so "F1ZAB" < "F5ZCD" < "f1aaa" whatever the band.
void TestOnlineFiles::relaisSortedByCallsign()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, u"Relais.dta"_qs, "144|f1aaa|x\r\n430|F5ZCD|y\r\n144|F1ZAB|z\r\n");
    const RelaisLoad load = readRelaisFile(path);
    QCOMPARE(load.status, RelaisLoad::Status::Ok);
    QCOMPARE(load.records.size(), 3);
    QCOMPARE(load.records[0].RelaisIND, u"F1ZAB"_qs);
    QCOMPARE(load.records[1].RelaisIND, u"F5ZCD"_qs);
    QCOMPARE(load.records[2].RelaisIND, u"f1aaa"_qs); // upper case first
}

// "line" is the one-based line where reading stopped, or 0 if it did not stop. An empty line stops
// the read but keeps and sorts the records before it. A bad band stops it too and leaves those
// records in file order. In both cases the records after the stop are dropped.
void TestOnlineFiles::relaisStops_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("line");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("empty file") << QByteArray() << int(RelaisLoad::Status::Ok) << 0 << QStringList{};
    QTest::newRow("empty line stops, sorted")
        << QByteArray("144|F5B|x\r\n144|F1A|y\r\n\r\n144|F1C|z\r\n") << int(RelaisLoad::Status::EmptyLine) << 3
        << QStringList{u"F1A"_qs, u"F5B"_qs};
    QTest::newRow("bad band stops, unsorted")
        << QByteArray("144|F5B|x\r\n144|F1A|y\r\nxx|F1C|z\r\n144|F1D|z\r\n") << int(RelaisLoad::Status::BadBand) << 3
        << QStringList{u"F5B"_qs, u"F1A"_qs};
}

void TestOnlineFiles::relaisStops()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const RelaisLoad load = readRelaisFile(writeFile(dir, u"Relais.dta"_qs, bytes));
    QTEST(int(load.status), "status");
    QTEST(load.line, "line");
    QStringList calls;
    for (const TRelais &r : load.records)
        calls << r.RelaisIND;
    QTEST(calls, "calls");
}

// Saving then reading must give equal records. The bytes show Windows-1252 encoding (è as 0xE8),
// CR LF line ends, and a trailing bar for an empty last field.
void TestOnlineFiles::relaisRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Relais.dta"_qs);
    QCOMPARE(readRelaisFile(path).status, RelaisLoad::Status::Missing);
    const QList<TRelais> records{TRelais::Create(144, u"F1ZZZ"_qs, u"Lyon"_qs, u"Fourvière"_qs, u"300"_qs, u"69"_qs,
                                                 u"45.76"_qs, u"4.82"_qs, u"JN25DS"_qs, u"R3"_qs, u"145.075"_qs,
                                                 u"145.675"_qs, u"F1AAA"_qs, QString()),
                                 TRelais::Create(430, u"F5ZCD"_qs, u"Nantes"_qs, {}, {}, {}, u"47.2"_qs, u"-1.55"_qs,
                                                 {}, {}, {}, {}, {}, u"info"_qs)};
    QString error;
    QVERIFY2(saveRelaisFile(path, records, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("144|F1ZZZ|Lyon|Fourvi\xE8re|300|"));
    QVERIFY(bytes.contains("|F1AAA|\r\n430|")); // an empty last field ends the line with "|"
    const RelaisLoad load = readRelaisFile(path);
    QCOMPARE(load.status, RelaisLoad::Status::Ok);
    QCOMPARE(load.records, records);
    // A text Windows-1252 cannot hold is refused and the file stays as it was.
    QList<TRelais> bad = records;
    // This character has no Windows-1252 form, so saveRelaisFile returns false with a message.
    // Reading afterwards still gives the first records, which shows the failed save left the
    // existing file intact.
    bad[0].RelaisNFO = u"\u4E2D"_qs;
    QVERIFY(!saveRelaisFile(path, bad, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readRelaisFile(path).records, records);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, which is enough because nothing here
// creates widgets.
QTEST_GUILESS_MAIN(TestOnlineFiles)
#include "test_online_files.moc"
