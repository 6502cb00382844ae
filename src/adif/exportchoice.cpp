/*
 * Asks, through the program's task dialog, whether an ADIF export keeps the slashed zeros of the
 * logbook, and turns the command link the operator picks into a ZeroChoice. The dialog gets its
 * texts from taskInfo and addDetails and three command links with ids 100 to 102; the preselected
 * choice only decides which link is the default.
 */
#include "adif/exportchoice.h"

#include "ui/taskdialog.h"

namespace trafi::adif {

ZeroChoice askExportZeros(Interaction &ui, QWidget *parent, ZeroChoice preselected)
{
    TaskDialogInfo info = taskInfo(
        QStringLiteral("Exportation ADIF"), QStringLiteral("Exportation avec ou sans zéro barré"),
        QStringLiteral("Certain programmes ou sites radioamateurs n'acceptent pas les zéros barrés dans les "
                       "fichiers ADIF. Choisissez ci-dessous l'option qui vous convient pour l'exportation de "
                       "votre carnet de trafic.\r\n"
                       "KLog, PyQSO, xlog et les services QSL en ligne demandent des zéros normaux : KLog "
                       "supprime le zéro barré (GØTID devient GTID) et se trompe de contrée, PyQSO et xlog "
                       "affichent un caractère de remplacement."),
        MsgIcon::Question, QMessageBox::NoButton);
    addDetails(info,
               QStringLiteral("Le zéro barré (Ø) ne fait pas partie du jeu de caractères prévu par la norme ADIF. "
                              "Les services QSL en ligne et la plupart des autres programmes attendent des zéros "
                              "normaux dans les indicatifs.\r\n"
                              "TRAFILOG - Norvane Software - https://www.norvane-software.fr"),
               QStringLiteral("Plus d'info"), QStringLiteral("Fermer"));
    info.links = {
        {100, QStringLiteral("Avec zéros barrés"),
         QStringLiteral("Exporte le fichier en conservant les zéro barrés s'il y en a")},
        {101, QStringLiteral("Sans zéro barré"),
         QStringLiteral("Exporte le fichier en remplaçant les zéros barrés par des zéros normaux")},
        {102, QStringLiteral("Abandonner"), QStringLiteral("Abandonne l'exportation ADIF")},
    };
    // Any preselected value other than Slashed, Cancel included, makes the plain-zero link the
    // default.
    info.defaultId = preselected == ZeroChoice::Slashed ? 100 : 101;
    switch (ui.taskDialog(parent, info).id) {
    case 100:
        return ZeroChoice::Slashed;
    case 101:
        return ZeroChoice::Plain;
    // Link 102, and any id other than 100 or 101, abandons the export.
    default:
        return ZeroChoice::Cancel;
    }
}

} // namespace trafi::adif
