// Live sync between positions on a real PostgreSQL server: changes through
// NOTIFY, numbers from the server, conflicts, the offline queue, and
// positions in separate processes.
#include "common/logfixtures.h"
#include "common/pgserver.h"
#include "logbook/mergesort.h"
#include "logbook/qsorecord.h"
#include "sharedlog/sharedlog.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <libpq-fe.h>

#include <thread>

using namespace trafi;

namespace {
// Returns the whole file, or an empty array when it cannot be opened.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Two positions in one process, each with its own table and queue.
class TestSharedSync : public QObject {
    Q_OBJECT

    test::PgServer m_pg;
    int m_bases = 0;
    QTemporaryDir m_dir;

    // One operating position: its table, its SharedLogbook, and the conflict and error messages
    // the logbook has emitted.
    struct Position {
        TraficTable table;
        SharedLogbook shared;
        QStringList conflicts, errors;
        // The queue path is set before open, because open takes hold of the queue. Both signals
        // are connected before open, so nothing emitted while opening is missed. The lambdas use
        // shared as their context, so the connections end with the position.
        Position(const ConnectionParams &p, const QString &queue)
        {
            shared.setQueuePath(queue);
            QObject::connect(&shared, &SharedLogbook::conflict, &shared, [this](const QString &m) { conflicts << m; });
            QObject::connect(&shared, &SharedLogbook::errorOccurred, &shared, [this](const QString &m) { errors << m; });
            shared.open(p, table);
        }
        // Pads the values to the 9.7 layout, as the published base has.
        void append(const QString &call)
        {
            table.AppendRecord(fixtures::values({call}) + QVariantList(QsoField::Count97 - QsoField::Count));
        }
        // Leaves the table in Edit without posting, so each test chooses when the change is sent.
        // If the number is not found, QVERIFY fails the test and returns.
        void edit(qint64 number, const QString &note)
        {
            QVERIFY(table.GoToRow(table.LookupFirst(kByNumero, {number})));
            table.Edit();
            table.Fields(QsoField::Manager).SetAsString(note);
        }
        // Deletes the record with that number. Unlike edit, nothing waits for a Post.
        void remove(qint64 number)
        {
            QVERIFY(table.GoToRow(table.LookupFirst(kByNumero, {number})));
            table.Delete();
        }
        // "<absent>" tells a missing record apart from one whose Manager field is empty.
        QString note(qint64 number) const
        {
            const int row = table.LookupFirst(kByNumero, {number});
            return row < 0 ? QStringLiteral("<absent>") : table.Data().asString(row, QsoField::Manager);
        }
    };

    // Parameters of the current test's base, set by publishBase.
    ConnectionParams m_p;

    // A base with two QSOs (numbers 0 and 1).
    void publishBase()
    {
        // Bases are named s1, s2, …, one per test.
        m_p = m_pg.params(m_pg.createDatabase(QStringLiteral("s%1").arg(++m_bases)));
        TraficTable src;
        src.CreateLogbook(true, LogbookLayout::V97);
        src.AppendRecord(fixtures::values({QStringLiteral("F6AAA")}) + QVariantList(QsoField::Count97 - QsoField::Count));
        src.AppendRecord(fixtures::values({QStringLiteral("DL1ZZ")}) + QVariantList(QsoField::Count97 - QsoField::Count));
        SharedLogbook::publish(m_p, src);
    }
    // The queue file name combines the position's name and the base counter, so each test starts
    // from empty queues.
    std::unique_ptr<Position> position(const QString &name)
    {
        return std::make_unique<Position>(m_p, m_dir.filePath(QStringLiteral("%1-%2.queue").arg(name).arg(m_bases)));
    }
    // Runs SQL on the current test's base and returns the result as text.
    QString server(const QString &sql) { return m_pg.sql(sql, m_p.database); }

private slots:
    void initTestCase()
    {
        if (!m_pg.start()) {
            if (m_pg.binariesMissing())
                QSKIP(qPrintable(m_pg.skipReason()));
            QFAIL(qPrintable(m_pg.skipReason()));
        }
    }
    // Before each test, the server is brought back up in case an earlier test stopped it. Then a
    // new base with two QSOs is published.
    void init() { QVERIFY(m_pg.start()); publishBase(); }
    void cleanupTestCase() { m_pg.stop(); }

    // Appends, edits and deletes reach the other position through NOTIFY;
    // numbers come from the server, so two positions never share one.
    void changesReachTheOtherPosition()
    {
        auto a = position(QStringLiteral("a")), b = position(QStringLiteral("b"));
        a->append(QStringLiteral("EA3XYZ"));
        b->append(QStringLiteral("I2ABC"));    // before A's has arrived
        // Numbers come from the server's sequence. With 0 and 1 already taken, A gets 2 and B gets
        // 3, even though B has not yet seen A's QSO.
        QCOMPARE(a->table.Data().intValue(a->table.CurrentRow(), QsoField::NmrQso), 2);
        QCOMPARE(b->table.Data().intValue(b->table.CurrentRow(), QsoField::NmrQso), 3);
        // QTRY_COMPARE keeps the event loop running, which lets the NOTIFY deliveries arrive.
        QTRY_COMPARE(a->table.RecordCount(), 4);
        QTRY_COMPARE(b->table.RecordCount(), 4);
        QCOMPARE(fixtures::calls(a->table), fixtures::calls(b->table));

        // A edits the QSO that B logged.
        a->edit(3, QStringLiteral("QSL via bureau"));
        a->table.Post();
        QTRY_COMPARE(b->note(3), QStringLiteral("QSL via bureau"));
        b->remove(0);
        QTRY_COMPARE(a->note(0), QStringLiteral("<absent>"));
        QCOMPARE(fixtures::calls(a->table), fixtures::calls(b->table));
        // The server holds exactly what both positions show: QSO 0 deleted, and the others in
        // number order.
        QCOMPARE(server(QStringLiteral("SELECT string_agg(indicatif, ',' ORDER BY nmrqso) FROM qso")),
                 QStringLiteral("DL1ZZ,EA3XYZ,I2ABC"));
        QVERIFY(a->conflicts.isEmpty() && b->conflicts.isEmpty());
        QVERIFY(a->errors.isEmpty() && b->errors.isEmpty());
    }

    // The operator's cursor stays on its record while the others' arrive.
    void cursorStaysWhileOthersLog()
    {
        auto a = position(QStringLiteral("a")), b = position(QStringLiteral("b"));
        // The cursor on A is put on QSO 0 before the other position starts writing.
        QVERIFY(a->table.GoToRow(a->table.LookupFirst(kByNumero, {0})));
        b->append(QStringLiteral("EA3XYZ"));
        b->remove(1);
        // 2 records + 1 appended − 1 deleted = 2.
        QTRY_COMPARE(a->table.RecordCount(), 2);
        // The cursor is still on QSO 0 after both changes arrived.
        QCOMPARE(a->table.Data().intValue(a->table.CurrentRow(), QsoField::NmrQso), 0);
    }

    // A change arriving while the operator edits waits for the post.
    void othersWaitForTheEdit()
    {
        auto a = position(QStringLiteral("a")), b = position(QStringLiteral("b"));
        // A stays in Edit on QSO 1 while B appends.
        a->edit(1, QStringLiteral("en cours"));
        b->append(QStringLiteral("EA3XYZ"));
        // After 300 ms B's append has had time to arrive, yet A is still in Edit, so the change
        // was held back.
        QTest::qWait(300);
        QCOMPARE(a->table.state(), TraficTable::State::Edit);
        a->table.Post();
        // After the post, the held change is applied: 2 + 1 = 3 records.
        QTRY_COMPARE(a->table.RecordCount(), 3);
        QTRY_COMPARE(b->note(1), QStringLiteral("en cours"));
    }

    // Two positions edit the same QSO: the second is told and sees the first's values.
    void secondEditIsRefused_data()
    {
        QTest::addColumn<bool>("secondDeletes");
        QTest::newRow("edit after edit") << false;
        QTest::newRow("delete after edit") << true;
    }
    void secondEditIsRefused()
    {
        QFETCH(bool, secondDeletes);
        auto a = position(QStringLiteral("a")), b = position(QStringLiteral("b"));
        // A starts editing first. In the edit row, B also starts before A posts.
        a->edit(1, QStringLiteral("de A"));
        if (!secondDeletes)
            b->edit(1, QStringLiteral("de B"));
        // A's post lands first, so B's post or delete is the second write.
        a->table.Post();
        if (secondDeletes)
            b->remove(1);
        else
            b->table.Post();
        // B gets exactly one conflict, and its record is reloaded with A's value.
        QCOMPARE(b->conflicts.size(), 1);
        QVERIFY2(b->conflicts[0].contains(QStringLiteral("modifié sur un autre poste")), qPrintable(b->conflicts[0]));
        QCOMPARE(b->note(1), QStringLiteral("de A"));
        // The server keeps A's value.
        QCOMPARE(server(QStringLiteral("SELECT manager FROM qso WHERE nmrqso = 1")), QStringLiteral("de A"));
        QTRY_COMPARE(a->note(1), QStringLiteral("de A"));
        // The first writer is not told of any conflict.
        QVERIFY(a->conflicts.isEmpty());
    }

    void editOfADeletedQso()
    {
        auto a = position(QStringLiteral("a")), b = position(QStringLiteral("b"));
        // B starts editing QSO 0, A deletes it, and then B posts.
        b->edit(0, QStringLiteral("trop tard"));
        a->remove(0);
        b->table.Post();
        QCOMPARE(b->conflicts.size(), 1);
        QVERIFY(b->conflicts[0].contains(QStringLiteral("supprimé sur un autre poste")));
        // After the refusal, B's table drops the deleted QSO.
        QCOMPARE(b->note(0), QStringLiteral("<absent>"));
        // Only QSO 1 is left on the server.
        QCOMPARE(server(QStringLiteral("SELECT count(*) FROM qso")), QStringLiteral("1"));
    }

    // Server stopped during logging: the QSOs wait on disk, then arrive once.
    void offlineQueueArrivesOnce()
    {
        auto a = position(QStringLiteral("a"));
        QStringList status;
        // Collects the status text each time the status changes.
        connect(&a->shared, &SharedLogbook::statusChanged, this, [&] { status << a->shared.statusText(); });
        // With the server stopped, every write goes to the on-disk queue.
        m_pg.stop();
        a->append(QStringLiteral("EA3XYZ"));
        a->append(QStringLiteral("I2ABC"));
        a->edit(0, QStringLiteral("hors ligne"));
        a->table.Post();
        QVERIFY(!a->shared.isOnline());
        // Two appends and one edit: three queued changes.
        QCOMPARE(a->shared.pendingCount(), 3);
        QVERIFY2(a->shared.statusText().contains(QStringLiteral("hors ligne, 2 QSO et 1 changement en attente")),
                 qPrintable(a->shared.statusText()));
        // The local table shows all four QSOs while offline.
        QCOMPARE(a->table.RecordCount(), 4);
        QVERIFY(a->table.LookupFirst(kByNumero, {-1}) >= 0);   // numbered by the server later
        QVERIFY(m_pg.start());
        // Waits up to 15 s for the reconnect and for the queue to drain.
        QTRY_COMPARE_WITH_TIMEOUT(a->shared.pendingCount(), 0, 15000);
        QVERIFY(a->shared.isOnline());
        // The queued QSOs get numbers 2 and 3 in the order they were logged, each exactly once.
        QCOMPARE(server(QStringLiteral("SELECT string_agg(indicatif || ':' || nmrqso, ',' ORDER BY nmrqso) FROM qso")),
                 QStringLiteral("F6AAA:0,DL1ZZ:1,EA3XYZ:2,I2ABC:3"));
        QCOMPARE(server(QStringLiteral("SELECT manager FROM qso WHERE nmrqso = 0")), QStringLiteral("hors ligne"));
        // No local record keeps the offline number -1.
        QCOMPARE(a->table.LookupFirst(kByNumero, {-1}), -1);
        // QSO 3 exists locally under its server number, with an empty note.
        QCOMPARE(a->note(3), QString());
        QVERIFY(a->conflicts.isEmpty());
        // The queue file is removed once it is empty.
        QVERIFY(!QFile::exists(a->shared.queuePath()));
    }

    // The queue outlives the program; sending it again keeps one of each.
    void queueSurvivesClosingAndResending()
    {
        const QString queue = m_dir.filePath(QStringLiteral("kept-%1.queue").arg(m_bases));
        {
            TraficTable t;
            SharedLogbook s;
            s.setQueuePath(queue);
            s.open(m_p, t);
            m_pg.stop();
            t.AppendRecord(fixtures::values({QStringLiteral("EA3XYZ")}) + QVariantList(QsoField::Count97 - QsoField::Count));
            t.AppendRecord(fixtures::values({QStringLiteral("I2ABC")}) + QVariantList(QsoField::Count97 - QsoField::Count));
            QCOMPARE(s.pendingCount(), 2);
        }   // the program closes without the server
        // A copy of the full queue is kept before anything is sent.
        QVERIFY(QFile::copy(queue, queue + QStringLiteral(".copie")));
        QVERIFY(m_pg.start());
        // The first round sends the queue. The second restores the copy and sends the same changes
        // again; the server must still hold one of each.
        for (int round = 0; round < 2; ++round) {
            // The second round sends the same queue again (a reply lost with the link).
            if (round == 1)
                QVERIFY(QFile::copy(queue + QStringLiteral(".copie"), queue));
            TraficTable t;
            SharedLogbook s;
            s.setQueuePath(queue);
            s.open(m_p, t);
            // Open sends the queue itself, so nothing is pending once it returns with the server
            // up.
            QCOMPARE(s.pendingCount(), 0);
            QCOMPARE(t.RecordCount(), 4);
            // The second round leaves the same four QSOs, so resent changes are not written twice.
            QCOMPARE(server(QStringLiteral("SELECT string_agg(indicatif || ':' || nmrqso, ',' ORDER BY nmrqso) FROM qso")),
                     QStringLiteral("F6AAA:0,DL1ZZ:1,EA3XYZ:2,I2ABC:3"));
        }
    }

    // A queue file damaged after its last good change (a crash while
    // writing, a disk fault): what could be read is sent once, the rest is
    // kept aside and the operator told; a cut last change is no news.
    void damagedQueueKeepsWhatItCan_data()
    {
        // Each row appends raw bytes after the two queued QSOs. "told" says whether queueProblem
        // must report damage.
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("told");
        QTest::newRow("dernier changement coupé") << QByteArray("\0\0\1", 3) << false;
        QTest::newRow("octets abîmés") << QByteArray("\0\0\0\2\xAB\xCDxy", 8) << true;
    }
    void damagedQueueKeepsWhatItCan()
    {
        QFETCH(QByteArray, tail);
        QFETCH(bool, told);
        const QString queue = m_dir.filePath(QStringLiteral("damaged-%1.queue").arg(m_bases));
        {
            TraficTable t;
            SharedLogbook s;
            s.setQueuePath(queue);
            s.open(m_p, t);
            m_pg.stop();
            t.AppendRecord(fixtures::values({QStringLiteral("EA3XYZ")}) + QVariantList(QsoField::Count97 - QsoField::Count));
            t.AppendRecord(fixtures::values({QStringLiteral("I2ABC")}) + QVariantList(QsoField::Count97 - QsoField::Count));
        }
        QFile f(queue);
        // The damaged bytes are appended after the closed program's queue.
        QVERIFY(f.open(QIODevice::Append));
        f.write(tail);
        f.close();
        QVERIFY(m_pg.start());
        TraficTable t;
        SharedLogbook s;
        s.setQueuePath(queue);
        s.open(m_p, t);
        // Both good QSOs are sent and nothing stays pending, whatever the tail holds.
        QCOMPARE(s.pendingCount(), 0);
        QCOMPARE(server(QStringLiteral("SELECT string_agg(indicatif, ',' ORDER BY nmrqso) FROM qso")),
                 QStringLiteral("F6AAA,DL1ZZ,EA3XYZ,I2ABC"));
        // Only the damaged-bytes row makes queueProblem mention damage.
        QCOMPARE(s.queueProblem().contains(u"abîmée"), told);
        // In both rows the unread tail is kept in a ".bad" file next to the queue.
        QCOMPARE(readAll(queue + QStringLiteral(".bad")).endsWith(tail), true);
    }

    // Two copies of the program on one queue would overwrite each other's
    // changes: the second is refused before its table is touched.
    void secondCopyOnTheSameQueueIsRefused()
    {
        const QString queue = m_dir.filePath(QStringLiteral("held-%1.queue").arg(m_bases));
        TraficTable t1, t2;
        SharedLogbook first, second;
        first.setQueuePath(queue);
        second.setQueuePath(queue);
        // The first logbook holds the queue file while it is open.
        first.open(m_p, t1);
        try {
            second.open(m_p, t2);
            QFAIL("second copy opened");
        } catch (const SharedLogError &e) {
            QVERIFY2(e.message().contains(u"déjà ouvert"), qPrintable(e.message()));
        }
        QVERIFY(!second.isOpen());
        // The refused second copy leaves its table inactive.
        QCOMPARE(t2.Active(), false);
        // Closing the first logbook releases the queue, so the second can then open normally.
        first.close();
        second.open(m_p, t2);
        QCOMPARE(t2.RecordCount(), 2);
    }

    // The link cut under a position: the next write is queued, then sent.
    void droppedConnection()
    {
        auto a = position(QStringLiteral("a")), b = position(QStringLiteral("b"));
        // Ends the server sessions of the positions using the application name trafilog. Two are
        // expected, one each for A and B.
        const QString killed = server(QStringLiteral(
            "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE application_name = 'trafilog'"));
        QCOMPARE(killed, QStringLiteral("2"));
        // This write finds its link gone. It is queued, then sent after reconnecting.
        a->append(QStringLiteral("EA3XYZ"));
        // B must also reconnect, since its link was cut too, and then receive the QSO.
        QTRY_COMPARE_WITH_TIMEOUT(b->table.RecordCount(), 3, 15000);
        QTRY_COMPARE(a->shared.pendingCount(), 0);
        // The QSO is written once despite the retry.
        QCOMPARE(server(QStringLiteral("SELECT count(*) FROM qso WHERE indicatif = 'EA3XYZ'")), QStringLiteral("1"));
        QCOMPARE(fixtures::calls(a->table), fixtures::calls(b->table));
    }

    // Separate processes appending, editing and deleting at once all end
    // with the server's logbook: none lost or doubled, numbers unique.
    void positionsInSeparateProcesses_data()
    {
        QTest::addColumn<int>("positions");
        QTest::newRow("2 positions") << 2;
        QTest::newRow("4 positions") << 4;
    }
    void positionsInSeparateProcesses()
    {
        QFETCH(int, positions);
        std::vector<std::unique_ptr<QProcess>> procs;
        QStringList dumps;
        // Starts one position tool process per position. Each gets the connection settings, its
        // own queue file, a name P<i>, the values 1000+i and 150, and a dump file path.
        for (int i = 0; i < positions; ++i) {
            auto p = std::make_unique<QProcess>();
            const QString dump = m_dir.filePath(QStringLiteral("dump-%1-%2.txt").arg(m_bases).arg(i));
            dumps << dump;
            p->start(QStringLiteral(TRAFI_POSITION_TOOL),
                     {m_p.host, QString::number(m_p.port), m_p.database, m_p.user, m_p.password,
                      m_dir.filePath(QStringLiteral("p%1-%2.queue").arg(m_bases).arg(i)), QStringLiteral("P%1").arg(i),
                      QString::number(1000 + i), QStringLiteral("150"), dump});
            procs.push_back(std::move(p));
        }
        QStringList outputs;
        for (auto &p : procs) {
            QVERIFY(p->waitForStarted());
            QString text;
            // Reads standard output until the process prints DONE or stops running, waiting at
            // most 1 s per read.
            while (!text.contains(QStringLiteral("DONE\n")) && p->state() == QProcess::Running) {
                p->waitForReadyRead(1000);
                text += QString::fromUtf8(p->readAllStandardOutput());
            }
            QVERIFY2(text.contains(QStringLiteral("DONE\n")), qPrintable(text + p->readAllStandardError()));
            outputs << text;
        }
        // The id of the newest change on the server. It is sent to every process as SYNC before
        // they finish.
        const QString last = server(QStringLiteral("SELECT max(id) FROM qso_change"));
        for (auto &p : procs)
            p->write(QStringLiteral("SYNC %1\n").arg(last).toUtf8());
        for (auto &p : procs) {
            // Each process gets up to 120 s to finish and must exit with code 0.
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
            outputs << QString::fromUtf8(p->readAllStandardOutput());
        }
        const QString all = outputs.join(QString());
        QVERIFY2(!all.contains(QStringLiteral("ERROR")), qPrintable(all));

        // Every position holds the server's logbook.
        const QString onServer = server(QStringLiteral(
            "SELECT string_agg(nmrqso || ':' || indicatif || ':' || coalesce(manager, ''), E'\\n' ORDER BY nmrqso) FROM qso"));
        for (const QString &d : dumps)
            QCOMPARE(QString::fromUtf8(readAll(d)).trimmed(), onServer);

        // Each appended QSO is there once under its number, or was deleted by some position.
        const QStringList lines = onServer.split(u'\n');
        QSet<QString> numbers;
        for (const QString &l : lines)
            QVERIFY2(!numbers.contains(l.section(u':', 0, 0)) && (numbers.insert(l.section(u':', 0, 0)), true), qPrintable(l));
        // Each "APPENDED <call> <number>" line the processes printed names a QSO they logged.
        static const QRegularExpression appended(QStringLiteral("APPENDED (\\S+) (-?\\d+)"));
        int count = 0;
        for (auto it = appended.globalMatch(all); it.hasNext(); ++count) {
            const auto m = it.next();
            const QString call = m.captured(1), number = m.captured(2);
            // Every reported number is a server number, never the offline placeholder.
            QVERIFY2(number.toInt() >= 0, qPrintable(call));
            const QString onRow = server(QStringLiteral("SELECT indicatif FROM qso WHERE nmrqso = %1").arg(number));
            // A number with no row must have exactly one delete change, made by some position.
            if (onRow.isEmpty())
                QCOMPARE(server(QStringLiteral("SELECT count(*) FROM qso_change WHERE nmrqso = %1 AND kind = 'D'").arg(number)),
                         QStringLiteral("1"));
            else
                QCOMPARE(onRow, call);
            // No callsign appears more than once on the server.
            QCOMPARE(server(QStringLiteral("SELECT count(*) FROM qso WHERE indicatif = '%1'").arg(call)).toInt() <= 1, true);
        }
        // More than 80 appends per position must have been reported.
        QVERIFY(count > positions * 80);
    }

    // A sort that renumbers cannot take the server's numbers: the table is read again.
    void renumberingIsUndone()
    {
        auto a = position(QStringLiteral("a")), b = position(QStringLiteral("b"));
        renumberLogbook(b->table);   // 0, 1 would become 1, 2
        // The renumbering is reported once through errorOccurred.
        QTRY_COMPARE(b->errors.size(), 1);
        QVERIFY2(b->errors[0].contains(QStringLiteral("ne peuvent pas être renumérotés")), qPrintable(b->errors[0]));
        QCOMPARE(fixtures::calls(b->table), (QStringList{QStringLiteral("F6AAA"), QStringLiteral("DL1ZZ")}));
        // An empty note means QSO 0 exists again under its server number.
        QCOMPARE(b->note(0), QString());   // numbered as on the server again
        QCOMPARE(b->note(2), QStringLiteral("<absent>"));
        QVERIFY(b->shared.isOpen());
        // The server's numbering is untouched.
        QCOMPARE(server(QStringLiteral("SELECT string_agg(nmrqso || indicatif, ',' ORDER BY nmrqso) FROM qso")),
                 QStringLiteral("0F6AAA,1DL1ZZ"));
        b->append(QStringLiteral("EA3XYZ"));   // still in sync afterwards
        QTRY_COMPARE(a->table.RecordCount(), 3);
    }

    // The link cut while the position's transaction waits inside the server
    // (another holds the row): nothing is written half; the change waits in
    // the queue and is written once when the server answers again.
    void connectionDroppedInsideATransaction()
    {
        auto a = position(QStringLiteral("a"));
        // A second session holds QSO 1 until told to let go.
        const ConnectionParams p = m_p;
        // The UTF-8 buffers live until the end of the function, beyond the PQconnectdbParams call
        // that reads their pointers.
        const QByteArray host = p.host.toUtf8(), port = QByteArray::number(p.port), db = p.database.toUtf8(),
                         pw = p.password.toUtf8(), user = p.user.toUtf8();
        // libpq reads both arrays up to the terminating nullptr. The trailing 0 means dbname is
        // not expanded as a connection string.
        const char *keys[] = {"host", "port", "dbname", "user", "password", nullptr};
        const char *values[] = {host.constData(), port.constData(), db.constData(), user.constData(), pw.constData(), nullptr};
        PGconn *holder = PQconnectdbParams(keys, values, 0);
        QCOMPARE(PQstatus(holder), CONNECTION_OK);
        // The holder's open transaction locks QSO 1 with FOR UPDATE, so the position's update must
        // wait for it.
        PQclear(PQexec(holder, "BEGIN"));
        PQclear(PQexec(holder, "SELECT 1 FROM qso WHERE nmrqso = 1 FOR UPDATE"));

        // Meanwhile, once the position's update waits for the row, its link is cut.
        std::thread cutter([&] {
            for (int i = 0; i < 500; ++i) {
                const QString cut = server(QStringLiteral(
                    "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                    "WHERE application_name = 'trafilog' AND wait_event_type = 'Lock'"));
                if (cut == QStringLiteral("1"))
                    break;
                QThread::msleep(10);
            }
            PQclear(PQexec(holder, "COMMIT"));
        });
        a->edit(1, QStringLiteral("après coupure"));
        // Post runs in the test thread while the cutter thread ends its session.
        a->table.Post();   // blocks until the link is cut
        cutter.join();
        PQfinish(holder);

        QVERIFY(!a->shared.isOnline());
        QCOMPARE(a->shared.pendingCount(), 1);
        // The row was not changed: the manager is empty and row_version is still 1.
        QCOMPARE(server(QStringLiteral("SELECT coalesce(manager, '') || ':' || row_version FROM qso WHERE nmrqso = 1")),
                 QStringLiteral(":1"));
        // After reconnecting, the queued edit is written once, raising row_version to 2.
        QTRY_COMPARE_WITH_TIMEOUT(a->shared.pendingCount(), 0, 15000);
        QCOMPARE(server(QStringLiteral("SELECT manager || ':' || row_version FROM qso WHERE nmrqso = 1")),
                 QStringLiteral("après coupure:2"));
        QCOMPARE(a->note(1), QStringLiteral("après coupure"));
        QVERIFY(a->conflicts.isEmpty());
        QVERIFY(a->errors.isEmpty());
    }

    // A change made by hand on the server reaches the positions too.
    void handEditArrives()
    {
        auto a = position(QStringLiteral("a"));
        // An UPDATE run directly on the server, not through any position.
        server(QStringLiteral("UPDATE qso SET manager = 'corrigé' WHERE nmrqso = 1"));
        QTRY_COMPARE(a->note(1), QStringLiteral("corrigé"));
        // A change that breaks a record is reported through errorOccurred instead of being
        // applied.
        server(QStringLiteral("UPDATE qso SET indicatif = NULL WHERE nmrqso = 0"));
        QTRY_COMPARE(a->errors.size(), 1);
        QVERIFY2(a->errors[0].contains(QStringLiteral("QSO n° 0 du carnet partagé n'a pas pu être repris : pas d'indicatif")),
                 qPrintable(a->errors[0]));
        // The position keeps both records; the bad change did not remove one.
        QCOMPARE(a->table.RecordCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSharedSync)
#include "test_sharedsync.moc"
