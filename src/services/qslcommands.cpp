/*
 * Turns the confirmation-service menu commands into guarded, asynchronous exchanges. Each command
 * checks that a logbook table is open and reads the service settings, with keychain passwords
 * through withSecrets for eQSL and Club Log. It then asks the user, opens an application-modal
 * progress window and starts a job. The job's finished handler closes the window, looks the table
 * up again, applies the outcome and reports it in a message box. Club Log's real-time queue is one
 * lazily made object, fed by the QSO-logged listener and resumed at start-up or after a settings
 * change; RegisterQslUploadCommands wires all of it into the shell registry.
 */
#include "services/qslcommands.h"

#include "adif/adiftable.h"
#include "dxcc/dxcclist.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsologged.h"
#include "logbook/qsorecord.h"
#include "services/clublog.h"
#include "services/eqslservice.h"
#include "services/lotwdownload.h"
#include "services/serviceprogressform.h"
#include "services/servicesettings.h"
#include "services/tqslupload.h"
#include "ui/logbookidentity.h"
#include "ui/interaction.h"
#include "ui/mainmessage.h"
#include "ui/settings.h"
#include "ui/shellregistry.h"
#include "ui/shellstate.h"

#include <QApplication>
#include <QMenu>
#include <QDateTime>
#include <QFile>
#include <QTimer>
#include <QPointer>

#include <utility>

namespace trafi {

namespace {

// Titles of each service's windows and message boxes; the Club Log one also heads the real-time
// queue's warnings.
const QString kLotwTitle = QStringLiteral("Envoi à LoTW");
const QString kEqslInTitle = QStringLiteral("Confirmations eQSL");
const QString kEqslOutTitle = QStringLiteral("Envoi à eQSL");
const QString kClubLogTitle = QStringLiteral("Club Log");
// The start of the last download that left no card aside, per logbook
// (UTC, "yyyyMMddHHmm"): the next one asks eQSL only for what came since.
const QString kEqslSinceKey = QStringLiteral("eQSLDernierTelechargement");
// Appended to the incomplete-account warnings to point the user at the settings page where the
// missing fields go.
const QString kSetupHint = QStringLiteral("Indiquez-les dans la configuration (menu Fichier, Options), page "
                                          "« Services en ligne ».");

// The UTC calendar day stamped on marks and passed to exports, which can differ from the local
// date near midnight.
QDate todayUtc()
{
    return QDateTime::currentDateTimeUtc().date();
}

// Returns the logbook table only when the data module exists and its table is active, otherwise
// null. Callbacks call it again after each asynchronous wait because the logbook may have been
// closed meanwhile.
TraficTable *openTable()
{
    TDM *dm = TDM::instance();
    return dm && dm->Table() && dm->Table()->Active() ? dm->Table() : nullptr;
}

// The progress window blocks the other windows while the exchange runs, so
// that the logbook it will mark stays the one open.
TServiceProgressForm *progressWindow(IShell &shell, const QString &title, const QString &step)
{
    auto *form = new TServiceProgressForm(title, shell.mainWidget());
    // The window deletes itself on close, so holders keep a QPointer that becomes null once it is
    // gone.
    form->setAttribute(Qt::WA_DeleteOnClose);
    // Replaces the window-modal setting made in the form's constructor, so every window of the
    // application is blocked.
    form->setWindowModality(Qt::ApplicationModal);
    form->setStep(step);
    form->show();
    return form;
}

// The window may already be gone, since it deletes itself on close, so the pointer is checked
// before closing.
void closeWindow(QPointer<TServiceProgressForm> form)
{
    if (form)
        form->close();
}

// Settings with the passwords read from the keychain; `run` only when the
// keychain answered and the fields `missing` checks are there.
void withSecrets(QWidget *parent, const QString &title,
                 std::function<QString(const ServiceSettings &)> missing,
                 std::function<void(const ServiceSettings &)> run)
{
    // Lets the warning's parent become null instead of dangling if the widget is destroyed before
    // the keychain answers.
    QPointer<QWidget> guard(parent);
    LoadServiceSecrets(ReadServiceSettings(), parent,
                       [guard, title, missing, run](const ServiceSettings &s, const QString &keychainError) {
                           // missing returns an empty text when nothing is lacking. Any other text
                           // is shown with the setup hint, plus the keychain's own error when
                           // there is one, and run is then not called.
                           const QString lack = missing(s);
                           if (!lack.isEmpty()) {
                               QString text = lack + QLatin1Char(' ') + kSetupHint;
                               if (!keychainError.isEmpty())
                                   text += QStringLiteral("\n\nTrousseau du système : %1").arg(keychainError);
                               UI().warning(guard, title, text);
                               return;
                           }
                           run(s);
                       });
}

// ---- LoTW ---------------------------------------------------------------------

void LotwUploadClick(IShell &shell)
{
    TDM *dm = TDM::instance();
    if (!openTable())
        return;
    QWidget *parent = shell.mainWidget();
    // The sent marks live in the 9.7 fields, so the command stops before anything is sent if the
    // logbook cannot be upgraded.
    if (!dm->RequestExtended()) {
        UI().information(parent, kLotwTitle,
                         QStringLiteral("Sans le format 9.7, le carnet ne peut pas garder la trace des QSO envoyés "
                                        "à LoTW : rien n'a été envoyé."));
        return;
    }
    TraficTable *table = openTable();
    // The batch carries both the ADIF to sign and the QSO numbers, so the marks can be applied by
    // number after the upload even if the logbook was sorted or filtered meanwhile.
    const LotwBatch batch = pendingLotwUpload(table->Data(), QDateTime::currentDateTimeUtc());
    if (batch.numbers.isEmpty()) {
        UI().information(parent, kLotwTitle, QStringLiteral("Tous les QSO du carnet ont déjà été envoyés à LoTW."));
        return;
    }
    const int n = int(batch.numbers.size());
    if (!UI().question(parent, kLotwTitle,
                       QStringLiteral("Signer avec TrustedQSL et envoyer à LoTW %1 QSO qui n'y sont pas encore ?")
                           .arg(n),
                       false))
        return;
    // Only the TrustedQSL path and location are used here, so the keychain is not read.
    const ServiceSettings s = ReadServiceSettings();
    QPointer<TServiceProgressForm> form =
        progressWindow(shell, kLotwTitle, QStringLiteral("Signature et envoi de %1 QSO par TrustedQSL…").arg(n));
    auto *up = new TqslUpload(parent); // outlives the window: says the outcome after "Annuler"
    // Annuler asks the uploader to cancel; the outcome is reported by the finished handler below,
    // not by the window.
    QObject::connect(form, &TServiceProgressForm::cancelRequested, up, &TqslUpload::cancel);
    // Each TrustedQSL output line becomes the step text; the check skips lines that arrive after
    // the window was closed.
    QObject::connect(up, &TqslUpload::output, form, [form](const QString &line) {
        if (form)
            form->setStep(QStringLiteral("TrustedQSL : %1").arg(line));
    });
    // The uploader is scheduled for deletion rather than deleted at once because it is the object
    // emitting this signal.
    QObject::connect(up, &TqslUpload::finished, up, [up, form, batch, parent](const TqslOutcome &o) {
        up->deleteLater();
        closeWindow(form);
        TraficTable *t = openTable();
        // Marks are applied only when the outcome says to mark and a table is still open. The main
        // window is told only when at least one QSO actually changed.
        if (o.markSent && t && applyTqslOutcome(*t, batch, o, todayUtc()) > 0)
            SendToMain(MainCode::Changed);
        // The kind of message box follows markSent alone, whether or not there was a table left to
        // mark.
        if (o.markSent)
            UI().information(parent, kLotwTitle, o.message);
        else
            UI().warning(parent, kLotwTitle, o.message);
    });
    // Started only after every connection is made, so no output line and no finish can be missed.
    up->start(s.tqslPath, s.tqslLocation, batch.adif, n);
}

// ---- eQSL ---------------------------------------------------------------------

QString eqslMissing(const ServiceSettings &s)
{
    // The user name is checked after trimming, while the password is checked exactly as typed.
    return s.eqslUser.trimmed().isEmpty() || s.eqslPassword.isEmpty()
        ? QStringLiteral("L'indicatif (utilisateur) ou le mot de passe eQSL manque.")
        : QString();
}

void EqslDownloadClick(IShell &shell)
{
    TDM *dm = TDM::instance();
    if (!openTable())
        return;
    QWidget *parent = shell.mainWidget();
    // The identity is taken now, so the download date is stored for the logbook the download was
    // asked for, not for whichever logbook is open when it ends.
    const QString logbook = OpenLogbookIdentity();
    withSecrets(parent, kEqslInTitle, eqslMissing, [sh = &shell, dm, parent, logbook](const ServiceSettings &s) {
        // Checked again because the logbook may have closed while the keychain was being read.
        if (!openTable())
            return;
        // A 9.6a logbook keeps the eQSL mark without its date when not converted.
        dm->RequestExtended();
        // An absent or unparsable stored value gives an invalid QDateTime, and the job is then
        // started with a null start time.
        const QDateTime since =
            QDateTime::fromString(LogbookValue(logbook, kEqslSinceKey), QStringLiteral("yyyyMMddHHmm"));
        // Taken before the request is sent, so cards that arrive while it runs fall after this
        // time and are asked for again next time.
        const QDateTime asked = QDateTime::currentDateTimeUtc();
        QPointer<TServiceProgressForm> form =
            progressWindow(*sh, kEqslInTitle, QStringLiteral("Demande des eQSL reçues à eQSL.cc…"));
        auto *job = new EqslInboxDownload(parent);
        // The window follows the job's HTTP fetch, so its byte count shows and Annuler cancels
        // that fetch.
        form->follow(job->fetch());
        QObject::connect(job, &EqslInboxDownload::step, form, &TServiceProgressForm::setStep);
        QObject::connect(job, &EqslInboxDownload::finished, job,
                         [job, form, parent, logbook, asked](const EqslInbox &inbox) {
            job->deleteLater();
            closeWindow(form);
            TraficTable *t = openTable();
            // On an error or a closed logbook, nothing is marked and the stored date is left
            // unchanged, so the same period is asked for again next time.
            if (!inbox.error.isEmpty() || !t) {
                UI().warning(parent, kEqslInTitle, inbox.error);
                return;
            }
            const EqslApplied done = applyEqslInbox(*t, inbox, todayUtc());
            if (done.changed > 0)
                SendToMain(MainCode::Changed);
            QString text = done.text();
            if (!inbox.problems.isEmpty())
                text += QStringLiteral("\n%1 enregistrement(s) illisible(s) ignoré(s) : %2")
                            .arg(inbox.problems.size())
                            .arg(inbox.problems.first());
            // A card left aside comes again next time, when its QSO may be there.
            if (done.unmatched.isEmpty() && inbox.problems.isEmpty() && logbook == OpenLogbookIdentity()) {
                // A failure to save the date is added to the report rather than lost.
                try {
                    SetLogbookValue(logbook, kEqslSinceKey, asked.toString(QStringLiteral("yyyyMMddHHmm")));
                } catch (const SettingsError &e) {
                    text += QStringLiteral("\n\n%1").arg(e.userText());
                }
            }
            UI().information(parent, kEqslInTitle, text);
        });
        // The stored text has no time zone, so it is rebuilt as UTC; for example, a value ending
        // in 1230 becomes 12:30 UTC on its day.
        job->start(s, since.isValid() ? QDateTime(since.date(), since.time(), Qt::UTC) : QDateTime(), todayUtc());
    });
}

void EqslUploadClick(IShell &shell)
{
    TDM *dm = TDM::instance();
    if (!openTable())
        return;
    QWidget *parent = shell.mainWidget();
    // As with LoTW, the eQSL sent marks need the 9.7 fields, so nothing is sent if the upgrade is
    // refused.
    if (!dm->RequestExtended()) {
        UI().information(parent, kEqslOutTitle,
                         QStringLiteral("Sans le format 9.7, le carnet ne peut pas garder la trace des QSO envoyés "
                                        "à eQSL : rien n'a été envoyé."));
        return;
    }
    withSecrets(parent, kEqslOutTitle, eqslMissing, [sh = &shell, parent](const ServiceSettings &s) {
        TraficTable *table = openTable();
        if (!table)
            return;
        // The QTH nickname goes into the batch, so it is taken from the settings read together
        // with the secrets.
        const EqslBatch batch = pendingEqslUpload(table->Data(), s.eqslNickname, QDateTime::currentDateTimeUtc());
        if (batch.numbers.isEmpty()) {
            UI().information(parent, kEqslOutTitle, QStringLiteral("Tous les QSO du carnet ont déjà été envoyés à eQSL."));
            return;
        }
        const int n = int(batch.numbers.size());
        if (!UI().question(parent, kEqslOutTitle,
                           QStringLiteral("Envoyer à eQSL %1 QSO qui n'y sont pas encore ?").arg(n), false))
            return;
        QPointer<TServiceProgressForm> form =
            progressWindow(*sh, kEqslOutTitle, QStringLiteral("Envoi de %1 QSO à eQSL.cc…").arg(n));
        auto *job = new EqslUploadRun(parent);
        form->follow(job->fetch());
        QObject::connect(job, &EqslUploadRun::step, form, &TServiceProgressForm::setStep);
        // Changed is sent for both outcomes, because the job was given the table and may have
        // edited it even if it did not complete.
        QObject::connect(job, &EqslUploadRun::finished, job, [job, form, parent](const QString &text, bool complete) {
            job->deleteLater();
            closeWindow(form);
            SendToMain(MainCode::Changed);
            if (complete)
                UI().information(parent, kEqslOutTitle, text);
            else
                UI().warning(parent, kEqslOutTitle, text);
        });
        job->start(s, table, batch, todayUtc());
    });
}

// ---- Club Log -------------------------------------------------------------------

QString clublogMissing(const ServiceSettings &s)
{
    // clublogReady decides which fields are required; this function only words the refusal.
    return clublogReady(s) ? QString()
                           : QStringLiteral("L'adresse e-mail, l'indicatif, le mot de passe ou la clé d'API Club Log "
                                            "manque.");
}

void ClubLogUploadClick(IShell &shell)
{
    if (!openTable())
        return;
    QWidget *parent = shell.mainWidget();
    withSecrets(parent, kClubLogTitle, clublogMissing, [sh = &shell, parent](const ServiceSettings &s) {
        TraficTable *table = openTable();
        if (!table)
            return;
        // Club Log is sent the whole logbook rather than a pending batch, so n counts every record
        // for the question and the report.
        const int n = table->RecordCount();
        if (n == 0) {
            UI().information(parent, kClubLogTitle, QStringLiteral("Le carnet ne contient aucun QSO."));
            return;
        }
        if (!UI().question(parent, kClubLogTitle,
                           QStringLiteral("Envoyer les %1 QSO du carnet à Club Log (indicatif %2) ? Club Log ajoute "
                                          "à son journal ceux qu'il n'a pas encore.")
                               .arg(n)
                               .arg(s.clublogCall.trimmed().toUpper()),
                           false))
            return;
        // The ADIF is built before the window opens, with the Club Log program name and today's
        // UTC date passed to the export.
        const QByteArray adif = adif::exportTable(*table, dxccList(), adif::Zeros::Plain, QStringLiteral("Club Log"),
                                                  todayUtc());
        QPointer<TServiceProgressForm> form =
            progressWindow(*sh, kClubLogTitle, QStringLiteral("Envoi du carnet (%1 QSO) à Club Log…").arg(n));
        auto *fetch = new THttpFetch(parent);
        // Here the window follows the fetch directly, so Annuler cancels the HTTP request itself.
        form->follow(fetch);
        QObject::connect(fetch, &THttpFetch::finished, fetch, [fetch, form, parent, n](const HttpResult &r) {
            fetch->deleteLater();
            closeWindow(form);
            const ClubLogAnswer a = clublogAnswer(r);
            if (a.verdict == ClubLogVerdict::Done)
                UI().information(parent, kClubLogTitle,
                                 QStringLiteral("Le carnet (%1 QSO) a été envoyé à Club Log, qui le traitera dans "
                                                "quelques minutes.")
                                     .arg(n));
            else
                UI().warning(parent, kClubLogTitle,
                             r.status == HttpResult::Status::Cancelled ? r.error : a.message);
        });
        fetch->start(clublogPutlogsRequest(s, adif));
    });
}

// Where the queue's own troubles are said; the status bar when a shell is known.
QPointer<QObject> &statusShellGuard()
{
    // Function-local statics are made on first use. The guard watches the main widget, so the raw
    // shell pointer is used only while that widget still lives.
    static QPointer<QObject> guard;
    return guard;
}
IShell *&statusShell()
{
    static IShell *shell = nullptr;
    return shell;
}

void sayQueueStatus(const QString &text)
{
    // Without a live shell, the text falls back to a warning box over whichever window is active.
    if (statusShell() && statusShellGuard())
        statusShell()->setStatusText(0, text);
    else
        UI().warning(QApplication::activeWindow(), kClubLogTitle, text);
}

// One queue for the whole run, kept on disk, made at start or at the first QSO.
ClubLogRealtime *realtime()
{
    // The QPointer lets a destroyed queue be made again on the next call; its qApp parent keeps it
    // for the whole run.
    static QPointer<ClubLogRealtime> rt;
    if (!rt) {
        rt = new ClubLogRealtime(qApp);
        QObject::connect(rt, &ClubLogRealtime::notKept, rt, &sayQueueStatus);
        const QString status = rt->setQueueFile(ClubLogQueueFile());
        if (!status.isEmpty())
            QTimer::singleShot(0, rt, [status] { sayQueueStatus(status); });
        QObject::connect(rt, &ClubLogRealtime::loginRefused, rt, [](const QString &message) {
            UI().warning(QApplication::activeWindow(), kClubLogTitle,
                         message + QStringLiteral("\n\nLes envois en temps réel à Club Log sont suspendus jusqu'à ce "
                                                  "que ces réglages changent ; les QSO attendent."));
        });
        QObject::connect(rt, &ClubLogRealtime::givenUp, rt, [](const QString &label, const QString &message) {
            UI().warning(QApplication::activeWindow(), kClubLogTitle,
                         QStringLiteral("Le QSO %1 n'a pas pu être envoyé à Club Log : %2\n\nEnvoyez le carnet "
                                        "entier plus tard pour le rattraper.")
                             .arg(label, message));
        });
    }
    return rt;
}

// Gives the waiting QSOs the account as it is now; said when it is incomplete.
void giveQueueTheAccount()
{
    ClubLogRealtime *rt = realtime();
    // With nothing waiting, the keychain is not read at all.
    if (rt->waiting() == 0)
        return;
    LoadServiceSecrets(ReadServiceSettings(), rt, [rt](const ServiceSettings &full, const QString &) {
        // With an incomplete account the QSOs stay queued and only their count is shown in the
        // status bar.
        if (clublogReady(full))
            rt->setSettings(full);
        else
            sayQueueStatus(QStringLiteral("%1 QSO attendent l'envoi à Club Log : complétez le compte Club Log dans "
                                          "la configuration, page « Services en ligne ».")
                               .arg(rt->waiting()));
    });
}

// Sends what the last run left waiting, once the account is read.
void ResumeClubLogQueue(IShell &shell)
{
    // The shell is recorded first, so any status the queue reports from then on reaches its status
    // bar.
    statusShell() = &shell;
    statusShellGuard() = shell.mainWidget();
    // Only when a queue file exists, so a run that never used the real-time queue neither creates
    // it nor reads the keychain.
    if (QFile::exists(ClubLogQueueFile()))
        giveQueueTheAccount();
}

void clublogQsoLogged(const TableData &d, int row)
{
    // Read again for each QSO, so turning real-time upload on or off takes effect with the next
    // QSO logged.
    const ServiceSettings s = ReadServiceSettings();
    if (!s.clublogRealtime)
        return;
    // The record and its label are built now from the logged row, because the keychain answers
    // later, when the row may have changed.
    const QByteArray record = clublogRecord(d, row);
    const QString label = QStringLiteral("%1 %2 %3")
                              .arg(d.asString(row, QsoField::Indicatif), d.asString(row, QsoField::Bande),
                                   d.asString(row, QsoField::Mode));
    ClubLogRealtime *rt = realtime();
    LoadServiceSecrets(s, rt, [rt, record, label](const ServiceSettings &full, const QString &keychainError) {
        if (!clublogReady(full)) {
            // Said once a run, not at every QSO.
            static bool told = false;
            // std::exchange returns the old value and sets it to true, so only the first
            // incomplete-account QSO of the run shows a warning.
            if (!std::exchange(told, true)) {
                QString text = QStringLiteral("L'envoi en temps réel à Club Log est coché, mais le compte est "
                                              "incomplet (adresse e-mail, indicatif, mot de passe ou clé d'API) : les "
                                              "QSO attendent, ils partiront quand le compte sera complet. ")
                    + kSetupHint;
                if (!keychainError.isEmpty())
                    text += QStringLiteral("\n\nTrousseau du système : %1").arg(keychainError);
                UI().warning(QApplication::activeWindow(), kClubLogTitle, text);
            }
            // Kept, not dropped: the account may be completed later in the run or at the next start.
            rt->hold(record, label);
            return;
        }
        // The settings are handed over before add, so the new record is sent with the account as
        // it is now.
        rt->setSettings(full);
        rt->add(record, label);
    });
}

} // namespace

void RegisterQslUploadCommands()
{
    ShellRegistry::registerCommand(QStringLiteral("LotwUploadClick"), &LotwUploadClick);
    ShellRegistry::registerCommand(QStringLiteral("EqslDownloadClick"), &EqslDownloadClick);
    ShellRegistry::registerCommand(QStringLiteral("EqslUploadClick"), &EqslUploadClick);
    ShellRegistry::registerCommand(QStringLiteral("ClubLogUploadClick"), &ClubLogUploadClick);
    AddQsoLoggedListener(&clublogQsoLogged);
    ShellRegistry::registerCommand(QStringLiteral("ResumeClubLogQueue"), &ResumeClubLogQueue);
    // After the settings change, a waiting queue is given the new account; without a queue file
    // nothing is created.
    AddServiceSettingsListener([] {
        if (QFile::exists(ClubLogQueueFile()))
            giveQueueTheAccount();
    });
    // The submenu of the confirmation services, open.
    ShellRegistry::registerShot(QStringLiteral("confirmations-menu"), [](IShell &s) -> QWidget * {
        // Returns null when the main window has no menu with that object name.
        auto *menu = s.mainWidget()->findChild<QMenu *>(QStringLiteral("ConfirmationsMenu"));
        if (!menu)
            return nullptr;
        menu->setEnabled(true);
        // Opened at a fixed offset from the main window's top-left corner, given in global screen
        // coordinates.
        menu->popup(s.mainWidget()->mapToGlobal(QPoint(40, 40)));
        return menu;
    });
    // An upload to LoTW under way: tqsl's own lines in the window.
    ShellRegistry::registerShot(QStringLiteral("lotw-upload-progress"), [](IShell &s) -> QWidget * {
        // Built directly instead of through progressWindow, so this window is neither
        // application-modal nor deleted on close.
        auto *f = new TServiceProgressForm(kLotwTitle, s.mainWidget());
        f->setStep(QStringLiteral("TrustedQSL : Signing using Callsign F5XYZ, DXCC Entity FRANCE"));
        f->show();
        return f;
    });
}

} // namespace trafi
