#include "views/colrec.h"

namespace trafi {

namespace {

struct ColDef {
    int field;
    const char *name;
    const char *title;
    int width;
    int align;
    TColor color;
    bool bold;
};

// clang-format off
const ColDef kCols[GridColumnCount] = {
    {0,  "NmrQso",    "N°",              35,  1, tcolor::Black, true},
    {1,  "Indicatif", "INDICATIF",       75,  0, tcolor::Red,   true},
    {2,  "Date",      "DATE",            60,  0, tcolor::Green, true},
    {3,  "Heure",     "HEURE",           40,  1, tcolor::Green, true},
    {4,  "Bande",     "BANDE",           40,  1, tcolor::Blue,  true},
    {5,  "Mode",      "MODE",            40,  1, tcolor::Blue,  true},
    {6,  "Rst_lui",   "LUI",             25,  1, tcolor::Black, true},
    {7,  "Rst_moi",   "MOI",             25,  1, tcolor::Black, true},
    {8,  "Pays_dxcc", "CONTREE DU DXCC", 130, 0, tcolor::Black, false},
    {9,  "Zone_CQ",   "CQ",              20,  1, tcolor::Green, true},
    {10, "Zone_ITU",  "ITU",             23,  1, tcolor::Green, true},
    {11, "Zone_WAC",  "WAC",             30,  1, tcolor::Green, true},
    {12, "Iota",      "IOTA",            30,  1, tcolor::Black, false},
    {13, "Difm",      "DIFM",            30,  1, tcolor::Black, false},
    {14, "Was_Ddfm",  "WAS/DDFM",        62,  1, tcolor::Black, false},
    {15, "Manager",   "INFORMATIONS",    175, 0, tcolor::Black, false},
    {16, "Qsl_Rec",   "QSL R",           38,  1, tcolor::Black, false},
    {17, "Qsl_Env",   "QSL E",           38,  1, tcolor::Black, false},
    {22, "eQSL",      "eQSL",            38,  1, tcolor::Black, false},
    {20, "Locator",   "LOCATOR",         60,  1, tcolor::Black, false},
    {23, "ADIFCode",  "ADIF CODE",       30,  1, tcolor::Black, false},
};
// clang-format on

} // namespace

TColRecs firstStartColumns()
{
    TColRecs cols;
    for (int i = 0; i < GridColumnCount; ++i) {
        const ColDef &d = kCols[i];
        cols[i] = TColRec{QString::fromUtf8(d.title), d.width, 1, d.align, true, d.color, d.bold};
    }
    return cols;
}

TGridStyle firstStartStyle()
{
    return TGridStyle{};
}

TColRecs resetColumns()
{
    TColRecs cols;
    for (int i = 0; i < GridColumnCount; ++i) {
        const ColDef &d = kCols[i];
        cols[i] = TColRec{QString::fromUtf8(d.title), i == 20 ? 25 : d.width, 0, 0, true, d.color, false};
    }
    return cols;
}

TGridStyle resetStyle()
{
    TGridStyle s;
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
    return (n >= 0 && n < GridColumnCount) ? kCols[n].field : -1;
}

int fieldGridColumn(int f)
{
    for (int i = 0; i < GridColumnCount; ++i)
        if (kCols[i].field == f)
            return i;
    return -1;
}

QString gridColumnFieldName(int n)
{
    return (n >= 0 && n < GridColumnCount) ? QString::fromLatin1(kCols[n].name) : QString();
}

QStringList columnBoxLabels()
{
    return {QStringLiteral("Numéro de QSO"), QStringLiteral("Indicatif"), QStringLiteral("Date"),
            QStringLiteral("Heure"), QStringLiteral("Bande"), QStringLiteral("Mode"),
            QStringLiteral("RST Lui"), QStringLiteral("RST Moi"), QStringLiteral("Contrée du dxcc"),
            QStringLiteral("Zone CQ"), QStringLiteral("Zone ITU"), QStringLiteral("Zone WAC"),
            QStringLiteral("Référence IOTA"), QStringLiteral("Référence DIFM"),
            QStringLiteral("WAS ou DDFM"), QStringLiteral("Informations"),
            QStringLiteral("QSL Reçue"), QStringLiteral("QSL Envoyée"),
            QStringLiteral("eQSL échangée"), QStringLiteral("Locator"), QStringLiteral("Code ADIF")};
}

} // namespace trafi
