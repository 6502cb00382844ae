/*
 * Registers the TRAFIMAP.rcc bundle beside the program under the resource root /trafimap. It reads
 * named entries from the bundle's maps folder, either as decoded pictures or as raw bytes. The
 * loaded path is the only state: every reader refuses while it is empty. Loading a second time
 * returns true without registering again.
 */
#include "ui/maplib.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QResource>

namespace trafi {

namespace {
QString g_loadedPath;
const QString kRoot = QStringLiteral("/trafimap");

bool loadPicture(const QString &name, const char *format, QImage &out)
{
    // A name containing '/' is refused, so it cannot reach outside the maps folder of the bundle.
    if (g_loadedPath.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    QFile f(QLatin1Char(':') + kRoot + QStringLiteral("/maps/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.readAll();
    QBuffer buf(&bytes);
    QImageReader reader(&buf, format);
    QImage img = reader.read();
    if (img.isNull())
        return false;
    // On any failure out is left untouched.
    out = img;
    return true;
}
} // namespace

QString MapLibraryFileName()
{
    return QStringLiteral("TRAFIMAP.rcc");
}

bool LoadMapLibrary(const QString &programDir)
{
    if (!g_loadedPath.isEmpty())
        return true;
    const QString path = QDir(programDir).filePath(MapLibraryFileName());
    // The path is recorded only after registration succeeds, so a failed load can be tried again
    // later.
    if (!QFile::exists(path) || !QResource::registerResource(path, kRoot))
        return false;
    g_loadedPath = path;
    return true;
}

void UnloadMapLibrary()
{
    if (g_loadedPath.isEmpty())
        return;
    // Unregisters with the same path and root that registration used; an unloaded library is left
    // alone.
    QResource::unregisterResource(g_loadedPath, kRoot);
    g_loadedPath.clear();
}

bool MapLibraryLoaded()
{
    return !g_loadedPath.isEmpty();
}

bool LoadMapJpeg(const QString &name, QImage &out)
{
    return loadPicture(name, "JPG", out);
}

bool LoadMapBitmap(const QString &name, QImage &out)
{
    return loadPicture(name, "BMP", out);
}

bool LoadMapData(const QString &name, QByteArray &out)
{
    if (g_loadedPath.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    QFile f(QLatin1Char(':') + kRoot + QStringLiteral("/maps/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    out = f.readAll();
    return true;
}

} // namespace trafi
