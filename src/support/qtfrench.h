#pragma once

#include <QString>

class QCoreApplication;
class QFileInfo;

namespace trafi {

// Loads Qt's own French texts (standard buttons "Oui"/"Non", file dialogs) so that
// the dialogs Qt builds speak the same language as the program. Returns false when
// the translation files are not installed; the program then goes on in English for those.
bool installQtFrench(QCoreApplication &app);

// The type column of the file dialogs: "Dossier", "Fichier TFB" (the system's
// file-type names follow the program's number locale, which is not French).
QString FileTypeText(const QFileInfo &info);

} // namespace trafi
