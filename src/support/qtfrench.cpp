/*
 * Installs Qt's French catalogue and, ahead of it, a small translator that answers a few Qt texts
 * from code. It also names file types in French for the file dialogs.
 */
#include "support/qtfrench.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace trafi {

namespace {
// What Qt's French catalogue lacks or leaves without a mnemonic: the file
// dialogs' type column ("Folder", "Unknown") and the "Annuler" button.
class FrenchGaps : public QTranslator {
public:
    using QTranslator::QTranslator;
    // It holds no loaded catalogue, so reporting false keeps it from being treated as empty.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        const QByteArrayView c(context), t(source);
        if (c == "QAbstractFileIconProvider" || c == "QFileSystemModel") {
            if (t == "Folder" || t == "File Folder")
                return QStringLiteral("Dossier");
            if (t == "Drive")
                return QStringLiteral("Lecteur");
            if (t == "Shortcut" || t == "Alias")
                return QStringLiteral("Raccourci");
            if (t == "Unknown")
                return QStringLiteral("Inconnu");
        }
        if (c == "QPlatformTheme" && t == "Cancel")
            return QStringLiteral("&Annuler");
        // An empty string means no answer here, and Qt goes on to the catalogue installed before.
        return QString();
    }
};
} // namespace

bool installQtFrench(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_fr"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    // The translator has the application as parent, so it is not deleted here when installing
    // fails.
    if (!QCoreApplication::installTranslator(translator))
        return false;
    // Installed last, asked first.
    QCoreApplication::installTranslator(new FrenchGaps(&app));
    return true;
}

QString FileTypeText(const QFileInfo &info)
{
    if (info.isRoot())
        return QStringLiteral("Lecteur");
    if (info.isDir())
        return QStringLiteral("Dossier");
    // A file without a suffix is just "Fichier", while "x.tfb" gives "Fichier TFB".
    const QString suffix = info.suffix().toUpper();
    return suffix.isEmpty() ? QStringLiteral("Fichier") : QStringLiteral("Fichier ") + suffix;
}

} // namespace trafi
