/*
 * Builds JavaScript argument literals and call statements, and runs them in a QWebEngineView that
 * loads local page files and exposes a TWebExternal object over a QWebChannel. The view keeps a
 * four-value state, which loadMapPage, loadStarted and loadFinished move. ExecJScript reads that
 * state to run a statement at once, queue it in m_pending or drop it. onLoadFinished flushes the
 * queue in order before emitting pageReady. WaitForPage and EvaluateAndWait turn those signals and
 * callbacks into blocking waits by spinning local event loops.
 */
#include "ui/webview.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include <memory>

#include <unistd.h>

namespace trafi {

// ---- script arguments -------------------------------------------------------

QString JsString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            // Controls, the two line separators JavaScript ends lines on, "<"
            // (no "</script>" if a statement ever lands in a page) and every
            // surrogate (a lone one stays one code unit) as \uXXXX.
            if (u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029 || u == u'<'
                || c.isSurrogate())
                out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString JsNumber(const QString &text)
{
    // Static, so the pattern is compiled once. It accepts an optional sign, digits with an
    // optional fraction or a fraction alone, and an optional exponent; hex, Infinity and digit
    // separators do not match.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = text.trimmed();
    if (number.match(t).hasMatch())
        return t;
    // The fallback quotes the untrimmed text, so " 12 " gives 12 while " 12a" gives the literal "
    // 12a".
    return JsString(text);
}

QString JsCall(const QString &function, const QStringList &arguments)
{
    // Arguments must already be literals; they are joined bare, so f with 1 and "a" gives
    // f(1,"a");.
    return function + QLatin1Char('(') + arguments.join(QLatin1Char(',')) + QLatin1String(");");
}

// ---- the page's object --------------------------------------------------------

TWebExternal::TWebExternal(QObject *parent) : QObject(parent) {}

void TWebExternal::setWindow(QWidget *window)
{
    m_window = window;
}

QString TWebExternal::Application() const
{
    return QCoreApplication::applicationName();
}

QString TWebExternal::Caption() const
{
    return m_window ? m_window->windowTitle() : QString();
}

void TWebExternal::setCaption(const QString &caption)
{
    // CaptionChanged fires only on a real change, so a page writing back the caption it was told
    // of starts no loop; with no window the write is ignored.
    if (m_window && m_window->windowTitle() != caption) {
        m_window->setWindowTitle(caption);
        emit CaptionChanged();
    }
}

// ---- the view -------------------------------------------------------------------

namespace {
QString webChannelScript()
{
    QFile f(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}
} // namespace

TWebPageView::TWebPageView(QWidget *parent)
    : QWebEngineView(parent), m_external(new TWebExternal(this)), m_channel(new QWebChannel(this))
{
    setContextMenuPolicy(Qt::NoContextMenu);
    // The page script makes window.external from the channel's object.
    QWebEngineScript channelJs;
    channelJs.setName(QStringLiteral("qwebchannel"));
    channelJs.setSourceCode(webChannelScript());
    // Injected at document creation, in the main world of the top frame only, so the channel
    // client exists before the page's own scripts run and shares their globals.
    channelJs.setInjectionPoint(QWebEngineScript::DocumentCreation);
    channelJs.setWorldId(QWebEngineScript::MainWorld);
    channelJs.setRunsOnSubFrames(false);
    page()->scripts().insert(channelJs);
    m_channel->registerObject(QStringLiteral("external"), m_external);
    page()->setWebChannel(m_channel);
    QWebEngineSettings *s = settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    connect(this, &QWebEngineView::loadStarted, this, [this] {
        // Any navigation, including one the page starts itself, makes ExecJScript queue statements
        // until loadFinished.
        if (m_state != State::Loading) {
            m_state = State::Loading;
        }
    });
    connect(this, &QWebEngineView::loadFinished, this, &TWebPageView::onLoadFinished);
}

TWebPageView::~TWebPageView() = default;

void TWebPageView::setExternalWindow(QWidget *window)
{
    m_external->setWindow(window);
}

void TWebPageView::loadMapPage(const QString &path, bool tiles)
{
    // Statements queued for a previous page are dropped; ones issued after this call wait for the
    // new page.
    m_pending.clear();
    if (!QFileInfo(path).isFile()) {
        m_state = State::Failed;
        // Emitted from the event loop, so a caller connecting to pageReady after this call still
        // receives it; the context object cancels it if the view is destroyed first.
        QTimer::singleShot(0, this, [this] { emit pageReady(false); });
        return;
    }
    m_state = State::Loading;
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("tiles"), tiles ? QStringLiteral("1") : QStringLiteral("0"));
    url.setQuery(q);
    load(url);
}

void TWebPageView::onLoadFinished(bool ok)
{
    m_state = ok ? State::Loaded : State::Failed;
    // The queue is taken before running, so m_pending is empty again in every case; on failure the
    // taken statements are discarded.
    const QStringList pending = std::exchange(m_pending, {});
    if (ok)
        for (const QString &s : pending)
            page()->runJavaScript(s);
    emit pageReady(ok);
}

void TWebPageView::ExecJScript(const QString &statement)
{
    switch (m_state) {
    case State::Loaded:
        page()->runJavaScript(statement);
        break;
    case State::Loading:
    case State::Empty:
        // Empty waits too, so statements issued before loadMapPage run on the first page that
        // loads.
        m_pending.append(statement);
        break;
    case State::Failed:
        break;
    }
}

void TWebPageView::readForm(const QString &form, const QStringList &inputs, FormCallback callback)
{
    if (m_state != State::Loaded) {
        // Deferred even when failing, so the callback never runs inside readForm itself.
        QTimer::singleShot(0, this, [callback] { callback(false, {}); });
        return;
    }
    QStringList names;
    for (const QString &i : inputs)
        names << JsString(i);
    // Form and input names go in as string literals. A missing form returns null, which is not a
    // list and gives ok false; a missing input or one without a value gives ''.
    const QString script =
        QStringLiteral("(function(){var f=document.forms[%1];if(!f)return null;"
                       "return [%2].map(function(n){var e=f.elements[n];"
                       "return e&&e.value!==undefined?String(e.value):'';});})()")
            .arg(JsString(form), names.join(QLatin1Char(',')));
    QPointer<TWebPageView> self(this);
    page()->runJavaScript(script, [self, callback, n = inputs.size()](const QVariant &v) {
        if (!self)
            return;
        if (v.typeId() != QMetaType::QVariantList) {
            callback(false, {});
            return;
        }
        QStringList values;
        for (const QVariant &x : v.toList())
            values << x.toString();
        // Pads to one value per requested input when the page returns a shorter list.
        while (values.size() < n)
            values << QString();
        callback(true, values);
    });
}

void TWebPageView::evaluate(const QString &script, std::function<void(const QVariant &)> callback)
{
    QPointer<TWebPageView> self(this);
    page()->runJavaScript(script, [self, callback](const QVariant &v) {
        if (self)
            callback(v);
    });
}

// ---- start-up and waiting ----------------------------------------------------------

void PrepareWebEngine()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    auto add = [&flags](const char *flag) {
        // contains is a substring test, so a flag already in the environment is not added twice;
        // e.g. an empty variable, run as root, becomes --lang=fr --no-sandbox.
        if (!flags.contains(flag)) {
            if (!flags.isEmpty())
                flags += ' ';
            flags += flag;
        }
    };
    add("--lang=fr");
    if (::geteuid() == 0)
        add("--no-sandbox");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        add("--disable-gpu");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

bool WaitForPage(TWebPageView *view, int ms)
{
    QElapsedTimer t;
    t.start();
    // Each pass runs a local loop until pageReady or 50 ms, then rechecks state and elapsed time,
    // so the wait overshoots ms by at most about one pass.
    while (view && !view->pageLoaded() && !view->pageFailed() && t.elapsed() < ms) {
        QEventLoop loop;
        QObject::connect(view, &TWebPageView::pageReady, &loop, &QEventLoop::quit);
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return view && view->pageLoaded();
}

QVariant EvaluateAndWait(TWebPageView *view, const QString &script, int ms)
{
    if (!view)
        return {};
    // The answer may come after the wait has given up: it then finds no loop.
    struct Box {
        bool done = false;
        QVariant value;
        QPointer<QEventLoop> loop;
    };
    // The callback holds a share of the box, so a late answer still writes into live memory.
    auto box = std::make_shared<Box>();
    QEventLoop loop;
    box->loop = &loop;
    view->evaluate(script, [box](const QVariant &v) {
        box->value = v;
        box->done = true;
        if (box->loop)
            box->loop->quit();
    });
    // The timer is tied to the loop and dies with it; exec is skipped when the value already
    // arrived, and a timeout returns an invalid QVariant.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (!box->done)
        loop.exec();
    return box->value;
}

} // namespace trafi
