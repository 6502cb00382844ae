#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "app/mainform.h"

// TRAFI_SCREENSHOT=<file.png> grabs the screen after TRAFI_SCREENSHOT_DELAY ms
// (default 6000) and quits: used by run.sh when there is no display.
static void armScreenshot()
{
    const QString path = qEnvironmentVariable("TRAFI_SCREENSHOT");
    if (path.isEmpty())
        return;
    bool ok = false;
    int delay = qEnvironmentVariableIntValue("TRAFI_SCREENSHOT_DELAY", &ok);
    if (!ok)
        delay = 6000;
    QTimer::singleShot(delay, qApp, [path] {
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
    trafi::TMAIN w;
    w.show();
    armScreenshot();
    return app.exec();
}
