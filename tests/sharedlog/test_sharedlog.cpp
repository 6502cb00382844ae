// The shared logbook against a real PostgreSQL server: publish, open, local
// copy, and the refusals (bad schema, wrong password, bad records).
#include "common/logfixtures.h"
#include "common/pgserver.h"
#include "logbook/qsoextra.h"
#include "logbook/qsorecord.h"
#include "logbook/tfbfile.h"
#include "sharedlog/sharedlog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace trafi;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every value of every record, in the table's current order, as text.
QStringList dump(const TraficTable &t)
{
    QStringList out;
    for (int pos = 0; pos < t.RecordCount(); ++pos) {
        const int row = t.RowAt(pos);
        QStringList vals;
        for (int f = 0; f < t.FieldCount(); ++f)
            vals << (t.Data().isNull(row, f) ? QStringLiteral("<null>") : t.Data().asString(row, f));
        out << vals.join(u'|');
    }
    return out;
}

// A 9.7 logbook with what tends to break a copy: the slashed zero, accents,
// a kept ADIF memo with markup and line breaks, frequencies to the hertz,
// a long note, nulls.
void fillExtended(TraficTable &t)
{
    t.CreateLogbook(true, LogbookLayout::V97);
    fixtures::Qso a{QStringLiteral("FØABC")};
    a.info = QString(300, u'é');
    fixtures::Qso b{QStringLiteral("3B8CW")};
    b.country = QStringLiteral("Réunion");
    b.iota = QStringLiteral("AF-049");
    fixtures::Qso c{QStringLiteral("JA1XYZ")};
    c.date = QString();
    c.time = QString();
    for (const auto &q : {a, b, c})
        t.AppendRecord(fixtures::values(q) + QVariantList(QsoField::Count97 - QsoField::Count));
    t.First();
    t.Edit();
    t.Fields(QsoField::Frequence).SetAsFloat(mhzOfHz(14074123));
    t.Fields(QsoField::SousMode).SetAsString(u"FT4");
    t.Fields(QsoField::AdifExtra).SetAsString(u"<NAME:4>Jean\n<COMMENT:12>a<b>\r\nc ЖЖ ok");
    t.Post();
}

} // namespace

class TestSharedLog : public QObject {
    Q_OBJECT

    test::PgServer m_pg;
    int m_bases = 0;

    ConnectionParams freshBase() { return m_pg.params(m_pg.createDatabase(QStringLiteral("b%1").arg(++m_bases))); }

private slots:
    void initTestCase()
    {
        if (!m_pg.start()) {
            if (m_pg.binariesMissing())
                QSKIP(qPrintable(m_pg.skipReason()));
            QFAIL(qPrintable(m_pg.skipReason()));
        }
    }
    void cleanupTestCase() { m_pg.stop(); }

    // Publish then open gives every value back, in byNumero order, and the
    // local copy of a 9.7 file is the file itself.
    void publishOpenRoundTrip()
    {
        const ConnectionParams p = freshBase();
        TraficTable src;
        fillExtended(src);
        SharedLogbook::publish(p, src);

        TraficTable back;
        SharedLogbook shared;
        shared.open(p, back);
        QVERIFY(shared.isOpen());
        QCOMPARE(back.IndexName(), QString::fromUtf16(kByNumero));
        QCOMPARE(back.RecNo(), 3);
        QCOMPARE(dump(back), dump(src));
        QCOMPARE(back.Data().fields.size(), int(QsoField::Count97));
        QCOMPARE(frequencyHz(back.Data(), back.RowAt(0)), std::optional<qint64>(14074123));
        // A new QSO takes the number after the highest.
        QCOMPARE(m_pg.sql(QStringLiteral("SELECT nextval('qso_number')"), p.database), QStringLiteral("3"));
    }

    void localCopyKeepsTheFileBytes()
    {
        const ConnectionParams p = freshBase();
        const QString fixture = QStringLiteral(TRAFI_SOURCE_DIR "/tests/logbook/fixtures/v97.tfb");
        TraficTable src;
        src.LoadFromFile(fixture);
        src.SetIndexName(kByNumero);
        SharedLogbook::publish(p, src);

        TraficTable back;
        SharedLogbook shared;
        shared.open(p, back);
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copie.tfb"));
        saveLocalCopy(back, copy);
        QCOMPARE(readAll(copy), readAll(fixture));
    }

    // A 9.6a logbook is published with the 9.7 fields added, empty; its own
    // field names ("ADIFCode") and indexes are kept.
    void publishOldLayout()
    {
        const ConnectionParams p = freshBase();
        TraficTable src;
        fixtures::fill(src, {{QStringLiteral("F6AAA")}, {QStringLiteral("DL1ZZ")}});
        SharedLogbook::publish(p, src);
        TraficTable back;
        SharedLogbook().open(p, back);
        QVERIFY(hasExtendedFields(back.Data()));
        QCOMPARE(back.Data().fields[QsoField::AdifCode].name, QStringLiteral("ADIFCode"));
        QCOMPARE(back.Data().indexes.size(), 5);
        QCOMPARE(fixtures::calls(back), QStringList({QStringLiteral("F6AAA"), QStringLiteral("DL1ZZ")}));
        QVERIFY(back.Data().isNull(0, QsoField::Frequence));
    }

    void emptyLogbookStartsAtZero()
    {
        const ConnectionParams p = freshBase();
        TraficTable src;
        src.CreateLogbook(true, LogbookLayout::V97);
        SharedLogbook::publish(p, src);
        TraficTable back;
        SharedLogbook().open(p, back);
        QCOMPARE(back.RecordCount(), 0);
        QCOMPARE(m_pg.sql(QStringLiteral("SELECT nextval('qso_number')"), p.database), QStringLiteral("0"));
    }

    // Refusals of publish: the base is left as it was.
    void publishRefusals()
    {
        const ConnectionParams p = freshBase();
        TraficTable src;
        fixtures::fill(src, {{QStringLiteral("F6AAA")}});
        SharedLogbook::publish(p, src);
        try {
            SharedLogbook::publish(p, src);
            QFAIL("published twice");
        } catch (const SharedLogError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("contient déjà un carnet partagé")), qPrintable(e.message()));
        }
        QCOMPARE(m_pg.sql(QStringLiteral("SELECT count(*) FROM qso"), p.database), QStringLiteral("1"));

        // Two QSOs with one number (a file written by the migration tool).
        const ConnectionParams q = freshBase();
        TraficTable dup;
        dup.CreateLogbook(false);
        QVariantList v = fixtures::values({QStringLiteral("F6AAA")});
        v[0] = 7;
        dup.AppendRecord(v);
        v[1] = QStringLiteral("F6BBB");
        dup.AppendRecord(v);
        try {
            SharedLogbook::publish(q, dup);
            QFAIL("duplicate numbers published");
        } catch (const SharedLogError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("deux QSO portent le numéro 7")), qPrintable(e.message()));
        }
        QCOMPARE(m_pg.sql(QStringLiteral("SELECT to_regclass('schema_version') IS NULL"), q.database),
                 QStringLiteral("t"));
    }

    // A failure half-way (a table of that name already there) leaves nothing.
    void publishIsOneTransaction()
    {
        const ConnectionParams p = freshBase();
        m_pg.sql(QStringLiteral("CREATE TABLE qso_change (x int)"), p.database);
        TraficTable src;
        fixtures::fill(src, {{QStringLiteral("F6AAA")}});
        QVERIFY_THROWS_EXCEPTION(SharedLogError, SharedLogbook::publish(p, src));
        QCOMPARE(m_pg.sql(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), p.database),
                 QStringLiteral("1"));
    }

    // Each refusal of open: a French message, and the table keeps what it had.
    void openRefusals_data()
    {
        QTest::addColumn<QString>("handEdit");      // run on a published base
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("expected");  // parts of the message

        const QString pw = QString::fromLatin1(test::PgServer::kPassword);
        QTest::newRow("wrong password") << QString() << QStringLiteral("faux")
                                        << QStringList{QStringLiteral("a refusé l'utilisateur « trafi » ou son mot de passe")};
        QTest::newRow("no shared logbook") << QStringLiteral("DROP TABLE schema_version") << pw
                                           << QStringList{QStringLiteral("ne contient pas de carnet partagé")};
        QTest::newRow("older schema") << QStringLiteral("UPDATE schema_version SET version = 0") << pw
                                      << QStringList{QStringLiteral("ne sait pas lire"), QStringLiteral("schéma 0")};
        QTest::newRow("newer schema") << QStringLiteral("UPDATE schema_version SET version = 2") << pw
                                      << QStringList{QStringLiteral("version plus récente"),
                                                     QStringLiteral("Mettez TRAFILOG à jour")};
        QTest::newRow("null callsign") << QStringLiteral("UPDATE qso SET indicatif = NULL WHERE nmrqso = 1") << pw
                                       << QStringList{QStringLiteral("QSO n° 1 : pas d'indicatif"),
                                                      QStringLiteral("il n'a pas été ouvert")};
        QTest::newRow("10,000-character name")
            << QStringLiteral("UPDATE qso SET pays_dxcc = repeat('x', 10000) WHERE nmrqso = 0;"
                              "UPDATE qso SET operateur = repeat('é', 21) WHERE nmrqso = 1")
            << pw
            << QStringList{QStringLiteral("QSO n° 0 : le champ Pays_dxcc a 10000 caractères, 30 au plus"),
                           QStringLiteral("QSO n° 1 : le champ Operateur a 21 caractères, 20 au plus")};
        QTest::newRow("character outside the code page")
            << QStringLiteral("UPDATE qso SET indicatif = 'RЖ3A' WHERE nmrqso = 1") << pw
            << QStringList{QStringLiteral("QSO n° 1 : le champ Indicatif contient des caractères")};
        QTest::newRow("no field definitions") << QStringLiteral("DELETE FROM logbook_meta") << pw
                                              << QStringList{QStringLiteral("incomplet")};
    }
    void openRefusals()
    {
        QFETCH(QString, handEdit);
        QFETCH(QString, password);
        QFETCH(QStringList, expected);
        const ConnectionParams p = freshBase();
        TraficTable src;
        fixtures::fill(src, {{QStringLiteral("F6AAA")}, {QStringLiteral("DL1ZZ")}});
        SharedLogbook::publish(p, src);
        if (!handEdit.isEmpty()) {
            const QString r = m_pg.sql(handEdit, p.database);
            QVERIFY2(!r.startsWith(QStringLiteral("ERROR")), qPrintable(r));
        }

        TraficTable mine;
        fixtures::fill(mine, {{QStringLiteral("ON4XX")}});
        ConnectionParams withPw = p;
        withPw.password = password;
        SharedLogbook shared;
        try {
            shared.open(withPw, mine);
            QFAIL("opened");
        } catch (const SharedLogError &e) {
            for (const QString &part : expected)
                QVERIFY2(e.message().contains(part), qPrintable(e.message()));
        }
        QVERIFY(!shared.isOpen());
        QCOMPARE(fixtures::calls(mine), QStringList{QStringLiteral("ON4XX")});
    }

    // A name that would close the quoting cannot reach the server as SQL.
    void hostileBaseName()
    {
        ConnectionParams p = m_pg.params(QStringLiteral("x' dbname='postgres"));
        TraficTable t;
        QVERIFY_THROWS_EXCEPTION(SharedLogError, SharedLogbook().open(p, t));
        p = m_pg.params(m_pg.createDatabase(QStringLiteral("a\"; DROP DATABASE postgres; --")));
        fixtures::fill(t, {{QStringLiteral("F6AAA")}});
        SharedLogbook::publish(p, t);
        TraficTable back;
        SharedLogbook().open(p, back);
        QCOMPARE(back.RecordCount(), 1);
    }
};

// Two positions in one process, each with its own table and queue.
class TestSharedSync : public QObject {
    Q_OBJECT

    test::PgServer m_pg;
    int m_bases = 0;
    QTemporaryDir m_dir;

    struct Position {
        TraficTable table;
        SharedLogbook shared;
        QStringList conflicts, errors;
        Position(const ConnectionParams &p, const QString &queue)
        {
            shared.setQueuePath(queue);
            QObject::connect(&shared, &SharedLogbook::conflict, &shared, [this](const QString &m) { conflicts << m; });
            QObject::connect(&shared, &SharedLogbook::errorOccurred, &shared, [this](const QString &m) { errors << m; });
            shared.open(p, table);
        }
        void append(const QString &call)
        {
            table.AppendRecord(fixtures::values({call}) + QVariantList(QsoField::Count97 - QsoField::Count));
        }
        void edit(qint64 number, const QString &note)
        {
            QVERIFY(table.GoToRow(table.LookupFirst(kByNumero, {number})));
            table.Edit();
            table.Fields(QsoField::Manager).SetAsString(note);
        }
        void remove(qint64 number)
        {
            QVERIFY(table.GoToRow(table.LookupFirst(kByNumero, {number})));
            table.Delete();
        }
        QString note(qint64 number) const
        {
            const int row = table.LookupFirst(kByNumero, {number});
            return row < 0 ? QStringLiteral("<absent>") : table.Data().asString(row, QsoField::Manager);
        }
    };

    ConnectionParams m_p;

    // A base with two QSOs (numbers 0 and 1).
    void publishBase()
    {
        m_p = m_pg.params(m_pg.createDatabase(QStringLiteral("s%1").arg(++m_bases)));
        TraficTable src;
        src.CreateLogbook(true, LogbookLayout::V97);
        src.AppendRecord(fixtures::values({QStringLiteral("F6AAA")}) + QVariantList(QsoField::Count97 - QsoField::Count));
        src.AppendRecord(fixtures::values({QStringLiteral("DL1ZZ")}) + QVariantList(QsoField::Count97 - QsoField::Count));
        SharedLogbook::publish(m_p, src);
    }
    std::unique_ptr<Position> position(const QString &name)
    {
        return std::make_unique<Position>(m_p, m_dir.filePath(QStringLiteral("%1-%2.queue").arg(name).arg(m_bases)));
    }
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
    void init() { QVERIFY(m_pg.start()); publishBase(); }
    void cleanupTestCase() { m_pg.stop(); }

    // Appends, edits and deletes reach the other position through NOTIFY;
    // numbers come from the server, so two positions never share one.
    void changesReachTheOtherPosition()
    {
        auto a = position(QStringLiteral("a")), b = position(QStringLiteral("b"));
        a->append(QStringLiteral("EA3XYZ"));
        b->append(QStringLiteral("I2ABC"));    // before A's has arrived
        QCOMPARE(a->table.Data().intValue(a->table.CurrentRow(), QsoField::NmrQso), 2);
        QCOMPARE(b->table.Data().intValue(b->table.CurrentRow(), QsoField::NmrQso), 3);
        QTRY_COMPARE(a->table.RecordCount(), 4);
        QTRY_COMPARE(b->table.RecordCount(), 4);
        QCOMPARE(fixtures::calls(a->table), fixtures::calls(b->table));

        a->edit(3, QStringLiteral("QSL via bureau"));
        a->table.Post();
        QTRY_COMPARE(b->note(3), QStringLiteral("QSL via bureau"));
        b->remove(0);
        QTRY_COMPARE(a->note(0), QStringLiteral("<absent>"));
        QCOMPARE(fixtures::calls(a->table), fixtures::calls(b->table));
        QCOMPARE(server(QStringLiteral("SELECT string_agg(indicatif, ',' ORDER BY nmrqso) FROM qso")),
                 QStringLiteral("DL1ZZ,EA3XYZ,I2ABC"));
        QVERIFY(a->conflicts.isEmpty() && b->conflicts.isEmpty());
        QVERIFY(a->errors.isEmpty() && b->errors.isEmpty());
    }

    // The operator's cursor stays on its record while the others' arrive.
    void cursorStaysWhileOthersLog()
    {
        auto a = position(QStringLiteral("a")), b = position(QStringLiteral("b"));
        QVERIFY(a->table.GoToRow(a->table.LookupFirst(kByNumero, {0})));
        b->append(QStringLiteral("EA3XYZ"));
        b->remove(1);
        QTRY_COMPARE(a->table.RecordCount(), 2);
        QCOMPARE(a->table.Data().intValue(a->table.CurrentRow(), QsoField::NmrQso), 0);
    }

    // A change arriving while the operator edits waits for the post.
    void othersWaitForTheEdit()
    {
        auto a = position(QStringLiteral("a")), b = position(QStringLiteral("b"));
        a->edit(1, QStringLiteral("en cours"));
        b->append(QStringLiteral("EA3XYZ"));
        QTest::qWait(300);
        QCOMPARE(a->table.state(), TraficTable::State::Edit);
        a->table.Post();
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
        a->edit(1, QStringLiteral("de A"));
        if (!secondDeletes)
            b->edit(1, QStringLiteral("de B"));
        a->table.Post();
        if (secondDeletes)
            b->remove(1);
        else
            b->table.Post();
        QCOMPARE(b->conflicts.size(), 1);
        QVERIFY2(b->conflicts[0].contains(QStringLiteral("modifié sur un autre poste")), qPrintable(b->conflicts[0]));
        QCOMPARE(b->note(1), QStringLiteral("de A"));
        QCOMPARE(server(QStringLiteral("SELECT manager FROM qso WHERE nmrqso = 1")), QStringLiteral("de A"));
        QTRY_COMPARE(a->note(1), QStringLiteral("de A"));
        QVERIFY(a->conflicts.isEmpty());
    }

    void editOfADeletedQso()
    {
        auto a = position(QStringLiteral("a")), b = position(QStringLiteral("b"));
        b->edit(0, QStringLiteral("trop tard"));
        a->remove(0);
        b->table.Post();
        QCOMPARE(b->conflicts.size(), 1);
        QVERIFY(b->conflicts[0].contains(QStringLiteral("supprimé sur un autre poste")));
        QCOMPARE(b->note(0), QStringLiteral("<absent>"));
        QCOMPARE(server(QStringLiteral("SELECT count(*) FROM qso")), QStringLiteral("1"));
    }

    // Server stopped during logging: the QSOs wait on disk, then arrive once.
    void offlineQueueArrivesOnce()
    {
        auto a = position(QStringLiteral("a"));
        QStringList status;
        connect(&a->shared, &SharedLogbook::statusChanged, this, [&] { status << a->shared.statusText(); });
        m_pg.stop();
        a->append(QStringLiteral("EA3XYZ"));
        a->append(QStringLiteral("I2ABC"));
        a->edit(0, QStringLiteral("hors ligne"));
        a->table.Post();
        QVERIFY(!a->shared.isOnline());
        QCOMPARE(a->shared.pendingCount(), 3);
        QVERIFY2(a->shared.statusText().contains(QStringLiteral("hors ligne, 3 QSO en attente")),
                 qPrintable(a->shared.statusText()));
        QCOMPARE(a->table.RecordCount(), 4);
        QVERIFY(a->table.LookupFirst(kByNumero, {-1}) >= 0);   // numbered by the server later
        QVERIFY(m_pg.start());
        QTRY_COMPARE_WITH_TIMEOUT(a->shared.pendingCount(), 0, 15000);
        QVERIFY(a->shared.isOnline());
        QCOMPARE(server(QStringLiteral("SELECT string_agg(indicatif || ':' || nmrqso, ',' ORDER BY nmrqso) FROM qso")),
                 QStringLiteral("F6AAA:0,DL1ZZ:1,EA3XYZ:2,I2ABC:3"));
        QCOMPARE(server(QStringLiteral("SELECT manager FROM qso WHERE nmrqso = 0")), QStringLiteral("hors ligne"));
        QCOMPARE(a->table.LookupFirst(kByNumero, {-1}), -1);
        QCOMPARE(a->note(3), QString());
        QVERIFY(a->conflicts.isEmpty());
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
        QVERIFY(QFile::copy(queue, queue + QStringLiteral(".copie")));
        QVERIFY(m_pg.start());
        for (int round = 0; round < 2; ++round) {
            // The second round sends the same queue again (a reply lost with the link).
            if (round == 1)
                QVERIFY(QFile::copy(queue + QStringLiteral(".copie"), queue));
            TraficTable t;
            SharedLogbook s;
            s.setQueuePath(queue);
            s.open(m_p, t);
            QCOMPARE(s.pendingCount(), 0);
            QCOMPARE(t.RecordCount(), 4);
            QCOMPARE(server(QStringLiteral("SELECT string_agg(indicatif || ':' || nmrqso, ',' ORDER BY nmrqso) FROM qso")),
                     QStringLiteral("F6AAA:0,DL1ZZ:1,EA3XYZ:2,I2ABC:3"));
        }
    }

    // The link cut under a position: the next write is queued, then sent.
    void droppedConnection()
    {
        auto a = position(QStringLiteral("a")), b = position(QStringLiteral("b"));
        const QString killed = server(QStringLiteral(
            "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE application_name = 'trafilog'"));
        QCOMPARE(killed, QStringLiteral("2"));
        a->append(QStringLiteral("EA3XYZ"));
        QTRY_COMPARE_WITH_TIMEOUT(b->table.RecordCount(), 3, 15000);
        QTRY_COMPARE(a->shared.pendingCount(), 0);
        QCOMPARE(server(QStringLiteral("SELECT count(*) FROM qso WHERE indicatif = 'EA3XYZ'")), QStringLiteral("1"));
        QCOMPARE(fixtures::calls(a->table), fixtures::calls(b->table));
    }

    // A change made by hand on the server reaches the positions too.
    void handEditArrives()
    {
        auto a = position(QStringLiteral("a"));
        server(QStringLiteral("UPDATE qso SET manager = 'corrigé' WHERE nmrqso = 1"));
        QTRY_COMPARE(a->note(1), QStringLiteral("corrigé"));
        server(QStringLiteral("UPDATE qso SET indicatif = NULL WHERE nmrqso = 0"));
        QTRY_COMPARE(a->errors.size(), 1);
        QVERIFY2(a->errors[0].contains(QStringLiteral("QSO n° 0 du carnet partagé n'a pas pu être repris : pas d'indicatif")),
                 qPrintable(a->errors[0]));
        QCOMPARE(a->table.RecordCount(), 2);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        TestSharedLog t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestSharedSync t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}
#include "test_sharedlog.moc"
