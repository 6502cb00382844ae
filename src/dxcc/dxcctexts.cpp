/*
 * Supplies the French texts the two programs show about Dxcc.dta. The captions shared by both
 * programs are set first, then the content, the explanation and the message-box text are chosen by
 * program. boxText carries explicit CR LF breaks for a plain message box, while content and
 * expandedText are left unbroken. The save question and its title are fixed texts returned as they
 * are.
 */
#include "dxcc/dxcctexts.h"

namespace trafi {

DxccMissingFileTexts dxccMissingFileTexts(DxccProgram program)
{
    DxccMissingFileTexts t;
    t.title = QStringLiteral("Fichier introuvable");
    t.instruction = QStringLiteral("Le fichier DXCC.DTA est introuvable");
    t.expandCaption = QStringLiteral("En savoir plus");
    t.collapseCaption = QStringLiteral("Cacher l'info");
    t.boxCaption = QStringLiteral("Fichier introuvable !");
    // Only Trafilog takes this branch, and Trafimig or any other value falls to the else branch.
    // The Trafilog explanation adds uninstall and reinstall advice and the reminder to back up
    // files, which the Trafimig one lacks.
    if (program == DxccProgram::Trafilog) {
        t.content = QStringLiteral(
            "Le fichier DXCC.DTA est introuvable ou est corrompu. Ce fichier doit se trouver dans le "
            "répertoire racine du programme. Il est indispensable au fonctionnement. TRAFILOG va s'arrêter.");
        t.expandedText = QStringLiteral(
            "Le fichier DXCC.DTA contient la liste du DXCC. Il est indispensable au fonctionnement de "
            "TRAFILOG (pour la saisie et les diplômes notamment). S'il a été déplacé, replacez le dans le "
            "répertoire racine. Sinon, désinstallez et réinstallez TRAFILOG. N'oubliez pas au préalable de "
            "sauvegarder vos fichiers.");
        // The "\r\n" breaks lay the plain box out line by line, unlike content, which has no
        // breaks of its own.
        t.boxText = QStringLiteral(
            "Le fichier DXCC.DTA est introuvable ou est corrompu. Ce fichier doit se trouver dans le \r\n"
            "répertoire racine du programme. Il est indispensable au fonctionnement. TRAFILOG va \r\n"
            "s'arrêter.");
    } else {
        t.content = QStringLiteral(
            "Le fichier DXCC.DTA est introuvable ou est corrompu. Ce fichier doit se trouver dans le "
            "répertoire racine du programme. Il est indispensable à son bon fonctionnement. TRAFIMIG va "
            "s'arrêter.");
        // This explanation ends at putting the file back in the program's root directory.
        t.expandedText
            = QStringLiteral("Le fichier DXCC.DTA contient la liste du DXCC. Il est indispensable au fonctionnement de "
                             "TRAFIMIG. S'il a été déplacé, replacez le dans le répertoire racine.");
        t.boxText = QStringLiteral(
            "Le fichier DXCC.DTA est introuvable ou est corrompu. Ce fichier doit se trouver dans le \r\n"
            "répertoire racine du programme. Il est indispensable à son bon fonctionnement. TRAFIMIG va \r\n"
            "s'arrêter.");
    }
    return t;
}

QString dxccSaveQuestion() { return QStringLiteral("Modifier le fichier Dxcc.dta ?"); }
QString dxccSaveQuestionTitle() { return QStringLiteral("Question"); }

} // namespace trafi
