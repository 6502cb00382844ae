// The IARU Region 1 HF band plan, one French text per band, shown by the
// third page of the full entry dialog. Written for this program from the
// public band plan; frequencies in kHz inside the tables.
#include "entry/qsoentry.h"

namespace trafi {

namespace {

// The dash rule that bandPlanText puts both above and below the table of segments. It separates
// that table from the title line and from the notes.
const char16_t kRule[] = u"------------------------------------------------------------";

// One page of the band plan, made of four UTF-16 texts held as static literals. Each text becomes
// a QString only when it is asked for.
struct Plan {
    // Short name of the page, as bandPlanCaption returns it, for example "40 mètres".
    const char16_t *caption;
    // Heading line: the band edges in MHz, a tab, then the band's name in parentheses.
    const char16_t *title;
    // Segments, one per line: a range in kHz, a tab, then its use. A line that starts with two
    // tabs continues the description above it, so it lines up under the use column. The single
    // frequency 29600 is followed by two tabs for the same alignment.
    const char16_t *lines;
    // Free remarks printed after the second rule, with lines separated by \n.
    const char16_t *notes;
};

// Indexed by tag minus one: tag 1 is 160 m, and the bands run down in wavelength to 10 m. The
// tenth initializer is a page of general rules rather than a band, with its own title
// "Informations diverses". The array is sized kBandPlanCount, which is the same bound the tag
// checks below use.
const Plan kPlans[kBandPlanCount] = {
    {u"160 mètres", u"De 1.810 à 2.000 MHz\t(160 mètres)",
     u"1810 - 1838\tCW\n"
     u"1838 - 1840\tModes à bande étroite\n"
     u"1840 - 1843\tTous modes, modes numériques\n"
     u"1843 - 2000\tTous modes (BLU en bande inférieure)",
     u"Centre d'activité QRP en CW : 1836 kHz.\n"
     u"Les pays où la bande est partagée avec d'autres services\n"
     u"doivent respecter les limites de leur réglementation."},
    {u"80 mètres", u"De 3.500 à 3.800 MHz\t(80 mètres)",
     u"3500 - 3510\tCW, priorité aux liaisons intercontinentales\n"
     u"3510 - 3560\tCW, segment préféré des concours (QRS vers 3555)\n"
     u"3560 - 3570\tCW (centre d'activité QRP à 3560)\n"
     u"3570 - 3580\tModes numériques à bande étroite\n"
     u"3580 - 3590\tModes numériques à bande étroite\n"
     u"3590 - 3600\tStations de données automatiques, bande étroite\n"
     u"3600 - 3620\tTous modes, modes numériques\n"
     u"3600 - 3650\tTous modes, BLU préférée des concours\n"
     u"3650 - 3700\tTous modes (centre QRP en BLU à 3690)\n"
     u"3700 - 3775\tTous modes, BLU préférée des concours (SSTV vers 3735)\n"
     u"3775 - 3800\tTous modes, priorité aux liaisons intercontinentales",
     u"La BLU se trafique en bande latérale inférieure (LSB).\n"
     u"Fréquence d'urgence de la Région 1 : 3760 kHz, à laisser libre."},
    {u"40 mètres", u"De 7.000 à 7.100 MHz\t(40 mètres)",
     u"7000 - 7040\tCW (centre d'activité QRP à 7030)\n"
     u"7040 - 7047\tModes numériques à bande étroite\n"
     u"7047 - 7050\tStations de données automatiques, bande étroite\n"
     u"7050 - 7053\tTous modes, modes numériques automatiques\n"
     u"7053 - 7060\tTous modes, modes numériques\n"
     u"7060 - 7100\tTous modes, BLU préférée des concours\n"
     u"\t\t(phonie numérique vers 7070, QRP en BLU à 7090)",
     u"La BLU se trafique en bande latérale inférieure (LSB).\n"
     u"En Région 1 la bande s'étend aujourd'hui jusqu'à 7.200 MHz :\n"
     u"de 7100 à 7200 kHz tous modes (7110 : fréquence d'urgence,\n"
     u"7165 : SSTV)."},
    {u"30 mètres", u"De 10.000 à 10.150 MHz\t(30 mètres)",
     u"10100 - 10130\tCW uniquement (centre d'activité QRP à 10116)\n"
     u"10130 - 10150\tModes numériques à bande étroite",
     u"La bande est partagée à titre secondaire : pas de BLU,\n"
     u"pas de concours, puissance modérée."},
    {u"20 mètres", u"De 14.000 à 14.350 MHz\t(20 mètres)",
     u"14000 - 14060\tCW, segment préféré des concours (QRS vers 14055)\n"
     u"14060 - 14070\tCW (centre d'activité QRP à 14060)\n"
     u"14070 - 14089\tModes numériques à bande étroite\n"
     u"14089 - 14099\tStations de données automatiques, bande étroite\n"
     u"14099 - 14101\tBalises IBP exclusivement\n"
     u"14101 - 14112\tTous modes, modes numériques automatiques\n"
     u"14112 - 14125\tTous modes\n"
     u"14125 - 14300\tTous modes, BLU préférée des concours\n"
     u"\t\t(expéditions DX 14190 - 14200, SSTV vers 14230,\n"
     u"\t\tQRP en BLU à 14285)\n"
     u"14300 - 14350\tTous modes (14300 : centre d'activité d'urgence)",
     u"La BLU se trafique en bande latérale supérieure (USB).\n"
     u"Laissez libres les fréquences des balises (14100 kHz)."},
    {u"17 mètres", u"De 18.068 à 18.168 MHz\t(17 mètres)",
     u"18068 - 18095\tCW (centre d'activité QRP à 18086)\n"
     u"18095 - 18105\tModes numériques à bande étroite\n"
     u"18105 - 18109\tStations de données automatiques, bande étroite\n"
     u"18109 - 18111\tBalises IBP exclusivement\n"
     u"18111 - 18120\tTous modes, modes numériques automatiques\n"
     u"18120 - 18168\tTous modes (QRP en BLU à 18130,\n"
     u"\t\tcentre d'activité d'urgence à 18160)",
     u"Bande WARC : pas de concours.\n"
     u"La BLU se trafique en bande latérale supérieure (USB)."},
    {u"15 mètres", u"De 21.000 à 21.450 MHz\t(15 mètres)",
     u"21000 - 21070\tCW (QRS vers 21055, QRP à 21060)\n"
     u"21070 - 21090\tModes numériques à bande étroite\n"
     u"21090 - 21110\tStations de données automatiques, bande étroite\n"
     u"21110 - 21120\tTous modes sauf BLU, modes numériques\n"
     u"21120 - 21149\tModes à bande étroite\n"
     u"21149 - 21151\tBalises IBP exclusivement\n"
     u"21151 - 21450\tTous modes (QRP en BLU à 21285,\n"
     u"\t\tSSTV vers 21340, urgence à 21360)",
     u"La BLU se trafique en bande latérale supérieure (USB)."},
    {u"12 mètres", u"De 24.890 à 24.990 MHz\t(12 mètres)",
     u"24890 - 24915\tCW (centre d'activité QRP à 24906)\n"
     u"24915 - 24925\tModes numériques à bande étroite\n"
     u"24925 - 24929\tStations de données automatiques, bande étroite\n"
     u"24929 - 24931\tBalises IBP exclusivement\n"
     u"24931 - 24940\tTous modes, modes numériques automatiques\n"
     u"24940 - 24990\tTous modes (QRP en BLU à 24950)",
     u"Bande WARC : pas de concours.\n"
     u"La BLU se trafique en bande latérale supérieure (USB)."},
    {u"10 mètres", u"De 28.000 à 29.700 MHz\t(10 mètres)",
     u"28000 - 28070\tCW (QRS vers 28055, QRP à 28060)\n"
     u"28070 - 28120\tModes numériques à bande étroite\n"
     u"28120 - 28150\tStations de données automatiques, bande étroite\n"
     u"28150 - 28190\tModes à bande étroite\n"
     u"28190 - 28225\tBalises (IBP de 28199 à 28201)\n"
     u"28225 - 28300\tTous modes, balises\n"
     u"28300 - 28320\tTous modes, modes numériques automatiques\n"
     u"28320 - 29000\tTous modes (QRP en BLU à 28360, SSTV vers 28680)\n"
     u"29000 - 29100\tTous modes\n"
     u"29100 - 29200\tFM simplex, canaux de 10 kHz\n"
     u"29200 - 29300\tTous modes, modes numériques automatiques\n"
     u"29300 - 29510\tSatellites (descente)\n"
     u"29510 - 29520\tGarde des satellites\n"
     u"29520 - 29590\tEntrées des relais FM\n"
     u"29600\t\tFM, fréquence d'appel\n"
     u"29610 - 29650\tFM simplex\n"
     u"29620 - 29700\tSorties des relais FM",
     u"La BLU se trafique en bande latérale supérieure (USB).\n"
     u"La FM n'est admise qu'au-dessus de 29.000 MHz."},
    {u"Règles", u"Informations diverses",
     u"CW\t\tpermise dans toute bande\n"
     u"BLU\t\tinférieure sous 10 MHz, supérieure au-dessus\n"
     u"Bande étroite\tlargeur de 500 Hz au plus\n"
     u"Tous modes\tlargeur de 2,7 kHz au plus (sauf 10 m)",
     u"Les bandes de 30, 17 et 12 mètres (WARC) sont exemptes de\n"
     u"concours. Écoutez toujours avant d'émettre, laissez libres les\n"
     u"fréquences des balises et des centres d'activité d'urgence, et\n"
     u"respectez en toutes circonstances la réglementation de votre pays,\n"
     u"qui prime sur ce plan de bande."},
};

} // namespace

// Returns the caption for a page tag counted from 1, so tag 3 gives "40 mètres". Any tag outside
// 1..kBandPlanCount, including 0 and negatives, yields an empty QString instead of indexing the
// table.
QString bandPlanCaption(int tag)
{
    if (tag < 1 || tag > kBandPlanCount)
        return {};
    // tag - 1 turns the 1-based tag into the array index.
    return QString::fromUtf16(kPlans[tag - 1].caption);
}

// Builds the whole page text from five parts: title, rule, segment lines, rule, notes, joined by
// single \n characters. For tag 4 the result starts with "De 10.000 à 10.150 MHz\t(30 mètres)",
// then a newline and the dashes, and it ends with the two note lines about the secondary
// allocation.
QString bandPlanText(int tag)
{
    // Same range check as bandPlanCaption, so both functions refuse exactly the same tags.
    if (tag < 1 || tag > kBandPlanCount)
        return {};
    const Plan &p = kPlans[tag - 1];
    // Converted once here because the rule appears twice in the concatenation.
    const QString rule = QString::fromUtf16(kRule);
    // None of the texts ends with a newline, so these separators are the only breaks between the
    // parts. The notes come last with nothing appended after them.
    return QString::fromUtf16(p.title) + u'\n' + rule + u'\n' + QString::fromUtf16(p.lines) + u'\n' + rule + u'\n'
        + QString::fromUtf16(p.notes);
}

// Takes no tag and returns the same disclaimer for every page: the plan is indicative, and the
// national regulation alone is binding.
QString bandPlanRemark()
{
    return QStringLiteral("Plan de bande HF de l'IARU Région 1, donné à titre indicatif. "
                          "Seule la réglementation de votre pays fait foi.");
}

} // namespace trafi
