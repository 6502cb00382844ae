/*
 * Converts between stored colour integers and QColor. A value whose top byte is all ones names a
 * system colour, which is resolved through the application's current palette using its low byte.
 * Any other value holds red, green and blue in its three low bytes. fromQColor only produces plain
 * values, so its results never read as system colours.
 */
#include "views/tcolor.h"

#include <QGuiApplication>
#include <QPalette>

namespace trafi {

bool isSystemColor(TColor c)
{
    // Only the top byte is tested. For example, 0xFF000008 is a system colour while 0x00993300 is
    // plain. The cast to quint32 keeps the bit pattern, so the negative signed value of a system
    // colour tests the same way.
    return (quint32(c) & 0xFF000000u) == 0xFF000000u;
}

QColor toQColor(TColor c)
{
    const quint32 v = quint32(c);
    if (isSystemColor(c)) {
        const QPalette pal = QGuiApplication::palette();
        // Only the low byte selects the palette role. Any number without its own case falls back
        // to the Window colour, so an unknown index still yields a valid colour.
        switch (v & 0xFFu) {
        case 0: return pal.color(QPalette::Window);            // scroll bar
        case 1: return pal.color(QPalette::Window);            // background
        case 2: return pal.color(QPalette::Highlight);         // active caption
        case 3: return QColor(0xBF, 0xCD, 0xDB);               // inactive caption
        case 4: return pal.color(QPalette::Window);            // menu
        case 5: return pal.color(QPalette::Base);              // window
        case 7: return pal.color(QPalette::WindowText);        // menu text
        case 8: return pal.color(QPalette::Text);              // window text
        case 9: return pal.color(QPalette::HighlightedText);   // caption text
        case 13: return pal.color(QPalette::Highlight);
        case 14: return pal.color(QPalette::HighlightedText);
        case 15: return pal.color(QPalette::Button);           // button face
        case 16: return pal.color(QPalette::Mid);              // button shadow
        case 17: return pal.color(QPalette::PlaceholderText);  // grey text
        case 18: return pal.color(QPalette::ButtonText);
        case 19: return QColor(0xBF, 0xCD, 0xDB);              // inactive caption
        case 20: return pal.color(QPalette::Light);
        case 24: return pal.color(QPalette::ToolTipBase);
        case 23: return pal.color(QPalette::ToolTipText);
        case 27: return QColor(0xB9, 0xD1, 0xEA);              // gradient active caption
        case 28: return QColor(0xD7, 0xE4, 0xF2);              // gradient inactive caption
        default: return pal.color(QPalette::Window);
        }
    }
    // Red sits in the lowest byte. For example, 0x00993300 gives red 0x00, green 0x33 and blue
    // 0x99. The top byte of a plain value is ignored.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

TColor fromQColor(const QColor &c)
{
    // This is the inverse of the plain path: alpha is dropped and the top byte stays zero. For
    // example, QColor(0xCC, 0, 0) gives 0x000000CC.
    return TColor(quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16));
}

} // namespace trafi
