/*
 * Holds one fixed table of the grid's columns and derives from it every default and mapping that
 * the grid and its configuration dialog use. Each table row gives the record field shown, the
 * field name, title, listed width, alignment, colour, boldness, widest sample value and visibility
 * at first start. First-start column settings are built once, widening each listed width to fit
 * the title and sample in the default fonts when a graphical application exists; reset values come
 * from the same table without fitting. sharedColumns and sharedStyle each hold one program-wide
 * copy, seeded with the first-start values on first use. Lookups translate between grid column,
 * record field position, field name and left-to-right position, and give -1 or an empty string
 * when out of range.
 */
#include "views/colrec.h"

#include "logbook/qsorecord.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

namespace trafi {

namespace {

// One row of kCols. The array index is the grid column and field is the record position it shows;
// the two are equal up to index 17, then index 18 (eQSL) shows field 22, index 19 (Locator) field
// 20 and index 20 (ADIF code) field 23. width is in pixels, and align uses the TColRec codes.
struct ColDef {
    int field;
    const char *name;
    const char *title;
    int width;
    int align;
    TColor color;
    bool bold;
    const char *longest; // the widest value the field holds, for the width
    bool shown = true;   // visible at first start
};

// clang-format off
const ColDef kCols[GridColumnCount] = {
    {0,  "NmrQso",    "N°",              35,  1, tcolor::Black, true, "99999"},
    {1,  "Indicatif", "INDICATIF",       75,  0, tcolor::Red,   true, "VK9/DLØABC/P"},
    {2,  "Date",      "DATE",            60,  0, tcolor::Green, true, "28/12/2024"},
    {3,  "Heure",     "HEURE",           40,  1, tcolor::Green, true, "23:59"},
    {4,  "Bande",     "BANDE",           40,  1, tcolor::Blue,  true, "1.25cm"},
    {5,  "Mode",      "MODE",            40,  1, tcolor::Blue,  true, "MAR/MOBILE"},
    {6,  "Rst_lui",   "LUI",             25,  1, tcolor::Black, true, "599"},
    {7,  "Rst_moi",   "MOI",             25,  1, tcolor::Black, true, "599"},
    {8,  "Pays_dxcc", "CONTREE DU DXCC", 130, 0, tcolor::Black, false, "Tristan da Cunha & Gough Isl."},
    {9,  "Zone_CQ",   "CQ",              20,  1, tcolor::Green, true, "40"},
    {10, "Zone_ITU",  "ITU",             23,  1, tcolor::Green, true, "90"},
    {11, "Zone_WAC",  "WAC",             30,  1, tcolor::Green, true, "OC"},
    {12, "Iota",      "IOTA",            30,  1, tcolor::Black, false, "OC-004"},
    {13, "Difm",      "DIFM",            30,  1, tcolor::Black, false, "WM-ØØ"},
    {14, "Was_Ddfm",  "WAS/DDFM",        62,  1, tcolor::Black, false, "WY"},
    {15, "Manager",   "INFORMATIONS",    175, 0, tcolor::Black, false, ""},
    {16, "Qsl_Rec",   "QSL R",           38,  1, tcolor::Black, false, "Oui"},
    {17, "Qsl_Env",   "QSL E",           38,  1, tcolor::Black, false, "Oui"},
    {22, "eQSL",      "eQSL",            38,  1, tcolor::Black, false, "Oui"},
    {20, "Locator",   "LOCATOR",         60,  1, tcolor::Black, false, "MM88mm"},
    {23, "ADIFCode",  "ADIF CODE",       30,  1, tcolor::Black, false, "999"},
    // Release 9.7.
    {QsoField::Frequence,    "Frequence",    "FREQ MHz",    70, 2, tcolor::Blue,  true,  "1296.123456"},
    {QsoField::SousMode,     "SousMode",     "SOUS-MODE",   60, 1, tcolor::Blue,  true,  "OLIVIA 8/500"},
    {QsoField::FreqRx,       "FreqRx",       "FREQ RX",     70, 2, tcolor::Black, false, "1296.123456", false},
    {QsoField::HeureFin,     "HeureFin",     "FIN",         50, 1, tcolor::Green, false, "23:59:59", false},
    {QsoField::IndicStation, "IndicStation", "STATION",     75, 0, tcolor::Black, false, "VK9/DLØABC/P", false},
    {QsoField::Operateur,    "Operateur",    "OPERATEUR",   75, 0, tcolor::Black, false, "VK9/DLØABC/P", false},
    {QsoField::MonLocator,   "MonLocator",   "MON LOCATOR", 60, 1, tcolor::Black, false, "JN18eu12", false},
    {QsoField::Puissance,    "Puissance",    "PUISSANCE",   50, 2, tcolor::Black, false, "1500", false},
    {QsoField::LotwEnv,      "LotwEnv",      "LoTW E",      38, 1, tcolor::Black, false, "Oui", false},
    {QsoField::LotwRec,      "LotwRec",      "LoTW",        38, 1, tcolor::Black, false, "Oui"},
    {QsoField::LotwDateEnv,  "LotwDateEnv",  "DATE LoTW E", 60, 0, tcolor::Black, false, "28/12/2024", false},
    {QsoField::LotwDateRec,  "LotwDateRec",  "DATE LoTW R", 60, 0, tcolor::Black, false, "28/12/2024", false},
    {QsoField::eQslEnv,      "eQslEnv",      "eQSL E",      38, 1, tcolor::Black, false, "Oui", false},
    {QsoField::eQslDateEnv,  "eQslDateEnv",  "DATE eQSL E", 60, 0, tcolor::Black, false, "28/12/2024", false},
    {QsoField::eQslDateRec,  "eQslDateRec",  "DATE eQSL R", 60, 0, tcolor::Black, false, "28/12/2024", false},
    {QsoField::QslDateEnv,   "QslDateEnv",   "DATE QSL E",  60, 0, tcolor::Black, false, "28/12/2024", false},
    {QsoField::QslDateRec,   "QslDateRec",   "DATE QSL R",  60, 0, tcolor::Black, false, "28/12/2024", false},
    {QsoField::QslVia,       "QslVia",       "QSL VIA",     90, 0, tcolor::Black, false, "", false},
};

// Visual order: frequency after the band, submode after the mode, LoTW
// received beside the paper and eQSL marks.
const int kVisual[GridColumnCount] = {0, 1, 2, 3, 4, 21, 5, 22, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                      18, 30, 19, 20, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 34, 35, 36,
                                      37, 38};
// clang-format on

} // namespace

// The width a column needs to show its title and its widest value whole with
// the default fonts: the header's border and padding (3 px a side), the
// cell's margins (2 px a side) and grid line. Never below the listed width.
static int fittedWidth(const ColDef &d, const TGridStyle &st)
{
    // qobject_cast gives null both when no application exists and when it is a core-only one, so
    // the listed width is used in either case.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return d.width; // no fonts without the graphical application
    QFont title(st.titleFontName);
    title.setPointSize(st.titleFontSize);
    title.setBold(st.titleFontBold);
    QFont cell(st.tableFontName);
    cell.setPointSize(st.tableFontSize);
    cell.setBold(d.bold);
    // Worked example: a title measuring 50 px needs 57, so a column listed at 35 gets 57, while
    // one listed at 75 stays 75.
    int need = QFontMetrics(title).horizontalAdvance(QString::fromUtf8(d.title)) + 7;
    // An empty sample (INFORMATIONS, QSL VIA) means free text, so only the title is measured.
    if (*d.longest)
        need = qMax(need, QFontMetrics(cell).horizontalAdvance(QString::fromUtf8(d.longest)) + 6);
    return qMax(d.width, need);
}

TColRecs firstStartColumns()
{
    // The lambda runs on the first call only, measuring with the fonts available at that moment;
    // each later call returns a copy of that result. Widths are fitted to the default style, never
    // to a stored one.
    static const TColRecs cols = [] {
        TColRecs c;
        const TGridStyle st = firstStartStyle();
        for (int i = 0; i < GridColumnCount; ++i) {
            const ColDef &d = kCols[i];
            // The title alignment is 1 (centred) for every column here, while cells take the
            // table's own alignment.
            c[i] = TColRec{QString::fromUtf8(d.title), fittedWidth(d, st), 1, d.align, d.shown, d.color, d.bold};
        }
        return c;
    }();
    return cols;
}

QString columnLongestValue(int n)
{
    // Out of range gives an empty string, just as a free-text column does.
    return n >= 0 && n < GridColumnCount ? QString::fromUtf8(kCols[n].longest) : QString();
}

TGridStyle firstStartStyle()
{
    // This is simply the default member values of TGridStyle.
    return TGridStyle{};
}

TColRecs resetColumns()
{
    TColRecs cols;
    for (int i = 0; i < GridColumnCount; ++i) {
        const ColDef &d = kCols[i];
        // Unlike the first-start values, the widths are left unfitted, titles and cells are
        // left-aligned (0) and no column is bold; index 20, the ADIF code, gets 25 instead of its
        // listed 30.
        cols[i] = TColRec{QString::fromUtf8(d.title), i == 20 ? 25 : d.width, 0, 0, d.shown, d.color, false};
    }
    return cols;
}

TGridStyle resetStyle()
{
    TGridStyle s;
    // Only alternateColor differs from the TGridStyle defaults (GradientInactiveCaption instead of
    // InactiveCaption); the other assignments restate the defaults.
    s.titleBandColor = tcolor::GradientInactiveCaption;
    s.titleFontColor = tcolor::WindowText;
    s.titleFontName = QStringLiteral("Arial");
    s.titleFontSize = 8;
    s.titleFontBold = true;
    s.alternateColor = tcolor::GradientInactiveCaption;
    s.tableFontName = QStringLiteral("Arial");
    s.tableFontSize = 8;
    return s;
}

TColRecs &sharedColumns()
{
    // A function-local static: the first call seeds it from firstStartColumns and every caller
    // gets the same object. TGridForm::applyLook overwrites it with what the grid shows.
    static TColRecs cols = firstStartColumns();
    return cols;
}

TGridStyle &sharedStyle()
{
    static TGridStyle style = firstStartStyle();
    return style;
}

int gridColumnField(int n)
{
    // Example: gridColumnField(18) gives 22, the eQSL field; out of range gives -1.
    return (n >= 0 && n < GridColumnCount) ? kCols[n].field : -1;
}

int gridColumnVisualIndex(int n)
{
    // Inverse of kVisual by linear search: v is the slot whose entry equals n. Example: n = 21
    // (frequency) gives 5, just after the band at 4. Any n missing from kVisual gives -1.
    for (int v = 0; v < GridColumnCount; ++v)
        if (kVisual[v] == n)
            return v;
    return -1;
}

int fieldGridColumn(int f)
{
    // The first kCols row whose field is f; example: f = 22 gives 18. Fields that no column shows
    // give -1.
    for (int i = 0; i < GridColumnCount; ++i)
        if (kCols[i].field == f)
            return i;
    return -1;
}

QString gridColumnFieldName(int n)
{
    // Names are plain ASCII, so the Latin-1 conversion keeps them as written.
    return (n >= 0 && n < GridColumnCount) ? QString::fromLatin1(kCols[n].name) : QString();
}

QString statusMark(QStringView letter, bool received)
{
    // The letter is trimmed and compared without case. Examples: " v " gives "Oui" when received
    // is true but "V" when false, "r" gives "R", and blanks give an empty string.
    const QStringView t = letter.trimmed();
    if (t.compare(u"Y", Qt::CaseInsensitive) == 0 || (received && t.compare(u"V", Qt::CaseInsensitive) == 0))
        return QStringLiteral("Oui");
    if (t.isEmpty() || t.compare(u"N", Qt::CaseInsensitive) == 0)
        return QString();
    return t.toString().toUpper();
}

QStringList columnBoxLabels()
{
    // The entries follow kCols order, so entry n labels grid column n.
    return {QStringLiteral("Numéro de QSO"), QStringLiteral("Indicatif"), QStringLiteral("Date"),
            QStringLiteral("Heure"), QStringLiteral("Bande"), QStringLiteral("Mode"),
            QStringLiteral("RST Lui"), QStringLiteral("RST Moi"), QStringLiteral("Contrée du dxcc"),
            QStringLiteral("Zone CQ"), QStringLiteral("Zone ITU"), QStringLiteral("Zone WAC"),
            QStringLiteral("Référence IOTA"), QStringLiteral("Référence DIFM"),
            QStringLiteral("WAS ou DDFM"), QStringLiteral("Informations"),
            QStringLiteral("QSL Reçue"), QStringLiteral("QSL Envoyée"),
            QStringLiteral("eQSL échangée"), QStringLiteral("Locator"), QStringLiteral("Code ADIF"),
            QStringLiteral("Fréquence (MHz)"), QStringLiteral("Sous-mode"),
            QStringLiteral("Fréquence de réception"), QStringLiteral("Heure de fin"),
            QStringLiteral("Indicatif de la station"), QStringLiteral("Opérateur"),
            QStringLiteral("Mon locator"), QStringLiteral("Puissance (W)"),
            QStringLiteral("LoTW envoyée"), QStringLiteral("LoTW reçue"),
            QStringLiteral("Date d'envoi LoTW"), QStringLiteral("Date de réception LoTW"),
            QStringLiteral("eQSL envoyée"), QStringLiteral("Date d'envoi eQSL"),
            QStringLiteral("Date de réception eQSL"), QStringLiteral("Date d'envoi QSL"),
            QStringLiteral("Date de réception QSL"), QStringLiteral("QSL via")};
}

} // namespace trafi
