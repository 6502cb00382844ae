/*
 * Keeps the one open shared logbook in a function-local static owner and drives opening,
 * publishing, detaching and copying it through the shell. OpenSharedLogbook logs in and loads the
 * table behind a wait cursor and an information window. It then moves the logbook into the static
 * owner, clears the file path in the shell state, opens the grid window and wires the table and
 * logbook signals to the status bar and to deferred warnings. DetachSharedLogbook takes the
 * logbook out of the owner and closes it before the caller closes the table.
 * RegisterSharedLogCommands binds the commands and the gallery shots to names.
 */
#include "app/sharedlogcommands.h"

#include "app/logbookcommands.h"
#include "views/gridform.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "sharedlog/sharedform.h"
#include "sharedlog/sharedlog.h"
#include "support/numtext.h"
#include "ui/logbookidentity.h"
#include "ui/childwindows.h"
#include "ui/interaction.h"
#include "ui/msgform.h"
#include "ui/shellregistry.h"
#include "ui/shellstate.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <new>

namespace trafi {

namespace {

const QString kAttention = QStringLiteral("Attention !");
const QString kInformation = QStringLiteral("Information");
const QString kFilter = QStringLiteral("Fichiers TRAFILOG (Binaire)|*.tfb");
const QString kExt = QStringLiteral("*.tfb");

// Function-local static, so the owner is built on first use; an empty pointer means no shared
// logbook, and every function here tests it before use.
std::unique_ptr<SharedLogbook> &shared()
{
    static std::unique_ptr<SharedLogbook> s;
    return s;
}

// The shared logbook loads into and watches this same table, the data module's only one.
TraficTable &table()
{
    return *TDM::instance()->Table();
}

// RAII: the override cursor is restored when the scope ends, including when an exception leaves
// it.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The program's information window while the server works.
struct InfoWindow {
    // Parented to the given widget and released through deleteLater in the destructor, so it lives
    // exactly as long as the enclosing scope.
    TMsgForm *form;
    InfoWindow(QWidget *parent, const QString &instruction, const QString &content) : form(new TMsgForm(parent))
    {
        form->setWindowTitle(QStringLiteral("Carnet partagé"));
        form->setInstruction(instruction);
        form->setContent(content);
        form->showNow();
    }
    ~InfoWindow()
    {
        form->hide();
        form->deleteLater();
    }
};

// Shown once the current call has returned: the sync may be in the middle
// of its own work when it tells.
void warnLater(IShell &shell, const QString &text)
{
    // The QPointer and the widget as timer context drop the call if the main window is gone before
    // the zero-delay timer fires; otherwise the warning runs from the event loop after the current
    // call returns.
    QPointer<QWidget> w = shell.mainWidget();
    QTimer::singleShot(0, w, [w, text] { UI().warning(w, kAttention, text); });
}

void showStatus(IShell &shell)
{
    // Status field 1 is left unchanged when no shared logbook is held.
    if (SharedLogbook *s = shared().get())
        shell.setStatusText(1, s->statusText());
}

} // namespace

SharedLogbook *CurrentSharedLogbook()
{
    return shared().get();
}

bool SharedLogbookOpen()
{
    // Both checks are needed: the owner can hold a logbook whose isOpen is false.
    return shared() && shared()->isOpen();
}

QString SharedLogbookCaption()
{
    return SharedLogbookOpen() ? QStringLiteral("Carnet partagé ") + shared()->params().displayName() : QString();
}

QString SharedLogbookStatusText()
{
    return SharedLogbookOpen() ? shared()->statusText() : QString();
}

QString OpenLogbookCaption()
{
    // A local file path wins; the shared caption is used only when the path is empty and a shared
    // logbook is open, otherwise the possibly empty path is returned.
    return State().CurrentPath.isEmpty() && SharedLogbookOpen() ? SharedLogbookCaption() : State().CurrentPath;
}

bool OpenSharedLogbook(IShell &shell, const ConnectionParams &params)
{
    QWidget *w = shell.mainWidget();
    // Refuses when a file table is active or a shared logbook is already held, open or not.
    if (table().Active() || shared())
        return false;
    // Built locally and moved into the static owner only after a successful open, so any failure
    // leaves the owner empty.
    auto s = std::make_unique<SharedLogbook>();
    QString failure;
    {
        WaitCursor wait;
        InfoWindow info(w, QStringLiteral("Ouverture du carnet partagé..."),
                        QStringLiteral("Connexion à %1 et lecture des QSO.\r\nUn petit instant svp...")
                            .arg(params.displayName()));
        // Login failures come back as text, open failures as SharedLogError, and out-of-memory
        // becomes a French message; the braces end the wait cursor and the information window
        // before any warning is shown.
        try {
            // The slow part of a bad address or a lost network, with the window alive.
            failure = trySharedLogin(params);
            if (failure.isEmpty())
                s->open(params, table());
        } catch (const SharedLogError &e) {
            failure = e.message();
        } catch (const std::bad_alloc &) {
            failure = QStringLiteral("Mémoire insuffisante pour ouvrir le carnet partagé %1.\r\n"
                                     "Le carnet n'a pas été ouvert.")
                          .arg(params.displayName());
        }
    }
    // On failure the local logbook object is destroyed at return and the table is closed.
    if (!failure.isEmpty()) {
        // The core leaves the table as it was: closed.
        TDM::instance()->CloseLogbook();
        UI().warning(w, kAttention, failure);
        return false;
    }
    shared() = std::move(s);
    SharedLogbook *sl = shared().get();
    ShellState &st = State();
    // No file path or folder while a shared logbook is open; CurrentName takes the database name
    // so the titles still have a name.
    st.CurrentPath.clear();
    st.CurrentDir.clear();
    st.CurrentName = params.database;
    // The key of what is kept per logbook (the file path is empty here).
    SetSharedLogbookIdentity(SharedLogbookIdentity(params.user, params.host, params.port, params.database));
    // Cleared here so that loading the QSOs does not count as an unsaved change.
    TDM::instance()->SetLogbookModified(false);

    WindowRequest req;
    req.shell = &shell;
    req.parent = shell.mdiArea();
    req.fromOpenCommand = true;
    // If the grid cannot be opened, everything set above is undone: the logbook closed and
    // dropped, the identity cleared, the table closed and the shell told that no file is open.
    if (!shell.openChildWindow(ChildWindow::Grid, req)) {
        shared()->close();
        shared().reset();
        SetSharedLogbookIdentity(QString());
        TDM::instance()->CloseLogbook();
        shell.FichierOuvert(false);
        UI().warning(w, kAttention, QStringLiteral("La liste des QSO du carnet partagé n'a pas pu être ouverte."));
        return false;
    }

    IShell *sh = &shell;
    // Every change is on the server (or in the queue) already: nothing to save.
    QObject::connect(TDM::instance(), &TDM::logbookModifiedChanged, sl, [sh](bool on) {
        if (!on)
            return;
        TDM::instance()->SetLogbookModified(false);
        if (QAction *a = sh->action(QStringLiteral("ActionSave")))
            a->setEnabled(false);
    });
    QObject::connect(sl, &SharedLogbook::statusChanged, sl, [sh] { showStatus(*sh); });
    // The other positions' QSOs count too; a burst of them gives one update.
    auto *count = new QTimer(sl);
    count->setSingleShot(true);
    count->setInterval(100);
    QObject::connect(count, &QTimer::timeout, sl, [sh] {
        sh->setStatusText(2, countText(table().RecordCount(), u"Contact", u"Contacts"));
    });
    TraficTable *t = &table();
    for (auto signal : {&TraficTable::rowInserted, &TraficTable::rowRemoved})
        QObject::connect(t, signal, count, [count] { count->start(); });
    QObject::connect(t, &TraficTable::resetDone, count, [count] { count->start(); });
    // Conflicts and errors can arrive while the logbook is in the middle of its work, so both go
    // through warnLater rather than a modal box raised now.
    QObject::connect(sl, &SharedLogbook::conflict, sl, [sh](const QString &m) { warnLater(*sh, m); });
    QObject::connect(sl, &SharedLogbook::errorOccurred, sl, [sh](const QString &m) { warnLater(*sh, m); });
    shell.FichierOuvert(true);
    showStatus(shell);
    // A queue problem found during the open is also reported only after this call returns.
    if (const QString q = sl->queueProblem(); !q.isEmpty())
        warnLater(shell, q);
    return true;
}

void DetachSharedLogbook(IShell &shell)
{
    // Moving the pointer out empties the static owner first, so SharedLogbookOpen is false for the
    // rest of the close and a second call returns at once.
    std::unique_ptr<SharedLogbook> s = std::move(shared());
    if (!s)
        return;
    // Count and name are read now because the logbook is closed and destroyed just below.
    const int pending = s->pendingCount();
    const QString name = s->params().displayName();
    // Before the table closes: closing it must not reach the server.
    s->close();
    s.reset();
    SetSharedLogbookIdentity(QString());
    // Separate singular and plural messages; with nothing pending no message is shown.
    if (pending == 1)
        UI().information(shell.mainWidget(), kInformation,
                         QStringLiteral("1 QSO du carnet partagé %1 n'a pas encore été envoyé au serveur.\r\n"
                                        "Il reste enregistré sur cet ordinateur et sera envoyé à la prochaine "
                                        "ouverture de ce carnet.")
                             .arg(name));
    else if (pending > 1)
        UI().information(shell.mainWidget(), kInformation,
                         QStringLiteral("%1 QSO du carnet partagé %2 n'ont pas encore été envoyés au serveur.\r\n"
                                        "Ils restent enregistrés sur cet ordinateur et seront envoyés à la "
                                        "prochaine ouverture de ce carnet.")
                             .arg(pending)
                             .arg(name));
}

void OpenSharedClick(IShell &shell)
{
    // Opening needs no logbook open; OpenSharedLogbook checks again, including a held shared
    // logbook.
    if (table().Active())
        return;
    TSharedForm form(TSharedForm::Purpose::Open, shell.mainWidget());
    if (UI().execDialog(&form) != QDialog::Accepted)
        return;
    // The password is stored only once the open has succeeded.
    if (OpenSharedLogbook(shell, form.params()))
        form.storePassword();
}

void PublishSharedClick(IShell &shell)
{
    QWidget *w = shell.mainWidget();
    // Publishing copies the open file, so a table must be active and must not already be a shared
    // logbook.
    if (!table().Active() || SharedLogbookOpen())
        return;
    TSharedForm form(TSharedForm::Purpose::Publish, w);
    if (UI().execDialog(&form) != QDialog::Accepted)
        return;
    const ConnectionParams params = form.params();
    QString failure;
    {
        WaitCursor wait;
        InfoWindow info(w, QStringLiteral("Publication du carnet..."),
                        QStringLiteral("Copie des QSO dans la base %1.\r\nUn petit instant svp...")
                            .arg(params.displayName()));
        // Same pattern as opening: login, then the copy, with errors collected as text so the
        // cursor and window are gone before the warning.
        try {
            failure = trySharedLogin(params);
            if (failure.isEmpty())
                SharedLogbook::publish(params, table());
        } catch (const SharedLogError &e) {
            failure = e.message();
        }
    }
    if (!failure.isEmpty()) {
        UI().warning(w, kAttention, failure);
        return;
    }
    form.storePassword();
    if (!UI().question(w, QStringLiteral("Confirmation"),
                       QStringLiteral("Le carnet a été publié : carnet partagé %1.\r\n"
                                      "Les autres postes peuvent l'ouvrir par « Ouvrir un carnet partagé ».\r\n\r\n"
                                      "Fermer le fichier %2 et travailler maintenant dans le carnet partagé ?")
                           .arg(params.displayName(), State().CurrentName),
                       false))
        return;
    // The file must close first because OpenSharedLogbook refuses while a table is active; if the
    // close is refused the file stays open and the published copy stays on the server.
    if (!CloseTheFile(shell))
        return;
    OpenSharedLogbook(shell, params);
}

void SaveLocalCopyClick(IShell &shell)
{
    QWidget *w = shell.mainWidget();
    if (!SharedLogbookOpen())
        return;
    // The proposal is ProgramDir followed directly by the database name and the .tfb extension,
    // with no separator added.
    const QString proposed = State().ProgramDir + shared()->params().database + QStringLiteral(".tfb");
    const QString path = UI().saveFileName(w, QStringLiteral("Enregistrer une copie locale du carnet partagé..."),
                                           proposed, kFilter, kExt);
    if (path.isEmpty())
        return;
    try {
        // Inside the try, so the cursor is restored before the error box appears.
        WaitCursor wait;
        saveLocalCopy(table(), path);
    } catch (const TableError &e) {
        UI().error(w, kAttention, e.message());
        return;
    }
    UI().information(w, kInformation,
                     QStringLiteral("La copie locale du carnet partagé a été enregistrée dans\r\n")
                         + QDir::toNativeSeparators(path));
}

void RegisterSharedLogCommands()
{
    // Each name maps to a function of the shell; the shots below each return the widget they show,
    // or nullptr when there is none.
    ShellRegistry::registerCommand(QStringLiteral("OpenSharedClick"), [](IShell &s) { OpenSharedClick(s); });
    ShellRegistry::registerCommand(QStringLiteral("PublishSharedClick"), [](IShell &s) { PublishSharedClick(s); });
    ShellRegistry::registerCommand(QStringLiteral("SaveLocalCopyClick"), [](IShell &s) { SaveLocalCopyClick(s); });

    // The dialog as a club member fills it.
    ShellRegistry::registerShot(QStringLiteral("sharedlog-open"), [](IShell &s) -> QWidget * {
        auto *f = new TSharedForm(TSharedForm::Purpose::Open, s.mainWidget());
        // The fields are found by object name, so these names must match those TSharedForm gives
        // its line edits.
        f->findChild<QLineEdit *>(QStringLiteral("ServerEdit"))->setText(QStringLiteral("192.168.1.10"));
        f->findChild<QLineEdit *>(QStringLiteral("DatabaseEdit"))->setText(QStringLiteral("club"));
        f->findChild<QLineEdit *>(QStringLiteral("UserEdit"))->setText(QStringLiteral("f6kop"));
        f->findChild<QLineEdit *>(QStringLiteral("PasswordEdit"))->setText(QStringLiteral("motdepasse"));
        f->show();
        return f;
    });
    // The Fichier menu with a file open: publishing offered, the others off.
    ShellRegistry::registerShot(QStringLiteral("sharedlog-menu"), [](IShell &s) -> QWidget * {
        // Returns nullptr when the main window has no menu of that name; otherwise the menu pops
        // up 24 pixels below the main widget's top-left corner.
        auto *menu = s.mainWidget()->findChild<QMenu *>(QStringLiteral("FichierMenu"));
        if (!menu)
            return nullptr;
        menu->popup(s.mainWidget()->mapToGlobal(QPoint(0, 24)));
        return menu;
    });
    ShellRegistry::registerShot(QStringLiteral("sharedlog-publish"), [](IShell &s) -> QWidget * {
        auto *f = new TSharedForm(TSharedForm::Purpose::Publish, s.mainWidget());
        f->show();
        return f;
    });
    // The main window of a position that lost the server: the demo logbook
    // stands in for the shared one (the gallery runs without a server), the
    // status line and the titles as the program writes them.
    ShellRegistry::registerShot(QStringLiteral("sharedlog-status"), [](IShell &s) -> QWidget * {
        // Changes the status field and titles in place and returns no widget of its own.
        const QString caption = QStringLiteral("Carnet partagé club sur 192.168.1.10");
        s.setStatusText(1, caption + QStringLiteral(" : hors ligne, 3 QSO en attente"));
        s.mainWidget()->setWindowTitle(s.mainWidget()->windowTitle() + QStringLiteral(" - ") + caption);
        if (TGridForm *g = GridOf(s))
            g->setWindowTitle(caption);
        return nullptr;
    });
}

} // namespace trafi
