// Writes the demo logbook shipped in data/: invented contacts of a fictitious
// French station, countries from the DXCC list.
//   trafi_mkdemo <Dxcc.dta> <Demo.tfb> [count] [seed]
#include "demoqsos.h"

#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace trafi;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 3) {
        err << "usage: trafi_mkdemo <Dxcc.dta> <Demo.tfb> [count] [seed]\n";
        return 2;
    }
    DxccList dxcc;
    DxccLoadError e;
    if (!dxcc.load(args[1], AdifCodeRule::Required, &e)) {
        err << args[1] << ": " << e.message() << "\n";
        return 1;
    }
    const int count = args.size() > 3 ? args[3].toInt() : 400;
    const quint32 seed = args.size() > 4 ? args[4].toUInt() : 20240601u;
    const QVector<DemoQso> qsos = makeDemoQsos(dxcc, count, seed, QDate(2024, 6, 1));

    TraficTable table;
    table.CreateLogbook(true);
    try {
        for (const DemoQso &q : qsos) {
            table.AppendRecord({QVariant(), q.call, q.date, q.time, q.band, q.mode, q.rstSent, q.rstRcvd,
                                q.country, q.cq, q.itu, q.wac, q.iota, q.difm, q.wasDdfm, q.info, q.qslRec,
                                q.qslEnv, false, false, q.locator, false, q.eqsl, q.adif});
        }
        table.SetIndexName(kByNumero);
        table.SaveToFile(args[2]);
    } catch (const TableError &x) {
        err << x.message() << "\n";
        return 1;
    }
    QTextStream(stdout) << qsos.size() << " QSO -> " << args[2] << "\n";
    return 0;
}
