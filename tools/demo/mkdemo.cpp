// Writes the demo logbook shipped in data/: invented contacts of a fictitious
// French station, countries from the DXCC list. With --v97, the same contacts
// in a 9.7 logbook with frequencies, submodes, LoTW and eQSL confirmations.
//   trafi_mkdemo [--v97] <Dxcc.dta> <Demo.tfb> [count] [seed]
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
    QStringList args = app.arguments();
    // The flag is removed wherever it appears, so the positional arguments keep their indexes;
    // args[0] is the program itself.
    const bool v97 = args.removeAll(QStringLiteral("--v97")) > 0;
    QTextStream err(stderr);
    // Usage errors exit with 2, a list that fails to load or a table error with 1.
    if (args.size() < 3) {
        err << "usage: trafi_mkdemo [--v97] <Dxcc.dta> <Demo.tfb> [count] [seed]\n";
        return 2;
    }
    DxccList dxcc;
    DxccLoadError e;
    if (!dxcc.load(args[1], AdifCodeRule::Required, &e)) {
        err << args[1] << ": " << e.message() << "\n";
        return 1;
    }
    // Without arguments: 400 contacts and a fixed seed, so repeated runs write the same file. Text
    // that is not a number gives 0, hence an empty log.
    const int count = args.size() > 3 ? args[3].toInt() : 400;
    const quint32 seed = args.size() > 4 ? args[4].toUInt() : 20240601u;
    const QVector<DemoQso> qsos = makeDemoQsos(dxcc, count, seed, QDate(2024, 6, 1));

    TraficTable table;
    table.CreateLogbook(true, v97 ? LogbookLayout::V97 : LogbookLayout::V96a);
    // Empty texts and invalid dates are stored as nulls rather than as empty values.
    auto text = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    auto date = [](const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); };
    try {
        for (const DemoQso &q : qsos) {
            // The values follow the 9.6a field order; the literal false values fill fields that
            // DemoQso has no member for.
            QVariantList v{QVariant(), q.call, q.date, q.time, q.band, q.mode, q.rstSent, q.rstRcvd,
                           q.country, q.cq, q.itu, q.wac, q.iota, q.difm, q.wasDdfm, q.info, q.qslRec,
                           q.qslEnv, false, false, q.locator, false, q.eqsl, q.adif};
            if (v97) {
                // Growing to the 9.7 count fills the new fields with nulls before the named ones
                // are set.
                v.resize(QsoField::Count97);
                namespace F = QsoField;
                // A frequency of 0, from a band without a plan, is stored as null.
                v[F::Frequence] = q.freqMhz > 0 ? QVariant(q.freqMhz) : QVariant();
                v[F::SousMode] = text(q.submode);
                v[F::LotwEnv] = text(q.lotwSent);
                v[F::LotwRec] = text(q.lotwRcvd);
                v[F::LotwDateEnv] = date(q.lotwSentDate);
                v[F::LotwDateRec] = date(q.lotwRcvdDate);
                v[F::eQslEnv] = text(q.eqslSent);
                v[F::eQslDateEnv] = date(q.eqslSentDate);
                v[F::eQslDateRec] = date(q.eqslRcvdDate);
            }
            table.AppendRecord(v);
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
