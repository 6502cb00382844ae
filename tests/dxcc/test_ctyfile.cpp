/*
 * Tests reading country files in their two text forms, merging them into a DXCC prefix list and
 * writing the result to disk. Each case starts from the list parsed from kList. It reads a file
 * with readCtyFile, computes a CtyMerge against the list with mergeCtyFile, then hands that merge
 * to applyCtyMerge, which updates the list and writes it under a directory. The merge must be
 * computed before the apply, because the apply changes the list. Lookups through resolvePrefix,
 * resolveClusterPrefix and matchTypedPrefix then check the outcome. Other cases check the merge
 * preview, rejected or partly broken input, writes cut short by a file-size limit, and the shipped
 * data files.
 */
#include "dxcc/ctyfile.h"
#include "dxcc/ctymerge.h"
#include "dxcc/prefixes.h"

#include "common/resourcelimits.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace trafi;

namespace {

// The list before the import: TX5 wrongly under France, Z6 under Serbia, Kosovo unknown,
// Macao that the file does not mention.
const QByteArray kList = "F|France|27|14|46N|2E|EU|227\r\n"
                         "TM|France|27|14|46N|2E|EU|227\r\n"
                         "TO|France|27|14|46N|2E|EU|227\r\n"
                         "TX5|France|27|14|46N|2E|EU|227\r\n"
                         "FM|Martinique|11|09|15N|61W|NA|84\r\n"
                         "FO/a|Austral Isl.|63|32|23S|149W|OC|508\r\n"
                         "I|Italy|28|15|43N|12E|EU|248\r\n"
                         "IT9|Italy|28|15|38N|14E|EU|248\r\n"
                         "GM|Scotland|27|14|57N|4W|EU|279\r\n"
                         "K|United States|08|05|38N|92W|NA|291\r\n"
                         "YT|Serbia|28|15|44N|21E|EU|296\r\n"
                         "Z6|Serbia|28|15|44N|21E|EU|296\r\n"
                         "XX9|Macao|44|24|22N|114E|AS|152\r\n";

// The same country file in both forms, shaped as the real ones are.
const QByteArray kDat = "France:                   14:  27:  EU:   46.00:    -2.00:    -1.0:  F:\n"
                        "    F,TM,TO,=TM5FI;\n"
                        "Martinique:               08:  11:  NA:   14.70:    61.03:     4.0:  FM:\n"
                        "    FM,=TO5X,\n"
                        "    =TO5A(08)[12];\n"
                        "Austral Islands:          32:  63:  OC:  -23.37:   149.48:    10.0:  FO/a:\n"
                        "    TX5,=FO/F6BCW;\n"
                        "Italy:                    15:  28:  EU:   42.82:   -12.58:    -1.0:  I:\n"
                        "    I;\n"
                        "Sicily:                   15:  28:  EU:   37.50:   -14.00:    -1.0:  *IT9:\n"
                        "    IT9;\n"
                        "Shetland Islands:         14:  27:  EU:   60.50:     1.50:     0.0:  *GM/s:\n"
                        "    =GM3ZET,=GB2ELH;\n"
                        "Scotland:                 14:  27:  EU:   56.82:     4.18:     0.0:  GM:\n"
                        "    GM,MM;\n"
                        "United States:            05:  08:  NA:   37.53:    91.67:     5.0:  K:\n"
                        "    K,W,K0(4)[7],=W1AW/0(4)[7],=VER20230502;\n"
                        "Serbia:                   15:  28:  EU:   44.00:   -21.00:    -1.0:  YT:\n"
                        "    YT,YU;\n"
                        "Republic of Kosovo:       15:  28:  EU:   42.67:   -21.17:    -1.0:  Z6:\n"
                        "    Z6;\n";

// Same entities as kDat, with the ADIF number as the third field. That is why only this form
// carries Kosovo's 522, which kDat has no place for.
const QByteArray kCsv = "F,France,227,EU,14,27,46.00,-2.00,-1.0,F TM TO =TM5FI;\n"
                        "FM,Martinique,84,NA,8,11,14.70,61.03,4.0,FM =TO5X =TO5A(08)[12];\n"
                        "FO/a,Austral Islands,508,OC,32,63,-23.37,149.48,10.0,TX5 =FO/F6BCW;\n"
                        "I,Italy,248,EU,15,28,42.82,-12.58,-1.0,I;\n"
                        "*IT9,Sicily,248,EU,15,28,37.50,-14.00,-1.0,IT9;\n"
                        "*GM/s,Shetland Islands,279,EU,14,27,60.50,1.50,0.0,=GM3ZET =GB2ELH;\n"
                        "GM,Scotland,279,EU,14,27,56.82,4.18,0.0,GM MM;\n"
                        "K,United States,291,NA,5,8,37.53,91.67,5.0,K W K0(4)[7] =W1AW/0(4)[7] =VER20230502;\n"
                        "YT,Serbia,296,EU,15,28,44.00,-21.00,-1.0,YT YU;\n"
                        "Z6,Republic of Kosovo,522,EU,15,28,42.67,-21.17,-1.0,Z6;\n";

// Parses kList with AdifCodeRule::Required; every caller gets its own fresh copy, so a test may
// mutate it freely.
DxccList startList()
{
    DxccList l;
    l.parse(kList, AdifCodeRule::Required);
    return l;
}

// Returns whatever readCtyFile filled in, even on failure, with only a warning, so a failed read
// shows up as later mismatches rather than stopping here.
CtyFile read(const QByteArray &bytes)
{
    CtyFile f;
    QString error;
    if (!readCtyFile(bytes, &f, &error))
        qWarning("%s", qPrintable(error));
    return f;
}

// The list after merging and applying a file (in memory, through the written bytes).
DxccList merged(const QByteArray &file, CtyMerge *out = nullptr)
{
    // The merge is computed against the untouched start list; applyCtyMerge then changes that same
    // list in place.
    DxccList l = startList();
    const CtyMerge m = mergeCtyFile(l, read(file));
    // Written files land in a directory that is deleted when dir goes out of scope, so no test row
    // sees another's files.
    QTemporaryDir dir;
    QString error;
    if (!applyCtyMerge(l, m, dir.path(), &error))
        qWarning("%s", qPrintable(error));
    // m is a const local, so the copy handed back is the merge as computed, unaffected by the
    // apply.
    if (out)
        *out = m;
    return l;
}

// Formats a record as name, ADIF, CQ, ITU and the last field, so Martinique with FCQZ "08", FITU
// "11" and FWAC "NA" reads "Martinique 84 CQ08 ITU11 NA". A null record gives "(none)", so a
// failed lookup still compares as readable text.
QString describe(const TPAYSDXCC *r)
{
    if (!r)
        return QStringLiteral("(none)");
    return QStringLiteral("%1 %2 CQ%3 ITU%4 %5").arg(r->FPYS).arg(r->FADI).arg(r->FCQZ, r->FITU, r->FWAC);
}

// A file that cannot be opened reads as the marker "(absent)", so a test can assert that a file
// does not exist with a plain byte comparison.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(absent)");
}

} // namespace

class TestCtyFile : public QObject {
    Q_OBJECT
private slots:
    void resolution_data();
    void resolution();
    void typedCallsignTakesTheException();
    void previewTellsWhatChanges_data();
    void previewTellsWhatChanges();
    void bothFormatsGiveTheSameList();
    void entitiesMissingFromTheFile();
    void brokenLinesAreSkippedAndCounted_data();
    void brokenLinesAreSkippedAndCounted();
    void notACountryFile_data();
    void notACountryFile();
    void exceptionsFileBesideTheList();
    void failedWriteLeavesTheFilesAsTheyWere();
    void shippedFilesAgreeWithTheShippedList();
};

void TestCtyFile::resolution_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");

    // Each case is added once per format, tagged "dat" or "csv", so both readers must resolve
    // every call the same way.
    for (const auto &[tag, bytes] : {std::pair{"dat", kDat}, std::pair{"csv", kCsv}}) {
        auto row = [&, tag = tag, bytes = bytes](const char *what, const char *call, const char *expected) {
            QTest::addRow("%s: %s", tag, what) << bytes << QString::fromUtf8(call) << QString::fromUtf8(expected);
        };
        row("special-event call under another entity's prefix", "TO5X", "Martinique 84 CQ08 ITU11 NA");
        row("same prefix, not listed whole", "TO5B", "France 227 CQ14 ITU27 EU");
        row("exception with its own zones", "TO5A", "Martinique 84 CQ08 ITU12 NA");
        // The exception was imported as W1AW/0 with "(4)[7]"; typed with the slashed zero it must
        // still match and give CQ04 ITU07.
        row("exception typed with the slashed zero", "W1AW/\u00D8", "United States 291 CQ04 ITU07 NA");
        row("exception imported with the digit zero", "W1AW/0", "United States 291 CQ04 ITU07 NA");
        // W1AW alone is not the exception, so it falls to the prefix W and the entity's own zones,
        // CQ05 ITU08.
        row("only the whole callsign is the exception", "W1AW", "United States 291 CQ05 ITU08 NA");
        // K0(4)[7] is a prefix override, so KØ followed by any letters takes CQ04 ITU07 while
        // staying ADIF 291.
        row("prefix zone override", "K\u00D8ABC", "United States 291 CQ04 ITU07 NA");
        row("WAE split keeps its DXCC entity", "IT9ABC", "Italy 248 CQ15 ITU28 EU");
        // GM3ZET is listed under the starred Shetland entry, yet resolves to Scotland, which has
        // the same ADIF 279.
        row("WAE calls only: the DXCC entity", "GM3ZET", "Scotland 279 CQ14 ITU27 EU");
        row("prefix moved to another entity", "TX5ABC", "Austral Isl. 508 CQ32 ITU63 OC");
        row("callsign with a slash, exact", "FO/F6BCW", "Austral Isl. 508 CQ32 ITU63 OC");
        row("new prefix", "MM0ABC", "Scotland 279 CQ14 ITU27 EU");
    }
    // Only the CSV form can add Kosovo, since only it gives the ADIF number 522.
    QTest::addRow("csv: prefix moved to a new entity") << kCsv << "Z61A" << "Republic of Kosovo 522 CQ15 ITU28 EU";
}

// Checks both lookup paths: resolvePrefix with kAdifPrefixLength, and resolveClusterPrefix given
// the call with a space on each side.
void TestCtyFile::resolution()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, call);
    QFETCH(QString, expected);
    const DxccList l = merged(file);
    QCOMPARE(describe(resolvePrefix(l, call, kAdifPrefixLength)), expected);
    QCOMPARE(describe(resolveClusterPrefix(l, QStringLiteral(" %1 ").arg(call))), expected);
}

// Feeds T, TO, TO5 and TO5X in turn, as a typing field would, keeping the last Matched fields. The
// full call hits the exception, so the fields end as Martinique with CQ "08" and ITU "11".
void TestCtyFile::typedCallsignTakesTheException()
{
    const DxccList l = merged(kCsv);
    CountryFields fields;
    for (qsizetype i = 1; i <= 4; ++i) {
        const TypedPrefixResult r = matchTypedPrefix(l, fields, QStringView(u"TO5X").first(i));
        if (r.action == TypedPrefixResult::Action::Matched)
            fields = r.fields;
    }
    QCOMPARE(fields, (CountryFields{"Martinique", "08", "11", "NA"}));
    // One more character: no longer the exception, the earlier match stays.
    const TypedPrefixResult more = matchTypedPrefix(l, fields, u"TO5XA");
    QCOMPARE(more.action, TypedPrefixResult::Action::NoMatch);
}

void TestCtyFile::previewTellsWhatChanges_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("cty.dat") << kDat;
    QTest::newRow("cty.csv") << kCsv;
}

void TestCtyFile::previewTellsWhatChanges()
{
    QFETCH(QByteArray, file);
    // The format is told apart by comparing the bytes with kCsv.
    const bool csv = file == kCsv;
    CtyMerge m;
    merged(file, &m);
    // Moves use the list's own labels, so the target reads "Austral Isl." rather than the file's
    // "Austral Islands".
    QCOMPARE(m.prefixesMoved.front(), (CtyMerge::Move{"TX5", "France", "Austral Isl."}));
    // K0(4)[7] yields two added prefixes, one spelled with Ø and one with the digit 0.
    QStringList added{"MM : Scotland", "W : United States", "KØ : United States", "K0 : United States",
                      "YU : Serbia"};
    // Austral's label stood in for it while no prefix reached it.
    QStringList removed{"FO/a : Austral Isl."};
    if (csv) {
        QCOMPARE(m.entitiesAdded, QStringList{"Republic of Kosovo (ADIF 522)"});
        QCOMPARE(m.prefixesMoved.size(), size_t(2));
        QCOMPARE(m.prefixesMoved.back(), (CtyMerge::Move{"Z6", "Serbia", "Republic of Kosovo"}));
        QVERIFY(m.problems.isEmpty());
    } else {
        // cty.dat names no number: an entity the list does not know is left out, said so.
        QVERIFY(m.entitiesAdded.isEmpty());
        // In the dat form Kosovo is dropped, so Z6 loses its only entry and is reported removed
        // instead of moved.
        removed.append("Z6 : Serbia");
        QCOMPARE(m.problems.size(), 1);
        QVERIFY2(m.problems[0].contains("Republic of Kosovo") && m.problems[0].contains("numéro ADIF"),
                 qPrintable(m.problems[0]));
    }
    QCOMPARE(m.prefixesAdded, added);
    QCOMPARE(m.prefixesRemoved, removed);
    // kList gives FM the CQ zone 09; both files give 08, so only that field is reported changed.
    QCOMPARE(m.prefixesChanged, QStringList{"FM : CQ 09 → 08"});
    // XX9 Macao appears in neither file; by default it is only reported, not dropped.
    QCOMPARE(m.entitiesMissing, QStringList{"Macao (ADIF 152)"});
    // TM5FI, TO5X, TO5A, FO/F6BCW, GM3ZET, GB2ELH, W1AW/Ø and W1AW/0; not the file's date.
    QCOMPARE(m.exceptionsAdded, 8);
    QVERIFY(m.changesAnything());
}

void TestCtyFile::bothFormatsGiveTheSameList()
{
    const DxccList fromDat = merged(kDat), fromCsv = merged(kCsv);
    QStringList dat = fromDat.lines(), csv = fromCsv.lines();
    // The dat form has no Kosovo, so its CSV-only line is removed before comparing. Its position
    // is derived from the file: 42.67 rounds to 43N, and -21.17 becomes 21E, as France's -2.00 is
    // 2E in kList.
    csv.removeAll(QStringLiteral("Z6|Republic of Kosovo|28|15|43N|21E|EU|522"));
    QCOMPARE(dat, csv);
    QCOMPARE(fromDat.exceptionCount(), fromCsv.exceptionCount());
    for (int i = 0; i < fromDat.exceptionCount(); ++i)
        QCOMPARE(fromDat.exceptionAt(i), fromCsv.exceptionAt(i));
    // The version comes from the =VER20230502 entry in the United States block, which is not
    // counted as an exception.
    QCOMPARE(read(kDat).version, QStringLiteral("20230502"));
}

void TestCtyFile::entitiesMissingFromTheFile()
{
    DxccList l = startList();
    const CtyMerge kept = mergeCtyFile(l, read(kCsv));
    // With default options, entities that the file does not name stay in the merged records.
    QVERIFY(std::any_of(kept.records.begin(), kept.records.end(), [](const TPAYSDXCC &r) { return r.FPFX == "XX9"; }));
    // With removeMissing set, Macao is reported removed instead of missing, and no record with
    // ADIF 152 remains.
    const CtyMerge dropped = mergeCtyFile(l, read(kCsv), {.removeMissing = true});
    QCOMPARE(dropped.entitiesRemoved, QStringList{"Macao (ADIF 152)"});
    QVERIFY(dropped.entitiesMissing.isEmpty());
    QVERIFY(std::none_of(dropped.records.begin(), dropped.records.end(),
                         [](const TPAYSDXCC &r) { return r.FADI == 152; }));
    // Merging the result again changes nothing.
    QTemporaryDir dir;
    QVERIFY(applyCtyMerge(l, kept, dir.path(), nullptr));
    // Once the merge is applied, merging the same file again must report no change.
    QVERIFY(!mergeCtyFile(l, read(kCsv)).changesAnything());
}

void TestCtyFile::brokenLinesAreSkippedAndCounted_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("entities");
    QTest::addColumn<QStringList>("skipped");
    QTest::addColumn<QStringList>("problems");

    // Four dat lines are bad: an unreadable prefix inside France's list, a header with too few
    // fields, CQ zone 77, and Italy's list ending in "," with no final ";". France still counts,
    // minus F#X, so two entities remain: France and Scotland.
    QTest::newRow("cty.dat") << QByteArray("France:    14:  27:  EU:   46.00:    -2.00:    -1.0:  F:\n"
                                           "    F,TM,F#X,=TM5FI;\n"
                                           "Broken:    14:  27:  EU:   46.00:  -1.0:  B:\n"
                                           "    B1,B2;\n"
                                           "Bad zone:  77:  27:  EU:   46.00:    -2.00:    -1.0:  BZ:\n"
                                           "    BZ;\n"
                                           "Italy:     15:  28:  EU:   42.82:   -12.58:    -1.0:  I:\n"
                                           "    I,\n"
                                           "Scotland:  14:  27:  EU:   56.82:     4.18:     0.0:  GM:\n"
                                           "    GM;\n")
                             << 2
                             << QStringList{"2: préfixe illisible « F#X »", "3: ligne de contrée illisible",
                                            "5: Bad zone : zone CQ « 77 » illisible",
                                            "7: liste de préfixes de « Italy » sans « ; » final"}
                             << QStringList{};
    // Only France, Nowhere and Martinique read cleanly, hence 3 entities. Nowhere is read but its
    // ADIF 1234 is unknown to the list, so it surfaces as a merge problem rather than a skipped
    // line.
    QTest::newRow("cty.csv") << QByteArray("F,France,227,EU,14,27,46.00,-2.00,-1.0,F TM;\n"
                                           "I,Italy,248,EU,15,28,42.82,-12.58,-1.0\n"
                                           "X,Xland,abc,EU,15,28,42.82,-12.58,-1.0,X;\n"
                                           "GM,Scotland,279,EU,14,27,56.82,4.18,0.0,GM MM\n"
                                           "E9,Nowhere,1234,EU,15,28,42.82,-12.58,-1.0,E9;\n"
                                           "K,United States,291,XX,5,8,37.53,91.67,5.0,K;\n"
                                           "FM,Martinique,84,NA,8,11,14.70,61.03,4.0,FM;\n")
                             << 3
                             << QStringList{"2: 9 champs au lieu de 10", "3: numéro DXCC « abc » illisible",
                                            "4: liste de préfixes sans « ; » final",
                                            "6: United States : continent « XX » inconnu"}
                             << QStringList{"Ligne 5 : numéro ADIF 1234 inconnu pour « Nowhere » : contrée ignorée."};
}

void TestCtyFile::brokenLinesAreSkippedAndCounted()
{
    QFETCH(QByteArray, file);
    QFETCH(int, entities);
    QFETCH(QStringList, skipped);
    QFETCH(QStringList, problems);
    CtyFile f;
    QString error;
    // The read must succeed although lines were skipped.
    QVERIFY2(readCtyFile(file, &f, &error), qPrintable(error));
    QCOMPARE(int(f.entities.size()), entities);
    QStringList got;
    // Each skipped entry is rendered as its file line number, a colon and the reason, to match the
    // expected list.
    for (const auto &s : f.skipped)
        got << QStringLiteral("%1: %2").arg(s.line).arg(s.reason);
    QCOMPARE(got, skipped);
    const DxccList l = startList();
    const CtyMerge m = mergeCtyFile(l, f);
    QCOMPARE(m.problems, problems);
    // What was readable still merges: France keeps F and TM; the entities cut short stay.
    QCOMPARE(m.prefixesRemoved, (QStringList{"TO : France", "TX5 : France"}));
    // Italy's entity was skipped, so the list's Italy is reported as missing rather than merged.
    QVERIFY(m.entitiesMissing.contains("Italy (ADIF 248)"));
}

void TestCtyFile::notACountryFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // Empty input is judged by its first line not having the shape of an entity.
    QTest::newRow("empty") << QByteArray() << "Ce fichier n'est ni un fichier cty.dat ni un fichier cty.csv : sa "
                                              "première ligne n'a pas la forme d'une contrée.";
    QTest::newRow("zip") << QByteArray("PK\x03\x04rest", 8)
                         << "Ce fichier est une archive zip : décompressez-la et choisissez le fichier cty.dat ou "
                            "cty.csv qu'elle contient.";
    // The explicit length keeps the trailing NUL byte, which the const char* constructor alone
    // would stop at; that byte makes the input count as not text.
    QTest::newRow("binary") << QByteArray("F:1:2:3:4:5:6:7:\0", 17)
                            << "Ce fichier n'est pas un fichier texte : ce n'est ni un fichier cty.dat ni un fichier "
                               "cty.csv.";
    QTest::newRow("only broken entities") << QByteArray("Broken: 77: 99: XX: a: b: c: B:\n    B;\n")
                                          << "Ce fichier ne contient aucune contrée lisible.";
    // One byte over kCtyFileMaxBytes is enough to be refused.
    QTest::newRow("too big") << QByteArray(kCtyFileMaxBytes + 1, 'A')
                             << "Ce fichier est trop gros pour être un fichier de contrées (16 Mo).";
}

void TestCtyFile::notACountryFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    CtyFile f;
    QString error;
    QVERIFY(!readCtyFile(bytes, &f, &error));
    QCOMPARE(error, message);
}

void TestCtyFile::exceptionsFileBesideTheList()
{
    QTemporaryDir dir;
    QFile old(dxccFilePath(dir.path()));
    // An existing list on disk, so the apply must back it up before replacing it.
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write(kList) == kList.size());
    old.close();
    DxccList l = startList();
    QVERIFY(applyCtyMerge(l, mergeCtyFile(l, read(kCsv)), dir.path(), nullptr));
    // Dxcc.dta keeps its form: a reader that knows nothing of exceptions reads it whole.
    DxccList older;
    // The written list must still parse as plain pipe-separated lines with no exceptions in it,
    // and hold as many entries as the merged list.
    QVERIFY(older.parse(fileBytes(dxccFilePath(dir.path())), AdifCodeRule::Required));
    QCOMPARE(older.count(), l.count());
    QCOMPARE(older.exceptionCount(), 0);
    QVERIFY(fileBytes(dxccFilePath(dir.path())).contains("TX5|Austral Isl.|63|32|23S|149W|OC|508\r\n"));
    // Exceptions go to the separate calls file with their own zones: TO5A carries ITU 12 and CQ
    // 08.
    QVERIFY(fileBytes(dxccCallFilePath(dir.path())).contains("TO5A|Martinique|12|08|15N|61W|NA|84\r\n"));
    QCOMPARE(fileBytes(dir.filePath("Dxcc.bak")), kList);
    // No calls file existed before, so no backup of one is made.
    QCOMPARE(fileBytes(dir.filePath("DxccCall.bak")), QByteArray("(absent)"));

    DxccList loaded;
    // load picks up the calls file from beside the list.
    QVERIFY(loaded.load(dxccFilePath(dir.path()), AdifCodeRule::Required));
    QCOMPARE(describe(resolvePrefix(loaded, u"TO5X")), QStringLiteral("Martinique 84 CQ08 ITU11 NA"));
    QVERIFY(loaded.exceptionsWarning().isEmpty());

    // A damaged exceptions file: its readable lines count, the others are told.
    QFile calls(dxccCallFilePath(dir.path()));
    QVERIFY(calls.open(QIODevice::Append));
    // Appends one line with too few fields and one cut off after its continent; both are counted
    // unreadable, while the earlier lines still load.
    calls.write("BROKEN|line\r\nHALF|Martinique|11|08|15N|61W|NA|");
    calls.close();
    QVERIFY(loaded.load(dxccFilePath(dir.path()), AdifCodeRule::Required));
    QCOMPARE(describe(resolvePrefix(loaded, u"TO5X")), QStringLiteral("Martinique 84 CQ08 ITU11 NA"));
    QCOMPARE(loaded.exceptionsWarning(),
             QStringLiteral("Le fichier DxccCall.dta contient 2 lignes illisibles, ignorées."));

    // Without the file, no exceptions.
    QVERIFY(QFile::remove(dxccCallFilePath(dir.path())));
    QVERIFY(loaded.load(dxccFilePath(dir.path()), AdifCodeRule::Required));
    QCOMPARE(loaded.exceptionCount(), 0);
    // Without its exception, TO5X falls back to the prefix TO and so to France.
    QCOMPARE(describe(resolvePrefix(loaded, u"TO5X")), QStringLiteral("France 227 CQ14 ITU27 EU"));
}

void TestCtyFile::failedWriteLeavesTheFilesAsTheyWere()
{
#ifdef TRAFI_TEST_SANITIZED
    // Sanitizer runtimes may need to write files of their own, which a size limit would make fail.
    QSKIP("file size limits do not mix with the sanitizers");
#endif
    DxccList l = startList();
    const CtyMerge m = mergeCtyFile(l, read(kCsv));
    DxccList fresh;
    // Builds the list and exceptions the apply would write, only to measure their serialized
    // sizes.
    for (const auto &r : m.records)
        fresh.append(r);
    fresh.setExceptions(m.exceptions);
    QByteArray listBytes, callBytes;
    QVERIFY(fresh.serialize(&listBytes) && fresh.serializeExceptions(&callBytes));
    // The limit must let both the old list (for the backup) and the exceptions file through; the
    // check after this one makes sure the new list is larger still, so one limit can let those
    // through and still block the list.
    const qint64 fits = std::max(kList.size(), callBytes.size());
    QVERIFY(fits < listBytes.size());

    struct Case {
        const char *what;
        qint64 limit;
    };
    // The backup copy does not fit; then it and the exceptions fit but the new list does not.
    for (const Case c : {Case{"backup", kList.size() / 2}, Case{"list", (fits + listBytes.size()) / 2}}) {
        QTemporaryDir dir;
        QFile f(dxccFilePath(dir.path()));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(kList) == kList.size());
        f.close();
        DxccList target = startList();
        QString error;
        {
            // The limit lasts only for this block, so the files can be read back afterwards
            // without it.
            trafi::test::FileSizeLimit limit(rlim_t(c.limit));
            QVERIFY(limit.active());
            QVERIFY2(!applyCtyMerge(target, m, dir.path(), &error), c.what);
        }
        // After either failure, the file on disk, the absence of a calls file, and the in-memory
        // list must all be as before.
        QCOMPARE(fileBytes(dxccFilePath(dir.path())), kList);
        QCOMPARE(fileBytes(dxccCallFilePath(dir.path())), QByteArray("(absent)"));
        QCOMPARE(target.lines(), startList().lines());
        QCOMPARE(target.exceptionCount(), 0);
        // The error text names the stage that failed; only the list case says the old file is
        // kept.
        if (QByteArray(c.what) == "list")
            QVERIFY2(error.startsWith("Le fichier DXCC.DTA n'a pas pu être enregistré : ")
                         && error.endsWith(". L'ancien fichier est conservé."),
                     qPrintable(error));
        else
            QVERIFY2(error.startsWith("La copie de sauvegarde de la liste n'a pas pu être écrite : ")
                         && error.endsWith(". Rien n'a été modifié."),
                     qPrintable(error));
    }
}

void TestCtyFile::shippedFilesAgreeWithTheShippedList()
{
    DxccList shipped;
    // TRAFI_DATA_DIR names the data directory the shipped files are read from.
    QVERIFY(shipped.load(QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta"), AdifCodeRule::Required));
    QVERIFY(shipped.exceptionsWarning().isEmpty());
    for (const char *name : {"cty.csv", "cty.dat"}) {
        CtyFile f;
        QString error;
        QVERIFY2(readCtyFile(fileBytes(QStringLiteral(TRAFI_DATA_DIR "/") + name), &f, &error), qPrintable(error));
        // The shipped files must read without a single skipped line.
        QVERIFY2(f.skipped.empty(), name);
        QCOMPARE(f.version, QStringLiteral("20230502"));
        CtyMerge m = mergeCtyFile(shipped, f);
        // The shipped cty.dat names some 1,300 callsigns more than its cty.csv; the
        // prefixes and entities agree.
        if (QByteArray(name) == "cty.dat") {
            QCOMPARE(m.exceptionsChanged, 0);
            m.exceptionsAdded = m.exceptionsRemoved = 0;
        }
        // On failure the message lists every count and problem, to show what the shipped files
        // disagree on.
        QVERIFY2(m.problems.isEmpty() && !m.changesAnything(),
                 qPrintable(QStringLiteral("%1: +%2 -%3 moved %4 changed %5 exceptions +%6 -%7 ~%8 %9")
                                .arg(name)
                                .arg(m.prefixesAdded.size())
                                .arg(m.prefixesRemoved.size())
                                .arg(m.prefixesMoved.size())
                                .arg(m.prefixesChanged.size())
                                .arg(m.exceptionsAdded)
                                .arg(m.exceptionsRemoved)
                                .arg(m.exceptionsChanged)
                                .arg(m.problems.join(QChar(10)))));
    }
    // A special-event call of the shipped file: 9M2/PG5M is Spratly, not West Malaysia.
    QCOMPARE(resolvePrefix(shipped, u"9M2/PG5M")->FPYS, QStringLiteral("Spratly Isl."));
    QVERIFY(resolvePrefix(shipped, u"9M2ABC")->FPYS != QStringLiteral("Spratly Isl."));
}

// Runs the tests without a GUI application object; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestCtyFile)
#include "test_ctyfile.moc"
