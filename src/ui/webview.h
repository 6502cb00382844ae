#pragma once
// The web pages of the map windows: a QWebEngineView that loads a page of
// the program folder, runs script statements once the page has loaded, reads
// the page's forms, and gives the page an object "external" (properties
// Application and Caption) through Qt WebChannel.
//
//   auto *wb = new TWebPageView(this);
//   wb->setExternalWindow(this);
//   wb->loadMapPage(State().ProgramDir + "carte.html", TWebPageView::tilesWanted());
//   wb->ExecJScript(JsCall("CreateMarker", {JsNumber(lat), JsNumber(lon),
//                                           JsString(call), JsString(html)}));
//   wb->readForm("localisation", {"latitude", "longitude"},
//                [](bool ok, const QStringList &v) { ... });
//
// Statements are built with JsString/JsNumber, never by pasting texts into
// quotes: a callsign or a note holding a quote or a line break stays one
// argument of the call.
#include "ui/netcheck.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWebEngineView>
#include <functional>

class QWebChannel;

namespace trafi {

// ---- script arguments -------------------------------------------------------

// A JavaScript string literal holding the text exactly.
QString JsString(const QString &text);
// A number argument: the trimmed text when it is a plain decimal number
// ("44.7", "-1.0833", "+2", ".5", "1e3"), otherwise the text as a string
// literal, which the map pages refuse to place.
QString JsNumber(const QString &text);
// "name(a,b,c);"
QString JsCall(const QString &function, const QStringList &arguments);

// ---- the page's object --------------------------------------------------------

class TWebExternal : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Application READ Application CONSTANT)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption NOTIFY CaptionChanged)
public:
    explicit TWebExternal(QObject *parent = nullptr);
    void setWindow(QWidget *window);
    QString Application() const;
    QString Caption() const;
    void setCaption(const QString &caption);
signals:
    void CaptionChanged();

private:
    QPointer<QWidget> m_window;
};

// ---- the view -------------------------------------------------------------------

class TWebPageView : public QWebEngineView {
    Q_OBJECT
public:
    explicit TWebPageView(QWidget *parent = nullptr);
    ~TWebPageView() override;

    // The window whose caption window.external.Caption reads and writes.
    void setExternalWindow(QWidget *window);
    TWebExternal *external() const { return m_external; }

    // Loads a page file; tiles: the map pages add their on-line tiles.
    // A missing file fails at once (pageReady(false)).
    void loadMapPage(const QString &path, bool tiles);
    // Whether the page wants on-line tiles now (InternetAvailable()).
    static bool tilesWanted() { return InternetAvailable(); }

    bool pageLoaded() const { return m_state == State::Loaded; }
    bool pageFailed() const { return m_state == State::Failed; }

    // Runs one statement in the page; the result is not used. Before the page
    // has loaded, statements wait and run in order once it has; a page that
    // failed to load drops them.
    void ExecJScript(const QString &statement);

    // Reads the values of the inputs of a form of the page (a missing input
    // gives an empty text). ok is false when the page has not loaded or has no
    // such form. The callback runs later, from the event loop, and not at all
    // when the view is gone by then.
    using FormCallback = std::function<void(bool ok, const QStringList &values)>;
    void readForm(const QString &form, const QStringList &inputs, FormCallback callback);

    // Runs a script and hands its value to the callback.
    void evaluate(const QString &script, std::function<void(const QVariant &)> callback);

signals:
    void pageReady(bool ok);

private:
    enum class State { Empty, Loading, Loaded, Failed };
    void onLoadFinished(bool ok);

    State m_state = State::Empty;
    QStringList m_pending;
    TWebExternal *m_external;
    QWebChannel *m_channel;
};

// Before the QApplication is made: French texts for the browser's own pages,
// no sandbox when running as root (the browser refuses to start otherwise),
// shared GL contexts as Qt WebEngine asks.
void PrepareWebEngine();

// Waits (running the event loop) until the page has loaded or failed, at most
// ms milliseconds; true when it has loaded. For tests and the gallery.
bool WaitForPage(TWebPageView *view, int ms = 20000);
// Runs a script and waits for its value (tests and the gallery).
QVariant EvaluateAndWait(TWebPageView *view, const QString &script, int ms = 10000);

} // namespace trafi
