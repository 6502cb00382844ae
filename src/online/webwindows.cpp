/*
 * Registers with the shell the repeater map and the web cluster window as child windows, three
 * update-check commands, and the gallery shots that show these windows. Each shot first makes the
 * internet check answer offline and sizes the main widget. It then opens its window through the
 * shell and places the window's frame at a fixed size. The repeater shots point the map at a
 * temporary list file filled with sample lines, so it has entries to show. A shot returns the
 * frame to capture, or null when the window did not open.
 */
#include "online/webwindows.h"

#include "online/relaisform.h"
#include "online/updatecheck.h"
#include "online/webform.h"
#include "ui/settings.h"
#include "ui/childwindows.h"
#include "ui/shellregistry.h"
#include "ui/webview.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>

namespace trafi {

namespace {
// A few repeaters for the gallery (the shipped list is empty).
const char *const kSampleRelais[] = {
    "144|F1ZBV|Lyon|Fourvière|300|69|45.7623|4.8223|JN25DS|R3|145.0750|145.6750|F1AAA|CTCSS 123.0",
    "144|F5ZEJ|Paris|Tour Montparnasse|210|75|48.8421|2.3219|JN18EU|R5|145.1250|145.7250|F6BBB|",
    "144|F1ZAO|Bordeaux|Lormont|80|33|44.8780|-0.5210|IN94TV|R1|145.0250|145.6250|F5CCC|",
    "144|F5ZAS|Marseille|Notre-Dame|160|13|43.2841|5.3713|JN23PG|R7|145.1750|145.7750|F4DDD|",
    "144|F1ZBR|Brest|Menez Hom|330|29|48.2200|-4.2300|IN78VF|R6|145.1500|145.7500|F4EEE|",
    "144|F5ZSB|Strasbourg|Mont Sainte-Odile|760|67|48.4370|7.4040|JN38BK|R2|145.0500|145.6500|F6FFF|",
    "430|F1ZUL|Lille|Beffroi|104|59|50.6300|3.0690|JO10PP|RU2|430.0500|431.6500|F5GGG|",
};

// Writes the sample lines, each ended by CR LF, into Relais.dta in a temporary folder that lives
// until the program ends, and returns that folder with a trailing slash; the file is truncated and
// written again on every call, and the folder is returned even if the file could not be opened.
QString galleryRelaisDir()
{
    static QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("Relais.dta")));
    if (f.open(QIODevice::WriteOnly)) {
        for (const char *line : kSampleRelais)
            f.write(QByteArray(line) + "\r\n");
        f.close();
    }
    return dir.path() + QLatin1Char('/');
}

// Opens a gallery window offline in a fixed frame; returns the window itself.
QWidget *openShotWindow(IShell &s, ChildWindow w, const QVariant &argument, QSize frame)
{
    // Replaces the internet check with one that always answers false, so the window opens as if
    // offline.
    SetInternetCheck([] { return false; });
    s.mainWidget()->resize(1100, 760);
    WindowRequest r;
    r.argument = argument;
    QWidget *f = s.openChildWindow(w, r);
    // It is the parent frame, not the window, that is placed at (10, 10) with the requested size;
    // a window without a parent keeps its own geometry.
    if (f && f->parentWidget())
        f->parentWidget()->setGeometry(QRect(QPoint(10, 10), frame));
    return f;
}

// The part to capture: the parent frame when there is one, else the window itself; null stays
// null.
QWidget *shotFrame(QWidget *f) { return f && f->parentWidget() ? f->parentWidget() : f; }

// Null when the window did not open or is not a TRelaisForm, which the shots check before use.
TRelaisForm *openRelaisShot(IShell &s, const QVariant &argument)
{
    return qobject_cast<TRelaisForm *>(openShotWindow(s, ChildWindow::Relais, argument, QSize(840, 580)));
}
} // namespace

void RegisterRelaisAndWebWindows()
{
    ShellRegistry::registerWindow(ChildWindow::Relais, [](const WindowRequest &r) -> QWidget * {
        // The argument names a list folder only when it is one (the menu passes its action's name):
        // otherwise the list beside the program.
        const QFileInfo arg(r.argument.toString());
        // Example: the menu's "ActionRelais" is relative, so dir stays empty and the form uses its
        // default list; the gallery's temporary folder is absolute and exists, so it is passed on.
        const QString dir = arg.isAbsolute() && arg.isDir() ? arg.filePath() : QString();
        auto *f = new TRelaisForm(r.parent, dir);
        if (!f->listLoaded()) {
            // Without its file the window does not open; the program goes on.
            delete f;
            // The shell receives null, so no window is shown.
            return nullptr;
        }
        return f;
    });
    ShellRegistry::registerWindow(ChildWindow::Web, [](const WindowRequest &r) -> QWidget * {
        return new TWebForm(r.parent);
    });
    // The three names are the keys the commands are registered under; each forwards the shell to
    // the update-check function of the same role.
    ShellRegistry::registerCommand(QStringLiteral("UpdateCheck"), [](IShell &s) { ConnectWebSite(s); });
    ShellRegistry::registerCommand(QStringLiteral("GetUpdateInfo"), [](IShell &s) { GetUpdateInfo(s); });
    ShellRegistry::registerCommand(QStringLiteral("ArmUpdateCheck"), [](IShell &s) { ArmUpdateCheck(s); });

    ShellRegistry::registerShot(
        QStringLiteral("relais"),
        [](IShell &s) -> QWidget * {
            TRelaisForm *f = openRelaisShot(s, galleryRelaisDir());
            if (!f)
                return nullptr;
            f->BANDEBtnClick(144);
            // Picks the fourth row (index 3) only if a list named RELAISBox exists; otherwise the
            // shot shows the band with no selection.
            if (auto *list = f->findChild<QListWidget *>(QStringLiteral("RELAISBox")))
                list->setCurrentRow(3);
            return shotFrame(f);
        },
        4000);
    // The shipped list is empty: the menu's way in opens an empty map that says how to fill it.
    ShellRegistry::registerShot(
        QStringLiteral("relais_empty"),
        [](IShell &s) -> QWidget * {
            return shotFrame(openRelaisShot(s, QStringLiteral("ActionRelais")));
        },
        4000);
    // Adding a repeater: the panel with its callsign and band.
    ShellRegistry::registerShot(
        QStringLiteral("relais_add"),
        [](IShell &s) -> QWidget * {
            TRelaisForm *f = openRelaisShot(s, galleryRelaisDir());
            if (!f)
                return nullptr;
            f->BANDEBtnClick(144);
            f->AddBtnClick();
            const char *const fields[][2] = {{"INDEdit", "F5ZGR"},       {"CTYEdit", "Grenoble"},
                                             {"LIEEdit", "La Bastille"},  {"LATEdit", "45.1885"},
                                             {"LNGEdit", "5.7245"},       {"FREEdit", "145.0125"},
                                             {"FRSEdit", "145.6125"}};
            // After AddBtnClick opens the add panel, each field is found by object name and given
            // its sample text; a name with no matching line edit is skipped.
            for (const auto &fv : fields)
                if (auto *e = f->findChild<QLineEdit *>(QLatin1String(fv[0])))
                    e->setText(QString::fromUtf8(fv[1]));
            return shotFrame(f);
        },
        4000);
    ShellRegistry::registerShot(
        QStringLiteral("webcluster"),
        [](IShell &s) -> QWidget * {
            // An empty argument: the web window needs no list file and opens on its preset sites.
            return shotFrame(openShotWindow(s, ChildWindow::Web, {}, QSize(760, 520)));
        },
        5000);
}

} // namespace trafi
