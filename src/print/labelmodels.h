#pragma once
// The label models of the print page, the print settings of section
// "Impression" and the geometry a model gives to a sheet of labels.
#include "print/report.h"

#include <QList>
#include <QString>

namespace trafi {
class Settings;
struct TDefaultData;
}

namespace trafi::print {

struct LabelModel {
    QString item;         // entry of the model list
    int code = 0;         // LBLMOD
    QString description;  // shown in the information line
    double vMargin = 0;   // top and bottom
    double hMargin = 0;   // left and right
    int columns = 3;
    double gap = 0;       // between columns
    double height = 37;
    int sketchRows = 8;
};

inline constexpr int PersonalModelCode = 9999;
inline constexpr int DefaultModelCode = 3422;

// The thirteen commercial models, in list order.
const QList<LabelModel> &LabelModels();
// The personal model from the print settings.
LabelModel PersonalModel(const TDefaultData &d);
// List position of a code among the models shown (personal one last when
// shown); any other code gives 0.
int ModelIndexOfCode(int code, bool personalShown);

// The five adjustment values.
struct LabelAdjust {
    double height = 37, vMargin = 0, hMargin = 0, gap = 0, columns = 3;
    LabelGeometry geometry() const;   // columns rounded
};
LabelAdjust AdjustOf(const LabelModel &m);
// Rows the sheet sketch draws for a model (personal: computed).
int SketchRows(const LabelModel &m);

// Reads the print values of "Impression" into d (PHR1-3, LBLMOD, PRS and,
// when PRS, the personal model). Throws SettingsError; the fields read
// before the failure keep their new values, the others their defaults.
void ReadPrintSettings(const Settings &s, TDefaultData &d);
// Stores the adjustment as the personal model ("Perso" true, the four
// decimals as text with a point, "Colonnes" rounded) and copies it to d.
void SavePersonalModel(Settings &s, const LabelAdjust &a, TDefaultData &d);
// Decimal text with a point ("37", "8.5").
QString DecimalText(double v);

} // namespace trafi::print
