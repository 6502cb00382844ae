/*
 * Runs the ADIF export and import commands on the open logbook. Every question and message goes
 * through ctx.ui. Export asks for the zero variant and a target file, builds the whole file in
 * memory with exportTable, converts it to ADX for an .adx path, writes it, and on success leaves a
 * progress window open. Import confirms with the operator, reads the whole file, turns ADX into
 * ADI text, may offer the extended layout, then hands parsing to importIntoTable with a
 * CommandDecisions object that answers its questions and creates the progress window on first use.
 * RegisterAdifCommands builds a fresh context per invocation and does nothing when no logbook
 * table is active.
 */
#include "adif/adifcommands.h"
#include "adif/exportchoice.h"

#include "adif/adiftable.h"
#include "adif/adx.h"
#include "adif/logbookupgrade.h"
#include "logbook/duplicates.h"
#include "logbook/qsorecord.h"
#include "ui/interaction.h"
#include "ui/msgform.h"
#include "ui/mainmessage.h"
#include "ui/shellstate.h"
#include "ui/shellregistry.h"
#include "dxcc/dxcclist.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "support/filebytes.h"
#include "ui/taskdialog.h"
#include "ui/duplicateminutes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>

#include <new>

namespace trafi::adif {

namespace {

// Hourglass for the duration of a scope.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    void resume()
    {
        if (!m_on) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_on = true;
        }
    }
    void restore()
    {
        if (m_on) {
            QApplication::restoreOverrideCursor();
            m_on = false;
        }
    }

private:
    // Starts true because the constructor has already pushed an override cursor. restore and
    // resume toggle it so each push is matched by exactly one pop, even when restore runs and the
    // destructor runs too.
    bool m_on = true;
};

// Prefers the context's callback so a caller can intercept the message; otherwise the global
// SendToMain is used.
void send(AdifCommandContext &ctx, int code, qint64 value)
{
    if (ctx.sendToMain)
        ctx.sendToMain(code, value);
    else
        SendToMain(code, value);
}

const QString kAdifFilter = QStringLiteral("Fichiers au format ADIF|*.adi");
// The XML form is offered beside it.
const QString kAdifOrAdxFilter =
    QStringLiteral("Fichiers au format ADIF|*.adi|Fichiers au format ADIF XML (ADX)|*.adx");
const QString kAdifExt = QStringLiteral("*.adi");

TMsgForm *exportWith(AdifCommandContext &ctx, Zeros zeros)
{
    // completeBaseName drops only the last suffix: "trafic.ancien.db" proposes
    // "trafic.ancien.adi". An empty current name proposes only the folder.
    QString proposed = QFileInfo(ctx.currentName).completeBaseName();
    if (!proposed.isEmpty())
        proposed += QStringLiteral(".adi");
    // The export starts beside the logbook it comes from.
    const QString folder = ctx.currentPath.isEmpty() ? ctx.programDir : QFileInfo(ctx.currentPath).absolutePath();
    const QString start = proposed.isEmpty() ? folder : QDir(folder).filePath(proposed);
    // askOverwrite is false because the overwrite question is asked just below through
    // ctx.ui.message, like the other questions.
    const QString path = ctx.ui.saveFileName(ctx.parent,
                                             QStringLiteral("Exporter ce fichier au format ADIF"),
                                             start, kAdifOrAdxFilter, kAdifExt,
                                             /*askOverwrite=*/false);
    if (path.isEmpty()) {
        ctx.ui.beep(Interaction::Beep::Warning);
        return nullptr;
    }
    // The default button is No, so anything but an explicit Yes leaves the existing file alone and
    // returns no window.
    if (QFileInfo::exists(path)
        && ctx.ui.message(ctx.parent, MsgIcon::Warning, QStringLiteral("Attention !"),
                          QStringLiteral("Ce fichier existe déjà...\r\nVoulez-vous l'écraser ?"),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return nullptr;

    WaitCursor wait;
    // Returned to the caller on success; on a write failure it is closed here before the message.
    auto *info = new TMsgForm(ctx.parent);
    info->setWindowTitle(QStringLiteral("Exportation ADIF"));
    info->setInstruction(QStringLiteral("Exportation ADIF en cours..."));
    info->setContent(QStringLiteral("L'exportation au format ADIF est en cours.\r\n"
                                    "Un petit moment svp..."));
    const int count = ctx.table.RecordCount();
    info->setRange(0, count);
    info->setPosition(0);
    info->showNow();

    // The whole file is built in memory before writing. The callback moves the bar for each record
    // but repaints only when done is a multiple of 4096 (0, 4096, 8192...), which keeps repaints
    // rare on large logbooks.
    QByteArray bytes = exportTable(ctx.table, ctx.dxcc, zeros, ctx.currentPath, ctx.today,
                                   [info](int done) {
                                       info->setPosition(done);
                                       if (done % 4096 == 0)
                                           info->refresh();
                                   });
    // The format follows the chosen path, not the selected filter; the finished ADI bytes are
    // converted as a whole.
    if (isAdxPath(path))
        bytes = adiToAdx(bytes);
    QString error;
    if (!writeWholeFile(path, bytes, &error)) {
        // The hourglass is dropped before the modal message so the operator sees a normal pointer
        // while reading it.
        wait.restore();
        info->close();
        ctx.ui.message(ctx.parent, MsgIcon::Warning, QStringLiteral("Attention !"), error,
                       QMessageBox::Ok, QMessageBox::Ok);
        return nullptr;
    }
    // Sets the bar to the full count whatever the last callback reported.
    info->setPosition(count);
    info->setInstruction(QStringLiteral("Exportation ADIF terminée"));
    info->setContent(QStringLiteral("L'exportation ADIF s'est déroulée correctement"));
    return info;
}

// The import's questions through the interaction layer; the information
// window opens when reading starts (after the header message).
class CommandDecisions : public ImportDecisions {
public:
    explicit CommandDecisions(AdifCommandContext &ctx) : m_ctx(ctx) {}

    void header(const QString &text) override
    {
        m_ctx.ui.message(m_ctx.parent, MsgIcon::Information, QStringLiteral("Information"), text,
                         QMessageBox::Ok, QMessageBox::Ok);
    }
    // Yes returns UseDefaultForRest, so the rest of this file's timeless QSOs get the default
    // without asking; any other answer, including the default No, applies it to this QSO only.
    Missing missingTime(const QString &message) override
    {
        return ask(message + QStringLiteral(
                       "\r\n\r\nUtiliser l'heure par défaut (11:45) pour tous les autres "
                       "contacts sans heure de ce fichier, sans poser à nouveau la question ?"));
    }
    void progress(qsizetype position, qsizetype size) override
    {
        // Created on the first progress call, so the window appears only once reading starts,
        // after any header message.
        if (!m_info) {
            m_info = new TMsgForm(m_ctx.parent);
            m_info->setWindowTitle(QStringLiteral("Importation ADIF"));
            m_info->setInstruction(QStringLiteral("Importation ADIF en cours..."));
            m_info->setContent(QStringLiteral("L'importation du fichier ADIF est en cours.\r\n"
                                              "Un petit moment svp..."));
            // The bar counts kilobytes so that any file size fits.
            m_info->setRange(0, int(size / 1024) + 1);
            m_info->showNow();
        }
        m_info->setPosition(int(position / 1024));
        m_info->refresh();
    }
    // Any answer other than Skip or Keep, such as a closed dialog, cancels the import.
    Duplicates duplicates(int count) override
    {
        switch (AskDuplicates(m_ctx.ui, m_ctx.parent, QStringLiteral("Importation ADIF"), count,
                              duplicateRuleText(m_ctx.duplicateMinutes))) {
        case DuplicateChoice::Skip: return Duplicates::Skip;
        case DuplicateChoice::Keep: return Duplicates::Keep;
        default: return Duplicates::Cancel;
        }
    }
    // Null when the import never reported progress.
    TMsgForm *info() const { return m_info; }

private:
    Missing ask(const QString &text)
    {
        const auto b = m_ctx.ui.message(m_ctx.parent, MsgIcon::Warning, QStringLiteral("Attention"),
                                        text, QMessageBox::Yes | QMessageBox::No,
                                        QMessageBox::No);
        return b == QMessageBox::Yes ? Missing::UseDefaultForRest : Missing::UseDefault;
    }

    // A reference to the caller's context, so a CommandDecisions must not outlive it.
    AdifCommandContext &m_ctx;
    TMsgForm *m_info = nullptr;
};

} // namespace

TMsgForm *ExportZerosBarres(AdifCommandContext &ctx)
{
    return exportWith(ctx, Zeros::Slashed);
}

TMsgForm *ExportZerosNormaux(AdifCommandContext &ctx)
{
    return exportWith(ctx, Zeros::Plain);
}

// Plain is passed as the preselected answer of the zero question.
TMsgForm *ExportMenuClick(AdifCommandContext &ctx)
{
    ctx.ui.beep(Interaction::Beep::Information);
    // Plain zeros unless asked: most programs misread the slashed zero.
    switch (askExportZeros(ctx.ui, ctx.parent, ZeroChoice::Plain)) {
    case ZeroChoice::Slashed:
        return ExportZerosBarres(ctx);
    case ZeroChoice::Plain:
        return ExportZerosNormaux(ctx);
    // Any other answer, such as a cancelled question, exports nothing.
    default:
        return nullptr;
    }
}

TMsgForm *ImportMenuClick(AdifCommandContext &ctx)
{
    ctx.ui.beep(Interaction::Beep::Information);
    TaskDialogInfo task = taskInfo(
        QStringLiteral("Importation ADIF"), QStringLiteral("Importation d'un fichier ADIF"),
        QStringLiteral("Cette opération va importer les QSO d'un fichier au format ADIF (Amateur Data "
                       "Interchange Format) dans le fichier actuellement ouvert. Si vous ne voulez pas faire "
                       "cela, recommencez après avoir créé un nouveau fichier pour y importer ces données.\r\n"
                       "Souhaitez-vous continuer ?"),
        MsgIcon::Information, QMessageBox::Yes | QMessageBox::No);
    task.defaultId = QMessageBox::Yes;
    if (ctx.ui.taskDialog(ctx.parent, task).id != QMessageBox::Yes)
        return nullptr;

    // Starts in the program folder, unlike the export, which starts beside the logbook.
    const QString path = ctx.ui.openFileName(ctx.parent,
                                             QStringLiteral("Importer un fichier au format ADIF"),
                                             ctx.programDir, kAdifOrAdxFilter, kAdifExt);
    if (path.isEmpty())
        return nullptr;

    WaitCursor wait;
    FileBytes data;
    QString error;
    bool read = false;
    // A bad_alloc while reading a large file becomes an ordinary error message instead of leaving
    // the command.
    try {
        read = openWholeFile(path, &data, &error);
    } catch (const std::bad_alloc &) {
        error = outOfMemoryMessage(0);
    }
    if (!read) {
        wait.restore();
        ctx.ui.message(ctx.parent, MsgIcon::Warning, QStringLiteral("Attention !"), error,
                       QMessageBox::Ok, QMessageBox::Ok);
        return nullptr;
    }
    // ADX is read as the ADI text it stands for.
    QByteArray fromAdx;
    QByteArrayView bytes = data.bytes();
    // ADX is recognised by extension or by content, so XML under an .adi name is still converted.
    // fromAdx is declared outside this block because bytes views it for the rest of the import.
    if (isAdxPath(path) || looksLikeAdx(bytes)) {
        QString why;
        if (!adxToAdi(bytes, &fromAdx, &why)) {
            wait.restore();
            ctx.ui.message(ctx.parent, MsgIcon::Warning, QStringLiteral("Attention !"), why,
                           QMessageBox::Ok, QMessageBox::Ok);
            return nullptr;
        }
        bytes = fromAdx;
    }
    // A 9.6a logbook is converted first, when the operator agrees, if the
    // file brings what 9.6a would drop.
    if (ctx.requestExtended && !hasExtendedFields(ctx.table.Data())
        && adifNeedsExtended(bytes)) {
        // The hourglass is dropped while requestExtended asks its question, then raised again. The
        // import goes on with whatever layout the table has afterwards.
        wait.restore();
        ctx.requestExtended();
        wait.resume();
    }
    CommandDecisions decisions(ctx);
    // importIntoTable calls back into decisions for the header text, missing times, progress and
    // duplicates.
    const ImportOutcome o = importIntoTable(bytes, ctx.table, ctx.dxcc, decisions, ctx.duplicateMinutes);
    wait.restore();
    TMsgForm *info = decisions.info();
    // A cancelled import closes the window and sends no record count.
    if (o.cancelled) {
        if (info)
            info->close();
        return nullptr;
    }
    // The count is sent when any QSO went in, even if the import then failed, so the main window
    // matches the table; a clean import of zero QSOs also sends it.
    if (o.imported > 0 || o.ok())
        send(ctx, MainCode::RecordCount, ctx.table.RecordCount());
    if (!o.ok()) {
        if (info)
            info->close();
        ctx.ui.message(ctx.parent, MsgIcon::Warning, QStringLiteral("Attention"), o.message,
                       QMessageBox::Ok, QMessageBox::Ok);
        return nullptr;
    }
    // info is null when progress never ran; then a clean import returns nullptr with no closing
    // text.
    if (info) {
        // The last position was floor(position / 1024), which can sit below the maximum; jump to
        // the end.
        info->setPosition(info->progressBar()->maximum());
        info->setInstruction(QStringLiteral("Importation ADIF terminée"));
        QString content = QStringLiteral("L'importation ADIF s'est déroulée correctement");
        if (o.lostValues > 0)
            content += QStringLiteral("\r\n") + lostValuesMessage(o.lostValues);
        if (o.skipped > 0)
            content += QStringLiteral("\r\n") + skippedMessage(o.skipped);
        if (o.duplicates > 0)
            content += QStringLiteral("\r\n") + duplicatesSkippedMessage(o.duplicates);
        info->setContent(content);
    }
    return info;
}

void RegisterAdifCommands()
{
    using Command = TMsgForm *(*)(AdifCommandContext &);
    // Checks for an open, active table each time a command runs, not at registration, and copies
    // the current paths and duplicate window into a new context.
    auto run = [](IShell &shell, Command command) {
        TDM *dm = TDM::instance();
        if (!dm || !dm->Table() || !dm->Table()->Active())
            return;
        const ShellState &state = State();
        AdifCommandContext ctx{UI(), *dm->Table(), dxccList()};
        ctx.parent = shell.mainWidget();
        ctx.currentPath = state.CurrentPath;
        ctx.currentName = state.CurrentName;
        ctx.programDir = state.ProgramDir;
        ctx.requestExtended = [dm] { return dm->RequestExtended(); };
        ctx.duplicateMinutes = DuplicateMinutes();
        // The returned window is not kept here.
        command(ctx);
    };
    // The upgrade commands are registered alongside the two ADIF commands.
    RegisterUpgradeCommands();
    ShellRegistry::registerCommand(QStringLiteral("ExportMenuClick"),
                                   [run](IShell &shell) { run(shell, &ExportMenuClick); });
    ShellRegistry::registerCommand(QStringLiteral("ImportMenuClick"),
                                   [run](IShell &shell) { run(shell, &ImportMenuClick); });
}

} // namespace trafi::adif
