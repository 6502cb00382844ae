/*
 * Tests the support layer piece by piece: Windows-1252 and UTF-8 conversion, whole-file saving
 * under a file-size limit, the huge-page block allocator and its background page populating,
 * day-number dates and times held in 80-bit long doubles, and the French number, date and count
 * texts. Each slot calls the library functions directly with fixed inputs and expected outputs,
 * several of them through Qt data tables. The allocator tests share process-wide state, so they
 * release cached blocks first and measure hugeBytesInUse against a starting base. The locale and
 * translator changes made here are global to the process.
 */
#include "support/daynumbers.h"
#include "support/hugepages.h"
#include "support/populate.h"
#include "support/numtext.h"
#include "support/qtfrench.h"
#include "support/savefile.h"
#include "support/win1252.h"

#include "common/resourcelimits.h"

#include <QTemporaryDir>
#include <QDir>
#include <QFileInfo>
#include <QtTest>
#include <cfloat>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace trafi;

// Built with the address sanitizer (clang): large blocks then come from the heap.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRAFI_TEST_ASAN 1
#endif
#endif
#ifndef TRAFI_TEST_ASAN
// Zero when the feature check is missing or false, so the #if tests below can use the macro either
// way.
#define TRAFI_TEST_ASAN 0
#endif

class TestSupport : public QObject {
    Q_OBJECT
private slots:
    // The day-number test below copies exactly 10 bytes out of a long double, which needs this
    // layout.
    void extendedIsEightyBits()
    {
        QCOMPARE(LDBL_MANT_DIG, 64);
        QVERIFY(sizeof(long double) >= 10);
    }

    void win1252AllBytesRoundTrip()
    {
        // All 256 byte values, the unassigned ones included, must come back byte for byte; a text
        // size of 256 shows that each byte became exactly one UTF-16 unit.
        QByteArray all(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        const QString text = fromWin1252(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(toWin1252(text), all);
        // Through UTF-8 too, as the logbook file does.
        QByteArray utf8, back;
        win1252ToUtf8(all, &utf8);
        QCOMPARE(utf8, text.toUtf8());
        utf8ToWin1252(utf8, &back);
        QCOMPARE(back, all);
    }

    void win1252Characters_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("unicode");
        QTest::newRow("euro") << 0x80 << 0x20AC;
        // An unassigned byte maps to the control character of the same value, which keeps the
        // round trip lossless.
        QTest::newRow("unassigned 81") << 0x81 << 0x81;
        QTest::newRow("oe") << 0x9C << 0x153;
        QTest::newRow("Y diaeresis") << 0x9F << 0x178;
        QTest::newRow("slashed zero") << 0xD8 << 0xD8;
        QTest::newRow("e acute") << 0xE9 << 0xE9;
        QTest::newRow("ascii") << 0x41 << 0x41;
    }
    void win1252Characters()
    {
        QFETCH(int, byte);
        QFETCH(int, unicode);
        QCOMPARE(int(win1252Char(uchar(byte))), unicode);
        char b = 0;
        // The reverse direction must find a byte for each mapped character and give back the
        // original value.
        QVERIFY(win1252Byte(char16_t(unicode), &b));
        QCOMPARE(int(uchar(b)), byte);
    }

    void win1252Unmapped()
    {
        // Characters with no code page byte become '?', one per character.
        QCOMPARE(toWin1252(u"A\u0100B\u4E2D"), QByteArray("A?B?"));
        // A character outside the BMP is one "?", not two.
        QCOMPARE(toWin1252(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));
        QByteArray out;
        // The three bytes of one CJK character and a lone lead byte with nothing after it give one
        // '?' each.
        utf8ToWin1252(QByteArrayView("\xE4\xB8\xAD\xC3", 4), &out); // CJK + cut sequence
        QCOMPARE(out, QByteArray("??"));
        // Not every upper-half byte has an uppercase partner: 0xE9 becomes 0xC9, while 0xF7 comes
        // back unchanged.
        QCOMPARE(int(win1252Upper(0xE9)), 0xC9);
        QCOMPARE(int(win1252Upper(0xF7)), 0xF7);
        QCOMPARE(int(win1252Upper('z')), int('Z'));
    }

    void utf8Validity_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QByteArray>("win1252");
        // The number of characters replaced by '?' on the way to Windows-1252.
        QTest::addColumn<int>("lost");
        QTest::newRow("ascii") << QByteArray("F5ABC") << true << QByteArray("F5ABC") << 0;
        QTest::newRow("latin") << QByteArray("Pet\xC3\xA4j\xC3\xA4vesi") << true
                               << QByteArray("Pet\xE4j\xE4vesi") << 0;
        QTest::newRow("euro sign") << QByteArray("\xE2\x82\xAC") << true << QByteArray("\x80") << 0;
        QTest::newRow("cyrillic") << QByteArray("\xD0\x96" "A") << true << QByteArray("?A") << 1;
        QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x93\xBB") << true << QByteArray("?") << 1;
        // A raw code page byte is not valid UTF-8 and counts as one lost character.
        QTest::newRow("slashed zero as code page byte") << QByteArray("F\xD8" "ABC") << false
                                                        << QByteArray("F?ABC") << 1;
        // An overlong form gives one '?' per byte, two here, whereas the surrogate and the
        // out-of-range four-byte form each give a single '?'.
        QTest::newRow("overlong") << QByteArray("\xC0\x80") << false << QByteArray("??") << 2;
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false << QByteArray("?") << 1;
        QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false << QByteArray("?") << 1;
        QTest::newRow("cut at the end") << QByteArray("ab\xC3") << false << QByteArray("ab?") << 1;
    }
    void utf8Validity()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(QByteArray, win1252);
        QFETCH(int, lost);
        QCOMPARE(isValidUtf8(bytes), valid);
        // The 8-byte fast path must see the same thing anywhere in a longer text.
        QCOMPARE(isValidUtf8("0123456789abcdef" + bytes + "0123456789abcdef"), valid);
        // Conversion reports lost characters for valid input too, as in the Cyrillic and four-byte
        // rows.
        QByteArray out;
        QCOMPARE(utf8ToWin1252(bytes, &out), lost);
        QCOMPARE(out, win1252);
    }
    void asciiAtEveryPosition()
    {
        // Twenty-one bytes: two full 8-byte words plus a five-byte tail, so the byte replaced
        // below lands in every lane of a word and in the tail.
        const QByteArray plain("0123456789abcdefghijk");
        QVERIFY(isAscii(plain));
        for (qsizetype i = 0; i < plain.size(); ++i) {
            QByteArray b = plain;
            // 0xC3 is a lead byte followed by an ASCII byte or by the end, so the text is neither
            // ASCII nor valid UTF-8.
            b[i] = char(0xC3);
            QVERIFY2(!isAscii(b), qPrintable(QString::number(i)));
            QVERIFY2(!isValidUtf8(b), qPrintable(QString::number(i)));
        }
    }

    // A save that cannot be written whole (full disk, file-size limit) leaves
    // the old file as it was and says so, small saves included: those stay in
    // the write buffer until the commit.
    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("limit");
        QTest::newRow("small, buffered") << 3000 << 1000;
        QTest::newRow("large, written at once") << 200000 << 50000;
        // The limit is passed by a single byte, the narrowest failing case.
        QTest::newRow("one byte over") << 1001 << 1000;
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(int, size);
        QFETCH(int, limit);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Carnet.tfb"));
        const QByteArray old("previous content, whole");
        // This first save runs with no limit, so the old content is on disk before the failing
        // save.
        QVERIFY(saveWholeFile(path, old));
        const QByteArray fresh(size, 'x');
        QString why;
        {
            // The limit holds only inside this block and is lifted when full goes out of scope,
            // before the file is read back.
            test::FileSizeLimit full{rlim_t(limit)};
            QVERIFY(full.active());
            QVERIFY(!saveWholeFile(path, fresh, &why));
        }
        // A failed save must come with a reason text.
        QVERIFY(!why.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        // Only the target remains in the directory: no temporary or partial file is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Carnet.tfb")});
        // With the limit gone the same save succeeds, so the earlier failure came from the limit
        // alone.
        QVERIFY(saveWholeFile(path, fresh));
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), fresh);
    }

    // Large blocks start on a huge-page boundary, hold what is written, are
    // counted while in use and kept for the next block of about their size;
    // small ones come from the heap.
    void largeBlocksForHugePages()
    {
        // Cached blocks from earlier tests would otherwise be counted or reused, so counting
        // starts from a clean base.
        releaseCachedBlocks();
        const std::size_t base = hugeBytesInUse();
        // 1 MiB, 5,000,000 bytes and 16 MiB are the large cases checked below; 3 bytes is the
        // small one.
        const std::size_t sizes[] = {std::size_t(1) << 20, 5'000'000, 16u << 20, 3};
        std::vector<std::pair<char *, std::size_t>> blocks;
        for (std::size_t n : sizes) {
            char *p = static_cast<char *>(hugeAllocate(n));
            // Each block is filled with n % 251, which gives distinct bytes for the four sizes:
            // 149, 80, 125 and 3, so overlapping blocks would show as a wrong first or last byte.
            std::memset(p, int(n % 251), n);
            if (n >= (std::size_t(1) << 20)) {
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !TRAFI_TEST_ASAN
                // Large blocks must start on a 2 MiB boundary.
                QCOMPARE(reinterpret_cast<std::uintptr_t>(p) % (std::uintptr_t(2) << 20), std::uintptr_t(0));
#endif
            }
            blocks.emplace_back(p, n);
        }
        for (auto [p, n] : blocks)
            QVERIFY(p[0] == char(n % 251) && p[n - 1] == char(n % 251));
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !TRAFI_TEST_ASAN
        // The three large blocks' bytes must all be counted while they are held; the 3-byte block
        // is not required to count.
        QVERIFY(hugeBytesInUse() >= base + (1u << 20) + 5'000'000 + (16u << 20));
#endif
        for (auto [p, n] : blocks)
            hugeDeallocate(p, n);
        // After all four are freed the count is back at the base, so blocks kept for reuse are not
        // counted as in use.
        QCOMPARE(hugeBytesInUse(), base);

        // A block freed is given again for the same size, whole and writable.
        char *first = static_cast<char *>(hugeAllocate(5'000'000));
        hugeDeallocate(first, 5'000'000);
        // A request 100,000 bytes smaller may be served by the 5,000,000-byte block just freed;
        // the memset checks that all 4,900,000 bytes are writable.
        char *again = static_cast<char *>(hugeAllocate(4'900'000));
        std::memset(again, 7, 4'900'000);
        hugeDeallocate(again, 4'900'000);
        releaseCachedBlocks();
        QCOMPARE(hugeBytesInUse(), base);

        // As a container's allocator.
        std::vector<int, HugeAllocator<int>> v(1'000'000, 5);
        v.push_back(6);
        QCOMPARE(v[999'999], 5);
        QCOMPARE(v.back(), 6);
    }

    // Pages made ready on the other thread while a writer fills the block:
    // every byte is the writer's, also in a block given back and taken again
    // meanwhile.
    void pagesMadeReadyBesideTheWriter()
    {
        // 48 MiB, that is 12,582,912 four-byte words; the first eighth is written before the rest
        // is handed to populateAhead.
        const std::size_t n = std::size_t(48) << 20;
        for (int round = 0; round < 3; ++round) {
            auto *p = static_cast<std::uint32_t *>(hugeAllocate(n));
            const std::size_t words = n / sizeof(std::uint32_t);
            for (std::size_t i = 0; i < words / 8; ++i)
                p[i] = std::uint32_t(i * 2654435761u + std::uint32_t(round));
            // The length is in bytes, n - n / 8, matching the word offset words / 8.
            populateAhead(p + words / 8, n - n / 8);
            for (std::size_t i = words / 8; i < words; ++i)
                p[i] = std::uint32_t(i * 2654435761u + std::uint32_t(round));
            // Every 997th word and the last one are read back, spreading the checks over all pages
            // without reading all twelve million words.
            for (std::size_t i = 0; i < words; i += 997)
                QCOMPARE(p[i], std::uint32_t(i * 2654435761u + std::uint32_t(round)));
            QCOMPARE(p[words - 1], std::uint32_t((words - 1) * 2654435761u + std::uint32_t(round)));
            // Given back before the other thread is through: forgotten there.
            populateAhead(p, n);
            hugeDeallocate(p, n);
        }
        // Leaves no cached 48 MiB block behind for later tests.
        releaseCachedBlocks();
    }

    void dayNumbers()
    {
        // Day numbers count from 30 December 1899 as day 0: 15 March 2014 is 41713 and the day
        // before day 0 is -1.
        QCOMPARE(dateToDays(QDate(2014, 3, 15)), 41713.0L);
        QCOMPARE(dateToDays(QDate(1899, 12, 30)), 0.0L);
        QCOMPARE(dateToDays(QDate(1899, 12, 29)), -1.0L);
        QCOMPARE(daysToDate(41713.0L), QDate(2014, 3, 15));
        QCOMPARE(dateText(41713.0L), QStringLiteral("15/03/2014"));
        QCOMPARE(dateText(QDate(2001, 1, 2)), QStringLiteral("02/01/2001"));

        // 14:05 is a double division widened: the low 11 bits of the 80-bit
        // mantissa are zero, as in the file's example bytes.
        const long double t = timeToDays(QTime(14, 5));
        // Only the 10 bytes of the 80-bit value are compared, leaving out any padding in a larger
        // long double.
        unsigned char bytes[10];
        std::memcpy(bytes, &t, 10);
        const unsigned char expected[10] = {0x00, 0x90, 0xE3, 0x38, 0x8E, 0xE3, 0x38, 0x96, 0xFE, 0x3F};
        QCOMPARE(QByteArray(reinterpret_cast<char *>(bytes), 10), QByteArray(reinterpret_cast<const char *>(expected), 10));
        QCOMPARE(daysToTime(t), QTime(14, 5));
        QCOMPARE(timeText(t), QStringLiteral("14:05"));
        // Date and time together, before and after day zero.
        QCOMPARE(timeText(41713.25L), QStringLiteral("06:00"));
        // Below zero the whole part and the fraction are read separately: -1.25 is day -1 at
        // 06:00, not a time counted back from day 0.
        QCOMPARE(daysToDate(-1.25L), QDate(1899, 12, 29));
        QCOMPARE(daysToTime(-1.25L), QTime(6, 0));
        // NaN and a value far outside the date range give an invalid QDate.
        QVERIFY(!daysToDate(std::numeric_limits<long double>::quiet_NaN()).isValid());
        QVERIFY(!daysToDate(1e300L).isValid());
    }

    void dateTimeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("plain") << "15/03/2014" << QDate(2014, 3, 15);
        // Day and month may have one digit, and surrounding blanks are ignored.
        QTest::newRow("short day") << "5/3/2014" << QDate(2014, 3, 5);
        QTest::newRow("blanks") << " 15/03/2014 " << QDate(2014, 3, 15);
        // A day that does not exist in its month is rejected, as are two-digit years, ISO order,
        // empty text and trailing characters.
        QTest::newRow("bad day") << "31/02/2014" << QDate();
        QTest::newRow("two-digit year") << "15/03/14" << QDate();
        QTest::newRow("iso") << "2014-03-15" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("trailing") << "15/03/2014x" << QDate();
    }
    void dateTimeTexts()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(parseDateText(text), date);
    }

    void timeTexts()
    {
        // The hour may have one digit, minutes must have two, and seconds are optional.
        QCOMPARE(parseTimeText(u"14:05"), QTime(14, 5));
        QCOMPARE(parseTimeText(u"9:05"), QTime(9, 5));
        QCOMPARE(parseTimeText(u"14:05:30"), QTime(14, 5, 30));
        // 24:00 is out of range, and text without a colon is not read as hhmm.
        QVERIFY(!parseTimeText(u"24:00").isValid());
        QVERIFY(!parseTimeText(u"14:5").isValid());
        QVERIFY(!parseTimeText(u"1405").isValid());
        // Parsed date-times are UTC; formatting prints the date and time fields of the QDateTime
        // it is given.
        QCOMPARE(parseDateTimeText(u"15/03/2014 14:05"), QDateTime(QDate(2014, 3, 15), QTime(14, 5), Qt::UTC));
        QCOMPARE(dateTimeText(QDateTime(QDate(2014, 3, 15), QTime(14, 5))), QStringLiteral("15/03/2014 14:05"));
    }

    void numberTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Up to 15 significant digits in plain notation; 1e-6, 1.5e20 and a sixteen-digit integer
        // switch to an E form with no plus sign or leading zeros in the exponent.
        QTest::newRow("half") << 0.5 << "0.5";
        QTest::newRow("integer") << 1000000.0 << "1000000";
        QTest::newRow("negative") << -1.0833333333333333 << "-1.08333333333333";
        QTest::newRow("small") << 0.0001 << "0.0001";
        QTest::newRow("tiny") << 1e-6 << "1E-6";
        QTest::newRow("huge") << 1.5e20 << "1.5E20";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("rounds up") << 0.99999999999999999 << "1";
        QTest::newRow("fifteen digits") << 123456789012345.0 << "123456789012345";
        // Sixteen digits are rounded to 15 and written as 1.23456789012346E15.
        QTest::newRow("sixteen digits") << 1234567890123456.0 << "1.23456789012346E15";
    }
    void numberTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(numText(value), text);
        bool ok = false;
        QCOMPARE(double(parseNumText(text, &ok)), double(QString(text).toDouble()));
        QVERIFY(ok);
    }

    void numberTextsIgnoreLocale()
    {
        // 44 + 42.5 / 60 = 44.708333..., printed below with 15 significant digits.
        const long double lat = 44.0L + 42.5L / 60.0L; // "IN94LR"
        const char *old = std::setlocale(LC_NUMERIC, nullptr);
        const QByteArray keep(old ? old : "C");
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"); // may be missing; then this is C
        // Under a French LC_NUMERIC the decimal separator stays a point.
        QCOMPARE(numText(lat), QStringLiteral("44.7083333333333"));
        bool ok = false;
        QCOMPARE(double(parseNumText(u"44.75", &ok)), 44.75);
        QVERIFY(ok);
        // A comma is accepted as the decimal separator too.
        QCOMPARE(double(parseNumText(u"44,75", &ok)), 44.75);
        // Trailing letters make the whole parse fail, reported through ok.
        parseNumText(u"12abc", &ok);
        QVERIFY(!ok);
        // Puts back the locale saved at the start so later tests see it.
        std::setlocale(LC_NUMERIC, keep.constData());
    }

    // French agreement: 0 and 1 singular, from 2 on plural.
    void countTexts_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        // Zero and minus one take the singular as well; numbers get no thousands separator.
        QTest::newRow("0") << qint64(0) << "0 contrée a été confirmée";
        QTest::newRow("1") << qint64(1) << "1 contrée a été confirmée";
        QTest::newRow("2") << qint64(2) << "2 contrées ont été confirmées";
        QTest::newRow("19") << qint64(19) << "19 contrées ont été confirmées";
        QTest::newRow("1 000 000") << qint64(1000000) << "1000000 contrées ont été confirmées";
        QTest::newRow("-1") << qint64(-1) << "-1 contrée a été confirmée";
    }
    void countTexts()
    {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        // countText joins the number with the noun form, and plural picks the verb phrase by the
        // same rule.
        QCOMPARE(trafi::countText(n, u"contrée", u"contrées") + u' '
                     + trafi::plural(n, u"a été confirmée", u"ont été confirmées"),
                 text);
    }

    // Qt's own dialogs (message box buttons) must read in French.
    void qtDialogsSpeakFrench()
    {
        // Loads the French translations into the running application and must report success.
        QVERIFY(trafi::installQtFrench(*QCoreApplication::instance()));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Oui"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("&Annuler"));
        // The file dialogs' type column, missing from Qt's French texts.
        QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("Dossier"));
        QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Unknown"), QStringLiteral("Inconnu"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&No"), QStringLiteral("&Non"));
        // A directory's type text matches the translated folder text; a .tfb path gets its own
        // type text.
        QCOMPARE(trafi::FileTypeText(QFileInfo(QDir::tempPath())), QStringLiteral("Dossier"));
        QCOMPARE(trafi::FileTypeText(QFileInfo(QStringLiteral("/x/Trafic.tfb"))), QStringLiteral("Fichier TFB"));
    }
};

QTEST_GUILESS_MAIN(TestSupport)
#include "test_support.moc"
