// trafimig's command line, run as a separate process without any display.
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "migrate/samples.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "common/resourcelimits.h"

#include <unistd.h>

namespace {

// Only three entries, with no Fiji entry. That is why the Fiji QSO in migrateTenThousandQsos keeps
// its country name but gets AdifCode -1.
const QByteArray kDxcc = "F|France|27|14|48N|2E|EU|227\r\n"
                         "G|England|27|14|53N|1W|EU|223\r\n"
                         "EA8|Canary Isl.|36|33|28N|15W|AF|29\r\n";

// code stays -1 when the program did not finish within the timeout, becomes -2 when it ended
// abnormally, and otherwise holds the exit code.
struct Result {
    int code = -1;
    QString out;
    QString err;
};

} // namespace

// Every test function shares one temporary directory and one copy of the program. Names therefore
// differ between tests, and tests that reuse a name remove it first.
class TestTrafimigCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void help();
    void badArguments_data();
    void badArguments();
    void importDumpExport();
    void csvAndText();
    void importLeavesOutRepeatedQsos();
    void upgradeDumpAndExport97();
    void badRecordWritesNothing();
    void missingDxccList();
    void migrateTenThousandQsos();
    void importParadoxTable();
    void badInputKeepsOutputWhole_data();
    void badInputKeepsOutputWhole();
    void outputIsTheInput_data();
    void outputIsTheInput();
    void endlessRecordListRefused();
    void outOfMemory();

private:
    // memoryKiB > 0: under that address-space limit.
    Result run(const QStringList &args, qint64 memoryKiB = 0);
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes);
    QByteArray read(const QString &name) const;
    // Created once with the object and removed with it, so it outlives every test function.
    QTemporaryDir m_dir;
    // Path of the copied program inside m_dir, which is what run starts.
    QString m_program;
};

void TestTrafimigCli::initTestCase()
{
    // The program reads Dxcc.dta beside itself: run a copy next to a small list.
    QVERIFY(m_dir.isValid());
    // The binary is copied from the build directory into m_dir, where Dxcc.dta is written next to
    // it.
    m_program = path(QStringLiteral("trafimig"));
    QVERIFY(QFile::copy(QStringLiteral(TRAFI_BIN_DIR "/trafimig"), m_program));
    write(QStringLiteral("Dxcc.dta"), kDxcc);
}

void TestTrafimigCli::write(const QString &name, const QByteArray &bytes)
{
    // The file is closed when f goes out of scope, so its bytes are on disk before any program run
    // reads them.
    QFile f(path(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray TestTrafimigCli::read(const QString &name) const
{
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Result TestTrafimigCli::run(const QStringList &args, qint64 memoryKiB)
{
    QProcess p;
    // No display at all: a window toolkit started by mistake would abort.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With both display variables gone and the xcb platform forced, any attempt to open a window
    // cannot connect. The process then ends abnormally and run reports -2 or a non-zero code.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    p.setProcessEnvironment(env);
    // Relative names in the arguments resolve inside m_dir.
    p.setWorkingDirectory(m_dir.path());
    // The shell script takes the limit as $0 and the program with its arguments as "$@". For
    // example, run({"--help"}, 32768) executes `ulimit -v "$0" && exec "$@"` with 32768, the
    // program and --help. exec replaces the shell, so the exit status or crash is the program's
    // own.
    if (memoryKiB > 0)
        p.start(QStringLiteral("/bin/sh"),
                QStringList{QStringLiteral("-c"), QStringLiteral("ulimit -v \"$0\" && exec \"$@\""),
                            QString::number(memoryKiB), m_program}
                    + args);
    else
        p.start(m_program, args);
    Result r;
    // After 60 seconds r is returned with code -1. The QProcess destructor then kills the program.
    if (!p.waitForFinished(60000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void TestTrafimigCli::help()
{
    // The usage text goes to standard output, and nothing is written to standard error.
    const Result r = run({QStringLiteral("--help")});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains(QStringLiteral("--import-adif ENTREE.adi SORTIE.tfb")));
    QVERIFY(r.out.contains(QStringLiteral("--plain-zeros")));
    QVERIFY(r.err.isEmpty());
}

void TestTrafimigCli::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    // "said" is a fragment the program must print on standard error for that row.
    QTest::addColumn<QString>("said");
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "option inconnue « --frobnicate »";
    QTest::newRow("missing output") << QStringList{"--import-adif", "x.adi"} << "--import-adif attend";
    QTest::newRow("extra argument") << QStringList{"--dump", "a.tfb", "b.tfb"} << "--dump attend";
    QTest::newRow("missing logbook") << QStringList{"--dump", "absent.tfb"} << "absent.tfb";
    QTest::newRow("missing ADIF file") << QStringList{"--import-adif", "absent.adi", "o.tfb"} << "absent.adi";
}

void TestTrafimigCli::badArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, said);
    const Result r = run(args);
    // Exit code 1, the message only on standard error, and the ADIF row's output o.tfb is never
    // created.
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QVERIFY(!QFile::exists(path(QStringLiteral("o.tfb"))));
}

void TestTrafimigCli::importDumpExport()
{
    // Lower-case tags, text before <eoh>, a six-digit time and mixed-case bands. The third record
    // has no date, and the fourth has a date but no time.
    write(QStringLiteral("in.adi"),
          "WSJT-X ADIF Export<eoh>\n"
          "<call:6>EA8ABC <qso_date:8>20240315 <time_on:6>142530 <band:3>20m <mode:3>FT8 "
          "<rst_sent:3>-10 <rst_rcvd:3>-12 <gridsquare:4>IL18 <qsl_rcvd:1>Y <eor>\n"
          "<call:5>F0XYZ <qso_date:8>20240316 <time_on:4>0900 <band:3>40M <mode:2>CW "
          "<name:4>Jean <qth:5>Paris <eor>\n"
          "<call:5>G3ABC <band:2>2M <mode:2>FM <eor>\n"
          "<call:5>G3DEF <qso_date:8>20240201 <band:2>2M <mode:2>FM <eor>\n");
    const Result imp = run({"--import-adif", "in.adi", "out.tfb"});
    QVERIFY2(imp.code == 0, qPrintable(imp.err));
    QVERIFY(imp.out.contains(QStringLiteral("EN-TETE DU FICHIER :\nWSJT-X ADIF Export")));
    QVERIFY(imp.out.contains(QStringLiteral("3 QSO importés")));
    // The third record has no date: no contact, left out and counted. The
    // fourth has no time: said, default used.
    QVERIFY2(imp.err.contains(QStringLiteral("1 enregistrement sans indicatif ou sans date a été ignoré")),
             qPrintable(imp.err));
    QVERIFY(!imp.err.contains(QStringLiteral("G3ABC")));
    QVERIFY(imp.err.contains(QStringLiteral("Ce contact [G3DEF] ne comporte pas d'heure...")));

    const Result dump = run({"--dump", "out.tfb"});
    QCOMPARE(dump.code, 0);
    const QStringList lines = dump.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three lines for the three imported QSOs, numbered from 0 and pipe-separated, with dates as
    // dd/MM/yyyy.
    QCOMPARE(lines.size(), 3);
    // 142530 is cut to 14:25. The country, its two number fields, the continent and the final 29
    // come from the EA8 entry.
    QCOMPARE(lines[0], QStringLiteral("0|EA8ABC|15/03/2024|14:25|20m|FT8|-10|-12|Canary Isl.|33|36|AF||||"
                                      "|True|False|False|False|IL18|False|False|29"));
    QCOMPARE(lines[1].section(QLatin1Char('|'), 0, 11),
             QStringLiteral("1|F0XYZ|16/03/2024|09:00|40m|CW|||France|14|27|EU"));
    // NAME and QTH end up joined with a space in field 15.
    QCOMPARE(lines[1].section(QLatin1Char('|'), 15, 15), QStringLiteral("Jean Paris"));
    // The time missing from the ADIF record is filled with the default 11:45.
    QCOMPARE(lines[2].section(QLatin1Char('|'), 1, 4), QStringLiteral("G3DEF|01/02/2024|11:45|2m"));

    const Result exp = run({"--export-adif", "out.tfb", "out.adi"});
    QVERIFY2(exp.code == 0, qPrintable(exp.err));
    const QByteArray adi = read(QStringLiteral("out.adi"));
    QVERIFY(adi.startsWith("ADIF Export from TRAFILOG version 9.6a\r\n<ADIF_VER:4>1.00\r\nSource: out.tfb\r\n"));
    // The export writes times as four digits and bands in upper case, puts QSL_SENT as N, writes
    // empty fields with length 0, and uses CRLF line ends.
    QVERIFY(adi.contains("<EOH>\r\n\r\n<CALL:6>EA8ABC <QSO_DATE:8>20240315 <TIME_ON:4>1425 <BAND:3>20M "
                         "<MODE:3>FT8 \r\n<RST_RCVD:3>-12 <RST_SENT:3>-10 <QSL_RCVD:1>Y <QSL_SENT:1>N "
                         "<IOTA:0> <STATE:0> \r\n<DXCC:2>29 <GRIDSQUARE:4>IL18 <COMMENT:0> <EOR>\r\n"));
    QVERIFY(adi.endsWith("<EOR>\r\n<EOF>\r\n"));

    // The plain-zero variant differs only in the callsigns' slashed zeros.
    write(QStringLiteral("z.adi"), "<CALL:6>F\xD8" "A\xD8" "BC <QSO_DATE:8>20240101 <TIME_ON:4>1200 <EOR>");
    QCOMPARE(run({"--import-adif", "z.adi", "z.tfb"}).code, 0);
    QCOMPARE(run({"--export-adif", "z.tfb", "slashed.adi"}).code, 0);
    QCOMPARE(run({"--export-adif", "--plain-zeros", "z.tfb", "plain.adi"}).code, 0);
    QVERIFY(read(QStringLiteral("slashed.adi")).contains("<CALL:6>F\xD8" "A\xD8" "BC "));
    QVERIFY(read(QStringLiteral("plain.adi")).contains("<CALL:6>F0A0BC "));
}

// No one to ask on a command line: a QSO written twice in the file is kept
// once unless --keep-duplicates says otherwise, and the numbers stay in a row.
void TestTrafimigCli::importLeavesOutRepeatedQsos()
{
    // The first two records share callsign, band and mode once case is ignored, and are five
    // minutes apart. The third differs only by band.
    write(QStringLiteral("twice.adi"),
          "<CALL:5>G3ABC <QSO_DATE:8>20240101 <TIME_ON:4>1200 <BAND:3>20M <MODE:2>CW <EOR>\n"
          "<CALL:5>G3ABC <QSO_DATE:8>20240101 <TIME_ON:4>1205 <BAND:3>20m <MODE:2>cw <EOR>\n"
          "<CALL:5>G3ABC <QSO_DATE:8>20240101 <TIME_ON:4>1205 <BAND:3>40M <MODE:2>CW <EOR>\n");
    const Result skip = run({"--import-adif", "twice.adi", "once.tfb"});
    QVERIFY2(skip.code == 0, qPrintable(skip.err));
    QVERIFY(skip.out.contains(QStringLiteral("2 QSO importés")));
    QVERIFY2(skip.err.contains(QStringLiteral("1 QSO noté deux fois dans le fichier a été ignoré (même indicatif, "
                                              "même bande et même mode à 10 minutes près")),
             qPrintable(skip.err));
    const QStringList once = run({"--dump", "once.tfb"}).out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(once.size(), 2);
    // The first record is kept and the second dropped. The 40m QSO becomes number 1, leaving no
    // gap.
    QCOMPARE(once[1].section(u'|', 0, 4), QStringLiteral("1|G3ABC|01/01/2024|12:05|40m"));

    // With --keep-duplicates all three records are imported, and no duplicate warning is printed.
    const Result keep = run({"--import-adif", "twice.adi", "all.tfb", "--keep-duplicates"});
    QVERIFY2(keep.code == 0, qPrintable(keep.err));
    QVERIFY(keep.out.contains(QStringLiteral("3 QSO importés")));
    QVERIFY(!keep.err.contains(QStringLiteral("deux fois")));
    QVERIFY(run({"--help"}).out.contains(QStringLiteral("--keep-duplicates")));
}

void TestTrafimigCli::csvAndText()
{
    // The comment is 13 bytes, with é as a single byte. It contains a comma to check quoting.
    write(QStringLiteral("c.adi"),
          "<CALL:5>G3ABC <QSO_DATE:8>20240101 <TIME_ON:4>1200 <BAND:3>20M <MODE:3>SSB "
          "<COMMENT:13>Jean, Paris \xE9 <EOR>");
    QCOMPARE(run({"--import-adif", "c.adi", "c.tfb"}).code, 0);
    QCOMPARE(run({"--export-csv", "c.tfb", "c.csv"}).code, 0);
    QCOMPARE(run({"--export-txt", "c.tfb", "c.txt"}).code, 0);
    const QByteArray csv = read(QStringLiteral("c.csv"));
    const QByteArray txt = read(QStringLiteral("c.txt"));
    // The CSV opens with the table definition, then the index definition, then a quoted header
    // row.
    QVERIFY(csv.startsWith("@@TABLEDEF START@@\r\nNmrQso="));
    QVERIFY(csv.contains("@@INDEXDEF START@@\r\nbyNumero=NmrQso;Indicatif;Date;Bande;Mode,"));
    QVERIFY(csv.contains("\"NmrQso\",\"Indicatif\",\"Date\""));
    QVERIFY(csv.contains("\r\n0,\"G3ABC\",\"01/01/2024\",\"12:00\",\"20m\",\"SSB\","));
    QVERIFY(csv.contains(",\"Jean, Paris \xE9\",False,False,False,False,"));
    // The last field is 223, the G entry's last field in the DXCC list, found for G3ABC.
    QVERIFY(csv.endsWith(",False,False,223;\r\n"));
    // The text copy is the CSV copy without any quote character.
    QByteArray unquoted = csv;
    unquoted.replace('"', "");
    QCOMPARE(txt, unquoted);
}

void TestTrafimigCli::badRecordWritesNothing()
{
    // The second record's date has month 13, which is invalid.
    write(QStringLiteral("bad.adi"), "<CALL:4>G3AA <QSO_DATE:8>20240101 <TIME_ON:4>1200 <EOR>\n"
                                     "<CALL:4>G3BB <QSO_DATE:8>20241399 <TIME_ON:4>1200 <EOR>\n");
    const Result r = run({"--import-adif", "bad.adi", "bad.tfb"});
    // One bad record fails the whole import: the error names the record number, line and callsign,
    // and no output is written, not even the valid first QSO.
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("Enregistrement n° 2 du fichier (ligne 2), indicatif [G3BB]")));
    QVERIFY(r.err.contains(QStringLiteral("bad.tfb n'a pas été écrit")));
    QVERIFY(!QFile::exists(path(QStringLiteral("bad.tfb"))));
}

void TestTrafimigCli::missingDxccList()
{
    // A second copy of the program in a directory with no Dxcc.dta. It is started directly, not
    // through run, so absolute paths are passed.
    QTemporaryDir other;
    const QString program = other.filePath(QStringLiteral("trafimig"));
    QVERIFY(QFile::copy(m_program, program));
    write(QStringLiteral("m.adi"), "<CALL:4>G3AA <QSO_DATE:8>20240101 <TIME_ON:4>1200 <EOR>");
    QProcess p;
    p.start(program, {QStringLiteral("--import-adif"), path(QStringLiteral("m.adi")),
                      path(QStringLiteral("m.tfb"))});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(!p.readAllStandardError().isEmpty());
    QVERIFY(!QFile::exists(path(QStringLiteral("m.tfb"))));
}

// A conversion never writes over its own input, whatever the name leads to it.
// --upgrade adds the 9.7 fields and keeps every value; --dump prints them
// all; a 9.7 logbook exports as ADIF 3.1 or ADX and converts only once.
void TestTrafimigCli::upgradeDumpAndExport97()
{
    // Two QSOs imported into the old layout, to be upgraded and compared field by field.
    write(QStringLiteral("u.adi"),
          "<call:6>EA8ABC <qso_date:8>20240315 <time_on:4>1425 <band:3>20m <mode:3>FT8 "
          "<rst_sent:3>-10 <eor>\n<call:5>F0XYZ <qso_date:8>20240316 <time_on:4>0900 <band:3>40M "
          "<mode:2>CW <name:4>Jean <eor>\n");
    QCOMPARE(run({"--import-adif", "u.adi", "u.tfb"}).code, 0);
    const Result up = run({"--upgrade", "u.tfb", "u97.tfb"});
    QVERIFY2(up.code == 0, qPrintable(up.err));
    QVERIFY(up.out.contains(QStringLiteral("2 QSO convertis au format 9.7")));

    const QStringList before = run({"--dump", "u.tfb"}).out.split(u'\n', Qt::SkipEmptyParts);
    const QStringList after = run({"--dump", "u97.tfb"}).out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        // After the upgrade each dump line has 43 fields. The first 24 must equal the old dump
        // line exactly.
        QCOMPARE(after[i].count(u'|'), 42); // 43 fields
        QCOMPARE(after[i].section(u'|', 0, 23), before[i]);
    }

    // A logbook already in 9.7 format is refused, and no output is created.
    const Result again = run({"--upgrade", "u97.tfb", "u97b.tfb"});
    QCOMPARE(again.code, 1);
    QVERIFY2(again.err.contains(QStringLiteral("déjà au format 9.7")), qPrintable(again.err));
    QVERIFY(!QFile::exists(path(QStringLiteral("u97b.tfb"))));
    // An output spelled ./u.tfb is still the input and is refused.
    QCOMPARE(run({"--upgrade", "u.tfb", "./u.tfb"}).code, 1);

    // A 9.7 logbook with its own fields: dumped whole, exported as ADIF 3.1 and ADX.
    QFile::copy(QStringLiteral(TRAFI_SOURCE_DIR "/tests/logbook/fixtures/v97.tfb"), path(QStringLiteral("v97.tfb")));
    const Result d97 = run({"--dump", "v97.tfb"});
    QCOMPARE(d97.code, 0);
    QVERIFY(d97.out.section(u'\n', 0, 0).count(u'|') >= 42);
    // The output extension selects the format: .adi gives ADIF 3.1.4, .adx gives ADX, and the ADX
    // file imports back.
    QCOMPARE(run({"--export-adif", "v97.tfb", "v97.adi"}).code, 0);
    QVERIFY(read(QStringLiteral("v97.adi")).contains("<ADIF_VER:5>3.1.4"));
    QCOMPARE(run({"--export-adif", "v97.tfb", "v97.adx"}).code, 0);
    QVERIFY(read(QStringLiteral("v97.adx")).contains("<ADX>"));
    const Result back = run({"--import-adif", "v97.adx", "fromadx.tfb"});
    QVERIFY2(back.code == 0, qPrintable(back.err));
}

void TestTrafimigCli::outputIsTheInput_data()
{
    // "input" is the file whose bytes must survive. Each row reaches it by another name: the same
    // name, ./, sub/../, a symbolic link or a hard link.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("input");
    QTest::newRow("import ADIF") << QStringList{"--import-adif", "same.adi", "same.adi"} << "same.adi";
    QTest::newRow("export ADIF") << QStringList{"--export-adif", "same.tfb", "same.tfb"} << "same.tfb";
    QTest::newRow("export ADIF, plain zeros")
        << QStringList{"--export-adif", "same.tfb", "--plain-zeros", "./same.tfb"} << "same.tfb";
    QTest::newRow("export CSV through ..") << QStringList{"--export-csv", "same.tfb", "sub/../same.tfb"} << "same.tfb";
    QTest::newRow("export text through a link") << QStringList{"--export-txt", "same.tfb", "link.tfb"} << "same.tfb";
    QTest::newRow("export text to a hard link") << QStringList{"--export-txt", "same.tfb", "hard.tfb"} << "same.tfb";
}

void TestTrafimigCli::outputIsTheInput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, input);
    write(QStringLiteral("same.adi"), "<CALL:4>G3AA <QSO_DATE:8>20240101 <TIME_ON:4>1200 <EOR>");
    // same.tfb is rebuilt in every row. The links are removed first because creating a link fails
    // when one already exists at that name.
    QFile::remove(path(QStringLiteral("same.tfb")));
    QCOMPARE(run({"--import-adif", "same.adi", "same.tfb"}).code, 0);
    // sub must exist for sub/../same.tfb to resolve.
    QDir(m_dir.path()).mkpath(QStringLiteral("sub"));
    QFile::remove(path(QStringLiteral("link.tfb")));
    QVERIFY(QFile::link(path(QStringLiteral("same.tfb")), path(QStringLiteral("link.tfb"))));
    QFile::remove(path(QStringLiteral("hard.tfb")));
    // POSIX link makes hard.tfb a second name for the same file; it returns 0 on success.
    QCOMPARE(::link(QFile::encodeName(path(QStringLiteral("same.tfb"))).constData(),
                    QFile::encodeName(path(QStringLiteral("hard.tfb"))).constData()), 0);
    const QByteArray before = read(input);
    const Result r = run(args);
    // Each spelling is refused with the same message, and the input's bytes stay unchanged.
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("est le fichier d'entrée lui-même : il serait écrasé.")),
             qPrintable(r.err));
    QCOMPARE(read(input), before);
}

// An old logbook whose records take no bytes used to be read without end.
void TestTrafimigCli::endlessRecordListRefused()
{
    // Explicit lengths are needed because the bytes contain zeros that would end a plain C string
    // early.
    QByteArray f("TPF0\x03\xD2\x00\x01", 8); // version 210
    f += QByteArray("\x06\x01" "A" "\x06\x07" "Integer" "\x02\x00" "\x06\x01" "A" "\x06\x00"
                    "\x02\x0A" "\x08\x08" "\x00", 24);
    f += QByteArray("\x01\x00" "\x01\x02\x00\x00" "\x01\x05\x00", 9);
    write(QStringLiteral("endless.tfb"), f);
    // Both the dump and the CSV export must stop with exit 1 and the reader's "Invalid property
    // value" message. No CSV is left behind.
    for (const QStringList &args : {QStringList{"--dump", "endless.tfb"},
                                    QStringList{"--export-csv", "endless.tfb", "endless.csv"}}) {
        const Result r = run(args);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Invalid property value")), qPrintable(r.err));
    }
    QVERIFY(!QFile::exists(path(QStringLiteral("endless.csv"))));
}

void TestTrafimigCli::outOfMemory()
{
#ifdef TRAFI_TEST_SANITIZED
    QSKIP("no address-space limit under the sanitizers");
#endif
    // The least memory in which the program starts at all, then a file far bigger than what is left.
    qint64 base = 0;
    // Probes limits from 32 MiB to 2 GiB in 16 MiB steps until --help succeeds. For example, if
    // 32768 and 49152 KiB fail and 65536 works, base is 65536 KiB.
    for (qint64 kib = 32 * 1024; kib <= 2 * 1024 * 1024 && base == 0; kib += 16 * 1024)
        if (run({"--help"}, kib).code == 0)
            base = kib;
    QVERIFY(base > 0);
    {
        QFile f(path(QStringLiteral("huge.adi")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Each line is 56 bytes, so a block is 56 × 16384 = 917,504 bytes. Blocks are appended
        // until the file reaches 96 MiB.
        const QByteArray block =
            QByteArray("<CALL:4>G3AA <QSO_DATE:8>20240101 <TIME_ON:4>1200 <EOR>\n").repeated(1 << 14);
        while (f.size() < 96 * 1024 * 1024)
            f.write(block);
    }
    // Only 48 MiB above the starting minimum, half the file's size.
    const Result r = run({"--import-adif", "huge.adi", "huge.tfb"}, base + 48 * 1024);
    // Removed before any check, so a failing comparison cannot leave the large file behind.
    QFile::remove(path(QStringLiteral("huge.adi")));
    QCOMPARE(r.code, 1);
    // The whole standard error must be exactly this one message, and no output file may exist.
    QCOMPARE(r.err, QStringLiteral("trafimig : mémoire insuffisante pour traiter ce fichier. L'opération "
                                   "est abandonnée ; aucun fichier n'a été modifié.\n"));
    QVERIFY(!QFile::exists(path(QStringLiteral("huge.tfb"))));
}

// A release-9.5c logbook of 10,000 QSOs converted from the command line, then
// opened the way trafilog opens a logbook.
void TestTrafimigCli::migrateTenThousandQsos()
{
    using namespace trafi;
    QList<migrate::OldQso> qsos;
    const QList<migrate::OldQso> sample = migrate::sampleQsos();
    // The sample is repeated in order, so each row keeps the same position in its group of sample
    // QSOs.
    for (int i = 0; i < 10000; ++i)
        qsos << sample[i % sample.size()];
    migrate::writeOldLogbook(path(QStringLiteral("old.tfb")), qsos);
    const Result r = run({"--migrate", "old.tfb", "new.tfb"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.out.contains(QStringLiteral("10000 QSO convertis")));
    // The conversion report is printed on standard output.
    QVERIFY(r.out.contains(QStringLiteral("QSO no 4 - Pays manquant")));
    TraficTable t;
    t.LoadFromFile(path(QStringLiteral("new.tfb")));
    checkLogbookLayout(t.Data());
    t.SetIndexName(kByNumero);
    QCOMPARE(t.RecordCount(), 10000);
    // Canary Isl. found from EA8ZZ's prefix; Fiji Isl. is not in this small list.
    QCOMPARE(t.Record(t.RowAt(3)).AsString(QsoField::Pays_dxcc), QStringLiteral("Canary Isl."));
    QCOMPARE(t.Record(t.RowAt(3)).AsInteger(QsoField::AdifCode), 29);
    // The Fiji QSO keeps its country name, but with no Fiji entry in the three-entry list its code
    // is -1.
    QCOMPARE(t.Record(t.RowAt(1)).AsString(QsoField::Pays_dxcc), QStringLiteral("Fiji Isl."));
    QCOMPARE(t.Record(t.RowAt(1)).AsInteger(QsoField::AdifCode), -1);
    // Numbers start at 1 after migration, so the last of 10,000 rows is number 10000.
    QCOMPARE(t.Record(t.RowAt(9999)).AsInteger(QsoField::NmrQso), 10000);
    // A file that already has the code is not converted again.
    const Result again = run({"--migrate", "new.tfb", "again.tfb"});
    QCOMPARE(again.code, 1);
    QVERIFY(again.err.contains(QStringLiteral("déjà")));
    QVERIFY(!QFile::exists(path(QStringLiteral("again.tfb"))));
}

void TestTrafimigCli::importParadoxTable()
{
    using namespace trafi;
    QVERIFY(migrate::writeParadoxTable(path(QStringLiteral("OLD.db")), migrate::sampleQsos()));
    const Result r = run({"--import-paradox", "OLD.db", "old-db.tfb"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // A bad IOTA reference is reported with its callsign on standard output, but the import still
    // succeeds.
    QVERIFY(r.out.contains(QStringLiteral("Référence IOTA incorrecte : EU0-05\n- Indicatif : QQ9ZZ")));
    TraficTable t;
    t.LoadFromFile(path(QStringLiteral("old-db.tfb")));
    checkLogbookLayout(t.Data());
    t.SetIndexName(kByNumero);
    QCOMPARE(t.RecordCount(), 8);
    QCOMPARE(t.Record(t.RowAt(5)).AsString(QsoField::Indicatif), QStringLiteral("GØABC"));
    QCOMPARE(t.Record(t.RowAt(0)).AsString(QsoField::Iota), QStringLiteral("NA-016"));
}

// A damaged input gives its error and the output file, if any, stays whole.
void TestTrafimigCli::badInputKeepsOutputWhole_data()
{
    // Each row runs one conversion against a damaged or missing input, with keep.tfb as the
    // output.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("input");
    QTest::newRow("damaged logbook") << "--migrate" << "damaged.tfb";
    QTest::newRow("damaged paradox table") << "--import-paradox" << "damaged.db";
    QTest::newRow("missing logbook") << "--migrate" << "absent.tfb";
}

void TestTrafimigCli::badInputKeepsOutputWhole()
{
    QFETCH(QString, option);
    QFETCH(QString, input);
    // A logbook starting with TRAFILOG followed by 300 filler bytes, and a .db of 2048 identical
    // bytes.
    write(QStringLiteral("damaged.tfb"), QByteArray("TRAFILOG").append(300, '\x7f'));
    write(QStringLiteral("damaged.db"), QByteArray(2048, '\x05'));
    write(QStringLiteral("keep.tfb"), "precious");
    const Result r = run({option, input, "keep.tfb"});
    QCOMPARE(r.code, 1);
    QVERIFY(!r.err.isEmpty());
    // keep.tfb existed before the run and still holds exactly "precious" after the failure.
    QCOMPARE(read(QStringLiteral("keep.tfb")), QByteArray("precious"));
}

// The test process itself shows nothing and needs no window system.
QTEST_GUILESS_MAIN(TestTrafimigCli)
#include "test_trafimig_cli.moc"
