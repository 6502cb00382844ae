/*
 * Exercises the logbook table through Qt Test. The cases cover automatic QSO numbering and how it
 * survives a saved file, the rules each field applies to incoming values, refusal of duplicate
 * index keys, named indexes against ad hoc sorts (bands ordered by frequency), filtering and
 * cursor navigation. They also cover the item model that mirrors the table. Two randomized cases
 * check after every step that each order stays whole and sorted, and that a bulk append ends
 * exactly where one append per record would. The data-module cases cover the modified flag with
 * its save-time stamps, refusal of a file with the wrong field layout, and the layout conversion
 * done only on request. Most cases build a fresh table with CreateLogbook and fill it mostly
 * through the qso helper.
 */
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "logbook/tfbfile.h"
#include "logbook/traficsource.h"
#include "support/daynumbers.h"
#include "support/win1252.h"
#include "testutil.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <random>

using namespace trafi;
using namespace trafi::test;

namespace {
// Walks the current order from First and collects each visible record's callsign. On an empty
// table First already gives Eof, so the list comes back empty. The break on the record where RecNo
// equals RecordCount ends the walk on the last record without relying on one more Next to raise
// Eof.
QStringList calls(TraficTable &t)
{
    QStringList out;
    for (t.First(); !t.Eof(); t.Next()) {
        out << t.Fields(QsoField::Indicatif).AsString();
        if (t.RecNo() == t.RecordCount())
            break;
    }
    return out;
}
// Base date for the generated records; tests shift it with addDays to get distinct dates.
const QDate kDay(2024, 5, 1);
} // namespace

// Each private slot is an independent test case run by QTEST_GUILESS_MAIN. Each case builds its
// own tables, so no table state passes from one case to the next.
class TestLogbookTable : public QObject {
    Q_OBJECT
private slots:
    // Numbers start at 0 and come from a counter that only grows: deleting the highest number does
    // not free it within the session. After a save and reload, the counter is rebuilt from the
    // highest number in the file.
    void numbering()
    {
        QTemporaryDir dir;
        TraficTable t;
        t.CreateLogbook();
        // A new logbook starts on the number index.
        QCOMPARE(t.IndexName(), QStringLiteral("byNumero"));
        t.AppendRecord(qso("F1AAA", kDay, QTime(10, 0)));
        t.AppendRecord(qso("F1BBB", kDay, QTime(10, 1)));
        t.AppendRecord(qso("F1CCC", kDay, QTime(10, 2)));
        // AppendRecord leaves the cursor on the new record, so after three appends it reads number
        // 2.
        QCOMPARE(t.Fields(QsoField::NmrQso).AsInteger(), 2);
        t.Last();
        t.Delete();                                     // deletes number 2
        t.AppendRecord(qso("F1DDD", kDay, QTime(10, 3)));
        QCOMPARE(t.Fields(QsoField::NmrQso).AsInteger(), 3); // not reused
        t.First();
        QCOMPARE(t.Fields(QsoField::NmrQso).AsInteger(), 0);

        const QString path = dir.filePath("n.tfb");
        // The table now holds 0, 1 and 3; in number order Last is 3, so deleting it leaves 0 and
        // 1.
        t.Last();
        t.Delete();                                     // highest now 1
        t.SaveToFile(path);
        TraficTable u;
        u.LoadFromFile(path);
        // The reloaded counter is the highest stored number, 1, not the 3 reached before saving.
        QCOMPARE(u.AutoIncValue(), 1);
        u.AppendRecord(qso("F1EEE", kDay, QTime(10, 4)));
        QCOMPARE(u.Fields(QsoField::NmrQso).AsInteger(), 2);

        // Renumbering above the counter raises it (no duplicate numbers later).
        u.SetFieldReadOnly(QsoField::NmrQso, false);
        // The number field is writable only for this edit; while it is read-only SetAsInteger
        // throws, as fieldRules shows.
        u.First();
        u.Edit();
        u.Fields(QsoField::NmrQso).SetAsInteger(10);
        u.Post();
        u.SetFieldReadOnly(QsoField::NmrQso, true);
        u.AppendRecord(qso("F1FFF", kDay, QTime(10, 5)));
        // Setting 10 on record 0 lifted the counter to 10, so the append gets 11 and not 3.
        QCOMPARE(u.Fields(QsoField::NmrQso).AsInteger(), 11);
    }

    // Checks how appended values are fitted to their fields: text is cut to the field width, an
    // empty date becomes null while emptied text fields stay non-null, times show as hh:mm and a
    // boolean shows as text.
    void fieldRules()
    {
        TraficTable t;
        t.CreateLogbook();
        // An eighteen-character callsign; the field keeps only the first twelve, F1ABCDEFGHIJ.
        QVariantList v = qso("F1ABCDEFGHIJKLMNOP", kDay, QTime(8, 30));
        v[15] = QString(200, u'm');
        v[13] = "TOOLONG";
        v[12] = "";
        v[2] = "";            // empty text for a date: null
        t.AppendRecord(v);
        QCOMPARE(t.FieldByName(u"indicatif").AsString(), QStringLiteral("F1ABCDEFGHIJ"));
        // Seven characters in a five-wide field: TOOLONG becomes TOOLO.
        QCOMPARE(t.Fields(QsoField::Difm).AsString(), QStringLiteral("TOOLO"));
        // A 200-character text comes back at full length, so this field does not cut at that size.
        QCOMPARE(t.Fields(QsoField::Manager).AsString().size(), 200);
        QVERIFY(!t.Fields(QsoField::Iota).IsNull());
        QVERIFY(t.Fields(QsoField::Was_Ddfm).IsNull() == false);
        QVERIFY(t.Fields(QsoField::Date).IsNull());
        // QTime(8, 30) reads back zero-padded as 08:30.
        QCOMPARE(t.Fields(QsoField::Heure).AsString(), QStringLiteral("08:30"));
        QCOMPARE(t.Fields(QsoField::Qsl_Rec).AsString(), QStringLiteral("False"));

        // Slashed zero is one code page byte: twelve characters fit.
        t.Append();
        // F and twelve Ø make thirteen characters. Each Ø is one byte in the single-byte code
        // page, so the limit counts twelve and the last Ø is dropped.
        t.Fields(QsoField::Indicatif).SetAsString(u"FØØØØØØØØØØØØ");
        // Date text is read day first, as dd/MM/yyyy.
        t.Fields(QsoField::Date).SetAsString(u"15/03/2014");
        t.Fields(QsoField::Heure).SetAsString(u"14:05");
        t.Post();
        QCOMPARE(t.Fields(QsoField::Indicatif).AsString(), QStringLiteral("FØØØØØØØØØØØ"));
        QCOMPARE(t.Fields(QsoField::Date).AsDate(), QDate(2014, 3, 15));
        // The same date also reads as the day number the table stores, compared here as a long
        // double.
        QCOMPARE(t.Fields(QsoField::Date).AsFloat(), 41713.0L);

        // Errors: browse state, read-only number, bad date text.
        QVERIFY_THROWS_EXCEPTION(TableError, t.Fields(QsoField::Mode).SetAsString(u"CW"));
        // The call just above ran in browse state after Post; field writes throw unless the table
        // is being edited or appended.
        t.Edit();
        // A read-only field refuses a write even in edit state.
        QVERIFY_THROWS_EXCEPTION(TableError, t.Fields(QsoField::NmrQso).SetAsInteger(9));
        // Day 32 does not parse, so the write is refused.
        QVERIFY_THROWS_EXCEPTION(TableError, t.Fields(QsoField::Date).SetAsString(u"32/01/2014"));
        t.Cancel();
        QVERIFY_THROWS_EXCEPTION(TableError, t.FieldByName(u"Nothing"));
        // After Cancel the row status is still rsUnchanged; only the posted edit below turns it
        // into rsModified.
        QCOMPARE(t.Data().status(t.CurrentRow()), std::uint8_t(rsUnchanged));
        t.Edit();
        t.Fields(QsoField::Mode).SetAsString(u"CW");
        t.Post();
        QCOMPARE(t.Data().status(t.CurrentRow()), std::uint8_t(rsModified));
    }

    // Number 7 is given twice. The final byNumero look-up finds two records with that number, so
    // the refused key is not the number alone: changing the callsign makes it a different key.
    void duplicateKeyIsRefused()
    {
        TraficTable t;
        t.CreateLogbook();
        QVariantList v = qso("F1AAA", kDay, QTime(10, 0));
        v[0] = 7;
        t.AppendRecord(v);
        // A refused append leaves the count at 1 and the table back in browse state.
        QVERIFY_THROWS_EXCEPTION(TableError, t.AppendRecord(v));
        QCOMPARE(t.RecordCount(), 1);
        QCOMPARE(t.state(), TraficTable::State::Browse);
        v[1] = "F1AAB";               // other callsign: another key
        t.AppendRecord(v);
        QCOMPARE(t.RecordCount(), 2);
        // An edit onto an existing key is refused and changes nothing.
        t.Edit();
        // Renaming F1AAB to F1AAA would give it the same key as the first record.
        t.Fields(QsoField::Indicatif).SetAsString(u"F1AAA");
        QVERIFY_THROWS_EXCEPTION(TableError, t.Post());
        // Cancel returns the record to its posted callsign, F1AAB.
        t.Cancel();
        QCOMPARE(t.Fields(QsoField::Indicatif).AsString(), QStringLiteral("F1AAB"));
        QCOMPARE(t.LookupRows(u"byNumero", {7}).size(), size_t(2));
    }

    // The duplicate probe looks around where the key would go, also at the
    // very start or end of an empty or short order.
    void duplicateKeyAtTheEndsOfShortOrders()
    {
        // Tables with zero, one and two records numbered 10 and 11. Probes that pass become
        // records too, so later probes also meet them.
        for (int existing = 0; existing <= 2; ++existing) {
            TraficTable t;
            t.CreateLogbook();
            QVariantList v = qso("F1AAA", kDay, QTime(10, 0));
            for (int i = 0; i < existing; ++i) {
                v[0] = 10 + i;
                t.AppendRecord(v);
            }
            for (int number : {1, 10, 11, 99}) {
                v[0] = number;
                // Only a number already present clashes: 10 and 11 with two records, 10 with one,
                // none with zero. Numbers 1 and 99 probe below and above every existing key.
                const bool clash = number >= 10 && number < 10 + existing;
                const int before = t.RecordCount();
                if (clash) {
                    QVERIFY_THROWS_EXCEPTION(TableError, t.AppendRecord(v));
                    // Called after the refusal whatever the state is; the count check then shows
                    // nothing was added.
                    t.Cancel();
                    QCOMPARE(t.RecordCount(), before);
                } else {
                    t.AppendRecord(v);
                    QCOMPARE(t.RecordCount(), before + 1);
                }
            }
        }
    }

    // A sort puts the bands in the order of the band plan, and reverses it
    // when asked; names that are not a wavelength come last, as text.
    void bandSortByFrequency()
    {
        // Bands are appended in plain text order, where 160m falls between 15m and 17m.
        TraficTable t;
        t.CreateLogbook();
        const QStringList typed{"10m", "12m", "15m", "160m", "17m", "20m", "2m", "70cm", "1.25m",
                                "6m", "QO-100", "2.5mm", "23cm", "80m", "1.25cm"};
        for (const QString &b : typed)
            t.AppendRecord(qso(QStringLiteral("F1") + b, kDay, QTime(10, 0), b, "CW"));
        // Ascending frequency: longer wavelengths first, then metres, centimetres and millimetres,
        // with QO-100, which is not a wavelength, last.
        const QStringList expected{"160m", "80m", "20m", "17m", "15m", "12m", "10m", "6m", "2m",
                                   "1.25m", "70cm", "23cm", "1.25cm", "2.5mm", "QO-100"};
        // Reads the bands in view order by position through RowAt, without moving the cursor.
        auto bands = [&t] {
            QStringList out;
            for (int pos = 0; pos < t.RecordCount(); ++pos)
                out << t.Record(t.RowAt(pos)).AsString(QsoField::Bande);
            return out;
        };
        // Without extra arguments the sort is ascending.
        t.SortOn(u"Bande;Mode");
        QCOMPARE(bands(), expected);
        QVERIFY(!t.SortDescending());
        // With both flags true the whole list is reversed, QO-100 included, and SortDescending
        // reports it.
        t.SortOn(u"Bande;Mode", true, true);
        QStringList reversed = expected;
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(bands(), reversed);
        QVERIFY(t.SortDescending());
        // A record added or changed takes its place in the order.
        t.AppendRecord(qso("F1NEW", kDay, QTime(11, 0), "40m", "CW"));
        QCOMPARE(bands().indexOf("40m"), bands().indexOf("80m") - 1);
        QCOMPARE(bands().indexOf("40m"), bands().indexOf("20m") + 1);
        // Indexes keep their stored order.
        t.SetIndexName(u"byIndicatif");
        QVERIFY(!t.SortDescending());
    }

    // Covers named indexes, ad hoc sorts and key look-ups on six records, two of them F5ABC on
    // different days and two differing only by 0 against Ø.
    void indexesAndSorts()
    {
        TraficTable t;
        t.CreateLogbook();
        t.AppendRecord(qso("f5xyz", kDay.addDays(2), QTime(9, 0), "40m", "CW"));
        t.AppendRecord(qso("DL1AB", kDay, QTime(12, 0), "20m", "SSB"));
        t.AppendRecord(qso("F5ABC", kDay, QTime(8, 0), "2m", "FM"));
        t.AppendRecord(qso("F5ABC", kDay.addDays(-1), QTime(7, 0), "20m", "CW"));
        t.AppendRecord(qso("F0ABC", kDay, QTime(6, 0), "20m", "CW"));
        t.AppendRecord(qso(QStringLiteral("FØABC"), kDay, QTime(6, 0), "20m", "CW"));

        // The number index shows the append order.
        QCOMPARE(calls(t), QStringList({"f5xyz", "DL1AB", "F5ABC", "F5ABC", "F0ABC", "FØABC"}));
        t.SetIndexName(u"byIndicatif");
        // The callsign index ignores case, so f5xyz sits among the F5 calls. It compares code-page
        // bytes, and Ø is a byte above the ASCII letters, so FØABC comes last.
        QCOMPARE(calls(t), QStringList({"DL1AB", "F0ABC", "F5ABC", "F5ABC", "f5xyz", "FØABC"}));
        t.SetIndexName(u"byDate");
        QCOMPARE(t.RecordCount(), 6);
        t.First();
        // In date order the first record is the one dated the day before kDay.
        QCOMPARE(t.Fields(QsoField::Indicatif).AsString(), QStringLiteral("F5ABC"));
        QCOMPARE(t.Fields(QsoField::Date).AsString(), QStringLiteral("30/04/2024"));
        QVERIFY_THROWS_EXCEPTION(TableError, t.SetIndexName(u"byNothing"));

        // Sorted by callsign, date and time: DL1AB, F0ABC, then the two F5ABC, earlier date first,
        // at the third position.
        t.SortOn(u"Indicatif;Date;Heure", true);
        t.First();
        t.Next();
        t.Next();
        QCOMPARE(t.Fields(QsoField::Date).AsString(), QStringLiteral("30/04/2024"));
        t.SortOn(u"Bande;Mode");
        // Bands by frequency: 40m, 20m, 2m; then the mode.
        QCOMPARE(calls(t), QStringList({"f5xyz", "F5ABC", "F0ABC", "FØABC", "DL1AB", "F5ABC"}));
        // A sort on AdifCode is accepted even though qso leaves that field to the defaults.
        t.SortOn(u"AdifCode;Date;Heure");
        t.SortOn(u"Mode;Bande");
        t.First();
        QCOMPARE(t.Fields(QsoField::Mode).AsString(), QStringLiteral("CW"));
        // The number sort starts with number 0, the first appended record.
        t.SortOn(u"NmrQso");
        QCOMPARE(calls(t).first(), QStringLiteral("f5xyz"));
        QVERIFY_THROWS_EXCEPTION(TableError, t.SortOn(u"Nope"));

        // Look-ups: binary search on the callsign order.
        t.SetIndexName(u"byIndicatif");
        // FindKey moves to the first match in index order; of the two F5ABC, the 2m one is the
        // earlier row.
        QVERIFY(t.FindKey({"F5ABC"}));
        QCOMPARE(t.Fields(QsoField::Bande).AsString(), QStringLiteral("2m"));
        QVERIFY(t.FindKey({"F5XYZ"}));   // case-insensitive index
        // A failed FindKey leaves the cursor where it was.
        QVERIFY(!t.FindKey({"F5ABD"}));
        QCOMPARE(t.Fields(QsoField::Indicatif).AsString(), QStringLiteral("f5xyz")); // did not move
        // FindNearest lands on the first key not below the given value, so the prefix F5 reaches
        // F5ABC.
        t.FindNearest({"F5"});
        QCOMPARE(t.Fields(QsoField::Indicatif).AsString(), QStringLiteral("F5ABC"));
        // Every key is below ZZ, so the cursor lands on the last record in the order.
        t.FindNearest({"ZZ"});
        QCOMPARE(t.Fields(QsoField::Indicatif).AsString(), QStringLiteral("FØABC"));
        QCOMPARE(t.LookupRows(u"byIndicatif", {"F5ABC"}).size(), size_t(2));
        // LookupFirst returns the data row, not the view position: F0ABC is the fifth appended
        // record, row 4.
        QCOMPARE(t.LookupFirst(u"byIndicatif", {"F0ABC"}), 4);
        QCOMPARE(t.LookupFirst(u"byIndicatif", {QStringLiteral("FØABC")}), 5);
        QCOMPARE(t.LookupFirst(u"byIndicatif", {"F9ZZZ"}), -1);
        // Here numbers and rows coincide, so number 3 is row 3.
        QCOMPARE(t.LookupFirst(u"byNumero", {3}), 3);

        // Orders follow later changes.
        t.FindKey({"DL1AB"});
        // Renaming DL1AB to ZS1AA moves it to the end of the callsign order while its data row
        // stays 1.
        t.Edit();
        t.Fields(QsoField::Indicatif).SetAsString(u"ZS1AA");
        t.Post();
        QCOMPARE(calls(t).last(), QStringLiteral("ZS1AA"));
        QCOMPARE(t.LookupFirst(u"byIndicatif", {"DL1AB"}), -1);
        QCOMPARE(t.LookupFirst(u"byIndicatif", {"ZS1AA"}), 1);
        t.FindKey({"F0ABC"});
        // Deleting removes the data row, so later rows shift down by one: FØABC goes from row 5 to
        // 4, and number 5 is now row 4. The cursor moves to the next record in index order, F5ABC.
        t.Delete();
        QCOMPARE(t.Fields(QsoField::Indicatif).AsString(), QStringLiteral("F5ABC"));
        QCOMPARE(t.LookupFirst(u"byIndicatif", {QStringLiteral("FØABC")}), 4);
        QCOMPARE(t.LookupFirst(u"byNumero", {5}), 4);
    }

    // Every order gets a new or changed record exactly once, whether it was
    // built before the change or is built by it.
    void ordersStayWhole()
    {
        // An order must include each record exactly once, whether it was built before or after the
        // record was added or deleted.
        QTemporaryDir dir;
        TraficTable t;
        t.CreateLogbook();
        for (int i = 0; i < 4; ++i)
            t.AppendRecord(qso(QStringLiteral("F%1AA").arg(i), kDay, QTime(10, i)));
        const QString path = dir.filePath("o.tfb");
        t.SaveToFile(path);

        TraficTable u;
        u.LoadFromFile(path);                         // file order, nothing built
        // Appended while no order exists; the sort built next must still include it.
        u.AppendRecord(qso("G1AA", kDay, QTime(11, 0)));
        u.SortOn(u"Indicatif;Date;Heure");
        // Appended after the sort exists, so the built sort must take it in.
        u.AppendRecord(qso("A1AA", kDay, QTime(11, 1)));
        QCOMPARE(calls(u), QStringList({"A1AA", "F0AA", "F1AA", "F2AA", "F3AA", "G1AA"}));
        u.SetIndexName(u"byNumero");
        QCOMPARE(u.RecordCount(), 6);
        // The number order, built only now, holds both late appends in number order.
        QCOMPARE(calls(u), QStringList({"F0AA", "F1AA", "F2AA", "F3AA", "G1AA", "A1AA"}));
        // SaveOrder lists every row for the file.
        QCOMPARE(u.SaveOrder().size(), size_t(6));
        u.SetIndexName(u"byMode");
        // Deletes through the mode order; the callsign order built afterwards must not contain the
        // deleted record.
        u.SetRecNo(2);
        u.Delete();
        u.SetIndexName(u"byIndicatif");
        QCOMPARE(u.RecordCount(), 5);
        // An empty key list matches every row of the number order, five after the deletion.
        QCOMPARE(u.LookupRows(u"byNumero", {}).size(), size_t(5));

        u.Close();
        // A closed table refuses to save.
        QVERIFY_THROWS_EXCEPTION(TableError, u.SaveToFile(path));
        TableData d;
        loadTfbFile(path, d);
        // The file still holds the four records of the first save; nothing written after it
        // reached the file.
        QCOMPARE(d.rowCount(), 4);                    // the file was left alone
    }

    // Random edits against independent checks of every order and of the
    // data source's signals.
    void randomChangesKeepOrdersConsistent()
    {
        TraficTable t;
        TraficSource src;
        src.SetDataSet(&t);
        // The tester checks the model's consistency on each signal and reports failures as Qt Test
        // failures.
        QAbstractItemModelTester tester(&src, QAbstractItemModelTester::FailureReportingMode::QtTest);
        t.CreateLogbook();
        // A fixed seed makes every run take the same 400 steps.
        std::mt19937 rng(7);
        auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
        // Case variants and 0 against Ø exercise the case-insensitive, byte-ordered callsign
        // comparison.
        const QStringList callsPool{"F1AA", "f1aa", "DL2BB", QStringLiteral("FØXY"), "F0XY", "G3CC", "EA4DD"};
        const QStringList bands{"20m", "40m", "2m", "10m"};
        const QStringList modes{"CW", "SSB", "FM", "ft8"};
        const QStringList orders{"Indicatif;Date;Heure", "Date;Heure", "Bande;Mode", "Mode;Bande", "NmrQso",
                                 "AdifCode;Date;Heure"};
        // The empty name drops any index; with no key fields, keyLess accepts any neighbour order.
        const QStringList indexes{"byNumero", "byIndicatif", "byDate", "byBande", "byMode", ""};
        QStringList currentFields{"NmrQso", "Indicatif", "Date", "Bande", "Mode"};
        // Hides 2m records, but only while filtering is switched on.
        t.SetFilter([](const RecordRef &r) { return r.AsString(QsoField::Bande) != u"2m"; });

        bool currentIsSort = false;
        // Sorts put bands by frequency; the named indexes keep the text order.
        const QStringList bandsUp{"40m", "20m", "10m", "2m"};
        // An independent model of the table's comparison: nulls first, bands by frequency only
        // under a sort, text by upper-cased code-page bytes, other fields by their floating value.
        // Equal keys return false, so ties pass in any order.
        auto keyLess = [&](int a, int b) {
            // Strictly less on the current order's fields; false when equal.
            for (const QString &name : currentFields) {
                const int f = t.FieldIndex(name);
                const TableData &d = t.Data();
                // A null sorts before any value.
                if (d.isNull(a, f) != d.isNull(b, f))
                    return d.isNull(a, f);
                if (d.isNull(a, f))
                    continue;
                if (currentIsSort && f == QsoField::Bande) {
                    const qsizetype x = bandsUp.indexOf(d.asString(a, f)), y = bandsUp.indexOf(d.asString(b, f));
                    if (x != y)
                        return x < y;
                } else if (d.fields[f].storage() == Storage::Text) {
                    // Compares upper-cased code-page bytes, the way the case-insensitive indexes
                    // do; F1AA and f1aa come out equal.
                    const QByteArray x = toWin1252(d.asString(a, f)), y = toWin1252(d.asString(b, f));
                    QByteArray ux, uy;
                    for (char c : x) ux.append(char(win1252Upper(uchar(c))));
                    for (char c : y) uy.append(char(win1252Upper(uchar(c))));
                    if (ux != uy)
                        return ux < uy;
                } else if (d.asFloat(a, f) != d.asFloat(b, f)) {
                    return d.asFloat(a, f) < d.asFloat(b, f);
                }
            }
            return false;
        };

        for (int step = 0; step < 400; ++step) {
            // Ten outcomes: 0 to 3 append, 4 and 5 edit, 6 delete, 7 sort, 8 index, 9 toggle the
            // filter. An empty table always appends.
            const int op = pick(10);
            if (op <= 3 || t.RecordCount() == 0) {
                QVariantList v = qso(callsPool[pick(callsPool.size())], kDay.addDays(pick(5)),
                                     QTime(pick(24), pick(60)), bands[pick(bands.size())], modes[pick(modes.size())]);
                // The last field is null one time in three, so nulls take part in the AdifCode
                // sort.
                v[23] = pick(3) ? QVariant(200 + pick(5)) : QVariant();
                t.AppendRecord(v);
            } else if (op <= 5) {
                // RecNo is one-based, hence the plus one.
                t.SetRecNo(1 + pick(t.RecordCount()));
                const int edited = t.CurrentRow();
                // A persistent index on the edited record's view row, taken before the edit can
                // move it.
                const QPersistentModelIndex pin = src.index(t.RecNo() - 1, 3);
                t.Edit();
                t.Fields(QsoField::Indicatif).SetAsString(callsPool[pick(callsPool.size())]);
                t.Fields(QsoField::Bande).SetAsString(bands[pick(bands.size())]);
                t.Fields(QsoField::Date).SetAsDate(kDay.addDays(pick(5)));
                t.Post();
                // Views keep pointing at the edited record wherever it moved.
                if (t.PositionOf(edited) >= 0) {
                    QVERIFY(pin.isValid());
                    QCOMPARE(pin.row(), t.PositionOf(edited));
                    QCOMPARE(pin.data(TraficSource::RowRole).toInt(), edited);
                } else {
                    QVERIFY(!pin.isValid());
                }
            } else if (op == 6) {
                t.SetRecNo(1 + pick(t.RecordCount()));
                t.Delete();
            } else if (op == 7) {
                const QString o = orders[pick(orders.size())];
                t.SortOn(o);
                currentFields = o.split(u';');
                currentIsSort = true;
            } else if (op == 8) {
                const QString i = indexes[pick(indexes.size())];
                t.SetIndexName(i);
                currentIsSort = false;
                // A named index takes its key fields from its definition.
                currentFields = i.isEmpty() ? QStringList()
                                            : t.Data().indexes[t.Data().indexDefIndex(i)].fields.split(u';');
            } else {
                t.SetFiltered(!t.Filtered());
            }

            // The view: every visible record once, in key order.
            int expected = 0;
            // Counts visible records straight from the data, without the table's order.
            for (int r = 0; r < t.Data().rowCount(); ++r)
                if (!t.Filtered() || t.Data().asString(r, QsoField::Bande) != u"2m")
                    ++expected;
            QCOMPARE(t.RecordCount(), expected);
            QCOMPARE(src.rowCount(), expected);
            std::vector<int> seen;
            for (int pos = 0; pos < t.RecordCount(); ++pos) {
                const int row = t.RowAt(pos);
                seen.push_back(row);
                if (pos > 0)
                    QVERIFY2(!keyLess(row, t.RowAt(pos - 1)), qPrintable(QString("step %1").arg(step)));
                // Model column 1 must show the same callsign as the data row at that position.
                QCOMPARE(src.index(pos, 1).data().toString(), t.Data().asString(row, QsoField::Indicatif));
            }
            // Sorting the positions' rows finds any row shown twice.
            std::sort(seen.begin(), seen.end());
            QVERIFY(std::adjacent_find(seen.begin(), seen.end()) == seen.end());
            // Callsign look-ups agree with a scan.
            for (const QString &c : callsPool) {
                // The scan ignores the filter, so LookupRows must find hidden rows too; its
                // smallest row must equal the first case-insensitive match.
                int first = -1;
                for (int r = 0; r < t.Data().rowCount() && first < 0; ++r)
                    if (t.Data().asString(r, QsoField::Indicatif).compare(c, Qt::CaseInsensitive) == 0)
                        first = r;
                const std::vector<int> rows = t.LookupRows(u"byIndicatif", {c});
                QCOMPARE(rows.empty(), first < 0);
                if (!rows.empty())
                    QCOMPARE(*std::min_element(rows.begin(), rows.end()), first);
            }
        }
    }

    // A bulk append leaves every order, the records, the current record and
    // the counters exactly as one append per record would, refuses the same
    // duplicates, and the views get a single reset.
    void bulkAppendMatchesOneByOne()
    {
        std::mt19937 rng(11);
        auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
        const QStringList callsPool{"F1AA", "f1aa", "DL2BB", QStringLiteral("FØXY"), "G3CC", "EA4DD"};
        const QStringList bands{"20m", "40m", "2m", "10m"};
        std::vector<QVariantList> numbered;
        // One record in six carries an explicit number. Half of those, once some exist, return an
        // earlier numbered record unchanged, a sure duplicate key. The rest get 1000 to 1039.
        auto record = [&]() {
            QVariantList v = qso(callsPool[pick(callsPool.size())], kDay.addDays(pick(4)),
                                 QTime(pick(24), pick(4) * 15), bands[pick(bands.size())]);
            v[23] = pick(3) ? QVariant(200 + pick(5)) : QVariant();
            if (pick(6) == 0) {
                // An explicit number; now and then a key already taken.
                if (!numbered.empty() && pick(2))
                    return numbered[size_t(pick(int(numbered.size())))];
                v[0] = 1000 + pick(40);
                numbered.push_back(v);
            }
            return v;
        };
        // The same start in both tables: records, a deletion, an edit, every
        // order built, a sort current and a filter on.
        TraficTable one, bulk;
        for (TraficTable *t : {&one, &bulk}) {
            t->CreateLogbook();
            t->SetFilter([](const RecordRef &r) { return r.AsString(QsoField::Bande) != u"2m"; });
        }
        const QStringList indexes{"byNumero", "byIndicatif", "byDate", "byBande", "byMode", ""};
        // Sixty records into both tables; both refuse the same duplicates, so errors are ignored
        // here.
        for (int i = 0; i < 60; ++i) {
            const QVariantList v = record();
            for (TraficTable *t : {&one, &bulk}) {
                try {
                    t->AppendRecord(v);
                } catch (const TableError &) {
                }
            }
        }
        // The same start in both tables: a delete, an edit, every index visited, a sort and the
        // filter on.
        for (TraficTable *t : {&one, &bulk}) {
            t->SetRecNo(5);
            t->Delete();
            t->SetRecNo(9);
            t->Edit();
            t->Fields(QsoField::Indicatif).SetAsString(u"ZZ9ZZ");
            t->Post();
            for (const QString &i : indexes) {
                t->SetIndexName(i);
                // Reading the count under each index makes that order exist before the bulk run.
                t->RecordCount();
            }
            t->SortOn(u"Bande;Indicatif");
            t->SetFiltered(true);
        }

        QSignalSpy resets(&bulk, &TraficTable::resetDone);
        QSignalSpy inserted(&bulk, &TraficTable::rowInserted);
        QSignalSpy posted(&bulk, &TraficTable::afterPost);
        // From here bulk appends in bulk mode while one appends normally; after each record their
        // results must match.
        bulk.BeginBulkAppend();
        int refusedCount = 0;
        for (int i = 0; i < 300; ++i) {
            const QVariantList v = record();
            QString errOne, errBulk;
            try {
                one.AppendRecord(v);
            } catch (const TableError &e) {
                errOne = e.message();
            }
            try {
                // Odd steps append a value list. Even steps copy the same values into a one-row
                // TableData and append that row.
                if (i % 2) {
                    bulk.AppendRecord(v);
                } else {   // the same record from a row of another table
                    TableData row;
                    row.setFields(bulk.Data().fields);
                    row.appendRow();
                    for (int f = 0; f < v.size(); ++f)
                        row.setValue(0, f, v[f]);
                    bulk.AppendRow(row, 0);
                }
            } catch (const TableError &e) {
                errBulk = e.message();
            }
            // Both tables give the same error text, or both give none.
            QCOMPARE(errBulk, errOne);
            refusedCount += !errOne.isEmpty();
            QCOMPARE(bulk.state(), TraficTable::State::Browse);
            QCOMPARE(bulk.CurrentRow(), one.CurrentRow());
            QCOMPARE(bulk.AutoIncValue(), one.AutoIncValue());
            // Reading an order mid-run must bring it up to date with the rows added so far.
            if (i == 150)   // reading an order mid-way brings it up to date
                QCOMPARE(bulk.LookupRows(u"byIndicatif", {"F1AA"}), one.LookupRows(u"byIndicatif", {"F1AA"}));
        }
        bulk.EndBulkAppend();
        QVERIFY(refusedCount > 0);
        // Bulk mode gives one reset at EndBulkAppend, no per-row inserts, and one afterPost per
        // accepted record.
        QCOMPARE(resets.count(), 1);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(posted.count(), 300 - refusedCount);

        // Rows are compared field by field, as text.
        QCOMPARE(bulk.Data().rowCount(), one.Data().rowCount());
        for (int r = 0; r < one.Data().rowCount(); ++r)
            for (int f = 0; f < one.FieldCount(); ++f)
                QCOMPARE(bulk.Data().asString(r, f), one.Data().asString(r, f));
        QCOMPARE(bulk.CurrentRow(), one.CurrentRow());
        QCOMPARE(bulk.RecNo(), one.RecNo());
        QCOMPARE(bulk.RecordCount(), one.RecordCount());
        QCOMPARE(bulk.SaveOrder(), one.SaveOrder());
        // Each index is switched on in both tables and must give the same save order and count.
        for (const QString &i : indexes) {
            for (TraficTable *t : {&one, &bulk})
                t->SetIndexName(i);
            QCOMPARE(bulk.SaveOrder(), one.SaveOrder());
            QCOMPARE(bulk.RecordCount(), one.RecordCount());
        }
        // A batch in one go (the import's way) gives what its rows give one
        // by one, with one afterPost.
        TableData batch;
        batch.setFields(bulk.Data().fields);
        for (int i = 0; i < 40; ++i) {
            QVariantList v = record();
            // A null number lets each row draw the next counter value.
            v[0] = QVariant();
            const int r = batch.appendRow();
            for (int f = 0; f < v.size(); ++f)
                batch.setValue(r, f, v[f]);
        }
        QVERIFY(bulk.AutoIncKeysFree());
        QSignalSpy postedOnce(&bulk, &TraficTable::afterPost);
        // one takes the batch row by row; bulk takes it in a single AppendRows call.
        for (int r = 0; r < batch.rowCount(); ++r)
            one.AppendRow(batch, r);
        bulk.AppendRows(batch);
        // The whole batch raises afterPost only once.
        QCOMPARE(postedOnce.count(), 1);
        QCOMPARE(bulk.AutoIncValue(), one.AutoIncValue());
        QCOMPARE(bulk.CurrentRow(), one.CurrentRow());
        QCOMPARE(bulk.RecNo(), one.RecNo());
        for (int r = 0; r < one.Data().rowCount(); ++r)
            QCOMPARE(bulk.Data().asString(r, QsoField::NmrQso), one.Data().asString(r, QsoField::NmrQso));
        for (const QString &i : indexes) {
            for (TraficTable *t : {&one, &bulk})
                t->SetIndexName(i);
            QCOMPARE(bulk.SaveOrder(), one.SaveOrder());
            QCOMPARE(bulk.RecordCount(), one.RecordCount());
        }
        // Later changes go on the same way.
        for (TraficTable *t : {&one, &bulk}) {
            // After the batch, an ordinary append and delete must still leave both tables alike.
            t->SetIndexName(u"byIndicatif");
            t->AppendRecord(qso("AA1A", kDay, QTime(1, 0)));
            t->SetRecNo(3);
            t->Delete();
        }
        QCOMPARE(bulk.SaveOrder(), one.SaveOrder());
        QCOMPARE(bulk.AutoIncValue(), one.AutoIncValue());
    }

    void navigation()
    {
        TraficTable t;
        t.CreateLogbook();
        t.First();
        // On an empty table First gives both Bof and Eof, and RecNo is 0.
        QVERIFY(t.Bof() && t.Eof());
        QCOMPARE(t.RecNo(), 0);
        for (int i = 0; i < 5; ++i)
            t.AppendRecord(qso(QStringLiteral("F%1AA").arg(i), kDay, QTime(10, i)));
        t.First();
        QVERIFY(t.Bof() && !t.Eof());
        t.Next();
        QCOMPARE(t.RecNo(), 2);
        t.Last();
        // Last raises Eof at once, on the fifth record.
        QVERIFY(t.Eof());
        QCOMPARE(t.RecNo(), 5);
        t.Next();
        // Next past the end stays on record 5.
        QCOMPARE(t.RecNo(), 5);
        t.Prior();
        QCOMPARE(t.RecNo(), 4);
        // MoveBy returns the distance actually moved: from record 4, -10 stops at record 1 after 3
        // steps.
        QCOMPARE(t.MoveBy(-10), -3);
        QVERIFY(t.Bof());
        // SetRecNo is one-based, so 3 is the third record, F2AA.
        t.SetRecNo(3);
        QCOMPARE(t.Fields(QsoField::Indicatif).AsString(), QStringLiteral("F2AA"));
        int visited = 0;
        // The loop visits each of the five records once.
        for (t.First(); !t.Eof(); t.Next())
            ++visited;
        QCOMPARE(visited, 5);
    }

    void filter()
    {
        TraficTable t;
        t.CreateLogbook();
        for (int i = 0; i < 6; ++i)
            t.AppendRecord(qso(QStringLiteral("F%1AA").arg(i), kDay, QTime(10, i), i % 2 ? "40m" : "20m"));
        // The second argument is the filter text that FilterText returns; setting a filter does
        // not switch it on.
        t.SetFilter([](const RecordRef &r) { return r.AsString(QsoField::Bande) == u"40m"; },
                    QStringLiteral("Bande = '40m'"));
        QCOMPARE(t.RecordCount(), 6);              // not yet on
        t.SetFiltered(true);
        QCOMPARE(t.FilterText(), QStringLiteral("Bande = '40m'"));
        QCOMPARE(t.RecordCount(), 3);
        QCOMPARE(calls(t), QStringList({"F1AA", "F3AA", "F5AA"}));
        t.AppendRecord(qso("F6AA", kDay, QTime(11, 0), "40m"));
        t.AppendRecord(qso("F7AA", kDay, QTime(11, 0), "20m"));
        // F6AA passes the filter and F7AA does not, so four records show.
        QCOMPARE(t.RecordCount(), 4);
        t.First();
        t.Edit();
        t.Fields(QsoField::Bande).SetAsString(u"20m");
        t.Post();                                   // leaves the filter
        QCOMPARE(t.RecordCount(), 3);
        // The cursor moves on to the next visible record, F3AA.
        QCOMPARE(t.Fields(QsoField::Indicatif).AsString(), QStringLiteral("F3AA"));
        // The file gets every record whatever the filter.
        QCOMPARE(t.SaveOrder().size(), size_t(8));
        t.SetFiltered(false);
        QCOMPARE(t.RecordCount(), 8);
    }

    void dataSourceFollowsTheTable()
    {
        TraficTable t;
        TraficSource src;
        QAbstractItemModelTester tester(&src, QAbstractItemModelTester::FailureReportingMode::QtTest);
        src.SetDataSet(&t);
        t.CreateLogbook();
        // The model has one column per field, 24.
        QCOMPARE(src.columnCount(), 24);
        QCOMPARE(src.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Indicatif"));
        QSignalSpy inserted(&src, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&src, &QAbstractItemModel::modelReset);
        t.AppendRecord(qso("F1AA", kDay, QTime(10, 0)));
        t.AppendRecord(qso("F2AA", kDay, QTime(10, 1)));
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(src.rowCount(), 2);
        QCOMPARE(src.index(1, 1).data().toString(), QStringLiteral("F2AA"));
        // Display role gives the date as text; EditRole gives a QDate.
        QCOMPARE(src.index(1, 2).data().toString(), QStringLiteral("01/05/2024"));
        QCOMPARE(src.index(1, 2).data(Qt::EditRole).toDate(), kDay);
        // A boolean field shows as a check state.
        QCOMPARE(src.index(1, 16).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        // Long loop: one reset, none per record.
        reset.clear();
        inserted.clear();
        // While controls are disabled the model neither grows nor gets insert signals;
        // EnableControls sends one reset covering all 50.
        t.DisableControls();
        for (int i = 0; i < 50; ++i)
            t.AppendRecord(qso(QStringLiteral("G%1").arg(i), kDay, QTime(11, 0)));
        QCOMPARE(src.rowCount(), 2);
        t.EnableControls();
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(src.rowCount(), 52);

        // Edit through the model; delete; sort.
        QVERIFY(src.setData(src.index(0, 5), QStringLiteral("CW")));
        QCOMPARE(src.index(0, 5).data().toString(), QStringLiteral("CW"));
        QVERIFY(src.setData(src.index(0, 16), Qt::Checked, Qt::CheckStateRole));
        // Column 0 is the read-only number, so the write is refused.
        QVERIFY(!src.setData(src.index(0, 0), 99));  // read-only number
        t.SetRecNo(3);
        t.Delete();
        QCOMPARE(src.rowCount(), 51);
        t.SortOn(u"Indicatif;Date;Heure");
        QCOMPARE(src.index(0, 1).data().toString(), QStringLiteral("F1AA"));
        t.SetIndexName(u"byIndicatif");
        t.Edit();
        t.Fields(QsoField::Indicatif).SetAsString(u"ZZ9ZZ");
        t.Post();
        // Under the callsign index the renamed record moves to the end of the view.
        QCOMPARE(src.index(src.rowCount() - 1, 1).data().toString(), QStringLiteral("ZZ9ZZ"));
        t.Close();
        // Closing the table empties the model.
        QCOMPARE(src.rowCount(), 0);
    }

    void dataModuleMarksChanges()
    {
        QTemporaryDir dir;
        TDM dm;
        QCOMPARE(TDM::instance(), &dm);
        QStringList stamps;
        // Save-time stamps are collected in a list instead of being written out.
        dm.setSaveTimeWriter([&](const QString &s) { stamps << s; });
        dm.NewLogbook();
        QVERIFY(!dm.LogbookModified());
        dm.Table()->AppendRecord(qso("F1AA", kDay, QTime(10, 0)));
        QVERIFY(dm.LogbookModified());
        // The first change marks the logbook modified and writes one stamp.
        QCOMPARE(stamps.size(), 1);
        QVERIFY(parseDateTimeText(stamps[0]).isValid());
        dm.Table()->Edit();
        dm.Table()->Post();
        dm.Table()->Delete();
        // Changes made while already modified add no stamp.
        QCOMPARE(stamps.size(), 1);                 // only the first change
        const QString path = dir.filePath("dm.tfb");
        dm.Table()->AppendRecord(qso("F2AA", kDay, QTime(10, 0)));
        dm.Table()->SaveToFile(path);
        // After the save is marked, the flag clears and a second stamp is taken.
        dm.MarkSaved();
        QVERIFY(!dm.LogbookModified());
        QCOMPARE(stamps.size(), 2);
        dm.Table()->Edit();                         // entering edit counts
        QVERIFY(dm.LogbookModified());
        QCOMPARE(stamps.size(), 3);
        dm.Table()->Cancel();

        dm.OpenLogbook(path);
        QVERIFY(!dm.LogbookModified());
        // An opened logbook shows the number index with the cursor on its last record.
        QCOMPARE(dm.Table()->IndexName(), QStringLiteral("byNumero"));
        QCOMPARE(dm.Table()->RecordCount(), 1);
        QVERIFY(dm.Table()->Eof());
        QCOMPARE(dm.Source()->rowCount(), 1);

        // A file without the 24 fields is refused and the table left closed.
        TraficTable other;
        // One field fewer than the logbook layout.
        QList<FieldDef> defs = logbookFieldDefs();
        defs.removeLast();                          // older release: no AdifCode
        other.SetFieldDefs(defs);
        other.Open();
        const QString old = dir.filePath("old.tfb");
        other.SaveToFile(old);
        // The wrong layout is refused and the data module's table left inactive.
        QVERIFY_THROWS_EXCEPTION(TableError, dm.OpenLogbook(old));
        QVERIFY(!dm.Table()->Active());
        // trafimig reads it all the same.
        TraficTable mig;
        // LoadFromFile alone reads any layout; isLogbookLayout then tells it apart.
        mig.LoadFromFile(old);
        QCOMPARE(mig.FieldCount(), 23);
        QVERIFY(!isLogbookLayout(mig.Data()));
    }

    // New logbooks are 9.7; a 9.6a one is converted only after a yes, and
    // then once, the records and the current record kept.
    void dataModuleConvertsOnRequest()
    {
        QTemporaryDir dir;
        TDM dm;
        dm.setSaveTimeWriter([](const QString &) {});
        int asked = 0;
        bool answer = false;
        // The asker is static on TDM, so it is reset at the end of this case.
        TDM::setUpgradeAsker([&] { ++asked; return answer; });
        // With no logbook open, RequestExtended fails without asking.
        QVERIFY(!dm.RequestExtended());              // no logbook: nothing asked
        QCOMPARE(asked, 0);
        dm.NewLogbook();
        QVERIFY(dm.IsExtended());
        // A new logbook already has the extended field count.
        QCOMPARE(dm.Table()->FieldCount(), int(QsoField::Count97));

        TraficTable old;
        old.CreateLogbook(true, LogbookLayout::V96a);
        old.AppendRecord(qso("F1AA", kDay, QTime(10, 0)));
        old.AppendRecord(qso("F2AA", kDay, QTime(11, 0)));
        const QString path = dir.filePath("old.tfb");
        old.SaveToFile(path);
        // A file in the older layout opens as is, not extended and not modified.
        dm.OpenLogbook(path);
        QVERIFY(!dm.IsExtended());
        QVERIFY(!dm.RequestExtended());              // the operator says no
        QCOMPARE(asked, 1);
        QVERIFY(!dm.IsExtended());
        QVERIFY(!dm.LogbookModified());
        answer = true;
        const int current = dm.Table()->CurrentRow();
        // The yes converts: the current row is kept, the logbook becomes modified and the model
        // gets the new column count.
        QVERIFY(dm.RequestExtended());
        QCOMPARE(asked, 2);
        QVERIFY(dm.IsExtended());
        QVERIFY(dm.LogbookModified());
        QCOMPARE(dm.Table()->CurrentRow(), current);
        QCOMPARE(dm.Source()->columnCount(), int(QsoField::Count97));
        QCOMPARE(dm.Table()->Current().AsString(QsoField::Indicatif), QStringLiteral("F2AA"));
        // Already extended, so it succeeds without asking again.
        QVERIFY(dm.RequestExtended());               // once only
        QCOMPARE(asked, 2);
        // Clears the static asker so later cases do not call this lambda.
        TDM::setUpgradeAsker({});
    }

    void detachedCopy()
    {
        TraficTable t;
        t.CreateLogbook();
        t.AppendRecord(exampleValues());
        // fromRow copies one data row into a detached value: number and AdifCode as integers,
        // callsign, date and time as text, flags as booleans, and an empty Iota as an empty
        // string.
        TQSO q = TQSO::fromRow(t.Data(), t.CurrentRow());
        QCOMPARE(q.NmrQso, 5);
        QCOMPARE(q.Indicatif, QStringLiteral("FØABC"));
        QCOMPARE(q.Date, QStringLiteral("15/03/2014"));
        QCOMPARE(q.Heure, QStringLiteral("14:05"));
        QCOMPARE(q.AdifCode, 227);
        QVERIFY(q.Qsl_Env && !q.Qsl_Rec);
        QCOMPARE(q.Iota, QString());
    }
};

// Runs the cases without a GUI application object.
QTEST_GUILESS_MAIN(TestLogbookTable)
#include "test_logbooktable.moc"
