// How long the user-interface thread is held by the rig link while the
// radio stops answering: a real rigctld (Hamlib's dummy radio) is stopped
// with SIGSTOP for 8 s, then continued, while the client polls every 500 ms.
// The figure is the longest gap between two turns of the event loop (a 2 ms
// timer) minus its period; the target is 50 ms. Also the time from SIGCONT
// to the radio being read again.
#include <benchmark/benchmark.h>

#include "rig/rigclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <csignal>

using namespace trafi::rig;

namespace {

constexpr double kTargetMs = 50.0;

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_StoppedRadioUiBlock(benchmark::State &state)
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("rigctld"));
    if (exe.isEmpty()) {
        state.SkipWithError("rigctld missing (libhamlib-utils)");
        return;
    }
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    QProcess rigctld;
    rigctld.setStandardOutputFile(QProcess::nullDevice());
    rigctld.setStandardErrorFile(QProcess::nullDevice());
    rigctld.start(exe, {"-m", "1", "-T", "127.0.0.1", "-t", QString::number(port)});
    rigctld.waitForStarted();
    QThread::msleep(500);
    double worst = 0, recovery = 0;
    for (auto _ : state) {
        RigClient rig;
        rig.setServer(QStringLiteral("127.0.0.1"), port);
        rig.setPollInterval(500);
        rig.start();
        for (int i = 0; i < 100 && !rig.state().connected; ++i)
            spin(50);
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = qMax(longest, clock.nsecsElapsed() - last);
            last = clock.nsecsElapsed();
        });
        tick.start(2);
        ::kill(pid_t(rigctld.processId()), SIGSTOP);
        spin(8000);
        ::kill(pid_t(rigctld.processId()), SIGCONT);
        QElapsedTimer back;
        back.start();
        while (!rig.state().connected && back.elapsed() < 30000)
            spin(10);
        recovery = back.elapsed();
        tick.stop();
        worst = double(longest) / 1e6 - 2.0;
        state.SetIterationTime(worst / 1000.0);
    }
    rigctld.kill();
    rigctld.waitForFinished();
    state.counters["ui_block_ms"] = worst;
    state.counters["ratio_to_50ms"] = worst / kTargetMs;
    state.counters["recovery_ms"] = recovery;
}

} // namespace

BENCHMARK(BM_StoppedRadioUiBlock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
