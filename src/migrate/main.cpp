#include <QApplication>

#include "migrate/toolform.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TRAFIMIG"));
    QApplication::setOrganizationName(QStringLiteral("Norvane Software"));
    trafi::TToolForm w;
    w.show();
    return app.exec();
}
