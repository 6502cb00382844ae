// Award reference files: decoding, columns, keys and the plain summary.
#include <QTemporaryDir>
#include <QTest>

#include "awards/awardfiles.h"

using namespace trafi;

// Runs without a GUI and covers readAwardFile decoding, the per-kind column and key helpers,
// AwardSummary, AwardReferences, and the fixed file names and messages.
class TestAwardFiles : public QObject {
    Q_OBJECT

private slots:
    void decodeAndSplit_data();
    void decodeAndSplit();
    void missingFile();
    void columns_data();
    void columns();
    void keys_data();
    void keys();
    void firstQsoThenFirstConfirmed();
    void caseSensitiveWas();
    void remainingInFileOrder();
    void duplicateCodeLines();
    void keepLinesForDdfmVariants();
    void messages();
};

void TestAwardFiles::decodeAndSplit_data()
{
    // Each row pairs the raw bytes of a file with the lines readAwardFile must give: cp1252
    // without a BOM, UTF-8 and UTF-16LE with a BOM, and every kind of line end.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("cp1252 CR LF") << QByteArray("29 Finist\xE8re\r\n75 Paris\r\n")
                                  << QStringList{u"29 Finistère"_qs, u"75 Paris"_qs};
    QTest::newRow("cp1252 high range") << QByteArray("AS-206 Honshu\x92s\n") << QStringList{u"AS-206 Honshu\u2019s"_qs};
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF"
                                             "29 Finist\xC3\xA8re")
                               << QStringList{u"29 Finistère"_qs};
    // The explicit length of 14 (a 2-byte BOM plus 6 two-byte characters) is needed because the
    // literal holds NUL bytes, and without it QByteArray would stop at the first one; the trailing
    // CR LF ends the single line "75 P" and adds no empty line after it.
    QTest::newRow("utf-16le bom") << QByteArray("\xFF\xFE"
                                                "7\0"
                                                "5\0"
                                                " \0"
                                                "P\0"
                                                "\r\0"
                                                "\n\0",
                                                14)
                                  << QStringList{u"75 P"_qs};
    // A lone CR, a LF and a CR LF each end one line, so "\n\r\n" gives one empty line between
    // Alaska and Arizona, and a last line with no line end is still returned.
    QTest::newRow("mixed ends, empty line kept")
        << QByteArray("AL Alabama\rAK Alaska\n\r\nAZ Arizona")
        << QStringList{u"AL Alabama"_qs, u"AK Alaska"_qs, QString(), u"AZ Arizona"_qs};
    // An empty file must give an empty list, not one empty line.
    QTest::newRow("empty file") << QByteArray() << QStringList{};
}

void TestAwardFiles::decodeAndSplit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    QFile f(dir.filePath("Ddfm.dta"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // The list starts with a stale entry, so the comparison proves readAwardFile replaces the list
    // rather than appending to it.
    QStringList read{u"stale"_qs};
    QVERIFY(readAwardFile(f.fileName(), &read));
    QCOMPARE(read, lines);
}

void TestAwardFiles::missingFile()
{
    QTemporaryDir dir;
    // On a missing file the call returns false, fills the error text and leaves the caller's list
    // as it was.
    QStringList lines{u"kept"_qs};
    QString error;
    QVERIFY(!readAwardFile(dir.filePath("Iota.dta"), &lines, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(lines, QStringList{u"kept"_qs});
}

void TestAwardFiles::columns_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("otherCode");
    QTest::addColumn<QString>("otherName");
    // Seventy characters is longer than every name limit tested below, so each cut shows.
    const QString longName = QString(70, u'x');
    QTest::newRow("iota") << int(AwardKind::Iota) << u"EU-064 Pays de la Loire Region group"_qs << u"EU-064"_qs
                          << u"Pays de la Loire Region group"_qs << u"EU-064"_qs << u"Pays de la Loire Region group"_qs;
    // IOTA names are cut to 64 characters both by awardName and in the uncontacted row.
    QTest::newRow("iota name cut at 64") << int(AwardKind::Iota) << (u"OC-001 "_qs + longName) << u"OC-001"_qs
                                         << QString(64, u'x') << u"OC-001"_qs << QString(64, u'x');
    // WAS differs: awardName cuts the name to 30 characters, while the uncontacted row keeps 36.
    QTest::newRow("was 30 and 36") << int(AwardKind::Was) << (u"CA "_qs + longName) << u"CA"_qs << QString(30, u'x')
                                   << u"CA"_qs << QString(36, u'x');
    QTest::newRow("ddfm corsica") << int(AwardKind::Ddfm) << u"2A Corse-du-Sud"_qs << u"2A"_qs << u"Corse-du-Sud"_qs
                                  << u"2A"_qs << u"Corse-du-Sud"_qs;
    QTest::newRow("difm one layout") << int(AwardKind::Difm) << u"AT012 Belle-Ile"_qs << u"AT012"_qs << u"Belle-Ile"_qs
                                     << u"AT012"_qs << u"Belle-Ile"_qs;
    // A line holding only a code gives empty names, and an empty line gives empty values
    // everywhere.
    QTest::newRow("short line") << int(AwardKind::Was) << u"NY"_qs << u"NY"_qs << QString() << u"NY"_qs << QString();
    QTest::newRow("empty line") << int(AwardKind::Iota) << QString() << QString() << QString() << QString()
                                << QString();
}

void TestAwardFiles::columns()
{
    QFETCH(int, kind);
    QFETCH(QString, line);
    const auto k = AwardKind(kind);
    QTEST(awardCode(k, line), "code");
    QTEST(awardName(k, line), "name");
    const auto row = awardUncontactedRow(k, line);
    QTEST(row.first, "otherCode");
    QTEST(row.second, "otherName");
}

void TestAwardFiles::keys_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    // IOTA keys are upper-cased and cut to 6 characters, so "eu-005x" becomes "EU-005"; WAS keys
    // keep their case and are cut to 5, so "CA-LA1" becomes "CA-LA".
    QTest::newRow("iota upper-cased, 6") << int(AwardKind::Iota) << u"eu-005x"_qs << u"EU-005"_qs;
    QTest::newRow("was as stored, 5") << int(AwardKind::Was) << u"ca"_qs << u"ca"_qs;
    QTest::newRow("was long") << int(AwardKind::Was) << u"CA-LA1"_qs << u"CA-LA"_qs;
    QTest::newRow("difm 5") << int(AwardKind::Difm) << u"AT012 x"_qs << u"AT012"_qs;
    // DDFM keys are trimmed and then cut to 2 characters; a blank field gives an empty key.
    QTest::newRow("ddfm trimmed, 2") << int(AwardKind::Ddfm) << u" 2B "_qs << u"2B"_qs;
    QTest::newRow("ddfm blank") << int(AwardKind::Ddfm) << u"   "_qs << QString();
}

void TestAwardFiles::keys()
{
    QFETCH(int, kind);
    QFETCH(QString, field);
    QTEST(awardQsoKey(AwardKind(kind), field), "key");
}

// Time and received RST both end in n (n = 3 gives "12:03" and "53"), so an entry's fields show
// which QSO it came from.
static AwardQso qso(int n, const QString &field, bool confirmed, const QString &call = u"F5ABC"_qs)
{
    AwardQso q;
    q.number = n;
    q.field = field;
    q.callsign = call;
    q.date = u"01/02/2026"_qs;
    q.time = u"12:0"_qs + QString::number(n);
    q.band = u"20m"_qs;
    q.mode = u"SSB"_qs;
    q.rstSent = u"59"_qs;
    q.rstReceived = u"5"_qs + QString::number(n);
    q.confirmed = confirmed;
    return q;
}

void TestAwardFiles::firstQsoThenFirstConfirmed()
{
    // Two unconfirmed QSOs, the first in lower case, are followed by two confirmed ones; the
    // single entry must come from QSO 3, the first confirmed one, and QSO 4 must not replace it.
    AwardSummary s(AwardKind::Iota, {u"EU-032 Poitou-Charentes Region group"_qs});
    s.add(qso(1, u"eu-032"_qs, false, u"F1AAA"_qs));
    s.add(qso(2, u"EU-032"_qs, false, u"F2BBB"_qs));
    s.add(qso(3, u"EU-032"_qs, true, u"F3CCC"_qs));
    s.add(qso(4, u"EU-032"_qs, true, u"F4DDD"_qs));
    QCOMPARE(s.entries().size(), 1);
    const AwardEntry &e = s.entries().first();
    QCOMPARE(e.code, u"EU-032"_qs);
    QCOMPARE(e.name, u"Poitou-Charentes Region group"_qs);
    QCOMPARE(e.number, 3);
    QCOMPARE(e.callsign, u"F3CCC"_qs);
    QCOMPARE(e.time, u"12:03"_qs);
    QCOMPARE(e.rstReceived, u"53"_qs);
    QVERIFY(e.confirmed);
    QVERIFY(s.remaining().isEmpty());
}

void TestAwardFiles::caseSensitiveWas()
{
    // WAS keys are case-sensitive: "ca" does not match "CA", and an unknown key or an empty key is
    // ignored, so no entry exists until the unconfirmed QSO for NY arrives.
    AwardSummary s(AwardKind::Was, {u"CA California"_qs, u"NY New York"_qs});
    s.add(qso(1, u"ca"_qs, true));
    s.add(qso(2, u"ZZ"_qs, true));  // not in the file: counted nowhere
    s.add(qso(3, QString(), true)); // no key
    QVERIFY(s.entries().isEmpty());
    QCOMPARE(s.remaining(), (QStringList{u"CA California"_qs, u"NY New York"_qs}));
    s.add(qso(4, u"NY"_qs, false));
    QCOMPARE(s.entries().size(), 1);
    QCOMPARE(s.entries().first().name, u"New York"_qs);
}

void TestAwardFiles::remainingInFileOrder()
{
    // Entries follow the order in which QSOs first reached them (OC-001, then EU-005), a repeated
    // OC-001 adds nothing, and untouched lines stay in file order.
    const QStringList lines{u"AF-004 Canary Islands"_qs, u"EU-005 Great Britain"_qs, u"EU-039 Chausey Islands"_qs,
                            u"OC-001 Australia"_qs, u"SA-006 Bonaire"_qs};
    AwardSummary s(AwardKind::Iota, lines);
    s.add(qso(1, u"OC-001"_qs, false));
    s.add(qso(2, u"EU-005"_qs, false));
    s.add(qso(3, u"OC-001"_qs, false));
    QCOMPARE(s.entries().size(), 2);
    QCOMPARE(s.entries()[0].code, u"OC-001"_qs);
    QCOMPARE(s.entries()[1].code, u"EU-005"_qs);
    QCOMPARE(s.remaining(), (QStringList{lines[0], lines[2], lines[4]}));
}

void TestAwardFiles::duplicateCodeLines()
{
    // Every line of the worked code gives an entry and leaves the list.
    AwardSummary s(AwardKind::Iota, {u"EU-005 Great Britain"_qs, u"EU-005 Scotland"_qs, u"EU-115 Ireland"_qs});
    s.add(qso(1, u"EU-005"_qs, false));
    s.add(qso(2, u"EU-005"_qs, true));
    QCOMPARE(s.entries().size(), 2);
    QCOMPARE(s.entries()[0].name, u"Great Britain"_qs);
    QCOMPARE(s.entries()[1].name, u"Scotland"_qs);
    // The confirmed QSO replaces only the first unconfirmed entry.
    QVERIFY(s.entries()[0].confirmed);
    QVERIFY(!s.entries()[1].confirmed);
    QCOMPARE(s.remaining(), QStringList{u"EU-115 Ireland"_qs});
}

void TestAwardFiles::keepLinesForDdfmVariants()
{
    // A claim with true as its second argument returns the lines and ends the pending state but
    // leaves them in remaining (still 2); a second claim for the same code returns nothing, and a
    // claim without that argument also removes the line from remaining.
    AwardReferences refs(AwardKind::Ddfm, {u"29 Finistère"_qs, u"2A Corse-du-Sud"_qs});
    QVERIFY(refs.isPending(u"2A"_qs));
    QCOMPARE(refs.claim(u"2A"_qs, true), QStringList{u"2A Corse-du-Sud"_qs});
    QVERIFY(!refs.isPending(u"2A"_qs));
    QCOMPARE(refs.remaining().size(), 2);
    QVERIFY(refs.claim(u"2A"_qs).isEmpty());
    QCOMPARE(refs.claim(u"29"_qs), QStringList{u"29 Finistère"_qs});
    QCOMPARE(refs.remaining(), QStringList{u"2A Corse-du-Sud"_qs});
}

void TestAwardFiles::messages()
{
    // Data and rules files use mixed-case names, while the messages quote the name in upper case
    // between brackets; WAZ has a rules file but an empty data file name.
    QCOMPARE(awardFileName(AwardKind::Ddfm), u"Ddfm.dta"_qs);
    QCOMPARE(awardFileMissingMessage(AwardKind::Iota), u"Fichier [IOTA.DTA] non trouvé. Abandon..."_qs);
    QCOMPARE(awardFileMissingMessage(AwardKind::Difm), u"Fichier [DIFM.DTA] non trouvé. Abandon..."_qs);
    QCOMPARE(awardRulesFileName(AwardKind::Waz), u"Waz.nfo"_qs);
    QCOMPARE(awardRulesTitle(AwardKind::Iota), u"Règlement du programme IOTA"_qs);
    QCOMPARE(awardRulesMissingMessage(AwardKind::Was), u"Fichier [WAS.NFO] non trouvé. Abandon..."_qs);
    QVERIFY(awardFileName(AwardKind::Waz).isEmpty());
}

QTEST_GUILESS_MAIN(TestAwardFiles)
#include "test_awardfiles.moc"
