#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "app/mainform.h"
#include "app/splashform.h"
#include "app/tdmlink.h"
#include "app/windows.h"
#include "support/qtfrench.h"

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

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TRAFILOG"));
    QApplication::setOrganizationName(QStringLiteral("Norvane Software"));
    QApplication::setApplicationVersion(QStringLiteral(TRAFI_VERSION));
    trafi::installQtFrench(app);
    armScreenshot();

    // Splash until its timer has fired.
    auto *splash = new trafi::TSplashForm;
    splash->show();
    while (!splash->timerFired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    QApplication::setApplicationDisplayName(trafi::ProgramTitle());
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
