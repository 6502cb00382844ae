#pragma once

class QCoreApplication;

namespace trafi {

// Loads Qt's own French texts (standard buttons "Oui"/"Non", file dialogs) so that
// the dialogs Qt builds speak the same language as the program. Returns false when
// the translation files are not installed; the program then goes on in English for those.
bool installQtFrench(QCoreApplication &app);

} // namespace trafi
