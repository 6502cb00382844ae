/*
 * Holds the table of commercial label models and builds the personal model from the print
 * settings, turning either into the five adjustment values and a sheet geometry. The commercial
 * list is built once on first use and shared; the personal model is never in it, and
 * ModelIndexOfCode places it after the list when shown. Print settings are read from and written
 * to the section kImp, with decimals stored as text with a point so the stored form does not
 * depend on the locale.
 */
#include "print/labelmodels.h"

#include "ui/settings.h"
#include "ui/defaults.h"

#include <cmath>

namespace trafi::print {

namespace {
const QString kImp = QStringLiteral("Impression");

// Arguments in table order: v is the top-and-bottom margin, h the left-and-right margin, then
// columns, gap between columns, label height and sketch rows; brand "X" and size "Y" only form the
// description "Modèle X (Y)".
LabelModel model(const char *item, int code, const char *brand, const char *size, double v,
                 double h, int cols, double gap, double height, int rows)
{
    LabelModel m;
    m.item = QString::fromUtf8(item);
    m.code = code;
    m.description = QStringLiteral("Modèle %1 (%2)").arg(QString::fromUtf8(brand), QString::fromUtf8(size));
    m.vMargin = v;
    m.hMargin = h;
    m.columns = cols;
    m.gap = gap;
    m.height = height;
    m.sketchRows = rows;
    return m;
}
} // namespace

const QList<LabelModel> &LabelModels()
{
    // Built once, on the first call; the entry order is the list order whose positions
    // ModelIndexOfCode returns.
    static const QList<LabelModel> models = {
        model("70mm x 35mm x 3", 3422, "Zweckform 3422", "70mm x 35mm x 3 avec marges haut et bas", 8.5, 0.1, 3, 0, 35, 8),
        model("70mm x 36mm x 3", 3475, "Zweckform 3475", "70mm x 36mm x 3 avec marges haut et bas", 4.5, 0.1, 3, 0, 36, 8),
        model("70mm x 37mm x 3", 3474, "Zweckform 3474", "70mm x 37mm x 3 sans marge", 0.5, 0.1, 3, 0, 37, 8),
        model("70mm x 41mm x 3", 3481, "Zweckform 3481", "70mm x 41mm x 3 avec marges haut et bas", 5, 0.1, 3, 0, 41, 7),
        model("70mm x 42,3mm x 3", 3652, "Zweckform 3652", "70mm x 42,3mm x 3 sans marge", 0.4, 0.1, 3, 0, 42.3, 7),
        model("63,5mm x 33,9mm x 3", 8159, "Avery J8159", "63,5mm x 33,9mm x 3 avec marges haut et bas", 12.9, 7, 3, 2, 33.9, 8),
        model("63,5mm x 38,1mm x 3", 8160, "Avery J8160", "63,5mm x 38,1mm x 3 avec marges haut et bas", 15.1, 7, 3, 2, 38.1, 7),
        model("63,5mm x 46,56mm x 3", 8161, "Avery J8161", "63,5mm x 46,56mm x 3 avec marges haut et bas", 8.6, 7, 3, 2, 46.5, 6),
        model("105mm x 37mm x 2", 3484, "Zweckform 3484", "105mm x 37mm x 2 sans marge", 0.5, 0.1, 2, 0, 37, 8),
        model("105mm x 41mm x 2", 3477, "Zweckform 3477", "105mmx 41mm x 2 avec marges haut et bas", 5, 0.1, 2, 0, 41, 7),
        model("105mm x 48mm x 2", 3424, "Zweckform 3424", "105mm x 48mm x 2 avec marges haut et bas", 4.5, 0.1, 2, 0, 48, 6),
        model("99,1mm x 33,9mm x 2", 8162, "Avery J8162", "99,1mm x 33,9mm x 2 avec marges haut et bas", 12.9, 5, 2, 2, 33.9, 8),
        model("99,1mm x 38,1mm x 2", 8163, "Avery J8163", "99,1mm x 38,1mm x 2 avec marges haut et bas", 15.1, 5, 2, 2, 38.1, 7),
    };
    return models;
}

LabelModel PersonalModel(const TDefaultData &d)
{
    LabelModel m;
    m.item = QStringLiteral("Etiquette perso");
    // Set before SketchRows below, which computes rows only for PersonalModelCode and would
    // otherwise return the default sketchRows of 8.
    m.code = PersonalModelCode;
    m.description = QStringLiteral("Modèle de configuration personnelle");
    m.vMargin = d.PMGH;
    m.hMargin = d.PMGG;
    m.columns = d.PCOL;
    m.gap = d.PESP;
    m.height = d.labelHeight;
    m.sketchRows = SketchRows(m);
    return m;
}

int ModelIndexOfCode(int code, bool personalShown)
{
    if (code == PersonalModelCode)
        return personalShown ? int(LabelModels().size()) : 0;
    const QList<LabelModel> &all = LabelModels();
    // Linear search; the first model with the code wins.
    for (int i = 0; i < all.size(); ++i)
        if (all[i].code == code)
            return i;
    return 0;
}

LabelGeometry LabelAdjust::geometry() const
{
    // std::lround rounds halves away from zero: 2.5 columns become 3, 2.4 become 2.
    return LabelGeometry{vMargin, hMargin, int(std::lround(columns)), gap, height};
}

LabelAdjust AdjustOf(const LabelModel &m)
{
    // Field order of LabelAdjust is height, vMargin, hMargin, gap, columns; columns widens to
    // double to match the adjustment's type.
    return LabelAdjust{m.height, m.vMargin, m.hMargin, m.gap, double(m.columns)};
}

int SketchRows(const LabelModel &m)
{
    if (m.code != PersonalModelCode)
        return m.sketchRows;
    // Guards the division below against a zero or negative height.
    if (m.height <= 0)
        return 0;
    // Same count as the printed sheet, so the sketch shows what comes out.
    const double rows = (A4Height - 2 * m.vMargin) / m.height;
    // The 1e-9 keeps an exact fit from losing a row: with an A4Height of 297, margin 5 and height
    // 41, (297 - 10) / 41 is 7 but may compute as 6.999..., which still floors to 7; margins of
    // half the page or more give 0.
    return rows <= 0 ? 0 : int(std::floor(rows + 1e-9));
}

QString DecimalText(double v)
{
    // Up to ten significant digits with no trailing zeros; QString::number ignores the locale, so
    // 8.5 gives "8.5" and 37 gives "37".
    return QString::number(v, 'g', 10);
}

void ReadPrintSettings(const Settings &s, TDefaultData &d)
{
    d.PHR1 = s.readString(kImp, QStringLiteral("Phr1"), QStringLiteral("73's and good Dx"));
    d.PHR2 = s.readString(kImp, QStringLiteral("Phr2"), QStringLiteral("Hope Cuagn soon"));
    d.PHR3 = s.readString(kImp, QStringLiteral("Phr3"), QStringLiteral("Pse Qsl via bureau"));
    // The third argument of each read is its default: the first model's code for LBLMOD and true
    // for PRS.
    d.LBLMOD = s.readInteger(kImp, QStringLiteral("Modele"), DefaultModelCode);
    d.PRS = s.readBool(kImp, QStringLiteral("Perso"), true);
    ReadLabelSizes(s, d);
}

void SavePersonalModel(Settings &s, const LabelAdjust &a, TDefaultData &d)
{
    // Rounded once so the stored "Colonnes" and d.PCOL agree; 2.6 gives 3 in both.
    const int cols = int(std::lround(a.columns));
    s.writeBool(kImp, QStringLiteral("Perso"), true);
    s.writeString(kImp, QStringLiteral("Hauteur"), DecimalText(a.height));
    s.writeString(kImp, QStringLiteral("MargeHaute"), DecimalText(a.vMargin));
    s.writeString(kImp, QStringLiteral("MargeGauche"), DecimalText(a.hMargin));
    s.writeString(kImp, QStringLiteral("Espace"), DecimalText(a.gap));
    s.writeInteger(kImp, QStringLiteral("Colonnes"), cols);
    // d is updated after the writes, from the same values, so it matches what was stored.
    d.PRS = true;
    d.labelHeight = a.height;
    d.PMGH = a.vMargin;
    d.PMGG = a.hMargin;
    d.PESP = a.gap;
    d.PCOL = quint16(cols);
}

} // namespace trafi::print
