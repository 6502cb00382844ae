// The callbook seen from both entry dialogs: leaving the callsign (or the
// "Rechercher" button) asks the program's look-up, which talks to a local
// server answering as QRZ.com does; only empty fields are filled.
#include <QLabel>
#include <QToolButton>

#include "common/callbookserver.h"
#include "entry/callbookhook.h"
#include "entry/saisiform.h"
#include "entry/smallform.h"
#include "entrytestutil.h"
#include "online/secretstore.h"
#include "services/callbookwindows.h"

using namespace trafi;
using namespace trafi::entrytest;
using trafi::testing::CallbookServer;

namespace {
// Builds a reply in QRZ's XML format. The Callsign element is left out when the callsign bytes are
// empty. The session bytes go inside Session, so callers pass a Key element, an Error element, or
// both.
QByteArray qrz(const QByteArray &callsign, const QByteArray &session)
{
    return "<?xml version=\"1.0\" ?><QRZDatabase version=\"1.34\" xmlns=\"http://xmldata.qrz.com\">"
           + (callsign.isEmpty() ? QByteArray() : "<Callsign>" + callsign + "</Callsign>") + "<Session>" + session
           + "</Session></QRZDatabase>";
}
}  // namespace

// The environment is reset in init and released in cleanup. The server object lives across tests,
// and init installs a new handler before each one.
class TestCallbookEntry : public QObject {
    Q_OBJECT
    Env env;
    CallbookServer server;
    MemorySecretStore *secrets = nullptr;
    // Counter that gives each configure call its own cache file, so an answer cached by one test
    // is never read by the next.
    int m_cache = 0;

    // Builds either dialog on the test shell and shows it, so focus and key clicks reach its
    // fields. The caller owns the returned form.
    TEntryForm *open(bool minimal)
    {
        TEntryForm *f = minimal ? static_cast<TEntryForm *>(new TSmallForm(env.shell.get(), nullptr))
                                : static_cast<TEntryForm *>(new TSaisiForm(env.shell.get(), nullptr));
        f->show();
        return f;
    }
    // Writes the callbook settings: service, user, server URL, cache file and a 300 ms delay. The
    // tests here use 0 for no service and 1 for QRZ.com.
    void configure(int service)
    {
        Settings s;
        s.writeInteger(QStringLiteral("Annuaire"), QStringLiteral("Service"), service);
        s.writeString(QStringLiteral("Annuaire"), QStringLiteral("Utilisateur"), QStringLiteral("f4xyz"));
        s.writeString(QStringLiteral("Annuaire"), QStringLiteral("AdresseQRZ"), server.url().toString());
        s.writeString(QStringLiteral("Annuaire"), QStringLiteral("FichierCache"),
                      env.m_tmp.filePath(QStringLiteral("annuaire-%1.json").arg(++m_cache)));
        s.writeInteger(QStringLiteral("Annuaire"), QStringLiteral("DelaiMs"), 300);
        // A new client for every test, as after the setup dialog stored its page.
        CallbookSetupPage page;
        page.load();
        page.store();
    }

private slots:
    // The password "secret" is stored under the QRZ.com key before RegisterCallbook runs. The
    // handler below accepts only that password.
    void initTestCase()
    {
        secrets = new MemorySecretStore;
        secrets->values.insert(CallbookPasswordKey(CallbookService::Qrz), QStringLiteral("secret"));
        SetSecrets(secrets);
        RegisterCallbook();
    }
    void init()
    {
        env.reset();
        server.queries.clear();
        // A query carrying a username is the log-in, and it gets a session key or a refusal. Any
        // other query is a look-up. DL0ABC gets a full record. HANG1 gets no reply body, which
        // quietFailures relies on as a look-up that hangs. Every other call gets a "Not found"
        // error naming it.
        server.handler = [](const QUrlQuery &q) -> std::optional<QByteArray> {
            if (q.hasQueryItem(QStringLiteral("username")))
                return q.queryItemValue(QStringLiteral("password")) == QLatin1String("secret")
                           ? qrz("", "<Key>k</Key>")
                           : qrz("", "<Error>Username/password incorrect</Error>");
            const QByteArray call = q.queryItemValue(QStringLiteral("callsign")).toLatin1();
            if (call == "DL0ABC")
                return qrz("<call>DL0ABC</call><fname>Hans</fname><addr2>Berlin</addr2><grid>JO62qm</grid>"
                           "<iota>EU-057</iota><qslmgr>dl9zzz</qslmgr><cqzone>15</cqzone><ituzone>28</ituzone>"
                           "<image>https://example.org/dl0abc.jpg</image><lotw>1</lotw><eqsl>1</eqsl>",
                           "<Key>k</Key>");
            if (call == "HANG1")
                return std::nullopt;
            return qrz("", "<Key>k</Key><Error>Not found: " + call + "</Error>");
        };
        configure(1);
    }
    void cleanup() { env.done(); }

    void fill_data()
    {
        QTest::addColumn<int>("dxcc");
        QTest::addColumn<CallbookTargets>("now");
        QTest::addColumn<CallbookTargets>("filled");
        const CallbookTargets empty;
        // Expected result with every field filled. The memo joins name, QTH and the QSL manager in
        // upper case.
        const CallbookTargets all{"Hans, Berlin, QSL via DL9ZZZ", "JO62qm", "EU-057", "15", "28", "NY"};
        QTest::newRow("all empty") << 291 << empty << all;
        // The zones of the prefix's country give way; what was typed stays.
        QTest::newRow("country zones") << 291 << CallbookTargets{"", "", "", "14", "28", ""} << all;
        QTest::newRow("typed kept") << 291 << CallbookTargets{"Fritz", "JO31", "EU-001", "16", "27", "TX"}
                                    << CallbookTargets{"Fritz", "JO31", "EU-001", "16", "27", "TX"};
        // A province outside the United States is no WAS state.
        CallbookTargets canada = all;
        canada.state.clear();
        // The state is kept only in the rows whose entity is 291.
        QTest::newRow("not a US state") << 1 << empty << canada;
        QTest::newRow("entity not given") << 0 << empty << canada;
    }
    void fill()
    {
        QFETCH(int, dxcc);
        QFETCH(CallbookTargets, now);
        QFETCH(CallbookTargets, filled);
        CallbookInfo info;
        info.found = true;
        info.dxcc = dxcc;
        info.name = QStringLiteral("Hans");
        info.qth = QStringLiteral("Berlin");
        info.qslVia = QStringLiteral("dl9zzz");
        info.locator = QStringLiteral("JO62qm");
        info.iota = QStringLiteral("eu-057");
        info.cqZone = 15;
        info.ituZone = 28;
        info.state = QStringLiteral("NY");
        // The arguments are the current fields, the answer, the prefix country's CQ and ITU zones,
        // and the memo's maximum length. Zones equal to the country's count as not typed and are
        // replaced, while IOTA and the manager come out in upper case.
        QCOMPARE(FillFromCallbook(now, info, QStringLiteral("14"), QStringLiteral("28"), 75), filled);
        // Nothing found: nothing touched; a memo never longer than its field.
        info.found = false;
        QCOMPARE(FillFromCallbook(CallbookTargets{}, info, {}, {}, 75), CallbookTargets{});
        info.found = true;
        info.name = QString(100, QLatin1Char('x'));
        // A 100-character name is cut so the memo holds exactly 75 characters.
        QCOMPARE(FillFromCallbook(CallbookTargets{}, info, {}, {}, 75).info.size(), 75);
    }

    void marks()
    {
        CallbookInfo info;
        info.found = true;
        info.lotw = true;
        info.photoUrl = QStringLiteral("https://example.org/a\"b.jpg");
        // The double quote in the photo URL is percent-encoded inside the href.
        QCOMPARE(CallbookMarks(info), QStringLiteral("LoTW - <a href=\"https://example.org/a%22b.jpg\">Photo</a>"));
        info.photoUrl = QStringLiteral("javascript:alert(1)");
        // A javascript: URL produces no link, so only the LoTW mark remains.
        QCOMPARE(CallbookMarks(info), QStringLiteral("LoTW"));
    }

    void dialogs_data()
    {
        QTest::addColumn<bool>("minimal");
        QTest::newRow("full") << false;
        QTest::newRow("minimal") << true;
    }

    // Leaving a portable call: the base call asked, empty fields filled, the
    // marks and the photo link shown; what the operator typed stays.
    void dialogs()
    {
        QFETCH(bool, minimal);
        std::unique_ptr<TEntryForm> f(open(minimal));
        // Typed with its zero, which the field shows slashed.
        typeCall(f.get(), QStringLiteral("DL0ABC/P"));
        QCOMPARE(child<QLineEdit>(f.get(), "IndicEdit")->text(), QStringLiteral("DLØABC/P"));
        // Before any look-up, the DL prefix has already put its country's CQ zone, 14, into the
        // field.
        QCOMPARE(child<QLineEdit>(f.get(), "CQZoneEdit")->text(), QStringLiteral("14"));
        // Set by hand so the later check shows that a typed IOTA is not overwritten.
        child<QLineEdit>(f.get(), "IOTAEdit")->setText(QStringLiteral("EU-001"));
        emit child<QLineEdit>(f.get(), "IndicEdit")->editingFinished();
        auto *marks = child<QLabel>(f.get(), "CallbookLbl");
        // The look-up answers asynchronously. QTRY keeps polling until the marks label is filled.
        QTRY_VERIFY(!marks->text().isEmpty());
        QCOMPARE(child<QPlainTextEdit>(f.get(), "ManagerMemo")->toPlainText(),
                 QStringLiteral("Hans, Berlin, QSL via DL9ZZZ"));
        QCOMPARE(child<QLineEdit>(f.get(), "LOCEdit")->text(), QStringLiteral("JO62qm"));
        QCOMPARE(child<QLineEdit>(f.get(), "IOTAEdit")->text(), QStringLiteral("EU-001"));
        // 14 came from the prefix, not from the operator, so the callbook's 15 replaces it.
        QCOMPARE(child<QLineEdit>(f.get(), "CQZoneEdit")->text(), QStringLiteral("15"));
        QCOMPARE(marks->text(), QStringLiteral("LoTW - eQSL - <a href=\"https://example.org/dl0abc.jpg\">Photo</a>"));
        // The server was asked for the base call, without "/P" and with a plain zero.
        QCOMPARE(server.queries.last().queryItemValue(QStringLiteral("callsign")), QStringLiteral("DL0ABC"));

        // Leaving the field again asks nothing; the button asks again (the cache answers).
        const qsizetype asked = server.queries.size();
        emit child<QLineEdit>(f.get(), "IndicEdit")->editingFinished();
        marks->clear();
        child<QToolButton>(f.get(), "CallbookBtn")->click();
        QTRY_VERIFY(!marks->text().isEmpty());
        // The button brought no new query: the answer came from the cache file, and the tooltip
        // says so.
        QCOMPARE(server.queries.size(), asked);
        QVERIFY(marks->toolTip().contains(QStringLiteral("cache")));

        // Another call: the marks go at the first keystroke.
        typeCall(f.get(), QStringLiteral("X"));
        // The first keystroke of a new call clears the marks before any look-up.
        QVERIFY(marks->text().isEmpty());
    }

    // A call that WSJT-X puts in the field is asked at once.
    void followedCall()
    {
        std::unique_ptr<TEntryForm> f(open(false));
        // Switches the form to real-time mode; the next line checks that it took effect.
        f->SAGroupClick(0);
        QVERIFY(f->realTime());
        RadioReading r;
        r.source = QStringLiteral("WSJT-X");
        r.mode = QStringLiteral("FT8");
        r.dxCall = QStringLiteral("DL0ABC");
        // The followed call fills the field and starts a look-up without any editingFinished
        // signal. QTRY waits for the locator.
        f->followRadio(r);
        QCOMPARE(child<QLineEdit>(f.get(), "IndicEdit")->text(), QStringLiteral("DLØABC"));
        QTRY_COMPARE(child<QLineEdit>(f.get(), "LOCEdit")->text(), QStringLiteral("JO62qm"));
    }

    // Unknown call, hanging server, no service: a status line at most, no
    // dialog, no field touched, and the keyboard never waits.
    void quietFailures()
    {
        std::unique_ptr<TEntryForm> f(open(false));
        auto *marks = child<QLabel>(f.get(), "CallbookLbl");
        auto *memo = child<QPlainTextEdit>(f.get(), "ManagerMemo");
        typeCall(f.get(), QStringLiteral("ZZ9ZZZ"));
        emit child<QLineEdit>(f.get(), "IndicEdit")->editingFinished();
        // An unknown call gives one status line and leaves the memo empty.
        QTRY_COMPARE(marks->text(), QStringLiteral("ZZ9ZZZ : indicatif inconnu de l'annuaire QRZ.com."));
        QVERIFY(memo->toPlainText().isEmpty());

        auto *call = child<QLineEdit>(f.get(), "IndicEdit");
        call->clear();
        typeCall(f.get(), QStringLiteral("HANG1"));
        emit call->editingFinished();
        // The look-up hangs; typing goes on and the answer for the old call is dropped.
        QTest::keyClicks(call, QStringLiteral("/P"));
        QCOMPARE(call->text(), QStringLiteral("HANG1/P"));
        call->clear();
        typeCall(f.get(), QStringLiteral("HANG1"));
        emit call->editingFinished();
        // Waits up to 3 s for the status that the server cannot be reached. No field is filled and
        // nothing is shown through the interaction layer.
        QTRY_VERIFY_WITH_TIMEOUT(!marks->text().isEmpty(), 3000);
        QVERIFY2(marks->text().contains(QStringLiteral("injoignable")), qPrintable(marks->text()));
        QVERIFY(memo->toPlainText().isEmpty());
        QVERIFY(env.ui->shown.isEmpty());

        // With service 0, neither leaving the field nor the button queries the server. The 50 ms
        // wait gives a stray request time to arrive before the count is compared.
        configure(0);
        call->clear();
        typeCall(f.get(), QStringLiteral("DL0ABC"));
        const qsizetype asked = server.queries.size();
        emit call->editingFinished();
        child<QToolButton>(f.get(), "CallbookBtn")->click();
        QTest::qWait(50);
        QCOMPARE(server.queries.size(), asked);
        QVERIFY(memo->toPlainText().isEmpty());
    }

    // A refused password: one status line naming the options, said again
    // without asking the server on every call.
    void wrongPassword()
    {
        // A wrong password is stored and a new client is built from it. The right password is put
        // back at the end so later tests can log in.
        secrets->values.insert(CallbookPasswordKey(CallbookService::Qrz), QStringLiteral("wrong"));
        configure(1);
        std::unique_ptr<TEntryForm> f(open(true));
        typeCall(f.get(), QStringLiteral("DL0ABC"));
        emit child<QLineEdit>(f.get(), "IndicEdit")->editingFinished();
        auto *marks = child<QLabel>(f.get(), "CallbookLbl");
        QTRY_COMPARE(marks->text(),
                     QStringLiteral("Annuaire QRZ.com : identifiant ou mot de passe refusé (voir Options)."));
        QVERIFY(child<QPlainTextEdit>(f.get(), "ManagerMemo")->toPlainText().isEmpty());
        secrets->values.insert(CallbookPasswordKey(CallbookService::Qrz), QStringLiteral("secret"));
    }

    // No keychain: the status says so before the refused log-in it causes.
    void keychainUnavailable()
    {
        // The secret store fails with this text. It is cleared once the status appears, so later
        // tests can read the password again.
        secrets->failWith = QStringLiteral("aucun trousseau");
        configure(1);
        std::unique_ptr<TEntryForm> f(open(false));
        typeCall(f.get(), QStringLiteral("DL0ABC"));
        emit child<QLineEdit>(f.get(), "IndicEdit")->editingFinished();
        auto *marks = child<QLabel>(f.get(), "CallbookLbl");
        QTRY_VERIFY(!marks->text().isEmpty());
        secrets->failWith.clear();
        // The keychain failure is reported first, followed by the refused log-in it causes.
        QCOMPARE(marks->text(), QStringLiteral("Trousseau du système indisponible (aucun trousseau) : mot de passe de "
                                               "l'annuaire inconnu. Annuaire QRZ.com : identifiant ou mot de passe "
                                               "refusé (voir Options)."));
        QVERIFY(env.ui->shown.isEmpty());
    }
};

// QTEST_MAIN rather than the GUI-less form, because these tests show widgets and send keys to
// them.
QTEST_MAIN(TestCallbookEntry)
#include "test_callbookentry.moc"
