/*
 * These tests check the logbook file reader and writer against bytes known in advance. The writer
 * must give exact output for one worked record and for the empty logbook's definitions. The tests
 * also cover the tag chosen for each text and integer value, byte-identical round trips through
 * TraficTable files, and 80-bit floats kept bit for bit. Older file versions and fixture files
 * must read back value by value, and each kind of corrupt input must raise its own TableError
 * message. Later tests cover adding the extended fields to an older logbook, memo text outside the
 * code page, failed loads and saves, and a seeded random run of TableData against a plain model.
 */
#include "logbook/logbooktable.h"
#include "logbook/qsoextra.h"
#include "logbook/qsorecord.h"
#include "logbook/tfbfile.h"
#include "testutil.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <optional>
#include <random>
#include <vector>

using namespace trafi;
using namespace trafi::test;

namespace {

// The example record exactly as the file holds it.
QByteArray exampleRecord()
{
    // These bytes must equal what writeTfb produces for exampleValues(), because
    // workedExampleRecord compares them whole. The callsign part is the same byte run as the
    // "callsign" row of valueEncodings.
    QByteArray r = hex("01" "0200"
                       "080205"
                       "0814060000" "0046C398414243"
                       "0805000000000000F1A20E40"
                       "0805" "0090E3388EE33896FE3F");
    // The remaining values are appended piece by piece in the logbook's field order. Any change to
    // that order or to one value breaks the byte comparison.
    r += "\x08" + str("20m") + "\x08" + str("CW") + "\x08" + str("599") + "\x08" + str("579")
        + "\x08" + str("France") + "\x08" + str("14") + "\x08" + str("27") + "\x08" + str("EU");
    r += hex("090909");
    r += "\x08" + str("QSL via bureau 123");
    r += hex("0808" "0809" "0808" "0808");
    r += "\x08" + str("JN03");
    r += hex("0808" "0808" "0803E300" "00");
    return r;
}

QByteArray typeList()
{
    // After the first entry come 4, then 11 repeated, then 9 more entries: 24 in all, matching the
    // 24 fields that workedExampleDefinitions reads back. The writer emits this list just before
    // the records.
    QByteArray t = hex("01" "0218" "020E" "0201" "0209" "020A");
    for (int i = 0; i < 11; ++i)
        t += hex("0201");
    t += hex("0210" "0205" "0205" "0205" "0205" "0201" "0205" "0205" "0203" "00");
    return t;
}

// Hand-made file of an older version: fields A (Integer), B (String),
// C (Boolean); records given as raw bytes.
QByteArray oldFile(int version, const QByteArray &records, bool withIndexes)
{
    // The version goes out as two bytes, low byte first. For example, 251 gives FB 00, which is
    // the "03FB00" that workedExampleDefinitions expects after the signature.
    QByteArray f("TPF0");
    f += hex("03") + QByteArray(1, char(version & 0xFF)) + QByteArray(1, char(version >> 8));
    f += hex("01");
    // Each field definition grows with the version: a "Data" string from 250 on and one more empty
    // string from 251 on. The reader has to choose the layout from the version it read.
    auto def = [&](const char *name, const char *type, int size) {
        f += str(name) + str(type) + hex("02") + QByteArray(1, char(size)) + str(name) + str("")
            + hex("020A" "08" "08");
        if (version >= 250)
            f += str("Data");
        if (version >= 251)
            f += str("");
    };
    def("A", "Integer", 0);
    def("B", "String", 4);
    def("C", "Boolean", 0);
    f += hex("00");
    // With this flag the file gets one index, "byB", over field B, and readsOlderVersions expects
    // exactly one index back.
    if (withIndexes)
        f += hex("01") + str("byB") + str("B") + str("byB") + hex("08090808") + hex("00");
    // This is a three-entry type list in the same shape as typeList(), one entry per field A, B
    // and C.
    f += hex("01" "0203" "0203" "0201" "0205" "00");
    // The caller's record bytes are wrapped in the same start and end bytes that
    // workedExampleRecord expects around a written record.
    f += hex("01") + records + hex("00");
    return f;
}

} // namespace

class TestTfbFile : public QObject {
    Q_OBJECT
private slots:
    // The file must end with the type list followed by one wrapped record. This pins both the
    // record bytes and what comes after them.
    void workedExampleRecord()
    {
        TraficTable t;
        t.CreateLogbook();
        t.AppendRecord(exampleValues());
        const QByteArray file = writeTfb(t.Data(), t.SaveOrder());
        QVERIFY(file.endsWith(typeList() + hex("01") + exampleRecord() + hex("00")));
    }

    void workedExampleDefinitions()
    {
        TraficTable t;
        t.CreateLogbook();
        const QByteArray file = writeTfb(t.Data(), t.SaveOrder());

        // Definitions are searched anywhere in the file rather than at a fixed offset, so only
        // their own bytes are pinned here.
        const QByteArray indicatif = str("Indicatif") + str("String") + hex("020C") + str("Indicatif")
            + hex("1200000000") + hex("020C") + hex("08" "08") + str("Data") + hex("1200000000");
        const QByteArray byIndicatif = str("byIndicatif") + str("Indicatif") + str("byIndicatif") + hex("08090808");
        QVERIFY(file.contains(indicatif));
        QVERIFY(file.contains(byIndicatif));
        // trafilog's own logbook: NmrQso read-only, last field ADIFCode.
        QVERIFY(file.contains(str("NmrQso") + str("AutoInc") + hex("0200") + str("NmrQso") + hex("1200000000")
                              + hex("020A" "08" "09")));
        QVERIFY(file.contains(str("ADIFCode") + str("Integer")));

        // Empty logbook: signature, version, 24 definitions, 5 indexes, type list, 01 00.
        QVERIFY(file.startsWith(QByteArray("TPF0") + hex("03FB00" "01") + str("NmrQso")));
        QVERIFY(file.endsWith(hex("00") + typeList() + hex("0100")));
        // Reading the empty logbook back must give its 24 fields and 5 indexes. The first index is
        // unique and case-sensitive, over five fields joined by semicolons.
        TableData back;
        readTfb(file, back);
        QCOMPARE(back.fieldCount(), 24);
        QCOMPARE(back.indexes.size(), 5);
        QCOMPARE(back.indexes[0].fields, QStringLiteral("NmrQso;Indicatif;Date;Bande;Mode"));
        QVERIFY(back.indexes[0].unique);
        QVERIFY(!back.indexes[0].caseInsensitive);
        QCOMPARE(back.rowCount(), 0);
    }

    void valueEncodings_data()
    {
        QTest::addColumn<QByteArray>("win1252");
        QTest::addColumn<QByteArray>("bytes");
        // Plain ASCII up to 255 bytes uses the short form with a one-byte length; at 256 bytes the
        // length takes four bytes. For code-page text, the UTF-8 and UTF-16 sizes decide. "1" plus
        // the euro sign is 4 bytes either way and comes out as UTF-16. "12" plus the euro sign is
        // 5 bytes in UTF-8 against 6 in UTF-16 and comes out as UTF-8.
        QTest::newRow("empty") << QByteArray() << hex("1200000000");
        QTest::newRow("ascii") << QByteArray("20m") << hex("0603") + "20m";
        QTest::newRow("255 bytes") << QByteArray(255, 'A') << hex("06FF") + QByteArray(255, 'A');
        QTest::newRow("256 bytes") << QByteArray(256, 'A') << hex("0C00010000") + QByteArray(256, 'A');
        QTest::newRow("slashed zero alone") << QByteArray("\xD8") << hex("1201000000D800");
        QTest::newRow("callsign") << QByteArray("F\xD8" "ABC") << hex("140600000046C398414243");
        QTest::newRow("one ascii one euro") << QByteArray("1\x80") << hex("1202000000" "3100AC20");
        QTest::newRow("two ascii one euro") << QByteArray("12\x80") << hex("1405000000" "3132E282AC");
        QTest::newRow("euro alone") << QByteArray("\x80") << hex("1201000000AC20");
    }
    void valueEncodings()
    {
        QFETCH(QByteArray, win1252);
        QFETCH(QByteArray, bytes);
        QByteArray out;
        tfbWriteText(out, win1252);
        QCOMPARE(out.toHex(' '), bytes.toHex(' '));
    }

    void integerEncodings()
    {
        QByteArray out;
        // Each value takes the smallest signed width that holds it, little-endian. 127 and -128
        // take one byte after the tag, 128 and -129 take two, and 40000 and -32769 take four.
        for (qint64 v : {127, 128, 40000, -128, -129, -32769})
            tfbWriteInt(out, v);
        QCOMPARE(out.toHex(), hex("027F" "038000" "04409C0000" "0280" "037FFF" "04FF7FFFFF").toHex());
    }

    // The five rows mix a normal record, non-ASCII callsign characters, null date and time, a
    // 300-character memo, a null ADIF code and a number needing four bytes. A save, load and save
    // again must reproduce the first file exactly.
    void roundTripIsByteIdentical()
    {
        TraficTable t;
        t.CreateLogbook();
        const QDate d(2020, 1, 1);
        t.AppendRecord(exampleValues());
        t.AppendRecord(qso("F0ABC", d, QTime(0, 0)));
        t.AppendRecord(qso(QStringLiteral("ÉÈ€ŒØ"), d.addDays(1), QTime(23, 59)));
        QVariantList odd = qso("K1ABC", QDate(), QTime(), "", "");
        // At 300 characters this passes the 255-byte short form, like the "256 bytes" row of
        // valueEncodings.
        odd[15] = QString(300, u'x');     // memo: kept whole, long text tag
        odd[23] = QVariant();             // no ADIF code
        t.AppendRecord(odd);
        QVariantList big = qso("DL1ABC", d, QTime(12, 0));
        // Field 0 gets 40000, which needs the four-byte integer form according to
        // integerEncodings.
        big[0] = 40000;
        t.AppendRecord(big);
        t.First();
        t.Edit();
        t.FieldByName(u"Qsl_Rec").SetAsBoolean(true);
        t.Post();                          // status 1 from now on

        QTemporaryDir dir;
        const QString a = dir.filePath("a.tfb"), b = dir.filePath("b.tfb");
        t.SaveToFile(a);
        TraficTable u;
        u.LoadFromFile(a);
        QCOMPARE(u.RecordCount(), 5);
        u.SaveToFile(b);
        QFile fa(a), fb(b);
        QVERIFY(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
        QCOMPARE(fb.readAll(), fa.readAll());

        TableData data;
        // The one-argument writeTfb is read back here to confirm that values and row status
        // survived a file round trip. Row 0 keeps the modified status set by the edit above.
        readTfb(writeTfb(u.Data()), data);
        QCOMPARE(data.status(0), std::uint8_t(rsModified));
        QCOMPARE(data.asString(2, QsoField::Indicatif), QStringLiteral("ÉÈ€ŒØ"));
        QCOMPARE(data.asString(3, QsoField::Manager).size(), 300);
        // A record stored with no date must read back as null, not as some default date. The same
        // holds for its ADIF code.
        QVERIFY(data.isNull(3, QsoField::Date));
        QVERIFY(data.isNull(3, QsoField::AdifCode));
        // Midnight is a real value and must come back as "00:00", not as null.
        QCOMPARE(data.asString(1, QsoField::Heure), QStringLiteral("00:00"));
    }

    // Every 80-bit time a file holds comes back in the same bytes, also those
    // a double cannot hold, after rows around them go.
    void floatValuesKeepEveryBit_data()
    {
        QTest::addColumn<QByteArray>("bits"); // 10 bytes, little-endian
        QTest::newRow("time of the example") << hex("0090E3388EE33896FE3F");
        QTest::newRow("full mantissa") << hex("8D93E3388EE33896FE3F");
        QTest::newRow("infinity") << hex("0000000000000080FF7F");
        QTest::newRow("huge") << hex("00000000000000C0FF4F");
        QTest::newRow("tiny") << hex("0000000000000080FF2F");
        QTest::newRow("minus zero") << hex("00000000000000000080");
        QTest::newRow("signalling NaN") << hex("01000000000000A0FF7F");
        QTest::newRow("unnormal") << hex("00000000000000400040");
        QTest::newRow("mark of kept values") << hex("00A87FF006F60BEDFF7F"); // the double NaN widened
    }
    void floatValuesKeepEveryBit()
    {
        QFETCH(QByteArray, bits);
        QCOMPARE(bits.size(), 10);
        long double v = 0;
        std::memcpy(&v, bits.constData(), 10);
        TableData d;
        d.setFields(logbookFieldDefs());
        // Rows where r % 3 is 0 hold 0.25 and the others hold the tested bits. NmrQso numbers each
        // row r + 1, so its later position can be checked.
        for (int r = 0; r < 200; ++r) {
            d.appendRow();
            d.setInt(r, QsoField::NmrQso, r + 1);
            d.setFloat(r, QsoField::Heure, r % 3 ? v : 0.25L);
        }
        // Removing row 0 and then row 64 shifts the rows below each gap. The reads below therefore
        // test values that have moved. For example, index 197 ends up holding the row numbered
        // 200.
        d.removeRow(0);
        d.removeRow(64);
        d.setFloat(1, QsoField::Heure, 0.5L);
        d.setNull(2, QsoField::Heure);
        const QByteArray file = writeTfb(d);
        TableData back;
        readTfb(file, back);
        // Reading and writing again must give the same bytes, so no row's value changes anywhere
        // in the table.
        QCOMPARE(writeTfb(back).toHex(), file.toHex());
        QByteArray out;
        // tfbWriteFloat writes a tag byte and then the 10 value bytes; mid(1) drops the tag for
        // the bitwise comparison.
        tfbWriteFloat(out, back.floatValue(3, QsoField::Heure));
        QCOMPARE(out.mid(1).toHex(), bits.toHex()); // row 3 was row 4
        QCOMPARE(double(back.floatValue(1, QsoField::Heure)), 0.5);
        QVERIFY(back.isNull(2, QsoField::Heure));
        QCOMPARE(back.asInteger(197, QsoField::NmrQso), 200);
    }

    void readsOlderVersions_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<bool>("indexes");
        // 100: no version number at all (file starts the field list at once).
        QTest::newRow("100") << 100 << hex("0201") + str("ab") + hex("09" "0202") + str("cd") + hex("08") << false;
        // The record bytes change form between 229 and 230, and again between 248 and 249. These
        // rows sit on each side of both changes, and 250 pairs the records of 249 with the newer
        // definition layout.
        QTest::newRow("200") << 200 << hex("0201") + str("ab") + hex("09" "0202") + str("cd") + hex("08") << true;
        QTest::newRow("229") << 229 << hex("0201") + str("ab") + hex("09" "0202") + str("cd") + hex("08") << true;
        QTest::newRow("230") << 230 << hex("01" "0200" "0201") + str("ab") + hex("09" "00" "01" "0201" "0202") + str("cd") + hex("08" "00") << true;
        QTest::newRow("248") << 248 << hex("01" "0200" "0201") + str("ab") + hex("09" "00" "01" "0201" "0202") + str("cd") + hex("08" "00") << true;
        QTest::newRow("249") << 249 << hex("01" "0200" "080201" "08") + str("ab") + hex("0809" "00" "01" "0201" "080202" "08") + str("cd") + hex("0808" "00") << true;
        QTest::newRow("250") << 250 << hex("01" "0200" "080201" "08") + str("ab") + hex("0809" "00" "01" "0201" "080202" "08") + str("cd") + hex("0808" "00") << true;
    }
    void readsOlderVersions()
    {
        QFETCH(int, version);
        QFETCH(QByteArray, records);
        QFETCH(bool, indexes);
        QByteArray file = oldFile(version, records, indexes);
        // Version 100 files have no version field, so the tag and the two version bytes that
        // oldFile writes after "TPF0" are cut out.
        if (version == 100)
            file.remove(4, 3);
        TableData d;
        TfbLoadInfo info = readTfb(file, d);
        // The reader must report the version it recognised, including 100 for a file that states
        // none.
        QCOMPARE(info.version, version);
        QCOMPARE(d.fieldCount(), 3);
        QCOMPARE(d.rowCount(), 2);
        QCOMPARE(d.asInteger(0, 0), 1);
        QCOMPARE(d.asString(0, 1), QStringLiteral("ab"));
        QCOMPARE(d.asBoolean(0, 2), true);
        QCOMPARE(d.asInteger(1, 0), 2);
        QCOMPARE(d.asString(1, 1), QStringLiteral("cd"));
        QCOMPARE(d.asBoolean(1, 2), false);
        QCOMPARE(d.indexes.size(), indexes ? 1 : 0);
        // Files from 230 on carry a status for each record; the second hand-made record's status
        // is 1.
        if (version >= 230)
            QCOMPARE(int(d.status(1)), 1);
    }

    // Logbooks of each version, assembled byte by byte outside the program
    // (fuzz/corpus/make_tfb_seeds.py).
    void handMadeLogbooks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("counter");
        // The counter column is the auto-increment value after loading, and an empty logbook gives
        // -1.
        QTest::newRow("251") << "two.tfb" << 251 << 2 << 40000;
        // Second record deleted (status 3): hidden, its number still counts.
        QTest::newRow("240") << "v240.tfb" << 240 << 1 << 40000;
        QTest::newRow("210") << "v210.tfb" << 210 << 2 << 40000;
        QTest::newRow("100") << "v100.tfb" << 100 << 1 << 40000;
        QTest::newRow("empty") << "empty.tfb" << 251 << 0 << -1;
    }
    void handMadeLogbooks()
    {
        QFETCH(QString, file);
        QFETCH(int, version);
        QFETCH(int, records);
        QFETCH(int, counter);
        const QString path = QStringLiteral(TRAFI_FIXTURES_DIR "/") + file;
        TableData d;
        QCOMPARE(loadTfbFile(path, d).version, version);
        QVERIFY(isLogbookLayout(d));
        TraficTable t;
        t.LoadFromFile(path);
        QCOMPARE(t.RecordCount(), records);
        QCOMPARE(t.AutoIncValue(), counter);
        if (records == 0)
            return;
        // Sorting on NmrQso makes First() land on the lowest number, whatever order the rows have
        // in the file.
        t.SortOn(u"NmrQso");
        t.First();
        // The version-100 fixture holds a different record, so only its own values are checked.
        if (version == 100) {
            QCOMPARE(t.Fields(QsoField::Indicatif).AsString(), QStringLiteral("DL1ABC"));
            QCOMPARE(t.Fields(QsoField::Manager).AsString(), QString(300, u'x'));
            QCOMPARE(t.Fields(QsoField::Heure).AsString(), QStringLiteral("12:00"));
            return;
        }
        QCOMPARE(t.Fields(QsoField::Indicatif).AsString(), QStringLiteral("FØABC"));
        QCOMPARE(t.Fields(QsoField::Date).AsString(), QStringLiteral("15/03/2014"));
        QCOMPARE(t.Fields(QsoField::Heure).AsString(), QStringLiteral("14:05"));
        QCOMPARE(t.Fields(QsoField::AdifCode).AsInteger(), 227);
        // Iota reads as null only in fixtures from version 249 on; the earlier layouts give a
        // non-null value.
        QCOMPARE(t.Fields(QsoField::Iota).IsNull(), version >= 249);
        QVERIFY(t.Fields(QsoField::Qsl_Env).AsBoolean());
        if (version == 251) {
            // What an outside writer made by the rules saves back unchanged.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(writeTfb(t.Data(), t.SaveOrder()), f.readAll());
        }
    }

    void readerAcceptsEveryTextAndNumberTag()
    {
        // One record of version 251: A = 3 as a double? No: integers only for A;
        // B empty in each of its four spellings; a float field is not here.
        const QByteArray empties[] = {hex("0600"), hex("0C00000000"), hex("1200000000"), hex("1400000000")};
        for (const QByteArray &e : empties) {
            // This is the 251 record layout used in readsOlderVersions, with field B's bytes
            // swapped for each spelling in turn.
            QByteArray rec = hex("01" "0200" "080201" "08") + e + hex("0808" "00");
            TableData d;
            readTfb(oldFile(251, rec, true), d);
            QVERIFY(!d.isNull(0, 1));
            QCOMPARE(d.asString(0, 1), QString());
        }
        // Floating-point values from a double or an integer tag.
        TraficTable t;
        t.CreateLogbook();
        t.AppendRecord(exampleValues());
        QByteArray file = writeTfb(t.Data(), t.SaveOrder());
        // These are the date bytes as exampleRecord writes them, replaced below by the other two
        // forms.
        const QByteArray date = hex("0805000000000000F1A20E40");
        QByteArray asDouble = hex("0815") + QByteArray::fromHex("00000000205EE440"); // 41713.0
        // 41713 is 0xA2F1, stored little-endian. Both the double and the integer form must read as
        // the same date, 15/03/2014.
        QByteArray asInt = hex("0804" "F1A20000");
        for (const QByteArray &alt : {asDouble, asInt}) {
            QByteArray f = file;
            f.replace(date, alt);
            TableData d;
            readTfb(f, d);
            QCOMPARE(d.asString(0, QsoField::Date), QStringLiteral("15/03/2014"));
        }
    }

    void corruptInputs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        // This is a valid 251 file with one record, the base that each faulty row edits.
        const QByteArray good = oldFile(251, hex("01" "0200" "080201" "08") + str("ab") + hex("0809" "00"), true);
        // "Stream read error" marks input that ends too early, while "Invalid property value"
        // marks an unexpected byte where a value or tag should be.
        QTest::newRow("empty") << QByteArray() << "Stream read error";
        QTest::newRow("short signature") << QByteArray("TP") << "Stream read error";
        QTest::newRow("wrong signature") << QByteArray("TPF1") + good.mid(4) << "Invalid stream format";
        QTest::newRow("foreign") << QByteArray("<?xml version") << "Invalid stream format";
        QTest::newRow("signature only") << QByteArray("TPF0") << "Stream read error";
        QTest::newRow("truncated") << good.left(good.size() - 3) << "Stream read error";
        QByteArray longLen = good;
        // The length now claims 255 bytes where only a few remain.
        longLen.replace(str("ab"), hex("06FF") + "ab");
        QTest::newRow("length past end") << longLen << "Stream read error";
        QByteArray hugeLen = good;
        // Lengths this large must fail as running out of input; the check must not first try to
        // reserve that much memory.
        hugeLen.replace(str("ab"), hex("14FFFFFFFF") + "ab");
        QTest::newRow("huge length") << hugeLen << "Stream read error";
        QByteArray hugeWide = good;
        hugeWide.replace(str("ab"), hex("12FFFFFF7F") + "ab");
        QTest::newRow("huge wide count") << hugeWide << "Stream read error";
        QByteArray wrongTag = good;
        wrongTag.replace(str("ab"), hex("0702") + "ab");
        QTest::newRow("wrong value tag") << wrongTag << "Invalid property value";
        QByteArray boolAsInt = good;
        boolAsInt.replace(hex("0809" "00"), hex("080201" "00"));
        QTest::newRow("integer for boolean") << boolAsInt << "Invalid property value";
        QByteArray noEnd = good;
        // The last two bytes are the record's end and the list's end. Replacing them with 05
        // leaves no closing byte where one is expected.
        noEnd.chop(2);
        noEnd += hex("05");
        QTest::newRow("no record end") << noEnd << "Invalid property value";
        QByteArray unknown = good;
        unknown.replace(str("Boolean"), str("Bogus"));
        QTest::newRow("unknown type") << unknown << "Unknown field type (Bogus)";
        // This file has a signature, a version and lists, but no field definition at all.
        QByteArray noFields("TPF0");
        noFields += hex("03FB00" "0100" "0100" "010200" "00" "0100");
        QTest::newRow("no fields") << noFields << "Couldnt determine field count for load.";
        QByteArray hugeCount = good;
        // The same huge type count gives "Invalid property value" while bytes still follow it, and
        // "Stream read error" when the file ends right after it.
        hugeCount.replace(hex("01" "0203" "0203" "0201" "0205" "00"), hex("01" "04FFFFFF7F" "0203"));
        QTest::newRow("huge type count") << hugeCount << "Invalid property value";
        QByteArray hugeCountAtEnd = good.left(good.indexOf(hex("01" "0203" "0203"))) + hex("01" "04FFFFFF7F" "0203");
        QTest::newRow("huge type count at end") << hugeCountAtEnd << "Stream read error";
        // Records of an old version with no field types take no bytes: the
        // list would grow without end.
        const QByteArray noTypes = hex("01" "0200" "00");
        // Each old version gets a record list whose type list is emptied, so the reader has to
        // stop rather than loop.
        for (int version : {100, 210, 229}) {
            QByteArray endless = oldFile(version, hex("05"), version >= 200);
            endless.replace(hex("01" "0203" "0203" "0201" "0205" "00"), noTypes);
            // This is the same cut of version bytes as in readsOlderVersions.
            if (version == 100)
                endless.remove(4, 3);
            QTest::addRow("records without bytes, version %d", version) << endless << "Invalid property value";
        }
    }
    void corruptInputs()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        TableData d;
        // Any TableError message is compared exactly. An exception of another type escapes the
        // catch and fails the test as well.
        try {
            readTfb(bytes, d);
            QFAIL("no error");
        } catch (const TableError &e) {
            QCOMPARE(e.message(), error);
        }
    }


    // Release 9.7 files, assembled outside the program, and one of a later
    // release with fields of its own after them (one of a type name nobody
    // knows here): every value read, and the file saved back unchanged.
    void ninetySevenLogbooks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("fields");
        QTest::newRow("9.7") << "v97.tfb" << int(QsoField::Count97);
        QTest::newRow("later release") << "v97_later.tfb" << int(QsoField::Count97) + 2;
    }
    void ninetySevenLogbooks()
    {
        QFETCH(QString, file);
        QFETCH(int, fields);
        const QString path = QStringLiteral(TRAFI_FIXTURES_DIR "/") + file;
        TraficTable t;
        t.LoadFromFile(path);
        QVERIFY(isLogbookLayout(t.Data()));
        QVERIFY(hasExtendedFields(t.Data()));
        // The later release's file has two fields past the 9.7 set.
        QCOMPARE(t.FieldCount(), fields);
        QCOMPARE(t.RecordCount(), 2);
        t.SortOn(u"NmrQso");
        t.First();
        const RecordRef r = t.Current();
        QCOMPARE(r.AsString(QsoField::Indicatif), QStringLiteral("FØABC"));
        // The frequency stored on the record must come back as exactly 14074123 Hz.
        QCOMPARE(frequencyHz(t.Data(), r.row()), std::optional<qint64>(14074123));
        QCOMPARE(r.AsString(QsoField::SousMode), QStringLiteral("FT4"));
        QCOMPARE(r.AsString(QsoField::IndicStation), QStringLiteral("FØXYZ"));
        QCOMPARE(r.AsString(QsoField::MonLocator), QStringLiteral("JN03AB12"));
        QCOMPARE(r.AsString(QsoField::LotwRec), QStringLiteral("Y"));
        QCOMPARE(r.AsString(QsoField::LotwDateRec), QStringLiteral("25/03/2023"));
        QVERIFY(r.IsNull(QsoField::eQslDateRec));
        // adifExtraValue takes one named entry out of the AdifExtra text.
        QCOMPARE(adifExtraValue(r.AsString(QsoField::AdifExtra), u"app_lotw_mode"), QStringLiteral("FT4"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Comparing hex strings makes a failing diff show the differing bytes.
        QCOMPARE(writeTfb(t.Data(), t.SaveOrder()).toHex(), f.readAll().toHex());
        // A copy keeps the later release's values too (packing, Tmp_ files);
        // packing only clears the rows' change marks (the 9.7 fixture has one).
        TableData expected = t.Data();
        // The expected bytes are the same data with every row marked unchanged, since packing
        // clears only the change marks.
        for (int row = 0; row < expected.rowCount(); ++row)
            expected.setStatus(row, rsUnchanged);
        const QByteArray want = writeTfb(expected, t.SaveOrder());
        t.Pack();
        QCOMPARE(writeTfb(t.Data(), t.SaveOrder()).toHex(), want.toHex());
    }

    // A type name nobody knows is refused where a field of 9.6a or 9.7
    // stands; only a later release's own fields may have one.
    void unknownTypeNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("type");
        // Each row renames one type name in a fixture and expects the reader to refuse the file,
        // even where the original name is known.
        QTest::newRow("9.6a memo") << "two.tfb" << QByteArray("Memo");
        QTest::newRow("9.7 extra memo") << "v97.tfb" << QByteArray("WideMemo");
        QTest::newRow("later release, AdifCode") << "v97_later.tfb" << QByteArray("Integer");
    }
    void unknownTypeNames()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, type);
        QFile f(QStringLiteral(TRAFI_FIXTURES_DIR "/") + file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        // The first three characters become "Geo", so "Memo" turns into "Geoo", "WideMemo" into
        // "GeoeMemo" and "Integer" into "Geoeger". This name must appear in the error message.
        const QByteArray from = str(type), to = str(QByteArray("Geo").append(type.mid(3)));
        // Only the first occurrence is replaced; at > 0 also confirms the name was found past the
        // signature.
        const qsizetype at = bytes.indexOf(from);
        QVERIFY(at > 0);
        bytes.replace(at, from.size(), to);
        TableData d;
        try {
            readTfb(bytes, d);
            QFAIL("loaded");
        } catch (const TableError &e) {
            QCOMPARE(e.message(), QStringLiteral("Unknown field type (Geo") + QString::fromLatin1(type.mid(3)) + u')');
        }
    }

    // Conversion of a 9.6a logbook: the 19 fields after the 24, null in
    // every record; every earlier value, status and number stays.
    void upgradeKeepsEveryValue()
    {
        const QString path = QStringLiteral(TRAFI_FIXTURES_DIR "/two.tfb");
        TraficTable old, t;
        old.LoadFromFile(path);
        t.LoadFromFile(path);
        // An index and a current row are set before the fields are added, so the checks below can
        // confirm that AppendFieldDefs keeps both.
        t.SetIndexName(kByIndicatif);
        t.Last();
        const int current = t.CurrentRow();
        QVERIFY(!hasExtendedFields(t.Data()));
        t.AppendFieldDefs(extendedFieldDefs());
        QVERIFY(hasExtendedFields(t.Data()));
        QCOMPARE(t.CurrentRow(), current);
        QCOMPARE(t.IndexName(), QString::fromUtf16(kByIndicatif));
        QTemporaryDir dir;
        t.SaveToFile(dir.filePath("up.tfb"));
        TraficTable u;
        u.LoadFromFile(dir.filePath("up.tfb"));
        QVERIFY(isLogbookLayout(u.Data()) && hasExtendedFields(u.Data()));
        // The AdifCode field keeps its name after the upgrade.
        QCOMPARE(u.Data().fields[QsoField::AdifCode].name, old.Data().fields[QsoField::AdifCode].name);
        QCOMPARE(u.RecordCount(), old.RecordCount());
        for (int row = 0; row < old.Data().rowCount(); ++row) {
            // Rows are matched by NmrQso through kByNumero rather than by position.
            const int urow = u.LookupFirst(kByNumero, {old.Data().asInteger(row, QsoField::NmrQso)});
            QVERIFY(urow >= 0);
            QCOMPARE(u.Data().status(urow), old.Data().status(row));
            // Every field up to Count must keep both its null flag and its value; every field from
            // Count to Count97 must be null.
            for (int f = 0; f < QsoField::Count; ++f) {
                QCOMPARE(u.Data().isNull(urow, f), old.Data().isNull(row, f));
                QCOMPARE(u.Data().value(urow, f), old.Data().value(row, f));
            }
            for (int f = QsoField::Count; f < QsoField::Count97; ++f)
                QVERIFY(u.Data().isNull(urow, f));
        }
        // New values go in and come back.
        u.Edit();
        // The frequency is stored in MHz and must come back as exactly 7035500 Hz.
        u.Fields(QsoField::Frequence).SetAsFloat(mhzOfHz(7035500));
        // In "<SRX:3>001", the 3 is the value's length, so adifExtraValue returns "001".
        u.Fields(QsoField::AdifExtra).SetAsString(u"<SRX:3>001");
        u.Post();
        u.SaveToFile(dir.filePath("up2.tfb"));
        TableData d;
        loadTfbFile(dir.filePath("up2.tfb"), d);
        QCOMPARE(frequencyHz(d, u.CurrentRow()), std::optional<qint64>(7035500));
        QCOMPARE(adifExtraValue(d.asString(u.CurrentRow(), QsoField::AdifExtra), u"SRX"), QStringLiteral("001"));
    }

    // The memo takes any text; other text fields keep the code page.
    void memoKeepsAnyText()
    {
        TraficTable t;
        t.CreateLogbook();
        QVariantList v = exampleValues();
        // Cyrillic letters, the dash and the check mark are not all in the code page, so this memo
        // can only be stored as Unicode text.
        const QString memo = QStringLiteral("Иван, Москва – 73 ✓");
        v[QsoField::Manager] = memo;
        t.AppendRecord(v);
        v[QsoField::NmrQso] = 6;
        // Every character here is in the code page, so this memo must be written as tfbWriteText
        // writes it.
        v[QsoField::Manager] = QStringLiteral("Jérôme, Besançon");
        t.AppendRecord(v);
        const QByteArray file = writeTfb(t.Data(), t.SaveOrder());
        // UTF-8 for the first (shorter than UTF-16), and the old tag rules for the second.
        QVERIFY(file.contains(hex("14") + QByteArray(1, char(memo.toUtf8().size())) + hex("000000")
                              + memo.toUtf8()));
        // The expected bytes come from tfbWriteText on the same text in code-page form.
        QByteArray cp;
        tfbWriteText(cp, "J\xE9r\xF4me, Besan\xE7on");
        QVERIFY(file.contains(cp));
        TableData d;
        readTfb(file, d);
        QCOMPARE(d.asString(0, QsoField::Manager), memo);
        QCOMPARE(d.asString(1, QsoField::Manager), QStringLiteral("Jérôme, Besançon"));
        // Reading the file and writing it again must reproduce it exactly.
        QCOMPARE(writeTfb(d), file);
    }

    void everyPrefixOfAFileFails()
    {
        TraficTable t;
        t.CreateLogbook();
        t.AppendRecord(exampleValues());
        const QByteArray file = writeTfb(t.Data(), t.SaveOrder());
        // Every strict prefix, from empty to one byte short, must throw TableError; none may load
        // partly or crash.
        for (qsizetype n = 0; n < file.size(); ++n) {
            TableData d;
            QVERIFY_THROWS_EXCEPTION(TableError, readTfb(QByteArrayView(file).first(n), d));
        }
    }

    void failedLoadClosesTheTableAndFailedSaveKeepsTheFile()
    {
        QTemporaryDir dir;
        const QString bad = dir.filePath("bad.tfb");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // This file holds the signature, the tag and only one of the two version bytes.
        f.write("TPF0\x03\xFB");
        f.close();
        TraficTable t;
        t.CreateLogbook();
        t.AppendRecord(exampleValues());
        // A failed load must leave the table inactive, even though it held a record before.
        QVERIFY_THROWS_EXCEPTION(TableError, t.LoadFromFile(bad));
        QVERIFY(!t.Active());
        // A file that does not exist must also throw TableError.
        QVERIFY_THROWS_EXCEPTION(TableError, t.LoadFromFile(dir.filePath("missing.tfb")));

        // Saving into a folder that does not exist fails and writes nothing.
        TraficTable u;
        u.CreateLogbook();
        const QString target = dir.filePath("nofolder/x.tfb");
        QVERIFY_THROWS_EXCEPTION(TableError, u.SaveToFile(target));
        QVERIFY(!QFile::exists(target));
        // Over a file: replaced whole; over a folder: refused, folder intact.
        const QString folder = dir.filePath("folder.tfb");
        // The folder is named like a logbook file so that saving targets it directly.
        QVERIFY(QDir().mkdir(folder));
        QVERIFY_THROWS_EXCEPTION(TableError, u.SaveToFile(folder));
        QVERIFY(QFileInfo(folder).isDir());
    }

    // Random changes to a table large enough that its columns are big blocks
    // (hugepages.h), checked value by value against a plain model: rows
    // appended one by one and in batches, values set, cleared and rewritten
    // (texts longer and shorter, until the texts are compacted), rows removed,
    // dropped from the end and appended from another table; then written and
    // read again.
    void tableKeepsEveryValueThroughRowChanges()
    {
        // A model row is one optional value per field, where nullopt stands for null, plus the
        // status byte.
        struct Row {
            std::optional<qint64> n;
            std::optional<QByteArray> s;
            std::optional<long double> x;
            std::optional<bool> b;
            std::optional<QByteArray> memo;
            std::uint8_t status = rsUnchanged;
        };
        auto field = [](const char *name, int type, int size) {
            FieldDef d;
            d.name = QString::fromLatin1(name);
            d.typeCode = type;
            d.typeName = fieldTypeName(type);
            d.size = size;
            return d;
        };
        // There are five columns, one of each type: integer, 12-byte string, float, boolean and
        // 75-byte memo.
        const QList<FieldDef> defs{field("N", ftInteger, 0), field("S", ftString, 12), field("X", ftFloat, 0),
                                   field("B", ftBoolean, 0), field("M", ftMemo, 75)};
        // The fixed seed 7 gives the same sequence of changes on every run, so a failure can be
        // reproduced.
        std::mt19937 rng(7);
        auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
        // A random text is 0 to maxLen upper-case letters.
        auto text = [&](int maxLen) {
            QByteArray t(pick(maxLen + 1), Qt::Uninitialized);
            for (char &c : t)
                c = char('A' + pick(26));
            return t;
        };
        // Each call changes one value in the table and the model alike, and about one call in five
        // makes it null.
        auto set = [&](TableData &d, std::vector<Row> &m, int r, int f) {
            Row &row = m[size_t(r)];
            const bool null = pick(5) == 0;
            switch (f) {
            case 0:
                // rng() gives 0 to 2^32 - 1, so subtracting 2^31 spreads integers over -2147483648
                // to 2147483647.
                row.n = null ? std::nullopt : std::optional<qint64>(qint64(rng()) - (1ll << 31));
                row.n ? d.setInt(r, 0, *row.n) : d.setNull(r, 0);
                break;
            case 1:
                row.s = null ? std::nullopt : std::optional<QByteArray>(text(12));
                row.s ? d.setTextBytes(r, 1, *row.s) : d.setNull(r, 1);
                break;
            case 2:
                row.x = null ? std::nullopt : std::optional<long double>((long double)rng() / 7.0L);
                row.x ? d.setFloat(r, 2, *row.x) : d.setNull(r, 2);
                break;
            case 3:
                row.b = null ? std::nullopt : std::optional<bool>(pick(2) == 1);
                row.b ? d.setBool(r, 3, *row.b) : d.setNull(r, 3);
                break;
            default:
                row.memo = null ? std::nullopt : std::optional<QByteArray>(text(60));
                row.memo ? d.setTextBytes(r, 4, *row.memo) : d.setNull(r, 4);
                break;
            }
        };
        auto fill = [&](TableData &d, std::vector<Row> &m, int r) {
            for (int f = 0; f < 5; ++f)
                set(d, m, r, f);
            // The status is 0, 1 or 2 at random, kept in the model alongside the values.
            m[size_t(r)].status = std::uint8_t(pick(3));
            d.setStatus(r, m[size_t(r)].status);
        };
        // This returns an empty string when table and model agree, and otherwise names the first
        // difference, which QCOMPARE then prints.
        auto same = [](const TableData &d, const std::vector<Row> &m) {
            if (d.rowCount() != int(m.size()))
                return QStringLiteral("%1 rows, %2 expected").arg(d.rowCount()).arg(m.size());
            for (int r = 0; r < d.rowCount(); ++r) {
                const Row &w = m[size_t(r)];
                const bool ok = d.status(r) == w.status
                    && d.isNull(r, 0) == !w.n && (!w.n || d.intValue(r, 0) == *w.n)
                    && d.isNull(r, 1) == !w.s && (!w.s || d.textBytes(r, 1) == *w.s)
                    && d.isNull(r, 2) == !w.x && (!w.x || d.floatValue(r, 2) == *w.x)
                    && d.isNull(r, 3) == !w.b && (!w.b || d.boolValue(r, 3) == *w.b)
                    && d.isNull(r, 4) == !w.memo && (!w.memo || d.textBytes(r, 4) == *w.memo);
                if (!ok)
                    return QStringLiteral("row %1 differs").arg(r);
            }
            return QString();
        };

        TableData d;
        d.setFields(defs);
        std::vector<Row> m;
        for (int i = 0; i < 40000; ++i) {
            m.emplace_back();
            fill(d, m, d.appendRow());
        }
        // The 30000 rows appended in one batch must be all null and unchanged, which is what the
        // model's default Rows hold.
        d.appendNullRows(30000);
        m.resize(70000);
        // Only every third batch row gets values; the rest stay null.
        for (int r = 40000; r < 70000; r += 3)
            fill(d, m, r);
        QCOMPARE(same(d, m), QString());
        // 200000 random rewrites replace texts with longer and shorter ones in random order.
        for (int i = 0; i < 200000; ++i)
            set(d, m, pick(int(m.size())), pick(5));
        for (int i = 0; i < 20; ++i) {
            const int r = pick(int(m.size()));
            d.removeRow(r);
            m.erase(m.begin() + r);
        }
        // The last 1000 rows are dropped at once, after 20 single removals at random positions.
        d.truncateRows(int(m.size()) - 1000);
        m.resize(m.size() - 1000);
        TableData more;
        more.setFields(defs);
        std::vector<Row> moreRows;
        for (int i = 0; i < 5000; ++i) {
            moreRows.emplace_back();
            fill(more, moreRows, more.appendRow());
        }
        more.setNull(17, 1); // garbage in its texts: copied value by value
        moreRows[17].s.reset();
        // The second table's 5000 rows go on the end, so the table should end with 70000 - 20 -
        // 1000 + 5000 = 73980 rows.
        d.appendRows(more);
        m.insert(m.end(), moreRows.begin(), moreRows.end());
        QCOMPARE(same(d, m), QString());

        TableData again;
        // An explicit list in the current order is passed, so the file keeps the rows in the
        // model's order for the final comparison.
        std::vector<int> rows(m.size());
        for (size_t r = 0; r < rows.size(); ++r)
            rows[r] = int(r);
        readTfb(writeTfb(d, rows), again);
        QCOMPARE(same(again, m), QString());
    }
};

QTEST_GUILESS_MAIN(TestTfbFile)
#include "test_tfbfile.moc"
