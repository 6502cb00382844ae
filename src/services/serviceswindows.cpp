#include "services/serviceswindows.h"

#include "services/httpfetch.h"
#include "services/serviceprogressform.h"
#include "services/servicessetuppage.h"
#include "ui/setuppages.h"
#include "ui/shell.h"
#include "ui/shellregistry.h"

namespace trafi {

void RegisterServiceWindows()
{
    RegisterSetupPage(QStringLiteral("Services en ligne"), [] { return new ServicesSetupPage; });
    // A download under way, as the operator sees it.
    ShellRegistry::registerShot(QStringLiteral("services-progress"), [](IShell &s) -> QWidget * {
        auto *f = new TServiceProgressForm(QStringLiteral("LoTW"), s.mainWidget());
        f->setStep(QStringLiteral("Téléchargement des confirmations LoTW reçues depuis le 2026-11-02 18:20:11…"));
        f->setBytes(12900000, 52428800);
        f->show();
        return f;
    });
}

}  // namespace trafi
