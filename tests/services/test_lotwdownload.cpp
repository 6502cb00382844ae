// LoTW confirmations brought into the open logbook by the menu commands,
// against a server on 127.0.0.1 that answers like lotwreport.adi: the
// question asked, certain matches marked, the rest listed in the window;
// every bad answer told in French with the logbook left as it was.
#include "common/adiffield.h"
#include "common/httpserver.h"
#include "common/testshell.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "online/secretstore.h"
#include "services/lotwcommands.h"
#include "services/lotwdownload.h"
#include "services/lotwkeep.h"
#include "services/lotwunmatchedform.h"
#include "services/serviceprogressform.h"
#include "services/servicesettings.h"
#include "support/daynumbers.h"
#include "support/win1252.h"
#include "ui/interaction.h"
#include "ui/logbookidentity.h"
#include "ui/settings.h"
#include "ui/shellstate.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace trafi;
using trafi::testing::adifField;
using trafi::testing::HttpServer;

namespace {

// A report as LoTW writes it: its status text, the APP_LoTW_* header, the records.
QByteArray report(const QList<QByteArray> &records, const QByteArray &lastQsl = "2026-12-10 14:22:05")
{
    // Builds the report in the same order the tests rely on: the status text, a header carrying
    // APP_LoTW_LASTQSL (the date the next download asks from) and APP_LoTW_NUMREC set to the
    // record count, then each record closed by <eor>, and finally the APP_LoTW_EOF end mark. The
    // damaged-file test cuts a kept file just before that same mark.
    QByteArray out = "ARRL Logbook of the World Status Report\nGenerated at 2026-12-13 10:00:00\nfor F5XYZ\n"
                     "Query:\n    QSL ONLY: YES\n  QSL RX SINCE: 1900-01-01 00:00:00 (user supplied value)\n\n"
                     + adifField("PROGRAMID", "LoTW") + "\n" + adifField("APP_LoTW_LASTQSL", lastQsl) + "\n"
                     + adifField("APP_LoTW_NUMREC", QByteArray::number(records.size())) + "\n\n<eoh>\n\n";
    for (const QByteArray &r : records)
        out += r + "\n<eor>\n\n";
    return out + "<APP_LoTW_EOF>\n";
}

QByteArray confirmation(const QByteArray &call, const QByteArray &band, const QByteArray &mode, const QByteArray &date,
                        const QByteArray &time, const QByteArray &more = {}, const QByteArray &qslDate = "20261210")
{
    // Each confirmation has the same own call and station call, so every record belongs to the
    // configured account. The optional fields in `more` go right after MODE. qslDate defaults to
    // the date that the marks() helper expects in the "Y dd/mm/yyyy" form.
    return adifField("APP_LoTW_OWNCALL", "F5XYZ") + '\n' + adifField("STATION_CALLSIGN", "F5XYZ") + '\n'
        + adifField("CALL", call) + '\n' + adifField("BAND", band) + '\n' + adifField("MODE", mode) + '\n' + more
        + adifField("APP_LoTW_QSO_TIMESTAMP", "2026-11-01T10:00:00Z") + '\n' + adifField("QSO_DATE", date, "D") + '\n'
        + adifField("TIME_ON", time) + '\n' + adifField("QSL_RCVD", "Y") + '\n' + adifField("QSLRDATE", qslDate, "D")
        + '\n' + adifField("APP_LoTW_RXQSL", "2026-12-10 14:22:05") + '\n' + adifField("DXCC", "227") + '\n';
}

// One logbook row as the tests want it: a call, a band and a mode in the program's own spelling
// (lower-case band such as "20m"), plus a local date and time. makeLogbook() converts the date and
// time into day numbers.
struct Qso {
    const char *call, *band, *mode;
    QDate date;
    QTime time;
};

// Several QSOs per call; rows are named by their position (NmrQso = row + 1).
const QList<Qso> kLogbook{
    {"F6ABC", "20m", "SSB", QDate(2026, 11, 1), QTime(10, 0)},   // 0
    {"F6ABC", "20m", "CW", QDate(2026, 11, 1), QTime(10, 40)},   // 1
    {"F6ABC", "40m", "SSB", QDate(2026, 11, 2), QTime(18, 0)},   // 2
    {"OH2BH", "10m", "CW", QDate(2026, 11, 6), QTime(23, 50)},   // 3
    {"OH2BH", "15m", "CW", QDate(2026, 11, 8), QTime(12, 0)},    // 4
    {"G4AAA", "20m", "RTTY", QDate(2026, 11, 4), QTime(9, 0)},   // 5
    {"G4AAA", "20m", "RTTY", QDate(2026, 11, 4), QTime(9, 20)},  // 6
};

// The report of the main case: what each record must do is in its comment.
QByteArray mainReport()
{
    // Worked cases against kLogbook. Row 0 is 10:00 and its report says 10:03 with SUBMODE USB, so
    // SSB matches. Row 3 is 23:50 and the report says 00:19 the next day, 29 minutes across
    // midnight, which is accepted. The 15m report at 12:31 is 31 minutes from row 4, which is
    // refused, so the tolerance lies between those two values. The RTTY report at 09:10 is 10
    // minutes from both rows 5 and 6.
    return report({
        confirmation("F6ABC", "20M", "SSB", "20261101", "100300", adifField("SUBMODE", "USB")),  // row 0
        // row 2: mode group
        confirmation("F6ABC", "40M", "AM", "20261102", "1810", adifField("APP_LoTW_MODEGROUP", "PHONE")),
        confirmation("OH2BH", "10M", "CW", "20261107", "0019"),   // row 3: 29 minutes, over midnight
        confirmation("OH2BH", "15M", "CW", "20261108", "1231"),   // 31 minutes: closest row 4
        confirmation("G4AAA", "20M", "RTTY", "20261104", "0910"), // two fit: nothing marked
        confirmation("F6ABC", "8M", "SSB", "20261101", "1000"),   // a band the program does not know
        confirmation("K1ABC", "20M", "SSB", "20261101", "1000"),  // not in the logbook
    });
}

TableData makeLogbook(LogbookLayout layout)
{
    // Fields and indexes come from the program's own definitions, so the table has the layout a
    // real logbook of that version would have. V96a has no LoTW fields, which is why marks()
    // checks hasExtendedFields().
    TableData t;
    t.setFields(logbookFieldDefs(LogbookMaker::Trafilog, layout));
    t.indexes = logbookIndexDefs();
    // Each row's QSO number is its position plus one (row 0 is n° 1). The unmatched list refers to
    // rows by these numbers, as in "n° 5" for row 4.
    int n = 0;
    for (const Qso &q : kLogbook) {
        const int row = t.appendRow();
        t.setAsInteger(row, QsoField::NmrQso, ++n);
        t.setAsString(row, QsoField::Indicatif, QString::fromLatin1(q.call));
        // Date and time are stored as day numbers (floats), so the matching code compares numbers
        // and not text.
        t.setAsFloat(row, QsoField::Date, dateToDays(q.date));
        t.setAsFloat(row, QsoField::Heure, timeToDays(q.time));
        t.setAsString(row, QsoField::Bande, QString::fromLatin1(q.band));
        t.setAsString(row, QsoField::Mode, QString::fromLatin1(q.mode));
    }
    return t;
}

// LoTW received per row: "" or "Y dd/mm/yyyy".
QStringList marks(const TraficTable &t)
{
    QStringList out;
    const TableData &d = t.Data();
    // A logbook without the extended fields has no LotwRec column to read. Each of its rows counts
    // as unmarked, so a declined upgrade still yields a list of empty strings.
    const bool extended = hasExtendedFields(d);
    for (int row = 0; row < d.rowCount(); ++row) {
        if (!extended || d.asString(row, QsoField::LotwRec).isEmpty()) {
            out << QString();
            continue;
        }
        // Joins the LotwRec flag and the received date into one string per row. A whole-table
        // comparison then catches both a wrong row and a wrong date.
        out << d.asString(row, QsoField::LotwRec) + QLatin1Char(' ')
                   + daysToDate(d.asFloat(row, QsoField::LotwDateRec)).toString(QStringLiteral("dd/MM/yyyy"));
    }
    return out;
}

// The password holds '+', '&', '=', a space and an accented letter, so the query check fails if
// any value is pasted into the URL without being encoded.
const QString kPassword = QStringLiteral("p+ss&w=rd é");

}  // namespace

class TestLotwDownload : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The data module whose table and modified flag the assertions read. The download command
    // works on this same module.
    TDM m_dm;
    TestShell *m_shell = nullptr;
    ScriptedInteraction *m_ui = nullptr;
    HttpServer *m_server = nullptr;
    // This is the answer the upgrade asker returns when an old-format logbook needs the LoTW
    // fields. m_asked counts how many times the asker was called.
    bool m_upgrade = true;
    int m_asked = 0;
    // Counts the browser windows the "open QSO" action requests. The factory registered in
    // initTestCase() only creates an empty widget.
    int m_browserOpened = 0;

    // Loads a fresh table from kLogbook, applies the optional change (moving a QSO, adding one),
    // sorts it by number and clears the modified flag. Any later change can then be credited to
    // the command. CurrentPath names the logbook that the kept date and kept list are stored
    // under.
    void openLogbook(LogbookLayout layout = LogbookLayout::V97, const std::function<void(TableData &)> &change = {})
    {
        TableData t = makeLogbook(layout);
        if (change)
            change(t);
        m_dm.Table()->LoadFromData(std::move(t));
        m_dm.Table()->SetIndexName(kByNumero);
        m_dm.SetLogbookModified(false);
        State().CurrentPath = m_dir.filePath(QStringLiteral("Carnet.tfb"));
        State().CurrentDir = m_dir.path();
    }

    // Runs the download command and waits for its last message.
    const ShownText *download()
    {
        // Counts the messages before the run so the wait ends on a new one. Returns nullptr if
        // nothing new appears within 15 s, and the caller's QVERIFY then fails.
        const int before = m_ui->shown.size();
        m_shell->runCommand(QStringLiteral("LotwDownloadClick"));
        if (!QTest::qWaitFor([&] { return m_ui->shown.size() > before; }, 15000))
            return nullptr;
        return m_ui->last();
    }

    // What a new run of the program starts with: no list in memory, no window.
    void restart()
    {
        // The form may sit inside a parent container. Deleting the outer widget removes both, so
        // the next command has to build the window again.
        if (QWidget *f = LotwUnmatchedForm())
            delete (f->parentWidget() ? f->parentWidget() : f);
        // Clears the in-memory list, its logbook and its status. The window then has to read the
        // kept file again, as it would after a real restart.
        LotwUnmatchedList().clear();
        LotwUnmatchedLogbook().clear();
        LotwUnmatchedStatus().clear();
    }

    QStringList shownCalls()
    {
        QStringList out;
        TLotwUnmatchedForm *form = LotwUnmatchedForm();
        // Columns 0, 5 and 6 are the call, the reason and the closest QSO. With no form or no grid
        // the result is empty, which the damaged-file test relies on.
        auto *grid = form ? form->findChild<QTableWidget *>(QStringLiteral("UnmatchedGrid")) : nullptr;
        for (int row = 0; grid && row < grid->rowCount(); ++row)
            out << grid->item(row, 0)->text() + QLatin1Char(' ') + grid->item(row, 5)->text() + QStringLiteral(" / ")
                       + grid->item(row, 6)->text();
        return out;
    }

    // Gives an empty query when no request was made, so a comparison fails instead of reading past
    // the end of the list.
    QUrlQuery lastQuery() const { return m_server->requests.isEmpty() ? QUrlQuery() : m_server->requests.last().query; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Points the settings and the kept-confirmation folder into the temporary directory, so
        // the tests never touch the user's real settings or files.
        Settings::useFolder(m_dir.path());
        SetLotwKeptFolder(m_dir.filePath(QStringLiteral("LoTW")));
        m_ui = new ScriptedInteraction;
        SetUI(m_ui);
        auto *secrets = new MemorySecretStore;
        // The password is only given through the secret store, under the LoTW key. The request
        // must show it decoded back exactly.
        secrets->values.insert(ServiceSecretKey(ServiceSecret::LotwPassword), kPassword);
        SetSecrets(secrets);
        // Called by the data module when a logbook needs the extended format. The answer is set
        // per test through m_upgrade.
        TDM::setUpgradeAsker([this] {
            ++m_asked;
            return m_upgrade;
        });
        RegisterLotwCommands();
        // Stands in for the browser window so the "open QSO" action can be counted without showing
        // a real logbook browser.
        ShellRegistry::registerWindow(ChildWindow::Browser, [this](const WindowRequest &) -> QWidget * {
            ++m_browserOpened;
            return new QWidget;
        });
        m_shell = new TestShell;
        m_shell->resize(1000, 700);
        m_shell->show();
        // A local server. Each test sets its handler, or its stream callback, to choose the
        // answer.
        m_server = new HttpServer;
    }
    void cleanupTestCase()
    {
        delete m_shell;
        delete m_server;
    }
    void init()
    {
        m_ui->clear();
        m_server->requests.clear();
        // By default every request gets the full main report with the ADIF content type. Tests
        // that need another answer replace the handler.
        m_server->handler = [](const HttpServer::Request &) { return HttpServer::ok(mainReport(), "application/x-arrl-adif"); };
        Settings s;
        // Removes the whole services section first, so settings written by an earlier test (such
        // as IndicatifLoTW) do not reach this one.
        s.removeSection(ServiceSettingsSection);
        s.writeString(ServiceSettingsSection, QStringLiteral("UtilisateurLoTW"), QStringLiteral("f5xyz"));
        // The address carries a /lotwuser prefix. The main test checks that the command adds
        // /lotwuser/lotwreport.adi under it.
        s.writeString(ServiceSettingsSection, QStringLiteral("AdresseLoTW"), m_server->url(QStringLiteral("/lotwuser")).toString());
        // A 700 ms delay keeps the "never answers" case short. The cancel test raises it so the
        // timeout cannot come before the click.
        s.writeInteger(ServiceSettingsSection, QStringLiteral("DelaiMs"), 700);
        // Empties the kept date and deletes the kept folder, so each test's first download asks
        // from the beginning with no list carried over.
        SetLogbookValue(m_dir.filePath(QStringLiteral("Carnet.tfb")), kLotwLastQslKey, QString());
        QDir(LotwKeptFolder()).removeRecursively();
        restart();
        m_upgrade = true;
        m_asked = 0;
        openLogbook();
    }
    void cleanup()
    {
        // Closes the unmatched window between tests so the next test does not find a leftover
        // form.
        if (QWidget *f = LotwUnmatchedForm())
            delete (f->parentWidget() ? f->parentWidget() : f);
    }

    void downloadMarksCertainMatchesOnly()
    {
        const ShownText *said = download();
        QVERIFY(said);
        // Seven records read. Three rows get marked (0, 2 and 3). The other four are the 31-minute
        // report, the RTTY report that fits two rows, the unknown band and the call not in the
        // logbook.
        QCOMPARE(said->text, QStringLiteral("7 confirmations LoTW lues : 3 rapprochées d'un QSO, 3 marqués.\n"
                                            "4 confirmations sans QSO certain : voir la liste des confirmations "
                                            "non rapprochées."));
        // The question, every value encoded, nothing pasted.
        QCOMPARE(m_server->requests.size(), 1);
        // Only one request is allowed per download, and the command must build its query from
        // separate items.
        const HttpServer::Request &req = m_server->requests.first();
        QCOMPARE(req.path, QStringLiteral("/lotwuser/lotwreport.adi"));
        const QUrlQuery q = req.query;
        QCOMPARE(q.queryItemValue(QStringLiteral("login"), QUrl::FullyDecoded), QStringLiteral("f5xyz"));
        QCOMPARE(q.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded), kPassword);
        QCOMPARE(q.queryItemValue(QStringLiteral("qso_query")), QStringLiteral("1"));
        QCOMPARE(q.queryItemValue(QStringLiteral("qso_qsl")), QStringLiteral("yes"));
        QCOMPARE(q.queryItemValue(QStringLiteral("qso_qsldetail")), QStringLiteral("yes"));
        QCOMPARE(q.queryItemValue(QStringLiteral("qso_qslsince"), QUrl::FullyDecoded), QStringLiteral("1900-01-01"));
        // With no own call configured, the query must not narrow the report to one call.
        QVERIFY(!q.hasQueryItem(QStringLiteral("qso_owncall")));

        const QString y = QStringLiteral("Y 10/12/2026");
        // Only rows 0, 2 and 3 carry the mark. Row 4 is the closest QSO for the 31-minute report
        // but is left unmarked.
        QCOMPARE(marks(*m_dm.Table()), (QStringList{y, {}, y, y, {}, {}, {}}));
        QVERIFY(m_dm.LogbookModified());
        // The kept date equals the header's APP_LoTW_LASTQSL, stored under the open logbook's
        // path.
        QCOMPARE(LogbookValue(State().CurrentPath, kLotwLastQslKey), QStringLiteral("2026-12-10 14:22:05"));

        // The unmatched ones, in the window that opened by itself.
        TLotwUnmatchedForm *form = LotwUnmatchedForm();
        QVERIFY(form);
        auto *grid = form->findChild<QTableWidget *>(QStringLiteral("UnmatchedGrid"));
        // The grid lists the four unmatched reports in report order. Column 6 names the closest
        // QSO by number, or says "aucun" when the call is absent.
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("OH2BH"));
        QCOMPARE(grid->item(0, 5)->text(), QStringLiteral("écart d'heure de 31 min"));
        QCOMPARE(grid->item(0, 6)->text(), QStringLiteral("n° 5 : OH2BH 08/11/2026 12:00 15m CW"));
        QCOMPARE(grid->item(1, 5)->text(), QStringLiteral("2 QSO correspondent"));
        QCOMPARE(grid->item(2, 3)->text(), QStringLiteral("8m"));
        QCOMPARE(grid->item(2, 5)->text(), QStringLiteral("bande inconnue du programme"));
        QCOMPARE(grid->item(3, 5)->text(), QStringLiteral("indicatif absent du journal"));
        QCOMPARE(grid->item(3, 6)->text(), QStringLiteral("aucun"));

        // The next download asks only for what came after, and for one call when told.
        Settings().writeString(ServiceSettingsSection, QStringLiteral("IndicatifLoTW"), QStringLiteral("f5xyz/p"));
        // An empty report leaves nothing to mark, and the command must say so instead of reporting
        // zero counts.
        m_server->handler = [](const HttpServer::Request &) { return HttpServer::ok(report({}, "2026-12-10 14:22:05")); };
        said = download();
        QVERIFY(said);
        QCOMPARE(said->text, QStringLiteral("Aucune nouvelle confirmation LoTW."));
        QCOMPARE(lastQuery().queryItemValue(QStringLiteral("qso_qslsince"), QUrl::FullyDecoded),
                 QStringLiteral("2026-12-10 14:22:05"));
        QCOMPARE(lastQuery().queryItemValue(QStringLiteral("qso_owncall"), QUrl::FullyDecoded), QStringLiteral("F5XYZ/P"));
    }

    // Each bad answer: one French message, the logbook and the kept date untouched.
    void badAnswersChangeNothing_data()
    {
        // Each row gives a whole raw HTTP answer (or a marker) and the start of the message
        // expected for it.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password")
            << HttpServer::ok("<!DOCTYPE html>\n<html><head><title>Logbook of the World</title></head><body>"
                              "<p>Username/password incorrect</p><form method=post>"
                              "<input type=password name=password></form></body></html>\n",
                              "text/html")
            << "LoTW a refusé la connexion (page d'identification reçue au lieu des confirmations) : vérifiez "
               "l'indicatif et le mot de passe LoTW.";
        QTest::newRow("html where adif was expected")
            << HttpServer::ok("<html><body><h1>Maintenance</h1></body></html>", "text/html")
            << "La réponse reçue est une page web, pas un fichier ADIF de LoTW : aucune confirmation n'a été lue.";
        QTest::newRow("malformed adif")
            << HttpServer::ok("ARRL Logbook of the World Status Report\n<APP_LoTW_LASTQSL:19>2026-12-10 14:22:05\n<CALL:5>F6")
            << "Le fichier LoTW est incomplet";
        // An empty answer makes the server say nothing, so the command's own timeout produces the
        // message.
        QTest::newRow("never answers") << QByteArray() << "LoTW ne répond pas (rien reçu pendant 1 s) : réessayez plus tard.";
        // "loop" is not sent as is. The handler turns it into redirects that never end.
        QTest::newRow("redirect loop") << QByteArray("loop")
                                       << "LoTW renvoie d'adresse en adresse (plus de 5 redirections) : abandon.";
        // A 503 status with no report must be reported with its code and reason phrase.
        QTest::newRow("server error") << HttpServer::status(503, "Service Unavailable")
                                      << "LoTW a répondu par une erreur (HTTP 503 Service Unavailable).";
    }
    void badAnswersChangeNothing()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        // Sets a kept date beforehand, so the test can show the failed download did not move it.
        SetLogbookValue(State().CurrentPath, kLotwLastQslKey, QStringLiteral("2026-11-01 00:00:00"));
        // The requested path decides the next redirect. The first request ends in 'i' and goes to
        // /a, /a goes to /b, and /b goes back to /a, so the redirects never end.
        m_server->handler = [&](const HttpServer::Request &r) {
            if (answer == "loop")
                return HttpServer::redirect(m_server->url(r.path.endsWith(u'a') ? "/b" : "/a").toString());
            return answer;
        };
        const ShownText *said = download();
        QVERIFY(said);
        QCOMPARE(said->icon, MsgIcon::Warning);
        // Only the start is compared, because some messages (the malformed file) carry extra
        // details. Every message must end with the same sentence saying the file is unchanged.
        QVERIFY2(said->text.startsWith(message), qPrintable(said->text));
        QVERIFY2(said->text.endsWith(QStringLiteral("\nRien n'a été changé dans le fichier.")), qPrintable(said->text));
        QCOMPARE(marks(*m_dm.Table()), QStringList(kLogbook.size(), QString()));
        QVERIFY(!m_dm.LogbookModified());
        QCOMPARE(LogbookValue(State().CurrentPath, kLotwLastQslKey), QStringLiteral("2026-11-01 00:00:00"));
        // A failed download opens no unmatched window.
        QVERIFY(!LotwUnmatchedForm());
    }

    // A 50 MB report (kept in a temporary file on the way) is read whole.
    void bigReport()
    {
        QList<QByteArray> records;
        const QByteArray padding = adifField("COMMENT", QByteArray(300, 'x')) + '\n';
        // Keeps adding padded records until the running total passes 51 MiB. Each record's size is
        // counted plus a few bytes for its end mark, so the whole answer surely passes 50 MiB.
        for (qint64 total = 0, i = 0; total < 51 << 20; ++i) {
            records << confirmation("K" + QByteArray::number(100000 + i), "20M", "CW", "20261101", "1000", padding);
            total += records.last().size() + 9;
        }
        // One real match at the end: 12:05 is 5 minutes from row 4 at 12:00. It proves the file is
        // read to the last record.
        records << confirmation("OH2BH", "15M", "CW", "20261108", "1205");
        const QByteArray big = HttpServer::ok(report(records, "2026-12-12 08:00:00"));
        // Frees the record list once the answer is built. The handler captures `big` by reference,
        // which is only valid because download() waits inside this function.
        records.clear();
        QVERIFY2(big.size() > 50 << 20, qPrintable(QString::number(big.size())));
        m_server->handler = [&](const HttpServer::Request &) { return big; };
        const ShownText *said = download();
        QVERIFY(said);
        QVERIFY2(said->text.contains(QStringLiteral(" : 1 rapprochée d'un QSO, 1 marqué.")), qPrintable(said->text));
        QCOMPARE(marks(*m_dm.Table()).at(4), QStringLiteral("Y 10/12/2026"));
        QCOMPARE(LogbookValue(State().CurrentPath, kLotwLastQslKey), QStringLiteral("2026-12-12 08:00:00"));
    }

    // "Annuler" in the progress window: no message, nothing changed.
    void cancelledByTheOperator()
    {
        // An empty answer with a 30 s delay keeps the request hanging, so the progress window is
        // still open when the click comes.
        m_server->handler = [](const HttpServer::Request &) { return QByteArray(); };  // never answers
        Settings().writeInteger(ServiceSettingsSection, QStringLiteral("DelaiMs"), 30000);
        m_shell->runCommand(QStringLiteral("LotwDownloadClick"));
        QTRY_COMPARE(m_server->requests.size(), 1);
        auto *form = m_shell->findChild<TServiceProgressForm *>();
        QVERIFY(form && form->isVisible());
        QVERIFY2(form->findChild<QLabel *>(QStringLiteral("StepLabel"))->text()
                     == QStringLiteral("Téléchargement de toutes les confirmations LoTW…"),
                 qPrintable(form->findChild<QLabel *>(QStringLiteral("StepLabel"))->text()));
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("CancelBtn")), Qt::LeftButton);
        QTRY_VERIFY(!m_shell->findChild<TServiceProgressForm *>());
        // Waits a little after the window goes, so a message shown late by the cancelled run would
        // still be caught.
        QTest::qWait(50);
        QVERIFY2(m_ui->shown.isEmpty(), qPrintable(m_ui->texts().join('|')));
        QCOMPARE(marks(*m_dm.Table()), QStringList(kLogbook.size(), QString()));
        QVERIFY(!m_dm.LogbookModified());
    }

    // The logbook closed while the report came: said, nothing applied elsewhere.
    void logbookClosedMeanwhile()
    {
        // The stream callback changes the open logbook's path before it writes the answer. The
        // command must notice this and not mark QSOs in the table now open.
        m_server->stream = [this](QTcpSocket *socket, const HttpServer::Request &) {
            State().CurrentPath = m_dir.filePath(QStringLiteral("Autre.tfb"));
            socket->write(HttpServer::ok(mainReport()));
            socket->disconnectFromHost();
        };
        const ShownText *said = download();
        m_server->stream = nullptr;
        QVERIFY(said);
        QCOMPARE(said->text, QStringLiteral("Le fichier de trafic a été fermé pendant le téléchargement : aucune "
                                            "confirmation LoTW n'a été reportée."));
        QCOMPARE(marks(*m_dm.Table()), QStringList(kLogbook.size(), QString()));
    }

    void noAccountNoQuestion()
    {
        // An empty user name must stop the command before any request is made.
        Settings().writeString(ServiceSettingsSection, QStringLiteral("UtilisateurLoTW"), QString());
        const ShownText *said = download();
        QVERIFY(said);
        QCOMPARE(said->text, QStringLiteral("Indiquez d'abord l'utilisateur LoTW et son mot de passe : menu Fichier, "
                                            "Options, page « Services en ligne »."));
        QVERIFY(m_server->requests.isEmpty());
    }

    void oldLogbookAsksFirst_data()
    {
        QTest::addColumn<bool>("upgrade");
        QTest::newRow("declined") << false;
        QTest::newRow("accepted") << true;
    }
    void oldLogbookAsksFirst()
    {
        QFETCH(bool, upgrade);
        // Opens an old-format (V96a) logbook, which has no LoTW fields. The upgrade question must
        // be asked once before anything is marked.
        openLogbook(LogbookLayout::V96a);
        m_upgrade = upgrade;
        const ShownText *said = download();
        QVERIFY(said);
        QCOMPARE(m_asked, 1);
        QCOMPARE(m_dm.IsExtended(), upgrade);
        if (!upgrade) {
            QCOMPARE(said->text, QStringLiteral("Le fichier reste au format 9.6a, qui n'a pas de place pour les "
                                                "confirmations LoTW : aucun QSO n'a été marqué.\nRien n'a été changé "
                                                "dans le fichier."));
            // After a declined upgrade the table still has only the base fields. The kept date
            // stays empty, so the same confirmations are asked for again next time.
            QCOMPARE(m_dm.Table()->FieldCount(), int(QsoField::Count));
            // The same confirmations come again next time.
            QCOMPARE(LogbookValue(State().CurrentPath, kLotwLastQslKey), QString());
        } else {
            const QString y = QStringLiteral("Y 10/12/2026");
            QCOMPARE(marks(*m_dm.Table()), (QStringList{y, {}, y, y, {}, {}, {}}));
            QCOMPARE(LogbookValue(State().CurrentPath, kLotwLastQslKey), QStringLiteral("2026-12-10 14:22:05"));
        }
    }

    void importFromFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("lotwreport.adi"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(mainReport());
        f.close();
        // Scripts the file dialog's answer. The import reads the saved report from disk, so the
        // server must get no request.
        m_ui->answerFile(path);
        m_shell->runCommand(QStringLiteral("LotwImportClick"));
        QVERIFY(m_server->requests.isEmpty());
        // The first interaction shown is the open-file dialog, and the summary message comes after
        // it.
        QCOMPARE(m_ui->shown.at(0).kind, QStringLiteral("open"));
        QVERIFY2(m_ui->texts().contains(QStringLiteral("7 confirmations LoTW lues : 3 rapprochées d'un QSO, 3 marqués.\n"
                                                       "4 confirmations sans QSO certain : voir la liste des "
                                                       "confirmations non rapprochées.")),
                 qPrintable(m_ui->texts().join('|')));
        const QString y = QStringLiteral("Y 10/12/2026");
        QCOMPARE(marks(*m_dm.Table()), (QStringList{y, {}, y, y, {}, {}, {}}));
        // The same file again: nothing new to mark.
        m_ui->clear();
        m_ui->answerFile(path);
        m_shell->runCommand(QStringLiteral("LotwImportClick"));
        // Importing the same file again finds the same three matches, but all three are already
        // marked, so the count of newly marked rows is 0.
        QVERIFY2(m_ui->texts().contains(QStringLiteral("7 confirmations LoTW lues : 3 rapprochées d'un QSO, 0 "
                                                       "nouvellement marqué (les autres l'étaient déjà).\n4 "
                                                       "confirmations sans QSO certain : voir la liste des "
                                                       "confirmations non rapprochées.")),
                 qPrintable(m_ui->texts().join('|')));
    }

    // The operator's actions on the list: show the closest QSO, confirm it
    // anyway, export the list.
    void unmatchedWindowActions()
    {
        QVERIFY(download());
        TLotwUnmatchedForm *form = LotwUnmatchedForm();
        QVERIFY(form);
        auto *grid = form->findChild<QTableWidget *>(QStringLiteral("UnmatchedGrid"));
        auto *confirm = form->findChild<QPushButton *>(QStringLiteral("ConfirmBtn"));
        auto *open = form->findChild<QPushButton *>(QStringLiteral("OpenQsoBtn"));

        // A call missing from the logbook has no closest QSO: nothing to open or confirm.
        grid->selectRow(3);
        QVERIFY(!confirm->isEnabled());
        QVERIFY(!open->isEnabled());

        // Open: the closest QSO becomes current, even when the filter hid it.
        m_dm.Table()->SetFilter([](const RecordRef &r) { return r.AsString(QsoField::Indicatif) != u"OH2BH"; });
        m_dm.Table()->SetFiltered(true);
        grid->selectRow(0);
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(m_dm.Table()->CurrentRow(), 4);
        QCOMPARE(m_browserOpened, 1);

        // Confirm anyway, declined then accepted.
        m_ui->answer(QMessageBox::No);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(marks(*m_dm.Table()).at(4), QString());
        QCOMPARE(grid->rowCount(), 4);
        m_ui->answer(QMessageBox::Yes);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QVERIFY2(m_ui->last()->text.startsWith(QStringLiteral("LoTW a confirmé OH2BH le 08/11/2026 à 12:31 (15m), "
                                                              "mais le QSO le plus proche diffère : écart d'heure de 31 min.")),
                 qPrintable(m_ui->last()->text));
        QCOMPARE(marks(*m_dm.Table()).at(4), QStringLiteral("Y 10/12/2026"));
        QCOMPARE(grid->rowCount(), 3);
        // With the 31-minute report gone, the first row is now the report that fits two QSOs.
        QCOMPARE(grid->item(0, 5)->text(), QStringLiteral("2 QSO correspondent"));

        // Another logbook open: its QSO n° 6 is not the one of the list.
        State().CurrentPath = m_dir.filePath(QStringLiteral("Autre.tfb"));
        m_ui->clear();
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(m_ui->texts(), QStringList{QStringLiteral("Cette liste concerne le fichier « Carnet.tfb », qui n'est "
                                                           "plus ouvert : ses QSO ne peuvent être ni montrés ni marqués.")});
        QCOMPARE(marks(*m_dm.Table()).at(5), QString());
        State().CurrentPath = m_dir.filePath(QStringLiteral("Carnet.tfb"));

        // Export: tab-separated text in the system's code page.
        const QString path = m_dir.filePath(QStringLiteral("non-rapprochees.txt"));
        m_ui->answerFile(path);
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("ExportBtn")), Qt::LeftButton);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = fromWin1252(f.readAll());
        QCOMPARE(text, QStringLiteral("Indicatif\tDate\tHeure\tBande\tMode\tRaison\tQSO le plus proche\r\n"
                                      "G4AAA\t04/11/2026\t09:10\t20m\tRTTY\t2 QSO correspondent\tn° 6 : G4AAA 04/11/2026 09:00 20m RTTY\r\n"
                                      "F6ABC\t01/11/2026\t10:00\t8m\tSSB\tbande inconnue du programme\tn° 1 : F6ABC 01/11/2026 10:00 20m SSB\r\n"
                                      "K1ABC\t01/11/2026\t10:00\t20m\tSSB\tindicatif absent du journal\t\r\n"));
    }
    // LoTW sends a confirmation once: those without a certain QSO outlive the
    // program, leave when confirmed by hand or matched by a later import.
    void unmatchedSurviveRestart()
    {
        QVERIFY(download());
        // After a download the four unmatched reports are written to a kept file named from the
        // logbook's path.
        const QString kept = LotwKeptFile(State().CurrentPath);
        QVERIFY(QFile::exists(kept));
        QCOMPARE(LoadLotwKept(State().CurrentPath).confirmations.size(), 4);

        // Restarted, with the second G4AAA QSO moved since: the closest is sought again.
        restart();
        // Moves row 6 to 11:00. The 09:10 report then fits only row 5 (10 minutes off), so its
        // reason changes on reload, but nothing is marked yet.
        openLogbook(LogbookLayout::V97, [](TableData &t) { t.setAsFloat(6, QsoField::Heure, timeToDays(QTime(11, 0))); });
        m_shell->runCommand(QStringLiteral("LotwUnmatchedClick"));
        QCOMPARE(shownCalls(), (QStringList{QStringLiteral("OH2BH écart d'heure de 31 min / n° 5 : OH2BH 08/11/2026 12:00 15m CW"),
                                            QStringLiteral("G4AAA un seul QSO correspond désormais / n° 6 : G4AAA 04/11/2026 09:00 20m RTTY"),
                                            QStringLiteral("F6ABC bande inconnue du programme / n° 1 : F6ABC 01/11/2026 10:00 20m SSB"),
                                            QStringLiteral("K1ABC indicatif absent du journal / aucun")}));

        // "Confirmer quand même" takes it off the kept list.
        m_ui->answer(QMessageBox::Yes);
        // Confirming the 31-minute report by hand removes it from the kept file, so after another
        // restart three are left.
        LotwUnmatchedForm()->findChild<QTableWidget *>(QStringLiteral("UnmatchedGrid"))->selectRow(0);
        QTest::mouseClick(LotwUnmatchedForm()->findChild<QPushButton *>(QStringLiteral("ConfirmBtn")), Qt::LeftButton);
        QCOMPARE(marks(*m_dm.Table()).at(4), QStringLiteral("Y 10/12/2026"));
        restart();
        m_shell->runCommand(QStringLiteral("LotwUnmatchedClick"));
        QCOMPARE(shownCalls().size(), 3);
        QVERIFY(shownCalls().at(0).startsWith(QStringLiteral("G4AAA")));

        // A later download with nothing new: the kept G4AAA now fits one QSO
        // and is marked, the others stay once each.
        restart();
        m_ui->clear();
        // An empty report still rechecks the kept list. The report that now fits a single QSO
        // marks row 5 and leaves the kept list, and two remain.
        m_server->handler = [](const HttpServer::Request &) { return HttpServer::ok(report({}, "2026-12-10 14:22:05")); };
        const ShownText *said = download();
        QVERIFY(said);
        QCOMPARE(said->text, QStringLiteral("Aucune nouvelle confirmation LoTW.\n1 confirmation gardée d'un "
                                            "téléchargement précédent rapprochée d'un QSO."));
        QCOMPARE(marks(*m_dm.Table()).at(5), QStringLiteral("Y 10/12/2026"));
        QCOMPARE(shownCalls().size(), 2);

        // The full report again (an import of the same file): no doubles.
        m_server->handler = [](const HttpServer::Request &) { return HttpServer::ok(mainReport()); };
        QVERIFY(download());
        const QList<LotwConfirmation> after = LoadLotwKept(State().CurrentPath).confirmations;
        QStringList calls;
        for (const LotwConfirmation &c : after)
            calls << c.call + QLatin1Char(' ') + c.band;
        // OH2BH comes again from LoTW and is still 31 minutes off: listed again.
        QCOMPARE(calls, (QStringList{QStringLiteral("OH2BH 15m"), QStringLiteral("F6ABC 8m"), QStringLiteral("K1ABC 20m")}));

        // All matched: the file goes.
        openLogbook(LogbookLayout::V97, [](TableData &t) {
            // Moves row 4 to 12:30, one minute from the 12:31 report, and adds a matching QSO for
            // the absent call. Only the unknown band can still stay unmatched.
            t.setAsFloat(4, QsoField::Heure, timeToDays(QTime(12, 30)));
            const int row = t.appendRow();
            t.setAsInteger(row, QsoField::NmrQso, 8);
            t.setAsString(row, QsoField::Indicatif, QStringLiteral("K1ABC"));
            t.setAsFloat(row, QsoField::Date, dateToDays(QDate(2026, 11, 1)));
            t.setAsFloat(row, QsoField::Heure, timeToDays(QTime(10, 0)));
            t.setAsString(row, QsoField::Bande, QStringLiteral("20m"));
            t.setAsString(row, QsoField::Mode, QStringLiteral("SSB"));
        });
        m_server->handler = [](const HttpServer::Request &) { return HttpServer::ok(report({}, "2026-12-10 14:22:05")); };
        QVERIFY(download());
        QCOMPARE(LoadLotwKept(State().CurrentPath).confirmations.size(), 1);  // only the unknown band stays
    }

    // A damaged kept file: said in French, set aside, the list starts empty.
    void damagedKeptFile_data()
    {
        // Positive values keep that many bytes of a good kept file, -2 cuts just before the end
        // mark, and -1 writes non-ADIF bytes.
        QTest::addColumn<int>("cut");   // bytes kept of a good file; -1: garbage
        QTest::newRow("cut in a record") << 300;
        QTest::newRow("cut before the end mark") << -2;
        QTest::newRow("not adif") << -1;
    }
    void damagedKeptFile()
    {
        QFETCH(int, cut);
        QVERIFY(download());
        const QString kept = LotwKeptFile(State().CurrentPath);
        QFile f(kept);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        // The garbage is built with an explicit length so the leading zero byte is kept and not
        // taken as the end of the string.
        bytes = cut == -1 ? QByteArray("\x00\x01<html>rien", 14)
              : cut == -2 ? bytes.left(bytes.lastIndexOf("<APP_LoTW_EOF>"))
                          : bytes.left(cut);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();

        restart();
        m_shell->runCommand(QStringLiteral("LotwUnmatchedClick"));
        // A damaged file gives an empty list. The label explains why and where the file was moved.
        QCOMPARE(shownCalls(), QStringList());
        const QString label = LotwUnmatchedForm()->findChild<QLabel *>(QStringLiteral("CountLabel"))->text();
        QVERIFY2(label.contains(QStringLiteral("Le fichier des confirmations LoTW non rapprochées est abîmé ou "
                                               "incomplet : la liste repart vide (fichier mis de côté sous")),
                 qPrintable(label));
        // The damaged file is renamed with a .bad suffix and keeps its exact bytes, so nothing the
        // operator had is lost.
        QVERIFY(!QFile::exists(kept));
        QFile bad(kept + QStringLiteral(".bad"));
        QVERIFY(bad.open(QIODevice::ReadOnly));
        QCOMPARE(bad.readAll(), bytes);

        // The next download starts a new list.
        QVERIFY(download());
        QCOMPARE(LoadLotwKept(State().CurrentPath).confirmations.size(), 4);
    }

    // A shared logbook has no file path: each one is known by its server and
    // database, so two of them never share LoTW's date or the kept list, and
    // a file logbook keeps the key its stored values were written under.
    void sharedLogbooksKeepTheirOwnValues()
    {
        // The digest of a file path is pinned to a fixed value, so values already stored under a
        // file logbook's key are still found.
        QCOMPARE(LogbookDigest(QStringLiteral("/home/f5xyz/trafic.tfb")), QStringLiteral("c2158f1c27c05117"));
        // A shared logbook's identity is a postgresql URL built from user, host, port and
        // database. Two databases on the same server therefore get different digests and different
        // kept files.
        const QString club = SharedLogbookIdentity(QStringLiteral("f5xyz"), QStringLiteral("192.168.1.10"), 5432,
                                                   QStringLiteral("club"));
        const QString contest = SharedLogbookIdentity(QStringLiteral("f5xyz"), QStringLiteral("192.168.1.10"), 5432,
                                                      QStringLiteral("contest"));
        QCOMPARE(club, QStringLiteral("postgresql://f5xyz@192.168.1.10:5432/club"));
        QVERIFY(LogbookDigest(club) != LogbookDigest(contest));
        QVERIFY(LotwKeptFile(club) != LotwKeptFile(contest));
        // Not taken as a file name relative to the working folder.
        const QString here = QDir::currentPath();
        const QString digest = LogbookDigest(club);
        // Changing the working folder must not change the digest. The identity is not resolved as
        // a relative file name.
        QDir::setCurrent(m_dir.path());
        QCOMPARE(LogbookDigest(club), digest);
        QDir::setCurrent(here);

        SetLogbookValue(club, kLotwLastQslKey, QString());
        SetLogbookValue(contest, kLotwLastQslKey, QString());
        // Clearing CurrentPath and setting a shared identity makes the shared logbook the open
        // one, as OpenLogbookIdentity() confirms.
        State().CurrentPath.clear();
        SetSharedLogbookIdentity(club);
        QCOMPARE(OpenLogbookIdentity(), club);
        QVERIFY(download());
        QCOMPARE(LogbookValue(club, kLotwLastQslKey), QStringLiteral("2026-12-10 14:22:05"));
        QCOMPARE(LoadLotwKept(club).confirmations.size(), 4);

        // The other shared logbook starts from the beginning, with no list.
        SetSharedLogbookIdentity(contest);
        restart();
        // The contest logbook has no kept date of its own, so it asks from the beginning even
        // though the club logbook already holds one.
        m_server->handler = [](const HttpServer::Request &) { return HttpServer::ok(report({}, "2026-12-11 09:00:00")); };
        QVERIFY(download());
        QCOMPARE(lastQuery().queryItemValue(QStringLiteral("qso_qslsince"), QUrl::FullyDecoded), QStringLiteral("1900-01-01"));
        QCOMPARE(LogbookValue(contest, kLotwLastQslKey), QStringLiteral("2026-12-11 09:00:00"));
        QCOMPARE(LogbookValue(club, kLotwLastQslKey), QStringLiteral("2026-12-10 14:22:05"));
        QCOMPARE(LoadLotwKept(contest).confirmations.size(), 0);
        QCOMPARE(LoadLotwKept(club).confirmations.size(), 4);

        // Switching shared logbooks during the download counts as another logbook.
        m_server->stream = [this, club](QTcpSocket *socket, const HttpServer::Request &) {
            SetSharedLogbookIdentity(club);
            socket->write(HttpServer::ok(mainReport()));
            socket->disconnectFromHost();
        };
        const ShownText *said = download();
        m_server->stream = nullptr;
        QVERIFY(said);
        QVERIFY2(said->text.contains(QStringLiteral("fermé pendant le téléchargement")), qPrintable(said->text));
        QCOMPARE(LogbookValue(contest, kLotwLastQslKey), QStringLiteral("2026-12-11 09:00:00"));
        // Clears the shared identity so later tests go back to file logbooks.
        SetSharedLogbookIdentity(QString());
    }
};

QTEST_MAIN(TestLotwDownload)
#include "test_lotwdownload.moc"
