// The shared logbook against a real PostgreSQL server: publish, open, local
// copy, and the refusals (bad schema, wrong password, bad records).
#include "common/logfixtures.h"
#include "common/pgserver.h"
#include "logbook/qsoextra.h"
#include "logbook/qsorecord.h"
#include "logbook/tfbfile.h"
#include "sharedlog/sharedlog.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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
    // One string per record, in the table's current order, with the values joined by '|'.
    QStringList out;
    for (int pos = 0; pos < t.RecordCount(); ++pos) {
        // RowAt turns a position in the current order into a storage row. Two dumps are therefore
        // equal only when the same records come in the same order.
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
    // Builds the 9.7 layout, so each record carries the fields beyond QsoField::Count up to
    // QsoField::Count97.
    t.CreateLogbook(true, LogbookLayout::V97);
    fixtures::Qso a{QStringLiteral("FØABC")};
    // A 300-character note made only of accented letters.
    a.info = QString(300, u'é');
    fixtures::Qso b{QStringLiteral("3B8CW")};
    b.country = QStringLiteral("Réunion");
    b.iota = QStringLiteral("AF-049");
    fixtures::Qso c{QStringLiteral("JA1XYZ")};
    // The third QSO has null date and time strings, giving the copy null values to keep.
    c.date = QString();
    c.time = QString();
    // Each record's values are padded with default QVariants up to QsoField::Count97, so the 9.7
    // fields exist but stay empty.
    for (const auto &q : {a, b, c})
        t.AppendRecord(fixtures::values(q) + QVariantList(QsoField::Count97 - QsoField::Count));
    // Edits the first record in the table's order. It sets a frequency to the hertz, a submode and
    // an ADIF memo mixing tags, LF, CRLF and Cyrillic. Post then commits the edit.
    t.First();
    t.Edit();
    t.Fields(QsoField::Frequence).SetAsFloat(mhzOfHz(14074123));
    t.Fields(QsoField::SousMode).SetAsString(u"FT4");
    t.Fields(QsoField::AdifExtra).SetAsString(u"<NAME:4>Jean\n<COMMENT:12>a<b>\r\nc ЖЖ ok");
    t.Post();
}

} // namespace

// Each test runs against its own database on one PostgreSQL server, which is started once for the
// whole class.
class TestSharedLog : public QObject {
    Q_OBJECT

    test::PgServer m_pg;
    // Counter that makes each database name unique.
    int m_bases = 0;

    // Each call creates a database named b1, b2, … and returns its connection parameters, so no
    // test sees another's data.
    ConnectionParams freshBase() { return m_pg.params(m_pg.createDatabase(QStringLiteral("b%1").arg(++m_bases))); }

private slots:
    void initTestCase()
    {
        // A missing PostgreSQL install skips the tests; any other start failure fails them.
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
        // Every value comes back, nulls and the hertz frequency included, and in the same order as
        // the source.
        QCOMPARE(dump(back), dump(src));
        QCOMPARE(back.Data().fields.size(), int(QsoField::Count97));
        // The frequency is read from the first row and must be exactly 14074123 Hz, so no rounding
        // happened on the way.
        QCOMPARE(frequencyHz(back.Data(), back.RowAt(0)), std::optional<qint64>(14074123));
        // A new QSO takes the number after the highest.
        QCOMPARE(m_pg.sql(QStringLiteral("SELECT nextval('qso_number')"), p.database), QStringLiteral("3"));
    }

    void localCopyKeepsTheFileBytes()
    {
        const ConnectionParams p = freshBase();
        // The fixture path is resolved from the source tree at build time.
        const QString fixture = QStringLiteral(TRAFI_SOURCE_DIR "/tests/logbook/fixtures/v97.tfb");
        TraficTable src;
        src.LoadFromFile(fixture);
        // The byNumero index is set before publishing, matching the order in which open returns
        // records.
        src.SetIndexName(kByNumero);
        SharedLogbook::publish(p, src);

        TraficTable back;
        SharedLogbook shared;
        shared.open(p, back);
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copie.tfb"));
        saveLocalCopy(back, copy);
        // The local copy must match the original file byte for byte.
        QCOMPARE(readAll(copy), readAll(fixture));
    }

    // A large logbook is read by two server processes, half the table each:
    // every QSO arrives once, and a bad one in either half is named.
    void largeLogbookReadInHalves()
    {
        const ConnectionParams p = freshBase();
        TraficTable src;
        src.CreateLogbook(true, LogbookLayout::V97);
        src.BeginBulkAppend();
        // 30000 QSOs, each with a distinct callsign and note, appended inside one bulk append.
        for (int i = 0; i < 30000; ++i) {
            fixtures::Qso q{QStringLiteral("F%1AB").arg(i)};
            q.info = QStringLiteral("note %1").arg(i);
            src.AppendRecord(fixtures::values(q) + QVariantList(QsoField::Count97 - QsoField::Count));
        }
        src.EndBulkAppend();
        src.SetIndexName(kByNumero);
        SharedLogbook::publish(p, src);
        // The server knows the size, so the read is split.
        QCOMPARE(m_pg.sql(QStringLiteral("SELECT reltuples >= 20000 AND relpages > 1 FROM pg_class "
                                         "WHERE oid = 'qso'::regclass"), p.database),
                 QStringLiteral("t"));

        TraficTable back;
        // A temporary SharedLogbook is enough here, because only the table's contents are checked.
        SharedLogbook().open(p, back);
        QCOMPARE(back.RecordCount(), 30000);
        QCOMPARE(dump(back), dump(src));

        // Breaks one QSO near the start and one near the end, one in each half of the split read.
        m_pg.sql(QStringLiteral("UPDATE qso SET indicatif = NULL WHERE nmrqso IN (5, 29990)"), p.database);
        try {
            SharedLogbook().open(p, back);
            QFAIL("opened");
        } catch (const SharedLogError &e) {
            // Both bad QSOs must be named in the same message, so neither half stops at its first
            // error.
            QVERIFY2(e.message().contains(QStringLiteral("QSO n° 5 : pas d'indicatif")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("QSO n° 29990 : pas d'indicatif")), qPrintable(e.message()));
        }
        // The refused open leaves the 30000 records read by the previous open in place.
        QCOMPARE(back.RecordCount(), 30000);
    }

    // A 9.6a logbook is published with the 9.7 fields added, empty; its own
    // field names ("ADIFCode") and indexes are kept.
    void publishOldLayout()
    {
        const ConnectionParams p = freshBase();
        TraficTable src;
        // fixtures::fill builds the 9.6a logbook described above.
        fixtures::fill(src, {{QStringLiteral("F6AAA")}, {QStringLiteral("DL1ZZ")}});
        SharedLogbook::publish(p, src);
        TraficTable back;
        SharedLogbook().open(p, back);
        QVERIFY(hasExtendedFields(back.Data()));
        // The 9.6a field name is kept as it was, not renamed to the 9.7 spelling.
        QCOMPARE(back.Data().fields[QsoField::AdifCode].name, QStringLiteral("ADIFCode"));
        QCOMPARE(back.Data().indexes.size(), 5);
        QCOMPARE(fixtures::calls(back), QStringList({QStringLiteral("F6AAA"), QStringLiteral("DL1ZZ")}));
        // The added 9.7 fields are null, not zero or empty text.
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
        // With no QSOs the sequence starts at 0, so the first QSO logged later gets number 0.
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
            // Publishing again into a base that already holds a logbook is refused.
            SharedLogbook::publish(p, src);
            QFAIL("published twice");
        } catch (const SharedLogError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("contient déjà un carnet partagé")), qPrintable(e.message()));
        }
        // After the refusal the base still holds the single QSO from the first publish.
        QCOMPARE(m_pg.sql(QStringLiteral("SELECT count(*) FROM qso"), p.database), QStringLiteral("1"));

        // Two QSOs with one number (a file written by the migration tool).
        const ConnectionParams q = freshBase();
        TraficTable dup;
        // Two records get 7 in field 0. Field 1 differs between them, so only the number repeats.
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
        // No schema_version table means publish created nothing in this base.
        QCOMPARE(m_pg.sql(QStringLiteral("SELECT to_regclass('schema_version') IS NULL"), q.database),
                 QStringLiteral("t"));
    }

    // A failure half-way (a table of that name already there) leaves nothing.
    void publishIsOneTransaction()
    {
        const ConnectionParams p = freshBase();
        // The clashing table makes publish fail partway, after it has already created other
        // objects.
        m_pg.sql(QStringLiteral("CREATE TABLE qso_change (x int)"), p.database);
        TraficTable src;
        fixtures::fill(src, {{QStringLiteral("F6AAA")}});
        QVERIFY_THROWS_EXCEPTION(SharedLogError, SharedLogbook::publish(p, src));
        // Only the pre-existing table remains, so every object publish created was rolled back.
        QCOMPARE(m_pg.sql(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), p.database),
                 QStringLiteral("1"));
    }

    // Each refusal of open: a French message, and the table keeps what it had.
    void openRefusals_data()
    {
        QTest::addColumn<QString>("handEdit");      // run on a published base
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("expected");  // parts of the message

        // Every row except the wrong-password one uses the server's real password.
        const QString pw = QString::fromLatin1(test::PgServer::kPassword);
        // An empty handEdit means the base is left as published.
        QTest::newRow("wrong password") << QString() << QStringLiteral("faux")
                                        << QStringList{QStringLiteral("a refusé l'utilisateur « trafi » ou son mot de passe")};
        QTest::newRow("no shared logbook") << QStringLiteral("DROP TABLE schema_version") << pw
                                           << QStringList{QStringLiteral("ne contient pas de carnet partagé")};
        // Versions 0 and 2 lie on either side of the version publish writes. Each gets its own
        // message: too old to read, or written by a newer program.
        QTest::newRow("older schema") << QStringLiteral("UPDATE schema_version SET version = 0") << pw
                                      << QStringList{QStringLiteral("ne sait pas lire"), QStringLiteral("schéma 0")};
        QTest::newRow("newer schema") << QStringLiteral("UPDATE schema_version SET version = 2") << pw
                                      << QStringList{QStringLiteral("version plus récente"),
                                                     QStringLiteral("Mettez TRAFILOG à jour")};
        // A bad record gets a message that names it and says the logbook was not opened.
        QTest::newRow("null callsign") << QStringLiteral("UPDATE qso SET indicatif = NULL WHERE nmrqso = 1") << pw
                                       << QStringList{QStringLiteral("QSO n° 1 : pas d'indicatif"),
                                                      QStringLiteral("il n'a pas été ouvert")};
        // Both records' problems must appear in one message. The 21 'é' are 42 bytes in UTF-8, so
        // the limit of 20 is counted in characters, not bytes.
        QTest::newRow("10,000-character name")
            << QStringLiteral("UPDATE qso SET pays_dxcc = repeat('x', 10000) WHERE nmrqso = 0;"
                              "UPDATE qso SET operateur = repeat('é', 21) WHERE nmrqso = 1")
            << pw
            << QStringList{QStringLiteral("QSO n° 0 : le champ Pays_dxcc a 10000 caractères, 30 au plus"),
                           QStringLiteral("QSO n° 1 : le champ Operateur a 21 caractères, 20 au plus")};
        // The Cyrillic letter cannot be stored in the file's code page.
        QTest::newRow("character outside the code page")
            << QStringLiteral("UPDATE qso SET indicatif = 'RЖ3A' WHERE nmrqso = 1") << pw
            << QStringList{QStringLiteral("QSO n° 1 : le champ Indicatif contient des caractères")};
        // Deleting the field definitions leaves the base incomplete.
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
        // Hand edits run only for the rows that have one. m_pg.sql reports a failed statement as
        // text starting with "ERROR".
        if (!handEdit.isEmpty()) {
            const QString r = m_pg.sql(handEdit, p.database);
            QVERIFY2(!r.startsWith(QStringLiteral("ERROR")), qPrintable(r));
        }

        TraficTable mine;
        // The target table already holds one QSO, so the test can prove a refused open does not
        // touch it.
        fixtures::fill(mine, {{QStringLiteral("ON4XX")}});
        // Only the password changes. Host, port, user and database stay those of the published
        // base.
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
        // A refused open leaves the SharedLogbook closed.
        QVERIFY(!shared.isOpen());
        // The target table still holds just its own QSO.
        QCOMPARE(fixtures::calls(mine), QStringList{QStringLiteral("ON4XX")});
    }

    // A name that would close the quoting cannot reach the server as SQL.
    void hostileBaseName()
    {
        // The database name holds a quote followed by a dbname setting. Open must fail instead of
        // connecting to the other database.
        ConnectionParams p = m_pg.params(QStringLiteral("x' dbname='postgres"));
        TraficTable t;
        QVERIFY_THROWS_EXCEPTION(SharedLogError, SharedLogbook().open(p, t));
        // A name with a double quote and SQL text is created as a real database. Publish and open
        // must both work on it.
        p = m_pg.params(m_pg.createDatabase(QStringLiteral("a\"; DROP DATABASE postgres; --")));
        fixtures::fill(t, {{QStringLiteral("F6AAA")}});
        SharedLogbook::publish(p, t);
        TraficTable back;
        SharedLogbook().open(p, back);
        // The single QSO shows publish and open reached that oddly named base.
        QCOMPARE(back.RecordCount(), 1);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSharedLog)
#include "test_sharedlog.moc"
