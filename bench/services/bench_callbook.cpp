// The full entry dialog on a 100,000-QSO logbook while a callbook look-up
// hangs (a server on 127.0.0.1 that takes the request and never answers):
// one keystroke in the callsign field, and leaving the field (which drops
// the hanging request and asks again). The target is 2 ms each, in wall
// time, since waiting on the network would show there and not in CPU time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "dxcc/dxcclist.h"
#include "entry/saisiform.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "online/secretstore.h"
#include "services/callbookwindows.h"
#include "ui/interaction.h"
#include "ui/settings.h"

#include "demoqsos.h"

using namespace trafi;

namespace {

constexpr int kQsos = 100000;
constexpr double kTargetMs = 2.0;
QTcpServer *g_server = nullptr;
int g_requests = 0;

void makeLogbook(TDM &dm)
{
    const QVector<DemoQso> qsos = makeDemoQsos(dxccList(), kQsos, 99, QDate(2005, 1, 1));
    TraficTable &t = *dm.Table();
    t.DisableControls();
    for (const DemoQso &q : qsos)
        t.AppendRecord({QVariant(), q.call,   q.date, q.time, q.band,    q.mode, q.rstSent, q.rstRcvd,
                        q.country,  q.cq,     q.itu,  q.wac,  q.iota,    q.difm, q.wasDdfm, q.info,
                        q.qslRec,   q.qslEnv, false,  false,  q.locator, false,  q.eqsl,    q.adif});
    t.EnableControls();
    t.SetIndexName(kByNumero);
    t.Last();
}

void key(QWidget *w, int k, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

// Until the server holds one more request than before: the look-up hangs.
bool waitForRequest(int before)
{
    QElapsedTimer t;
    t.start();
    while (g_requests <= before && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return g_requests > before;
}

void setService(int service)
{
    Settings().writeInteger(QStringLiteral("Annuaire"), QStringLiteral("Service"), service);
    CallbookSettingsChanged();
}

double g_baselineMs = 0;

// One letter typed and taken back, timed up to its repaint; the mean in ms.
double timeKeystrokes(benchmark::State &state, QLineEdit *edit)
{
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        key(edit, Qt::Key_C, QStringLiteral("C"));
        QCoreApplication::processEvents();
        const double s = t.nsecsElapsed() / 1e9;
        total += s;
        state.SetIterationTime(s);
        state.PauseTiming();
        key(edit, Qt::Key_Backspace, QString());
        state.ResumeTiming();
    }
    return total * 1000 / double(state.iterations());
}

// The same keystroke with no callbook chosen: the dialog's own cost, for the ratio.
void BM_KeystrokeNoCallbook(benchmark::State &state)
{
    setService(0);
    TSaisiForm form(nullptr);
    form.show();
    auto *edit = form.findChild<QLineEdit *>(QStringLiteral("IndicEdit"));
    edit->setText(QStringLiteral("DL1AB"));
    emit edit->editingFinished();
    const double meanMs = timeKeystrokes(state, edit);
    g_baselineMs = meanMs;
    state.counters["target_ms"] = kTargetMs;
    setService(1);
}

void BM_KeystrokeWhileLookupHangs(benchmark::State &state)
{
    TSaisiForm form(nullptr);
    form.show();
    auto *edit = form.findChild<QLineEdit *>(QStringLiteral("IndicEdit"));
    edit->setText(QStringLiteral("DL1AB"));
    const int before = g_requests;
    emit edit->editingFinished();
    if (!waitForRequest(before)) {
        state.SkipWithError("the look-up never reached the server");
        return;
    }
    const double meanMs = timeKeystrokes(state, edit);
    state.counters["connections"] = g_requests - before;
    // 1.0: the hanging look-up costs the keystroke nothing.
    if (g_baselineMs > 0)
        state.counters["ratio_to_no_callbook"] = meanMs / g_baselineMs;
    state.counters["target_ms"] = kTargetMs;
}

void BM_LeaveFieldWhileLookupHangs(benchmark::State &state)
{
    TSaisiForm form(nullptr);
    form.show();
    auto *edit = form.findChild<QLineEdit *>(QStringLiteral("IndicEdit"));
    edit->setText(QStringLiteral("DL1AB"));
    int before = g_requests;
    emit edit->editingFinished();
    if (!waitForRequest(before)) {
        state.SkipWithError("the look-up never reached the server");
        return;
    }
    const int first = g_requests;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        edit->setText(QStringLiteral("DL%1AB").arg(++n % 10));
        QCoreApplication::processEvents();  // the new call's own repaint is not the look-up's
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        emit edit->editingFinished();
        QCoreApplication::processEvents();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    // Each new look-up replaced the hanging one and is itself left hanging.
    waitForRequest(first);
    state.counters["connections"] = g_requests - first;
    state.counters["target_ms"] = kTargetMs;
}

} // namespace

BENCHMARK(BM_KeystrokeNoCallbook)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_KeystrokeWhileLookupHangs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_LeaveFieldWhileLookupHangs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Settings::useFolder(dir.filePath(QStringLiteral("settings")));
    SetUI(new ScriptedInteraction);
    if (!dxccList().load(QStringLiteral(TRAFI_DATA_DIR "/Dxcc.dta"), AdifCodeRule::Required))
        qFatal("Dxcc.dta");

    // Takes every request and never answers.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        while (QTcpSocket *s = server.nextPendingConnection()) {
            ++g_requests;  // one request per connection: the client closes it when it gives up
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); });
        }
    });
    g_server = &server;
    {
        Settings s;
        s.writeInteger(QStringLiteral("Annuaire"), QStringLiteral("Service"), 1);
        s.writeString(QStringLiteral("Annuaire"), QStringLiteral("Utilisateur"), QStringLiteral("f4xyz"));
        s.writeString(QStringLiteral("Annuaire"), QStringLiteral("AdresseQRZ"),
                      QStringLiteral("http://127.0.0.1:%1/xml/").arg(server.serverPort()));
        s.writeString(QStringLiteral("Annuaire"), QStringLiteral("FichierCache"), dir.filePath(QStringLiteral("a.json")));
        s.writeInteger(QStringLiteral("Annuaire"), QStringLiteral("DelaiMs"), 120000);
    }
    auto *secrets = new MemorySecretStore;
    secrets->values.insert(CallbookPasswordKey(CallbookService::Qrz), QStringLiteral("secret"));
    SetSecrets(secrets);
    RegisterCallbook();

    TDM dm;
    dm.NewLogbook();
    makeLogbook(dm);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
