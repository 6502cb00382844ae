// The one rule for a contact logged twice, and its index for imports.
#include "logbook/duplicates.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "support/win1252.h"
#include "testutil.h"

#include <QTest>

#include <algorithm>

using namespace trafi;
using trafi::test::qso;

class TestDuplicates : public QObject {
    Q_OBJECT

    static std::vector<int> sorted(std::vector<int> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }

private slots:
    // A reference QSO (F0AAA 20m SSB 10:00) and a second one; is the second
    // a duplicate of it?
    void rule_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("duplicate");
        const QDate d(2024, 1, 1);
        QTest::newRow("9 minutes later") << "F0AAA" << d << QTime(10, 9) << "20m" << "SSB" << true;
        QTest::newRow("10 minutes later") << "F0AAA" << d << QTime(10, 10) << "20m" << "SSB" << true;
        QTest::newRow("11 minutes later") << "F0AAA" << d << QTime(10, 11) << "20m" << "SSB" << false;
        QTest::newRow("10 minutes earlier") << "F0AAA" << d << QTime(9, 50) << "20m" << "SSB" << true;
        QTest::newRow("11 minutes earlier") << "F0AAA" << d << QTime(9, 49) << "20m" << "SSB" << false;
        QTest::newRow("the next day") << "F0AAA" << d.addDays(1) << QTime(10, 0) << "20m" << "SSB" << false;
        QTest::newRow("other band") << "F0AAA" << d << QTime(10, 0) << "40m" << "SSB" << false;
        QTest::newRow("other mode") << "F0AAA" << d << QTime(10, 0) << "20m" << "CW" << false;
        QTest::newRow("mode case") << "F0AAA" << d << QTime(10, 2) << "20M" << "ssb" << true;
        QTest::newRow("blanks around") << " F0AAA " << d << QTime(10, 2) << "20m " << " SSB" << true;
        QTest::newRow("callsign case") << "f0aaa" << d << QTime(10, 0) << "20m" << "SSB" << false;
        QTest::newRow("slashed zero is another call") << "FØAAA" << d << QTime(10, 0) << "20m" << "SSB" << false;
    }
    void rule()
    {
        QFETCH(QString, call);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(QString, band);
        QFETCH(QString, mode);
        QFETCH(bool, duplicate);
        const QString ref = call.startsWith(u'F') && call.contains(u'Ø') ? QStringLiteral("F0AAA")
                                                                           : QStringLiteral("F0AAA");
        TraficTable t;
        t.CreateLogbook();
        t.AppendRecord(qso(QStringLiteral("F0AAA"), QDate(2024, 1, 1), QTime(10, 0)));
        // Built before the second QSO: what an import asks.
        const DuplicateIndex index(t.Data());
        t.AppendRecord(qso(call, date, time, band, mode));
        QCOMPARE(duplicateRows(t.Data()).size(), size_t(duplicate));
        QCOMPARE(index.containsRow(t.Data(), 1), duplicate);
        QCOMPARE(index.contains(toWin1252(call), band.toLatin1(), mode.toLatin1(), date, time), duplicate);
    }

    // Each QSO against the one before it in time: a chain 0, 8, 16 minutes
    // gives two, three alike give two, the first of each is kept.
    void chainsAndTheOneKept()
    {
        TraficTable t;
        t.CreateLogbook();
        const QDate d(2024, 5, 1);
        t.AppendRecord(qso("F5AAA", d, QTime(10, 16)));  // 0
        t.AppendRecord(qso("F5AAA", d, QTime(10, 0)));   // 1, the first
        t.AppendRecord(qso("DL1AA", d, QTime(10, 0)));   // 2
        t.AppendRecord(qso("F5AAA", d, QTime(10, 8)));   // 3
        t.AppendRecord(qso("F5AAA", d, QTime(10, 4), "40m")); // 4, other band between
        t.AppendRecord(qso("G4XX", d, QTime(23, 58)));   // 5
        t.AppendRecord(qso("G4XX", d.addDays(1), QTime(0, 3))); // 6, across midnight
        QCOMPARE(sorted(duplicateRows(t.Data())), (std::vector<int>{0, 3, 6}));
        QCOMPARE(duplicateRows(t.Data(), 5), (std::vector<int>{6}));
        // Without the first, the chain starts at 10:08 (the rows after it move up).
        t.GoToRow(1);
        t.Delete();
        QCOMPARE(sorted(duplicateRows(t.Data())), (std::vector<int>{0, 5}));
    }

    // Without a date only the same time matches.
    void undated()
    {
        TableData d;
        d.setFields(logbookFieldDefs(LogbookMaker::Trafilog));
        for (int i = 0; i < 3; ++i) {
            const int r = d.appendRow();
            d.setTextBytes(r, QsoField::Indicatif, "F5AAA");
            d.setTextBytes(r, QsoField::Bande, "20m");
            d.setTextBytes(r, QsoField::Mode, "CW");
            d.setFloat(r, QsoField::Heure, (600.0L + 5 * (i / 2)) / 1440);
        }
        QCOMPARE(duplicateRows(d), (std::vector<int>{1}));
        const DuplicateIndex index(d);
        QVERIFY(index.contains("F5AAA", "20m", "CW", QDate(), QTime(10, 5)));
        QVERIFY(!index.contains("F5AAA", "20m", "CW", QDate(), QTime(10, 3)));
        QVERIFY(!index.contains("F5AAA", "20m", "CW", QDate(1899, 12, 30), QTime(10, 5)));
    }
};

QTEST_GUILESS_MAIN(TestDuplicates)
#include "test_duplicates.moc"
