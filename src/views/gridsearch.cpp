/*
 * Holds the rules of the grid's search panel and the texts it shows, apart from any widget.
 * gridSearchFrom walks row numbers and asks its callback for each row's text, and
 * gridSearchMatches compares that text with the search. When a search finds nothing more, the
 * gridSearchEnd functions build the message for the direction searched: plain text, dialog
 * content, or a whole task dialog. gridHintAt maps a mouse height in the grid to the hint the grid
 * shows.
 */
#include "views/gridsearch.h"
#include "ui/taskdialog.h"

namespace trafi {

bool gridSearchMatches(const GridSearch &s, const QString &compared)
{
    // Both sides are upper-cased, so "f4abc" typed with ignoreCase finds "F4ABC"; otherwise the
    // match is exact and may fall anywhere inside the compared text.
    if (s.ignoreCase)
        return compared.toUpper().contains(s.text.toUpper());
    return compared.contains(s.text);
}

int gridSearchFrom(const GridSearch &s, int count, int current, bool currentIsLastHit,
                   const std::function<QString(int)> &comparedText)
{
    const int step = s.down ? 1 : -1;
    if (count <= 0)
        return -1;
    // Clamps the start into range: with count 10, current -1 starts downward at row 0 and current
    // 15 starts upward at row 9.
    int row = qBound(0, current, count - 1);
    // Stepping past the last hit keeps a repeated search from finding the same row again. With
    // count 5, current 4, a hit on it and a downward search, row becomes 5, the loop never runs
    // and -1 is returned.
    if (currentIsLastHit)
        row += step;
    for (; row >= 0 && row < count; row += step)
        if (gridSearchMatches(s, comparedText(row)))
            return row;
    return -1;
}

QString gridHintAt(int y)
{
    // Heights below 20 pixels count as the title band.
    if (y < 20)
        return QStringLiteral("Click dans la barre de titres pour reclasser le tableau");
    if (y > 20 && y < 300)
        return QStringLiteral("Click droit pour accéder au menu");
    return QStringLiteral("F9 pour reconfigurer le tableau");
}

QString gridSearchEndContent(const GridSearch &s)
{
    // The opening words follow the direction: the end of the file for a downward search, its start
    // for an upward one.
    return (s.down ? QStringLiteral("La fin du fichier a été atteinte")
                   : QStringLiteral("Le début du fichier a été atteint"))
        + QStringLiteral(" et aucune autre occurence de \"") + s.text
        + QStringLiteral("\" n' a été trouvée.");
}

QString gridSearchEndPlain(const GridSearch &s)
{
    // Same message as gridSearchEndContent, with an ellipsis and a CRLF line break.
    return (s.down ? QStringLiteral("La fin du fichier a été atteinte...")
                   : QStringLiteral("Le début du fichier a été atteint..."))
        + QStringLiteral("\r\nAucune autre occurence de \"") + s.text
        + QStringLiteral("\" n' a été trouvée.");
}

TaskDialogInfo gridSearchEndTask(const GridSearch &s)
{
    // Window title, main instruction and the direction-dependent content, then a detail that
    // suggests searching the Informations column without case.
    TaskDialogInfo info = taskInfo(QStringLiteral("Recherche dans le fichier"),
                                   QStringLiteral("Recherche infructueuse"), gridSearchEndContent(s));
    addDetails(info,
               QStringLiteral("S'il ne s'agit pas d'un indicatif il vaut peut-être mieux chercher "
                              "dans la colonne Informations et ne pas tenir compte de la casse "
                              "(majuscules/minuscules). "));
    return info;
}

} // namespace trafi
