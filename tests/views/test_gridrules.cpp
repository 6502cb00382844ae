/*
 * Unit checks for the plain rules behind the logbook grid and its file handling: row search,
 * end-of-search messages, hint texts, the column-to-field map with the default column layout, QSL
 * status marks, backup folders and copy names, the auto-save timer, saved-time text and the
 * recent-files list. Each rule is called as a free function or small object with plain inputs, so
 * no window or logbook is opened. Only the backup check touches the environment, by pointing
 * XDG_DATA_HOME at a temporary folder.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "logbook/filelife.h"
#include "logbook/qsorecord.h"
#include "views/colrec.h"
#include "views/gridsearch.h"

using namespace trafi;

// Each data-driven slot has a matching name_data slot whose rows QtTest feeds, one run per row,
// into the QFETCH calls.
class TestGridRules : public QObject {
    Q_OBJECT
private slots:
    // With lastHit false the current row itself is tested first; with it true the search starts
    // one row further in the chosen direction.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("down");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("lastHit");
        QTest::addColumn<int>("expected");
        // Rows: F5ABC, DL1XY, f5abc, G4ABC, F5ABD
        QTest::newRow("substring from the top") << "5AB" << true << false << 0 << false << 0;
        // From row 0, past the hit: row 2 holds "5ab" only in lower case, which a case-kept search
        // skips, so F5ABD at row 4 is the next match.
        QTest::newRow("next moves past the hit") << "5AB" << true << false << 0 << true << 4;
        QTest::newRow("case kept") << "f5" << true << false << 0 << false << 2;
        QTest::newRow("case ignored") << "f5" << true << true << 1 << false << 2;
        // There is no wrap-around: with the last row as the previous hit, a downward search
        // returns -1.
        QTest::newRow("end reached") << "5AB" << true << false << 4 << true << -1;
        // Going up from row 4, F5ABD lacks "ABC", so G4ABC at row 3 is the first hit.
        QTest::newRow("upwards") << "ABC" << false << false << 4 << false << 3;
        // Upward past row 3, row 2 has "abc" only in lower case, so the case-kept search goes on
        // to F5ABC at row 0.
        QTest::newRow("upwards past the hit") << "ABC" << false << false << 3 << true << 0;
        QTest::newRow("start reached") << "ABC" << false << false << 0 << true << -1;
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(bool, down);
        QFETCH(bool, ignoreCase);
        QFETCH(int, current);
        QFETCH(bool, lastHit);
        QFETCH(int, expected);
        const QStringList rows{"F5ABC", "DL1XY", "f5abc", "G4ABC", "F5ABD"};
        // The third initializer is false in every row of this table.
        GridSearch s{text, down, false, ignoreCase};
        // The rows reach the search only through this count and the reader lambda that returns a
        // row's text.
        QCOMPARE(gridSearchFrom(s, int(rows.size()), current, lastHit, [&](int r) { return rows[r]; }),
                 expected);
    }

    void searchTexts()
    {
        GridSearch s{QStringLiteral("ZZ9"), true, false, false};
        // The downward content text quotes the search text in one sentence. Setting down to false
        // selects the start-of-file wording, and the plain form splits the message over two lines
        // with CRLF.
        QCOMPARE(gridSearchEndContent(s),
                 QStringLiteral("La fin du fichier a été atteinte et aucune autre occurence de \"ZZ9\" n' a été trouvée."));
        s.down = false;
        QCOMPARE(gridSearchEndPlain(s),
                 QStringLiteral("Le début du fichier a été atteint...\r\nAucune autre occurence de \"ZZ9\" n' a été trouvée."));
    }

    void hints()
    {
        const QString title = QStringLiteral("Click dans la barre de titres pour reclasser le tableau");
        const QString menu = QStringLiteral("Click droit pour accéder au menu");
        const QString f9 = QStringLiteral("F9 pour reconfigurer le tableau");
        // The expectations pin the switch points: 0 and 19 give the title hint, 20 and 300 the F9
        // hint, 21 and 299 the right-click menu hint.
        QCOMPARE(gridHintAt(0), title);
        QCOMPARE(gridHintAt(19), title);
        QCOMPARE(gridHintAt(20), f9);
        QCOMPARE(gridHintAt(21), menu);
        QCOMPARE(gridHintAt(299), menu);
        QCOMPARE(gridHintAt(300), f9);
    }

    void columnsMapFields()
    {
        // Grid column indexes and field indexes differ: columns 18, 19 and 20 map to fields 22, 20
        // and 23, and column 20's field is named ADIFCode.
        QCOMPARE(gridColumnField(18), 22);
        QCOMPARE(gridColumnField(19), 20);
        QCOMPARE(gridColumnField(20), 23);
        QCOMPARE(gridColumnFieldName(20), QStringLiteral("ADIFCode"));
        QCOMPARE(fieldGridColumn(19), -1); // IsMarked is never shown
        // This is the column layout used on a first start, with title, width, alignment, boldness
        // and visibility per column.
        const TColRecs c = firstStartColumns();
        QCOMPARE(c[8].title, QStringLiteral("CONTREE DU DXCC"));
        QCOMPARE(c[15].width, 175);
        // Alignment 0 is expected for columns 1, 2, 8 and 15.
        for (int i : {1, 2, 8, 15})
            QCOMPARE(c[i].align, 0);
        // Within the first GridColumnCount96a columns, exactly columns 0 to 7 and 9 to 11 are
        // bold.
        for (int i = 0; i < GridColumnCount96a; ++i)
            QCOMPARE(c[i].bold, (i <= 7) || (i >= 9 && i <= 11));
        // 9.7: frequency and submode shown (bold, beside band and mode), LoTW
        // received shown beside eQSL, the others hidden.
        for (int i = GridColumnCount96a; i < GridColumnCount; ++i) {
            // Among the later columns, frequency and submode are visible and bold, and LoTW
            // received is visible but not bold. Every other later column is hidden.
            const bool first = gridColumnField(i) == QsoField::Frequence || gridColumnField(i) == QsoField::SousMode;
            QCOMPARE(c[i].visible, first || gridColumnField(i) == QsoField::LotwRec);
            QCOMPARE(c[i].bold, first);
        }
        // In visual order, column 21 sits directly after column 4, and the LoTW column sits
        // directly after column 18.
        QCOMPARE(gridColumnVisualIndex(21), gridColumnVisualIndex(4) + 1);
        const int lotw = fieldGridColumn(QsoField::LotwRec);
        QCOMPARE(c[lotw].title, QStringLiteral("LoTW"));
        QCOMPARE(gridColumnVisualIndex(lotw), gridColumnVisualIndex(18) + 1);
        // There must be one checkbox label per grid column.
        QCOMPARE(columnBoxLabels().size(), GridColumnCount);
    }

    void statusMarks_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<bool>("received");
        QTest::addColumn<QString>("shown");
        // Y shows as Oui in either case and on either side, received or sent.
        QTest::newRow("Y") << "Y" << true << "Oui";
        QTest::newRow("y sent") << "y" << false << "Oui";
        // V reads as Oui only on the received side. On the sent side the letter is shown as it is.
        QTest::newRow("V received: credited") << "V" << true << "Oui";
        QTest::newRow("V sent: not a sent status") << "V" << false << "V";
        // N and an empty status both show nothing. Other letters, such as R, are shown
        // upper-cased, as q turning into Q shows.
        QTest::newRow("N") << "N" << true << "";
        QTest::newRow("none") << "" << true << "";
        QTest::newRow("R requested") << "R" << true << "R";
        QTest::newRow("q queued") << "q" << false << "Q";
    }
    void statusMarks()
    {
        QFETCH(QString, letter);
        QFETCH(bool, received);
        QFETCH(QString, shown);
        QCOMPARE(statusMark(letter, received), shown);
    }

    // Copies go to a lasting per-user folder, never the temporary one, under
    // a name that tells apart two logbooks of the same name.
    void backups()
    {
        QTemporaryDir data;
        // defaultBackupDir is expected to resolve under XDG_DATA_HOME, so pointing that variable
        // at the temporary folder keeps the test's copies inside it.
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        const QString lasting = defaultBackupDir();
        QVERIFY(lasting.startsWith(data.path()));
        // The Windows temporary folder, in any case and with a trailing backslash, falls back to
        // the lasting default, as does an empty setting. Other folders only lose a trailing slash.
        QCOMPARE(resolveBackupDir(QStringLiteral("C:\\Windows\\Temp")), lasting);
        QCOMPARE(resolveBackupDir(QStringLiteral("c:\\windows\\temp\\")), lasting);
        QCOMPARE(resolveBackupDir(QString()), lasting);
        QCOMPARE(resolveBackupDir(QStringLiteral("/srv/copies/")), QStringLiteral("/srv/copies"));
        // With the default folder both copies are one file.
        const QStringList one = backupPaths(QStringLiteral("C:\\Windows\\Temp"), QStringLiteral("/logs/Log.tfb"));
        // With the default folder, backupPaths gives a single path: generation 1 in that folder.
        QCOMPARE(one, QStringList{backupGenerationPath(lasting, QStringLiteral("/logs/Log.tfb"), 1)});
        // With another folder it gives two paths: first one in that folder named Log-….1.tfb, then
        // the same default-folder copy as above.
        const QStringList two = backupPaths(QStringLiteral("/srv/copies"), QStringLiteral("/logs/Log.tfb"));
        QCOMPARE(two.size(), 2);
        QVERIFY(two[0].startsWith(QStringLiteral("/srv/copies/Log-")));
        QVERIFY(two[0].endsWith(QStringLiteral(".1.tfb")));
        QCOMPARE(two[1], one[0]);
        // Same name, other folder: other copies; same logbook: same copies.
        QVERIFY(backupBaseName(QStringLiteral("/logs/Log.tfb")) != backupBaseName(QStringLiteral("/home/Log.tfb")));
        // backupBaseName depends on the folder as well as the file name, and a "./" segment does
        // not change it.
        QCOMPARE(backupBaseName(QStringLiteral("/logs/Log.tfb")), backupBaseName(QStringLiteral("/logs/./Log.tfb")));
    }

    void autoSave_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("due");
        // Every row starts from a first save at 20:00 with a 10-minute interval. A minutes value
        // of -1 stands for 10 min 59 s after it.
        QTest::newRow("10 minutes") << true << true << 10 << false;
        // The save is not due at 10 min 59 s but is due at 11 min, so being a few seconds past the
        // 10-minute interval is not enough.
        QTest::newRow("10 min 59 s") << true << true << -1 << false;
        QTest::newRow("11 minutes") << true << true << 11 << true;
        // With no changes, or with auto-save off, nothing is due even an hour later.
        QTest::newRow("not modified") << true << false << 60 << false;
        QTest::newRow("off") << false << true << 60 << false;
    }
    void autoSave()
    {
        QFETCH(bool, on);
        QFETCH(bool, modified);
        QFETCH(int, minutes);
        QFETCH(bool, due);
        // Save times are text in day/month/year hour:minute form.
        const QDateTime first = parseSaveTime(QStringLiteral("12/12/2026 20:00"));
        QVERIFY(first.isValid());
        const QDateTime now = minutes < 0 ? first.addSecs(10 * 60 + 59) : first.addSecs(minutes * 60);
        QCOMPARE(autoSaveDue(on, 10, first, now, modified), due);
    }

    void saveTimeText()
    {
        // Both "0" and unparsable text give a date of 30 December 1899 rather than an invalid
        // date.
        QCOMPARE(parseSaveTime(QStringLiteral("0")).date(), QDate(1899, 12, 30));
        QCOMPARE(parseSaveTime(QStringLiteral("garbage")).date(), QDate(1899, 12, 30));
        const QDateTime t(QDate(2026, 3, 4), QTime(5, 6));
        QCOMPARE(formatSaveTime(t), QStringLiteral("04/03/2026 05:06"));
        // Formatting and then parsing gives back the same time, to the minute.
        QCOMPARE(parseSaveTime(formatSaveTime(t)), t);
    }

    void recentList()
    {
        RecentFiles r;
        // add reports whether the path was new. A repeated path returns false and leaves the list
        // in first-added order.
        QVERIFY(r.add(QStringLiteral("/a/One.tfb")));
        QVERIFY(r.add(QStringLiteral("/a/Two.tfb")));
        QVERIFY(!r.add(QStringLiteral("/a/One.tfb")));
        QCOMPARE(r.paths(), QStringList({"/a/One.tfb", "/a/Two.tfb"}));
        // Only the leading ampersand is dropped, so "&1 /x/a.tfb" keeps "1 " as part of the path,
        // and a path holding an ampersand survives recentCaption followed by
        // recentPathFromCaption.
        QCOMPARE(recentPathFromCaption(QStringLiteral("&C:\\Logs\\F6.tfb")), QStringLiteral("C:\\Logs\\F6.tfb"));
        QCOMPARE(recentPathFromCaption(recentCaption(QStringLiteral("/x/R&D.tfb"))), QStringLiteral("/x/R&D.tfb"));
        QCOMPARE(recentPathFromCaption(QStringLiteral("&1 /x/a.tfb")), QStringLiteral("1 /x/a.tfb"));
    }
};

QTEST_MAIN(TestGridRules)
#include "test_gridrules.moc"
