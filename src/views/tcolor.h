#pragma once
#include <QColor>
#include <QtGlobal>

namespace trafi {

// Colours are stored as the platform's colour values: 0x00BBGGRR for plain
// colours, 0xFF0000nn for the system colour number nn. Stored as signed 32-bit.
using TColor = qint32;

namespace tcolor {
constexpr TColor Black = 0x00000000;
constexpr TColor Red = 0x000000CC;   // #CC0000
constexpr TColor Green = 0x00008000; // #008000
constexpr TColor Blue = 0x00993300;  // #003399
constexpr int SysWindowText = 8;
constexpr int SysInactiveCaption = 19;
constexpr int SysGradientInactiveCaption = 28;
constexpr TColor system(int index) { return TColor(quint32(0xFF000000u) | quint32(index)); }
constexpr TColor WindowText = system(SysWindowText);
constexpr TColor InactiveCaption = system(SysInactiveCaption);
constexpr TColor GradientInactiveCaption = system(SysGradientInactiveCaption);
} // namespace tcolor

bool isSystemColor(TColor c);
// Resolves system colours with the current palette (or the usual desktop values
// where the palette has no such role).
QColor toQColor(TColor c);
// Plain colour value of a chosen colour (never a system colour).
TColor fromQColor(const QColor &c);

} // namespace trafi
