/*
 * Menu commands for LoTW confirmations: downloading the report, importing a saved report file, and
 * showing the confirmations that matched no QSO. The download and the import both end in
 * finishImport. It loads the confirmations left unmatched by earlier runs, matches the report
 * against the open logbook and saves the new unmatched set, and only after that moves the
 * logbook's last-QSL date. The unmatched list, its status text and the logbook it belongs to live
 * in shared state, which LotwUnmatchedClick reuses while the same logbook is still open.
 * RegisterLotwCommands makes the three commands known to the shell by name.
 */
#include "services/lotwcommands.h"

#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "services/httpfetch.h"
#include "services/lotwdownload.h"
#include "services/lotwkeep.h"
#include "services/lotwunmatchedform.h"
#include "services/serviceprogressform.h"
#include "services/servicesettings.h"
#include "ui/logbookidentity.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/shellregistry.h"
#include "ui/shellstate.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace trafi {

namespace {

const QString kTitle = QStringLiteral("LoTW");

// Matching a big report takes a few seconds on a big logbook.
struct WaitCursor {
    // The destructor restores the cursor, so it comes back even when ImportLotwReport throws.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// True only with a data module whose table is active. Otherwise the user is warned and false is
// returned, so callers can simply return.
bool logbookOpen(IShell &shell)
{
    TDM *dm = TDM::instance();
    if (dm && dm->Table() && dm->Table()->Active())
        return true;
    UI().warning(shell.mainWidget(), kTitle, QStringLiteral("Ouvrez d'abord le fichier de trafic à compléter."));
    return false;
}

// After the report was read: marks, keeps the last date, says what happened
// and opens the list of what did not match.
void finishImport(IShell &shell, const QString &logbook, QByteArrayView bytes)
{
    TDM *dm = TDM::instance();
    // The last-QSL date already stored for this logbook; it is passed to the import and compared
    // with the new date below.
    const QString kept = LogbookValue(logbook, kLotwLastQslKey);
    // Those still unmatched from earlier downloads: LoTW will not send them again.
    const LotwKeptLoad pending = LoadLotwKept(logbook);
    // A non-empty status from loading the kept list is shown in the status bar and stored for the
    // unmatched window.
    if (!pending.status.isEmpty())
        shell.setStatusText(0, pending.status);
    LotwUnmatchedStatus() = pending.status;
    LotwImportOutcome o;
    // An exception from the import is shown as an error and stops here, before anything is saved
    // or the date is moved.
    try {
        WaitCursor wait;
        o = ImportLotwReport(*dm, bytes, kept, pending.confirmations);
    } catch (const std::exception &e) {
        UI().error(shell.mainWidget(), kTitle,
                   QStringLiteral("Les confirmations LoTW n'ont pas pu être reportées : %1").arg(QString::fromLocal8Bit(e.what())));
        return;
    }
    // An error reported by the import itself also stops here, with nothing saved.
    if (!o.error.isEmpty()) {
        UI().warning(shell.mainWidget(), kTitle, o.error + QStringLiteral("\nRien n'a été changé dans le fichier."));
        return;
    }
    // Kept on disk before the date moves past them; when they cannot be, the
    // date stays and the next download brings them again.
    QList<LotwConfirmation> unmatched;
    for (const LotwUnmatchedRow &r : o.unmatched)
        unmatched << r.confirmation;
    QString keepError;
    const bool keptOnDisk = SaveLotwKept(logbook, unmatched, &keepError);
    if (!keptOnDisk)
        UI().warning(shell.mainWidget(), kTitle,
                     QStringLiteral("La liste des confirmations non rapprochées n'a pas pu être gardée (%1) : le "
                                    "prochain téléchargement les redemandera à LoTW.")
                         .arg(keepError));
    // The date moves only if the kept list was saved, the import applied something, and the date
    // actually changed. A settings failure here only gives a warning.
    if (keptOnDisk && o.applied && o.lastQsl != kept) {
        try {
            SetLogbookValue(logbook, kLotwLastQslKey, o.lastQsl);
        } catch (const SettingsError &e) {
            UI().warning(shell.mainWidget(), SettingsErrorTitle, e.userText());
        }
    }
    // The list is stored together with the logbook it belongs to, so LotwUnmatchedClick can reuse
    // it without reloading.
    LotwUnmatchedList() = o.unmatched;
    LotwUnmatchedLogbook() = logbook;
    UI().information(shell.mainWidget(), kTitle, LotwImportText(o));
    // A non-empty list opens or raises the window; otherwise an already open window is just
    // refreshed, so it no longer shows the old entries.
    if (!o.unmatched.isEmpty())
        LotwUnmatchedClick(shell);
    else if (auto *open = LotwUnmatchedForm())
        open->refresh();
}

}  // namespace

// The rest runs in the callback given to LoadServiceSecrets, which receives the settings with
// their secrets and any keychain message. The logbook identity is taken at the click, and the
// parent is held through a QPointer.
void LotwDownloadClick(IShell &shell)
{
    if (!logbookOpen(shell))
        return;
    ServiceSettings settings = ReadServiceSettings();
    const QString logbook = OpenLogbookIdentity();
    QPointer<QWidget> parent = shell.mainWidget();
    LoadServiceSecrets(settings, parent, [&shell, parent, logbook](const ServiceSettings &s, const QString &keychain) {
        // Nothing is fetched unless both the user and the password are set; a keychain message, if
        // any, is added to the warning.
        if (s.lotwUser.isEmpty() || s.lotwPassword.isEmpty()) {
            QString text = QStringLiteral("Indiquez d'abord l'utilisateur LoTW et son mot de passe : menu Fichier, "
                                          "Options, page « Services en ligne ».");
            if (!keychain.isEmpty())
                text += QStringLiteral("\nTrousseau du système indisponible : %1").arg(keychain);
            UI().warning(parent, kTitle, text);
            return;
        }
        // An empty stored date downloads every confirmation; otherwise only those since that date,
        // as the step text says.
        const QString since = LogbookValue(logbook, kLotwLastQslKey);
        auto *fetch = new THttpFetch(parent);
        auto *form = new TServiceProgressForm(QStringLiteral("Téléchargement LoTW"), parent);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->setStep(since.isEmpty()
                          ? QStringLiteral("Téléchargement de toutes les confirmations LoTW…")
                          : QStringLiteral("Téléchargement des confirmations LoTW reçues depuis le %1…").arg(since));
        form->follow(fetch);
        // The fetch object is released and the progress form closed on every outcome. A cancel
        // ends with no message, since the user asked for it.
        QObject::connect(fetch, &THttpFetch::finished, fetch,
                         [&shell, fetch, form = QPointer<TServiceProgressForm>(form), logbook](const HttpResult &r) {
                             fetch->deleteLater();
                             if (form)
                                 form->close();
                             if (r.status == HttpResult::Status::Cancelled)
                                 return;
                             if (!r.ok()) {
                                 UI().warning(shell.mainWidget(), kTitle,
                                              r.error + QStringLiteral("\nRien n'a été changé dans le fichier."));
                                 return;
                             }
                             // The logbook may have been closed or changed meanwhile.
                             TDM *dm = TDM::instance();
                             // logbook was captured at the click, so switching to another logbook
                             // during the download is caught as well as closing it.
                             if (OpenLogbookIdentity() != logbook || !dm || !dm->Table()->Active()) {
                                 UI().warning(shell.mainWidget(), kTitle,
                                              QStringLiteral("Le fichier de trafic a été fermé pendant le "
                                                             "téléchargement : aucune confirmation LoTW n'a été "
                                                             "reportée."));
                                 return;
                             }
                             // r.data() may map the temporary file; the view stays valid while r
                             // lives, which covers this whole call.
                             finishImport(shell, logbook, r.data());
                         });
        form->show();
        // The exchange starts only after the handler is connected and the form shown; its answer
        // cannot come before start returns.
        fetch->start(LotwReportRequest(s, since, s.lotwOwnCall));
    });
}

// The same import as the download, fed by a report file the user picks. A cancelled dialog gives
// an empty path, and nothing happens.
void LotwImportClick(IShell &shell)
{
    if (!logbookOpen(shell))
        return;
    const QString path = UI().openFileName(shell.mainWidget(), QStringLiteral("Importer un rapport LoTW"),
                                           State().CurrentDir,
                                           QStringLiteral("Rapport LoTW (*.adi)|*.adi|Tous les fichiers (*.*)|*.*"),
                                           QStringLiteral("adi"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        UI().warning(shell.mainWidget(), kTitle,
                     QStringLiteral("Le fichier « %1 » ne peut pas être lu : %2").arg(path, file.errorString()));
        return;
    }
    // A big report is read in place, not copied.
    QByteArray copy;
    QByteArrayView bytes;
    // An empty file leaves bytes empty. If mapping fails, the whole file is read into copy, which
    // lives until finishImport returns, as does the open file behind a mapping.
    if (file.size() > 0) {
        if (const uchar *map = file.map(0, file.size()))
            bytes = QByteArrayView(map, file.size());
        else
            bytes = copy = file.readAll();
    }
    finishImport(shell, OpenLogbookIdentity(), bytes);
}

// The shared list is rebuilt only when a logbook is open: from memory if it belongs to that
// logbook, otherwise from the list kept on disk. LotwPendingRows then looks for the closest QSOs
// again.
QWidget *LotwUnmatchedClick(IShell &shell)
{
    // The list of the open logbook, its closest QSOs sought again (they may
    // have been edited, or the program restarted since the download).
    TDM *dm = TDM::instance();
    const QString logbook = OpenLogbookIdentity();
    if (dm && dm->Table() && dm->Table()->Active() && !logbook.isEmpty()) {
        QList<LotwConfirmation> pending;
        if (LotwUnmatchedLogbook() == logbook) {
            for (const LotwUnmatchedRow &r : LotwUnmatchedList())
                pending << r.confirmation;
        } else {
            LotwKeptLoad kept = LoadLotwKept(logbook);
            LotwUnmatchedStatus() = kept.status;
            if (!kept.status.isEmpty())
                shell.setStatusText(0, kept.status);
            pending = kept.confirmations;
        }
        LotwUnmatchedList() = LotwPendingRows(*dm, pending);
        LotwUnmatchedLogbook() = logbook;
    }
    // An existing window is refreshed and made the active subwindow instead of a second one being
    // opened.
    if (TLotwUnmatchedForm *f = LotwUnmatchedForm()) {
        f->refresh();
        if (auto *sub = qobject_cast<QMdiSubWindow *>(f->parentWidget()))
            shell.mdiArea()->setActiveSubWindow(sub);
        return f;
    }
    auto *f = new TLotwUnmatchedForm(&shell);
    if (QMdiArea *area = shell.mdiArea()) {
        QMdiSubWindow *sub = area->addSubWindow(f);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // Wide enough for the closest QSO's column, never past the area.
        sub->resize(qMin(920, qMax(400, area->width() - 20)), qMin(380, qMax(240, area->height() - 20)));
    }
    f->show();
    return f;
}

// Each command name matches its function, so the shell can run it by that name.
void RegisterLotwCommands()
{
    ShellRegistry::registerCommand(QStringLiteral("LotwDownloadClick"), [](IShell &s) { LotwDownloadClick(s); });
    ShellRegistry::registerCommand(QStringLiteral("LotwImportClick"), [](IShell &s) { LotwImportClick(s); });
    ShellRegistry::registerCommand(QStringLiteral("LotwUnmatchedClick"), [](IShell &s) { LotwUnmatchedClick(s); });
}

}  // namespace trafi
