/*
 * Stores the grid's look in the "Divers" settings section and reads it back. Each column n has
 * keys named by appending n to a stem, and the title band and table font have fixed key names.
 * readGridSettings fills every field and falls back on the first-start defaults for each missing
 * key. writeGridSettings writes the column keys the configuration dialog changes and then the
 * style keys. writeGridWidths rewrites only the widths. Every function covers columns 0 to
 * GridColumnCount - 1, so the column set passed in must hold at least that many entries.
 */
#include "views/gridsettings.h"

#include "ui/settings.h"

namespace trafi {

namespace {
// Every key of the grid lives in this one section.
const QString kDivers = QStringLiteral("Divers");
QString key(const char *name, int n)
{
    // Builds per-column key names: key("ColWidth", 3) gives "ColWidth3".
    return QLatin1String(name) + QString::number(n);
}
} // namespace

void readGridSettings(const Settings &s, TColRecs &cols, TGridStyle &st)
{
    // Defaults are built once per call and used key by key, so a settings file holding only some
    // keys still gives a complete look.
    const TColRecs def = firstStartColumns();
    const TGridStyle ds = firstStartStyle();
    st.titleBandColor = s.readInteger(kDivers, QStringLiteral("TitleBandColor"), ds.titleBandColor);
    st.titleFontName = s.readString(kDivers, QStringLiteral("TitleFontName"), ds.titleFontName);
    st.titleFontSize = s.readInteger(kDivers, QStringLiteral("TitleFontSize"), ds.titleFontSize);
    st.titleFontColor = s.readInteger(kDivers, QStringLiteral("TitleFontColor"), ds.titleFontColor);
    // The bold flag of the title font is stored under the key TitleFontStyle, as a boolean.
    st.titleFontBold = s.readBool(kDivers, QStringLiteral("TitleFontStyle"), ds.titleFontBold);
    st.tableFontName = s.readString(kDivers, QStringLiteral("TableFontName"), ds.tableFontName);
    st.tableFontSize = s.readInteger(kDivers, QStringLiteral("TableFontSize"), ds.tableFontSize);
    st.alternateColor = s.readInteger(kDivers, QStringLiteral("AlternateColor"), ds.alternateColor);
    for (int n = 0; n < GridColumnCount; ++n) {
        TColRec &c = cols[n];
        c.title = s.readString(kDivers, key("ColTitle", n), def[n].title);
        // ColTitleAli is only read. No function in this file writes it, so its stored value or the
        // default stays in force.
        c.titleAlign = s.readInteger(kDivers, key("ColTitleAli", n), def[n].titleAlign);
        c.width = s.readInteger(kDivers, key("ColWidth", n), def[n].width);
        c.visible = s.readBool(kDivers, key("ColVisi", n), def[n].visible);
        c.align = s.readInteger(kDivers, key("ColAlign", n), def[n].align);
        c.fontColor = s.readInteger(kDivers, key("ColFColor", n), def[n].fontColor);
        c.bold = s.readBool(kDivers, key("ColFBold", n), def[n].bold);
    }
}

void writeGridSettings(Settings &s, const TColRecs &cols, const TGridStyle &st,
                       const std::function<void()> &failed)
{
    for (int n = 0; n < GridColumnCount; ++n) {
        const TColRec &c = cols[n];
        // The try covers one column. A failure on column 2's ColAlign skips ColVisi2, ColFColor2
        // and ColFBold2, calls failed once, and the loop goes on with column 3.
        try {
            s.writeString(kDivers, key("ColTitle", n), c.title);
            s.writeInteger(kDivers, key("ColWidth", n), c.width);
            s.writeInteger(kDivers, key("ColAlign", n), c.align);
            s.writeBool(kDivers, key("ColVisi", n), c.visible);
            s.writeInteger(kDivers, key("ColFColor", n), c.fontColor);
            s.writeBool(kDivers, key("ColFBold", n), c.bold);
        } catch (const SettingsError &) {
            // failed may be empty. The error is then dropped silently.
            if (failed)
                failed();
        }
    }
    // The style writes are outside any try, so a SettingsError raised here is not caught and
    // reaches the caller.
    s.writeInteger(kDivers, QStringLiteral("TitleBandColor"), st.titleBandColor);
    s.writeInteger(kDivers, QStringLiteral("TitleFontColor"), st.titleFontColor);
    s.writeString(kDivers, QStringLiteral("TitleFontName"), st.titleFontName);
    s.writeInteger(kDivers, QStringLiteral("TitleFontSize"), st.titleFontSize);
    s.writeBool(kDivers, QStringLiteral("TitleFontStyle"), st.titleFontBold);
    s.writeString(kDivers, QStringLiteral("TableFontName"), st.tableFontName);
    s.writeInteger(kDivers, QStringLiteral("TableFontSize"), st.tableFontSize);
    s.writeInteger(kDivers, QStringLiteral("AlternateColor"), st.alternateColor);
}

void writeGridWidths(Settings &s, const TColRecs &cols)
{
    // No catch here, so the first failing write ends the loop and the error goes to the caller.
    for (int n = 0; n < GridColumnCount; ++n)
        s.writeInteger(kDivers, key("ColWidth", n), cols[n].width);
}

} // namespace trafi
