#pragma once
#include <QString>
#include <QStringList>
#include <array>

#include "views/tcolor.h"

namespace trafi {

// The 21 columns of a 9.6a logbook, then those of the fields 9.7 appends
// (shown only for a 9.7 logbook; frequency, submode and LoTW received at
// first, the others once chosen in the configuration dialog).
constexpr int GridColumnCount96a = 21;
constexpr int GridColumnCount = 39;

// One grid column's look, shared by the grid and its configuration dialog.
struct TColRec {
    QString title;
    qint32 width = 0;
    qint32 titleAlign = 1; // 0 left, 1 centre, 2 right
    qint32 align = 0;      // 0 left, 1 centre, 2 right
    bool visible = true;
    TColor fontColor = tcolor::Black;
    bool bold = false;
    bool operator==(const TColRec &) const = default;
};

using TColRecs = std::array<TColRec, GridColumnCount>;

// Look of the title row and of the rows ("Divers" keys of the same names).
struct TGridStyle {
    TColor titleBandColor = tcolor::GradientInactiveCaption;
    QString titleFontName = QStringLiteral("Arial");
    int titleFontSize = 8;
    TColor titleFontColor = tcolor::WindowText;
    bool titleFontBold = true;
    QString tableFontName = QStringLiteral("Arial");
    int tableFontSize = 8;
    TColor alternateColor = tcolor::InactiveCaption;
    bool operator==(const TGridStyle &) const = default;
};

// Values the grid uses when nothing is stored yet.
TColRecs firstStartColumns();
TGridStyle firstStartStyle();
// The widest value column n shows (empty for free text): with the default
// fonts, the first-start widths show it whole, and the title too.
QString columnLongestValue(int n);
// Values of the configuration dialog's reset button (they differ on purpose:
// every column left-aligned, not bold, the ADIF code column 25 wide).
TColRecs resetColumns();
TGridStyle resetStyle();

// The settings shared between the grid and TColForm for the whole program.
TColRecs &sharedColumns();
TGridStyle &sharedStyle();

// Field position of the QSO record shown in grid column n.
int gridColumnField(int n);
// Where column n stands from the left: frequency beside the band, submode
// beside the mode, the other 9.7 columns after the 9.6a ones.
int gridColumnVisualIndex(int n);
// Grid column showing the field at position f, or -1 (IsPrinted, IsMarked, IsDxcc).
int fieldGridColumn(int f);
// Field name bound to grid column n ("ADIFCode" for the last one).
QString gridColumnFieldName(int n);
// What the grid shows for an ADIF QSL status letter (LoTW and eQSL sent,
// LoTW received): "Oui" for Y (and V, credited, when received), nothing for
// N or no letter, any other letter as it is (R requested, Q queued...).
QString statusMark(QStringView letter, bool received);
// The entries of the configuration dialog's column list.
QStringList columnBoxLabels();

} // namespace trafi
