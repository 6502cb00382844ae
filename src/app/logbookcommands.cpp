/*
 * Carries the logbook file commands of the main window: new, open, save with backup copies, save
 * as, close, the recent-files menu, merging another file, finding duplicates and sorting. Each
 * command reaches the one open table through the TDM singleton and keeps the file's path, folder
 * and name in the shell state, which later saves, closes and questions read. The recent-files menu
 * and the settings are kept in step: RememberRecentFile moves a path to the top and rewrites the
 * numbered MRUFile entries oldest first, and BuildMRU reads them back. RegisterLogbookCommands
 * publishes these functions under their names in the shell registry, with the grid window factory
 * and two gallery shots.
 */
#include "app/logbookcommands.h"
#include "app/sharedlogcommands.h"
#include "support/numtext.h"
#include "views/colform.h"
#include "views/colrec.h"

#include "ui/interaction.h"
#include "ui/msgform.h"
#include "ui/settings.h"
#include "ui/childwindows.h"
#include "ui/defaults.h"
#include "ui/shellstate.h"
#include "ui/shellregistry.h"
#include "adif/adifimport.h"
#include "logbook/duplicates.h"
#include "logbook/filelife.h"
#include "logbook/logbooktable.h"
#include "logbook/mergesort.h"
#include "logbook/qsorecord.h"
#include "logbook/traficsource.h"
#include "logbook/datamodule.h"
#include "views/gridform.h"
#include "ui/taskdialog.h"
#include "ui/duplicateminutes.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <new>

namespace trafi {

namespace {

const QString kDivers = QStringLiteral("Divers");
const QString kAttention = QStringLiteral("Attention !");
const QString kConfirmation = QStringLiteral("Confirmation");
const QString kInformation = QStringLiteral("Information");
const QString kFilter = QStringLiteral("Fichiers TRAFILOG (Binaire)|*.tfb");
const QString kExt = QStringLiteral("*.tfb");

// Dereferences TDM::instance() without a check, so every command below needs the data module to
// exist.
TDM &dm()
{
    return *TDM::instance();
}

TraficTable &table()
{
    return *dm().Table();
}

// Sets the wait cursor for its scope and restores it on any way out, an exception included.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The information window of a long operation, closed whatever happens.
struct InfoWindow {
    // Made in the constructor; the destructor hides it and hands it to deleteLater, so it closes
    // on every path out of the enclosing block.
    TMsgForm *form;
    InfoWindow(QWidget *parent, const QString &caption, const QString &instruction, const QString &content)
        : form(new TMsgForm(parent))
    {
        form->setWindowTitle(caption);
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

// Sets the three path fields of the shell state together, from one path.
void setPaths(const QString &path)
{
    const QFileInfo fi(path);
    State().CurrentPath = path;
    State().CurrentDir = fi.absolutePath();
    State().CurrentName = fi.fileName();
}

QString dialogDir()
{
    // File dialogs start in the program folder.
    return State().ProgramDir;
}

// The recent-files items, newest first: the actions that carry a path (the
// menu ends with a separator and "Vider la liste").
QList<QAction *> recentItems(IShell &shell)
{
    QList<QAction *> items;
    if (QMenu *m = shell.recentFilesMenu())
        for (QAction *a : m->actions())
            if (!a->isSeparator() && !a->data().toString().isEmpty())
                items << a;
    return items;
}

// Puts a new item at the top of the menu.
void addRecentItem(IShell &shell, const QString &path)
{
    QMenu *m = shell.recentFilesMenu();
    if (!m)
        return;
    // The path goes in the action's data, so itemPath seldom needs to read it back from the
    // caption.
    auto *a = new QAction(recentCaption(path), m);
    const QList<QAction *> all = m->actions();
    // Inserting before the first action puts the item on top; on an empty menu a null
    // before-action appends it.
    m->insertAction(all.isEmpty() ? nullptr : all.first(), a);
    a->setData(path);
    a->setToolTip(QStringLiteral("Lancer un fichier précédent"));
    a->setStatusTip(QStringLiteral("Lancer un fichier précédent"));
    IShell *sh = &shell;
    // The lambda holds the shell by pointer, so the shell must outlive the menu item.
    QObject::connect(a, &QAction::triggered, a, [sh, a] { MRUListClick(*sh, a); });
    // Any item in the menu makes "Vider la liste" usable.
    if (QAction *empty = shell.action(QStringLiteral("ActionEmptyMRU")))
        empty->setEnabled(true);
}

QString itemPath(QAction *a)
{
    const QString p = a->data().toString();
    // An item without data falls back to the path read back from its caption.
    return p.isEmpty() ? recentPathFromCaption(a->text()) : p;
}

// Writes the logbook to `path`; a failure is shown and reported as false.
bool writeLogbook(QWidget *parent, const QString &path)
{
    // Only a TableError is caught and shown here; any other exception goes on to the caller.
    try {
        table().SaveToFile(path);
        return true;
    } catch (const TableError &e) {
        UI().error(parent, kAttention, e.message());
        return false;
    }
}

bool backupCopies(QWidget *parent)
{
    // An empty logbook writes no copies, which keeps the earlier ones, and still returns true so
    // that the save or close that asked goes on.
    if (table().SaveOrder().empty()) {
        UI().warning(parent, kAttention,
                     QStringLiteral("Ce fichier ne comporte aucun enregistrement.  C'est anormal !\r\n"
                                    "Pour plus de sécurité, TRAFILOG ne va pas enregistrer les copies de\r\n"
                                    "sauvegarde de votre fichier ce qui vous permettra de retrouver la\r\n"
                                    "version précédente. Une autre copie se trouve dans ")
                         + QDir::toNativeSeparators(secondBackupDir()));
        return true;
    }
    // One copy for each path backupPaths gives from the backup folder setting and the current
    // logbook path; the first folder that cannot be made, or the first copy that cannot be
    // written, ends the loop with false.
    for (const QString &copy : backupPaths(DefaultData().DIR, State().CurrentPath)) {
        const QString dir = QFileInfo(copy).absolutePath();
        // A missing backup folder is made, never skipped in silence.
        if (!QDir().mkpath(dir)) {
            UI().error(parent, kAttention,
                       QStringLiteral("Le dossier de sauvegarde [") + QDir::toNativeSeparators(dir)
                           + QStringLiteral("] n'existe pas et ne peut pas être créé.\r\n"
                                            "Choisissez un autre dossier dans les options."));
            return false;
        }
        // The earlier copies are kept, each one step older.
        if (!shiftBackupGenerations(copy))
            UI().warning(parent, kAttention,
                         QStringLiteral("Les copies de sauvegarde précédentes du dossier [")
                             + QDir::toNativeSeparators(dir)
                             + QStringLiteral("] n'ont pas pu être conservées : seule la plus récente "
                                              "sera remplacée."));
        if (!writeLogbook(parent, copy))
            return false;
    }
    return true;
}

} // namespace

// ------------------------------------------------------------------ loading

void NotTheGoodFile(QWidget *parent)
{
    UI().beep(Interaction::Beep::Error);
    TaskDialogInfo info = taskInfo(
        QStringLiteral("Attention"), QStringLiteral("Fichier incompatible avec cette version de TRAFILOG"),
        QStringLiteral(
            "Ce fichier n'existe pas ou a été créé avec une version précédente de TRAFILOG. Depuis la version "
            "9.6a, le fichier comporte un nouveau champ. Ce champ contient le code ADIF de la contrée DXCC "
            "correspondante. Ce code numérique baptisé \"ADIF Country Code\" permet d'identifier une contrée "
            "DXCC quelle que soit l'orthographe utilisée, ce qui optimise le tri et évite les erreurs. Pour être "
            "utilisé, ce fichier doit être mis à jour. Le champ ADIF doit être ajouté et alimenté des valeurs "
            "correspondantes."),
        MsgIcon::Error);
    addDetails(info,
               QStringLiteral(
                   "Le programme de migration TRAFIMIG, installé avec TRAFILOG, fait cette mise à jour. Lancez-le, "
                   "et sur la page \"Migration des données de v9.5c vers v9.6a\" cliquez sur \"Charger la base de "
                   "données tfb\" pour choisir ce fichier, puis sur \"Lancer la création et les modifications\" : "
                   "TRAFIMIG ajoute le champ ADIF et le remplit d'après la liste du DXCC. Corrigez ensuite les erreurs "
                   "qu'il signale, enregistrez le nouveau fichier et ouvrez-le ici. Un carnet plus ancien au format "
                   "Paradox (*.db) se convertit depuis la page \"Conversion de *.db vers *.tfb\". Le fichier d'origine "
                   "n'est jamais modifié."),
               QStringLiteral("Comment faire ?"));
    info.footer = QStringLiteral("Votre fichier n'a pas été modifié.");
    UI().taskDialog(parent, info);
}

bool LoadLogbook(IShell &shell, const QString &path, bool commandLine)
{
    // Held in an optional so it can be reset before a message box, letting the dialog show the
    // normal cursor; otherwise it is released on return.
    std::optional<WaitCursor> wait(std::in_place);
    // The state before setPaths, kept so that a memory failure can put the previous paths back.
    const ShellState before = State();
    try {
        // The paths are set before the file is opened; each failure below either restores them or
        // clears them.
        setPaths(path);
        try {
            dm().OpenLogbook(path);
        } catch (const std::bad_alloc &) {
            // The file is too big for the memory left; whatever was open stays open.
            State().CurrentPath = before.CurrentPath;
            State().CurrentDir = before.CurrentDir;
            State().CurrentName = before.CurrentName;
            wait.reset();
            UI().error(shell.mainWidget(), kAttention,
                       QStringLiteral("Mémoire insuffisante pour ouvrir le fichier ") + path
                           + QStringLiteral(".\r\nLe fichier n'a pas été ouvert."));
            return false;
        }
        WindowRequest req;
        req.shell = &shell;
        req.parent = shell.mdiArea();
        // A command-line load is not counted as coming from the open command, and the grid request
        // carries that flag.
        req.fromOpenCommand = !commandLine;
        if (!shell.openChildWindow(ChildWindow::Grid, req))
            throw TableError(QStringLiteral("Grid"));
        shell.FichierOuvert(true);
        // In the list from now on, not from the next start.
        RememberRecentFile(shell, path);
        return true;
    } catch (const std::exception &) {
        dm().CloseLogbook();
        if (!commandLine)
            shell.FichierOuvert(false);
        else {
            State().CurrentPath.clear();
            State().CurrentDir.clear();
            State().CurrentName.clear();
        }
        // The cursor is restored before the message so that the dialog is not shown under the wait
        // cursor.
        wait.reset();
        NotTheGoodFile(shell.mainWidget());
        return false;
    }
}

void NewFileClick(IShell &shell)
{
    const QString path = UI().saveFileName(shell.mainWidget(), QStringLiteral("Créer un fichier de trafic..."),
                                           dialogDir(), kFilter, kExt);
    if (path.isEmpty())
        return;
    // Declining leaves the open logbook and the paths untouched.
    if (!UI().question(shell.mainWidget(), kInformation,
                       QStringLiteral("Commencer la saisie avec ce carnet de trafic ?"), true))
        return;
    // Only the paths and an empty logbook are set up; a file already at this path is not touched
    // until the first save.
    setPaths(path);
    dm().NewLogbook();
    shell.FichierOuvert(true);
    // Nothing is written before the first save.
    WindowRequest req;
    req.shell = &shell;
    req.parent = shell.mdiArea();
    shell.openChildWindow(ChildWindow::Grid, req);
    // The entry form opens at once through the registered SaisiClick command.
    shell.runCommand(QStringLiteral("SaisiClick"));
}

void OpenFileClick(IShell &shell)
{
    const QString path = UI().openFileName(shell.mainWidget(), QStringLiteral("Ouvrir un fichier de trafic..."),
                                           dialogDir(), kFilter, kExt);
    if (path.isEmpty()) {
        // A cancelled open dialog only beeps.
        UI().beep(Interaction::Beep::Warning);
        return;
    }
    LoadLogbook(shell, path);
}

void OpenPreviousFile(IShell &shell)
{
    // The start-up timer goes on with the update check when on line.
    if (CommandHandler arm = ShellRegistry::command(QStringLiteral("ArmUpdateCheck")))
        arm(shell);
    QString old;
    try {
        Settings s;
        // A settings error is shown, old stays empty, and the function then goes on as if there
        // were no previous file.
        old = s.readString(kDivers, QStringLiteral("OldPath"), Settings::nil());
    } catch (const SettingsError &e) {
        UI().warning(shell.mainWidget(), SettingsErrorTitle, e.userText());
    }
    // Settings::nil() marks an unset key; that and an empty value both mean there is no previous
    // logbook to offer.
    if (old.isEmpty() || old == Settings::nil()) {
        shell.FichierOuvert(false);
        return;
    }
    UI().beep(Interaction::Beep::Information);
    if (UI().question(shell.mainWidget(), kConfirmation,
                      QStringLiteral("Ouvrir le dernier carnet de trafic ?\r\n") + old, false))
        LoadLogbook(shell, old);
    else
        UI().beep(Interaction::Beep::Warning);
}

void OpenLaunchFile(IShell &shell)
{
    const QStringList args = State().Arguments;
    if (args.isEmpty())
        return;
    // Only the first argument is used, made absolute, and loaded with commandLine true, so a
    // failure clears the paths instead of resetting the shell.
    LoadLogbook(shell, QFileInfo(args.first()).absoluteFilePath(), true);
    if (QAction *g = shell.action(QStringLiteral("ActionGrid")))
        g->setEnabled(false);
}

// ------------------------------------------------------------------ recent files

void BuildMRU(IShell &shell)
{
    bool any = false;
    try {
        Settings s;
        // Stored oldest first; each one goes on top of the one before.
        for (int i = 0;; ++i) {
            // Reads the numbered MRUFile entries from 0 up to the first unset one; as each goes on
            // top, the last one read, the newest, ends up first in the menu.
            const QString p = s.readNumbered(kDivers, QStringLiteral("MRUFile"), i);
            if (p == Settings::nil())
                break;
            addRecentItem(shell, p);
            any = true;
        }
    } catch (const SettingsError &e) {
        UI().warning(shell.mainWidget(), SettingsErrorTitle, e.userText());
    }
    // "Vider la liste" is enabled only when at least one entry was read.
    if (QAction *empty = shell.action(QStringLiteral("ActionEmptyMRU")))
        empty->setEnabled(any);
}

void EmptyMRUList(IShell &shell)
{
    // Only the items that carry a path are removed; the separator and "Vider la liste" stay in the
    // menu.
    for (QAction *a : recentItems(shell)) {
        shell.recentFilesMenu()->removeAction(a);
        a->deleteLater();
    }
    try {
        Settings s;
        const QString nilText = QStringLiteral("Nil");
        // Each key is read, then removed, then checked, so the loop ends after removing the first
        // key that reads back as "Nil".
        for (int i = 0;; ++i) {
            const QString key = QStringLiteral("MRUFile") + QString::number(i);
            const QString v = s.readString(kDivers, key, nilText);
            s.remove(kDivers, key);
            if (v == nilText)
                break;
        }
    } catch (const SettingsError &) {
        UI().warning(shell.mainWidget(), kAttention, SettingsReadErrorText);
    }
    if (QAction *empty = shell.action(QStringLiteral("ActionEmptyMRU")))
        empty->setEnabled(false);
}

void MRUListClick(IShell &shell, QAction *item)
{
    const QString path = itemPath(item);
    // The operator is asked to close only when a table is active and has a caption; a no, or a
    // close that fails or is cancelled, leaves everything open.
    if (table().Active() && !OpenLogbookCaption().isEmpty()) {
        if (!UI().question(shell.mainWidget(), kConfirmation,
                           (SharedLogbookOpen() ? QStringLiteral("Fermer le carnet de trafic\r\n")
                                                : QStringLiteral("Fermer le fichier de trafic\r\n"))
                               + OpenLogbookCaption() + QStringLiteral(" ?"),
                           true))
            return;
        if (!CloseTheFile(shell))
            return;
    }
    // The existence check comes after the close, so a file that has gone leaves no logbook open,
    // and the shell is reset.
    if (!QFileInfo::exists(path)) {
        UI().warning(shell.mainWidget(), kAttention,
                     QStringLiteral("Ce fichier [") + path + QStringLiteral("] n'existe pas !")
                         + QStringLiteral("\r\nIl a peut-être été supprimé ou déplacé."));
        shell.FichierOuvert(false);
        return;
    }
    LoadLogbook(shell, path);
}

// ------------------------------------------------------------------ saving

void WriteBackupCopies(QWidget *parent)
{
    // The result is dropped; every failure has already been shown to the operator.
    backupCopies(parent);
}

bool EnregistreCeFichier(IShell &shell)
{
    // With no path or no active table there is nothing to save, and false is returned.
    if (State().CurrentPath.isEmpty() || !table().Active())
        return false;
    {
        // The information window lives only for this block, so it is closed before the logbook is
        // marked saved.
        InfoWindow info(shell.mainWidget(), QStringLiteral("Sauvegarde automatique du fichier"),
                        QStringLiteral("Sauvegarde automatique en cours..."),
                        QStringLiteral("La sauvegarde du fichier est en cours.\r\nUn petit instant svp..."));
        // A failed main write returns before the copies, so the earlier backups stay as they were.
        if (!writeLogbook(shell.mainWidget(), State().CurrentPath))
            return false;
        // This command always writes the copies, whatever "SecSave" says.
        if (!backupCopies(shell.mainWidget()))
            return false;
    }
    // Reached only when the file and every copy have been written.
    dm().MarkSaved();
    if (QAction *a = shell.action(QStringLiteral("ActionSave")))
        a->setEnabled(false);
    // A new logbook exists from its first save on.
    RememberRecentFile(shell, State().CurrentPath);
    return true;
}

bool AutoSaveDue(const QDateTime &now)
{
    // A settings error is ignored here, and parseSaveTime then gets the default text "0".
    QString text = QStringLiteral("0");
    try {
        Settings s;
        text = s.readString(kDivers, QStringLiteral("SaveTime"), QStringLiteral("0"));
    } catch (const SettingsError &) {
    }
    const TDefaultData &d = DefaultData();
    // The decision belongs to autoSaveDue, from the AUT and SPA options, the last save time, now
    // and the modified flag.
    return autoSaveDue(d.AUT, d.SPA, parseSaveTime(text), now, dm().LogbookModified());
}

void SaveFileAsClick(IShell &shell)
{
    // The copy goes beside the logbook unless the operator goes elsewhere.
    const QString dir = State().CurrentDir.isEmpty() ? dialogDir() : State().CurrentDir;
    const QString path = UI().saveFileName(shell.mainWidget(), QStringLiteral("Sauvegarder ce fichier sous..."),
                                           dir, kFilter, kExt);
    if (path.isEmpty())
        return;
    // A wait cursor only; save as shows no information window.
    WaitCursor wait;
    // A copy: the open logbook stays the old file, still marked as it was.
    writeLogbook(shell.mainWidget(), path);
}

// ------------------------------------------------------------------ closing

void CloseFileClick(IShell &shell)
{
    // A shared logbook is named by its shared caption, a file by its full path.
    if (SharedLogbookOpen()) {
        if (UI().question(shell.mainWidget(), kConfirmation,
                          QStringLiteral("Fermer ce carnet de trafic ?\r\n") + SharedLogbookCaption(), true))
            CloseTheFile(shell);
        return;
    }
    if (UI().question(shell.mainWidget(), kConfirmation,
                      QStringLiteral("Fermer ce fichier de trafic ?\r\n") + State().CurrentPath, true))
        CloseTheFile(shell);
}

bool CloseTheFile(IShell &shell)
{
    if (dm().LogbookModified()) {
        // "Annuler" (also Escape and the title bar) keeps the logbook open with
        // its changes: the close, and whatever asked for it, stops here.
        const QMessageBox::StandardButton answer = UI().message(
            shell.mainWidget(), MsgIcon::Question, kConfirmation,
            QStringLiteral("Le fichier ") + State().CurrentName + QStringLiteral(" a été modifié.")
                + QStringLiteral("\r\nFaut-il sauvegarder les changements ?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        // An unexpected answer such as NoButton also counts as a cancel.
        if (answer != QMessageBox::Yes && answer != QMessageBox::No)
            return false;
        if (answer == QMessageBox::Yes) {
            InfoWindow info(shell.mainWidget(), QStringLiteral("Sauvegarde du fichier"),
                            QStringLiteral("Sauvegarde en cours..."),
                            QStringLiteral("La sauvegarde du fichier est en cours.\r\nUn petit instant svp..."));
            // A failed write keeps the logbook open and modified: nothing is lost.
            if (!writeLogbook(shell.mainWidget(), State().CurrentPath))
                return false;
            // Backup copies are written only when the SSV option is on, unlike
            // EnregistreCeFichier, which always writes them.
            if (DefaultData().SSV && !backupCopies(shell.mainWidget()))
                return false;
        } else {
            // "Non" clears the modified flag before the logbook is closed, so the changes are
            // dropped.
            dm().SetLogbookModified(false);
        }
    }
    // The path is copied before the close so that it can still be remembered afterwards.
    const QString path = State().CurrentPath;
    // The shared logbook lets go of the table first: closing it is no delete.
    DetachSharedLogbook(shell);
    dm().CloseLogbook();

    // A new logbook never saved has no file: nothing to reopen.
    const bool exists = !path.isEmpty() && QFileInfo::exists(path);
    if (exists) {
        RememberRecentFile(shell, path);
        // OldPath is the logbook that OpenPreviousFile offers later.
        try {
            Settings s;
            s.writeString(kDivers, QStringLiteral("OldPath"), path);
        } catch (const SettingsError &e) {
            UI().warning(shell.mainWidget(), SettingsErrorTitle, e.userText());
        }
    }
    shell.FichierOuvert(false);
    return true;
}

void RememberRecentFile(IShell &shell, const QString &path)
{
    QMenu *m = shell.recentFilesMenu();
    if (!m || path.isEmpty())
        return;
    const QList<QAction *> items = recentItems(shell);
    // The path is already the newest: neither the menu nor the settings change.
    if (!items.isEmpty() && itemPath(items.first()) == path)
        return;
    // Any other item with the same path is removed, so each path appears only once.
    for (QAction *a : items)
        if (itemPath(a) == path) {
            m->removeAction(a);
            a->deleteLater();
        }
    addRecentItem(shell, path);
    try {
        Settings s;
        // Stored oldest first, as earlier releases read them.
        const QList<QAction *> now = recentItems(shell);
        // With items A, B, C newest first, the loop writes C as entry 0, B as 1 and A as 2.
        for (int i = 0; i < now.size(); ++i)
            s.writeNumbered(kDivers, QStringLiteral("MRUFile"), i, itemPath(now[now.size() - 1 - i]));
    } catch (const SettingsError &e) {
        UI().warning(shell.mainWidget(), SettingsErrorTitle, e.userText());
    }
}

// ------------------------------------------------------------------ merge and sort

void FusionMenuClick(IShell &shell)
{
    QWidget *w = shell.mainWidget();
    const QString path = UI().openFileName(w, QStringLiteral("Fusionner avec un autre fichier de trafic..."),
                                           dialogDir(), kFilter, kExt);
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        UI().warning(w, kAttention, QStringLiteral("Ce fichier n'existe pas !"));
        return;
    }
    if (!UI().question(w, kConfirmation,
                       QStringLiteral("Les QSO du fichier : \"") + QFileInfo(path).fileName()
                           + QStringLiteral("\"\r\nvont être ajoutés à votre fichier principal. \r\n"
                                            "Souhaitez-vous continuer ?"),
                       false))
        return;
    // Filled inside the block and read after it, for the final message.
    int added = 0, skipped = 0;
    {
        // Loading, questions and merging all stay inside this block, so the source table, the wait
        // cursor and the information window are gone before the final message.
        WaitCursor wait;
        TraficTable source;
        try {
            source.LoadFromFile(path);
            // A source with no current index but an index by number is read in number order.
            if (source.IndexName().isEmpty() && source.Data().indexDefIndex(kByNumero) >= 0)
                source.SetIndexName(kByNumero);
        } catch (const TableError &e) {
            UI().error(w, kAttention, e.message());
            return;
        }
        // A 9.7 logbook merged into a 9.6a one: its further fields would be lost.
        const QStringList dropped = mergeDroppedFields(table(), source);
        if (!dropped.isEmpty()) {
            TaskDialogInfo task;
            task.title = QStringLiteral("Fusionnement de fichiers");
            task.instruction = QStringLiteral("Des informations ne peuvent pas être fusionnées");
            task.content = QStringLiteral("Le fichier \"%1\" contient des champs que votre fichier "
                                          "principal (format 9.6a) n'a pas :\r\n%2\r\n"
                                          "Convertissez d'abord votre fichier au format 9.7 pour "
                                          "les garder.")
                               .arg(QFileInfo(path).fileName(), dropped.join(QStringLiteral(", ")));
            task.icon = MsgIcon::Warning;
            task.links = {{100, QStringLiteral("Convertir puis fusionner"),
                           QStringLiteral("Convertit votre fichier au format 9.7 et garde tous les champs")},
                          {101, QStringLiteral("Fusionner sans ces champs"),
                           QStringLiteral("Les QSO sont ajoutés sans ces informations")},
                          {102, QStringLiteral("Abandonner"), QStringLiteral("Rien n'est fusionné")}};
            task.buttons = QMessageBox::NoButton;
            task.defaultId = 100;
            const int choice = UI().taskDialog(w, task).id;
            // Choice 100 converts first; if the conversion is refused or fails, nothing is merged.
            if (choice == 100 && !dm().RequestExtended())
                return;
            // Any id other than 100 or 101 abandons the merge.
            if (choice != 100 && choice != 101)
                return;
        }
        // QSOs of the file already in the logbook: skipped, kept or nothing merged.
        const int minutes = DuplicateMinutes();
        // Built once from the logbook before the merge, then used both to count the QSOs already
        // there and, when skipping, to filter the merge.
        const DuplicateIndex existing(table().Data(), minutes);
        bool skipExisting = false;
        if (const int count = countExisting(source, existing); count > 0) {
            const DuplicateChoice choice =
                AskDuplicates(UI(), w, QStringLiteral("Fusionnement de fichiers"), count, duplicateRuleText(minutes));
            if (choice == DuplicateChoice::Cancel)
                return;
            // With "keep", every QSO is merged; only "skip" passes the index to mergeLogbook.
            skipExisting = choice == DuplicateChoice::Skip;
        }
        InfoWindow info(w, QStringLiteral("Fusionnement de fichiers"), QStringLiteral("Fusionnement de fichiers"),
                        QStringLiteral("Le fusionnement des fichiers est en cours...\r\n"
                                       "Cette opération peut prendre du temps."));
        info.form->setRange(0, source.RecordCount());
        try {
            added = mergeLogbook(
                table(), source,
                [&info](int n) {
                    info.form->setPosition(n);
                    // The position moves on every record; the window is repainted every 500
                    // records.
                    if (n % 500 == 0)
                        info.form->refresh();
                },
                skipExisting ? &existing : nullptr, &skipped);
        } catch (const TableError &e) {
            UI().error(w, kAttention, e.message());
            return;
        }
        shell.setStatusText(2, countText(table().RecordCount(), u"Contact", u"Contacts"));
        dm().SetLogbookModified(true);
        // A shared logbook keeps the mark clear: the merged QSOs are on the server.
        if (QAction *a = shell.action(QStringLiteral("ActionSave")))
            a->setEnabled(dm().LogbookModified());
    }
    UI().information(w, kInformation,
                     QStringLiteral("Le fusionnement est terminé. ")
                         + countText(added, u"enregistrement a été ajouté", u"enregistrements ont été ajoutés")
                         + (skipped > 0 ? QStringLiteral("\r\n") + adif::duplicatesSkippedMessage(skipped) : QString()));
}

void DoublonsMenuClick(IShell &shell)
{
    QWidget *w = shell.mainWidget();
    if (!table().Active())
        return;
    const int minutes = DuplicateMinutes();
    std::vector<int> rows;
    {
        WaitCursor wait;
        // The rows of the table that duplicateRows finds, with the configured tolerance in
        // minutes.
        rows = duplicateRows(table().Data(), minutes);
    }
    if (rows.empty()) {
        UI().information(w, kInformation,
                         QStringLiteral("Aucun doublon dans ce carnet (") + duplicateRuleText(minutes)
                             + QStringLiteral(")."));
        return;
    }
    // The grid is opened if needed so that the duplicates can be selected in it.
    if (!GridOf(shell))
        shell.openChildWindow(ChildWindow::Grid);
    int shown = 0;
    if (TGridForm *g = GridOf(shell))
        shown = g->selectRecords(rows);
    const qint64 n = qint64(rows.size());
    QString text = countText(n, u"doublon trouvé", u"doublons trouvés") + QStringLiteral(" (")
        + duplicateRuleText(minutes) + QStringLiteral(")");
    // shown is how many rows the grid could select: 5 found and 3 shown gives "5 doublons trouvés
    // (...) : 3 sont sélectionnés dans la liste des QSO, les autres n'y sont pas affichés."
    if (shown == n)
        text += plural(n, u" : il est sélectionné", u" : ils sont sélectionnés")
            + QStringLiteral(" dans la liste des QSO.");
    else
        // A filter or a search hides some of them.
        text += QStringLiteral(" : ") + countText(shown, u"est sélectionné", u"sont sélectionnés")
            + QStringLiteral(" dans la liste des QSO, les autres n'y sont pas affichés.");
    UI().information(w, kInformation, text);
}

void SortFile(IShell &shell, int code)
{
    QWidget *w = shell.mainWidget();
    TraficTable &t = table();
    // Code 0, or no active table, only clears the pending sort.
    if (code == 0 || !t.Active()) {
        PendingSort() = 0;
        return;
    }
    // The server gives the numbers that every position shares: no renumbering.
    if (SharedLogbookOpen()) {
        PendingSort() = 0;
        t.SetIndexName(kByNumero);
        UI().information(w, kInformation,
                         QStringLiteral("Les numéros des QSO d'un carnet partagé sont donnés par le serveur : "
                                        "ce carnet ne peut pas être reclassé.\r\nReclassement abandonné"));
        return;
    }
    // The table is sorted in memory on the code's fields and moved to its first record before the
    // operator is asked.
    t.SortOn(sortCodeFields(code), true);
    t.First();
    if (UI().question(w, kInformation,
                      QStringLiteral("Vous avez reclassé ce fichier selon ") + sortCodeLabel(code)
                          + QStringLiteral(".\r\nSouhaitez-vous sauvegarder ce fichier selon ce classement ?"),
                      true)) {
        bool ok = true;
        {
            WaitCursor wait;
            InfoWindow info(w, kInformation, QStringLiteral("Reclassement du fichier..."),
                            QStringLiteral("Le reclassement du fichier est en cours.\r\nUn petit instant svp..."));
            info.form->setWindowTitle(QStringLiteral("Reclassement du fichier"));
            try {
                // QSOs are renumbered in the new order only when the operator keeps it; a
                // renumbering error skips the write.
                renumberLogbook(t);
            } catch (const TableError &e) {
                UI().error(w, kAttention, e.message());
                ok = false;
            }
            // No backup copies here; the logbook stays marked modified.
            if (ok)
                ok = writeLogbook(w, State().CurrentPath);
        }
        if (ok)
            UI().information(w, kInformation, QStringLiteral("Reclassement effectué avec succès."));
    } else {
        // Declined: back to number order, so that a later save does not
        // write the logbook in the order just refused.
        t.SetIndexName(kByNumero);
        UI().information(w, kInformation, QStringLiteral("Reclassement abandonné"));
    }
    // The pending sort is cleared on each path out of the function.
    PendingSort() = 0;
}

// ------------------------------------------------------------------ registration

TGridForm *GridOf(IShell &shell)
{
    QWidget *w = shell.childWindow(ChildWindow::Grid);
    // The grid may be wrapped in an MDI subwindow; the result is null when no grid is open or the
    // widget is of another type.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w))
        w = sub->widget();
    return qobject_cast<TGridForm *>(w);
}

void RegisterLogbookCommands()
{
    ShellRegistry::registerWindow(ChildWindow::Grid, [](const WindowRequest &r) -> QWidget * {
        // Each grid uses the data module's one table and source, and takes the open logbook's
        // caption as its title.
        auto *g = new TGridForm(*dm().Table(), dm().Source(), r.shell, r.parent);
        g->setWindowTitle(OpenLogbookCaption());
        return g;
    });
    ShellRegistry::registerCommand(QStringLiteral("NewFileClick"), [](IShell &s) { NewFileClick(s); });
    ShellRegistry::registerCommand(QStringLiteral("OpenFileClick"), [](IShell &s) { OpenFileClick(s); });
    ShellRegistry::registerCommand(QStringLiteral("EmptyMRUList"), [](IShell &s) { EmptyMRUList(s); });
    ShellRegistry::registerCommand(QStringLiteral("BuildMRU"), [](IShell &s) { BuildMRU(s); });
    ShellRegistry::registerCommand(QStringLiteral("CloseFileClick"), [](IShell &s) { CloseFileClick(s); });
    ShellRegistry::registerCommand(QStringLiteral("EnregistreCeFichier"), [](IShell &s) { EnregistreCeFichier(s); });
    ShellRegistry::registerCommand(QStringLiteral("SaveFileAsClick"), [](IShell &s) { SaveFileAsClick(s); });
    ShellRegistry::registerCommand(QStringLiteral("OpenPreviousFile"), [](IShell &s) { OpenPreviousFile(s); });
    ShellRegistry::registerCommand(QStringLiteral("OpenLaunchFile"), [](IShell &s) { OpenLaunchFile(s); });
    ShellRegistry::registerCommand(QStringLiteral("CloseTheFile"), [](IShell &s) { CloseTheFile(s); });
    ShellRegistry::registerCommand(QStringLiteral("FusionMenuClick"), [](IShell &s) { FusionMenuClick(s); });
    ShellRegistry::registerCommand(QStringLiteral("DoublonsMenuClick"), [](IShell &s) { DoublonsMenuClick(s); });
    ShellRegistry::registerCommand(QStringLiteral("PendingSort"), [](IShell &s) {
        // Runs only when a sort is pending; SortFile clears it on each path.
        if (PendingSort() != 0)
            SortFile(s, PendingSort());
    });
    ShellRegistry::registerCommand(QStringLiteral("ChercherQSO"), [](IShell &s) {
        if (TGridForm *g = GridOf(s))
            g->showFindPanel();
    });

    // The grid opens with the logbook; the column dialog edits what it shows.
    ShellRegistry::registerShot(QStringLiteral("grid"), [](IShell &s) -> QWidget * {
        // The shot is null when the grid could not be opened.
        s.openChildWindow(ChildWindow::Grid);
        return GridOf(s);
    });
    ShellRegistry::registerShot(QStringLiteral("colform"), [](IShell &s) -> QWidget * {
        s.openChildWindow(ChildWindow::Grid);
        auto *f = new TColForm(sharedColumns(), sharedStyle(), s.mainWidget());
        f->show();
        return f;
    });
}

} // namespace trafi
