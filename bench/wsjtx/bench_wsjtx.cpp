// The WSJT-X link on large logbooks. A QSO reported by WSJT-X, from the
// datagram to the record appended (decode, checks, country, the record and
// its five orders) on a 100,000-QSO logbook: target 1 ms. The worked-before
// status of the 50 stations of one FT8 period (the caller read from each
// decoded text, country, band and callsign look-up) on a 1,000,000-QSO
// logbook: target 1 ms. Each prints its ratio to the target.
#include <benchmark/benchmark.h>

#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "support/daynumbers.h"
#include "wsjtx/messagelog.h"
#include "wsjtx/pendingqsos.h"
#include "wsjtx/qsologger.h"
#include "wsjtx/receiver.h"
#include "wsjtx/workedindex.h"

#include "qsogen.h"
#include "wsjtxsender.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>

using namespace trafi;
using namespace trafi::wsjtx;

namespace {

constexpr double kTargetMs = 1.0;

const DxccList &dxcc()
{
    static DxccList list = [] {
        DxccList l;
        if (!l.load(QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta"), AdifCodeRule::MinusOneWhenInvalid))
            l.parse("F|France|27|14|48N|2E|EU|227\r\nK|Etats-Unis|08|05|38N|97W|NA|291\r\n",
                    AdifCodeRule::MinusOneWhenInvalid);
        return l;
    }();
    return list;
}

// A logbook of n generated QSOs, built straight in the table image.
void fillLogbook(TraficTable &t, int n)
{
    using namespace QsoField;
    using namespace trafi::bench;
    QsoGenerator gen(4321 + n);
    TableData d;
    d.setFields(logbookFieldDefs(LogbookMaker::Trafilog));
    d.indexes = logbookIndexDefs();
    d.reserveRows(n);
    const long double start = dateToDays(QDate(2004, 1, 1));
    for (int i = 0; i < n; ++i) {
        const GeneratedQso q = gen.next();
        const int row = d.appendRow();
        d.setInt(row, NmrQso, i + 1);
        d.setTextBytes(row, Indicatif, q.callsign);
        d.setFloat(row, Date, start + q.day);
        d.setFloat(row, Heure, timeToDays(QTime(0, 0).addSecs(q.minute * 60)));
        d.setTextBytes(row, Bande, kBands[q.band]);
        d.setTextBytes(row, Mode, kModes[q.mode]);
        d.setTextBytes(row, Rst_lui, "599");
        d.setTextBytes(row, Rst_moi, "579");
        d.setTextBytes(row, Pays_dxcc, kCountries[q.country]);
        d.setTextBytes(row, Zone_WAC, "EU");
        d.setTextBytes(row, Locator, q.locator);
        d.setInt(row, AdifCode, 200 + q.country);
    }
    t.LoadFromData(std::move(d));
    t.SetIndexName(kByNumero);
    t.Last();
}

void BM_QsoReported(benchmark::State &state)
{
    TraficTable table;
    fillLogbook(table, int(state.range(0)));
    QTemporaryDir dir;
    MessageLog log;
    PendingQsos pending(dir.filePath(QStringLiteral("pending.json")));
    QsoLogger logger([&table] { return &table; }, dxcc(), &pending, &log);
    // Datagrams made beforehand, one new station each.
    std::vector<QByteArray> datagrams;
    const QDateTime on(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    for (int i = 0; i < 20000; ++i) {
        wsjtxtest::Logged q;
        q.dxCall = QStringLiteral("K%1%2").arg(i % 10).arg(QString::number(i, 36).toUpper());
        q.dxGrid = QStringLiteral("FN42");
        q.on = on.addSecs(60 * i);
        q.off = q.on.addSecs(45);
        q.txFrequency = 14074000 + i % 3000;
        q.mode = QStringLiteral("FT8");
        q.reportSent = QStringLiteral("-10");
        q.reportReceived = QStringLiteral("-12");
        q.txPower = QStringLiteral("50");
        q.myCall = QStringLiteral("F5XYZ");
        q.myGrid = QStringLiteral("JN18");
        datagrams.push_back(wsjtxtest::qsoLogged(3, q));
    }
    size_t next = 0;
    double total = 0;
    for (auto _ : state) {
        const QByteArray &b = datagrams[next++ % datagrams.size()];
        const auto t0 = std::chrono::steady_clock::now();
        const DecodeResult r = decodeMessage(b);
        logger.receive(fromQsoLogged(r.message));
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
    }
    if (pending.count() != 0)
        state.SkipWithError("a QSO was refused");
    const double ms = total * 1000.0 / double(state.iterations());
    state.counters["ms_per_qso"] = ms;
    state.counters["ratio_to_1ms"] = ms / kTargetMs;
}

void BM_WorkedBefore50Decodes(benchmark::State &state)
{
    TraficTable table;
    fillLogbook(table, int(state.range(0)));
    WorkedIndex index(dxcc());
    index.setTable(&table);
    index.refresh(); // the one pass, when the link starts
    // One period of decodes: stations of the logbook and new ones.
    QStringList texts;
    trafi::bench::QsoGenerator gen(99);
    for (int i = 0; i < 50; ++i) {
        QString call = QString::fromLatin1(gen.next().callsign).replace(QChar(0xD8), u'0');
        if (i % 3 == 0)
            call = QStringLiteral("JA%1XY%2").arg(i % 10).arg(QChar(u'A' + i % 26));
        texts << (i % 2 ? QStringLiteral("CQ %1 JN18").arg(call) : QStringLiteral("F5XYZ %1 -12").arg(call));
    }
    const QString band = QStringLiteral("20m");
    // The callsign order is built once, at the first look-up after opening.
    const auto w0 = std::chrono::steady_clock::now();
    table.LookupRows(kByIndicatif, {QStringLiteral("K1ABC")});
    state.counters["first_lookup_ms"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count() * 1000.0;
    double total = 0;
    int found = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const QString &text : std::as_const(texts))
            found += int(index.status(decodedCallsign(text), band));
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
    }
    benchmark::DoNotOptimize(found);
    const double ms = total * 1000.0 / double(state.iterations());
    state.counters["ms_per_50"] = ms;
    state.counters["ratio_to_1ms"] = ms / kTargetMs;
}

} // namespace

BENCHMARK(BM_QsoReported)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_WorkedBefore50Decodes)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
