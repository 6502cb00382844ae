/*
 * Converts map pixels and coordinates into the texts and marker positions the propagation window
 * shows, and turns a clicked result cell into dialog text. Map x runs 0 to 360 from west to east,
 * with 180 on the prime meridian; y runs 0 to 180 from north to south, with 90 on the equator.
 * explainCell reads a cell's text from its end: the status letter, then the hop digits, then the
 * day/night letter, and whatever is left is the value.
 */
#include "propag/propview.h"

#include "geo/locator.h"

#include <cmath>

namespace trafi {

// Only x above 180 counts as east, so x = 180 reads "Longitude 0° Ouest"; likewise y = 90 reads
// "Latitude 0° Sud". For example, x = 190 and y = 70 give "Longitude 10° Est - Latitude 20° Nord".
QString mapPointerText(int x, int y)
{
    QString t = x > 180 ? QStringLiteral("Longitude %1° Est").arg(x - 180)
                        : QStringLiteral("Longitude %1° Ouest").arg(180 - x);
    t += y < 90 ? QStringLiteral(" - Latitude %1° Nord").arg(90 - y)
                : QStringLiteral(" - Latitude %1° Sud").arg(y - 90);
    return t;
}

QPoint stationMarkerPos(long double latDeg, long double lonEastDeg)
{
    // This is the inverse of the pointer mapping, rounded with lround (halves away from zero):
    // latitude 48.86 and longitude 2.35 east give pixel (182, 41).
    return {int(std::lround(180 + lonEastDeg)), int(std::lround(90 - latDeg))};
}

QString coordinateText(long double degrees, bool longitude)
{
    // Only an exact zero has no side; otherwise the sign picks the side and the magnitude is
    // formatted.
    if (degrees == 0)
        return QStringLiteral("0°");
    const QString side = longitude ? (degrees > 0 ? QStringLiteral(" Est") : QStringLiteral(" Ouest"))
                                   : (degrees > 0 ? QStringLiteral(" Nord") : QStringLiteral(" Sud"));
    return FormatDegMin(std::fabs(degrees)) + side;
}

CellExplanation explainCell(int display, int col, int row, const QString &text)
{
    CellExplanation e;
    // This check comes before the emptiness check, so even an empty row-13 cell in best mode opens
    // no dialog.
    if (display == DisplayBest && row == 13)
        return e;
    if (text.isEmpty()) {
        e.kind = CellExplanation::Empty;
        e.text = QStringLiteral("Cher OM,\nCette cellule est vide ce qui signifie qu'il n'y a \n"
                                "pas de propagation donc pas d'information");
        return e;
    }
    // Column 0 and row 15 open no dialog even when they hold text.
    if (col == 0 || row == 15)
        return e;
    // value, day/night letter, hop count, status: read from the end.
    if (text.size() < 3)
        return e;
    // Example "12j3m": status is 'm'; the scan steps back over '3' and stops at 'j' (i = 3); hops
    // = "3", dn = 'j', value = "12".
    const QChar status = text.back();
    qsizetype i = text.size() - 1;
    while (i > 0 && text[i - 1].isDigit())
        --i;
    const QString hops = text.mid(i, text.size() - 1 - i);
    // With no hop digits ("12jm"), or with digits reaching the start of the text, there is nothing
    // to explain.
    if (i < 1 || hops.isEmpty())
        return e;
    const QChar dn = text[i - 1];
    const QString value = text.left(i - 1);

    QString dnLine;
    // An unknown letter leaves dnLine empty, which still leaves its blank line in the dialog; the
    // same holds for an unknown status.
    if (dn == u'j')
        dnLine = QStringLiteral("- Trajet effectué entièrement de jour");
    else if (dn == u'n')
        dnLine = QStringLiteral("- Trajet effectué entièrement de nuit");
    else if (dn == u'x')
        dnLine = QStringLiteral("- Trajet effectué de jour et de nuit");
    const QString hopLine = QStringLiteral("- Nombre de rebonds : ") + hops
                            + QStringLiteral(" (Distance maximum couverte par un rebond: 4000km)");
    QString statusLine;
    if (status == u's')
        statusLine = QStringLiteral("- Le niveau de signal est en dessous de la sensibilité du récepteur\n"
                                    "- Peut être masqué par le bruit");
    else if (status == u'm')
        statusLine = QStringLiteral("- La propagation via les couches E ou F est possible\n"
                                    "- Les niveaux de réception relatifs se situent en dessous de 3dB\n"
                                    "- Une sévére distorsion multichemin (QSB ou fading) peut se produire");
    QString valueLine;
    // Any display value other than these four leaves the value line empty.
    switch (display) {
    case DisplayLevel:
        valueLine = QStringLiteral("- Niveau du signal en dB au dessus de la sensibilité du récepteur : ")
                    + value + QStringLiteral("dB");
        break;
    case DisplayAngle:
        valueLine = QStringLiteral("- Angle de départ degrés : ") + value + QStringLiteral("°");
        break;
    case DisplayDelay:
        valueLine = QStringLiteral("- Durée de trajet en millisecondes : ") + value + QStringLiteral("ms");
        break;
    case DisplayBest:
        valueLine = QStringLiteral("- Meilleures fréquences.\n"
                                   "- Niveau du signal en dB au dessus de la sensibilité du récepteur : ")
                    + value + QStringLiteral("dB");
        break;
    default:
        break;
    }
    e.kind = CellExplanation::Info;
    e.text = valueLine + u'\n' + dnLine + u'\n' + hopLine + u'\n' + statusLine;
    return e;
}

}  // namespace trafi
