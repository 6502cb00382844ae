// One operating position in its own process, for the tests and the bench:
// opens the shared logbook, appends, edits and deletes at random, then on
// "SYNC <change id>" read from stdin catches up with the server, writes its
// table to a file and exits.
//
//   sharedlog_position <socket dir> <port> <base> <user> <password> <queue>
//                      <name> <seed> <operations> <dump file>
//
// Prints "APPENDED <call> <number>" for each QSO it logged and "DONE".
#include "logbook/qsorecord.h"
#include "sharedlog/sharedlog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <random>

using namespace trafi;

namespace {
// k spreads the QSOs over dates and times: for k = 310 the date is 10 days after the base day and
// the time is 22:10. The first value is left null.
QVariantList qso(const QString &call, int k)
{
    QVariantList v{QVariant(), call, QDate(2024, 1, 1).addDays(k % 300), QTime(k % 24, k % 60), "20m", "CW",
                   "599", "579", "France", "14", "27", "EU", "", "", "", "", false, false, false, false,
                   "JN18", false, false, 227};
    // Pads the row with null values up to the Count97 field count.
    v += QVariantList(QsoField::Count97 - QsoField::Count);
    return v;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    // Eleven entries: the program name and the ten arguments.
    if (a.size() != 11) {
        std::fprintf(stderr, "usage: see the source\n");
        return 2;
    }
    ConnectionParams p;
    p.host = a[1];
    p.port = a[2].toInt();
    p.database = a[3];
    p.user = a[4];
    p.password = a[5];
    p.sslMode = QStringLiteral("disable");
    const QString name = a[7];
    // Seeding from the command line makes each position's series of operations repeatable.
    std::mt19937 rnd(a[8].toUInt());
    const int operations = a[9].toInt();
    const QString dumpPath = a[10];

    TraficTable table;
    SharedLogbook shared;
    shared.setQueuePath(a[6]);
    QTextStream out(stdout);
    // Conflicts and errors are printed as lines, flushed at once, for the process reading stdout.
    QObject::connect(&shared, &SharedLogbook::conflict, [&](const QString &) { out << "CONFLICT\n" << Qt::flush; });
    QObject::connect(&shared, &SharedLogbook::errorOccurred,
                     [&](const QString &m) { out << "ERROR " << m.simplified() << "\n" << Qt::flush; });
    try {
        // open() reports failure by throwing SharedLogError; the position then exits with code 1.
        shared.open(p, table);
    } catch (const SharedLogError &e) {
        out << "ERROR " << e.message().simplified() << "\n" << Qt::flush;
        return 1;
    }

    for (int k = 0; k < operations; ++k) {
        // Runs pending events on each turn so the shared logbook's queued work advances while the
        // loop runs.
        QCoreApplication::processEvents();
        // Dice values 0 to 6 append, 7 and 8 edit, 9 deletes; with fewer than three records it
        // always appends, so edits and deletes find rows.
        const int dice = int(rnd() % 10);
        try {
            if (dice < 7 || table.RecordCount() < 3) {
                // name/k is unique within this position, so each appended call can be traced back.
                const QString call = QStringLiteral("%1/%2").arg(name).arg(k);
                table.AppendRecord(qso(call, k));
                out << "APPENDED " << call << ' '
                    << table.Data().intValue(table.CurrentRow(), QsoField::NmrQso) << "\n";
            } else {
                // Picks a random record by its 1-based number, from 1 to RecordCount().
                table.SetRecNo(1 + int(rnd() % uint(table.RecordCount())));
                if (dice < 9) {
                    table.Edit();
                    table.Fields(QsoField::Manager).SetAsString(QStringLiteral("%1 #%2").arg(name).arg(k));
                    table.Post();
                } else {
                    table.Delete();
                }
            }
        } catch (const TableError &e) {
            out << "ERROR " << e.message().simplified() << "\n";
        }
        // About one turn in four pauses for under 3000 microseconds.
        if (rnd() % 4 == 0)
            QThread::usleep(rnd() % 3000);
    }
    out << "DONE\n" << Qt::flush;

    // Waits for the driver's last change id, then catches up to it.
    QSocketNotifier in(0, QSocketNotifier::Read);
    qint64 target = -1;
    QObject::connect(&in, &QSocketNotifier::activated, [&] {
        char line[64] = {};
        if (!std::fgets(line, sizeof line, stdin)) {
            QCoreApplication::exit(3);
            return;
        }
        const QByteArray l(line);
        if (l.startsWith("SYNC "))
            target = l.mid(5).trimmed().toLongLong();
    });
    QElapsedTimer waited;
    waited.start();
    // Polls for up to 120 seconds, 50 ms of events at a time.
    while (waited.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // syncNow() is tried only after the position's own queued changes have all been sent.
        if (target >= 0 && shared.pendingCount() == 0) {
            shared.syncNow();
            if (shared.lastChange() >= target)
                break;
        }
    }
    QFile dump(dumpPath);
    if (!dump.open(QIODevice::WriteOnly))
        return 4;
    QTextStream d(&dump);
    // One line per record in table order, as number:call:manager.
    for (int pos = 0; pos < table.RecordCount(); ++pos) {
        const int row = table.RowAt(pos);
        d << table.Data().asString(row, QsoField::NmrQso) << ':' << table.Data().asString(row, QsoField::Indicatif)
          << ':' << table.Data().asString(row, QsoField::Manager) << '\n';
    }
    // Exit code 5 means the position did not catch up with the target change id in time.
    return shared.lastChange() >= target ? 0 : 5;
}
