// LoTW upload through TrustedQSL, against a stand-in `tqsl` script that
// records the arguments it was given and the file it was asked to sign, then
// ends with the exit code of the case.
#include "services/tqslupload.h"

#include "common/logfixtures.h"
#include "logbook/qsorecord.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QElapsedTimer>

using namespace trafi;

namespace {

// Fixed days make the expected sent dates exact strings; kEarlier is the date of the QSO that was
// already sent.
const QDate kToday(2026, 12, 13);
const QDate kEarlier(2026, 1, 5);

// Three QSOs, the second already on LoTW since kEarlier; the third typed with a slashed zero.
void makeLogbook(TraficTable &t)
{
    t.CreateLogbook(true, LogbookLayout::V97);
    // The two bytes in the third call are the UTF-8 form of the slashed character, which the
    // signed file must hold as a plain 0.
    for (const char *call : {"F6ABC", "G4AAA", "DL1\xC3\x98XY"}) {
        fixtures::Qso q;
        q.call = QString::fromUtf8(call);
        t.AppendRecord(fixtures::values(q));
    }
    // Rows are counted from zero, so this marks the second QSO, G4AAA, as already sent.
    t.GoToRow(1);
    t.Edit();
    t.Fields(QsoField::LotwEnv).SetAsString(u"Y");
    t.Fields(QsoField::LotwDateEnv).SetAsDate(kEarlier);
    t.Post();
}

// The flag, a blank and the date if there is one; a QSO never sent reads as a single blank.
QString sent(const TraficTable &t, int row)
{
    const RecordRef r = t.Record(row);
    return r.AsString(QsoField::LotwEnv) + QLatin1Char(' ')
        + (r.IsNull(QsoField::LotwDateEnv) ? QString() : r.AsString(QsoField::LotwDateEnv));
}

// A tqsl that keeps its arguments (one a line) and a copy of its input file
// in `dir`, writes a status line and ends with `code`.
QString standIn(const QString &dir, int code, const QByteArray &more = {})
{
    const QString path = dir + QStringLiteral("/tqsl");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // The script writes each argument on its own line, takes the last argument (the ADIF file)
    // through the empty for loop and copies it, because the upload removes that file afterwards.
    // It prints one line on stdout and the final status on stderr, runs any extra commands and
    // exits with the case's code.
    f.write("#!/bin/sh\n"
            "printf '%s\\n' \"$@\" > '" + dir.toUtf8() + "/args'\n"
            "for last; do :; done\n"
            "cp \"$last\" '" + dir.toUtf8() + "/signed.adi'\n"
            "echo 'Signing using Callsign F5XYZ, DXCC Entity FRANCE'\n"
            + more +
            "echo 'Final Status: Code(" + QByteArray::number(code) + ")' >&2\n"
            "exit " + QByteArray::number(code) + "\n");
    f.close();
    // Without the owner execute bit, the script cannot be started as a program.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

// A missing file reads as an empty array, which makes the later checks fail rather than crash.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Waits up to ten seconds for finished; on a timeout the default outcome is returned so the
// comparisons fail instead of hanging.
TqslOutcome run(TqslUpload &up, const QString &program, const QString &location, const LotwBatch &batch)
{
    QSignalSpy done(&up, &TqslUpload::finished);
    up.start(program, location, batch.adif, int(batch.numbers.size()));
    if (!done.wait(10000))
        return {};
    return done.first().first().value<TqslOutcome>();
}

} // namespace

class TestTqslUpload : public QObject {
    Q_OBJECT
private slots:
    void exitCodes_data();
    void exitCodes();
    void noLocationNoOption();
    void missingTqsl_data();
    void missingTqsl();
    void cancelStopsTqslAndMarksNothing();
    void oldLogbookHasNothingToSend();
};

void TestTqslUpload::exitCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QString>("says");

    // Exit codes 0 and 9 are the only ones whose rows expect the QSOs to be marked as sent.
    QTest::newRow("0 success") << 0 << true << QStringLiteral("Les 2 QSO ont été signés et envoyés à LoTW.");
    QTest::newRow("1 cancelled") << 1 << false << QStringLiteral("annulé dans TrustedQSL");
    QTest::newRow("2 rejected") << 2 << false << QStringLiteral("LoTW a refusé");
    QTest::newRow("3 unexpected answer") << 3 << false << QStringLiteral("réponse inattendue");
    QTest::newRow("4 TQSL error") << 4 << false << QStringLiteral("certificat absent ou expiré");
    QTest::newRow("5 TQSLlib error") << 5 << false << QStringLiteral("bibliothèque de TrustedQSL");
    QTest::newRow("6 input file") << 6 << false << QStringLiteral("n'a pas pu ouvrir le fichier");
    QTest::newRow("7 output file") << 7 << false << QStringLiteral("n'a pas pu écrire");
    QTest::newRow("8 all duplicates") << 8 << false << QStringLiteral("Tous les QSO étaient déjà sur LoTW");
    QTest::newRow("9 some duplicates") << 9 << true << QStringLiteral("Une partie des QSO étaient déjà sur LoTW");
    QTest::newRow("10 syntax") << 10 << false << QStringLiteral("ligne de commande");
    QTest::newRow("11 no connection") << 11 << false << QStringLiteral("pas de connexion Internet");
    QTest::newRow("unknown code") << 42 << false << QStringLiteral("avec le code 42");
}

void TestTqslUpload::exitCodes()
{
    QFETCH(int, code);
    QFETCH(bool, marked);
    QFETCH(QString, says);
    QTemporaryDir dir;
    TraficTable t;
    makeLogbook(t);
    // The second QSO is left out of the batch because it is already flagged as sent, so the batch
    // numbers are those of rows 0 and 2.
    const LotwBatch batch = pendingLotwUpload(t.Data(), QDateTime(kToday, QTime(12, 0), Qt::UTC));
    const auto number = [&t](int row) { return int(t.Record(row).AsInteger(QsoField::NmrQso)); };
    QCOMPARE(batch.numbers, (QList<int>{number(0), number(2)}));

    TqslUpload up;
    QSignalSpy lines(&up, &TqslUpload::output);
    const TqslOutcome o = run(up, standIn(dir.path(), code), QStringLiteral("Maison F5XYZ"), batch);
    QCOMPARE(o.exitCode, code);
    QVERIFY2(o.message.contains(says), qPrintable(o.message));
    QCOMPARE(o.finalStatus, QStringLiteral("Final Status: Code(%1)").arg(code));
    QVERIFY(o.message.contains(o.finalStatus));
    // At least the stdout signing line and the stderr status line must come through output.
    QVERIFY(lines.count() >= 2);

    // One argument each, the location with its blank whole, never "-a all".
    const QStringList args = QString::fromUtf8(readAll(dir.path() + QStringLiteral("/args"))).split(u'\n', Qt::SkipEmptyParts);
    // Eight arguments: six options, the location as one argument despite its blank, and the file
    // path last.
    QCOMPARE(args.size(), 8);
    QCOMPARE(args.first(7), (QStringList{"-d", "-u", "-a", "compliant", "-x", "-l", "Maison F5XYZ"}));
    QVERIFY(args.last().endsWith(QStringLiteral(".adi")));
    QVERIFY2(!QFile::exists(args.last()), "the temporary file is removed afterwards");

    // Only the QSOs not yet sent, calls with plain zeros.
    const QByteArray signedFile = readAll(dir.path() + QStringLiteral("/signed.adi"));
    QVERIFY(signedFile.contains("<CALL:5>F6ABC"));
    QVERIFY(signedFile.contains("<CALL:6>DL10XY"));
    QVERIFY(!signedFile.contains("G4AAA"));
    // Two records, whichever case the writer uses for its end-of-record tags.
    QCOMPARE(signedFile.count("<EOR>") + signedFile.count("<eor>"), 2);

    // The return value counts the rows whose sent flag was set: 2 when the outcome marks them,
    // else 0.
    const int changed = applyTqslOutcome(t, batch, o, kToday);
    QCOMPARE(o.markSent, marked);
    QCOMPARE(changed, marked ? 2 : 0);
    const QString now = marked ? QStringLiteral("Y 13/12/2026") : QStringLiteral(" ");
    QCOMPARE(sent(t, 0), now);
    QCOMPARE(sent(t, 1), QStringLiteral("Y 05/01/2026")); // sent before: left as it was
    QCOMPARE(sent(t, 2), now);
    // Sent QSOs are not sent again.
    QCOMPARE(pendingLotwUpload(t.Data(), QDateTime::currentDateTimeUtc()).numbers.size(), marked ? 0 : 2);
}

void TestTqslUpload::noLocationNoOption()
{
    QTemporaryDir dir;
    TraficTable t;
    makeLogbook(t);
    TqslUpload up;
    const LotwBatch batch = pendingLotwUpload(t.Data(), QDateTime::currentDateTimeUtc());
    // A location of blanks only leaves out -l and its value.
    QCOMPARE(run(up, standIn(dir.path(), 0), QStringLiteral("  "), batch).exitCode, 0);
    const QStringList args = QString::fromUtf8(readAll(dir.path() + QStringLiteral("/args"))).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(args.first(5), (QStringList{"-d", "-u", "-a", "compliant", "-x"}));
    // Six arguments: the five options and the file path.
    QCOMPARE(args.size(), 6);
}

void TestTqslUpload::missingTqsl_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("name not in PATH") << QStringLiteral("tqsl-absent-de-ce-systeme");
    QTest::newRow("path to nothing") << QStringLiteral("/nonexistent/bin/tqsl");
    // This file exists but lacks the execute bit.
    QTest::newRow("not executable") << QStringLiteral(TRAFI_SOURCE_DIR "/CMakeLists.txt");
}

void TestTqslUpload::missingTqsl()
{
    QFETCH(QString, program);
    TraficTable t;
    makeLogbook(t);
    const LotwBatch batch = pendingLotwUpload(t.Data(), QDateTime::currentDateTimeUtc());
    TqslUpload up;
    const TqslOutcome o = run(up, program, QString(), batch);
    QVERIFY(!o.markSent);
    // -1 is the exit code when tqsl could not be started at all, and the message names the program
    // that was tried.
    QCOMPARE(o.exitCode, -1);
    QVERIFY2(o.message.contains(QStringLiteral("Installez TrustedQSL (paquet « trustedqsl »)")), qPrintable(o.message));
    QVERIFY(o.message.contains(program));
    QCOMPARE(applyTqslOutcome(t, batch, o, kToday), 0);
    QCOMPARE(sent(t, 0), QStringLiteral(" "));
}

void TestTqslUpload::cancelStopsTqslAndMarksNothing()
{
    QTemporaryDir dir;
    TraficTable t;
    makeLogbook(t);
    const LotwBatch batch = pendingLotwUpload(t.Data(), QDateTime::currentDateTimeUtc());
    TqslUpload up;
    QSignalSpy lines(&up, &TqslUpload::output);
    QSignalSpy done(&up, &TqslUpload::finished);
    // Waits, as tqsl does on its certificate password, then would succeed.
    up.start(standIn(dir.path(), 0, "exec sleep 30\n"), QString(), batch.adif, int(batch.numbers.size()));
    // The first output line shows the script has started before cancel() is called.
    QVERIFY(lines.wait(5000));
    QVERIFY(up.isRunning());
    QElapsedTimer clock;
    clock.start();
    up.cancel();
    QVERIFY(done.wait(5000));
    // Finishing well under the 30-second sleep shows cancel() stopped the process rather than
    // waiting for it.
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(done.count(), 1);
    const TqslOutcome o = done.first().first().value<TqslOutcome>();
    QVERIFY(!o.markSent);
    QVERIFY(o.message.contains(QStringLiteral("annulé")));
    QCOMPARE(applyTqslOutcome(t, batch, o, kToday), 0);
    QCOMPARE(sent(t, 0), QStringLiteral(" "));
}

// fixtures::fill gives a logbook with nothing pending, so the batch is empty.
void TestTqslUpload::oldLogbookHasNothingToSend()
{
    TraficTable t;
    fixtures::fill(t, {fixtures::Qso{QStringLiteral("F6ABC")}});
    const LotwBatch batch = pendingLotwUpload(t.Data(), QDateTime::currentDateTimeUtc());
    QVERIFY(batch.numbers.isEmpty());
    QVERIFY(batch.adif.isEmpty());
    TqslOutcome ok;
    ok.markSent = true;
    // Even with markSent set, applying to this logbook returns -1 instead of a count of changed
    // rows.
    QCOMPARE(applyTqslOutcome(t, LotwBatch{{1}, {}}, ok, kToday), -1);
}

QTEST_GUILESS_MAIN(TestTqslUpload)
#include "test_tqslupload.moc"
