// The web cluster window: the history rules, the address list, the help texts
// in the status bar, the view menu, back and forward on real navigations
// (local files, no network).
#include "online/webform.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/mainmessage.h"
#include "ui/webview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWebEngineView>
#include <QtTest>

using namespace trafi;

class TestWebForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void history_data();
    void history();
    void addressListMovesToTop();
    void navigatesKeepsHistoryAndList();
    void helpTextsAndViewMenu();
    void closingReports();

private:
    QString page(const QString &name);
    QList<WebClusterSite> localSites();
    QTemporaryDir m_dir;
};

void TestWebForm::initTestCase()
{
    // Settings go to the temporary folder; the station setting written next appears in brackets in
    // the help texts of the preset sites.
    Settings::useFolder(m_dir.filePath("settings"));
    SetUI(new ScriptedInteraction);
    Settings().writeString("Station", "CallSign", "F6KBF");
}

QString TestWebForm::page(const QString &name)
{
    // Each page is a small local HTML file whose body is its name; the URL is returned even if the
    // write failed.
    const QString path = m_dir.filePath(name + QStringLiteral(".html"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("<html><body>" + name.toUtf8() + "</body></html>");
    return QUrl::fromLocalFile(path).toString();
}

// Pages of this machine instead of the real sites: the test sends nothing out.
QList<WebClusterSite> TestWebForm::localSites()
{
    // The presets keep every field except the address, which is replaced by site1, site2 and so
    // on.
    QList<WebClusterSite> sites = WebClusterSites();
    for (int i = 0; i < sites.size(); ++i)
        sites[i].address = page(QStringLiteral("site%1").arg(i + 1));
    return sites;
}

void TestWebForm::history_data()
{
    QTest::addColumn<QStringList>("visits");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<int>("index");
    // After A, B, C the index is 2; B and A are known and only move the index to 1 and then 0; D
    // is new, so everything after the current entry is dropped and D is appended, giving {A, D} at
    // index 1.
    QTest::newRow("A, B, C, back twice, D") << QStringList{"A", "B", "C", "B", "A", "D"} << QStringList{"A", "D"} << 1;
    QTest::newRow("back once then forward") << QStringList{"A", "B", "C", "B", "C"} << QStringList{"A", "B", "C"} << 2;
    // Any address already in the list becomes current without being added again, even when it is
    // not next to the current one.
    QTest::newRow("known address becomes current") << QStringList{"A", "B", "C", "A"} << QStringList{"A", "B", "C"} << 0;
    QTest::newRow("new address at the end") << QStringList{"A", "B", "C", "D"} << QStringList{"A", "B", "C", "D"} << 3;
    QTest::newRow("one address") << QStringList{"A"} << QStringList{"A"} << 0;
}

void TestWebForm::history()
{
    QFETCH(QStringList, visits);
    WebHistory h;
    // An empty history has index -1, and neither back nor forward is possible.
    QVERIFY(!h.canBack() && !h.canForward());
    QCOMPARE(h.index(), -1);
    for (const QString &v : visits)
        h.beforeNavigate(v);
    QTEST(h.list(), "list");
    QTEST(h.index(), "index");
    // Back is possible only when something comes before the current entry, forward only when
    // something comes after it.
    QCOMPARE(h.canBack(), h.index() > 0);
    QCOMPARE(h.canForward(), h.index() < h.list().size() - 1);
}

void TestWebForm::addressListMovesToTop()
{
    QStringList items{"A", "B", "C"};
    // An existing address moves to the front, a new one is inserted there, and one already at the
    // top stays put, so no duplicates appear.
    PutAddressOnTop(items, "B");
    QCOMPARE(items, (QStringList{"B", "A", "C"}));
    PutAddressOnTop(items, "D");
    QCOMPARE(items, (QStringList{"D", "B", "A", "C"}));
    PutAddressOnTop(items, "D");
    QCOMPARE(items, (QStringList{"D", "B", "A", "C"}));
}

void TestWebForm::navigatesKeepsHistoryAndList()
{
    TWebForm f(nullptr, localSites());
    f.show();
    auto *urls = f.findChild<QComboBox *>("URLs");
    // The first preset site is asked for as the window opens.
    QTRY_COMPARE(f.history().list().value(0), f.sites().first().address);

    const QString a = page("a"), b = page("b"), c = page("c"), d = page("d");
    // Each navigation reads the combo's edit text; afterwards the history is {site1, a, b, c} at
    // index 3.
    for (const QString &u : {a, b, c}) {
        urls->setEditText(u);
        f.NavigateToAddress();
        QTRY_COMPARE(f.history().list().last(), u);
    }
    QCOMPARE(urls->itemText(0), c);
    QCOMPARE(f.statusText(), c);
    auto *back = f.findChild<QToolButton *>("BackBtn");
    auto *forward = f.findChild<QToolButton *>("ForwardBtn");
    QVERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());
    f.BackClick();
    QTRY_COMPARE(f.history().index(), 2);
    f.BackClick();
    QTRY_COMPARE(f.history().index(), 1);
    QVERIFY(forward->isEnabled());
    // d is new while the index is 1, so b and c are dropped from the history, as the next
    // comparison shows.
    urls->setEditText(d);
    f.NavigateToAddress();
    QTRY_COMPARE(f.history().list().last(), d);
    QCOMPARE(f.history().list(), (QStringList{f.sites().first().address, a, d}));
    QVERIFY(!forward->isEnabled());

    // Choosing an address already in the list moves it to the top.
    const int count = urls->count();
    urls->setEditText(b);
    f.NavigateToAddress();
    QTRY_COMPARE(urls->itemText(0), b);
    QCOMPARE(urls->count(), count);
}

void TestWebForm::helpTextsAndViewMenu()
{
    TWebForm f(nullptr, localSites());
    struct Case {
        int tag;
        QString text;
    };
    const QList<Case> cases{
        {1, "DX Summit WebCluster (F6KBF)"}, {2, "DXHeat WebCluster (F6KBF)"},
        {3, "DXWatch WebCluster (F6KBF)"},   {6, "Revenir à l'adresse précédente"},
        {7, "Aller à l'adresse suivante"},   {8, "Stopper le chargement de la page"},
        {9, "Rafraîchir la page actuelle"},  {4, ""},
    };
    for (const Case &c : cases) {
        // Tags 1-3 are the preset sites, 6-9 the navigation buttons, and 4 clears the text.
        f.AfficheInformation(c.tag);
        QCOMPARE(f.statusText(), c.text);
    }
    // Moving over a button shows its text.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(f.findChild<QToolButton *>("StopBtn"), &enter);
    QCOMPARE(f.statusText(), QStringLiteral("Stopper le chargement de la page"));

    // Shown first because isVisible() is false for any child of a hidden window, whatever the
    // actions do.
    f.show();
    auto *toolbar = f.findChild<QAction *>("ToolbarAction");
    auto *infos = f.findChild<QAction *>("StatusbarAction");
    QVERIFY(toolbar->isChecked() && infos->isChecked());
    toolbar->trigger();
    QVERIFY(!f.findChild<QWidget *>("CoolBar1")->isVisible());
    infos->trigger();
    QVERIFY(!f.statusBar()->isVisible());
    toolbar->trigger();
    QVERIFY(f.findChild<QWidget *>("CoolBar1")->isVisible());
}

void TestWebForm::closingReports()
{
    QList<int> codes;
    // The lambda captures the local list by reference, so the connection is removed before the
    // list goes out of scope.
    auto c = connect(MainMessenger::instance(), &MainMessenger::message, this,
                     [&](int code, qint64) { codes.append(code); });
    auto *f = new TWebForm(nullptr, localSites());
    f->close();
    delete f;
    disconnect(c);
    // Exactly one CloseWeb message, from the close; deleting the closed window sends nothing more.
    QCOMPARE(codes, QList<int>{MainCode::CloseWeb});
}

int main(int argc, char **argv)
{
    // Called before the QApplication exists, ahead of any web view.
    PrepareWebEngine();
    QApplication app(argc, argv);
    TestWebForm t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_webform.moc"
