#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

#include "migrate/cli.h"
#include "migrate/toolform.h"
#include "support/qtfrench.h"

int main(int argc, char *argv[])
{
    // Conversions from the command line need no display: decide before any
    // QApplication exists.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (trafi::migrate::isCommandLine(args)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("TRAFIMIG"));
        QCoreApplication::setOrganizationName(QStringLiteral("Norvane Software"));
        QTextStream out(stdout);
        QTextStream err(stderr);
        return trafi::migrate::runCommandLine(QCoreApplication::arguments().mid(1),
                                              QCoreApplication::applicationDirPath(), out, err);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TRAFIMIG"));
    QApplication::setOrganizationName(QStringLiteral("Norvane Software"));
    trafi::installQtFrench(app);
    trafi::TToolForm w;
    w.show();
    return app.exec();
}
