#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "app/mainform.h"
#include "app/splashform.h"
#include "app/openlogbook.h"
#include "app/windows.h"
#include "support/qtfrench.h"
#include "ui/interaction.h"
#include "ui/plaintext.h"
#include "ui/settings.h"
#include "ui/shellstate.h"
#include "ui/shellregistry.h"
#include "ui/webview.h"

#include <QDir>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <QTemporaryDir>
#include <cstdio>

// TRAFI_SCREENSHOT=<file.png> grabs the screen after TRAFI_SCREENSHOT_DELAY ms
// (default 6000) and quits: used by run.sh when there is no display. Modal
// dialogs of the start-up (tips, last logbook question) are closed on the way
// so that the run never waits for a click.
static void armScreenshot()
{
    const QString path = qEnvironmentVariable("TRAFI_SCREENSHOT");
    if (path.isEmpty())
        return;
    bool ok = false;
    int delay = qEnvironmentVariableIntValue("TRAFI_SCREENSHOT_DELAY", &ok);
    if (!ok)
        delay = 6000;
    auto *closer = new QTimer(qApp);
    QObject::connect(closer, &QTimer::timeout, qApp, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    QTimer::singleShot(qMax(0, delay - 4000), qApp, [closer] { closer->start(500); });
    // The stored window size may be small; the picture shows the whole window.
    QTimer::singleShot(qMax(0, delay - 1500), qApp, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QMainWindow") && w->isVisible() && w->screen())
                w->setGeometry(w->screen()->availableGeometry()); // no window manager here
    });
    QTimer::singleShot(delay, qApp, [path, closer] {
        closer->stop();
        if (QScreen *screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(path, "PNG");
        QCoreApplication::exit(0);
    });
}

// The window gallery. "--list-shots" prints the names of the pictures;
// "--shot NAME OUT.png [LOGBOOK]" starts the program on fresh settings with
// no blocking question, opens the logbook, lets the picture's function open
// and fill its window, and saves what the screen shows of it.
static int listShots()
{
    trafi::RegisterSubsystems();
    for (const QString &n : trafi::ShellRegistry::shotNames())
        std::printf("%s\n", qPrintable(n));
    return 0;
}

static QRect screenRect(QWidget *w)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        w = sub;
    if (w->isWindow())
        return w->frameGeometry();
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

static int takeShot(const QStringList &args)
{
    using namespace trafi;
    const int at = args.indexOf(QStringLiteral("--shot"));
    if (at < 0 || at + 2 >= args.size()) {
        std::fprintf(stderr, "usage: trafilog --shot NAME OUT.png [LOGBOOK]\n");
        return 2;
    }
    const QString name = args.at(at + 1);
    const QString out = QDir::current().absoluteFilePath(args.at(at + 2));
    QTemporaryDir settingsDir;
    Settings::useFolder(settingsDir.path());
    // A station placed in Paris, so that distances and bearings in the pictures are real ones.
    Settings().writeString(QStringLiteral("Station"), QStringLiteral("Locator"), QStringLiteral("JN18du"));
    SetUI(new ScriptedInteraction);
    TdmCreate();
    RegisterSubsystems();
    int delay = 0;
    const ShotFunction shot = ShellRegistry::shot(name, &delay);
    if (!shot) {
        std::fprintf(stderr, "trafilog: no picture named %s\n", qPrintable(name));
        return 2;
    }
    State().Arguments = args.mid(at + 3);
    TMAIN w;
    w.show();
    if (w.startupFailed())
        return 1;
    int rc = 1;
    // The start-up timer opens the logbook after 1 s.
    QTimer::singleShot(2000, &w, [&] {
        QWidget *target = shot(w);
        QTimer::singleShot(delay, &w, [&, target = QPointer<QWidget>(target)] {
            QWidget *shown = target ? target.data() : static_cast<QWidget *>(&w);
            const QRect r = screenRect(shown);
            QScreen *screen = shown->screen() ? shown->screen() : QGuiApplication::primaryScreen();
            const QPixmap pm = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height());
            rc = pm.save(out, "PNG") ? 0 : 1;
            if (rc)
                std::fprintf(stderr, "trafilog: cannot write %s\n", qPrintable(out));
            QCoreApplication::exit(rc);
        });
    });
    QApplication::exec();
    return rc;
}

int main(int argc, char *argv[])
{
    trafi::PrepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TRAFILOG"));
    QApplication::setOrganizationName(QStringLiteral("Norvane Software"));
    QApplication::setApplicationVersion(QStringLiteral(TRAFI_VERSION));
    trafi::installQtFrench(app);
    trafi::installPlainTextGuard();
    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QStringLiteral("--list-shots")))
        return listShots();
    if (args.contains(QStringLiteral("--shot")))
        return takeShot(args);
    armScreenshot();

    // Splash until its timer has fired.
    auto *splash = new trafi::TSplashForm;
    splash->show();
    while (!splash->timerFired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    // No application display name: the desktop would append it to every
    // window title, and the captions are exactly the program's own.
    trafi::TdmCreate();
    splash->hide();
    delete splash;

    trafi::RegisterSubsystems();
    trafi::State().Arguments = QCoreApplication::arguments().mid(1);
    trafi::TMAIN w;
    w.show();
    if (w.startupFailed())
        return 1;
    return app.exec();
}
