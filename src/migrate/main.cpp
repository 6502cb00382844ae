/*
 * Entry point of trafimig. It lists the gallery picture names, runs a command-line operation under
 * a display-free QCoreApplication, takes one gallery picture, or opens the interactive window. For
 * a picture, takeShot writes sample files into a temporary folder, queues scripted answers, drives
 * the form's button handlers and, after a delay in the event loop, grabs the window or dialog to a
 * PNG file. The exit status reports whether the picture was saved.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <memory>

#include <cstdio>

#include "migrate/cli.h"
#include "migrate/samples.h"
#include "migrate/toolform.h"
#include "support/qtfrench.h"
#include "ui/interaction.h"
#include "ui/plaintext.h"
#include "ui/taskdialog.h"

namespace {

const QStringList kShots{QStringLiteral("mig-page1"), QStringLiteral("mig-page2"), QStringLiteral("mig-page3"),
                         QStringLiteral("mig-errors")};

// The window gallery: each page after its steps ran on small sample files
// (the program's own sample writers), answers taken from a script.
int takeShot(const QString &name, const QString &out)
{
    using namespace trafi;
    // An unknown picture name exits with status 2 before any window exists.
    if (!kShots.contains(name)) {
        std::fprintf(stderr, "trafimig: no picture named %s\n", qPrintable(name));
        return 2;
    }
    // Sample files live here and are removed when takeShot returns.
    QTemporaryDir dir;
    auto *ui = new ScriptedInteraction;
    SetUI(ui);
    TToolForm w(QCoreApplication::applicationDirPath());
    w.show();
    QWidget *target = &w;
    std::unique_ptr<TTaskDialog> dialog;
    if (name == QLatin1String("mig-page1") || name == QLatin1String("mig-errors")) {
        const QString path = dir.filePath(QStringLiteral("CARNET.tfb"));
        migrate::writeOldLogbook(path, migrate::sampleQsos());
        // Each answer is queued before the step that asks for it.
        ui->answerFile(path);
        w.LoadBtnClick();
        ui->answerTask(100);
        w.ModifBtnClick();
        if (name == QLatin1String("mig-errors")) {
            // The error report is taken from the tasks the script recorded and shown again as its
            // own dialog.
            for (const TaskDialogInfo &t : ui->tasks)
                if (t.title == QLatin1String("Erreurs"))
                    dialog = std::make_unique<TTaskDialog>(t, &w);
        }
    } else if (name == QLatin1String("mig-page2")) {
        const QString path = dir.filePath(QStringLiteral("TRAFIC.db"));
        migrate::writeParadoxTable(path, migrate::sampleQsos());
        w.showPage(1);
        ui->answerTask(100);
        ui->answerFile(path);
        w.ImportBtnClick();
        w.ZeroBtnClick();
    } else {
        w.showPage(2);
    }
    if (dialog) {
        dialog->setExpanded(true);
        dialog->show();
        target = dialog.get();
    }
    int rc = 1;
    // The delay lets the window lay out and paint before the grab. rc is captured by reference and
    // read after exec returns.
    QTimer::singleShot(800, &w, [&] {
        const QRect r = target->frameGeometry();
        QScreen *screen = target->screen() ? target->screen() : QGuiApplication::primaryScreen();
        // Grabs the screen area of the frame geometry, so the window frame is included; status 0
        // only when the PNG was saved.
        rc = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(out, "PNG") ? 0 : 1;
        QCoreApplication::exit(rc);
    });
    QApplication::exec();
    return rc;
}

} // namespace

int main(int argc, char *argv[])
{
    // Conversions from the command line need no display: decide before any
    // QApplication exists.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // --list-shots anywhere in the arguments wins over every other option.
    if (args.contains(QStringLiteral("--list-shots"))) {
        for (const QString &n : kShots)
            std::printf("%s\n", qPrintable(n));
        return 0;
    }
    const qsizetype shot = args.indexOf(QStringLiteral("--shot"));
    // --shot also starts with "--", so it is excluded here to send it to the windowed path.
    if (shot < 0 && trafi::migrate::isCommandLine(args)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("TRAFIMIG"));
        QCoreApplication::setOrganizationName(QStringLiteral("Norvane Software"));
        QTextStream out(stdout);
        QTextStream err(stderr);
        // Arguments are taken again from the application, without the program name.
        return trafi::migrate::runCommandLine(QCoreApplication::arguments().mid(1),
                                              QCoreApplication::applicationDirPath(), out, err);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TRAFIMIG"));
    QApplication::setOrganizationName(QStringLiteral("Norvane Software"));
    trafi::installQtFrench(app);
    trafi::installPlainTextGuard();
    if (shot >= 0) {
        // Two values must follow --shot: with only "--shot mig-page1", shot is 0 and 0 + 2 >= 2,
        // so usage is printed with status 2.
        if (shot + 2 >= args.size()) {
            std::fprintf(stderr, "usage: trafimig --shot NAME OUT.png\n");
            return 2;
        }
        // The output name is made absolute against the current folder.
        return takeShot(args.at(shot + 1), QDir::current().absoluteFilePath(args.at(shot + 2)));
    }
    trafi::TToolForm w;
    w.show();
    return app.exec();
}
