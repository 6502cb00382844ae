// A 1,000,000-QSO 9.7 logbook: ADIF import of a file with FREQ, SUBMODE,
// LoTW and eQSL fields into a new 9.7 logbook (target <= 1.5 s), and the
// opening of the saved logbook in a fresh process as the program opens it
// (target <= 0.7 s and <= 350 MB resident at the peak).
// Run: build/bench/logbook97/bench_logbook97 [--benchmark_repetitions=3]
// (--write DIR leaves the generated files in DIR, --open FILE and --import FILE
// time one opening or one import of such a file: for a profiler)
#include "adif/adiftable.h"
#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "support/filebytes.h"
#include "qsogen.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTime>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

using namespace trafi;
using namespace trafi::bench;

namespace {

constexpr int kQsos = 1000000;

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

const DxccList &dxcc()
{
    static DxccList list = [] {
        DxccList l;
        if (!l.load(QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta"), AdifCodeRule::MinusOneWhenInvalid))
            l.parse("F|France|27|14|48N|2E|EU|227\r\nG|England|27|14|53N|1W|EU|223\r\n",
                    AdifCodeRule::MinusOneWhenInvalid);
        return l;
    }();
    return list;
}

double seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double statusMB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// A file as WSJT-X, LoTW and a logger of today write them: frequency to the
// hertz, mode and submode, seconds, LoTW and eQSL status with dates, the
// station's callsign, now and then a name and QTH or an application field.
QString adifFile()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    QsoGenerator gen(97);
    QByteArray out("Generated <ADIF_VER:5>3.1.4 <EOH>\n");
    out.reserve(qsizetype(kQsos) * 330);
    auto field = [&out](const char *tag, QByteArrayView value) {
        out += '<';
        out += tag;
        out += ':';
        out += QByteArray::number(value.size());
        out += '>';
        out += value;
        out += ' ';
    };
    static const char *const modes[][2] = {{"SSB", "USB"}, {"CW", ""},      {"FM", ""},
                                           {"RTTY", ""},   {"PSK", "PSK31"}, {"FT8", ""}};
    const QDate start(2004, 1, 1);
    for (int i = 0; i < kQsos; ++i) {
        const GeneratedQso q = gen.next();
        QByteArray call = q.callsign;
        call.replace('\xD8', '0');
        field("CALL", call);
        const QDate day = start.addDays(q.day);
        field("QSO_DATE", day.toString(u"yyyyMMdd").toLatin1());
        const QTime on = QTime(0, 0).addSecs(q.minute * 60 + i % 60);
        field("TIME_ON", on.toString(u"HHmmss").toLatin1());
        field("TIME_OFF", on.addSecs(45).toString(u"HHmmss").toLatin1());
        field("BAND", kBands[q.band]);
        field("FREQ", QByteArray(kFrequencies[q.band]) + QByteArray::number(100 + i % 900));
        const bool ft4 = q.mode == 5 && i % 3 == 0;
        field("MODE", ft4 ? "MFSK" : modes[q.mode][0]);
        if (ft4)
            field("SUBMODE", "FT4");
        else if (*modes[q.mode][1])
            field("SUBMODE", modes[q.mode][1]);
        field("RST_SENT", q.mode == 5 ? "-10" : "599");
        field("RST_RCVD", q.mode == 5 ? "-07" : "579");
        field("STATION_CALLSIGN", "F4XYZ");
        field("LOTW_QSL_SENT", "Y");
        field("LOTW_QSLSDATE", day.addDays(1).toString(u"yyyyMMdd").toLatin1());
        if (q.qslRec) {
            field("LOTW_QSL_RCVD", "Y");
            field("LOTW_QSLRDATE", day.addDays(20).toString(u"yyyyMMdd").toLatin1());
        }
        if (q.eqsl)
            field("EQSL_QSL_RCVD", "Y");
        field("GRIDSQUARE", q.locator + "aa");
        if (q.named) {
            field("NAME", kNames[q.country]);
            field("QTH", kQths[q.country]);
        }
        if (q.commented)
            field("APP_N1MM_EXCHANGE1", "14");
        out += "<EOR>\n";
    }
    path = tempDir().filePath(QStringLiteral("log97.adi"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(out);
    return path;
}

QString logbookFile()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    FileBytes data;
    data.open(adifFile());
    TraficTable t;
    t.CreateLogbook(true, LogbookLayout::V97);
    struct Silent : adif::ImportDecisions {
        void header(const QString &) override {}
        Missing missingTime(const QString &) override { return Missing::UseDefaultForRest; }
    } s;
    adif::importIntoTable(data.bytes(), t, dxcc(), s);
    path = tempDir().filePath(QStringLiteral("log97.tfb"));
    t.SaveToFile(path);
    return path;
}

// The import into a new (empty) 9.7 logbook, as the import command does it.
void BM_AdifImport97(benchmark::State &state)
{
    const QString path = adifFile();
    dxcc();
    for (auto _ : state) {
        FileBytes data;
        data.open(path);
        auto *t = new TraficTable;
        t->CreateLogbook(true, LogbookLayout::V97);
        struct Silent : adif::ImportDecisions {
            void header(const QString &) override {}
            Missing missingTime(const QString &) override { return Missing::UseDefaultForRest; }
        } s;
        auto t0 = std::chrono::steady_clock::now();
        const adif::ImportOutcome o = adif::importIntoTable(data.bytes(), *t, dxcc(), s);
        state.SetIterationTime(seconds(t0));
        if (o.imported != kQsos)
            state.SkipWithError("import incomplete");
        delete t;
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
}

// Opening in a fresh process: this program run with --open.
void BM_Open97FreshProcess(benchmark::State &state)
{
    const QString path = logbookFile();
    double peak = 0;
    for (auto _ : state) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open"), path});
        p.waitForFinished(-1);
        const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() != 3) {
            state.SkipWithError("the opening process failed");
            break;
        }
        state.SetIterationTime(parts[0].toDouble());
        peak = std::max(peak, parts[1].toDouble());
        state.counters["qsos"] = parts[2].toDouble();
    }
    state.counters["peak_MB"] = peak;
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
}

// One import of an ADIF file into a new 9.7 logbook (for a profiler).
int importAndReport(const QString &path)
{
    dxcc();
    FileBytes data;
    data.open(path);
    TraficTable t;
    t.CreateLogbook(true, LogbookLayout::V97);
    struct Silent : adif::ImportDecisions {
        void header(const QString &) override {}
        Missing missingTime(const QString &) override { return Missing::UseDefaultForRest; }
    } s;
    auto t0 = std::chrono::steady_clock::now();
    const adif::ImportOutcome o = adif::importIntoTable(data.bytes(), t, dxcc(), s);
    std::printf("%.4f %.1f %d\n", seconds(t0), statusMB("VmHWM:"), o.imported);
    return 0;
}

int openAndReport(const QString &path)
{
    auto t0 = std::chrono::steady_clock::now();
    TraficTable t;
    t.LoadFromFile(path);
    t.SetIndexName(kByNumero);
    t.Last();
    const double s = seconds(t0);
    std::printf("%.4f %.1f %d\n", s, statusMB("VmHWM:"), t.RecordCount());
    return 0;
}

} // namespace

BENCHMARK(BM_AdifImport97)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_Open97FreshProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--open")
        return openAndReport(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::string(argv[1]) == "--import")
        return importAndReport(QString::fromLocal8Bit(argv[2]));
    // Leaves the two files for a profiler: --write DIR gives DIR/log97.adi and DIR/log97.tfb.
    if (argc == 3 && std::string(argv[1]) == "--write") {
        const QString dir = QString::fromLocal8Bit(argv[2]);
        QFile::remove(dir + QStringLiteral("/log97.adi"));
        QFile::remove(dir + QStringLiteral("/log97.tfb"));
        return QFile::copy(adifFile(), dir + QStringLiteral("/log97.adi"))
                       && QFile::copy(logbookFile(), dir + QStringLiteral("/log97.tfb"))
                   ? 0
                   : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
