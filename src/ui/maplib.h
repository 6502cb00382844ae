#pragma once
#include <QImage>
#include <QString>

namespace trafi {

// The map pictures live outside the program in the resource bundle
// TRAFIMAP.rcc beside it, loaded once at start-up and released at exit.
QString MapLibraryFileName(); // "TRAFIMAP.rcc"
bool LoadMapLibrary(const QString &programDir);
void UnloadMapLibrary();
bool MapLibraryLoaded();

// A JPEG picture by resource name ("MAP_DAY", "LOC_EUROPE", ...). False when
// the name is not in the bundle or does not decode.
bool LoadMapJpeg(const QString &name, QImage &out);
// A bitmap picture by resource name ("SUN_BMP", "USA", ...).
bool LoadMapBitmap(const QString &name, QImage &out);
// The raw bytes of a data entry of the bundle ("USA_ANCHORS", ...).
bool LoadMapData(const QString &name, QByteArray &out);

} // namespace trafi
