// The web-page machinery of the map windows: script arguments that survive
// any text, statements waiting for the page, forms, the external object.
#include "ui/webview.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace trafi;

namespace {
// The page has a localisation form with a filled latitude input and an empty longitude input. Its
// record function stores each call's argument list in calls. When Qt's web channel is present, it
// sets window.external to the published external object and window.ready to true.
const char *kPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<form name="localisation"><input name="latitude" value="44.7"><input name="longitude" value=""></form>
<script>
var calls = [];
function record() { calls.push(Array.prototype.slice.call(arguments)); }
document.addEventListener('trafiexternal', function () {});
if (window.qt && window.QWebChannel)
  new QWebChannel(qt.webChannelTransport, function (c) { window.external = c.objects.external; window.ready = true; });
</script></body></html>)";
} // namespace

class TestWebView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void stringsSurviveTheTrip_data();
    void stringsSurviveTheTrip();
    void numbers_data();
    void numbers();
    void statementsWaitForThePage();
    void readsFormsAndMissingParts();
    void externalObjectShowsTheCaption();
    void missingPageFails();

private:
    QTemporaryDir m_dir;
    QString m_page;
};

void TestWebView::initTestCase()
{
    // SetInternetCheck receives a function that reports no internet connection, for every test in
    // this run.
    SetInternetCheck([] { return false; });
    m_page = m_dir.filePath(QStringLiteral("page.html"));
    QFile f(m_page);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The page is written once into the temporary folder and loaded by every test. The file is
    // closed when f goes out of scope.
    f.write(kPage);
}

void TestWebView::stringsSurviveTheTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("F6ABC");
    // A double quote followed by script must not close the literal and run alert.
    QTest::newRow("double quote ends nothing") << QStringLiteral("A\"); alert(1); (\"");
    QTest::newRow("single quote") << QStringLiteral("l'Aiguille");
    QTest::newRow("backslash") << QStringLiteral("C:\\Relais\\");
    QTest::newRow("line breaks") << QStringLiteral("ligne 1\r\nligne 2\n");
    // U+2028 and U+2029 were line terminators inside string literals in older JavaScript, so they
    // must be escaped like a newline.
    QTest::newRow("line separators") << QStringLiteral("a\u2028b\u2029c");
    // A closing script tag inside the text must not end a script block.
    QTest::newRow("script end tag") << QStringLiteral("</script><b>x</b>");
    QTest::newRow("controls and tab") << QStringLiteral("a\tb\x01\x7f");
    QTest::newRow("accents and symbols") << QStringLiteral("Fourvière Ø 73's °");
    QTest::newRow("outside the BMP") << QStringLiteral("📡 relais");
    // An empty QString must still give a valid empty literal.
    QTest::newRow("empty") << QString();
}

void TestWebView::stringsSurviveTheTrip()
{
    QFETCH(QString, text);
    const QString literal = JsString(text);
    // JsString must escape every line break, so its output holds no raw CR or LF.
    QVERIFY(!literal.contains(QLatin1Char('\n')) && !literal.contains(QLatin1Char('\r')));
    TWebPageView view;
    view.loadMapPage(m_page, false);
    QVERIFY(WaitForPage(&view));
    // The page gets back exactly the text, as one argument.
    view.ExecJScript(JsCall(QStringLiteral("record"), {literal, JsString(QStringLiteral("end"))}));
    // EvaluateAndWait returns the JavaScript value as a QVariant. Since calls is a list of
    // argument lists, exactly one entry means the literal did not split into several statements.
    const QVariant calls = EvaluateAndWait(&view, QStringLiteral("calls"));
    QCOMPARE(calls.toList().size(), 1);
    // The trailing "end" argument shows that the first literal closed where it should and did not
    // swallow what followed.
    QCOMPARE(calls.toList().first().toList(), (QVariantList{text, QStringLiteral("end")}));
}

void TestWebView::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("argument");
    QTest::newRow("decimal") << "44.7083333333333" << "44.7083333333333";
    // Surrounding spaces are trimmed when the rest is a number.
    QTest::newRow("negative, spaces") << "  -1.08333333333333 " << "-1.08333333333333";
    QTest::newRow("integer") << "47" << "47";
    QTest::newRow("leading point") << ".5" << ".5";
    QTest::newRow("exponent") << "1e3" << "1e3";
    // A decimal comma is not a JavaScript number, so JsNumber falls back to a quoted string.
    // Emitting 44,7 bare would pass two arguments.
    QTest::newRow("comma is not a number") << "44,7" << "\"44,7\"";
    QTest::newRow("script is not a number") << "1);alert(1" << "\"1);alert(1\"";
    QTest::newRow("empty") << "" << "\"\"";
}

void TestWebView::numbers()
{
    QFETCH(QString, text);
    // QTEST compares the result with the argument column of the current row.
    QTEST(JsNumber(text), "argument");
}

void TestWebView::statementsWaitForThePage()
{
    TWebPageView view;
    QSignalSpy ready(&view, &TWebPageView::pageReady);
    view.ExecJScript(QStringLiteral("record(1);"));
    view.loadMapPage(m_page, false);
    view.ExecJScript(QStringLiteral("record(2);"));
    // Right after loadMapPage the page is not loaded yet, so record(2) is held back rather than
    // run. record(1) was given before any load began.
    QVERIFY(!view.pageLoaded());
    QVERIFY(WaitForPage(&view));
    QCOMPARE(ready.size(), 1);
    // pageReady fires once, with true, on a successful load.
    QCOMPARE(ready.first().first().toBool(), true);
    view.ExecJScript(QStringLiteral("record(3);"));
    // Only statements given after the load started, in order.
    QCOMPARE(EvaluateAndWait(&view, QStringLiteral("calls.join(';')")).toString(), QStringLiteral("2;3"));
}

void TestWebView::readsFormsAndMissingParts()
{
    TWebPageView view;
    bool called = false, ok = true;
    QStringList values;
    auto read = [&](const QString &form, const QStringList &inputs) {
        called = false;
        view.readForm(form, inputs, [&](bool k, const QStringList &v) {
            called = true;
            ok = k;
            values = v;
        });
        // readForm answers through a callback that may come later, so QTRY_VERIFY spins the event
        // loop until it is called.
        QTRY_VERIFY(called);
    };
    // Before any page: no form.
    read(QStringLiteral("localisation"), {QStringLiteral("latitude")});
    QVERIFY(!ok);

    view.loadMapPage(m_page, false);
    QVERIFY(WaitForPage(&view));
    read(QStringLiteral("localisation"), {QStringLiteral("latitude"), QStringLiteral("longitude"), QStringLiteral("altitude")});
    QVERIFY(ok);
    // An input that is present but empty and an input the form lacks both come back as empty
    // strings, in the order asked, with ok still true.
    QCOMPARE(values, (QStringList{QStringLiteral("44.7"), QString(), QString()}));
    read(QStringLiteral("autre"), {QStringLiteral("latitude")});
    // A form name the page does not have gives ok false.
    QVERIFY(!ok);
}

void TestWebView::externalObjectShowsTheCaption()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Liste des relais radioamateurs"));
    TWebPageView view;
    view.setExternalWindow(&window);
    view.loadMapPage(m_page, false);
    QVERIFY(WaitForPage(&view));
    // The web channel connects after the load finishes, so the test waits for window.ready before
    // reading external.
    QTRY_VERIFY(EvaluateAndWait(&view, QStringLiteral("window.ready === true")).toBool());
    QCOMPARE(EvaluateAndWait(&view, QStringLiteral("window.external.Caption")).toString(),
             QStringLiteral("Liste des relais radioamateurs"));
    QCOMPARE(EvaluateAndWait(&view, QStringLiteral("window.external.Application")).toString(),
             QCoreApplication::applicationName());
    // Assigning Caption from the page sets the native window's title, with the embedded double
    // quotes reaching it unchanged.
    view.ExecJScript(QStringLiteral("window.external.Caption = 'Carte \"modifiée\"';"));
    QTRY_COMPARE(window.windowTitle(), QStringLiteral("Carte \"modifiée\""));
}

void TestWebView::missingPageFails()
{
    TWebPageView view;
    QSignalSpy ready(&view, &TWebPageView::pageReady);
    view.loadMapPage(m_dir.filePath(QStringLiteral("absent.html")), false);
    view.ExecJScript(QStringLiteral("record(1);"));
    // For a missing file, WaitForPage gives up with false within 2000 ms.
    QVERIFY(!WaitForPage(&view, 2000));
    QVERIFY(view.pageFailed());
    // pageReady still fires once, with false, so listeners learn of the failure.
    QTRY_COMPARE(ready.size(), 1);
    QCOMPARE(ready.first().first().toBool(), false);
}

int main(int argc, char **argv)
{
    // PrepareWebEngine must run before QApplication is built, which is why main is written out
    // here instead of using QTEST_MAIN.
    PrepareWebEngine();
    QApplication app(argc, argv);
    TestWebView t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_webview.moc"
