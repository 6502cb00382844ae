/*
 * Builds the question that offers to convert an open 9.6a logbook to 9.7, writes a 9.6a copy
 * before the conversion goes ahead, and registers the asker, a window-gallery shot and the menu
 * command. askUpgrade shows the question made by upgradeTask and, on yes, writes the table as it
 * stands with writeTfb to the backup path unless a file is already there. The asker installed on
 * TDM calls askUpgrade with onImport true, guarded by a file-scope flag so that only one question
 * is on screen at a time. The menu command asks with onImport false and then converts through the
 * data module itself.
 */
#include "adif/logbookupgrade.h"

#include "logbook/datamodule.h"
#include "logbook/filelife.h"
#include "logbook/logbooktable.h"
#include "logbook/tfbfile.h"
#include "support/savefile.h"
#include "ui/mainmessage.h"
#include "ui/defaults.h"
#include "ui/shellstate.h"
#include "ui/shellregistry.h"
#include "ui/taskdialog.h"

#include <QApplication>
#include <QFileInfo>

namespace trafi::adif {

TaskDialogInfo upgradeTask(const QString &backupPath, bool onImport)
{
    TaskDialogInfo info;
    info.title = QStringLiteral("Conversion du fichier");
    info.instruction = QStringLiteral("Convertir ce fichier au format 9.7 ?");
    QString content;
    // The import paragraph comes first, so the content opens with the reason for asking before the
    // list of what 9.7 adds.
    if (onImport)
        content = QStringLiteral("Le fichier ADIF contient des informations que le format 9.6a "
                                 "ne peut pas garder (fréquence, sous-mode, confirmations LoTW, "
                                 "locator complet, autres champs...).\r\n");
    content += QStringLiteral(
        "Le format 9.7 ajoute à chaque QSO la fréquence, le sous-mode, l'heure de fin, "
        "l'indicatif de la station, l'opérateur, votre locator, la puissance, les "
        "confirmations LoTW et eQSL avec leurs dates, les dates et la route des QSL, et un "
        "champ qui garde tous les autres champs ADIF.\r\n"
        "Les QSO déjà présents ne changent pas. Une copie du fichier au format 9.6a est "
        "gardée dans le dossier des sauvegardes :\r\n%1")
                   .arg(QFileInfo(backupPath).absoluteFilePath());
    info.content = content;
    info.expandedText = QStringLiteral(
        "Les versions antérieures de TRAFILOG lisent toujours les 24 premiers champs d'un "
        "fichier au format 9.7. La copie au format 9.6a n'est jamais remplacée par les "
        "sauvegardes suivantes.");
    info.expandCaption = QStringLiteral("Plus d'info");
    info.collapseCaption = QStringLiteral("Fermer");
    info.icon = MsgIcon::Question;
    info.links = {
        {kUpgradeYes, QStringLiteral("Convertir le fichier"),
         QStringLiteral("Ajoute les nouveaux champs et garde une copie au format 9.6a")},
        {kUpgradeNo, QStringLiteral("Ne pas convertir"),
         onImport ? QStringLiteral("Le fichier reste au format 9.6a ; l'importation ne garde "
                                   "que ce que ce format peut contenir")
                  : QStringLiteral("Le fichier reste au format 9.6a")},
    };
    // No standard buttons: the two command links are the only answers, and the convert link is the
    // default.
    info.buttons = QMessageBox::NoButton;
    info.defaultId = kUpgradeYes;
    return info;
}

bool askUpgrade(Interaction &ui, QWidget *parent, const TraficTable &table,
                const QString &backupPath, bool onImport)
{
    // Any id other than kUpgradeYes means no, and nothing is written.
    if (ui.taskDialog(parent, upgradeTask(backupPath, onImport)).id != kUpgradeYes)
        return false;
    // An earlier copy is the oldest 9.6a state: it stays.
    if (QFileInfo::exists(backupPath))
        return true;
    QString why;
    // The copy is the current table in its save order; if it cannot be written, the operator sees
    // the path and the reason, and false stops the conversion.
    if (!saveWholeFile(backupPath, writeTfb(table.Data(), table.SaveOrder()), &why)) {
        ui.message(parent, MsgIcon::Warning, QStringLiteral("Attention !"),
                   QStringLiteral("La copie du fichier au format 9.6a n'a pas pu être écrite :"
                                  "\r\n%1\r\n%2\r\nLe fichier n'a pas été converti.")
                       .arg(backupPath, why),
                   QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    return true;
}

namespace {

QString backupPathOfOpenLogbook()
{
    // A logbook never saved has no name, so its copy is named with a fixed text instead.
    QString name = State().CurrentName;
    if (name.isEmpty())
        name = QStringLiteral("Sans nom.tfb");
    return upgradeBackupPath(DefaultData().DIR, name);
}

// Set while the asker's question is on screen; a second request in that time gets false at once
// instead of a second dialog.
bool asking = false;

} // namespace

void RegisterUpgradeCommands()
{
    TDM::setUpgradeAsker([] {
        TDM *dm = TDM::instance();
        // With no data module or table there is nothing to convert, and the asker answers no.
        if (!dm || !dm->Table() || asking)
            return false;
        asking = true;
        const bool yes = askUpgrade(UI(), QApplication::activeWindow(), *dm->Table(),
                                    backupPathOfOpenLogbook(), true);
        asking = false;
        return yes;
    });
    // The question as the program shows it, unfolded (window gallery).
    ShellRegistry::registerShot(QStringLiteral("task-upgrade"), [](IShell &s) -> QWidget * {
        auto *d = new TTaskDialog(upgradeTask(backupPathOfOpenLogbook(), true), s.mainWidget());
        d->setExpanded(true);
        d->show();
        return d;
    });
    ShellRegistry::registerCommand(QStringLiteral("UpgradeLogbookClick"), [](IShell &shell) {
        TDM *dm = TDM::instance();
        // The command does nothing unless a table is open and active.
        if (!dm || !dm->Table() || !dm->Table()->Active())
            return;
        if (dm->IsExtended()) {
            UI().message(shell.mainWidget(), MsgIcon::Information, QStringLiteral("Information"),
                         QStringLiteral("Ce fichier est déjà au format 9.7."), QMessageBox::Ok,
                         QMessageBox::Ok);
            return;
        }
        if (!askUpgrade(UI(), shell.mainWidget(), *dm->Table(), backupPathOfOpenLogbook(), false))
            return;
        // The 9.6a copy already exists when this runs; the logbook changes format in memory and
        // reaches the file in 9.7 only at the next save, as the message says.
        dm->UpgradeLogbook();
        // The main window's record count is sent again after the upgrade.
        SendToMain(MainCode::RecordCount, dm->Table()->RecordCount());
        UI().message(shell.mainWidget(), MsgIcon::Information, QStringLiteral("Information"),
                     QStringLiteral("Le fichier est converti au format 9.7. Il sera écrit dans ce "
                                    "format au prochain enregistrement."),
                     QMessageBox::Ok, QMessageBox::Ok);
    });
}

} // namespace trafi::adif
