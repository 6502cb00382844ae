// The shared logbook on a real PostgreSQL server (started here, as in the
// tests) holding 1,000,000 generated QSOs:
//   BM_OpenShared1M   opening it into the table (target <= 3 s; x_limit = seconds / 3),
//                     with the CPU time of the program and of the server (two
//                     backends each format half), which tell how much of the
//                     time was spent waiting for a busy machine's cores;
//   BM_FourPositions  four positions, each in its own process, logging 20 QSOs/s
//                     for a minute: the time from one position's post until each
//                     other position's table holds the QSO (target: 99th
//                     percentile <= 1 s; x_limit = p99 / 1 s), and the QSOs seen
//                     against those expected.
// Publishing the million QSOs is timed once and printed.
// Run: build/bench/sharedlog/bench_sharedlog   (about two minutes; the server
//   runs with fsync off in a temporary folder, on this machine's cores).
#include "common/pgserver.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "sharedlog/sharedlog.h"
#include "support/daynumbers.h"
#include "qsotable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace trafi;

namespace {

constexpr int kQsos = 1000000;
constexpr int kPositions = 4;
constexpr int kRate = 20;          // QSOs per second and position
constexpr int kSeconds = 60;

// CPU seconds of this process, every thread.
double cpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

qint64 nowUs()
{
    // One monotonic clock for every process of the machine.
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TableData makeLogbook(int n)
{
    using namespace QsoField;
    using namespace trafi::bench;
    QsoGenerator gen(4321);
    TableData d;
    d.setFields(logbookFieldDefs(LogbookMaker::Trafilog, LogbookLayout::V97));
    d.indexes = logbookIndexDefs();
    d.reserveRows(n);
    for (int i = 0; i < n; ++i) {
        const GeneratedQso q = gen.next();
        const int row = d.appendRow();
        setGeneratedRow(d, row, i, q);
        if (q.named)
            d.setFloat(row, Frequence, 14.074);
    }
    return d;
}

struct Shared {
    test::PgServer pg;
    ConnectionParams params;
    bool ok = false;
};

Shared &shared()
{
    static Shared s;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (!s.pg.start()) {
            std::fprintf(stderr, "%s\n", qPrintable(s.pg.skipReason()));
            return s;
        }
        s.params = s.pg.params(s.pg.createDatabase(QStringLiteral("club")));
        TraficTable t;
        t.LoadFromData(makeLogbook(kQsos));
        QElapsedTimer timer;
        timer.start();
        SharedLogbook::publish(s.params, t);
        std::printf("publish of %d QSOs: %.2f s\n", kQsos, timer.elapsed() / 1000.0);
        s.ok = true;
    }
    return s;
}

void BM_OpenShared1M(benchmark::State &state)
{
    Shared &s = shared();
    if (!s.ok) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    for (auto _ : state) {
        TraficTable t;
        SharedLogbook sl;
        sl.setQueuePath(QDir::temp().filePath(QStringLiteral("bench-open.queue")));
        const double server0 = s.pg.endedBackendsCpuSeconds();
        const double client0 = cpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        sl.open(s.params, t);
        const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double client = cpuSeconds() - client0;
        sl.close();
        // The backends' time is counted once they have ended.
        double server = 0;
        for (int i = 0; i < 20 && server <= 0; ++i) {
            QThread::msleep(50);
            server = s.pg.endedBackendsCpuSeconds() - server0;
        }
        state.SetIterationTime(sec);
        state.counters["qsos"] = t.RecordCount();
        state.counters["client_cpu_s"] = client;
        state.counters["server_cpu_s"] = server;
        state.counters["x_limit_3s"] = sec / 3.0;
    }
}
BENCHMARK(BM_OpenShared1M)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FourPositions(benchmark::State &state)
{
    Shared &s = shared();
    if (!s.ok) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    for (auto _ : state) {
        QTemporaryDir dir;
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int i = 0; i < kPositions; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--position"), s.params.host, QString::number(s.params.port),
                      s.params.database, s.params.user, s.params.password, QStringLiteral("P%1").arg(i),
                      dir.filePath(QStringLiteral("p%1").arg(i))});
            procs.push_back(std::move(p));
        }
        // All open the million, then start logging together.
        for (auto &p : procs) {
            QByteArray got;
            while (!got.contains("READY") && p->state() != QProcess::NotRunning) {
                p->waitForReadyRead(1000);
                got += p->readAllStandardOutput();
            }
            std::printf("%s", got.constData());
        }
        // Each write reaches its process at once (QProcess buffers otherwise).
        for (auto &p : procs) {
            p->write("GO\n");
            p->waitForBytesWritten(1000);
        }
        std::vector<double> lat;
        long seen = 0;
        for (int i = 0; i < kPositions; ++i) {
            procs[size_t(i)]->waitForFinished((kSeconds + 120) * 1000);
            std::printf("%s", procs[size_t(i)]->readAllStandardOutput().constData());
            QFile f(dir.filePath(QStringLiteral("p%1").arg(i)));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &l : f.readAll().split('\n'))
                if (!l.isEmpty()) {
                    lat.push_back(l.toDouble() / 1e6);
                    ++seen;
                }
        }
        std::sort(lat.begin(), lat.end());
        auto pct = [&](double q) { return lat.empty() ? 0.0 : lat[std::min(lat.size() - 1, size_t(q * double(lat.size())))]; };
        const long expected = long(kPositions) * (kPositions - 1) * kRate * kSeconds;
        state.SetIterationTime(pct(0.99));
        state.counters["p50_ms"] = pct(0.50) * 1000;
        state.counters["p99_ms"] = pct(0.99) * 1000;
        state.counters["max_ms"] = lat.empty() ? 0 : lat.back() * 1000;
        state.counters["seen"] = double(seen);
        state.counters["expected"] = double(expected);
        state.counters["x_limit_1s"] = pct(0.99) / 1.0;
        std::printf("four positions, %d QSOs/s each for %d s: seen %ld of %ld, p50 %.0f ms, p99 %.0f ms, max %.0f ms\n",
                    kRate, kSeconds, seen, expected, pct(0.5) * 1000, pct(0.99) * 1000,
                    lat.empty() ? 0.0 : lat.back() * 1000);
    }
}
BENCHMARK(BM_FourPositions)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// One position: opens, waits for GO, logs kRate QSOs a second for kSeconds,
// stamping each with its post time; notes how long each QSO of the others
// took to reach its table; writes those delays (µs) to its file.
int position(const QStringList &a)
{
    ConnectionParams p;
    p.host = a[2];
    p.port = a[3].toInt();
    p.database = a[4];
    p.user = a[5];
    p.password = a[6];
    p.sslMode = QStringLiteral("disable");
    const QString name = a[7];
    TraficTable table;
    SharedLogbook sl;
    sl.setQueuePath(a[8] + QStringLiteral(".queue"));
    QElapsedTimer opened;
    opened.start();
    sl.open(p, table);
    std::printf("%s: opened %d QSOs in %.2f s\nREADY\n", qPrintable(name), table.RecordCount(),
                opened.elapsed() / 1000.0);
    std::fflush(stdout);

    std::vector<qint64> delays;
    const QString mine = name + u':';
    QObject::connect(&table, &TraficTable::afterPost, [&] {
        // A post from the sync is the last data row when it is an arrival.
        const TableData &d = table.Data();
        const int row = d.rowCount() - 1;
        const QString note = d.asString(row, QsoField::Manager);
        if (note.startsWith(u"t:") && !note.mid(2).startsWith(mine)) {
            const qint64 stamp = note.section(u':', 2, 2).toLongLong();
            if (stamp > 0)
                delays.push_back(nowUs() - stamp);
        }
    });
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 2;
    int logged = 0;
    QTimer tick;
    const qint64 start = nowUs();
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // Catch up with the schedule: kRate a second from the start.
        const qint64 due = (nowUs() - start) * kRate / 1000000;
        while (logged < due && logged < kRate * kSeconds) {
            QVariantList v{QVariant(), QStringLiteral("%1/%2").arg(name).arg(logged), QDate::currentDate(),
                           QTime::currentTime(), "20m", "FT8", "-10", "-12", "France", "14", "27", "EU", "", "",
                           "", QStringLiteral("t:%1:%2").arg(name).arg(nowUs()), false, false, false, false,
                           "JN18", false, false, 227};
            v += QVariantList(QsoField::Count97 - QsoField::Count);
            table.AppendRecord(v);
            ++logged;
        }
        if (nowUs() - start > qint64(kSeconds + 3) * 1000000)
            QCoreApplication::quit();
    });
    tick.start(10);
    QCoreApplication::exec();
    QFile f(a[8]);
    if (!f.open(QIODevice::WriteOnly))
        return 3;
    QTextStream out(&f);
    for (qint64 d : delays)
        out << d << '\n';
    std::printf("%s: logged %d, saw %zu of the others', %d waiting\n", qPrintable(name), logged, delays.size(),
                sl.pendingCount());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--position")
        return position(app.arguments());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
